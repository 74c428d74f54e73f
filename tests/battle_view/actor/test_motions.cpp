// The motion nodes at a fixed step: runs and flights with their carry-over, launches, tosses,
// falls, steps out and back, hops with dust, go-and-back, waits and height scaling.
#include <cmath>

#include "actor_test_support.h"

#include "battle_view/actor/motions.h"
#include "puppet/puppet.h"

using namespace actor_test;

namespace {

// Sixty-fourths of a second are exact in binary.
constexpr double tick = 1.0 / 64;

} // namespace

// A run takes its time per cell, so columns 2 to 5 at 0.5 s give 1.5 s. The booster must be absent
// until 1.4 s have passed and exist right after.
TEST_F(ActorTest, RunTakesItsTimePerCellAndBoosts)
{
    auto a = add(10, 2, 2, 2);
    auto node = std::dynamic_pointer_cast<horizontal_move_t>(run(facade_->run(10, 5, 2, 0.5)));
    ASSERT_TRUE(node);
    EXPECT_DOUBLE_EQ(node->duration, 1.5);
    EXPECT_DOUBLE_EQ(node->boost_time, 1.4);
    EXPECT_FALSE(core_->booster());
    // 1.4 s is 89.6 ticks, so 88 steps stop at 1.375 s. The two steps below reach 1.40625 s, the
    // first tick past the boost time.
    steps(int(1.4 / tick) - 1, tick);
    EXPECT_FALSE(core_->booster());
    step(tick);
    step(tick);
    ASSERT_TRUE(core_->booster());
    EXPECT_NEAR(core_->booster()->remaining(), 0.3 - (1.4 + tick - 1.4) + 0.0, 0.05);
    // A hundred ticks in all make 1.5625 s, past the run's 1.5 s. Columns are 5 wide with column 5
    // at x = 0, which puts the starting column 2 at -15.
    steps(10, tick);
    EXPECT_TRUE(node->is_finished());
    EXPECT_FLOAT_EQ(a->field_position.x, 0.0f);
}

TEST_F(ActorTest, RunPlaysItsPassiveAndLetsItGoLater)
{
    auto a = add(10, 2, 2, 2);
    auto node = std::dynamic_pointer_cast<run_t>(run(facade_->run(10, 3, 2, 0.25)));
    ASSERT_TRUE(node->passive);
    EXPECT_EQ(puppet_test::text(node->passive->name), "RUN");
    EXPECT_EQ(node->passive->layer, 111);
    // Watched weakly so that the test does not keep it alive. The test still holds the node
    // itself, so the expiry below shows that the run drops its passive while the run object lives
    // on.
    std::weak_ptr<tovel::puppet::passive_t> passive = node->passive;
    // One cell takes 0.25 s. 20 ticks are 0.3125 s, between the end of the run and the release at
    // 0.35 s, and 28 ticks are 0.4375 s, past both.
    steps(20, tick);
    EXPECT_TRUE(node->is_finished());
    EXPECT_FALSE(passive.expired()); // kept 0.1 s longer
    steps(8, tick);
    EXPECT_TRUE(passive.expired());
}

TEST_F(ActorTest, ZeroTimeMovesCarryTheirStepIntoTheNext)
{
    auto a = add(10, 2, 2, 2);
    // A move without duration uses up none of the step that ends it, so the whole 0.02 s is left
    // over in carry_time.
    auto fly = run(facade_->fly(10, 4, 2, 0.0));
    step(0.02);
    EXPECT_TRUE(fly->is_finished());
    EXPECT_FLOAT_EQ(a->field_position.x, -5.0f);
    EXPECT_DOUBLE_EQ(a->carry_time, 0.02);
    // The next move starts by advancing the carried time at once.
    auto next = std::dynamic_pointer_cast<horizontal_move_t>(run(facade_->fly(10, 6, 2, 1.0)));
    // No step lies between the start and this check: starting the move consumes the carried time
    // and zeroes it, so that it is not spent twice.
    EXPECT_DOUBLE_EQ(next->elapsed, 0.02);
    EXPECT_DOUBLE_EQ(a->carry_time, 0.0);
    EXPECT_GT(a->field_position.x, -5.0f);
    // 70 ticks, about 1.09 s, finish the one-second flight first, so the flight and the run never
    // drive the actor together.
    steps(70, tick);
    auto zero_run = run(facade_->run(10, 7, 2, 0.0));
    step(0.02);
    EXPECT_TRUE(zero_run->is_finished());
    EXPECT_FLOAT_EQ(a->field_position.x, 10.0f);
}

