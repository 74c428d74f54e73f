// The effect test without a device: the background rule of its process, and the input step driven
// by scripted input states and step lengths (fast steps, camera keys, test animations and their
// lock, leaving, walking through walls and back onto the collision mesh, the test-mode word).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effect_engine/effect_sound.h"
#include "engine/host/host.h"
#include "engine/process/process.h"
#include "scene/efftest.h"
#include "scene/object_list.h"
#include "scene/scene_setting.h"
#include "scene/sprite_obj.h"
#include "graphics/sprite/sprite.h"
#include "input_audio/input/device_tables.h"
#include "input_audio/input/key_config.h"
#include "script/script_engine.h"
#include "tests/scene/sprite_fixture.h"

namespace {

using namespace brasca;

// A process that records its draws by name.
std::vector<std::string> g_drawn;

// Its constructor hands the name to CProcess, and the tests rely on a newly made process landing
// on top of the process list, so the order of construction is the stacking order.
class FakeProcess : public CProcess {
public:
    explicit FakeProcess(const char* name) : CProcess(name) {}
    int Draw() override
    {
        // Processes and the scene append to the same list, so its contents give the order of
        // drawing as well as who drew.
        g_drawn.push_back(name());
        return 1;
    }
};

// Stands in as the game inside CGameProc: its draw is recorded as "scene" beside the processes'
// names, and its step does nothing, so that only the holder's own behaviour is measured.
class FakeScene : public CGameMain {
public:
    FakeScene() : CGameMain("EffTest") {}
    void Step(double) override {}
    void Draw() override { g_drawn.push_back("scene"); }
    void OnActivate() override { ++activations; }
    int activations = 0;
};

// The table pins down what is drawn before the scene. SystemMenu entries are passed over, and the
// nearest other process beneath is drawn. When that one is Script, the process under it is drawn
// too, after Script: A below Script gives Script, A, scene, while Script below A gives A, scene.
TEST(EffectTestProcess, DrawsTheProcessesBeneathByTheBackgroundRule)
{
    struct Case {
        std::vector<const char*> below;  // oldest first
        std::vector<std::string> drawn;
    };
    const Case cases[] = {
        {{"Script"}, {"Script", "scene"}},
        {{"A", "Script"}, {"Script", "A", "scene"}},
        {{"Script", "A"}, {"A", "scene"}},
        {{"SystemMenu", "Script", "SystemMenu"}, {"Script", "scene"}},
        {{}, {"scene"}},
    };
    for (const Case& c : cases) {
        // The process list is global, so each case starts from an empty one; a process left from
        // the case before would count as one beneath.
        ResetProcessList();
        std::vector<FakeProcess*> made;
        for (const char* name : c.below)
            made.push_back(new FakeProcess(name));
        // Made after the processes of the case, so that all of them lie beneath it.
        auto* proc = new CGameProc<FakeScene>(nullptr);
        g_drawn.clear();
        proc->Draw();
        EXPECT_EQ(g_drawn, c.drawn) << c.below.size();
        EXPECT_EQ(proc->visible, 1);
        proc->Release();
        for (FakeProcess* p : made)
            p->Release();
    }
    ResetProcessList();
}

TEST(EffectTestProcess, ActivationAndTheHolder)
{
    ResetProcessList();
    CGameProc<FakeScene>* holder = nullptr;
    // The constructor writes the new process through the given address, and Release sets that
    // pointer back to null, so the holder doesn't keep a pointer to a released process.
    auto* proc = new CGameProc<FakeScene>(&holder);
    EXPECT_EQ(holder, proc);
    EXPECT_EQ(GetTopProcess(), proc);
    // Message 6 reaches the game's OnActivate with 1 as the next argument but not with 0, so the
    // count goes from 0 to 1 only on the second call.
    proc->MsgProc(nullptr, 6, 0, 0);
    EXPECT_EQ(proc->game->activations, 0);
    proc->MsgProc(nullptr, 6, 1, 0);
    EXPECT_EQ(proc->game->activations, 1);
    proc->Release();
    EXPECT_EQ(holder, nullptr);
    ResetProcessList();
}

int g_effectSounds = 0;
long count_sound(const wchar_t*, int)
{
    ++g_effectSounds;
    return 0;
}

// The pointer source is a plain function without a context argument, so the scripted position has
// to be a global; tests move it between steps.
EffTestPointer g_pointer;
EffTestPointer scripted_pointer()
{
    return g_pointer;
}

// The effect test on top of a "Script" process, with a sprite character made on the spot.
class EffectTestInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Input, host, script, object and field states are all global and outlive a test, so they
        // are reset before any process or object is made.
        ResetProcessList();
        input::ResetInputState();
        tovel::host::reset();
        Script::ResetEngineState();
        SceneObjects().clear();
        InitFieldSetting(SceneFieldSetting());
        efftest_globals() = EffTestGlobals{};
        g_pointer = EffTestPointer{};
        g_pointer.x = 100;
        g_pointer.y = 100;
        SetEffTestPointerSource(scripted_pointer);
        SetEffectSoundPlayer(count_sound);
        g_effectSounds = 0;
        // Made before the effect test so that it lies beneath it and is on top again once the
        // scene leaves.
        script = new FakeProcess("Script");
        proc = new CGameProc<CEffTest>(nullptr);
        scene = proc->game.get();

