// The tile plan of a generated floor: rooms, rock and passages on a small tile grid, and the walls
// and openings between the tiles.
#include "battle/floor/rogue_map.h"

#include <algorithm>
#include <climits>
#include <deque>

#include "foundation/platform/random.h"

namespace ROGUE {

namespace {

// Plans a floor as a small grid of tiles in two stages. SplitRect scatters rooms, rock and
// passages, then turns rock into passage until the open tiles form one region. SetPass needs that
// grid: it opens dead ends through rock, decides the borders between open tiles and adds
// shortcuts. The region fill, the path search and the distance search share the tiles' work field
// and clear it before they start, so the results of one are lost when the next runs. The random
// draws move a common state, so their number and order are part of the result for a seed.
constexpr int step_x[4] = {-1, 0, 1, 0}; // left, up, right, down
// Both tables are indexed by the side values, so the side that faces s from the neighbour is (s +
// 2) % 4: right is 2, and (2 + 2) % 4 gives 0, left.
constexpr int step_y[4] = {0, -1, 0, 1};

// Room placement is retried when too few rooms came out; a plan that cannot reach its room count
// gives up after this many tries instead of spinning.
constexpr int split_tries = 1000;

// The range starts at 0, so callers can take a remainder and use it as an index without meeting a
// negative value.
int32_t draw_raw()
{
    return rand_range_int(0, INT_MAX);
}

bool coin()
{
    return (draw_raw() & 1) == 0;
}

// A dead-end mark counts as closed only in the dead-end tests; the fill and the distance search
// stop at side_wall alone and walk through it.
bool closed(int32_t side)
{
    return side == side_wall || side == side_dead_end;
}

} // namespace

// Returns null off the grid, which callers use as their edge test. Tiles lie row by row: in a grid
// 5 wide, (2, 3) is index 17.
STile* CRogueMap::tile_at(int x, int y)
{
    if (x < 0 || y < 0 || x >= tile_cols || y >= tile_rows)
        return nullptr;
    return &tiles[size_t(x) + size_t(y) * size_t(tile_cols)];
}

const STile* CRogueMap::tile_at(int x, int y) const
{
    return const_cast<CRogueMap*>(this)->tile_at(x, y);
}

// Scans the grid row by row. A retry starts from an empty grid but goes on in the random stream,
// so it draws a different plan.
bool CRogueMap::SplitRect(int min_rooms, int max_rooms, int cols, int rows, int min_w, int min_h, int max_w,
                          int max_h)
{
    for (int attempt = 0; attempt < split_tries; ++attempt) {
        tile_cols = cols;
        tile_rows = rows;
        if (min_w < 1 || min_h < 1 || cols < 1 || rows < 1)
            return false;
        // An upper bound on how many smallest rooms fit: 7 by 5 tiles with 3 by 2 rooms give 2 * 2
        // = 4, so a min_rooms of 5 fails at once instead of using up the retries.
        if (int64_t(rows / min_h) * int64_t(cols / min_w) < min_rooms)
            return false;
        tiles.assign(size_t(cols) * size_t(rows), STile{});
        rooms.clear();

        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < cols; ++x) {
                STile& t = *tile_at(x, y);
                // A tile that has a number before the scan reaches it is covered by a room placed
                // earlier.
                if (t.number != 0)
                    continue;
                if (int(rooms.size()) >= max_rooms) {
                    t.type = coin() ? tile_passage : tile_rock;
                    t.number = -1;
                    continue;
                }
                switch (draw_raw() % 3) {
                case 0: t.type = tile_rock; t.number = -1; continue;
                case 1: t.type = tile_passage; t.number = -1; continue;
                default: break;
                }
                t.type = tile_room;
                // Stays -1 if the free space proves too small. The tile then keeps the room type
                // without an entry in rooms, which is why later code tests number as well as type.
                t.number = -1;
                int free_w = 1;
                while (x + free_w < cols && tile_at(x + free_w, y)->number == 0)
                    ++free_w;
                if (free_w < min_w)
                    continue;
                int free_h = 1;
                // Looking down column x is enough. A room that reaches a lower row started at row
                // y or above, so it covers row y too, and columns found free in this row are also
                // free below it.
                while (y + free_h < rows && tile_at(x, y + free_h)->number == 0)
                    ++free_h;
                if (free_h < min_h)
                    continue;
                int w = std::min(max_w, free_w);
                // The ordered pair keeps the range valid if max_w is below min_w; even then the
                // result is at most min_w, which is known to fit into free_w.
                if (w != min_w)
                    w = rand_range_int(std::min(min_w, w), std::max(min_w, w));
                int h = std::min(max_h, free_h);
                if (h != min_h)
                    h = rand_range_int(std::min(min_h, h), std::max(min_h, h));
                rooms.push_back({x, y, w, h});
                // Taken after the push, so numbers start at 1 and room n is rooms[n - 1]. They
                // rise in scan order, which SetPass relies on.
                const int32_t number = int32_t(rooms.size());
                for (int j = 0; j < h; ++j)
                    for (int i = 0; i < w; ++i) {
                        STile& r = *tile_at(x + i, y + j);
                        r.type = tile_room;
                        r.number = number;
                    }
            }
        }
        if (int(rooms.size()) < min_rooms)
            continue;

