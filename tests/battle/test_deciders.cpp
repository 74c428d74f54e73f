// The deciders' stages from hand-made states: an enemy on the first pass does not move; a missing
// back-step skill leaves the unit as it was; perception starts a chase and the alert ends it;
// an unseen player leaves the enemy patrolling its room; a companion on the player's cell steps
// off it; a companion whose predecessor is the player answers no plan on the third pass.
#include "tests/battle/effect_test_support.h"

#include "battle/logic/controllers.h"
#include "battle/logic/decision_dispatch.h"
#include "battle/logic/room_shapes.h"
#include "battle/unit/enemy.h"
#include "battle/unit/player.h"
#include "battle/unit/valet.h"

using namespace effect_test;
using namespace tovel::battle::logic;
namespace act = tovel::battle::act;

namespace {

constexpr int32_t hero = 0x10000001;
constexpr int32_t pal = 0x10000002;
constexpr int32_t foe = 0x11000001;

class Deciders : public BattleEffectTest {
protected:
    void SetUp() override
    {
        BattleEffectTest::SetUp();
        write_table<info::unitinf_t>(L"btUnit", {unit_record(hero, 1), unit_record(pal, 1), unit_record(foe)});
        write_table<info::levelinf_t>(L"btLevel", level_table());
        begin();
        lay_floor({"################",
                   "#aaaaaa###bbbbb#",
                   "#aaaaaa....bbbb#",
                   "#aaaaaa###bbbbb#",
                   "################"});
        player = place(make_player(hero, 13, 2));
    }
    std::shared_ptr<tovel::battle::unit::enemy_unit_t> enemy_at(int32_t x, int32_t y)
    {
        auto e = place(make_enemy(foe, 1, 0x0100));
        e->move_to(x, y);
        e->dir = 2;
        return e;
    }
    int32_t run(tovel::battle::unit::unit_t& u, int32_t pass, bool may_move)
    {
        return decide(orders, context, u, 0, *player, pass, true, may_move, false);
    }

    act::order_list_t orders;
    std::shared_ptr<act::action_t> context;
    std::shared_ptr<tovel::battle::unit::player_unit_t> player;
};

} // namespace

TEST_F(Deciders, OnTheFirstPassNoEnemyMoves)
{
    auto e = enemy_at(3, 2);
    EXPECT_EQ(run(*e, 1, true), 0);
    EXPECT_EQ(e->x, 3);
    EXPECT_TRUE(orders.empty());
}

TEST_F(Deciders, AMissingBackStepSkillLeavesTheUnitAsItWas)
{
    auto e = enemy_at(12, 2);
    ai_t& ai = get_ai(*e);
    ai.back_step.refresh_pending = false;
    ai.back_step.data = std::make_unique<back_step_t::data_t>();
    ai.back_step.data->target = player;
    EXPECT_EQ(run(*e, 1, false), 0);
    EXPECT_EQ(e->dir, 2) << "the unit did not turn to the pursuer";
    EXPECT_TRUE(ai.back_step.data->target.expired()) << "the trigger was taken";
}

TEST_F(Deciders, APlayerInTheRoomStartsAChaseAndTheUnitClosesIn)
{
    auto e = enemy_at(11, 1);
    player->move_to(14, 2);
    EXPECT_EQ(run(*e, 2, true), -1);
    EXPECT_EQ(get_ai(*e).chase, 15) << "the step refreshes the chase: a perceived unit stands in the room";
    EXPECT_EQ(get_ai(*e).sighting, 2);
    EXPECT_EQ(e->x, 12);
}

TEST_F(Deciders, UnderTheAlertAnEnemyThatSeesNobodyStopsChasing)
{
    auto e = enemy_at(2, 2);
    get_ai(*e).chase = 5;
    battle_->battle_state.alert = tovel::battle::battle_state_t::alert_t{};
    run(*e, 2, true);
    EXPECT_EQ(get_ai(*e).chase, 0);
    EXPECT_EQ(get_ai(*e).sighting, 0);
}

TEST_F(Deciders, AnUnseenPlayerLeavesTheEnemyPatrollingItsRoom)
{
    auto e = enemy_at(2, 1);
    get_controller(*e).trail = {floor->index_of({2, 1}), floor->index_of({7, 2})};
    EXPECT_EQ(run(*e, 2, true), -1);
    const ai_t& ai = get_ai(*e);
    EXPECT_GE(std::abs(ai.wander), 9) << "a drawn count of 10 to 30, one step taken";
    EXPECT_LE(std::abs(ai.wander), 29);
    ASSERT_NE(ai.roam_goal, -1);
    EXPECT_EQ(room_of_cell(*floor, ai.roam_goal), 0) << "the goal lies in the unit's room";
    EXPECT_EQ(ai.roam_steps, 1);
}

TEST_F(Deciders, ARoomOneCellWideStillGivesAGoalInside)
{
    lay_floor({"#####",
               "#a..#",
               "#a###",
               "#a###",
               "#####"});
    EXPECT_EQ(room_rect_of(*floor, 0, 0).x0, 1);
    EXPECT_EQ(room_rect_of(*floor, 0, 0).x1, 2);
    forget_room_rects();
    auto e = enemy_at(1, 3);
    player->move_to(3, 1);
    get_controller(*e).trail = {floor->index_of({1, 3}), floor->index_of({2, 1})};
    run(*e, 2, true);
    const int32_t goal = get_ai(*e).roam_goal;
    ASSERT_NE(goal, -1);
    EXPECT_EQ(goal % 5, 1) << "both quarter points of a one-cell-wide room are its column";
}

TEST_F(Deciders, ACompanionOnThePlayersCellStepsOffIt)
{
    auto v = place(make_valet(pal, 13, 2));
    battle_->register_unit(v, 1);
    EXPECT_EQ(run(*v, 2, true), -1);
    EXPECT_FALSE(v->x == 13 && v->z == 2);
    EXPECT_LE(std::abs(v->x - 13), 1);
}

TEST_F(Deciders, OnTheThirdPassACompanionBehindThePlayerAnswersNoPlan)
{
    auto v = place(make_valet(pal, 11, 2));
    battle_->register_unit(v, 1);
    rules_state().unit_plans = 3;
    EXPECT_EQ(decide(orders, context, *v, 0, *player, 3, true, true, false), 0);
    EXPECT_EQ(v->x, 11);
    EXPECT_TRUE(orders.empty());
}
