// Passive queries and carried conditions of a unit; its skill list, attack and stats.
#include "tests/battle/unit_test_support.h"

#include <algorithm>
#include <functional>
#include <string>

#include "data/passives.h"
#include "data/valets.h"

#include "battle/logic/controllers.h"
#include "battle/unit/hug.h"

using namespace unit_test;

namespace {

constexpr int32_t probe = 0x11000100; // carries the passives of each case
// No case gives this id a passive record, so its units show the default answers, and anything more
// they report comes from a condition or the shared set.
constexpr int32_t plain = 0x11000001;

class UnitPassives : public UnitTest {
protected:
    // Call this before making the units a case reads. It replaces the rows of the previous call,
    // and plain and probe are put in whatever the case adds. Tables for conditions, skills, master
    // lists and growth are written by the cases that need them.
    void write_tables(std::vector<info::passiveinf_t> passives, std::vector<info::unitinf_t> extra_units = {})
    {
        std::vector<info::unitinf_t> units{unit_record(plain), unit_record(probe)};
        units.insert(units.end(), extra_units.begin(), extra_units.end());
        write_table<info::unitinf_t>(L"btUnit", units);
        write_table<info::passiveinf_t>(L"btPassive", passives);
        write_table<info::levelinf_t>(L"btLevel", level_table());
    }
};

} // namespace

TEST_F(UnitPassives, OpposedKinds27And28)
{
    // The sign depends on param, and the two kinds mirror each other: kind 27 gives 1 for param 0
    // and -1 for 2, while kind 28 gives 1 for 5 and -1 for 0. With both present one query answers
    // and the other returns 0; in the two mixed rows it is the kind whose param is 0 that answers.
    struct case_t {
        std::vector<info::passiveinf_t> passives;
        int32_t k27, k28;
    } cases[] = {
        {{}, 0, 0},
        {{passive(probe, 27, 0)}, 1, 0},
        {{passive(probe, 27, 2)}, -1, 0},
        {{passive(probe, 27, 2), passive(probe, 28, 0)}, 0, -1},
        {{passive(probe, 27, 0), passive(probe, 28, 3)}, 1, 0},
        {{passive(probe, 28, 5)}, 0, 1},
    };
    for (const case_t& c : cases) {
        write_tables(c.passives);
        // The unit is made anew after each table write, because a unit keeps what it has cached
        // about its passives until those caches are dropped.
        auto u = make_enemy(probe);
        EXPECT_EQ(u->check_kind27(), c.k27) << c.passives.size();
        EXPECT_EQ(u->check_kind28(), c.k28) << c.passives.size();
    }
}

