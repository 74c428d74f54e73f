// The view's actor table: the places of recently found actors, adding and removing, informers of
// departed units, preloading, motion lengths and timings, and the camera's look target with its lead.
#include "actor_test_support.h"

#include "engine/core/rendered_camera.h"
#include "puppet/puppet.h"

#include <cmath>

using namespace actor_test;

TEST_F(ActorTest, ActorsAskedForInTurnAreAnsweredFromTheirPlaces)
{
    // Thirty actors asked for in turn, as a frame of thirty moves does: each keeps its place.
    std::vector<std::shared_ptr<actor_t>> made;
    for (UNIT_ID u = 1; u <= 30; ++u)
        made.push_back(add(u, 2));
    for (UNIT_ID u = 1; u <= 30; ++u) {
        EXPECT_EQ(view_->recent_place(u).unit, u);
        EXPECT_EQ(find_actor_by_unit(view_.get(), u), made[std::size_t(u - 1)]);
    }
    // A hit never consults the map: actors taken out of the map behind the places' back are found.
    for (UNIT_ID u = 1; u <= 30; ++u)
        view_->actors.erase(u);
    for (UNIT_ID u = 1; u <= 30; ++u)
        EXPECT_EQ(find_actor_by_unit(view_.get(), u), made[std::size_t(u - 1)]) << "unit " << u;
}

TEST_F(ActorTest, UnitsSharingAPlaceAreEachFoundAsTheirOwn)
{
    const UNIT_ID first = 10, second = UNIT_ID(10 + implement_t::recent_places);
    ASSERT_EQ(&view_->recent_place(first), &view_->recent_place(second));
    auto a = add(first, 2);
    auto b = add(second, 2);
    EXPECT_EQ(view_->recent_place(first).unit, second);
    // The map answers the unit that lost its place, which takes it back.
    EXPECT_EQ(find_actor_by_unit(view_.get(), first), a);
    EXPECT_EQ(view_->recent_place(first).unit, first);
    EXPECT_EQ(find_actor_by_unit(view_.get(), second), b);
    EXPECT_EQ(find_actor_by_unit(view_.get(), first), a);
    // Erasing one unit leaves the other's place alone.
    view_->erase_actor(second);
    EXPECT_EQ(view_->recent_place(first).unit, first);
    EXPECT_EQ(find_actor_by_unit(view_.get(), second), nullptr);
    EXPECT_EQ(find_actor_by_unit(view_.get(), first), a);
}

TEST_F(ActorTest, ExpiredCacheEntryFallsBackToTheMap)
{
    auto a = add(10, 2);
    view_->erase_actor(10);
    EXPECT_EQ(find_actor_by_unit(view_.get(), 10), nullptr);
    a.reset();
    EXPECT_EQ(find_actor_by_unit(view_.get(), 10), nullptr);
    EXPECT_EQ(find_actor_by_unit(view_.get(), 0), nullptr);
}

TEST_F(ActorTest, AddActorRefusesWhatItCannotBuild)
{
    EXPECT_FALSE(view_->add_actor(nullptr));
    EXPECT_FALSE(view_->add_actor(init(0, 2)));
    EXPECT_FALSE(view_->add_actor(init(10, 99)));
    auto plain = std::make_shared<actor_init_t>();
    plain->unit = 10;
    plain->info_id = 2;
    EXPECT_FALSE(view_->add_actor(plain));
    EXPECT_EQ(view_->actors_changed, 0);
    EXPECT_TRUE(add(10, 2));
    EXPECT_EQ(view_->actors_changed, 1);
}

TEST_F(ActorTest, ErasingHidesAtOnceWhileHoldersKeepTheActor)
{
    auto a = add(10, 2);
    view_->erase_actor(10);
    EXPECT_TRUE(view_->actors.empty());
    EXPECT_DOUBLE_EQ(opacity_of(*a), 0.0);
    // Erasing a unit without an actor still empties its place.
    add(20, 2);
    view_->recent_place(30).unit = 30;
    view_->erase_actor(30);
    EXPECT_EQ(view_->recent_place(30).unit, 0);
}

TEST_F(ActorTest, PreloadingBuildsOneHiddenBodyPerId)
{
    view_->preload_actor_puppets({2, 2, 1, 99});
    ASSERT_TRUE(view_->preload);
    EXPECT_EQ(names_.size(), 2u);
    auto pair = (*view_->preload)[2];
    ASSERT_TRUE(pair);
    EXPECT_FLOAT_EQ(pair->first->get()->base_position[1], -1000.0f);
    ASSERT_TRUE(pair->second);
    EXPECT_DOUBLE_EQ(*pair->second, 0.0);
    EXPECT_FALSE((*view_->preload)[99]);
    view_->preload_actor_puppet(2);
    EXPECT_EQ(names_.size(), 2u);
}

