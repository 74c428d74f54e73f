// Status effects, strikes and shots of the second visual family: the spark-ball impacts, drains,
// explosion, poison, revival and fortune, the cure, blindness and downpours, wind blades, the
// fireball shot, the fatal hit, the fire storm and the thrown projectiles.
#include <cmath>
#include <limits>

#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/beam.h"
#include "effect_engine/billboard.h"
#include "effect_engine/effect_model.h"
#include "effect_engine/primitive.h"
#include "effect_engine/thunder.h"
#include "effect_spawn/spawn_effect.h"
#include "effect/visual/smoke.h"
#include "effect/visual2/cure.h"
#include "effect/visual2/drain.h"
#include "effect/visual2/explosion.h"
#include "effect/visual2/fatal_hit.h"
#include "effect/visual2/fire_column.h"
#include "effect/visual2/fireball_shot.h"
#include "effect/visual2/pillars.h"
#include "effect/visual2/poison.h"
#include "effect/visual2/projectile.h"
#include "effect/visual2/reppa.h"
#include "effect/visual2/revival.h"
#include "effect/visual2/spark_ball.h"
#include "effect/visual2/status_items.h"

#include <cfloat>
#include <algorithm>
#include <cmath>

namespace {

using namespace effect_test;

// Drives status effects, strikes and shots through their lives and checks counts, colours, sounds
// and end times. Some tests construct an effect directly to control its arguments, others go
// through spawn functions or SpawnEffectById to check how an id, scale and parameters are turned
// into those arguments. Time passes only through UpdateEffects, so many tests take one very long
// step to prove that caps on streaks, tubes or strikes hold. Engine and sound list are shared by
// everything in a test; they are cleared between cases where old effects or sounds would satisfy a
// later check.
class StatusStrikeTest : public EffectTest {};

const float kAt[3] = {0.0f, 0.0f, 0.0f};

// The billboards of every batch kind, in kind order.
std::vector<CBillboard*> all_billboards()
{
    std::vector<CBillboard*> out;
    for (int kind = 0; kind < kBillboardKindCount; ++kind)
        for (CBillboard* b : live_billboard_list(kind))
            out.push_back(b);
    return out;
}

EffectSpawnRequest request(int id, float scale)
{
    // Fields other than id and scale keep the struct's defaults; tests that need a target or
    // parameters set them afterwards.
    EffectSpawnRequest r;
    r.id = id;
    r.scale = scale;
    return r;
}

TEST_F(StatusStrikeTest, StreakAnglesWrapAndMirror)
{
    // A negative angle is wrapped first and a negative mirror then takes it from 360: -90 becomes
    // 270, mirrored 90. Only the mirror's sign counts, 0 is not mirrored, and a mirrored 0 gives
    // 360, not 0.
    const struct {
        float angle, mirror, degrees;
    } cases[] = {{-90.0f, 1.0f, 270.0f}, {-90.0f, -1.0f, 90.0f}, {30.0f, 1.0f, 30.0f},
                 {30.0f, -1.0f, 330.0f}, {0.0f, -0.5f, 360.0f},  {-90.0f, 0.0f, 270.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(SparkStreakDegrees(c.angle, c.mirror), c.degrees) << c.angle << " " << c.mirror;
}

TEST_F(StatusStrikeTest, ABurstWithoutAngleMakesNoStreaksButStartsTheRestAfterItsDelay)
{
    SpawnSparkBallBurst(kAt, false, 1.0f, kSparkBallNoAngle, kSparkBallNoAngle, 3.0f, 0.0f, false, 4, 0.5);
    int streaks = 0, flashes = 0;
    for (CBillboard* b : all_billboards()) {
        // A texture coordinate of 0.75 marks a streak. The comparison adds 1 or 0 to the count.
        streaks += b->m_params.uv[0] == 0.75f;
        // The flashes are picked by their start size of zero, their batch kind and their lifetime
        // of 0.2 s. They wait 0.1 s longer than the burst's delay of 0.5 s, hence at most -0.6.
        if (b->m_params.size[0] == 0.0f && b->m_kind == 5 && b->m_lifetime == 0.2) {
            ++flashes;
            EXPECT_LE(b->m_elapsed, -0.6 + 1e-9);
        }
    }
    EXPECT_EQ(streaks, 0);
    EXPECT_EQ(flashes, 2);
    ResetEffectEngine();
    // With a real angle the same burst has three streaks, so the zero above comes from the missing
    // angle.
    SpawnSparkBallBurst(kAt, false, 1.0f, 30.0f, 1.0f, 3.0f, 0.0f, false, 4, 0.5);
    streaks = 0;
    for (CBillboard* b : all_billboards())
        streaks += b->m_params.uv[0] == 0.75f;
    EXPECT_EQ(streaks, 3);
}

TEST_F(StatusStrikeTest, SecondaryEffectsNeedAnExtraAmount)
{
    SpawnSparkBallBurst(kAt, false, 1.0f, kSparkBallNoAngle, kSparkBallNoAngle, 3.0f, 0.0f, false, 4, 0.0);
    EXPECT_EQ(count_effects<CLightningRun>(), 0);
    // The engine is not reset between the two bursts. The first made no bolts, so all thirty
    // belong to this one with its extra amount of 2.
    SpawnSparkBallBurst(kAt, false, 1.0f, kSparkBallNoAngle, kSparkBallNoAngle, 3.0f, 2.0f, false, 4, 0.5);
    EXPECT_EQ(count_effects<CLightningRun>(), 30);
    for (std::uint32_t i = 0; i < g_effectSlots.count; ++i)
        if (auto* bolt = dynamic_cast<CLightningRun*>(g_effectSlots.entries[i])) {
            // A delay of 0.6 with a lead of 0.1: between 0.5 and 0.8 seconds.
            EXPECT_LE(bolt->m_elapsed, -0.5);
            EXPECT_GE(bolt->m_elapsed, -0.8);
        }
    ResetEffectEngine();
    // Sounds of the two bursts are dropped, so that the smoke must play its three itself.
    played_sounds().clear();
    SpawnSparkBallSmoke(kAt, true, 1.0f, 0.0f, 1.0f, 1.0f, -1.0f, true, false);
    EXPECT_TRUE(played(L"ef909") && played(L"ef933") && played(L"ef082"));
}

TEST_F(StatusStrikeTest, TheFatalHitMakesAllThreeCrossesInALongFirstStep)
{
    SpawnFatalHit(kAt, 0xC8C83232u, 1.0f, 0xC8C83232u);
    auto* hit = first_effect<efEffect::CFatalHit>();
    ASSERT_NE(hit, nullptr);
    // Integer division comes first: 200 / 5 = 40, times 3 is 120 or 0x78, while the colour stays.
    // An alpha of 4 therefore gives 0, as the last case shows.
    EXPECT_EQ(hit->m_colour, 0x78C83232u);  // alpha 3 x floor(200 / 5)
    const std::int32_t slot = hit->m_slot;
    UpdateEffects(0.0);
    EXPECT_EQ(hit->m_count, 0);
    // One step of 0.13 s is enough for all three crosses, and the hit ends within that same step.
    UpdateEffects(0.13);
    EXPECT_FALSE(still_registered(hit, slot));
    ResetEffectEngine();
    SpawnFatalHit(kAt, 0x04FFFFFFu, 1.0f, 0x04FFFFFFu);
    EXPECT_EQ(first_effect<efEffect::CFatalHit>()->m_colour & 0xFF000000u, 0u);
}

TEST_F(StatusStrikeTest, TheDownpourEndsWithItsSixtiethStreakAndFollowsItsPoint)
{
    auto* downer = new efEffect::CDowner(3.0f, 2.0f, kAt, 0xC8969632u);
    EXPECT_TRUE(played(L"ef064") && played(L"ef098"));
    const std::int32_t slot = downer->m_slot;
    UpdateEffects(0.0);
    UpdateEffects(0.5);
    // 33 streaks in half a second is about one every 0.015 s, so all sixty need roughly 0.9 s.
    EXPECT_EQ(downer->m_streaks, 33);
    const float moved[3] = {10.0f, 0.0f, 0.0f};
    downer->SetPosition(moved);
    EXPECT_FLOAT_EQ(downer->m_point[0], 10.0f);
    // Five seconds would be time for several hundred streaks; the count must stop at 60 and the
    // downpour end there.
    UpdateEffects(5.0);
    EXPECT_FALSE(still_registered(downer, slot));
    EXPECT_EQ(downer->m_streaks, 60);
}

TEST_F(StatusStrikeTest, BlindnessBurstsAtOnceThenOncePerStepHoweverLong)
{
    auto* blind = new efEffect::CBatBlind(kAt, 1.0f, 0xA0C86432u);
    const std::int32_t slot = blind->m_slot;
    // The first burst needs no time to pass: an update of zero length already makes it, with its
    // four smokes.
    UpdateEffects(0.0);
    EXPECT_EQ(blind->m_bursts, 1);
    EXPECT_EQ(count_effects<efEffect::CSmoke>(), 4);
    UpdateEffects(0.05);
    EXPECT_EQ(blind->m_bursts, 1);
    // Each step of a full second adds one burst and no more, so eight steps lead from 1 to 9. The
    // next such step ends the effect.
    for (int step = 0; step < 8; ++step)
        UpdateEffects(1.0);
    EXPECT_EQ(blind->m_bursts, 9);
    EXPECT_TRUE(still_registered(blind, slot));
    UpdateEffects(1.0);
    EXPECT_FALSE(still_registered(blind, slot));
}

TEST_F(StatusStrikeTest, ThePoisonCloudSmokesFirstAndBubblesLater)
{
    auto* cloud = new efEffect::CBatPoison(kAt, 0xA032C832u, 0x7832C832u, 5, 1.0, 1.0f, 0.6f);
    UpdateEffects(0.0);
    EXPECT_EQ(all_billboards().size(), 0u);
    UpdateEffects(0.1);  // two periods of 0.04: two smoke trios
    EXPECT_EQ(live_billboards(2), 6u);
    EXPECT_EQ(live_billboards(5), 0u);
    // The step runs from 0.1 to 0.7 s and crosses the periods 3 to 17 of 0.04 s, fifteen in all,
    // one bubble each. None of them makes smoke, because the branch is chosen once for the whole
    // step.
    UpdateEffects(0.6);  // all of this step follows the bubble branch
    EXPECT_EQ(live_billboards(2), 6u);
    EXPECT_EQ(live_billboards(5), 15u);
    UpdateEffects(0.6);
    EXPECT_EQ(count_effects<efEffect::CBatPoison>(), 0);
    (void)cloud;
    ResetEffectEngine();
    SpawnBubbleBurst(kAt, 0xA0C86496u, 3.0f, 0);
    EXPECT_EQ(count_effects<efEffect::CSmoke>(), 4);
    EXPECT_EQ(live_billboards(5), 0u);
}

TEST_F(StatusStrikeTest, AFlightOfNoTimeArrivesInItsFirstUpdate)
{
    const float end[3] = {10.0f, 0.0f, 0.0f}, apex[3] = {5.0f, 3.0f, 0.0f};
    auto* shot = new efEffect::CProjectile(0, kAt, apex, end, 1.0f, 0.0);
    UpdateEffects(0.0);
    // With a flight time of 0 a plain division of elapsed by duration would be 0 / 0. Progress
    // must be 1 instead, and the world matrix must hold finite numbers.
    EXPECT_FLOAT_EQ(shot->Progress(), 1.0f);
    for (float v : shot->m_world)
        EXPECT_TRUE(std::isfinite(v));
    float point[3], d[3];
    shot->PathAt(shot->Progress(), point, d);
    EXPECT_FLOAT_EQ(point[0], 10.0f);
    // The shot is still there after the update in which it arrives; the following one removes it.
    UpdateEffects(0.25);
    EXPECT_EQ(count_effects<efEffect::CProjectile>(), 0);
}

TEST_F(StatusStrikeTest, AnApexOnTheLineFliesStraightAndTheMiddleBelongsToTheSecondPiece)
{
    const float end[3] = {8.0f, 0.0f, 0.0f}, apex[3] = {4.0f, 0.0f, 0.0f};
    auto* shot = new efEffect::CProjectile(0, kAt, apex, end, 1.0f, 1.0);
    // The direction is a unit vector, so d[0] is 1 along a straight line. Testing both ends and
    // the middle covers the join of the two pieces, where a wrong slope would show.
    for (float p : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f}) {
        float point[3], d[3];
        shot->PathAt(p, point, d);
        EXPECT_NEAR(d[0], 1.0f, 1e-5f) << p;
        EXPECT_NEAR(point[1], 0.0f, 1e-5f) << p;
    }
    const float bent[3] = {4.0f, 4.0f, 0.0f};
    auto* arc = new efEffect::CProjectile(0, kAt, bent, end, 1.0f, 1.0);
    float point[3], d[3];
    arc->PathAt(0.5f, point, d);
    EXPECT_FLOAT_EQ(point[1], 4.0f);  // the second piece at its start: the apex
    EXPECT_LT(d[1], 0.0f);            // already heading down toward the end
}

TEST_F(StatusStrikeTest, TheProjectilesDrawLeavesTheDeviceAsItFoundIt)
{
    const float end[3] = {8.0f, 0.0f, 0.0f}, apex[3] = {4.0f, 2.0f, 0.0f};
    auto* shot = new efEffect::CProjectile(1, kAt, apex, end, 1.0f, 1.0);
    UpdateEffects(0.0);
    UpdateEffects(0.3);
    // The states and the shift of 7 in the world matrix are markers set just before the draw. A
    // state changed by the draw and not put back would differ from them.
    device.render[D3DRS_LIGHTING] = TRUE;
    device.render[D3DRS_ZENABLE] = TRUE;
    device.render[D3DRS_SRCBLEND] = D3DBLEND_SRCALPHA;
    device.render[D3DRS_DESTBLEND] = D3DBLEND_INVSRCALPHA;
    D3DMATRIX world{};
    world._11 = world._22 = world._33 = world._44 = 1.0f;
    world._41 = 7.0f;
    device.transforms[0] = world;
    shot->Draw();
    EXPECT_EQ(device.render[D3DRS_LIGHTING], DWORD(TRUE));
    EXPECT_EQ(device.render[D3DRS_ZENABLE], DWORD(TRUE));
    EXPECT_EQ(device.render[D3DRS_SRCBLEND], DWORD(D3DBLEND_SRCALPHA));
    EXPECT_EQ(device.render[D3DRS_DESTBLEND], DWORD(D3DBLEND_INVSRCALPHA));
    EXPECT_FLOAT_EQ(device.transforms[0]._41, 7.0f);
    // Without this check a draw that did nothing would pass too.
    EXPECT_FALSE(device.draws.empty());  // the glow was drawn
}

TEST_F(StatusStrikeTest, ProjectileIdsThrowTheirVariants)
{
    EffectSpawnRequest r = request(19, 2.0f);
    r.target[0] = 10.0f;
    r.param1 = 0.5f;
    r.param2 = 3.0f;
    // These ids return null even though a projectile was made, so it has to be looked up by type.
    EXPECT_EQ(SpawnEffectById(r), nullptr);
    auto* shot = first_effect<efEffect::CProjectile>();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->m_variant, 0);
    EXPECT_FLOAT_EQ(shot->m_scale, 3.0f);
    EXPECT_FLOAT_EQ(shot->m_apex[1], 3.0f);
    EXPECT_EQ(shot->m_group, 0);
    ResetEffectEngine();
    // The request is used again with only its id changed. The same param2 that came with an apex
    // height of 3 before now leaves the apex at 0.
    r.id = 72;
    SpawnEffectById(r);
    shot = first_effect<efEffect::CProjectile>();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->m_variant, 1);
    EXPECT_EQ(shot->m_group, 5);
    EXPECT_FLOAT_EQ(shot->m_apex[1], 0.0f);
    ResetEffectEngine();
    r.id = 77;
    SpawnEffectById(r);
    shot = first_effect<efEffect::CProjectile>();
    ASSERT_NE(shot, nullptr);
    UpdateEffects(0.0);
    // The flight lasts param1 = 0.5 s, so a step of 0.6 s goes past the arrival.
    UpdateEffects(0.6);  // arrival: the explosion, and the arrow is gone
    EXPECT_EQ(count_effects<efEffect::CProjectile>(), 0);
    EXPECT_EQ(count_effects<efEffect::CExplode>(), 1);
    EXPECT_TRUE(played(L"ef803"));
}

