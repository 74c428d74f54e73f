// Holding: the lift, the hold point by the holder's scale, releases, and the inversion and freeze
// that last while their owners live and survive a body change.
#include "actor_test_support.h"

#include "battle_view/actor/hug.h"
#include "puppet/puppet.h"

using namespace actor_test;

namespace {

constexpr double tick = 1.0 / 64;

} // namespace

TEST_F(ActorTest, SkippedLiftHoldsAtOnceWithFullTilt)
{
    auto r = records_;
    r[0].hold_tilt = 30.0f;
    rewrite(r);
    auto holder = add(10, 1, 2, 2);
    auto held = add(11, 2, 4, 4);
    run(make_hug_by_command(view_.get(), 11, 10, true));
    ASSERT_TRUE(held->is_held());
    step(tick);
    auto h = held->hug.lock();
    ASSERT_TRUE(h);
    EXPECT_EQ(h->state, 1);
    auto* p = held->puppet()->get();
    EXPECT_NEAR(p->place_a, -30.0f * 0.017453292f, 1e-6);
    // One cell ahead of a holder facing 0 (towards +z) and one cell up.
    EXPECT_NEAR(p->base_position[0], holder->field_position.x, 1e-4);
    EXPECT_NEAR(p->base_position[2], holder->field_position.z + 5.0f, 1e-4);
    EXPECT_NEAR(p->base_position[1], 5.0f, 1e-4);
    // The held body's place is published for the HUD.
    ASSERT_FALSE(held->position_overrides.empty());
    auto tracked = held->position_overrides.back().lock();
    ASSERT_TRUE(tracked);
    EXPECT_NEAR(tracked->z, holder->field_position.z + 5.0f, 1e-4);
    // set_position no longer moves a held body.
    held->set_position({0.0f, 0.0f, 0.0f});
    EXPECT_NEAR(p->base_position[1], 5.0f, 1e-4);
}

TEST_F(ActorTest, LiftTakesItsTuningTimeAndHops)
{
    add(10, 1, 2, 2);
    auto held = add(11, 2, 2, 4);
    run(make_hug_by_command(view_.get(), 11, 10, false));
    auto h = held->hug.lock();
    ASSERT_TRUE(h);
    const float start_y = h->start.y;
    // Half-way (0.15 s): 3 units above the straight line.
    for (int i = 0; i < 10; ++i)
        step(0.015);
    auto* p = held->puppet()->get();
    EXPECT_NEAR(p->base_position[1], start_y + (5.0f - start_y) * 0.5f + 3.0f, 1e-3);
    for (int i = 0; i < 10; ++i)
        step(0.015);
    step(0.001);
    EXPECT_EQ(h->state, 1);
}

TEST_F(ActorTest, HoldDistanceGrowsWithTheHoldersScale)
{
    auto holder = add(10, 1, 2, 2);
    auto held = add(11, 2, 4, 4);
    holder->puppet()->get()->scale[0] = 2.0f;
    holder->puppet()->get()->scale[1] = 1.0f;
    run(make_hug_at_once_command(view_.get(), 11, 10));
    auto h = held->hug.lock();
    ASSERT_TRUE(h);
    h->place();
    auto* p = held->puppet()->get();
    EXPECT_NEAR(p->base_position[2] - holder->field_position.z, 1.4142135f * 5.0f, 1e-3);
}

TEST_F(ActorTest, ReleasesPutDownOnceAndAtOnceAlways)
{
    add(10, 1, 2, 2);
    auto held = add(11, 2, 4, 4);
    run(make_hug_at_once_command(view_.get(), 11, 10));
    step(tick);
    auto h = held->hug.lock();
    run(facade_->end_hug(11));
    EXPECT_EQ(h->state, 2);
    const double elapsed = h->elapsed;
    h->release(false);
    EXPECT_DOUBLE_EQ(h->elapsed, elapsed);
    std::weak_ptr<actor_t::hug_t> weak = h;
    h->release(true);
    h.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(held->is_held());
}