TEST_F(ActorTest, CarryOverIsCappedAtOneThirtieth)
{
    auto a = add(10, 2, 2, 2);
    // Without the cap the one-second flight would start half done; the excess over 1/30 s is
    // thrown away.
    a->carry_time = 0.5;
    auto next = std::dynamic_pointer_cast<horizontal_move_t>(run(facade_->fly(10, 6, 2, 1.0)));
    EXPECT_DOUBLE_EQ(next->elapsed, 1.0 / 30.0);
}

TEST_F(ActorTest, MovingActorHoldsAToken)
{
    auto a = add(10, 2, 2, 2);
    // Unlike a run, a flight is given its total time. Two columns in 0.25 s are done after 17
    // ticks (0.2656 s); a time per cell would need 32.
    auto fly = run(facade_->fly(10, 4, 2, 0.25));
    EXPECT_TRUE(actor_is_moving(*a));
    steps(17, tick);
    EXPECT_TRUE(fly->is_finished());
    EXPECT_FALSE(actor_is_moving(*a));
    EXPECT_EQ(a->marker.cell[0], 4);
}

// A move that ends within its puppet's step and that nothing else holds leaves the puppet's list in
// that step; a move that something still holds keeps its entry until it is let go.
TEST_F(ActorTest, AMoveLeavesItsPuppetsListInTheStepItEnds)
{
    auto a = add(10, 2, 2, 2);
    // The shared pointer returned by run() is dropped at once, so the test does not hold this
    // move. The longer one is kept by a strong reference, and the two differ in when their entries
    // go.
    std::weak_ptr<tovel::driver::node_t> shorter = run(facade_->fly(10, 4, 2, 2 * tick));
    auto longer = run(facade_->fly(10, 4, 3, 4 * tick));
    // This refers to the live list, so the sizes read below follow each step.
    const auto& nodes = a->puppet()->get()->body->attached_nodes->nodes;
    ASSERT_EQ(nodes.size(), 2u);
    step(tick);
    EXPECT_EQ(nodes.size(), 2u);
    step(tick);
    EXPECT_TRUE(shorter.expired());
    EXPECT_EQ(nodes.size(), 1u) << "the ended move's entry goes in the step it ends";
    steps(3, tick);
    EXPECT_TRUE(longer->is_finished());
    EXPECT_EQ(nodes.size(), 1u) << "a finished move still held keeps its entry";
    // The entry is looked for after another step, since a held move's entry is cleared by stepping
    // and not by the finish itself.
    longer.reset();
    step(tick);
    EXPECT_TRUE(nodes.empty());
}

// Two moves on one actor keep it moving until the later one ends, and a move let go before its
// end (its sequence dropped) no longer counts.
TEST_F(ActorTest, AnActorMovesWhileAnyOfItsMovesLives)
{
    auto a = add(10, 2, 2, 2);
    auto shorter = run(facade_->fly(10, 4, 2, 0.25));
    auto longer = run(facade_->fly(10, 4, 3, 0.5));
    EXPECT_TRUE(actor_is_moving(*a));
    // 17 ticks (0.2656 s) end the 0.25 s flight, and 34 ticks (0.53 s) end the 0.5 s one.
    steps(17, tick);
    EXPECT_TRUE(shorter->is_finished());
    EXPECT_FALSE(longer->is_finished());
    EXPECT_TRUE(actor_is_moving(*a));
    steps(17, tick);
    EXPECT_TRUE(longer->is_finished());
    EXPECT_FALSE(actor_is_moving(*a));

    auto dropped = run(facade_->fly(10, 2, 2, 1.0));
    step(tick);
    EXPECT_TRUE(actor_is_moving(*a));
    std::weak_ptr<tovel::driver::node_t> gone = dropped;
    // The test and the driver's node list both hold the move, so both must let go before it is
    // destroyed. The actor stops counting as moving at that moment, with no step needed.
    dropped.reset();
    view_->drivers[0]->implementation()->nodes.drop_all();
    ASSERT_TRUE(gone.expired());
    EXPECT_FALSE(actor_is_moving(*a));
    step(tick);
    EXPECT_FALSE(actor_is_moving(*a));
}

