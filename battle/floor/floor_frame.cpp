// The enclosed-area frame: a dark quad on the ground and a bright frame floating above a
// rectangle of cells, drawn from the picture "battle\waku02b".
#include <windows.h>
#include <d3d9.h>

#include "battle/floor/overlays.h"
#include "battle/floor/overlays_local.h"
#include "engine/graphic/device_link.h"
#include "engine/graphic/file_texture.h"
#include "engine/graphic/guards.h"
#include "engine/node/containers.h"
#include "foundation/files/folders.h"
#include "graphics/texture.h"

namespace tovel::stratum {

namespace {

// Must match the layout of frame_vertex_t: position, colour, one pair of texture coordinates. The
// positions are in world space, so the device's transforms apply.
constexpr DWORD frame_fvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Loads the picture at the first draw that needs it. While it has not loaded, each draw tries
// again, and a null result means drawing without a texture.
IDirect3DBaseTexture9* frame_texture(grid_enclosed_t& frame)
{
    if (!frame.texture)
        return nullptr;
    if (!frame.texture->texture)
        frame.texture->load();
    return frame.texture->texture ? frame.texture->texture->texture.get() : nullptr;
}

// Texture, vertex format and linear filtering for both passes; restored when it ends.
struct frame_states_t {
    // texture_saved has to be built before SetTexture runs, so that it still sees the texture that
    // was bound.
    explicit frame_states_t(IDirect3DDevice9* device, IDirect3DBaseTexture9* texture)
        : texture_saved(0), fvf(frame_fvf), min_filter(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR),
          mag_filter(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR)
    {
        device->SetTexture(0, texture);
    }
    graphic::texture_guard_t texture_saved;
    graphic::fvf_guard_t fvf;
    graphic::sampler_state_guard_t min_filter;
    graphic::sampler_state_guard_t mag_filter;
};

} // namespace

grid_enclosed_t::lo_t::lo_t(grid_enclosed_t* owner_) : owner(owner_)
{
    order = int32_t(0x8000000fu);
    sub_order = 1.0f;
}

// Draws the first two quads, the dark one and the stronger bright one, both depth tested.
void grid_enclosed_t::lo_t::draw(draw::context_t&)
{
    IDirect3DDevice9* device = graphic::current_device();
    if (!device)
        return;
    frame_states_t states(device, frame_texture(*owner));
    static const uint16_t indices[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    graphic::render_state_guard_t z_test(D3DRS_ZENABLE, 1);
    // This guard gets no value of its own; it puts back the state that the two passes change
    // directly on the device.
    graphic::render_state_guard_t z_write(D3DRS_ZWRITEENABLE);
    // Alpha 96 splits the pixels: the first pass takes those above it, the second the rest, so a
    // pixel is drawn in one of the two. Alpha testing itself is not switched on here and has to be
    // on already.
    graphic::render_state_guard_t alpha_ref(D3DRS_ALPHAREF, 96);
    graphic::render_state_guard_t alpha_func(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    // The solid pixels write depth; the translucent rest is drawn again without it.
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 12, 4, indices, D3DFMT_INDEX16, owner->vertices,
                                   sizeof(frame_vertex_t));
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_LESSEQUAL);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 12, 4, indices, D3DFMT_INDEX16, owner->vertices,
                                   sizeof(frame_vertex_t));
}

grid_enclosed_t::hi_t::hi_t(grid_enclosed_t* owner_) : owner(owner_)
{
    order = 16;
    sub_order = 1.0f;
}

// Draws the third quad, the faint copy of the bright frame, without a depth test, so it shows
// through whatever covers the frame.
void grid_enclosed_t::hi_t::draw(draw::context_t&)
{
    IDirect3DDevice9* device = graphic::current_device();
    if (!device)
        return;
    frame_states_t states(device, frame_texture(*owner));
    static const uint16_t indices[6] = {8, 9, 10, 8, 10, 11};
    graphic::render_state_guard_t z_test(D3DRS_ZENABLE, 0);
    graphic::render_state_guard_t z_write(D3DRS_ZWRITEENABLE, 0);
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 12, 2, indices, D3DFMT_INDEX16, owner->vertices,
                                   sizeof(frame_vertex_t));
}

grid_enclosed_t::grid_enclosed_t(implement_t& floor, const grid_rect_t& rect)
{
    const wchar_t* path = CreateFileName(ReadFolderTable, 17, L"battle\\waku02b");
    texture = std::make_shared<graphic::file_texture_t>(path ? path : L"", 1);
    for (frame_vertex_t& v : vertices)
        v = {0, 0, 0, 0xffffffffu, 0, 0};
    // Margins reach out from the outer cells' coordinates, and rect's far edges are exclusive: x0
    // = 3 and x1 = 6 with a margin of 0.7 run from 2.3 to 5.7. The two bright quads coincide; lo
    // draws the one with alpha 0xc0, hi the one with 0x40.
    struct quad_t {
        float margin, height;
        uint32_t diffuse;
    } quads[3] = {{0.575f, 0.2f, 0x80000000u}, {0.7f, 2.0f, 0xc0ffffffu}, {0.7f, 2.0f, 0x40ffffffu}};
    for (int q = 0; q < 3; ++q) {
        const float m = quads[q].margin, h = quads[q].height;
        const world_point_t a = grid_float_to_world_at(float(rect.x0) - m, float(rect.y1 - 1) + m, h);
        const world_point_t b = grid_float_to_world_at(float(rect.x1 - 1) + m, float(rect.y0) - m, h);
        const uint32_t d = quads[q].diffuse;
        vertices[4 * q + 0] = {a.x, h, a.z, d, 0, 0};
        vertices[4 * q + 1] = {a.x, h, b.z, d, 0, 1};
        vertices[4 * q + 2] = {b.x, h, b.z, d, 1, 1};
        vertices[4 * q + 3] = {b.x, h, a.z, d, 1, 0};
    }
    // Both nodes hold a plain pointer to this frame, so they must not be drawn after it is gone.
    lo = std::make_shared<lo_t>(this);
    hi = std::make_shared<hi_t>(this);
    if (draw::container_t* container = floor.draw_context()) {
        container->push(lo);
        container->push(hi);
    }
}

grid_enclosed_t::~grid_enclosed_t() = default;

// The cache holds the frames weakly, so a frame lives as long as a caller keeps it.
std::shared_ptr<grid_enclosed_t> implement_t::grid_frame(const grid_rect_t& rect)
{
    auto& frames = overlays->frames;
    auto it = frames.find(rect);
    if (it != frames.end())
        if (auto live = it->second.lock())
            return live;
    auto made = std::make_shared<grid_enclosed_t>(*this, rect);
    frames[rect] = made;
    // Expired entries are swept only when a new frame is made; the new one survives because made
    // still holds it.
    for (auto f = frames.begin(); f != frames.end();)
        f = f->second.expired() ? frames.erase(f) : std::next(f);
    return made;
}

} // namespace tovel::stratum
