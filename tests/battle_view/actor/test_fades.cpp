// Show and hide fades, the fader's requests and timings, timed opacity changes and the fading
// query of the facade.
#include "actor_test_support.h"

using namespace actor_test;

TEST_F(ActorTest, HideAndShowAnimatedMeetInTheMiddle)
{
    auto a = add(10, 2);
    // The first argument asks for showing or hiding, the second for doing it at once.
    a->fade_in_out(false, false);
    ASSERT_TRUE(a->fade_alpha);
    steps(12, 1.0 / 60); // 0.2 s at 2 per second
    EXPECT_NEAR(*a->fade_alpha, 0.6, 1e-9);
    a->fade_in_out(true, false);
    // The hiding factor is given up as soon as showing begins, while the opacity itself is still
    // on its way up.
    EXPECT_FALSE(a->fade_alpha);
    // From 0.6 back to 1 takes 0.2 s.
    steps(11, 1.0 / 60);
    EXPECT_LT(opacity_of(*a), 1.0);
    steps(2, 1.0 / 60);
    EXPECT_DOUBLE_EQ(opacity_of(*a), 1.0);
    // The list may still hold expired entries, so an entry counts as a live request only if it can
    // be locked.
    EXPECT_FALSE(a->puppet()->get()->opacity_requests && !a->puppet()->get()->opacity_requests->empty() &&
                 a->puppet()->get()->opacity_requests->back().lock());
}

TEST_F(ActorTest, InstantShowDuringFadeOutLetsTheFadeFinish)
{
    auto a = add(10, 2);
    a->fade_in_out(false, false);
    // After 0.1 s the fade-out stands at 0.8 and has 0.4 s left, less than the 0.5 s stepped
    // below.
    steps(6, 1.0 / 60);
    a->fade_in_out(true, true);
    EXPECT_FALSE(a->fade_alpha);
    // The running fade-out still holds its factor and lowers it to 0, then lets it go.
    EXPECT_LT(opacity_of(*a), 1.0);
    steps(30, 1.0 / 60);
    EXPECT_DOUBLE_EQ(opacity_of(*a), 1.0);
}

TEST_F(ActorTest, InstantHideBlocksTheMarkerUntilShown)
{
    auto a = add(10, 2);
    a->marker.kind = 2;
    // Set by hand so that the marker would be free to end; the blocker from hiding is then all
    // that holds it back.
    a->marker.in_set = true;
    a->fade_in_out(false, true);
    EXPECT_DOUBLE_EQ(opacity_of(*a), 0.0);
    EXPECT_EQ(a->marker.blockers.size(), 1u);
    EXPECT_FALSE(a->marker.ended);
    a->fade_in_out(true, true);
    EXPECT_DOUBLE_EQ(opacity_of(*a), 1.0);
    // Showing lifts the blocker, but the marker's state and the view's set of ended units are
    // checked only after a step.
    step();
    EXPECT_TRUE(a->marker.ended);
    EXPECT_EQ(view_->markers.ended.count(10), 1u);
}

TEST_F(ActorTest, HidingAnInvisibleActorDoesNothing)
{
    auto i = init(10, 2);
    // An actor made invisible has nothing to fade, so neither the hide nor the animated show after
    // it creates a factor.
    i->visible = false;
    auto a = view_->add_actor(i);
    a->fade_in_out(false, true);
    EXPECT_FALSE(a->fade_alpha);
    a->fade_in_out(true, false);
    EXPECT_FALSE(a->fade_alpha);
}

TEST_F(ActorTest, FaderDimsAndReturnsByItsDefaultTimes)
{
    auto a = add(10, 2);
    // The request lasts as long as this object; its value does not matter. Resetting the pointer
    // is what starts the return.
    auto owner = std::make_shared<int>(0);
    // A timing of false picks the default time, here 0.15 s for dimming and 0.25 s for the return.
    run(facade_->fade_actor(10, owner, timing_t{false}, timing_t{false}, 0, 0.3));
    ASSERT_TRUE(a->fader);
    EXPECT_TRUE(facade_->is_actor_fading(10));
    // 1.0 to 0.3 at 1 / 0.15 per second: 0.105 s.
    step(0.05);
    EXPECT_NEAR(*a->fader->level, 1.0 - 0.05 / 0.15, 1e-9);
    // 0.11 s in all is past the 0.105 s needed, so the level must stop exactly at 0.3.
    step(0.06);
    EXPECT_DOUBLE_EQ(*a->fader->level, 0.3);
    owner.reset();
    EXPECT_FALSE(facade_->is_actor_fading(10));
    // Back to 1.0 at 1 / 0.25 per second: 0.175 s; then the fader goes.
    step(0.1);
    ASSERT_TRUE(a->fader);
    EXPECT_NEAR(*a->fader->level, 0.7, 1e-9);
    step(0.1);
    ASSERT_TRUE(a->fader);
    EXPECT_DOUBLE_EQ(*a->fader->level, 1.0);
    // The fader outlives the step in which it reaches 1.0 and is removed by the next one.
    step(0.01);
    EXPECT_FALSE(a->fader);
    EXPECT_DOUBLE_EQ(opacity_of(*a), 1.0);
}

