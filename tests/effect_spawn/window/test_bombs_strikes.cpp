// The ring bombs, dark magic, webs and stacked rings, the byako strikes, the morning shot and
// small impacts, the galaxy, energy ball and magma, and the magic circle.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/beam.h"
#include "effect_engine/primitive.h"
#include "effect_spawn/spawn_effect.h"
#include "effect/visual/black_hole.h"
#include "effect/visual/rotate_hit.h"
#include "effect/visual/smoke.h"
#include "effect/visual2/byako.h"
#include "effect/visual2/dark_magic.h"
#include "effect/visual2/explosion.h"
#include "effect/visual2/galaxy.h"
#include "effect/visual2/magic_circle.h"
#include "effect/visual2/morning_shot.h"
#include "effect/visual2/poison.h"
#include "effect/visual2/ring_bombs.h"
#include "effect/visual2/webs.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace effect_test;

class BombStrikeTest : public EffectTest {};

const float kAt[3] = {0.0f, 0.0f, 0.0f};

// Fills in the id and scale and leaves the other fields at their defaults; tests that need a
// target, variant or height set it on the returned copy.
EffectSpawnRequest request(int id, float scale = 1.0f)
{
    EffectSpawnRequest r;
    r.id = id;
    r.scale = scale;
    return r;
}

TEST_F(BombStrikeTest, AStepAcrossTwoAndThreeTenthsRingsReleasesTheFiresAndEndsTheBomb)
{
    auto* bomb = new efEffect::CCorrinBomb(4.0f, 1.0, kAt);
    const std::int32_t slot = bomb->m_slot;
    // A step of no time gives the bomb its first update on its own, so the 0.35 s below arrives in
    // a later update. Many tests here separate the two this way, since some effects treat their
    // first update differently.
    UpdateEffects(0.0);
    EXPECT_EQ(live_billboards(5), 1u);
    UpdateEffects(0.35);
    EXPECT_FALSE(still_registered(bomb, slot));
    EXPECT_EQ(live_billboards(5), 2u);
    const auto fires = all_effects_of<efEffect::CCorrinBombFire>();
    // The bomb ends inside this step, so fires due at different moments all have to be released by
    // it: 32 ordinary ones, then a last one from above.
    ASSERT_EQ(fires.size(), 33u);
    EXPECT_TRUE(fires.back()->m_fromAbove);
    EXPECT_DOUBLE_EQ(fires.back()->m_duration, 0.8);
    // Writing the bound as i + 1 leaves out the last fire, which was checked above and follows
    // other rules. Among the rest, the even ones carry the sounds, so 16 of 32 are audible.
    for (std::size_t i = 0; i + 1 < fires.size(); ++i) {
        EXPECT_FALSE(fires[i]->m_fromAbove);
        EXPECT_EQ(fires[i]->m_sounds, i % 2 == 0) << i;
        EXPECT_GE(fires[i]->m_duration, 0.3);
        EXPECT_LT(fires[i]->m_duration, 0.7);
    }
    EXPECT_TRUE(played(L"ef063") && played(L"ef064") && played(L"ef077"));
}

TEST_F(BombStrikeTest, TheCentralSpotThrowsNoEmbersAndItsMeteorFallsFromTheHeight)
{
    new efEffect::CCorrinBombFire(2.0, kAt, 1.0f, true, false);
    UpdateEffects(0.0);
    // At 0.3 s of 2.0 an ordinary spot could already show embers; this one must have none.
    UpdateEffects(0.3);
    EXPECT_EQ(live_billboards(5), 0u);
    UpdateEffects(1.3);  // the glow half a second before the end
    EXPECT_EQ(live_billboards(5), 1u);
    // The steps add up to 0.3 + 1.3 + 0.4 = 2.0 s, the full duration, and that is when the meteor
    // appears.
    UpdateEffects(0.4);
    const auto meteors = all_effects_of<efEffect::CCorrinBombMeteo>();
    ASSERT_EQ(meteors.size(), 1u);
    ASSERT_NE(meteors[0]->m_beam, nullptr);
    EXPECT_FLOAT_EQ(meteors[0]->m_beam->m_points[0][1], 30.0f);
}