TEST_F(StatusStrikeTest, ADrainOntoItsOwnStartArrivesAtOnce)
{
    // Start and target are the same point. The distance of zero ends the drain in its first
    // update, whatever the duration of 1 s says.
    auto* drain = new efEffect::CDrain(kAt, kAt, 1.0f, 1.0, efEffect::kDrainGreen);
    const std::int32_t slot = drain->m_slot;
    UpdateEffects(0.0);
    EXPECT_FALSE(still_registered(drain, slot));
    // The beam is an effect of its own and outlives the drain, with one head that has 0.3 s to
    // fade.
    ASSERT_EQ(count_effects<CEffectBeam>(), 1);
    CEffectBeam* beam = first_effect<CEffectBeam>();
    ASSERT_EQ(beam->m_heads.size(), 1u);
    EXPECT_DOUBLE_EQ(beam->m_heads[0]->m_lifetime, 0.3);
    UpdateEffects(0.5);  // the beam's own first update
    UpdateEffects(0.5);  // the glow has faded and the trail aged: the beam ends too
    UpdateEffects(0.1);
    EXPECT_EQ(count_effects<CEffectBeam>(), 0);
}

TEST_F(StatusStrikeTest, DrainsFlyUpwardFirstAndArriveAtTheirTarget)
{
    const float target[3] = {20.0f, 0.0f, 0.0f};
    SpawnDrainBlue(kAt, target, 1.0f);
    EXPECT_EQ(count_effects<efEffect::CDrain>(), 3);
    auto* first = first_effect<efEffect::CDrain>();
    // The launch points almost straight up although the target lies level with the start, at x =
    // 20.
    EXPECT_GT(first->m_launch[1], 0.9f);
    EXPECT_DOUBLE_EQ(first->m_elapsed, 0.0);
    // Stops as soon as no drain is left, or after 200 frames, about 3.3 s, so that a drain that
    // never arrives fails the check below and does not hang the test.
    for (int i = 0; i < 200 && count_effects<efEffect::CDrain>() > 0; ++i)
        UpdateEffects(1.0 / 60.0);
    EXPECT_EQ(count_effects<efEffect::CDrain>(), 0);
    EXPECT_TRUE(played(L"ef048") && played(L"ef104"));
}

