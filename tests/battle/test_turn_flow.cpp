// The whole turn: the phase rows (repeats while units act, the hasty rows skipped without hasty
// units, the terminal row alone when the turn is kept), each unit acting once a turn, the extra
// turns and their cap, the counters and the turn-end order; a hasty enemy's turn steps of a round;
// a unit's own step taking its cell entry; the player step's HP accumulator, regeneration and
// drain; the floor modifiers' countdown.
#include "tests/battle/effect_test_support.h"

#include <climits>
#include <deque>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/orders.h"
#include "battle/logic/ai_steps.h"
#include "battle/logic/cell_entry.h"
#include "battle/logic/condition_add.h"
#include "battle/logic/controllers.h"
#include "battle/logic/npc_act.h"
#include "battle/logic/player_step.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/turn_flow.h"
#include "battle/logic/turn_gates.h"
#include "battle/logic/turn_passives.h"
#include "battle/logic/turn_support.h"
#include "battle/logic/unit_turn_steps.h"
#include "battle/system/battle_restore.h"
#include "battle/system/race_table.h"
#include "battle/system/running_battle.h"
#include "battle/system/snapshot.h"
#include "battle/system/system.h"
#include "battle/unit/hug.h"
#include "battle/unit/enemy.h"
#include "battle/unit/player.h"
#include "battle/unit/valet.h"
#include "data/battle_record.h"
#include "data/dungeon_record.h"
#include "data/game_state.h"
#include "data/passives.h"
#include "foundation/tlib/value_format.h"

using namespace effect_test;
using namespace tovel::battle::logic;
namespace act = tovel::battle::act;
namespace unit = tovel::battle::unit;

namespace {

constexpr int32_t hero = 0x10000001;
constexpr int32_t friend_id = 0x10000002;
constexpr int32_t foe = 0x11000001;
constexpr int32_t restless = 0x11000002; // byte 69 bit 6: takes extra turns
constexpr int32_t talker = 0x11000003;   // has last words
constexpr int32_t again = 0x24000070;    // kind 127: acts again after a matching action
constexpr int32_t hasty = 0x11000004;    // a kind-27 passive of its own: hasty

// What the decider was asked: {unit serial, operation, mode}.
struct asked_t {
    uint32_t serial;
    int32_t operation;
    int32_t mode;
};

class TurnFlow : public BattleEffectTest {
protected:
    void SetUp() override
    {
        BattleEffectTest::SetUp();
        info::unitinf_t restless_record = unit_record(restless);
        restless_record.wear_flags = 0x40;
        // The hero and the talker have voice lines (byte 70 bit 5).
        info::unitinf_t hero_record = unit_record(hero, 1);
        hero_record.unit_flags |= 0x20;
        info::unitinf_t talker_record = unit_record(talker);
        talker_record.unit_flags |= 0x20;
        write_table<info::unitinf_t>(L"btUnit", {hero_record, unit_record(friend_id, 1), unit_record(foe),
                                                 restless_record, talker_record, unit_record(hasty)});
        write_table<info::levelinf_t>(L"btLevel", level_table());
        // Acts again after action 0x22000200 aimed at the other side.
        write_table<info::passiveinf_t>(L"btPassive", {passive(again, 127, 0x02, 0x22000200), passive(hasty, 27, 0)});
        write_config({{3, 100}, {4, 100}}); // the party's satiety goes up to 100
        begin();
        player = place(make_player(hero));
    }
    void TearDown() override
    {
        npc_decider() = nullptr;
        pending_prompt_query() = nullptr;
        BattleEffectTest::TearDown();
    }
    // A decider that records every question and answers with result (an acting unit adds an order).
    void decide_with(int32_t result)
    {
        npc_decider() = [this, result](const npc_decision_t& d) {
            asked.push_back({uint32_t(d.unit.serial), d.operation, d.mode});
            if (result > 0)
                d.orders.push_back(std::make_shared<act::on_enemy_t>());
            return result;
        };
    }
    act::order_list_t turn(bool keep_turn = false)
    {
        act::order_list_t orders;
        run_turn(orders, player, {}, keep_turn, false);
        return orders;
    }
    std::map<uint32_t, int32_t> times_asked() const
    {
        std::map<uint32_t, int32_t> n;
        for (const asked_t& a : asked)
            ++n[a.serial];
        return n;
    }

    std::shared_ptr<unit::player_unit_t> player;
    std::vector<asked_t> asked;
};

} // namespace

TEST_F(TurnFlow, PhaseTableEndsOnTheTerminalRow)
{
    const std::vector<std::pair<int32_t, int32_t>> expected = {{1, 0}, {2, 0}, {3, 0}, {4, 1}, {2, 1}, {3, 1},
                                                               {1, 2}, {2, 2}, {4, 3}, {1, 3}, {2, 3}, {0, 0}};
    ASSERT_EQ(phase_row_count, int32_t(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(phase_rows[i].operation, expected[i].first) << i;
        EXPECT_EQ(phase_rows[i].side, expected[i].second) << i;
    }
}

TEST_F(TurnFlow, ATurnCountsAndEndsWithATurnEndOrder)
{
    const int32_t actions = battle_->action_count, turns = battle_->turn_count;
    const act::order_list_t orders = turn();
    EXPECT_EQ(battle_->action_count, actions + 1);
    // The turn count moves on with the player's step, once a turn.
    EXPECT_EQ(battle_->turn_count, turns);
    run_player_step(*battle_);
    EXPECT_EQ(battle_->turn_count, turns + 1);
    ASSERT_FALSE(orders.empty());
    auto* end = dynamic_cast<act::turnend_t*>(orders.back().get());
    ASSERT_NE(end, nullptr);
    EXPECT_TRUE(end->first_flag);
    EXPECT_TRUE(end->reset_step);
}

TEST_F(TurnFlow, EveryUnitActsOnceAlthoughRowsRepeat)
{
    std::vector<std::shared_ptr<unit::unit_t>> units;
    for (int i = 0; i < 3; ++i)
        units.push_back(place(make_enemy(foe)));
    units.push_back(place(make_valet(friend_id)));
    decide_with(1);
    turn();
    const std::map<uint32_t, int32_t> n = times_asked();
    ASSERT_EQ(n.size(), units.size());
    for (const auto& u : units)
        EXPECT_EQ(n.at(uint32_t(u->serial)), 1) << u->serial;
    // Companions come before enemies; nobody is hasty, so no question of mode 2.
    EXPECT_EQ(asked.front().serial, uint32_t(units.back()->serial));
    for (const asked_t& a : asked)
        EXPECT_NE(a.mode, 2);
}

// The enemies' phase asks its units nearest the acting player first, whatever order they came in.
TEST_F(TurnFlow, TheEnemiesAreAskedNearestToThePlayerFirst)
{
    player->move_to(0, 0);
    std::map<int32_t, uint32_t> by_distance;
    // A cell apart from each other, so that no two touch.
    for (const int32_t x : {8, 4, 12, 6, 10}) {
        auto u = place(make_enemy(foe));
        u->move_to(x, 0);
        by_distance[x] = uint32_t(u->serial);
    }
    decide_with(-1);
    turn();
    std::vector<uint32_t> expected, seen;
    for (const auto& [distance, serial] : by_distance)
        expected.push_back(serial);
    for (const asked_t& a : asked)
        seen.push_back(a.serial);
    EXPECT_EQ(seen, expected);
}

// The enemies listed for a pass are asked in turn while the battle's units change under them:
// one that left the battle during the pass is not asked (even while something still holds it),
// the others are asked in the pass's order whatever came, went or came back, and a unit that
// came is asked in the pass after (although it stands nearest).
TEST_F(TurnFlow, AListedEnemyIsAskedOnlyWhileItIsStillInTheBattle)
{
    struct row {
        const char* name;
        bool remove_last, add_back, bring_one;
        bool last_asked;
    };
    for (const row& r : {row{"nothing changes", false, false, false, true},
                         row{"the last one leaves, still held", true, false, false, false},
                         row{"the last one leaves and comes back", true, true, false, true},
                         row{"another unit comes", false, false, true, true},
                         row{"the last one leaves as another comes", true, false, true, false}}) {
        SCOPED_TRACE(r.name);
        player->move_to(0, 0);
        std::vector<std::shared_ptr<unit::unit_t>> listed;
        for (const int32_t x : {4, 6, 8}) {
            auto u = place(make_enemy(foe));
            u->move_to(x, 0);
            listed.push_back(u);
        }
        std::shared_ptr<unit::unit_t> brought;
        asked.clear();
        npc_decider() = [&](const npc_decision_t& d) {
            asked.push_back({uint32_t(d.unit.serial), d.operation, d.mode});
            if (asked.size() == 1) {
                if (r.remove_last)
                    battle_->remove_unit(uint32_t(listed[2]->serial));
                if (r.add_back)
                    battle_->add_unit(listed[2]);
                if (r.bring_one) {
                    brought = place(make_enemy(foe));
                    brought->move_to(2, 0);
                }
            }
            return -1;
        };
        turn();
        std::vector<uint32_t> expected{uint32_t(listed[0]->serial), uint32_t(listed[1]->serial)};
        if (r.last_asked)
            expected.push_back(uint32_t(listed[2]->serial));
        if (brought)
            expected.push_back(uint32_t(brought->serial));
        std::vector<uint32_t> seen;
        for (const asked_t& a : asked)
            seen.push_back(a.serial);
        EXPECT_EQ(seen, expected);
        for (const auto& u : listed)
            battle_->remove_unit(uint32_t(u->serial));
        if (brought)
            battle_->remove_unit(uint32_t(brought->serial));
    }
}

// A battle without enemies at the turn's start: one that comes during the companions' phase (a
// companion's decision brings it) still has its turn in the enemies' phase.
TEST_F(TurnFlow, AnEnemyThatComesDuringTheCompanionsPhaseActsInTheEnemiesPhase)
{
    auto companion = place(make_valet(friend_id));
    std::shared_ptr<unit::unit_t> enemy;
    npc_decider() = [&](const npc_decision_t& d) {
        asked.push_back({uint32_t(d.unit.serial), d.operation, d.mode});
        if (!enemy)
            enemy = place(make_enemy(foe));
        return 1;
    };
    turn();
    ASSERT_TRUE(enemy);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].serial, uint32_t(companion->serial));
    EXPECT_EQ(asked[1].serial, uint32_t(enemy->serial));
    EXPECT_EQ(asked[1].operation, 1) << "the enemies' first row";
}

