// The battle floor: one `implement_t` a battle, owning the generated map (its cells are the
// floor's cells), with each room's rectangle and exits, the corridors between exits and a
// weighted route graph over exit cells that computer-controlled units search for their way.
// It also keeps the explored marks that feed the radar, restores the map from a battle backup
// and hands out the floor overlays (grid lines, outlines, rays, boxes, frames), which it caches
// weakly: an overlay lives while its caller holds it.
//
// The battle system requests floors through a `holder_t`. Building publishes the floor's size to
// the program-wide grid values (battle/floor/grid_types.h). Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle/floor/floor_tables.h"
#include "battle/floor/grid_types.h"
#include "battle/floor/rogue_map.h"

namespace tovel::advancer {
class container_t;
}
namespace tovel::draw {
class container_t;
}

namespace tovel::stratum {

// A corridor between two room exits (rooms zero-based; last room -1 for a dead end).
struct corridor_t {
    int32_t first_room = -1;
    int32_t last_room = -1;
    grid_no first_cell = -1;
    grid_no last_cell = -1;
    std::vector<grid_no> path;   // from the first end to the last
    std::vector<grid_no> sorted; // the same cells, sorted

    // Rooms as one 64-bit key with the last room in the high half (dead ends sort last).
    uint64_t room_key() const { return (uint64_t(uint32_t(last_room)) << 32) | uint32_t(first_room); }
    friend bool operator<(const corridor_t& a, const corridor_t& b);
};

struct route_edge_t {
    int32_t length = 0;
    const std::vector<grid_no>* cells = nullptr; // the corridor's cells, or none for a room edge
};
using route_graph_t = std::map<grid_no, std::map<grid_no, route_edge_t>>;

struct route_t {
    std::vector<grid_no> nodes;
    int32_t cost = 0;
};

struct corridor_span_t {
    bool reversed = false;
    grid_no last_step = -1;
    grid_no first_step = -1;
    bool found = false;
};

// Fills an empty map with a floor; throws std::domain_error("rouge map error.") when it cannot.
using map_fill_t = std::function<void(ROGUE::CRogueMap&)>;

class scenery_loader_t;
class grid_line_t;
class raw_grid_pts_t;
class raw_grid_dir_t;
class grid_dir_t;
class grid_oblique_t;
class raw_grid_box_t;
class grid_enclosed_t;
struct overlay_cache_t;

class implement_t {
public:
    // Builds the floor: fill the map, publish the size, rooms, exits, corridors, routes, radar.
    implement_t(advancer::container_t* advancers, draw::container_t* drawers, const map_fill_t& fill);
    ~implement_t();
    implement_t(const implement_t&) = delete;
    implement_t& operator=(const implement_t&) = delete;

    // ---- rooms and routes ----
    int32_t width() const { return W; }
    int32_t height() const { return H; }
    int32_t cell_count() const { return N; }
    int32_t room_count() const { return R; }
    // Zero-based room r: its rectangle ({0, 0, 0, 0} when out of range) and its exit cells.
    grid_rect_t room_rect(int32_t r) const;
    const std::vector<grid_no>& terrain_entry_at(int32_t r) const;
    const std::set<corridor_t>& corridors() const { return corridor_set; }
    const route_graph_t& route_graph() const { return graph; }
    route_t find_route(grid_no from, grid_no to, const std::vector<grid_no>& blocked) const;
    // Where two passage cells lie on one corridor, the stretch strictly between them. blocked is
    // sorted.
    corridor_span_t corridor_span(grid_no a, grid_no b, const std::vector<grid_no>& blocked) const;

    // ---- cells and marks ----
    const ROGUE::SCell& cell_at(const grid_point_t& p) const;
    int32_t room_of_cell(grid_no n) const;
    void mark_cell(const grid_point_t& p, int32_t radius);
    void mark_cell_index(grid_no n, int32_t radius);
    void mark_cells(const std::vector<grid_no>& list);
    void set_current_room(int32_t r);
    int32_t current_room() const { return current; }
    bool marks_changed() const { return marks_dirty != 0; }
    void clear_marks();
    void reveal_all();
    // Replaces the map from a battle-backup record; false (nothing changed) for a damaged record.
    bool restore_map(const uint8_t* record, size_t length);
    // The battle-backup record of the map (the layout restore_map reads).
    std::vector<uint8_t> backup_map() const;
    // The debug text of the floor: tile plan, then the cell rows.
    std::string dump_floor();

