// Recipes of one visual effect class with parameters: the healings in their colours and strengths
// (21, 22, 95, 519 to 526, 528 to 530, 627, 628, 702 to 704), the point cures (217, 218, 697 to
// 701), glaciation, tornadoes, fires and fire bombs, the blizzard, thunder volts and storms, the
// black hole, the fire balls and breaths, the upper hits and thrusts, skill auras and magic
// squares, moving fires, dark magic and the special fire.
#include "effect_spawn/spawn_cases.h"

#include <algorithm>
#include <cmath>

#include "effect_engine/effect_sound.h"
#include "effect_engine/primitive.h"
#include "effect_spawn/spawn_colours.h"
#include "effect/visual/arrow.h"
#include "effect/visual/black_hole.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/crystal.h"
#include "effect/visual/fire.h"
#include "effect/visual/fire_burst.h"
#include "effect/visual/fire_storm.h"
#include "effect/visual/healing.h"
#include "effect/visual/ice.h"
#include "effect/visual/status.h"
#include "effect/visual/upper_hit.h"
#include "effect/visual/wind.h"
#include "effect/visual2/dark_magic.h"

namespace effect_spawn {

namespace {

using efEffect::kit::PlaySounds;

// The three strengths of the healing rows: a light one without twinkles, one with four, and one
// with six and a closing flash of 3.6 times the scale.
enum class Heal { light, twinkles, flash };

// Colour, strength and the source of the height are template arguments, so each table row gets its
// own function with the one signature that the rows share. With HeightFromParam1 unset, param1 is
// never read and the height is twice the scale. Example: id 521 at scale 2 makes a healing 4 high
// with a closing flash of 7.2.
template <std::uint32_t Colour, Heal Strength, bool HeightFromParam1> CEffect* healing(const EffectSpawnRequest& r)
{
    const float s = r.scale;
    const float height = HeightFromParam1 ? PositiveOr(r.param1, 2.0f * s) : 2.0f * s;
    switch (Strength) {
    case Heal::light:
        new efEffect::CHealing(r.position, 0.9f, Colour, 0, 0.0f, s, height);
        break;
    case Heal::twinkles:
        new efEffect::CHealing(r.position, 1.0f, Colour, 4, 0.0f, s, height);
        break;
    case Heal::flash:
        new efEffect::CHealing(r.position, 1.0f, Colour, 6, 3.6f * s, s, height);
        break;
    }
    // The caller gets null, so it has no handle to end or move the healing.
    return nullptr;
}

// Point cures: ids 697 to 701 at the point, the full ones with a larger flash.
template <std::uint32_t Colour, bool Full> CEffect* point_cure(const EffectSpawnRequest& r)
{
    new efEffect::CPointCure(r.position, Colour, Full, Full ? 1.2f : 1.0f, r.scale);
    return nullptr;
}

// Ids 217 and 218: over the unit, returned.
template <std::uint32_t Colour, bool Full> CEffect* unit_cure(const EffectSpawnRequest& r)
{
    const float s = r.scale;
    // The rise is multiplied by the scale, so a larger cure also sits higher over the unit; x and
    // z stay as requested. Both ids pass 1.0 for the flash, where the full cures of point_cure
    // pass 1.2.
    const float raised[3] = {r.position[0], r.position[1] + chosen::kPointCureRise * s, r.position[2]};
    return new efEffect::CPointCure(raised, Colour, Full, 1.0f, s);
}

CEffect* glaciation(const EffectSpawnRequest& r)
{
    new efEffect::CGlaciation(r.position, r.scale, chosen::kGlaciationTime, 0.0);
    return nullptr;
}

// Built with the same arguments as in glaciation; only the return value differs. Id 105 hands the
// effect to the caller, while ids 49, 342 and 569 do not.
CEffect* glaciation_kept(const EffectSpawnRequest& r)
{
    return new efEffect::CGlaciation(r.position, r.scale, chosen::kGlaciationTime, 0.0);
}

// The size is fixed at 10.8 and 36, so of the request only the position counts. The moving tornado
// below does follow the scale and the start time.
CEffect* tornado(const EffectSpawnRequest& r)
{
    new efEffect::CTornado(r.position, 10.8f, 36.0f);
    return nullptr;
}

CEffect* moving_tornado(const EffectSpawnRequest& r)
{
    new efEffect::CMoveTornado(r.position, 0.0f, 2.25f * r.scale, 0, 5.0f, r.start_time);
    return nullptr;
}

// The fire bursts' three strengths (ball count, interval, ball lifetime, flame size by scale).
struct FireLevel {
    int balls;
    double interval, life;
    // A factor, not a size: the recipes multiply it by the request's scale before passing it on.
    float flame;
};
// Ordered from weakest to strongest and indexed directly by the Level argument of blue_molotov,
// which must therefore stay within 0 to 2. Ball count times interval gives 0.48, 0.525 and 0.54,
// so a stronger burst is denser rather than much longer.
constexpr FireLevel kFireLevels[3] = {{12, 0.04, 1.2, 0.9f}, {15, 0.035, 1.4, 1.0f}, {18, 0.03, 1.6, 1.0f}};

// The larger fires' roars after their burst sounds.
void roars(bool loud, bool louder)
{
    // The two flags are tested independently, so the strongest fires play both roars. Callers keep
    // to the rule that louder implies loud.
    if (loud)
        PlayEffectSound(L"ef704", 100, 0.0);
    if (louder)
        PlayEffectSound(L"ef703", 100, 0.0);
}

// Ids 60 and 219: a fire burst drawn with depth, at the medium strength; loud for large scales.
template <std::uint32_t Smoke, std::uint32_t Ball, bool Blue> CEffect* fire(const EffectSpawnRequest& r)
{
    const float s = r.scale;
    const FireLevel& l = kFireLevels[1];
    // Example at scale 4: the first size is 4 / 20 + 0.3 = 0.5, the second 12, with 15 balls and a
    // flame of 4.
    new efEffect::CFire(r.position, s / 20.0f + 0.3f, 3.0f * s, l.balls, Smoke, Ball, 0, l.interval, l.life, s,
                        l.flame * s);
    // Blue selects only the sounds. The colours come from Smoke and Ball, so a new row has to set
    // all three to match.
    if (Blue) {
        PlaySounds({L"ef064", L"ef228"});
    } else {
        PlaySounds({L"ef063", L"ef064"});
    }
    // Loudness follows the scale here: 4 adds no roar, 5 adds ef704, and 7 adds ef704 and ef703.
    roars(s >= 5.0f, s >= 7.0f);
    return nullptr;
}

// Ids 536 to 538: the blue fire bomb at the three strengths; the strongest opens with rings.
template <int Level> CEffect* blue_molotov(const EffectSpawnRequest& r)
{
    const float s = r.scale;
    const float* p = r.position;
    const FireLevel& l = kFireLevels[Level];
    // The negative elapsed times stagger the opening: the rings begin at -0.1 and -0.18, so the
    // second runs 0.08 behind the first, and the flash begins at -0.1 with the first ring. Each
    // pointer is tested before use, so a primitive that was not made is skipped and the bomb still
    // follows.
    if (Level == 2) {
        for (int i = 0; i < 2; ++i)
            if (CPrimitive* ring = SpawnPrimitive(L"circle_11", p, 0.4, 4.2f * s, 0x646464C8u, nullptr))
                ring->m_elapsed = -(0.1 + 0.08 * i);
        if (CPrimitive* flash = SpawnPrimitive(L"circle_04", p, 0.4, 6.0f * s, 0x64FFFFFFu, nullptr))
            flash->m_elapsed = -0.1;
    }
    // Sizes follow the same formulas as in fire, but the level picks the row. Level 0 at scale 2
    // gives 12 balls and a flame of 1.8.
    new efEffect::CMolotov(p, s / 20.0f + 0.3f, 3.0f * s, l.balls, 0x786464C8u, 0xC83232C8u, l.interval, l.life, s,
                           l.flame * s);
    PlaySounds({L"ef063", L"ef064"});
    // The roars depend on the level and not on the scale, unlike in fire: level 0 has none, level
    // 1 has ef704, level 2 has both.
    roars(Level >= 1, Level >= 2);
    return nullptr;
}

// Id 104: the blizzard for its caller, param1 seconds long.
CEffect* blizzard_kept(const EffectSpawnRequest& r)
{
    const float s = r.scale;
    auto* storm = new efEffect::CBlizzard(r.position, false, false, PositiveOr(r.param1, chosen::kBlizzardTime),
                                          r.start_time, 8.0f * s, 12.0f * s);
    PlaySounds({L"ef077b", L"ef117c", L"ef121"});
    return storm;
}

// Both storms get identical arguments, since the loop index only counts. Unlike id 104, this
// recipe ignores param1 and the start time, plays no sound itself and returns null.
CEffect* two_blizzards(const EffectSpawnRequest& r)
{
    const float s = r.scale;
    for (int i = 0; i < 2; ++i)
        new efEffect::CBlizzard(r.position, true, false, chosen::kBlizzardTime, 0.0, 8.0f * s, 12.0f * s);
    return nullptr;
}

// Shared builder for ids 106, 131 and 346, so a change here reaches all three. The two wrappers
// below decide whether the caller gets the volt.
efEffect::CThunderVolt* thunder_volt(const EffectSpawnRequest& r)
{
    return new efEffect::CThunderVolt(r.position, chosen::kThunderVoltFlag, ChargeTime(r.param1), r.start_time, r.scale);
}

CEffect* thunder_volt_kept(const EffectSpawnRequest& r) { return thunder_volt(r); }

CEffect* thunder_volt_dropped(const EffectSpawnRequest& r)
{
    thunder_volt(r);
    return nullptr;
}

CEffect* black_hole(const EffectSpawnRequest& r)
{
    // The duration is capped at kMostDelay, however large param1 is. The cast is there because
    // std::min needs both arguments of one type.
    auto* hole = new efEffect::CBlackHole(r.position, r.start_time, r.scale,
                                          std::min(static_cast<double>(PositiveOr(r.param1, chosen::kBlackHoleTime)),
                                                   chosen::kMostDelay));
    PlaySounds({L"ef146b", L"ef153", L"ef931", L"ef940", L"ef077b"});
    return hole;
}

// Ids 114 to 117: the fire ball along (yaw, param1) in a colour.
template <std::uint32_t Colour> CEffect* fire_ball(const EffectSpawnRequest& r)
{
    return new efEffect::CFireBall(r.position, Colour, FiniteOr(r.param1, 0.0f), r.start_time,
                                   FiniteOr(r.rotation[0], 0.0f), r.scale);
}

CEffect* rotate_fire_ball(const EffectSpawnRequest& r)
{
    // FiniteOr has to come before the clamp, because std::clamp lets a NaN through. A param1 of
    // 2500 becomes 1000.
    const float turn = std::clamp(FiniteOr(r.param1, 0.0f), -1000.0f, 1000.0f);
    return new efEffect::CRotateFireBall(r.position, turn, 0.0, r.scale);
}

// Separate from the fire_breath template of spawn_in_place.cpp, which also sits in an unnamed
// namespace, so the names do not clash. That one makes a run of segments and returns null; this
// one makes a single effect and returns it.
template <std::uint32_t Colour> CEffect* fire_breath(const EffectSpawnRequest& r)
{
    return new efEffect::CFireBreath2(r.position, Colour, FiniteOr(r.param1, 0.0f), r.start_time,
                                      FiniteOr(r.rotation[0], 0.0f), r.scale);
}

// Ids 135, 137 and 160: the upper hit towards the facing; returns it.
template <bool Up, bool Blue> CEffect* upper_hit(const EffectSpawnRequest& r)
{
    return new efEffect::CUpperHitEx(r.position, r.rotation[0], r.scale, Up, Blue);
}

template <bool Variant> CEffect* hit_thrust(const EffectSpawnRequest& r)
{
    // Turns the yaw into a level direction: yaw 0 gives (0, 0, 1), along positive z.
    const float d[3] = {efEffect::kit::Sin(r.rotation[0]), 0.0f, efEffect::kit::Cos(r.rotation[0])};
    new efEffect::CHitThrust2(r.position, d, Variant, r.scale);
    return nullptr;
}

CEffect* wind_blade_strike(const EffectSpawnRequest& r)
{
    SpawnShingaryusen(r.position, r.rotation[0]);
    return nullptr;
}

CEffect* dark_magic(const EffectSpawnRequest& r)
{
    new efEffect::CDarkMagic(2.5f * r.scale, r.position, false, 0, false, 1.0);
    return nullptr;
}

// Ids 515 and 516: the skill aura, in the variant's colour or in blue.
CEffect* skill_variant(const EffectSpawnRequest& r)
{
    // Small requests are raised to 3: scale 1 gives sizes 3 and 12, scale 5 gives 5 and 20. The
    // argument order matters, since with 3.0f first std::max returns 3 for a NaN scale.
    const float size = std::max(3.0f, r.scale);
    PlayEffectSound(L"ef802", 100, 0.0);
    new efEffect::CSkill(r.position, size, 4.0f * size, VariantColor(r.variant, 0xC8FFFFFFu), 0, 1.2);
    return nullptr;
}

CEffect* skill_blue(const EffectSpawnRequest& r)
{
    const float size = std::max(3.0f, r.scale);
    PlayEffectSound(L"ef107", 100, 0.0);
    new efEffect::CSkill(r.position, size, 4.0f * size, 0x006464C8u, 0, 1.0);
    return nullptr;
}

CEffect* magic_squares(const EffectSpawnRequest& r)
{
    // Two squares of the same size at the same place, differing in the top byte of the colour and
    // in the sign of the fourth argument.
    new efEffect::CMagicSquare(r.position, 1.3f * r.scale, 0x286464C8u, -1.0f, 0, 1.0);
    new efEffect::CMagicSquare(r.position, 1.3f * r.scale, 0x506464C8u, 1.0f, 0, 1.0);
    PlayEffectSound(L"ef805", 100, 0.0);
    return nullptr;
}

// Ids 531 and 532: a fire ball running to the target in param1 seconds.
template <std::uint32_t Colour> CEffect* moving_fire(const EffectSpawnRequest& r)
{
    // The fallback time is applied before ChargeTime, so ChargeTime works on the value already
    // chosen.
    new efEffect::CMoveFire(r.position, r.target, Colour, ChargeTime(PositiveOr(r.param1, chosen::kMoveFireTime)),
                            r.scale);
    return nullptr;
}

CEffect* special_fire(const EffectSpawnRequest& r)
{
    new efEffect::CSpecialFire(r.position, FiniteOr(r.param1, 0.0f));
    return nullptr;
}

// The list's elements live only until the caller's full expression ends, which is long enough for
// this call; the list must not be stored for later.
CEffect* thunder_storm(const EffectSpawnRequest& r, std::initializer_list<const wchar_t*> sounds)
{
    new efEffect::CThunder(r.position, chosen::kThunderBoltHeight, 1.0f, 1.0f);
    PlaySounds(sounds);
    return nullptr;
}

// The three storms look the same and differ only in sound: each step adds one to the list before
// it.
CEffect* thunder_storm_1(const EffectSpawnRequest& r) { return thunder_storm(r, {L"ef153", L"ef931"}); }
CEffect* thunder_storm_2(const EffectSpawnRequest& r) { return thunder_storm(r, {L"ef153", L"ef931", L"ef930"}); }
CEffect* thunder_storm_3(const EffectSpawnRequest& r)
{
    return thunder_storm(r, {L"ef153", L"ef931", L"ef930", L"ef803"});
}

// Rows are kept in ascending id order. Strength cannot be worked out from the id: the colour of
// 525 and 526 has no flash row, and 527 is absent.
const SpawnRow kOneClassRows[] = {
    {21, healing<0xC86464C8u, Heal::twinkles, true>},
    {22, healing<0xC86464C8u, Heal::flash, true>},
    {49, glaciation},
    {59, tornado},
    {60, fire<0xA06464C8u, 0xC83232C8u, true>},
    {95, healing<0xC8C86496u, Heal::light, true>},
    {104, blizzard_kept},
    {105, glaciation_kept},
    {106, thunder_volt_kept},
    {111, black_hole},
    {114, fire_ball<0xC8C85032u>},
    {115, fire_ball<0xC86464C8u>},
    {116, fire_ball<0xC8969632u>},
    {117, fire_ball<0xC8643296u>},
    {122, rotate_fire_ball},
    {123, fire_breath<0xC8969632u>},
    {124, fire_breath<0xC8643296u>},
    {131, thunder_volt_kept},
    {135, upper_hit<true, false>},
    {137, upper_hit<true, true>},
    {160, upper_hit<false, false>},
    {217, unit_cure<0xC8C86496u, false>},
    {218, unit_cure<0xC8C85032u, true>},
    {219, fire<0xA0C85032u, 0xC8F0321Fu, false>},
    {342, glaciation},
    {345, moving_tornado},
    {346, thunder_volt_dropped},
    {463, dark_magic},
    {515, skill_variant},
    {516, skill_blue},
    {517, magic_squares},
    {519, healing<0xC8969632u, Heal::light, false>},
    {520, healing<0xC8969632u, Heal::twinkles, false>},
    {521, healing<0xC8969632u, Heal::flash, false>},
    {522, healing<0xC86464C8u, Heal::light, false>},
    {523, healing<0xC86464C8u, Heal::twinkles, false>},
    {524, healing<0xC86464C8u, Heal::flash, false>},
    {525, healing<0xC8643296u, Heal::light, false>},
    {526, healing<0xC8643296u, Heal::twinkles, false>},
    {528, healing<0xC8C83296u, Heal::light, false>},
    {529, healing<0xC8C83296u, Heal::twinkles, false>},
    {530, healing<0xC8C83296u, Heal::flash, false>},
    {531, moving_fire<0xA0C85032u>},
    {532, moving_fire<0x786464C8u>},
    {536, blue_molotov<0>},
    {537, blue_molotov<1>},
    {538, blue_molotov<2>},
    {542, thunder_storm_1},
    {543, thunder_storm_2},
    {544, thunder_storm_3},
    {569, glaciation},
    {579, hit_thrust<false>},
    {580, hit_thrust<true>},
    {609, wind_blade_strike},
    {627, healing<0xC8A050F0u, Heal::twinkles, true>},
    {628, healing<0xC8A050F0u, Heal::flash, true>},
    {674, special_fire},
    {697, point_cure<0xC864FA14u, false>},
    {698, point_cure<0xC864FA14u, true>},
    {699, point_cure<0xC8FFD700u, false>},
    {700, point_cure<0xFFFF6446u, false>},
    {701, point_cure<0xFFFF6446u, true>},
    {702, healing<0xC850C810u, Heal::light, true>},
    {703, healing<0xC850C810u, Heal::twinkles, true>},
    {704, healing<0xC850C810u, Heal::flash, true>},
    {705, two_blizzards},
};
// Adding or dropping a row stops the build until this number is changed too. It checks the count
// only, so a repeated id would pass.
static_assert(sizeof(kOneClassRows) / sizeof(kOneClassRows[0]) == 66);

} // namespace

// The table has static storage, so its rows stay valid after this call returns.
void AddOneClassCases(SpawnCaseTable& table) { table.SetRows(kOneClassRows); }

} // namespace effect_spawn