        // Only directions 1 and 3 exist, and there is no CAST0 animation, which the test of the
        // missing animation relies on. ATTACK0 is the one whose lock is expected to start at 1.0.
        ISprite* sprite = MakeTestSprite(L"efftest_sprite", {{"STAND_1", "s100 p1"},
                                                             {"STAND_3", "s100 p1"},
                                                             {"RUN_1", "s100 p1-2"},
                                                             {"RUN_3", "s100 p1-2"},
                                                             {"ATTACK0_1", "s500 p1-2"},
                                                             {"ATTACK0_3", "s500 p1-2"}});
        ASSERT_NE(sprite, nullptr);
        auto object = std::make_shared<CSpriteObj>();
        // The object takes over the raw sprite from MakeTestSprite, so nothing here deletes it.
        object->sprite.reset(sprite);
        object->info.dirs = 4;
        object->id = EFFTEST_PLAYER_ID;
        object->SetAnimation("STAND_%d", true, 0);
        SceneObjects().push_back(object);
        scene->player = object;
        scene->playerIsSprite = true;
        // A borrowed pointer: the object stays alive through SceneObjects and scene->player.
        character = object.get();
        SceneFieldSetting().camera.pitch = 0.5f;
        SceneFieldSetting().camera.distance = 20.0f;
    }
    void TearDown() override
    {
        // The effect test goes before the Script process beneath it; the global sources are
        // unhooked afterwards so that later tests don't read this scripted pointer or count sounds
        // here.
        proc->Release();
        script->Release();
        SceneObjects().clear();
        SetEffTestPointerSource(nullptr);
        SetEffectSoundPlayer(nullptr);
        input::ResetInputState();
        ResetProcessList();
    }
    // One poll: the keys held now (the previous ones become the old state).
    void hold(std::initializer_list<int> keys, std::initializer_list<int> buttons = {})
    {
        input::InputState& s = input::GetInputState();
        // The current state must be copied before it is cleared: a press or release shows only as
        // a difference between the old and the new state.
        std::copy(std::begin(s.keys), std::end(s.keys), std::begin(s.prevKeys));
        s.mousePrev = s.mouseNow;
        std::fill(std::begin(s.keys), std::end(s.keys), 0);
        std::fill(std::begin(s.mouseNow.buttons), std::end(s.mouseNow.buttons), 0);
        for (int k : keys)
            s.keys[k] = 0x80;
        for (int b : buttons)
            s.mouseNow.buttons[b] = 0x80;
    }

    FakeProcess* script = nullptr;
    CGameProc<CEffTest>* proc = nullptr;
    CEffTest* scene = nullptr;
    CObject* character = nullptr;
};

