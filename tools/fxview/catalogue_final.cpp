// Catalogue rows of the last recipes of the second visual family: eruptions and crush-rock
// fields, the crush grid, the wind twister, strike and bubble bursts, and the smoke disc, petal,
// leaf and slash recipes, with the edge cases the goldens trace.
#include "tools/fxview/catalogue_rows.h"

#include "effect_spawn/spawn_effect.h"

#include <limits>
#include "effect/visual2/capture.h"
#include "effect/visual2/crush_grid.h"
#include "effect/visual2/curse_rain.h"
#include "effect/visual2/elemental.h"
#include "effect/visual2/eruption.h"
#include "effect/visual2/great_slash.h"
#include "effect/visual2/iceberg.h"
#include "effect/visual2/impact_row.h"
#include "effect/visual2/impacts.h"
#include "effect/visual2/laser.h"
#include "effect/visual2/last_curse.h"
#include "effect/visual2/leaf_slash.h"
#include "effect/visual2/merrith.h"
#include "effect/visual2/quil_strike.h"
#include "effect/visual2/resonance.h"
#include "effect/visual2/shard_burst.h"
#include "effect/visual2/stone_storm.h"
#include "effect/visual2/strike_burst.h"
#include "effect/visual2/vortex_seal.h"
#include "effect/visual2/whirlwind.h"
#include "effect/visual2/wind_twister.h"
#include "effect/visual2/world_end.h"
#include "graphics/field/field_map.h"
#include "graphics/field/field_model.h"

namespace fxview {

namespace {

using T = std::vector<std::wstring>;

// These lists are globals built in order at program start and shared by the tables below, so the
// Add function of this file may be called only once start-up has finished. Changing a shared list
// changes every row that names it: this one serves the four rows for SpawnEruption and
// SpawnEruptionDiamond that are not spawned by id.
const T kEruptionTextures = {L"ball_05", L"circle_02", L"circle_04", L"ball_02"};
// Begins with the four eruption textures and adds three more for the rock effects. It is written
// out in full, so a texture added to the eruptions has to be added here too.
const T kRockTextures = {L"ball_05", L"circle_02", L"circle_04", L"ball_02", L"circle_18", L"effect09", L"smoke_00"};
const T kRockSounds = {L"ef060", L"ef061", L"ef073", L"ef810", L"ef803", L"ef806", L"ef077"};
// Goes in the models column, which follows the request and the number at the end of a row. To
// reach it, a row has to fill in the columns before it, which is why the rock rows write an empty
// {} for the request.
const T kRockModels = {L"crush_break"};
const T kBlowTextures = {L"circle_11", L"circle_04", L"ball_03", L"effect06", L"effect01", L"wind_00", L"smoke_00",
                         L"spark_ball"};
const T kBlowSounds = {L"ef909", L"ef933", L"ef044", L"ef703", L"ef061", L"ef810", L"ef931", L"ef077"};
const T kSplashTextures = {L"ball_02", L"hit1", L"ball_03", L"circle_11", L"Bubble_add", L"bubble_00"};
const T kLeafTextures = {L"maple", L"sakura", L"hit2", L"shine_00", L"ball_03", L"circle_11", L"circle_30"};

// An effect that asks for a shard burst when it is deleted.
class ReleaseBurst : public efEffect::CFrameEffect {
public:
    // The point is copied element by element because the burst is asked for only at deletion, long
    // after the array passed in may be gone.
    ReleaseBurst(const float* point, float size) : CFrameEffect(kEffectUpdateOnlyGroup), m_size(size)
    {
        for (int i = 0; i < 3; ++i)
            m_point[i] = point[i];
    }
    // The spawn happens inside the destructor, so what comes of it depends on why the effect is
    // being deleted. The refused row below makes that happen during ReleaseAllEffects. The size is
    // passed twice, matching the two equal sizes of the direct call in that row.
    ~ReleaseBurst() override { SpawnShardBurst(m_point, 1.0, 0.0, 0.6f, m_size, m_size); }
    // Reports itself alive on each call and ignores the time step, so the effect does not end by
    // itself; something else has to release it before the burst is asked for.
    bool Update(double) override { return true; }

