// The action pipeline around the effect objects: cost codes and satiety events, the HP of
// divided and burst units, dead reasons, the struck units' memory of attacker cells, the
// exemption lists, the weapon-break count, the modifiers rolled before an action, the re-marked
// presentation of a repeated attack, and whole runs over a fixed target (costs, the first of two
// runs, an uncommitted action without targets, the order serial, the user's own changed conditions).
#include "tests/battle/effect_test_support.h"

#include <climits>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/orders.h"
#include "battle/act/suborders.h"
#include "battle/act/turn_order_makers.h"
#include "battle/act/unit_order_makers.h"
#include "battle/logic/effect.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/action_context.h"
#include "battle/logic/action_costs.h"
#include "battle/logic/action_entry.h"
#include "battle/logic/action_run.h"
#include "battle/logic/cell_entry.h"
#include "battle/logic/condition_changes.h"
#include "battle/logic/controllers.h"
#include "battle/logic/death_handler.h"
#include "battle/logic/permissions.h"
#include "battle/logic/pipeline_geometry.h"
#include "battle/logic/reactions.h"
#include "battle/logic/replacements.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/rule_streams.h"
#include "battle/logic/rules_state.h"
#include "battle/logic/warping.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/player.h"
#include "data/dungeon_record.h"
#include "data/formulas.h"
#include "data/passives.h"

using namespace effect_test;
using namespace tovel::battle::logic;
namespace act = tovel::battle::act;

namespace {

// In these tests the top byte tells the kinds of record apart: 0x10 and 0x11 units, 0x21 an item,
// 0x22 skills, 0x24 passives and conditions. The item's row stands in btUnit beside the units.
constexpr int32_t hero = 0x10000001;
constexpr int32_t foe = 0x11000001;
constexpr int32_t marked = 0x11000002; // carries the kind-116 id below
constexpr int32_t heal = 0x22000090;
constexpr int32_t trinket = 0x21000201; // an item an enemy may carry

// The two cost codes sit in bytes 4 and 5 as signed values. The casts only store the bits, so a
// code of -5 goes in as 0xFB and the cost functions read it back as -5.
info::skillinf_t heal_row(int8_t mp_code, int8_t satiety_code)
{
    info::skillinf_t r = effect_record(heal, 3);
    put_int(r, 36, 23);
    put_int(r, 40, 2);
    put_float(r, 56, 5.0f);
    put_float(r, 60, 1.0f);
    put_byte(r, 4, uint8_t(mp_code));
    put_byte(r, 5, uint8_t(satiety_code));
    return r;
}

constexpr int32_t sleep = 0x24000003;
constexpr int32_t lull = 0x22000093; // gives sleep, sure to land

info::skillinf_t lull_row()
{
    info::skillinf_t r = effect_record(lull, 4);
    // The condition this skill gives. The same id needs its own rows in btCondition and btPassive,
    // which the Pipeline fixture writes, because the test later looks for it among the target's
    // passives.
    put_int(r, 32, sleep);
    for (size_t o : {36u, 40u, 44u})
        put_int(r, o, INT32_MIN);
    put_float(r, 52, 100.0f);
    put_float(r, 56, NAN);
    put_float(r, 60, NAN);
    put_float(r, 64, 0.0f);
    return r;
}

info::conditioninf_t sleep_record()
{
    info::conditioninf_t c{};
    c.id = sleep;
    const int16_t three = 3;
    // Fills twelve 16-bit values, bytes 24 to 47, with 3. Copying through a byte pointer avoids
    // writing into the record through a pointer of the wrong type; the other bytes after the id
    // stay zero.
    for (int i = 0; i < 12; ++i)
        std::memcpy(reinterpret_cast<uint8_t*>(&c) + 24 + 2 * i, &three, 2);
    return c;
}

} // namespace

TEST(ActionCosts, CostCodes)
{
    struct case_t {
        int32_t code, current, cost;
    };
    // A code of zero or more is the cost itself, even when the party has less: code 3 with 0 left
    // costs 3. A negative code takes all there is, but at least its own size: -5 costs 5 with 2
    // left and 9 with 9 left.
    for (const case_t& c : std::vector<case_t>{{0, 5, 0}, {3, 0, 3}, {-1, 7, 7}, {-1, 0, 1}, {-5, 2, 5}, {-5, 9, 9}}) {
        const info::skillinf_t r = heal_row(int8_t(c.code), int8_t(c.code));
        EXPECT_EQ(action_mp_cost(r, c.current), c.cost) << c.code << " " << c.current;
        EXPECT_EQ(action_satiety_cost(r, c.current), c.cost) << c.code << " " << c.current;
    }
}

TEST(ActionCosts, SatietyEvents)
{
    struct case_t {
        int32_t before, after, event;
    };
    // Event 33 marks a fall to or past 20 or 10 from above, once even when both are passed (25 to
    // 5). Going from 10 to 3 gives nothing, since 10 had already been reached. Event 34 marks the
    // fall from above 0 to 0 or less, so 0 to -5 stays silent.
    for (const case_t& c : std::vector<case_t>{
             {21, 20, 33}, {11, 10, 33}, {25, 5, 33}, {10, 3, 0}, {1, 0, 34}, {0, -5, 0}, {30, 21, 0}, {5, -1, 34}})
        EXPECT_EQ(satiety_event(c.before, c.after), c.event) << c.before << " -> " << c.after;
}

TEST(Replacements, PartAndBurstHp)
{
    // Each part gets half the HP as a whole number of at least 1: half of 11 is 5.5 and becomes 6,
    // half of 0.25 becomes 1. The burst HP has the same floor, as 50 times 0.01 is 0.5 and gives
    // 1.
    EXPECT_EQ(division_part_hp(10.0), 5.0);
    EXPECT_EQ(division_part_hp(11.0), 6.0);
    EXPECT_EQ(division_part_hp(1.0), 1.0);
    EXPECT_EQ(division_part_hp(0.25), 1.0);
    EXPECT_EQ(burst_unit_hp(20.0, 0.5), 10.0);
    EXPECT_EQ(burst_unit_hp(50.0, 0.01), 1.0);
    EXPECT_EQ(burst_unit_hp(400000.0, 0.5), 400000.0); // 200000 reaches the cap: the maximum
}

