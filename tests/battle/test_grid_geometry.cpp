// Distances, adjacency and relocation searches of the battle rules on the floor grid.
#include <gtest/gtest.h>

#include <climits>
#include <deque>
#include <set>
#include <vector>

#include "battle/logic/grid_geometry.h"
#include "data/info_records.h"

using namespace tovel::battle::logic;

namespace {

grid_rect_t cell(int x, int y)
{
    return {x, y, x + 1, y + 1};
}

grid_rect_t rect(int x, int y, int w, int h)
{
    return {x, y, x + w, y + h};
}

// A simple spiral for the searches: index 0 the origin, 1-8 the neighbours clockwise from up,
// then square rings outward. The real order depends on the facing; the searches only follow it.
grid_point_t test_spiral(int i, int /*d*/)
{
    static const std::vector<grid_point_t> order = [] {
        std::vector<grid_point_t> v{{0, 0}};
        for (int r = 1; r <= 8; ++r)
            for (int y = -r; y <= r; ++y)
                for (int x = -r; x <= r; ++x)
                    if (std::max(std::abs(x), std::abs(y)) == r)
                        v.push_back({x, y});
        return v;
    }();
    return order[i];
}

} // namespace

TEST(GridGeometry, AdjacencyOfRectanglesAndCells)
{
    struct Case {
        grid_rect_t a, b;
        bool adjacent;
    };
    const Case cases[] = {
        {cell(3, 3), cell(3, 3), true},         // a cell is adjacent to itself
        {cell(3, 3), cell(4, 4), true},         // diagonal neighbour
        {cell(3, 3), cell(5, 5), false},        // two apart on a diagonal
        {rect(2, 2, 2, 2), cell(4, 4), true},   // touches the 2x2 corner diagonally
        {rect(2, 2, 2, 2), cell(5, 3), false},
        {rect(0, 0, 3, 3), rect(3, 0, 2, 2), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rect_adjacent(c.a, c.b), c.adjacent);
        EXPECT_EQ(rect_adjacent(c.b, c.a), c.adjacent);
        if (c.b.is_single_cell()) {
            EXPECT_EQ(cell_near_rect(c.a, c.b.x0, c.b.y0), c.adjacent);
        }
    }
    EXPECT_TRUE(cells_adjacent({1, 1}, {2, 0}));
    EXPECT_FALSE(cells_adjacent({1, 1}, {3, 1}));
}

TEST(GridGeometry, DistancesMeasureToCornerCells)
{
    // The centre of a 5x5 rectangle is two cells from every corner, not 0.
    EXPECT_EQ(cell_rect_distance(2, 2, rect(0, 0, 5, 5)), 2);
    EXPECT_EQ(cell_rect_manhattan_distance(2, 2, rect(0, 0, 5, 5)), 4);
    struct Case {
        grid_rect_t a, b;
        int chebyshev, manhattan;
    };
    const Case cases[] = {
        {cell(4, 4), cell(4, 4), 0, 0},
        {cell(0, 0), cell(3, 1), 3, 4},
        {rect(0, 0, 3, 3), cell(1, 1), 1, 2},
        {cell(1, 1), rect(0, 0, 3, 3), 1, 2},
        {rect(0, 0, 2, 2), rect(5, 1, 2, 2), 4, 4},
        {rect(0, 0, 2, 2), rect(1, 1, 2, 2), 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rect_distance(c.a, c.b), c.chebyshev);
        EXPECT_EQ(rect_manhattan_distance(c.a, c.b), c.manhattan);
    }
    // Unset coordinates measure without overflowing.
    EXPECT_EQ(rect_distance(cell(0, 0), grid_rect_t{}), INT_MAX);
}

TEST(GridGeometry, FindsTheFirstUnitOverlappingStrictly)
{
    std::vector<const grid_rect_t*> units;
    grid_rect_t a = rect(0, 0, 2, 2), b = rect(4, 4, 1, 1), c = rect(3, 3, 2, 2);
    units = {nullptr, &a, &b, &c};
    auto area = [](const grid_rect_t* r) { return *r; };
    EXPECT_EQ(find_unit_overlapping_rect(units.begin(), units.end(), cell(4, 4), area), units.begin() + 2);
    // Touching edges do not count.
    EXPECT_EQ(find_unit_overlapping_rect(units.begin(), units.end(), cell(2, 0), area), units.end());
}

TEST(GridGeometry, SpiralSearchTakesTheFirstEnterableCell)
{
    std::set<std::pair<int, int>> open;
    auto enterable = [&](grid_point_t p) { return open.count({p.x, p.y}) != 0; };
    grid_point_t origin{10, 10};

    open = {{10, 10}, {11, 10}};
    cell_search_t r = find_free_cell_spiral(origin, 0, test_spiral, enterable);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.point, origin);

    open = {{13, 13}};
    r = find_free_cell_spiral(origin, 0, test_spiral, enterable);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.point, (grid_point_t{13, 13}));

    // Ring 7 has 56 cells; the 200 candidates reach only its first 31.
    open = {{3, 3}};
    r = find_free_cell_spiral(origin, 0, test_spiral, enterable);
    EXPECT_TRUE(r.found);
    open = {{17, 17}};
    r = find_free_cell_spiral(origin, 0, test_spiral, enterable);
    EXPECT_FALSE(r.found);
    EXPECT_EQ(r.point, origin);
}