TEST_F(StatusStrikeTest, MotesKeepAFifthOfTheirAlphaSquared)
{
    SpawnRisingMotes(kAt, 0xC8643296u, 2.0f, 5);
    const auto motes = live_billboard_list(5);
    ASSERT_EQ(motes.size(), 120u);
    // Only the top byte changes: alpha 0xC8 becomes 0x5D and the colour 643296 is kept.
    EXPECT_EQ(motes[0]->m_params.color, 0x5D643296u);  // 200 gives 93
    ResetEffectEngine();
    SpawnRisingMotes(kAt, 0x00FFFFFFu, 2.0f, 2);
    // An alpha of 0 does not cut the number of motes. The last argument picks the batch, here kind
    // 2.
    EXPECT_EQ(live_billboards(2), 120u);
}

TEST_F(StatusStrikeTest, TheFortuneEndsFourTenthsAfterItsColumns)
{
    auto* fortune = new efEffect::CFortune(1.0f, kAt, 0x50C83232u, 0x50969632u, 0.8);
    // A negative elapsed time set from outside serves as a delay of 0.3 s. The update that uses it
    // up is also the one that starts the fortune.
    fortune->m_elapsed = -0.3;
    const std::int32_t slot = fortune->m_slot;
    UpdateEffects(0.3);  // the delay ends: the first update makes the columns
    EXPECT_TRUE(fortune->m_started);
    EXPECT_EQ(count_effects<efEffect::CFortune>(), 1);
    // Counted from the start, 0.35 s is before the end and 0.45 s after it, which places the end
    // at four tenths.
    UpdateEffects(0.35);
    EXPECT_TRUE(still_registered(fortune, slot));
    UpdateEffects(0.1);
    EXPECT_FALSE(still_registered(fortune, slot));
}

