// Target set operations and the rules' small numeric helpers.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cwchar>
#include <string>

#include "battle/logic/rule_records.h"
#include "battle/logic/target_sets.h"
#include "battle/logic/targeting.h"
#include "data/game_state.h"
#include "data/item.h"
#include "tests/battle/battle_test_support.h"
#include "tests/battle/rules_test_support.h"

using namespace tovel::battle::logic;
using rules_test::RulesTest;
using tovel::stratum::grid_point_t;
using tovel::stratum::grid_rect_t;

namespace {

// Builds small unit lists, cell lists and records by hand, passes them to the target set functions
// and the rules' numeric helpers, and compares the results exactly wherever the order or count
// matters. Tests that need units use a fixture that lays a floor six cells wide and four high. The
// helper tests use plain TEST and need no battle. Several tests reuse one list, record or item
// from check to check, so their statements depend on the order in which they stand.
class TargetSets : public RulesTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, since the floor and the units added later belong to
        // what it prepares.
        RulesTest::SetUp();
        set_floor({"......", "......", "......", "......"});
    }
};

TEST_F(TargetSets, KeepUnitsInAreaDropsEdgeContacts)
{
    // Areas are half-open: {0, 0, 3, 3} covers x 0 to 2. The unit at x = 3 starts exactly on the
    // right edge, shares no cell with the area and is dropped.
    auto inside = add(1, 1, 0x0100);
    auto touching = add(3, 1, 0x0100);
    unit_list_t units{inside, touching};
    EXPECT_EQ(keep_units_in_area(units, {0, 0, 3, 3}), 1u);
    EXPECT_EQ(units, (unit_list_t{inside}));
}

TEST_F(TargetSets, CellsInFacingComeFirst)
{
    auto u = add(2, 2, 0x0100);
    u->dir = 2;
    // Facing 2 points along +x. From (2,2) that matches (4,2) and (5,2). The cell above, the
    // origin and the unset cell do not match.
    std::vector<grid_point_t> cells{{2, 0}, {4, 2}, {2, 2}, {5, 2}, {INT_MIN, 2}};
    // The return value is the number of matching cells, which are moved to the front. The checks
    // read only those first n entries.
    const size_t n = keep_cells_in_facing(cells, 2.0f, 2.0f, *u);
    ASSERT_EQ(n, 2u);
    for (size_t i = 0; i < n; ++i)
        EXPECT_EQ(cells[i].y, 2) << i;
    // The origin itself and unset cells have no direction: first only for facing -1.
    u->dir = -1;
    // With facing -1 the choice turns round: (2,2) and the unset cell count, while (4,2) has a
    // direction and does not, which gives 2.
    std::vector<grid_point_t> none{{2, 2}, {4, 2}, {INT_MIN, 0}};
    EXPECT_EQ(keep_cells_in_facing(none, 2.0f, 2.0f, *u), 2u);
}

TEST_F(TargetSets, NearestUnitsFirst)
{
    auto a = add(5, 3, 0x0100);
    auto b = add(1, 1, 0x0100);
    auto c = add(3, 2, 0x0100);
    unit_list_t units{a, b, c};
    // From (1,1) the offsets are (0,0) for b, (2,1) for c and (4,2) for a, hence the order b, c,
    // a.
    nearest_units_first(units, 3, 1.0f, 1.0f);
    EXPECT_EQ(units, (unit_list_t{b, c, a}));
    units = {a, b, c};
    // Only one place is asked for here, so only the first entry is checked and nothing is assumed
    // about the order of the rest.
    nearest_units_first(units, 1, 5.0f, 3.0f);
    EXPECT_EQ(units[0], a);
}

