// The last curse on its doubled clock, and the musical note.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/billboard.h"
#include "effect_engine/effect_model.h"
#include "effect_engine/spawn_request.h"
#include "effect_spawn/spawn_effect.h"
#include "effect/visual/light_fade.h"
#include "effect/visual/smoke.h"
#include "effect/visual2/last_curse.h"

#include <cmath>
#include <limits>

namespace {

using namespace effect_test;

class LastCurseTest : public EffectTest {};

// Builds the request used by the whole fixture. Some tests send it through SpawnEffectById, which
// also plays the sounds, and others hand it straight to the constructor to watch the object
// itself.
EffectSpawnRequest curse_request(float scale)
{
    EffectSpawnRequest r;
    r.id = 225;
    r.scale = scale;
    return r;
}

TEST_F(LastCurseTest, AtSixtyFramesItEndsAfterAboutThreeAndAQuarterSeconds)
{
    EXPECT_EQ(SpawnEffectById(curse_request(10.0f)), nullptr);
    auto* curse = first_effect<efEffect::CLastCurse>();
    ASSERT_NE(curse, nullptr);
    // The size is a tenth of the requested scale: 10 gives 1.
    EXPECT_FLOAT_EQ(curse->m_size, 1.0f);
    EXPECT_TRUE(played(L"ef075") && played(L"ef104"));
    const std::int32_t slot = curse->m_slot;
    UpdateEffects(0.0);
    int frames = 0;
    // The limit of 400 frames keeps the test from looping for ever if the curse does not end. The
    // slot was saved beforehand, because the curse may be gone after any update.
    while (still_registered(curse, slot) && frames < 400) {
        UpdateEffects(1.0 / 60);
        ++frames;
    }
    // 195 frames of 1/60 are 3.25 seconds, which is 6.5 on the curse's doubled clock. One frame
    // either way allows for rounding in the summed steps.
    EXPECT_GE(frames, 194);
    EXPECT_LE(frames, 196);
    EXPECT_EQ(count_effects<efEffect::CScreenFade>(), 1);
}

TEST_F(LastCurseTest, ATenthOfASecondIsTwoTenthsOnItsClock)
{
    new efEffect::CLastCurse(curse_request(10.0f));
    auto* curse = first_effect<efEffect::CLastCurse>();
    ASSERT_NE(curse, nullptr);
    UpdateEffects(0.0);
    UpdateEffects(0.1);
    // The clock is advanced by twice the step, so 0.1 reads as 0.2. Motes are due every 0.03, and
    // 0.2 / 0.03 is 6.67, which gives six whole intervals.
    EXPECT_NEAR(curse->m_elapsed, 0.2, 1e-12);
    // Motes every 0.03 of its own time: six in 0.2.
    int motes = 0;
    for (CBillboard* b : live_billboard_list(2))
        motes += b->m_params.color == 0xC8141450u;
    EXPECT_EQ(motes, 6);
}

TEST_F(LastCurseTest, AStepOverOnePointTwoSwitchesPhaseAndMakesTheFirstBlades)
{
    new efEffect::CLastCurse(curse_request(10.0f));
    auto* curse = first_effect<efEffect::CLastCurse>();
    UpdateEffects(0.0);
    // The two steps are chosen to stop on either side of the phase change at 1.2: 2 * 0.45 = 0.9
    // before it, and 2 * (0.45 + 0.16) = 1.22 after it.
    UpdateEffects(0.45);  // own time 0.9: the core glows, still phase 0
    EXPECT_EQ(curse->m_phase, 0);
    int cores = 0;
    for (CBillboard* b : live_billboard_list(2))
        cores += b->m_params.color == 0xFF141450u;
    EXPECT_EQ(cores, 2);
    UpdateEffects(0.16);  // own time 1.22: phase 1 and the blades of 1.2
    EXPECT_EQ(curse->m_phase, 1);
    int blades = 0;
    // The blades are recognised by their pivot, -1 in the second component, not by colour.
    for (CBillboard* b : live_billboard_list(2))
        blades += b->m_params.pivot[1] == -1.0f;
    EXPECT_EQ(blades, 2);
}

TEST_F(LastCurseTest, AStepOverFourAndFourAndAHalfMakesOneTubeAndLosesTheBlast)
{
    new efEffect::CLastCurse(curse_request(10.0f));
    auto* curse = first_effect<efEffect::CLastCurse>();
    UpdateEffects(0.0);
    UpdateEffects(1.975);  // own time 3.95: past the last tube time but one
    // Tubes made so far are counted here, so the check below measures what the long step adds.
    const int tubes = count_effects<CEffectModel>();
    UpdateEffects(0.3);  // own time 4.55: crosses 4.0 and 4.5
    // Two event times pass in this one step, yet it makes a single tube, and the blast belonging
    // to the later time is skipped for good. A caller with long frames loses it.
    EXPECT_EQ(count_effects<CEffectModel>(), tubes + 1);
    EXPECT_EQ(count_effects<efEffect::CExplode>(), 0);
    // These bring the clock to 4.95 and 5.35, still below the end at about 6.5. The curse is
    // therefore alive in the last check and has simply not made up for the missed blast.
    UpdateEffects(0.2);
    UpdateEffects(0.2);
    EXPECT_EQ(count_effects<efEffect::CExplode>(), 0) << "the blast's time has passed";
    EXPECT_NE(first_effect<efEffect::CLastCurse>(), nullptr);
    (void)curse;
}

TEST_F(LastCurseTest, NoteNumbersPickTheirCellOfTheSheet)
{
    for (int n = 0; n < 16; ++n) {
        ResetEffectEngine();
        const float at[3] = {0, 0, 0};
        SpawnMusicalNote(at, n, 2.0f);
        const auto notes = live_billboard_list(2);
        ASSERT_EQ(notes.size(), 1u) << n;
        // The sheet has four columns and four rows, read row by row. Note 6 is column 6 % 4 = 2
        // and row 6 / 4 = 1, so its corner is at 0.5, 0.25.
        EXPECT_FLOAT_EQ(notes[0]->m_params.uv[0], static_cast<float>(n % 4) / 4.0f);
        EXPECT_FLOAT_EQ(notes[0]->m_params.uv[1], static_cast<float>(n / 4) / 4.0f);
        EXPECT_FLOAT_EQ(notes[0]->m_params.uv[2] - notes[0]->m_params.uv[0], 0.25f);
        // The lifetime was set from a float, and 0.8f widened to double differs slightly from 0.8.
        // Comparing with the plain double would fail.
        EXPECT_DOUBLE_EQ(notes[0]->m_lifetime, static_cast<double>(0.8f));
    }
}

TEST_F(LastCurseTest, TheRequestedNoteStaysOnTheSheetAndOnTheNearSide)
{
    struct case_t {
        float asked;
        int lowest, highest;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Asking for -1 leaves the choice open among notes 0 to 11. Other values are cut to a whole
    // number and kept within 0 to 15: 15.9 gives 15, -0.5 gives 0, 1e30 gives 15 and NaN gives 0.
    // The limits must be applied before the conversion, since turning 1e30 or NaN into an int is
    // undefined in C++.
    for (const case_t c : {case_t{5.0f, 5, 5}, case_t{-1.0f, 0, 11}, case_t{1e30f, 15, 15}, case_t{nan, 0, 0},
                           case_t{15.9f, 15, 15}, case_t{-0.5f, 0, 0}}) {
        // The open choice can differ from spawn to spawn, so eight tries give a note outside the
        // range more chances to show.
        for (int repeat = 0; repeat < 8; ++repeat) {
            ResetEffectEngine();
            EffectSpawnRequest r;
            r.id = 625;
            r.scale = 2.0f;
            r.param1 = c.asked;
            SpawnEffectById(r);
            const auto notes = live_billboard_list(2);
            ASSERT_EQ(notes.size(), 1u);
            // Works back from the texture corner to the note number: a corner at 0.25, 0.25 is
            // column 1 and row 1, so 1 + 4 * 1 = 5. Rounding absorbs small float errors.
            const int n = static_cast<int>(std::lround(notes[0]->m_params.uv[0] * 4.0f)) +
                          4 * static_cast<int>(std::lround(notes[0]->m_params.uv[1] * 4.0f));
            EXPECT_GE(n, c.lowest) << c.asked;
            EXPECT_LE(n, c.highest) << c.asked;
            EXPECT_LT(notes[0]->m_params.position[2], 0.0f) << "towards smaller z";
        }
    }
}

} // namespace
