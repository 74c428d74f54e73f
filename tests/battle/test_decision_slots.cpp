// The decision slots of enemies and companions and the concealment orders.
#include <gtest/gtest.h>

#include "battle/act/action.h"
#include "battle/act/orders.h"
#include "battle/act/suborders.h"
#include "battle/logic/condition_changes.h"
#include "battle/logic/controllers.h"
#include "battle/unit/decision_slots.h"
#include "battle/unit/enemy.h"
#include "battle/unit/player.h"
#include "tests/battle/rules_test_support.h"
#include "tests/battle/turn_test_support.h"

using namespace tovel::battle;
using rules_test::RulesTest;

namespace {

// Fixture for the decision tests: a floor of two rows of ten cells on top of what RulesTest
// prepares, and a helper that puts enemies with a pending turn on it. The tests count distances in
// these cells, so a change to the floor can change what they check.
class DecisionSlots : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        set_floor({"..........", ".........."});
    }
    // Gives each enemy a unit record of its own and adds the unit to the battle. The unit is built
    // from a pointer to that record, which is why the record sits in the fixture and not in a
    // local of this method.
    std::shared_ptr<unit::enemy_unit_t> enemy_at(int32_t x, int32_t y)
    {
        // at() throws once the records are used up instead of writing past them. The index has
        // already moved on when the id is formed below: slot 0 gets the id 0x11000101.
        tovel::info::unitinf_t& r = records.at(next_record++);
        r = data_test::unit_record(0x11000100 + int32_t(next_record), 2);
        r.size = 1;
        unit::unit_init_t init;
        init.owner = battle;
        init.serial = int32_t(take_serial(battle->serial_counter));
        init.data = &r;
        init.x = x;
        init.z = y;
        init.type = 0x0100;
        unit::enemy_init_t e;
        e.is_new = true;
        e.start_level = 1;
        auto u = std::make_shared<unit::enemy_unit_t>(init, e);
        // Without a pending turn decide_slot answers 0 even when forced, so the mark is set before
        // the unit joins the battle.
        u->ai_active = 1;
        battle->add_unit(u);
        return u;
    }
};

// Walks through the answers of decide_slot: 1 for a player noticed by distance, 2 for a forced or
// lagging unit too far away for that, 0 for no decision. The steps share both units and
// decision_count, so their order matters.
TEST_F(DecisionSlots, AnEnemyNoticesThePlayerWithinTheTuningDistance)
{
    auto player = add_player(0, 0);
    auto near_enemy = enemy_at(4, 0);
    auto far_enemy = enemy_at(5, 1);
    battle->decision_count = 2;
    EXPECT_EQ(unit::decide_slot(*near_enemy, false), 1) << "four cells: d - 1 = 3";
    EXPECT_EQ(logic::get_ai(*near_enemy).noticed_turn, 2);
    // Set by hand so that the gap is known. At count 2 the unit is one decision behind, which
    // isn't lagging; at count 3 it is two behind, and the same unforced call answers 2.
    logic::get_ai(*far_enemy).noticed_turn = 1;
    EXPECT_EQ(unit::decide_slot(*far_enemy, false), 0) << "five cells, not lagging";
    EXPECT_EQ(unit::decide_slot(*far_enemy, true), 2) << "forced";
    battle->decision_count = 3;
    EXPECT_EQ(unit::decide_slot(*far_enemy, false), 2) << "lagging";

    // Without a reason to look the unit waits.
    battle->decision_count = 1;
    // The count of 1 is now below the 2 stamped on the unit when it noticed the player. Nobody has
    // moved, yet the answer is 0 and the unit's serial goes into waiting_units.
    EXPECT_EQ(unit::decide_slot(*near_enemy, false), 0);
    EXPECT_EQ(battle->waiting_units.count(uint32_t(near_enemy->serial)), 1u);
    // decide_once makes the unit look without force, and deciding also takes it off the waiting
    // list.
    near_enemy->decide_once = 1;
    EXPECT_EQ(unit::decide_slot(*near_enemy, false), 1);
    EXPECT_EQ(battle->waiting_units.count(uint32_t(near_enemy->serial)), 0u);
    near_enemy->ai_active = 0;
    EXPECT_EQ(unit::decide_slot(*near_enemy, true), 0) << "no pending turn";
    (void)player;
}

// An enemy can be absent for two separate reasons, its hidden mark or a place off the grid, and
// the mark has to be cleared before the second can be checked alone.
TEST_F(DecisionSlots, ConcealedEnemiesAreNotOnTheField)
{
    auto e = enemy_at(2, 0);
    EXPECT_TRUE(e->is_present());
    logic::get_ai(*e).hidden = true;
    EXPECT_TRUE(e->hide_test());
    EXPECT_FALSE(e->is_present());
    logic::get_ai(*e).hidden = false;
    e->move_to(-1, 0);
    EXPECT_TRUE(e->is_present()) << "second flag bit 0 keeps an enemy off the grid on the field";
    e->type = 0x0200;
    EXPECT_FALSE(e->is_present()) << "off the grid without second flag bit 0";
}

