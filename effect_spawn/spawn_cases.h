// The spawner's recipe table, filled family by family: each file of effect_spawn holds the
// recipes of one stretch of the id space and puts them into the table. Private to effect_spawn.
#pragma once

#include <cstdint>
#include <span>

#include "effect_engine/effect.h"
#include "effect_engine/spawn_request.h"
#include "effect_spawn/spawn_effect.h"

namespace effect_spawn {

using SpawnCase = CEffect* (*)(const EffectSpawnRequest& request);

// One row of a family's list: an id and its recipe.
struct SpawnRow {
    std::int32_t id;
    SpawnCase recipe;
};

struct SpawnCaseTable {
    SpawnCase cases[kEffectIdCount] = {};

    // Ids 1..737.
    void Set(int id, SpawnCase recipe) { cases[id - 1] = recipe; }
    // A family's rows in their order (a later row of the same id wins).
    void SetRows(std::span<const SpawnRow> rows)
    {
        for (const SpawnRow& row : rows)
            Set(row.id, row.recipe);
    }
};

// The families, in id order (the files of the same names).
void AddGeneralHitCases(SpawnCaseTable& table);       // spawn_general.cpp: 1 to 18
void AddProjectileAndHealCases(SpawnCaseTable& table); // spawn_projectile.cpp: 19 to 99
void AddSpellCases(SpawnCaseTable& table);            // spawn_spell.cpp: 100 to 162
void AddSkillHitCases(SpawnCaseTable& table);         // spawn_skill.cpp: 163 to 472
void AddTrapAndColourCases(SpawnCaseTable& table);    // spawn_colour.cpp: 473 to 530
void AddFurtherHitCases(SpawnCaseTable& table);       // spawn_further.cpp: 531 to 707
void AddPopupAndMarkerCases(SpawnCaseTable& table);   // spawn_marker.cpp: 708 to 737
void AddStatusAndStrikeCases(SpawnCaseTable& table);  // spawn_status.cpp: status effects, strikes and shots
void AddPillarCases(SpawnCaseTable& table);           // spawn_pillar.cpp: the rising pillars
void AddBattleHitCases(SpawnCaseTable& table);        // spawn_battle.cpp: hit flashes, thrusts, pop-ups and more
void AddInPlaceAndCutInCases(SpawnCaseTable& table);  // spawn_in_place.cpp: 109, 220 to 223 and the cut-ins
void AddHeldAndBombCases(SpawnCaseTable& table);      // spawn_held.cpp: held effects, traps, bombs, spears, talismans
void AddFinalVisualCases(SpawnCaseTable& table);      // spawn_final.cpp: the last recipes of the second family
void AddHitPartCases(SpawnCaseTable& table);         // spawn_hit_parts.cpp: hits made of the shared hit pieces
void AddOneClassCases(SpawnCaseTable& table);         // spawn_one_class.cpp: one class with parameters
void AddBuilderRowCases(SpawnCaseTable& table);       // spawn_builder_rows.cpp: builders, volleys and runs of them

// Values the id table's rows leave open, chosen here in one place (sizes are times the
// request's scale).
namespace chosen {
constexpr float kCrossShineSize = 8.0f;        // ids 181, 564 to 568
constexpr std::int32_t kComboPieceGroup = 5;   // ids 7, 8, 10, 182, 183, 335
// Id 1's puffs (size max(1.3, 0.3 scale)) take the explosion recipe's other settings: a flat ring
// out to the scale, no depth test, min(0.8, 0.1 scale) seconds.
// Id 6: its "circle_04" flashes live as long as its rings; its gathering streaks are the critical
// hit's at the rings' size (the row ignores the scale).
constexpr double kChargeRingLife = 0.4;
constexpr double kChargeGatherTime = static_cast<double>(0.15f);
constexpr double kChargeGatherPeriod = static_cast<double>(0.005f);
constexpr float kChargeGatherLength = 40.0f;
constexpr float kChargeGatherWidth = 0.2f;
constexpr bool kComboSound = false;            // the same ids: the spawner plays "ef109" itself
constexpr float kRotateHitSize = 9.0f;         // ids 550, 554, as the rotate hit recipe
constexpr double kRotateHitLife = 0.3;         // the same ids
constexpr float kSlashHitSmallSize = 6.0f;     // ids 547, 636
constexpr float kSlashHitLargeSize = 12.0f;    // ids 551, 637
constexpr float kDownHitRingsSize = 6.0f;      // id 640
constexpr bool kArrowSparkImpact = false;      // the third single shot
constexpr float kThrustRingSize = 2.0f;        // id 389's two "circle_11" rings, as the blue thrust's
constexpr float kThrustFlashSize = 4.0f;       // id 389's "circle_04" ring, the same
constexpr float kHeavyHitFactor = 1.0f;        // id 390's heavy hit asks for a factor and gives none
// Ids 555, 557, 582 and 583 take "a vector built from the request": the level direction of the
// yaw, (sin a, 0, cos a), as every facing angle gives it.
constexpr double kDarkFlashLife = 0.4;         // id 402's "circle_04" flash, as the slash rings'
constexpr float kDarkFlashSize = 4.0f;         // the same
constexpr double kDarkGatherTime = 0.15;       // id 402's gathering lines, as the heavy hit's
constexpr double kDarkGatherPeriod = 0.005;    // the same
constexpr float kDarkGatherLength = 8.0f;      // the same (times the scale)
constexpr float kDarkGatherWidth = 0.2f;       // the same
// Id 586's ring of rotating hits: its id row names no variant; the plain (blue) one.
constexpr bool kEruptionSquareRedRing = false;
// Ids 289 and 290 give their flash, balls, streaks and double ring no sizes: they take the fire
// burst's (the same parts in the same colours), whose two rings are this double ring's 1.5 x 0.8.
constexpr float kFireBurstRingSize = 0.8f;

// The hit pieces of the rows that name only a piece and its colours take the settings the shared
// hit builders give the same pieces (the scatter and burst hits, the morning shot's flash sets).
namespace hit {
constexpr float kBurstLength = 0.1f;           // SpawnHitBurst, size the scale
constexpr double kBurstLife = 1.0;
constexpr int kRingCount = 1;                  // SpawnRingFlash, size the scale
constexpr float kRingShine = 1.4f;
constexpr float kStreakSize = 1.2f;            // SpawnHitStreaks and SpawnHitBillboards
constexpr int kStreakCount = 12;
constexpr float kStreakLength = 1.0f;
constexpr float kSideStreakLength = 0.5f;      // the sideways ones
constexpr double kStreakLife = 0.8;
constexpr float kBallLength = 0.15f;           // SpawnBallBurst
constexpr float kBallSize = 1.1f;
constexpr int kBallCount = 8;
constexpr double kBallLife = 0.6;
constexpr float kFlashSetScale = 1.2f;         // SpawnHitFlashSet, size the scale, with streaks
constexpr float kShineSizes[2] = {1.5f, 2.0f}; // the two SpawnShineFlash of a burst hit
constexpr double kShineLife = 0.2;
constexpr float kDoubleRingSize = 0.8f;        // SpawnDoubleRing, as ids 289 and 290
// Ids 299 and 300 name no colours: the orange of the burst hits.
constexpr std::uint32_t kSparkleColour = 0xC8C86432u;
constexpr std::uint32_t kSparkleShine = 0x00C86432u;
constexpr std::uint32_t kSparkleShineEnd = 0x00C83232u;
constexpr std::uint32_t kSparkleStreaks = 0xF0C83232u;
constexpr std::uint32_t kSparkleRing = 0x64C86432u;
constexpr double kRingLife = 0.4;              // the rows' "circle_11" and "circle_30" rings
constexpr float kRingSize = 3.0f;
constexpr float kUpperRingSize = 3.0f;         // ids 614 and 663, as the Houmeizan's rings (18 at 6)
constexpr float kUpperFlashSize = 6.0f;        // the same (36 at 6)
constexpr int kMostAngledFlashes = 64;         // id 158's param1 count, kept to a screenful
constexpr float kScatterReach = 0.5f;          // id 459's points lie within half the scale
} // namespace hit
// The element index of the element-coloured hits comes from param1.
// Thunder volts of the one-class rows and of ids 347 and 685 strike in the blue set.
constexpr std::uint8_t kThunderVoltFlag = 1;
// The one-class rows' open values.
// The healing rows' three strengths follow their argument lists: scale 0.9 without twinkles, 1 with
// four, 1 with six and a flash of 3.6 times the scale; radius the scale, height twice the scale or
// param1 (a height not above 0 takes twice the scale). Id 95 names none: the light one.
// The blue and orange fire rows (60, 219, 536 to 538) take the fire bursts' settings: 537 and the
// two fires the medium one, 536 the small, 538 the large with its rings.
// Id 104's blizzard and id 705's pair take the blizzard builder's ring and radius (8 and 12 times
// the scale). Ids 135 and 137 rise, 160 falls; 137 in the blue set.
// The builder rows' open values: ground flames (101, 130, 147) are not the strong kind; the fire
// shots' shines (118 to 121, 162) are the flash shot's (2 times the scale, 0.5 s) and 162 lobs
// without ground flames as 120; id 36's thunder ball is the thunder volt's (radius 4, bolts 0.35
// times the scale, 1 s); the tube rings of ids 324 and 584 are the explosion's (2.4 times the
// scale, 0.6 s, one colour both ways where the row gives one); id 492's crystals stand upright at
// the scale; id 677's falls are quiet; the status clouds rise a third of their size in bubbles of
// kind 5 (the black one of 589 in kind 2) as the fixed colourings do.
constexpr float kPointCureRise = 0.5f;         // ids 217, 218: "a point built from the request"
constexpr double kGlaciationTime = 1.3;        // plain CGlaciation rows, as the glaciation builder
constexpr double kBlizzardTime = 3.0;          // ids 104 (no param1 above 0) and 705, as the blizzard builders
constexpr float kBlackHoleTime = 2.0f;         // id 111 without a param1 above 0
constexpr float kMoveFireTime = 1.0f;          // ids 531, 532 without a param1 above 0
constexpr float kThunderBoltHeight = 40.0f;    // ids 542 to 544, as the thunder volt's column
// The CArrow rows: 598 names no values and takes id 276's.
// Ids 241 to 243, 278 to 280 and 331 to 333 shoot arrows; 73 to 75 bolts when param2 is not 0.
// Id 246's thunder beam: the planet spark's beam at the request's scale.
constexpr float kStrikeBeamWidth = 0.4f;
constexpr float kStrikeBeamRadius = 3.0f;      // times the scale
constexpr double kStrikeBeamTime = 1.2;
// Id 685's volts fall in the ground plane, a random angle and distance from the point.
// Id 548's ring of rotating hits is the plain one, id 605's the variant.
// The aura rows (574 to 578, 707) circle at the scale with param1 as the particles' size (578:
// param1 the colour index, param2 the size).
constexpr float kAuraSize = 0.5f;              // without a size above 0, as the actors' rings
constexpr float kAriaTime = 1.2f;              // id 670 without a param1 above 0, as the other chants
constexpr double kBlastSpriteLife = 1.0;       // id 692's twenty sprites
constexpr float kBlastSpriteSize = 1.5f;       // times the scale
constexpr std::uint32_t kGlowColour = 0x64C86432u; // id 695's six glows, fading to nothing in 0.6 s
constexpr double kGlowLife = 0.6;
// A delay or charge time read from param1 is kept to this many seconds.
constexpr double kMostDelay = 60.0;
} // namespace chosen

// A delay or charge time read from a request float: 0 when it is not a number above 0.
inline double ChargeTime(float value)
{
    if (!(value > 0.0f))
        return 0.0;
    return value < static_cast<float>(chosen::kMostDelay) ? static_cast<double>(value) : chosen::kMostDelay;
}
// A float of the request that must be finite, else the recipe's own value.
inline float FiniteOr(float value, float fallback) { return value - value == 0.0f ? value : fallback; }
// A float of the request that must be finite and above 0, else the recipe's own value.
inline float PositiveOr(float value, float fallback)
{
    return value > 0.0f && value < 3.0e38f ? value : fallback;
}

// A recipe of the request's point and scale; null.
template <void (*Recipe)(const float*, float)> CEffect* PointScaleCase(const EffectSpawnRequest& r)
{
    Recipe(r.position, r.scale);
    return nullptr;
}
// A recipe of the request's point and scale whose result the spawner drops; null.
template <class Made, Made* (*Recipe)(const float*, float)> CEffect* PointScaleDropCase(const EffectSpawnRequest& r)
{
    Recipe(r.position, r.scale);
    return nullptr;
}
// A builder of the whole request that makes pieces only; null.
template <void (*Builder)(const EffectSpawnRequest&)> CEffect* RequestPiecesCase(const EffectSpawnRequest& r)
{
    Builder(r);
    return nullptr;
}
// A builder of the whole request whose effect stays with the engine; null.
template <class Made, Made* (*Builder)(const EffectSpawnRequest&)> CEffect* RequestDropCase(const EffectSpawnRequest& r)
{
    Builder(r);
    return nullptr;
}
void MakeUpper(const float* position, float scale, std::uint32_t colour, int kind);
// One rising pillar of radius scale with its sounds, in a colour and kind; null.
template <std::uint32_t Colour, int Kind = 5> CEffect* UpperCase(const EffectSpawnRequest& r)
{
    MakeUpper(r.position, r.scale, Colour, Kind);
    return nullptr;
}
// The single shots of arrows and bolts: from the position to the target through a middle point
// param2 above their midpoint, flying param1 seconds; null.
template <void (*Shot)(const float*, const float*, float, float, double)>
CEffect* ArrowShotCase(const EffectSpawnRequest& r)
{
    Shot(r.position, r.target, r.param2, r.scale, static_cast<double>(r.param1));
    return nullptr;
}
CEffect* ArrowShotCCase(const EffectSpawnRequest& r);
// Id 1's explosion: orange puffs of at least 1.3 in a ring as wide as the scale, for at most 0.8 s.
void ExplosionRing(const float* position, float scale);
// The chant around a caster from the request; returns it.
CEffect* AriaCase(const EffectSpawnRequest& r);

// The test smoke at the request's point and scale; null. The default of the table.
CEffect* SpawnDefaultSmoke(const EffectSpawnRequest& request);

} // namespace effect_spawn