TEST_F(StatusStrikeTest, RevivalWithoutBurstsPlaysNoBurstSounds)
{
    // Zero, a NaN and a negative amount must all give no bursts. Converting a NaN to an integer is
    // undefined in C++, so it has to be sorted out before the conversion.
    for (float extra : {0.0f, std::nanf(""), -3.0f}) {
        ResetEffectEngine();
        played_sounds().clear();
        EffectSpawnRequest r = request(321, 1.0f);
        r.param1 = extra;
        SpawnEffectById(r);
        auto* revival = first_effect<efEffect::CRevival>();
        ASSERT_NE(revival, nullptr);
        EXPECT_EQ(revival->m_bursts, 0);
        EXPECT_FALSE(revival->m_bright);
        UpdateEffects(0.0);
        UpdateEffects(1.25);
        EXPECT_FALSE(played(L"ef108"));
        EXPECT_FALSE(played(L"ef112"));
    }
    ResetEffectEngine();
    EffectSpawnRequest r = request(25, 1.0f);
    // The fraction is cut, not rounded: 2.9 gives two bursts.
    r.param1 = 2.9f;
    SpawnEffectById(r);
    EXPECT_EQ(first_effect<efEffect::CRevival>()->m_bursts, 2);
    UpdateEffects(0.0);
    UpdateEffects(1.25);
    EXPECT_TRUE(played(L"ef108") && played(L"ef112"));
}