TEST(GridGeometry, NearestNeighbourScoresTowardsTheTarget)
{
    std::set<std::pair<int, int>> open;
    auto enterable = [&](grid_point_t p) { return open.count({p.x, p.y}) != 0; };
    grid_point_t origin{10, 10}, target{20, 10};

    open = {{10, 10}, {11, 9}, {11, 11}, {9, 10}};
    cell_search_t r = nearest_passable_neighbour(origin, 0, test_spiral, enterable, 0, &target);
    EXPECT_TRUE(r.found);
    // (11, 9) and (11, 11) score the same; the lower spiral index wins.
    EXPECT_EQ(r.point, (grid_point_t{11, 9}));

    // Without a target the first passable candidate wins.
    r = nearest_passable_neighbour(origin, 0, test_spiral, enterable, 0, nullptr);
    EXPECT_EQ(r.point, origin);

    // None of the nine passes: go on outward from index 9 without regard to the target.
    open = {{8, 8}, {12, 12}};
    r = nearest_passable_neighbour(origin, 0, test_spiral, enterable, 0, &target);
    EXPECT_EQ(r.point, (grid_point_t{8, 8}));

    // A start of 9 skips the scoring even with a target.
    open = {{11, 10}, {8, 8}};
    r = nearest_passable_neighbour(origin, 0, test_spiral, enterable, 9, &target);
    EXPECT_EQ(r.point, (grid_point_t{8, 8}));

    open.clear();
    r = nearest_passable_neighbour(origin, 0, test_spiral, enterable, 0, &target);
    EXPECT_FALSE(r.found);
    EXPECT_EQ(r.point, origin);
}

TEST(GridGeometry, SortedCellContainers)
{
    const grid_point_t sorted[] = {{5, 0}, {1, 1}, {3, 1}, {0, 4}};
    EXPECT_TRUE(cell_binary_search(std::begin(sorted), std::end(sorted), {3, 1}));
    EXPECT_FALSE(cell_binary_search(std::begin(sorted), std::end(sorted), {2, 1}));
    EXPECT_FALSE(cell_binary_search(std::begin(sorted), std::end(sorted), {9, 9}));

    cell_set_t set;
    EXPECT_TRUE(cell_set_insert(set, {4, 2}).second);
    EXPECT_TRUE(cell_set_insert(set, {9, 1}).second);
    EXPECT_FALSE(cell_set_insert(set, {4, 2}).second);
    EXPECT_EQ(set.begin()->x, 9); // row-major: y first

    const uint32_t values[] = {1, 7, 0x80000000u, 0xFFFFFFFFu};
    EXPECT_TRUE(uint_binary_search(std::begin(values), std::end(values), 0xFFFFFFFFu));
    EXPECT_FALSE(uint_binary_search(std::begin(values), std::end(values), 8));
}

TEST(GridGeometry, CellIndicesBecomePoints)
{
    const std::deque<uint32_t> indices{0, 7, 12, 20, 0xFFFFFFFFu};
    std::vector<grid_point_t> out{{1, 1}};
    cell_indices_to_points(indices.begin(), indices.end(), out, 5, 20);
    const std::vector<grid_point_t> expected{{1, 1}, {0, 0}, {2, 1}, {2, 2}, {INT_MIN, INT_MIN}, {INT_MIN, INT_MIN}};
    EXPECT_EQ(out, expected);
}

TEST(GridGeometry, CandidateFilterByUnitIds)
{
    tovel::info::unitinf_t a{}, b{}, c{};
    a.id = 1;
    b.id = 2;
    c.id = 3;
    const std::vector<unit_candidate_t> all{{&a, 10, 0}, {nullptr, 11, 0}, {&b, 12, 1}, {&c, 13, 0}};
    auto values = [](const std::vector<unit_candidate_t>& v) {
        std::vector<int32_t> out;
        for (const auto& e : v)
            out.push_back(e.value);
        return out;
    };

    std::vector<unit_candidate_t> v = all;
    filter_candidates_by_unit_ids(v, {2, 0}, 0, nullptr);
    EXPECT_EQ(values(v), (std::vector<int32_t>{10, 13}));

    v = all;
    filter_candidates_by_unit_ids(v, {}, 0, nullptr);
    EXPECT_EQ(values(v), (std::vector<int32_t>{10, 11, 12, 13}));

    bool marker = false;
    const std::set<int32_t> own{1};
    const candidate_filter_controller_t npc{&marker, &own};
    // Positive mode: listed ids go only when the controller holds them too.
    v = all;
    filter_candidates_by_unit_ids(v, {1, 2}, 1, &npc);
    EXPECT_EQ(values(v), (std::vector<int32_t>{11, 12, 13}));
    EXPECT_TRUE(marker);
    // Negative mode: listed ids go only when the controller does not hold them.
    v = all;
    filter_candidates_by_unit_ids(v, {1, 2}, -1, &npc);
    EXPECT_EQ(values(v), (std::vector<int32_t>{10, 11, 13}));
    // An empty id set leaves the list, but the marker is still set.
    marker = false;
    v = all;
    filter_candidates_by_unit_ids(v, {}, 1, &npc);
    EXPECT_EQ(v.size(), 4u);
    EXPECT_TRUE(marker);
}