TEST(Replacements, ShakeAndCueVolume)
{
    // The shake grows from 0.5 at size 2 to 1.0 at size 3 and no further. The volume starts at
    // 0.75 and rises by 0.125 for each step up to 1.0. These values are exact in binary, so plain
    // equality is enough.
    EXPECT_EQ(replacement_shake(2), 0.5);
    EXPECT_EQ(replacement_shake(3), 1.0);
    EXPECT_EQ(replacement_shake(5), 1.0);
    EXPECT_EQ(burst_cue_volume(1), 0.75f);
    EXPECT_EQ(burst_cue_volume(2), 0.875f);
    EXPECT_EQ(burst_cue_volume(3), 1.0f);
}

TEST(DeathHandler, Reasons)
{
    info::skillinf_t plain = effect_record(0x22000001, 2);
    info::skillinf_t sure = effect_record(0x1000002B, 2);
    // The rows show which reason wins. INT_MIN beats the forced flag set beside it, the forced
    // flag comes next, and the id 0x1000002B forces the death even though a killer is given. Only
    // then does the killer decide between the last two reasons.
    EXPECT_EQ(death_reason(INT_MIN, true, nullptr, &plain, true), dead_taken_off);
    EXPECT_EQ(death_reason(1, true, nullptr, &plain, false), dead_forced);
    EXPECT_EQ(death_reason(1, false, nullptr, &sure, true), dead_forced);
    EXPECT_EQ(death_reason(1, false, nullptr, &plain, true), dead_by_killer);
    EXPECT_EQ(death_reason(1, false, nullptr, &plain, false), dead_ordinary);
}

TEST(Reactions, ScopeCellsMemory)
{
    struct case_t {
        std::deque<int32_t> memory, user, after;
    };
    // An empty memory takes the user's cells in order and stops at four, so 5 is dropped from 1 to
    // 5. Once something is remembered, an unknown cell changes nothing (7 against 5), while a
    // known one comes to the front: {1, 2, 3, 4} with 4 becomes {4, 1, 2, 3}. A lone known cell is
    // entered a second time.
    for (const case_t& c : std::vector<case_t>{{{5}, {5}, {5, 5}},
                                               {{5}, {7}, {5}},
                                               {{5, 7}, {7}, {7, 5}},
                                               {{}, {1, 2, 3, 4, 5}, {1, 2, 3, 4}},
                                               {{1, 2, 3, 4}, {4}, {4, 1, 2, 3}}}) {
        std::deque<int32_t> m = c.memory;
        remember_scope_cells(m, c.user);
        EXPECT_EQ(m, c.after);
    }
}

// Supplies the tables, the battle and a shortcut for running a skill on a chosen target. Tables
// and config are written before begin() starts the battle, and a test that changes them calls
// begin() again afterwards to follow the same order.
class Pipeline : public BattleEffectTest {
protected:
    void SetUp() override
    {
        BattleEffectTest::SetUp();
        write_table<info::unitinf_t>(
            L"btUnit", {unit_record(hero, 1), unit_record(foe), unit_record(marked), unit_record(trinket, 6)});
        // The kind-116 row ties 0x24000032 to the heal skill. The row for 0x24000028 lets the
        // commander test build a condition entry whose passive is not null, and the sleep row does
        // the same service for the skill that gives sleep.
        write_table<info::passiveinf_t>(L"btPassive", {passive(0x24000028, 3, 0, 0, 1.0f),
                                                       passive(0x24000031, 116, 0x24000032, heal),
                                                       passive(0x24000032, 3, 0, 0, 1.0f), passive(sleep, 250)});
        write_table<info::conditioninf_t>(L"btCondition", {sleep_record()});
        // The heal costs 2 MP and 3 satiety, the figures the cost tests subtract. Its two variants
        // start from a row with both costs at 0, so running them leaves the party's readings
        // alone, and each then changes one more field besides its id.
        write_table<info::skillinf_t>(L"btSkill", {heal_row(2, 3), [] {
                                                       info::skillinf_t r = heal_row(0, 0);
                                                       r.id = heal + 1;
                                                       put_byte(r, 82, 0x80); // strikes twice
                                                       return r;
                                                   }(),
                                                   [] {
                                                       info::skillinf_t r = heal_row(0, 0);
                                                       r.id = heal + 2;
                                                       put_int(r, 16, int32_t(0x220000F6)); // a random cell
                                                       return r;
                                                   }(),
                                                   lull_row()});
        write_table<info::levelinf_t>(L"btLevel", level_table());
        // Config float 230 at 0.0 keeps weapons from breaking, which the item count test depends
        // on.
        write_config({{3, 100}, {4, 200}}, {{230, 0.0f}});
        begin();
    }

    // Runs a skill on one fixed target and returns what run_action returns: 1 when the run went
    // through, 0 when it was refused. Context and options are new on each call, so nothing passes
    // between two runs through them. The order handed back is dropped, and tests read it from the
    // list instead.
    int32_t run(tovel::battle::unit::unit_t& user, const std::shared_ptr<tovel::battle::unit::unit_t>& target,
                int32_t skill_id, uint8_t flags, act::order_list_t& orders)
    {
        action_context_t context;
        context.record = tovel::tables::btSkill.find(skill_id);
        run_options_t options;
        options.fixed_target = target;
        std::shared_ptr<act::action_t> order;
        return run_action(orders, order, user, false, context, nullptr, flags, options);
    }
};