TEST_F(StatusStrikeTest, TheRevivalEndsWithItsTenthSmokePair)
{
    auto* revival = new efEffect::CRevival(1.0f, kAt, 0, 0.0f, true);
    const std::int32_t slot = revival->m_slot;
    UpdateEffects(0.0);
    UpdateEffects(1.15);
    EXPECT_EQ(revival->m_smokes, 0);
    UpdateEffects(0.3);  // 1.15 to 1.45 crosses 1.2, 1.3 and 1.4
    EXPECT_EQ(revival->m_smokes, 3);
    // Pairs come 0.1 s apart from 1.2 s on, so the tenth is due at 2.1 s and this step goes far
    // beyond it.
    UpdateEffects(5.0);
    EXPECT_FALSE(still_registered(revival, slot));
}

TEST_F(StatusStrikeTest, OnlyTintedCuresDrawInTheAddedKind)
{
    // Black with any alpha counts as untinted: 0x78000000 goes to kind 2. White is a tint like the
    // green and goes to kind 5.
    const struct {
        std::uint32_t colour;
        int kind;
    } cases[] = {{0x78000000u, 2}, {0x78FFFFFFu, 5}, {0xA032C832u, 5}};
    for (const auto& c : cases) {
        ResetEffectEngine();
        auto* cure = new efEffect::CCureBadStatus(2.0f, kAt, c.colour, 1.0f);
        EXPECT_EQ(cure->m_tinted, c.kind == 5);
        UpdateEffects(0.0);
        // A period of 0.04 / 1.7 is 0.0235 s, so 0.05 s holds two of them, and 2 x 2 = 4 sparkles.
        // The other kind must stay empty.
        UpdateEffects(0.05);  // two boundaries of 0.04 / 1.7: two events of two sparkles
        EXPECT_EQ(live_billboards(c.kind), 4u) << std::hex << c.colour;
        EXPECT_EQ(live_billboards(c.kind == 5 ? 2 : 5), 0u);
    }
    ResetEffectEngine();
    SpawnCureShower(kAt, 4.0f);
    auto* spread = first_effect<efEffect::CCureBadStatus>();
    ASSERT_NE(spread, nullptr);
    // The shower's cure waits 0.6 s before it starts.
    EXPECT_DOUBLE_EQ(spread->m_elapsed, -0.6);
    EXPECT_FLOAT_EQ(spread->m_spread, 4.0f);
    EXPECT_FLOAT_EQ(spread->m_quarter, 0.25f);
}

TEST_F(StatusStrikeTest, TheExplosionBlastsAtOnceAndSmokesFromTheFirstTenth)
{
    EXPECT_EQ(efEffect::ExplosionPaletteOf(4).c[4], 0x7D3C3C14u);
    EXPECT_EQ(efEffect::ExplosionPaletteOf(2).c[1], 0xC864FA14u);
    // An index outside the table takes palette 3.
    EXPECT_EQ(efEffect::ExplosionPaletteOf(99).c[0], efEffect::ExplosionPaletteOf(3).c[0]);
    auto* blast = new efEffect::CExplosion(kAt, false, 0.0f, 4, 2.0f);
    const std::int32_t slot = blast->m_slot;
    UpdateEffects(0.0);
    EXPECT_EQ(count_effects<CEffectModel>(), 9);  // six shells and three tubes, no flash tube
    EXPECT_EQ(live_billboards(2), 0u);
    EXPECT_FALSE(played(L"ef079"));
    // 0.74 and 0.76 s enclose the end at 0.75 s.
    UpdateEffects(0.74);
    EXPECT_TRUE(still_registered(blast, slot));
    UpdateEffects(0.02);  // crossing 0.75 ends it
    EXPECT_FALSE(still_registered(blast, slot));
}

