// The scene objects' own field settings: one program-wide SFieldSetting (separate from the one of
// a core's 3D layer) that holds the camera, perspective, lights and fog of the effect test's field.
// The field object loads it and applies it to the device; the camera object and the test scene
// read and write its camera. Main thread only.
#pragma once

#include "graphics/field/field_setting.h"

#include <memory>
#include <string>

namespace brasca {

SFieldSetting& SceneFieldSetting();

// The integer setting "CharReduce" of section "main" (the shell copies it in): sprite textures
// load at 1 / 2^CharReduce of their size.
struct SceneOptions {
    int CharReduce = 0;
};
SceneOptions& scene_options();

// max(1, trunc(2^exponent)) as the texture divisor during a load; the destructor puts 1 back.
class TextureReduction {
public:
    explicit TextureReduction(int exponent);
    ~TextureReduction();
    TextureReduction(const TextureReduction&) = delete;
    TextureReduction& operator=(const TextureReduction&) = delete;
};

// A relative path resolved in the mesh folder (read folder 20); other paths unchanged.
std::wstring MeshFolderPath(const wchar_t* path);

} // namespace brasca

class CFieldMap;
namespace brasca {
// A field map (its own count of 1 taken over) held by a shared pointer whose deleter releases it.
std::shared_ptr<CFieldMap> ShareFieldMap(CFieldMap* map);
} // namespace brasca