TEST_F(BombStrikeTest, AMeteorRisesAndFallsOverItsPointAddingOnePointAStepAndASparkATick)
{
    const float P[3] = {3.0f, 0.0f, -2.0f};
    auto* meteor = new efEffect::CCorrinBombMeteo(1.0, 1.0f, P, 10.0f, false, true);
    EXPECT_TRUE(played(L"ef933"));
    ASSERT_NE(meteor->m_beam, nullptr);
    CEffectBeam* beam = meteor->m_beam;
    // The flag keeps the beam alive after the meteor has let go of it, so its points can still be
    // read. In return the test has to unregister and delete it at the end.
    beam->m_flags |= EFFECT_KEEP;
    UpdateEffects(0.0);
    const int before = beam->m_lastIndex;
    UpdateEffects(0.25);
    // The trail grows by one point per update, however long the step is, so the frame rate decides
    // how finely the arc is sampled.
    EXPECT_EQ(beam->m_lastIndex, before + 1);
    // At a quarter of the flight the height is 10 * 0.7071, about 7.07. A straight climb to a peak
    // at half time would give 5.
    EXPECT_NEAR(beam->m_points[beam->m_lastIndex][1], 10.0f * std::sqrt(0.5f), 1e-4f);
    UpdateEffects(0.3);  // 0.55: streaks from 0.5 D on, one a hundredth of a second
    const int streaks = static_cast<int>(live_billboards(5));
    // m_lastIndex is the index of the last valid point, not a count, hence the <=. The flight is
    // vertical, so x and z must equal those of P at each point.
    for (int i = 0; i <= beam->m_lastIndex; ++i) {
        EXPECT_FLOAT_EQ(beam->m_points[i][0], 3.0f);
        EXPECT_FLOAT_EQ(beam->m_points[i][2], -2.0f);
    }
    EXPECT_GE(streaks, 5);
    // This brings the time to 1.05 s, past the flight of 1.0, so the landing sounds and the
    // explosion are due.
    UpdateEffects(0.5);
    EXPECT_TRUE(played(L"ef060") && played(L"ef061"));
    EXPECT_EQ(count_effects<efEffect::CExplode>(), 1);
    UpdateEffects(0.6);
    EXPECT_EQ(count_effects<efEffect::CCorrinBombMeteo>(), 0);
    // The beam leaves the engine's registry before it is freed, so that no later update can reach
    // a deleted object.
    beam->Unregister();
    delete beam;
}

TEST_F(BombStrikeTest, TheColdSpotsAlternateTheirColourByAngleAndTheShardsLeanOut)
{
    new efEffect::CVelisseBomb(4.0f, 1.0, kAt);
    UpdateEffects(0.0);
    UpdateEffects(0.35);
    const auto spots = all_effects_of<efEffect::CVelisseBombFire>();
    // There are 32 spots here, without the extra central one that the fire bomb adds.
    ASSERT_EQ(spots.size(), 32u);
    for (std::size_t i = 0; i < spots.size(); ++i)
        EXPECT_EQ(spots[i]->m_colour, (i / 2) % 2 ? 0xC83232C8u : 0xC85032C8u) << i;
    const auto shards = all_effects_of<efEffect::CCrushIce>();
    ASSERT_EQ(shards.size(), 7u);
    // The seventh shard is the central one: it points straight up and is the one marked as
    // closing.
    EXPECT_TRUE(shards[6]->m_closing);
    EXPECT_FLOAT_EQ(shards[6]->m_axis[1], 1.0f);
    EXPECT_FLOAT_EQ(shards[6]->m_size, 2.4f);
    for (int j = 0; j < 6; ++j) {
        EXPECT_FALSE(shards[j]->m_closing);
        // Away from the centre, on the side opposite the bearing.
        const float out = shards[j]->m_axis[0] * shards[j]->m_point[0] + shards[j]->m_axis[2] * shards[j]->m_point[2];
        // The dot product of the horizontal axis and the horizontal position is positive just when
        // the shard leans away from the centre.
        EXPECT_GT(out, 0.0f) << j;
        // Each duration is what remains of the bomb's 1.0 s after the shard's own scheduled
        // moment, not after the moment of the step that made it. Shard 0 gets 1.0 - 0.30 = 0.70
        // and shard 4 gets 1.0 - 0.54 = 0.46. Shard 5 leaves the 0.06 spacing and gets 1.0 - 0.62
        // = 0.38.
        EXPECT_DOUBLE_EQ(shards[j]->m_duration, 1.0 - (j < 5 ? 0.30 + 0.06 * j : 0.62)) << j;
    }
}