TEST_F(Pipeline, BrokenItemCountLeavesTheEngineAtZero)
{
    // The stream is read from the dungeon record before each use, because the tests tell a draw
    // from no draw only by whether the stored state changed. A count of 0 must leave it as it was.
    const uint32_t before = tovel::data::dungeon_record().get().streams[size_t(rule_stream::weapon_break)];
    EXPECT_EQ(broken_item_count(0), 0);
    EXPECT_EQ(tovel::data::dungeon_record().get().streams[size_t(rule_stream::weapon_break)], before);
    // Tuning 230 at 0.0: nothing breaks, but the stored engine advances one step.
    EXPECT_EQ(broken_item_count(5), 0);
    // Builds the expected state from the old one. Five items still advance the stored engine by a
    // single step, not by five.
    tovel::xorshift32_t once{before};
    tovel::xorshift32_discard(once, 1);
    EXPECT_EQ(tovel::data::dungeon_record().get().streams[size_t(rule_stream::weapon_break)], once.s);
}

// The pre-roll: a confused unit (kind 26) may act in a random direction, drawn from the confusion
// stream with btConfig float 31 (0.5 when the table ends before it); certain chances take no
// draw. A kind-132 passive hands its option on. The player's item uses get neither.
TEST_F(Pipeline, PreRollGatesThePlayer)
{
    constexpr int32_t confused = 0x24000041, option = 0x24000042;
    // Repeats the rows from SetUp and adds the kind-26 and kind-132 passives, so the table holds
    // all six.
    write_table<info::passiveinf_t>(L"btPassive", {passive(0x24000028, 3, 0, 0, 1.0f),
                                                   passive(0x24000031, 116, 0x24000032, heal),
                                                   passive(0x24000032, 3, 0, 0, 1.0f), passive(sleep, 250),
                                                   passive(confused, 26), passive(option, 132)});
    struct case_t {
        const char* name;
        std::map<int, float> floats;
        int facing;  // -1: either, by the draw
        bool drawn;  // the confusion stream moved on
    };
    // A chance of 1.0 or 0.0 settles the facing without a draw. In the last row the floats end at
    // index 30, so index 31 is out of reach. Reading it as 0 would leave the stream still; the
    // expected draw shows that the fallback of 0.5 applies.
    const case_t cases[] = {
        {"certain", {{31, 1.0f}}, 1, false},
        {"never", {{31, 0.0f}}, 0, false},
        {"even", {{31, 0.5f}}, -1, true},
        {"a table too short for the chance", {{30, 0.0f}}, -1, true},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        write_config({{3, 100}, {4, 200}}, c.floats);
        begin();
        auto enemy = place(make_enemy(foe));
        for (int32_t id : {confused, option}) {
            int32_t key = 0;
            const tovel::data::condition_entry_t entry = tovel::data::make_condition_entry(id, 0, 0.0, &key);
            // The entry must have found its passive in the table, otherwise the unit would have no
            // such passive and the checks would test nothing.
            ASSERT_NE(entry.passive, nullptr);
            enemy->condition_map_mut().insert({key, entry});
        }
        // The conditions were put straight into the map, so the unit's cached values have to be
        // dropped by hand before pre_roll() reads its passives.
        enemy->invalidate_cache();
        info::skillinf_t plain = effect_record(0x22000001, 2);
        action_context_t context;
        context.record = &plain;
        const uint32_t before = tovel::data::dungeon_record().get().streams[size_t(rule_stream::confusion)];
        const action_modifiers_t m = pre_roll(*enemy, context);
        const uint32_t after = tovel::data::dungeon_record().get().streams[size_t(rule_stream::confusion)];
        EXPECT_EQ(after != before, c.drawn);
        // At even odds either facing is right, so those rows check only that the stream moved.
        if (c.facing >= 0) {
            EXPECT_EQ(m.random_facing, c.facing);
        }
        // The option comes with the passive alone and does not depend on the chance, so it is
        // expected in each row.
        EXPECT_EQ(m.target_option, 1);

        // The player using an item gets nothing, passives or not.
        auto player = place(make_player(hero));
        for (int32_t id : {confused, option}) {
            int32_t key = 0;
            player->condition_map_mut().insert({key, tovel::data::make_condition_entry(id, 0, 0.0, &key)});
        }
        player->invalidate_cache();
        // Setting the second record is what makes this an item use. The player carries the same
        // two passives as the enemy, so the zeros below come from the gate and not from missing
        // passives. The stream must still equal the state left by the enemy's roll.
        context.second_record = &plain;
        const action_modifiers_t none = pre_roll(*player, context);
        EXPECT_EQ(none.target_option, 0);
        EXPECT_EQ(none.random_facing, 0);
        EXPECT_EQ(tovel::data::dungeon_record().get().streams[size_t(rule_stream::confusion)], after);
    }
}

TEST_F(Pipeline, ExemptionLists)
{
    auto player = place(make_player(hero));
    auto plain = place(make_enemy(foe));
    unit_snapshot_t user, target;
    unit_snapshot_init(user, player);
    unit_snapshot_init(target, plain);
    const info::skillinf_t* record = tovel::tables::btSkill.find(heal);
    ASSERT_NE(record, nullptr);
    // Mode 1 lists the user's kind-116 values for the record even without the passive.
    EXPECT_TRUE(passive_values_for_record(user, *record, 0, tovel::info::passive::target_requires_ids).empty());
    EXPECT_TRUE(passive_values_for_record(user, *record, 2, tovel::info::passive::target_requires_ids).empty());
    // An empty list means that nothing is required, so both tests answer false. For
    // none_of_ids_present this is a special case, since no id of an empty list is present either.
    // With one id that the target lacks, both answer true.
    EXPECT_FALSE(any_id_missing({}, target));
    EXPECT_FALSE(none_of_ids_present({}, target));
    EXPECT_TRUE(any_id_missing({0x24000032}, target));
    EXPECT_TRUE(none_of_ids_present({0x24000032}, target));
}