TEST_F(TargetSets, RemovalsKeepOrder)
{
    auto player = add(0, 0, 0x01);
    auto bound = add(1, 0, 0x0100);
    auto dead = add(2, 0, 0x0100);
    auto plain = add(3, 0, 0x0100);
    // Two units get the same dp_consumer, so the low HP of the second is the only thing that can
    // separate them in the later filter.
    bound->dp_consumer = 1;
    dead->dp_consumer = 1;
    dead->hp_value = 0.5;
    unit_list_t units{player, bound, dead, plain};
    drop_player(units);
    EXPECT_EQ(units, (unit_list_t{bound, dead, plain}));
    // This works on the list the previous call left. The unit with 0.5 HP goes despite its
    // dp_consumer, and the plain one goes because it has none.
    keep_live_kind134_units(units);
    EXPECT_EQ(units, (unit_list_t{bound}));
    std::vector<std::pair<int32_t, int32_t>> pairs{{1, 2}, {3, 3}, {4, 5}};
    // Pairs for which the predicate is true are removed. Here that is only {3, 3}, and the other
    // two keep their order.
    drop_pairs_by_predicate(pairs, [](const auto& p) { return p.first == p.second; });
    EXPECT_EQ(pairs, (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {4, 5}}));
}

TEST_F(TargetSets, Distances)
{
    // Lying inside an area does not by itself give 0: the centre of a 3x3 area is one step from
    // its outer cells.
    EXPECT_EQ(cell_or_area_distance({1, 1, 3, 3}, {2, 2}), 0) << "a 2x2 area and its own inner cell";
    EXPECT_EQ(cell_or_area_distance({1, 1, 4, 4}, {2, 2}), 1) << "a 3x3 area and its centre";
    // For a single-cell area the offsets to (4,3) are 3 and 2, and the result is the larger one,
    // not their sum.
    EXPECT_EQ(cell_or_area_distance({1, 1, 2, 2}, {4, 3}), 3);
    EXPECT_EQ(point_distance({0, 0}, {-3, 2}), 3);
    EXPECT_TRUE(cells_differ(1, 2));
    std::set<grid_point_t, tovel::stratum::grid_point_order> out;
    // The first area gives (0,0) and (1,0), the second (1,0) and (1,1). The set holds the shared
    // cell once, so three remain.
    cells_of_areas({{0, 0, 2, 1}, {1, 0, 2, 2}}, out);
    EXPECT_EQ(out.size(), 3u);
}

TEST_F(TargetSets, SmallEffectRecordsStartAsMade)
{
    const auto ratio = make_ratio_record();
    EXPECT_TRUE(ratio->unit_ids.empty());
    EXPECT_EQ(ratio->ratio, 1.0) << "a whole share";
    EXPECT_EQ(ratio->passive, nullptr);
    // The first record is still alive during this call, so the second cannot reuse its address and
    // the comparison is meaningful.
    EXPECT_NE(make_ratio_record().get(), ratio.get()) << "each call makes a record of its own";

    const auto entry = make_area_entry({3, -4}, grid_rect_t{1, 2, 4, 5});
    EXPECT_TRUE(entry->ids.empty());
    EXPECT_EQ(entry->key, (std::pair<int32_t, int32_t>{3, -4}));
    EXPECT_EQ(entry->area, (grid_rect_t{1, 2, 4, 5}));

    EXPECT_EQ(flagged_pair({7, 8}, 1).pair, (std::pair<int32_t, int32_t>{7, 8}));
    EXPECT_EQ(flagged_pair({7, 8}, 1).flag, 1);

    auto watched = add(1, 1, 0x0100);
    // 0x80 shows that flag_clear depends on the flag being zero and not on its lowest bit, while
    // the flag itself is stored unchanged.
    for (uint8_t flag : {uint8_t(0), uint8_t(1), uint8_t(0x80)}) {
        const auto plan = make_effect_plan({1.5, 2.5, 3.5, 4.5}, 6, watched, {7, 8, 9, 10},
                                           {grid_rect_t{0, 0, 1, 1}, grid_rect_t{2, 2, 4, 4}}, {11, 12, 13}, flag, 14);
        EXPECT_EQ(plan->amounts, (std::array<double, 4>{1.5, 2.5, 3.5, 4.5}));
        EXPECT_EQ(plan->done, 0);
        EXPECT_EQ(plan->count, 6);
        EXPECT_EQ(plan->unit.lock(), watched);
        EXPECT_EQ(plan->params, (std::array<int32_t, 4>{7, 8, 9, 10}));
        EXPECT_EQ(plan->areas[1], (grid_rect_t{2, 2, 4, 4}));
        EXPECT_EQ(plan->more, (std::array<int32_t, 3>{11, 12, 13}));
        EXPECT_EQ(plan->flag, flag);
        EXPECT_EQ(plan->flag_clear, flag == 0 ? 1 : 0) << int(flag);
        EXPECT_EQ(plan->second_flag, 14);
    }

    auto dropped = add(2, 1, 0x0100);
    // The pointer is converted to the base type first, so that this variable can be moved from and
    // then seen to be null, while dropped still owns the unit.
    std::shared_ptr<tovel::battle::unit::object_t> object = dropped;
    const item_move_record_t move = make_item_move_record(std::move(object), {5, 6}, watched, 9);
    EXPECT_EQ(object, nullptr) << "the record takes the object over";
    EXPECT_EQ(move.object, dropped);
    EXPECT_EQ(move.key, (std::pair<int32_t, int32_t>{5, 6}));
    EXPECT_EQ(move.value, 9);
    // The count is read before lock(). The temporary owner that lock() makes is gone at the end of
    // its statement, so the count must come back to the same number.
    const long owners = watched.use_count();
    EXPECT_EQ(move.unit.lock(), watched);
    EXPECT_EQ(watched.use_count(), owners) << "the unit is only watched";
}