TEST_F(BombStrikeTest, AShardBurstsOnceAfterItsDelayAndTheCentralOneClosesWithFourSounds)
{
    const float up[3] = {0.0f, 1.0f, 0.0f};
    auto* shard = new efEffect::CCrushIce(1.0, kAt, up, 10.2f, true);
    // A negative elapsed time works as a delay: after 0.3 s it stands at -0.2 and the shard still
    // waits, after another 0.3 s it has passed zero.
    shard->m_elapsed = -0.5;
    UpdateEffects(0.3);
    EXPECT_EQ(shard->m_bursts, 0);
    UpdateEffects(0.3);  // the delay runs out: the first update
    EXPECT_EQ(shard->m_bursts, 0);
    UpdateEffects(0.05);
    EXPECT_EQ(shard->m_bursts, 1);
    EXPECT_TRUE(played(L"ef376") && played(L"ef051"));
    // Emptying the log makes sure that the sounds checked at the end were played after the burst.
    played_sounds().clear();
    UpdateEffects(0.05);
    EXPECT_EQ(shard->m_bursts, 1);
    // Elapsed time goes from about 0.2 to 1.2 s, beyond the duration of 1.0, so the shard closes
    // and leaves.
    UpdateEffects(1.0);
    EXPECT_EQ(count_effects<efEffect::CCrushIce>(), 0);
    EXPECT_TRUE(played(L"ef095") && played(L"ef806") && played(L"ef803"));
}

TEST_F(BombStrikeTest, DarkMagicWithoutBlackHolesStillClosesWithTheLargeOne)
{
    SpawnEffectById(request(349));
    UpdateEffects(0.0);
    UpdateEffects(3.0);  // far past the duration: the closing once
    EXPECT_EQ(count_effects<efEffect::CDarkMagic>(), 0);
    const auto holes = all_effects_of<efEffect::CBlackHole>();
    // A single hole shows both that no small ones were made and that the long step did not repeat
    // the closing.
    ASSERT_EQ(holes.size(), 1u);
    EXPECT_FLOAT_EQ(holes[0]->m_size, 2.5f);
    EXPECT_DOUBLE_EQ(holes[0]->m_lifetime, 2.0);
    EXPECT_TRUE(played(L"ef098") && played(L"ef153") && played(L"ef073"));
    EXPECT_FALSE(played(L"ef931"));
}

TEST_F(BombStrikeTest, SmallBlackHolesLieFlatUnderACameraLookingStraightDown)
{
    SetEffectFallbackCamera(MakeEffectCamera({0, 30, 0}, {0, 0, 0}, 0.78539819f, 1280, 720, 1.0f, 1000.0f));
    // The matrices are rebuilt after the camera change and before the effect is made, because the
    // holes are placed relative to the view.
    EffectDrawContext().UpdateMatrices();
    new efEffect::CDarkMagic(4.0f, kAt, true, 16, false, 0.5);
    UpdateEffects(0.0);
    UpdateEffects(0.5);
    const auto holes = all_effects_of<efEffect::CBlackHole>();
    // Sixteen small holes, followed by the large closing one, which the loop below leaves out.
    ASSERT_EQ(holes.size(), 17u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(holes[i]->m_position[1], 0.0f) << i;
        EXPECT_LE(std::hypot(holes[i]->m_position[0], holes[i]->m_position[2]), 4.0f + 1e-5f);
        // The holes are created together but start 0.05 s apart through negative elapsed times;
        // the last small one, i = 15, waits 0.75 s.
        EXPECT_DOUBLE_EQ(holes[i]->m_elapsed, -0.05 * i);
    }
    // The usual camera looks along +z and down a little: the disc stands up facing it.
    ResetEffectEngine();
    // The camera is set again after the reset, so the second half does not depend on what the
    // reset does to it.
    SetEffectFallbackCamera(test_camera());
    EffectDrawContext().UpdateMatrices();
    new efEffect::CDarkMagic(4.0f, kAt, true, 16, false, 0.5);
    UpdateEffects(0.0);
    UpdateEffects(0.5);
    float highest = 0.0f;
    for (efEffect::CBlackHole* hole : all_effects_of<efEffect::CBlackHole>())
        highest = std::max(highest, std::fabs(hole->m_position[1]));
    // With the disc upright some holes must sit well above or below the centre; over 1.0 out of a
    // radius of 4.0 tells this apart from the flat case.
    EXPECT_GT(highest, 1.0f);
}