// An enemy that comes as another goes, the battle holding as many units as before, has its turn
// in the enemies' phase although as many units have acted as the battle holds.
TEST_F(TurnFlow, AnEnemyThatComesAsAnotherGoesStillActs)
{
    auto first = place(make_enemy(foe));
    auto second = place(make_enemy(foe));
    std::shared_ptr<unit::unit_t> third;
    npc_decider() = [&](const npc_decision_t& d) {
        asked.push_back({uint32_t(d.unit.serial), d.operation, d.mode});
        if (asked.size() == 2 && !third) {
            battle_->remove_unit(asked[0].serial);
            third = place(make_enemy(foe));
        }
        return -1;
    };
    const size_t units_before = battle_->units.size();
    turn();
    ASSERT_TRUE(third);
    EXPECT_EQ(battle_->units.size(), units_before);
    EXPECT_EQ(times_asked()[uint32_t(third->serial)], 1);
    EXPECT_EQ(asked.size(), 3u);
}

TEST_F(TurnFlow, TheFirstUnitToActTakesTheCompanionCallOutOfTheRecord)
{
    place(make_enemy(foe));
    decide_with(1);
    // A call whose list names nobody: it is taken out and answered by nobody.
    tovel::data::dungeon_record().edit().extra_block = std::array<int32_t, 8>{1, 1, 0, 1, 1, 0, friend_id, 0x10000099};
    turn();
    EXPECT_FALSE(tovel::data::dungeon_record().get().extra_block.has_value());
    EXPECT_EQ(asked.size(), 1u) << "the unit itself acts";
}

// A unit that acted or gave up its turn has settled the blows it took: the sides that struck it
// are forgotten; a unit whose decision did nothing keeps them.
TEST_F(TurnFlow, ADecisionThatDidSomethingForgetsWhoStruckTheUnit)
{
    for (int32_t result : {1, -1, 0}) {
        SCOPED_TRACE(result);
        auto enemy = place(make_enemy(foe));
        enemy->move_to(8, 8);
        ai_t& ai = get_ai(*enemy);
        ai.hit_by_sides = 0x05;
        decide_with(result);
        turn_captures_t captures;
        act::order_list_t orders;
        captures.battle = battle_;
        captures.orders = &orders;
        captures.acting = player;
        npc_act_step(captures, enemy, 0, 0, true, true);
        EXPECT_EQ(ai.hit_by_sides, result != 0 ? 0u : 0x05u);
        battle_->remove_unit(uint32_t(enemy->serial));
    }
}

TEST_F(TurnFlow, UnitsThatWaitAreNotAskedAgain)
{
    auto enemy = place(make_enemy(foe));
    decide_with(-1);
    turn();
    EXPECT_EQ(times_asked()[uint32_t(enemy->serial)], 1);
    EXPECT_TRUE(get_ai(*enemy).stepped);
    EXPECT_TRUE(get_ai(*enemy).moved_this_turn);
    // Nothing answered: the unit may be asked on each row of its side, but the turn still ends.
    asked.clear();
    decide_with(0);
    turn();
    EXPECT_GE(times_asked()[uint32_t(enemy->serial)], 1);
}

// A unit that steps by its own decision takes the cell entry step as any move does: its
// controller remembers the cell it left and the cell it came to, and that it moved.
TEST_F(TurnFlow, AUnitThatStepsByItsDecisionRemembersTheCellsItPassed)
{
    lay_floor({"########", "#aaaaaa#", "#aaaaaa#", "#aaaaaa#", "########"});
    player->move_to(1, 1);
    auto enemy = place(make_enemy(foe));
    enemy->move_to(5, 2);
    const int32_t from = unit_cell_index(*enemy);
    bool stepped = false;
    npc_decider() = [&stepped](const npc_decision_t& d) {
        if (stepped)
            return 0;
        stepped = true;
        step_unit(d.orders, d.unit, 0, 0, 6, false);
        return -1;
    };
    turn();
    ASSERT_TRUE(stepped);
    EXPECT_EQ(enemy->x, 4);
    const log_t& log = get_controller(*enemy);
    EXPECT_EQ(log.trail, (std::deque<int32_t>{unit_cell_index(*enemy), from}));
    EXPECT_TRUE(log.moved);
}

TEST_F(TurnFlow, AWaitCounterLastsOnlyWithItsPassive)
{
    auto enemy = place(make_enemy(foe));
    get_controller(*enemy).wait_counter = -3;
    decide_with(-1);
    turn();
    // Without a kind-28 passive the counter reads 0: the enemy is offered its turn.
    EXPECT_EQ(unit_wait_counter(*enemy), 0);
    EXPECT_EQ(times_asked()[uint32_t(enemy->serial)], 1);
}

TEST_F(TurnFlow, AMatchingKind127PassiveActsOnceMore)
{
    struct row {
        int32_t action_id;
        uint32_t subject_flags; // the target's first flag byte
        bool with_passive;
        int32_t asked;
    };
    for (const row& r : {row{0x22000200, 1, true, 2}, row{0x22000200, 1, false, 1}, row{0x22000201, 1, true, 1},
                         row{0x22000200, 0, true, 1}}) {
        auto enemy = place(make_enemy(foe));
        if (r.with_passive) {
            int32_t key = 0;
            enemy->condition_map_mut().insert({key, tovel::data::make_condition_entry(again, 0, 50.0, &key)});
            enemy->invalidate_cache();
        }
        const uint32_t target = uint32_t(player->serial);
        asked.clear();
        npc_decider() = [&](const npc_decision_t& d) {
            asked.push_back({uint32_t(d.unit.serial), d.operation, d.mode});
            auto action = std::make_shared<act::action_t>();
            action->record.id = r.action_id;
            auto subject = std::make_shared<act::subject_t>();
            subject->unit = target;
            subject->flags = r.subject_flags;
            action->subjects[target] = subject;
            d.orders.push_back(action);
            return 1;
        };
        turn();
        EXPECT_EQ(times_asked()[uint32_t(enemy->serial)], r.asked) << std::hex << r.action_id << " " << r.subject_flags;
        battle_->remove_unit(uint32_t(enemy->serial));
    }
}

