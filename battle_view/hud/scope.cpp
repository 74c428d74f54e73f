// The scope's grid, fades and its one indexed draw.
#include "battle_view/hud/scope.h"

#include <d3d9.h>

#include <array>
#include <cmath>

#include "battle_view/actor/overlay_place.h"
#include "data/numeric.h"
#include "engine/graphic/blend.h"
#include "engine/graphic/device_link.h"
#include "engine/graphic/file_texture.h"
#include "engine/graphic/guards.h"
#include "foundation/files/folders.h"
#include "graphics/texture.h"
#include "ui/widget/base.h"

namespace tovel::Interface {

namespace {
// Darkens the picture around a hole, using a 4 x 4 vertex grid whose middle cell carries the hole
// texture. The constructor fixes the radii and fills the resting grid; advance fades the scope by
// whether it has live owners; draw picks the resting or the shifted grid, colours a copy and sends
// it in one call. Vertices go to the device as raw memory, so their layout has to match the vertex
// format named in draw.
static_assert(sizeof(scope_t::vertex_t) == 28, "XYZRHW | DIFFUSE | TEX1");

// Two triangles a cell, cells with top-left vertex 0, 1, 2, 4, 5, 6, 8, 9, 10.
constexpr std::array<std::uint16_t, 54> grid_indices = [] {
    std::array<std::uint16_t, 54> out{};
    // Vertices run four to a row, so 3, 7 and 11 end a row and start no cell. Corner 5, the middle
    // cell, gives 5, 6, 10 and 10, 9, 5.
    const std::uint16_t corners[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
    int i = 0;
    for (std::uint16_t a : corners) {
        const std::uint16_t tri[6] = {a, std::uint16_t(a + 1), std::uint16_t(a + 5), std::uint16_t(a + 5),
                                      std::uint16_t(a + 4), a};
        for (std::uint16_t v : tri)
            out[std::size_t(i++)] = v;
    }
    return out;
}();

// Moves an edge onto a Direct3D 9 pixel border: 100.3 becomes 99.5.
float edge(double v) { return float(data::round_half_even(float(v))) - 0.5f; }
} // namespace

picture_rect_t picture_rect()
{
    const screen_fit_t fit = screen_fit();
    return {float(fit.left), float(fit.top), float(fit.left + 1280.0 * fit.scale), float(fit.top + 720.0 * fit.scale)};
}

scope_t::scope_t(std::shared_ptr<scope_target_t> target_, std::int32_t kind_, bool show_at_once)
    : target(std::move(target_)), alpha(show_at_once ? 1.0 : 0.0), kind(kind_)
{
    draw::node_t::order = hud_order::scope;
    draw::node_t::sub_order = 1.0f;
    hole = std::make_shared<graphic::file_texture_t>(CreateFileName(ReadFolderTable, 17, L"battle\\hole"), 1);
    struct size_t_ {
        float base, h, v, y;
    };
    static constexpr size_t_ kinds[5] = {
        {80, 1.0f, 1.0f, 0.43f}, {140, 1.0f, 1.0f, 0.4475f}, {200, 1.1f, 0.966f, 0.465f},
        {260, 1.2f, 0.933f, 0.4825f}, {320, 1.3f, 0.9f, 0.5f},
    };
    // Kinds outside 0 to 3 use the last row. Kind 2 gets radii of 220 and 193.2 before the screen
    // scale.
    const size_t_& k = kinds[kind >= 0 && kind < 4 ? kind : 4];
    const float scale = float(screen_fit().scale);
    horizontal_radius = k.base * k.h * scale;
    vertical_radius = k.base * k.v * scale;
    centre_y = k.y;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            auto& v = base[std::size_t(4 * r + c)];
            v.z = 0.0f;
            v.rhw = 1.0f;
            v.colour = 0xFFFFFFFFu;
            // Both left columns have u 0 and both right ones 1, so the whole texture falls in the
            // middle cell and the outer cells stretch its border.
            v.u = c < 2 ? 0.0f : 1.0f;
            v.v = r < 2 ? 0.0f : 1.0f;
        }
    // Has to follow the radii and centre_y, which it reads. It writes only x and y, so the fields
    // set above last.
    build_grid(base, {0, 0}, picture_rect());
}

void scope_t::build_grid(grid_t& grid, point2_t offset, const picture_rect_t& p) const
{
    const double cx = p.left + (p.right - p.left) * 0.5 + offset.x;
    const double cy = p.top + (p.bottom - p.top) * double(centre_y) + offset.y;
    const float x1 = edge(cx - horizontal_radius), x2 = edge(cx + horizontal_radius);
    const float y1 = edge(cy - vertical_radius), y2 = edge(cy + vertical_radius);
    // The outer edges give way when the hole leaves the picture, so columns never fold over: with
    // the picture at 0 and x1 at -40.5, the left column has zero width.
    const float xs[4] = {std::min(p.left - 0.5f, x1), x1, x2, std::max(p.right - 0.5f, x2)};
    const float ys[4] = {std::min(p.top - 0.5f, y1), y1, y2, std::max(p.bottom - 0.5f, y2)};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            grid[std::size_t(4 * r + c)].x = xs[c];
            grid[std::size_t(4 * r + c)].y = ys[r];
        }
}

