// Round shadows: the fog fade, the indexed draw and the shadow pass.
#include "engine/core/round_shadow.h"

#include <windows.h>
#include <d3d9.h>

#include <cmath>
#include <cstring>
#include <optional>

#include "engine/graphic/blend.h"
#include "engine/graphic/device_link.h"
#include "engine/graphic/guards.h"
#include "graphics/d3d_app.h"
#include "graphics/texture.h"

namespace tovel::core {

namespace {

// Direct3D hands every render state back as a DWORD. For the fog distances that DWORD holds the
// bit pattern of a float, so the bits are copied over rather than converted as a number. The
// fallback covers a device that refuses the query.
float read_float_state(IDirect3DDevice9* device, D3DRENDERSTATETYPE state, float fallback)
{
    DWORD bits = 0;
    if (FAILED(device->GetRenderState(state, &bits)))
        return fallback;
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

namespace ROUND_SHADOW {

void fade_by_fog(std::vector<vertex_t>& out, const std::vector<vertex_t>& in, const float eye[3], float fog_start,
                 float fog_end)
{
    out.assign(in.begin(), in.end());
    for (vertex_t& v : out) {
        const float dx = v.x - eye[0], dy = v.y - eye[1], dz = v.z - eye[2];
        // The distance is the true length from the eye, not view depth, so turning the camera on
        // the spot leaves the fade unchanged.
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        const std::uint32_t a = v.colour >> 24;
        // With start 10, end 20, alpha 128 and a vertex 15 away this is 128 * 0.5 + 0.5 = 64.5,
        // stored as 64. The caller must make sure that start and end differ.
        const float scaled = static_cast<float>(a) * ((fog_end - d) / (fog_end - fog_start)) + 0.5f;
        // Nearer than the fog start the factor exceeds 1 and the vertex stays as copied. The
        // negated test also leaves it alone when the result is not a number.
        if (!(scaled < static_cast<float>(a)))
            continue;
        const std::uint32_t faded_alpha = scaled <= 0.0f ? 0u : static_cast<std::uint32_t>(scaled);
        v.colour = (v.colour & 0x00FFFFFFu) | (faded_alpha << 24);
    }
}

void shadow_t::draw(const render_context_t& context)
{
    if (indices.empty()) {
        ++draws;
        return;
    }
    // A second draw in the same frame number discards what was added since the first, so discs are
    // drawn at most once a frame. The counter still moves, as it does on every path, because
    // puppets compare it before adding discs.
    if (context.frame == last_frame) {
        vertices.clear();
        indices.clear();
        ++draws;
        return;
    }
    last_frame = context.frame;
    IDirect3DDevice9* device = graphic::current_device();
    if (device != nullptr) {
        graphic::fvf_guard_t fvf(vertex_fvf);
        graphic::texture_guard_t stage0(0);
        device->SetTexture(0, texture && texture->texture ? texture->texture.get() : nullptr);
        DWORD vertex_mode = D3DFOG_NONE;
        const float start = read_float_state(device, D3DRS_FOGSTART, 0.0f);
        const float end = read_float_state(device, D3DRS_FOGEND, 1.0f);
        // Fading needs linear vertex fog and start below end, which also keeps the divisor in
        // fade_by_fog above zero.
        const bool fade = context.fog_on && SUCCEEDED(device->GetRenderState(D3DRS_FOGVERTEXMODE, &vertex_mode)) &&
                          vertex_mode == D3DFOG_LINEAR && start < end;
        if (fade) {
            float eye[3] = {0, 0, 0};
            if (D3DApplication* app = D3D_GetApplication()) {
                eye[0] = app->eye.x;
                eye[1] = app->eye.y;
                eye[2] = app->eye.z;
            }
            fade_by_fog(faded, vertices, eye, start, end);
            // The faded alpha already carries the fog, so device fog is off for this draw;
            // otherwise the fog colour would be mixed into the discs as well.
            graphic::render_state_guard_t fog(D3DRS_FOGENABLE, FALSE);
            draw_indexed(faded, indices);
        } else {
            draw_indexed(vertices, indices);
        }
    }
    // The lists are emptied even without a device, so discs do not pile up while nothing can be
    // drawn.
    vertices.clear();
    indices.clear();
    ++draws;
}

} // namespace ROUND_SHADOW

void draw_indexed(const std::vector<ROUND_SHADOW::vertex_t>& vertices, const std::vector<std::uint16_t>& indices)
{
    IDirect3DDevice9* device = graphic::current_device();
    if (device == nullptr || vertices.empty() || indices.size() < 3)
        return;
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(vertices.size()),
                                   static_cast<UINT>(indices.size() / 3), indices.data(), D3DFMT_INDEX16,
                                   vertices.data(), sizeof(ROUND_SHADOW::vertex_t));
}

void draw_round_shadows(shadow_list_t& shadows, const render_context_t& context)
{
    graphic::blend_ex_guard_t blend_ex;
    graphic::apply_blend_ex(*graphic::raw_blend_ex_preset(3));
    graphic::blend_guard_t blend;
    graphic::apply_blend_preset(6);
    graphic::world_transform_guard_t world;
    // The discs are in world space: the field's last model leaves its own world transform behind.
    graphic::apply_world_transform(graphic::identity_matrix());
    graphic::guard_stack_t states;
    states.push<graphic::render_state_guard_t>(D3DRS_ALPHABLENDENABLE, TRUE);
    states.push<graphic::render_state_guard_t>(D3DRS_ALPHATESTENABLE, FALSE);
    states.push<graphic::render_state_guard_t>(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    states.push<graphic::render_state_guard_t>(D3DRS_ZENABLE, TRUE);
    // Discs are tested against depth but do not write it, so overlapping discs do not hide one
    // another or what is drawn later.
    states.push<graphic::render_state_guard_t>(D3DRS_ZWRITEENABLE, FALSE);
    states.push<graphic::render_state_guard_t>(D3DRS_LIGHTING, FALSE);
    states.push<graphic::sampler_state_guard_t>(0u, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    // The index stays put after an erase because the next entry slides into the slot: with live,
    // dead, live, the erase at 1 brings the third entry to 1.
    for (std::size_t i = 0; i < shadows.size();) {
        if (auto shadow = shadows[i].lock()) {
            shadow->draw(context);
            ++i;
        } else {
            shadows.erase(shadows.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

} // namespace tovel::core