    // ---- field and scenery (battle/floor/scenery.cpp) ----
    // Reads the field's environment and places its scenery pieces for the floor's cells (path:
    // "folder\name" of the field). True when everything was found and loaded.
    bool load_floor_env(scenery_loader_t& work, const xorshift128_t& seed, int variant_mode, const char* path);
    fieldinf_t field_info{};

    // ---- overlays (battle/floor/floor_lines.cpp, floor_boxes.cpp, floor_frame.cpp) ----
    std::shared_ptr<grid_line_t> grid_lines();
    std::shared_ptr<raw_grid_pts_t> grid_points(const std::vector<grid_no>& cells, uint32_t colour);
    std::shared_ptr<raw_grid_dir_t> grid_ray(grid_no start, dir_no direction, uint32_t colour);
    std::shared_ptr<grid_dir_t> grid_rays(const grid_rect_t& rect, dir_no direction);
    std::shared_ptr<grid_oblique_t> grid_diagonals(const grid_rect_t& rect);
    std::shared_ptr<raw_grid_box_t> grid_boxes(const std::vector<grid_no>& cells);
    std::shared_ptr<grid_enclosed_t> grid_frame(const grid_rect_t& rect);
    // Edge segments (two world points each) of every floor cell; kept for the floor's life.
    const std::vector<world_point_t>& grid_edge_segments();

    ROGUE::CRogueMap& map() { return *rogue; }
    const ROGUE::CRogueMap& map() const { return *rogue; }
    advancer::container_t* advancer_context() const { return context_a; }
    draw::container_t* draw_context() const { return context_b; }

private:
    void build_rooms();
    void build_exits();
    void build_corridors();
    void build_graph();
    void trace_corridors(int32_t room, grid_no exit);
    static void add_edge(route_graph_t& g, grid_no u, grid_no v, int32_t length, const std::vector<grid_no>* cells);
    void link_cell(route_graph_t& g, grid_no c) const;
    void publish_size();

    std::unique_ptr<ROGUE::CRogueMap> rogue;
    int32_t W = 0, H = 0, N = 0, R = 0;
    std::vector<grid_rect_t> rects;
    std::vector<std::vector<grid_no>> exits;
    std::set<corridor_t> corridor_set;
    route_graph_t graph;
    int32_t current = -1;
    uint8_t marks_dirty = 1;
    std::vector<std::pair<grid_no, uint32_t>> remembered;
    std::unique_ptr<overlay_cache_t> overlays;
    advancer::container_t* context_a = nullptr;
    draw::container_t* context_b = nullptr;
};

// The battle system's floor holder.
class holder_t {
public:
    // Builds a floor when none exists; false (and the holder stays empty) when one exists or the
    // build fails.
    bool build(advancer::container_t* advancers, draw::container_t* drawers, const map_fill_t& fill);
    // The floor request: mode 0 generated from btRoom by key and seed, 1 the row's plain size,
    // 2 a plain floor of drawn size, others 21 x 15. out_size (may be null) gets the plain size.
    bool request(const xorshift128_t& seed, advancer::container_t* advancers, draw::container_t* drawers,
                 int32_t mode, uint32_t key, int32_t* out_size);
    implement_t* floor() const { return owned.get(); }
    void reset() { owned.reset(); }

private:
    std::unique_ptr<implement_t> owned;
};

// The fill of a generated floor for a key and a 16-byte seed (the seed may be null: then the
// program-wide state is drawn as it stands).
void CreateRogueMap(ROGUE::CRogueMap& map, uint32_t key, const xorshift128_t* seed);
// The fill of a plain floor whose open area is w x h cells.
void fill_plain_map(ROGUE::CRogueMap& map, int32_t w, int32_t h);
// The plain floor size of the request's modes 1 and up.
void plain_floor_size(const xorshift128_t& seed, int32_t mode, uint32_t key, int32_t& w, int32_t& h);

} // namespace tovel::stratum
