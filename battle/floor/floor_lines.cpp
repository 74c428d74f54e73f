// Line overlays of the floor: the cell grid, outlines around cells and rays of outlines.
#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/host/host.h"
#include "battle/floor/overlays.h"
#include "battle/floor/overlays_local.h"
#include "engine/core/rendered_camera.h"
#include "engine/graphic/device_link.h"
#include "engine/graphic/guards.h"
#include "engine/node/containers.h"
#include "graphics/d3d_app.h"

namespace tovel::stratum {

namespace {

constexpr float line_height = 0.2f;
constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();

// Adds wrapping, as the draw orders are read as unsigned sums.
int32_t order_plus(int32_t order, uint32_t add)
{
    // Adding 0x80000005 to 1 gives 0x80000006; the sum is done unsigned, since signed overflow is
    // undefined.
    return int32_t(uint32_t(order) + add);
}

// A closed strip of five points, the last equal to the first. At 2 units from the centre it stays
// inside the cell's own edges at 2.5, so outlines of neighbouring cells keep 1 unit apart.
void square_outline(std::vector<world_point_t>& out, grid_no cell)
{
    const world_point_t c = cell_index_to_world(uint32_t(cell));
    out.push_back({c.x - 2, line_height, c.z - 2});
    out.push_back({c.x + 2, line_height, c.z - 2});
    out.push_back({c.x + 2, line_height, c.z + 2});
    out.push_back({c.x - 2, line_height, c.z + 2});
    out.push_back({c.x - 2, line_height, c.z - 2});
}

// At least one strip: an empty list gets one strip of NaN points.
std::vector<world_point_t> with_one_strip(std::vector<world_point_t> points, int n)
{
    if (points.empty())
        points.assign(size_t(n), world_point_t{nan_f, nan_f, nan_f});
    return points;
}

} // namespace

// ---- base_line_t ----

base_line_t::drawer_t::drawer_t(base_line_t* owner_, int32_t order_, uint32_t colour_, bool depth)
    : colour(colour_), depth_test(depth ? 1 : 0), owner(owner_)
{
    order = order_;
    sub_order = 1.0f;
}

// Draws the strips that prepare found visible. The line object gets the world points with the
// camera's combined matrix; the fallback uses visible_screen, which holds the same strips already
// projected.
void base_line_t::drawer_t::draw(draw::context_t&)
{
    IDirect3DDevice9* device = graphic::current_device();
    if (!device || owner->visible.empty())
        return;
    graphic::render_state_guard_t z_write(D3DRS_ZWRITEENABLE, 0);
    graphic::render_state_guard_t z_test(D3DRS_ZENABLE, depth_test);
    const graphic::rendered_camera_t& camera = graphic::rendered_camera();
    D3DXMATRIX combined(&camera.combined.m[0][0]);
    const size_t n = size_t(owner->strip_points);
    std::vector<D3DXVECTOR3> strip(n);
    ID3DXLine* line = owner->line;
    bool drawn = false;
    if (line && SUCCEEDED(line->Begin())) {
        drawn = true;
        for (size_t at = 0; at + n <= owner->visible.size() && drawn; at += n) {
            for (size_t i = 0; i < n; ++i)
                strip[i] = {owner->visible[at + i].x, owner->visible[at + i].y, owner->visible[at + i].z};
            // The first strip that fails ends the loop, and the fallback then draws all strips
            // from the beginning.
            drawn = SUCCEEDED(line->DrawTransform(strip.data(), DWORD(n), &combined, colour));
        }
        // End has to follow each successful Begin, also after a failed strip.
        line->End();
    }
    if (drawn)
        return;
    // Without a line object (or a runtime whose line object cannot transform), thin strips of the
    // projected points.
    struct vertex_t {
        float x, y, z, rhw;
        D3DCOLOR colour;
    };
    std::vector<vertex_t> vertices(n);
    graphic::texture_guard_t texture(0);
    device->SetTexture(0, nullptr);
    graphic::fvf_guard_t fvf(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    for (size_t at = 0; at + n <= owner->visible_screen.size(); at += n) {
        for (size_t i = 0; i < n; ++i) {
            const world_point_t& p = owner->visible_screen[at + i];
            vertices[i] = {p.x, p.y, p.z, 1.0f, colour};
        }
        // A strip of n points has n - 1 segments: 4 for an outline, 1 for a grid edge.
        device->DrawPrimitiveUP(D3DPT_LINESTRIP, UINT(n - 1), vertices.data(), sizeof(vertex_t));
    }
}

// Keeps the pointer first, so the points must outlive the object; strips of n points lie one after
// another. Without a draw container the object is still complete but is not entered anywhere to be
// drawn.
base_line_t::base_line_t(const std::shared_ptr<base_line_t>& self, implement_t& floor, const world_point_t* first,
                         int32_t strips, int32_t n, uint32_t colour_, int32_t requested_order, bool emphasis)
    : strip_points(n), points(first), point_count(strips * n), colour(colour_)
{
    order = order_plus(requested_order, 0x80000005u);
    sub_order = 1.0f;
    projected.resize(size_t(point_count));
    visible.reserve(size_t(point_count));
    if (IDirect3DDevice9* device = graphic::current_device()) {
        // A failed creation leaves line null, and draw then takes the fallback.
        if (SUCCEEDED(D3DXCreateLine(device, &line)) && line) {
            line->SetAntialias(TRUE);
            line->SetWidth(float(host::record.display_scale));
        } else {
            line = nullptr;
        }
    }
    draw::container_t* container = floor.draw_context();
    // The emphasised form has a single drawer in full colour, one order below the usual
    // 0x80000005, so drawers[1] stays null.
    if (emphasis) {
        order = order_plus(0, 0x80000004u);
        drawers[0] = std::make_shared<drawer_t>(this, order_plus(0, 0x80000004u), colour, true);
    } else {
        // As with the boxes, a depth-tested pass at 191 and a fainter one at 64 that shows through
        // what stands in front.
        drawers[0] = std::make_shared<drawer_t>(this, order_plus(requested_order, 0x80000005u), alpha_scaled(colour, 191),
                                                true);
        drawers[1] = std::make_shared<drawer_t>(this, requested_order + 6, alpha_scaled(colour, 64), false);
    }
    if (container) {
        container->push(self);
        for (auto& d : drawers)
            if (d)
                container->push(d);
    }
    D3D_AddResetHandler(&base_line_t::on_device_reset, this);
}

base_line_t::~base_line_t()
{
    // The handler goes first, as it gets a plain pointer to this object and uses line. The drawers
    // are let go before the line they draw with is released.
    D3D_RemoveResetHandler(&base_line_t::on_device_reset, this);
    drawers[0].reset();
    drawers[1].reset();
    if (line)
        line->Release();
}

void base_line_t::on_device_reset(int phase, int, void* self)
{
    ID3DXLine* line = static_cast<base_line_t*>(self)->line;
    if (!line)
        return;
    // Direct3D cannot reset while the line object holds device resources, so OnLostDevice has to
    // come before the reset (phase 0) and OnResetDevice after it.
    if (phase == 0)
        line->OnLostDevice();
    else
        line->OnResetDevice();
}

void base_line_t::prepare(draw::context_t&)
{
    const graphic::rendered_camera_t& camera = graphic::rendered_camera();
    // The points are projected again only when the camera has changed since the last call.
    if (point_count == 0 || camera.change_counter == camera_stamp)
        return;
    camera_stamp = camera.change_counter;
    for (int32_t i = 0; i < point_count; ++i) {
        graphic::screen_point_t s = graphic::project_point(camera, points[i].x, points[i].y, points[i].z);
        projected[size_t(i)] = {s.x, s.y, s.z};
    }
    visible.clear();
    visible_screen.clear();
    for (int32_t at = 0; at + strip_points <= point_count; at += strip_points) {
        bool shown = false;
        // A strip is kept or dropped whole, and one point inside the game area is enough to keep
        // it. The world and the screen lists grow together so that they stay in step.
        for (int32_t i = 0; i < strip_points && !shown; ++i)
            shown = in_game_area(projected[size_t(at + i)]);
        if (shown) {
            visible.insert(visible.end(), points + at, points + at + strip_points);
            visible_screen.insert(visible_screen.end(), projected.begin() + at, projected.begin() + at + strip_points);
        }
    }
}

// ---- the primitives ----

grid_line_t::grid_line_t(const std::shared_ptr<grid_line_t>& self, implement_t& floor, bool emphasis)
    : line_points_t{floor.grid_edge_segments()},
      base_line_t(self, floor, owned_points.data(), int32_t(owned_points.size() / 2), 2, emphasis ? 0xff808080u : 0xffffffffu, 0,
                  emphasis)
{
    // Replaces the width and smoothing that the base constructor has set; line can be null.
    if (emphasis && line) {
        line->SetWidth(float(8.0 * host::record.display_scale));
        line->SetAntialias(FALSE);
    }
}

// Built once and kept, so a later change to the cells does not show. Points come in pairs, each
// pair one segment.
const std::vector<world_point_t>& implement_t::grid_edge_segments()
{
    overlay_cache_t& cache = *overlays;
    if (cache.edges_built)
        return cache.edge_segments;
    std::vector<world_point_t>& out = cache.edge_segments;
    out.reserve(size_t(W) * size_t(H) * 4 * 2);
    auto floor_at = [&](int64_t n) {
        return n >= 0 && n < int64_t(rogue->cells.size()) && rogue->cells[size_t(n)].floor != 0;
    };
    const float h = line_height;
    // Starts at the second cell of the second row, so n - 1 and n - W do not fall before the
    // array.
    for (int64_t n = int64_t(W) + 1; n < int64_t(W) * H; ++n) {
        if (!floor_at(n))
            continue;
        const world_point_t c = cell_index_to_world(uint32_t(n));
        const float X = c.x, Z = c.z;
        // A floor cell draws its right edge and its edge at Z - 2.5 itself. The other two are
        // drawn only where the neighbour is not floor, as a floor neighbour draws them: a lone
        // cell gives 4 segments, two side by side give 7, not 8.
        out.push_back({X + 2.5f, h, Z + 2.5f});
        out.push_back({X + 2.5f, h, Z - 2.5f});
        out.push_back({X - 2.5f, h, Z - 2.5f});
        out.push_back({X + 2.5f, h, Z - 2.5f});
        if (!floor_at(n - 1)) {
            out.push_back({X - 2.5f, h, Z + 2.5f});
            out.push_back({X - 2.5f, h, Z - 2.5f});
        }
        if (!floor_at(n - W)) {
            out.push_back({X - 2.5f, h, Z + 2.5f});
            out.push_back({X + 2.5f, h, Z + 2.5f});
        }
    }
    out = with_one_strip(std::move(out), 2);
    cache.edges_built = true;
    return out;
}

// One outline per cell, five points each. As in raw_grid_box_t, the points are built in the
// line_points_t base before base_line_t takes a pointer to them.
raw_grid_pts_t::raw_grid_pts_t(const std::shared_ptr<raw_grid_pts_t>& self, implement_t& floor,
                               const std::vector<grid_no>& cells, uint32_t colour_)
    : line_points_t{with_one_strip(
          [&] {
              std::vector<world_point_t> p;
              for (grid_no c : cells)
                  square_outline(p, c);
              return p;
          }(),
          5)},
      base_line_t(self, floor, owned_points.data(), int32_t(owned_points.size() / 5), 5, colour_, 0, false), key_cells(cells),
      key_colour(colour_)
{
    if (line)
        line->SetWidth(float(3.0 * host::record.display_scale));
}

// Outlines the cells met when going from start in the given direction, until the grid ends or a
// cell has no floor. start itself is left out: from (3, 4) with step (1, 0) and floor up to x = 6,
// the cells at x 4, 5 and 6 are outlined. The requested order of 1 puts rays one above the order
// of outlines.
raw_grid_dir_t::raw_grid_dir_t(const std::shared_ptr<raw_grid_dir_t>& self, implement_t& floor, grid_no start,
                               dir_no direction, uint32_t colour_)
    : line_points_t{with_one_strip(
          [&] {
              std::vector<world_point_t> p;
              p.reserve(size_t(floor.width() + floor.height() + 1) * 5);
              const grid_point_t step = dir_offset(uint32_t(direction));
              grid_point_t at = cell_index_to_point(uint32_t(start));
              // INT_MIN marks a start that has no point. A step of (0, 0) would stay on its cell,
              // and on a floor cell the loop below would not end.
              if (at.x == INT_MIN || (step.x == 0 && step.y == 0))
                  return p;
              for (;;) {
                  at = {at.x + step.x, at.y + step.y};
                  const grid_no n = grid_cell_index(at);
                  // The index is tested first, so cell_at is asked only about cells inside the
                  // grid.
                  if (n == -1 || !floor.cell_at(at).floor)
                      break;
                  square_outline(p, n);
              }
              return p;
          }(),
          5)},
      base_line_t(self, floor, owned_points.data(), int32_t(owned_points.size() / 5), 5, colour_, 1, false), key_start(start),
      key_direction(direction), key_colour(colour_)
{
    if (line)
        line->SetWidth(float(3.0 * host::record.display_scale));
}

// Even directions send one ray from each cell along one side of rect, odd ones a single ray from a
// corner. For a rect 3 wide and 2 high, direction 0 gives 3 rays, direction 2 gives 2 and
// direction 1 gives 1. The far edges are exclusive, hence the - 1.
grid_dir_t::grid_dir_t(implement_t& floor, const grid_rect_t& rect, dir_no d) : key_rect(rect), key_direction(d)
{
    const uint32_t colour = 0xffff8000u;
    auto ray = [&](int x, int y) { rays.push_back(floor.grid_ray(grid_cell_index(grid_point_t{x, y}), d, colour)); };
    switch (d) {
    case 0: for (int x = rect.x0; x < rect.x1; ++x) ray(x, rect.y0); break;
    case 2: for (int y = rect.y0; y < rect.y1; ++y) ray(rect.x1 - 1, y); break;
    case 4: for (int x = rect.x0; x < rect.x1; ++x) ray(x, rect.y1 - 1); break;
    case 6: for (int y = rect.y0; y < rect.y1; ++y) ray(rect.x0, y); break;
    case 1: ray(rect.x1 - 1, rect.y0); break;
    case 3: ray(rect.x1 - 1, rect.y1 - 1); break;
    case 5: ray(rect.x0, rect.y1 - 1); break;
    case 7: ray(rect.x0, rect.y0); break;
    default: break;
    }
}

// Corners and directions are paired as in the odd cases of grid_dir_t. The colour differs, and
// since grid_ray compares colours, the two kinds do not share cached rays.
grid_oblique_t::grid_oblique_t(implement_t& floor, const grid_rect_t& rect) : key_rect(rect)
{
    const uint32_t colour = 0xffffff00u;
    rays.push_back(floor.grid_ray(grid_cell_index(grid_point_t{rect.x1 - 1, rect.y0}), 1, colour));
    rays.push_back(floor.grid_ray(grid_cell_index(grid_point_t{rect.x1 - 1, rect.y1 - 1}), 3, colour));
    rays.push_back(floor.grid_ray(grid_cell_index(grid_point_t{rect.x0, rect.y1 - 1}), 5, colour));
    rays.push_back(floor.grid_ray(grid_cell_index(grid_point_t{rect.x0, rect.y0}), 7, colour));
}

// ---- the floor's getters ----

std::shared_ptr<grid_line_t> implement_t::grid_lines()
{
    // The cache holds the grid weakly, so it lives as long as a caller keeps it and is built anew
    // after that, while its edge segments stay cached.
    if (auto live = overlays->grid.lock())
        return live;
    auto made = pre_shared::make<grid_line_t>(*this, false);
    overlays->grid = made;
    return made;
}

std::shared_ptr<raw_grid_pts_t> implement_t::grid_points(const std::vector<grid_no>& cells, uint32_t colour)
{
    if (auto live = find_cached(overlays->outlines,
                                [&](const raw_grid_pts_t& p) { return p.key_colour == colour && p.key_cells == cells; }))
        return live;
    auto made = pre_shared::make<raw_grid_pts_t>(*this, cells, colour);
    overlays->outlines.push_back(made);
    return made;
}

std::shared_ptr<raw_grid_dir_t> implement_t::grid_ray(grid_no start, dir_no direction, uint32_t colour)
{
    if (auto live = find_cached(overlays->rays, [&](const raw_grid_dir_t& r) {
            return r.key_start == start && r.key_direction == direction && r.key_colour == colour;
        }))
        return live;
    // make supplies the self argument, with which the constructor enters the new object in the
    // draw container.
    auto made = pre_shared::make<raw_grid_dir_t>(*this, start, direction, colour);
    overlays->rays.push_back(made);
    return made;
}

std::shared_ptr<grid_dir_t> implement_t::grid_rays(const grid_rect_t& rect, dir_no direction)
{
    if (auto live = find_cached(overlays->ray_groups, [&](const grid_dir_t& g) {
            return g.key_rect == rect && g.key_direction == direction;
        }))
        return live;
    // The group does not enter a container itself; its rays do so when grid_ray makes them, so no
    // self argument is needed here.
    auto made = std::make_shared<grid_dir_t>(*this, rect, direction);
    overlays->ray_groups.push_back(made);
    return made;
}

std::shared_ptr<grid_oblique_t> implement_t::grid_diagonals(const grid_rect_t& rect)
{
    // The colour of the diagonals is fixed, so rect alone identifies them.
    if (auto live = find_cached(overlays->diagonals, [&](const grid_oblique_t& g) { return g.key_rect == rect; }))
        return live;
    auto made = std::make_shared<grid_oblique_t>(*this, rect);
    overlays->diagonals.push_back(made);
    return made;
}

} // namespace tovel::stratum