        // Sides are all undecided at this stage, so regions depend on tile types alone. Each pass
        // turns about half of the remaining rock into passage and stops as soon as the parts join.
        // With no rock left the grid is one region, so the loop comes to an end.
        while (CountRegions() >= 2) {
            bool joined = false;
            for (STile& t : tiles) {
                if (t.type != tile_rock || !coin())
                    continue;
                t.type = tile_passage;
                if (CountRegions() < 2) {
                    joined = true;
                    break;
                }
            }
            if (joined)
                break;
        }
        return true;
    }
    return false;
}

// Rebuilds every side from the tile types and drops earlier decisions, so it has to run again
// after rock is opened and before SetPass starts deciding. A side is left undecided only where an
// open tile lies beyond it.
bool CRogueMap::InitSides()
{
    for (int y = 0; y < tile_rows; ++y)
        for (int x = 0; x < tile_cols; ++x) {
            STile& t = *tile_at(x, y);
            for (int s = 0; s < 4; ++s) {
                if (t.type == tile_rock) {
                    t.sides[s] = side_wall;
                    continue;
                }
                const STile* n = tile_at(x + step_x[s], y + step_y[s]);
                t.sides[s] = !n || n->type == tile_rock ? side_wall : side_undecided;
                // Sides inside one numbered room are settled here, so SetPass has no undecided
                // side there and never puts a wall through the room.
                if (n && t.type == tile_room && n->number == t.number)
                    t.sides[s] = side_room;
            }
        }
    return true;
}

// Labels what can be reached from (x, y) without crossing a wall. The label must not be 0, since a
// nonzero work marks a tile as visited. A tile can be pushed more than once; the test after the
// pop drops the repeats.
void CRogueMap::FillRegion(int x, int y, int label)
{
    std::vector<std::pair<int, int>> stack{{x, y}};
    while (!stack.empty()) {
        auto [cx, cy] = stack.back();
        stack.pop_back();
        STile* t = tile_at(cx, cy);
        if (!t || t->type == tile_rock || t->work != 0)
            continue;
        t->work = label;
        for (int s : {side_down, side_up, side_right, side_left}) // popped left, right, up, down
            if (t->sides[s] != side_wall)
                stack.push_back({cx + step_x[s], cy + step_y[s]});
    }
}

// Each unlabelled open tile starts a new fill. With three regions label goes 1, 2, 3 and stops
// there, because it rises only while open tiles are left over. A grid of nothing but rock also
// gives 1.
int CRogueMap::CountRegions()
{
    for (STile& t : tiles)
        t.work = 0;
    int label = 1;
    for (size_t i = 0; i < tiles.size(); ++i) {
        if (tiles[i].type == tile_rock || tiles[i].work != 0)
            continue;
        FillRegion(int(i % tile_cols), int(i / tile_cols), label);
        bool left_over = std::any_of(tiles.begin(), tiles.end(),
                                     [](const STile& t) { return t.type != tile_rock && t.work == 0; });
        if (left_over)
            ++label;
    }
    return label;
}

// Inner sides are visited too, but they hold side_room, so counts of walls, dead-end marks or
// undecided sides see only the outline. The result is -1 for a number that names no room.
int CRogueMap::CountRoomSides(int room, int value) const
{
    if (room < 1 || room > int(rooms.size()))
        return -1;
    const SRoom& r = rooms[size_t(room) - 1];
    int count = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            if (const STile* t = tile_at(x, y))
                count += int(std::count(std::begin(t->sides), std::end(t->sides), value));
    return count;
}

// True when all but one of the tile sides along the outline are closed. A 2 by 1 room has 2 * (2 +
// 1) = 6 of them, so 5 closed sides make a dead end, while 6 mean a sealed room and give false.
bool CRogueMap::IsDeadEndRoom(int room) const
{
    int walls = CountRoomSides(room, side_wall);
    if (walls == -1)
        return false;
    const SRoom& r = rooms[size_t(room) - 1];
    return walls + CountRoomSides(room, side_dead_end) + 1 == 2 * (r.w + r.h);
}

