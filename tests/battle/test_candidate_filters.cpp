// The deciders' candidate filters: skill lists thinned by the rows behind the skills, the first
// matches the deciders start from, the skills a unit's passives ban, the identifier filter over a
// computer-controlled unit's own controller, and the cells covered by matching units.
#include "tests/battle/effect_test_support.h"

#include <map>
#include <set>

#include "battle/logic/candidate_filters.h"
#include "battle/logic/controllers.h"
#include "battle/unit/enemy.h"
#include "battle/unit/player.h"

using namespace effect_test;
using namespace tovel::battle::logic;

namespace {

constexpr int32_t hero = 0x10000001;
constexpr int32_t foe = 0x11000001;

// Skill ids of the table below.
constexpr int32_t attack = 0x22000201;   // kind 2, byte 84 bit 5
constexpr int32_t freely = 0x22000202;   // kind 4, byte 84 bits 5 and 7
constexpr int32_t heal = 0x22000203;     // kind 3, byte 84 bit 4, byte 78 bit 0
constexpr int32_t combo = 0x22000204;    // a kind-3 row, then a kind-2 row
constexpr int32_t unknown = 0x22000299;  // no row

class Filters : public BattleEffectTest {
protected:
    void SetUp() override
    {
        BattleEffectTest::SetUp();
        info::skillinf_t h = effect_record(heal, 3, 0x10);
        put_byte(h, 78, 0x01);
        write_table<info::skillinf_t>(L"btSkill", {effect_record(attack, 2, 0x20), effect_record(freely, 4, 0xA0), h,
                                                   effect_record(combo, 3), effect_record(combo, 2)});
        write_table<info::unitinf_t>(L"btUnit", {unit_record(hero, 1), unit_record(foe)});
        // The foe's chance bans (kind 122): attack always at even odds, heal once used, surely.
        info::passiveinf_t always = passive(foe, 122, attack, 1, 0.5f);
        info::passiveinf_t used = passive(foe, 122, heal, 0, 1.0f);
        info::passiveinf_t never = passive(foe, 122, combo, 1, 0.0f);
        write_table<info::passiveinf_t>(L"btPassive", {always, used, never});
        write_table<info::levelinf_t>(L"btLevel", level_table());
        begin();
        entries = {{attack, 1, 0, 50.0f}, {freely, 1, 0, 100.0f}, {heal, 1, 0, 120.0f},
                   {combo, 1, 0, 10.0f},  {unknown, 1, 0, 100.0f}};
    }
    skill_entry_list_t list()
    {
        skill_entry_list_t out;
        for (const info::master_entry_t& e : entries)
            out.push_back({&e, 0, true});
        out.push_back({nullptr, 0, true});
        return out;
    }
    static std::vector<int32_t> ids(const skill_entry_list_t& l)
    {
        std::vector<int32_t> out;
        for (const auto& e : l)
            out.push_back(entry_skill_id(e));
        return out;
    }
    std::vector<info::master_entry_t> entries;
};

} // namespace

