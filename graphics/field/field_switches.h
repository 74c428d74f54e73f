// The field renderer's options and the two run-time switches other layers set, without the
// Direct3D headers: the shell copies the registry options in, the engine's device-state guards
// clear `shaders_allowed` while fixed-function drawing is forced, and the 3D layer holds
// `field_layer_freeze` while it replaces a field's models. Main thread only.
#pragma once

#include <cstdint>

// The options the renderer reads (registry section "main").
struct FieldOptions {
    int ShaderEnable = 1;
    int ShadowEnable = 1;
    int GlareEnable = 1;
    int BumpEnable = 1;
    int ReflectLevel = 1;
    int FieldReduce = 0;
};
FieldOptions& field_options();

// 1 while shaders may be used (the shell's "shader use switch").
extern std::int32_t shaders_allowed;
// While set, the field layer table is not rebuilt.
extern bool field_layer_freeze;