TEST_F(ActorTest, PutDownEndsOnTheHeldActorsPlace)
{
    add(10, 1, 2, 2);
    auto held = add(11, 2, 4, 4);
    run(make_hug_at_once_command(view_.get(), 11, 10));
    step(tick);
    run(facade_->end_hug(11));
    std::weak_ptr<actor_t::hug_t> weak = held->hug;
    steps(30, tick);
    EXPECT_TRUE(weak.expired());
    auto* p = held->puppet()->get();
    EXPECT_FLOAT_EQ(p->base_position[0], held->display_position.x);
    EXPECT_FLOAT_EQ(p->base_position[2], held->display_position.z);
}

TEST_F(ActorTest, SameHolderTwiceKeepsTheHug)
{
    add(10, 1, 2, 2);
    add(12, 1, 6, 6);
    auto held = add(11, 2, 4, 4);
    run(make_hug_by_command(view_.get(), 11, 10, false));
    auto first = held->hug.lock();
    run(make_hug_by_command(view_.get(), 11, 10, true));
    EXPECT_EQ(held->hug.lock(), first);
    run(make_hug_by_command(view_.get(), 11, 12, true));
    EXPECT_NE(held->hug.lock(), first);
}

TEST_F(ActorTest, InversionFollowsTheNewestLiveOwner)
{
    auto a = add(10, 2);
    auto first = std::make_shared<int>(0);
    auto second = std::make_shared<int>(0);
    a->invert_while(first, false);
    EXPECT_FALSE(a->is_inverted());
    a->invert_while(second, true);
    EXPECT_TRUE(a->is_inverted());
    auto stopper = a->stop_holder.lock();
    ASSERT_TRUE(stopper);
    ASSERT_EQ(stopper->entries.size(), 1u);
    EXPECT_EQ(puppet_test::text(stopper->entries[0].passive->name), "FREEZE");
    second.reset();
    EXPECT_FALSE(a->is_inverted());
}

// An object handed to an actor during a time stop is the newest owner of its inversion: the actor
// shows its own colours and stays frozen; the object is kept by the actor.
TEST_F(ActorTest, AnAttachedObjectShowsTheActorInItsOwnColours)
{
    auto a = add(10, 2);
    auto stop = std::make_shared<int>(0);
    a->invert_while(stop, true);
    ASSERT_TRUE(a->is_inverted());
    std::weak_ptr<int> token;
    {
        auto t = std::make_shared<int>(0);
        token = t;
        run(view_->attach_to_actor(10, t));
    }
    EXPECT_FALSE(token.expired()) << "the actor keeps the object";
    EXPECT_FALSE(a->is_inverted());
    auto stopper = a->stop_holder.lock();
    ASSERT_TRUE(stopper);
    EXPECT_EQ(stopper->entries.size(), 1u) << "still frozen";
    a->attachments.clear();
    EXPECT_TRUE(a->is_inverted()) << "the stop decides again once the object is gone";
    run(view_->attach_to_actor(10, nullptr));
    EXPECT_TRUE(a->is_inverted()) << "no object, no owner";
}

TEST_F(ActorTest, BodyChangeKeepsInversionAndFreeze)
{
    auto a = add(10, 2);
    auto owner = std::make_shared<int>(0);
    a->invert_while(owner, true);
    a->change_body(1, 1.0f, 1.0f, 0);
    EXPECT_TRUE(a->is_inverted());
    auto* p = a->puppet()->get();
    bool live_request = false;
    for (const auto& w : p->invert_requests)
        if (auto r = w.lock(); r && *r)
            live_request = true;
    EXPECT_TRUE(live_request);
    auto stopper = a->stop_holder.lock();
    ASSERT_TRUE(stopper && !stopper->entries.empty());
    EXPECT_TRUE(stopper->entries[0].passive);
}

TEST_F(ActorTest, InvertedFloatingActorStaysPut)
{
    auto a = add(10, 4);
    step(tick);
    const float y = a->center_offset.y;
    auto owner = std::make_shared<int>(0);
    a->invert_while(owner, true);
    const double t = a->floating->time;
    steps(10, tick);
    EXPECT_FLOAT_EQ(a->center_offset.y, y);
    EXPECT_DOUBLE_EQ(a->floating->time, t);
}
