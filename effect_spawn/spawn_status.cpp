// Cases of the status effects, strikes and projectiles of the second visual family: spark-ball
// impacts (203 to 205, 252, 256, 272 to 274, 309 to 314, 325 to 327, 438, 472, 617, 618, 681 to
// 683, 737), drains and rising motes (76, 85 to 87, 96, 159, 315 to 320, 407, 457, 468, 571), the
// explosion's blasts and fire bursts (268, 289, 290, 292, 293, 387), poison clouds and bubbles (29 to 34, 364 to 367, 399,
// 587, 588), revival and fortune (25, 321, 420 to 422, 595, 734), the cure sparkle (27, 28, 93,
// 370 to 375, 642, 643), failed item, blindness and downpours (37 to 40, 359 to 363, 368, 369,
// 395), the wind blades (63 to 68, 403, 592, 634), the thrown projectiles (19, 72, 77), the
// fireball shot (82, 83, 680), the fire storm (47, 214, 248, 379, 573), the knife thrust and slash
// flashes (61, 179, 180, 187, 210, 455, 456, 629 to 631), the charged thrust (71, 197, 581), the
// sword skill pillars (201, 202, 206, 257 to 259), the Houmeizan (552, 638) and the fatal hit
// (334, 398), and the thrusts after radial streaks (141, 148).
#include "effect_spawn/spawn_cases.h"

#include "effect_engine/effect_random.h"
#include "effect_engine/effect_sound.h"
#include "effect_engine/primitive.h"
#include "effect_engine/thunder.h"
#include "effect_engine/time_idioms.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/fire_burst.h"
#include "effect/visual/slash.h"
#include "effect/visual/upper_hit.h"
#include "effect/visual2/cure.h"
#include "effect/visual2/drain.h"
#include "effect/visual2/explosion.h"
#include "effect/visual2/fatal_hit.h"
#include "effect/visual2/fire_column.h"
#include "effect/visual2/fireball_shot.h"
#include "effect/visual2/healing_column.h"
#include "effect/visual2/knife_flash.h"
#include "effect/visual2/petal.h"
#include "effect/visual2/pillars.h"
#include "effect/visual2/poison.h"
#include "effect/visual2/projectile.h"
#include "effect/visual2/reppa.h"
#include "effect/visual2/revival.h"
#include "effect/visual2/spark_ball.h"
#include "effect/visual2/status_items.h"