TEST_F(Pipeline, RunOverFixedTargetChargesCosts)
{
    auto player = place(make_player(hero));
    auto enemy = place(make_enemy(foe));
    tovel::battle::unit::set_party_mp(7);
    tovel::battle::unit::set_party_satiety(21);
    // The costs come off the readings, which the maxima clamp.
    const int32_t mp = tovel::battle::unit::party_mp();
    // With satiety at 21, the cost of 3 leads to 18 and passes 20, which is an event that brings
    // voices. If the maximum clamps the reading lower, the expected values follow it, because they
    // are computed from the reading and not from 21.
    const int32_t satiety = tovel::battle::unit::party_satiety();
    act::order_list_t orders;
    // Read before the run, as the order must carry the serial that was current when it started.
    const uint64_t serial = order_serial();
    EXPECT_EQ(run(*player, enemy, heal, announce | final_run, orders), 1);
    ASSERT_EQ(orders.size(), 1u);
    auto* order = dynamic_cast<act::action_t*>(orders[0].get());
    ASSERT_NE(order, nullptr);
    EXPECT_TRUE(order->target_fixed);
    EXPECT_EQ(order->serial, serial);
    EXPECT_EQ(order->player_id, uint32_t(player->serial)) << "the order records the player";
    EXPECT_EQ(order->player_rect, unit_rect(*player));
    ASSERT_EQ(order->subjects.size(), 1u);
    EXPECT_EQ(order->subjects.begin()->second->hit_state, 2);
    EXPECT_EQ(tovel::battle::unit::party_mp_raw(), mp - 2);
    EXPECT_EQ(tovel::battle::unit::party_satiety_raw(), satiety - 3);
    // Counts the sub-orders instead of stopping at the first, so a second display of the same
    // payment would fail the test. The display carries the amounts left after paying, and voices
    // only when the satiety change raises an event.
    int32_t consumed = 0;
    for (const auto& so : order->suborders)
        if (auto* c = dynamic_cast<act::show_consumed_t*>(so.get())) {
            ++consumed;
            EXPECT_EQ(c->mp, mp - 2);
            EXPECT_EQ(c->tp, satiety - 3);
            EXPECT_EQ(c->voices != nullptr, satiety_event(satiety, satiety - 3) != 0);
        }
    EXPECT_EQ(consumed, 1);
}

TEST_F(Pipeline, FirstOfTwoRunsChargesNothing)
{
    auto player = place(make_player(hero));
    auto enemy = place(make_enemy(foe));
    tovel::battle::unit::set_party_mp(7);
    const int32_t mp = tovel::battle::unit::party_mp();
    act::order_list_t orders;
    // Without final_run the first of the two runs pays nothing and the raw MP stays at 7. The
    // closing run pays the 2 MP once for the pair, so a maintainer who moves the charge must keep
    // it tied to final_run.
    EXPECT_EQ(run(*player, enemy, heal, announce | repeated, orders), 1);
    EXPECT_EQ(tovel::battle::unit::party_mp_raw(), 7);
    EXPECT_EQ(run(*player, enemy, heal, final_run | repeated, orders), 1);
    EXPECT_EQ(tovel::battle::unit::party_mp_raw(), mp - 2);
}

// A battle made under a "Difficulty" whose record waives MP (flag byte bit 1) takes no MP for the
// player's skill, still takes its satiety, and lets the player choose a skill the MP cannot pay for.
TEST_F(Pipeline, ADifficultyThatWaivesMpTakesNoneInBattle)
{
    info::difficultyinf_t waiving{};
    waiving.id = 1;
    waiving.difficulty_flags = 0x02;
    write_table<info::difficultyinf_t>(L"btDifficulty", {waiving});
    // The reader has to be in place and the cache cleared before the battle is made again, because
    // the battle gets its difficulty when it is made. The battle begun in SetUp is ended first for
    // the same reason.
    tovel::data::set_difficulty_reader([] { return 1; });
    tovel::data::reset_difficulty_cache();
    tovel::battle::end_battle();
    begin();
    EXPECT_TRUE(tovel::data::skills_shown_free()) << "the skill rows show the skill free";
    auto player = place(make_player(hero));
    auto enemy = place(make_enemy(foe));
    // One MP is less than the skill's cost of 2, so the skill is usable only if the waiver is
    // taken into account in the check as well as in the charge.
    tovel::battle::unit::set_party_mp(1);
    tovel::battle::unit::set_party_satiety(21);
    const int32_t satiety = tovel::battle::unit::party_satiety();
    EXPECT_TRUE(tovel::battle::logic::player_can_use_skill(*player, *tovel::tables::btSkill.find(heal)))
        << "1 MP is enough for a skill of 2 that costs nothing";
    act::order_list_t orders;
    EXPECT_EQ(run(*player, enemy, heal, announce | final_run, orders), 1);
    EXPECT_EQ(tovel::battle::unit::party_mp_raw(), 1);
    EXPECT_EQ(tovel::battle::unit::party_satiety_raw(), satiety - 3) << "satiety is not waived";

    // The same battle under a difficulty without the bit charges again.
    tovel::data::set_difficulty_reader(nullptr);
    tovel::data::reset_difficulty_cache();
    EXPECT_FALSE(tovel::data::skills_shown_free());
    // The running battle keeps the difficulty it was given, so clearing the cache alone would not
    // change it; it is handed the current one here.
    battle_->set_difficulty(&tovel::data::current_difficulty());
    tovel::battle::unit::set_party_mp(7);
    const int32_t mp = tovel::battle::unit::party_mp();
    EXPECT_EQ(run(*player, enemy, heal, announce | final_run, orders), 1);
    EXPECT_EQ(tovel::battle::unit::party_mp_raw(), mp - 2);
}