// The hidden mark makes a repeated conceal a no-op, while the ai_state handle does the same for a
// repeated reveal. Both calls append to the caller's list, so its size shows whether anything was
// queued.
TEST_F(DecisionSlots, ConcealingTwiceWithTheSameValueQueuesOneHideOrder)
{
    auto e = enemy_at(2, 0);
    act::order_list_t orders;
    auto hidden_action = std::make_shared<act::action_t>();
    hidden_action->visibility[1] = 0;
    orders.push_back(hidden_action);
    unit::conceal_npc(*e, orders);
    // Concealing also rewrites actions already in the list: one with 0 in visibility[1] gets 1 in
    // both places.
    EXPECT_EQ(hidden_action->visibility[0], 1);
    EXPECT_EQ(hidden_action->visibility[1], 1);
    EXPECT_TRUE(logic::get_ai(*e).hidden);
    ASSERT_TRUE(e->ai_state);
    const size_t after_first = orders.size();
    unit::conceal_npc(*e, orders);
    EXPECT_EQ(orders.size(), after_first) << "the value did not change";
    size_t hides = 0;
    for (const auto& o : orders)
        hides += dynamic_cast<act::hide_t*>(o.get()) != nullptr;
    EXPECT_EQ(hides, 1u);

    unit::reveal_npc(*e, orders, true, nullptr);
    EXPECT_FALSE(e->ai_state) << "the handle is let go";
    ASSERT_GE(orders.size(), 2u);
    // The show comes directly before the waited discard, so the order of these last two entries is
    // part of the contract.
    EXPECT_NE(dynamic_cast<act::show_t*>(orders[orders.size() - 2].get()), nullptr);
    EXPECT_NE(dynamic_cast<act::waited_discard_t*>(orders.back().get()), nullptr);
    const size_t before = orders.size();
    unit::reveal_npc(*e, orders, true, nullptr);
    EXPECT_EQ(orders.size(), before) << "no handle, nothing to reveal";
}

// The rewrite reaches the subjects inside a queued action as well. visibility[1] decides: where it
// is 0 both values become 1, otherwise visibility[0] keeps what it had, here a 0.
TEST_F(DecisionSlots, ConcealingShowsTheHiddenUnitsOfItsActions)
{
    auto e = enemy_at(2, 0);
    act::order_list_t orders;
    auto action = std::make_shared<act::action_t>();
    action->visibility[1] = 0;
    // One unit's part hidden with the action, one shown already.
    auto hidden = std::make_shared<act::subject_t>();
    hidden->visibility[1] = 0;
    auto shown = std::make_shared<act::subject_t>();
    shown->visibility[0] = 0;
    action->subjects[7] = hidden;
    action->subjects[8] = shown;
    orders.push_back(action);
    unit::conceal_npc(*e, orders);
    EXPECT_EQ(hidden->visibility[0], 1);
    EXPECT_EQ(hidden->visibility[1], 1);
    EXPECT_EQ(shown->visibility[0], 0) << "a part shown already stays as it was";
    EXPECT_EQ(shown->visibility[1], 1);
}

TEST_F(DecisionSlots, InsideAnActionTheHideAndTheShowAreItsSubOrders)
{
    auto e = enemy_at(2, 0);
    act::action_t action;
    action.visibility[1] = 0;
    unit::conceal_npc_so(*e, action);
    unit::conceal_npc_so(*e, action);
    EXPECT_EQ(action.visibility[0], 1);
    EXPECT_TRUE(logic::get_ai(*e).hidden);
    ASSERT_EQ(action.suborders.size(), 1u) << "one hide while the value stays";
    auto* hide = dynamic_cast<act::hides_so<7>*>(action.suborders[0].get());
    ASSERT_NE(hide, nullptr);
    ASSERT_EQ(hide->entries.size(), 1u);
    EXPECT_EQ(std::get<0>(hide->entries[0]), uint32_t(e->serial));
    // A weak pointer, so that the test can watch the concealment handle without keeping it alive
    // itself. The hide's entry is locked in the same way and doesn't own the handle either.
    const std::weak_ptr<void> handle = e->ai_state;
    EXPECT_EQ(std::get<2>(hide->entries[0]).lock(), handle.lock());

    unit::reveal_npc_so(*e, action, true);
    EXPECT_FALSE(e->ai_state);
    ASSERT_EQ(action.suborders.size(), 3u);
    auto* show = dynamic_cast<act::shows_so<3>*>(action.suborders[1].get());
    ASSERT_NE(show, nullptr);
    ASSERT_EQ(show->entries.size(), 1u);
    EXPECT_EQ(show->entries[0].first, uint32_t(e->serial));
    // Revealing empties ai_state on the unit, and this discard then carries the handle on.
    // Clearing the sub-orders destroys the last owner, which is when the weak pointer expires.
    auto* keep = dynamic_cast<act::discard_object_t<3>*>(action.suborders[2].get());
    ASSERT_NE(keep, nullptr);
    EXPECT_FALSE(handle.expired()) << "held until the show has played";
    action.suborders.clear();
    EXPECT_TRUE(handle.expired());
    unit::reveal_npc_so(*e, action, true);
    EXPECT_TRUE(action.suborders.empty()) << "no handle, nothing to show";
}

