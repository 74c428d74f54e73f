// Recipes of one builder or a run of builders: arrow volleys and single arrows, ground flames and
// fire shots, smoke, ice clusters, falls and crystals, explosions, status clouds, auras, thunder
// balls and volts, the rotating rings and the railgun, special fire, fire breaths, glows and rings.
#include "effect_spawn/spawn_cases.h"

#include <algorithm>
#include <cmath>

#include "effect_engine/effect_model.h"
#include "effect_engine/effect_random.h"
#include "effect_engine/effect_sound.h"
#include "effect_engine/thunder.h"
#include "effect/visual/arrow.h"
#include "effect/visual/black_hole.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/combo.h"
#include "effect/visual/crystal.h"
#include "effect/visual/fire.h"
#include "effect/visual/fire_storm.h"
#include "effect/visual/flame.h"
#include "effect/visual/heal.h"
#include "effect/visual/railgun.h"
#include "effect/visual/rotate_hit.h"
#include "effect/visual/smoke.h"
#include "effect/visual/status.h"
#include "effect/visual/thunder_beam.h"
#include "effect/visual2/rotate_attack.h"

namespace effect_spawn {

namespace {

using efEffect::kit::PlaySounds;

// An int the request carries in a float: truncated, 0 when it is not a number or far out.
int whole(float value) { return std::isfinite(value) && std::fabs(value) < 1.0e6f ? static_cast<int>(value) : 0; }

CEffect* thunder_ball(const EffectSpawnRequest& r)
{
    const float s = r.scale;
    CreateThunderBall(r.position, 4.0f * s, 0.35f * s, chosen::kThunderVoltFlag != 0, 1.0);
    PlaySounds({L"ef153", L"ef098"});
    return nullptr;
}

// Arrow volleys flying param1 seconds to the target; ids 73 to 75 shoot bolts when param2 is set.
template <CPrimitive* (*Volley)(bool, double, const float*, const float*, float), bool BoltFromParam2>
CEffect* volley(const EffectSpawnRequest& r)
{
    const bool bolt = BoltFromParam2 && r.param2 != 0.0f;
    Volley(bolt, static_cast<double>(r.param1), r.position, r.target, r.scale);
    return nullptr;
}

// Ids 276, 277 and 598: one bolt from the position to the target through the midpoint raised by
// the scale, flying param1 seconds.
template <int HitLevel> CEffect* bolt(const EffectSpawnRequest& r)
{
    const float s = r.scale;
    const float* a = r.position;
    const float* b = r.target;
    const float middle[3] = {(a[0] + b[0]) / 2.0f, (a[1] + b[1]) / 2.0f + s, (a[2] + b[2]) / 2.0f};
    const bool strong = HitLevel == 3;
    new efEffect::CArrow(a, middle, b, s, (strong ? 0.4f : 0.3f) * s, strong ? 3.0f * s : 0.0f, 0, HitLevel, 1,
                         static_cast<double>(r.param1));
    return nullptr;
}

template <std::uint32_t Colour> CEffect* ground_flame(const EffectSpawnRequest& r)
{
    return SpawnGroundFlame(r, Colour, false);
}

// Ids 118 to 121 and 162: a shine in two colours, then the lobbed fire shot for the caller.
template <std::uint32_t Shine, std::uint32_t ShineEnd, std::uint32_t Colour, bool Flames>
CEffect* fire_shot(const EffectSpawnRequest& r)
{
    SpawnShineFlash(r.position, Shine, 2.0f * r.scale, ShineEnd, 0.5, 0.0);
    return SpawnFireShoot(r, Colour, true, Flames);
}

CEffect* smoke_cloud(const EffectSpawnRequest& r)
{
    SpawnSmokeCloud2(r.position, 0xA0F0F0F0u, r.scale, nullptr, 0.0);
    return nullptr;
}

// Id 246: the double rotate attack and a spiral thunder beam.
CEffect* rotate_attack_beam(const EffectSpawnRequest& r)
{
    SpawnRotateAttackDouble(r.position, r.scale);
    new efEffect::CThunderBeam(r.position, chosen::kStrikeBeamWidth, chosen::kStrikeBeamRadius * r.scale, 0.0f, 0,
                               0, chosen::kStrikeBeamTime);
    PlaySounds({L"ef146b", L"ef153", L"ef931", L"ef803"});
    return nullptr;
}

// Id 324: eight blue rings 0.07 s apart.
CEffect* tube_rings(const EffectSpawnRequest& r)
{
    for (int i = 0; i < 8; ++i)
        if (CEffectModel* tube = SpawnTubeEffect(r.position, 0x3C6464C8u, 2.4f * r.scale, 0x3C6464C8u, 0, 1.0f, 0.6))
            tube->m_elapsed = -0.07 * i;
    PlaySounds({L"ef70z2", L"ef933"});
    return nullptr;
}

template <int Count, int Loud> CEffect* ice_cluster(const EffectSpawnRequest& r)
{
    SpawnIceCluster(r.position, Count, r.scale, Loud);
    return nullptr;
}

template <int Loud> CEffect* ice_fall(const EffectSpawnRequest& r)
{
    SpawnIceFall(r.position, r.scale, Loud);
    return nullptr;
}

CEffect* ice_fall_glaciation(const EffectSpawnRequest& r)
{
    for (int i = 0; i < 24; ++i)
        SpawnIceFall(r.position, r.scale, 0);
    new efEffect::CGlaciation(r.position, r.scale, chosen::kGlaciationTime, 0.0);
    return nullptr;
}

CEffect* ice_crystals(const EffectSpawnRequest& r)
{
    const float up[3] = {0.0f, 1.0f, 0.0f};
    for (int i = 0; i < 5; ++i)
        SpawnIceCrystal(r.position, up, r.scale);
    return nullptr;
}

// Ids 539 to 541: the ice line along the yaw at three sizes (hundredths) and steps (tenths).
template <int Size, int Step> CEffect* ice_line(const EffectSpawnRequest& r)
{
    SpawnIce(r.position, r.rotation[0], static_cast<float>(Size) / 100.0f, static_cast<float>(Step) / 10.0f);
    return nullptr;
}

CEffect* fire_breath(const EffectSpawnRequest& r)
{
    SpawnFireBreath(r.position, r.target, r.scale, r.variant, ChargeTime(r.param1));
    return nullptr;
}

// Explosions in a colour; Sounds 1 adds "ef073", 2 also "ef803".
template <std::uint32_t Colour, int Sounds> CEffect* explosion(const EffectSpawnRequest& r)
{
    SpawnExplosion(r.position, Colour, r.scale);
    if (Sounds >= 1)
        PlayEffectSound(L"ef073", 100, 0.0);
    if (Sounds >= 2)
        PlayEffectSound(L"ef803", 100, 0.0);
    return nullptr;
}

template <std::uint32_t Smoke, std::uint32_t Bubble> CEffect* status_cloud(const EffectSpawnRequest& r)
{
    SpawnStatusCloudStream(r.position, Smoke, r.scale / 3.0f, r.scale, Bubble, 5);
    return nullptr;
}

// Id 589: a black and a purple cloud.
CEffect* shadow_clouds(const EffectSpawnRequest& r)
{
    SpawnStatusCloudStream(r.position, 0x78000000u, r.scale / 3.0f, r.scale, 0x5A000000u, 2);
    SpawnStatusCloudStream(r.position, 0x78643296u, r.scale / 3.0f, r.scale, 0x5A643296u, 5);
    PlaySounds({L"ef807z", L"ef063", L"ef064", L"ef098", L"ef103"});
    return nullptr;
}

template <bool Variant> CEffect* rotate_hit_ring(const EffectSpawnRequest& r)
{
    SpawnRotateHitRing(r.position, Variant);
    return nullptr;
}

// Aura particles on a ring of the scale, param1 as their size.
float aura_size(const EffectSpawnRequest& r) { return PositiveOr(r.param1, chosen::kAuraSize); }

template <void (*Aura)(const float*, float, float)> CEffect* aura(const EffectSpawnRequest& r)
{
    Aura(r.position, r.scale, aura_size(r));
    return nullptr;
}

CEffect* ball_particles(const EffectSpawnRequest& r)
{
    SpawnBallParticles(r.position, r.scale, aura_size(r));
    return nullptr;
}

// Id 578: the colour index from param1, the size from param2.
CEffect* pulse_aura(const EffectSpawnRequest& r)
{
    SpawnPulseAuraParticles(r.position, whole(r.param1), r.scale, PositiveOr(r.param2, chosen::kAuraSize));
    return nullptr;
}

CEffect* element_aura(const EffectSpawnRequest& r)
{
    SpawnElementAuraParticles(r.position, r.variant, r.scale, aura_size(r));
    return nullptr;
}

CEffect* ring_smoke_column(const EffectSpawnRequest& r)
{
    SpawnTubeEffectEx(r.position, 0xA06464C8u, 2.4f * r.scale, 0xC8C85032u, 0, 1.0f, 0.6);
    SpawnSmokeColumn(r.position, 0xA0C8C8C8u, r.scale);
    PlayEffectSound(L"sb006", 100, 0.0);
    return nullptr;
}

// Id 670: the chant in the variant's colours for param1 seconds; returns it.
CEffect* aria(const EffectSpawnRequest& r)
{
    const std::int32_t type = r.variant >= 1 && r.variant <= 7 ? r.variant : 0;
    return CreateAria(r.position, type, r.scale, ChargeTime(PositiveOr(r.param1, chosen::kAriaTime)));
}

// Id 685: sixteen volts at random points around the request's, each struck param1 seconds and a
// random moment of 1.2 s late.
CEffect* volt_storm(const EffectSpawnRequest& r)
{
    const float s = r.scale;
    const double charge = ChargeTime(r.param1);
    for (int i = 0; i < 16; ++i) {
        const float angle = static_cast<float>(RandomRange(0.0, 6.283185307179586));
        const float reach = static_cast<float>(Random01()) * 5.0f * s;
        const float at[3] = {r.position[0] + reach * efEffect::kit::Cos(angle), r.position[1],
                             r.position[2] + reach * efEffect::kit::Sin(angle)};
        const double late = 1.2 * Random01();
        // The volt's bolts, ring and ball register themselves as it is built, so its late start
        // goes through its charge time: everything it makes strikes with its own sounds.
        new efEffect::CThunderVolt(at, chosen::kThunderVoltFlag, charge + late, 0.0, s);
        PlayEffectSound(L"ef933", 100, late + charge);
        PlayEffectSound(L"ef931", 100, late + charge);
        PlayEffectSound(L"ef930", 100, charge);
    }
    return nullptr;
}

// Id 692: twenty explosion sprites, three rings of explosion puffs and the blast's sounds.
CEffect* blast(const EffectSpawnRequest& r)
{
    const float s = r.scale;
    for (int i = 0; i < 20; ++i)
        SpawnExplosionSprite(r.position, false, chosen::kBlastSpriteLife, chosen::kBlastSpriteSize * s, 0.0);
    for (int i = 0; i < 3; ++i)
        ExplosionRing(r.position, s);
    PlaySounds({L"ef073", L"ef060", L"ef061"});
    return nullptr;
}

// Id 695: orange and olive motes, then six glows, param1 their size.
CEffect* mote_glows(const EffectSpawnRequest& r)
{
    const float s = r.scale;
    const float size = PositiveOr(r.param1, 2.0f * s);
    SpawnBallPrimitives(r.position, 0x64C86432u, 2.0f * s, size);
    SpawnBallPrimitives(r.position, 0x64969632u, 2.0f * s, size);
    for (int i = 0; i < 6; ++i)
        SpawnGlowParticle(r.position, size, chosen::kGlowColour, 0, 5, chosen::kGlowLife);
    return nullptr;
}

CEffect* energy_ring(const EffectSpawnRequest& r)
{
    SpawnEnergyRing(r.position, r.variant, r.scale);
    return nullptr;
}

const SpawnRow kBuilderRows[] = {
    {36, thunder_ball},
    {73, volley<SpawnArrowShot1, true>},
    {74, volley<SpawnArrowShot2, true>},
    {75, volley<SpawnArrowShot3, true>},
    {101, ground_flame<0xC8C85032u>},
    {118, fire_shot<0x006464C8u, 0x003232C8u, 0xC86464C8u, false>},
    {119, fire_shot<0x00969632u, 0x00C86432u, 0xC8969632u, false>},
    {120, fire_shot<0x00C86496u, 0x00643296u, 0xC8643296u, false>},
    {121, fire_shot<0x00C86496u, 0x00643296u, 0xC8643296u, true>},
    {130, ground_flame<0xC8643296u>},
    {144, smoke_cloud},
    {147, ground_flame<0xC8C85032u>},
    {162, fire_shot<0x00C86496u, 0x00643296u, 0xC8643296u, false>},
    {241, volley<SpawnArrowShot1, false>},
    {242, volley<SpawnArrowShot2, false>},
    {243, volley<SpawnArrowShot3, false>},
    {246, rotate_attack_beam},
    {276, bolt<2>},
    {277, bolt<3>},
    {278, volley<SpawnArrowShot1, false>},
    {279, volley<SpawnArrowShot2, false>},
    {280, volley<SpawnArrowShot3, false>},
    {324, tube_rings},
    {331, volley<SpawnArrowShot1, false>},
    {332, volley<SpawnArrowShot2, false>},
    {333, volley<SpawnArrowShot3, false>},
    {340, ice_cluster<5, 0>},
    {341, ice_cluster<9, 1>},
    {386, RequestDropCase<efEffect::CSpecialFire, SpawnSpecialFire>},
    {388, RequestDropCase<efEffect::CRailgun, SpawnRailgun>},
    {466, fire_breath},
    {485, explosion<0xC8C85032u, 0>},
    {486, explosion<0xC8C85032u, 1>},
    {487, explosion<0xC8C85032u, 2>},
    {488, explosion<0xC8643296u, 0>},
    {489, explosion<0xC8643296u, 1>},
    {490, explosion<0xC8643296u, 2>},
    {491, explosion<0xC8C85032u, 0>},
    {492, ice_crystals},
    {494, explosion<0xC8969632u, 0>},
    {495, explosion<0xC8969632u, 1>},
    {497, status_cloud<0xA032C832u, 0x7832C832u>},
    {498, status_cloud<0xA0C86496u, 0x78C86496u>},
    {499, status_cloud<0xA0C86432u, 0x78C86432u>},
    {500, status_cloud<0x78FFFFFFu, 0x5AFFFFFFu>},
    {501, status_cloud<0xA0643296u, 0x78643296u>},
    {502, status_cloud<0xA0505050u, 0x78505050u>},
    {503, status_cloud<0xA0C83232u, 0x78C83232u>},
    {506, status_cloud<0xA0C85032u, 0x78C85032u>},
    {507, status_cloud<0xA03232C8u, 0x783232C8u>},
    {539, ice_line<45, 45>},
    {540, ice_line<60, 55>},
    {541, ice_line<75, 65>},
    {548, rotate_hit_ring<false>},
    {574, aura<SpawnRedAuraParticles>},
    {575, ball_particles},
    {576, aura<SpawnWateryAuraParticles>},
    {577, aura<SpawnBlueAuraParticles>},
    {578, pulse_aura},
    {584, ring_smoke_column},
    {589, shadow_clouds},
    {598, bolt<2>},
    {605, rotate_hit_ring<true>},
    {670, aria},
    {675, ice_fall<0>},
    {676, ice_fall<1>},
    {677, ice_fall_glaciation},
    {685, volt_storm},
    {692, blast},
    {695, mote_glows},
    {696, energy_ring},
    {707, element_aura},
};
static_assert(sizeof(kBuilderRows) / sizeof(kBuilderRows[0]) == 72);

} // namespace

void AddBuilderRowCases(SpawnCaseTable& table) { table.SetRows(kBuilderRows); }

} // namespace effect_spawn
