/*
 * Reads the battle's floor as floor_cells_t and finds paths and corridor stretches on either kind
 * of floor. floor_path and corridor_stretch check the floor's type first: a stratum floor answers
 * from its own routes, and another floor is searched cell by cell with straight_path. Cells travel
 * as indices x + y * width throughout.
 */
#include "battle/logic/range_floor_stratum.h"

#include <algorithm>

namespace tovel::battle::logic {

namespace {

// The cells a route walks: its nodes, with each corridor's cells between its two ends.
std::vector<int32_t> route_cells(const stratum::implement_t& floor, const stratum::route_t& route)
{
    std::vector<int32_t> cells;
    const stratum::route_graph_t& graph = floor.route_graph();
    for (size_t i = 0; i < route.nodes.size(); ++i) {
        const stratum::grid_no node = route.nodes[i];
        if (cells.empty() || cells.back() != node)
            cells.push_back(node);
        if (i + 1 == route.nodes.size())
            break;
        const stratum::grid_no next = route.nodes[i + 1];
        const auto from = graph.find(node);
        // With no stored corridor between the two nodes, the list goes straight from one node to
        // the next.
        if (from == graph.end())
            continue;
        const auto edge = from->second.find(next);
        if (edge == from->second.end() || !edge->second.cells || edge->second.cells->empty())
            continue;
        const std::vector<stratum::grid_no>& path = *edge->second.cells;
        // next is left out because the following round adds it. cells is never empty here, as node
        // has just been added or was already last.
        auto add = [&](stratum::grid_no c) {
            if (cells.back() != c && c != next)
                cells.push_back(c);
        };
        // A corridor may be stored from either end. Going from 5 to 9 with 9, 8, 7, 5 stored,
        // neither end matches, so it is read backwards and adds 7 and 8.
        if (path.front() == node || path.back() == next)
            std::for_each(path.begin(), path.end(), add);
        else
            std::for_each(path.rbegin(), path.rend(), add);
    }
    return cells;
}

// Breadth-first search over the cells that pass the test, in the four straight directions, from
// one cell to another; the cells of the path, both ends included, or empty.
template <typename Test>
std::vector<int32_t> straight_path(const floor_cells_t& floor, int32_t from, int32_t to, Test may_cross)
{
    const int32_t w = floor.width(), n = w * floor.height();
    if (from < 0 || to < 0 || from >= n || to >= n)
        return {};
    // -2 marks a cell not reached yet and -1 the start, where the walk back ends. If from == to,
    // the search loop does not run and the path is that one cell.
    std::vector<int32_t> came(size_t(n), -2);
    std::vector<int32_t> queue{from};
    came[size_t(from)] = -1;
    for (size_t i = 0; i < queue.size() && came[size_t(to)] == -2; ++i) {
        const int32_t c = queue[i];
        for (int d = 0; d < 8; d += 2) {
            const grid_point_t s = dir_step(d);
            // Going through x and y keeps a step from wrapping to the next row: on a width of 5,
            // right of cell 4 is off the grid, not cell 5.
            const int32_t k = floor.index_of({c % w + s.x, c / w + s.y});
            if (k < 0 || came[size_t(k)] != -2 || !may_cross(k))
                continue;
            came[size_t(k)] = c;
            queue.push_back(k);
        }
    }
    if (came[size_t(to)] == -2)
        return {};
    std::vector<int32_t> path;
    for (int32_t c = to; c != -1; c = came[size_t(c)])
        path.push_back(c);
    std::reverse(path.begin(), path.end());
    return path;
}

// blocked must be sorted ascending for the binary search.
bool is_blocked(const std::vector<int32_t>& blocked, int32_t cell)
{
    return std::binary_search(blocked.begin(), blocked.end(), cell);
}

} // namespace

floor_cell_t stratum_floor_cells_t::cell_at_index(int32_t index) const
{
    const int32_t w = floor_.width();
    const ROGUE::SCell& c = floor_.cell_at({index % w, index / w});
    floor_cell_t out;
    // Kinds other than rock become 0, and a number of 0 or less means no room. Passability comes
    // from a separate field, so it does not follow from the kind.
    out.kind = c.kind == ROGUE::cell_rock ? 1 : 0;
    out.room = c.number > 0 ? c.number : 0;
    out.passable = c.floor != 0;
    return out;
}

std::vector<int32_t> stratum_floor_cells_t::room_exits(int32_t r) const
{
    if (r < 0 || r >= floor_.room_count())
        return {};
    const std::vector<stratum::grid_no>& exits = floor_.terrain_entry_at(r);
    return std::vector<int32_t>(exits.begin(), exits.end());
}

std::vector<int32_t> floor_path(const floor_cells_t& floor, int32_t from, int32_t to,
                                const std::vector<int32_t>& blocked)
{
    if (const auto* battle_floor = dynamic_cast<const stratum_floor_cells_t*>(&floor)) {
        const stratum::implement_t& f = battle_floor->floor();
        return route_cells(f, f.find_route(from, to, {blocked.begin(), blocked.end()}));
    }
    // The target may be blocked but must be passable, so a path can end on an occupied cell. The
    // start is not tested at all.
    return straight_path(floor, from, to, [&](int32_t k) {
        return floor.cell_at_index(k).passable && (k == to || !is_blocked(blocked, k));
    });
}

corridor_stretch_t corridor_stretch(const floor_cells_t& floor, int32_t from, int32_t to,
                                    const std::vector<int32_t>& blocked)
{
    if (const auto* battle_floor = dynamic_cast<const stratum_floor_cells_t*>(&floor)) {
        const stratum::corridor_span_t s =
            battle_floor->floor().corridor_span(from, to, {blocked.begin(), blocked.end()});
        if (!s.found)
            return {};
        return {true, s.reversed, s.first_step, s.last_step};
    }
    const int32_t n = floor.width() * floor.height();
    auto in_passage = [&](int32_t k) {
        const floor_cell_t c = floor.cell_at_index(k);
        return c.passable && c.kind != 1 && c.room == 0;
    };
    // The range checks come before in_passage, which reads the cell by index.
    if (from == to || from < 0 || to < 0 || from >= n || to >= n || !in_passage(from) || !in_passage(to))
        return {};
    const std::vector<int32_t> path = straight_path(
        floor, from, to, [&](int32_t k) { return in_passage(k) && (k == to || !is_blocked(blocked, k)); });
    if (path.empty())
        return {};
    // The path includes both ends. 10, 11, 12, 13 gives the steps 11 and 12, while three cells or
    // fewer count as found with both steps -1. The search starts at from, so reversed stays false.
    if (path.size() < 4)
        return {true, false, -1, -1};
    return {true, false, path[1], path[path.size() - 2]};
}

} // namespace tovel::battle::logic