TEST_F(StatusStrikeTest, AFireballOfNoDurationEndsAtOnceAndALongStepLaysSeveralPuffs)
{
    const float end[3] = {10.0f, 0.0f, 0.0f};
    // A duration of zero must end the shot in its first update, without waiting for time to pass.
    auto* still = new efEffect::CFireballShot(kAt, end, 0xC8C85032u, 0.0, 1.0f);
    const std::int32_t slot = still->m_slot;
    UpdateEffects(0.0);
    EXPECT_FALSE(still_registered(still, slot));
    ResetEffectEngine();
    // The pointer is not kept, as the effect registers itself on construction and the puffs are
    // what counts here. They are told from other billboards by their lifetime of 0.4 s.
    new efEffect::CFireballShot(kAt, end, 0xC8C85032u, 1.0, 1.0f);
    UpdateEffects(0.0);
    UpdateEffects(0.1);  // four multiples of 0.025
    int puffs = 0;
    for (CBillboard* b : live_billboard_list(5))
        puffs += b->m_lifetime == 0.4;
    EXPECT_EQ(puffs, 4);
}

TEST_F(StatusStrikeTest, FireballVariantsOutsideTheTableAreWhite)
{
    const float end[3] = {10.0f, 0.0f, 0.0f};
    // Tries a negative number as well as positive ones without a colour of their own; each falls
    // back to white with alpha 0x96.
    for (int variant : {2, 3, 6, -1}) {
        ResetEffectEngine();
        SpawnFireballShot(kAt, end, 3.0f, variant, 0.5);
        ASSERT_NE(first_effect<efEffect::CFireballShot>(), nullptr);
        EXPECT_EQ(first_effect<efEffect::CFireballShot>()->m_colour, 0x96FFFFFFu) << variant;
    }
}

TEST_F(StatusStrikeTest, WindBladeIdsUseTheirSizesAtScaleZero)
{
    // A scale of 0 asks for the id's own size: 3 for the single blade of 64, and 4 for the third
    // blade of 66.
    EffectSpawnRequest r = request(64, 0.0f);
    r.target[0] = 8.0f;
    r.param1 = 0.5f;
    SpawnEffectById(r);
    auto blades = live_billboard_list(5);
    ASSERT_EQ(blades.size(), 1u);
    EXPECT_FLOAT_EQ(blades[0]->m_params.size[0], 3.0f);
    EXPECT_TRUE(played(L"ef907"));
    ResetEffectEngine();
    r.id = 66;
    SpawnEffectById(r);
    blades = live_billboard_list(5);
    ASSERT_EQ(blades.size(), 3u);
    EXPECT_FLOAT_EQ(blades[2]->m_params.size[0], 4.0f);
    EXPECT_DOUBLE_EQ(blades[2]->m_elapsed, -0.2);
    auto* burst = first_effect<efEffect::CReppa>();
    ASSERT_NE(burst, nullptr);
    EXPECT_FLOAT_EQ(burst->m_size, 5.0f);
    // The impact waits 0.5 s, the value given as param1, while the third blade is delayed by 0.2
    // s.
    EXPECT_DOUBLE_EQ(burst->m_elapsed, -0.5);
    ResetEffectEngine();
    r.id = 68;
    SpawnEffectById(r);
    burst = first_effect<efEffect::CReppa>();
    ASSERT_NE(burst, nullptr);
    // The impact of id 68 has no delay left to wait for: a zero-length update fires and removes
    // it.
    UpdateEffects(0.0);
    EXPECT_EQ(count_effects<efEffect::CReppa>(), 0);
    ResetEffectEngine();
    played_sounds().clear();
    SpawnWindBlades(kAt, r.target, 1.0f, false, false, 0, 0.5);
    EXPECT_TRUE(played(L"ef907"));
    played_sounds().clear();
    // Cleared first, so that the three sounds could only come from this impact, which must stay
    // silent.
    SpawnReppaImpact(kAt, true, 1.0f, true, 0.0);
    EXPECT_FALSE(played(L"ef061") || played(L"ef044") || played(L"sb020"));
}

TEST_F(StatusStrikeTest, TheFireStormComesBackRegisteredAndEndsAfterItsColumn)
{
    CEffect* storm = SpawnEffectById(request(214, 7.0f));
    ASSERT_NE(storm, nullptr);
    EXPECT_TRUE(storm->m_flags & EFFECT_REGISTERED);
    // The cast is sound because id 214 makes this type. A scale of 7 stands for size 1 and 36
    // swirls; id 248 returns null.
    EXPECT_EQ(static_cast<efEffect::CFireStorm*>(storm)->m_swirlTotal, 36);
    EXPECT_EQ(SpawnEffectById(request(248, 7.0f)), nullptr);
    ResetEffectEngine();
    // At 36 swirls per unit of size, 0.02 gives 0.72, which is cut to none. The bursts do not
    // depend on that total and still reach three by 0.39 s.
    auto* tiny = new efEffect::CFireStorm(kAt, false, 0.02f);
    EXPECT_EQ(tiny->m_swirlTotal, 0);
    const std::int32_t slot = tiny->m_slot;
    UpdateEffects(0.0);
    UpdateEffects(0.39);
    EXPECT_EQ(tiny->m_swirls, 0);
    EXPECT_EQ(tiny->m_bursts, 3);
    EXPECT_TRUE(still_registered(tiny, slot));
    UpdateEffects(10.0);  // one long step ends it
    EXPECT_FALSE(still_registered(tiny, slot));
}

