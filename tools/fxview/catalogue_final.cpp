// Catalogue rows of the last recipes of the second visual family: eruptions and crush-rock
// fields, the crush grid, the wind twister, strike and bubble bursts, and the smoke disc, petal,
// leaf and slash recipes, with the edge cases the goldens trace.
#include "tools/fxview/catalogue_rows.h"

#include "effect/spawn/spawn_effect.h"
#include "effect/visual2/crush_grid.h"
#include "effect/visual2/eruption.h"
#include "effect/visual2/impacts.h"
#include "effect/visual2/leaf_slash.h"
#include "effect/visual2/strike_burst.h"
#include "effect/visual2/wind_twister.h"

namespace fxview {

namespace {

using T = std::vector<std::wstring>;

const T kEruptionTextures = {L"ball_05", L"circle_02", L"circle_04", L"ball_02"};
const T kRockTextures = {L"ball_05", L"circle_02", L"circle_04", L"ball_02", L"circle_18", L"effect09", L"smoke_00"};
const T kRockSounds = {L"ef060", L"ef061", L"ef073", L"ef810", L"ef803", L"ef806", L"ef077"};
const T kRockModels = {L"crush_break"};
const T kBlowTextures = {L"circle_11", L"circle_04", L"ball_03", L"effect06", L"effect01", L"wind_00", L"smoke_00",
                         L"spark_ball"};
const T kBlowSounds = {L"ef909", L"ef933", L"ef044", L"ef703", L"ef061", L"ef810", L"ef931", L"ef077"};
const T kSplashTextures = {L"ball_02", L"hit1", L"ball_03", L"circle_11", L"Bubble_add", L"bubble_00"};
const T kLeafTextures = {L"maple", L"sakura", L"hit2", L"shine_00", L"ball_03", L"circle_11", L"circle_30"};

template <int Id> void spawn_id(const FxRequest& r) { SpawnEffectById(SpawnRequestOf(r, Id)); }

template <int Rings> void diamond(const FxRequest& r) { SpawnEruptionDiamond(r.position, Rings, 10.0f * r.scale, 0.0); }

} // namespace

void AddFinalVisualRows(std::vector<FxEntry>& rows)
{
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
    };
    AppendFamilyRows(rows, table);
}

} // namespace fxview
