// What the deciders ask of a floor's rooms: the room of a cell index, a room's sorted exit cells
// and its bounding rectangle. The rectangles come from one scan of the floor, kept for the battle
// turn the caller names (and dropped with the rules' state), so a decision pass pays for the
// scan once.
// Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/floor/grid_types.h"

namespace tovel::battle::logic {

class floor_cells_t;

// The 0-based room of a cell index, -1 for none or an index off the floor.
int32_t room_of_cell(const floor_cells_t& floor, int32_t cell);
// The exit cells of the 0-based room, ascending; empty for -1.
std::vector<int32_t> sorted_room_exits(const floor_cells_t& floor, int32_t room);
// The smallest rectangle (exclusive upper edges) holding every cell of the room; empty ({0, 0,
// 0, 0}) when the room has no cell.
stratum::grid_rect_t room_rect_of(const floor_cells_t& floor, int32_t room, int32_t turn);
// Forgets the kept rectangles (the reset of the rules' state calls it).
void forget_room_rects();

} // namespace tovel::battle::logic
