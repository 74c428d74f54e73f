/*
 * Answers room questions about a floor, asking the floor afresh for exits and cell rooms but
 * keeping the room rectangles in one static store. room_rect_of rescans when the floor's address,
 * its size or the turn differs from the stored ones. Cell changes within the same turn are
 * therefore not seen until forget_room_rects clears the store.
 */
#include "battle/logic/room_shapes.h"

#include <algorithm>

#include "battle/logic/range_floor.h"

namespace tovel::battle::logic {

namespace {

struct room_rects_t {
    const floor_cells_t* floor = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t turn = 0;
    std::vector<stratum::grid_rect_t> boxes;
};

room_rects_t& kept()
{
    static room_rects_t boxes;
    return boxes;
}

} // namespace

int32_t room_of_cell(const floor_cells_t& floor, int32_t cell)
{
    if (cell < 0 || floor.width() <= 0 || cell >= floor.width() * floor.height())
        return -1;
    // Cells are numbered row by row: with width 5, cell 13 is (3, 2).
    return room_index_at(floor, {cell % floor.width(), cell / floor.width()});
}

std::vector<int32_t> sorted_room_exits(const floor_cells_t& floor, int32_t room)
{
    if (room < 0)
        return {};
    std::vector<int32_t> exits = floor.room_exits(room);
    std::sort(exits.begin(), exits.end());
    return exits;
}

stratum::grid_rect_t room_rect_of(const floor_cells_t& floor, int32_t room, int32_t turn)
{
    room_rects_t& k = kept();
    if (k.floor != &floor || k.width != floor.width() || k.height != floor.height() || k.turn != turn) {
        k = room_rects_t{&floor, floor.width(), floor.height(), turn, {}};
        for (int32_t y = 0; y < k.height; ++y)
            for (int32_t x = 0; x < k.width; ++x) {
                const int32_t r = room_index_at(floor, {x, y});
                if (r < 0)
                    continue;
                // Rooms can turn up in any order; numbers skipped here get empty boxes.
                if (size_t(r) >= k.boxes.size())
                    k.boxes.resize(size_t(r) + 1, {0, 0, 0, 0});
                stratum::grid_rect_t& b = k.boxes[size_t(r)];
                // A box without width has met no cell yet, since a filled one is at least 1 wide.
                // Cells (2, 3) and (4, 3) give {2, 3, 5, 4}.
                if (b.x1 == b.x0)
                    b = {x, y, x + 1, y + 1};
                b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x + 1), std::max(b.y1, y + 1)};
            }
    }
    if (room < 0 || size_t(room) >= k.boxes.size())
        return {0, 0, 0, 0};
    return k.boxes[size_t(room)];
}

void forget_room_rects()
{
    kept() = room_rects_t{};
}

} // namespace tovel::battle::logic
