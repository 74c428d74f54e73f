// The world end on its doubled clock, and the iceberg.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/billboard.h"
#include "effect_engine/effect_camera.h"
#include "effect_engine/effect_model.h"
#include "effect_spawn/spawn_effect.h"
#include "effect/visual/light_fade.h"
#include "effect/visual2/iceberg.h"
#include "effect/visual2/stone_storm.h"
#include "effect/visual2/world_end.h"

namespace {

using namespace effect_test;

// Large scene effects are driven over their timelines, and the tests check what they leave: screen
// or field fades, rings, sounds and the hold on the shared camera. The world end runs its own
// clock at twice the update time, so times in its timeline are double the sum of the steps. The
// iceberg and tempest cases end on the first update because their models are absent. The camera's
// holder count is shared state, which each ending effect must give back.
class WorldEndTest : public EffectTest {};

const float kAt[3] = {0.0f, 0.0f, 0.0f};

TEST_F(WorldEndTest, AtSixtyFramesItEndsAfterAboutOneHundredAndNinetyFiveFrames)
{
    EffectSpawnRequest r;
    r.id = 423;
    r.scale = 9.0f;  // not read
    EXPECT_EQ(SpawnEffectById(r), nullptr);
    auto* end = first_effect<efEffect::CWorldEnd>();
    ASSERT_NE(end, nullptr);
    EXPECT_FLOAT_EQ(end->m_scale, 1.5f);
    EXPECT_EQ(end->m_colourA, 0xA0D2F0u);
    const std::int32_t slot = end->m_slot;
    UpdateEffects(0.0);
    int frames = 0;
    while (still_registered(end, slot) && frames < 400) {
        UpdateEffects(1.0 / 60);
        ++frames;
    }
    // About 195 frames are 3.25 s of updates, or 6.5 on the doubled clock; one frame either way is
    // left for rounding.
    EXPECT_GE(frames, 194);
    EXPECT_LE(frames, 196);
    const auto fades = all_effects_of<efEffect::CScreenFade>();
    ASSERT_EQ(fades.size(), 1u);
    EXPECT_EQ(fades[0]->m_colour & 0xFFFFFFu, 0xFFFFFFu);
}

TEST_F(WorldEndTest, AStepOverTheLastRingAndTheFlashMakesOnlyTheRing)
{
    new efEffect::CWorldEnd(kAt, 0x00141450u, 0x00000000u, 1.5f);
    UpdateEffects(0.0);
    UpdateEffects(1.5);   // own time 3.0
    UpdateEffects(0.45);  // 3.9: the ring of 3.8
    UpdateEffects(0.07);  // 4.04: the ring of 4.0
    // The count is taken as a baseline just before the step under test, because earlier rings may
    // still be alive and other models may count too.
    const int rings = count_effects<CEffectModel>();
    // The step of 0.25 s adds 0.5 of own time. The ring due at 4.2 is caught up, but the flash due
    // at 4.5 is skipped, since its moment is already behind at 4.54.
    UpdateEffects(0.25);  // 4.54: crosses 4.2 and 4.5
    EXPECT_EQ(count_effects<CEffectModel>(), rings + 1);
    int lines = 0;
    // The flash's lines are known by their width of 180; other billboards of this group don't
    // matter here.
    for (CBillboard* b : live_billboard_list(2))
        lines += b->m_params.size[0] == 180.0f;
    EXPECT_EQ(lines, 0) << "the flash's time has passed";
}

TEST_F(WorldEndTest, TheDarkVersionFlashesTheScreenBlack)
{
    EffectSpawnRequest r;
    r.id = 424;
    SpawnEffectById(r);
    UpdateEffects(0.0);
    // Thirty steps of 0.1 s reach about 6.0 on the doubled clock.
    for (int i = 0; i < 30; ++i)
        UpdateEffects(0.1);
    const auto fades = all_effects_of<efEffect::CScreenFade>();
    ASSERT_EQ(fades.size(), 1u);
    EXPECT_EQ(fades[0]->m_colour, 0xFF000000u);
}

TEST_F(WorldEndTest, AnIcebergWithoutItsModelEndsAtOnceAndGivesTheCameraBack)
{
    // The count is compared with its value before the spawn, so the test does not depend on who
    // else holds the camera.
    const int holders = GetEffectCamera().m_holders;
    EXPECT_EQ(SpawnEffectByIdScaled(429, kAt, 2.0f, nullptr), nullptr);
    auto* berg = first_effect<efEffect::CIceberg>();
    ASSERT_NE(berg, nullptr);
    EXPECT_FLOAT_EQ(berg->m_scale, 0.7f);
    EXPECT_FLOAT_EQ(berg->m_spread, 98.0f);
    EXPECT_FLOAT_EQ(berg->m_height, 30.0f);
    EXPECT_EQ(GetEffectCamera().m_holders, holders + 1);
    EXPECT_TRUE(played(L"ef077b"));
    const std::int32_t slot = berg->m_slot;
    UpdateEffects(0.0);
    EXPECT_FALSE(still_registered(berg, slot));
    EXPECT_EQ(GetEffectCamera().m_holders, holders);
    EXPECT_EQ(count_effects<efEffect::CFieldFade>(), 1) << "the field fades back";
    EXPECT_EQ(live_billboard_list(5).size(), 0u) << "nothing of the timeline";
}

TEST_F(WorldEndTest, ReleasingEverythingRegistersNoFadeAndKeepsTheHoldersAtNought)
{
    SpawnIceberg(kAt, 2.0f);
    SpawnIceberg(kAt, 2.0f);
    // No update has run, so both icebergs still hold the camera. Release has to drop both holds,
    // yet must not start the field fade that a normal end makes, because that would leave a live
    // effect behind.
    ReleaseAllEffects();
    EXPECT_EQ(LiveEffectCount(), 0u);
    EXPECT_EQ(GetEffectCamera().m_holders, 0);
}

TEST_F(WorldEndTest, ATempestWithoutItsModelEndsSilentlyButStillBrightensTheField)
{
    const int holders = GetEffectCamera().m_holders;
    EXPECT_EQ(SpawnEffectByIdScaled(431, kAt, 2.0f, nullptr), nullptr);
    auto* storm = first_effect<efEffect::CTempest>();
    ASSERT_NE(storm, nullptr);
    EXPECT_TRUE(played_sounds().empty());
    const std::int32_t slot = storm->m_slot;
    UpdateEffects(0.0);
    EXPECT_FALSE(still_registered(storm, slot));
    EXPECT_EQ(GetEffectCamera().m_holders, holders);
    // The fade back comes with the end of the effect even though nothing of the tempest was shown
    // or heard.
    EXPECT_EQ(count_effects<efEffect::CFieldFade>(), 1);
}

TEST_F(WorldEndTest, TheCatastropheSoundsOnceForAStepOverTwoAndFourAndAlternatesItsEruptions)
{
    auto* storm = new efEffect::CCatastrophe(kAt, 1.0f);
    UpdateEffects(0.0);
    UpdateEffects(1.9);
    // Sounds of the first 1.9 s are dropped, so the count below covers just the one long step.
    played_sounds().clear();
    UpdateEffects(2.2);  // 1.9 to 4.1
    int sounds = 0;
    for (const played_sound_t& s : played_sounds())
        sounds += s.path.find(L"\\ef147.") != std::wstring::npos;
    // The step crosses both 2 and 4 s, but the sound plays once for the step, not once for each
    // mark passed.
    EXPECT_EQ(sounds, 1);
    EXPECT_GT(storm->m_eruptions, 1);
    EXPECT_GE(GetEffectCamera().m_holders, 1);
}

} // namespace