TEST_F(BombStrikeTest, TheDarkSpiralMakesEightHundredPuffsOverItsTime)
{
    SpawnDarkSpiral(kAt, 3.0f, 12.0f, 6.2831855f, 0.9);
    const auto puffs = live_billboard_list_all();
    ASSERT_EQ(puffs.size(), 800u);
    double latest = 0.0;
    // The most negative elapsed time belongs to the puff that starts last.
    for (CBillboard* b : puffs)
        latest = std::min(latest, b->m_elapsed);
    // The starts are spread over 200 steps of 0.9 / 200 s, the first at zero, so the last waits
    // 0.9 * 199 / 200 = 0.8955 s. With 800 puffs, that fits four to a step.
    EXPECT_NEAR(latest, -0.9 * 199.0 / 200.0, 1e-6);
    EXPECT_EQ(count_effects<efEffect::CBatPoison>(), 2);
}

TEST_F(BombStrikeTest, StackedRingsStandAQuarterOfTheScaleApart)
{
    // The three recipes share one signature, so a table of function pointers puts them through the
    // same check.
    for (void (*recipe)(const float*, float) : {SpawnSpiralRings, SpawnShrinkingRings, SpawnPulsingRings}) {
        ResetEffectEngine();
        recipe(kAt, 4.0f);
        std::vector<float> heights;
        for (CBillboard* b : live_billboard_list(5))
            heights.push_back(b->m_params.position[1]);
        // Without this an empty list would pass the loop below unnoticed.
        ASSERT_FALSE(heights.empty());
        // For scale 4.0 a quarter is 1.0, so the levels are 0, 1 and 2. These values are exact in
        // a float, which allows comparing with ==.
        for (float h : heights)
            EXPECT_TRUE(h == 0.0f || h == 1.0f || h == 2.0f) << h;
    }
}

TEST_F(BombStrikeTest, ARingSpiralsInFromItsCircleAfterHoldingIt)
{
    TweenSlot slot;
    // The values are a radius of 2, a starting angle of 0 and one full turn in radians.
    const float spiral[3] = {2.0f, 0.0f, 6.2831855f};
    slot.Set(TweenSpiralIn, EaseHoldFade, spiral, 3);
    const float start[3] = {1.0f, 5.0f, 1.0f};
    float out[3];
    TweenSpiralIn(out, start, 0.1, 1.0, slot);
    // During the hold the ring stands on its circle: angle 0 points along +z, so the start (1, 5,
    // 1) becomes (1, 5, 3).
    EXPECT_NEAR(out[0], 1.0f, 1e-5f);
    EXPECT_NEAR(out[2], 3.0f, 1e-5f);
    TweenSpiralIn(out, start, 0.7, 1.0, slot);
    // By 0.7 the radius has shrunk to nothing and the point is back at the start, before the full
    // time is over. The height is unaffected throughout.
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1], 5.0f);
    EXPECT_FLOAT_EQ(out[2], 1.0f);
    const struct {
        double x;
        float bounce;
    } cases[] = {{0.1, 0.0f}, {0.4, 1.0f}, {0.6, 0.0f}, {0.8, 1.0f}, {0.95, 1.0f}};
    // The samples reach 1 at 0.4, return to 0 at 0.6, and from 0.8 stay at 1, so the curve touches
    // its end value twice.
    for (const auto& c : cases)
        EXPECT_NEAR(EaseSinBounce(c.x), c.bounce, 1e-6f) << c.x;
}

TEST_F(BombStrikeTest, AStreakOfNoFlightTimeLandsInItsFirstUpdate)
{
    const float top[3] = {2.0f, 8.0f, 0.0f};
    // A flight time of zero is the edge case: dividing elapsed time by it would give an infinity
    // or NaN, which the finiteness checks below would catch in the head and the trail.
    auto* streak = new efEffect::CByako(top, kAt, 1.0f, 0.0, 1);
    const std::int32_t slot = streak->m_slot;
    UpdateEffects(0.0);
    EXPECT_FALSE(still_registered(streak, slot));
    const auto beams = all_effects_of<CEffectBeam>();
    ASSERT_EQ(beams.size(), 1u);
    ASSERT_EQ(beams[0]->m_heads.size(), 1u);
    const CBillboard* head = beams[0]->m_heads[0];
    EXPECT_TRUE(std::isfinite(head->m_lifetime));
    EXPECT_DOUBLE_EQ(head->m_lifetime, 0.3);
    for (int i = 0; i <= beams[0]->m_lastIndex; ++i)
        for (float v : beams[0]->m_points[i])
            EXPECT_TRUE(std::isfinite(v));
    // The last point has reached the target's height, so the trail is complete even though no time
    // has passed.
    EXPECT_FLOAT_EQ(beams[0]->m_points[beams[0]->m_lastIndex][1], 0.0f);
}