TEST_F(Filters, ListFiltersKeepTheirOrder)
{
    struct case_t {
        const char* name;
        void (*filter)(skill_entry_list_t&);
        std::vector<int32_t> kept;
    } cases[] = {
        {"rows with the free-aim flags", &keep_rows_with_flags, {freely}},
        {"no attack row", &keep_non_attacks, {freely, heal, unknown}},
        {"known skills", &keep_known_skills, {attack, freely, heal, combo}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        skill_entry_list_t l = list();
        c.filter(l);
        EXPECT_EQ(ids(l), c.kept);
    }
    skill_entry_list_t l = list();
    drop_skill_id(l, heal);
    EXPECT_EQ(ids(l), (std::vector<int32_t>{attack, freely, combo, unknown, 0}));
    remove_listed_skills(l, {attack, unknown});
    EXPECT_EQ(ids(l), (std::vector<int32_t>{freely, combo, 0}));
}

TEST_F(Filters, AllNullEntriesAreEmptied)
{
    skill_entry_list_t l{{nullptr, 0, true}, {nullptr, 0, false}};
    keep_rows_with_flags(l);
    EXPECT_TRUE(l.empty());
    l = {{nullptr, 0, true}};
    keep_known_skills(l);
    EXPECT_TRUE(l.empty());
}

TEST_F(Filters, UsableSkillsComeFirst)
{
    skill_entry_list_t l = list();
    partition_usable(l);
    // Rate at least 100 without byte 84 bit 7: heal and the unknown skill.
    const std::set<int32_t> front{entry_skill_id(l[0]), entry_skill_id(l[1])};
    EXPECT_EQ(front, (std::set<int32_t>{heal, unknown}));
}

TEST_F(Filters, FirstMatches)
{
    skill_entry_list_t l = list();
    auto id_at = [&](entry_iterator it) { return it == l.end() ? -1 : entry_skill_id(*it); };
    EXPECT_EQ(id_at(find_first_row_bit0_78(l)), heal);
    EXPECT_EQ(id_at(find_first_plain_attack(l)), attack);
    EXPECT_EQ(id_at(find_first_flag4(l)), heal);
    EXPECT_EQ(id_at(find_first_flag5(l)), attack);
    EXPECT_EQ(id_at(find_first_flag5_special(l)), freely);
    EXPECT_EQ(id_at(find_skill_id(l, combo)), combo);
    EXPECT_EQ(id_at(find_skill_id(l, 0x22000777)), -1);
    EXPECT_TRUE(skill_has_row_of_kind(combo, 2));
    EXPECT_FALSE(skill_has_row_of_kind(heal, 2));
}

TEST_F(Filters, IdentifierFilterOverTheUnitsController)
{
    info::unitinf_t a{}, b{};
    a.id = 1;
    b.id = 2;
    const std::vector<unit_candidate_t> all{{&a, 10, 0}, {&b, 11, 0}};
    auto values = [](const std::vector<unit_candidate_t>& v) {
        std::vector<int32_t> out;
        for (const auto& e : v)
            out.push_back(e.value);
        return out;
    };
    auto enemy = place(make_enemy(foe, 1, 0x0100));
    ai_t& ai = get_ai(*enemy);
    ai.used_skills = {1};
    std::vector<unit_candidate_t> v = all;
    filter_candidates_by_unit_ids(v, *enemy, {1, 2}, 1);
    EXPECT_EQ(values(v), (std::vector<int32_t>{11}));
    EXPECT_TRUE(ai.used_skills_tracked);
    v = all;
    filter_candidates_by_unit_ids(v, *enemy, {1, 2}, -1);
    EXPECT_EQ(values(v), (std::vector<int32_t>{10}));
    // A unit without a computer controller: every listed id goes.
    auto player = place(make_player(hero));
    v = all;
    filter_candidates_by_unit_ids(v, *player, {1}, 1);
    EXPECT_EQ(values(v), (std::vector<int32_t>{11}));
}

TEST_F(Filters, ChanceBansAreDrawnOnceAndKept)
{
    auto enemy = place(make_enemy(foe));
    ai_t& ai = get_ai(*enemy);
    // Unaware of any foe, the bans hold at once and nothing is drawn.
    const uint64_t before = ai.rng[0].state();
    passive_bans_t bans = gather_passive_bans(*enemy);
    EXPECT_EQ(bans.always, (std::set<int32_t>{attack, combo}));
    EXPECT_EQ(bans.used, (std::set<int32_t>{heal}));
    EXPECT_EQ(ai.rng[0].state(), before);
    EXPECT_TRUE(ai.passive_draws.empty());

    // In sight of a foe each ban is a chance: drawn once from the controller's first generator.
    ai.sighting = 2;
    xorshift64_t expected = ai.rng[0];
    const bool attack_banned = bernoulli_xorshift64(expected, 0.5);
    bans = gather_passive_bans(*enemy);
    EXPECT_EQ(ai.rng[0].state(), expected.state()) << "one draw, for the one chance below certainty";
    EXPECT_EQ(ai.passive_draws, (std::map<int32_t, bool>{{attack, attack_banned}, {heal, true}}));
    EXPECT_EQ(bans.always.count(attack), attack_banned ? 1u : 0u);
    EXPECT_EQ(bans.always.count(combo), 0u) << "a chance of 0 is skipped";
    EXPECT_EQ(bans.used, (std::set<int32_t>{heal}));

    // The next evaluation keeps the decision without drawing again, whatever it was.
    ai.passive_draws[attack] = !attack_banned;
    bans = gather_passive_bans(*enemy);
    EXPECT_EQ(ai.rng[0].state(), expected.state());
    EXPECT_EQ(bans.always.count(attack), attack_banned ? 0u : 1u);

    // The filter applies them: banned outright, or once the controller has used the skill.
    ai.passive_draws[attack] = true;
    ai.used_skills = {heal};
    skill_entry_list_t l = list();
    filter_candidates_by_passives(*enemy, l);
    EXPECT_EQ(ids(l), (std::vector<int32_t>{freely, combo, unknown, 0}));
}

TEST_F(Filters, CellsOfMatchingUnitsReachPastTheArea)
{
    auto one = place(make_enemy(foe, 1, 0x0100));
    one->move_to(3, 4);
    auto other = place(make_player(hero, 7, 7));
    std::vector<std::shared_ptr<tovel::battle::unit::unit_t>> units{other, one};
    cell_set_t cells;
    collect_cells_of_matching_units(
        units, cells, [](const tovel::battle::unit::unit_t& u) { return u.hostile_side() != 0; },
        [](const tovel::battle::unit::unit_t& u) { return u.rect(); });
    EXPECT_EQ(cells, (cell_set_t{{3, 4}, {4, 4}, {3, 5}, {4, 5}}));
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units.front(), other);
}

