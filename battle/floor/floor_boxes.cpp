// Box overlays of the floor: translucent squares over cells that pulse while the mode runs.
#include <windows.h>
#include <d3d9.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/host/host.h"
#include "battle/floor/overlays.h"
#include "battle/floor/overlays_local.h"
#include "data/numeric.h"
#include "engine/core/frame_record.h"
#include "engine/core/rendered_camera.h"
#include "engine/graphic/device_link.h"
#include "engine/graphic/guards.h"
#include "engine/node/containers.h"

namespace tovel::stratum {

namespace {

// Slightly below the 0.2 of the line overlays, so a square and an outline over the same cell do
// not share one plane.
constexpr float box_height = 0.175f;

// Four corners per cell, in ring order, which is what the 0, 1, 2, 2, 3, 0 index pattern in
// prepare expects. A cell listed twice gives two squares, which then blend over each other.
std::vector<world_point_t> cell_squares(const std::vector<grid_no>& cells)
{
    std::vector<world_point_t> p;
    for (grid_no c : cells) {
        const world_point_t w = cell_index_to_world(uint32_t(c));
        p.push_back({w.x - 2, box_height, w.z - 2});
        p.push_back({w.x + 2, box_height, w.z - 2});
        p.push_back({w.x + 2, box_height, w.z + 2});
        p.push_back({w.x - 2, box_height, w.z + 2});
    }
    // With no cells there is still one quad, made of NaN points, so the constructor gets four
    // points to hold and not an empty array.
    if (p.empty()) {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        p.assign(4, world_point_t{nan, nan, nan});
    }
    return p;
}

} // namespace

base_box_n::drawer_t::drawer_t(base_box_n* owner_, int32_t order_, int32_t index, bool depth)
    : colour_index(index), depth_test(depth ? 1 : 0), owner(owner_)
{
    draw::node_t::order = order_;
    draw::node_t::sub_order = 1.0f;
    advancer::node_t::priority = 0;
}

// Each drawer keeps its own phase. The absolute cosine repeats every pi and phase grows by 2 per
// unit of advance_time, so one pulse takes about 1.57 units. While the record is not running, the
// last brightness stays.
bool base_box_n::drawer_t::advance(advancer::state_t& record)
{
    if (record.running) {
        phase += 2.0 * record.advance_time;
        pulse = std::fabs(std::cos(phase));
    }
    return true;
}

void base_box_n::drawer_t::draw(draw::context_t&)
{
    IDirect3DDevice9* device = graphic::current_device();
    if (!device || owner->indices.empty())
        return;
    const uint32_t colour = owner->colours[colour_index];
    // The pulse scales only the top byte of the colour: an alpha of 96 at a pulse of 0.5 becomes
    // 48. The clamp keeps the result inside one byte before the shift.
    const double scaled = data::round_half_even_generic(double(colour >> 24) * pulse);
    const uint32_t a = uint32_t(std::clamp(scaled, 0.0, 255.0));
    // Both drawers share the owner's vertices, so each has to write its own colour into them right
    // before it draws.
    for (box_vertex_t& v : owner->vertices)
        v.diffuse = (a << 24) | (colour & 0x00FFFFFF);
    graphic::texture_guard_t texture(0);
    device->SetTexture(0, nullptr);
    graphic::fvf_guard_t fvf(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    graphic::render_state_guard_t alpha_test(D3DRS_ALPHATESTENABLE, 0);
    graphic::render_state_guard_t z_write(D3DRS_ZWRITEENABLE, 0);
    graphic::render_state_guard_t z_test(D3DRS_ZENABLE, depth_test);
    graphic::render_state_guard_t cull(D3DRS_CULLMODE, D3DCULL_NONE);
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, UINT(owner->vertices.size()), UINT(owner->indices.size() / 3),
                                   owner->indices.data(), D3DFMT_INDEX16, owner->vertices.data(),
                                   sizeof(box_vertex_t));
}

// Only the pointer first is kept, so the points must outlive this object. self owns the object
// under construction and lets it enter the container already here.
base_box_n::base_box_n(const std::shared_ptr<base_box_n>& self, implement_t& floor, const world_point_t* first,
                       int32_t quads, uint32_t colour)
    : points(first), point_count(quads * 4)
{
    order = int32_t(0x80000005u);
    sub_order = 1.0f;
    // Two passes share the colour: the stronger one (191) is depth tested, the fainter one (64) is
    // not and so also shows through whatever stands in front.
    colours[0] = alpha_scaled(colour, 191);
    colours[1] = alpha_scaled(colour, 64);
    projected.resize(size_t(point_count));
    vertices.reserve(size_t(point_count));
    drawers[0] = std::make_shared<drawer_t>(this, int32_t(0x80000005u), 0, true);
    drawers[1] = std::make_shared<drawer_t>(this, 6, 1, false);
    if (draw::container_t* container = floor.draw_context()) {
        container->push(self);
        for (auto& d : drawers)
            container->push(std::static_pointer_cast<draw::node_t>(d));
    }
    if (advancer::container_t* advancers = floor.advancer_context())
        for (auto& d : drawers)
            advancers->push(std::static_pointer_cast<advancer::node_t>(d));
}

// Fills the vertices and indices that both drawers use. The work is repeated only when the
// camera's change counter differs from the last one seen; a change to the points alone would not
// be noticed.
void base_box_n::prepare(draw::context_t&)
{
    const graphic::rendered_camera_t& camera = graphic::rendered_camera();
    if (point_count == 0 || camera.change_counter == camera_stamp)
        return;
    camera_stamp = camera.change_counter;
    std::vector<graphic::screen_point_t> screen(static_cast<size_t>(point_count));
    for (int32_t i = 0; i < point_count; ++i) {
        screen[size_t(i)] = graphic::project_point(camera, points[i].x, points[i].y, points[i].z);
        projected[size_t(i)] = {screen[size_t(i)].x, screen[size_t(i)].y, screen[size_t(i)].z};
    }
    vertices.assign(size_t(point_count), box_vertex_t{0, 0, 0, 1.0f, colours[0]});
    size_t used = 0;
    for (int32_t q = 0; q + 4 <= point_count; q += 4) {
        bool shown = false;
        for (int i = 0; i < 4 && !shown; ++i)
            shown = in_game_area(screen[size_t(q + i)]);
        if (!shown)
            continue;
        for (int i = 0; i < 4; ++i) {
            vertices[used].x = screen[size_t(q + i)].x;
            vertices[used].y = screen[size_t(q + i)].y;
            vertices[used].z = screen[size_t(q + i)].z;
            ++used;
        }
    }
    vertices.resize(used);
    indices.clear();
    for (size_t q = 0; q < used / 4; ++q) {
        // Indices are 16 bits wide, enough for 16384 shown squares. The second square (q = 1) has
        // base 4 and gives 4, 5, 6, 6, 7, 4.
        const uint16_t base = uint16_t(q * 4);
        for (uint16_t i : {0, 1, 2, 2, 3, 0})
            indices.push_back(uint16_t(base + i));
    }
}

// The points are built in the line_points_t base, which must come before base_box_n among the
// bases, because base_box_n takes a pointer into them.
raw_grid_box_t::raw_grid_box_t(const std::shared_ptr<raw_grid_box_t>& self, implement_t& floor,
                               const std::vector<grid_no>& cells, uint32_t colour)
    : line_points_t{cell_squares(cells)},
      base_box_n(self, floor, owned_points.data(), int32_t(owned_points.size() / 4), colour), key_cells(cells),
      key_colour(colour)
{
}

std::shared_ptr<raw_grid_box_t> implement_t::grid_boxes(const std::vector<grid_no>& cells)
{
    const uint32_t colour = 0x80ff4000u;
    // The cell lists are compared element by element, so the same cells in another order make a
    // new object.
    if (auto live = find_cached(overlays->boxes,
                                [&](const raw_grid_box_t& b) { return b.key_colour == colour && b.key_cells == cells; }))
        return live;
    auto made = pre_shared::make<raw_grid_box_t>(*this, cells, colour);
    overlays->boxes.push_back(made);
    return made;
}

} // namespace tovel::stratum