TEST_F(ActorTest, MotionLengthAndTimingOfAUnit)
{
    definitions_ = puppet_test::table_of(
        R"({"S": {"unit\\ch007": {"slash": {".A": [[1, 0.75]], ".L": 0.5, ".H": 0.2, ".D": 0.1}}}})");
    tovel::puppet::prime_definition_cache(definitions_);
    add(10, 2);
    const auto slash = puppet_test::u8("SLASH");
    EXPECT_DOUBLE_EQ(facade_->motion_length(10, slash), 0.75);
    const auto timing10 = facade_->motion_timing(10, slash);
    EXPECT_DOUBLE_EQ(timing10.l_time, 0.5);
    EXPECT_DOUBLE_EQ(timing10.length, 0.75);
    EXPECT_DOUBLE_EQ(facade_->puppet_motion_timing(2, slash).h_time, 0.7);
    EXPECT_DOUBLE_EQ(facade_->motion_length(99, slash), 0.0);
    const auto timing = facade_->motion_timing(99, slash);
    EXPECT_DOUBLE_EQ(timing.length, 0.0);
    EXPECT_DOUBLE_EQ(facade_->state_motion_length(10, 112), 0.0);
    // A copy: changing it leaves the definition alone.
    auto copy = facade_->motion_timing(10, slash);
    copy.length = 123.0;
    EXPECT_NE(facade_->motion_timing(10, slash).length, 123.0);
    const auto none = facade_->puppet_motion_timing(99, slash);
    EXPECT_DOUBLE_EQ(none.l_time, 0.0);
}

TEST_F(ActorTest, LookTargetSnapsOrGlides)
{
    auto a = add(10, 2, 5, 4);
    auto& camera = layer_.implementation().scene.env.camera;
    camera.x = a->display_position.x;
    camera.y = a->display_position.y;
    camera.z = a->display_position.z;
    view_->set_look_target(10);
    EXPECT_EQ(view_->look_state, 1);
    EXPECT_TRUE(view_->look_target_free());
    auto hold = std::make_shared<int>(0);
    view_->look_holds.push_back(hold);
    EXPECT_FALSE(view_->look_target_free());
    hold.reset();
    EXPECT_TRUE(view_->look_target_free());
    add(20, 2, 0, 0);
    view_->set_look_target(20);
    EXPECT_EQ(view_->look_state, -1);
    view_->set_look_target(99);
    EXPECT_FALSE(view_->look_target_free());
}

// The look target's screen offset is its projected point less the look point's: nothing without a
// target or on the look point. The camera's snap follows a free look target at once, or else jumps
// to the camera subject.
TEST_F(ActorTest, TheLookTargetsScreenOffsetAndTheCamerasSnap)
{
    auto a = add(10, 2, 5, 4);
    auto& layer = layer_.implementation();
    auto& camera = layer.scene.env.camera;
    EXPECT_EQ(view_->look_target_screen_offset(), std::make_pair(0.0f, 0.0f)) << "no look target";
    camera.x = a->display_position.x;
    camera.y = a->display_position.y;
    camera.z = a->display_position.z;
    view_->set_look_target(10);
    EXPECT_EQ(view_->look_target_screen_offset(), std::make_pair(0.0f, 0.0f)) << "on the look point";
    // A plain camera over a 1280 x 720 screen: the look point 10 units right of the target puts the
    // target to the left on the screen, at the same height.
    auto& rendered = tovel::graphic::rendered_camera();
    const tovel::graphic::rendered_camera_t kept = rendered;
    rendered.combined = {};
    for (int i = 0; i < 4; ++i)
        rendered.combined.m[i][i] = 1.0f;
    rendered.viewport = {0, 0, 1280, 720, 0.0f, 1.0f};
    camera.x += 10.0f;
    const auto at = tovel::graphic::project_point(rendered, camera.x, camera.y, camera.z);
    const auto p = tovel::graphic::project_point(rendered, a->display_position.x, a->display_position.y,
                                                 a->display_position.z);
    const auto offset = view_->look_target_screen_offset();
    rendered = kept;
    EXPECT_EQ(offset, std::make_pair(p.x - at.x, p.y - at.y));
    EXPECT_FLOAT_EQ(offset.first, -6400.0f);
    EXPECT_FLOAT_EQ(offset.second, 0.0f);

    run(view_->snap_camera());
    EXPECT_FLOAT_EQ(layer.scene.target_camera->x, a->display_position.x) << "the free look target is followed";

    auto subject = add(20, 2, 1, 1);
    view_->look_target.reset();
    view_->camera_subject = subject;
    run(view_->snap_camera());
    EXPECT_FLOAT_EQ(layer.scene.target_camera->x, subject->display_position.x) << "the subject, without a target";
    EXPECT_FLOAT_EQ(layer.scene.target_camera->z, subject->display_position.z);
}