// A request scale that is not a number, infinite or far beyond any skill's makes the storm of
// scale 7 (size 1): its swirl count never comes from an undefined conversion.
TEST_F(StatusStrikeTest, AnUndefinedOrHugeScaleMakesTheStormOfSizeOne)
{
    // Size is scale / 7. 700 gives 100, the largest size kept, with 3600 swirls; 707 gives 101 and
    // falls back to size 1 with 36, it is not clamped to 100.
    const struct {
        const char* what;
        float scale;
        std::int32_t swirls;
    } cases[] = {
        {"not a number", std::numeric_limits<float>::quiet_NaN(), 36},
        {"infinite", std::numeric_limits<float>::infinity(), 36},
        {"minus infinite", -std::numeric_limits<float>::infinity(), 36},
        {"huge", 1.0e30f, 36},
        {"the largest size kept", 700.0f, 3600},
        {"beyond it", 707.0f, 36},
    };
    for (const auto& c : cases) {
        ResetEffectEngine();
        CEffect* storm = SpawnEffectById(request(214, c.scale));
        ASSERT_NE(storm, nullptr) << c.what;
        const auto* made = static_cast<efEffect::CFireStorm*>(storm);
        EXPECT_EQ(made->m_swirlTotal, c.swirls) << c.what;
        // A finite count alone is not enough, as the same scale feeds radius and height.
        EXPECT_TRUE(std::isfinite(made->m_radius) && std::isfinite(made->m_height)) << c.what;
    }
    ResetEffectEngine();
}

TEST_F(StatusStrikeTest, FailedItemsSmokeForOneAndAFifthSeconds)
{
    auto* fail = new efEffect::CBatFailItem(kAt, 1.0f, 0.8f, 0xA0B4B4B4u, 0x78B4B4B4u);
    const std::int32_t slot = fail->m_slot;
    UpdateEffects(0.0);
    // Unlike the effects that sound in their constructor, this one is silent until time has
    // passed; the first 0.02 s bring both sounds and three puffs.
    EXPECT_FALSE(played(L"ef072"));
    UpdateEffects(0.02);
    EXPECT_TRUE(played(L"ef072") && played(L"ef103"));
    EXPECT_EQ(live_billboards(2), 3u);
    UpdateEffects(1.2);
    EXPECT_FALSE(still_registered(fail, slot));
}

TEST_F(StatusStrikeTest, ThePillarOfSmokeEndsWithItsSixthTube)
{
    auto* pillar = new efEffect::CSwordSkill04(kAt, 2.0f);
    EXPECT_TRUE(played(L"ef909") && played(L"ef072"));
    const std::int32_t slot = pillar->m_slot;
    // The two sounds are checked before any update, so the constructor plays them.
    UpdateEffects(0.0);
    UpdateEffects(0.25);
    EXPECT_EQ(pillar->m_tubes, 2);
    EXPECT_TRUE(still_registered(pillar, slot));
    UpdateEffects(1.0);  // one long step: tubes up to the sixth, then it ends
    EXPECT_FALSE(still_registered(pillar, slot));
}

TEST_F(StatusStrikeTest, TheSmokeSpiralPairsAreMirrorImagesAndStartHalfWayOut)
{
    auto* spiral = new efEffect::CSwordSkill05(kAt, 4.0f);
    const std::int32_t slot = spiral->m_slot;
    UpdateEffects(0.0);
    // The step is kept tiny so that just one pair exists. Half of the size 4 puts it at z = 2 and
    // z = -2, with x mirrored as well.
    UpdateEffects(0.005);  // one step: f = 0
    const auto puffs = live_billboard_list(5);
    ASSERT_EQ(puffs.size(), 2u);
    EXPECT_NEAR(puffs[0]->m_params.position[2], 2.0f, 1e-5f);
    EXPECT_NEAR(puffs[1]->m_params.position[2], -2.0f, 1e-5f);
    EXPECT_NEAR(puffs[0]->m_params.position[0], -puffs[1]->m_params.position[0], 1e-5f);
    UpdateEffects(1.0);
    EXPECT_FALSE(still_registered(spiral, slot));
}

TEST_F(StatusStrikeTest, TheHoumeizanEndsWithItsTwentiethStrike)
{
    auto* pillar = new efEffect::CHoumeizan(kAt, 6.0f);
    EXPECT_TRUE(played(L"ef930") && played(L"ef803"));
    const std::int32_t slot = pillar->m_slot;
    UpdateEffects(0.0);
    UpdateEffects(0.1);
    // Five strikes in 0.1 s is one every 0.02 s, so twenty take 0.4 s. The step of 2 s would have
    // room for a hundred.
    EXPECT_EQ(pillar->m_strikes, 5);
    UpdateEffects(2.0);  // a long step makes the rest, never more than twenty
    EXPECT_FALSE(still_registered(pillar, slot));
}