TEST_F(TurnFlow, AKeptTurnRunsTheTerminalRowOnly)
{
    auto companion = place(make_valet(friend_id));
    auto enemy = place(make_enemy(foe));
    decide_with(1);
    turn(true);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].serial, uint32_t(companion->serial));
    EXPECT_EQ(asked[0].operation, 0);
}

TEST_F(TurnFlow, ExtraTurnsRunFirstAndAreCapped)
{
    auto enemy = place(make_enemy(restless));
    // Every decision asks for another extra turn: only the cap ends the turn.
    npc_decider() = [this](const npc_decision_t& d) {
        asked.push_back({uint32_t(d.unit.serial), d.operation, d.mode});
        if (!battle_->extra_turns)
            battle_->extra_turns = std::make_unique<std::deque<int32_t>>();
        battle_->extra_turns->push_back(d.unit.serial);
        return 0;
    };
    battle_->extra_turns = std::make_unique<std::deque<int32_t>>(1, enemy->serial);
    const int32_t actions = battle_->action_count;
    const act::order_list_t orders = turn();
    EXPECT_EQ(battle_->action_count, actions + 1);
    ASSERT_FALSE(orders.empty());
    EXPECT_NE(dynamic_cast<act::turnend_t*>(orders.back().get()), nullptr);
    EXPECT_GE(asked.size(), size_t(max_phase_passes));
    EXPECT_EQ(asked.front().operation, 1);
}

TEST_F(TurnFlow, ExtraTurnsOfOrdinaryUnitsAreDropped)
{
    auto enemy = place(make_enemy(foe));
    decide_with(-1);
    battle_->extra_turns = std::make_unique<std::deque<int32_t>>(1, enemy->serial);
    turn();
    EXPECT_FALSE(battle_->extra_turns);
    EXPECT_EQ(times_asked()[uint32_t(enemy->serial)], 1);
}

TEST_F(TurnFlow, WholeHpLeavesTheRemainderWithItsSign)
{
    struct row_t {
        int32_t accumulator, whole, left;
    };
    const row_t rows[] = {{9950, 0, 9950}, {19900, 1, 9900}, {-5000, 0, -5000}, {-10000, -1, 0},
                          {-25000, -2, -5000}, {30000, 3, 0}};
    for (const row_t& r : rows) {
        player->general = r.accumulator;
        EXPECT_EQ(player->take_general_units(), r.whole) << r.accumulator;
        EXPECT_EQ(player->general, r.left) << r.accumulator;
    }
}

TEST_F(TurnFlow, RegenerationAndDrainFillTheAccumulator)
{
    player->general = 0;
    accumulate_regeneration(*player, 100.0);
    const int32_t per_step = int32_t((200.0 - player->level()) * 0.5 * 100.0);
    EXPECT_EQ(player->general, per_step);
    // A loss restarts the accumulator: half an HP per step while starving.
    EXPECT_EQ(accumulate_hp_drain(*player, 100.0, 1.0), -5000);
    EXPECT_EQ(player->general, -5000);
    accumulate_hp_drain(*player, 100.0, 1.0);
    EXPECT_EQ(player->take_general_units(), -1);
}

TEST_F(TurnFlow, FloorModifiersRunOutAtTheirLastTurn)
{
    std::optional<tovel::battle::battle_state_t::alert_t> slot;
    act::order_list_t orders;
    EXPECT_FALSE(expire_alert_modifier(player, orders, slot));
    slot = tovel::battle::battle_state_t::alert_t{2, 0.5f, 1};
    EXPECT_FALSE(expire_alert_modifier(player, orders, slot));
    EXPECT_TRUE(orders.empty());
    EXPECT_TRUE(expire_alert_modifier(player, orders, slot));
    EXPECT_FALSE(slot.has_value());
    ASSERT_FALSE(orders.empty());
    EXPECT_NE(dynamic_cast<act::show_alert_t*>(orders.front().get()), nullptr);
    slot = tovel::battle::battle_state_t::alert_t{0, 0.0f, 0};
    EXPECT_TRUE(expire_anacoustic_modifier(nullptr, orders, slot));
}

TEST_F(TurnFlow, TheEndOfTheAnacousticShowsEveryActorsConditions)
{
    auto enemy = place(make_enemy(foe));
    decide_with(-1);
    battle_->battle_state.anacoustic = tovel::battle::battle_state_t::alert_t{0, 0.0f, 0};
    const act::order_list_t orders = turn();
    EXPECT_FALSE(battle_->battle_state.anacoustic.has_value());
    std::set<uint32_t> shown;
    for (const auto& o : orders)
        if (auto* a = dynamic_cast<act::actor_condition_t*>(o.get()))
            shown.insert(a->target);
    EXPECT_EQ(shown.count(uint32_t(player->serial)), 1u);
    EXPECT_EQ(shown.count(uint32_t(enemy->serial)), 1u);
}

// When the acting unit is gone by the turn's end, the end of the anacoustic still shows every
// actor's conditions, as the battle's own refresh (no unit in charge) rather than the acting unit's.
TEST_F(TurnFlow, TheEndOfTheAnacousticWithTheActingUnitGoneIsTheBattlesOwnRefresh)
{
    auto enemy = place(make_enemy(foe));
    decide_with(-1);
    for (const bool gone : {false, true}) {
        battle_->battle_state.anacoustic = tovel::battle::battle_state_t::alert_t{0, 0.0f, 0};
        if (gone)
            battle_->units.erase(uint32_t(player->serial));
        const act::order_list_t orders = turn();
        EXPECT_FALSE(battle_->battle_state.anacoustic.has_value()) << gone;
        std::map<uint32_t, std::vector<uint32_t>> shown_by; // target -> the units the order waits for
        for (const auto& o : orders)
            if (auto* a = dynamic_cast<act::actor_condition_t*>(o.get())) {
                shown_by[a->target] = {a->unit};
                shown_by[a->target].insert(shown_by[a->target].end(), a->more_units.begin(), a->more_units.end());
            }
        ASSERT_EQ(shown_by.count(uint32_t(enemy->serial)), 1u) << gone;
        const std::vector<uint32_t> expected =
            gone ? std::vector<uint32_t>{0u} : std::vector<uint32_t>{0u, uint32_t(enemy->serial), uint32_t(player->serial)};
        EXPECT_EQ(shown_by[uint32_t(enemy->serial)], expected) << gone;
        EXPECT_EQ(shown_by.count(uint32_t(player->serial)), gone ? 0u : 1u) << gone;
    }
}

TEST_F(TurnFlow, CompanionsLivingOnDpLeaveWhenItRunsOut)
{
    auto hungry = place(make_valet(friend_id));
    hungry->dp_consumer = 1;
    auto plain = place(make_valet(friend_id));
    unit::set_party_gauge(0.5f);
    run_player_step(*battle_);
    EXPECT_EQ(battle_->units.count(uint32_t(hungry->serial)), 0u) << "the DP consumer has left";
    EXPECT_LT(hungry->hp(), 1.0);
    EXPECT_EQ(battle_->units.count(uint32_t(plain->serial)), 1u) << "a companion that needs no DP stays";
}

namespace {

constexpr int32_t dp_living = 0x10000007; // its record's byte 73 bit 2: lives on the party's DP

// The player with deviltry skills of DP costs 10 and 40 (the DP cap is 40), and two companion
// records: one that lives on DP and one that does not.
class CompanionDp : public BattleEffectTest {
protected:
    void SetUp() override
    {
        BattleEffectTest::SetUp();
        info::unitinf_t living = unit_record(dp_living, 1);
        living.member_flags = 0x04;
        write_table<info::unitinf_t>(L"btUnit",
                                     {unit_record(hero, 1), unit_record(friend_id, 1), living, unit_record(foe)});
        write_table<info::levelinf_t>(L"btLevel", level_table());
        write_table<info::skillinf_t>(L"btSkill", unit_test::deviltry_skill_records());
        write_table<info::deviltryinf_t>(L"btDeviltry", unit_test::deviltry_records());
        write_config({{3, 100}, {4, 100}}, {{70, 1.0f}});
        begin();
        player = place(make_player(hero));
    }