TEST_F(ActorTest, LaunchEndsByItsSpeed)
{
    auto a = add(10, 2);
    // The duration is kept in unscaled time, about 0.155 s; at speed 2 it lasts 0.0775 s, which
    // five ticks (0.078125 s) just cover.
    auto fast = std::dynamic_pointer_cast<launch_t>(run(make_launch_command(view_.get(), 10, 2.0)));
    ASSERT_TRUE(fast);
    EXPECT_NEAR(fast->duration / 2.0, 0.0775, 1e-4);
    steps(5, tick);
    EXPECT_TRUE(fast->is_finished());
    EXPECT_FLOAT_EQ(a->field_position.y, 60.0f);
    // A speed of zero is raised to DBL_EPSILON, so the time scale stays above zero and the launch
    // advances by next to nothing in ten ticks.
    auto slow = std::dynamic_pointer_cast<launch_t>(run(make_launch_command(view_.get(), 10, 0.0)));
    EXPECT_DOUBLE_EQ(slow->time_scale, DBL_EPSILON);
    steps(10, tick);
    EXPECT_FALSE(slow->is_finished());
}

TEST_F(ActorTest, TossFollowsItsArc)
{
    auto a = add(10, 2);
    // An arc of 1.0 is the whole way up and down: the top of 8 at 0.5 s, the ground again at 1 s.
    auto full = std::dynamic_pointer_cast<toss_t>(run(facade_->toss(10, 8.0f, 1.0, 1.0)));
    steps(32, tick);
    EXPECT_NEAR(a->field_position.y, 8.0f, 1e-4);
    steps(32, tick);
    EXPECT_TRUE(full->is_finished());
    EXPECT_NEAR(a->field_position.y, 0.0f, 1e-4);
    // An arc of 0.5 spreads the rise alone over the same second, so the toss ends at its top.
    auto half = std::dynamic_pointer_cast<toss_t>(run(facade_->toss(10, 8.0f, 0.5, 1.0)));
    steps(64, tick);
    EXPECT_TRUE(half->is_finished());
    EXPECT_NEAR(a->field_position.y, 8.0f, 1e-4);
    // A toss toward no cell (its length is no number) ends at its first step and leaves the height.
    auto lost = std::dynamic_pointer_cast<toss_t>(run(facade_->toss(10, 8.0f, 1.0, std::nan(""))));
    steps(1, tick);
    EXPECT_TRUE(lost->is_finished());
    EXPECT_FALSE(std::isnan(a->field_position.y));
}

TEST_F(ActorTest, DropLandsOnceAndStopsBelowTheFloor)
{
    auto a = add(10, 2);
    a->set_position({a->field_position.x, 5.0f, a->field_position.z});
    auto drop = std::dynamic_pointer_cast<drop_t>(run(make_drop_command(view_.get(), 10, 1.0)));
    auto* p = a->puppet()->get();
    int landings = 0;
    // Keeping the last landing object alive stops its address from being reused, so a second
    // landing could not pass for the first and go uncounted.
    std::shared_ptr<int> seen;
    // The limit of 600 ticks (9.375 s) keeps the test from hanging if the drop does not end.
    for (int i = 0; i < 600 && !drop->is_finished(); ++i) {
        step(tick);
        if (drop->landing && drop->landing != seen) {
            seen = drop->landing;
            ++landings;
            EXPECT_LE(a->field_position.y, 0.0f);
            EXPECT_TRUE(std::isnan(p->place_c));
        }
    }
    EXPECT_TRUE(drop->is_finished());
    EXPECT_EQ(landings, 1);
    // The drop goes on through the ground after landing and ends at -52.5, with its landing object
    // already released.
    EXPECT_FLOAT_EQ(a->field_position.y, -52.5f);
    EXPECT_FALSE(drop->landing);
}

TEST_F(ActorTest, SubsideStopsOnTheGround)
{
    auto a = add(10, 2);
    a->set_position({a->field_position.x, 3.0f, a->field_position.z});
    auto node = run(make_subside_command(view_.get(), 10, 1.0));
    // 300 ticks are about 4.7 s. The end height is exactly 0, so the last step must not overshoot
    // the ground.
    steps(300, tick);
    EXPECT_TRUE(node->is_finished());
    EXPECT_FLOAT_EQ(a->field_position.y, 0.0f);
}