TEST(RuleHelpers, WideFormattingStopsAtTheBuffer)
{
    // Static storage keeps this large array off the stack.
    static wchar_t buffer[wide_format_capacity];
    struct case_t {
        const char* what;
        size_t width; // of a padded field
        size_t expected;
    };
    // The text is the padded number plus the two angle brackets, so its full length is width + 2.
    // Width 3 gives 5. A width of capacity - 3 just leaves room for the terminator, and from
    // capacity - 2 on the text is cut to capacity - 1 characters.
    const case_t cases[] = {
        {"short", 3, 5},
        {"one short of the capacity", wide_format_capacity - 3, wide_format_capacity - 1},
        {"exactly the capacity", wide_format_capacity - 2, wide_format_capacity - 1},
        {"far longer", wide_format_capacity * 2, wide_format_capacity - 1},
    };
    for (const case_t& c : cases) {
        // Refilling the buffer wipes the zero left by the previous case, so the terminator found
        // by wcslen was written by this call.
        std::wmemset(buffer, L'#', wide_format_capacity);
        // The * in the format takes its width from an int argument, so the size_t has to be cast
        // before it goes through the variable arguments.
        EXPECT_EQ(format_wide_16384(buffer, L"<%*d>", int(c.width), 7), c.expected) << c.what;
        EXPECT_EQ(std::wcslen(buffer), c.expected) << c.what << ": the text ends with its terminator";
        EXPECT_EQ(buffer[0], L'<') << c.what;
    }
    EXPECT_EQ(format_wide_16384(buffer, L"%ls and %d", L"one", 2), 9u);
    EXPECT_EQ(std::wstring(buffer), L"one and 2");
    EXPECT_EQ(format_wide_16384(buffer, nullptr), 0u);
    EXPECT_EQ(buffer[0], L'\0') << "no format: an empty text";
}