TEST_F(BombStrikeTest, AStepLongerThanTheFlightLandsInTheSecondUpdateWithOneSpark)
{
    const float top[3] = {2.0f, 8.0f, 0.0f};
    auto* streak = new efEffect::CByako(top, kAt, 1.0f, 0.1, 9);
    const std::int32_t slot = streak->m_slot;
    UpdateEffects(0.0);
    EXPECT_TRUE(still_registered(streak, slot));
    EXPECT_EQ(live_billboards(5), 0u);
    UpdateEffects(0.5);
    EXPECT_FALSE(still_registered(streak, slot));
    // A step of 0.5 s covers the flight of 0.1 s five times over, yet yields one spark: sparks are
    // not made up for time beyond the landing.
    ASSERT_EQ(live_billboards(5), 1u);
    EXPECT_EQ(live_billboard_list(5)[0]->m_params.color & 0xFFFFFFu, 0x50A050u);  // the green default
}

TEST_F(BombStrikeTest, AnAimedStrikeWaitsForItsStreaksBeforeItsImpact)
{
    EffectSpawnRequest r = request(404, 2.0f);
    r.target[0] = 10.0f;
    r.variant = 5;
    // For this id param1 is the flight time in seconds, and the impact's delay is derived from it.
    r.param1 = 0.25f;
    SpawnEffectById(r);
    const auto streaks = all_effects_of<efEffect::CByako>();
    ASSERT_EQ(streaks.size(), 2u);
    EXPECT_DOUBLE_EQ(streaks[0]->m_flightTime, 0.25);
    const auto blasts = all_effects_of<efEffect::CExplosion>();
    ASSERT_EQ(blasts.size(), 1u);
    // The blast already exists but starts at -0.25 s, so it begins just as the streaks arrive
    // after 0.25 s.
    EXPECT_DOUBLE_EQ(blasts[0]->m_elapsed, -0.25);
    EXPECT_FLOAT_EQ(blasts[0]->m_position[0], 10.0f);
}

TEST_F(BombStrikeTest, TheMorningShotLandsAndReboundsInOneLongStep)
{
    SpawnEffectById(request(99));
    EXPECT_EQ(live_billboards(0), 1u);
    UpdateEffects(0.0);
    // One step has to pass through both the landing and the rebound; each phase must still play
    // its sound rather than be skipped.
    UpdateEffects(0.62);
    EXPECT_EQ(count_effects<efEffect::CMorningShot>(), 0);
    EXPECT_TRUE(played(L"sb005") && played(L"ef703"));
}

TEST_F(BombStrikeTest, BlueHitsWithoutScaleStandFiveApartAtTheSpawnHeight)
{
    // With a scale of zero a spacing derived from it would put all the hits on one spot, so a
    // fixed distance of 5 is expected instead.
    EffectSpawnRequest r = request(434, 0.0f);
    r.position[1] = 2.0f;
    SpawnEffectById(r);
    EXPECT_EQ(count_effects<efEffect::CRotateHit>(), 1);
    std::vector<float> zs;
    for (CBillboard* b : live_billboard_list_all()) {
        EXPECT_FLOAT_EQ(b->m_params.position[1], 2.0f);
        // Just the billboards on the x = 0 line are collected, and the search below accepts them
        // in any order and with duplicates.
        if (b->m_params.position[0] == 0.0f)
            zs.push_back(b->m_params.position[2]);
    }
    for (float z : {0.0f, 5.0f, -5.0f, 10.0f, -10.0f})
        EXPECT_NE(std::find(zs.begin(), zs.end(), z), zs.end()) << z;
}

