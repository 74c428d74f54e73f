// The battle's floor read as range cells: walls are rock, rooms carry their 1-based number, and
// a cell is passable when the floor marks it as ground (room and passage cells).
#pragma once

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

private:
    stratum::implement_t& floor_;
};

} // namespace tovel::battle::logic
