// The defeat and reward callbacks of the three builders: which counts make a line, the companion
// turn, points without a player, and the darkness check.
#include "tests/battle/effect_test_support.h"

#include "battle/act/orders.h"
#include "battle/act/reward_callbacks.h"
#include "battle/act/suborders.h"

using namespace effect_test;
namespace act = tovel::battle::act;

namespace {

// Both ids get a record in btUnit, which SetUp writes before a test makes its units.
constexpr int32_t hero = 0x11000001;
constexpr int32_t foe = 0x11000002;

class RewardCallbacks : public EffectTest {
protected:
    void SetUp() override
    {
        EffectTest::SetUp();
        write_table<info::unitinf_t>(L"btUnit", {unit_record(hero), unit_record(foe)});
        write_table<info::levelinf_t>(L"btLevel", level_table());
        // The texts differ in shape so that a line shows which one it came from: 182 is the one
        // that begins with "me".
        write_texts(L"btText", {{2, {{20, {"<unit> <num>"}}, {182, {"me <num>"}}, {224, {"<unit> x<num>"}}}}});
    }
};

} // namespace

TEST_F(RewardCallbacks, ZeroCountsWriteNothingExceptInTheShortForm)
{
    auto player = make_player(hero);
    auto enemy = make_enemy(foe);
    act::action_t order;
    // This builder writes sub-orders into an action, the next one writes orders into a list; both
    // drop a zero count.
    act::reward_callbacks_t so = act::make_reward_suborder_callbacks(order, *enemy, false);
    so.named_count(*enemy, *player, 0);
    so.unit_count(*enemy, 0);
    EXPECT_TRUE(order.suborders.empty());
    so.unit_count(*enemy, 3);
    EXPECT_EQ(order.suborders.size(), 1u);

    act::order_list_t orders;
    act::reward_callbacks_t o = act::make_defeat_order_callbacks(orders, *enemy, nullptr);
    o.named_count(*enemy, *player, 0);
    // The middle number is the count: 0 suppresses the order although the last number is 5.
    o.companion_turn(1, 0, 5);
    o.points(12); // no battle, so no player: nothing
    EXPECT_TRUE(orders.empty());
    o.named_count(*enemy, *player, 2);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_NE(dynamic_cast<act::log_t*>(orders[0].get()), nullptr);

    act::action_t step;
    // The step form writes into the action's sub-orders too, but keeps zero counts: two calls with
    // 0 give two lines.
    act::reward_callbacks_t s = act::make_defeat_step_callbacks(step, *enemy);
    s.named_count(*enemy, *player, 0);
    s.named_count(*player, *enemy, 0);
    ASSERT_EQ(step.suborders.size(), 2u);
    // The player's own count takes text 182.
    auto* mine = dynamic_cast<act::show_log_t<0>*>(step.suborders[1].get());
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(std::wstring(mine->text.c_str()), L"me 0");
}

TEST_F(RewardCallbacks, CompanionTurnNeedsANonZeroCountAndCarriesTheReward)
{
    auto enemy = make_enemy(foe);
    act::action_t order;
    act::reward_callbacks_t so = act::make_reward_suborder_callbacks(order, *enemy, false);
    so.companion_turn(3, 0, 1);
    EXPECT_TRUE(order.suborders.empty());
    // A count of 2 lets the turn through, and the negative reward keeps its sign.
    so.companion_turn(0x0C000007, 2, -4);
    ASSERT_EQ(order.suborders.size(), 1u);
    // The race, a zero word, then both counts, as the order form's change_valet_turn_t has them.
    auto* turn = dynamic_cast<act::show_valet_turn_t*>(order.suborders[0].get());
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(turn->race, 0x0C000007);
    EXPECT_EQ(turn->word, 0);
    EXPECT_EQ(turn->a, 2);
    EXPECT_EQ(turn->b, -4);

    act::order_list_t orders;
    act::reward_callbacks_t o = act::make_defeat_order_callbacks(orders, *enemy, nullptr);
    o.companion_turn(0x0C000007, 2, -4);
    ASSERT_EQ(orders.size(), 1u);
    auto* change = dynamic_cast<act::change_valet_turn_t*>(orders[0].get());
    ASSERT_NE(change, nullptr);
    // The field names shift between the two forms: here a is the race and b the count, while in
    // the sub-order the race has a field of its own and a is the count. Code moved from one to the
    // other must not go by the names.
    EXPECT_EQ(change->a, 0x0C000007);
    EXPECT_EQ(change->b, 2);
    EXPECT_EQ(change->c, -4);
}
