// The state every field map draws through together: the live field maps, the feature flags (what
// the loaded models want and the device allows), the pass flags (what the current scene pass
// draws), the pass callback, the render targets and images of a frame, the field effect, the
// shadow map, the water plane, the field clock and the field layer table. Also the renderer's
// options (registry section "main") and the two run-time switches the engine sets: whether
// shaders are allowed now and whether the layer table is frozen.
//
// Lifetime: reset when the first CFieldMap of an empty list is constructed, torn down by the
// destructor of the last one. Threads: main (game) thread only.
#pragma once

#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#include <cstdint>
#include <vector>

#include "graphics/field/field_switches.h"

struct D3DTexture;
struct D3DEffect;
class CFieldMap;
class CFieldShadowMap;

// Field feature flags: the low bits are material switches some loaded model uses.
enum : std::uint32_t {
    FIELD_FEATURE_BACKGROUND = 0x1000000,
    FIELD_FEATURE_SKY = 0x2000000,
    FIELD_FEATURE_UNDER = 0x4000000,
    FIELD_FEATURE_GLARE = 0x8000000,
    FIELD_FEATURE_SHADOW = 0x30000000,
    // Switched on by every successful first load of a path.
    FIELD_FEATURE_FRAME = 0x3B000000,
    // Cleared without pixel shaders 2.0 / vertex shaders 2.0 / a stencil.
    FIELD_FEATURE_NEEDS_PIXEL_SHADER = 0x34000920,
    FIELD_FEATURE_NEEDS_VERTEX_SHADER = 0x04000920,
    FIELD_FEATURE_NEEDS_STENCIL = 0x6,
};

// Pass flags of the scene pass.
enum : std::uint32_t {
    FIELD_PASS_MAIN = 0,
    FIELD_PASS_REFLECT = 0x20,
    FIELD_PASS_UNDER = 0x4000000,
    FIELD_PASS_SHADOW_DEPTH = 0x10000000,
    FIELD_PASS_SHADOW_RECEIVE = 0x20000000,
};

// The user's hook at fixed stages of a scene pass; returning 0 stops the pass.
using FieldPassCallback = int (*)(int stage, std::uint32_t pass_flags, CFieldMap* map);

// The capability tests of the renderer and the mesh preparation.
bool FieldPixelShadersUsable();
bool FieldVertexShadersUsable();
bool FieldStencilUsable();

struct FieldTargetSizes {
    UINT base;
    UINT divisor;
    UINT reflect, under, glare, shadow;
    UINT scene_width, scene_height;
};
// Target sizes for a back buffer: base is the smallest power of two at least the smaller side and
// at least 256; reflect, under and glare follow the reflect level and the reduction exponent.
FieldTargetSizes ComputeFieldTargetSizes(UINT back_width, UINT back_height, int reflect_level, int field_reduce);

// The cull mode, depth writes and diffuse colour source as a far-to-near draw knows the device
// holds them: what the last material draw of its walk found and put back, with nothing but the
// walk's own work since.
struct FieldHeldStates {
    bool cullKnown = false, zWriteKnown = false, diffuseSourceKnown = false;
    DWORD cull = 0, zWrite = 0, diffuseSource = 0;
};

// The fog (FOGENABLE and FOGEND) as a walk over the field's models knows the device holds it:
// read where the first of its sight tests or material draws asks for it, and held while nothing
// runs between them but the walk's own work: placing frames, default draws and the field's own
// draw routines, of which only the material draw touches the fog, turning it off for a material
// without fog and putting back what it found. A draw hook or another draw routine forgets it (the
// walk does not lend the record to either), and so does the material draw where it begins,
// commits or ends an effect's pass (a pass may set any state, and its end puts back what its
// beginning found).
struct FieldHeldFog {
    bool enableKnown = false, endKnown = false;
    DWORD enable = 0, end = 0;
};
// FOGENABLE or FOGEND (the float's bits) as the device holds it: from `held` where it knows it,
// else read from the device (into `held` when there is one). False when it cannot be read.
bool ReadFogState(FieldHeldFog* held, D3DRENDERSTATETYPE state, DWORD* value);
inline bool HeldFogState(FieldHeldFog* held, D3DRENDERSTATETYPE state, DWORD* value)
{
    // Asked at every sight test of a walk: the known answer without a call.
    if (held != nullptr && state == D3DRS_FOGENABLE && held->enableKnown) {
        *value = held->enable;
        return true;
    }
    if (held != nullptr && state == D3DRS_FOGEND && held->endKnown) {
        *value = held->end;
        return true;
    }
    return ReadFogState(held, state, value);
}

struct FieldSharedState {
    std::vector<CFieldMap*> maps; // construction order
    std::uint32_t features = 0;
    std::uint32_t pass_flags = 0;
    FieldPassCallback callback = nullptr;
    void* callback_data = nullptr;
    D3DTexture* background = nullptr;
    D3DTexture* reflect = nullptr;
    D3DTexture* under = nullptr;
    D3DTexture* sky = nullptr;
    D3DTexture* scene = nullptr;
    D3DTexture* glare = nullptr;
    D3DEffect* effect = nullptr; // "NormalMap", one reference
    CFieldShadowMap* shadow = nullptr;
    D3DXVECTOR3 water_point{0, 0, 0};
    D3DXVECTOR3 water_normal{0, 0, 0};
    D3DXPLANE water_plane{0, 0, 0, 0};
    double time = 0.0;
    int batch_depth = 0;
    UINT last_base_size = 0; // 0: none yet
    int layer_table[32] = {};
    // Set by the far-to-near draw for the one material draw it calls next (DrawFieldMaterial
    // takes it up and clears it at once; null for any other caller).
    FieldHeldStates* held = nullptr;
    // Set by a walk over the models (a layer draw or a far-to-near draw) while only its own work
    // runs: the sight tests and material draws of that work take the fog from it (null: each
    // reads the device).
    FieldHeldFog* fog = nullptr;
};
FieldSharedState& field_state();
// Zeroes flags, callback, slots, effect, shadow map and water plane (releases nothing).
void ResetFieldState();
// Releases the texture slots, the shadow map and the field effect (the last map's teardown).
void ReleaseFieldResources();
