// The command nodes as a sequence plays them: moment commands act when reached, sustained ones
// start with their actor, commands for absent units are harmless, the predicates, and the placing,
// scaling, direction, motion, face and field commands.
#include "actor_test_support.h"

#include "battle_view/actor/effects.h"
#include "battle_view/hud/waits.h"
#include "puppet/puppet.h"

using namespace actor_test;

namespace {

// Counts the starts and ends of a sustained command and remembers the actor passed to its end,
// which may be null.
class probe_t : public sustained_actor_command_t {
public:
    using sustained_actor_command_t::sustained_actor_command_t;
    void on_start(actor_t&) override { ++starts; }
    void on_end(actor_t* a) override
    {
        ++ends;
        ended_with = a;
    }
    int starts = 0, ends = 0;
    // A non-null start value that is never dereferenced. It tells an end that was given no actor
    // (null) from an end that never came.
    actor_t* ended_with = reinterpret_cast<actor_t*>(1);
};

} // namespace

TEST_F(ActorTest, MomentCommandsRunInTheFrameTheSequenceReachesThem)
{
    auto a = add(10, 2);
    std::vector<int> order;
    auto first = std::make_shared<callback_t>(view_.get(), [&] { order.push_back(1); });
    // The second command is chained behind the first, so a single run must play both, in order:
    // the first finishes at once and the sequence goes straight on to its follower.
    first->push(std::make_shared<actor_callback_t>(view_.get(), 10, [&](actor_t&) { order.push_back(2); }));
    EXPECT_TRUE(order.empty()); // nothing runs before the sequence reaches it
    run(first);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(ActorTest, CommandsForAbsentUnitsAreHarmless)
{
    int acted = 0;
    // Unit 99 was never added. The command finishes without calling its function, so the function
    // can take the actor by reference.
    auto moment = run(std::make_shared<actor_callback_t>(view_.get(), 99, [&](actor_t&) { ++acted; }));
    EXPECT_TRUE(moment->is_finished());
    EXPECT_EQ(acted, 0);
    // A sustained command for an absent unit skips on_start but still gets on_end, with a null
    // actor. An override of on_end must therefore check its pointer and must not count on a start
    // before it.
    auto sustained = std::make_shared<probe_t>(view_.get(), 99, false);
    run(sustained);
    EXPECT_TRUE(sustained->is_finished());
    EXPECT_EQ(sustained->starts, 0);
    EXPECT_EQ(sustained->ends, 1);
    EXPECT_EQ(sustained->ended_with, nullptr);
    // Calling an empty std::function throws std::bad_function_call, so an empty callback has to be
    // passed over and the node still finish.
    auto empty = run(std::make_shared<callback_t>(view_.get(), std::function<void()>{}));
    EXPECT_TRUE(empty->is_finished());
}

TEST_F(ActorTest, SustainedCommandFinishedUnstartedLooksItsActorUp)
{
    auto a = add(10, 2);
    auto probe = std::make_shared<probe_t>(view_.get(), 10, false);
    // The command never ran, so it has no actor from a start to fall back on; on_end gets the one
    // that has unit 10 at this moment.
    probe->finish();
    EXPECT_EQ(probe->starts, 0);
    EXPECT_EQ(probe->ended_with, a.get());
}

// A started command ends with the actor it started on while that actor lives, and with none once
// the actor is gone, even when another actor has the unit by then.
TEST_F(ActorTest, AStartedCommandEndsWithItsOwnActorOrNone)
{
    // The first pass ends the command while its actor lives, the second after another actor has
    // taken over unit 10.
    for (const bool replaced : {false, true}) {
        auto a = add(10, 2);
        auto probe = std::make_shared<probe_t>(view_.get(), 10, false);
        run(probe);
        ASSERT_EQ(probe->starts, 1) << replaced;
        std::shared_ptr<actor_t> other;
        if (replaced) {
            view_->erase_actor(10);
            // The local pointer has to go as well, or it would keep the erased actor alive and the
            // command could still end with it.
            a.reset();
            other = add(10, 2);
        }
        probe->finish();
        EXPECT_EQ(probe->ends, 1) << replaced;
        // On the replaced pass a lookup by unit would find other; null proves that the command
        // holds on to the actor it started with.
        EXPECT_EQ(probe->ended_with, replaced ? nullptr : a.get()) << replaced;
        // Frees unit 10 so that the next pass can add it afresh.
        view_->erase_actor(10);
    }
}

TEST_F(ActorTest, PredicatesFindTheCommandsOfUnits)
{
    auto a = std::make_shared<probe_t>(view_.get(), 10, false);
    auto b = std::make_shared<probe_t>(view_.get(), 20, false);
    auto wait = std::make_shared<odd_t>(view_.get(), std::weak_ptr<void>());
    auto plain = std::make_shared<tovel::driver::dummy_t>();
    const is_actor_t ten{10};
    EXPECT_TRUE(ten(*a));
    EXPECT_FALSE(ten(*b));
    // An odd_t matches whichever unit is asked for, and below even an empty list, while a plain
    // node that is no command matches none.
    EXPECT_TRUE(ten(*wait));
    EXPECT_FALSE(ten(*plain));
    auto list = std::make_shared<const std::vector<UNIT_ID>>(std::vector<UNIT_ID>{5, 20});
    // The units come either through a shared list or through a plain pointer, with the other left
    // null. The plain pointer owns nothing, so its vector must outlive the predicate.
    const is_actors_t some{list, nullptr};
    EXPECT_FALSE(some(*a));
    EXPECT_TRUE(some(*b));
    EXPECT_TRUE(some(*wait));
    const std::vector<UNIT_ID> none;
    const is_actors_t empty{nullptr, &none};
    EXPECT_FALSE(empty(*a));
    EXPECT_TRUE(empty(*wait));
    a->finish();
    // A finished command no longer matches, although its unit is still 10.
    EXPECT_FALSE(ten(*a));
}

TEST_F(ActorTest, GatheredCommandsFinishWhenTheUnitsCommandsDo)
{
    add(10, 2, 2, 2);
    auto move = run(facade_->fly(10, 4, 2, 0.5));
    // Gathered while the flight is still under way, so the join has a command to wait for.
    auto gathered = facade_->gather_actor_commands(0, 10);
    ASSERT_TRUE(gathered);
    EXPECT_FALSE(gathered->is_finished());
    steps(40);
    EXPECT_TRUE(move->is_finished());
    // The join waits for the node itself to go.
    move.reset();
    step();
    EXPECT_TRUE(gathered->is_finished());
}

TEST_F(ActorTest, PlacingRules)
{
    auto a = add(10, 2);
    // A height other than zero, to show that moving to a cell changes x and z but keeps y.
    a->set_position({0.0f, 4.0f, 0.0f});
    // INT_MIN as a cell coordinate means no move: x stays 0, although the other coordinate is an
    // ordinary 3.
    run(make_move_to_cell_command(view_.get(), 10, INT_MIN, 3));
    EXPECT_FLOAT_EQ(a->field_position.x, 0.0f);
    // Cells are 5 units apart, with x growing and z falling: x = 5 * cell - 25 and z = 20 - 5 *
    // cell. Cell (0, 0) gives (-25, 20) and cell (9, 9) gives (20, -25).
    run(make_move_to_cell_command(view_.get(), 10, 0, 0));
    EXPECT_FLOAT_EQ(a->field_position.x, -25.0f);
    EXPECT_FLOAT_EQ(a->field_position.z, 20.0f);
    EXPECT_FLOAT_EQ(a->field_position.y, 4.0f);
    run(make_move_to_cell_command(view_.get(), 10, 9, 9));
    EXPECT_FLOAT_EQ(a->field_position.x, 20.0f);
    EXPECT_FLOAT_EQ(a->field_position.z, -25.0f);
    // Here a height that is not a number puts the actor on the ground at 0, whereas the height
    // command further down takes it as "leave the height alone" and keeps 6.
    run(make_place_on_cell_command(view_.get(), 10, 1, 1, std::nanf("")));
    EXPECT_FLOAT_EQ(a->field_position.y, 0.0f);
    // Fractions of a cell are allowed: 5 * 2.5 - 25 = -12.5. The marker takes whole cells, so 2.5
    // becomes 2.
    run(make_place_command(view_.get(), 10, 2.5f, 3.0f, 6.0f));
    EXPECT_FLOAT_EQ(a->field_position.x, -12.5f);
    EXPECT_FLOAT_EQ(a->field_position.y, 6.0f);
    EXPECT_EQ(a->marker.cell[0], 2);
    EXPECT_EQ(a->marker.cell[1], 3);
    run(make_set_height_command(view_.get(), 10, std::nanf("")));
    EXPECT_FLOAT_EQ(a->field_position.y, 6.0f);
    run(make_set_height_command(view_.get(), 10, 1.5f));
    EXPECT_FLOAT_EQ(a->field_position.y, 1.5f);
}

TEST_F(ActorTest, ScaleCommandAtOnceOrOverTime)
{
    auto a = add(10, 2);
    run(make_scale_command(view_.get(), 10, 1.0f, 0.0));
    EXPECT_FLOAT_EQ(a->scale_base, 1.0f);
    run(make_scale_command(view_.get(), 10, 2.0f, 0.0));
    EXPECT_FLOAT_EQ(a->scale_base, 2.0f);
    EXPECT_FLOAT_EQ(a->puppet()->get()->scale_factor[0], 2.0f);
    // With a duration, running the command leaves the scale at 2 and only the passing of time
    // raises it towards 4.
    run(make_scale_command(view_.get(), 10, 4.0f, 1.0));
    EXPECT_FLOAT_EQ(a->scale_base, 2.0f);
    step(0.5);
    EXPECT_GT(a->scale_base, 2.0f);
}

TEST_F(ActorTest, DirectionTurnsBodyUnlessOwnFacingOrHeld)
{
    auto a = add(10, 2);
    auto own = add(11, 3);
    // Unit 11 keeps its body's own facing, so the value is saved to show that turning the actor
    // does not touch the body.
    const float own_body = own->puppet()->get()->body->facing;
    // Directions count in eighths of a turn: 2 is a quarter turn, pi / 2, and 4 is a half turn,
    // pi.
    run(facade_->set_actor_direction(10, 2, false, false));
    EXPECT_FLOAT_EQ(a->facing, 1.5707964f);
    EXPECT_FLOAT_EQ(a->puppet()->get()->body->facing, 1.5707964f);
    run(facade_->set_actor_direction(11, 4, true, false));
    EXPECT_FLOAT_EQ(own->facing, 3.1415927f);
    EXPECT_FLOAT_EQ(own->puppet()->get()->body->facing, own_body);
    // The bias is one degree in radians. Its sign is left open, so only the size is compared.
    EXPECT_FLOAT_EQ(std::fabs(own->facing_bias), 0.017453292f);
    const float before = a->facing;
    // Direction 8 does not turn the actor, which stays at pi / 2 from the first command, yet the
    // bias is still applied.
    run(facade_->set_actor_direction(10, 8, true, false));
    EXPECT_FLOAT_EQ(a->facing, before);
    EXPECT_FLOAT_EQ(std::fabs(a->facing_bias), 0.017453292f);
}

TEST_F(ActorTest, MotionCommandReplacesPendingMotions)
{
    auto a = add(10, 2);
    auto keep = std::make_shared<int>(3);
    // An int stands in for a pending motion; only the identity of the pointer matters here.
    a->pending_motions.push_back(std::make_shared<int>(1));
    // The object handed over takes the place of the whole list instead of joining it, so one entry
    // remains.
    run(facade_->play_motion(10, tovel::puppet::u8string_t(), false, keep, -1, false, 0.0));
    ASSERT_EQ(a->pending_motions.size(), 1u);
    EXPECT_EQ(a->pending_motions[0], keep);
    // A null object leaves nothing pending, so the old entry must not survive.
    run(facade_->play_motion(10, 6u, 0.0, nullptr));
    EXPECT_TRUE(a->pending_motions.empty());
}

TEST_F(ActorTest, StateMotionWithDeadOwnerStillReplacesPending)
{
    auto a = add(10, 2);
    auto keep = std::make_shared<int>(3);
    std::weak_ptr<int> dead;
    {
        auto gone = std::make_shared<int>(0);
        dead = gone;
    }
    // The owner has expired, but the pending list is replaced all the same: keep becomes its one
    // entry. With a live owner and a null object below, the list is emptied.
    run(facade_->play_state_motion(10, 6, dead, keep, false));
    ASSERT_EQ(a->pending_motions.size(), 1u);
    auto owner = std::make_shared<int>(0);
    run(facade_->play_state_motion(10, 6, owner, nullptr, false));
    EXPECT_TRUE(a->pending_motions.empty());
}

TEST_F(ActorTest, StopMotionLeavesPassivesAlone)
{
    auto a = add(10, 2);
    auto* p = a->puppet()->get();
    // Compared with the state before the command, so the test holds whether or not the puppet
    // starts with a player.
    const bool had_player = p->player != nullptr;
    run(make_stop_motion_command(view_.get(), 10));
    EXPECT_EQ(p->player != nullptr, had_player);
}

TEST_F(ActorTest, FaceCommandWithoutFaceClearsTheRequest)
{
    auto a = add(10, 2);
    a->face = std::make_shared<int>(1);
    // The earlier request is dropped here, not left standing.
    run(make_face_command(view_.get(), 10, 3));
    EXPECT_FALSE(a->face);
}

TEST_F(ActorTest, KeepWithActorHoldsTheObject)
{
    auto a = add(10, 2);
    auto object = std::make_shared<int>(5);
    std::weak_ptr<int> weak = object;
    run(facade_->keep_with_actor(10, object));
    // A null object adds no attachment, which is why the count below stays at one.
    run(facade_->keep_with_actor(10, nullptr));
    object.reset();
    EXPECT_FALSE(weak.expired());
    EXPECT_EQ(a->attachments.size(), 1u);
}

TEST_F(ActorTest, AddAndRemoveThroughTheFacade)
{
    run(facade_->add_actor(init(10, 2)));
    EXPECT_TRUE(find_actor_by_unit(view_.get(), 10));
    run(facade_->remove_actor(10));
    EXPECT_FALSE(find_actor_by_unit(view_.get(), 10));
}

TEST_F(ActorTest, WarpWithoutDescriptionIsADummy)
{
    add(10, 2);
    // Without a description the caller still gets a node that can be put in a sequence, not a null
    // pointer.
    auto node = facade_->warp(10, nullptr, nullptr);
    EXPECT_TRUE(std::dynamic_pointer_cast<tovel::driver::dummy_t>(node));
}

TEST_F(ActorTest, FlaggedQueryReadsBit0x400)
{
    auto r = records_;
    // The record at index 1 is the one used by actors added with 2, so unit 10 reads as flagged
    // and unit 11, added with 1, does not. An absent unit reads as not flagged.
    r[1].flags = actor_flag_query;
    rewrite(r);
    add(10, 2);
    add(11, 1);
    EXPECT_TRUE(facade_->is_actor_flagged(10));
    EXPECT_FALSE(facade_->is_actor_flagged(11));
    EXPECT_FALSE(facade_->is_actor_flagged(99));
}

TEST_F(ActorTest, DustBurstWithoutSizeHasNoOffsets)
{
    add(10, 2);
    // Each draw of this generator replaces w, so an unchanged w shows that size 0 leaves the
    // shared random sequence as it was.
    const xorshift128_t saved = xorshift128_state;
    run(make_dust_command(view_.get(), 10, 0));
    EXPECT_EQ(xorshift128_state.w, saved.w); // no draws
    ASSERT_EQ(log_.bursts.size(), 8u);
    EXPECT_FLOAT_EQ(log_.bursts[0][2], -3.3f + 5.0f);
    EXPECT_FLOAT_EQ(log_.bursts[7][2], -6.65f + 5.0f);
    ASSERT_EQ(log_.sounds.size(), 1u);
    EXPECT_EQ(log_.sounds[0], L"sc113");
    run(make_dust_command(view_.get(), 10, 2));
    ASSERT_EQ(log_.bursts.size(), 16u);
    // The log keeps growing, so the second command's eight bursts start at index 8.
    EXPECT_FLOAT_EQ(log_.bursts[8][3], 20.0f);
    // With a size the offsets are random, so only their range is checked: this coordinate must lie
    // between 0 and 4.
    EXPECT_LE(std::fabs(log_.bursts[8][1] - 2.0f), 2.0f);
}

TEST(TossParabola, SolvesThroughThreePoints)
{
    const double h = 3.0;
    // Three rows of four stored column by column: x squared, x, 1 and y for x = 1, 1.5 and 2. The
    // solution replaces the last column. At x = 1.5 it gives -9h + 18h - 8h = h, and at 1 and 2 it
    // gives 0.
    double m[12] = {1, 2.25, 4, 1, 1.5, 2, 1, 1, 1, 0, h, 0};
    solve_toss_parabola(m);
    EXPECT_NEAR(m[9], -4 * h, 1e-12);
    EXPECT_NEAR(m[10], 12 * h, 1e-12);
    EXPECT_NEAR(m[11], -8 * h, 1e-12);
}

TEST(ParabolaThrough, ShiftsAbscissasOffZero)
{
    const double xs[3] = {0.0, 0.5, 1.0};
    const double ys[3] = {0.0, 2.0, 0.0};
    const parabola_t p = parabola_through(xs, ys);
    // The abscissas are moved up by k = 1 to 1, 1.5 and 2 before solving, and at() takes the
    // unshifted value. At 0.25 the curve -8x^2 + 24x - 16 is read at 1.25: -12.5 + 30 - 16 = 1.5.
    EXPECT_FLOAT_EQ(p.k, 1.0f);
    EXPECT_NEAR(p.at(0.0), 0.0f, 1e-5);
    EXPECT_NEAR(p.at(0.5), 2.0f, 1e-5);
    EXPECT_NEAR(p.at(1.0), 0.0f, 1e-5);
    EXPECT_NEAR(p.at(0.25), 1.5f, 1e-5);
}