bool scope_t::advance(advancer::state_t& record)
{
    if (!record.running)
        return true;
    while (!owners.empty() && owners.back().expired())
        owners.pop_back();
    const double dt = record.advance_time;
    // A full fade takes a third of a second. A scope made invisible needs an owner before its
    // first running step, or it ends there.
    if (owners.empty()) {
        alpha -= 3.0 * dt;
        if (alpha <= 0.0)
            suicide();
    } else if (alpha < 1.0) {
        alpha = std::min(1.0, alpha + 3.0 * dt);
    }
    return true;
}

// While the target does not follow, a zero offset keeps the last shifted grid. Once it follows,
// the shifted grid is still used until the offset returns to zero, then dropped for the resting
// one.
const scope_t::grid_t& scope_t::choose_grid()
{
    const bool follows = target && target->follows_look_target && target->follows_look_target();
    if (!follows && !moved)
        moved = base;
    if (moved) {
        const point2_t offset = target && target->subject_offset ? target->subject_offset() : point2_t{};
        if (!(offset.x == 0.0f && offset.y == 0.0f)) {
            build_grid(*moved, offset, picture_rect());
            return *moved;
        }
        if (follows)
            moved.reset();
        else
            return *moved;
    }
    return base;
}

void scope_t::draw(draw::context_t& context)
{
    const std::uint32_t colour = modulate_alpha(0x60000000u, alpha, widget::context_alpha(context));
    if ((colour >> 24) == 0)
        return;
    // A copy, so the fade colour never reaches the stored grids.
    grid_t grid = choose_grid();
    for (auto& v : grid)
        v.colour = colour;
    IDirect3DDevice9* device = graphic::current_device();
    if (!device)
        return;
    graphic::sampler_state_guard_t min_filter(0, D3DSAMP_MINFILTER, DWORD(D3DTEXF_LINEAR));
    graphic::sampler_state_guard_t mag_filter(0, D3DSAMP_MAGFILTER, DWORD(D3DTEXF_LINEAR));
    graphic::blend_ex_guard_t blend;
    apply_default_blend(blend);
    graphic::fvf_guard_t format{DWORD(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1)};
    graphic::texture_guard_t texture(0);
    if (hole && !hole->texture)
        hole->load();
    device->SetTexture(0, hole && hole->texture ? hole->texture->texture2d() : nullptr);
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 16, 18, grid_indices.data(), D3DFMT_INDEX16, grid.data(),
                                   sizeof(vertex_t));
}

} // namespace tovel::Interface