TEST_F(ActorTest, AFallFromAHeightOrAtASpeedThatIsNoNumberLandsAtOnce)
{
    const float nan = std::nanf("");
    struct case_t {
        const char* what;
        float height;
        double scale;
        bool drop;
        float floor;
    };
    // Incremented before use, so the cases get units 11 to 14, each with a fresh actor and no move
    // left from the case before.
    UNIT_ID unit = 10;
    // The end heights are those of ordinary falls. Comparisons such as y <= 0 are false for NaN,
    // so a fall that relied on one alone would not end.
    for (const case_t& c : {case_t{"subside from no height", nan, 1.0, false, 0.0f},
                            case_t{"subside at no speed", 3.0f, double(nan), false, 0.0f},
                            case_t{"drop from no height", nan, 1.0, true, -52.5f},
                            case_t{"drop at no speed", 5.0f, double(nan), true, -52.5f}}) {
        ++unit;
        auto a = add(unit, 2);
        a->set_position({a->field_position.x, c.height, a->field_position.z});
        auto node = run(c.drop ? make_drop_command(view_.get(), unit, c.scale)
                               : make_subside_command(view_.get(), unit, c.scale));
        steps(3, tick);
        EXPECT_TRUE(node->is_finished()) << c.what;
        EXPECT_FLOAT_EQ(a->field_position.y, c.floor) << c.what;
    }
}

TEST_F(ActorTest, StepWithoutStayGoesBackAtOnce)
{
    auto a = add(10, 2, 2, 2);
    step_args_t args;
    args.origin[0] = 2;
    args.origin[1] = 2;
    args.facing = 2;
    args.distance = 1.0f;
    // With no stay the outward leg is skipped despite its go_time of 0.1, and the first tick
    // already counts toward the way back.
    args.stay = 0.0;
    args.go_time = 0.1;
    args.back_time = 0.25;
    auto node = std::dynamic_pointer_cast<step_t>(run(facade_->step(10, args, nullptr)));
    step(tick);
    EXPECT_DOUBLE_EQ(node->go_elapsed, 0.0);
    EXPECT_GT(node->back_elapsed, 0.0);
    steps(20, tick);
    EXPECT_TRUE(node->is_finished());
    EXPECT_FLOAT_EQ(a->field_position.x, -15.0f);
}

TEST_F(ActorTest, StepOutHoldsThenReturnsAndFaces)
{
    auto a = add(10, 2, 2, 2);
    step_args_t args;
    args.origin[0] = 2;
    args.origin[1] = 2;
    args.facing = 2;
    args.distance = 1.0f;
    // The stay is counted from the start of the step and includes the way out: out by 0.25 s, held
    // until 0.5 s, back by 0.75 s. The 54 ticks below make 0.84 s, too short if the stay came on
    // top of go_time.
    args.stay = 0.5;
    args.go_time = 0.25;
    args.back_time = 0.25;
    // Directions are eighths of a turn, so the final direction 4 becomes an angle of pi.
    args.back = return_point_t{2.0f, 2.0f, 4};
    auto node = std::dynamic_pointer_cast<step_t>(run(facade_->step(10, args, nullptr)));
    steps(24, tick);
    EXPECT_NEAR(a->field_position.x, -10.0f, 1e-4); // held at the target
    steps(30, tick);
    EXPECT_TRUE(node->is_finished());
    EXPECT_FLOAT_EQ(a->field_position.x, -15.0f);
    EXPECT_NEAR(a->facing, 3.1415927f, 1e-5);
}

TEST_F(ActorTest, StepBackFacesWhereItCameFrom)
{
    auto a = add(10, 2, 2, 2);
    auto node = run(facade_->step_back(10, 1.0f, 2.0f, 2, 1.0f, 0.25));
    step(tick);
    // Moving to -x while facing +x.
    EXPECT_NEAR(a->facing, 1.5707964f, 1e-5);
    EXPECT_GT(a->field_position.y, 0.0f);
    steps(20, tick);
    EXPECT_TRUE(node->is_finished());
    EXPECT_FLOAT_EQ(a->field_position.x, -20.0f);
    EXPECT_FLOAT_EQ(a->field_position.y, 0.0f);
}

