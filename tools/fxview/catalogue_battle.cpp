// Catalogue rows of the battle's most common effects: the rising pillars, and the pop-ups, hit
// flashes, petals, knife slashes and skill hits beside them.
#include "tools/fxview/catalogue_rows.h"

#include "effect/visual2/hit_flash.h"
#include "effect/visual2/thrust.h"
#include "effect/visual2/upper.h"

namespace fxview {

namespace {

using T = std::vector<std::wstring>;

const T kUpperTextures = {L"effect09", L"ball_02"};
const T kUpperSounds = {L"ef064", L"ef109", L"ef802"};
const T kThrustTextures = {L"ball_02", L"explo_00", L"circle_11", L"circle_04", L"effect06", L"effect09", L"effect01",
                           L"spark_ball"};
const T kFlashTextures = {L"ball_03", L"ball_02", L"hit1", L"hit2", L"shine_00", L"circle_11", L"circle_30"};
const float kAlong[3] = {1.0f, 0.0f, 0.0f};

} // namespace

void AddBattleRows(std::vector<FxEntry>& rows)
{
    // A pillar makes its first streaks in its second update; they show from the frame after.
    FxRequest wide;
    wide.scale = 0.5f;
    const FamilyRow table[] = {
        {"CUpper", "CUpper", "efEffect::CUpper",
         [](const FxRequest& r) { new efEffect::CUpper(r.position, r.scale, 0xC8C85032u, 1.0f, true, 5); },
         kUpperTextures, kUpperSounds, false},
        {"CUpper/black", "CUpper", "efEffect::CUpper",
         [](const FxRequest& r) { new efEffect::CUpper(r.position, r.scale, 0xC8000000u, 1.0f, false, 5); },
         kUpperTextures, {}, false},
        {"CUpper/pair", "CUpper", "efEffect::CUpper",
         [](const FxRequest& r) {
             new efEffect::CUpper(r.position, r.scale, 0xC8C83232u, 1.0f, true, 5);
             new efEffect::CUpper(r.position, r.scale, 0xC8C85032u, 1.0f, true, 5);
         },
         kUpperTextures, kUpperSounds, false},
        {"SpawnUpperTriple", "SpawnUpperTriple", "efEffect::CUpper",
         [](const FxRequest& r) { SpawnUpperTriple(r.position, r.scale); }, kUpperTextures, {L"ef026", L"ef098"},
         false},
        {"SpawnUpperTripleLow", "SpawnUpperTripleLow", "efEffect::CUpper",
         [](const FxRequest& r) { SpawnUpperTripleLow(r.position, r.scale); }, kUpperTextures,
         {L"ef026", L"ef098", L"sb022", L"sb023"}, false},
        {"SpawnUpperPentagram", "SpawnUpperPentagram", "efEffect::CUpper",
         [](const FxRequest& r) { SpawnUpperPentagram(r.position, r.scale); }, {L"magic_00", L"effect09", L"ball_02"},
         {L"ef064", L"ef109", L"ef802", L"ef104"}, true, wide},
        {"CHitThrust3", "CHitThrust3", "efEffect::CHitThrust3",
         [](const FxRequest& r) { new efEffect::CHitThrust3(r.position, kAlong, false, r.scale); }, kThrustTextures, {},
         false},
        {"CHitThrust3/blue", "CHitThrust3", "efEffect::CHitThrust3",
         [](const FxRequest& r) { new efEffect::CHitThrust3(r.position, kAlong, true, r.scale); }, kThrustTextures, {},
         false},
        {"SpawnHitThrust3Blue", "SpawnHitThrust3Blue", "efEffect::CHitThrust3",
         [](const FxRequest& r) { SpawnHitThrust3Blue(r.position, kAlong, r.scale); }, kThrustTextures,
         {L"ef704", L"ef933", L"ef061", L"ef806"}, true},
        {"SpawnHitThrust3/delayed", "SpawnHitThrust3", "efEffect::CHitThrust3",
         [](const FxRequest& r) { SpawnHitThrust3(r.position, kAlong, r.scale, 0.3); }, kThrustTextures,
         {L"ef704", L"ef044"}, false},
        {"SpawnSparkSwirl", "SpawnSparkSwirl", "CBillboard",
         [](const FxRequest& r) { SpawnSparkSwirl(r.position, 0x00C83232u, r.scale); }, {L"spark_ball"}, {}, false},
        {"SpawnComboAura", "SpawnComboAura", "efEffect::CCombo",
         [](const FxRequest& r) { SpawnComboAura(r.position, 3, r.scale); },
         {L"circle_02", L"circle_18", L"effect06", L"effect09"}, {L"ef802"}, true},
        {"SpawnBlueHitFlash", "SpawnBlueHitFlash", "CBillboard",
         [](const FxRequest& r) { SpawnBlueHitFlash(r.position, r.scale, 0.3f); }, kFlashTextures, {}, true},
        {"SpawnBlueHitRings", "SpawnBlueHitRings", "CBillboard",
         [](const FxRequest& r) { SpawnBlueHitRings(r.position, r.scale, 0.3f); }, kFlashTextures, {}, true},
        {"SpawnOrangeHitFlash", "SpawnOrangeHitFlash", "CBillboard",
         [](const FxRequest& r) { SpawnOrangeHitFlash(r.position, r.scale, 0.3f); }, kFlashTextures, {}, true},
        {"SpawnOrangeHitRings", "SpawnOrangeHitRings", "CBillboard",
         [](const FxRequest& r) { SpawnOrangeHitRings(r.position, r.scale, 0.3f); }, kFlashTextures, {}, true},
        {"SpawnSpearHitFlash", "SpawnSpearHitFlash", "CBillboard",
         [](const FxRequest& r) { SpawnSpearHitFlash(r.position, r.scale); }, kFlashTextures, {}, true},
    };
    AppendFamilyRows(rows, table);
}

} // namespace fxview