    std::shared_ptr<unit::player_unit_t> player;
};

} // namespace

TEST_F(CompanionDp, ACompanionLivesOnDpAsItsRecordSaysAndLeavesWhenItRunsOut)
{
    enum class kind_t { companion, enemy };
    struct case_t {
        const char* what;
        int32_t id;
        kind_t kind;
        float dp_before;
        bool consumer; // the unit's DP-consumer byte after it is made
        bool leaves;
        float dp_after;
    } cases[] = {
        {"a DP-living companion with DP to spare", dp_living, kind_t::companion, 3.0f, true, false, 2.0f},
        {"a DP-living companion whose DP runs out", dp_living, kind_t::companion, 1.5f, true, true, 0.5f},
        {"a DP-living companion on an empty gauge", dp_living, kind_t::companion, 0.0f, true, true, 0.0f},
        {"the last whole point is kept", dp_living, kind_t::companion, 2.0f, true, false, 1.0f},
        {"a companion that needs no DP", friend_id, kind_t::companion, 0.0f, false, false, 0.0f},
        {"a companion that needs no DP takes none", friend_id, kind_t::companion, 3.0f, false, false, 3.0f},
        {"an enemy made from a DP-living record", dp_living, kind_t::enemy, 3.0f, false, false, 3.0f},
    };
    for (const case_t& c : cases) {
        std::shared_ptr<unit::unit_t> u;
        if (c.kind == kind_t::companion)
            u = place(make_valet(c.id));
        else
            u = place(make_enemy(c.id));
        EXPECT_EQ(u->dp_consumer != 0, c.consumer) << c.what;
        unit::set_party_gauge(c.dp_before);
        const act::order_list_t orders = run_player_step(*battle_);
        const bool gone = battle_->units.count(uint32_t(u->serial)) == 0;
        EXPECT_EQ(gone, c.leaves) << c.what;
        EXPECT_EQ(u->hp() < 1.0, c.leaves) << c.what;
        EXPECT_EQ(unit::party_gauge_raw(), c.dp_after) << c.what;
        // The departure is shown: the companion's singly effect of leaving the field.
        bool shown = false;
        for (const auto& o : orders)
            if (auto* s = dynamic_cast<act::singly_od*>(o.get()); s && s->effect == 31)
                shown = true;
        EXPECT_EQ(shown, c.leaves) << c.what;
        EXPECT_TRUE(player->hp() >= 1.0) << c.what;
        if (!gone)
            battle_->remove_unit(uint32_t(u->serial));
    }
}

TEST_F(CompanionDp, EveryLaterStepShowsTheDpUnlessTheDrainShowedIt)
{
    auto shown = [](const act::order_list_t& orders) {
        std::vector<int32_t> dp;
        for (const auto& o : orders)
            if (auto* c = dynamic_cast<const act::change_dp_t*>(o.get()))
                dp.push_back(c->dp);
        return dp;
    };
    auto companion = place(make_valet(friend_id));
    unit::set_party_gauge(3.0f);
    EXPECT_TRUE(shown(run_player_step(*battle_)).empty()) << "the first step";
    EXPECT_EQ(shown(run_player_step(*battle_)), std::vector<int32_t>{3});
    battle_->remove_unit(uint32_t(companion->serial));
    // A companion living on DP: the drain's change alone.
    place(make_valet(dp_living));
    EXPECT_EQ(shown(run_player_step(*battle_)), std::vector<int32_t>{2});
}

TEST_F(TurnFlow, AWalkUnderWayRunsThePlayersStepAloneAndCountsNothing)
{
    place(make_enemy(foe));
    place(make_valet(friend_id));
    decide_with(1);
    pending_prompt_query() = [this](const tovel::battle::system_t& b) { return &b == battle_; };
    const int32_t actions = battle_->action_count, turns = battle_->turn_count;
    bool stepped = false;
    act::order_list_t orders;
    pc_t& pc = get_pc(*player);
    run_turn(orders, player,
             [&stepped, &pc](act::order_list_t&, std::shared_ptr<act::action_t>&, int32_t&) {
                 pc.last_action_id = 77; // the step's command
                 return stepped = true;
             },
             false, false);
    pending_prompt_query() = nullptr;
    EXPECT_TRUE(stepped) << "the player's step runs";
    EXPECT_EQ(pc.last_action_id, 77) << "a turn that does not count keeps its command";
    EXPECT_TRUE(asked.empty()) << "no phase runs while the walk is under way";
    EXPECT_EQ(battle_->action_count, actions);
    EXPECT_EQ(battle_->turn_count, turns);
    ASSERT_FALSE(orders.empty());
    auto* end = dynamic_cast<act::turnend_t*>(orders.back().get());
    ASSERT_NE(end, nullptr);
    EXPECT_FALSE(end->first_flag);
    EXPECT_FALSE(end->reset_step);
    // With the walk over the phases run again; the next turn starts without the old command.
    int32_t seen = -1;
    run_turn(orders, player,
             [&seen, &pc](act::order_list_t&, std::shared_ptr<act::action_t>&, int32_t&) {
                 seen = pc.last_action_id;
                 return false;
             },
             false, false);
    EXPECT_EQ(seen, 0);
    EXPECT_FALSE(asked.empty());
}

TEST_F(TurnFlow, HungerSpeaksWhenSatietyFallsToTwentyTenAndNothing)
{
    struct case_t {
        int32_t before;
        int32_t voice; // 0: no speech
    };
    for (const case_t c : {case_t{21, 33}, case_t{11, 33}, case_t{1, 34}, case_t{20, 0}}) {
        unit::set_party_satiety(c.before);
        run_player_step(*battle_); // marks the player stepped
        battle_->satiety_steps = 199;
        const act::order_list_t orders = run_player_step(*battle_);
        EXPECT_EQ(unit::party_satiety(), c.before - 1) << c.before;
        int32_t spoken = 0;
        for (const auto& o : orders)
            if (auto* s = dynamic_cast<act::speak_t*>(o.get())) {
                ASSERT_NE(s->voices, nullptr);
                ASSERT_EQ(s->voices->size(), 1u);
                EXPECT_EQ((*s->voices)[0].unit, uint32_t(hero));
                spoken = (*s->voices)[0].situation;
            }
        EXPECT_EQ(spoken, c.voice) << c.before;
    }
}

TEST_F(TurnFlow, AUnitFallingInTheStepSaysItsLastWords)
{
    for (const int32_t id : {talker, foe}) {
        auto enemy = place(make_enemy(id));
        act::order_list_t orders;
        step_hp_record_t record = new_step_hp_record();
        record.change = -int32_t(enemy->max_hp()) - 10;
        EXPECT_TRUE(apply_step_hp_change(orders, *enemy, record, nullptr));
        EXPECT_EQ(battle_->units.count(uint32_t(enemy->serial)), 0u);
        std::vector<int32_t> said;
        bool dead_after = false;
        for (const auto& o : orders) {
            if (auto* s = dynamic_cast<act::speak_t*>(o.get()); s && s->voices)
                for (const act::voice_entry_t& v : *s->voices)
                    said.push_back(v.situation);
            if (dynamic_cast<act::dead_anime_t*>(o.get()))
                dead_after = !said.empty();
        }
        EXPECT_EQ(said, id == talker ? std::vector<int32_t>{16} : std::vector<int32_t>{}) << std::hex << id;
        if (id == talker) {
            EXPECT_TRUE(dead_after) << "the last words come before the fall";
        }
    }
}

TEST_F(TurnFlow, ABossFallingToTheStepTakesItsFollowersWithItWhenItWasTheLast)
{
    for (const bool second_boss : {false, true}) {
        SCOPED_TRACE(second_boss ? "another boss stands" : "the last boss");
        auto boss = place(make_enemy(foe, 1, 0x0200));
        auto follower = place(make_enemy(foe, 1, 0x0100));
        auto other = second_boss ? place(make_enemy(foe, 1, 0x0200)) : nullptr;
        act::order_list_t orders;
        step_hp_record_t record = new_step_hp_record();
        record.change = -int32_t(boss->max_hp()) - 10;
        record.time_terms[0] = 0.25;
        EXPECT_TRUE(apply_step_hp_change(orders, *boss, record, nullptr));
        EXPECT_EQ(battle_->units.count(uint32_t(follower->serial)), second_boss ? 1u : 0u);
        int32_t hidden = 0;
        for (const auto& o : orders)
            if (auto* h = dynamic_cast<act::dead_to_hide_like_t*>(o.get())) {
                EXPECT_EQ(h->target, uint32_t(follower->serial));
                EXPECT_EQ(h->delay, 0.25) << "with the fall";
                ++hidden;
            }
        EXPECT_EQ(hidden, second_boss ? 0 : 1);
        for (const auto& u : {follower, other})
            if (u)
                battle_->remove_unit(uint32_t(u->serial));
    }
}

