// Overlays drawn on the battle floor: the cell grid, square outlines around cells, rays of
// outlines in a direction, translucent boxes over cells and a textured frame around a rectangle.
//
// Each is a draw node made by the floor (implement_t::grid_lines, grid_points, grid_ray,
// grid_rays, grid_diagonals, grid_boxes, grid_frame) and pushed into the battle core's draw
// container; the floor caches them weakly, so an overlay shows while its caller holds the shared
// pointer and disappears with the last holder. Lines and boxes draw twice: once depth-tested in
// the 3D scene (negative order) and once, fainter, over everything (order 0 and above), so parts
// hidden behind walls stay visible. Points are projected with the rendered camera only when it
// changed. Without a device the nodes exist and draw nothing. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/floor/floor.h"
#include "engine/graphic/file_texture.h"
#include "engine/node/nodes.h"
#include "foundation/memory/pre_shared.h"

struct ID3DXLine;

namespace tovel::stratum {

// Holds the world points of a derived primitive; comes before the node base so the points exist
// when the base takes them.
struct line_points_t {
    std::vector<world_point_t> owned_points;
};

// Line strips of N points each, drawn with a Direct3D line object.
class base_line_t : public draw::node_t {
public:
    class drawer_t : public draw::node_t {
    public:
        drawer_t(base_line_t* owner, int32_t order, uint32_t colour, bool depth_test);
        void draw(draw::context_t& context) override;
        uint32_t colour;
        uint8_t depth_test;
        base_line_t* owner;
    };

    base_line_t(const std::shared_ptr<base_line_t>& self, implement_t& floor, const world_point_t* first,
                int32_t strips, int32_t n, uint32_t colour, int32_t order, bool emphasis);
    ~base_line_t() override;

    void prepare(draw::context_t& context) override;
    void draw(draw::context_t&) override {}
    // The strips that touch the game area since the last projection (world points).
    const std::vector<world_point_t>& visible_points() const { return visible; }
    const std::shared_ptr<drawer_t>& drawer(int i) const { return drawers[i]; }
    ID3DXLine* line_object() const { return line; }

    ID3DXLine* line = nullptr;
    int32_t camera_stamp = 0;
    int32_t strip_points;
    const world_point_t* points;
    int32_t point_count;
    std::vector<world_point_t> projected;
    std::vector<world_point_t> visible;
    std::vector<world_point_t> visible_screen; // the same strips projected
    std::shared_ptr<drawer_t> drawers[2];
    uint32_t colour;

private:
    static void on_device_reset(int phase, int ok, void* self);
};

// The edges of every floor cell.
class grid_line_t : private line_points_t, public base_line_t {
public:
    grid_line_t(const std::shared_ptr<grid_line_t>& self, implement_t& floor, bool emphasis);
};

// A closed square outline around each listed cell.
class raw_grid_pts_t : private line_points_t, public base_line_t {
public:
    raw_grid_pts_t(const std::shared_ptr<raw_grid_pts_t>& self, implement_t& floor, const std::vector<grid_no>& cells,
                   uint32_t colour);
    std::vector<grid_no> key_cells;
    uint32_t key_colour;
};

// The outlines of the floor cells along a ray from a cell (the start cell excluded).
class raw_grid_dir_t : private line_points_t, public base_line_t {
public:
    raw_grid_dir_t(const std::shared_ptr<raw_grid_dir_t>& self, implement_t& floor, grid_no start, dir_no direction,
                   uint32_t colour);
    grid_no key_start;
    dir_no key_direction;
    uint32_t key_colour;
};

// Rays in one direction from the edge of a rectangle that faces it (one from the corner for a
// diagonal).
class grid_dir_t {
public:
    grid_dir_t(implement_t& floor, const grid_rect_t& rect, dir_no direction);
    std::vector<std::shared_ptr<raw_grid_dir_t>> rays;
    grid_rect_t key_rect;
    dir_no key_direction;
};

// The four diagonal rays from the corners of a rectangle.
class grid_oblique_t {
public:
    grid_oblique_t(implement_t& floor, const grid_rect_t& rect);
    std::vector<std::shared_ptr<raw_grid_dir_t>> rays;
    grid_rect_t key_rect;
};

struct box_vertex_t {
    float x, y, z, rhw;
    uint32_t diffuse;
};
static_assert(sizeof(box_vertex_t) == 20);

// Translucent squares over cells whose opacity pulses while the mode runs.
class base_box_n : public draw::node_t {
public:
    class drawer_t : public draw::node_t, public advancer::node_t {
    public:
        drawer_t(base_box_n* owner, int32_t order, int32_t colour_index, bool depth_test);
        bool advance(advancer::state_t& record) override;
        void draw(draw::context_t& context) override;
        int32_t colour_index;
        uint8_t depth_test;
        double phase = 0.0;
        double pulse = 1.0;
        base_box_n* owner;
    };

    base_box_n(const std::shared_ptr<base_box_n>& self, implement_t& floor, const world_point_t* first, int32_t quads,
               uint32_t colour);
    void prepare(draw::context_t& context) override;
    void draw(draw::context_t&) override {}
    const std::shared_ptr<drawer_t>& drawer(int i) const { return drawers[i]; }

    int32_t camera_stamp = 0;
    const world_point_t* points;
    int32_t point_count;
    std::vector<world_point_t> projected;
    uint32_t colours[2];
    std::vector<box_vertex_t> vertices;
    std::vector<uint16_t> indices;
    std::shared_ptr<drawer_t> drawers[2];
};

class raw_grid_box_t : private line_points_t, public base_box_n {
public:
    raw_grid_box_t(const std::shared_ptr<raw_grid_box_t>& self, implement_t& floor, const std::vector<grid_no>& cells,
                   uint32_t colour);
    std::vector<grid_no> key_cells;
    uint32_t key_colour;
};

struct frame_vertex_t {
    float x, y, z;
    uint32_t diffuse;
    float u, v;
};
static_assert(sizeof(frame_vertex_t) == 24);

// A dark quad on the ground and a bright textured frame above it, around a rectangle of cells.
class grid_enclosed_t {
public:
    class lo_t : public draw::node_t {
    public:
        explicit lo_t(grid_enclosed_t* owner);
        void draw(draw::context_t& context) override;
        grid_enclosed_t* owner;
    };
    class hi_t : public draw::node_t {
    public:
        explicit hi_t(grid_enclosed_t* owner);
        void draw(draw::context_t& context) override;
        grid_enclosed_t* owner;
    };

    grid_enclosed_t(implement_t& floor, const grid_rect_t& rect);
    ~grid_enclosed_t();

    std::shared_ptr<graphic::file_texture_t> texture; // "battle\waku02b"
    frame_vertex_t vertices[12];
    std::shared_ptr<lo_t> lo;
    std::shared_ptr<hi_t> hi;
};

} // namespace tovel::stratum