TEST(RuleHelpers, SmallNumbers)
{
    struct wrap_t {
        int32_t x, lo, hi, expected;
    };
    // The upper bound is exclusive: 8 in 0 to 8 wraps to 0, and -1 wraps to 7. An empty range, 4
    // to 4, gives its lower bound. INT_MIN is a multiple of 8, so it lands on 0.
    for (const wrap_t& w : {wrap_t{-1, 0, 8, 7}, {8, 0, 8, 0}, {3, 2, 5, 3}, {9, 4, 4, 4}, {INT_MIN, 0, 8, 0}})
        EXPECT_EQ(wrap_into_range(w.x, w.lo, w.hi), w.expected) << w.x << " " << w.lo << " " << w.hi;
    // The arguments are x, x0, x1, y0, y1. In the last of these checks 5 is halfway from 0 to 10,
    // so the result is halfway from 0 to 2.
    EXPECT_EQ(lerp_float(5.0f, 2.0f, 2.0f, 1.0f, 3.0f), 3.0f) << "x0 = x1 gives y1";
    EXPECT_EQ(lerp_float(5.0f, 0.0f, 10.0f, 4.0f, 4.0f), 4.0f);
    EXPECT_EQ(lerp_float(5.0f, 0.0f, 10.0f, 0.0f, 2.0f), 1.0f);
    EXPECT_EQ(next_double_down(1.0), std::nextafter(1.0, 0.0));
    // Below zero comes the negative denormal nearest to it. NaN stays NaN, and infinity steps down
    // to the largest finite double.
    EXPECT_EQ(next_double_down(0.0), -4.9406564584124654e-324);
    EXPECT_TRUE(std::isnan(next_double_down(NAN)));
    EXPECT_EQ(next_double_down(INFINITY), 1.7976931348623157e308);
    const double4_t sum = add_double4({{1, 2, 3, 4}}, {{0.5, 0.5, 0.5, 0.5}});
    EXPECT_EQ(sum.v[3], 4.5);
}

TEST(RuleHelpers, RecordsAndItems)
{
    tovel::info::unitinf_t r{};
    // The comma expression sets the kind and then passes the same record, so one record serves the
    // whole loop.
    for (int32_t kind : {7, 8, 9, 12})
        EXPECT_FALSE(unit_kind_is_6_10_11((r.kind = kind, r))) << kind;
    r.kind = 10;
    EXPECT_TRUE(unit_kind_is_6_10_11(r));
    r.kind = 7;
    EXPECT_TRUE(unit_kind_is_6_or_plain_7(r));
    // Bit 0x10 in byte 24 is what makes a kind 7 record no longer plain. The byte was zero until
    // now because the record is value-initialised.
    reinterpret_cast<uint8_t*>(&r)[24] = 0x10;
    EXPECT_FALSE(unit_kind_is_6_or_plain_7(r));
    // The kind is still 7 here, within the accepted 6 to 10, so the category alone decides.
    r.base_id = 0x21000064;
    EXPECT_TRUE(category_is_60_or_64(r));
    r.kind = 11;
    EXPECT_FALSE(category_is_60_or_64(r)) << "kinds 6 to 10 only";
    r.base_id = 0x21000061;
    EXPECT_FALSE(category_is_61(r)) << "kinds 6 to 10 only";
    r.kind = 6;
    EXPECT_TRUE(category_is_61(r));
    EXPECT_TRUE(category_is_61_or_65(r));
    r.base_id = 0x21000065;
    EXPECT_FALSE(category_is_61(r)) << "category 0x21000065 is not 0x21000061";
    EXPECT_TRUE(category_is_61_or_65(r));

    tovel::data::item_t item;
    EXPECT_TRUE(item_appraisal_open(item)) << "no item";
    item.id = 0x21000101;
    // The item only points at r, so the flags set on r next take effect through the item at once.
    item.info = &r;
    r.item_flags = 0x01;
    EXPECT_FALSE(item_appraisal_open(item)) << "identified by default";
    item.flags = 0x08;
    EXPECT_TRUE(item_appraisal_open(item));
    item.flags = 0x10;
    EXPECT_FALSE(item_appraisal_open(item));
    // The first call sets the two lowest bits and leaves 0xF0 alone. The second clears only bit
    // 0x02 of 0xFF.
    EXPECT_EQ(set_mark_bits(0xF0, true, false), 0xF3);
    EXPECT_EQ(set_mark_bits(0xFF, false, true), 0xFD);
    EXPECT_EQ(vector_length(3.0f, 4.0f), 5.0f);
    float x, y;
    const polar_t p = to_polar(0.0f, 2.0f);
    // Converting there and back checks that the two functions agree, whatever the zero angle is.
    // The tolerance covers float rounding.
    from_polar(p.angle, p.radius, x, y);
    EXPECT_NEAR(x, 0.0f, 1e-6f);
    EXPECT_NEAR(y, 2.0f, 1e-6f);
}