// A unit that acts from a warped place: its order carries the warp (where it stood, where it
// acted from) for the presentation, and the unit is back where it stood once the run is over.
TEST_F(Pipeline, AWarpedRunHangsTheWarpOnItsOrder)
{
    auto player = place(make_player(hero));
    auto enemy = place(make_enemy(foe));
    const int32_t x = player->x, y = player->z, facing = player->dir;
    act::order_list_t orders;
    {
        // The first edge is where the unit stands, the second where it acts from: two cells
        // further in x, one in y, facing 5. The run gets the warping through its options, with the
        // target fixed so that the place does not affect who is struck.
        auto warping = std::make_shared<warping_t>(warp_edge_t{x, y, facing}, warp_edge_t{x + 2, y + 1, 5}, enemy,
                                                   player);
        EXPECT_EQ(player->x, x + 2) << "the warping places the unit at once";
        action_context_t context;
        context.record = tovel::tables::btSkill.find(heal);
        run_options_t options;
        options.fixed_target = enemy;
        options.warping = warping;
        std::shared_ptr<act::action_t> order;
        EXPECT_EQ(run_action(orders, order, *player, false, context, nullptr, announce | final_run, options), 1);
        ASSERT_NE(order, nullptr);
        // The order keeps its own record of both edges. That lets the presentation show the move
        // after the unit itself has been put back.
        ASSERT_NE(order->warp, nullptr);
        EXPECT_EQ(order->warp->unit, uint32_t(player->serial));
        EXPECT_EQ(order->warp->from.x, x);
        EXPECT_EQ(order->warp->from.y, y);
        EXPECT_EQ(order->warp->from_facing, facing);
        EXPECT_EQ(order->warp->to.x, x + 2);
        EXPECT_EQ(order->warp->to.y, y + 1);
        EXPECT_EQ(order->warp->to_facing, 5);
    }
    // Checked outside the block, when the local warping and the options that shared it are gone,
    // so the unit must be back by then at the latest.
    EXPECT_EQ(player->x, x) << "back where it stood";
    EXPECT_EQ(player->z, y);
    // A plain run carries no warp.
    EXPECT_EQ(run(*player, enemy, heal, announce | final_run, orders), 1);
    // The list now holds the orders of both runs, so the plain one is the last.
    auto* last = dynamic_cast<act::action_t*>(orders.back().get());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->warp, nullptr);
}

TEST_F(Pipeline, NoTargetAndNotCommittedDoesNothing)
{
    auto player = place(make_player(hero));
    tovel::battle::unit::set_party_mp(7);
    act::order_list_t orders;
    action_context_t context;
    context.record = tovel::tables::btSkill.find(heal);
    std::shared_ptr<act::action_t> order;
    // No options are passed, hence no fixed target, and the battle holds nobody but the player.
    // The run returns 0, appends no order and takes no MP, yet it still sets the order pointer.
    EXPECT_EQ(run_action(orders, order, *player, false, context, nullptr, announce | final_run), 0);
    EXPECT_TRUE(orders.empty());
    EXPECT_NE(order, nullptr); // handed back all the same
    EXPECT_EQ(tovel::battle::unit::party_mp_raw(), 7);
}

TEST_F(Pipeline, RepeatedPlainAttackIsReMarked)
{
    auto player = place(make_player(hero));
    act::order_list_t orders;
    auto order = std::make_shared<act::action_t>();
    // The order is made by hand to look like the player's own. The list shares the pointer, so the
    // test can change the record and motion in place between calls.
    order->user.unit = uint32_t(player->serial);
    order->motion_id = 0x23000001;
    put_byte(order->record, 85, 0x01);
    put_byte(order->record, 86, 0x08);
    orders.push_back(order);
    // With 0x08 in byte 86 the last argument picks the motion: true gives 0x23020000, false gives
    // 0x23020001. Without that bit, true gives 0x23020002. The motion is set back before each
    // further call because the call before overwrote it.
    EXPECT_TRUE(mark_repeat_presentation(orders, *player, 0, true));
    EXPECT_EQ(order->motion_id, 0x23020000u);
    order->motion_id = 0x23000001;
    EXPECT_TRUE(mark_repeat_presentation(orders, *player, 0, false));
    EXPECT_EQ(order->motion_id, 0x23020001u);
    order->motion_id = 0x23000001;
    put_byte(order->record, 86, 0);
    EXPECT_TRUE(mark_repeat_presentation(orders, *player, 0, true));
    EXPECT_EQ(order->motion_id, 0x23020002u);
    // Two orders appended: nothing is re-marked.
    orders.push_back(std::make_shared<act::action_t>());
    EXPECT_FALSE(mark_repeat_presentation(orders, *player, 0, true));
}

TEST_F(Pipeline, LivingCommanders)
{
    auto commander = place(make_enemy(foe, 1, 0x0200));
    EXPECT_TRUE(living_commander_remains(*battle_));
    // The unit stays in the battle, but 0.5 HP no longer counts as living, so a check for presence
    // or for HP above 0 would give the wrong answer.
    commander->set_hp(0.5);
    EXPECT_FALSE(living_commander_remains(*battle_));
}

namespace {

// An open room of 8 x 6 cells inside walls.
tovel::battle::logic::grid_floor_t open_room()
{
    tovel::battle::logic::grid_floor_t f(10, 8);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 10; ++x) {
            // The outermost ring of the 10 by 8 grid is wall, which leaves x from 1 to 8 and y
            // from 1 to 6 open.
            const bool wall = x == 0 || y == 0 || x == 9 || y == 7;
            f.set(x, y, wall ? tovel::battle::logic::floor_cell_t{1, 0, false} : tovel::battle::logic::floor_cell_t{0, 1, true});
        }
    return f;
}

} // namespace

// Adds a real floor to the Pipeline fixture, because divided and burst units need free cells on
// which their replacements can be placed.
class Replacing : public Pipeline {
protected:
    void SetUp() override
    {
        Pipeline::SetUp();
        floor_ = open_room();
        // The battle gets a plain pointer to the fixture's floor and does not own it. TearDown
        // clears it before the base class ends the battle, so the teardown never works with a
        // borrowed floor.
        battle_->floor_view.cells = &floor_;
        // Spawned units take serials of the battle, apart from the fixture's own.
        battle_->serial_counter = 1000;
    }
    void TearDown() override
    {
        if (battle_)
            battle_->floor_view.cells = nullptr;
        Pipeline::TearDown();
    }
    // Starts as a single cell only because a size is required; SetUp puts the room in its place
    // before the battle sees it.
    tovel::battle::logic::grid_floor_t floor_{1, 1};
};

