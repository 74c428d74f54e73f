// Ranges laid over the floor: a shape of offsets (range_table.h) around an origin rectangle,
// with the record's terrain rules applied (passable cells only, an open approach path, the same
// room, connectivity, adjacent walls), and the three cell queries the sight rules use.
//
// The floor is read through floor_cells_t, so the rules run the same over the battle's floor and
// over a hand-drawn grid in a test. Cells off the grid read as walls with no room that are not
// passable. Every list that leaves here is in a fixed order: ties of the nearest-first order are
// broken by (y, x), so the result never depends on the sort's implementation.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "battle/floor/grid_types.h"
#include "battle/logic/range_table.h"

namespace tovel::battle::logic {

using stratum::grid_point_t;
using stratum::grid_rect_t;

struct floor_cell_t {
    uint8_t kind = 1; // 1 = wall
    int32_t room = 0; // 1-based, 0 = in no room
    bool passable = false;
};

// Read access to a floor's cells.
class floor_cells_t {
public:
    virtual ~floor_cells_t() = default;
    virtual int32_t width() const = 0;
    virtual int32_t height() const = 0;
    // The cell of index x + y * width, 0 <= index < width * height.
    virtual floor_cell_t cell_at_index(int32_t index) const = 0;
    // The floor's rooms and the exit cells (cell indices) of the 0-based room r, in the floor's
    // order; a floor that keeps no exit lists has none.
    virtual int32_t room_count() const { return 0; }
    virtual std::vector<int32_t> room_exits(int32_t r) const
    {
        (void)r;
        return {};
    }
    // The floor map: the room a unit entered is revealed, and the cell it stands on is marked
    // explored (with the lit radius around it). A floor without a map keeps nothing.
    virtual void reveal_room(int32_t r) const { (void)r; }
    virtual void mark_explored(int32_t index, int32_t radius) const
    {
        (void)index;
        (void)radius;
    }

    // The cell at a point; off the grid a wall with no room that is not passable.
    floor_cell_t cell(const grid_point_t& p) const;
    // x + y * width, or -1 off the grid.
    int32_t index_of(const grid_point_t& p) const;
    // The same on a grid of the given size (a walk over many points asks the size once).
    static int32_t index_in(int32_t width, int32_t height, const grid_point_t& p)
    {
        if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height)
            return -1;
        return p.x + p.y * width;
    }
};

// A floor held as a plain grid (tests, drawn floors of the simulator).
class grid_floor_t : public floor_cells_t {
public:
    grid_floor_t(int32_t width, int32_t height);
    int32_t width() const override { return width_; }
    int32_t height() const override { return height_; }
    floor_cell_t cell_at_index(int32_t index) const override { return cells_[size_t(index)]; }
    void set(int32_t x, int32_t y, const floor_cell_t& c) { cells_[size_t(x + y * width_)] = c; }
    int32_t room_count() const override { return int32_t(exits.size()); }
    std::vector<int32_t> room_exits(int32_t r) const override
    {
        return r >= 0 && size_t(r) < exits.size() ? exits[size_t(r)] : std::vector<int32_t>{};
    }
    void reveal_room(int32_t r) const override { revealed_rooms.insert(r); }
    void mark_explored(int32_t index, int32_t radius) const override
    {
        (void)radius;
        explored_cells.insert(index);
    }
    // The exit cells of each room, by 0-based room.
    std::vector<std::vector<int32_t>> exits;
    // What the map was shown: the rooms revealed and the cells marked explored.
    mutable std::set<int32_t> revealed_rooms;
    mutable std::set<int32_t> explored_cells;

private:
    int32_t width_;
    int32_t height_;
    std::vector<floor_cell_t> cells_;
};

// The 0-based room of a cell, -1 for no room or off the grid.
int32_t room_index_at(const floor_cells_t& floor, const grid_point_t& p);
// A passage cell: not a wall and in no room.
bool cell_outside_rooms(const floor_cells_t& floor, const grid_point_t& p);
bool cell_is_wall(const floor_cells_t& floor, const grid_point_t& p);

// The step of a direction 0-7 (0 up, clockwise); other directions step nowhere.
grid_point_t dir_step(int direction);

// Centre of a rectangle as the distance sorts take it (single precision).
void rect_centre(const grid_rect_t& r, float& cx, float& cy);

// Lays offsets (consumed) around origin into out with the record's terrain rules. origin_flag
// 1 marks an origin whose unit is linked; linked_cell, when given, is the cell of the object that
// link reaches, added to the shape (link mode 1).
void lay_range_on_floor(offset_list_t& out, offset_list_t& offsets, const rangeinf_t* record,
                        const floor_cells_t& floor, const grid_rect_t& origin, int origin_flag,
                        const grid_point_t* linked_cell);

} // namespace tovel::battle::logic
