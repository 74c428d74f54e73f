// The shared field state, the renderer's options, switches and target sizes.
#include "graphics/field/field_state.h"

#include <algorithm>

#include "graphics/d3d_app.h"
#include "graphics/effect.h"
#include "graphics/field/shadow_map.h"
#include "graphics/texture.h"

// Keeps the renderer's one set of options and one shared state, and works out from them and the
// running D3D application which features can be used and how large the render targets are. Both
// objects are built on first use and handed out by reference, so a change by one caller is seen by
// all. ReleaseFieldResources gives resources up, while ResetFieldState merely forgets the
// pointers, so held resources must be released before a reset.
std::int32_t shaders_allowed = 1;
bool field_layer_freeze = false;

FieldOptions& field_options()
{
    static FieldOptions options;
    return options;
}

FieldSharedState& field_state()
{
    static FieldSharedState state;
    return state;
}

void ResetFieldState()
{
    FieldSharedState& s = field_state();
    s.features = 0;
    s.pass_flags = 0;
    s.callback = nullptr;
    s.callback_data = nullptr;
    s.background = s.reflect = s.under = s.sky = s.scene = s.glare = nullptr;
    s.effect = nullptr;
    s.shadow = nullptr;
    s.water_point = {0, 0, 0};
    s.water_normal = {0, 0, 0};
    s.water_plane = {0, 0, 0, 0};
    s.last_base_size = 0;
}

namespace {

void ReleaseSlot(D3DTexture*& slot)
{
    if (slot != nullptr) {
        slot->Release();
        slot = nullptr;
    }
}

} // namespace

void ReleaseFieldResources()
{
    FieldSharedState& s = field_state();
    // The list holds the addresses of the slots, so ReleaseSlot nulls the shared pointers
    // themselves and a second call finds nothing to release.
    for (D3DTexture** slot : {&s.background, &s.reflect, &s.under, &s.sky, &s.scene, &s.glare})
        ReleaseSlot(*slot);
    delete s.shadow;
    s.shadow = nullptr;
    if (s.effect != nullptr) {
        s.effect->Release();
        s.effect = nullptr;
    }
}

bool FieldPixelShadersUsable()
{
    if (field_options().ShaderEnable == 0 || shaders_allowed == 0)
        return false;
    D3DApplication* app = D3D_GetApplication();
    // The caps value carries 0xFFFF above the version, so this asks for pixel shader 2.0 or later;
    // 3.0 reads 0xFFFF0300 and passes.
    return app != nullptr && app->caps.PixelShaderVersion >= 0xFFFF0200;
}

bool FieldVertexShadersUsable()
{
    if (field_options().ShaderEnable == 0 || shaders_allowed == 0)
        return false;
    D3DApplication* app = D3D_GetApplication();
    return app != nullptr && app->caps.VertexShaderVersion >= 0xFFFE0200;
}

bool FieldStencilUsable()
{
    D3DApplication* app = D3D_GetApplication();
    if (app == nullptr)
        return false;
    const D3DFORMAT format = app->present_params.AutoDepthStencilFormat;
    // These depth formats carry stencil bits; D3DFMT_D24X8, for example, gives false.
    return app->present_params.EnableAutoDepthStencil &&
           (format == D3DFMT_D15S1 || format == D3DFMT_D24S8 || format == D3DFMT_D24X4S4);
}

FieldTargetSizes ComputeFieldTargetSizes(UINT back_width, UINT back_height, int reflect_level, int field_reduce)
{
    FieldTargetSizes sizes{};
    const UINT smaller = std::min(back_width, back_height);
    UINT base = 256;
    // Finds the power of two that covers the shorter side: 1280 x 720 gives 1024. The upper bound
    // ends the loop before the shift could overflow to 0.
    while (base < smaller && base < 0x40000000u)
        base <<= 1;
    sizes.base = base;
    // 2^FieldReduce and 2^(ReflectLevel - 1), truncated; exponents out of range are clamped so a
    // bad registry value cannot shift by more than the word.
    const int reduce = std::clamp(field_reduce, 0, 8);
    sizes.divisor = std::max(1u, 1u << reduce);
    const int level = std::clamp(reflect_level - 1, -1, 4);
    const UINT factor_num = level >= 0 ? (1u << level) : 1u;
    const UINT factor_den = level >= 0 ? 1u : 2u;
    // A level factor of 2^-1 truncates to 0: no reflection target size (level 0 means off).
    const UINT factor = factor_num / factor_den;
    // With base 1024, reflect level 2 and reduce 1, the factor is 2 and the divisor 2, so reflect
    // is 2 * 256 / 2 = 256 and under is 512.
    sizes.reflect = factor * (base / 4) / sizes.divisor;
    sizes.under = factor * (base / 2) / sizes.divisor;
    sizes.glare = (base / 8) / sizes.divisor;
    sizes.shadow = base / sizes.divisor;
    sizes.scene_width = back_width;
    sizes.scene_height = back_height;
    return sizes;
}

bool ReadFogState(FieldHeldFog* held, D3DRENDERSTATETYPE state, DWORD* value)
{
    bool* known = nullptr;
    DWORD* kept = nullptr;
    if (held != nullptr && state == D3DRS_FOGENABLE) {
        known = &held->enableKnown;
        kept = &held->enable;
    } else if (held != nullptr && state == D3DRS_FOGEND) {
        known = &held->endKnown;
        kept = &held->end;
    }
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    if (device == nullptr || FAILED(device->GetRenderState(state, value)))
        return false;
    // Reached only after a successful read, so a failure leaves the held copy unchanged. The
    // device is asked each time; the held value is refreshed here, not consulted.
    if (known != nullptr) {
        *known = true;
        *kept = *value;
    }
    return true;
}