namespace effect_spawn {

namespace {

// The scale, or a fixed value for a request of scale exactly 0.
float scale_or(const EffectSpawnRequest& r, float fallback) { return r.scale == 0.0f ? fallback : r.scale; }

// The delay the request carries in its first float.
double request_delay(const EffectSpawnRequest& r) { return static_cast<double>(r.param1); }

// Ids 203 to 205 and 309 to 311: a smoke preset turned by param1 and mirrored by the facing.
template <void (*Preset)(const float*, float, float, float)> CEffect* spark_preset(const EffectSpawnRequest& r)
{
    Preset(r.position, r.scale, r.param1, r.rotation[0]);
    return nullptr;
}

// Ids 252 and 272 to 274: the large preset at 180 degrees.
CEffect* spark_large_level(const EffectSpawnRequest& r)
{
    SpawnSparkBallSmokeLarge(r.position, r.scale, 180.0f, 0.0f);
    return nullptr;
}

CEffect* spark_plain(const EffectSpawnRequest& r)
{
    SpawnSparkBallSmoke(r.position, false, r.scale, 162.0f, 0.0f, 1.0f, 0.0f, false, false);
    return nullptr;
}

CEffect* spark_blue_rings(const EffectSpawnRequest& r)
{
    SpawnSparkBallSmoke(r.position, false, r.scale, 180.0f, 0.0f, 3.0f, 0.0f, true, true);
    return nullptr;
}

// Ids 312 to 314 (level 0 to 2) and 325 to 327: the ice and burst recipes at three strengths.
struct SparkLevel {
    bool extra;
    float length, amount;  // amount times the scale
    bool rings;
};
constexpr SparkLevel kSparkLevels[3] = {{false, 1.0f, 0.0f, false}, {true, 1.4f, 1.5f, false}, {true, 3.0f, 2.0f, true}};

template <int Level> CEffect* spark_ice(const EffectSpawnRequest& r)
{
    const SparkLevel& l = kSparkLevels[Level];
    SpawnSparkBallIce(r.position, l.extra, r.scale, r.param1, r.rotation[0], l.length, l.amount * r.scale, l.rings);
    return nullptr;
}

template <int Level> CEffect* spark_burst(const EffectSpawnRequest& r)
{
    const SparkLevel& l = kSparkLevels[Level];
    SpawnSparkBallBurst(r.position, l.extra, r.scale, r.param1, r.rotation[0], l.length, l.amount * r.scale, l.rings,
                        4, 0.0);
    return nullptr;
}

// Ids 472, 617 and 618: the burst without streaks (with or without its lightning).
template <bool Lightning, int Variant> CEffect* spark_burst_still(const EffectSpawnRequest& r)
{
    SpawnSparkBallBurst(r.position, true, r.scale, kSparkBallNoAngle, kSparkBallNoAngle, 3.0f,
                        Lightning ? 2.0f * r.scale : 0.0f, true, Variant, 0.0);
    return nullptr;
}

// Ids 681 to 683: a hit burst, then one secondary effect alone.
CEffect* burst_smoke_spiral(const EffectSpawnRequest& r)
{
    SpawnHitBurst(r.position, 0xC8C83232u, 0.1f, 0.7f * r.scale, 0, 1.0, 0.1);
    SpawnSmokeSpiral(r.position, 0xC8DC4669u, r.scale, 0.0f, 1.5f * r.scale, 0.1);
    return nullptr;
}

CEffect* burst_ice_shards(const EffectSpawnRequest& r)
{
    SpawnHitBurst(r.position, 0xC85A5AE6u, 0.1f, 0.7f * r.scale, 0, 1.0, 0.1);
    SpawnIceShards(r.position, r.scale, 0.0);
    SpawnIceShards(r.position, r.scale, 0.1);
    return nullptr;
}

CEffect* burst_lightning(const EffectSpawnRequest& r)
{
    SpawnHitBurst(r.position, 0xC8FFD700u, 0.1f, 0.7f * r.scale, 0, 1.0, 0.1);
    SpawnSparkLightning(r.position, r.scale, 0.1, 0.1);
    return nullptr;
}

// Drains from the position to the target, the scale divided as the id asks.
template <void (*Drain)(const float*, const float*, float), int Divisor> CEffect* drain(const EffectSpawnRequest& r)
{
    Drain(r.position, r.target, r.scale / static_cast<float>(Divisor));
    return nullptr;
}

template <void (*Drain)(const float*, const float*, float, double), int Divisor>
CEffect* drain_delayed(const EffectSpawnRequest& r)
{
    Drain(r.position, r.target, r.scale / static_cast<float>(Divisor), 0.0);
    return nullptr;
}

CEffect* poison_drain(const EffectSpawnRequest& r)
{
    SpawnPoisonCloud(r.position, r.scale);
    SpawnDrainBlueDelayed(r.position, r.target, r.scale, 0.0);
    return nullptr;
}

CEffect* drain_to_caster(const EffectSpawnRequest& r)
{
    SpawnDrainToCaster(r.position, r.scale, r.rotation[0], r.param1, r.param2);
    return nullptr;
}

template <std::uint32_t Colour, int Times> CEffect* rising_motes(const EffectSpawnRequest& r)
{
    SpawnRisingMotes(r.position, Colour, static_cast<float>(Times) * r.scale, 5);
    return nullptr;
}

CEffect* rising_motes_sounding(const EffectSpawnRequest& r)
{
    rising_motes<0xC8C83232u, 1>(r);
    efEffect::kit::PlaySounds({L"ef098"});
    return nullptr;
}

CEffect* rising_motes_default(const EffectSpawnRequest& r)
{
    SpawnRisingMotesDefault(r.position, 2.0f * r.scale);
    return nullptr;
}

// Poison clouds built in the case.
template <std::uint32_t Smoke, std::uint32_t Bubble, int Kind, int RateTenths>
void poison_cloud(const EffectSpawnRequest& r)
{
    new efEffect::CBatPoison(r.position, Smoke, Bubble, Kind, RateTenths / 10.0, r.scale / 3.0f, 0.6f);
}

CEffect* violet_poison(const EffectSpawnRequest& r)
{
    poison_cloud<0xA0C86496u, 0x78C86496u, 5, 10>(r);
    efEffect::kit::PlaySounds({L"ef072", L"ef098"});
    return nullptr;
}

CEffect* quick_poison(const EffectSpawnRequest& r)
{
    poison_cloud<0x78643296u, 0x5A643296u, 5, 16>(r);
    return nullptr;
}

CEffect* shadow_poison(const EffectSpawnRequest& r)
{
    poison_cloud<0xA0000000u, 0x78000000u, 2, 10>(r);
    poison_cloud<0xA0643296u, 0x78643296u, 5, 10>(r);
    efEffect::kit::PlaySounds({L"ef807z", L"ef063", L"ef064", L"ef098", L"ef103"});
    return nullptr;
}

CEffect* violet_bubbles(const EffectSpawnRequest& r)
{
    SpawnBubbleBurst(r.position, 0xA0C86496u, r.scale, 60);
    efEffect::kit::PlaySounds({L"ef072", L"ef098", L"ef077b"});
    return nullptr;
}

// Ids 25, 321 and 420: the revival, its burst count from param1 through the count helper.
template <bool Ring, bool Bright, int Bursts> CEffect* revival(const EffectSpawnRequest& r)
{
    const int bursts = Bursts >= 0 ? Bursts : RequestCount(r.param1, 0, 1000);
    new efEffect::CRevival(r.scale, r.position, bursts, Ring ? r.scale : 0.0f, Bright);
    return nullptr;
}

template <std::uint32_t Colour> CEffect* cure(const EffectSpawnRequest& r)
{
    new efEffect::CCureBadStatus(r.scale, r.position, Colour, 1.0f);
    return nullptr;
}

CEffect* healing_cure(const EffectSpawnRequest& r)
{
    SpawnHealingColumnBlue(r.position, r.scale, r.param1);
    new efEffect::CCureBadStatus(r.scale, r.position, 0x78FFFFFFu, 1.0f);
    return nullptr;
}

template <std::uint32_t Colour, std::uint32_t Second> CEffect* fail_item(const EffectSpawnRequest& r)
{
    new efEffect::CBatFailItem(r.position, r.scale / 3.0f, 0.8f, Colour, Second);
    return nullptr;
}

CEffect* blind(const EffectSpawnRequest& r)
{
    new efEffect::CBatBlind(r.position, r.scale, 0xA0C86432u);
    efEffect::kit::PlaySounds({L"ef072", L"ef103", L"ef098", L"ef077b"});
    return nullptr;
}

template <std::uint32_t Colour> CEffect* downer(const EffectSpawnRequest& r)
{
    new efEffect::CDowner(3.0f, r.scale + 1.0f, r.position, Colour);
    return nullptr;
}

// The wind blades and their bursts (scale 0: 5, or 3 for id 64's blade).
CEffect* reppa_strike(const EffectSpawnRequest& r)
{
    SpawnReppaStrike(r.position, r.target, r.scale, false, request_delay(r));
    return nullptr;
}

CEffect* reppa_blade(const EffectSpawnRequest& r)
{
    SpawnWindBlades(r.position, r.target, scale_or(r, 3.0f), true, false, 1, request_delay(r));
    return nullptr;
}

CEffect* reppa_impact(const EffectSpawnRequest& r)
{
    SpawnReppaImpact(r.position, true, scale_or(r, 5.0f), false, 0.0);
    return nullptr;
}

template <bool Burst> CEffect* reppa_volley(const EffectSpawnRequest& r)
{
    const float sc = scale_or(r, 5.0f);
    SpawnWindBlades(r.position, r.target, 0.8f * sc, true, false, 3, request_delay(r));
    if (Burst)
        new efEffect::CReppa(r.target, sc, request_delay(r));
    return nullptr;
}

CEffect* reppa_burst(const EffectSpawnRequest& r)
{
    new efEffect::CReppa(r.position, scale_or(r, 5.0f), 0.0);
    return nullptr;
}

// Ids 403 and 592: blades and the pink impact, then the drains back or a petal fall.
template <bool Drains> CEffect* reppa_pink(const EffectSpawnRequest& r)
{
    const double d = request_delay(r);
    SpawnWindBlades(r.position, r.target, 3.0f, false, false, 1, d);
    SpawnReppaImpact(r.target, false, 5.0f, false, d);
    if (Drains)
        SpawnDrainMagentaDelayed(r.target, r.position, 1.0f, d);
    else
        SpawnPetalFall(L"sakura", r.target, 0xF0643296u, 12.0f, 100, r.target[1] - 5.0f, 5, 1.5, d, 0.4f);
    return nullptr;
}

CEffect* fireball_shot(const EffectSpawnRequest& r)
{
    SpawnFireballShot(r.position, r.target, scale_or(r, 3.0f), r.variant, request_delay(r));
    return nullptr;
}

template <void (*Shot)(const float*, const float*, double)> CEffect* fireball_preset(const EffectSpawnRequest& r)
{
    Shot(r.position, r.target, request_delay(r));
    return nullptr;
}

template <std::uint32_t Colour> CEffect* fatal_hit(const EffectSpawnRequest& r)
{
    SpawnFatalHit(r.position, Colour, r.scale, Colour);
    return nullptr;
}

CEffect* fatal_thunder(const EffectSpawnRequest& r)
{
    SpawnFatalHit(r.position, 0xC8969632u, r.scale, 0xC8969632u);
    CreateThunderBall(r.position, 1.1f * r.scale + 7.0f, 0.7f, true, 0.5);
    efEffect::kit::PlaySounds({L"ef153", L"ef098"});
    return nullptr;
}

// Id 214 hands the registered storm back; 248, 379 and 573 keep nothing.
template <bool Returned> CEffect* fire_storm(const EffectSpawnRequest& r)
{
    CEffect* storm = SpawnFireStorm(r.position, r.scale);
    return Returned ? storm : nullptr;
}

CEffect* fire_burst_storm(const EffectSpawnRequest& r)
{
    SpawnFireBurstMedium(r.position, 3.0f);
    new efEffect::CFireStorm(r.position, false, 1.6f);
    return nullptr;
}

// Ids 19 and 77: a thrown arrow over an arc param2 high, flying param1 seconds.
template <int Variant> CEffect* thrown(const EffectSpawnRequest& r)
{
    float apex[3];
    ArcApex(apex, r.position, r.target, r.param2);
    new efEffect::CProjectile(Variant, r.position, apex, r.target, 1.5f * r.scale, static_cast<double>(r.param1));
    return nullptr;
}

CEffect* glow_arrow(const EffectSpawnRequest& r)
{
    SpawnGlowArrow(r.position, r.target, r.scale, static_cast<double>(r.param1));
    return nullptr;
}

CEffect* knife_skill(const EffectSpawnRequest& r)
{
    SpawnKnifeSkill04(r.position, r.scale, r.rotation[0]);
    return nullptr;
}

// Id 179: the triple flash turned by param1 and four balls.
CEffect* triple_flash_small(const EffectSpawnRequest& r)
{
    const double t = SpawnTripleHitFlash(r.position, 0x8CDC4669u, 0xC8DC4669u, r.scale, r.param1);
    SpawnBallBurst(r.position, 0x8CC86432u, 0.15f, 0.8f * r.scale, 4, 0.6, t);
    PlayEffectSound(L"sb020", 100, 0.0);
    return nullptr;
}

// Ids 180, 455, 456, 629 and 630: the triple flash, eight balls and twelve hit billboards.
template <std::uint32_t Inner, std::uint32_t Flash, std::uint32_t Ball, std::uint32_t Hit>
CEffect* triple_flash(const EffectSpawnRequest& r)
{
    const double t = SpawnTripleHitFlash(r.position, Inner, Flash, r.scale, r.param1);
    SpawnBallBurst(r.position, Ball, 0.15f, 1.1f * r.scale, 8, 0.6, t);
    SpawnHitBillboards(r.position, Hit, 1.2f * r.scale, 12, 0.5f, 0.8, t);
    efEffect::kit::PlaySounds({L"sb020", L"sb023"});
    return nullptr;
}

// Ids 141 and 148: a ring of white streaks and a thrust turned by the request's facing (the
// facing goes in as the thrust's direction, the way the ice-chip thrust passes it). Id 148 opens
// with the charged spark-ball impact and ends with the flare body, which it hands to the caller:
// the flare is not registered, so whoever asked for it steps and deletes it.
efEffect::CHitThrust2* facing_thrust(const EffectSpawnRequest& r)
{
    SpawnRadialStreaks(r);
    const float direction[3] = {r.rotation[0], 0.0f, 0.0f};
    return new efEffect::CHitThrust2(r.position, direction, false, r.scale);
}

CEffect* streak_thrust(const EffectSpawnRequest& r) { return facing_thrust(r); }

CEffect* spark_streak_flare(const EffectSpawnRequest& r)
{
    SpawnSparkBallSmoke(r.position, true, r.scale, r.rotation[0] * efEffect::kit::kPi / 2.0f, 1.0f, 1.4f, 1.5f * r.scale, false,
                        false);
    facing_thrust(r);
    return new efEffect::CFlareBurst(r.position, r.rotation[0], r.scale, 0.6, r.start_time);
}

CEffect* slash_smoke_spiral(const EffectSpawnRequest& r)
{
    SpawnSlashSmokeSpiral(r.position, r.scale, r.param1);
    return nullptr;
}

CEffect* skill_hit_smoke_large(const EffectSpawnRequest& r)
{
    SpawnSkillHitSmoke(r.position, 15.0f);
    return nullptr;
}

// Id 71: a glow that lights up late, then six charge beats upward.
CEffect* god_power_up(const EffectSpawnRequest& r)
{
    static const float up[3] = {0.0f, 1.0f, 0.0f};
    const float g = 0.6f * r.scale;
    const BillboardParams p = efEffect::kit::Params(r.position, g, g, 0xFF6464C8u);
    if (CBillboard* glow = efEffect::AdoptChild(new CPrimitive(&p, 5, false, up, 0, 1.0), L"ball_03"))
        efEffect::kit::Fade(glow, 0.8f, 0.9f);
    new efEffect::CGodPower(r.position, up, 6, r.scale);
    return nullptr;
}

// Ids 197 and 581: two beats along the facing.
CEffect* god_power_level(const EffectSpawnRequest& r)
{
    const float d[3] = {efEffect::kit::Sin(r.rotation[0]), 0.0f, efEffect::kit::Cos(r.rotation[0])};
    new efEffect::CGodPower(r.position, d, 2, r.scale);
    return nullptr;
}

CEffect* sword_skill_05_sounding(const EffectSpawnRequest& r)
{
    SpawnSwordSkill05(r.position, r.scale);
    PlayEffectSound(L"ef077", 100, 0.0);
    return nullptr;
}

CEffect* houmeizan(const EffectSpawnRequest& r)
{
    SpawnHoumeizan(r.position);
    return nullptr;
}

CEffect* houmeizan_scaled(const EffectSpawnRequest& r)
{
    new efEffect::CHoumeizan(r.position, scale_or(r, 6.0f));
    return nullptr;
}

// Ids 421 and 422: the bright revival with a fixed ring and more bursts.
template <int Bursts, int Ring> CEffect* revival_ring(const EffectSpawnRequest& r)
{
    new efEffect::CRevival(r.scale, r.position, Bursts, static_cast<float>(Ring), true);
    return nullptr;
}

// Id 468: violet motes over a dark layer, then seven rounds of wind smoke 0.1 s apart.
CEffect* dark_motes(const EffectSpawnRequest& r)
{
    SpawnRisingMotes(r.position, 0xC8643296u, r.scale, 5);
    SpawnRisingMotes(r.position, 0xC8000000u, r.scale, 2);
    for (int i = 0; i < 7; ++i) {
        const double life = 0.7 + 0.2 * Random01();
        const float f = (0.8f + 0.4f * efEffect::DrawUnit()) * 1.6f * r.scale;
        const struct {
            std::uint32_t colour;
            int kind;
            float from, to;
        } layers[] = {{0x50643296u, 5, 0.4f, 1.0f}, {0x50000000u, 2, 0.4f, 1.0f},
                      {0x50643296u, 5, 0.2f, 0.7f}, {0x50000000u, 2, 0.2f, 0.7f}};
        for (const auto& l : layers)
            if (CPrimitive* smoke = SpawnWindSmoke(r.position, l.colour, life, l.from * f, l.to * f, l.kind))
                smoke->m_elapsed = -0.1 * i;
    }
    efEffect::kit::PlaySounds({L"ef212", L"ef213"});
    return nullptr;
}

// Ids 289 and 290: the fire burst's flash, balls, (streaks) and rings, then the smoke puff cluster
// and the embers with their sounds. The parts the rows leave open take the fire burst's values
// (the same parts in the same colours): see chosen::kFireBurstRingSize.
template <bool Streaks> CEffect* fire_puff_burst(const EffectSpawnRequest& r)
{
    const float s = r.scale;
    SpawnBallHitFlash(r.position, 0xDCC83232u, s, 0.0);
    SpawnBallBurst(r.position, 0x8CC85032u, 0.15f, 1.1f * s, 8, 0.6, 0.0);
    if (Streaks)
        SpawnHitStreaks(r.position, 0xF0C83232u, 1.2f * s, 12, 0.5f, 0.8, 0.0);
    SpawnDoubleRing(r.position, 0xC8C85032u, chosen::kFireBurstRingSize * s, 0.0);
    const float lowered[3] = {r.position[0], r.position[1] - 0.15f * s, r.position[2]};
    SpawnSmokePuffCluster(lowered, 0.3f * s, 0.5, 0.3);
    SpawnEmberBurst(r.position, 0.6f * s);
    efEffect::kit::PlaySounds({L"sb002", L"sb005", L"ef064"});
    if (Streaks)
        PlayEffectSound(L"ef060", 100, 0.0);
    return nullptr;
}

const SpawnRow kStatusAndStrikeRows[] = {
    {203, spark_preset<SpawnSparkBallSmokeSmall>},
    {309, spark_preset<SpawnSparkBallSmokeSmall>},
    {204, spark_preset<SpawnSparkBallSmokeMedium>},
    {310, spark_preset<SpawnSparkBallSmokeMedium>},
    {205, spark_preset<SpawnSparkBallSmokeLarge>},
    {311, spark_preset<SpawnSparkBallSmokeLarge>},
    {252, spark_large_level},
    {272, spark_large_level},
    {273, spark_large_level},
    {274, spark_large_level},
    {256, spark_plain},
    {438, spark_blue_rings},
    {312, spark_ice<0>},
    {313, spark_ice<1>},
    {314, spark_ice<2>},
    {325, spark_burst<0>},
    {326, spark_burst<1>},
    {327, spark_burst<2>},
    {472, spark_burst_still<true, 4>},
    {617, spark_burst_still<false, 4>},
    {618, spark_burst_still<false, 3>},
    {737, PointScaleCase<SpawnSparkBallBlast>},
    {681, burst_smoke_spiral},
    {682, burst_ice_shards},
    {683, burst_lightning},

    {319, drain<SpawnDrainBlue, 3>},
    {76, drain<SpawnDrainMagenta, 1>},
    {320, drain<SpawnDrainMagenta, 3>},
    {85, drain_delayed<SpawnDrainBlueDelayed, 1>},
    {315, drain_delayed<SpawnDrainBlueDelayed, 3>},
    {86, drain_delayed<SpawnDrainMagentaDelayed, 1>},
    {317, drain_delayed<SpawnDrainMagentaDelayed, 3>},
    {571, drain_delayed<SpawnDrainGreenDelayed, 1>},
    {96, poison_drain},
    {159, drain_to_caster},
    {87, rising_motes<0xC8643296u, 1>},
    {407, rising_motes<0xC8969632u, 1>},
    {457, rising_motes_sounding},
    {316, rising_motes<0xC83232C8u, 2>},
    {318, rising_motes_default},
    {468, dark_motes},

    {268, PointScaleCase<SpawnExplosionBlast>},
    {387, PointScaleCase<SpawnExplosionBlast>},
    {289, fire_puff_burst<false>},
    {290, fire_puff_burst<true>},
    {292, PointScaleCase<SpawnFireBurst>},
    {293, PointScaleCase<SpawnFireBurstStreaks>},

    {34, violet_poison},
    {587, quick_poison},
    {588, shadow_poison},
    {29, PointScaleCase<SpawnPoisonCloud>},
    {364, PointScaleCase<SpawnPoisonCloud>},
    {30, PointScaleCase<SpawnPoisonCloudStream>},
    {365, PointScaleCase<SpawnPoisonCloudStream>},
    {32, PointScaleCase<SpawnPoisonCloudLarge>},
    {33, PointScaleCase<SpawnPoisonCloudLarge>},
    {399, PointScaleCase<SpawnPoisonStrike>},
    {367, violet_bubbles},
    {31, PointScaleCase<SpawnPoisonBubbles>},
    {366, PointScaleCase<SpawnPoisonBubbles>},

    {25, revival<true, true, -1>},
    {321, revival<false, false, -1>},
    {420, revival<false, true, 3>},
    {421, revival_ring<4, 2>},
    {422, revival_ring<8, 3>},
    {734, PointScaleCase<SpawnFortuneTrio>},
    {595, PointScaleCase<SpawnCrossSparkBurst>},

    {27, PointScaleCase<SpawnCureBadStatus>},
    {28, PointScaleCase<SpawnCureShower>},
    {93, healing_cure},
    {370, cure<0xA032C832u>},
    {371, cure<0xA0C86496u>},
    {372, cure<0xA0C86432u>},
    {373, cure<0xA0969632u>},
    {374, cure<0xA064FA14u>},
    {375, cure<0x78FFFFFFu>},
    {642, cure<0xA05050FFu>},
    {643, cure<0xA0C83232u>},

    {37, fail_item<0xA0B4B4B4u, 0x78B4B4B4u>},
    {368, fail_item<0xA0C86432u, 0x78C86432u>},
    {369, blind},
    {38, downer<0xC8969632u>},
    {361, downer<0xC8643296u>},
    {362, downer<0xC832C832u>},
    {363, downer<0xC83232C8u>},
    {39, PointScaleCase<SpawnDownerRed>},
    {359, PointScaleCase<SpawnDownerRed>},
    {40, PointScaleCase<SpawnDownerBlue>},
    {360, PointScaleCase<SpawnDownerBlue>},
    {395, PointScaleCase<SpawnCrossSpiralDowner>},

    {63, reppa_strike},
    {634, reppa_strike},
    {64, reppa_blade},
    {65, reppa_impact},
    {66, reppa_volley<true>},
    {67, reppa_volley<false>},
    {68, reppa_burst},
    {403, reppa_pink<true>},
    {592, reppa_pink<false>},

    {680, fireball_shot},
    {82, fireball_preset<SpawnFireballShotRed>},
    {83, fireball_preset<SpawnFireballShotBlue>},

    {19, thrown<0>},
    {72, glow_arrow},
    {77, thrown<2>},

    {214, fire_storm<true>},
    {248, fire_storm<false>},
    {379, fire_storm<false>},
    {573, fire_storm<false>},
    {47, fire_burst_storm},

    {210, knife_skill},
    {179, triple_flash_small},
    {180, triple_flash<0x8CDC4669u, 0xC8DC4669u, 0x8CC86432u, 0xF0C83232u>},
    {630, triple_flash<0x8CC85032u, 0xC8C85032u, 0x8CC86432u, 0xF0C83232u>},
    {455, triple_flash<0x8C32C832u, 0xC832C832u, 0x8C64FA14u, 0xF0145014u>},
    {456, triple_flash<0x8C969632u, 0xC8969632u, 0x8CC86432u, 0xF03C3C14u>},
    {629, triple_flash<0x8C6464C8u, 0xC86464C8u, 0x8C87CDEBu, 0xF03232C8u>},
    {631, slash_smoke_spiral},
    {141, streak_thrust},
    {148, spark_streak_flare},
    {61, skill_hit_smoke_large},
    {187, PointScaleCase<SpawnSkillHitSmoke>},

    {71, god_power_up},
    {197, god_power_level},
    {581, god_power_level},
    {201, PointScaleCase<SpawnSwordSkill04>},
    {202, sword_skill_05_sounding},
    {257, PointScaleCase<SpawnSwordSkill05>},
    {258, PointScaleCase<SpawnSwordSkill05>},
    {259, PointScaleCase<SpawnSwordSkill05Smoky>},
    {206, PointScaleCase<SpawnSwordSkill05Thunder>},
    {552, houmeizan},
    {638, houmeizan_scaled},

    {334, fatal_hit<0xC8C83232u>},
    {398, fatal_thunder},
};
static_assert(sizeof(kStatusAndStrikeRows) / sizeof(kStatusAndStrikeRows[0]) == 135);

} // namespace

void AddStatusAndStrikeCases(SpawnCaseTable& table) { table.SetRows(kStatusAndStrikeRows); }

} // namespace effect_spawn
