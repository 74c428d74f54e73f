// Cases of the effects their callers hold and of the second family's traps, bombs, spears and
// talismans: laid traps and ground fires (282, 283, 286, 287), the ground sigils (406, 603, 604,
// 727), the trap markers (473 to 484), the ring bombs (215, 216), dark magic (349 to 351, 684),
// webs, dark spirals and stacked rings (97, 98, 392, 400, 401, 659, 669, 732), the morning shot
// and small impacts (84, 99, 405, 434 to 436, 572), the galaxy ball, energy ball and magma (428,
// 673, 691, 693), the magic circle and concentration rings (419, 448), the byako strikes (81,
// 404, 433), the fire spears (440, 442 to 444, 452, 453) and the talismans (449 to 451, 454).
#include "effect_spawn/spawn_cases.h"

#include "effect_engine/billboard.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/smoke.h"
#include "effect/visual2/byako.h"
#include "effect/visual2/dark_magic.h"
#include "effect/visual2/fire_spear.h"
#include "effect/visual2/galaxy.h"
#include "effect/visual2/held_field.h"
#include "effect/visual2/magic_circle.h"
#include "effect/visual2/morning_shot.h"
#include "effect/visual2/ring_bombs.h"
#include "effect/visual2/rotate_blow.h"
#include "effect/visual2/sigils.h"
#include "effect/visual2/talismans.h"
#include "effect/visual2/trap_marker.h"
#include "effect/visual2/webs.h"