TEST_F(EffectTestInput, CtrlQuadruplesTheStepUpToATwelfth)
{
    // The lock runs down by the length of the step, so it serves as a gauge here. With Ctrl, 4 x
    // 1/30 = 0.133 is capped at 1/12 = 0.083; without it, 1/60 passes unchanged.
    scene->animLock = 1.0;
    hold({VK_CONTROL});
    scene->Step(1.0 / 30.0);
    EXPECT_NEAR(scene->animLock, 1.0 - 1.0 / 12.0, 1e-12);
    hold({});
    scene->Step(1.0 / 60.0);
    EXPECT_NEAR(scene->animLock, 1.0 - 1.0 / 12.0 - 1.0 / 60.0, 1e-12);
}

TEST_F(EffectTestInput, ArrowsWalkAndShiftArrowsTurnTheCamera)
{
    const D3DXVECTOR3 start = character->GetPosition();
    hold({VK_RIGHT});
    scene->Step(1.0 / 30.0);
    const D3DXVECTOR3 walked = character->GetPosition();
    // Walking speed is 24 units a second, so this step covers 0.8 units.
    EXPECT_NEAR(walked.x - start.x, 24.0 / 30.0, 1e-5);
    // requestedName keeps the pattern with its %d; the direction number isn't filled in here.
    EXPECT_EQ(static_cast<CSpriteObj*>(character)->requestedName, "RUN_%d");

    const float yaw = SceneFieldSetting().camera.yaw;
    hold({VK_SHIFT, VK_RIGHT});
    scene->Step(1.0 / 30.0);
    // With Shift the same arrow must not move the character at all, hence the exact comparison.
    // The yaw falls by a quarter turn a second, about 0.052 radians in this step.
    EXPECT_EQ(character->GetPosition(), walked);
    EXPECT_NEAR(SceneFieldSetting().camera.yaw, yaw - 3.1415927f / 2 / 30, 1e-6f);
}

TEST_F(EffectTestInput, ShiftNumberPlaysATestAnimationOnceAndLocksWalking)
{
    hold({VK_SHIFT, '1'});
    scene->Step(1.0 / 30.0);
    auto* sprite = static_cast<CSpriteObj*>(character);
    EXPECT_EQ(sprite->requestedName, "ATTACK0_%d");
    // The lock is set to 1.0 and already reduced by the length of the step that started the
    // animation.
    EXPECT_NEAR(scene->animLock, 1.0 - 1.0 / 30.0, 1e-9);
    // Walking waits for the lock.
    const D3DXVECTOR3 at = character->GetPosition();
    hold({VK_RIGHT});
    scene->Step(1.0 / 30.0);
    EXPECT_EQ(character->GetPosition(), at);
    EXPECT_EQ(sprite->requestedName, "ATTACK0_%d");
}

TEST_F(EffectTestInput, ShiftNumberWithZLoopsWithoutALock)
{
    hold({VK_SHIFT, 'Z', '1'});
    scene->Step(1.0 / 30.0);
    EXPECT_EQ(static_cast<CSpriteObj*>(character)->requestedName, "ATTACK0_%d");
    // A looping animation has no end to wait for, so walking stays free.
    EXPECT_EQ(scene->animLock, 0.0);
    EXPECT_NE(static_cast<CSpriteObj*>(character)->sprite->flags & SPRITE_LOOP, 0u);
}

TEST_F(EffectTestInput, MissingTestAnimationIsIgnored)
{
    hold({VK_SHIFT, '3'});  // CAST0_1 is not in the sprite
    scene->Step(1.0 / 30.0);
    // The request is dropped whole: the standing animation goes on and no lock is set.
    EXPECT_EQ(static_cast<CSpriteObj*>(character)->requestedName, "STAND_%d");
    EXPECT_EQ(scene->animLock, 0.0);
}