TEST_F(ActorTest, Move2DustTrailOrPuffs)
{
    auto a = add(10, 2, 2, 2);
    auto trail = run(facade_->move2(10, 6, 2, -1, 0.5, true, 0.0f));
    steps(40, tick);
    EXPECT_TRUE(trail->is_finished());
    const auto trail_puffs = log_.bursts.size();
    EXPECT_GE(trail_puffs, 10u);
    log_.bursts.clear();
    // With a height the move hops and puffs just twice, at take-off in the first tick and on
    // landing, where a height of 0 leaves a trail. Direction 6 is 6/8 of a turn.
    auto hop = run(facade_->move2(10, 2, 2, 6, 0.5, true, 2.0f));
    step(tick);
    EXPECT_EQ(log_.bursts.size(), 1u);
    steps(40, tick);
    EXPECT_TRUE(hop->is_finished());
    EXPECT_EQ(log_.bursts.size(), 2u);
    EXPECT_FLOAT_EQ(log_.bursts[1][3], 6.0f);
    EXPECT_NEAR(a->facing, 6.2831855f * 0.75f, 1e-4);
}

TEST_F(ActorTest, ReciproGoesHoldsAndComesBack)
{
    auto a = add(10, 2, 2, 2);
    auto node = std::dynamic_pointer_cast<recipro_t>(run(facade_->recipro(10, 2, 2, 4.0f, 2.0f, 0.25, 0.25, 0.25)));
    // 0.3125 s falls into the hold between 0.25 and 0.5 s, with the actor on column 4; 50 ticks
    // (0.78 s) outlast all three legs.
    steps(20, tick);
    EXPECT_EQ(node->phase, 2);
    EXPECT_FLOAT_EQ(a->field_position.x, -5.0f);
    steps(30, tick);
    EXPECT_TRUE(node->is_finished());
    EXPECT_FLOAT_EQ(a->field_position.x, -15.0f);
}

TEST_F(ActorTest, UnitWaitEndsWithItsOwnerEvenWhilePaused)
{
    add(10, 2);
    auto owner = std::make_shared<int>(0);
    auto node = run(facade_->unit_wait(10, owner));
    step(tick, false);
    EXPECT_FALSE(node->is_finished());
    // This was the test's one reference. The wait has to notice the loss in a paused step too, or
    // whatever follows it would stay blocked.
    owner.reset();
    step(tick, false);
    EXPECT_TRUE(node->is_finished());
}

TEST_F(ActorTest, HiscaleFollowsHeightAndResets)
{
    auto a = add(10, 2);
    auto owner = std::make_shared<int>(0);
    auto node = run(make_hiscale_command(view_.get(), 10, owner, 16.0f, 3.0f));
    a->set_position({a->field_position.x, 4.0f, a->field_position.z});
    step(tick);
    EXPECT_FLOAT_EQ(a->scale_base, 2.0f);
    // The actor is still at height 4, so the scale of 1 comes from the reset and not from its
    // position.
    owner.reset();
    step(tick);
    EXPECT_TRUE(node->is_finished());
    EXPECT_FLOAT_EQ(a->scale_base, 1.0f);
    // This owner stays alive, so the scale of 1 below cannot come from a reset; it follows from
    // the last argument being 1.
    auto keep = std::make_shared<int>(0);
    auto same = run(make_hiscale_command(view_.get(), 10, keep, 16.0f, 1.0f));
    step(tick);
    EXPECT_FLOAT_EQ(a->scale_base, 1.0f);
}

TEST_F(ActorTest, SequenceWhoseActorIsRemovedMidwayFinishes)
{
    auto a = add(10, 2, 2, 2);
    auto fly = facade_->fly(10, 8, 2, 1.0);
    // push() returns the node it was given, so the callback hangs behind the toss and the chain is
    // flight, toss, callback.
    auto after = fly->push(facade_->toss(10, 2.0f, 1.0, 0.5));
    int ran = 0;
    after->push(std::make_shared<callback_t>(view_.get(), [&] { ++ran; }));
    run(fly);
    steps(10, tick);
    view_->erase_actor(10);
    // The test's own reference has to go as well, or the actor would outlive its removal from the
    // view.
    a.reset();
    // The flight had done 10 of its 64 ticks. Without its actor the rest of the chain runs out
    // within three ticks, and the callback still runs exactly once.
    steps(3, tick);
    EXPECT_TRUE(fly->is_finished());
    EXPECT_TRUE(after->is_finished());
    EXPECT_EQ(ran, 1);
}
