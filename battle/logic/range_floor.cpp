/*
 * Places a range's offsets around an origin rectangle and cuts them down by the record's terrain
 * rules. lay_range_on_floor takes the cells through a fixed series of steps: shift, linked cell,
 * adjacent walls set aside, passable or open-path filter, walls put back, room, connection. Each
 * step works on the list the one before left, and some depend on its order, so they cannot change
 * places freely. The cell queries read the floor through floor_cells_t, which also answers for
 * points off the grid.
 */
#include "battle/logic/range_floor.h"

#include <algorithm>
#include <set>

#include "battle/logic/grid_geometry.h"

namespace tovel::battle::logic {

namespace {

// x1 and y1 are exclusive, so a rectangle with x0 == x1 holds nothing.
bool inside(const grid_rect_t& r, const grid_point_t& p)
{
    return p.x >= r.x0 && p.x < r.x1 && p.y >= r.y0 && p.y < r.y1;
}

grid_point_t step(const grid_point_t& p, int d, int times = 1)
{
    grid_point_t s = dir_step(d);
    return {clamped_add(p.x, int64_t(s.x) * times), clamped_add(p.y, int64_t(s.y) * times)};
}

// Nearest the centre first, in single precision; equal distances by (y, x).
void sort_by_distance(offset_list_t& cells, float cx, float cy)
{
    // Squared distances sort the same way as distances, so no root is taken.
    auto dist = [cx, cy](const grid_point_t& p) {
        float dx = float(p.x) - cx, dy = float(p.y) - cy;
        return dx * dx + dy * dy;
    };
    std::stable_sort(cells.begin(), cells.end(), [&](const grid_point_t& a, const grid_point_t& b) {
        float da = dist(a), db = dist(b);
        if (da != db)
            return da < db;
        return stratum::grid_point_less(a, b);
    });
}

// The list must already be in grid_point_less order, or the binary search can miss a cell.
bool contains(const offset_list_t& sorted, const grid_point_t& p)
{
    return std::binary_search(sorted.begin(), sorted.end(), p, stratum::grid_point_less);
}

// The cells of list connected to the origin through direction steps, sorted by (y, x). With
// first_taken the first cell of the list starts the result.
offset_list_t connected_to_origin(const offset_list_t& list, const grid_rect_t& origin, bool first_taken)
{
    // The origin's cells only seed the search and are not added to the result. A single origin
    // cell that is in list therefore joins only through a reached neighbour or through
    // first_taken.
    cell_set_t reached;
    for (int64_t y = origin.y0; y < origin.y1; ++y)
        for (int64_t x = origin.x0; x < origin.x1; ++x)
            reached.insert({int32_t(x), int32_t(y)});
    cell_set_t result;
    std::vector<bool> moved(list.size(), false);
    if (first_taken && !list.empty()) {
        result.insert(list[0]);
        reached.insert(list[0]);
        moved[0] = true;
    }
    // Sweeps the list until a whole sweep adds nothing, because a cell may touch only one that
    // comes later in the list.
    for (bool progress = true; progress;) {
        progress = false;
        for (size_t i = 0; i < list.size(); ++i) {
            if (moved[i])
                continue;
            for (int d = 0; d < 8; ++d) {
                if (reached.count(step(list[i], d))) {
                    moved[i] = true;
                    result.insert(list[i]);
                    reached.insert(list[i]);
                    progress = true;
                    break;
                }
            }
        }
    }
    return offset_list_t(result.begin(), result.end());
}

} // namespace

floor_cell_t floor_cells_t::cell(const grid_point_t& p) const
{
    int32_t i = index_of(p);
    return i < 0 ? floor_cell_t{} : cell_at_index(i);
}

int32_t floor_cells_t::index_of(const grid_point_t& p) const { return index_in(width(), height(), p); }

// A negative size becomes 0, as its conversion to size_t would ask for a huge vector. cells_ is
// sized from the other two members, so it must stay declared after them.
grid_floor_t::grid_floor_t(int32_t width, int32_t height)
    : width_(width < 0 ? 0 : width), height_(height < 0 ? 0 : height), cells_(size_t(width_) * size_t(height_))
{
}

int32_t room_index_at(const floor_cells_t& floor, const grid_point_t& p)
{
    int32_t room = floor.cell(p).room;
    return room > 0 ? room - 1 : -1;
}

bool cell_outside_rooms(const floor_cells_t& floor, const grid_point_t& p)
{
    if (floor.index_of(p) < 0)
        return false;
    floor_cell_t c = floor.cell(p);
    return c.kind != 1 && c.room == 0;
}

bool cell_is_wall(const floor_cells_t& floor, const grid_point_t& p)
{
    return floor.cell(p).kind == 1;
}

// y grows downwards. Even directions are the straight steps and odd ones the diagonals, which
// callers that walk only straight rely on.
grid_point_t dir_step(int direction)
{
    static const grid_point_t steps[8] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
    return direction >= 0 && direction < 8 ? steps[direction] : grid_point_t{0, 0};
}

void rect_centre(const grid_rect_t& r, float& cx, float& cy)
{
    // hi is exclusive, so the last cell is hi - 1: 2 to 5 gives 3, and 2 to 4 gives 2.5, between
    // two cells.
    auto axis = [](int32_t lo, int32_t hi) {
        float a = float(lo), b = float(int64_t(hi) - 1);
        return a == b ? a : a + (b - a) * 0.5f;
    };
    cx = axis(r.x0, r.x1);
    cy = axis(r.y0, r.y1);
}

void lay_range_on_floor(offset_list_t& out, offset_list_t& offsets, const rangeinf_t* record,
                        const floor_cells_t& floor, const grid_rect_t& origin, int origin_flag,
                        const grid_point_t* linked_cell)
{
    offset_list_t cells = std::move(offsets);
    offsets.clear();
    for (grid_point_t& c : cells)
        c = {clamped_add(c.x, origin.x0), clamped_add(c.y, origin.y0)};

    // The linked cell is a floor position, so it is compared only after the shift. Sorting makes
    // the search valid and leaves the list in (y, x) order even when the cell was already there.
    if (origin_flag == 1 && linked_cell) {
        std::sort(cells.begin(), cells.end(), stratum::grid_point_less);
        auto at = std::lower_bound(cells.begin(), cells.end(), *linked_cell, stratum::grid_point_less);
        if (at == cells.end() || !(*at == *linked_cell))
            cells.insert(at, *linked_cell);
    }

    const uint32_t flags = record ? record->flags : 0;
    // The room and connection rules sit inside this branch as well: without either of these two
    // bits, or without a record, the shape goes out with no terrain rule applied.
    if (flags & (range_passable | range_open_path)) {
        float cx, cy;
        rect_centre(origin, cx, cy);
        auto passable = [&](const grid_point_t& p) { return floor.cell(p).passable; };

        // Adjacent walls are gathered before the filters, which would drop those that are not
        // passable.
        offset_list_t set_aside;
        if (flags & range_adjacent_walls) {
            const bool one_cell = origin.is_single_cell();
            for (const grid_point_t& c : cells) {
                int64_t dist = one_cell ? std::max(std::llabs(int64_t(c.x) - origin.x0), std::llabs(int64_t(c.y) - origin.y0))
                                        : cell_rect_distance(c.x, c.y, origin);
                if (dist <= 1 && cell_is_wall(floor, c))
                    set_aside.push_back(c);
            }
        }

        if (!(flags & range_open_path)) {
            cells.erase(std::remove_if(cells.begin(), cells.end(), [&](const grid_point_t& c) { return !passable(c); }),
                        cells.end());
        } else {
            // Walks outwards from the centre. kept holds the cells in distance order for the
            // result, and kept_sorted the same cells in (y, x) order for the lookup.
            sort_by_distance(cells, cx, cy);
            offset_list_t kept;
            offset_list_t kept_sorted;
            for (size_t i = 0; i < cells.size(); ++i) {
                const grid_point_t& c = cells[i];
                // A cell that cannot be stood on blocks the path (bit 15 brings adjacent walls back).
                bool ok = false;
                for (int d = 0; d < 8 && !ok && passable(c); ++d) {
                    grid_point_t n = step(c, d);
                    if (!passable(n))
                        continue;
                    // A cell passes if a passable neighbour lies in the origin, or if the next two
                    // cells in one direction are passable; with range_connected the nearer of
                    // those must already be kept.
                    if (inside(origin, n))
                        ok = true;
                    else if (passable(step(c, d, 2)) && (!(flags & range_connected) || contains(kept_sorted, n)))
                        ok = true;
                }
                // The first failure ends the walk for all directions. With the origin at (0, 0)
                // and (2, 0) impassable, (1, 0) can stay but (3, 0) is never looked at. A linked
                // origin's own cell is kept when it comes first, so that the connection step can
                // start from it.
                if (!ok) {
                    if (i == 0 && (flags & range_connected) && origin_flag == 1 && inside(origin, c))
                        kept.push_back(c);
                    break;
                }
                kept.push_back(c);
                kept_sorted.insert(std::upper_bound(kept_sorted.begin(), kept_sorted.end(), c, stratum::grid_point_less), c);
            }
            cells = std::move(kept);
        }

        if (!set_aside.empty()) {
            if (cells.empty())
                cells = set_aside;
            else
                cells.insert(cells.end(), set_aside.begin(), set_aside.end());
            // A wall cell marked passable can be in both lists, so duplicates go before the
            // nearest-first order is made again.
            sort_unique_cells(cells);
            sort_by_distance(cells, cx, cy);
        }

        if (flags & range_same_room) {
            // The first origin cell with a room, row by row, decides for the whole origin. If none
            // has one, connection to the origin takes the place of the room test.
            int32_t room = -1;
            for (int64_t y = origin.y0; y < origin.y1 && room < 0; ++y)
                for (int64_t x = origin.x0; x < origin.x1 && room < 0; ++x)
                    room = room_index_at(floor, {int32_t(x), int32_t(y)});
            if (room >= 0)
                cells.erase(std::remove_if(cells.begin(), cells.end(),
                                           [&](const grid_point_t& c) { return room_index_at(floor, c) != room; }),
                            cells.end());
            else
                cells = connected_to_origin(cells, origin, false);
        }

        if (flags & range_connected) {
            bool first_taken = origin_flag == 1 && !cells.empty() && inside(origin, cells[0]);
            cells = connected_to_origin(cells, origin, first_taken);
        }
    }
    out = std::move(cells);
}

} // namespace tovel::battle::logic