// Exactly three sides must be closed, so a tile walled on all four, as rock is, does not count.
bool CRogueMap::IsDeadEndTile(int tile) const
{
    if (tile < 0 || size_t(tile) >= tiles.size())
        return false;
    return std::count_if(std::begin(tiles[size_t(tile)].sides), std::end(tiles[size_t(tile)].sides), closed) == 3;
}

bool CRogueMap::IsTip(int index) const
{
    if (index < 0 || size_t(index) >= tiles.size())
        return false;
    const STile& t = tiles[size_t(index)];
    if (t.type == tile_rock)
        return false;
    return t.type == tile_room ? IsDeadEndRoom(t.number) : IsDeadEndTile(index);
}

// The coordinates are tested before they become an index: in a grid 5 wide, (5, 0) would turn into
// 5, which is the tile (0, 1).
bool CRogueMap::IsTipAt(int x, int y) const
{
    if (!tile_at(x, y))
        return false;
    return IsTip(x + y * tile_cols);
}

// Collects ways of the given length through rock, as tile indices from the start outward. With
// need_tip, a way counts only if there is a dead end near its far end.
std::vector<std::vector<int>> CRogueMap::FindPath(int x, int y, int steps, bool need_tip)
{
    for (STile& t : tiles)
        t.work = 0;
    std::vector<std::vector<int>> results;
    search_path(x, y, steps, need_tip, {}, results);
    return results;
}

// Goes depth first, one rock tile per step. Visited marks stay set when a branch returns, so a
// tile is expanded at most once and the results need not hold every possible way.
void CRogueMap::search_path(int x, int y, int steps, bool need_tip, std::vector<int> path,
                            std::vector<std::vector<int>>& results)
{
    STile* t = tile_at(x, y);
    if (!t || t->work != 0)
        return;
    --steps;
    t->work = 1;
    for (int s : {side_left, side_right, side_up, side_down}) {
        const int nx = x + step_x[s], ny = y + step_y[s];
        const STile* n = tile_at(nx, ny);
        if (!n || n->type != tile_rock)
            continue;
        path.push_back(nx + ny * tile_cols);
        if (steps > 0) {
            search_path(nx, ny, steps, need_tip, path, results);
        } else {
            // Straight on beyond the neighbour, and the two tiles beside that one.
            const int bx = nx + step_x[s], by = ny + step_y[s];
            // This is the step turned by a right angle. Going right from (2, 2), the neighbour is
            // (3, 2) and the tiles tested are (4, 2), (4, 3) and (4, 1).
            const int px = step_y[s] != 0 ? 1 : 0, py = step_x[s] != 0 ? 1 : 0;
            if (!need_tip || IsTipAt(bx, by) || IsTipAt(bx + px, by + py) || IsTipAt(bx - px, by - py))
                results.push_back(path);
        }
        path.pop_back();
    }
}

// Opens rock beside one dead end and then starts over, because the new passage changes the walls
// around it and may be a dead end itself. Each round uses up rock, so the loop ends; dead ends
// with no rock beside them are left alone.
bool CRogueMap::OpenDeadEnds()
{
    for (;;) {
        InitSides();
        bool opened = false;
        for (size_t i = 0; i < tiles.size() && !opened; ++i) {
            const STile& t = tiles[i];
            bool candidate = t.type == tile_room ? IsDeadEndRoom(t.number)
                                                 : t.type != tile_rock && IsDeadEndTile(int(i));
            if (!candidate)
                continue;
            const int x = int(i % tile_cols), y = int(i / tile_cols);
            // One rock tile leading to another dead end is preferred, then two, then any single
            // one. If all fail the scan goes on, and a dead-end room gets further chances through
            // its other tiles.
            auto paths = FindPath(x, y, 1, true);
            if (paths.empty())
                paths = FindPath(x, y, 2, true);
            if (paths.empty())
                paths = FindPath(x, y, 1, false);
            if (paths.empty())
                continue;
            const auto& chosen = paths[size_t(draw_raw()) % paths.size()];
            for (int index : chosen) {
                tiles[size_t(index)].type = tile_passage;
                tiles[size_t(index)].number = -1;
            }
            opened = true;
        }
        if (!opened)
            return true;
    }
}