TEST_F(ActorTest, GlidingCameraLeadsAMovingActor)
{
    auto a = add(10, 2, 2, 5);
    auto& layer = layer_.implementation();
    layer.scene.env.camera.x = 50.0f;
    view_->set_look_target(10);
    ASSERT_EQ(view_->look_state, -1);
    auto move = run(facade_->fly(10, 8, 5, 1.0));
    step(0.1);
    step(0.1);
    // Moving towards +x: the camera aims 2.5 units ahead of where the actor is this frame (the
    // follow runs after the actor has moved, not on last frame's position).
    EXPECT_TRUE(view_->lead_active);
    EXPECT_NEAR(view_->lead_offset.x, 2.5f, 1e-4);
    EXPECT_NEAR(view_->lead_offset.z, 0.0f, 1e-4);
    EXPECT_NEAR(layer.scene.target_camera->x, view_->last_target_position.x + 2.5f, 1e-3);
    EXPECT_FLOAT_EQ(view_->last_target_position.x, a->display_position.x);
    steps(70, 1.0 / 60);
    EXPECT_TRUE(move->is_finished());
    step(1.0 / 60);
    EXPECT_FALSE(view_->lead_active);
    EXPECT_FLOAT_EQ(view_->lead_offset.x, 0.0f);
}

TEST_F(ActorTest, GlideRateShrinksNearTheTarget)
{
    auto a = add(10, 2, 5, 4);
    auto& layer = layer_.implementation();
    tovel::graphic::cow_camera(layer.scene.lag_record);
    layer.scene.lag_record->x = layer.scene.lag_record->y = layer.scene.lag_record->z = 8.0f;
    struct case_t {
        float away;
        float rate;
    } cases[] = {{10.0f, 8.0f}, {1.25f, 4.0f}, {0.3f, 2.0f}};
    for (const auto& c : cases) {
        layer.scene.env.camera.x = a->display_position.x + c.away;
        layer.scene.env.camera.y = a->display_position.y;
        layer.scene.env.camera.z = a->display_position.z;
        view_->look_target.reset();
        view_->set_look_target(10);
        view_->follow_look_target();
        EXPECT_NEAR(layer.scene.env.cameraSmoothing[0], c.rate, 1e-4) << c.away;
        EXPECT_FLOAT_EQ(layer.scene.target_camera->x, a->display_position.x);
    }
}

TEST_F(ActorTest, AMoveInHeightOnlyKeepsTheLead)
{
    auto a = add(10, 2, 2, 5);
    auto& layer = layer_.implementation();
    layer.scene.env.camera.x = 50.0f;
    view_->set_look_target(10);
    ASSERT_EQ(view_->look_state, -1);
    // A horizontal move running on the actor.
    a->move_tokens = 1;
    struct move_t {
        const char* name;
        float dx, dy;
        float lead_x;
    } moves[] = {
        {"a unit that only rises has no lead yet", 0.0f, 1.0f, 0.0f},
        {"a step towards +x leads the camera ahead", 1.0f, 0.0f, 2.5f},
        {"the bob of a floating unit keeps that lead", 0.0f, 0.5f, 2.5f},
    };
    for (const move_t& m : moves) {
        SCOPED_TRACE(m.name);
        a->display_position.x += m.dx;
        a->display_position.y += m.dy;
        view_->follow_look_target();
        EXPECT_FALSE(std::isnan(view_->lead_offset.x));
        EXPECT_NEAR(view_->lead_offset.x, m.lead_x, 1e-4);
        EXPECT_FALSE(std::isnan(layer.scene.target_camera->x));
        EXPECT_FALSE(std::isnan(layer.scene.target_camera->z));
        EXPECT_FLOAT_EQ(view_->last_target_position.y, a->display_position.y);
    }
}