TEST_F(StatusStrikeTest, ACountOfNoBeatsReleasesWithoutABurst)
{
    const float up[3] = {0.0f, 1.0f, 0.0f};
    // With no beats there is no charge, so sparks start at once: one every 0.02 s makes 2 by 0.05
    // s and 17 by 0.35 s.
    auto* power = new efEffect::CGodPower(kAt, up, 0, 1.0f);
    EXPECT_EQ(count_effects<CEffectModel>(), 0);
    EXPECT_FALSE(played(L"ef109"));
    const std::int32_t slot = power->m_slot;
    UpdateEffects(0.0);
    UpdateEffects(0.05);
    EXPECT_EQ(power->m_sparks, 2);
    EXPECT_FALSE(played(L"ef044"));
    UpdateEffects(0.3);
    EXPECT_EQ(power->m_sparks, 17);
    EXPECT_EQ(power->m_backTubes, 3);
    UpdateEffects(2.0);
    EXPECT_FALSE(still_registered(power, slot));
    ResetEffectEngine();
    played_sounds().clear();
    auto* charged = new efEffect::CGodPower(kAt, up, 2, 1.0f);
    // Two beats charge for 0.3 s, or 0.15 s each. No spark may appear at 0.29 s, and at 0.31 s the
    // release is heard.
    EXPECT_DOUBLE_EQ(charged->m_chargeTime, 0.3);
    UpdateEffects(0.0);
    UpdateEffects(0.29);
    EXPECT_EQ(charged->m_sparks, 0);
    UpdateEffects(0.02);
    EXPECT_TRUE(played(L"ef931"));
}

TEST_F(StatusStrikeTest, IdTwoFiftyNinesPuffsWaitAHundredthEach)
{
    SpawnEffectById(request(259, 2.0f));
    int delayed = 0;
    double latest = 0.0;
    for (CBillboard* b : live_billboard_list(5))
        if (b->m_params.color == 0x64C83232u) {
            ++delayed;
            // Delays are negative elapsed times, so the puff that waits longest has the smallest
            // value. A hundred puffs 0.01 s apart run from 0 to -0.99.
            latest = std::min(latest, b->m_elapsed);
        }
    EXPECT_EQ(delayed, 100);
    EXPECT_DOUBLE_EQ(latest, -0.99);
}

TEST_F(StatusStrikeTest, ColourIdsOfTheDownpourAndTheCureTakeTheirColours)
{
    const struct {
        int id;
        std::uint32_t colour;
        bool downpour;
    } cases[] = {{38, 0xC8969632u, true},  {362, 0xC832C832u, true},  {363, 0xC83232C8u, true},
                 {370, 0xA032C832u, false}, {375, 0x78FFFFFFu, false}, {643, 0xA0C83232u, false}};
    for (const auto& c : cases) {
        // The reset matters for first_effect, which could otherwise find the effect of the
        // previous id.
        ResetEffectEngine();
        EXPECT_EQ(SpawnEffectById(request(c.id, 2.0f)), nullptr);
        if (c.downpour) {
            ASSERT_NE(first_effect<efEffect::CDowner>(), nullptr) << c.id;
            EXPECT_EQ(first_effect<efEffect::CDowner>()->m_colour, c.colour) << c.id;
            // A request scale of 2 becomes a radius of 3.
            EXPECT_FLOAT_EQ(first_effect<efEffect::CDowner>()->m_radius, 3.0f) << c.id;
        } else {
            ASSERT_NE(first_effect<efEffect::CCureBadStatus>(), nullptr) << c.id;
            EXPECT_EQ(first_effect<efEffect::CCureBadStatus>()->m_colour, c.colour) << c.id;
        }
    }
}

TEST_F(StatusStrikeTest, RevivalIdsSetBurstsAndRings)
{
    // Scale and parameters are the same for the three ids, so bursts and ring size come from the
    // id alone; a ring size of 0 belongs to 420.
    const struct {
        int id;
        int bursts;
        float ring;
    } cases[] = {{420, 3, 0.0f}, {421, 4, 2.0f}, {422, 8, 3.0f}};
    for (const auto& c : cases) {
        ResetEffectEngine();
        SpawnEffectById(request(c.id, 2.0f));
        auto* revival = first_effect<efEffect::CRevival>();
        ASSERT_NE(revival, nullptr) << c.id;
        EXPECT_EQ(revival->m_bursts, c.bursts) << c.id;
        EXPECT_FLOAT_EQ(revival->m_ringSize, c.ring) << c.id;
        EXPECT_TRUE(revival->m_bright) << c.id;
    }
}

TEST_F(StatusStrikeTest, TheDarkMotesLayTwoCloudsAndSevenRoundsOfSmoke)
{
    SpawnEffectById(request(468, 2.0f));
    // 120 motes in each kind, plus seven rounds of smoke with two puffs per kind, 14. The sum is
    // written out to keep both parts visible.
    EXPECT_EQ(live_billboards(2), 120u + 14u);
    EXPECT_EQ(live_billboards(5), 120u + 14u);
    EXPECT_TRUE(played(L"ef212") && played(L"ef213"));
}

} // namespace
