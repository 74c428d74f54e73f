// Placement cells: where new units, traps and items go on the current floor.
#include <algorithm>
#include <climits>
#include <map>

#include "battle/logic/random.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/step_tests.h"
#include "battle/system/system.h"
#include "data/info_records.h"

namespace tovel::battle {

namespace {

// A list shorter than this counts as no list at all: make_placement_filter then returns an empty
// one.
constexpr size_t placement_minimum = 10;

// The first list must be in ascending order; the second is sorted here and may hold repeats. {1,
// 2, 3, 4} minus {3, 1, 3} gives {2, 4}. The result is ascending too, so it can be the first list
// of another call.
std::vector<int32_t> minus(const std::vector<int32_t>& a, std::vector<int32_t> b)
{
    std::sort(b.begin(), b.end());
    b.erase(std::unique(b.begin(), b.end()), b.end());
    std::vector<int32_t> out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

// Appends to the list without clearing it, so several rectangles can be gathered in one. The x1
// and y1 edges are exclusive, and parts off the floor are cut away: on a floor 10 wide, {-1, 0, 2,
// 2} adds cells 0, 1, 10 and 11.
void rect_cells(const stratum::grid_rect_t& r, int32_t w, int32_t h, std::vector<int32_t>& out)
{
    for (int64_t y = std::max<int64_t>(r.y0, 0); y < std::min<int64_t>(r.y1, h); ++y)
        for (int64_t x = std::max<int64_t>(r.x0, 0); x < std::min<int64_t>(r.x1, w); ++x)
            out.push_back(int32_t(x + y * w));
}

} // namespace

// Returns cell numbers in random order, meant to be read from the back, as choose_placement_cell
// and pick_placement do. Without a floor the list is empty and the generator does not move.
std::vector<int32_t> system_t::make_placement_filter(int32_t margin, bool exclude_player_room, bool outside_rooms_only,
                                                     bool room_cells, const stratum::grid_rect_t* excluded)
{
    const logic::floor_cells_t* floor = floor_view.cells;
    if (!floor)
        return {};
    const int32_t w = floor->width();
    const int32_t h = floor->height();
    std::vector<int32_t> candidates;
    for (int32_t i = 0; i < w * h; ++i) {
        const logic::floor_cell_t c = floor->cell_at_index(i);
        // With room_cells the room number alone decides, and outside_rooms_only is ignored.
        // Otherwise the cell must be passable and, if asked, also lie outside the rooms. The
        // rising index keeps the candidates sorted, which minus needs.
        if (room_cells ? c.room > 0 : (c.passable && (!outside_rooms_only || (c.kind != 1 && c.room < 1))))
            candidates.push_back(i);
    }
    std::vector<int32_t> out_cells;
    if (excluded)
        rect_cells(*excluded, w, h, out_cells);
    const std::shared_ptr<unit::player_unit_t> player = get_player();
    // On a floor with a single room this would drop all the room cells, so it takes at least two.
    // Without a player the room number is 0, which no candidate has when room_cells is set.
    if (exclude_player_room && floor->room_count() >= 2) {
        const int32_t room = player ? floor->cell({player->x, player->z}).room : 0;
        for (int32_t i : candidates)
            if (floor->cell_at_index(i).room == room)
                out_cells.push_back(i);
    }
    // Nothing is put next to a room's special cells (its doorways): the 3 x 3 block around each.
    for (int32_t room = 0; room < floor->room_count(); ++room)
        for (int32_t special : floor->room_exits(room))
            if (special >= 0 && special < w * h)
                rect_cells({special % w - 1, special / w - 1, special % w + 2, special / w + 2}, w, h, out_cells);
    std::vector<int32_t> r = minus(candidates, out_cells);
    // The placing generator moves on by one output for every list, whatever its length.
    if (r.size() < placement_minimum) {
        generators.rlocate.discard(1);
        return {};
    }
    if (margin != 0 && player) {
        bool found = false;
        // The gap around the player shrinks one cell at a time until at least ten cells remain. A
        // margin of 6 around a one-cell player first removes a 13 x 13 block; at 0 only the
        // player's own cells go. If that still leaves too few, the result is empty.
        for (int32_t k = margin; k >= 0 && !found; --k) {
            std::vector<int32_t> near;
            const stratum::grid_rect_t pr = player->rect();
            rect_cells({pr.x0 - k, pr.y0 - k, pr.x1 + k, pr.y1 + k}, w, h, near);
            std::vector<int32_t> narrowed = minus(r, near);
            if (narrowed.size() >= placement_minimum) {
                r.swap(narrowed);
                found = true;
            }
        }
        if (!found) {
            generators.rlocate.discard(1);
            return {};
        }
    }
    std::vector<int32_t> occupied;
    for (const auto& [serial, u] : units)
        if (u)
            rect_cells(u->rect(), w, h, occupied);
    std::sort(occupied.begin(), occupied.end());
    // Occupied cells go to the front and free ones to the back. If cell 5 is the only occupied one
    // among cells 4 to 13, it ends up first in the list and is therefore tried last.
    const auto split = std::partition(r.begin(), r.end(), [&](int32_t c) {
        return std::binary_search(occupied.begin(), occupied.end(), c);
    });
    // The shuffles draw from a copy, so the shared generator moves on by exactly one however many
    // cells there are.
    logic::xorshift64_t copy = generators.rlocate;
    generators.rlocate.discard(1);
    // The two parts are shuffled apart, because a single shuffle would mix the occupied cells back
    // in among the free ones.
    std::vector<int> first(r.begin(), split);
    std::vector<int> second(split, r.end());
    logic::shuffle_ints_xorshift64(copy, first);
    logic::shuffle_ints_xorshift64(copy, second);
    r.assign(first.begin(), first.end());
    r.insert(r.end(), second.begin(), second.end());
    return r;
}

// A position with both coordinates set is kept and not tested. If either one is INT_MIN, a cell is
// searched for, and position stays as it was when the result is false.
bool system_t::choose_placement_cell(const info::unitinf_t& record, stratum::grid_point_t& position,
                                     int32_t& direction, const std::vector<int32_t>& list, double balance_chance)
{
    // Any direction from 8 up asks for a random one from 0 to 7. This comes before the position
    // test, so a unit with a fixed cell gets its direction drawn as well.
    if (direction >= 8)
        direction = int32_t(logic::xorshift64_below(generators.rlocate, 8));
    if (position.x != INT_MIN && position.y != INT_MIN)
        return true;
    const logic::floor_cells_t* floor = floor_view.cells;
    if (!floor || floor->width() <= 0)
        return false;
    const int32_t w = floor->width();
    const int32_t total = w * floor->height();
    auto point_of = [&](int32_t c) {
        return c < 0 || c >= total ? stratum::grid_point_t{INT_MIN, INT_MIN} : stratum::grid_point_t{c % w, c / w};
    };
    const bool wall_walk = record.inert() || record.kind == 3 || record.kind == 4 ||
                           record.kind == 5 || record.kind == 12;
    auto enterable = [&](stratum::grid_point_t p) {
        // A size of 0 or less is tested as 1.
        return logic::cell_enterable(*this, p, record.id, std::max(1, record.size), record.kind, wall_walk, nullptr);
    };
    // The chance is drawn only on floors with three or more rooms; on smaller ones the reloc
    // generator does not move.
    if (floor->room_count() >= 3 && logic::bernoulli_xorshift64(generators.reloc, balance_chance)) {
        std::map<int32_t, int32_t> counts;
        // Each room starts at 0, or a room with nothing in it would be missing from the minimum
        // below.
        for (int32_t r = 1; r <= floor->room_count(); ++r)
            counts[r] = 0;
        // Kind 1 is balanced against the units and kinds 3 to 12 against the floor objects. For
        // other kinds all counts stay 0, so any room will do.
        if (record.kind == 1) {
            for (const auto& [serial, u] : units)
                if (u && floor->cell({u->x, u->z}).room > 0)
                    ++counts[floor->cell({u->x, u->z}).room];
        } else if (record.kind >= 3 && record.kind <= 12) {
            for (const auto& e : cell_index.entries()) {
                const unit::cell_pos_t* p = e.object ? e.object->position_ref() : nullptr;
                if (p && floor->cell({p->x, p->z}).room > 0)
                    ++counts[floor->cell({p->x, p->z}).room];
            }
        }
        int32_t least = INT_MAX;
        for (const auto& [room, n] : counts)
            least = std::min(least, n);
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            const stratum::grid_point_t p = point_of(*it);
            const int32_t room = floor->cell(p).room;
            // Only the least filled rooms pass: with counts of 2, 0 and 1 for rooms 1 to 3, just
            // room 2 is left. Cells outside the rooms are passed over here.
            if (room < 1 || counts[room] > least)
                continue;
            if (enterable(p)) {
                position = p;
                return true;
            }
        }
    }
    // Second pass without the room rule, for when no balancing was drawn or the least filled rooms
    // had no cell to enter.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        const stratum::grid_point_t p = point_of(*it);
        if (enterable(p)) {
            position = p;
            return true;
        }
    }
    return false;
}

// The limit is on cells looked at, not on cells that fit: with tries at 3, only the last three of
// the list are tested. The list must hold valid cell numbers, as they are not checked here, and
// out is written only on success.
bool system_t::pick_placement(const info::unitinf_t& record, const std::vector<int32_t>& list, int32_t tries,
                              stratum::grid_point_t& out)
{
    const logic::floor_cells_t* floor = floor_view.cells;
    if (!floor || floor->width() <= 0)
        return false;
    const int32_t w = floor->width();
    int32_t left = tries;
    for (auto it = list.rbegin(); it != list.rend() && left > 0; ++it, --left) {
        const stratum::grid_point_t p{*it % w, *it / w};
        if (logic::cell_enterable(*this, p, record.id, std::max(1, record.size), record.kind, false, nullptr)) {
            out = p;
            return true;
        }
    }
    return false;
}

} // namespace tovel::battle