TEST_F(TurnFlow, AFieldWithUnitsOnItMakesThePartyHungrier)
{
    unit::set_party_satiety(50);
    run_player_step(*battle_);
    battle_->satiety_steps = 0;
    run_player_step(*battle_);
    // The walk's 20 and 10 more for the live units on the field.
    EXPECT_EQ(battle_->satiety_steps, 30);
}

namespace {

constexpr int32_t lure = 0x24000083;     // kind 14: every 3 turns 2 enemies, up to 3 less the kind-4 traps
constexpr int32_t snare = 0x01000002;    // a trap of unit kind 4
constexpr int32_t tripwire = 0x01000001; // a trap of another kind

class PeriodicSpawner : public BattleEffectTest {
protected:
    void SetUp() override
    {
        BattleEffectTest::SetUp();
        info::unitinf_t snare_record = unit_record(snare);
        snare_record.kind = 4;
        info::unitinf_t tripwire_record = unit_record(tripwire);
        tripwire_record.kind = 3;
        write_table<info::unitinf_t>(L"btUnit", {unit_record(hero, 1), unit_record(foe), snare_record, tripwire_record});
        write_table<info::levelinf_t>(L"btLevel", level_table());
        write_table<info::passiveinf_t>(L"btPassive", {lure_passive()});
        write_config({{3, 100}, {4, 100}});
        begin();
        // Two rooms and a corridor: the player stands in the first.
        lay_floor({"################",
                   "#aaaa......bbbb#",
                   "#aaaa#####.bbbb#",
                   "#aaaa#####.bbbb#",
                   "#aaaa#####.bbbb#",
                   "################"});
        player = place(make_player(hero));
        tovel::battle::race_table_t& table = battle_->floor_spawn_table();
        table.entries = {{1.0, foe}};
        table.prepare();
        tovel::data::dungeon_record().edit().count_e = 0;
    }
    static info::passiveinf_t lure_passive()
    {
        info::passiveinf_t p = passive(lure, 14, 3, 2);
        p.param3 = 3;
        return p;
    }
    void carry_lure()
    {
        int32_t key = 0;
        player->condition_map_mut().insert({key, tovel::data::make_condition_entry(lure, 0, 50.0, &key)});
        player->invalidate_cache();
    }
    int32_t enemies() const
    {
        int32_t n = 0;
        for (const auto& [serial, u] : battle_->units)
            n += u && u->data && u->data->id == foe ? 1 : 0;
        return n;
    }
    static int32_t handles_held(const act::order_list_t& orders)
    {
        int32_t n = 0;
        for (const auto& o : orders)
            if (auto* d = dynamic_cast<act::discard_t*>(o.get()))
                n += int32_t(d->entries.size());
        return n;
    }
    std::shared_ptr<unit::player_unit_t> player;
};

} // namespace

TEST_F(PeriodicSpawner, ALureCallsEnemiesEveryIntervalOnceItsTurnIsSet)
{
    carry_lure();
    battle_->turn_count = 4;
    act::order_list_t orders;
    run_periodic_spawner(*player, orders, nullptr);
    EXPECT_EQ(enemies(), 0) << "the first step only sets the spawn turn";
    EXPECT_EQ(tovel::data::dungeon_record().get().count_e, 7);
    EXPECT_EQ(handles_held(orders), 0);
    battle_->turn_count = 6;
    run_periodic_spawner(*player, orders, nullptr);
    EXPECT_EQ(enemies(), 0) << "not before the spawn turn";
    battle_->turn_count = 7;
    run_periodic_spawner(*player, orders, nullptr);
    EXPECT_EQ(enemies(), 2);
    EXPECT_EQ(handles_held(orders), 1) << "the arrival's handle rides in the order list";
    EXPECT_EQ(tovel::data::dungeon_record().get().count_e, 10);
    for (const auto& [serial, u] : battle_->units)
        if (u && u->data && u->data->id == foe) {
            EXPECT_GE(u->x, 11) << "out of the player's room";
        }
}