TEST_F(Replacing, DivisionGivesHalfTheHpToEachPart)
{
    auto player = place(make_player(hero));
    // The player stands in the corner, away from the struck unit, so that the cells around (4, 3)
    // are free for the parts.
    player->move_to(1, 1);
    auto hit = place(make_enemy(foe));
    hit->move_to(4, 3);
    hit->set_hp(11.0);
    act::action_t order;
    act::snapshot_unit(order.user, *player);
    unit_snapshot_t t;
    unit_snapshot_init(t, hit);
    const info::unitinf_t* part = tovel::tables::btUnit.find(foe);
    ASSERT_NE(part, nullptr);
    // The same record twice asks for two units. Each gets half of 11 rounded up to 6, so together
    // they have more HP than the unit they came from.
    t.changes.divide_into = std::vector<const info::unitinf_t*>{part, part};
    act::subject_t& entry = order_subject(order, *hit);
    const size_t before = battle_->units.size();
    divide_hit_unit(order, entry, t);
    // The struck unit is still in the map at this point, so the count rises by two and not by one.
    // The loop below therefore has to leave it out, along with the player and empty slots.
    EXPECT_EQ(battle_->units.size(), before + 2);
    EXPECT_EQ(entry.doa, INT_MIN); // taken off without a death
    EXPECT_EQ(hit->x, 4);          // put back after the placement
    int32_t parts = 0;
    for (const auto& [serial, u] : battle_->units)
        if (u && u.get() != hit.get() && u.get() != player.get()) {
            ++parts;
            EXPECT_EQ(u->effective_hp(), 6.0);
        }
    EXPECT_EQ(parts, 2);
    // One-cell parts: no shake and no sound cue; the fading, then the log line.
    bool shake = false, erase = false;
    for (const auto& so : order.suborders) {
        shake = shake || dynamic_cast<act::shake_so*>(so.get()) || dynamic_cast<act::sound_so*>(so.get());
        erase = erase || dynamic_cast<act::erase_actors_t*>(so.get());
    }
    EXPECT_FALSE(shake);
    EXPECT_TRUE(erase);
}

// What a divided unit carried does not vanish with it: it falls next to it, held by a discard
// sub-order of the action.
TEST_F(Replacing, WhatADividedUnitCarriedFallsNextToIt)
{
    auto player = place(make_player(hero));
    player->move_to(1, 1);
    auto hit = place(make_enemy(foe));
    hit->move_to(4, 3);
    const info::unitinf_t* carried = tovel::tables::btUnit.find(trinket);
    ASSERT_NE(carried, nullptr);
    // The item is built from a btUnit row, and its id is what the search of the floor looks for
    // afterwards.
    hit->add_item(tovel::data::item_t(carried, 0));
    act::action_t order;
    act::snapshot_unit(order.user, *player);
    unit_snapshot_t t;
    unit_snapshot_init(t, hit);
    const info::unitinf_t* part = tovel::tables::btUnit.find(foe);
    t.changes.divide_into = std::vector<const info::unitinf_t*>{part};
    divide_hit_unit(order, order_subject(order, *hit), t);
    EXPECT_TRUE(hit->state_record().items.empty());
    // Counts matching items on the floor and then the discard sub-orders. One of each shows that
    // the item was neither lost nor doubled on its way from the unit, whose own list is now empty.
    size_t on_floor = 0;
    for (const auto& e : battle_->cell_index.entries())
        if (auto* item = dynamic_cast<const tovel::battle::unit::litem_t*>(e.object.get()))
            on_floor += item->item.id == trinket;
    EXPECT_EQ(on_floor, 1u);
    size_t discards = 0;
    for (const auto& so : order.suborders)
        discards += dynamic_cast<act::discard_object_t<7>*>(so.get()) != nullptr;
    EXPECT_EQ(discards, 1u);
}

TEST_F(Replacing, BurstScalesTheHpAndNothingPlacedLeavesTheUnit)
{
    auto player = place(make_player(hero));
    player->move_to(1, 1);
    auto hit = place(make_enemy(foe));
    hit->move_to(5, 4);
    act::action_t order;
    act::snapshot_unit(order.user, *player);
    unit_snapshot_t t;
    unit_snapshot_init(t, hit);
    const info::unitinf_t* part = tovel::tables::btUnit.find(foe);
    burst_request_t q;
    q.units = {part};
    // The factor applies to the new unit's own maximum HP, not to what the struck unit had left,
    // which is why the expected value is built from the made unit.
    q.hp_factor = 0.5;
    t.changes.burst_request = q;
    act::subject_t& entry = order_subject(order, *hit);
    burst_hit_unit(order, entry, t);
    EXPECT_EQ(entry.doa, INT_MIN);
    std::shared_ptr<tovel::battle::unit::unit_t> made;
    // The new unit is not handed back, so it is found as the one entry in the battle that is
    // neither the struck unit nor the player.
    for (const auto& [serial, u] : battle_->units)
        if (u && u.get() != hit.get() && u.get() != player.get())
            made = u;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->effective_hp(), burst_unit_hp(made->max_hp(), 0.5));

    // A request whose record cannot be placed anywhere makes nothing and queues nothing.
    act::action_t quiet;
    unit_snapshot_t u;
    unit_snapshot_init(u, player);
    // With a null record there is nothing to place: the subject keeps its state of 0 and no
    // sub-order is added, so the unit simply stays.
    u.changes.transform_into = nullptr;
    act::subject_t& own = order_subject(quiet, *player);
    transform_hit_unit(quiet, own, u);
    EXPECT_EQ(own.doa, 0);
    EXPECT_TRUE(quiet.suborders.empty());
}

