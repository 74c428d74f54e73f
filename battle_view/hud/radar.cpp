// The radar: modes and cell sizes, the entry list by kind, the icon and ring batch and its draw.
#include "battle_view/hud/radar.h"

#include <algorithm>
#include <cmath>

#include <d3d9.h>

#include "battle_view/actor/actor.h"
#include "battle_view/actor/decorations.h"
#include "battle/floor/floor.h"
#include "battle/floor/grid_types.h"
#include "battle/floor/rogue_map.h"
#include "battle_view/hud/scope.h"
#include "battle_view/hud/view.h"
#include "data/numeric.h"
#include "data/tuning.h"
#include "engine/graphic/device_link.h"
#include "engine/graphic/file_texture.h"
#include "engine/graphic/guards.h"
#include "foundation/files/folders.h"
#include "graphics/texture.h"

namespace tovel::Interface {

namespace {

// Draws the floor's radar map and lays actor icons and ping rings over it. advance only moves the
// clocks and ring ages; the rest happens in draw, which has the map drawn, works out where it lies
// on the back buffer, fills the vertex and index lists afresh and sends them in one call. The
// actor list is kept between frames and rebuilt when the owner's change counter moves. Icons and
// rings share the kinds table, and the ping counters are indexed by the same kind.
constexpr std::int32_t no_limit = 0x7FFFFFFF;

// The row number is the actor's marker kind, so the length has to agree with ping_counts and with
// the range checks on kinds. Row 0 has icon -1, which build_batch keeps away from the quadrant
// tables by skipping kind 0.
constexpr radar_kind_t kinds[14] = {
    {0, 0.0f, 0, -1, false},
    {0xFF00FF00u, 1.25f, 4, 1, false},
    {0xFFFFC000u, 0.75f, 0, 2, false},
    {0xFF00FF00u, 0.75f, 0, 2, false},
    {0xFF00FF00u, 0.75f, 0, 3, false},
    {0x60FF8000u, 0.75f, 0, 1, false},
    {0xFFFF8000u, 0.75f, 0, 1, false},
    {0xFFFF0000u, 0.75f, 0, 1, false},
    {0xFFFF0000u, 0.75f, no_limit, 1, false},
    {0xFFFF0000u, 0.75f, 0, 1, false},
    {0xFFFF0000u, 2.0f, 0, 1, false},
    {0xFFFF0000u, 3.0f, 0, 1, false},
    {0xFFFFFFFFu, 0.75f, 0, 1, false},
    {0xFFFFFFFFu, 1.25f, 4, 1, true},
};
static_assert(sizeof kinds / sizeof kinds[0] == 14);

// (u, v) of the quadrant's top-left corner; each quadrant is half the texture wide and high.
constexpr float quadrant_u[4] = {0.0f, 0.5f, 0.0f, 0.5f};
constexpr float quadrant_v[4] = {0.0f, 0.0f, 0.5f, 0.5f};

std::int32_t kind_of(const std::shared_ptr<actor_t>& actor) { return actor ? actor->marker.kind : 0; }

// Corners go in as top left, top right, bottom left, bottom right, and the triangles are 0-1-3 and
// 0-2-3 from the base index, which is read before the corners are added. Indices have 16 bits, so
// a batch can address 16384 quads.
void add_quad(std::vector<radar_t::vertex_t>& vertices, std::vector<std::uint16_t>& indices, float left, float top,
              float right, float bottom, std::uint32_t colour, std::int32_t quadrant)
{
    const auto b = std::uint16_t(vertices.size());
    for (const std::uint16_t i : {b, std::uint16_t(b + 1), std::uint16_t(b + 3), b, std::uint16_t(b + 2),
                                  std::uint16_t(b + 3)})
        indices.push_back(i);
    const float u = quadrant_u[quadrant], v = quadrant_v[quadrant];
    vertices.push_back({left, top, 0.0f, 1.0f, colour, u, v});
    vertices.push_back({right, top, 0.0f, 1.0f, colour, u + 0.5f, v});
    vertices.push_back({left, bottom, 0.0f, 1.0f, colour, u, v + 0.5f});
    vertices.push_back({right, bottom, 0.0f, 1.0f, colour, u + 0.5f, v + 0.5f});
}

// Half a cell is added to reach the middle: column 3 with 8-pixel cells and a left edge of 100
// gives 128.
void centre_of(const radar_t::placement_t& at, float x, float z, float& cx, float& cy)
{
    const float column = stratum::world_axis_to_grid(x, std::int32_t(stratum::floor_grid_width), false);
    const float row = stratum::world_axis_to_grid(z, std::int32_t(stratum::floor_grid_height), true);
    cx = (column + 0.5f) * at.cell + at.x0;
    cy = (row + 0.5f) * at.cell + at.y0;
}

} // namespace

// The tighter side decides: 64 x 40 cells with fraction 0.9 and largest 24 give 18 and 16.2, so
// 16. A floor with an empty side gets the largest size unrounded.
float whole_map_cell_size(std::uint32_t width, std::uint32_t height, float fraction, float largest)
{
    if (width == 0 || height == 0)
        return largest;
    const float fit = std::min({1280.0f / float(width) * fraction, 720.0f / float(height) * fraction, largest});
    return data::round_half_even(fit);
}

radar_t::radar_t(implement_t* owner_) : owner(owner_)
{
    draw::node_t::order = hud_order::radar;
    draw::node_t::sub_order = 1.0f;
    normal_cell_size = float(tuning::radar_cell_size());
    whole_fraction = float(tuning::radar_whole_fraction());
    largest_cell_size = float(tuning::radar_largest_cell_size());
    icons = std::make_shared<graphic::file_texture_t>(CreateFileName(ReadFolderTable, 17, L"battle\\radar"), 1);
}

void radar_t::set_mode(std::int32_t wanted)
{
    // Corrected before the comparison below, so asking for mode 0 while in mode 2 changes nothing.
    if (wanted < 1 || wanted > 3)
        wanted = 2;
    if (wanted == mode)
        return;
    const std::int32_t previous = mode;
    mode = wanted;
    if (mode == 2)
        cell_size = normal_cell_size;
    else if (mode == 3)
        cell_size = whole_map_cell_size(stratum::floor_grid_width, stratum::floor_grid_height, whole_fraction,
                                        largest_cell_size);
    if (previous == 1 && owner)
        if (stratum::implement_t* floor = owner->radar_floor())
            floor->map().radar_redraw();
}

void radar_t::reset_ping(std::int32_t kind)
{
    if (kind >= 0 && kind < 14)
        ping_counts[std::size_t(kind)] = 0;
}

bool radar_t::advance(advancer::state_t& record)
{
    if (frozen || !record.running)
        return true;
    const double dt = record.advance_time;
    // The clock starts at 10 and also runs while the radar is off, so the first batch pings at
    // once.
    ping_clock += dt;
    blink_clock += dt;
    for (auto& p : pings)
        p.age += dt;
    return true;
}

void radar_t::rebuild_entries()
{
    if (!owner || owner->actors_changed == seen_changes)
        return;
    seen_changes = owner->actors_changed;
    entries.clear();
    entries.reserve(owner->actors.size());
    for (const auto& [unit, actor] : owner->actors)
        entries.push_back(actor);
    // Later entries are drawn over earlier ones, so higher kinds end up on top; equal kinds keep
    // the owner's order. Actors that are gone sort as kind 0.
    std::stable_sort(entries.begin(), entries.end(), [](const std::weak_ptr<actor_t>& a, const std::weak_ptr<actor_t>& b) {
        return kind_of(a.lock()) < kind_of(b.lock());
    });
}

void radar_t::build_batch(const placement_t& at)
{
    rebuild_entries();
    // The clock goes back to zero and keeps no remainder, so a long gap brings one tick, not
    // several.
    const bool tick = ping_clock >= 1.0;
    if (tick)
        ping_clock = 0.0;
    vertices.clear();
    indices.clear();
    for (const auto& entry : entries) {
        auto actor = entry.lock();
        if (!actor || !actor->marker.shown)
            continue;
        // Popping from the back is enough: the list becomes empty exactly when every hider has
        // expired, and one live hider keeps the icon off.
        auto& hiders = actor->marker.hiders;
        while (!hiders.empty() && hiders.back().expired())
            hiders.pop_back();
        if (!hiders.empty())
            continue;
        const std::int32_t kind = actor->marker.kind;
        if (kind <= 0 || kind >= 14)
            continue;
        const radar_kind_t& row = kinds[kind];
        const auto point = actor->radar_position();
        const vec3 p = *point.position;
        std::uint32_t colour = row.colour;
        if (row.blink) {
            // Pulses between the row's full alpha and nothing: at 0.35 seconds the cosine is about
            // 0.498, which turns 255 into 126.
            const double a = double(colour >> 24) * std::fabs(std::cos(3.0 * blink_clock));
            colour = (colour & 0xFFFFFFu) | (std::uint32_t(std::min(255, std::max(0, int(a)))) << 24);
        }
        float cx, cy;
        centre_of(at, p.x, p.z, cx, cy);
        // Half the side in whole pixels: size 1.25 with 8-pixel cells gives 7.25, so 7 and a quad
        // 14 wide.
        const float h = data::round_half_even(row.size * 0.725f * at.cell);
        add_quad(vertices, indices, cx - h, cy - h, cx + h, cy + h, colour, row.icon);
        // The counter belongs to the kind, not the actor: two shown actors of a kind with limit 4
        // use it up in two ticks.
        if (tick && row.ping_limit != 0 && ping_counts[std::size_t(kind)] < row.ping_limit) {
            if (row.ping_limit != no_limit)
                ++ping_counts[std::size_t(kind)];
            pings.push_back({actor, 0.0, p.x, p.y, p.z, &row});
        }
    }
    for (auto it = pings.begin(); it != pings.end();) {
        ping_t& ping = *it;
        // Must come before the alpha below, which is 192 at the start, 152 at half a second and
        // would turn negative shortly after 1.
        if (ping.age >= 1.0) {
            it = pings.erase(it);
            continue;
        }
        // When the actor is gone, its ring plays on at the last known position.
        if (auto actor = ping.actor.lock()) {
            const vec3 p = *actor->radar_position().position;
            ping.x = p.x;
            ping.y = p.y;
            ping.z = p.z;
        }
        const double t = ping.age;
        const std::uint32_t alpha = std::uint32_t(int(192.0 - 160.0 * t * t));
        const std::uint32_t colour = (ping.row->colour & 0xFFFFFFu) | (alpha << 24);
        const double size = (3.4 * t + 1.1) * ping.row->size;
        const double h = size * 0.5 * at.cell;
        float cx, cy;
        centre_of(at, ping.x, ping.z, cx, cy);
        // The half pixel lines edges up with Direct3D 9 pixel borders. For a right edge at 100.3
        // the centred map gives 100.5 and the corner map 99.5.
        const float left = float(std::floor(cx - h) - 0.5), top = float(std::floor(cy - h) - 0.5);
        const float right = float((at.centred ? std::ceil(cx + h) : std::floor(cx + h)) - 0.5);
        const float bottom = float((at.centred ? std::ceil(cy + h) : std::floor(cy + h)) - 0.5);
        add_quad(vertices, indices, left, top, right, bottom, colour, 0);
        ++it;
    }
}

void radar_t::draw(draw::context_t&)
{
    if (frozen || mode == 1 || !owner)
        return;
    stratum::implement_t* floor = owner->radar_floor();
    if (!floor)
        return;
    auto& map = floor->map();
    const bool centred = mode == 3;
    // Comes before the drawn size and scale are read, and before the batch so that icons land on
    // top of the map.
    map.radar_draw(cell_size, centred ? 1 : 0);
    const picture_rect_t picture = picture_rect();
    // Dividing the free space by 2 centres the map, by 1 pushes it right and down: 1280 wide with
    // a 320 map starts at 480 or 960.
    const float k = centred ? 2.0f : 1.0f;
    placement_t at;
    at.centred = centred;
    at.x0 = ((picture.right - picture.left) - map.radar_drawn_width) / k + picture.left;
    at.y0 = ((picture.bottom - picture.top) - map.radar_drawn_height) / k + picture.top;
    at.cell = float(map.radar_cell_size) * map.radar_scale;
    build_batch(at);
    draw_batch();
}

void radar_t::draw_batch()
{
    IDirect3DDevice9* device = graphic::current_device();
    if (!device || indices.empty())
        return;
    graphic::fvf_guard_t format{DWORD(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1)};
    graphic::sampler_state_guard_t min_filter(0, D3DSAMP_MINFILTER, DWORD(D3DTEXF_LINEAR));
    graphic::sampler_state_guard_t mag_filter(0, D3DSAMP_MAGFILTER, DWORD(D3DTEXF_LINEAR));
    graphic::render_state_guard_t alpha_test(D3DRS_ALPHATESTENABLE, FALSE);
    graphic::render_state_guard_t blending(D3DRS_ALPHABLENDENABLE, TRUE);
    // The two triangles of a quad wind opposite ways, so culling would drop one half.
    graphic::render_state_guard_t culling(D3DRS_CULLMODE, D3DCULL_NONE);
    graphic::sampler_state_guard_t mip(0, D3DSAMP_MIPFILTER, DWORD(D3DTEXF_NONE));
    graphic::sampler_state_guard_t address_u(0, D3DSAMP_ADDRESSU, DWORD(D3DTADDRESS_CLAMP));
    graphic::sampler_state_guard_t address_v(0, D3DSAMP_ADDRESSV, DWORD(D3DTADDRESS_CLAMP));
    graphic::texture_guard_t texture(0);
    if (icons && !icons->texture)
        icons->load();
    device->SetTexture(0, icons && icons->texture ? icons->texture->texture2d() : nullptr);
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, UINT(vertices.size()), UINT(indices.size() / 3), indices.data(),
                                   D3DFMT_INDEX16, vertices.data(), sizeof(vertex_t));
}

} // namespace tovel::Interface