TEST_F(PeriodicSpawner, TheCapCountsTheKindFourObjectsOnTheFloor)
{
    struct case_t {
        int32_t snares;
        int32_t tripwires;
        int32_t spawned;
    };
    for (const case_t c : {case_t{0, 2, 2}, case_t{1, 0, 2}, case_t{2, 0, 1}, case_t{3, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.snares << " snares, " << c.tripwires << " tripwires");
        for (const auto& [serial, u] : std::map<uint32_t, std::shared_ptr<unit::unit_t>>(battle_->units.begin(), battle_->units.end()))
            if (u && u->data && u->data->id == foe)
                battle_->remove_unit(serial);
        battle_->cell_index.take_if([](const std::shared_ptr<unit::object_t>&) { return true; });
        for (int32_t i = 0; i < c.snares; ++i)
            battle_->add_trap(*tovel::tables::btUnit.find(snare), {1 + i, 4}, 0, 0);
        for (int32_t i = 0; i < c.tripwires; ++i)
            battle_->add_trap(*tovel::tables::btUnit.find(tripwire), {1 + i, 3}, 0, 0);
        carry_lure();
        tovel::data::dungeon_record().edit().count_e = 5;
        battle_->turn_count = 5;
        act::order_list_t orders;
        run_periodic_spawner(*player, orders, nullptr);
        EXPECT_EQ(enemies(), c.spawned);
        EXPECT_EQ(tovel::data::dungeon_record().get().count_e, 8) << "the next turn is set with or without room";
    }
}

// Each lure held calls its own amount; together they stop at the cap (three here).
TEST_F(PeriodicSpawner, TwoLuresCallEnemiesTogetherUpToTheCap)
{
    carry_lure();
    carry_lure();
    tovel::data::dungeon_record().edit().count_e = 5;
    battle_->turn_count = 5;
    act::order_list_t orders;
    run_periodic_spawner(*player, orders, nullptr);
    EXPECT_EQ(enemies(), 3) << "two and the one the cap leaves";
}

TEST_F(PeriodicSpawner, WithoutALureTheRunForgetsItsSpawnTurn)
{
    tovel::data::dungeon_record().edit().count_e = 9;
    battle_->turn_count = 9;
    act::order_list_t orders;
    run_periodic_spawner(*player, orders, nullptr);
    EXPECT_EQ(tovel::data::dungeon_record().get().count_e, 0);
    EXPECT_EQ(enemies(), 0);
    EXPECT_TRUE(orders.empty());
}

TEST_F(PeriodicSpawner, ANewBattleSetsNoSpawnTurn)
{
    tovel::data::dungeon_record().edit().count_e = 12;
    battle_ = &tovel::battle::begin_battle(false, false);
    EXPECT_EQ(tovel::data::dungeon_record().get().count_e, 0);
}

TEST_F(TurnFlow, PlayerStepKeepsFractionsBetweenSteps)
{
    // The first step only marks the player stepped; the drift starts from the second.
    player->set_hp(50.0);
    run_player_step(*battle_);
    EXPECT_EQ(player->general, 0);
    run_player_step(*battle_);
    EXPECT_NE(player->general, 0) << "the fraction is the unit's own, which its save keeps";
}

namespace {

constexpr int32_t poisoned = 0x24000001;
constexpr int32_t venom = 0x24000060;   // kind 23: -0.1 of the maximum HP under poison
constexpr int32_t sting_a = 0x24000061; // kind 22, always: -5
constexpr int32_t sting_b = 0x24000062; // kind 22, always: -8
constexpr int32_t mend_a = 0x24000063;  // kind 22, always: +5
constexpr int32_t mend_b = 0x24000064;  // kind 22, always: +8
constexpr int32_t antidote = 0x24000065; // kind 124: poison heals
constexpr int32_t squeeze = 0x24000066;  // kind 74: the holder squeezes with squeeze_row
constexpr int32_t squeeze_row = 0x22000090;
constexpr int32_t hazard = 1015;
constexpr int32_t other_hazard = 1016;

// An attack row of fixed damage that ignores the defence.
info::skillinf_t fixed_attack(int32_t id, float amount)
{
    info::skillinf_t r = effect_record(id, 2);
    put_byte(r, 32, 0x90);
    put_float(r, 52, 1.0f);
    put_float(r, 56, amount);
    put_float(r, 60, 1.0f);
    put_int(r, 68, -1);
    return r;
}

class TurnPassives : public BattleEffectTest {
protected:
    void SetUp() override
    {
        BattleEffectTest::SetUp();
        info::unitinf_t sure_footed = unit_record(friend_id, 1); // byte 70 bit 6: hazards do not hurt it
        sure_footed.unit_flags = 0x40;
        write_table<info::unitinf_t>(L"btUnit", {unit_record(hero, 1), sure_footed, unit_record(foe),
                                                 unit_record(hazard, 12), unit_record(other_hazard, 12)});
        write_table<info::passiveinf_t>(
            L"btPassive", {passive(poisoned, 3), passive(venom, 23, poisoned, 0, -0.1f),
                           passive(sting_a, 22, -3, 0, -5.0f), passive(sting_b, 22, -3, 0, -8.0f),
                           passive(mend_a, 22, -3, 0, 5.0f), passive(mend_b, 22, -3, 0, 8.0f),
                           passive(antidote, 124), passive(squeeze, 74, squeeze_row)});
        write_table<info::skillinf_t>(L"btSkill", {fixed_attack(hazard, 5.0f), fixed_attack(other_hazard, 8.0f),
                                                   fixed_attack(squeeze_row, 7.0f)});
        std::vector<info::conditioninf_t> conditions;
        for (int32_t id : {poisoned, venom, sting_a, sting_b, mend_a, mend_b, antidote, squeeze}) {
            info::conditioninf_t c{};
            c.id = id;
            conditions.push_back(c);
        }
        write_table<info::conditioninf_t>(L"btCondition", conditions);
        write_table<info::levelinf_t>(L"btLevel", level_table());
        write_texts(L"btText", {{2, {{14, {"<unit> loses <num>."}}}}});
        begin();
        player = place(make_player(hero));
    }
    void carry(int32_t id) { carry(*player, id); }
    static void carry(unit::unit_t& u, int32_t id)
    {
        int32_t key = 0;
        u.condition_map_mut().insert({key, tovel::data::make_condition_entry(id, 0, 5.0, &key)});
        u.invalidate_cache();
    }
    step_hp_record_t values()
    {
        step_hp_record_t record = new_step_hp_record();
        act::order_list_t orders;
        apply_turn_passive_values(*player, orders, nullptr, record, 3, false);
        return record;
    }

    std::shared_ptr<unit::player_unit_t> player;
};

} // namespace

// A turn's HP line shown to a viewer waits for the unit and the viewer; without one, for the unit.
TEST_F(TurnPassives, TheLinesOfAViewedTurnWaitForTheViewerToo)
{
    carry(sting_a);
    get_controller(*player).activity_count = 1; // the sting hurts an active unit
    auto viewer = place(make_enemy(foe));
    for (const bool viewed : {false, true}) {
        step_hp_record_t record = new_step_hp_record();
        act::order_list_t orders;
        apply_turn_passive_values(*player, orders, viewed ? viewer : nullptr, record, 3, false);
        std::vector<std::vector<uint32_t>> waits;
        for (const auto& o : orders)
            if (auto* line = dynamic_cast<act::log_t*>(o.get())) {
                waits.push_back({line->unit});
                waits.back().insert(waits.back().end(), line->more_units.begin(), line->more_units.end());
            }
        const std::vector<uint32_t> expected =
            viewed ? std::vector<uint32_t>{0u, uint32_t(player->serial), uint32_t(viewer->serial)}
                   : std::vector<uint32_t>{uint32_t(player->serial)};
        EXPECT_EQ(waits, std::vector<std::vector<uint32_t>>{expected}) << viewed;
    }
}

TEST_F(TurnPassives, PoisonTakesItsShareOfTheMaximumHp)
{
    carry(venom);
    EXPECT_EQ(values().change, 0); // not poisoned: nothing
    carry(poisoned);
    const step_hp_record_t r = values();
    EXPECT_EQ(r.change, std::min(-1, int32_t(std::lround(-0.1 * player->max_hp()))));
    EXPECT_EQ(r.change_kind, 1);
    EXPECT_EQ(r.extra_values, std::vector<int32_t>{r.change});
}

// The poison's loss names who gave it: its arrival on the player kept the giver in the run record,
// and the step hands that unit on as the fall's attacker. A companion's arrival keeps nothing.
TEST_F(TurnPassives, ThePoisonLossNamesTheUnitThatGaveIt)
{
    auto enemy = place(make_enemy(foe, 1, 0x0200));
    enemy->move_to(3, 1);
    const info::conditioninf_t* poison = tovel::tables::btCondition.find(poisoned);
    ASSERT_TRUE(poison);
    carry(venom);
    tovel::battle::logic::add_condition_to_unit(*enemy, *player, *poison, 0, 5, 0);
    const step_hp_record_t r = values();
    EXPECT_EQ(r.change_kind, 1);
    EXPECT_EQ(r.kind_data[0], foe);
    EXPECT_EQ(uint32_t(r.kind_data[1]), enemy->type);
    const tovel::data::dungeon_run_t& run = tovel::data::dungeon_record().get();
    EXPECT_EQ(run.count_a, foe);
    auto other = place(make_enemy(foe, 1, 0x0200));
    other->move_to(3, 3);
    tovel::battle::logic::add_condition_to_unit(*enemy, *other, *poison, 0, 5, 0);
    EXPECT_EQ(tovel::data::dungeon_record().get().count_b, enemy->type) << "only the player's poisoner is kept";
}

// A sacrificed party member blocks the party's healing for the rest of the battle: the block is
// the battle's state word, so it and persistent integer 25 come back from every save and restore,
// and the player's steps heal nothing after it.
TEST_F(TurnPassives, ASacrificeBlocksHealingThroughSavesAndRestores)
{
    // A plain floor of rank 3 for the saves to stand on, the player on its first open cell.
    tovel::data::set_signed_value(6, 0x10001);
    ASSERT_TRUE(battle_->load_stratum_by_rank(2, 3, "plain", 1, false));
    const floor_cells_t* cells = battle_->floor_view.cells;
    ASSERT_NE(cells, nullptr);
    bool placed = false;
    for (int32_t y = 0; y < cells->height() && !placed; ++y)
        for (int32_t x = 0; x < cells->width() && !placed; ++x)
            if (cells->cell({x, y}).passable) {
                player->move_to(x, y);
                placed = true;
            }
    ASSERT_TRUE(placed);
    carry(mend_a);
    player->set_hp(50.0);
    {
        action_parts_t parts(player);
        effect_ptr e = make_action(parts.order, parts.user, &parts.shared, parts.context,
                                   effect_record(0x22000641, 34), nullptr);
        ASSERT_TRUE(e);
        act::subject_t subject;
        subject.hit_state = 2;
        unit_snapshot_t t;
        unit_snapshot_init(t, player);
        ASSERT_TRUE(e->apply(subject, t));
    }
    player->set_hp(50.0);
    player.reset();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        tovel::battle::system_t& saved = *tovel::battle::running_system();
        encoder_t root = encoder_create_object(true);
        saved.store_snapshot(root);
        tovel::battle::pending_battle_blob() = encoder_finish(root);
        tovel::data::set_signed_value(25, 0);
        tovel::battle::restore_steps_t steps;
        steps.make_battle = [] { return &tovel::battle::begin_battle(false, false); };
        steps.drop_battle = [] { tovel::battle::end_battle(); };
        ASSERT_EQ(tovel::battle::restore_pending(steps), "");
        tovel::battle::system_t& restored = *tovel::battle::running_system();
        EXPECT_NE(restored.battle_state.state_word_1, 0);
        EXPECT_EQ(tovel::data::signed_value_at(25), 1);
        auto again = restored.get_player();
        ASSERT_NE(again, nullptr);
        const double before = again->hp();
        EXPECT_LT(before, again->max_hp());
        tovel::battle::logic::run_player_step(restored);
        EXPECT_EQ(again->hp(), before) << "the mend heals nothing after a sacrifice";
        EXPECT_EQ(restored.battle_state.state_word_1, 1) << "the player's step takes the block over";
    }
}