// Unlike IsTip, this judges a room tile that has no room by its own four sides, in line with how
// SetPass decides such a tile.
bool CRogueMap::tile_is_dead_end(int index) const
{
    const STile& t = tiles[size_t(index)];
    if (t.type == tile_room && t.number >= 1)
        return IsDeadEndRoom(t.number);
    return IsDeadEndTile(index);
}

// Expects a plan from SplitRect. OpenDeadEnds leaves the sides freshly built, and each round of
// the main loop then settles at least one undecided side, so the loop runs out of work.
bool CRogueMap::SetPass()
{
    OpenDeadEnds();
    const int tile_count = int(tiles.size());
    for (;;) {
        // Pick the next tile (or room) with an undecided side; dead ends first.
        int picked = -1;
        bool picked_dead_end = false;
        int highest_room = 0;
        for (int i = 0; i < tile_count; ++i) {
            const STile& t = tiles[size_t(i)];
            // A room tile that got no room is decided like a passage tile.
            if (t.type == tile_room && t.number >= 1) {
                // Rooms are numbered in scan order, so a number not above the highest seen belongs
                // to a room already looked at.
                if (t.number <= highest_room)
                    continue;
                highest_room = t.number;
                if (CountRoomSides(t.number, side_undecided) == 0)
                    continue;
                if (IsDeadEndRoom(t.number)) {
                    picked = i;
                    picked_dead_end = true;
                    break;
                }
            } else {
                if (std::count(std::begin(t.sides), std::end(t.sides), side_undecided) == 0)
                    continue;
                if (IsDeadEndTile(i)) {
                    picked = i;
                    picked_dead_end = true;
                    break;
                }
            }
            if (picked < 0)
                picked = i;
        }
        if (picked < 0)
            break;

        // The working tile: for a room its first tile with an undecided side.
        int working = picked;
        const STile& p = tiles[size_t(picked)];
        if (p.type == tile_room && p.number >= 1) {
            const SRoom& r = rooms[size_t(p.number) - 1];
            bool found = false;
            for (int y = r.y; y < r.y + r.h && !found; ++y)
                for (int x = r.x; x < r.x + r.w && !found; ++x) {
                    const STile& t = *tile_at(x, y);
                    if (std::count(std::begin(t.sides), std::end(t.sides), side_undecided)) {
                        working = x + y * tile_cols;
                        found = true;
                    }
                }
        }
        STile& w = tiles[size_t(working)];
        const int wx = working % tile_cols, wy = working / tile_cols;
        int side = 0;
        while (w.sides[side] != side_undecided)
            ++side;
        const int opposite = (side + 2) % 4;
        // Not null, because InitSides leaves a side undecided only towards an open tile.
        STile* n = tile_at(wx + step_x[side], wy + step_y[side]);
        const int neighbour = (wx + step_x[side]) + (wy + step_y[side]) * tile_cols;
        auto reopen = [&] {
            // Tile types double as side values: passage is 2 and room is 3 in both enums.
            w.sides[side] = n->type;
            n->sides[opposite] = w.type;
        };
        if (picked_dead_end) {
            // The undecided side is the only one not closed, so it has to open. The neighbour's
            // side_dead_end can be walked through but counts as closed, so a neighbour with just
            // one other unclosed side becomes a dead end itself and is settled early too.
            w.sides[side] = n->type;
            n->sides[opposite] = side_dead_end;
            continue;
        }
        // The wall is put up on both tiles first because the tests below read the sides as they
        // would be with it; reopen takes it back.
        w.sides[side] = side_wall;
        n->sides[opposite] = side_wall;
        if (CountRegions() >= 2) {
            reopen();
        } else if (tile_is_dead_end(working) || tile_is_dead_end(neighbour)) {
            // A wall that makes a dead end survives about once in 4 * tile_count tries: with 25
            // tiles, 1 in 50 times the coin's 1 in 2 is 1 in 100. The coin is drawn only when the
            // first draw hits, so swapping the two changes all later draws.
            bool keep = draw_raw() % (2 * tile_count) == 0 && coin();
            if (!keep)
                reopen();
        } else if (!coin()) {
            reopen();
        }
    }

    // Shortcuts where two neighbouring tiles are far apart by the open ways.
    const int m = std::max(tile_cols, tile_rows);
    for (int y = 0; y < tile_rows; ++y)
        for (int x = 0; x < tile_cols; ++x) {
            STile& t = *tile_at(x, y);
            if (t.type == tile_rock)
                continue;
            // Distance sees the openings made so far, so one shortcut can make the next needless.
            // On a 5 by 4 grid m is 5: neighbours 7 steps apart get an opening, those 5 steps
            // apart do not.
            if (STile* r = tile_at(x + 1, y); r && r->type != tile_rock && Distance(x, y, x + 1, y) > m) {
                t.sides[side_right] = r->type;
                r->sides[side_left] = t.type;
            }
            if (STile* d = tile_at(x, y + 1); d && d->type != tile_rock && Distance(x, y, x, y + 1) > m) {
                t.sides[side_down] = d->type;
                d->sides[side_up] = t.type;
            }
        }

    if (CountRegions() != 1)
        return false;
    for (const STile& t : tiles)
        if (std::count(std::begin(t.sides), std::end(t.sides), side_undecided))
            return false;
    return true;
}