TEST_F(Pipeline, LastCommanderFallingInTheTurn)
{
    // The order of placing matters: the falls are worked through in serial order, and the unit
    // with the mark stands between the first and the later one on purpose.
    auto commander = place(make_enemy(foe, 1, 0x0200));
    auto first = place(make_enemy(foe, 1, 0x0100));
    auto marked_unit = place(make_enemy(foe, 1, 0x0100));
    auto later = place(make_enemy(foe, 1, 0x0100));
    int32_t key = 0;
    const tovel::data::condition_entry_t mark = tovel::data::make_condition_entry(0x24000028, 0, 0.0, &key);
    ASSERT_NE(mark.passive, nullptr);
    // The mark goes directly into the condition map, so the cache is invalidated to make the
    // passive visible.
    marked_unit->condition_map_mut().insert({key, mark});
    marked_unit->invalidate_cache();
    act::order_list_t orders;
    // A living commander remains: nothing leaves.
    resolve_commander_death_in_turn(orders, *first, 0.5);
    EXPECT_EQ(battle_->units.size(), 4u);
    // This 0.5 is HP and makes the commander count as fallen. The 0.5 passed in the next call is a
    // delay, which comes back in the hide orders.
    commander->set_hp(0.5);
    resolve_commander_death_in_turn(orders, *commander, 0.5);
    EXPECT_TRUE(battle_->units.empty());
    // Other kinds of order may be in the list, so only the hide orders are collected, one for each
    // unit that left. Index 1 is the unit before the carrier, 2 the carrier and 3 the one after
    // it.
    std::vector<act::dead_to_hide_like_t*> hides;
    for (const auto& o : orders)
        if (auto* h = dynamic_cast<act::dead_to_hide_like_t*>(o.get()))
            hides.push_back(h);
    ASSERT_EQ(hides.size(), 4u);
    // Before the carrier: the unit alone; the carrier names itself twice; later units name it.
    EXPECT_EQ(hides[1]->unit, uint32_t(first->serial));
    EXPECT_TRUE(hides[1]->more_units.empty());
    EXPECT_EQ(hides[2]->more_units, (std::vector<uint32_t>{uint32_t(marked_unit->serial), uint32_t(marked_unit->serial)}));
    EXPECT_EQ(hides[3]->more_units, (std::vector<uint32_t>{uint32_t(later->serial), uint32_t(marked_unit->serial)}));
    EXPECT_EQ(hides[3]->delay, 0.5);
    // The carrier loses its mark as part of this, so the passive must be gone even though the test
    // still holds the unit.
    EXPECT_FALSE(marked_unit->has_passive_id(0x24000028));
}

TEST_F(Pipeline, AreaPresenceNeedsTheKind79Passive)
{
    auto enemy = place(make_enemy(foe));
    ai_t& ai = get_ai(*enemy);
    // Without the passive: always outside, and an outside unit is not tracked.
    EXPECT_FALSE(test_area_presence(*enemy, ai, false).inside);
    battle_->area_flag = true;
    EXPECT_FALSE(test_area_presence(*enemy, ai, false).inside);
    // The last argument stands in for the passive. Together with the area flag it gives inside,
    // and it counts as a change because the unit had not been tracked as inside before.
    const area_presence_t p = test_area_presence(*enemy, ai, true);
    EXPECT_TRUE(p.inside);
    EXPECT_TRUE(p.changed);
    bool told = false;
    // Uses the unit's real passives. It has none and is not tracked, so the update returns false
    // and never calls back.
    EXPECT_FALSE(update_area_presence(*enemy, ai, [&](bool) { told = true; }));
    EXPECT_FALSE(told);
    // A unit inside is tracked until it leaves, even without the passive.
    ai.area_presence = 1;
    // The callback receives false on leaving, which turns told to true. Afterwards the stored
    // presence is -1, so the unit no longer counts as inside.
    EXPECT_TRUE(update_area_presence(*enemy, ai, [&](bool inside) { told = !inside; }));
    EXPECT_TRUE(told);
    EXPECT_EQ(ai.area_presence, -1);
}

TEST_F(Pipeline, AreaAuraOrderWaitsUnlessImmediate)
{
    auto enemy = place(make_enemy(foe));
    act::order_list_t orders;
    // The two calls differ in both flags: true and true give an aura that is on and does not wait,
    // false and false one that is off and waits.
    push_area_aura_order(orders, *enemy, true, true);
    push_area_aura_order(orders, *enemy, false, false);
    auto* now = dynamic_cast<act::change_aura_t*>(orders[0].get());
    auto* later = dynamic_cast<act::change_aura_t*>(orders[1].get());
    ASSERT_TRUE(now && later);
    EXPECT_FALSE(now->wait);
    EXPECT_TRUE(later->wait);
    EXPECT_EQ(now->aura.a, 2);
    EXPECT_TRUE(now->on);
    EXPECT_FALSE(later->on);
}

TEST_F(Pipeline, TurnOrderSubjectForms)
{
    auto a = place(make_enemy(foe));
    auto b = place(make_enemy(foe));
    act::order_list_t orders;
    // With a second unit the order names no single unit: unit is 0, both serials stand in
    // more_units and it does not wait. With a null partner it names its one unit, leaves
    // more_units empty and waits.
    act::push_footer(orders, *a, b.get(), make_shared_wstring(L"x"));
    act::push_footer(orders, *a, nullptr, make_shared_wstring(L"y"));
    auto* linked = dynamic_cast<act::footer_t*>(orders[0].get());
    auto* alone = dynamic_cast<act::footer_t*>(orders[1].get());
    ASSERT_TRUE(linked && alone);
    EXPECT_EQ(linked->unit, 0u);
    EXPECT_EQ(linked->more_units, (std::vector<uint32_t>{uint32_t(a->serial), uint32_t(b->serial)}));
    EXPECT_FALSE(linked->wait);
    EXPECT_EQ(alone->unit, uint32_t(a->serial));
    EXPECT_TRUE(alone->more_units.empty());
    EXPECT_TRUE(alone->wait);
    // The change goes from 10 to 7 HP out of 20, a difference of -3. The order has a separate
    // target field, which names the unit, while waiting again depends on whether a partner is
    // given.
    act::push_change_hp(orders, *a, nullptr, act::hp_ex(10.0, 7.0, 20.0, -3.0, false, 1), true, 0.25);
    act::push_pop_hp(orders, *a, b.get(), act::hp_ex(10.0, 7.0, 20.0, -3.0, false, 1), true, 0.5);
    auto* change = dynamic_cast<act::change_hp_t*>(orders[2].get());
    auto* pop = dynamic_cast<act::pop_hp_t*>(orders[3].get());
    ASSERT_TRUE(change && pop);
    EXPECT_EQ(change->target, uint32_t(a->serial));
    EXPECT_TRUE(change->wait);
    EXPECT_TRUE(change->pop);
    EXPECT_EQ(change->values.change, -3.0);
    EXPECT_EQ(change->delay, 0.25);
    EXPECT_EQ(pop->unit, 0u);
    EXPECT_FALSE(pop->wait);
    EXPECT_EQ(pop->delay, 0.5);
    std::vector<int32_t> conditions{1, 2};
    std::vector<act::aura_entry_t> auras{{2, 1, 1}};
    // Both vectors are taken over and come back empty, so a caller that needs the lists afterwards
    // has to copy them first.
    act::push_actor_condition(orders, *a, nullptr, conditions, auras);
    EXPECT_TRUE(conditions.empty());
    EXPECT_TRUE(auras.empty());
    orders.clear();
    // Every unit of the map, companions or not, in serial order.
    std::map<uint32_t, std::shared_ptr<tovel::battle::unit::unit_t>> units{{2, b}, {1, a}, {3, nullptr}};
    act::push_condition_orders_for_all(orders, units);
    // The map has three slots, but the null one under key 3 is skipped. The map sorts by key, so
    // the unit under 1 comes before the one under 2 although it was listed second. These orders
    // name their unit only in target, with unit at 0, and still wait.
    ASSERT_EQ(orders.size(), 2u);
    const uint32_t expected[] = {uint32_t(a->serial), uint32_t(b->serial)};
    for (size_t i = 0; i < orders.size(); ++i) {
        auto* c = dynamic_cast<act::actor_condition_t*>(orders[i].get());
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->unit, 0u);
        EXPECT_TRUE(c->wait);
        EXPECT_EQ(c->target, expected[i]);
    }
}

