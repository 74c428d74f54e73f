// Building a floor: the map, the rooms, their exits, the corridors between exits and the route
// graph.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <tuple>

#include "battle/floor/floor.h"
#include "battle/floor/overlays_local.h"
#include "graphics/d3d_app.h"

namespace tovel::stratum {

// Order for corridor_set. The path takes part, so two different corridors between the same rooms
// both stay, while the same corridor traced from either end is kept once. sorted is left out
// because it follows from path.
bool operator<(const corridor_t& a, const corridor_t& b)
{
    return std::tie(a.first_room, a.last_room, a.first_cell, a.last_cell, a.path) <
           std::tie(b.first_room, b.last_room, b.first_cell, b.last_cell, b.path);
}

namespace {

int32_t manhattan(grid_no a, grid_no b)
{
    grid_point_t p = cell_index_to_point(uint32_t(a)), q = cell_index_to_point(uint32_t(b));
    return std::abs(p.x - q.x) + std::abs(p.y - q.y);
}

} // namespace

// The steps depend on one another: the cell and point conversions need the published size, the
// corridors start from the exits, and the graph is made from both.
implement_t::implement_t(advancer::container_t* advancers, draw::container_t* drawers, const map_fill_t& fill)
    : rogue(std::make_unique<ROGUE::CRogueMap>()), overlays(std::make_unique<overlay_cache_t>()),
      context_a(advancers), context_b(drawers)
{
    if (!fill)
        throw std::domain_error("rouge map error.");
    fill(*rogue);
    publish_size();
    R = int32_t(rogue->rooms.size());
    build_rooms();
    build_exits();
    build_corridors();
    build_graph();
    // The radar textures follow device resets; registered only once the map is complete, so a
    // failed build leaves nothing behind.
    D3D_AddResetHandler(&ROGUE::CRogueMap::on_device_reset, rogue.get());
    rogue->radar_build(8, true);
}

implement_t::~implement_t()
{
    // The overlays go first, while the map and the rest of the floor still exist. The handler must
    // be removed before the map is freed, with the same function and pointer it was added with, or
    // a device reset would reach a dead map.
    overlays.reset();
    D3D_RemoveResetHandler(&ROGUE::CRogueMap::on_device_reset, rogue.get());
}

void implement_t::publish_size()
{
    W = rogue->width;
    H = rogue->height;
    N = W * H;
    set_floor_grid_size(uint32_t(W), uint32_t(H));
}

// Every room's cell rectangle from one walk over the cells (a room with no cells keeps an
// empty rectangle at the origin).
void implement_t::build_rooms()
{
    // The bounds start inverted so that the first cell sets all four; x1 still at -1 afterwards
    // means the room had no cells.
    struct bounds_t {
        int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
    };
    std::vector<bounds_t> bounds(static_cast<size_t>(R));
    const ROGUE::CRogueMap& m = *rogue;
    for (int32_t y = 0; y < m.height; ++y)
        for (int32_t x = 0; x < m.width; ++x) {
            const int32_t number = m.cells[size_t(x) + size_t(y) * size_t(m.width)].number;
            // Room numbers in the cells count from 1, so room 3 lands in bounds[2]; other numbers
            // belong to no room.
            if (number < 1 || number > R)
                continue;
            bounds_t& b = bounds[size_t(number) - 1];
            b.x0 = std::min(b.x0, x);
            b.y0 = std::min(b.y0, y);
            b.x1 = std::max(b.x1, x);
            b.y1 = std::max(b.y1, y);
        }
    rects.assign(size_t(R), grid_rect_t{0, 0, 0, 0});
    // The far edges become exclusive: cells at x 4 to 7 give x0 = 4 and x1 = 8.
    for (size_t r = 0; r < bounds.size(); ++r)
        if (bounds[r].x1 >= 0)
            rects[r] = {bounds[r].x0, bounds[r].y0, bounds[r].x1 + 1, bounds[r].y1 + 1};
}

// Looks at the outward sides of each room's border tiles and collects the cell at the tip of each
// open side. The room's x, y, w and h count tiles, while the tips are cells.
void implement_t::build_exits()
{
    exits.assign(size_t(R), {});
    const ROGUE::CRogueMap& m = *rogue;
    auto open = [](int32_t side) {
        return side == ROGUE::side_passage || side == ROGUE::side_room || side == ROGUE::side_dead_end;
    };
    for (int32_t r = 0; r < R && size_t(r) < m.rooms.size(); ++r) {
        const ROGUE::SRoom& room = m.rooms[size_t(r)];
        std::vector<grid_no>& list = exits[size_t(r)];
        auto add = [&](int x, int y, int side) {
            const ROGUE::STile& t = m.tiles[size_t(x) + size_t(y) * size_t(m.tile_cols)];
            if (open(t.sides[side]))
                list.push_back(grid_cell_index(uint32_t(t.tips[side][0]), uint32_t(t.tips[side][1])));
        };
        for (int x = room.x; x < room.x + room.w; ++x) {
            add(x, room.y, ROGUE::side_up);
            add(x, room.y + room.h - 1, ROGUE::side_down);
        }
        for (int y = room.y; y < room.y + room.h; ++y) {
            add(room.x, y, ROGUE::side_left);
            add(room.x + room.w - 1, y, ROGUE::side_right);
        }
        // Tips that map to no cell come back as -1 and are dropped here, or they would be traced
        // as start cells. A cell reached from two sides stays twice; the corridor set and the u ==
        // v test in build_graph absorb that.
        std::sort(list.begin(), list.end());
        list.erase(std::remove(list.begin(), list.end(), -1), list.end());
    }
}

void implement_t::build_corridors()
{
    for (int32_t r = 0; r < R; ++r)
        for (grid_no e : exits[size_t(r)])
            trace_corridors(r, e);
}

// Follows the passages from exit e of room r, recording every corridor that reaches a room and
// every dead end. Iterative: corridors can be long.
void implement_t::trace_corridors(int32_t room, grid_no e)
{
    struct frame_t {
        grid_no cell;
        grid_no came_from;
        int next = 0; // next neighbour to look at: up, right, down, left
    };
    static constexpr int dx[4] = {0, 1, 0, -1};
    static constexpr int dy[4] = {-1, 0, 1, 0};
    auto neighbour = [&](grid_no c, int d) {
        grid_point_t p = cell_index_to_point(uint32_t(c));
        return grid_cell_index(uint32_t(p.x + dx[d]), uint32_t(p.y + dy[d]));
    };
    auto cell_of = [&](grid_no n) -> const ROGUE::SCell& {
        // The unsigned comparison turns -1 into a huge number, so one test catches both ends of
        // the range.
        return uint32_t(n) < uint32_t(N) ? rogue->cells[size_t(n)] : ROGUE::CRogueMap::outside_cell;
    };
    auto record = [&](int32_t other, const std::vector<grid_no>& path) {
        corridor_t c;
        c.first_room = room;
        c.last_room = other;
        c.path = path;
        if (other != -1) {
            // Corridors run from the lower room number to the higher: a walk from room 5 to room 2
            // is stored reversed, as 2 to 5. A loop back to the same room is ordered by its end
            // cells. Dead ends keep the direction they were walked in.
            bool flip = other < room;
            if (other == room) {
                grid_point_t a = cell_index_to_point(uint32_t(path.front()));
                grid_point_t b = cell_index_to_point(uint32_t(path.back()));
                flip = grid_point_less(b, a);
            }
            if (flip) {
                std::reverse(c.path.begin(), c.path.end());
                std::swap(c.first_room, c.last_room);
            }
        }
        // Taken after the flip, so that first_cell belongs to first_room. The sorted copy serves
        // the binary searches in link_cell and corridor_span.
        c.first_cell = c.path.front();
        c.last_cell = c.path.back();
        c.sorted = c.path;
        std::sort(c.sorted.begin(), c.sorted.end());
        corridor_set.insert(std::move(c));
    };

    // Passage cells walked from this exit; only cells inside the floor get past the rock test.
    std::vector<bool> visited(static_cast<size_t>(N));
    // Room for the corridors of a usual floor from the start, so that the walk does not regrow
    // its lists step by step along a long passage.
    const size_t room_for = size_t(std::clamp<int32_t>(N, 1, 256));
    // path mirrors the cells on the stack: both are pushed and popped together, so at any moment
    // it leads from e to the current cell.
    std::vector<grid_no> path;
    path.reserve(room_for);
    path.push_back(e);
    std::vector<frame_t> stack;
    stack.reserve(room_for);
    stack.push_back({e, -1, 0});
    // A dead end is a cell whose neighbours, apart from the one it was entered from, are all rock.
    // Testing n against -1 keeps an outside neighbour from matching the start's came_from.
    auto check_dead_end = [&](const frame_t& f) {
        for (int d = 0; d < 4; ++d) {
            grid_no n = neighbour(f.cell, d);
            if (n == f.came_from && n != -1)
                continue;
            if (cell_of(n).kind != ROGUE::cell_rock)
                return;
        }
        record(-1, path);
    };
    check_dead_end(stack.back());
    while (!stack.empty()) {
        frame_t& f = stack.back();
        if (f.next >= 4) {
            stack.pop_back();
            path.pop_back();
            continue;
        }
        const int d = f.next++;
        const grid_no n = neighbour(f.cell, d);
        if (n == f.came_from && n != -1)
            continue;
        const ROGUE::SCell& c = cell_of(n);
        if (c.kind == ROGUE::cell_rock)
            continue;
        if (c.kind == ROGUE::cell_room) {
            // Rooms touching the exit cell e are ignored, or the walk would end at once in the
            // room it starts from.
            if (f.cell != e)
                record(c.number - 1, path);
            continue;
        }
        // The marks are not cleared during a walk, which ends it on rings: a cell belongs to the
        // first branch that reaches it, tried in the order up, right, down, left.
        if (visited[size_t(n)])
            continue;
        visited[size_t(n)] = true;
        // Copied before the push, which may move the stack's storage and leave f dangling.
        const grid_no from = f.cell;
        path.push_back(n);
        stack.push_back({n, from, 0});
        check_dead_end(stack.back());
    }
}

// Keeps one edge per pair and direction. cells points into a corridor held by corridor_set, so
// that corridor must outlive the graph.
void implement_t::add_edge(route_graph_t& g, grid_no u, grid_no v, int32_t length, const std::vector<grid_no>* cells)
{
    auto& edges = g[u];
    auto it = edges.find(v);
    if (it == edges.end()) {
        edges.emplace(v, route_edge_t{length, cells});
        return;
    }
    // A shorter edge wins, but one across a room also replaces a corridor whatever its length: a
    // corridor of 5 gives way to a room edge of 9. Room edges carry no cells, so find_route does
    // not remove them for a blocked cell.
    if (length < it->second.length || (it->second.cells && !cells))
        it->second = {length, cells};
}

void implement_t::build_graph()
{
    for (const corridor_t& c : corridor_set) {
        // Dead ends have last_room -1 and give no edge here, but stay in the set for link_cell and
        // corridor_span.
        if (c.first_room < 0 || c.first_room >= R || c.last_room < 0 || c.last_room >= R)
            continue;
        const int32_t length = int32_t(c.path.size());
        add_edge(graph, c.first_cell, c.last_cell, length, &c.path);
        add_edge(graph, c.last_cell, c.first_cell, length, &c.path);
    }
    for (const auto& list : exits)
        for (grid_no u : list)
            for (grid_no v : list) {
                if (u == v)
                    continue;
                const int32_t length = manhattan(u, v);
                add_edge(graph, u, v, length, nullptr);
                add_edge(graph, v, u, length, nullptr);
            }
}

grid_rect_t implement_t::room_rect(int32_t r) const
{
    if (r < 0 || r >= int32_t(rects.size()))
        return {0, 0, 0, 0};
    return rects[size_t(r)];
}

const std::vector<grid_no>& implement_t::terrain_entry_at(int32_t r) const
{
    static const std::vector<grid_no> none;
    if (r < 0 || r >= int32_t(exits.size()))
        return none;
    return exits[size_t(r)];
}

// Hooks a cell that is no node yet into a route graph. A corridor cell gets edges to both ends of
// each corridor holding it; a cell in room k gets edges to the corridor ends at that room.
// Corridors that lead back to the same room are skipped in the second case.
void implement_t::link_cell(route_graph_t& g, grid_no c) const
{
    if (g.count(c))
        return;
    const int32_t k = room_of_cell(c);
    auto both = [&](grid_no end) {
        const int32_t length = std::max(1, manhattan(c, end));
        add_edge(g, c, end, length, nullptr);
        add_edge(g, end, c, length, nullptr);
    };
    for (const corridor_t& cor : corridor_set) {
        if (k == -1) {
            if (std::binary_search(cor.sorted.begin(), cor.sorted.end(), c)) {
                both(cor.first_cell);
                both(cor.last_cell);
            }
        } else if (cor.first_room != cor.last_room) {
            if (cor.first_room == k)
                both(cor.first_cell);
            if (cor.last_room == k)
                both(cor.last_cell);
        }
    }
}

route_t implement_t::find_route(grid_no from, grid_no to, const std::vector<grid_no>& blocked) const
{
    const int32_t room_from = room_of_cell(from), room_to = room_of_cell(to);
    // Inside one room the graph and the blocked cells are not consulted. The cost counts a
    // diagonal step as one: from (2, 3) to (5, 4) it is 3.
    if (room_from != -1 && room_from == room_to) {
        grid_point_t a = cell_index_to_point(uint32_t(from)), b = cell_index_to_point(uint32_t(to));
        return {{from, to}, std::max(std::abs(a.x - b.x), std::abs(a.y - b.y))};
    }
    // A copy, because the removed corridors and the two linked cells hold for this query only.
    route_graph_t g = graph;
    for (grid_no c : blocked) {
        for (auto node = g.begin(); node != g.end();) {
            auto& edges = node->second;
            for (auto e = edges.begin(); e != edges.end();) {
                // One blocked cell on its path removes a whole corridor; edges across rooms have
                // null cells and stay.
                const auto* cells = e->second.cells;
                if (cells && std::find(cells->begin(), cells->end(), c) != cells->end())
                    e = edges.erase(e);
                else
                    ++e;
            }
            // A node left without edges goes too, so link_cell sees that cell as absent and can
            // link it anew.
            node = edges.empty() ? g.erase(node) : std::next(node);
        }
    }
    link_cell(g, from);
    link_cell(g, to);

    // distance is what remains to the goal, and next is the node to go to from here. The start
    // value 16777215 stands for not reached.
    struct record_t {
        grid_no next = -1;
        int32_t distance = 0xFFFFFF;
    };
    std::map<grid_no, record_t> records;
    for (const auto& node : g)
        records[node.first];
    records[to].distance = 0;
    // Depth-first relaxation from `to`: each improvement is followed at once.
    struct frame_t {
        grid_no node;
        std::map<grid_no, route_edge_t>::const_iterator edge, end;
    };
    std::vector<frame_t> stack;
    auto push = [&](grid_no n) {
        auto it = g.find(n);
        if (it != g.end())
            stack.push_back({n, it->second.begin(), it->second.end()});
    };
    push(to);
    while (!stack.empty()) {
        frame_t& f = stack.back();
        if (f.edge == f.end) {
            stack.pop_back();
            continue;
        }
        // The edge is read and advanced before push, which may move the stack and invalidate f.
        // Only a strict improvement is followed, and edge lengths are at least 1, so the search
        // ends. With a corridor of 7 at the goal and then a room edge of 4, the nodes get 7 and
        // 11.
        const grid_no s = f.edge->first;
        const int32_t length = f.edge->second.length;
        ++f.edge;
        const int32_t d = records[f.node].distance + length;
        record_t& rs = records[s];
        if (d < rs.distance) {
            rs.distance = d;
            rs.next = f.node;
            push(s);
        }
    }
    route_t route;
    // Since the search ran from the goal, the next links already lead forward from the start.
    grid_no current = from;
    std::set<grid_no> walked;
    while (current != -1) {
        auto it = records.find(current);
        if (it == records.end() || !walked.insert(current).second)
            break;
        route.nodes.push_back(current);
        route.cost += it->second.distance;
        current = it->second.next;
    }
    if (route.nodes.empty() || route.nodes.back() != to)
        return {};
    return route;
}

// Finds a corridor holding both cells and returns its stretch strictly between them. blocked must
// be sorted here because it is searched by halving; find_route takes it in any order.
corridor_span_t implement_t::corridor_span(grid_no a, grid_no b, const std::vector<grid_no>& blocked) const
{
    if (a == b || room_of_cell(a) != -1 || room_of_cell(b) != -1)
        return {};
    for (const corridor_t& c : corridor_set) {
        if (!std::binary_search(c.sorted.begin(), c.sorted.end(), a) ||
            !std::binary_search(c.sorted.begin(), c.sorted.end(), b))
            continue;
        const int pa = int(std::find(c.path.begin(), c.path.end(), a) - c.path.begin());
        const int pb = int(std::find(c.path.begin(), c.path.end(), b) - c.path.begin());
        // With a at place 2 and b at place 7 the stretch is 3 to 6. At places 2 and 4 only 3 lies
        // between, and the answer below then has -1 for both cells.
        const int lo = std::min(pa, pb) + 1, hi = std::max(pa, pb) - 1;
        if (lo >= hi)
            return {false, -1, -1, true};
        bool stopped = false;
        if (!blocked.empty())
            for (int i = lo; i < hi && !stopped; ++i)
                stopped = std::binary_search(blocked.begin(), blocked.end(), c.path[size_t(i)]);
        // Another corridor may hold both cells too, so a blocked one does not end the search.
        if (stopped)
            continue;
        return {pb < pa, c.path[size_t(hi)], c.path[size_t(lo)], true};
    }
    return {};
}

} // namespace tovel::stratum
