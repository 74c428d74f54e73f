// Catalogue rows of the battle's most common effects: the rising pillars, and the pop-ups, hit
// flashes, petals, knife slashes and skill hits beside them.
#include "tools/fxview/catalogue_rows.h"

#include "effect/visual2/upper.h"

namespace fxview {

namespace {

using T = std::vector<std::wstring>;

const T kUpperTextures = {L"effect09", L"ball_02"};
const T kUpperSounds = {L"ef064", L"ef109", L"ef802"};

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
    };
    AppendFamilyRows(rows, table);
}

} // namespace fxview