// Runs the same fall through both forms, sub-orders of an action and a plain order list. Either
// way the unit loses its pending turn and its handle, and a show is produced.
TEST_F(DecisionSlots, AFallenConcealedUnitShowsAgainAndHasNoTurnLeft)
{
    for (const bool in_action : {false, true}) {
        SCOPED_TRACE(in_action ? "in an action" : "in the turn");
        auto e = enemy_at(2, 0);
        act::order_list_t orders;
        unit::conceal_npc(*e, orders);
        ASSERT_TRUE(e->ai_state);
        // Kept apart from the list that holds the hide, so the first entry here is the first order
        // the fall itself produced.
        act::order_list_t after;
        act::action_t action;
        if (in_action)
            logic::apply_to_unit_and_partner(action, *e);
        else
            logic::collect_unit_and_partner_then_step(after, *e, nullptr);
        EXPECT_EQ(e->ai_active, 0);
        EXPECT_FALSE(e->ai_state);
        if (in_action) {
            bool shown = false;
            for (const auto& so : action.suborders)
                shown |= dynamic_cast<act::shows_so<3>*>(so.get()) != nullptr;
            EXPECT_TRUE(shown);
        } else {
            ASSERT_FALSE(after.empty());
            EXPECT_NE(dynamic_cast<act::show_t*>(after.front().get()), nullptr);
        }
    }
}

} // namespace

// Follows a unit from asking while the battle is busy, through waiting_units, to the hide order it
// gets once the battle is idle. run_queued_decisions asks the waiting units again; one that still
// can't act is put back.
TEST_F(DecisionSlots, AUnitThatAskedWhileTheBattleWasBusyConcealsOnceItWaitsForACommand)
{
    auto player = add_player(0, 0);
    auto near_enemy = enemy_at(3, 0);
    auto gone = enemy_at(2, 1);
    bool idle = false;
    // Captured by reference, so setting idle later changes what the battle is told without a new
    // callback.
    battle->idle_check = [&idle] { return idle; };
    act::order_list_t during_turn;
    EXPECT_EQ(unit::run_decision(*near_enemy, nullptr, 0, &during_turn), 0) << "busy: it only waits";
    EXPECT_EQ(unit::run_decision(*gone, nullptr, 0, &during_turn), 0);
    EXPECT_TRUE(during_turn.empty());
    EXPECT_EQ(battle->waiting_units.size(), 2u);
    // Removed while its serial still waits, so the next run meets a serial that has no unit in the
    // battle.
    battle->remove_unit(uint32_t(gone->serial));

    // Still busy: asked again, the unit goes back to waiting.
    EXPECT_TRUE(unit::run_queued_decisions(*battle).empty());
    EXPECT_EQ(battle->waiting_units.count(uint32_t(near_enemy->serial)), 1u);
    EXPECT_EQ(battle->waiting_units.count(uint32_t(gone->serial)), 0u) << "a unit no longer in the battle is dropped";

    idle = true;
    const act::order_list_t orders = unit::run_queued_decisions(*battle);
    EXPECT_TRUE(battle->waiting_units.empty());
    ASSERT_EQ(orders.size(), 1u);
    const auto* hide = dynamic_cast<const act::hide_t*>(orders[0].get());
    ASSERT_NE(hide, nullptr);
    EXPECT_EQ(hide->unit, uint32_t(near_enemy->serial));
    EXPECT_TRUE(near_enemy->hide_test()) << "concealed";
    EXPECT_TRUE(unit::run_queued_decisions(*battle).empty()) << "nobody waits any more";
    (void)player;
}

namespace {

constexpr int32_t ghost = 0x10000090;

// Fixture for a companion with passives. The tables are written before begin(), so that the battle
// starts with these rows.
class ValetConcealment : public turn_test::TurnTest {
protected:
    void SetUp() override
    {
        TurnTest::SetUp();
        write_units({unit_record(ghost)});
        // Two kind-91 records: the companion decides by itself and conceals by the stronger.
        write_table<tovel::info::passiveinf_t>(L"btPassive", {passive(ghost, 91, 0, 0, 0.25f, 0.0f),
                                                              passive(ghost, 91, 0, 0, 0.5f, 0.0f)});
        begin();
    }
};

} // namespace

// The weight is the larger of the two values, 0.5, and not their sum of 0.75. A companion without
// a pending turn weighs 0 whatever its passives say.
TEST_F(ValetConcealment, ACompanionConcealsByItsStrongestOwnMindWhileItHasATurn)
{
    auto valet = place(make_valet(ghost));
    ASSERT_EQ(valet->ai_active, 1);
    EXPECT_DOUBLE_EQ(valet->decision_weight(), 0.5);
    valet->ai_active = 0;
    EXPECT_DOUBLE_EQ(valet->decision_weight(), 0.0) << "no pending turn";
}
