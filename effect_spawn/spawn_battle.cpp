// Cases of the battle's common impacts across the id space: the hit flashes and combo aura (5,
// 13 to 17, 88, 615, 616), the thrust hits (94, 193, 195, 235 to 237, 253, 263 to 265, 389,
// 671, 672), the healing columns and petal falls (20, 23, 24, 394, 396, 397, 626, 722 to 725)
// the knife slashes, bursts and flurries and the ring columns (69, 70, 161, 163, 207, 208, 211,
// 232 to 234, 238 to 240, 247, 250, 251, 254, 255, 266, 267, 307, 308, 380 to 382, 393, 402, 439,
// 594, 662, 728, 731), the skill hits (184 to 189, 226 to 228, 378, 437), the machine-gun shot
// (213), the ice needle row (194), the rotating blow (209, 260, 261), the shear and heavy hits
// (190, 191, 281, 390, 469), the rotate attacks (186, 244, 245), the sword skills (198, 199),
// Nadrel's pillars (200, 348, 467, 639), the thrust and poison rows along the yaw (555, 557, 582,
// 583) and the pop-ups (708 to 716).
#include "effect_spawn/spawn_cases.h"

#include "effect_engine/effect_random.h"
#include "effect_engine/effect_sound.h"
#include "effect_engine/primitive.h"
#include "effect_spawn/spawn_builders.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/rotate_hit.h"
#include "effect/visual/slash.h"
#include "effect/visual/smoke.h"

#include <algorithm>
#include <cmath>
#include "effect_engine/time_idioms.h"
#include "effect/visual2/healing_column.h"
#include "effect/visual2/hit_flash.h"
#include "effect/visual2/ice_row.h"
#include "effect/visual2/knife.h"
#include "effect/visual2/machine_gun.h"
#include "effect/visual2/ring_column.h"
#include "effect/visual2/rotate_attack.h"
#include "effect/visual2/rotate_blow.h"
#include "effect/visual2/shear_hit.h"
#include "effect/visual2/skill_hit.h"
#include "effect/visual2/petal.h"
#include "effect/visual2/popup.h"
#include "effect/visual2/sword_skill.h"
#include "effect/visual2/thrust.h"

