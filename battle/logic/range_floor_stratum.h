// The battle's floor read as range cells: walls are rock, rooms carry their 1-based number, and
// a cell is passable when the floor marks it as ground (room and passage cells).
//
// Routes over a floor: the battle's floor answers from its route graph and passage lists; a floor
// drawn as a plain grid (tests, the simulator's floors) walks its passable cells in the four
// straight directions and takes its connected cells outside rooms as passages.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/floor/floor.h"
#include "battle/logic/range_floor.h"

namespace tovel::battle::logic {

class stratum_floor_cells_t : public floor_cells_t {
public:
    explicit stratum_floor_cells_t(stratum::implement_t& floor) : floor_(floor) {}
    int32_t width() const override { return floor_.width(); }
    int32_t height() const override { return floor_.height(); }
    floor_cell_t cell_at_index(int32_t index) const override;
    int32_t room_count() const override { return floor_.room_count(); }
    std::vector<int32_t> room_exits(int32_t r) const override;
    void reveal_room(int32_t r) const override { floor_.set_current_room(r); }
    void mark_explored(int32_t index, int32_t radius) const override { floor_.mark_cell_index(index, radius); }
    const stratum::implement_t& floor() const { return floor_; }

private:
    stratum::implement_t& floor_;
};

// The cells of a path from one cell to another (both included) that crosses none of the sorted
// blocked cells; empty when there is none.
std::vector<int32_t> floor_path(const floor_cells_t& floor, int32_t from, int32_t to,
                                const std::vector<int32_t>& blocked);

// The stretch of one passage strictly between two of its cells. found with first -1: the two
// cells share a passage but fewer than two cells lie between them.
struct corridor_stretch_t {
    bool found = false;
    bool reversed = false; // the second cell comes first in the passage's order
    int32_t first = -1;    // the first and last cell strictly between, in the passage's order
    int32_t last = -1;
};
// Where two different cells outside rooms lie on one passage with no blocked cell (sorted)
// strictly between them, that stretch; else not found.
corridor_stretch_t corridor_stretch(const floor_cells_t& floor, int32_t from, int32_t to,
                                    const std::vector<int32_t>& blocked);

} // namespace tovel::battle::logic