    float m_point[3];
    float m_size;
};

// The id is a template argument, so each use is a function of its own with the same signature as
// the row lambdas, and the id needs no capture. The row id:413 uses spawn_id<413>, which builds a
// request with id 413 and lets SpawnEffectById choose the builder. Rows made this way therefore
// test the id's dispatch and its settings as well as the effect.
template <int Id> void spawn_id(const FxRequest& r) { SpawnEffectById(SpawnRequestOf(r, Id)); }

// Id 52 with the grid's n asked for in param1 (NaN: a request value that is no number).
template <int Rings> void asked_grid(const FxRequest& r)
{
    EffectSpawnRequest q = SpawnRequestOf(r, 52);
    // An int template argument cannot be NaN, so a negative value stands for it: asked_grid<-1>
    // sends NaN, while asked_grid<7> sends 7.0f. Zero is a real count here and is passed on as
    // 0.0f.
    q.param1 = Rings < 0 ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(Rings);
    SpawnEffectById(q);
}

const T kThunderTextures = {L"circle_11", L"thunder_00", L"thunder_04", L"ball_02"};
const T kThunderSounds = {L"ef153", L"ef931", L"ef930b", L"ef930", L"ef803"};
const T kIceTextures = {L"ice_00", L"ice_01", L"ball_02", L"cross_01", L"circle_01", L"wind_00", L"cross_00"};
const T kIceSounds = {L"ef376", L"ef051", L"ef095", L"ef806", L"ef803"};
// Holds the same ten names as kSpiralTextures further down, with the last three in another order.
// The two lists are kept apart, so a change to the fire vortex rows leaves the fire spiral rows
// alone.
const T kVortexTextures = {L"effect06", L"smoke_00", L"ball_02", L"ball_05", L"wind_00", L"shine_00", L"ball_03",
                           L"smoke", L"explo_00", L"circle_18"};
const T kVortexSounds = {L"ef048", L"ef075", L"ef063", L"ef064", L"ef704", L"ef077", L"ef933", L"ef803", L"ef072"};
const T kCurseTextures = {L"ball_02", L"ball_03", L"effect06", L"circle_17", L"ring00", L"explo_00"};
const T kCurseSounds = {L"ef075", L"ef104", L"ef082", L"ef929", L"ef078", L"ef079"};
const T kSlashTextures = {L"circle_04", L"circle_30", L"ball_02", L"ball_03", L"shine_00", L"hit2", L"circle_02"};
const T kSlashSounds = {L"ef909", L"ef933", L"ef044", L"ef703", L"sb022", L"ef060", L"ef061", L"ef073", L"ef810",
                        L"ef803", L"ef806", L"ef907", L"sb020", L"ef026", L"ef300"};
const T kRainTextures = {L"hit2", L"wind_00", L"ball_03", L"effect01"};
const T kRainSounds = {L"ef940", L"ef077", L"ef807z", L"ef703", L"ef704"};
const T kShardTextures = {L"kyper0", L"ball_03", L"wind_00", L"effect06", L"ball_02"};
const T kShardSounds = {L"ef064", L"ef109", L"ef802", L"ef073", L"ef810", L"ef098", L"ef703"};
const T kCaptureTextures = {L"s_ring0", L"ball_02", L"ball_03"};
const T kCaptureSounds = {L"ef805", L"ef70z2"};
const T kWhirlTextures = {L"wind_00", L"cross_00", L"ball_03"};
const T kWhirlSounds = {L"ef048", L"ef071", L"ef075", L"ef108", L"ef112", L"ef121", L"ef109"};
const T kSpiralTextures = {L"effect06", L"smoke_00", L"ball_02", L"ball_05", L"wind_00", L"shine_00", L"ball_03",
                           L"circle_18", L"explo_00", L"smoke"};
const T kSpiralSounds = {L"ef063", L"ef064", L"ef704", L"ef703", L"ef077b", L"ef078b", L"ef929b", L"ef082",
                         L"ef077", L"ef147", L"ef148", L"ef079"};
const T kVortexSealSounds = {L"sb021", L"sb022", L"ef908", L"ef909", L"ef933", L"ef044", L"ef703", L"ef037",
                             L"ef906", L"ef014", L"se023"};
// One list serves all six SpawnImpactRow rows, although their ids name different classes, from
// bolts and fire to ice and rock. It is therefore a union over the six, and a sound in it need not
// belong to each of them.
const T kImpactSounds = {L"ef153", L"ef931", L"ef930b", L"ef803", L"ef063", L"ef064", L"ef704", L"ef703", L"ef077",
                         L"ef060", L"ef061", L"ef073", L"ef810", L"ef806", L"ef075b", L"ef105", L"ef933",
                         L"ef121", L"ef376", L"ef051", L"ef095", L"ef382", L"ef082", L"ef072"};

// Gives a table a request that differs from the default only in its variant. The CHokaku rows use
// it to spawn id 613 twice, once with the default request and once with variant 3.
template <int Variant> FxRequest variant_of()
{
    FxRequest r;
    r.variant = Variant;
    return r;
}

// Sets two fields together, variant 3 and param1 at 1, for the row id:666/flash. The row id:668
// above it goes through the same SpawnTalismanSeal with the default request, so the pair shows the
// seal both ways.
FxRequest flash_seal()
{
    FxRequest r;
    r.variant = 3;
    r.param1 = 1.0f;
    return r;
}

const T kThrustTextures = {L"circle_11", L"circle_04", L"ball_02", L"effect06", L"smoke_00"};
const T kThrustSounds = {L"ef073", L"ef044", L"ef082", L"ef703", L"ef810", L"ef933"};

// Bolts fall from 40 units up: seen from three times as far.
FxRequest far_away()
{
    // Only the depth changes; the other coordinates and the scale keep their defaults. Being three
    // times as far, 60 also tells that the usual depth is 20.
    FxRequest r;
    r.position[2] = 60.0f;
    return r;
}

// The iceberg at a fifth of its size: 3 units tall, within the viewer's frame.
FxRequest iceberg_request()
{
    FxRequest r;
    // Three units at a fifth of the size means a height of 15 at scale 1, too tall for the frame.
    // The row passes r.scale on unchanged, so 0.2 is exactly what SpawnIceberg receives.
    r.scale = 0.2f;
    return r;
}

// A scale of zero turns each length computed as a multiple of it into zero, the degenerate case
// for effects that divide by a size or step along one. The skill row with id 560 and the second
// whirlwind row with id 425 use it; the whirlwind row then expects another class and nothing in
// the first frame.
FxRequest scale_zero()
{
    FxRequest r;
    r.scale = 0.0f;
    return r;
}

// The ring count is fixed at compile time so that one body serves both rows. With 0 rings the row
// expects nothing in the first frame, with 1 it does; the distance of 10 units follows the scale
// in both.
template <int Rings> void diamond(const FxRequest& r) { SpawnEruptionDiamond(r.position, Rings, 10.0f * r.scale, 0.0); }

// The eruptions, rock fields, the crush grid, the wind twister, smoke, bubbles and leaves.
void AddEruptionAndFieldRows(std::vector<FxEntry>& rows)
{
    // Rows here can go past the seven columns of a plain one: after the first-frame flag come the
    // request to start from, a number, the models and a last flag, and whatever is left out keeps
    // its default. Names starting with id: are spawned through SpawnEffectById, the others by
    // calling the builder. The two SpawnSmokeFountain rows differ only in their last argument, 0.5
    // against 0.05, and that alone changes the class expected from CPrimitive to CBillboard.
    const FamilyRow table[] = {
        {"SpawnEruption", "SpawnEruption", "CBillboard",
         [](const FxRequest& r) { SpawnEruption(r.position, true, 2.0f * r.scale, 6.0f * r.scale, false, 0.3, 0.0); },
         kEruptionTextures, {}, true},
        {"SpawnEruption/red-flat", "SpawnEruption", "CBillboard",
         [](const FxRequest& r) { SpawnEruption(r.position, false, 2.0f * r.scale, 0.0f, true, 0.3, 0.1); },
         kEruptionTextures, {}, true},
        {"SpawnEruptionDiamond/0", "SpawnEruptionDiamond", "CBillboard", diamond<0>, kEruptionTextures, {}, false},
        {"SpawnEruptionDiamond/1", "SpawnEruptionDiamond", "CBillboard", diamond<1>, kEruptionTextures, {}, true},
        {"SpawnEruptionStrike", "SpawnEruptionStrike", "efEffect::CRotateHit",
         [](const FxRequest& r) { SpawnEruptionStrike(r.position, 10.0f * r.scale); }, kRockTextures, kRockSounds,
         true},
        {"id:413", "SpawnEruption", "efEffect::CCrush", spawn_id<413>, kRockTextures, kRockSounds, true, {}, 50.0f,
         kRockModels},
        {"id:586", "SpawnEruption", "efEffect::CRotateHit", spawn_id<586>, kRockTextures, kRockSounds, false, {},
         50.0f},
        {"SpawnCrushField", "SpawnCrushField", "efEffect::CCrush",
         [](const FxRequest& r) { SpawnCrushField(r.position, 10.0f * r.scale, 0.1); }, kRockTextures, kRockSounds,
         true, {}, 50.0f, kRockModels},
        {"SpawnCrushFieldWide", "SpawnCrushFieldWide", "efEffect::CCrush",
         [](const FxRequest& r) { SpawnCrushFieldWide(r.position, 10.0f * r.scale); }, kRockTextures, kRockSounds,
         true, {}, 50.0f, kRockModels},
        {"SpawnCrushFieldHuge", "SpawnCrushFieldHuge", "efEffect::CCrush",
         [](const FxRequest& r) { SpawnCrushFieldHuge(r.position, 10.0f * r.scale); }, kRockTextures, kRockSounds,
         true, {}, 50.0f, kRockModels},
        {"SpawnCrushGrid", "SpawnCrushGrid", "efEffect::CCrush", [](const FxRequest& r) { SpawnCrushGrid(r.position); },
         {L"circle_11", L"circle_18", L"effect09", L"effect06", L"wind_03", L"wind_00", L"smoke_00", L"ball_05",
          L"ball_02", L"thunder_00", L"ice_00", L"ice_01"},
         {L"ef153", L"ef931", L"ef930", L"ef803", L"ef073", L"ef810", L"ef806", L"ef077", L"ef121", L"ef933", L"ef063",
          L"ef064", L"ef072", L"ef376", L"ef051"},
         true, {}, 100.0f, kRockModels},
        {"SpawnWindTwister", "SpawnWindTwister", "CPrimitive",
         [](const FxRequest& r) { SpawnWindTwister(r.position, 6.0f * r.scale, 9.9f * r.scale, 0.0); }, {L"wind_00"},
         {L"ef073", L"ef810", L"ef098"}, true},
        {"SpawnRotateBlowBurst", "SpawnRotateBlowBurst", "efEffect::CRotateBlow",
         [](const FxRequest& r) { SpawnRotateBlowBurst(r.position, 3.0f * r.scale); }, kBlowTextures, kBlowSounds,
         true},
        {"SpawnStoneThrust", "SpawnStoneThrust", "efEffect::CHitThrust2",
         [](const FxRequest& r) { SpawnStoneThrust(r.position, 6.0f * r.scale, 0.7853982f); },
         {L"stone_01", L"circle_11", L"circle_04", L"spark_ball", L"effect01", L"effect06", L"ball_03", L"hit2",
          L"wind_00"},
         {L"ef703", L"ef095", L"ef704", L"ef933", L"ef061", L"ef806", L"ef060", L"ef073", L"ef803"}, true},
        {"SpawnSmokeFountain", "SpawnSmokeFountain", "CPrimitive",
         [](const FxRequest& r) { SpawnSmokeFountain(r.position, 4.0f * r.scale, 0.5); },
         {L"wind_00", L"ball_03"}, {L"ef600"}, true},
        {"SpawnSmokeFountain/short", "SpawnSmokeFountain", "CBillboard",
         [](const FxRequest& r) { SpawnSmokeFountain(r.position, 4.0f * r.scale, 0.05); }, {L"wind_00", L"ball_03"},
         {L"ef600"}, true},
        {"SpawnBubble", "SpawnBubble", "CBBSprite", [](const FxRequest& r) { SpawnBubble(r.position, 3.0f * r.scale); },
         {L"bubble_00"}, {}, true},
        {"SpawnBubbleSplash", "SpawnBubbleSplash", "CBillboard",
         [](const FxRequest& r) {
             // SpawnBubbleSplash takes a whole request and has no size argument, so the size goes
             // in through the request's scale. The change is made on a local copy: a row scale of
             // 1 becomes 3 and a row scale of 2 becomes 6, while the caller's request stays
             // untouched.
             EffectSpawnRequest q = RowRequest(r);
             q.scale = 3.0f * r.scale;
             SpawnBubbleSplash(q);
         },
         kSplashTextures, {L"sb002", L"sb005"}, true},
        {"SpawnSmokeDisc", "SpawnSmokeDisc", "efEffect::CSmokeBall",
         [](const FxRequest& r) { SpawnSmokeDisc(r.position); }, {L"smoke_00"}, {L"ef072"}, false, {}, 80.0f},
        {"SpawnSakuraBlossom", "SpawnSakuraBlossom", "efEffect::CSakura",
         [](const FxRequest& r) { SpawnSakuraBlossom(r.position); },
         {L"sakura", L"circle_11", L"circle_04", L"effect01", L"wind_00", L"smoke_00", L"spark_ball"},
         {L"ef909", L"ef933", L"ef044", L"ef703", L"ef061", L"ef810"}, true, {}, 100.0f},
        {"SpawnMapleBurst", "SpawnMapleBurst", "efEffect::CSakura",
         [](const FxRequest& r) { SpawnMapleBurst(r.position, 3.0f * r.scale); }, kLeafTextures, {}, true},
        {"id:599", "SpawnMapleSwirl", "efEffect::CSakura", spawn_id<599>, {L"maple", L"smoke_00"}, {L"ef072"}, false},
        {"SpawnEvasionSparks", "SpawnEvasionSparks", "CBillboard",
         [](const FxRequest& r) { SpawnEvasionSparks(r.position, 3.0f * r.scale, 1.0f); }, {L"ball_02"}, {}, true},
        {"SpawnSlashStreak/minus-90-mirrored", "SpawnSlashStreak", "CPrimitive",
         [](const FxRequest& r) { SpawnSlashStreak(r.position, r.scale, -90.0f, -1.0f, 6.0f, 0.0); },
         {L"circle_11", L"ball_03", L"hit1", L"hit2"}, {L"ef908", L"ef703"}, true},
        {"id:602", "SpawnSlashStreak", "CPrimitive", spawn_id<602>, {L"circle_11", L"ball_03", L"hit1", L"hit2"},
         {L"ef908", L"ef703"}, true, {}, 100.0f},
        {"id:730", "SpawnKnifeFlurry", "CPrimitive", spawn_id<730>,
         {L"circle_11", L"circle_04", L"circle_30", L"ball_02", L"ball_03", L"hit2", L"shine_00", L"wind_00", L"hit1"},
         {L"ef907", L"ef908", L"ef933", L"ef044", L"ef703", L"sb020", L"ef061", L"ef909"}, false},
        {"id:225", "efEffect::CLastCurse", "efEffect::CLastCurse", spawn_id<225>, kCurseTextures, kCurseSounds, false,
         {}, 100.0f},
    };
    AppendFamilyRows(rows, table);
}

// The notes, shikigami, ice and thunder grids, fire vortices, great slashes and curse rain.
void AddNoteAndStormRows(std::vector<FxEntry>& rows)
{
    // The five asked_grid rows go round the limits of the grid count: 0, 1, 6, 7 and NaN. For 0
    // and NaN nothing is expected in the first frame, so they keep the default request; the other
    // three are moved back with far_away to fit the falling bolts in view. The
    // CQuilStrike/no-model row builds the same id 212 with field models withheld, and so lists no
    // textures and only the sound ef70z.
    const FamilyRow table[] = {
        {"SpawnMusicalNote", "SpawnMusicalNote", "CBillboard",
         [](const FxRequest& r) { SpawnMusicalNote(r.position, 6, 3.0f * r.scale); }, {L"musical01"}, {}, true},
        {"id:625", "SpawnMusicalNote", "CBillboard", spawn_id<625>, {L"musical01"}, {}, true},
        {"id:224", "efEffect::CLaser", "efEffect::CLaser", spawn_id<224>,
         {L"beam_02", L"circle_02", L"effect09", L"shine_00", L"ball_03"},
         {L"ef925b", L"ef077c", L"ef048", L"ef082", L"ef810"}, true, {}, 450.0f},
        {"CLaser/short-step", "efEffect::CLaser", "efEffect::CLaser",
         [](const FxRequest& r) { new efEffect::CLaser(r.position, r.scale, 2.0, 1.5707964f, 20.0f); },
         {L"beam_02", L"circle_02", L"effect09"}, {}, true},
        {"SpawnShikigami", "SpawnShikigami", "efEffect::CCombo",
         [](const FxRequest& r) { SpawnShikigami(r.position, 4.0f * r.scale); },
         {L"shikigami", L"ball_02", L"circle_11", L"circle_04", L"effect01", L"effect06", L"hit2"},
         {L"ef082", L"ef109"}, false},
        {"CMerrithSkill7/scale-0", "SpawnMerrithSkill7", "efEffect::CMerrithSkill7", spawn_id<560>, kThrustTextures,
         kThrustSounds, true, scale_zero(), 150.0f},
        {"id:635", "SpawnMerrithSkill7", "efEffect::CMerrithSkill7", spawn_id<635>, kThrustTextures, kThrustSounds,
         true, {}, 100.0f},
        {"SpawnIceCrystals", "SpawnIceCrystals", "CEffectModel", spawn_id<48>, kIceTextures, kIceSounds, true},
        {"SpawnIceTower", "SpawnIceTower", "CEffectModel", spawn_id<50>, kIceTextures, kIceSounds, true, {}, 80.0f},
        {"SpawnThunderGrid/n-0", "SpawnThunderGridA", "CLightningVolt", asked_grid<0>, kThunderTextures,
         kThunderSounds, false},
        {"SpawnThunderGrid/n-1", "SpawnThunderGridA", "CLightningVolt", asked_grid<1>, kThunderTextures,
         kThunderSounds, true, far_away(), 100.0f},
        {"SpawnThunderGrid/n-6", "SpawnThunderGridA", "CLightningVolt", asked_grid<6>, kThunderTextures,
         kThunderSounds, true, far_away(), 100.0f},
        {"SpawnThunderGrid/n-7", "SpawnThunderGridA", "CLightningVolt", asked_grid<7>, kThunderTextures,
         kThunderSounds, true, far_away(), 100.0f},
        {"SpawnThunderGrid/n-nan", "SpawnThunderGridA", "CLightningVolt", asked_grid<-1>, kThunderTextures,
         kThunderSounds, false},
        {"id:417", "SpawnThunderGrid", "CLightningVolt", spawn_id<417>, kThunderTextures, kThunderSounds, true,
         far_away(), 100.0f},
        {"SpawnFireVortex", "SpawnFireVortex", "efEffect::CMolotov",
         [](const FxRequest& r) { SpawnFireVortex(r.position, 4.0f * r.scale); }, kVortexTextures, kVortexSounds,
         true},
        {"SpawnBlueFireBurst", "SpawnBlueFireBurst", "efEffect::CFireStorm",
         [](const FxRequest& r) { SpawnBlueFireBurst(r.position); }, kVortexTextures, kVortexSounds, false},
        {"SpawnMapleStorm", "SpawnMapleStorm", "CPrimitive", [](const FxRequest& r) { SpawnMapleStorm(r.position); },
         {L"maple", L"effect06", L"smoke_00", L"ball_02", L"ball_05", L"wind_00", L"shine_00", L"ball_03", L"smoke",
          L"explo_00", L"circle_18"},
         kVortexSounds, true, {}, 80.0f},
        {"SpawnGreatSlash/doubled", "SpawnGreatSlash", "CBillboard",
         [](const FxRequest& r) { SpawnGreatSlash(r.position, true, 2.0f * r.scale, false); }, kSlashTextures,
         kSlashSounds, true},
        {"SpawnGreatSlashSingle", "SpawnGreatSlashSingle", "CBillboard", spawn_id<91>, kSlashTextures, kSlashSounds,
         true, {}, 100.0f},
        {"id:641", "SpawnGreatSlashDouble", "CBillboard", spawn_id<641>, kSlashTextures, kSlashSounds, true, {},
         100.0f},
        {"id:607", "SpawnGreatSlash", "CBillboard", spawn_id<607>, kSlashTextures, kSlashSounds, true, {}, 100.0f},
        {"id:461", "SpawnGreatSlashDouble", "efEffect::CRotateHit", spawn_id<461>,
         {L"circle_04", L"circle_30", L"ball_02", L"ball_03", L"shine_00", L"hit2", L"ball_05", L"circle_02",
          L"effect01", L"wind_00"},
         kSlashSounds, true, {}, 100.0f},
        {"SpawnBurstWaves", "SpawnBurstWaves", "CPrimitive", spawn_id<570>, kSlashTextures, kSlashSounds, true, {},
         100.0f},
        {"SpawnSlashEruptionSquare", "SpawnSlashEruptionSquare", "efEffect::CRotateHit", spawn_id<729>,
         {L"circle_11", L"circle_04", L"circle_30", L"ball_02", L"ball_03", L"hit2", L"shine_00", L"wind_00", L"hit1",
          L"ball_05", L"circle_02", L"effect01"},
         kSlashSounds, true, {}, 100.0f},
        {"CQuilStrike", "efEffect::CQuilStrike", "efEffect::CQuilStrike", spawn_id<212>,
         {L"smoke_00", L"effect06", L"effect01"}, {L"ef70z", L"ef060", L"ef061", L"ef803"}, false, {}, 50.0f, {},
         true},
        {"CQuilStrike/no-model", "efEffect::CQuilStrike", "efEffect::CQuilStrike",
         [](const FxRequest& r) { BuildWithoutFieldModels([&] { spawn_id<212>(r); }); }, {}, {L"ef70z"}, false},
        {"SpawnTubeBurst", "SpawnTubeBurst", "CEffectModel", spawn_id<721>, {L"effect01", L"ball_03", L"wind_00"},
         {L"ef105"}, true},
        {"CCurseRain", "efEffect::CCurseRain", "efEffect::CCurseRain",
         [](const FxRequest& r) {
             // A local copy is moved instead of the row's request, so the shift applies to this
             // spawn only. The CCurseRain/long-step row spawns the same id 426 from the request as
             // it comes, without the 60 units of depth or the 15 units down.
             EffectSpawnRequest q = SpawnRequestOf(r, 426);
             // Far enough back that the whole fall is in view.
             q.position[2] += 60.0f;
             // The fall starts high above the spawn point, so lowering that point by 15 brings the
             // upper part of it into view along with the ground.
             q.position[1] -= 15.0f;
             SpawnEffectById(q);
         },
         kRainTextures, kRainSounds, false, {}, 80.0f},
        {"CCurseRain/long-step", "efEffect::CCurseRain", "efEffect::CCurseRain", spawn_id<426>, kRainTextures,
         kRainSounds, false, {}, 80.0f},
        {"SpawnShardBurst/refused", "SpawnShardBurst", "CBillboard",
         [](const FxRequest& r) {
             // A burst asked for while the engine releases everything: each shard is refused and
             // skips its later draws; the burst after it starts from the shorter stream.
             new ReleaseBurst(r.position, 3.0f * r.scale);
             // The order of these three steps is the whole case. ReleaseBurst has to exist first,
             // so that its destructor runs inside this call and asks for its burst while the
             // engine is releasing. Whatever else is alive at this moment goes too, so nothing
             // spawned earlier survives into the row.
             ReleaseAllEffects();
             // This second burst has the same arguments as the refused one, including 3.0f *
             // r.scale for both sizes. Any difference from a burst on its own therefore comes from
             // the random draws the refused one used up. It has to follow the release, or it would
             // be deleted along with everything else.
             SpawnShardBurst(r.position, 1.0, 0.0, 0.6f, 3.0f * r.scale, 3.0f * r.scale);
         },
         kShardTextures, {}, false},
    };
    AppendFamilyRows(rows, table);
}

// The shard tornadoes, rings and whirlwinds, the iceberg, the world's end and the catastrophes.
void AddShardAndCatastropheRows(std::vector<FxEntry>& rows)
{
    // Several effects appear here in pairs, a usual case beside a degenerate one. SpawnWhirlwind
    // runs at its normal scale and at 0, and CIceberg and CTempest run with and without their
    // field models. The rows without models list no textures and a single sound, ef077b, since
    // only what does not depend on the model is expected of them. The SpawnWindVortex/n-0 row
    // passes a count of 0 and likewise expects nothing in the first frame.
    const FamilyRow table[] = {
        // The shards and streaks wait a random 0 to 0.6 s and the column's streaks fade in from
        // nothing, so whether anything shows in the first frame is down to the draws.
        {"id:409", "SpawnShardBurst", "efEffect::CUpper", spawn_id<409>, kShardTextures, kShardSounds, false},
        {"id:408", "SpawnShardBurst", "efEffect::CUpper", spawn_id<408>, kShardTextures, kShardSounds, false},
        {"SpawnShardTornado", "SpawnShardTornado", "CPrimitive", spawn_id<470>, kShardTextures, kShardSounds, false,
         {}, 80.0f},
        {"id:650", "SpawnImpactRow", "CLightningVolt", spawn_id<650>, kThunderTextures, kImpactSounds, true,
         far_away(), 100.0f},
        {"id:646", "SpawnImpactRow", "efEffect::CFire", spawn_id<646>,
         {L"smoke_00", L"ball_02", L"effect06", L"circle_18", L"ball_05"}, kImpactSounds, false, {}, 100.0f},
        {"id:621", "SpawnImpactRow", "CEffectModel", spawn_id<621>, {L"effect01", L"ball_03", L"wind_00"},
         kImpactSounds, true, {}, 100.0f},
        {"id:658", "SpawnImpactRow", "efEffect::CWindSonic", spawn_id<658>,
         {L"wind_00", L"wind_03", L"ball_02", L"circle_11", L"circle_04"}, kImpactSounds, false, {}, 100.0f},
        {"id:655", "SpawnImpactRow", "efEffect::CCrush", spawn_id<655>, kRockTextures, kImpactSounds, true, {},
         100.0f, kRockModels},
        {"id:649", "SpawnImpactRow", "CEffectModel", spawn_id<649>, kIceTextures, kImpactSounds, true, {}, 100.0f},
        {"CHokaku/variant-0", "SpawnCapture", "efEffect::CHokaku", spawn_id<613>, kCaptureTextures, kCaptureSounds,
         true},
        {"CHokaku", "SpawnCapture", "efEffect::CHokaku", spawn_id<613>, kCaptureTextures, kCaptureSounds, true,
         variant_of<3>()},
        {"CResonance", "SpawnResonance", "efEffect::CResonance", spawn_id<590>,
         {L"circle_11", L"circle_18", L"effect01"},
         {L"ef109", L"ef805", L"se910", L"se911", L"ef060", L"ef073"}, true},
        {"SpawnRingFlicker", "SpawnRingFlicker", "CBillboard", spawn_id<585>, {L"circle_02", L"circle_11"}, {},
         true},
        {"SpawnBurstFlash", "SpawnBurstFlash", "CEffectModel", spawn_id<591>,
         {L"effect06", L"hit1", L"hit2", L"thunder_04"}, {L"ef044", L"ef048"}, false},
        {"SpawnWhirlwind", "SpawnWhirlwind", "CPrimitive", spawn_id<425>, kWhirlTextures, kWhirlSounds, true, {},
         80.0f},
        {"SpawnWhirlwind/scale-0", "SpawnWhirlwind", "CBillboard", spawn_id<425>, kWhirlTextures, kWhirlSounds,
         false, scale_zero(), 80.0f},
        {"SpawnFireSpiral", "SpawnFireSpiral", "efEffect::CFire",
         [](const FxRequest& r) { SpawnFireSpiral(r.position, 0.5f * r.scale, 1.0); }, kSpiralTextures,
         kSpiralSounds, false, {}, 100.0f},
        {"id:688", "SpawnFireSpiralRings", "efEffect::CFire", spawn_id<688>, kSpiralTextures, kSpiralSounds, false,
         {}, 100.0f},
        {"SpawnWindVortex/n-0", "SpawnWindVortex", "CBillboard",
         [](const FxRequest& r) { SpawnWindVortex(r.position, 0xC8C85032u, r.scale, 0, 3.2f); }, {L"wind_00"}, {},
         false},
        {"id:446", "SpawnWindVortex", "CBillboard", spawn_id<446>, {L"wind_00", L"circle_04", L"ball_02"},
         kVortexSealSounds, true},
        {"id:447", "SpawnWindVortexFlat", "CPrimitive", spawn_id<447>, {L"wind_00"}, kVortexSealSounds, true},
        {"id:668", "SpawnTalismanSeal", "CBillboard", spawn_id<668>, {L"fuda", L"cross_01"}, kVortexSealSounds, true},
        {"id:666/flash", "SpawnTalismanSeal", "CBillboard", spawn_id<666>, {L"fuda", L"cross_01"},
         kVortexSealSounds, true, flash_seal()},
        {"CIceberg/no-model", "efEffect::CIceberg", "efEffect::CIceberg",
         [](const FxRequest& r) { BuildWithoutFieldModels([&] { SpawnIceberg(r.position, r.scale); }); }, {},
         {L"ef077b"}, false},
        // Risen, 1.5 s in (the model's rise posed to match), drawn by the field renderer: the crown
        // of rings comes at 2.0 s.
        {"CIceberg", "efEffect::CIceberg", "efEffect::CIceberg",
         [](const FxRequest& r) {
             // The pointer is kept only to pose the effect within this lambda. It is not deleted
             // here, because the iceberg has to live on after the row is built.
             efEffect::CIceberg* berg = SpawnIceberg(r.position, r.scale);
             // Setting the clock skips the rise, which leaves half a second until the crown of
             // rings at 2.0 s. A later start would leave less time before the rings, and from 2.0
             // s on the risen berg would no longer be seen without them.
             berg->m_elapsed = 1.5;
             // The model keeps its own animation time, so moving the effect's clock alone would
             // show a risen iceberg with its mesh still at the start of the rise. Both must move
             // by the same 1.5 s. The two pointers are tested in order because the map, or the
             // model inside it, may be absent; then only the clock is moved.
             if (berg->m_model.fieldMap && berg->m_model.fieldMap->model)
                 berg->m_model.fieldMap->model->Advance(1.5, nullptr);
         },
         {L"circle_11", L"cross_00", L"cross_01", L"ball_02", L"effect06", L"effect01"},
         {L"ef077b", L"ef051", L"ef093", L"ef095"}, false, iceberg_request(), 60.0f, {}, true},
        {"CWorldEnd", "efEffect::CWorldEnd", "efEffect::CWorldEnd", spawn_id<423>, kCurseTextures,
         {L"ef075", L"ef104", L"ef082", L"ef933"}, false, {}, 200.0f},
        {"id:424", "efEffect::CWorldEnd", "efEffect::CWorldEnd", spawn_id<424>, kCurseTextures,
         {L"ef075", L"ef104", L"ef082", L"ef933"}, false, {}, 200.0f},
        {"CTempest", "efEffect::CTempest", "efEffect::CTempest", spawn_id<431>,
         {L"ball_05", L"circle_02", L"circle_10", L"ball_02", L"stone_01", L"explo_00"},
         {L"ef077b", L"ef117b", L"ef940b", L"ef073", L"ef060"}, false, {}, 200.0f, {}, true},
        {"CTempest/no-model", "efEffect::CTempest", "efEffect::CTempest",
         [](const FxRequest& r) {
             // The construction has to happen inside the callback, as models are withheld only for
             // its duration. The inner lambda captures r by reference, which holds because it is
             // run before the outer one returns. The size passed is 0.6 at scale 1.
             BuildWithoutFieldModels([&] { new efEffect::CTempest(r.position, 0.6f * r.scale); });
         },
         {}, {L"ef077b"}, false},
        {"CCatastrophe", "efEffect::CCatastrophe", "efEffect::CCatastrophe", spawn_id<430>,
         {L"explo_16", L"ball_05", L"circle_02", L"circle_10", L"ball_02", L"stone_01", L"explo_00"},
         {L"ef073", L"ef060", L"ef061", L"ef803", L"ef077b", L"ef147", L"ef148"}, false, {}, 200.0f},
    };
    // The table holds std::wstring lists and requests by value and is destroyed on return, so rows
    // must not keep pointers into it.
    AppendFamilyRows(rows, table);
}

} // namespace

// The three tables are appended in this order after whatever rows already holds, and no effect is
// spawned until a row is run. Unlike in AddBuilderRows, no row is copied or looked up afterwards:
// each edge case, such as a zero scale, a NaN count or a withheld model, is written out as a table
// row with its own request and expected lists. Rows can therefore be moved within these tables
// without breaking another row.
void AddFinalVisualRows(std::vector<FxEntry>& rows)
{
    AddEruptionAndFieldRows(rows);
    AddNoteAndStormRows(rows);
    AddShardAndCatastropheRows(rows);
}

} // namespace fxview
