// Pure geometry of the battle rules on the floor grid: adjacency and distances between cells and
// unit areas (corner-cell measures), the searches that move a unit to the nearest cell it may
// occupy, and the sorted cell containers the rules search. Nothing here keeps state; the
// relocation searches take the floor's passability test and the spiral order as callables, so
// they run the same for the rules and for tests.
#pragma once

#include <climits>
#include <cstdint>
#include <deque>
#include <set>
#include <utility>
#include <vector>

#include "battle/floor/grid_types.h"

namespace tovel::battle::logic {

using stratum::grid_point_t;
using stratum::grid_rect_t;

// The rectangles overlap or touch, diagonals included; a cell is adjacent to itself.
inline bool rect_adjacent(const grid_rect_t& a, const grid_rect_t& b)
{
    return (long long)a.x0 - 1 < b.x1 && b.x0 < (long long)a.x1 + 1 && (long long)a.y0 - 1 < b.y1 &&
           b.y0 < (long long)a.y1 + 1;
}
// Chebyshev distance from a cell to the nearest of a rectangle's four corner cells (a cell
// inside a large rectangle measures to the nearest corner, not 0).
int cell_rect_distance(int x, int y, const grid_rect_t& r);
// Manhattan distance from a cell to the nearest corner cell of a rectangle.
int cell_rect_manhattan_distance(int x, int y, const grid_rect_t& r);
// Corner-cell Chebyshev distance between two areas.
int rect_distance(const grid_rect_t& a, const grid_rect_t& b);
// Corner-cell Manhattan distance between two areas.
int rect_manhattan_distance(const grid_rect_t& a, const grid_rect_t& b);
// The cell lies in the rectangle or touches it, diagonals included.
bool cell_near_rect(const grid_rect_t& r, int x, int y);
// Chebyshev distance at most 1.
bool cells_adjacent(const grid_point_t& a, const grid_point_t& b);
// Strict overlap: touching edges do not count.
bool rects_overlap(const grid_rect_t& a, const grid_rect_t& b);

// A relocation search result.
struct cell_search_t {
    grid_point_t point;
    bool found = false;
};

// Candidates of the relocation searches: spiral index 0 is the origin, 1-8 its neighbours in
// the facing-dependent order, then the rings outward; 200 candidates reach into ring 7.
constexpr int relocation_candidates = 200;

// The first unit (in range order) whose area strictly overlaps r, or last. area_of(unit) gives
// the unit's area; null units are skipped.
template <typename It, typename AreaOf>
It find_unit_overlapping_rect(It first, It last, const grid_rect_t& r, AreaOf area_of)
{
    for (; first != last; ++first)
        if (*first && rects_overlap(area_of(*first), r))
            return first;
    return last;
}

// The first spiral candidate around origin that enterable accepts; the origin with found false
// when none of the 200 does. offset(i, d) is the spiral order for facing d.
template <typename Offset, typename Enterable>
cell_search_t find_free_cell_spiral(grid_point_t origin, int d, Offset offset, Enterable enterable)
{
    for (int i = 0; i < relocation_candidates; ++i) {
        grid_point_t o = offset(i, d);
        grid_point_t c{origin.x + o.x, origin.y + o.y};
        if (enterable(c))
            return {c, true};
    }
    return {origin, false};
}

// As find_free_cell_spiral from spiral index start; with a target and start < 9 the origin and
// its neighbours are first scored by squared distance to the target (lowest index wins a tie).
template <typename Offset, typename Enterable>
cell_search_t nearest_passable_neighbour(grid_point_t origin, int d, Offset offset, Enterable enterable,
                                         int start, const grid_point_t* target)
{
    int i = start;
    if (target && start < 9) {
        long long best = 0;
        cell_search_t result{origin, false};
        for (; i < 9; ++i) {
            grid_point_t o = offset(i, d);
            grid_point_t c{origin.x + o.x, origin.y + o.y};
            if (!enterable(c))
                continue;
            long long dy = (long long)c.y - target->y, dx = (long long)c.x - target->x;
            long long score = dy * dy + dx * dx;
            if (!result.found || score < best) {
                best = score;
                result = {c, true};
            }
        }
        if (result.found)
            return result;
        i = 9;
    }
    for (; i < relocation_candidates; ++i) {
        grid_point_t o = offset(i, d);
        grid_point_t c{origin.x + o.x, origin.y + o.y};
        if (enterable(c))
            return {c, true};
    }
    return {origin, false};
}

using cell_set_t = std::set<grid_point_t, stratum::grid_point_order>;

// Presence in a range sorted by (y, x).
bool cell_binary_search(const grid_point_t* first, const grid_point_t* last, const grid_point_t& p);
// Inserts into a cell set; the bool tells whether the point was new.
std::pair<cell_set_t::iterator, bool> cell_set_insert(cell_set_t& set, const grid_point_t& p);
// Presence in a range of 4-byte values sorted as unsigned.
bool uint_binary_search(const uint32_t* first, const uint32_t* last, uint32_t value);
// Appends one point per cell index: (index mod width, index div width) for an index below
// cell_count, (INT_MIN, INT_MIN) otherwise.
std::vector<grid_point_t>& cell_indices_to_points(std::deque<uint32_t>::const_iterator first,
                                                  std::deque<uint32_t>::const_iterator last,
                                                  std::vector<grid_point_t>& out, uint32_t width,
                                                  uint32_t cell_count);

} // namespace tovel::battle::logic

namespace tovel::info {
struct unitinf_t;
}

namespace tovel::battle::logic {

// A candidate of the AI's lists: the unit's record (its first word is the unit's identifier; a
// null record counts as 0), a score and a flag.
struct unit_candidate_t {
    const info::unitinf_t* record;
    int32_t value;
    uint8_t flag;
};

// What the candidate filter reads and sets on an NPC's AI controller.
struct candidate_filter_controller_t {
    bool* marker;                   // set to true by every filtering of an NPC with a mode
    const std::set<int32_t>* own_ids; // the controller's own identifier set
};

// Removes listed identifiers from the candidates, keeping the order of the rest. With a mode and
// an NPC's controller, a listed identifier is removed only when it is also in the controller's
// set (mode > 0) or not in it (mode < 0), and the controller's marker is set.
void filter_candidates_by_unit_ids(std::vector<unit_candidate_t>& candidates, const std::set<int32_t>& ids, int mode,
                                   const candidate_filter_controller_t* npc_controller);

// The same rule over any list whose entries give their identifier through id_of: the unit
// candidates above, and the skill entries of the passive filter.
template <typename T, typename IdOf>
void filter_by_listed_ids(std::vector<T>& items, const std::set<int32_t>& ids, int mode,
                          const candidate_filter_controller_t* npc_controller, IdOf id_of)
{
    if (mode != 0 && npc_controller) {
        if (npc_controller->marker)
            *npc_controller->marker = true;
        if (ids.empty())
            return;
        const std::set<int32_t> none;
        const std::set<int32_t>& own = npc_controller->own_ids ? *npc_controller->own_ids : none;
        std::erase_if(items, [&](const T& item) {
            const int32_t id = id_of(item);
            return ids.count(id) && (mode > 0) == (own.count(id) != 0);
        });
        return;
    }
    if (!ids.empty())
        std::erase_if(items, [&](const T& item) { return ids.count(id_of(item)) != 0; });
}

} // namespace tovel::battle::logic
