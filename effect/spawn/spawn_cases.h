// The spawner's recipe table, filled family by family: each file of effect/spawn holds the
// recipes of one stretch of the id space and puts them into the table. Private to effect/spawn.
#pragma once

#include <cstdint>
#include <span>

#include "effect/engine/effect.h"
#include "effect/engine/spawn_request.h"
#include "effect/spawn/spawn_effect.h"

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
} // namespace chosen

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
// The chant around a caster from the request; returns it.
CEffect* AriaCase(const EffectSpawnRequest& r);

// The test smoke at the request's point and scale; null. The default of the table.
CEffect* SpawnDefaultSmoke(const EffectSpawnRequest& request);

} // namespace effect_spawn