TEST_F(TurnPassives, AlwaysActiveAmountsKeepOnlyTheStrongest)
{
    carry(sting_a);
    carry(sting_b);
    EXPECT_EQ(values().change, 0); // the unit is not active
    get_controller(*player).activity_count = 1;
    EXPECT_EQ(values().change, -8);
    carry(mend_a);
    carry(mend_b);
    const step_hp_record_t r = values();
    EXPECT_EQ(r.change, 0); // +8 and -8
    EXPECT_EQ(r.extra_values, (std::vector<int32_t>{8, -8}));
}

TEST_F(TurnPassives, AnAntidoteTurnsPoisonIntoHealingAndStoppedTimeDoesNothing)
{
    carry(poisoned);
    carry(venom);
    carry(antidote);
    // The poison's tenth of the maximum comes back as a gain of the same size.
    EXPECT_EQ(values().change, int32_t(std::lround(0.1 * player->max_hp())));
    step_hp_record_t record = new_step_hp_record();
    act::order_list_t orders;
    apply_turn_passive_values(*player, orders, nullptr, record, 3, true);
    EXPECT_EQ(record.change, 0);
    EXPECT_TRUE(orders.empty());
}

namespace {

template <typename Order>
bool has_order(const act::order_list_t& orders)
{
    for (const auto& o : orders)
        if (dynamic_cast<const Order*>(o.get()))
            return true;
    return false;
}

// A poisoned unit at 5 HP: the turn's poison (a tenth of 100) brings it down.
class TurnGates : public TurnPassives {
protected:
    template <typename U>
    std::shared_ptr<U> poisoned_at_5(std::shared_ptr<U> u)
    {
        place(u);
        carry(*u, poisoned);
        carry(*u, venom);
        u->set_hp(5.0);
        return u;
    }
    bool in_battle(const unit::unit_t& u) const { return battle_->units.count(uint32_t(u.serial)) != 0; }
};

} // namespace

TEST_F(TurnGates, ACompanionFallenToItsConditionsIsHidden)
{
    auto valet = poisoned_at_5(make_valet(friend_id, 3, 3));
    act::order_list_t orders;
    companion_turn_step(*valet, orders, nullptr, false);
    EXPECT_FALSE(in_battle(*valet));
    EXPECT_TRUE(has_order<act::change_hp_t>(orders));
    EXPECT_TRUE(has_order<act::dead_to_hide_t>(orders));
}

// A computer unit's own turn starts afresh: the skills it used last turn are free again and the
// generators of its skill rolls move on by one step. Neither unit decides here (no AI), so the
// step is the turn's own.
TEST_F(TurnGates, AnOwnTurnFreesLastTurnsSkillsAndMovesTheSkillGeneratorsOn)
{
    auto valet = place(make_valet(friend_id, 3, 3));
    auto enemy = place(make_enemy(foe, 1, 0x0200));
    enemy->move_to(8, 8);
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side == 0 ? "companion" : "enemy");
        unit::npc_unit_t& npc = side == 0 ? static_cast<unit::npc_unit_t&>(*valet) : *enemy;
        npc.ai_active = 0;
        ai_t& ai = get_ai(npc);
        ai.used_skills = {0x22000200, 0x22000201};
        xorshift64_t next2 = ai.rng[2], next3 = ai.rng[3], same0 = ai.rng[0];
        next2.discard(1);
        next3.discard(1);
        act::order_list_t orders;
        if (side == 0)
            companion_turn_step(*valet, orders, nullptr, true);
        else
            enemy_turn_step(*enemy, orders, nullptr);
        EXPECT_TRUE(ai.used_skills.empty()) << "a skill used once per turn is free again";
        EXPECT_EQ(ai.rng[2](), next2());
        EXPECT_EQ(ai.rng[3](), next3());
        EXPECT_EQ(ai.rng[0](), same0()) << "the step orderings' generator stays";
    }
}

// A companion whose turn is kept applies its passive values but regenerates only on its own turns;
// the skills it used and its generators stay as they were.
TEST_F(TurnGates, AKeptCompanionTurnHealsNothing)
{
    auto valet = place(make_valet(friend_id, 3, 3));
    valet->set_hp(50.0);
    ai_t& ai = get_ai(*valet);
    ai.upkeep_stepped = true;
    valet->general = 1 << 20;
    ai.used_skills = {0x22000200};
    xorshift64_t same2 = ai.rng[2];
    act::order_list_t orders;
    companion_turn_step(*valet, orders, nullptr, false);
    EXPECT_EQ(valet->hp(), 50.0);
    EXPECT_EQ(valet->general, 1 << 20) << "the drift waits for the companion's own turn";
    EXPECT_EQ(ai.used_skills.size(), 1u);
    EXPECT_EQ(ai.rng[2](), same2());
}

TEST_F(TurnGates, AFoeFallenToItsStepLossIsDefeated)
{
    // Of neither side, so that its defeat rolls no DP: the DP scale is read once a program run,
    // and the system tests set their own.
    auto enemy = place(make_enemy(foe, 1, 0));
    enemy->set_hp(5.0);
    step_hp_record_t record = new_step_hp_record();
    record.change = -6;
    record.extra_values = {-6};
    record.change_kind = 1;
    act::order_list_t orders;
    EXPECT_TRUE(present_defeat_after_conditions(orders, *enemy, record, nullptr));
    EXPECT_FALSE(in_battle(*enemy));
    EXPECT_TRUE(has_order<act::dead_to_hide_t>(orders));
}

TEST_F(TurnGates, ThePlayersFallWritesTheResultAndNoChangeReachesNoPresenter)
{
    player->set_hp(5.0);
    // A record without a change or popups shows nothing, even for a unit about to fall.
    step_hp_record_t idle = new_step_hp_record();
    act::order_list_t orders;
    EXPECT_FALSE(present_defeat_after_conditions(orders, *player, idle, nullptr));
    EXPECT_TRUE(orders.empty());
    EXPECT_EQ(tovel::data::latest_result().get().result, -1);

    step_hp_record_t record = new_step_hp_record();
    record.change = -10;
    record.change_kind = 1;
    EXPECT_TRUE(present_defeat_after_conditions(orders, *player, record, nullptr));
    EXPECT_FALSE(in_battle(*player));
    EXPECT_EQ(tovel::data::latest_result().get().result, 3);
    EXPECT_EQ(tovel::data::latest_result().get().flags & 0x20, 0x20u); // reason 1
    EXPECT_FALSE(has_order<act::dead_to_hide_t>(orders));
}

TEST_F(TurnPassives, OneHazardUnderTheUnitHitsATurnAndASqueezeIsItsOwnLine)
{
    player->move_to(3, 3);
    EXPECT_TRUE(values().extra_values.empty()); // nothing under it
    ASSERT_NE(battle_->add_trap(*tovel::tables::btUnit.find(other_hazard), {3, 3}, 1, 0), nullptr);
    ASSERT_NE(battle_->add_trap(*tovel::tables::btUnit.find(hazard), {3, 3}, 1, 0), nullptr);
    const step_hp_record_t hit = values();
    ASSERT_EQ(hit.extra_values.size(), 1u); // the first in the index's order, not both
    EXPECT_LT(hit.change, 0);
    EXPECT_EQ(hit.change_kind, 5);

    // Held by a foe whose squeeze the unit suffers: the squeeze comes before the hazard.
    auto holder = place(make_enemy(foe));
    holder->move_to(4, 3);
    tovel::battle::unit::make_hug(*player, *holder);
    carry(squeeze);
    const step_hp_record_t both = values();
    ASSERT_EQ(both.extra_values.size(), 2u);
    EXPECT_EQ(both.extra_values[1], hit.extra_values[0]);
    EXPECT_LT(both.extra_values[0], 0);
    EXPECT_EQ(both.change_kind, 1);

    // Parts without the hazard bit leave the hazard alone.
    step_hp_record_t record = new_step_hp_record();
    act::order_list_t orders;
    apply_turn_passive_values(*player, orders, nullptr, record, 1, false);
    EXPECT_EQ(record.extra_values, std::vector<int32_t>{both.extra_values[0]});

    // A unit whose record keeps it from hazards stands on them unhurt.
    auto valet = place(make_valet(friend_id, 3, 3));
    step_hp_record_t unhurt = new_step_hp_record();
    apply_turn_passive_values(*valet, orders, nullptr, unhurt, 3, false);
    EXPECT_TRUE(unhurt.extra_values.empty());
}

