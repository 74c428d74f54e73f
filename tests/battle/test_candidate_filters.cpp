// The deciders' candidate filters: skill lists thinned by the rows behind the skills, the first
// matches the deciders start from, the skills a unit's passives ban, the identifier filter over a
// computer-controlled unit's own controller, and the cells covered by matching units.
#include "tests/battle/effect_test_support.h"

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
