// Catalogue rows of the status effects, strikes and shots of the second visual family: spark-ball
// impacts, drains, the explosion, poison, revival and fortune, the cure, failed items, blindness
// and downpours, wind blades, the fireball shot, the fatal hit, the fire storm and the thrown
// projectiles, with the edge cases the goldens trace.
#include "tools/fxview/catalogue_rows.h"

#include "effect_spawn/spawn_effect.h"
#include "effect/visual2/cure.h"
#include "effect/visual2/drain.h"
#include "effect/visual2/explosion.h"
#include "effect/visual2/fatal_hit.h"
#include "effect/visual2/fire_column.h"
#include "effect/visual2/knife_flash.h"
#include "effect/visual2/fireball_shot.h"
#include "effect/visual2/pillars.h"
#include "effect/visual2/poison.h"
#include "effect/visual2/projectile.h"
#include "effect/visual2/reppa.h"
#include "effect/visual2/revival.h"
#include "effect/visual2/spark_ball.h"
#include "effect/visual2/status_items.h"

namespace fxview {

namespace {

using T = std::vector<std::wstring>;

// Shared by the burst, smoke and ice rows. SpawnSparkBallBlast names its own list, which drops
// smoke_00 and ice_01 and adds circle_30, ball_03 and shine_00. These lists are built by static
// initialization, so AddStatusStrikeRows must not be called from another file's static
// initializer.
const T kSparkTextures = {L"spark_ball", L"effect06", L"hit1", L"hit2", L"circle_11", L"circle_04", L"thunder_04",
                          L"smoke_00",   L"ice_01"};
const T kSparkSounds = {L"ef909", L"ef060", L"ef061", L"ef933", L"ef063", L"ef064", L"ef082", L"ef703", L"ef704",
                        L"ef376", L"ef095", L"ef806"};
const T kDrainTextures = {L"beam_00", L"par01", L"ball_02"};
const T kDrainSounds = {L"ef048", L"ef104", L"ef098", L"ef103"};
// SpawnExplosionBlast repeats these six names in its row and adds ball_03, so a change here may
// have to be made there as well.
const T kExplosionTextures = {L"effect06", L"effect09", L"circle_18", L"circle_11", L"wind_00", L"smoke_00"};
const T kExplosionSounds = {L"ef929b", L"ef078b", L"ef079"};
const T kPoisonTextures = {L"smoke_00", L"bubble_00", L"smoke", L"ball_02"};
// Only SpawnPoisonBubbles takes this whole list; CBatPoison and SpawnPoisonStrike name their own
// sounds in the table.
const T kPoisonSounds = {L"ef072", L"ef098", L"ef807z", L"ef077b"};
const T kCrossTextures = {L"effect01", L"cross_00", L"cross_01", L"circle_01", L"circle_11", L"wind_00"};
// Used by the rows of ids 63 to 68 and by SpawnKnifeSkill04, which sit in different tables.
const T kKnifeBurstTextures = {L"circle_11", L"circle_04", L"circle_30", L"ball_02", L"ball_03", L"hit2",
                               L"shine_00",  L"wind_00",   L"hit1"};
const T kKnifeBurstSounds = {L"ef907", L"ef933", L"ef044", L"ef703", L"sb020", L"ef061", L"ef909"};
const T kFireTextures = {L"ball_02", L"ball_05", L"smoke", L"smoke_00", L"shine_00", L"ball_03"};
const T kFireSounds = {L"ef063", L"ef064", L"ef704", L"ef703"};
const T kStormTextures = {L"effect06", L"wind_00", L"smoke_00", L"ball_05", L"ball_02"};
const T kStormSounds = {L"ef077", L"ef933", L"ef803", L"ef063", L"ef064", L"ef072"};
const T kThrowTextures = {L"ball_02", L"cross_00", L"throw", L"circle_04", L"explo_00", L"ball_03"};
const T kThrowSounds = {L"ef933", L"ef037", L"ef044", L"ef803", L"ef060", L"ef061"};

// From 12 units left of the row's point to 12 units right of it.
void across(const FxRequest& r, float from[3], float to[3])
{
    // Both ends start as the row's point and x is then pushed apart: a point at x = 5 gives -7 and
    // 17. from and to must be separate arrays, since in one shared array the two shifts would
    // cancel.
    for (int i = 0; i < 3; ++i)
        from[i] = to[i] = r.position[i];
    from[0] -= 12.0f;
    to[0] += 12.0f;
}

// The id is a template argument so that each one yields its own function for FamilyRow::build,
// which cannot carry extra data. The spawner's result is dropped, so an id that hands its effect
// back for the receiver to register has to go through TakeEffect instead.
template <int Id> void spawn_id(const FxRequest& r) { SpawnEffectById(SpawnRequestOf(r, Id)); }

// Variant is fixed at compile time, but height and flight are ordinary parameters, so rows reach
// this through a lambda. The variants used are 0, 3, 4, 5 and 7. The first four name a model in
// their row (arrow01, kunai, syuriken and rock01, in that order), and 7 names none.
template <int Variant> void thrown(const FxRequest& r, float height, double flight)
{
    float from[3], to[3], apex[3];
    across(r, from, to);
    // apex is uninitialized until this call fills it, so it has to come before the constructor.
    // The two ends are level, and CProjectile/straight passes a height of 0.
    ArcApex(apex, from, to, height);
    new efEffect::CProjectile(Variant, from, apex, to, r.scale, flight);
}

// Drains from low on the left to low on the right: they climb out and steer back down.
void drain_from_left(const FxRequest& r)
{
    // The two points are 12 units apart, both 2 below the row's point: for a row at the origin,
    // (-6, -2, 0) and (6, -2, 0). These offsets ignore r.scale; only the size passed to
    // SpawnDrainMagenta follows it.
    const float from[3] = {r.position[0] - 6.0f, r.position[1] - 2.0f, r.position[2]};
    const float to[3] = {r.position[0] + 6.0f, r.position[1] - 2.0f, r.position[2]};
    SpawnDrainMagenta(from, to, 2.0f * r.scale);
}

// The strikes reach 60 units from the foot: seen from three times as far.
FxRequest far_away()
{
    // Only z is changed; the other fields keep what FxRequest starts with. CHoumeizan uses this
    // together with a reach of 100.
    FxRequest r;
    r.position[2] = 60.0f;
    return r;
}

// Request of the rows for ids 63 to 68, which hand it on through spawn_id without applying a
// factor of their own. The target x of 8 and param1 of 0.5 stay nonzero beside the zero scale. A
// row that multiplies its sizes by r.scale would get zero for each of them from this request.
FxRequest scale_zero()
{
    FxRequest r;
    r.scale = 0.0f;
    r.target[0] = 8.0f;
    r.param1 = 0.5f;
    return r;
}

// The spark balls, drains, motes, explosions and fire bursts.
void AddSparkBallAndBlastRows(std::vector<FxEntry>& rows)
{
    // These rows stop after at_once, so the request, the reach of 50 and the empty model list come
    // from FamilyRow's defaults. The two minus-90 rows are one call with the fifth argument
    // flipped from 1 to -1; keep the rest equal so they stay mirror cases. CDrain/own-start passes
    // r.position as both points, the case of a path with no length.
    const FamilyRow table[] = {
        {"SpawnSparkBallBurst/no-streaks", "SpawnSparkBallBurst", "CBillboard",
         [](const FxRequest& r) {
             // kSparkBallNoAngle takes the places where the next row gives 30 and 1, and the
             // seventh argument is 0 where that row gives 3 times the scale. The last argument is
             // 0.2 here with at_once false, and 0.0 there with at_once true, so look at that flag
             // again when changing it.
             SpawnSparkBallBurst(r.position, true, r.scale, kSparkBallNoAngle, kSparkBallNoAngle, 3.0f, 0.0f, true, 4,
                                 0.2);
         },
         kSparkTextures, kSparkSounds, false},
        {"SpawnSparkBallBurst", "SpawnSparkBallBurst", "CBillboard",
         [](const FxRequest& r) {
             // Two arguments follow the scale: at 1.5 they are 3 and 4.5. The 30, 1 and 1.4
             // between them do not.
             SpawnSparkBallBurst(r.position, true, 2.0f * r.scale, 30.0f, 1.0f, 1.4f, 3.0f * r.scale, true, 3, 0.0);
         },
         kSparkTextures, kSparkSounds, true},
        {"SpawnSparkBallSmoke/minus-90", "SpawnSparkBallSmoke", "CBillboard",
         [](const FxRequest& r) { SpawnSparkBallSmoke(r.position, false, r.scale, -90.0f, 1.0f, 1.0f, 0.0f, false, false); },
         kSparkTextures, kSparkSounds, true},
        {"SpawnSparkBallSmoke/minus-90-mirrored", "SpawnSparkBallSmoke", "CBillboard",
         [](const FxRequest& r) { SpawnSparkBallSmoke(r.position, false, r.scale, -90.0f, -1.0f, 1.0f, 0.0f, false, false); },
         kSparkTextures, kSparkSounds, true},
        {"SpawnSparkBallSmokeLarge", "SpawnSparkBallSmokeLarge", "CBillboard",
         [](const FxRequest& r) { SpawnSparkBallSmokeLarge(r.position, 2.0f * r.scale, 45.0f, 1.0f); }, kSparkTextures,
         kSparkSounds, true},
        {"SpawnSparkBallIce", "SpawnSparkBallIce", "CBillboard",
         [](const FxRequest& r) { SpawnSparkBallIce(r.position, true, 2.0f * r.scale, 60.0f, 1.0f, 3.0f, 1.0f, true); },
         kSparkTextures, kSparkSounds, true},
        {"SpawnSparkBallBlast", "SpawnSparkBallBlast", "CBillboard",
         [](const FxRequest& r) { SpawnSparkBallBlast(r.position, 2.0f * r.scale); },
         {L"spark_ball", L"effect06", L"hit1", L"hit2", L"circle_11", L"circle_04", L"circle_30", L"thunder_04",
          L"ball_03", L"shine_00"},
         {L"ef909", L"ef060", L"ef061", L"ef933", L"ef063", L"ef064", L"ef082", L"ef703", L"ef704", L"sb005", L"sb002",
          L"sb006"},
         true},
        {"CDrain", "SpawnDrainBlue", "efEffect::CDrain", drain_from_left, kDrainTextures, kDrainSounds, false},
        {"CDrain/own-start", "efEffect::CDrain", "efEffect::CDrain",
         [](const FxRequest& r) { new efEffect::CDrain(r.position, r.position, r.scale, 1.0, efEffect::kDrainGreen); },
         kDrainTextures, {}, false},
        {"SpawnRisingMotes", "SpawnRisingMotes", "CBillboard",
         [](const FxRequest& r) { SpawnRisingMotes(r.position, 0xC8C83232u, 3.0f * r.scale, 5); }, {L"ball_02"},
         {L"ef077b"}, true},
        {"CExplosion", "efEffect::CExplosion", "efEffect::CExplosion",
         [](const FxRequest& r) { new efEffect::CExplosion(r.position, true, 1.0f, 1, 4.0f * r.scale); },
         kExplosionTextures, kExplosionSounds, true},
        {"CExplosion/palette-4", "efEffect::CExplosion", "efEffect::CExplosion",
         [](const FxRequest& r) { new efEffect::CExplosion(r.position, false, 0.0f, 4, 4.0f * r.scale); },
         kExplosionTextures, {}, true},
        {"SpawnExplosionBlast", "SpawnExplosionBlast", "efEffect::CExplosion",
         [](const FxRequest& r) { SpawnExplosionBlast(r.position, 3.0f * r.scale); },
         {L"effect06", L"effect09", L"circle_18", L"circle_11", L"wind_00", L"smoke_00", L"ball_03"}, kExplosionSounds,
         true},
        {"SpawnFireBurstStreaks", "SpawnFireBurstStreaks", "efEffect::CExplode",
         [](const FxRequest& r) { SpawnFireBurstStreaks(r.position, 2.0f * r.scale); },
         {L"ball_02", L"ball_03", L"hit1", L"hit2", L"circle_11", L"explo_00"},
         {L"sb002", L"sb005", L"ef061", L"ef060"}, true},
    };
    // The local table may end with this function because its lists are copied. The build pointers
    // stay valid too, since functions and captureless lambdas do not depend on the stack frame.
    AppendFamilyRows(rows, table);
}

// The status effects: poison, revival, fortune, cures, blinding and the downers.
void AddStatusEffectRows(std::vector<FxEntry>& rows)
{
    // In the rows named id:, the builder and cls strings are labels that take no part in the call.
    // 64 and 67 carry the same labels, as do 66 and 68, so the id is what tells them apart.
    // CDowner adds 1 to the scale instead of multiplying it: scale 1 gives 2, and scale 0 still
    // gives 1.
    const FamilyRow table[] = {
        {"CBatPoison", "SpawnPoisonCloud", "efEffect::CBatPoison",
         [](const FxRequest& r) { SpawnPoisonCloud(r.position, 6.0f * r.scale); }, kPoisonTextures,
         {L"ef072", L"ef807z"}, false},
        {"SpawnPoisonBubbles", "SpawnPoisonBubbles", "efEffect::CSmoke",
         [](const FxRequest& r) { SpawnPoisonBubbles(r.position, 3.0f * r.scale); }, kPoisonTextures, kPoisonSounds,
         true},
        {"SpawnPoisonStrike", "SpawnPoisonStrike", "efEffect::CBatPoison",
         [](const FxRequest& r) { SpawnPoisonStrike(r.position, r.scale); },
         {L"smoke_00", L"bubble_00", L"smoke", L"ball_02", L"ball_03", L"hit1", L"hit2", L"shine_00"},
         {L"sb020", L"sb023", L"ef072", L"ef807z", L"ef098"}, true},
        {"id:321", "efEffect::CRevival", "efEffect::CRevival", spawn_id<321>, kCrossTextures,
         {L"ef107", L"ef108", L"ef112"}, true},
        {"CRevival", "efEffect::CRevival", "efEffect::CRevival",
         [](const FxRequest& r) { new efEffect::CRevival(2.0f * r.scale, r.position, 3, 2.0f * r.scale, true); },
         kCrossTextures, {L"ef107", L"ef108", L"ef112"}, true},
        {"CFortune", "SpawnFortuneTrio", "efEffect::CFortune",
         [](const FxRequest& r) { SpawnFortuneTrio(r.position, 2.0f * r.scale); }, kCrossTextures, {L"ef107"}, false},
        {"SpawnCrossSparkBurst", "SpawnCrossSparkBurst", "CBBAfter",
         [](const FxRequest& r) { SpawnCrossSparkBurst(r.position, 3.0f * r.scale); }, kCrossTextures,
         {L"ef906", L"se070"}, true},
        {"CCureBadStatus/untinted", "efEffect::CCureBadStatus", "efEffect::CCureBadStatus",
         [](const FxRequest& r) { new efEffect::CCureBadStatus(2.0f * r.scale, r.position, 0x78000000u, 1.0f); },
         {L"cross_00", L"ball_03"}, {L"ef109"}, false},
        {"SpawnCureShower", "SpawnCureShower", "efEffect::CCureBadStatus",
         [](const FxRequest& r) { SpawnCureShower(r.position, 3.0f * r.scale); }, {L"cross_00", L"ball_03", L"ball_02"},
         {L"ef109"}, true},
        {"CBatFailItem", "efEffect::CBatFailItem", "efEffect::CBatFailItem",
         [](const FxRequest& r) {
             // Both colours share the low bytes B4B4B4 and differ in the top byte, 0xA0 against
             // 0x78, or 160 against 120. Only the second argument follows the scale.
             new efEffect::CBatFailItem(r.position, r.scale, 0.8f, 0xA0B4B4B4u, 0x78B4B4B4u);
         },
         {L"smoke_00"}, {L"ef072", L"ef103", L"ef098"}, false},
        {"CBatBlind", "efEffect::CBatBlind", "efEffect::CBatBlind",
         [](const FxRequest& r) { new efEffect::CBatBlind(r.position, 2.0f * r.scale, 0xA0C86432u); },
         {L"smoke", L"smoke_00"}, {}, true},
        {"CDowner", "efEffect::CDowner", "efEffect::CDowner",
         [](const FxRequest& r) { new efEffect::CDowner(3.0f, r.scale + 1.0f, r.position, 0xC8969632u); }, {L"ball_02"},
         {L"ef064", L"ef098"}, false},
        {"SpawnCrossSpiralDowner", "SpawnCrossSpiralDowner", "efEffect::CDowner",
         [](const FxRequest& r) { SpawnCrossSpiralDowner(r.position, 2.0f * r.scale); }, {L"ball_02", L"cross_01"},
         {L"ef064", L"ef098"}, true},
        {"id:63", "SpawnReppaStrike", "CPrimitive", spawn_id<63>, kKnifeBurstTextures, kKnifeBurstSounds, true,
         scale_zero()},
        {"id:64", "SpawnWindBlades", "CPrimitive", spawn_id<64>, kKnifeBurstTextures, kKnifeBurstSounds, true,
         scale_zero()},
        {"id:65", "SpawnReppaImpact", "CBillboard", spawn_id<65>, kKnifeBurstTextures, kKnifeBurstSounds, true,
         scale_zero()},
        {"id:66", "efEffect::CReppa", "efEffect::CReppa", spawn_id<66>, kKnifeBurstTextures, kKnifeBurstSounds, true,
         scale_zero()},
        {"id:67", "SpawnWindBlades", "CPrimitive", spawn_id<67>, kKnifeBurstTextures, kKnifeBurstSounds, true,
         scale_zero()},
        {"id:68", "efEffect::CReppa", "efEffect::CReppa", spawn_id<68>, kKnifeBurstTextures, kKnifeBurstSounds, false,
         scale_zero()},
    };
    AppendFamilyRows(rows, table);
}

// The fireball shots, fatal hits, fire storms, projectiles and sword skills.
void AddShotAndStrikeRows(std::vector<FxEntry>& rows)
{
    // A row that sets its reach writes the request first, as {} or far_away(), because the fields
    // are positional. CSwordSkill04 and CHoumeizan ask for 100, twice the default. CFireStorm/blue
    // differs from CFireStorm by its flag and by a factor of 0.02 against 0.5, so at the same
    // scale that argument is 25 times smaller.
    const FamilyRow table[] = {
        {"CFireballShot", "SpawnFireballShot", "efEffect::CFireballShot",
         [](const FxRequest& r) {
             float from[3], to[3];
             across(r, from, to);
             SpawnFireballShot(from, to, r.scale, 1, 0.6);
         },
         kFireTextures, kFireSounds, true},
        {"CFireballShot/zero-duration", "efEffect::CFireballShot", "efEffect::CFireballShot",
         [](const FxRequest& r) {
             float from[3], to[3];
             across(r, from, to);
             // Here the time comes before the scale: 0.0, then r.scale. SpawnFireballShot above
             // takes r.scale right after the two points, so arguments cannot be copied from one
             // call to the other.
             new efEffect::CFireballShot(from, to, 0xC8C85032u, 0.0, r.scale);
         },
         kFireTextures, kFireSounds, false},
        {"CFireballShot/long-step", "efEffect::CFireballShot", "efEffect::CFireballShot",
         [](const FxRequest& r) {
             float from[3], to[3];
             across(r, from, to);
             // With a time of 1.0 and a row scale of 1, swapping the last two arguments would make
             // no visible difference, so check their order in the code rather than on screen.
             new efEffect::CFireballShot(from, to, 0x966464C8u, 1.0, r.scale);
         },
         kFireTextures, kFireSounds, true},
        {"CFatalHit", "SpawnFatalHit", "efEffect::CFatalHit",
         [](const FxRequest& r) { SpawnFatalHit(r.position, 0xC8C83232u, 2.0f * r.scale, 0xC8C83232u); },
         {L"ball_03", L"circle_11", L"hit1", L"hit2"}, {L"sb021", L"sb023"}, true},
        {"CFireStorm", "efEffect::CFireStorm", "efEffect::CFireStorm",
         [](const FxRequest& r) { new efEffect::CFireStorm(r.position, false, 0.5f * r.scale); }, kStormTextures,
         kStormSounds, false},
        {"CFireStorm/blue", "efEffect::CFireStorm", "efEffect::CFireStorm",
         [](const FxRequest& r) { new efEffect::CFireStorm(r.position, true, 0.02f * r.scale); }, kStormTextures,
         kStormSounds, false},
        {"CProjectile/kunai", "efEffect::CProjectile", "efEffect::CProjectile",
         [](const FxRequest& r) { thrown<3>(r, 4.0f, 1.0); }, kThrowTextures, kThrowSounds, false, {}, 50.0f,
         {L"kunai"}},
        {"CProjectile/straight", "efEffect::CProjectile", "efEffect::CProjectile",
         [](const FxRequest& r) { thrown<0>(r, 0.0f, 1.0); }, kThrowTextures, kThrowSounds, false, {}, 50.0f,
         {L"arrow01"}},
        {"CProjectile/zero-time", "efEffect::CProjectile", "efEffect::CProjectile",
         [](const FxRequest& r) { thrown<5>(r, 3.0f, 0.0); }, kThrowTextures, kThrowSounds, false, {}, 50.0f,
         {L"rock01"}},
        {"CProjectile/shuriken", "efEffect::CProjectile", "efEffect::CProjectile",
         [](const FxRequest& r) { thrown<4>(r, 2.0f, 0.5); }, kThrowTextures, kThrowSounds, false, {}, 50.0f,
         {L"syuriken"}},
        {"CProjectile/glow", "SpawnGlowArrow", "efEffect::CProjectile",
         [](const FxRequest& r) {
             float from[3], to[3];
             across(r, from, to);
             // No apex is worked out on this path: SpawnGlowArrow gets just the two ends, the
             // scale and 1.0. Unlike the thrown<0> row, which also lists arrow01, this one has
             // at_once true.
             SpawnGlowArrow(from, to, r.scale, 1.0);
         },
         kThrowTextures, kThrowSounds, true, {}, 50.0f, {L"arrow01"}},
        {"CSwordSkill04", "SpawnSwordSkill04", "efEffect::CSwordSkill04",
         [](const FxRequest& r) { SpawnSwordSkill04(r.position, 3.0f * r.scale); },
         {L"beam_02", L"ball_02", L"circle_11", L"circle_04", L"effect09", L"smoke_00"},
         {L"ef909", L"ef077", L"ef933", L"ef931", L"ef803", L"ef063", L"ef064", L"ef072"}, true, {}, 100.0f},
        {"SpawnSwordSkill05", "SpawnSwordSkill05", "efEffect::CSwordSkill05",
         [](const FxRequest& r) { SpawnSwordSkill05(r.position, 3.0f * r.scale); },
         {L"circle_11", L"circle_04", L"effect06", L"effect09", L"smoke_00", L"hit2", L"ball_03"},
         {L"ef060", L"ef073", L"ef704", L"ef810", L"ef933", L"ef063", L"ef064", L"ef072"}, true},
        {"SpawnSwordSkill05Thunder", "SpawnSwordSkill05Thunder", "efEffect::CRotateAttack",
         [](const FxRequest& r) { SpawnSwordSkill05Thunder(r.position, 3.0f * r.scale); },
         {L"circle_11", L"circle_04", L"effect09", L"thunder_00", L"hit2", L"ball_03"},
         {L"ef060", L"ef073", L"ef704", L"ef810", L"ef933", L"ef153", L"ef930b"}, true},
        {"CHoumeizan", "SpawnHoumeizan", "efEffect::CHoumeizan", [](const FxRequest& r) { SpawnHoumeizan(r.position); },
         {L"beam_00", L"ball_02", L"circle_11", L"circle_04", L"circle_19", L"effect09", L"thunder_00"},
         {L"ef077", L"ef078b", L"ef153", L"ef933", L"ef931", L"ef930", L"ef803"}, true, far_away(), 100.0f},
        {"CGodPower", "efEffect::CGodPower", "efEffect::CGodPower",
         [](const FxRequest& r) {
             // A unit vector to the right, paired with a third argument of 2. The no-beats row
             // passes 0 there with a direction straight up, and lists neither sounds nor
             // spark_ball.
             const float along[3] = {1.0f, 0.0f, 0.0f};
             new efEffect::CGodPower(r.position, along, 2, r.scale);
         },
         {L"effect06", L"ball_02", L"spark_ball"}, {L"ef109", L"ef70z", L"ef044", L"ef048", L"ef082", L"ef703",
                                                    L"ef931", L"ef933"}, true},
        {"CGodPower/no-beats", "efEffect::CGodPower", "efEffect::CGodPower",
         [](const FxRequest& r) {
             // Local to the lambda, like along above: the pointer is good only until the build
             // returns, so the effect must not keep it.
             const float up[3] = {0.0f, 1.0f, 0.0f};
             new efEffect::CGodPower(r.position, up, 0, r.scale);
         },
         {L"effect06", L"ball_02"}, {}, false},
        {"SpawnSlashSmokeSpiral", "SpawnSlashSmokeSpiral", "CBillboard",
         [](const FxRequest& r) { SpawnSlashSmokeSpiral(r.position, 2.0f * r.scale, 2.0f); },
         {L"smoke_00", L"ball_02", L"ball_03", L"hit1", L"hit2"}, {L"sb020", L"sb023", L"ef063", L"ef064"}, true},
        {"SpawnKnifeSkill04", "SpawnKnifeSkill04", "efEffect::CKnifeSkill04",
         [](const FxRequest& r) { SpawnKnifeSkill04(r.position, 2.0f * r.scale, 0.5f); }, kKnifeBurstTextures,
         kKnifeBurstSounds, true},
        {"CProjectile/pot", "efEffect::CProjectile", "efEffect::CProjectile",
         [](const FxRequest& r) { thrown<7>(r, 4.0f, 0.5); }, kThrowTextures, kThrowSounds, true},
    };
    // The array's length is deduced here, so rows can be added or removed above without a count to
    // update.
    AppendFamilyRows(rows, table);
}

} // namespace

// Appends three tables to rows and builds no effect itself. Each entry holds a function, to be run
// later with a request, that spawns by id, calls a named spawner or constructs the class directly.
// Entries already in rows stay, and a second call would duplicate the set, as nothing compares
// names. References into rows may be left dangling when it grows.
void AddStatusStrikeRows(std::vector<FxEntry>& rows)
{
    AddSparkBallAndBlastRows(rows);
    AddStatusEffectRows(rows);
    AddShotAndStrikeRows(rows);
}

} // namespace fxview