TEST_F(UnitPassives, FixedViewsOfKinds32_95_119)
{
    write_tables({passive(probe, 32, 3, 0), passive(probe, 32, 1, 3), passive(probe, 119, 0, 0, 0.5f, 3.0f),
                  passive(probe, 95, 7), passive(probe, 95, 0)});
    auto u = make_enemy(probe);
    // The records are written with params 3 and then 1, so this order shows that the result is
    // sorted rather than left in table order.
    EXPECT_EQ(u->sorted_kind32_values(), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(u->kind119_values(), (std::pair<float, float>{0.5f, 3.0f}));
    const auto entries = u->kind95_entries();
    // Of the two kind-95 records, the one with param 0 yields no entry. The assertion stops the
    // test here because the lines below index the list.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].param, 7);
    EXPECT_EQ(entries[0].second, 3.0f);

    auto other = make_enemy(plain);
    // A unit without a kind-119 record gets the pair 1 and 1, not zeros.
    EXPECT_EQ(other->kind119_values(), (std::pair<float, float>{1.0f, 1.0f}));
    EXPECT_TRUE(other->sorted_kind32_values().empty());
}

TEST_F(UnitPassives, StatBonusAndMaximumHp)
{
    // 10 + 0.5 x 100 on the maximum HP; a large negative bonus still leaves 1.
    write_tables({passive(probe, 1, 0, 0, 10.0f, 0.5f), passive(0x11000200, 1, 0, 0, -500.0f)},
                 {unit_record(0x11000200)});
    auto u = make_enemy(probe);
    // The base maximum is 100, so the flat 10 and the half share of 50 bring it to 160.
    EXPECT_DOUBLE_EQ(u->max_hp_again(), 160.0);
    auto weak = make_enemy(0x11000200);
    // The bonus of -500 outweighs the base, and the result stops at the floor of 1 instead of
    // turning negative.
    EXPECT_DOUBLE_EQ(weak->max_hp_again(), 1.0);
}

TEST_F(UnitPassives, SharedPassiveSetFollowsTheBattleSwitch)
{
    // Records under this id feed the shared set. Three records cover two kinds, 29 twice and 65
    // once, and the size of 2 expected below shows that the set counts kinds, not records.
    write_tables({passive(0x2400002f, 29), passive(0x2400002f, 29, 1), passive(0x2400002f, 65, 4)});
    // The switch has to be on before the first query, since the set is built once and then reused
    // by later units.
    host.shared_on = true;
    auto u = make_enemy(plain);
    EXPECT_TRUE(u->has_passive(tovel::info::passive::unlimited_range));
    EXPECT_EQ(u->shared_passive_set().size(), 2u);
    EXPECT_EQ(u->range_limit().unlimited, true);
    // Every unit shares one set until the turn code forgets it.
    auto v = make_enemy(plain);
    // Comparing addresses proves that both units refer to one object, which equal contents would
    // not show.
    EXPECT_EQ(&u->shared_passive_set(), &v->shared_passive_set());
    host.shared_on = false;
    // Turning the switch off does not empty a set that is already built. Forgetting it here lets
    // w, made afterwards, get one that follows the new state.
    reset_shared_passive_set();
    auto w = make_enemy(plain);
    EXPECT_FALSE(w->has_passive(tovel::info::passive::unlimited_range));
    EXPECT_TRUE(u->has_passive(tovel::info::passive::unlimited_range)); // keeps its set until its caches drop
    // Dropping the caches makes u let go of the old set and take up the current one on its next
    // query.
    u->invalidate_cache();
    EXPECT_FALSE(u->has_passive(tovel::info::passive::unlimited_range));
}

TEST_F(UnitPassives, AConditionGivesEachKindOnceWithItsLongestValue)
{
    write_tables({passive(0x24000100, 40), passive(0x24000100, 41)});
    write_table<info::conditioninf_t>(L"btCondition", {condition(0x24000100), condition(0x24000101)});
    auto u = make_enemy(plain);
    // A condition without passive records adds nothing to the list, so the call reports no change.
    EXPECT_FALSE(u->add_condition(*condition_record(0x24000101), 3.0).changed); // no passive records
    EXPECT_TRUE(u->add_condition(*condition_record(0x24000100), 3.0).changed);
    const auto second = u->add_condition(*condition_record(0x24000100), 5.0);
    // The before list holds the state ahead of the call: the two entries, kinds 40 and 41, that
    // the first add made.
    EXPECT_EQ(second.before.size(), 2u);
    // The three adds bring 3.0, 5.0 and 2.0. The longer value replaces the shorter one, and a
    // later shorter one does not cut it back, so both entries end at 5.0 and no kind appears
    // twice.
    u->add_condition(*condition_record(0x24000100), 2.0);
    const auto list = u->copy_condition_list();
    ASSERT_EQ(list.size(), 2u);
    for (const auto& e : list)
        EXPECT_EQ(e.value, 5.0);
    EXPECT_TRUE(u->has_passive(tovel::info::passive::alternate_skill_flag));
    // The carried condition can be found by its own id as well as through the passive kinds it
    // brings.
    EXPECT_TRUE(u->has_passive_id(0x24000100));

    const auto cleared = u->clear_conditions();
    EXPECT_TRUE(cleared.changed);
    EXPECT_EQ(cleared.before.size(), 2u);
    // Clearing an empty list reports no change, so callers can tell a real removal from a call
    // that had nothing to do.
    EXPECT_FALSE(u->clear_conditions().changed);
}

TEST_F(UnitPassives, StepChargesCountDownAndRunOut)
{
    write_tables({passive(0x24000015, 50)});
    write_table<info::conditioninf_t>(L"btCondition", {condition(0x24000015)});
    auto u = make_enemy(plain);
    u->add_condition(*condition_record(0x24000015), 1.0);
    // The first step takes 1.0 down to 0.0 and the entry stays, so nothing is reported as changed.
    // It is the next step, starting from 0.0, that removes it.
    EXPECT_FALSE(u->consume_step_charge().changed);
    EXPECT_EQ(u->copy_condition_list().at(0).value, 0.0);
    const auto gone = u->consume_step_charge();
    EXPECT_TRUE(gone.changed);
    // The removed entry can still be read from the before list, although the unit's own list is
    // empty by now.
    EXPECT_EQ(gone.before.size(), 1u);
    EXPECT_TRUE(u->copy_condition_list().empty());

    // A fractional charge goes from 0.95 to -0.05 and stays in the list, so a value below zero is
    // not in itself enough to remove an entry. The comparison allows a tolerance because 0.95 has
    // no exact binary form.
    u->add_condition(*condition_record(0x24000015), 0.95);
    u->consume_step_charge();
    ASSERT_EQ(u->copy_condition_list().size(), 1u);
    EXPECT_NEAR(u->copy_condition_list()[0].value, -0.05, 1e-12);
}

TEST_F(UnitPassives, MarkedConditionsTransferAndCopiesReplace)
{
    write_tables({passive(0x24000201, 60), passive(0x24000202, 61), passive(0x24000203, 62)});
    write_table<info::conditioninf_t>(L"btCondition",
                                      {condition(0x24000201, 0x20), condition(0x24000202, 0x40), condition(0x24000203)});
    auto source = make_enemy(plain);
    // The conditions are added in descending id order, so the ascending order expected from the
    // transfer cannot come from the order of adding.
    for (int32_t id : {0x24000203, 0x24000202, 0x24000201})
        source->add_condition(*condition_record(id), 4.0);
    auto target = make_enemy(plain);
    // With both flags off nothing is taken over, not even the marked conditions.
    EXPECT_FALSE(target->transfer_conditions(*source, false, false).changed);
    const auto moved = target->transfer_conditions(*source, true, true);
    EXPECT_TRUE(moved.changed);
    // Only the conditions marked 0x20 and 0x40 come across; 0x24000203 has no mark and is left
    // out. The before list is empty because it describes the target, which carried nothing.
    EXPECT_EQ(moved.ids, (std::vector<int32_t>{0x24000201, 0x24000202}));
    EXPECT_TRUE(moved.before.empty());
    EXPECT_EQ(target->copy_condition_list().size(), 2u);

    auto copy = make_enemy(plain);
    // This condition is one the target does not have. Its absence after the copy shows that
    // copying replaces the whole list instead of merging into it.
    copy->add_condition(*condition_record(0x24000203), 9.0);
    copy->copy_conditions_from(*target);
    EXPECT_FALSE(copy->has_passive_id(0x24000203));
    EXPECT_EQ(copy->copy_condition_list().size(), 2u);
}

TEST_F(UnitPassives, SkillListReplacesTheAttackAndDropsSupersededSkills)
{
    // The param of kind 94 names the skill that takes the place of the unit's first master skill,
    // 0x10000001.
    write_tables({passive(probe, 94, 0x10000077)});
    write_table<info::skillinf_t>(L"btSkill", {skill(0x10000002), skill(0x10000003), skill(0x10000077, 0x40, 0x2200AAAA, 9)});
    write_table<info::masterinf_t>(
        L"btMaster", {master(probe, {{0x10000001, 0, 50, 2.5f}, {0x10000002, 0, 50, 1.0f}, {0x10000003, 0, 50, 1.0f}}),
                      master(plain, {{0x10000004, 0, 50, 1.0f}, {0x10000002, 0, 50, 1.0f}})});
    // Each pair names a skill and the one that supersedes it. The first skill is dropped only when
    // the second is in the same list, so 0x10000002 goes for probe but stays for plain, which
    // lacks 0x10000003.
    write_table<info::removerinf_t>(L"btRemover", {{0x10000002, 0x10000003}, {0x10000004, 0x10000009}});

    auto u = make_enemy(probe);
    const skill_list_t& list = u->skill_list();
    ASSERT_EQ(list.entries.size(), 2u); // 0x10000002 superseded by 0x10000003
    EXPECT_EQ(list.entries[0].entry->skill_id, 0x10000077);
    // Only the skill id is replaced. The range end of 50 and the weight of 2.5 still come from the
    // master entry of 0x10000001.
    EXPECT_EQ(list.entries[0].entry->to, 50);
    EXPECT_EQ(list.entries[0].entry->weight, 2.5f);
    EXPECT_EQ(list.entries[1].entry->skill_id, 0x10000003);
    EXPECT_EQ(u->attack_record().skill_id, 0x10000077);
    attack_view_t view;
    int32_t second = 0;
    u->attack_view(view, second);
    EXPECT_TRUE(view.flag);
    // Since the attack has a skill record, the view takes its id and second value from there:
    // 0x2200AAAA and 9.
    EXPECT_EQ(view.skill_id, 0x2200AAAA);
    EXPECT_EQ(second, 9);

    // Without its superseding skill nothing is removed; a unit without a kind-94 passive attacks
    // with its first master skill in range and has no skill record for it.
    auto v = make_enemy(plain);
    EXPECT_EQ(v->skill_list().entries.size(), 2u);
    EXPECT_EQ(v->attack_record().skill_id, 0x10000004);
    EXPECT_EQ(v->attack_record().skill, nullptr);
    // With no skill record the two queries fall back on different ids: 0x22000001 in the attack
    // record and 0x220000F1 in the view.
    EXPECT_EQ(v->attack_record().linked_id, 0x22000001);
    v->attack_view(view, second);
    EXPECT_EQ(view.skill_id, 0x220000F1);
    // The variable still held 9 from the call for u, so the 0 shows that attack_view writes it
    // even when there is no skill record.
    EXPECT_EQ(second, 0);
}

TEST_F(UnitPassives, StageRankAddsTheExtraSkill)
{
    write_tables({});
    // The rank comes from the host, and this case writes no master list, so the single entry found
    // below can come only from the rank.
    host.rank = 3;
    auto u = make_enemy(plain, 1, 0x0200);
    ASSERT_EQ(u->skill_list().entries.size(), 1u);
    const info::master_entry_t& extra = *u->skill_list().entries[0].entry;
    EXPECT_EQ(extra.skill_id, 0x10080002);
    EXPECT_EQ(extra.from, 0);
    EXPECT_EQ(extra.to, 32767);
    EXPECT_EQ(extra.weight, 100.0f);
    // The same record at the same rank but with type 0x0100 gets no extra entry, so the addition
    // depends on the unit's type.
    auto friendly = make_enemy(plain, 1, 0x0100);
    EXPECT_TRUE(friendly->skill_list().entries.empty());
}

TEST_F(UnitPassives, BaseStatsAreCachedByLevelAndType)
{
    write_tables({});
    info::growinf_t grow{};
    grow.id = 7;
    grow.increments[0] = 10.0;
    write_table<info::growinf_t>(L"btGrow", {grow});
    auto r = unit_record(0x11000300);
    r.unit.grow_id = 7;
    // This replaces the btUnit table from write_tables, which had no record with a growth id, so
    // plain has to be listed again.
    write_table<info::unitinf_t>(L"btUnit", {unit_record(plain), r});
    auto u = make_enemy(0x11000300, 1, 0x0200);
    double at1[4], again[4], at5[4];
    u->base_stats(at1);
    u->base_stats(again);
    EXPECT_EQ(at1[0], again[0]);
    // The cached stats belong to level 1. After the change the query must give values for level 5,
    // where the increment of 10 in slot 0 has raised the first stat.
    u->set_level(5);
    u->base_stats(at5);
    EXPECT_GT(at5[0], at1[0]);
}

TEST_F(UnitPassives, AForcedTargetIsTakenOnceUnlessAKind28PassiveKeepsIt)
{
    write_tables({passive(probe, 28, 5)});
    auto target = make_enemy(plain);
    auto once = make_enemy(plain);
    EXPECT_EQ(once->forced_target(), nullptr) << "no forced target";
    // The target is set directly on the controller, and the first read of forced_target also
    // clears it. A second read in the same turn would therefore find none.
    tovel::battle::logic::get_controller(*once).forced_target = target;
    EXPECT_EQ(once->forced_target(), target);
    EXPECT_EQ(once->forced_target(), nullptr) << "taken once";
    auto kept = make_enemy(probe);
    tovel::battle::logic::get_controller(*kept).forced_target = target;
    EXPECT_EQ(kept->forced_target(), target);
    EXPECT_EQ(kept->forced_target(), target) << "a kind-28 passive keeps it for later turns";
    // This drops the last owning pointer to the target. The controller must not keep it alive, so
    // even the unit that retains its forced target now returns null.
    target.reset();
    EXPECT_EQ(kept->forced_target(), nullptr) << "a target that is gone is none";
}

TEST_F(UnitPassives, LevelAndHpScaledValue)
{
    write_tables({});
    const info::unitinf_t& u = *record(plain);
    // The level part is 4 at both ends, which leaves the HP factor to be seen alone: 2 at full HP
    // gives 8 and 1 at 20 of 100 gives 4. At 60, halfway between those rows, the factor is 1.5 and
    // the result 6.
    const level_hp_params_t p{10, 4.0f, 4.0f, 2.0f, 1.0f};
    EXPECT_DOUBLE_EQ(level_hp_scaled_value(u, p, 1, 100, 100), 8.0);
    EXPECT_NEAR(level_hp_scaled_value(u, p, 1, 60, 100), 6.0, 1e-6);
    EXPECT_DOUBLE_EQ(level_hp_scaled_value(u, p, 1, 20, 100), 4.0);
    // Low to high over the levels below the top level.
    const level_hp_params_t ramp{11, 1.0f, 3.0f, 1.0f, 1.0f};
    // Level 6 is 5 of the 10 steps from level 1 to 11, so the value is halfway between 1 and 3.
    // Level 50 is held at the top value of 3.
    EXPECT_DOUBLE_EQ(level_hp_scaled_value(u, ramp, 6, 10, 100), 2.0);
    EXPECT_DOUBLE_EQ(level_hp_scaled_value(u, ramp, 50, 10, 100), 3.0);
    // With a top level of 1 there are no steps to divide by, and the high value of 3 is used
    // directly.
    const level_hp_params_t single{1, 1.0f, 3.0f, 1.0f, 1.0f};
    EXPECT_DOUBLE_EQ(level_hp_scaled_value(u, single, 1, 10, 100), 3.0);
}

TEST_F(UnitPassives, DropCellsSearchTheRingsAroundTheReference)
{
    write_tables({});
    auto u = make_enemy(plain);
    auto reference = make_enemy(plain);
    reference->move_to(10, 10);
    host.open_cells = {{5, 5}};
    // The wanted cell is open and is returned at once, however far it lies from the reference.
    EXPECT_EQ(find_drop_cell(*u, {5, 5}, *reference).cell, (tovel::stratum::grid_point_t{5, 5}));
    // Both cells are two steps from the reference at (10, 10). The tie goes to the one nearer the
    // wanted cell (13, 10): (12, 10) is one step away from it and (8, 10) five.
    host.open_cells = {{12, 10}, {8, 10}};
    const drop_cell_t closest = find_drop_cell(*u, {13, 10}, *reference);
    EXPECT_TRUE(closest.found);
    EXPECT_EQ(closest.cell, (tovel::stratum::grid_point_t{12, 10}));
    host.open_cells = {{30, 30}};
    const drop_cell_t none = find_drop_cell(*u, {13, 10}, *reference);
    EXPECT_FALSE(none.found);
    // When the search finds nothing, the cell returned is the wanted one, which is not open.
    // Callers have to check found before using it.
    EXPECT_EQ(none.cell, (tovel::stratum::grid_point_t{13, 10}));
}

// Each class of unit answers a passive query from the map it keeps, the player's from the map the
// party's passives make, each time as the map is now.
TEST_F(UnitPassives, EachClassOfUnitFindsThePassivesOfItsOwnMap)
{
    constexpr int32_t every_player = 0x2C000001;
    constexpr int32_t hero = 0x10000001;
    constexpr int32_t companion = 0x10000002;
    // The hero's own id has no passive record, so the player can get kind 27 only through the
    // every_player record. The enemy and the companion get it from records under their own ids.
    write_tables({passive(probe, 27, 0), passive(every_player, 27, 0), passive(companion, 27, 0)},
                 {unit_record(hero, 1), unit_record(companion, 1)});
    struct row_t {
        const char* name;
        std::shared_ptr<unit_t> unit;
    };
    const row_t rows[] = {{"enemy", make_enemy(probe)},
                          {"enemy without the passive", make_enemy(plain)},
                          {"player", make_player(hero)},
                          {"companion", make_valet(companion)}};
    for (int32_t pass = 0; pass < 2; ++pass) {
        for (const row_t& r : rows) {
            const auto map = r.unit->passive_map();
            // The map pointer can be null, so it is tested before the lookup, and a null map
            // counts as not having the passive.
            const bool in_map = map && map->count(int32_t(tovel::info::passive::haste)) != 0;
            EXPECT_EQ(in_map, std::string(r.name) != "enemy without the passive") << r.name;
            EXPECT_EQ(r.unit->has_passive(tovel::info::passive::haste), in_map) << r.name << " pass " << pass;
            EXPECT_FALSE(r.unit->has_passive(tovel::info::passive::slowness)) << r.name;
            EXPECT_EQ(r.unit->check_kind27(), in_map ? 1 : 0) << r.name;
        }
        // The maps made again: the queries read the new ones.
        tovel::data::reset_passive_caches();
        for (const row_t& r : rows)
            r.unit->invalidate_cache();
    }
}

// A unit that keeps its own passive map answers a query from the kinds it holds. After each way
// the game changes such a unit's passives (a carried condition given and cleared, another record
// and its own again, a level that brings the skill a passive of its record waits for, the
// battle's shared passives switched on and off), each answer is what a search of its sources
// finds, and the sources hold what the step gave.
TEST_F(UnitPassives, AQueryAnswersFromThePassivesAsTheyAreAfterEachChange)
{
    constexpr int32_t other = 0x11000200;
    constexpr int32_t companion = 0x10000002;
    constexpr int32_t carried = 0x24000100;
    constexpr int32_t gate_skill = 0x10000050;
    constexpr int32_t haste = int32_t(tovel::info::passive::haste);
    constexpr int32_t slowness = int32_t(tovel::info::passive::slowness);
    constexpr int32_t gated = int32_t(tovel::info::passive::disguise);
    constexpr int32_t from_condition = int32_t(tovel::info::passive::alternate_skill_flag);
    constexpr int32_t shared = int32_t(tovel::info::passive::unlimited_range);
    std::vector<info::passiveinf_t> passives{passive(other, slowness), passive(carried, from_condition),
                                             passive(0x2400002f, shared)};
    for (const int32_t id : {probe, companion}) {
        passives.push_back(passive(id, haste));
        info::passiveinf_t on_skill = passive(id, gated);
        // This record takes effect only while the unit has gate_skill, which the master lists
        // below give from level 5 to 50.
        on_skill.gate_skill_id = gate_skill;
        passives.push_back(on_skill);
    }
    write_tables(passives, {unit_record(other), unit_record(companion, 1)});
    write_table<info::conditioninf_t>(L"btCondition", {condition(carried)});
    write_table<info::skillinf_t>(L"btSkill", {skill(gate_skill)});
    write_table<info::masterinf_t>(
        L"btMaster", {master(probe, {{gate_skill, 5, 50, 1.0f}}), master(companion, {{gate_skill, 5, 50, 1.0f}})});
    const int32_t kinds[] = {haste, slowness, gated, from_condition, shared};
    // What a search of the unit's map, its carried conditions and the shared set finds.
    const auto searched = [](const unit_t& u, int32_t kind) {
        const auto map = u.passive_map();
        const auto* conditions = u.condition_map();
        return (map && map->count(kind) != 0) || (conditions && conditions->count(kind) != 0) ||
               u.shared_passive_set().count(kind) != 0;
    };
    // All three actions are needed. Without the reset the unit would find the old shared set
    // again, and without invalidate_cache it would go on using the one it holds.
    const auto switch_shared = [this](unit_t& u, bool on) {
        host.shared_on = on;
        reset_shared_passive_set();
        u.invalidate_cache();
    };
    struct step_t {
        const char* name;
        std::function<void(unit_t&, int32_t own)> change;
        // This is the complete set of kinds expected after the step, not just what the step adds;
        // the kinds left out are checked to be absent.
        std::vector<int32_t> held;
    };
    // The steps run in this order on one unit and their effects carry over. Level 5, once set,
    // keeps the gated kind in the last two rows as well.
    const step_t steps[] = {
        {"as made", [](unit_t&, int32_t) {}, {haste}},
        {"a condition given", [this](unit_t& u, int32_t) { u.add_condition(*condition_record(carried), 3.0); },
         {haste, from_condition}},
        {"its conditions cleared", [](unit_t& u, int32_t) { u.clear_conditions(); }, {haste}},
        {"another record", [](unit_t& u, int32_t) { u.set_data(tovel::tables::btUnit.find(other), false, false, 0); },
         {slowness}},
        {"its own record again",
         [](unit_t& u, int32_t own) { u.set_data(tovel::tables::btUnit.find(own), false, false, 0); }, {haste}},
        {"the level of the gated skill", [](unit_t& u, int32_t) { u.set_level(5); }, {haste, gated}},
        {"the shared passives on", [&](unit_t& u, int32_t) { switch_shared(u, true); }, {haste, gated, shared}},
        {"the shared passives off", [&](unit_t& u, int32_t) { switch_shared(u, false); }, {haste, gated}},
    };
    struct row_t {
        const char* name;
        std::shared_ptr<unit_t> unit;
        int32_t record;
    };
    // A companion's level is its party record's.
    tovel::data::add_valet(companion, 1);
    const row_t rows[] = {{"enemy", make_enemy(probe), probe}, {"companion", make_valet(companion), companion}};
    for (const row_t& r : rows) {
        for (const step_t& s : steps) {
            s.change(*r.unit, r.record);
            // Asked before the search, which makes the unit's map again when its caches dropped.
            for (const int32_t kind : kinds) {
                const bool held = std::find(s.held.begin(), s.held.end(), kind) != s.held.end();
                EXPECT_EQ(r.unit->has_passive(tovel::info::passive(kind)), held)
                    << r.name << ", " << s.name << ", kind " << kind;
            }
            // The second loop checks the sources themselves against the same list, so a wrong
            // source cannot hide behind a query that happens to answer as expected.
            for (const int32_t kind : kinds) {
                const bool held = std::find(s.held.begin(), s.held.end(), kind) != s.held.end();
                EXPECT_EQ(searched(*r.unit, kind), held) << r.name << ", " << s.name << ", kind " << kind;
            }
        }
    }
}
