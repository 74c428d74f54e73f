// Cut-in pictures: their names, sweep, trail and lifetime.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect/visual/cut_in.h"
#include "engine/host/host.h"
#include "graphics/d3d_app.h"

namespace {

using namespace effect_test;

// Checks how cut-in pictures are named, scaled, moved, faded and heard. A cut-in settles its
// names, screen scale and first sound on construction, then UpdateEffects carries its sweep and
// trail through the phases. Several inputs are globals, namely the display scale, the effect
// camera, the application's viewport and the spawn mask, so tests that change them put them back.
// A sweep ends by itself, so its slot is saved before it is stepped.
class CutInTest : public EffectTest {};

const float kOrigin[3] = {0, 0, 0};
const float kUnit[2] = {1, 1};

TEST_F(CutInTest, NamesFollowTheirPatterns)
{
    struct case_t {
        int picture, letter;
        bool cutin;
        const char* name;
    };
    // A letter of 0 or more, or the cutin flag, picks the cutin form with at least two digits;
    // otherwise the name is cut with at least three characters, the minus sign included, so -5
    // becomes -05. The letter is counted from a: 1 gives b, and -1 gives the backquote, the
    // character just before a in ASCII.
    const case_t cases[] = {{5, 0, false, "effect\\cutin05a"},     {120, 1, false, "effect\\cutin120b"},
                            {1200, -1, false, "effect\\cut1200"},  {12, -1, false, "effect\\cut012"},
                            {1200, 2, false, "effect\\cutin1200c"}, {7, -1, true, "effect\\cutin07`"},
                            {-5, -1, false, "effect\\cut-05"}};
    for (const case_t& c : cases)
        EXPECT_EQ(CutInPictureName(c.picture, c.letter, c.cutin), c.name) << c.picture << " " << c.letter;
}

TEST_F(CutInTest, SecondPictureTakesTheCutinForm)
{
    auto* cut = new efEffect::CCutIn(12, -1, 3, 1.0f, kOrigin, kUnit, false, false);
    EXPECT_EQ(cut->m_names[0], "effect\\cut012");
    // The second picture has no letter of its own here, yet it takes the cutin form, so 3 becomes
    // 03 followed by the backquote.
    EXPECT_EQ(cut->m_names[1], "effect\\cutin03`");
    EXPECT_EQ(cut->m_group, 8);
    EXPECT_TRUE(played(L"ef720"));
}

// The pictures scale with the game's screen (its back buffer over the logical screen), not with
// whatever viewport the effect camera holds when the cut-in is made.
TEST_F(CutInTest, TheScreenScaleIsTheGamesScreenScale)
{
    // Both values are global and would carry over into later tests, so they are kept here and
    // restored at the end.
    const double kept = tovel::host::record.display_scale;
    const EffectViewCamera kept_camera = CurrentEffectCamera();
    D3DApplication* app = D3D_GetApplication();
    // The effect camera's viewport at the logical screen's size and at a quarter of it.
    for (const UINT width : {1280u, 640u}) {
        EffectViewCamera camera = kept_camera;
        camera.viewport.Width = width;
        camera.viewport.Height = width * 9 / 16;
        SetEffectFallbackCamera(camera);
        // Set along with the fallback camera, so the current camera has the test's viewport
        // whichever of the two it comes from.
        if (app != nullptr)
            app->viewport = camera.viewport;
        // Proves that the viewport really changed; otherwise a scale taken from it could go
        // unnoticed.
        ASSERT_EQ(CurrentEffectCamera().viewport.Width, width);
        // Both scales are exact in float, and neither matches the ratio of the two viewport
        // widths.
        for (const double scale : {0.75, 1.5}) {
            tovel::host::record.display_scale = scale;
            auto* cut = new efEffect::CCutIn(20, -1, 0, 1.0f, kOrigin, kUnit, false, false);
            EXPECT_FLOAT_EQ(cut->m_screenScale, float(scale)) << "a viewport " << width << " wide";
            // Deleted by hand because it is never updated and would otherwise pile up over the
            // four rounds.
            delete cut;
        }
    }
    SetEffectFallbackCamera(kept_camera);
    if (app != nullptr)
        app->viewport = kept_camera.viewport;
    tovel::host::record.display_scale = kept;
}

TEST_F(CutInTest, ALongStepShiftsTheTrailPerIntervalPassed)
{
    auto* cut = CreateCutIn(10, -1, 1.0f, 1, false);
    ASSERT_EQ(cut->m_phaseTimes.size(), 4u);
    UpdateEffects(0);
    UpdateEffects(0.1);
    UpdateEffects(0.2);  // 0.3 s: three multiples of the interval passed
    // Entry 0 is the leading picture. Three intervals have passed, so entries 1 to 3 have reached
    // its place while entry 4 still lags behind.
    for (int k = 1; k <= 3; ++k) {
        EXPECT_FLOAT_EQ(cut->m_posA[k][0], cut->m_posA[0][0]) << k;
        EXPECT_FLOAT_EQ(cut->m_posA[k][1], cut->m_posA[0][1]) << k;
    }
    EXPECT_NE(cut->m_posA[4][0], cut->m_posA[0][0]);
}

TEST_F(CutInTest, SweepEndsAfterItsPhasesAndAStillOneStays)
{
    // Direction -1 makes the mirrored sweep, with its first picture widened to 1.2.
    auto* sweep = CreateCutIn(10, -1, 1.0f, -1, true);
    EXPECT_TRUE(sweep->m_mirrored);
    EXPECT_FLOAT_EQ(sweep->m_pictureScale[0][0], 1.2f);
    auto* still = new efEffect::CCutIn(20, -1, 0, 1.0f, kOrigin, kUnit, false, false);
    const std::int32_t sweep_slot = sweep->m_slot, still_slot = still->m_slot;
    UpdateEffects(0);
    UpdateEffects(0.5);  // drifting: no fade yet
    EXPECT_FLOAT_EQ(sweep->m_fade, 0.0f);
    // The sweep is now 1.0 s old; the times noted below continue this sum.
    UpdateEffects(0.5);  // leaving and half faded
    EXPECT_NEAR(sweep->m_fade, 0.5f, 1e-3f);
    UpdateEffects(0.7);  // 1.7 s: holding its last keys
    EXPECT_TRUE(still_registered(sweep, sweep_slot));
    EXPECT_FLOAT_EQ(sweep->m_fade, 1.0f);
    UpdateEffects(0.2);  // 1.9 s
    EXPECT_FALSE(still_registered(sweep, sweep_slot));
    // Nearly 12 s in total: a still cut-in has no phases that would end it, and even the last
    // trail entry stays at the origin.
    UpdateEffects(10.0);
    EXPECT_TRUE(still_registered(still, still_slot));
    EXPECT_FLOAT_EQ(still->m_posA[9][0], 0.0f);
}

TEST_F(CutInTest, CreateCutInClearsTheActorMaskAfterwards)
{
    // The mask flag must be false afterwards whatever it was before, or the next effect spawned
    // would take the actor mask too.
    for (bool before : {false, true}) {
        ResetEffectEngine();
        g_effectMask2Spawn = before;
        efEffect::CCutIn* cut = CreateCutIn(10, 0, 1.0f, 1, false);
        EXPECT_FALSE(g_effectMask2Spawn);
        EXPECT_EQ(cut->m_updateMask, kEffectMaskActor);
        EXPECT_EQ(cut->m_names[0], "effect\\cutin10a");
    }
    g_effectMask2Spawn = false;
}

TEST_F(CutInTest, AltSoundPlaysThreeSounds)
{
    // The last argument replaces ef720 with three other sounds, one of them at once.
    new efEffect::CCutIn(20, -1, 0, 1.0f, kOrigin, kUnit, false, true);
    EXPECT_TRUE(played(L"ef70z2"));
    EXPECT_FALSE(played(L"ef720"));
    EXPECT_FALSE(played(L"ef906")) << "the other two wait 0.9 s";
    EXPECT_FALSE(played(L"ef907"));
    UpdateEffects(0);
    // Passes the 0.9 s wait in one step, so both delayed sounds play within it.
    UpdateEffects(1.0);
    EXPECT_TRUE(played(L"ef906"));
    EXPECT_TRUE(played(L"ef907"));
}

} // namespace