TEST_F(Pipeline, ARandomRangeDrawsANewSeedEachUse)
{
    auto player = place(make_player(hero));
    auto enemy = place(make_enemy(foe));
    act::order_list_t orders;
    EXPECT_EQ(run(*player, enemy, heal + 2, announce | final_run, orders), 1);
    // The generator is created by the first use, so the pointer is read only after that run. It
    // belongs to the unit's controller and the later runs go on with the same one, which makes its
    // states comparable.
    const auto& generator = get_controller(*player).range_rng;
    ASSERT_NE(generator, nullptr) << "the random range seeds itself from the unit's own generator";
    const uint64_t first = generator->state();
    EXPECT_EQ(run(*player, enemy, heal + 2, announce | final_run, orders), 1);
    EXPECT_NE(generator->state(), first) << "the second use draws another seed";
    // Other ranges leave the generator alone.
    const uint64_t kept = generator->state();
    EXPECT_EQ(run(*player, enemy, heal, announce | final_run, orders), 1);
    EXPECT_EQ(generator->state(), kept);
}

TEST_F(Pipeline, FlickNeedsThePlayerAndAnEquippedWeapon)
{
    auto player = place(make_player(hero));
    auto enemy = place(make_enemy(foe));
    info::skillinf_t record = effect_record(0x22000001, 2);
    // The record bit and the evaded target are both set, so the zeros below are due to what is
    // left: the enemy is not the player, and the player has no weapon equipped.
    put_byte(record, 83, 0x02);
    act::action_t order;
    order.record = record;
    action_context_t context;
    context.record = &record;
    snapshot_list_t targets{make_unit_snapshot(enemy)};
    targets[0]->changes.evaded_by_reaction = true;
    EXPECT_EQ(flick_weapon_test(order, context, *enemy, targets), 0); // computer-controlled user
    EXPECT_EQ(flick_weapon_test(order, context, *player, targets), 0); // nothing equipped
}

TEST_F(Pipeline, NestedRunsStopAtTheDepthCap)
{
    auto player = place(make_player(hero));
    auto enemy = place(make_enemy(foe));
    // Puts the depth at the cap, as if that many actions were already nested. The run must then
    // return 0 before it appends an order.
    rules_state().action_depth = max_action_depth;
    act::order_list_t orders;
    EXPECT_EQ(run(*player, enemy, heal, announce | final_run, orders), 0);
    EXPECT_TRUE(orders.empty());
    rules_state().action_depth = 0;
    EXPECT_EQ(run(*player, enemy, heal, announce | final_run, orders), 1);
    // A run that goes through has to leave the depth as it found it. A missing decrease on some
    // way out would let the count creep up to the cap and block later actions.
    EXPECT_EQ(rules_state().action_depth, 0);
}

// The acting unit's record in its order carries its changed conditions, so the action shows them as
// it starts; a unit that only changes another's carries nothing.
TEST_F(Pipeline, TheUsersRecordCarriesItsOwnChangedConditions)
{
    // The same skill is run once on the user itself and once on an enemy, so the two passes differ
    // only in who receives the condition.
    for (const bool on_itself : {true, false}) {
        auto player = place(make_player(hero));
        auto enemy = place(make_enemy(foe));
        const std::shared_ptr<tovel::battle::unit::unit_t> target =
            on_itself ? std::shared_ptr<tovel::battle::unit::unit_t>(player) : enemy;
        act::order_list_t orders;
        EXPECT_EQ(run(*player, target, lull, announce | final_run, orders), 1);
        ASSERT_EQ(orders.size(), 1u);
        auto* order = dynamic_cast<act::action_t*>(orders[0].get());
        ASSERT_NE(order, nullptr);
        // The condition must really have landed in both passes. Otherwise the second one would
        // hold for the wrong reason, with nothing changed on anyone.
        ASSERT_TRUE(target->has_passive_id(sleep)) << on_itself;
        EXPECT_EQ(order->user.conditions_changed, on_itself);
        if (on_itself) {
            // The order's copies are compared with the unit as it stands after the run, so they
            // must have been taken after the condition was applied.
            EXPECT_EQ(order->user.condition_ids, player->sorted_kind32_values());
            EXPECT_EQ(order->user.auras, aura_entries(*player));
        }
        // Both units leave the battle before the next pass places a new pair, so that the second
        // run does not meet the sleeping player of the first.
        battle_->remove_unit(uint32_t(player->serial));
        battle_->remove_unit(uint32_t(enemy->serial));
    }
}
