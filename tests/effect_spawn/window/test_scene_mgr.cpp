// The ambient particle scene: the script commands' records, spawn counts by type and rate, the
// pre-run, pausing and hiding, speeds and sizes of 0, the particle cap, the host's camera put
// back, and every scene command from Lua with right and wrong arguments.
#include "tests/effect_spawn/effect_test_support.h"

#include <lua.hpp>

#include <cmath>
#include <cstring>
#include <string>

#include "effect_engine/billboard.h"
#include "effect_engine/scene_mgr.h"

namespace {

using effect_test::EffectTest;

// Exercises the ambient particle scene on two levels: through the C++ calls, and through the Lua
// commands that lead to them. The scene's settings and camera are global records that can be set
// before there is a scene; SceneExec then creates the manager in g_sceneMgr or goes on with the
// existing one, and SceneRelease clears it. The particles are billboards that the manager keeps in
// its own list, which may hold null entries. Tests that step a scene made without a pre-run give
// it an update of 0 first.
class SceneMgrTest : public EffectTest {
protected:
    // Every particle's drawn values are finite.
    static bool AllFinite(const CSceneMgr& scene)
    {
        for (const CBillboard* p : scene.m_particles) {
            // The list can have empty entries, and they must be skipped before any value is read.
            if (!p)
                continue;
            for (float v : p->m_current.position)
                if (!std::isfinite(v))
                    return false;
            if (!std::isfinite(p->m_lifetime) || !std::isfinite(p->m_current.size[0]))
                return false;
        }
        return true;
    }
};

TEST_F(SceneMgrTest, FireflyTypeWithoutNameTakesFireflyAndItsLowerBox)
{
    SceneSetInfo(1, 1.0f, 1.0f, 1.0, "");
    const SceneInfo& info = GetSceneInfo();
    EXPECT_EQ(info.texture, "firefly");
    EXPECT_EQ(info.areaX, 50.0f);
    EXPECT_EQ(info.areaZ, 50.0f);
    EXPECT_EQ(info.areaTop, 20.0f);
    EXPECT_EQ(info.areaBottom, -20.0f);

    // An asterisk counts as no name, like the null pointer below, and types 0 and 3 then fall back
    // to ball_02. Setting the type also replaces the firefly box, whose top is 20, with one that
    // reaches 50.
    SceneSetInfo(0, 1.0f, 1.0f, 1.0, "*");
    EXPECT_EQ(GetSceneInfo().texture, "ball_02");
    EXPECT_EQ(GetSceneInfo().areaTop, 50.0f);
    EXPECT_EQ(GetSceneInfo().areaBottom, -50.0f);
    SceneSetInfo(3, 1.0f, 1.0f, 1.0, nullptr);
    EXPECT_EQ(GetSceneInfo().texture, "ball_02");
    SceneSetInfo(2, 1.0f, 1.0f, 1.0, "snow");
    EXPECT_EQ(GetSceneInfo().texture, "snow");
}

TEST_F(SceneMgrTest, TypesOutsideTheTableKeepTheArea)
{
    // The area is set first because setting a type in the table, 0 to 4, would overwrite it. Type
    // 7 has no box of its own, so these values must survive, and it has no pre-run either.
    SceneSetArea(10.0f, 5.0f, -5.0f);
    SceneSetInfo(7, 1.0f, 1.0f, 1.0, "x");
    EXPECT_EQ(GetSceneInfo().areaX, 10.0f);
    EXPECT_EQ(GetSceneInfo().areaTop, 5.0f);
    EXPECT_EQ(ScenePrerunSteps(7), 0);
}

TEST_F(SceneMgrTest, PrerunOfAFireflySceneMakesFiftySteps)
{
    // Slow fireflies outlive the pre-run, so every step's particle is still there.
    SceneSetInfo(1, 0.1f, 1.0f, 1.0, "");
    // True asks for the pre-run, so the particles are there before the first update. At this rate
    // each of the 50 steps leaves one particle.
    SceneExec(true);
    ASSERT_NE(g_sceneMgr, nullptr);
    EXPECT_EQ(g_sceneMgr->AliveCount(), 50u);
    EXPECT_TRUE(g_sceneMgr->m_active);
    EXPECT_TRUE(g_sceneMgr->m_visible);
    EXPECT_TRUE(AllFinite(*g_sceneMgr));
    // A further exec keeps the particles and pre-runs again.
    SceneExec(true);
    EXPECT_EQ(g_sceneMgr->AliveCount(), 100u);
}

TEST_F(SceneMgrTest, SpawnCountFollowsTheSceneClock)
{
    SceneSetInfo(0, 1.0f, 1.0f, 1.0, "");
    SceneExec(false);
    ASSERT_NE(g_sceneMgr, nullptr);
    EXPECT_EQ(g_sceneMgr->AliveCount(), 0u);
    // Update is called directly, with the clock set by hand. Three spawns fit a clock that already
    // includes the step: 0.04 to 0.16 crosses 0.05, 0.10 and 0.15. Counted forward from 0.16 to
    // 0.28, the step would cross only 0.20 and 0.25.
    g_sceneMgr->m_elapsed = 0.16;
    g_sceneMgr->Update(0.12);
    EXPECT_EQ(g_sceneMgr->AliveCount(), 3u);
}

TEST_F(SceneMgrTest, RateDividesTheIntervalOfEveryType)
{
    const struct {
        int type;
        double interval;
    } cases[] = {{0, 0.05}, {1, 0.1}, {2, 0.05}, {3, 0.005}, {4, 0.005}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(SceneSpawnInterval(c.type, 1.0), c.interval) << c.type;
        EXPECT_DOUBLE_EQ(SceneSpawnInterval(c.type, 2.0), c.interval / 2) << c.type;
    }
    // A type outside the table gets the rate itself back, 0.25. A base of 1 divided by the rate
    // would have given 4.
    EXPECT_EQ(SceneSpawnInterval(5, 0.25), 0.25);
}

TEST_F(SceneMgrTest, PausedSceneStaysStillButStillDraws)
{
    SceneSetInfo(1, 0.1f, 1.0f, 1.0, "");
    SceneExec(true);
    ASSERT_NE(g_sceneMgr, nullptr);
    g_sceneMgr->m_active = false;
    const std::size_t alive = g_sceneMgr->AliveCount();
    // The position is compared exactly later on, since a paused particle must not move at all.
    const float x = g_sceneMgr->m_particles[0]->m_current.position[0];
    UpdateEffects(0.5);
    EXPECT_EQ(g_sceneMgr->AliveCount(), alive);
    EXPECT_EQ(g_sceneMgr->m_particles[0]->m_current.position[0], x);
    // The device records draws as they come, so older ones are cleared to leave only those of the
    // next call.
    device.draws.clear();
    DrawEffects(5, static_cast<std::int32_t>(kEffectMaskScript));
    ASSERT_FALSE(device.draws.empty());
    EXPECT_EQ(device.draws[0].type, D3DPT_TRIANGLELIST);
    // Each particle is a quad of four vertices drawn as two triangles, so the primitives are half
    // the vertices.
    EXPECT_EQ(device.draws[0].vertices % 4, 0u);
    EXPECT_EQ(device.draws[0].primitives, device.draws[0].vertices / 2);

    // Hiding is separate from pausing: the scene keeps its particles, but no draw may reach the
    // device.
    g_sceneMgr->m_visible = false;
    device.draws.clear();
    DrawEffects(5, static_cast<std::int32_t>(kEffectMaskScript));
    EXPECT_TRUE(device.draws.empty());
}

TEST_F(SceneMgrTest, SpeedOrSizeZeroStaysFiniteAndSpawnsNothing)
{
    const struct {
        const char* name;
        float speed, size;
    } cases[] = {{"speed 0", 0.0f, 1.0f}, {"size 0", 1.0f, 0.0f}, {"speed NaN", NAN, 1.0f}, {"size inf", 1.0f, INFINITY}};
    // Each bad value runs through all five types, since they move and size their particles in
    // different ways. NaN matters because it compares false with everything and would slip past a
    // plain test for values at or below zero.
    for (const auto& c : cases) {
        for (int type = 0; type < 5; ++type) {
            SceneSetInfo(type, c.speed, c.size, 1.0, "");
            SceneExec(true);
            ASSERT_NE(g_sceneMgr, nullptr);
            UpdateEffects(0.5);
            EXPECT_EQ(g_sceneMgr->AliveCount(), 0u) << c.name << " type " << type;
            EXPECT_TRUE(AllFinite(*g_sceneMgr)) << c.name;
            // SceneExec keeps an existing manager and its particles, so each case must release its
            // own to start from nothing.
            SceneRelease();
        }
    }
}

TEST_F(SceneMgrTest, DeadParticlesAreRebuiltInPlaceAndTheListIsCapped)
{
    // Streaks at a huge rate: one long step asks for far more than the cap.
    SceneSetInfo(3, 1.0f, 1.0f, 1.0e6, "");
    SceneExec(false);
    ASSERT_NE(g_sceneMgr, nullptr);
    UpdateEffects(0.0);  // the engine's first step of a new effect
    // The base interval of 0.005 s divided by a rate of a million is 5 nanoseconds, so this one
    // second asks for 200 million particles.
    UpdateEffects(1.0);
    EXPECT_LE(g_sceneMgr->m_particles.size(), kMaxSceneParticles);
    EXPECT_GT(g_sceneMgr->AliveCount(), 0u);
    // Later steps reuse the dead ones instead of growing the list.
    const std::size_t size = g_sceneMgr->m_particles.size();
    UpdateEffects(10.0);
    UpdateEffects(0.1);
    EXPECT_LE(g_sceneMgr->m_particles.size(), kMaxSceneParticles);
    // The list must not shrink either: dead particles keep their entries and wait to be rebuilt.
    EXPECT_GE(g_sceneMgr->m_particles.size(), size);
    EXPECT_TRUE(AllFinite(*g_sceneMgr));
}

TEST_F(SceneMgrTest, HostCameraIsPutBackAfterUpdateAndDraw)
{
    const EffectViewCamera before = CurrentEffectCamera();
    SceneSetInfo(1, 0.1f, 1.0f, 1.0, "");
    // The scene's camera is turned well away from the host's, so that a camera left in place would
    // show in the comparison.
    SceneSetCamera(0.0, 90.0f, 10.0f, 0.0f);
    SceneExec(true);
    UpdateEffects(0.1);
    DrawEffects(5, static_cast<std::int32_t>(kEffectMaskScript));
    const EffectViewCamera after = CurrentEffectCamera();
    EXPECT_EQ(after.eye.x, before.eye.x);
    EXPECT_EQ(after.eye.y, before.eye.y);
    EXPECT_EQ(after.eye.z, before.eye.z);
    EXPECT_EQ(after.at.x, before.at.x);
    EXPECT_EQ(after.at.z, before.at.z);
    // The matrix is compared byte by byte, so it has to be the very same matrix and not merely a
    // close one.
    EXPECT_EQ(0, std::memcmp(&after.view, &before.view, sizeof(D3DMATRIX)));
}

TEST_F(SceneMgrTest, CameraTurnsOverItsDurationOrAtOnce)
{
    // A duration of 0 puts the camera there at once, which gives the timed turn below a known
    // start of 0.
    SceneSetCamera(0.0, 0.0f, 0.0f, 0.0f);
    SceneSetCamera(2.0, 90.0f, 0.0f, 0.0f);
    const SceneCamera& camera = GetSceneCamera();
    EXPECT_EQ(camera.from[0], 0.0f);
    // Angles are given in degrees and stored in radians; the factor is pi / 180.
    EXPECT_FLOAT_EQ(camera.to[0], 90.0f * 0.017453292f);
    EXPECT_EQ(camera.duration, 2.0);
    SceneSetInfo(1, 0.1f, 1.0f, 1.0, "");
    SceneExec(false);
    UpdateEffects(0.0);  // the engine's first step of a new effect
    UpdateEffects(1.0);
    EXPECT_DOUBLE_EQ(GetSceneCamera().elapsed, 1.0);
    // The clock would reach 6.0, but it stops at the turn's duration of 2.0.
    UpdateEffects(5.0);
    EXPECT_DOUBLE_EQ(GetSceneCamera().elapsed, 2.0);

    SceneSetCamera(0.0, 45.0f, 0.0f, 0.0f);
    // The reference taken earlier sees the new turn, because the record is updated in place. A
    // duration of 0 makes start and end equal.
    EXPECT_EQ(camera.from[0], camera.to[0]);
    SceneSetFov(0.0f);
    EXPECT_EQ(camera.fov, 0.0f);
}

TEST_F(SceneMgrTest, ReleaseAndSceneEndClearTheManager)
{
    SceneSetInfo(0, 1.0f, 1.0f, 1.0, "");
    SceneExec(false);
    ASSERT_NE(g_sceneMgr, nullptr);
    // The group and the mask must match what the drawing tests pass to DrawEffects, or the scene
    // would not be drawn.
    EXPECT_EQ(g_sceneMgr->m_group, 5);
    EXPECT_EQ(g_sceneMgr->m_updateMask, kEffectMaskScript);
    SceneRelease();
    EXPECT_EQ(g_sceneMgr, nullptr);
    SceneExec(false);
    // Releasing all effects destroys the manager without SceneRelease, so the global pointer has
    // to be cleared on this path too.
    ReleaseAllEffects();
    EXPECT_EQ(g_sceneMgr, nullptr);
    // The records outlive the managers.
    EXPECT_EQ(GetSceneInfo().type, 0);
}

// Adds a fresh Lua state with the scene commands to each test, so globals or errors of one script
// cannot reach the next. The state is opened after the engine's setup and closed before its
// teardown.
class SceneCommands : public SceneMgrTest {
protected:
    void SetUp() override
    {
        SceneMgrTest::SetUp();
        L = luaL_newstate();
        luaL_openlibs(L);
        OpenEffectSceneBindings(L);
    }
    void TearDown() override
    {
        lua_close(L);
        SceneMgrTest::TearDown();
    }
    // The error of running the chunk, or "" when it ran.
    std::string Run(const std::string& source)
    {
        // Loading catches syntax errors and lua_pcall catches runtime ones; both leave the message
        // on top of the stack.
        if (luaL_loadstring(L, source.c_str()) == 0 && lua_pcall(L, 0, 0, 0) == 0)
            return "";
        // The text belongs to Lua, so it is copied before the pop that lets Lua collect it.
        std::string error = lua_tostring(L, -1);
        lua_pop(L, 1);
        return error;
    }
    lua_State* L = nullptr;
};

TEST_F(SceneCommands, EveryCommandRunsWithItsArguments)
{
    EXPECT_EQ(Run("_SceneSetInfo(1, 2, 3, 1)"), "");
    EXPECT_EQ(GetSceneInfo().texture, "firefly");
    EXPECT_EQ(Run("_SceneSetInfo(0, 2, 3, 1, 'snow')"), "");
    EXPECT_EQ(GetSceneInfo().texture, "snow");
    EXPECT_EQ(Run("_SceneSetArea(30, 10, -10)"), "");
    // One width serves both horizontal sides, so the first argument also sets Z.
    EXPECT_EQ(GetSceneInfo().areaZ, 30.0f);
    EXPECT_EQ(Run("_SceneSetCamera(0, 90, 0, 0)"), "");
    EXPECT_EQ(Run("_SceneSetFov(45)"), "");
    EXPECT_FLOAT_EQ(GetSceneCamera().fov, 45.0f * 0.017453292f);
    // Without an argument the field of view goes back to 0, the same as SceneSetFov(0).
    EXPECT_EQ(Run("_SceneSetFov()"), "");
    EXPECT_EQ(GetSceneCamera().fov, 0.0f);
    // With no scene both queries answer false and raise no error.
    EXPECT_EQ(Run("assert(_SceneIsActive() == false and _SceneIsVisible() == false)"), "");
    EXPECT_EQ(Run("_SceneExec()"), "");
    ASSERT_NE(g_sceneMgr, nullptr);
    EXPECT_EQ(Run("assert(_SceneIsActive() and _SceneIsVisible())"), "");
    EXPECT_EQ(Run("_SceneSetActive(false); _SceneSetVisible(false)"), "");
    EXPECT_EQ(Run("assert(not _SceneIsActive() and not _SceneIsVisible())"), "");
    EXPECT_EQ(Run("_SceneExec(true)"), "");
    EXPECT_EQ(Run("_SceneRelease()"), "");
    EXPECT_EQ(g_sceneMgr, nullptr);
    // Flags of a scene that is not there are neither set nor an error.
    EXPECT_EQ(Run("_SceneSetActive(true)"), "");
    EXPECT_EQ(Run("_SceneRelease()"), "");
}

TEST_F(SceneCommands, WrongArgumentsNameTheCommandAndChangeNothing)
{
    // A known record is set first, so that a command which stored some of its arguments before
    // refusing the rest would show at the end.
    SceneSetInfo(2, 1.0f, 1.0f, 1.0, "flake");
    const struct {
        const char* call;
        const char* name;
    } cases[] = {
        {"_SceneSetInfo('a', 1, 1, 1)", "_SceneSetInfo"},
        {"_SceneSetInfo(1, 1, 1, 1, {})", "_SceneSetInfo"},
        {"_SceneSetInfo(1, 1, 1)", "_SceneSetInfo"},
        {"_SceneSetArea(1, 'top', 1)", "_SceneSetArea"},
        {"_SceneSetCamera(1, 2, 3)", "_SceneSetCamera"},
        {"_SceneSetFov('wide')", "_SceneSetFov"},
        {"_SceneExec(1)", "_SceneExec"},
        {"_SceneSetActive(1)", "_SceneSetActive"},
        {"_SceneSetVisible('yes')", "_SceneSetVisible"},
        {"_SceneIsActive(1)", "_SceneIsActive"},
        {"_SceneIsVisible(1)", "_SceneIsVisible"},
        {"_SceneRelease(1)", "_SceneRelease"},
    };
    // The calls cover a wrong type, a missing argument, and numbers or strings where a boolean is
    // needed, which Lua would otherwise accept as true. Queries and release refuse extra arguments
    // as well.
    for (const auto& c : cases) {
        const std::string error = Run(c.call);
        EXPECT_NE(error.find(std::string("error in function '") + c.name + "'."), std::string::npos)
            << c.call << ": " << error;
        EXPECT_NE(error.find("expected"), std::string::npos) << c.call;
    }
    EXPECT_EQ(GetSceneInfo().type, 2);
    EXPECT_EQ(GetSceneInfo().texture, "flake");
    // The refused _SceneExec(1) must not have created a scene.
    EXPECT_EQ(g_sceneMgr, nullptr);
}

TEST_F(SceneCommands, TypeOutsideTheIntegersSpawnsNothing)
{
    // In Lua 1/0 is infinity, which has no integer value, and casting it directly is undefined in
    // C++. It has to count as a type outside the table, so that neither the pre-run nor the later
    // update spawns anything.
    EXPECT_EQ(Run("_SceneSetInfo(1/0, 1, 1, 1); _SceneExec(true)"), "");
    ASSERT_NE(g_sceneMgr, nullptr);
    UpdateEffects(0.5);
    EXPECT_EQ(g_sceneMgr->AliveCount(), 0u);
}

} // namespace