namespace effect_spawn {

namespace {

using efEffect::kit::kTwoPi;

CEffect* combo_aura(const EffectSpawnRequest& r)
{
    SpawnComboAura(r.position, r.variant, r.scale);
    return nullptr;
}

// The hit flashes turned by param1.
template <void (*Flash)(const float*, float, float)> CEffect* angled_flash(const EffectSpawnRequest& r)
{
    Flash(r.position, r.scale, r.param1);
    return nullptr;
}

// Ids 615 and 616: the orange flash unturned and a downward blow of half the scale.
template <void (*Flash)(const float*, float, float)> CEffect* flash_down_hit(const EffectSpawnRequest& r)
{
    Flash(r.position, r.scale, 0.0f);
    new efEffect::CDownHitEx(r.position, 0.5f * r.scale);
    return nullptr;
}

CEffect* spear_flash(const EffectSpawnRequest& r)
{
    SpawnSpearHitFlash(r.position, r.scale);
    return nullptr;
}

// Id 88: a blue rotating hit and eight small blue flashes around the point at random turns.
CEffect* rotate_blue_flashes(const EffectSpawnRequest& r)
{
    const float s = r.scale;
    new efEffect::CRotateHit(r.position, s, 0xC86464C8u, 0.3);
    const float around[8][2] = {{5, 5}, {5, 0}, {5, -5}, {-5, 5}, {-5, 0}, {-5, -5}, {0, 5}, {0, -5}};
    for (const auto& xz : around) {
        const float at[3] = {r.position[0] + xz[0], r.position[1] + 0.25f * s, r.position[2] + xz[1]};
        SpawnBlueHitFlash(at, 0.5f * s, kTwoPi * efEffect::DrawUnit());
    }
    efEffect::kit::PlaySounds({L"ef810", L"ef061", L"ef014"});
    return nullptr;
}

template <void (*Thrust)(const float*, float, float)> CEffect* thrust_at_angle(const EffectSpawnRequest& r)
{
    Thrust(r.position, r.scale, r.rotation[0]);
    return nullptr;
}

CEffect* blue_thrust_along(const EffectSpawnRequest& r)
{
    SpawnHitThrust3Blue(r.position, r.rotation, r.scale);
    return nullptr;
}

CEffect* blue_thrust_plain(const EffectSpawnRequest& r)
{
    new efEffect::CHitThrust3(r.position, r.rotation, true, 0.5f * r.scale);
    efEffect::kit::PlaySounds({L"ef704", L"ef044"});
    return nullptr;
}

// Id 253: ten thrusts along the yaw from random points half the scale around, 0.1 s apart.
CEffect* thrust_flurry(const EffectSpawnRequest& r)
{
    const float g = r.rotation[0];
    const float along[3] = {efEffect::kit::Sin(g), 0.0f, efEffect::kit::Cos(g)};
    for (int i = 0; i < 10; ++i) {
        const float e = efEffect::DrawTurn() * kTwoPi;
        const float a = efEffect::DrawTurn() * kTwoPi;
        const float ce = efEffect::kit::Cos(e);
        const float dir[3] = {efEffect::kit::Cos(a) * ce, efEffect::kit::Sin(e), efEffect::kit::Sin(a) * ce};
        const float k = 0.5f * r.scale;
        const float at[3] = {r.position[0] + k * dir[0], r.position[1] + k * dir[1], r.position[2] + k * dir[2]};
        SpawnHitThrust3(at, along, r.scale, 0.1 * i);
    }
    return nullptr;
}

// Id 389: rings, a white and a red swirl and a red thrust of half the scale.
CEffect* red_thrust_swirls(const EffectSpawnRequest& r)
{
    for (int i = 0; i < 2; ++i)
        if (CPrimitive* ring =
                SpawnPrimitive(L"circle_11", r.position, 0.4, chosen::kThrustRingSize * r.scale, 0x64FF6446u, nullptr))
            ring->m_elapsed = -0.08 * i;
    SpawnPrimitive(L"circle_04", r.position, 0.4, chosen::kThrustFlashSize * r.scale, 0x64C86432u, nullptr);
    SpawnSparkSwirl(r.position, 0, r.scale);
    SpawnSparkSwirl(r.position, 0x00C83232u, r.scale);
    new efEffect::CHitThrust3(r.position, r.rotation, false, 0.5f * r.scale);
    efEffect::kit::PlaySounds({L"ef704", L"ef933", L"ef061", L"sb006"});
    return nullptr;
}

// The pop-ups' number: param1 holds a whole number; what is not finite shows 0 and what lies
// beyond the 32-bit range is held to it.
std::int32_t popup_number(float value)
{
    if (!std::isfinite(value))
        return 0;
    if (value >= 2147483520.0f)
        return 2147483647;
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<std::int32_t>(value);
}

template <std::int32_t Kind> CEffect* popup_word(const EffectSpawnRequest& r)
{
    new efEffect::CPopup(r.position, Kind);
    return nullptr;
}

template <std::int32_t Row> CEffect* popup_number_case(const EffectSpawnRequest& r)
{
    new efEffect::CPopup(r.position, popup_number(r.param1), Row, r.param2 != 0.0f);
    return nullptr;
}

// The healing columns: radius scale, height param1.
template <void (*Column)(const float*, float, float)> CEffect* column(const EffectSpawnRequest& r)
{
    Column(r.position, r.scale, r.param1);
    return nullptr;
}

// Id 396: a blue column param1 high and two falls of settling leaves from its top.
CEffect* leaf_column(const EffectSpawnRequest& r)
{
    const float s = r.scale;
    SpawnHealingColumnBlue(r.position, s, r.param1);
    const float top[3] = {r.position[0], r.position[1] + r.param1, r.position[2]};
    const int count = RequestCount(13.0f * s, 0, kPetalCountCap);
    for (int i = 0; i < 2; ++i)
        new efEffect::CSakura(L"leaf00", top, 0xD2FFFFFFu, 1.82f * s, count, r.position[1], 2, true, 3.0, 0.2 * i, 0.5f);
    return nullptr;
}

CEffect* leaf_healing(const EffectSpawnRequest& r)
{
    SpawnLeafHealing(r.position, r.scale, r.param1);
    return nullptr;
}

// Ids 722 to 725: 120 settling petals from twice the scale up; param1 scales their lifetimes
// (0: 2) and param2 delays them.
struct PetalKind {
    const wchar_t* texture;
    std::uint32_t colour;
    float size;
};
template <const PetalKind& Kind> CEffect* petal_fall(const EffectSpawnRequest& r)
{
    const float s = r.scale;
    const float centre[3] = {r.position[0], r.position[1] + 2.0f * s, r.position[2]};
    const double life = r.param1 == 0.0f ? 2.0 : static_cast<double>(r.param1);
    new efEffect::CSakura(Kind.texture, centre, Kind.colour, 10.0f * s, 120, r.position[1], 2, true, life,
                          static_cast<double>(r.param2), Kind.size * s);
    return nullptr;
}
constexpr PetalKind kSakura{L"sakura", 0xD2FFFFFFu, 0.5f};
constexpr PetalKind kMaple{L"maple", 0xE1FFFFFFu, 0.8f};
constexpr PetalKind kGinkgo{L"ginkgo", 0xE1FFFFFFu, 0.7f};
constexpr PetalKind kPlume{L"plume", 0xD2FFFFFFu, 0.8f};

// Knife slashes and bursts.
template <std::uint32_t Colour> CEffect* knife_slash(const EffectSpawnRequest& r)
{
    SpawnKnifeSlash(r.position, Colour, r.scale);
    return nullptr;
}

// A count from param1 through the count helper: not finite or not above 0 gives the recipe's
// default, huge values the cap.
int knife_count(float value) { return RequestCount(value, 0, kKnifeCountCap); }

CEffect* knife_combo(const EffectSpawnRequest& r)
{
    SpawnKnifeCombo(r.position, knife_count(r.param1), r.scale, static_cast<double>(r.param2));
    return nullptr;
}

template <bool Streaks> CEffect* knife_flurry(const EffectSpawnRequest& r)
{
    SpawnKnifeFlurry(Streaks, 0xA06464C8u, 0.03, r.position, Streaks ? 24 : 16, 8.0f);
    return nullptr;
}

CEffect* sakura_flurry(const EffectSpawnRequest& r)
{
    SpawnSakuraFlurry(r.position);
    return nullptr;
}

template <void (*Flurry)(const float*, int, float, double)> CEffect* knife_flurry_preset(const EffectSpawnRequest& r)
{
    Flurry(r.position, knife_count(r.param1), r.scale, static_cast<double>(r.param2));
    return nullptr;
}

CEffect* ring_slash_fixed(const EffectSpawnRequest& r)
{
    SpawnKnifeRingSlash(r.position, 0xC86464C8u, 7.0f, 0.0f);
    PlayEffectSound(L"sb022", 100, 0.0);
    return nullptr;
}

template <void (*Slash)(const float*, float, float, float)> CEffect* slash_at_angle(const EffectSpawnRequest& r)
{
    Slash(r.position, r.scale, r.param1, r.rotation[0]);
    return nullptr;
}

// Id 439: four ring pairs three times the scale wide, two flashes, then two bursts cutting down.
CEffect* double_burst_wide(const EffectSpawnRequest& r)
{
    const float s = r.scale;
    SpawnDoubleSlashRings(r.position, 4, 3.0f * s, 2, 4.6f * s);
    for (int i = 0; i < 2; ++i)
        SpawnKnifeSlashBurst(r.position, 0xC8643296u, s, 7.5f * s, -1.5707964f);
    efEffect::kit::PlaySounds({L"ef908", L"ef909", L"ef933", L"ef044"});
    return nullptr;
}

// Id 662: three rounds 0.15 s apart of the ring opening and a burst of sparks.
CEffect* spark_burst_rounds(const EffectSpawnRequest& r)
{
    for (int k = 0; k < 3; ++k) {
        const double d = 0.15 * k;
        SpawnKnifeRingOpening(r.position, r.scale, d);
        SpawnKnifeSparkBurst(r.position, r.scale, d);
    }
    return nullptr;
}

// Skill hits.
template <bool Rings> CEffect* skill_hit_pillar(const EffectSpawnRequest& r)
{
    SpawnSkillHitPillar(r.position, r.scale);
    if (Rings)
        SpawnSkillHitRings(r.position, r.scale);
    return nullptr;
}

template <bool Rings> CEffect* skill_hit_10(const EffectSpawnRequest& r)
{
    SpawnSkillHit10(r.position, r.scale, 0.0);
    if (Rings)
        SpawnSkillHitRings(r.position, r.scale);
    return nullptr;
}

// Id 188: the skill hit and six small ones around it.
CEffect* skill_hit_10_circle(const EffectSpawnRequest& r)
{
    static const float kUp[3] = {0.0f, 1.0f, 0.0f};
    const float s = r.scale;
    SpawnSkillHit10(r.position, s, 0.0);
    for (int i = 0; i < 6; ++i) {
        const float a = static_cast<float>(i) * 3.1415927f / 3.0f;
        const float at[3] = {r.position[0] + 0.8f * s * efEffect::kit::Cos(a), r.position[1],
                             r.position[2] + 0.8f * s * efEffect::kit::Sin(a)};
        new efEffect::CSkillHit10(at, kUp, true, 0.06f * s);
    }
    efEffect::kit::PlaySounds({L"ef078c", L"ef079"});
    return nullptr;
}

// Id 189: a hit burst and the skill hit flash.
CEffect* skill_hit_flash(const EffectSpawnRequest& r)
{
    SpawnHitBurst(r.position, 0xC8C86432u, 0.2f, r.scale, 0, 1.0, 0.0);
    new efEffect::CSkillHit1(r.position, 0.15f * r.scale);
    efEffect::kit::PlaySounds({L"ef044", L"ef073"});
    return nullptr;
}

// Id 213: the shot, handed back unregistered.
CEffect* machine_gun_shot(const EffectSpawnRequest& r) { return SpawnMachineGunShot(r); }

// Id 194: a row of a fifth of the scale's needles (at least one) along the yaw.
CEffect* ice_needle_row(const EffectSpawnRequest& r)
{
    const float a = r.rotation[0];
    const float d[3] = {efEffect::kit::Sin(a), 0.0f, efEffect::kit::Cos(a)};
    const int count = std::max(1, RequestCount(r.scale / 5.0f, 1, kIceRowCap));
    new efEffect::CIceNeedle2(r.position, d, count, 0.5f * static_cast<float>(count) + 3.0f);
    return nullptr;
}

template <bool WithFactor> CEffect* heavy_hit(const EffectSpawnRequest& r)
{
    SpawnHeavyHitBurst(r.position, WithFactor, r.scale, chosen::kHeavyHitFactor);
    return nullptr;
}

// Ids 198 and 199: the sword toward the yaw, the second with bolts and a higher spray.
template <bool Thunder> CEffect* sword_skill(const EffectSpawnRequest& r)
{
    new efEffect::CSwordSkill(r.position, r.rotation[0], Thunder, r.scale, (Thunder ? 2.5f : 1.5f) * r.scale);
    return nullptr;
}

// A pillar held back by the delay, itself and its children.
void nadrel_pillar(const float* at, bool blue, double delay, float width)
{
    auto* pillar = new efEffect::CNadrelSkill7(at, blue, delay, width);
    pillar->m_elapsed = -delay;
}

CEffect* nadrel_blue(const EffectSpawnRequest& r)
{
    new efEffect::CNadrelSkill7(r.position, true, 0.0, r.scale);
    return nullptr;
}

// Id 348: an orange pillar param1 seconds late (a delay that is not finite counts as none).
CEffect* nadrel_delayed(const EffectSpawnRequest& r)
{
    const double delay = std::isfinite(r.param1) ? static_cast<double>(r.param1) : 0.0;
    nadrel_pillar(r.position, false, delay, 1.75f * r.scale);
    return nullptr;
}

// Id 467: seven blue pillars on a circle of 15 and one in the middle, a second late.
CEffect* nadrel_circle(const EffectSpawnRequest& r)
{
    for (int i = 0; i < 7; ++i) {
        const float a = 6.2831855f * static_cast<float>(i) / 7.0f;
        const float at[3] = {r.position[0] + 15.0f * efEffect::kit::Cos(a), r.position[1],
                             r.position[2] + 15.0f * efEffect::kit::Sin(a)};
        nadrel_pillar(at, true, 1.0, r.scale);
    }
    nadrel_pillar(r.position, true, 1.0, r.scale);
    PlayEffectSound(L"ef077", 100, 0.0);
    PlayEffectSound(L"ef146b", 100, 1.0);
    PlayEffectSound(L"ef930b", 100, 1.0);
    return nullptr;
}

// Id 639: ground rings, five orange pillars on a circle of the scale and a wide one in the middle.
CEffect* nadrel_ring(const EffectSpawnRequest& r)
{
    const float s = r.scale == 0.0f ? 6.0f : r.scale;
    for (int i = 0; i < 2; ++i)
        if (CBillboard* b = SpawnBillboard(L"circle_11", r.position, 0.4, 3.0f * s, 0x64C86432u, 5))
            b->m_elapsed = -0.08 * i;
    SpawnBillboard(L"circle_04", r.position, 0.4, 6.0f * s, 0x64FFFFFFu, 5);
    for (int i = 0; i < 5; ++i) {
        const float a = 6.2831855f * static_cast<float>(i) / 5.0f;
        const float at[3] = {r.position[0] + s * efEffect::kit::Cos(a), r.position[1],
                             r.position[2] + s * efEffect::kit::Sin(a)};
        new efEffect::CNadrelSkill7(at, false, 0.2, s);
    }
    new efEffect::CNadrelSkill7(r.position, false, 0.0, 1.5f * s);
    return nullptr;
}

// Id 402: the double slash, a pale flash and dark lines gathering in.
CEffect* double_slash_dark(const EffectSpawnRequest& r)
{
    const float s = r.scale;
    SpawnDoubleKnifeSlash(r.position, s);
    SpawnBillboard(L"circle_04", r.position, chosen::kDarkFlashLife, chosen::kDarkFlashSize * s, 0xA0F0F0F0u, 5);
    new efEffect::CConcentrate(r.position, 0xA0000000u, 0, 5, chosen::kDarkGatherTime, chosen::kDarkGatherPeriod,
                               chosen::kDarkGatherLength * s, chosen::kDarkGatherWidth);
    return nullptr;
}

// The level direction of the request's yaw.
void yaw_direction(const EffectSpawnRequest& r, float out[3])
{
    out[0] = efEffect::kit::Sin(r.rotation[0]);
    out[1] = 0.0f;
    out[2] = efEffect::kit::Cos(r.rotation[0]);
}

// Id 555: thrust cones along the yaw and a rotating hit.
CEffect* thrust_cones_rotate(const EffectSpawnRequest& r)
{
    float d[3];
    yaw_direction(r, d);
    SpawnThrustCones(r.position, d, 0.0);
    SpawnRotateHit(r.position);
    return nullptr;
}

// Id 557: a directed impact along the yaw.
CEffect* dir_impact(const EffectSpawnRequest& r)
{
    float d[3];
    yaw_direction(r, d);
    new efEffect::CDirImpact(r.position, d, r.scale);
    return nullptr;
}

// Ids 582 and 583: poison bubbles sprayed along the yaw, as far as the scale.
template <std::uint32_t Colour> CEffect* bubble_poison(const EffectSpawnRequest& r)
{
    float d[3];
    yaw_direction(r, d);
    new efEffect::CBubblePoison(r.position, d, Colour, r.scale);
    return nullptr;
}

const SpawnRow kBattleHitRows[] = {
    {5, combo_aura},
    {13, angled_flash<SpawnBlueHitFlash>},
    {14, angled_flash<SpawnBlueHitRings>},
    {15, angled_flash<SpawnOrangeHitFlash>},
    {16, angled_flash<SpawnOrangeHitRings>},
    {17, spear_flash},
    {88, rotate_blue_flashes},
    {615, flash_down_hit<SpawnOrangeHitFlash>},
    {616, flash_down_hit<SpawnOrangeHitRings>},

    {94, thrust_at_angle<SpawnHitThrust3AtAngle>},
    {193, thrust_at_angle<SpawnHitThrust3AtAngle>},
    {235, thrust_at_angle<SpawnHitThrust3AtAngle>},
    {263, thrust_at_angle<SpawnHitThrust3AtAngle>},
    {195, thrust_at_angle<SpawnHitThrust3BlueAtAngle>},
    {236, thrust_at_angle<SpawnHitThrust3BlueAtAngle>},
    {264, thrust_at_angle<SpawnHitThrust3BlueAtAngle>},
    {237, thrust_at_angle<SpawnThunderThrust>},
    {265, thrust_at_angle<SpawnThunderThrust>},
    {253, thrust_flurry},
    {389, red_thrust_swirls},
    {671, blue_thrust_plain},
    {672, blue_thrust_along},

    {20, column<SpawnHealingColumnBlue>},
    {23, column<SpawnAreaHealing>},
    {24, column<SpawnHealingColumnViolet>},
    {626, column<SpawnHealingColumnViolet>},
    {394, column<SpawnHealingRain>},
    {396, leaf_column},
    {397, leaf_healing},
    {722, petal_fall<kSakura>},
    {723, petal_fall<kMaple>},
    {724, petal_fall<kGinkgo>},
    {725, petal_fall<kPlume>},

    {161, knife_slash<0xC8643296u>},
    {207, PointScaleCase<SpawnKnifeSlashDefault>},
    {254, PointScaleCase<SpawnKnifeSlashDefault>},
    {307, PointScaleCase<SpawnKnifeSlashDefault>},
    {232, knife_combo},
    {70, knife_flurry<false>},
    {393, knife_flurry<true>},
    {594, sakura_flurry},
    {69, ring_slash_fixed},
    {208, slash_at_angle<SpawnKnifeSlashAtAngle>},
    {255, slash_at_angle<SpawnKnifeSlashAtAngle>},
    {308, slash_at_angle<SpawnKnifeSlashAtAngle>},
    {728, slash_at_angle<SpawnKnifeSlashAtAngleRed>},
    {163, PointScaleCase<SpawnDoubleKnifeSlash>},
    {247, PointScaleCase<SpawnDoubleKnifeSlash>},
    {380, PointScaleCase<SpawnDoubleKnifeSlash>},
    {731, PointScaleCase<SpawnRingScatterBurst>},
    {402, double_slash_dark},
    {439, double_burst_wide},
    {662, spark_burst_rounds},
    {238, PointScaleCase<SpawnRingColumn>},
    {239, PointScaleCase<SpawnRingColumnDouble>},
    {251, PointScaleCase<SpawnRingColumnDouble>},
    {266, PointScaleCase<SpawnRingColumnDouble>},
    {240, PointScaleCase<SpawnRingPentacle>},
    {267, PointScaleCase<SpawnRingPentacle>},
    {381, PointScaleCase<SpawnRingPentacle>},
    {211, PointScaleCase<SpawnKnifeFlurry16>},
    {233, knife_flurry_preset<SpawnKnifeFlurryShort>},
    {250, knife_flurry_preset<SpawnKnifeFlurryShort>},
    {234, knife_flurry_preset<SpawnKnifeFlurryLong>},
    {382, knife_flurry_preset<SpawnKnifeFlurryLong>},

    {184, skill_hit_pillar<false>},
    {226, skill_hit_pillar<true>},
    {185, skill_hit_10<false>},
    {227, skill_hit_10<true>},
    {188, skill_hit_10_circle},
    {189, skill_hit_flash},
    {228, PointScaleCase<SpawnSkillHit10Ring>},
    {378, PointScaleCase<SpawnSkillHit10Ring>},
    {437, PointScaleCase<SpawnSkillHit10Row>},

    {213, machine_gun_shot},
    {194, ice_needle_row},

    {209, PointScaleCase<SpawnRotateBlow>},
    {260, PointScaleCase<SpawnRotateBlow>},
    {261, PointScaleCase<SpawnRotateBlow>},
    {190, PointScaleCase<SpawnShearHit>},
    {469, PointScaleCase<SpawnShearHitGreen>},
    {191, heavy_hit<false>},
    {281, heavy_hit<false>},
    {390, heavy_hit<true>},

    {186, PointScaleCase<SpawnRotateAttack>},
    {244, PointScaleCase<SpawnRotateAttack>},
    {245, PointScaleCase<SpawnRotateAttackDouble>},
    {198, sword_skill<false>},
    {199, sword_skill<true>},
    {200, nadrel_blue},
    {348, nadrel_delayed},
    {467, nadrel_circle},
    {639, nadrel_ring},

    {555, thrust_cones_rotate},
    {557, dir_impact},
    {582, bubble_poison<0xC832C832u>},
    {583, bubble_poison<0xC8C86432u>},

    {708, popup_word<efEffect::kPopupMiss>},
    {709, popup_word<efEffect::kPopupLevelUp>},
    {710, popup_number_case<0>},
    {711, popup_number_case<3>},
    {712, popup_number_case<0>},
    {713, popup_number_case<1>},
    {714, popup_number_case<2>},
    {715, popup_number_case<3>},
    {716, popup_number_case<4>},
};
static_assert(sizeof(kBattleHitRows) / sizeof(kBattleHitRows[0]) == 106);

} // namespace

void AddBattleHitCases(SpawnCaseTable& table) { table.SetRows(kBattleHitRows); }

} // namespace effect_spawn