TEST_F(ActorTest, LowestModeLeadsTheFader)
{
    auto a = add(10, 2);
    auto first = std::make_shared<int>(0);
    auto second = std::make_shared<int>(0);
    run(facade_->fade_actor(10, first, timing_t{false}, timing_t{false}, 2, 0.8));
    // Pushed later but with the lower mode, so it goes to the front and its target and time are
    // the ones followed.
    run(facade_->fade_actor(10, second, timing_t{false}, timing_t{false}, -1, 0.2));
    ASSERT_EQ(a->fader->requests.size(), 2u);
    EXPECT_EQ(a->fader->requests.front().mode, -1);
    EXPECT_DOUBLE_EQ(a->fader->duration(), 0.25);
    // 1 - 0.125 / 0.25 = 0.5, still above the target of 0.2, so the level shows the leading
    // request's speed and not its end.
    step(0.125);
    EXPECT_NEAR(*a->fader->level, 0.5, 1e-9);
}

TEST_F(ActorTest, InstantRequestJumpsAtOnce)
{
    auto a = add(10, 2);
    auto owner = std::make_shared<int>(0);
    // A timing given as the number 0.0 is a real duration of zero, unlike false, so the level is
    // reached without a step.
    run(facade_->fade_actor(10, owner, timing_t{0.0}, timing_t{false}, 0, 0.4));
    EXPECT_DOUBLE_EQ(*a->fader->level, 0.4);
}

TEST_F(ActorTest, FadeTargetsAreClampedAndDeadOwnersPushNothing)
{
    auto a = add(10, 2);
    auto owner = std::make_shared<int>(0);
    // A target that is not a number counts as 0, and the 7.0 pushed below is cut to 1. The timing
    // of true makes both show at once.
    run(facade_->fade_actor(10, owner, timing_t{true}, timing_t{false}, 0, std::nan("")));
    EXPECT_DOUBLE_EQ(*a->fader->level, 0.0);
    a->fader->push(owner, 0, true, timing_t{true}, timing_t{false}, 7.0);
    EXPECT_DOUBLE_EQ(*a->fader->level, 1.0);
    std::weak_ptr<int> dead;
    {
        auto gone = std::make_shared<int>(0);
        dead = gone;
    }
    const auto before = a->fader->requests.size();
    // Mode -5 would lead the fader if the request were accepted, but an expired owner could never
    // hold it.
    run(facade_->fade_actor(10, dead, timing_t{true}, timing_t{false}, -5, 0.0));
    EXPECT_EQ(a->fader->requests.size(), before);
}

TEST_F(ActorTest, UnfadeRequestsDoNotCountAsFading)
{
    auto a = add(10, 2);
    EXPECT_FALSE(facade_->is_actor_fading(10));
    auto owner = std::make_shared<int>(0);
    // This request makes a fader too, so the query cannot go by the fader's presence alone.
    run(facade_->unfade_actor(10, owner, timing_t{false}, timing_t{false}, 0));
    ASSERT_TRUE(a->fader);
    EXPECT_FALSE(facade_->is_actor_fading(10));
    EXPECT_FALSE(facade_->is_actor_fading(99));
}

TEST_F(ActorTest, TimeAlphaDipsAndReturns)
{
    auto a = add(10, 2);
    // Goes down to 0.5 over 0.5 s, and back up over the last 0.5 s of 2.0 s in all. The checks
    // fall at 0.25, 0.5, 1.5 and 1.75 s.
    run(facade_->time_alpha(10, 0.5, 2.0, 0.5, 0.5));
    const double dt = 1.0 / 64; // exact in binary
    struct check_t {
        int steps;
        double opacity;
    } checks[] = {{16, 0.75}, {16, 0.5}, {64, 0.5}, {16, 0.75}};
    for (const auto& c : checks) {
        steps(c.steps, dt);
        EXPECT_NEAR(opacity_of(*a), c.opacity, 1e-9);
    }
    // One step more than the 16 that remain, so that the end is surely passed.
    steps(17, dt);
    EXPECT_DOUBLE_EQ(opacity_of(*a), 1.0);
    // No list, an empty list and a last entry that has expired all mean that the command has let
    // go of the opacity.
    EXPECT_TRUE(!a->puppet()->get()->opacity_requests || a->puppet()->get()->opacity_requests->empty() ||
                a->puppet()->get()->opacity_requests->back().expired());
}