TEST_F(BombStrikeTest, AnEnergyBallOfAnUnknownSetIsGreenAndFollowsItsOwner)
{
    for (int set : {0, 9}) {
        ResetEffectEngine();
        EffectSpawnRequest r = request(691, 2.0f);
        r.variant = set;
        CEffect* ball = SpawnEffectById(r);
        ASSERT_NE(ball, nullptr);
        // This id hands back an effect that is not yet registered, shown by slot -1. The caller
        // owns it: it has to register it before updates reach it, and unregister and delete it
        // afterwards.
        EXPECT_EQ(ball->m_slot, -1);
        ball->Register(1);
        UpdateEffects(0.0);
        UpdateEffects(0.03);
        const auto motes = live_billboard_list(5);
        ASSERT_EQ(motes.size(), 1u);
        EXPECT_EQ(motes[0]->m_params.color, 0xB432C832u);
        const float moved[3] = {10.0f, 0.0f, 0.0f};
        ball->SetPosition(moved);
        // The large scale is there to show that it has no influence: the next mote must still lie
        // within 3.6 of the centre, as for the requested scale of 2.0.
        ball->SetScale(100.0f);
        UpdateEffects(0.02);
        const auto later = live_billboard_list(5);
        ASSERT_EQ(later.size(), 2u);
        EXPECT_NEAR(later[1]->m_params.position[0], 10.0f, 3.6f + 1e-3f);
        // The older mote keeps the centre it was born with, while the newer one takes the moved
        // position, so moving the ball does not drag along motes already in flight.
        EXPECT_FLOAT_EQ(later[0]->m_tweens[kTweenPosition].p1[0], 0.0f);
        EXPECT_FLOAT_EQ(later[1]->m_tweens[kTweenPosition].p1[0], 10.0f);
        ball->Unregister();
        delete ball;
    }
}

TEST_F(BombStrikeTest, AQuarterSecondOfMagmaMakesTwoOrThreeEmissions)
{
    CEffect* magma = SpawnEffectById(request(693));
    ASSERT_NE(magma, nullptr);
    magma->Register(1);
    UpdateEffects(0.0);
    UpdateEffects(0.25);
    // Each emission puts one billboard in list 2, which makes that list a counter for emissions.
    const std::uint32_t emissions = live_billboards(2);
    EXPECT_GE(emissions, 2u);
    EXPECT_LE(emissions, 3u);
    // Nine particles accompany each emission, so the total is 18 or 27, never a number in between.
    EXPECT_EQ(live_billboards(5), 9u * emissions);
    magma->Unregister();
    delete magma;
}

TEST_F(BombStrikeTest, TweensByFractionCompleteEarlyAndHold)
{
    TweenSlot slot;
    const float to[2] = {4.0f, 8.0f}, fraction = 0.5f;
    // The fraction of 0.5 makes the tween finish at half the lifetime. At 0.25 of 1.0 it is
    // therefore halfway, 2.0 of 4.0, and from 0.5 on it holds the target.
    slot.Set(TweenVec2LerpFraction, EaseLinear, to, 2, &fraction, 1);
    const float start[2] = {0.0f, 0.0f};
    float out[2];
    TweenVec2LerpFraction(out, start, 0.25, 1.0, slot);
    EXPECT_FLOAT_EQ(out[0], 2.0f);
    TweenVec2LerpFraction(out, start, 0.75, 1.0, slot);
    EXPECT_FLOAT_EQ(out[1], 8.0f);
    float angle = 0.0f;
    // The scalar form reads the first component of the same slot, so it holds at 4.0.
    TweenScalarLerpFraction(&angle, start, 0.9, 1.0, slot);
    EXPECT_FLOAT_EQ(angle, 4.0f);
}

TEST_F(BombStrikeTest, TheMagicCircleKeepsItsSizeAndTurnForItsLastFortyHundredths)
{
    SpawnMagicCircle(kAt, 2.0f);
    UpdateEffects(0.0);
    UpdateEffects(1.3);
    for (CBillboard* b : live_billboard_list(5))
        if (b->m_lifetime == 2.0) {
            // The lifetime of 2.0 picks out the circles. Their size has settled at twice the
            // scale, 4.0, and their angle at 4 pi, two full turns; the absolute value allows
            // either direction.
            EXPECT_FLOAT_EQ(b->m_current.size[0], 4.0f);
            EXPECT_NEAR(std::fabs(b->m_current.angle), 12.566371f, 1e-4f);
        }
}

TEST_F(BombStrikeTest, ConcentrationRingsWithoutAHeightSitOnTheGround)
{
    SpawnEffectById(request(448, 2.0f));
    for (efEffect::CConcentrate* c : all_effects_of<efEffect::CConcentrate>())
        EXPECT_FLOAT_EQ(c->m_position[1], 0.0f);
    EXPECT_EQ(count_effects<efEffect::CConcentrate>(), 2);
}

} // namespace
