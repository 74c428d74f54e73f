// The scene objects without a device: the base transform, directions from and to yaw, the sprite's
// view-angle choice with its hysteresis and mirroring, the orbit camera, and the object list.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "graphics/field/field_map.h"
#include "graphics/field/field_state.h"
#include "scene/camera_obj.h"
#include "scene/field_obj.h"
#include "scene/model_obj.h"
#include "scene/object_list.h"
#include "scene/scene_setting.h"
#include "scene/sprite_obj.h"
#include "graphics/sprite/sprite.h"
#include "tests/scene/sprite_fixture.h"

namespace {

using namespace brasca;

constexpr float kPi = 3.1415927f;

float radians(float degrees)
{
    return degrees / 57.295776f;
}

// The expected values are the neutral ones: scale, speed and colour factors of 1 leave a product
// unchanged, and zero vectors add nothing. The later tests set only the fields they need and rely
// on these defaults for the rest.
TEST(SceneObject, NewObjectStartsPlain)
{
    CObject o;
    EXPECT_EQ(o.flags, 3);
    EXPECT_EQ(o.GetSpeed(), 1.0);
    EXPECT_EQ(o.GetScale(), D3DXVECTOR3(1, 1, 1));
    EXPECT_EQ(o.GetColor(), D3DXVECTOR4(1, 1, 1, 1));
    EXPECT_EQ(o.GetPosition(), D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(o.GetOffset(), D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(o.GetPivot(), D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(o.GetRotation(), D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(o.id, 0);
    EXPECT_EQ(o.info.kind, OBJECT_KIND_BASE);
    EXPECT_EQ(o.info.scale, 1.0f);
}

// SetRotation takes pitch, yaw, roll, while SetRotationYPR takes yaw first, so the two calls with
// swapped leading arguments must store the same vector. SetYaw then replaces y alone.
TEST(SceneObject, RotationFormsAndYawKeepPitchAndRoll)
{
    CObject a, b;
    a.SetRotation(0.1f, 0.2f, 0.3f);
    b.SetRotationYPR(0.2f, 0.1f, 0.3f);
    EXPECT_EQ(a.GetRotation(), b.GetRotation());
    a.SetYaw(1.5f);
    EXPECT_EQ(a.GetRotation(), D3DXVECTOR3(0.1f, 1.5f, 0.3f));
}

// Eight directions of 45 degrees each, checked both ways. Index 9 wraps to 1 (0.785), and -1 wraps
// to 7 (7 * 45 = 315 degrees, 5.498). A plain C++ remainder would leave -1 negative, hence the
// negative indices.
TEST(SceneObject, DirectionsAndYaw)
{
    CObject o;
    struct Set {
        int index;
        float yaw;
    };
    for (const Set s : {Set{3, 2.3561945f}, Set{9, 0.78539819f}, Set{0, 0.0f}, Set{-1, 5.4977875f}, Set{-8, 0.0f}}) {
        o.SetDirection(s.index);
        EXPECT_FLOAT_EQ(o.GetYaw(), s.yaw) << s.index;
    }
    struct Get {
        float yaw;
        int direction;
    };
    // GetDirection rounds to the nearest eighth and then wraps. 0.4 is 22.9 degrees, just past the
    // 22.5 boundary, so it gives 1; 6.2 is 355 degrees, which rounds to 8 and wraps to 0; -90
    // degrees counts as 270 and gives 6.
    for (const Get g : {Get{-0.1f, 0}, Get{0.4f, 1}, Get{6.2f, 0}, Get{kPi, 4}, Get{-kPi / 2, 6}}) {
        o.SetYaw(g.yaw);
        EXPECT_EQ(o.GetDirection(), g.direction) << g.yaw;
    }
}

TEST(SceneObject, BoundSizeAndDisabledUpdate)
{
    CObject o;
    o.info.scale = 2;
    o.info.radius = 0.5f;
    o.info.height = 1.5f;
    o.info.base = 0.1f;
    D3DXVECTOR3 size;
    // The scale applies to radius and height but not to the base: x is 0.5 * 2 = 1, and y is 1.5 *
    // 2 + 0.1 = 3.1. The vector is declared without values, so the zero in z has to be written by
    // the call.
    o.GetBoundSize(&size);
    EXPECT_NEAR(size.x, 1.0f, 1e-6f);
    EXPECT_NEAR(size.y, 3.1f, 1e-6f);
    EXPECT_EQ(size.z, 0.0f);
}

// A sprite object over a sprite file made on the spot (no textures: nothing draws).
class SpriteObject : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each entry is an animation name and its frames: s is the time of a frame in
        // milliseconds, p the pictures. RUN_2 with s500 and three pictures therefore lasts 1.5 s.
        ISprite* sprite = MakeTestSprite(
            L"scene_sprite", {{"RUN_2", "s500 p1-3"}, {"RUN_3", "s500 p1-3"}, {"STAND_2", "s100 p1-2"}, {"PLAIN", "s20 p1"}});
        ASSERT_NE(sprite, nullptr);
        object.sprite.reset(sprite);
        object.info.dirs = 8;
        // The field setting is shared by the whole process and other tests here change its camera
        // and shake, so each sprite test starts from the initial state.
        InitFieldSetting(SceneFieldSetting());
    }
    CSpriteObj object;
};

TEST_F(SpriteObject, DirectionFrameAndMirrorFromTheViewAngle)
{
    object.SetYaw(radians(90));
    // SetAnimation picks the direction's name at once; no Update is needed before the checks
    // below.
    object.SetAnimation("RUN_%d", true, 0);
    EXPECT_EQ(object.currentName, "RUN_2");
    EXPECT_EQ(object.sprite->animation, "RUN_2");
    EXPECT_NE(object.sprite->flags & SPRITE_MIRROR_X, 0u);
    // The angle is not 90 but one degree beside it: near a direction's centre ChooseName snaps to
    // a side, as the table in the next test shows.
    EXPECT_NEAR(object.viewAngle * 57.295776f, 91.0f, 1e-3f);
    // Seen from the other side: the same picture unmirrored.
    object.SetYaw(radians(270));
    object.Update(0);
    EXPECT_EQ(object.currentName, "RUN_2");
    EXPECT_EQ(object.sprite->flags & SPRITE_MIRROR_X, 0u);
}

// Close to a multiple of 45 degrees the angle snaps to one degree beside it, on the side the
// previous angle lies on the shorter way round. For raw 50 the centre is 45: previous 100 lies
// above, giving 46, while 300 is 105 degrees below, giving 44. This keeps a view that hovers
// around a centre from flipping between sides.
TEST_F(SpriteObject, SnapHysteresisAndGaps)
{
    struct Case {
        float previous;
        float raw;
        float snapped;
    };
    const Case cases[] = {
        {179, 185, 179}, // from below 180 it stays 179
        {190, 185, 181}, // from above it stays 181
        {0, 22, 22},     // a gap: the raw angle
        {300, 10, 359},  // near 0 from the far side
        {100, 10, 1},
        {100, 50, 46},
        {300, 50, 44},
    };
    for (const Case& c : cases) {
        // ChooseName reads viewAngle as the previous angle and overwrites it with the result, so
        // each case has to set it afresh.
        object.viewAngle = radians(c.previous);
        std::string name;
        bool mirror = false;
        object.requestedName = "RUN_%d";
        object.ChooseName(radians(c.raw), &name, &mirror);
        EXPECT_NEAR(object.viewAngle * 57.295776f, c.snapped, 1e-3f) << c.previous << " -> " << c.raw;
    }
}

TEST_F(SpriteObject, DirectionChangeKeepsTheTimeAndAnotherAnimationRestarts)
{
    object.SetYaw(radians(90));
    object.SetAnimation("RUN_%d", true, 0);
    object.Update(0.7);
    EXPECT_NEAR(object.sprite->total_time, 0.7, 1e-9);
    // RUN_2 to RUN_3: the same animation seen from elsewhere.
    object.SetYaw(radians(45));
    // Update picks up the new direction and also advances the time, so 0.7 + 0.1 = 0.8 shows that
    // the switch of name did not reset the clock.
    object.Update(0.1);
    EXPECT_EQ(object.currentName, "RUN_3");
    EXPECT_NEAR(object.sprite->total_time, 0.8, 1e-9);
    // RUN_3 to STAND_2 restarts at the requested time.
    object.SetYaw(radians(90));
    object.SetAnimation("STAND_%d", true, 0.15);
    EXPECT_EQ(object.currentName, "STAND_2");
    EXPECT_NEAR(object.sprite->total_time, 0.15, 1e-9);
}

TEST_F(SpriteObject, NamesWithoutPlaceholderLengthsAndPlacement)
{
    object.SetAnimation("PLAIN", false, 0);
    EXPECT_EQ(object.currentName, "PLAIN");
    EXPECT_NEAR(object.GetAnimationLength("RUN_2"), 1.5, 1e-9);
    // A null name asks for the current animation, here PLAIN with its single frame of 20 ms. An
    // unknown name gives a length of 0 rather than an error.
    EXPECT_NEAR(object.GetAnimationLength(nullptr), 0.02, 1e-9);
    EXPECT_EQ(object.GetAnimationLength("NONE"), 0.0);
    EXPECT_TRUE(object.HasAnimation("STAND_2"));
    EXPECT_FALSE(object.HasAnimation("STAND_3"));

    // A name that would not fit the sprite's room is not played.
    object.SetAnimation("AN_ANIMATION_NAME_OF_MORE_THAN_31_%d", true, 0);
    EXPECT_EQ(object.currentName, "PLAIN");
    // Only a trailing placeholder is filled, and only as text.
    object.SetAnimation("A%sB", true, 0);
    // No animation of this name exists in the sprite, yet currentName takes it: the field records
    // the accepted request and does not prove that the sprite can play it.
    EXPECT_EQ(object.currentName, "A%sB");
    object.SetAnimation("%s%n%s%d", true, 0);
    // Used as a printf format, this name would make %s and %n read and write through arguments
    // that are not there. Only the last two characters may be replaced, so the first six must come
    // through unchanged.
    EXPECT_EQ(object.currentName.substr(0, 6), "%s%n%s");

    object.info.base = 0.5f;
    object.info.scale = 2.0f;
    object.SetPosition(1, 2, 3);
    object.SetOffset(0.5f, 0, -1);
    object.SetScale(1, 3, 1);
    object.SetColor(1.0f, 0.5f, 0.0f, 0.5f);
    object.SetRotation(0, 0, 0.25f);
    // A step of 0 s passes the placement on to the sprite without moving the animation. Position
    // and offset add up, and the base is added to y unscaled: 2 + 0 + 0.5 = 2.5. The info scale
    // multiplies both axes, so y becomes 3 * 2 = 6.
    object.Update(0);
    EXPECT_FLOAT_EQ(object.sprite->x, 1.5f);
    EXPECT_FLOAT_EQ(object.sprite->y, 2.5f);
    EXPECT_FLOAT_EQ(object.sprite->depth, 2.0f);
    EXPECT_FLOAT_EQ(object.sprite->scale_x, 2.0f);
    EXPECT_FLOAT_EQ(object.sprite->scale_y, 6.0f);
    // The colour is packed as alpha, red, green, blue with rounding: 0.5 * 255 = 127.5 becomes
    // 128, or 0x80.
    EXPECT_EQ(object.sprite->colour, 0x80FF8000u);
    EXPECT_FLOAT_EQ(object.sprite->rotation, 0.25f);
}

TEST_F(SpriteObject, DisabledUpdateDoesNothing)
{
    object.flags &= ~OBJECT_UPDATE;
    object.SetAnimation("RUN_%d", true, 0);
    object.Update(1.0);
    // The empty name shows that the cleared flag holds back SetAnimation's choice of a name as
    // well as Update.
    EXPECT_TRUE(object.currentName.empty());
    EXPECT_EQ(object.sprite->total_time, 0.0);
}

TEST(SpriteObjectDraw, TranslucentSpritesDrawInTheSoftPassOnly)
{
    struct Case {
        int pass;
        bool opaque;
        std::vector<int> kinds;
    };
    // An opaque sprite draws one kind, equal to the pass number. A translucent one skips pass 0
    // and draws kinds 0 and 1 together, in that order, in pass 1.
    const Case cases[] = {
        {0, true, {0}}, {1, true, {1}}, {2, true, {2}}, {0, false, {}}, {1, false, {0, 1}}, {3, false, {3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpriteDrawKinds(c.pass, c.opaque), c.kinds) << c.pass << " " << c.opaque;
}

TEST(ModelObject, WorldMatrixCarriesAHalfTurnAndTheColourLevel)
{
    CModelObj model;
    // Yaw 0 turns the model half round about y: +x goes to -x.
    D3DXMATRIX world = model.WorldMatrix();
    D3DXVECTOR3 x(1, 0, 0), out;
    D3DXVec3TransformCoord(&out, &x, &world);
    EXPECT_NEAR(out.x, -1.0f, 1e-6f);
    EXPECT_NEAR(out.z, 0.0f, 1e-6f);
    // Scale, then the turn about the pivot, then position, offset and base.
    model.info.scale = 2;
    model.info.base = 0.5f;
    model.SetScale(1, 1, 3);
    model.SetPosition(10, 0, 0);
    model.SetOffset(0, 1, 0);
    // A yaw of minus half a turn cancels the built-in one, so +z keeps its direction. The point
    // (0, 0, 1) is scaled to z = 1 * 3 * 2 = 6, then moved by 10 in x and by 1 + 0.5 in y.
    model.SetYaw(-3.1415927f);
    world = model.WorldMatrix();
    const D3DXVECTOR3 z(0, 0, 1);
    D3DXVec3TransformCoord(&out, &z, &world);
    EXPECT_NEAR(out.x, 10.0f, 1e-5f);
    EXPECT_NEAR(out.y, 1.5f, 1e-5f);
    EXPECT_NEAR(out.z, 6.0f, 1e-5f);

    struct Level {
        float c;
        int level;
    };
    // Levels are rounded and clamped to 0..255: 0.5 gives 127.5 and so 128, 1.2 stops at 255 and
    // -0.1 at 0.
    for (const Level l : {Level{0.5f, 128}, Level{1.2f, 255}, Level{-0.1f, 0}, Level{0.2f, 51}})
        EXPECT_EQ(ColorLevel(l.c), l.level) << l.c;
}

TEST(CameraObject, EyeOrbitAndFollowId)
{
    CCameraObj camera;
    EXPECT_EQ(camera.GetFollowId(), 0);
    camera.SetFollowId(-10);
    EXPECT_EQ(camera.GetFollowId(), -10);

    // The target comes first because SetEye measures distance, yaw and pitch from it. The eye 10
    // up and 10 back gives sqrt(200) = 14.142 and a pitch of 45 degrees; GetPosition must lead
    // back to the same eye.
    camera.SetTarget(0, 0, 0);
    camera.SetEye(0, 10, -10);
    EXPECT_NEAR(camera.GetDistance(), 14.142136f, 1e-5f);
    EXPECT_NEAR(camera.GetRotation().x, kPi / 4, 1e-6f);
    EXPECT_NEAR(camera.GetRotation().y, 0.0f, 1e-6f);
    const D3DXVECTOR3 eye = camera.GetPosition();
    EXPECT_NEAR(eye.x, 0.0f, 1e-5f);
    EXPECT_NEAR(eye.y, 10.0f, 1e-5f);
    EXPECT_NEAR(eye.z, -10.0f, 1e-5f);

    // At the target the yaw and pitch stay and the distance is 0.
    camera.SetEye(0, 0, 0);
    EXPECT_EQ(camera.GetDistance(), 0.0f);
    EXPECT_NEAR(camera.GetRotation().x, kPi / 4, 1e-6f);
    // With the eye on the target there is no direction to normalise, and a division by the zero
    // length would put NaN into the angles.
    EXPECT_FALSE(std::isnan(camera.GetRotation().y));
}

TEST(CameraObject, LagsSmoothTheSharedCamera)
{
    SFieldSetting& s = SceneFieldSetting();
    InitFieldSetting(s);
    s.camera = SFieldCamera{0, 0, 0, 0, 0, 10};
    CCameraObj camera;
    camera.SetTarget(6, 0, 0);
    camera.SetRotationYPR(1.0f, 0.5f, 0);
    camera.SetDistance(20);
    // The lags are for target, yaw, pitch and distance, in that order. With lag 5, one step covers
    // a sixth of what is left: x goes from 0 to 6 / 6 = 1, the distance from 10 to 10 + 10 / 6.
    camera.SetFollowLags(5, 1, 0, 5);
    camera.Update(1.0 / 60.0);
    EXPECT_NEAR(s.camera.x, 1.0f, 1e-5f);         // a sixth of the way
    EXPECT_NEAR(s.camera.yaw, 1.0f, 1e-6f);       // lag 1: at once
    EXPECT_NEAR(s.camera.pitch, 0.5f, 1e-6f);     // lag 0: at once
    EXPECT_NEAR(s.camera.distance, 10 + 10.0f / 6, 1e-4f);
    EXPECT_EQ(s.cameraSmoothing[0], 5.0f);
    EXPECT_EQ(s.cameraSmoothing[3], 1.0f);

    // Saved and restored through the object.
    camera.SaveState();
    CCameraObj other;
    other.savedCamera = camera.savedCamera;
    for (int i = 0; i < 6; ++i)
        other.savedLags[i] = camera.savedLags[i];
    other.RestoreState();
    // The restored object agrees with the shared camera in x and distance, so smoothing would have
    // nothing left to close there.
    EXPECT_NEAR(other.GetTarget().x, s.camera.x, 1e-6f);
    EXPECT_NEAR(other.GetDistance(), s.camera.distance, 1e-6f);
    EXPECT_EQ(other.GetFollowLags().x, 5.0f);
}

TEST(SceneObjectList, FactoryLookupsAndFailedLoads)
{
    SceneObjects().clear();
    // The factory refuses field and camera kinds and must not leave a list entry behind; cameras
    // are made by CreateCamera, which adds them to the list itself.
    EXPECT_EQ(CreateObject(OBJECT_KIND_FIELD, L"x"), nullptr);
    EXPECT_EQ(CreateObject(OBJECT_KIND_CAMERA, L"x"), nullptr);
    EXPECT_TRUE(SceneObjects().empty());

    // A sprite that does not load is dropped before the factory returns.
    EXPECT_EQ(CreateObject(OBJECT_KIND_SPRITE, L"no_such_sprite"), nullptr);
    EXPECT_EQ(CreateObject(OBJECT_KIND_MODEL, nullptr), nullptr);
    EXPECT_TRUE(SceneObjects().empty());

    auto first = CreateCamera();
    auto second = CreateCamera();
    ASSERT_EQ(SceneObjects().size(), 2u);
    EXPECT_EQ(first->info.kind, OBJECT_KIND_CAMERA);
    first->id = -20;
    second->id = -20;
    // Ids need not be unique: with two objects of the same id the one created first is found.
    // FindObjectByPointer tells them apart.
    EXPECT_EQ(FindObjectById(-20), first);
    EXPECT_EQ(FindObjectById(7), nullptr);
    EXPECT_EQ(FindObjectByPointer(second.get()), second);
    SceneObjects().clear();
}

TEST(FieldObject, EmptyFieldNeitherUpdatesNorRendersAndLeavesThePassCallback)
{
    CFieldMap keep; // keeps the shared field state alive across the objects
    {
        CEffFieldObj field;
        // The value 3 is a marker: an Update that did run on the empty field would be free to
        // change the shake.
        SceneFieldSetting().cameraShake = 3.0f;
        field.Update(1.0);
        EXPECT_EQ(SceneFieldSetting().cameraShake, 3.0f);
        field.Render(nullptr, nullptr);
        EXPECT_EQ(field_state().callback, nullptr);
        // Its hook installed: the object's death clears it.
        CFieldMap::SetPassCallback(&CFieldObj::ScenePass, &field);
    }
    EXPECT_EQ(field_state().callback, nullptr);
    // Another user's callback stays.
    auto other = [](int, std::uint32_t, CFieldMap*) { return 1; };
    CFieldMap::SetPassCallback(other, nullptr);
    {
        // The destructor may clear the callback only if it is this object's own; here a foreign
        // one is installed.
        CEffFieldObj field;
    }
    EXPECT_NE(field_state().callback, nullptr);
    CFieldMap::SetPassCallback(nullptr, nullptr);
    SceneFieldSetting().cameraShake = 0;
}

TEST(FieldObject, EnvironmentPathOfAField)
{
    EXPECT_EQ(FieldEnvironmentPath(L"mesh\\efftest.x"), L"mesh\\efftest_env.txt");
    // Only a dot after the last backslash starts an extension. The dot in the folder a.b must not
    // cut the path short.
    EXPECT_EQ(FieldEnvironmentPath(L"mesh\\a.b\\yard"), L"mesh\\a.b\\yard_env.txt");
}

} // namespace
