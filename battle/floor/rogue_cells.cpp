// The cell grid of a generated floor: spans of cells per tile column and row, rooms inside their
// tiles, and passages from tip to tip through the separator lines between the tiles.
#include "battle/floor/rogue_map.h"

#include <algorithm>

#include "foundation/platform/random.h"

namespace ROGUE {

// Stands in for cells beyond the grid, so readers of a neighbour see rock there.
const SCell CRogueMap::outside_cell = {-1, cell_rock, -1, 0, 0, {0, 0}};

const SCell& CRogueMap::cell(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return outside_cell;
    return cells[size_t(x) + size_t(y) * size_t(width)];
}

// Unlike cell(), gives null outside the grid, so the shared outside cell is never handed out for
// writing.
SCell* CRogueMap::cell_ptr(int x, int y)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return nullptr;
    return &cells[size_t(x) + size_t(y) * size_t(width)];
}

// Both corners are inclusive and may come in either order, which the passage code relies on; cells
// outside the grid are skipped.
void CRogueMap::fill_cell_rect(int x0, int y0, int x1, int y1, const SCell& value)
{
    if (x1 < x0)
        std::swap(x0, x1);
    if (y1 < y0)
        std::swap(y0, y1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (SCell* c = cell_ptr(x, y))
                *c = value;
}

// Turns the tile plan into cells. a and b are the smallest column and row spans, c and d the
// largest, e and f the smallest room size. The first pass places rooms and tips, the second
// paints. They cannot be merged, as a passage needs the tips of the tile to the right or below,
// which the scan reaches later. Without tiles it returns false and leaves the old grid alone.
bool CRogueMap::SetTip(int a, int b, int c, int d, int e, int f)
{
    // Spans are at least 7, and a maximum below the minimum is raised to it: 5 and 6 become 7 and
    // 7.
    const int cmin = std::max(a, 7), rmin = std::max(b, 7);
    const int cmax = std::max(c, cmin), rmax = std::max(d, rmin);
    // A room of one tile spans at most (span - 3) cells, so the room minimum never exceeds what
    // the narrowest span can hold (the row check lowers it; this keeps the redraws finite).
    const int rw = std::min({std::max(e, 3), cmax - 4, cmin - 3});
    const int rh = std::min({std::max(f, 3), rmax - 4, rmin - 3});
    if (int64_t(tile_cols) * int64_t(tile_rows) < 1)
        return false;

    auto range = [](int lo, int hi) { return rand_range_int(lo, hi); };
    const size_t cols = static_cast<size_t>(tile_cols), rows = static_cast<size_t>(tile_rows);
    std::vector<int> start(cols), span_w(cols);
    std::vector<int> rstart(rows), span_h(rows);
    int w = 0;
    // Each span is followed by one separator column: spans 7, 9 and 8 start at 0, 8 and 18 and
    // make a width of 27.
    for (int i = 0; i < tile_cols; ++i) {
        start[size_t(i)] = w;
        span_w[size_t(i)] = cmin == cmax ? cmin : range(cmin, cmax);
        w += span_w[size_t(i)] + 1;
    }
    int h = 0;
    for (int i = 0; i < tile_rows; ++i) {
        rstart[size_t(i)] = h;
        span_h[size_t(i)] = rmin == rmax ? rmin : range(rmin, rmax);
        h += span_h[size_t(i)] + 1;
    }
    width = w;
    height = h;
    cells.assign(size_t(w) * size_t(h), SCell{});
    room_rects.assign(rooms.size(), SRoom{});

    // Offsets from 2 to s - 2 keep a room clear of its span's ends, so the tips one cell outside
    // it still lie within the span and off the separator.
    auto inner = [&](int s) { return s == 4 ? 2 : range(2, s - 2); };
    auto tile_of = [&](int x, int y) -> STile& { return tiles[size_t(x) + size_t(y) * size_t(tile_cols)]; };

    int last_room = 0;
    for (int y = 0; y < tile_rows; ++y)
        for (int x = 0; x < tile_cols; ++x) {
            STile& t = tile_of(x, y);
            // A room tile that got no room is laid out like a passage tile.
            if (t.type == tile_passage || (t.type == tile_room && t.number < 1)) {
                const int ty = rstart[size_t(y)] + inner(span_h[size_t(y)]);
                const int tx = start[size_t(x)] + inner(span_w[size_t(x)]);
                // All four tips share one point, so the passages of this tile meet there.
                for (auto& tip : t.tips) {
                    tip[0] = tx;
                    tip[1] = ty;
                }
                continue;
            }
            // A room can cover several tiles; only the first one met lays it out. This needs room
            // numbers to rise in scan order.
            if (t.type != tile_room || t.number <= last_room)
                continue;
            last_room = t.number;
            const SRoom& room = rooms[size_t(t.number) - 1];
            const int lc = room.x + room.w - 1, lr = room.y + room.h - 1;
            int x0, x1, y0, y1;
            // In a one-tile room both edges come from the same span and may land in the wrong
            // order; the width is then below 3 and the draw repeats.
            do {
                x0 = start[size_t(room.x)] + inner(span_w[size_t(room.x)]);
                x1 = start[size_t(lc)] + inner(span_w[size_t(lc)]);
            } while (x1 - x0 + 1 < rw);
            do {
                y0 = rstart[size_t(room.y)] + inner(span_h[size_t(room.y)]);
                y1 = rstart[size_t(lr)] + inner(span_h[size_t(lr)]);
            } while (y1 - y0 + 1 < rh);
            room_rects[size_t(t.number) - 1] = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
            auto column_point = [&](int cx) {
                int p = start[size_t(cx)] + range(0, span_w[size_t(cx)]);
                // The first clamp keeps the tip off the room's corners, the second inside this
                // tile's own span. With start 8, span 7 and a room from 10 to 12, a draw of 8
                // becomes 11. The minimum of 3 cells keeps the limits of the first clamp in order.
                p = std::clamp(p, x0 + 1, x1 - 1);
                return std::clamp(p, start[size_t(cx)] + 1, start[size_t(cx)] + span_w[size_t(cx)] - 1);
            };
            auto row_point = [&](int cy) {
                int q = rstart[size_t(cy)] + range(0, span_h[size_t(cy)]);
                q = std::clamp(q, y0 + 1, y1 - 1);
                return std::clamp(q, rstart[size_t(cy)] + 1, rstart[size_t(cy)] + span_h[size_t(cy)] - 1);
            };
            // Tips lie one cell outside the room, and only on the tiles along its border.
            for (int cx = room.x; cx <= lc; ++cx) {
                STile& top = tile_of(cx, room.y);
                top.tips[side_up][0] = column_point(cx);
                top.tips[side_up][1] = y0 - 1;
            }
            for (int cx = room.x; cx <= lc; ++cx) {
                STile& bottom = tile_of(cx, lr);
                bottom.tips[side_down][0] = column_point(cx);
                bottom.tips[side_down][1] = y1 + 1;
            }
            for (int cy = room.y; cy <= lr; ++cy) {
                STile& left = tile_of(room.x, cy);
                left.tips[side_left][0] = x0 - 1;
                left.tips[side_left][1] = row_point(cy);
            }
            for (int cy = room.y; cy <= lr; ++cy) {
                STile& right = tile_of(lc, cy);
                right.tips[side_right][0] = x1 + 1;
                right.tips[side_right][1] = row_point(cy);
            }
        }

    last_room = 0;
    for (int y = 0; y < tile_rows; ++y)
        for (int x = 0; x < tile_cols; ++x) {
            const int index = x + y * tile_cols;
            const STile& t = tile_of(x, y);
            if (t.type == tile_room && t.number > last_room) {
                last_room = t.number;
                const SRoom& r = room_rects[size_t(t.number) - 1];
                // The whole room carries the index of its first tile.
                fill_cell_rect(r.x, r.y, r.x + r.w - 1, r.y + r.h - 1, {index, cell_room, t.number, 1, 0, {0, 0}});
            }
            const bool in_room = t.type == tile_room && t.number >= 1;
            // Looking only right and down handles each pair of neighbouring tiles once.
            if (x + 1 < tile_cols && t.sides[side_right] != side_wall) {
                const STile& n = tile_of(x + 1, y);
                // Two tiles of the same room need no passage between them.
                if (!(in_room && n.number == t.number)) {
                    const int s = start[size_t(x)] + span_w[size_t(x)];
                    const int ax = t.tips[side_right][0], ay = t.tips[side_right][1];
                    const int bx = n.tips[side_left][0], by = n.tips[side_left][1];
                    const SCell mine{index, cell_passage, -1, 1, 0, {0, 0}};
                    const SCell theirs{index + 1, cell_passage, -1, 1, 0, {0, 0}};
                    // Two runs lead from the tips to the separator column and a third joins them
                    // along it. Tips (12, 5) and (19, 9) with s = 15 paint x 12 to 15 in row 5, x
                    // 15 to 19 in row 9, and column 15 from row 5 to 9. The joining run comes
                    // last, so the separator cells belong to this tile.
                    fill_cell_rect(ax, ay, s, ay, mine);
                    fill_cell_rect(bx, by, s, by, theirs);
                    fill_cell_rect(s, ay, s, by, mine);
                }
            }
            if (y + 1 < tile_rows && t.sides[side_down] != side_wall) {
                const STile& n = tile_of(x, y + 1);
                if (!(in_room && n.number == t.number)) {
                    const int s = rstart[size_t(y)] + span_h[size_t(y)];
                    const int ax = t.tips[side_down][0], ay = t.tips[side_down][1];
                    const int bx = n.tips[side_up][0], by = n.tips[side_up][1];
                    const SCell mine{index, cell_passage, -1, 1, 0, {0, 0}};
                    const SCell theirs{index + tile_cols, cell_passage, -1, 1, 0, {0, 0}};
                    // The same shape turned: both runs go down or up to the separator row, and the
                    // join runs along it.
                    fill_cell_rect(ax, ay, ax, s, mine);
                    fill_cell_rect(bx, by, bx, s, theirs);
                    fill_cell_rect(ax, s, bx, s, mine);
                }
            }
        }
    return true;
}

} // namespace ROGUE
