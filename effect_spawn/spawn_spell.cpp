// Recipes of ids 100 to 162: spells with a lasting controller (fire shots, ground flames, fire balls and breaths, fire bursts, blizzard, glaciation, thunder volts, the black hole, upper hits and thrusts); 110, 112 and 113 are the default. The builders of the whole request that make pieces only return null.
#include "effect_spawn/spawn_cases.h"

#include "effect_spawn/spawn_builders.h"
#include "effect/visual/black_hole.h"
#include "effect/visual/crystal.h"
#include "effect/visual/fire.h"
#include "effect/visual/fire_storm.h"
#include "effect/visual/ice.h"
#include "effect/visual/lightning_volt.h"
#include "effect/visual/railgun.h"
#include "effect/visual/slash.h"
#include "effect/visual/upper_hit.h"
#include "effect/visual2/smoke_test.h"

namespace effect_spawn {

namespace {

CEffect* ice_chip_thrust(const EffectSpawnRequest& r) { return SpawnIceChipThrust(r); }

CEffect* flare_fan(const EffectSpawnRequest& r)
{
    SpawnFlareFan(r);
    return nullptr;
}

// A builder of the whole request that hands back what it made.
template <class Made, Made* (*Builder)(const EffectSpawnRequest&)> CEffect* request_made(const EffectSpawnRequest& r)
{
    return Builder(r);
}

// Ids 125 to 129: the fire burst in a colour; returns it.
template <std::uint32_t Colour> CEffect* fire_burst(const EffectSpawnRequest& r) { return SpawnFireBurst(r, Colour); }

// Id 107: the thunder run's volt is left to the caller.
CEffect* thunder_run(const EffectSpawnRequest& r) { return SpawnThunderRun(r, 0); }

CEffect* energy_sphere(const EffectSpawnRequest& r)
{
    SpawnEnergySphere(r.position, r.variant, r.scale);
    return nullptr;
}

const SpawnRow kSpellRows[] = {
    {100, request_made<efEffect::CFireShoot, SpawnFireShootFlash>},
    {102, request_made<efEffect::CSpecialFire, SpawnSpecialFire>},
    {103, request_made<efEffect::CIceNeedle, SpawnIceNeedle>},
    {107, thunder_run},
    {108, request_made<efEffect::CRailgun, SpawnRailgun>},
    {125, fire_burst<0xC832C832u>},
    {126, fire_burst<0xC8C85032u>},
    {127, fire_burst<0xC86464C8u>},
    {128, fire_burst<0xC8969632u>},
    {129, fire_burst<0xC8643296u>},
    {132, energy_sphere},
    {134, RequestPiecesCase<SpawnUpperHitBurst>},
    {136, RequestPiecesCase<SpawnUpperHitStreaks>},
    {138, RequestPiecesCase<SpawnStoneBurst>},
    {139, RequestPiecesCase<SpawnSmokeRowStreaks>},
    {140, request_made<efEffect::CLightningVolt, SpawnThunderSlash>},
    {146, request_made<efEffect::CFireShoot, SpawnFireShootFlash>},
    {149, request_made<efEffect::CIceNeedle, SpawnIceNeedle>},
    {150, request_made<efEffect::CGlaciation, SpawnGlaciation>},
    {151, request_made<efEffect::CGlaciation, SpawnGlaciation>},
    {153, request_made<efEffect::CIceSpecial, SpawnIceSpecial>},
    {154, RequestPiecesCase<SpawnUpperHitBurst>},
    {155, RequestPiecesCase<SpawnThunderUpperHit>},
    {156, RequestPiecesCase<SpawnSmokeRowStreaks>},
    {157, request_made<efEffect::CLightningVolt, SpawnThunderSlash>},
};
static_assert(sizeof(kSpellRows) / sizeof(kSpellRows[0]) == 25);

} // namespace

void AddSpellCases(SpawnCaseTable& table)
{
    table.SetRows(kSpellRows);
    table.Set(133, AriaCase);
    table.Set(142, ice_chip_thrust);
    // Id 143's smoke burst names only its colour: the rest as id 2's, in the same colour.
    table.Set(143, PointScaleCase<SpawnSmokeBurstDefault>);
    table.Set(145, flare_fan);
}

} // namespace effect_spawn