TEST(RuleHelpers, NextIntOrReadsNumbersAndSkipsTheRest)
{
    const std::vector<uint8_t> bytes = battle_test::encode_json_text(R"([5, true, 2.5, "7", null, -3])");
    const uint8_t* cursor = bytes.data();
    const packed_value_t array = decode_value(cursor, bytes.data() + bytes.size(), false);
    ASSERT_TRUE(array.array());
    // These pointers look into the decoded array, so it must outlive them. Each next_int_or call
    // below moves the first one on by one element until it reaches the end.
    const packed_value_t* it = array.array()->data();
    const packed_value_t* end = it + array.array()->size();
    EXPECT_EQ(next_int_or(it, end, -1), 5);
    EXPECT_EQ(next_int_or(it, end, -1), -1) << "true gives the default and still moves on";
    // A fraction is cut to its whole part, so 2.5 gives 2.
    EXPECT_EQ(next_int_or(it, end, -1), 2);
    EXPECT_EQ(next_int_or(it, end, -1), 7) << "decimal text converts";
    EXPECT_EQ(next_int_or(it, end, -1), -1);
    EXPECT_EQ(next_int_or(it, end, -1), -3);
    // At the end the default comes back and the cursor stays put, which the next check confirms.
    EXPECT_EQ(next_int_or(it, end, 9), 9) << "at the end";
    EXPECT_EQ(it, end);
}

} // namespace

TEST_F(TargetSets, TargetAreasTakeOverWhatTheyAreGiven)
{
    auto u = add(1, 1, 0x0100);
    const std::vector<grid_point_t> cells{{0, 0}, {1, 0}};
    unit_list_t units{u};
    // The cells are const and are therefore copied, while the unit list is moved and left empty.
    const target_area_t copied({0, 0, 2, 1}, cells, std::move(units));
    EXPECT_EQ(copied.cells, cells);
    EXPECT_EQ(copied.units, (unit_list_t{u}));
    EXPECT_TRUE(units.empty()) << "the unit list is taken over";

    const target_area_t whole(grid_rect_t{1, 2, 3, 4}, unit_list_t{u});
    EXPECT_EQ(whole.cells, (std::vector<grid_point_t>{{1, 2}, {2, 2}, {1, 3}, {2, 3}})) << "row by row";

    std::vector<grid_point_t> shape{{4, 4}, {5, 4}};
    // A single point becomes a one-cell rectangle. The cells given with it are kept as they are,
    // even though they lie outside that rectangle.
    const target_area_t one(grid_point_t{3, 1}, std::move(shape), {});
    EXPECT_EQ(one.rect, (grid_rect_t{3, 1, 4, 2}));
    EXPECT_EQ(one.cells, (std::vector<grid_point_t>{{4, 4}, {5, 4}}));
    EXPECT_TRUE(shape.empty());

    // Cells that are passed in replace the ones the rectangle would give, and a unit listed twice
    // stays listed twice.
    const target_area_t both(grid_rect_t{0, 0, 1, 1}, std::vector<grid_point_t>{{9, 9}}, unit_list_t{u, u});
    EXPECT_EQ(both.cells, (std::vector<grid_point_t>{{9, 9}}));
    EXPECT_EQ(both.units.size(), 2u);
}
