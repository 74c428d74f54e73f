// The catalogue's rows by family (catalogue_*.cpp). Private to the viewer's catalogue.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "effect_engine/effect.h"
#include "tools/fxview/catalogue.h"

namespace fxview {

// The spawner's request of a row that has no id.
inline EffectSpawnRequest RowRequest(const FxRequest& r) { return SpawnRequestOf(r, 0); }
// Registers an effect a builder hands back for its receiver to register.
inline void TakeEffect(CEffect* effect)
{
    if (effect)
        effect->Register(1);
}

// A row of a family's table: what it builds, the data it needs, whether its first frame shows
// something, its request, how far its pieces reach and the models it loads.
struct FamilyRow {
    const char* name;
    const char* builder;
    const char* cls;
    void (*build)(const FxRequest&);
    std::vector<std::wstring> textures, sounds;
    bool at_once;
    FxRequest request = {};
    float reach = 50.0f;
    std::vector<std::wstring> models = {};
    bool field_scene = false;
};

template <std::size_t N> void AppendFamilyRows(std::vector<FxEntry>& rows, const FamilyRow (&table)[N])
{
    for (const FamilyRow& row : table) {
        FxEntry entry{row.name, row.builder, row.cls, 0, row.build, row.request, row.textures, row.sounds, row.models};
        entry.draws_at_once = row.at_once;
        entry.reach = row.reach;
        entry.field_scene = row.field_scene;
        rows.push_back(entry);
    }
}

// Runs a row's build over a data folder that holds no field models (nor anything else), as a
// copy of the game missing those files would: the effects built in it take their missing-model
// paths whether or not a device could load the models. The row's own data folder comes back after.
void BuildWithoutFieldModels(const std::function<void()>& build);

// The engine's meshes, bolts, beams, camera-free lights and fades.
void AddEngineRows(std::vector<FxEntry>& rows);
// The shared builders and the emitting classes of the first visual family.
void AddBuilderRows(std::vector<FxEntry>& rows);
// The status, wind, fire and ice classes of the first visual family (catalogue_visual.cpp).
void AddStatusWindFireRows(std::vector<FxEntry>& rows);
// The ice, lightning, railgun and fire storm classes (catalogue_visual2.cpp).
void AddIceThunderStormRows(std::vector<FxEntry>& rows);
// The arrows, bolt volleys, rotating hits and directed impacts (catalogue_hits.cpp).
void AddArrowAndHitRows(std::vector<FxEntry>& rows);
// The rising pillars, pop-ups, hit flashes, petals, knife slashes and skill hits
// (catalogue_battle.cpp).
void AddBattleRows(std::vector<FxEntry>& rows);
// The status effects, strikes and shots of the second visual family (catalogue_status.cpp).
void AddStatusStrikeRows(std::vector<FxEntry>& rows);
// The held effects, traps, bombs, spears and talismans of the second family (catalogue_held.cpp).
void AddHeldBombRows(std::vector<FxEntry>& rows);
// The last recipes of the second visual family: eruptions, rock fields, the crush grid, the wind
// twister, strike and bubble bursts, leaves and slashes (catalogue_final.cpp).
void AddFinalVisualRows(std::vector<FxEntry>& rows);

} // namespace fxview
