// Catalogue rows of the ice, lightning, railgun and fire storm classes.
#include "tools/fxview/catalogue_rows.h"

#include "effect_engine/spawn_request.h"
#include "effect_spawn/spawn_builders.h"
#include "effect_spawn/spawn_effect.h"
#include "effect/visual/black_hole.h"
#include "effect/visual/crystal.h"
#include "effect/visual/fire_storm.h"
#include "effect/visual/ice.h"
#include "effect/visual/lightning_volt.h"
#include "effect/visual/railgun.h"
#include "effect/visual/thunder_beam.h"
#include "effect/visual/upper_hit.h"

namespace fxview {

namespace {

using T = std::vector<std::wstring>;

// Builds the request of the two CIceNeedle rows, which differ only in the steps they pass, 4 and
// 1. It is returned by value, so the caller can use it directly inside the spawn call.
EffectSpawnRequest needle_request(const FxRequest& r, float steps)
{
    // The conversion comes first because it fills the request as a whole; the two assignments
    // after it then replace single fields.
    EffectSpawnRequest q = RowRequest(r);
    // Overwrites any param1 that came in with the row's request, so the step count is set by the
    // spawn code and not by the request column.
    q.param1 = steps;
    // Only the first component is set. The other two stay as RowRequest left them, so a change of
    // its defaults would turn these rows too.
    q.rotation[0] = 1.0f;
    return q;
}

// Fills the same fields as needle_request and differs only in what param1 stands for, seconds here
// and steps there. The two are kept apart so that each call reads correctly, and a change to one
// need not touch the other.
EffectSpawnRequest railgun_request(const FxRequest& r, float seconds)
{
    // Position and scale still come from the row, so the distance that the far request sets
    // reaches SpawnRailgun through this conversion.
    EffectSpawnRequest q = RowRequest(r);
    // The plain row passes 1.0 and the short burst 0.1, a tenth of it, with everything else equal.
    q.param1 = seconds;
    q.rotation[0] = 1.0f;
    return q;
}

// Shared by the two CIceNeedle rows and the SpawnIceSpecial row.
const T kNeedleTextures = {L"ice_00", L"ice_01", L"cross_00", L"wind_00", L"ball_02"};
// Used together with kCrystalSounds by seven rows: the two glaciations, CIce, and the crystal,
// cluster, fall and sprout spawners. The pair should be changed with all seven in mind.
const T kCrystalTextures = {L"ice_00", L"cross_00", L"cross_01", L"circle_01", L"wind_00", L"ball_02"};
// Never used without kCrystalTextures, so the seven rows of that list are also the seven of this
// one.
const T kCrystalSounds = {L"ef376", L"ef051", L"ef095", L"ef806", L"ef803"};
// Used by CThunder, both CThunderVolt rows and SpawnThunderBallAt. The CLightningVolt rows list
// thunder_04 alone and are not affected by a change here.
const T kThunderTextures = {L"thunder_00", L"thunder_04", L"ball_02", L"circle_11"};
// Both railgun rows take this list and the sounds below, so the short burst is described exactly
// like the full one.
const T kRailTextures = {L"beam_00", L"beam_02", L"circle_02", L"effect09", L"thunder_00", L"thunder_04",
                         L"shine_00", L"ball_03"};
const T kRailSounds = {L"ef925b", L"ef077c", L"ef048", L"ef082", L"ef153", L"ef810", L"ef931"};
// One list covers eight rows, among them the upper hits and the thunder slashes. Their sounds
// differ, so those are written out in each row and not shared.
const T kUpperTextures = {L"circle_11", L"ball_02", L"smoke", L"spark_ball", L"effect06", L"explo_00",
                          L"thunder_04", L"shine_00", L"ball_03"};
// Shared by CSpecialFire and the two SpawnFireImpact rows. Of these only CSpecialFire lists sounds
// as well.
const T kStormTextures = {L"smoke", L"ball_05", L"ball_02", L"circle_02", L"circle_10", L"stone_01", L"explo_16"};

// Rows that stand off the default request: a small one, and ones far off, up in the sky and in a
// storm's reach.
const FxRequest small = [] {
    // Only the scale leaves its default, which shrinks each size that a row derives from it.
    // CBlizzard, for example, gets 8 * 0.3 = 2.4 and 12 * 0.3 = 3.6, while its 3.0 is a plain
    // constant and stays.
    FxRequest r;
    r.scale = 0.3f;
    return r;
}();
// Used by both railgun rows, which also end in 160 where most others end in 50. The names far and
// small are macros in some Windows headers, so they work as variable names only while no such
// macro is active in this file.
const FxRequest far = [] {
    FxRequest r;
    // Changes the third coordinate and leaves the scale alone, so the railgun is moved away
    // without being made larger or smaller.
    r.position[2] = 150.0f;
    return r;
}();
const FxRequest sky = [] {
    FxRequest r;
    // Taken by the two CThunderVolt rows. It moves the same coordinate as far does, but to 60, and
    // those rows keep 50 as their last value.
    r.position[2] = 60.0f;
    return r;
}();
const FxRequest storm = [] {
    FxRequest r;
    // Taken by the CSpecialFire row alone, which pairs this 40 with the larger last value of 160
    // that the railguns use.
    r.position[2] = 40.0f;
    return r;
}();

// The upper hits, thrusts, stone bursts and thunder slashes.
void AddUpperHitRows(std::vector<FxEntry>& rows)
{
    // The falling-left row of CUpperHitEx turns three arguments at once: 1 becomes -1, true
    // becomes false and false becomes true. Comparing it with the plain row therefore shows their
    // joint effect, not that of a single switch. Some rows call a constructor with new, and others
    // fill a spawn request; for the latter, what is not set explicitly comes from RowRequest.
    const FamilyRow table[] = {
        {"CTwinkleBom", "CTwinkleBom", "efEffect::CTwinkleBom",
         [](const FxRequest& r) { new efEffect::CTwinkleBom(r.position, r.scale, 0x80C84146u, 1.1f * r.scale, 0.4); },
         {L"explo_00", L"ball_02"}, {}, true, {}, 50.0f},
        {"CUpperHitEx", "CUpperHitEx", "efEffect::CUpperHitEx",
         [](const FxRequest& r) { new efEffect::CUpperHitEx(r.position, 1.0f, 2.0f * r.scale, true, false); },
         kUpperTextures, {L"ef073", L"ef060", L"ef061", L"ef064", L"ef933"}, true, {}, 50.0f},
        {"CUpperHitEx/falling-left", "CUpperHitEx", "efEffect::CUpperHitEx",
         [](const FxRequest& r) { new efEffect::CUpperHitEx(r.position, -1.0f, 2.0f * r.scale, false, true); },
         kUpperTextures, {L"ef073", L"ef060", L"ef061", L"ef064", L"ef933"}, true, {}, 50.0f},
        {"CUpperHitEx2", "CUpperHitEx2", "efEffect::CUpperHitEx2",
         [](const FxRequest& r) { new efEffect::CUpperHitEx2(r.position, r.scale, false); }, kUpperTextures,
         {L"ef073", L"ef060", L"ef061", L"ef803", L"ef064", L"ef077"}, true, {}, 50.0f},
        {"CHitThrust2", "CHitThrust2", "efEffect::CHitThrust2",
         [](const FxRequest& r) {
             // A unit vector along x, independent of the request. The scale is passed on its own
             // as the last argument, so the direction should keep a length of 1 here and not be
             // used to set a size.
             const float along[3] = {1.0f, 0.0f, 0.0f};
             new efEffect::CHitThrust2(r.position, along, false, r.scale);
         },
         {L"ball_02", L"explo_00", L"circle_11", L"effect06", L"effect09", L"effect01"}, {L"ef704", L"ef933"}, false, {},
         50.0f},
        {"SpawnUpperHitBurst", "SpawnUpperHitBurst", "CEffectModel",
         [](const FxRequest& r) { SpawnUpperHitBurst(RowRequest(r)); }, kUpperTextures, {L"ef061", L"ef933"}, true, {},
         50.0f},
        {"SpawnUpperHitStreaks", "SpawnUpperHitStreaks", "CEffectModel",
         [](const FxRequest& r) { SpawnUpperHitStreaks(RowRequest(r)); }, kUpperTextures, {L"ef061", L"ef933"}, true,
         {}, 50.0f},
        {"SpawnThunderUpperHit", "SpawnThunderUpperHit", "CLightningRun",
         [](const FxRequest& r) {
             // Only param1 is changed for this spawner. The rotation stays as converted from the
             // row, unlike in the smoke row and the first thunder slash below.
             EffectSpawnRequest q = RowRequest(r);
             // A constant that the scale does not touch, so a smaller request still passes 8.
             q.param1 = 8.0f;
             SpawnThunderUpperHit(q);
         },
         kUpperTextures, {L"ef153", L"ef931", L"ef061", L"ef933"}, true, {}, 50.0f},
        {"SpawnStoneBurst", "SpawnStoneBurst", "CBillboard", [](const FxRequest& r) { SpawnStoneBurst(RowRequest(r)); },
         {L"stone_01", L"smoke"}, {L"ef060", L"ef061", L"ef803"}, false, {}, 50.0f},
        {"SpawnSmokeRowStreaks", "SpawnSmokeRowStreaks", "CBillboard",
         [](const FxRequest& r) {
             EffectSpawnRequest q = RowRequest(r);
             // Set together with the heading below. Both are literals, so position and scale are
             // what the row's request still controls.
             q.param1 = 6.0f;
             q.rotation[0] = 1.0f;
             SpawnSmokeRowStreaks(q);
         },
         {L"smoke", L"spark_ball"}, {L"ef061", L"ef933"}, false, {}, 50.0f},
        {"SpawnThunderSlash", "SpawnThunderSlash", "efEffect::CLightningVolt",
         [](const FxRequest& r) {
             // The two slash rows differ in two fields, not one: this row passes 9 and a quarter
             // turn, the short one passes 2 and leaves the rotation alone.
             EffectSpawnRequest q = RowRequest(r);
             q.param1 = 9.0f;
             // Half of pi, whereas other rows put 1.0 into the same field. What the number means
             // depends on the spawner that reads it, so a value should not be carried over from
             // one row to another without checking.
             q.rotation[0] = 1.5707964f;
             SpawnThunderSlash(q);
         },
         kUpperTextures, {L"ef061", L"ef933", L"ef153", L"ef931"}, true, {}, 50.0f},
        {"SpawnThunderSlash/short", "SpawnThunderSlash", "efEffect::CLightningVolt",
         [](const FxRequest& r) {
             // Leaving out the rotation is what makes this row use the converted one, so adding
             // the quarter turn here would reduce the difference from the first slash to param1
             // alone.
             EffectSpawnRequest q = RowRequest(r);
             q.param1 = 2.0f;
             SpawnThunderSlash(q);
         },
         kUpperTextures, {L"ef061", L"ef933", L"ef153", L"ef931"}, true, {}, 50.0f},
    };
    // Each spawn request above is a local of its row's spawn code and is built afresh whenever
    // that code runs; this call only hands over the rows and spawns nothing.
    AppendFamilyRows(rows, table);
}

// The ice needles, blizzards, energy spheres, thunder, railguns and arrow sparks.
void AddIceAndThunderRows(std::vector<FxEntry>& rows)
{
    // Variants again change as little as possible: the other-type sphere passes 9 in place of 2,
    // the no-charge volt passes 0 and 0.0 in place of 1 and 0.5, and the two CLightningVolt rows
    // differ only in an angle of 0 or half pi. The blizzard rows take the small request because
    // their sizes are large multiples of the scale. SpawnBlizzardQuiet lists no sounds and leaves
    // circle_11 out, so its lists must not be merged with those of its neighbours.
    const FamilyRow table[] = {
        {"CIceNeedle", "SpawnIceNeedle", "efEffect::CIceNeedle",
         [](const FxRequest& r) { TakeEffect(SpawnIceNeedle(needle_request(r, 4.0f))); }, kNeedleTextures,
         {L"ef051", L"ef095"}, true, {}, 50.0f},
        {"CIceNeedle/one-step", "SpawnIceNeedle", "efEffect::CIceNeedle",
         [](const FxRequest& r) { TakeEffect(SpawnIceNeedle(needle_request(r, 1.0f))); }, kNeedleTextures,
         {L"ef051", L"ef095"}, true, {}, 50.0f},
        {"SpawnIceSpecial", "SpawnIceSpecial", "efEffect::CIceSpecial",
         [](const FxRequest& r) { TakeEffect(SpawnIceSpecial(RowRequest(r))); }, kNeedleTextures, {L"ef051", L"ef095"}, true,
         small, 50.0f},
        {"CBlizzard", "CBlizzard", "efEffect::CBlizzard",
         [](const FxRequest& r) {
             TakeEffect(new efEffect::CBlizzard(r.position, false, false, 3.0, 0.0, 8.0f * r.scale, 12.0f * r.scale));
         },
         {L"circle_11", L"spark_ball", L"ball_02"}, {}, true, small, 50.0f},
        {"SpawnBlizzard", "SpawnBlizzard", "efEffect::CBlizzard",
         [](const FxRequest& r) { SpawnBlizzard(r.position, r.scale); }, {L"circle_11", L"spark_ball", L"ball_02"},
         {L"ef077b", L"ef117c", L"ef121"}, true, small, 50.0f},
        {"SpawnBlizzardPair", "SpawnBlizzardPair", "efEffect::CBlizzard",
         [](const FxRequest& r) { SpawnBlizzardPair(r.position, r.scale); }, {L"circle_11", L"spark_ball", L"ball_02"},
         {L"ef077b", L"ef117c", L"ef121", L"ef075"}, true, small, 50.0f},
        {"SpawnBlizzardQuiet", "SpawnBlizzardQuiet", "efEffect::CBlizzard",
         [](const FxRequest& r) { SpawnBlizzardQuiet(r.position, r.scale); }, {L"spark_ball", L"ball_02"}, {}, false,
         small, 50.0f},
        {"SpawnFrostVortex", "SpawnFrostVortex", "CEffectModel",
         [](const FxRequest& r) { SpawnFrostVortex(r.position, r.scale); }, {L"effect06", L"smoke", L"cross_01"},
         {L"ef048", L"ef075", L"ef098", L"ef112", L"ef077"}, true, {}, 50.0f},
        {"CBlackHole", "CBlackHole", "efEffect::CBlackHole",
         [](const FxRequest& r) { new efEffect::CBlackHole(r.position, 0.0, 4.0f * r.scale, 2.0); },
         {L"circle_19", L"circle_02", L"thunder_00", L"thunder_04", L"ball_02"}, {}, false, {}, 50.0f},
        {"SpawnEnergySphere", "SpawnEnergySphere", "CBillboard",
         [](const FxRequest& r) { SpawnEnergySphere(r.position, 2, 3.0f * r.scale); }, {L"ball_02", L"circle_11"},
         {L"ef048", L"ef075b", L"ef228", L"ef109b"}, true, {}, 50.0f},
        {"SpawnEnergySphere/other-type", "SpawnEnergySphere", "CBillboard",
         [](const FxRequest& r) { SpawnEnergySphere(r.position, 9, 3.0f * r.scale); }, {L"ball_02", L"circle_11"},
         {L"ef048", L"ef075b", L"ef228", L"ef109b"}, true, {}, 50.0f},
        {"SpawnEnergyRing", "SpawnEnergyRing", "CBillboard",
         [](const FxRequest& r) { SpawnEnergyRing(r.position, 7, 3.0f * r.scale); }, {L"ball_02", L"circle_11"}, {},
         true, {}, 50.0f},
        {"CThunder", "CThunder", "efEffect::CThunder",
         [](const FxRequest& r) { new efEffect::CThunder(r.position, 20.0f * r.scale, r.scale, r.scale); },
         kThunderTextures, {}, false, {}, 50.0f},
        {"CThunderVolt", "CThunderVolt", "efEffect::CThunderVolt",
         [](const FxRequest& r) { new efEffect::CThunderVolt(r.position, 1, 0.5, 0.0, r.scale); }, kThunderTextures,
         {L"ef153", L"ef931"}, true, sky, 50.0f},
        {"CThunderVolt/no-charge", "CThunderVolt", "efEffect::CThunderVolt",
         [](const FxRequest& r) { new efEffect::CThunderVolt(r.position, 0, 0.0, 0.0, r.scale); }, kThunderTextures,
         {L"ef153", L"ef931"}, true, sky, 50.0f},
        {"CLightningVolt/angle-0", "efEffect::CLightningVolt", "efEffect::CLightningVolt",
         [](const FxRequest& r) { new efEffect::CLightningVolt(r.position, r.scale, 1, 0.0, 0.0f, 20.0f); },
         {L"thunder_04"}, {L"ef153", L"ef931"}, true, {}, 50.0f},
        {"CLightningVolt/angle-half-pi", "efEffect::CLightningVolt", "efEffect::CLightningVolt",
         [](const FxRequest& r) { new efEffect::CLightningVolt(r.position, r.scale, 1, 0.0, 1.5707964f, 20.0f); },
         {L"thunder_04"}, {L"ef153", L"ef931"}, true, {}, 50.0f},
        {"SpawnThunderRing", "SpawnThunderRing", "CBillboard",
         [](const FxRequest& r) { SpawnThunderRing(r.position, 0.7, 4.0f * r.scale, 0x646464C8u); }, {L"circle_11"}, {},
         true, {}, 50.0f},
        {"SpawnThunderBallAt", "SpawnThunderBallAt", "CThunderBall",
         [](const FxRequest& r) { SpawnThunderBallAt(r.position, r.scale); }, kThunderTextures, {L"ef153"}, false, {},
         50.0f},
        {"SpawnThunderRun", "SpawnThunderRun", "efEffect::CLightningVolt",
         [](const FxRequest& r) { TakeEffect(SpawnThunderRun(RowRequest(r), 0)); },
         {L"thunder_04", L"shine_00", L"ball_03"}, {L"ef153", L"ef931"}, true, {}, 50.0f},
        {"CRailgun", "SpawnRailgun", "efEffect::CRailgun",
         [](const FxRequest& r) { SpawnRailgun(railgun_request(r, 1.0f)); }, kRailTextures, kRailSounds, true, far,
         160.0f},
        {"CRailgun/short-burst", "SpawnRailgun", "efEffect::CRailgun",
         [](const FxRequest& r) { SpawnRailgun(railgun_request(r, 0.1f)); }, kRailTextures, kRailSounds, true, far,
         160.0f},
        {"SpawnArrowSpark", "SpawnArrowSpark", "CPrimitive",
         [](const FxRequest& r) {
             // The direction is a local array that lives until the spawn code returns. It has
             // length 1 and ignores the scale.
             const float d[3] = {1.0f, 0.0f, 0.0f};
             // The scale is passed twice at the end, so both arguments grow together; the ring row
             // below fixes the first of them at 0.8.
             SpawnArrowSpark(r.position, d, 0.4f, 0.6f, 1.0f, r.scale, r.scale);
         },
         {L"effect06"}, {}, true, {}, 50.0f},
        {"SpawnArrowRing", "SpawnArrowRing", "CEffectModel",
         [](const FxRequest& r) {
             const float d[3] = {1.0f, 0.0f, 0.0f};
             // Of the last two arguments only the final one follows the request. At a scale of 0.3
             // this call passes 0.8 and 0.3, where the spark row would pass 0.3 twice.
             SpawnArrowRing(r.position, d, 0.4f, 0.6f, 1.0f, 0.8f, r.scale);
         },
         {L"effect09"}, {}, true, {}, 50.0f},
        {"CThunderBeam", "CThunderBeam", "efEffect::CThunderBeam",
         [](const FxRequest& r) { new efEffect::CThunderBeam(r.position, 0.4f, 10.0f * r.scale, 0.0f, 0, 0, 1.2); },
         {L"beam_02", L"shine_00", L"ball_02", L"thunder_04"}, {}, false, {}, 50.0f},
        {"CThunderBomb", "CThunderBomb", "efEffect::CThunderBomb",
         [](const FxRequest& r) { new efEffect::CThunderBomb(r.scale, r.position); },
         {L"effect06", L"thunder_04", L"ball_02"}, {}, true, {}, 50.0f},
        {"CPlanetThunderSpark", "CPlanetThunderSpark", "efEffect::CPlanetThunderSpark",
         [](const FxRequest& r) { new efEffect::CPlanetThunderSpark(0.0, r.position, 1); },
         {L"beam_02", L"shine_00", L"ball_02", L"thunder_04", L"effect06", L"explo_00"},
         {L"ef075", L"ef077b", L"ef940", L"ef146b", L"ef153", L"ef931", L"ef803"}, false, {}, 50.0f},
    };
    // The rows leave here in table order. CPlanetThunderSpark comes last, and the next helper
    // begins with the same class spawned by id.
    AppendFamilyRows(rows, table);
}

// The planet spark by id, glaciation, ice crystals, stones, special fires and debris.
void AddGlaciationAndFireRows(std::vector<FxEntry>& rows)
{
    // The first row repeats the textures and sounds of the CPlanetThunderSpark row written out by
    // hand, so a change to one of these lists has to be made in both places. It needs TakeEffect
    // although the direct row does not, because here the effect comes back with nobody holding it.
    // As it is placed over the camera's target, the position in the row's request does not decide
    // where it appears.
    const FamilyRow table[] = {
        // Id 109 builds the spark in place over the camera's target and hands it back unregistered.
        {"id:109", "SpawnEffectById", "efEffect::CPlanetThunderSpark",
         [](const FxRequest& r) { TakeEffect(SpawnEffectById(SpawnRequestOf(r, 109))); },
         {L"beam_02", L"shine_00", L"ball_02", L"thunder_04", L"effect06", L"explo_00"},
         {L"ef075", L"ef077b", L"ef940", L"ef146b", L"ef153", L"ef931", L"ef803"}, false, {}, 50.0f},
        {"CGlaciation", "SpawnGlaciation", "efEffect::CGlaciation",
         [](const FxRequest& r) { SpawnGlaciation(RowRequest(r)); }, kCrystalTextures, kCrystalSounds, false, small,
         50.0f},
        {"CGlaciation/small", "SpawnGlaciation", "efEffect::CGlaciation",
         [](const FxRequest& r) {
             // The position still comes from the row and only the scale is replaced below, which
             // is why this row can leave its request column empty while the plain one takes the
             // small request.
             EffectSpawnRequest q = RowRequest(r);
             // Replaces the scale of the row instead of multiplying it, so the result is 0.2 for
             // any request. That is below the 0.3 of the plain row, and the two stay distinct as
             // long as this value is the lower one.
             q.scale = 0.2f;
             SpawnGlaciation(q);
         },
         kCrystalTextures, kCrystalSounds, false, {}, 50.0f},
        {"CIce", "SpawnIce", "efEffect::CIce", [](const FxRequest& r) { SpawnIce(r.position, 1.5707964f, r.scale, 2.0f); },
         kCrystalTextures, kCrystalSounds, false, small, 50.0f},
        {"SpawnIceCrystal", "SpawnIceCrystal", "CEffectModel",
         [](const FxRequest& r) {
             // Unlike the direction in the arrow rows this vector has a length of 0.3, not 1, so
             // it should not be normalised to match them. It is also fixed: the small request
             // shrinks the last argument and not this one.
             const float d[3] = {0.3f, 0.0f, 0.0f};
             SpawnIceCrystal(r.position, d, r.scale);
         },
         kCrystalTextures, kCrystalSounds, true, small, 50.0f},
        {"SpawnIceCluster", "SpawnIceCluster", "CEffectModel",
         [](const FxRequest& r) { SpawnIceCluster(r.position, 9, 3.0f * r.scale, 1); }, kCrystalTextures,
         kCrystalSounds, true, {}, 50.0f},
        {"SpawnIceFall", "SpawnIceFall", "CEffectModel",
         [](const FxRequest& r) { SpawnIceFall(r.position, 3.0f * r.scale, 1); }, kCrystalTextures, kCrystalSounds,
         true, {}, 50.0f},
        {"SpawnIceSprout", "SpawnIceSprout", "CEffectModel",
         [](const FxRequest& r) { SpawnIceSprout(r.position, r.scale); }, kCrystalTextures, kCrystalSounds, true, {},
         50.0f},
        {"CCatasStone", "CCatasStone", "efEffect::CCatasStone",
         [](const FxRequest& r) {
             // The class takes a scale for each axis, so the single request value is copied three
             // times to keep the proportions. A scale of 0.5 gives (0.5, 0.5, 0.5).
             const float scale[3] = {r.scale, r.scale, r.scale};
             // The position is the fourth argument here, after the scale array, and both are plain
             // float arrays, so swapping them would still compile. The 5.0 and 3.0 don't follow
             // the request.
             new efEffect::CCatasStone(1.0, L"efftest", scale, r.position, 5.0f, 3.0f);
         },
         {}, {}, false, {}, 50.0f},
        {"CSpFire", "CSpFire", "efEffect::CSpFire",
         [](const FxRequest& r) { new efEffect::CSpFire(0.8, r.position, r.scale, -0.471238941f, 10.0f); }, {L"smoke"},
         {L"ef064", L"ef063"}, true, {}, 50.0f},
        {"CSpecialFire", "SpawnSpecialFire", "efEffect::CSpecialFire",
         [](const FxRequest& r) { SpawnSpecialFire(RowRequest(r)); }, kStormTextures,
         {L"ef147", L"ef148", L"ef064", L"ef063", L"ef803", L"ef061", L"ef077b"}, false, storm, 160.0f},
        {"SpawnFireImpact", "SpawnFireImpact", "CBillboard",
         [](const FxRequest& r) { SpawnFireImpact(r.position, false, true, 0.6, 2.0f * r.scale, 4.0f * r.scale); },
         kStormTextures, {}, true, {}, 50.0f},
        {"SpawnFireImpact/stones", "SpawnFireImpact", "CBillboard",
         [](const FxRequest& r) { SpawnFireImpact(r.position, true, true, 0.6, 2.0f * r.scale, 4.0f * r.scale); },
         kStormTextures, {}, true, {}, 50.0f},
        {"SpawnDebrisBurst", "SpawnDebrisBurst", "CBillboard",
         [](const FxRequest& r) {
             // The three sizes keep the ratio 1 to 3 to 0.3 at any scale: a scale of 0.5 gives
             // 0.5, 1.5 and 0.15. The 12 near the end is the one argument that the none row
             // changes.
             SpawnDebrisBurst(L"stone_01", r.position, r.scale, 3.0f * r.scale, 0.3f * r.scale, 0xFFC86432u, 2, 12, true,
                              0.0);
         },
         {L"stone_01"}, {}, true, {}, 50.0f},
        {"SpawnDebrisBurst/none", "SpawnDebrisBurst", "CBillboard",
         [](const FxRequest& r) {
             // The same call with 0 in place of 12, to cover the empty burst. The flag in this row
             // is false where the plain row has true, so the two must be edited separately even
             // though the texture list is equal.
             SpawnDebrisBurst(L"stone_01", r.position, r.scale, 3.0f * r.scale, 0.3f * r.scale, 0xFFC86432u, 2, 0, true,
                              0.0);
         },
         {L"stone_01"}, {}, false, {}, 50.0f},
    };
    // A new row belongs above this call, inside the table. The last column is written in each row
    // here, 50 except for the 160 of CSpecialFire, so a copied row brings the value of its source
    // along.
    AppendFamilyRows(rows, table);
}

} // namespace

// The counterpart of AddStatusWindFireRows for the second half of the effects. Both take the
// vector by reference, so a caller can pass the same one to each.
void AddIceThunderStormRows(std::vector<FxEntry>& rows)
{
    // The constants that the helpers read are set up when the program starts, so this must not be
    // called from the initialiser of a global in another source file, where they may not exist
    // yet.
    AddUpperHitRows(rows);
    AddIceAndThunderRows(rows);
    AddGlaciationAndFireRows(rows);
}

} // namespace fxview