// A hazard's sound plays only when the view shows the hurt unit's cell: the battle asks its view
// for the unit's cell, and without a view there is no sound. The loss comes either way.
TEST_F(TurnPassives, AHazardSoundsOnlyWhereTheViewShowsTheUnit)
{
    // One hazard of each kind, on cells of their own.
    ASSERT_NE(battle_->add_trap(*tovel::tables::btUnit.find(hazard), {3, 3}, 1, 0), nullptr);
    ASSERT_NE(battle_->add_trap(*tovel::tables::btUnit.find(other_hazard), {5, 3}, 1, 0), nullptr);
    struct case_t {
        int32_t x;
        bool view;
        bool shown;
    };
    for (const case_t c : {case_t{3, false, false}, case_t{3, true, false}, case_t{3, true, true},
                           case_t{5, true, true}, case_t{5, true, false}, case_t{5, false, false}}) {
        SCOPED_TRACE(testing::Message() << "cell " << c.x << " view=" << c.view << " shown=" << c.shown);
        player->move_to(c.x, 3);
        std::vector<std::pair<int32_t, int32_t>> asked;
        battle_->view_hooks.cell_on_screen = nullptr;
        if (c.view)
            battle_->view_hooks.cell_on_screen = [&](int32_t x, int32_t z) {
                asked.emplace_back(x, z);
                return c.shown;
            };
        step_hp_record_t record = new_step_hp_record();
        act::order_list_t orders;
        apply_turn_passive_values(*player, orders, nullptr, record, 3, false);
        std::vector<std::string> sounds;
        for (const auto& o : orders)
            if (const auto* se = dynamic_cast<const act::se_speak_t*>(o.get()))
                sounds.push_back(std::string(se->sound.c_str()) + "@" + std::to_string(se->target));
        const std::vector<std::string> expected =
            c.shown ? std::vector<std::string>{"sb024@" + std::to_string(uint32_t(player->serial))}
                    : std::vector<std::string>{};
        EXPECT_EQ(sounds, expected);
        using cells_t = std::vector<std::pair<int32_t, int32_t>>;
        const cells_t expected_asked = c.view ? cells_t{{c.x, 3}} : cells_t{};
        EXPECT_EQ(asked, expected_asked);
        EXPECT_EQ(record.change_kind, 5);
        EXPECT_EQ(record.extra_values.size(), 1u);
        EXPECT_LT(record.change, 0);
    }
    battle_->view_hooks.cell_on_screen = nullptr;
}

TEST_F(TurnFlow, ReservedEntriesCountDownOnceATurn)
{
    auto owner = place(make_enemy(foe));
    owner->move_to(8, 8);
    decide_with(0);
    tovel::data::battle_record_t& reserves = tovel::data::battle_record();
    auto entry = [&](int32_t key, int32_t unit_serial, int32_t countdown) {
        auto r = std::make_unique<tovel::data::reserve_t<1>>();
        r->values[0] = unit_serial;
        r->values[2] = countdown;
        reserves.reserves.emplace(key, std::move(r));
    };
    entry(1, owner->serial, 3);
    entry(2, 0x7777, 2); // its unit is gone
    turn();
    ASSERT_EQ(reserves.reserves.size(), 1u);
    EXPECT_EQ(reserves.reserves.begin()->first, 1);
    EXPECT_EQ(reserves.reserves.begin()->second->values[2], 1);
    turn();
    EXPECT_TRUE(reserves.reserves.empty());
}

// A unit whose actor is fading pops no step numbers while it still stands; the same step of a unit
// whose actor shows pops one number per value.
TEST_F(TurnPassives, AFadingActorPopsNoStepNumbers)
{
    player->set_hp(50.0);
    bool fading = false;
    battle_->view_hooks.is_actor_fading = [&](uint32_t serial) { return fading && serial == uint32_t(player->serial); };
    for (bool fades : {false, true}) {
        SCOPED_TRACE(fades);
        fading = fades;
        step_hp_record_t record = new_step_hp_record();
        record.change = -3;
        record.extra_values = {-3};
        act::order_list_t orders;
        apply_step_hp_change(orders, *player, record, nullptr);
        size_t pops = 0;
        for (const auto& o : orders)
            if (dynamic_cast<const act::pop_hp_t*>(o.get()))
                ++pops;
        EXPECT_EQ(pops, fades ? 0u : 1u);
    }
    battle_->view_hooks = {};
}

// A hasty enemy takes two turn steps a round: its side's, when the round starts the enemies'
// turn steps, and the hasty enemies' own after them. One that comes during the enemies' phase
// came after its side's turn steps and takes the hasty one alone, whether it comes with its
// controller made or not (the battle makes a spawned unit without one, and a phase's walk that
// needs it makes it then), and both from the next round on; so does one in a second turn of the
// round (a hasty player's), since only a round's start starts its side's turn steps again.
TEST_F(TurnFlow, AHastyEnemyTakesItsSidesTurnStepOnlyWhenItWasThereAtTheRoundsStart)
{
    // Units the battle makes take serials after the test's own.
    battle_->serial_counter = 0x100;
    enum class comes { at_the_start, made_before, spawned, spawned_made, second_turn };
    struct row_t {
        const char* name;
        comes how;
        int32_t steps;
    };
    for (const row_t& r : {row_t{"in the battle when the round starts", comes::at_the_start, 2},
                           row_t{"with its controller made before the turn", comes::made_before, 2},
                           row_t{"spawned during the enemies' phase", comes::spawned, 1},
                           row_t{"spawned with its controller made", comes::spawned_made, 1},
                           row_t{"in a second turn of the round", comes::second_turn, 1}}) {
        SCOPED_TRACE(r.name);
        for (const auto& [serial, u] : std::map<uint32_t, std::shared_ptr<unit::unit_t>>(battle_->units))
            if (u && !u->is_player())
                battle_->remove_unit(serial);
        run_player_step(*battle_);
        asked.clear();
        std::shared_ptr<unit::unit_t> quick;
        const bool spawned = r.how == comes::spawned || r.how == comes::spawned_made;
        if (spawned) {
            // The first enemy's decision brings the hasty one into the battle.
            place(make_enemy(foe))->move_to(4, 0);
            npc_decider() = [&](const npc_decision_t& d) {
                asked.push_back({uint32_t(d.unit.serial), d.operation, d.mode});
                if (!quick) {
                    tovel::battle::system_t::spawn_request_t request;
                    request.record = tovel::tables::btUnit.find(hasty);
                    request.cell = {8, 0};
                    request.no_actor = true;
                    quick = battle_->spawn_unit(request);
                    if (r.how == comes::spawned_made)
                        get_ai(static_cast<unit::npc_unit_t&>(*quick));
                }
                return -1;
            };
        } else {
            quick = place(make_enemy(hasty));
            if (r.how == comes::made_before)
                get_ai(*std::static_pointer_cast<unit::npc_unit_t>(quick));
            decide_with(-1);
        }
        if (r.how == comes::second_turn)
            turn();
        const act::order_list_t orders = turn();
        ASSERT_TRUE(quick);
        EXPECT_EQ(enemy_turn_steps(orders, *quick), r.steps);
        EXPECT_EQ(times_asked()[uint32_t(quick->serial)], r.how == comes::second_turn ? 2 : 1)
            << "asked once a turn: the hasty enemies' pass asks no unit that acted";
        run_player_step(*battle_);
        EXPECT_EQ(enemy_turn_steps(turn(), *quick), 2) << "the next round";
    }
}