namespace effect_spawn {

namespace {

CEffect* set_trap(const EffectSpawnRequest& r) { return new efEffect::CSetTrap(r.position, r.scale); }

CEffect* trap_spring(const EffectSpawnRequest& r)
{
    SpawnTrapSpring(r.position, r.scale);
    return nullptr;
}

// Id 286: a small orange fire, pre-run 36 steps; 287: a grey smoke column, 180 steps. Both come
// back unregistered.
CEffect* small_fire(const EffectSpawnRequest& r)
{
    auto* fire = new efEffect::CGroundFire(r.position, 0xA0C85032u, true, r.scale, 4.0f * r.scale);
    PrerunGroundFire(*fire, 36);
    return fire;
}

CEffect* smoke_fire(const EffectSpawnRequest& r)
{
    auto* fire = new efEffect::CGroundFire(r.position, 0xA0A0A0A0u, false, r.scale, 12.0f * r.scale + 15.0f);
    PrerunGroundFire(*fire, 180);
    return fire;
}

CEffect* flower_light(const EffectSpawnRequest& r) { return new efEffect::CFlowerLight(r.position, r.scale); }

template <std::uint32_t Colour> CEffect* square_trap(const EffectSpawnRequest& r)
{
    return new efEffect::CSquareTrap(r.position, Colour, r.scale);
}

CEffect* yinyang(const EffectSpawnRequest& r) { return new efEffect::CYinyang(r.position, r.scale); }

template <std::uint32_t Colour, bool Sparkle, bool Glow = false, bool Tall = false>
CEffect* trap_marker(const EffectSpawnRequest& r)
{
    auto* trap = new efEffect::CTrap(r.position, Colour, Sparkle, Glow, r.scale);
    trap->m_tallMotes = Tall;
    return trap;
}

// The request's point alone; null.
template <void (*Recipe)(const float*)> CEffect* point_case(const EffectSpawnRequest& r)
{
    Recipe(r.position);
    return nullptr;
}

// Ids 349 to 351: the charge of size 2.5 s for one second.
template <bool Extra, int BlackHoles, bool Charge> CEffect* dark_magic(const EffectSpawnRequest& r)
{
    new efEffect::CDarkMagic(2.5f * r.scale, r.position, Extra, BlackHoles, Charge, 1.0);
    return nullptr;
}

void delay(CBillboard* b, double by)
{
    if (b)
        b->m_elapsed = -by;
}

// Id 400: rings, a faint web and gathering lines, then the snapping webs.
CEffect* web_snare(const EffectSpawnRequest& r)
{
    const float s = r.scale;
    for (int i = 0; i < 2; ++i)
        delay(SpawnBillboard(L"circle_11", r.position, 0.4, 2.0f * s, 0x6487CDEBu, 5), 0.08 * i);
    SpawnBillboard(L"s_spiderweb", r.position, 0.6, 8.0f * s, 0x28FFFFFFu, 5);
    new efEffect::CConcentrate(r.position, 0x786464C8u, 0, 5, 0.15, 0.005, 8.0f * s, 0.2f);
    SpawnSpiderWeb(r.position, s);
    return nullptr;
}

void spiral_sounds(double at)
{
    efEffect::kit::PlaySounds({L"ef077c"});
    efEffect::kit::PlaySounds({L"ef807z", L"ef063", L"ef064", L"ef098", L"ef103"}, at);
}

CEffect* dark_spiral(const EffectSpawnRequest& r)
{
    SpawnDarkSpiral(r.position, r.scale, 4.0f * r.scale, 6.2831855f, 0.9);
    spiral_sounds(0.9);
    return nullptr;
}

// Id 401: the wider spiral closed by a flash and two runs of rings.
CEffect* dark_spiral_wide(const EffectSpawnRequest& r)
{
    const float s = r.scale;
    SpawnDarkSpiral(r.position, s, 6.0f * s, 12.566371f, 1.3);
    delay(SpawnBillboard(L"circle_04", r.position, 0.4, 4.0f * s, 0xA0F0F0F0u, 6), 1.3);
    for (int i = 0; i < 6; ++i) {
        delay(SpawnBillboard(L"circle_11", r.position, 0.6, 3.0f * s, 0xA0C8C8C8u, 6), 1.3 + 0.1 * i);
        delay(SpawnBillboard(L"circle_11", r.position, 0.6, 3.0f * s, 0xA0643296u, 2), 1.3 + 0.1 * i);
    }
    spiral_sounds(1.3);
    return nullptr;
}

CEffect* morning_shot(const EffectSpawnRequest& r)
{
    new efEffect::CMorningShot(r.position, 3.0f);
    return nullptr;
}

// Id 434: five blue hits a quarter of the scale up, 5 units apart along z, and the spin.
CEffect* blue_hit_row(const EffectSpawnRequest& r)
{
    const float s = r.scale;
    for (const float z : {0.0f, 5.0f, -5.0f, 10.0f, -10.0f}) {
        const float at[3] = {r.position[0], r.position[1] + s / 4.0f, r.position[2] + z};
        SpawnBlueSparkHit(at, s / 2.0f);
    }
    SpawnBlueRotateHit(r.position, s);
    return nullptr;
}

CEffect* blue_spin_blow(const EffectSpawnRequest& r)
{
    SpawnBlueRotateHit(r.position, r.scale);
    SpawnRotateBlow(r.position, r.scale / 2.0f);
    return nullptr;
}

// Ids 428 (blue, 3 s) and 673 (gold, 2 s).
template <bool Variant, int Tenths> CEffect* galaxy_ball(const EffectSpawnRequest& r)
{
    SpawnGalaxyBall(r.position, Variant, r.scale, Tenths / 10.0);
    return nullptr;
}

// Ids 691 and 693 come back unregistered for their owner to carry.
CEffect* energy_ball(const EffectSpawnRequest& r) { return new efEffect::CEnergyBall(r.position, r.scale, r.variant); }
CEffect* magma(const EffectSpawnRequest& r) { return new efEffect::CMagma(r.position, r.scale); }

CEffect* concentration_rings(const EffectSpawnRequest& r)
{
    SpawnConcentrationRings(r.position, r.param1, r.scale);
    return nullptr;
}

// Id 404: the aimed strike, its variant and flight time from the request.
CEffect* byako_strike(const EffectSpawnRequest& r)
{
    SpawnByakoStrike(r.position, r.target, r.scale, r.variant, static_cast<double>(r.param1));
    return nullptr;
}

CEffect* blast_rings(const EffectSpawnRequest& r)
{
    SpawnBlastRings(r.position, 1, r.scale, 0.0);
    return nullptr;
}

// The recipes from the spawn point to the target, with or without the scale; null.
template <void (*Recipe)(const float*, const float*)> CEffect* aimed(const EffectSpawnRequest& r)
{
    Recipe(r.position, r.target);
    return nullptr;
}
template <void (*Recipe)(const float*, const float*, float)> CEffect* aimed_scaled(const EffectSpawnRequest& r)
{
    Recipe(r.position, r.target, r.scale);
    return nullptr;
}

// Ids 452 and 453: one quick spear or sword, kept by nobody.
template <bool Sword> CEffect* thrown_spear(const EffectSpawnRequest& r)
{
    SpawnThrownSpear(Sword ? L"sword_n" : L"spear_n", r.position, r.target);
    return nullptr;
}

const SpawnRow kHeldAndBombRows[] = {
    {282, set_trap},
    {283, trap_spring},
    {286, small_fire},
    {287, smoke_fire},
    {406, flower_light},
    {603, square_trap<0xC832C832u>},
    {604, square_trap<0xC83232C8u>},
    {727, yinyang},
    {473, trap_marker<0xB4F01414u, false>},
    {474, trap_marker<0x6400FF00u, false>},
    {475, trap_marker<0x64FFFF00u, false>},
    {476, trap_marker<0x78000000u, false>},
    {477, trap_marker<0xF02828FFu, true>},
    {478, trap_marker<0xF01E30FFu, true>},
    {479, trap_marker<0xF02A1EFFu, true>},
    {480, trap_marker<0xF03C14F0u, true>},
    {481, trap_marker<0xF01450F0u, true>},
    {482, trap_marker<0x64FFFFFFu, false>},
    {483, trap_marker<0x64FFFFFFu, false, true>},
    {484, trap_marker<0xAA3CC8F0u, true, false, true>},
    {215, point_case<SpawnFireRingBomb>},
    {216, point_case<SpawnIceRingBomb>},
    {349, dark_magic<false, 0, false>},
    {350, dark_magic<true, 16, false>},
    {351, dark_magic<true, 20, true>},
    {684, PointScaleCase<SpawnDarkBurst>},
    {97, PointScaleCase<SpawnSpiderWeb>},
    {400, web_snare},
    {98, dark_spiral},
    {401, dark_spiral_wide},
    {732, PointScaleCase<SpawnDoublePoison>},
    {392, PointScaleCase<SpawnSpiralRings>},
    {659, PointScaleCase<SpawnShrinkingRings>},
    {669, PointScaleCase<SpawnPulsingRings>},
    {99, morning_shot},
    {84, PointScaleCase<SpawnHeartPop>},
    {434, blue_hit_row},
    {435, PointScaleCase<SpawnBlueSparkHit>},
    {436, PointScaleCase<SpawnBlueRotateHit>},
    {572, blue_spin_blow},
    {405, PointScaleCase<SpawnStarburstHits>},
    {428, galaxy_ball<true, 30>},
    {673, galaxy_ball<false, 20>},
    {691, energy_ball},
    {693, magma},
    {419, PointScaleCase<SpawnMagicCircle>},
    {448, concentration_rings},
    {433, PointScaleCase<SpawnByako>},
    {404, byako_strike},
    {81, blast_rings},
    {440, aimed<SpawnPlainSpear>},
    {442, PointScaleCase<SpawnSpearRain>},
    {443, aimed_scaled<SpawnFireSpearFan>},
    {444, aimed_scaled<SpawnSpearBarrage>},
    {452, thrown_spear<false>},
    {453, thrown_spear<true>},
    {451, aimed_scaled<SpawnTalismanThunder>},
    {454, aimed<SpawnTalismanAttack>},
    {449, aimed_scaled<SpawnTalismanHold>},
    {450, PointScaleCase<SpawnDovraneCharm>},
};

} // namespace

void AddHeldAndBombCases(SpawnCaseTable& table) { table.SetRows(kHeldAndBombRows); }

} // namespace effect_spawn