TEST_F(EffectTestInput, RightClickInPlaceLeavesWithResultAndAMovedOneDoesNot)
{
    // Pressed and released 3 pixels apart: the scene stays.
    hold({}, {1});
    scene->Step(1.0 / 30.0);
    g_pointer.x += 3;
    // The release is a poll of its own: the button is down in the old state and up in the new one,
    // and the pointer is compared with where it was pressed.
    hold({});
    scene->Step(1.0 / 30.0);
    EXPECT_EQ(GetTopProcess(), proc);
    EXPECT_EQ(Script::GetVar("Result"), 0);
    EXPECT_EQ(static_cast<CSpriteObj*>(character)->requestedName, "STAND_%d");

    // Pressed and released within 2 pixels: back to the script.
    hold({}, {1});
    scene->Step(1.0 / 30.0);
    g_pointer.y += 2;
    hold({});
    scene->Step(1.0 / 30.0);
    // Leaving puts Script on top but doesn't destroy the effect test, so its scene can still be
    // read below.
    EXPECT_EQ(GetTopProcess(), script);
    EXPECT_EQ(Script::GetVar("Result"), 1);
    EXPECT_EQ(g_effectSounds, 1);
    // Losing the top makes the scene wait for every input to be released next time.
    EXPECT_EQ(scene->waitRelease, 1);
    // -1 means that no press is pending, so a later release can't pair with this one.
    EXPECT_EQ(scene->pressX, -1);
}

TEST_F(EffectTestInput, CWalksThroughWallsAndTheNextCollidedMoveReseats)
{
    // A collision floor of 4 x 4 units around the origin.
    CollisionMeshData data;
    for (int x = -2; x <= 2; ++x)
        for (int z = -2; z <= 2; ++z)
            data.points.push_back(D3DXVECTOR3(float(x), 0, float(z)));
    // Points were pushed with z running fastest, five to a column: at(1, -1) is 3 * 5 + 1 = 16.
    auto at = [](int x, int z) { return std::uint16_t((x + 2) * 5 + (z + 2)); };
    for (int x = -2; x < 2; ++x) {
        for (int z = -2; z < 2; ++z) {
            const std::uint16_t a = at(x, z), b = at(x + 1, z), c = at(x + 1, z + 1), d = at(x, z + 1);
            // Two triangles share the diagonal from a to c and are wound alike, so the cross
            // product of their edges points up for both.
            for (std::uint16_t i : {a, d, c, a, c, b})
                data.indices.push_back(i);
        }
    }
    D3DMATERIAL9 grey{};
    grey.Diffuse = {0.5f, 0.5f, 0.5f, 1};
    data.materials.push_back(grey);
    scene->collision = new CollisionMesh();
    ASSERT_EQ(scene->collision->SetCollisionFromData(data), S_OK);
    scene->collisionBody.radius = 0.1f;
    // The body must stand on the mesh before the first step; a negative result would mean that it
    // found no place.
    ASSERT_GE(CollisionPlace(scene->collision, scene->collisionBody, D3DXVECTOR3(0, 0, 0)), 0);

    // Walking right stops at the wall (x = 2 less the radius).
    for (int i = 0; i < 5; ++i) {
        // Five steps of 0.8 units would reach x = 4, well past the edge of the floor at 2.
        hold({VK_RIGHT});
        scene->Step(1.0 / 30.0);
    }
    EXPECT_NEAR(character->GetPosition().x, 1.9f, 1e-4f);
    // With C held it walks on through.
    hold({VK_RIGHT, 'C'});
    scene->Step(1.0 / 30.0);
    // One free step from 1.9 gives about 2.7, off the mesh, so the body's place on it no longer
    // holds and needReseat is set.
    EXPECT_GT(character->GetPosition().x, 2.5f);
    EXPECT_EQ(scene->needReseat, 1);
    // The next collided move puts it back on the mesh first.
    hold({VK_LEFT});
    scene->Step(1.0 / 30.0);
    EXPECT_EQ(scene->needReseat, 0);
    EXPECT_LE(character->GetPosition().x, 1.9f + 1e-4f);
}

TEST_F(EffectTestInput, TypingTestmodeTogglesTheFlag)
{
    // The leading x and the mixed case show that the word is found at the end of what was typed,
    // whatever its case.
    for (char c : std::string("xTeStMoDe"))
        tovel::data::record_typed_character(c);
    hold({});
    scene->Step(1.0 / 30.0);
    EXPECT_TRUE(efftest_globals().testMode);
    // The typed characters are used up by the toggle; otherwise the same word would flip the flag
    // again at the next step.
    EXPECT_TRUE(tovel::data::typed_characters().empty());
    for (char c : std::string("testmode"))
        tovel::data::record_typed_character(c);
    scene->Step(1.0 / 30.0);
    EXPECT_FALSE(efftest_globals().testMode);
}

} // namespace