// Gives INT_MAX when either tile is rock or off the grid, or when no open way joins them.
int CRogueMap::Distance(int x1, int y1, int x2, int y2)
{
    for (STile& t : tiles)
        t.work = INT_MAX;
    // Breadth first: every tile ends with its least step count through sides that are not walls.
    std::deque<std::pair<int, int>> queue;
    if (STile* start = tile_at(x1, y1); start && start->type != tile_rock) {
        start->work = 0;
        queue.push_back({x1, y1});
    }
    while (!queue.empty()) {
        auto [x, y] = queue.front();
        queue.pop_front();
        const STile& t = *tile_at(x, y);
        for (int s = 0; s < 4; ++s) {
            if (t.sides[s] == side_wall)
                continue;
            STile* n = tile_at(x + step_x[s], y + step_y[s]);
            // A tile is let in only when its count drops, so none is queued twice. The sum cannot
            // overflow, since a queued tile already has a finite count.
            if (!n || n->type == tile_rock || n->work <= t.work + 1)
                continue;
            n->work = t.work + 1;
            queue.push_back({x + step_x[s], y + step_y[s]});
        }
    }
    const STile* target = tile_at(x2, y2);
    return target ? target->work : INT_MAX;
}

// Draws a tile as two lines of six characters: the tile and the gap to its right, then the gap
// below and the corner. It cannot be const because CountRegions rewrites work. Undecided sides
// print as openings, since only side_wall closes a gap.
std::string CRogueMap::Dump()
{
    std::string out;
    const std::string rule(33, '-');
    char line[64];
    out += rule + "\n";
    snprintf(line, sizeof line, "room: %d\n", int(rooms.size()));
    out += line;
    snprintf(line, sizeof line, "rink: %d\n", CountRegions());
    out += line;
    out += "\n";
    // The format sets only a least width, so the cut keeps the columns in line: 1234 prints as
    // 123.
    auto number3 = [](int n) {
        char b[16];
        snprintf(b, sizeof b, "%3d", n);
        return std::string(b).substr(0, 3);
    };
    for (int y = 0; y < tile_rows; ++y) {
        std::string first, second;
        for (int x = 0; x < tile_cols; ++x) {
            const STile& t = *tile_at(x, y);
            switch (t.type) {
            case tile_rock: first += "   "; break;
            case tile_passage: first += "-+-"; break;
            case tile_room: first += number3(t.number); break;
            default: first += "\\\\\\"; break;
            }
            const STile* r = tile_at(x + 1, y);
            if (t.type == tile_room && r && r->type == tile_room && r->number == t.number) {
                first += number3(t.number);
            } else if (!r) {
                first += "   ";
            } else {
                // The two tiles can disagree, so each end of the gap shows its own tile's side. A
                // wall on the left tile alone gives two blanks and a dash.
                const bool a = t.sides[side_right] == side_wall, b = r->sides[side_left] == side_wall;
                first += a ? ' ' : '-';
                first += a || b ? ' ' : '-';
                first += b ? ' ' : '-';
            }
            const STile* d = tile_at(x, y + 1);
            if (t.type == tile_room && d && d->type == tile_room && d->number == t.number) {
                second += number3(t.number);
            } else {
                const bool down_wall = t.sides[side_down] == side_wall;
                const bool up_wall = !d || d->sides[side_up] == side_wall;
                // The apostrophe means that only the lower tile is walled, the comma that only the
                // upper one is.
                char mark = down_wall && up_wall ? ' ' : up_wall ? '\'' : down_wall ? ',' : '|';
                second += ' ';
                second += mark;
                second += ' ';
            }
            const STile* dr = tile_at(x + 1, y + 1);
            if (t.type == tile_room && dr && dr->type == tile_room && dr->number == t.number)
                second += number3(t.number);
            else
                second += "   ";
        }
        out += first + "\n" + second + "\n";
    }
    out += "\n" + rule + "\n";
    return out;
}

} // namespace ROGUE