TEST_F(Filters, TargetAreaSearches)
{
    auto one = place(make_enemy(foe, 1, 0x0100));
    auto two = place(make_enemy(foe, 1, 0x0100));
    // A unit whose record marks it inert does not count as live.
    info::unitinf_t inert_record = unit_record(foe);
    inert_record.unit_flags = 0x02;
    auto inert = place(make_enemy(foe, 1, 0x0100));
    inert->data = &inert_record;
    std::vector<target_area_t> areas(4);
    areas[0].units = {inert};
    areas[1].units = {one, two};
    areas[2].units = {two, inert};
    areas[3].units = {};
    EXPECT_EQ(largest_target_area(areas) - areas.begin(), 1) << "a later area of the same size does not win";
    EXPECT_EQ(first_area_without_live_unit(areas) - areas.begin(), 0);
    EXPECT_EQ(first_area_with_live_unit(areas) - areas.begin(), 1);
    keep_areas_with_live_unit(areas);
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0].units.size(), 2u);
    EXPECT_EQ(areas[1].units.front(), two);
    const std::vector<target_area_t> none;
    EXPECT_TRUE(largest_target_area(none) == none.end());
}

TEST_F(Filters, UnitSearchesGroupByRoom)
{
    lay_floor({"#########",
               "#aaa.bbb#",
               "#aaa.bbb#",
               "#########"});
    auto viewer = place(make_enemy(foe, 1, 0x0100));
    viewer->move_to(1, 1);
    auto close_by = place(make_player(hero, 2, 2));
    auto other_room = place(make_enemy(foe, 1, 0x0100));
    other_room->move_to(6, 1);
    auto passage = place(make_enemy(foe, 1, 0x0100));
    passage->move_to(4, 1);


    unit_map_t<tovel::battle::unit::unit_t> units{{1, close_by}, {2, other_room}, {3, passage}, {4, {}}};
    int32_t depth = 0;
    units_by_room_t by_room;
    // In the first room (index 0) only the units of that room are seen; the passage stands in none.
    group_units_by_room(units, depth, *viewer, 0, {1, false}, [](const auto&) { return true; }, by_room);
    ASSERT_EQ(by_room.size(), 1u);
    EXPECT_EQ(by_room.begin()->first, 0);
    EXPECT_EQ(by_room.begin()->second, close_by);
    EXPECT_EQ(units.size(), 3u) << "the outermost walk erases the expired entry";
    // Outside rooms the range decides: three cells around the viewer reach the player and the
    // passage, not the second room.
    by_room.clear();
    group_units_by_room(units, depth, *viewer, -1, {3, false},
                        [&](const tovel::battle::unit::unit_t& u) { return &u != close_by.get(); }, by_room);
    ASSERT_EQ(by_room.size(), 1u);
    EXPECT_EQ(by_room.begin()->first, -1);
    EXPECT_EQ(by_room.begin()->second, passage) << "the test passed in leaves the player out";
}

TEST_F(Filters, TheOthersAndTheLivingIdsAreTakenFromEveryUnit)
{
    auto player = place(make_player(hero));
    auto standing = place(make_enemy(foe, 1, 0x0100));
    auto fallen = place(make_enemy(foe, 1, 0x0100));
    fallen->set_hp(0.5);

    std::vector<std::shared_ptr<tovel::battle::unit::unit_t>> others;
    collect_other_units(*battle_, *standing, others);
    EXPECT_EQ(others, (std::vector<std::shared_ptr<tovel::battle::unit::unit_t>>{player, fallen}))
        << "every unit but the given one, in serial order";

    // The ids are appended to what the list already holds; a unit below 1 HP gives none.
    std::vector<int32_t> ids{7};
    collect_living_unit_ids(*battle_, ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{7, player->data_id(), standing->data_id()}));
}
