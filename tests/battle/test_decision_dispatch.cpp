// The decision dispatch: the order serial of every decision, the routing by kind of unit and the
// expiry of an enemy's step-behaviour triggers after a decision.
#include "tests/battle/effect_test_support.h"

#include "battle/logic/controllers.h"
#include "battle/logic/decision_dispatch.h"
#include "battle/unit/enemy.h"
#include "battle/unit/player.h"

using namespace effect_test;
using namespace tovel::battle::logic;
namespace act = tovel::battle::act;

namespace {

constexpr int32_t hero = 0x10000001;
constexpr int32_t foe = 0x11000001;

// Each test drives one enemy or the player through run(). The order list is never cleared between
// calls, so a check that it is empty or filled only speaks for a single decision when made after
// the first one.
class DecisionDispatch : public BattleEffectTest {
protected:
    void SetUp() override
    {
        BattleEffectTest::SetUp();
        write_table<info::unitinf_t>(L"btUnit", {unit_record(hero, 1), unit_record(foe)});
        write_table<info::levelinf_t>(L"btLevel", level_table());
        begin();
        // The player stands in another room, out of the enemy's sight: the enemy patrols.
        lay_floor({"##############",
                   "#aaaaaa#bbbbb#",
                   "#aaaaaa#bbbbb#",
                   "#aaaaaa#bbbbb#",
                   "##############"});
        enemy = place(make_enemy(foe, 1, 0x0100));
        enemy->move_to(3, 2);
        player = place(make_player(hero, 10, 2));
    }
    // The skill stage is open in every call; tests vary only the pass and whether the unit may
    // move. A result of 0 means nothing was decided, -1 that the unit took a step.
    int32_t run(tovel::battle::unit::unit_t& u, int32_t pass, bool may_move)
    {
        return decide(orders, context, u, 0, *player, pass, true, may_move, false);
    }
    // Gives the side step a trigger (the player), pending or not; the behaviours keep their data.
    void trigger_side_step(bool pending)
    {
        ai_t& ai = get_ai(*enemy);
        ai.side_step.refresh_pending = false;
        ai.back_step.refresh_pending = false;
        bs_step_t& b = ai.side_step;
        b.data = std::make_unique<side_step_t::data_t>();
        // The target is a weak reference. The fixture's own player pointer keeps the unit alive,
        // so an expired target later means the decision dropped it, not that the player has gone.
        b.data->target = player;
        b.data->pending = pending;
    }

    act::order_list_t orders;
    std::shared_ptr<act::action_t> context;
    std::shared_ptr<tovel::battle::unit::enemy_unit_t> enemy;
    std::shared_ptr<tovel::battle::unit::player_unit_t> player;
};

} // namespace

TEST_F(DecisionDispatch, AUnitThatIsNeitherEnemyNorCompanionDecidesNothingButTakesASerial)
{
    const uint64_t before = order_serial();
    // Pass 2 with movement allowed is the call that makes the enemy step, so the 0 here comes from
    // the kind of unit and not from a closed stage.
    EXPECT_EQ(run(*player, 2, true), 0);
    EXPECT_EQ(order_serial(), before + 1);
    EXPECT_TRUE(orders.empty());
}

TEST_F(DecisionDispatch, TheSerialCarriesFromTheLowWordIntoTheHighWord)
{
    // One decision adds 1: 0xFFFFFFFF becomes 0x100000000, where a counter of 32 bits would wrap
    // to 0.
    rules_state().order_serial = 0xFFFFFFFFu;
    run(*player, 1, false);
    EXPECT_EQ(order_serial(), 0x100000000u);
}

TEST_F(DecisionDispatch, AnEnemyThatDecidesNothingKeepsItsTriggers)
{
    trigger_side_step(true);
    // On pass 1 without movement the enemy has nothing to do, and a result of 0 must leave both
    // the pending mark and the target untouched.
    EXPECT_EQ(run(*enemy, 1, false), 0);
    const bs_step_t& b = get_ai(*enemy).side_step;
    EXPECT_TRUE(b.data->pending);
    EXPECT_FALSE(b.data->target.expired());
}

TEST_F(DecisionDispatch, AStepExpiresAPendingTriggerFirstAndDropsItOnTheNextDecision)
{
    trigger_side_step(true);
    EXPECT_EQ(run(*enemy, 2, true), -1);
    // A reference, not a copy: the last check reads the state the second decision leaves.
    const bs_step_t& b = get_ai(*enemy).side_step;
    EXPECT_FALSE(b.data->pending);
    EXPECT_FALSE(b.data->target.expired()) << "a pending trigger stays for one more decision";
    EXPECT_FALSE(orders.empty());
    EXPECT_EQ(run(*enemy, 2, true), -1);
    EXPECT_TRUE(b.data->target.expired());
}
