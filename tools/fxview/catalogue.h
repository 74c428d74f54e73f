// The effect viewer's catalogue: every effect it can show, a row per builder (a class, a recipe,
// or a plain engine object built by hand), with the request it is given and the textures,
// sounds and models it needs from the data. Edge cases of a row are rows of their own, named
// "NAME/case". The game never links this: it is the viewer's and the tests' list.
#pragma once

#include <string>
#include <vector>

#include "effect_engine/spawn_request.h"

namespace fxview {

// What a row is built from (the spawner's request, in the viewer's words).
struct FxRequest {
    float position[3] = {0, 0, 0};
    float target[3] = {0, 0, 0};
    float scale = 1.0f;
    int variant = 0;
    float param1 = 0, param2 = 0;
};

struct FxEntry {
    std::string name;
    std::string builder;  // the function or constructor the row calls
    std::string cls;      // the class it makes
    int id = 0;           // the effect id that leads to it, 0 when none does yet
    void (*build)(const FxRequest&) = nullptr;
    FxRequest request;    // the request of the row (edge cases change it)
    std::vector<std::wstring> textures, sounds, models;
    // False for rows that make nothing visible in their first frame (timed emitters, sounds).
    bool draws_at_once = true;
    // How far from the row's point its world-space pieces may reach (storms reach further).
    float reach = 50.0f;
    // The row draws under a camera of its own (the particle scene): its pieces are not held to the
    // row's point on the screen.
    bool own_camera = false;
    // The row shows field models: play draws them with the field renderer (its clock stepping
    // with the frames) before the effects' groups.
    bool field_scene = false;
};

// The spawner's request of an id from a row's request.
EffectSpawnRequest SpawnRequestOf(const FxRequest& r, int id);

const std::vector<FxEntry>& Catalogue();
// The row of that name, or null.
const FxEntry* FindEntry(const std::string& name);

} // namespace fxview
