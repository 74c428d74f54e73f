// Device side of the node widgets: vertex placement under the draw context and the two fan
// draws every box and picture uses.
#include <d3d9.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "data/numeric.h"
#include "engine/graphic/device_link.h"
#include "engine/graphic/guards.h"
#include "engine/graphic/shared_values.h"
#include "graphics/texture.h"
#include "ui/legacy/menu_resources.h"
#include "ui/widget/widget_local.h"

namespace tovel::widget {

// The test compares pointers, not values: a missing base or the shared identity object counts,
// while a separate matrix that merely holds identity values still goes through transform_point.
bool context_is_identity(const draw::context_t& context)
{
    return !context.base || context.base.get() == graphic::identity_matrix().get();
}

// Scales only the top byte and keeps the colour bits. For 0x80FFFFFF with both alphas at 0.5, 128
// * 0.25 gives 32, so the result is 0x20FFFFFF.
std::uint32_t apply_context_alpha(double context_alpha, std::uint32_t colour, double alpha)
{
    const double factor = alpha * context_alpha;
    if (factor == 1.0)
        return colour;
    double a = std::trunc(double(colour >> 24) * factor);
    // NaN counts as nothing visible.
    if (!(a > 0.0))
        a = 0.0;
    // The clamp must come before the cast and shift: an alpha of 256 shifted by 24 would lose its
    // only set bit and turn invisible.
    if (a > 255.0)
        a = 255.0;
    return (std::uint32_t(a) << 24) | (colour & 0x00FFFFFFu);
}

namespace detail {

xyz_t transform_point(const graphic::matrix_t& m, const xyz_t& p)
{
    const float x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
    const float y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
    const float z = p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2];
    const float w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
    // A w of 1 needs no division, and a w of 0 would give infinities or NaN, so both return the
    // undivided point.
    if (w == 1.0f || w == 0.0f)
        return {x, y, z};
    return {x / w, y / w, z / w};
}

void place_vertices(const draw::context_t& context, const xyz_t* positions, int count, bool snap, float* out,
                    std::size_t stride)
{
    const bool identity = context_is_identity(context);
    for (int i = 0; i < count; ++i) {
        xyz_t p = identity ? positions[i] : transform_point(*context.base, positions[i]);
        // Snapping follows the transform so that final screen positions land on whole pixels: 10.5
        // becomes 10 and is stored as 9.5, 11.5 becomes 12 and is stored as 11.5.
        if (snap) {
            p.x = data::round_half_even(p.x);
            p.y = data::round_half_even(p.y);
        }
        // The stride is in bytes, hence the char pointer. Only the first three floats of each
        // vertex are written; rhw, colour and texture coordinates are left to the caller.
        float* v = reinterpret_cast<float*>(reinterpret_cast<unsigned char*>(out) + stride * std::size_t(i));
        v[0] = p.x - 0.5f;
        v[1] = p.y - 0.5f;
        v[2] = p.z;
    }
}

void draw_colour_fan(const colour_vertex_t* vertices, int count)
{
    IDirect3DDevice9* device = graphic::current_device();
    // Below three vertices there is no triangle, and count - 2 could go negative and wrap to a
    // huge UINT.
    if (!device || count < 3)
        return;
    graphic::fvf_guard_t format{DWORD(fvf_colour)};
    graphic::texture_guard_t texture(0);
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, UINT(count - 2), vertices, sizeof(colour_vertex_t));
}

D3DTexture* loaded_texture(graphic::file_texture_t* texture)
{
    if (!texture)
        return nullptr;
    // A failed load leaves the texture empty, so the next call tries again.
    if (!texture->texture)
        texture->load();
    return texture->texture.get();
}

namespace {
// A file texture that loads through the toolkit's picture loader (the graphics layer's cache in
// the game, pictures of known sizes in tests).
class toolkit_texture_t final : public graphic::file_texture_t {
public:
    explicit toolkit_texture_t(std::wstring path) : file_texture_t(std::move(path), 1) {}
    void load() override
    {
        if (ui::texture_ref loaded = ui::load_texture(path.c_str()))
            texture = std::move(loaded);
    }
};
} // namespace

std::shared_ptr<graphic::file_texture_t> make_file_texture(const std::wstring& path)
{
    return std::make_shared<toolkit_texture_t>(path);
}

void draw_texture_quad(const texture_vertex_t* vertices, graphic::file_texture_t* texture, bool linear)
{
    IDirect3DDevice9* device = graphic::current_device();
    if (!device)
        return;
    // Declared outside the branch so that the filter guards live until after the draw.
    std::optional<graphic::sampler_state_guard_t> min_filter, mag_filter;
    if (linear) {
        min_filter.emplace(0u, D3DSAMP_MINFILTER, DWORD(D3DTEXF_LINEAR));
        mag_filter.emplace(0u, D3DSAMP_MAGFILTER, DWORD(D3DTEXF_LINEAR));
    }
    graphic::fvf_guard_t format{DWORD(fvf_texture)};
    graphic::texture_guard_t stage(0);
    D3DTexture* t = loaded_texture(texture);
    // With no texture to bind, the quad is still drawn, with stage 0 empty.
    device->SetTexture(0, t ? t->texture.get() : nullptr);
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, vertices, sizeof(texture_vertex_t));
}

} // namespace detail
} // namespace tovel::widget
