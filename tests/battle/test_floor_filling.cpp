// Filling a floor before its battle: placement cells, the floor rows relative to the current
// floor, stops, traps, items, enemies and reserves, rewards, the floor hook, the popups, the
// camera looks and their script functions, on drawn floors with small tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <lua.hpp>

#include "battle/floor/grid_types.h"
#include "battle/logic/controllers.h"
#include "battle/logic/range_floor.h"
#include "battle/system/btl_lua_ext.h"
#include "battle/system/env_presets.h"
#include "battle/system/fill_bindings.h"
#include "battle/system/floor_bindings.h"
#include "battle/system/floor_hook.h"
#include "battle/system/landing.h"
#include "battle/system/battle_host.h"
#include "battle/system/race_table.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "battle/unit/decision_slots.h"
#include "battle/unit/enemy.h"
#include "battle/unit/player.h"
#include "battle/unit/unit_host.h"
#include "data/deviltry.h"
#include "data/dungeon_record.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "data/valets.h"
#include "script/LuaScript.h"
#include "tests/data/game_state_support.h"

using namespace tovel::battle;
using tovel::stratum::grid_point_t;

namespace {

constexpr int32_t player_id = 0x10000001;
// Race slots hold unit ids as floats: the ids stay below 2^24.
constexpr int32_t enemy_a = 0x120001;
// As an integer 0x120002 is 1179650, well under 2^24 = 16777216, so float(enemy_b) in a rates slot
// is exact and comes back as the same id. An id above that limit could be rounded to its neighbour
// and name another unit.
constexpr int32_t enemy_b = 0x120002;
// The trap ids start just above 2^24: 0x01000001 is 16777217, which a float would round to
// 16777216. They reach the battle through drop rows and direct calls, whose ids are integers, and
// must not be put into a race slot.
constexpr int32_t trap_plain = 0x01000001;
constexpr int32_t trap_unique = 0x01000002;
constexpr int32_t trap_unique_2 = 0x01000003;
constexpr int32_t trap_pit = 0x01000004; // kind 4, subkind 3: left out by the exclude flag
constexpr int32_t floor_id = 100;

// Writes a field by its byte offset, in the host's own byte order. Nothing checks the range, so
// offset + size has to stay inside T, and T must be a plain record that can be copied byte by
// byte.
template <typename T>
void set_bytes(T& record, size_t offset, const void* value, size_t size)
{
    std::memcpy(reinterpret_cast<uint8_t*>(&record) + offset, value, size);
}
// A signed value goes in through its unsigned form: uint8_t(-1) stores 0xFF, which reads back as
// -1 in a signed byte. The difficulty offsets below depend on that.
template <typename T>
void set_byte(T& record, size_t offset, uint8_t value)
{
    set_bytes(record, offset, &value, 1);
}
template <typename T>
void set_float(T& record, size_t offset, float value)
{
    set_bytes(record, offset, &value, 4);
}

// Value-initialises the row, so every range, rate and text that a test does not set is zero. Tests
// with byte ranges or an environment name write them over this blank row; the row with id INT_MIN
// is built here too and then carries race ids instead of weights.
tovel::info::floorinf_t floor_row(int32_t id, int32_t depth)
{
    tovel::info::floorinf_t row{};
    row.id = id;
    row.floor_level = depth;
    row.serial = 0x25000001;
    row.floor_no = 5;
    return row;
}

// The rate fills both last places of weight_range[0], so the weight does not vary between them. A
// fixed entry is written as fixed_from 1, fixed_to 10, fixed_step 1: with rate 0 the tests expect
// it once on floor number 5 although it can never be drawn by weight.
tovel::info::droppedinf_t drop(int32_t id, int16_t rate, int16_t fixed_from = 0, int16_t fixed_to = 0,
                               int32_t fixed_step = 0)
{
    tovel::info::droppedinf_t d{};
    d.id = id;
    d.fixed_from = fixed_from;
    d.fixed_to = fixed_to;
    d.fixed_step = fixed_step;
    d.weight_range[0] = {0, 100, rate, rate};
    d.dungeon_mask = 0x01;
    return d;
}

// A floor of rooms drawn as rectangles {x0, y0, x1, y1} (upper edges exclusive), numbered from 1,
// with the given exits a room.
struct drawn_room_t {
    // With the upper edges exclusive, {1, 1, 6, 6} covers x and y from 1 to 5, which is 5 x 5 = 25
    // cells. The list sizes expected in the tests are counted this way.
    int32_t x0, y0, x1, y1;
};
// Writes only the cells inside the rectangles. Whatever was drawn earlier stays, so a test that
// needs an empty floor around its rooms assigns a new grid first. Room numbers start at 1 because
// 0 marks an open cell that belongs to no room, such as the corridor of the stop tests.
void draw_rooms(logic::grid_floor_t& floor, const std::vector<drawn_room_t>& rooms)
{
    // Replaces the list for all rooms, leaving one empty exit list for each. A test that wants an
    // exit must add it after drawing.
    floor.exits.assign(rooms.size(), {});
    for (size_t r = 0; r < rooms.size(); ++r)
        for (int32_t y = rooms[r].y0; y < rooms[r].y1; ++y)
            for (int32_t x = rooms[r].x0; x < rooms[r].x1; ++x)
                floor.set(x, y, {0, int32_t(r + 1), true});
}

// Base of all the fixtures here. It keeps the unit records, the difficulty row and the drawn floor
// as members; a test changes them, writes its tables and then calls start(). The battle gets
// pointers to floor and difficulty, so both must outlive it, which TearDown sees to by ending the
// battle first.
class FloorFilling : public data_test::GameStateTest {
protected:
    std::wstring scratch_name() const override { return L"floor_filling"; }
    void SetUp() override
    {
        GameStateTest::SetUp();
        // The order matters to tests that change a record by index: units[1] is enemy_a, for
        // instance. New records are appended, so these places stay put.
        units = {data_test::unit_record(player_id, 0), data_test::unit_record(enemy_a, 1),
                 data_test::unit_record(enemy_b, 1)};
        // Byte 20 takes the subkind and byte 71 the flags. Flag 0x40 is what makes the two unique
        // traps unique for the draws; the pit has no flag and differs by kind 4 with subkind 3.
        auto trap = [&](int32_t id, int32_t kind, uint8_t flags, uint8_t subkind) {
            auto t = data_test::unit_record(id, kind);
            set_byte(t, 20, subkind);
            set_byte(t, 71, flags);
            units.push_back(t);
        };
        trap(trap_plain, 3, 0, 0);
        trap(trap_unique, 3, 0x40, 0);
        trap(trap_unique_2, 3, 0x40, 0);
        trap(trap_pit, 4, 0, 3);
        // Reaches only the records present at this moment. Fixtures that append records and depend
        // on a size of 1 run the same loop again before they write the table.
        for (auto& u : units)
            u.size = 1;
        // Three rooms of 25 cells, 75 in all, with unset cells between them. Tests that count
        // candidates start from this number, and three is also the smallest room count at which
        // rooms are balanced.
        draw_rooms(floor, {{1, 1, 6, 6}, {8, 1, 13, 6}, {1, 8, 6, 13}});
    }
    // The battle ends before the members it points to are destroyed and before the base class
    // takes down the game state. The grid size is global, so it goes back to 0 x 0 and does not
    // carry over into the next test.
    void TearDown() override
    {
        end_battle();
        tovel::stratum::set_floor_grid_size(0, 0);
        GameStateTest::TearDown();
    }
    // Kept out of SetUp so that a test or a derived fixture can still change or add records. It
    // has to run before any lookup in btUnit, and again after each later change to the vector.
    void write_units() { write_table(L"btUnit", units); }
    // A battle on the drawn floor at floor 100, depth 5, with the given difficulty row.
    system_t& start()
    {
        // The global grid size comes from the floor as it is now and is used to turn cells into
        // numbers. A test that wants another size must assign the floor before calling start();
        // swapping it afterwards is only consistent if width and height stay the same.
        tovel::stratum::set_floor_grid_size(uint32_t(floor.width()), uint32_t(floor.height()));
        system_t& s = begin_battle(true, false);
        // The battle sees the member itself, not a copy. Redrawing or reassigning floor after
        // start() therefore changes the running battle's floor at once, and several tests use this
        // to compare two layouts in one battle.
        s.floor_view.cells = &floor;
        s.floor_info.floor_id = floor_id;
        s.floor_info.depth = 5;
        s.floor_info.number_and_type = 5;
        // Also a pointer to the member, so bytes changed after start() are visible to the battle
        // unless it has already kept a result worked out from them.
        s.difficulty = &difficulty;
        return s;
    }
    // Lists the objects of the cell index in entry order and leaves out entries without an object
    // or a record. Units are kept in s.units and do not appear here, so an empty result does not
    // mean that nothing was placed.
    std::vector<int32_t> object_ids(system_t& s)
    {
        std::vector<int32_t> ids;
        for (const auto& e : s.cell_index.entries())
            if (e.object && e.object->data)
                ids.push_back(e.object->data->id);
        return ids;
    }
    std::vector<tovel::info::unitinf_t> units;
    tovel::info::difficultyinf_t difficulty{};
    logic::grid_floor_t floor{16, 16};
};

// ---- placement cells ----

TEST_F(FloorFilling, NineCellsGiveAnEmptyListAndNoCell)
{
    write_units();
    floor = logic::grid_floor_t{8, 8};
    // 3 x 3 = 9 cells, one short of the ten that a candidate list needs.
    draw_rooms(floor, {{2, 2, 5, 5}});
    system_t& s = start();
    // A copy of the generator by value. Advancing the copy by one output and comparing the two
    // shows exactly how many outputs the call took, without knowing any drawn number.
    const auto before = s.generators.rlocate;
    const std::vector<int32_t> list = s.make_placement_filter(0, false, false, true, nullptr);
    EXPECT_TRUE(list.empty());
    // The placing generator moves on by one output for an empty list too.
    auto advanced = before;
    advanced.discard(1);
    EXPECT_EQ(s.generators.rlocate, advanced);
    // INT_MIN in both coordinates asks for a cell to be drawn; any real position would be kept as
    // it is. The same mark afterwards shows that a failed choice leaves the caller's cell
    // untouched.
    grid_point_t cell{INT_MIN, INT_MIN};
    int32_t direction = 4;
    EXPECT_FALSE(s.choose_placement_cell(*tovel::tables::btUnit.find(trap_plain), cell, direction, list, 0.0));
    EXPECT_EQ(cell.x, INT_MIN);
}

// The room spans x 1 to 5 and y 1 to 4, with the player at (3, 2). Margin 2 covers every one of
// the 20 cells; margin 1 covers 3 x 3 = 9 and leaves 20 - 9 = 11, enough for a list. So the
// requested margin is an upper limit that gives way when the room is small.
TEST_F(FloorFilling, MarginNarrowsUntilTenCellsRemain)
{
    write_units();
    floor = logic::grid_floor_t{8, 8};
    draw_rooms(floor, {{1, 1, 6, 5}}); // 20 cells
    system_t& s = start();
    ASSERT_TRUE(s.set_player(player_id, {3, 2}, 4, true).ok);
    // Margin 2 leaves nothing, margin 1 eleven cells: the list keeps off the player's neighbours.
    const std::vector<int32_t> list = s.make_placement_filter(2, false, false, true, nullptr);
    ASSERT_EQ(list.size(), 11u);
    // Cell numbers run row by row, number = y * width + x, hence the remainder for x and the
    // quotient for y. The 8 is this floor's width; tests on the default floor divide by 16.
    for (int32_t c : list) {
        const int32_t x = c % 8, y = c / 8;
        EXPECT_FALSE(std::abs(x - 3) <= 1 && std::abs(y - 2) <= 1) << x << "," << y;
    }
    // A player in a room too small for any margin: no list at all.
    floor = logic::grid_floor_t{8, 8};
    draw_rooms(floor, {{1, 1, 6, 3}}); // 10 cells, 9 without the player's own
    EXPECT_TRUE(s.make_placement_filter(1, false, false, true, nullptr).empty());
}

TEST_F(FloorFilling, SpecialCellsKeepTheirNeighboursFree)
{
    write_units();
    system_t& s = start();
    // Cell 3 + 3 * 16 = 51 is (3, 3), an exit of room 1. It and its eight neighbours all lie
    // inside the room, so exactly nine of the 75 cells drop out, even though the player margin
    // passed is 0 and there is no player.
    floor.exits[0] = {3 + 3 * 16};
    const std::vector<int32_t> list = s.make_placement_filter(0, false, false, true, nullptr);
    EXPECT_EQ(list.size(), 75u - 9u);
    for (int32_t c : list)
        EXPECT_FALSE(std::abs(c % 16 - 3) <= 1 && std::abs(c / 16 - 3) <= 1) << c;
}

TEST_F(FloorFilling, GivenPositionKeptAndDirectionDrawn)
{
    write_units();
    system_t& s = start();
    const std::vector<int32_t> list = s.make_placement_filter(0, false, false, true, nullptr);
    grid_point_t cell{2, 3};
    // 9 lies outside the valid directions 0 to 7, so a value in that range afterwards proves that
    // a direction was drawn. The cell was given and has to come back unchanged.
    int32_t direction = 9;
    EXPECT_TRUE(s.choose_placement_cell(*tovel::tables::btUnit.find(enemy_a), cell, direction, list, 0.0));
    EXPECT_EQ(cell.x, 2);
    EXPECT_EQ(cell.y, 3);
    EXPECT_GE(direction, 0);
    EXPECT_LT(direction, 8);
}

// The reloc generator is the witness here: with three rooms it moves because the balance chance is
// rolled, and with two it must stay the same. Comparing generators avoids any dependence on which
// cell comes out.
TEST_F(FloorFilling, RoomsBalanceOnlyWithThreeRoomsOrMore)
{
    write_units();
    system_t& s = start();
    const auto& record = *tovel::tables::btUnit.find(trap_plain);
    // Three rooms: the balance draw is taken, and the cell comes from an empty room.
    std::vector<int32_t> list = s.make_placement_filter(0, false, false, true, nullptr);
    auto before = s.generators.reloc;
    grid_point_t cell{INT_MIN, INT_MIN};
    int32_t direction = 4;
    ASSERT_TRUE(s.choose_placement_cell(record, cell, direction, list, 0.5));
    EXPECT_NE(s.generators.reloc, before);
    // Two rooms: never.
    draw_rooms(floor, {{1, 1, 6, 6}, {8, 1, 13, 6}});
    list = s.make_placement_filter(0, false, false, true, nullptr);
    before = s.generators.reloc;
    cell = {INT_MIN, INT_MIN};
    // The chance is 1.0 here, so an unchanged generator means that the number of rooms settles the
    // matter before any roll, not that the roll happened to miss.
    ASSERT_TRUE(s.choose_placement_cell(record, cell, direction, list, 1.0));
    EXPECT_EQ(s.generators.reloc, before);
}

// The traps at (2, 2) and (9, 2) give rooms 1, 2 and 3 the counts 1, 1 and 0. With chance 1.0 the
// balancing is certain, so room 3 is the only correct answer and the test does not depend on the
// seed.
TEST_F(FloorFilling, BalancingFillsTheEmptiestRoom)
{
    write_units();
    system_t& s = start();
    const auto& record = *tovel::tables::btUnit.find(trap_plain);
    // Rooms 1 and 2 hold a trap each; with certain balancing the next goes to room 3.
    ASSERT_TRUE(s.add_trap(record, {2, 2}, 0, 0));
    ASSERT_TRUE(s.add_trap(record, {9, 2}, 0, 0));
    const std::vector<int32_t> list = s.make_placement_filter(0, false, false, true, nullptr);
    grid_point_t cell{INT_MIN, INT_MIN};
    int32_t direction = 4;
    ASSERT_TRUE(s.choose_placement_cell(record, cell, direction, list, 1.0));
    EXPECT_EQ(floor.cell(cell).room, 3);
}

// Bit 0x01 of byte 73 limits the drawn direction to 3 or 5. The starting value 8 is outside 0 to
// 7, so a direction is drawn on each turn, and sixteen turns give both values a chance to show up.
TEST_F(FloorFilling, FacingRowsLookLeftOrRight)
{
    set_byte(units[1], 73, 0x01);
    write_units();
    system_t& s = start();
    std::set<int32_t> seen;
    for (int i = 0; i < 16; ++i) {
        grid_point_t cell{2 + i % 4, 2};
        int32_t direction = 8;
        ASSERT_TRUE(s.place_unit_anywhere(*tovel::tables::btUnit.find(enemy_a), cell, direction, 0, false, 0.0));
        seen.insert(direction);
    }
    EXPECT_EQ(seen, (std::set<int32_t>{3, 5}));
}

// ---- floor rows relative to the current one ----

TEST_F(FloorFilling, RelativeRowsRespectTheDepth)
{
    write_units();
    // The depths deliberately do not rise with the ids. A positive offset accepts a row no deeper
    // than the current depth 5, a negative one a row at least that deep; a row that fails or is
    // absent gives way to one nearer the current row. Offset 5 asks for id 105, finds 105, 104 and
    // 103 missing and ends at 102.
    write_table(L"btFloorMarovel", std::vector<tovel::info::floorinf_t>{
                                       floor_row(98, 3), floor_row(99, 9), floor_row(100, 5), floor_row(101, 7),
                                       floor_row(102, 4)});
    system_t& s = start();
    struct case_t {
        int32_t offset;
        int32_t expected;
    } cases[] = {
        {0, 100},
        {2, 102},  // depth 4 is not beyond 5
        {1, 100},  // 101 is deeper: back to the current row
        {-1, 99},  // depth 9 is at least 5
        {-2, 99},  // 98 is shallower; 99 qualifies
        {5, 102},  // missing ids are skipped
    };
    for (const case_t& c : cases) {
        const tovel::info::floorinf_t* row = s.floor_record_at(c.offset);
        // Stops the test on a null row, since the next check reads through the pointer.
        ASSERT_TRUE(row) << c.offset;
        EXPECT_EQ(row->id, c.expected) << c.offset;
    }
}

// Floor number 5 is above the first bound, 3, and within the second, 8, so the second offset +1
// applies: 100 + 1 = 101. Each offset must also pass the depth rule; 101 has depth 4 and 99 has
// depth 9, so both directions are allowed.
TEST_F(FloorFilling, DifficultyOffsetsChooseTheRows)
{
    write_units();
    write_table(L"btFloorMarovel", std::vector<tovel::info::floorinf_t>{floor_row(99, 9), floor_row(100, 5),
                                                                         floor_row(101, 4)});
    // Item table: bound 3 (floor 5 is beyond it), then bound 8 with offset +1 for variant 0.
    const int16_t bound_a = 3, bound_b = 8;
    set_bytes(difficulty, 76, &bound_a, 2);
    // The first entry's offset is -1 and would lead to row 99. It differs from the second entry's
    // +1 so that picking the wrong entry shows in the result.
    set_byte(difficulty, 78, uint8_t(-1));
    set_bytes(difficulty, 82, &bound_b, 2);
    set_byte(difficulty, 84, 1);
    set_byte(difficulty, 112, uint8_t(-1)); // stops
    set_byte(difficulty, 116, 0);           // rewards
    set_byte(difficulty, 120, 1);           // captures
    system_t& s = start();
    EXPECT_EQ(s.item_floor_record()->id, 101);
    EXPECT_EQ(s.stop_floor_record()->id, 99);
    EXPECT_EQ(s.reward_floor_record()->id, 100);
    EXPECT_EQ(s.capture_floor_record()->id, 101);
    // Kept for the battle.
    set_byte(difficulty, 112, 0);
    // The offset is now 0 and would give row 100. Row 99 shows that the answer found earlier in
    // this battle is reused, so later changes to the difficulty row have no effect on it.
    EXPECT_EQ(s.stop_floor_record()->id, 99);
}


// ---- stops ----

class FloorStops : public FloorFilling {
protected:
    // The corridor at y = 7 runs between the rooms, which end at y = 5 and begin again at y = 8,
    // and has room number 0. Stops forced outside the rooms need these cells. Records 1011 and
    // 1014 have kind 3 and are placed as objects, while 1012 has kind 1 and becomes a unit.
    void SetUp() override
    {
        FloorFilling::SetUp();
        for (int32_t x = 1; x < 15; ++x)
            floor.set(x, 7, {0, 0, true}); // a corridor outside the rooms
        units.push_back(data_test::unit_record(1011, 3));
        units.push_back(data_test::unit_record(1014, 3));
        units.push_back(data_test::unit_record(1012, 1));
        for (auto& u : units)
            u.size = 1;
        write_units();
    }
    // Bytes 72 to 75 hold two pairs of signed bytes, each a smallest and a largest count. Writing
    // the table again replaces it whole, so after this call the floor table has just this one row.
    void stop_ranges(int8_t a0, int8_t a1, int8_t b0, int8_t b1, const char* environment = "")
    {
        auto row = floor_row(floor_id, 5);
        const int8_t ranges[4] = {a0, a1, b0, b1};
        set_bytes(row, 72, ranges, 4);
        // Copies the name without its terminating zero. The zeroed row supplies that, provided the
        // name is shorter than the field that starts at byte 20.
        set_bytes(row, 20, environment, std::strlen(environment));
        write_table(L"btFloorMarovel", std::vector<tovel::info::floorinf_t>{row});
    }
    // Looks in both the cell index and the unit map, because a stop may end up in either depending
    // on its kind. Counting objects alone would miss 1012.
    int count_of(system_t& s, int32_t id)
    {
        int n = 0;
        for (int32_t i : object_ids(s))
            n += i == id;
        for (const auto& [serial, u] : s.units)
            n += u && u->data && u->data->id == id;
        return n;
    }
};

TEST_F(FloorStops, EmptyRangesStillPlaceTheFixedStops)
{
    // The drop ids carry 0x26000000 on top of the plain number, while the thing placed has the
    // plain id: 0x26000000 | 1011 leads to unit record 1011. The counts below therefore use the
    // short number.
    write_table(L"btDroppednormal", std::vector<tovel::info::droppedinf_t>{
                                        drop(0x26000000 | 1011, 0, 1, 10, 1), drop(0x26000000 | 1014, 100)});
    stop_ranges(0, 0, 0, 0);
    system_t& s = start();
    EXPECT_TRUE(s.add_initial_stop_set());
    EXPECT_EQ(count_of(s, 1011), 1);
    EXPECT_EQ(count_of(s, 1014), 0); // no weighted draw
    // The forced pass puts them outside the rooms.
    for (const auto& e : s.cell_index.entries())
        EXPECT_EQ(floor.cell({e.object->position_ref()->x, e.object->position_ref()->z}).room, 0);
}

// Both ids have the same weight and either may come up, so only their sum can be held against the
// range 2 to 5. The factor of 1.0 confirms that no boost has raised the count above the upper
// bound.
TEST_F(FloorStops, RangeDrawsBetweenItsBounds)
{
    write_table(L"btDroppednormal", std::vector<tovel::info::droppedinf_t>{drop(0x26000000 | 1014, 100),
                                                                             drop(0x26000000 | 1012, 100)});
    stop_ranges(2, 5, 0, 0);
    system_t& s = start();
    EXPECT_TRUE(s.add_initial_stop_set());
    const int drawn = count_of(s, 1014) + count_of(s, 1012);
    EXPECT_GE(drawn, 2);
    EXPECT_LE(drawn, 5);
    EXPECT_EQ(s.stop_1014_factor(), 1.0);
}

// 1014 has weight 100 and a fixed entry against weight 1 for 1011. That none appears, and that all
// four draws go to 1011, shows that the preset removes 1014 from the fixed pass as well as from
// the weighted draw.
TEST_F(FloorStops, PresetWithoutBitOneHasNo1014)
{
    install_env_presets({{"cave", env_preset_t{0, {}, 0, 0, {}, 0x01, 0, 0, 0}}});
    write_table(L"btDroppednormal", std::vector<tovel::info::droppedinf_t>{
                                        drop(0x26000000 | 1014, 100, 1, 10, 1), drop(0x26000000 | 1011, 1)});
    stop_ranges(4, 4, 0, 0, "cave");
    system_t& s = start();
    EXPECT_TRUE(s.add_initial_stop_set());
    EXPECT_EQ(count_of(s, 1014), 0);
    EXPECT_EQ(count_of(s, 1011), 4);
    // The presets are global, so they are emptied again for the tests that follow. The checks
    // above are of the kind that lets the test continue, so this line is reached even when one of
    // them fails.
    install_env_presets({});
}

// Each case writes four races with the first c.flagged of them marked by 0x80 in byte 72, then
// reads the factor in a battle of its own. The expected values are 1 without a flagged race, 2
// with one and sqrt(6), about 2.45, with three.
TEST_F(FloorStops, Factor1014GrowsWithFlaggedRaces)
{
    struct case_t {
        int flagged;
        double factor;
    } cases[] = {{3, std::sqrt(6.0)}, {1, 2.0}, {0, 1.0}};
    for (const case_t& c : cases) {
        // The row with id INT_MIN names the race of each slot, and the floor's own row holds the
        // weight of the same slot. Both are needed: a weight in rates[2] means nothing until
        // ids.rates[2] says which race it belongs to.
        auto ids = floor_row(INT_MIN, 0);
        auto row = floor_row(floor_id, 5);
        // A fresh copy for each case, so that the races added here do not pile up in the fixture's
        // vector over the loop.
        std::vector<tovel::info::unitinf_t> with = units;
        for (int i = 0; i < 4; ++i) {
            auto race = data_test::unit_record(0x120100 + i, 1);
            set_byte(race, 72, i < c.flagged ? 0x80 : 0x00);
            with.push_back(race);
            ids.rates[i] = float(0x120100 + i);
            row.rates[i] = 1.0f;
        }
        row.rates[3] = 0.0f; // a race without weight on this floor does not count
        if (c.flagged == 3)
            row.rates[3] = 1.0f;
        write_table(L"btUnit", with);
        write_table(L"btFloorMarovel", std::vector<tovel::info::floorinf_t>{ids, row});
        system_t& s = start();
        EXPECT_DOUBLE_EQ(s.stop_1014_factor(), c.factor) << c.flagged;
        end_battle();
    }
}

TEST_F(FloorStops, BoostRaisesTheCount)
{
    auto ids = floor_row(INT_MIN, 0);
    auto row = floor_row(floor_id, 5);
    auto race = data_test::unit_record(0x120100, 1);
    set_byte(race, 72, 0x80);
    units.push_back(race);
    write_units();
    ids.rates[0] = float(0x120100);
    row.rates[0] = 1.0f;
    // Smallest and largest are both 4, which takes the random count out of the test. Any number
    // other than 4 then comes from the factor alone.
    const int8_t ranges[4] = {4, 4, 0, 0};
    set_bytes(row, 72, ranges, 4);
    write_table(L"btFloorMarovel", std::vector<tovel::info::floorinf_t>{ids, row});
    write_table(L"btDroppednormal", std::vector<tovel::info::droppedinf_t>{drop(0x26000000 | 1014, 100),
                                                                             drop(0x26000000 | 1012, 100)});
    system_t& s = start();
    EXPECT_TRUE(s.add_initial_stop_set());
    // Factor 2: total 3 against 2, four stops become ceil(4 x sqrt(1.5)) = 5.
    EXPECT_EQ(count_of(s, 1014) + count_of(s, 1012), 5);
}

// ---- traps ----

class FloorTraps : public FloorFilling {
protected:
    // Bytes 70 and 71 are the smallest and largest number of traps drawn. With 3 and 3 each test
    // knows the number of draws; fixed traps come on top of them.
    void SetUp() override
    {
        FloorFilling::SetUp();
        write_units();
        auto row = floor_row(floor_id, 5);
        const int8_t range[2] = {3, 3};
        set_bytes(row, 70, range, 2);
        write_table(L"btFloorMarovel", std::vector<tovel::info::floorinf_t>{row});
    }
    // Comparing the whole map, rather than single counts, also proves that no trap with another id
    // was placed.
    std::map<int32_t, int> counts(system_t& s)
    {
        std::map<int32_t, int> n;
        for (int32_t id : object_ids(s))
            ++n[id];
        return n;
    }
};

// If the unique traps were still in the pool after the fixed pass, they would hold 200 of the 201
// parts of the weight and nearly every draw would pick one. Three plain traps therefore show that
// they were taken out.
TEST_F(FloorTraps, UniqueTrapsAtMostOnceByDraw)
{
    write_table(L"btDroppednormal",
                std::vector<tovel::info::droppedinf_t>{drop(trap_plain, 1), drop(trap_unique, 100, 1, 10, 1),
                                                       drop(trap_unique_2, 100, 1, 10, 1)});
    system_t& s = start();
    EXPECT_TRUE(s.add_initial_traps(false, false));
    // Both fixed unique traps are placed; the three draws can only give the plain one.
    EXPECT_EQ(counts(s), (std::map<int32_t, int>{{trap_plain, 3}, {trap_unique, 1}, {trap_unique_2, 1}}));
}

// Three draws are due but the only entry is unique. The first draw places it and empties the
// table, the other two have nothing to pick, and the call still succeeds.
TEST_F(FloorTraps, UniqueDrawnOnceThenLeavesTheTable)
{
    write_table(L"btDroppednormal", std::vector<tovel::info::droppedinf_t>{drop(trap_unique, 100)});
    system_t& s = start();
    EXPECT_TRUE(s.add_initial_traps(false, false));
    EXPECT_EQ(counts(s), (std::map<int32_t, int>{{trap_unique, 1}}));
}

// Without the exclusion the pit would hold 100 of 101 parts of the weight, so three plain traps
// are a clear sign that it was left out. In the second battle both may come up, and only their sum
// of three is certain.
TEST_F(FloorTraps, ExcludeFlagLeavesPitsOut)
{
    write_table(L"btDroppednormal", std::vector<tovel::info::droppedinf_t>{drop(trap_pit, 100), drop(trap_plain, 1)});
    {
        system_t& s = start();
        EXPECT_TRUE(s.add_initial_traps(false, true));
        EXPECT_EQ(counts(s), (std::map<int32_t, int>{{trap_plain, 3}}));
        end_battle();
    }
    system_t& s = start();
    EXPECT_TRUE(s.add_initial_traps(true, false));
    EXPECT_EQ(counts(s)[trap_plain] + counts(s)[trap_pit], 3);
}

// Weight 0 leaves nothing to draw from, yet the fixed entry is placed, so the fixed pass does not
// depend on a usable draw table. The second half removes the floor rows, and then the call reports
// failure before placing anything.
TEST_F(FloorTraps, EmptyTableStillPlacesFixedTraps)
{
    write_table(L"btDroppednormal", std::vector<tovel::info::droppedinf_t>{drop(trap_plain, 0, 1, 10, 1)});
    system_t& s = start();
    EXPECT_TRUE(s.add_initial_traps(false, false));
    EXPECT_EQ(counts(s), (std::map<int32_t, int>{{trap_plain, 1}}));
    // Without a stop row there is nothing to place.
    write_table(L"btFloorMarovel", std::vector<tovel::info::floorinf_t>{});
    end_battle();
    EXPECT_FALSE(start().add_initial_traps(false, false));
}


// ---- items ----

class FloorItems : public FloorFilling {
protected:
    void SetUp() override
    {
        FloorFilling::SetUp();
        units.push_back(data_test::plain_item(0x06000001, 1));          // category 6
        units.push_back(data_test::plain_item(0x06000002, 1));          // category 6
        units.push_back(data_test::equipment(0x08000001, 8));           // category 7
        units.push_back(data_test::equipment(0x09000001, 9));           // category 8
        // 0x6300001 has seven hex digits and equals 0x06300001. The eight ids run up to 0x6300008,
        // and the bonus tests recognise a bonus item by this range.
        for (int32_t i = 0; i < 8; ++i)
            units.push_back(data_test::plain_item(0x6300001 + i, 1)); // bonus A
        for (auto& u : units)
            u.size = 1;
        write_units();
    }
    // The item row: total range and the ranges of categories 1-12 (absent: {0, 0}).
    void item_row(int8_t t0, int8_t t1, const std::map<int, std::pair<int8_t, int8_t>>& categories)
    {
        auto row = floor_row(floor_id, 5);
        const int8_t total[2] = {t0, t1};
        set_bytes(row, 44, total, 2);
        for (const auto& [k, range] : categories) {
            const int8_t r[2] = {range.first, range.second};
            // Category k takes two bytes at 46 + (k - 1) * 2: category 6 is at 56 and category 12
            // at 68. The last pair ends at byte 69, right before the trap range at 70, so a k
            // above 12 would overwrite other fields.
            set_bytes(row, 46 + size_t(k - 1) * 2, r, 2);
        }
        write_table(L"btFloorMarovel", std::vector<tovel::info::floorinf_t>{row});
    }
    // Adds the chosen categories by their own number, which is also their index in the quota list.
    // Index 0 holds the total and must not be included.
    int32_t sum(const std::vector<int32_t>& q, std::initializer_list<int> ks)
    {
        int32_t n = 0;
        for (int k : ks)
            n += q[size_t(k)];
        return n;
    }
};

// The smallest counts are 1 + 2 = 3 and the total is 5, so two more are handed out between
// categories 6 and 8. How they split is random; the test fixes only the sum and the two lower
// limits.
TEST_F(FloorItems, BalancingAddsUpToTheTotal)
{
    item_row(5, 5, {{6, {1, 5}}, {8, {2, 5}}});
    system_t& s = start();
    const std::vector<int32_t> q = s.item_quotas(*s.item_floor_record(), false);
    ASSERT_EQ(q.size(), 14u);
    EXPECT_EQ(q[0], 5);
    EXPECT_EQ(q[6] + q[8], 5);
    EXPECT_GE(q[6], 1);
    EXPECT_GE(q[8], 2);
}

// Category 7 may take up to 5, but its tuned weight is 0, so all four items have to go to category
// 6. This shows that balancing follows the weights and not just the room left in each range.
TEST_F(FloorItems, TunedCategoriesWithoutWeightGetNothing)
{
    write_config({}, {{84, 0.0f}, {85, 0.0f}});
    item_row(4, 4, {{6, {0, 5}}, {7, {0, 5}}});
    system_t& s = start();
    // Set after start(), which has written 5 here. The quotas read the value when they are called,
    // so the change still counts.
    s.floor_info.number_and_type = 2; // floor 2, type 0: the tuned coefficients
    const std::vector<int32_t> q = s.item_quotas(*s.item_floor_record(), false);
    EXPECT_EQ(q[7], 0);
    EXPECT_EQ(q[6], 4);
}

// The smallest counts, 2 + 2 = 4, already exceed the total of 2. Balancing may not go below them,
// so the total in q[0] rises to 4 instead.
TEST_F(FloorItems, NothingToTakeAwayKeepsTheMinimums)
{
    item_row(2, 2, {{6, {2, 5}}, {8, {2, 5}}});
    {
        system_t& s = start();
        const std::vector<int32_t> q = s.item_quotas(*s.item_floor_record(), false);
        EXPECT_EQ(q[0], 4);
        end_battle();
    }
    // A factor of 0 gives no weight rather than a division by 0.
    write_config({}, {{84, 0.0f}, {85, 1.0f}});
    item_row(2, 2, {{1, {2, 5}}, {7, {2, 5}}});
    system_t& s = start();
    s.floor_info.number_and_type = 1;
    const std::vector<int32_t> q = s.item_quotas(*s.item_floor_record(), false);
    EXPECT_EQ(sum(q, {1, 7}), 4);
}

// A total of 0 wins over a category that asks for at least one: the list is empty and adding items
// fails. The later part covers the call for largest counts, where the total is 3 but category 6
// keeps its 5, so the categories are not cut down to the total.
TEST_F(FloorItems, NoTotalOrNoCategoryPlacesNothing)
{
    item_row(0, 0, {{6, {1, 5}}});
    system_t& s = start();
    EXPECT_TRUE(s.item_quotas(*s.item_floor_record(), false).empty());
    EXPECT_FALSE(s.add_initial_items(false));
    // Maximum: every range at its larger bound.
    item_row(1, 3, {{6, {1, 5}}, {8, {-1, 2}}});
    end_battle();
    system_t& t = start();
    const std::vector<int32_t> q = t.item_quotas(*t.item_floor_record(), true);
    EXPECT_EQ(q[0], 3);
    EXPECT_EQ(q[6], 5);
    EXPECT_EQ(q[8], 2);
}

// The quota of 3 is used up by one fixed item and two drawn ones. The fixed row has weight 0, so
// both draws can only give 0x06000002; a third one of those would mean that the fixed item was not
// deducted.
TEST_F(FloorItems, FixedItemTakesFromItsQuota)
{
    item_row(3, 3, {{6, {3, 3}}});
    write_table(L"btDroppednormal", std::vector<tovel::info::droppedinf_t>{drop(0x06000001, 0, 1, 10, 1),
                                                                             drop(0x06000002, 100)});
    system_t& s = start();
    EXPECT_TRUE(s.add_initial_items(false));
    std::map<int32_t, int> n;
    for (int32_t id : object_ids(s))
        ++n[id];
    EXPECT_EQ(n, (std::map<int32_t, int>{{0x06000001, 1}, {0x06000002, 2}}));
}

// Category 6 has no quota on this floor, but its fixed item appears anyway, and it does not use up
// the single place of category 8. Two items therefore lie on a floor whose total is 1.
TEST_F(FloorItems, FixedItemWithoutQuotaIsPlacedAllTheSame)
{
    item_row(1, 1, {{8, {1, 1}}});
    write_table(L"btDroppednormal", std::vector<tovel::info::droppedinf_t>{drop(0x06000001, 0, 1, 10, 1),
                                                                             drop(0x09000001, 100)});
    system_t& s = start();
    EXPECT_TRUE(s.add_initial_items(false));
    std::map<int32_t, int> n;
    for (int32_t id : object_ids(s))
        ++n[id];
    EXPECT_EQ(n, (std::map<int32_t, int>{{0x06000001, 1}, {0x09000001, 1}}));
}

TEST_F(FloorItems, BonusChanceOneAlwaysZeroNever)
{
    item_row(1, 1, {{8, {1, 1}}});
    struct case_t {
        float chance;
        int bonus_items;
    } cases[] = {{1.0f, 1}, {0.0f, 0}};
    for (const case_t& c : cases) {
        // The float at byte 140 is the chance of the first bonus. The battle points to this row,
        // so the value set before start() is the one used in this round of the loop.
        set_float(difficulty, 140, c.chance);
        system_t& s = start();
        s.add_initial_items(false);
        int bonus = 0;
        for (int32_t id : object_ids(s))
            bonus += id >= 0x6300001 && id <= 0x6300008;
        EXPECT_EQ(bonus, c.bonus_items) << c.chance;
        end_battle();
    }
}

// The bonus rolls draw from their saved drop seeds with the streak correction: an even chance
// after three equal outcomes gives the other one without a draw, whatever the seed; after a
// shorter streak the seed's draw decides and the seed moves on. Each roll keeps its own streak
// and leaves the other bonus's seed alone.
TEST_F(FloorItems, BonusRollsFollowTheirSavedSeedAndStreak)
{
    item_row(1, 1, {{8, {1, 1}}});
    set_float(difficulty, 140, 0.5f);
    constexpr uint64_t seed = 0x0123456789ABCDEFull;
    // With a chance of one half, three equal outcomes force the opposite: {true, 3} must miss and
    // {false, 3} must hit, both without a draw. {true, 1} is decided by the seed, so the test
    // reads the outcome and checks only what must follow from it.
    struct case_t {
        bool last;
        int32_t streak;
        bool forced;
        bool hit; // when forced
    } cases[] = {{true, 3, true, false}, {false, 3, true, true}, {true, 1, false, false}};
    for (const case_t& c : cases) {
        system_t& s = start();
        tovel::data::drop_seeds_t& seeds = tovel::data::drop_seeds().edit();
        seeds[0] = {seed, c.last, c.streak};
        const uint64_t other = seeds[1].seed;
        // Building the saved form makes it valid. Only then does the later check, that it is no
        // longer valid, prove that the roll itself changed the state; after edit() alone the check
        // would show nothing.
        tovel::data::drop_seeds().blob();
        s.add_initial_items(false);
        int bonus = 0;
        for (int32_t id : object_ids(s))
            bonus += id >= 0x6300001 && id <= 0x6300008;
        const bool hit = bonus > 0;
        const tovel::data::drop_seeds_t& after = tovel::data::drop_seeds().get();
        EXPECT_FALSE(tovel::data::drop_seeds().blob_valid()) << "the roll's state is saved again";
        if (c.forced) {
            EXPECT_EQ(hit, c.hit) << c.last;
            EXPECT_EQ(after[0].seed, seed) << "a forced outcome takes no draw";
        } else {
            EXPECT_NE(after[0].seed, seed) << "the draw moves the seed on";
        }
        EXPECT_EQ(after[0].flag, hit);
        // A repeated outcome lengthens the streak and a different one restarts it at 1. The two
        // forced cases flip the outcome and end at 1; the drawn case goes from 1 to 2 on a hit and
        // to 1 on a miss.
        EXPECT_EQ(after[0].counter, hit == c.last ? c.streak + 1 : 1);
        EXPECT_EQ(after[1].seed, other) << "bonus B has no chance here";
        end_battle();
    }
}

// ---- enemies and reserves ----

TEST_F(FloorStops, UnitStopsStandOnTheField)
{
    write_table(L"btDroppednormal", std::vector<tovel::info::droppedinf_t>{drop(0x26000000 | 1012, 0, 1, 10, 1)});
    stop_ranges(0, 0, 0, 0);
    system_t& s = start();
    std::vector<int32_t> actors;
    // Records the units reported to the hook. Stop 1012 is of kind 1 and becomes a unit, so it
    // must be announced here, which the count in s.units alone would not show.
    s.placement_hooks.unit_added = [&](const system_t::unit_ptr& u, const tovel::battle::actor_callback_t&, bool) { actors.push_back(u->data_id()); };
    EXPECT_TRUE(s.add_initial_stop_set());
    EXPECT_EQ(count_of(s, 1012), 1);
    EXPECT_EQ(actors, std::vector<int32_t>{1012});
}

class FloorEnemies : public FloorFilling {
protected:
    void SetUp() override
    {
        FloorFilling::SetUp();
        write_units();
        races(1.0f, 1.0f);
    }
    // Sets the weights of the two races and, in bytes 86 and 87, the floor's own range for the
    // number of enemies. A weight of 0 keeps a race out of the spawn table. Any later call
    // replaces both rows, so it must come before start().
    void races(float a, float b, int8_t min = 0, int8_t max = 0)
    {
        auto ids = floor_row(INT_MIN, 0);
        ids.rates[0] = float(enemy_a);
        ids.rates[1] = float(enemy_b);
        auto row = floor_row(floor_id, 5);
        row.rates[0] = a;
        row.rates[1] = b;
        const int8_t range[2] = {min, max};
        set_bytes(row, 86, range, 2);
        write_table(L"btFloorMarovel", std::vector<tovel::info::floorinf_t>{ids, row});
    }
    // Counts only units with one of the two race ids, so the player or a stop would not disturb
    // the result. If mutants is given, it is added to and never reset; callers set it to 0 before
    // each use.
    int enemies(system_t& s, int* mutants = nullptr)
    {
        int n = 0;
        for (const auto& [serial, u] : s.units)
            if (u && u->data && (u->data->id == enemy_a || u->data->id == enemy_b)) {
                ++n;
                // Bits 0x0C of the second flag byte mark a mutant; either one is enough for this
                // count.
                if (mutants && (second_flag_byte(*u) & 0x0C))
                    ++*mutants;
            }
        return n;
    }
};

TEST_F(FloorEnemies, CountOfFourAndTheFloorDefault)
{
    system_t& s = start();
    EXPECT_TRUE(s.add_initial_enemies(0, 4));
    EXPECT_EQ(enemies(s), 4);
    end_battle();
    races(1.0f, 0.0f, 2, 2);
    system_t& t = start();
    // INT_MIN as the count means that none was given, and the range in the floor row decides: 2 to
    // 2, so two enemies. A count such as the 4 above takes precedence over the row, whose range is
    // 0 to 0 there.
    EXPECT_TRUE(t.add_initial_enemies(0, INT_MIN));
    EXPECT_EQ(enemies(t), 2);
}

TEST_F(FloorEnemies, CountOfFourMakesElevenAttempts)
{
    // One room of ten cells, every one taken: each attempt draws a race and finds no cell.
    floor = logic::grid_floor_t{16, 16};
    draw_rooms(floor, {{1, 1, 6, 3}});
    system_t& s = start();
    // Fills the room cell by cell: i % 5 gives the column and i / 5 the row, so i = 7 stands on
    // (3, 2). After ten units there is no free cell left.
    for (int32_t i = 0; i < 10; ++i) {
        system_t::spawn_request_t request;
        request.record = tovel::tables::btUnit.find(enemy_b);
        request.cell = {1 + i % 5, 1 + i / 5};
        ASSERT_TRUE(s.spawn_unit(request));
    }
    // A copy taken after the spawns and before the call, so that only the outputs used by the
    // eleven attempts separate it from the real generator: 11 x 2 = 22.
    auto expected = s.floor_spawn_table().generator;
    expected.discard(2 * 11); // a race draw takes two outputs
    EXPECT_FALSE(s.add_initial_enemies(0, 4));
    EXPECT_EQ(s.floor_spawn_table().generator, expected);
}

// A second floor load in one battle refills the race table from the new floor's row and keeps its
// generators going (the table is seeded once, with the battle); the floor rows the difficulty
// names are worked out again for the new floor.
TEST_F(FloorEnemies, AFloorLoadRefillsTheRaceTableAndKeepsItsGenerators)
{
    // The next floor's row has the second race alone.
    auto ids = floor_row(INT_MIN, 0);
    // Both floors share this list of ids. The next floor's row gives weight only to slot 1, so its
    // table shrinks from two entries to one, which tells a refilled table from one left as it was.
    ids.rates[0] = float(enemy_a);
    ids.rates[1] = float(enemy_b);
    auto row = floor_row(floor_id, 5);
    row.rates[0] = 1.0f;
    row.rates[1] = 1.0f;
    auto next = floor_row(floor_id + 1, 6);
    next.rates[1] = 1.0f;
    write_table(L"btFloorMarovel", std::vector<tovel::info::floorinf_t>{ids, row, next});
    system_t& s = start();
    tovel::battle::race_table_t& table = s.floor_spawn_table();
    ASSERT_EQ(table.entries.size(), 2u);
    // One pick moves the generator away from its seeded state. Without it, a table seeded afresh
    // with the same seed could look just like one whose generator had gone on.
    tovel::battle::spawn_table_pick(table, 0);
    const auto drawn = table.generator;
    const auto checks = table.check_generator;
    // Fills the first place of the record cache, so that the last loop can prove that loading a
    // floor clears it.
    s.item_floor_record();
    ASSERT_TRUE(s.floor_record_cache[0].computed);
    tovel::data::set_signed_value(6, 6);
    // 100 + 1 = 101 is the id of the row whose only race is enemy_b. The single entry expected
    // after the load comes from that row.
    tovel::data::set_signed_value(7, floor_id + 1);
    tovel::data::set_signed_value(18, 6);
    // The floor itself is not made here: the loaders only answer.
    s.floor_loader.generate = [](int32_t, int32_t, int32_t&, int32_t&) { return true; };
    s.floor_loader.build_at = [](int32_t, int32_t) { return true; };
    EXPECT_TRUE(s.load_stratum(false));
    tovel::battle::race_table_t& after = s.floor_spawn_table();
    EXPECT_EQ(&after, &table) << "the same table";
    EXPECT_EQ(after.generator, drawn) << "its generator goes on";
    EXPECT_EQ(after.check_generator, checks);
    ASSERT_EQ(after.entries.size(), 1u);
    EXPECT_EQ(after.entries[0].value, enemy_b);
    for (const auto& cache : s.floor_record_cache)
        EXPECT_FALSE(cache.computed);
}

TEST_F(FloorEnemies, NoRacesNoEnemiesNoReserves)
{
    races(0.0f, 0.0f);
    system_t& s = start();
    EXPECT_FALSE(s.add_initial_enemies(0, 4));
    // The limit is bypassed here, so an empty result can only come from the missing races and not
    // from the population limit.
    EXPECT_TRUE(s.make_reserves({INT_MIN, INT_MIN}, 4, 2, 0, true, 0.0f).empty());
    EXPECT_EQ(enemies(s), 0);
}

// The test asks for three enemies of kind 1 and finds the mutant bits on exactly one. Without the
// count of mutants, three ordinary enemies or three mutants would pass as well.
TEST_F(FloorEnemies, KindOneMakesOnlyTheFirstAMutant)
{
    system_t& s = start();
    EXPECT_TRUE(s.add_initial_enemies(1, 3));
    int mutants = 0;
    EXPECT_EQ(enemies(s, &mutants), 3);
    EXPECT_EQ(mutants, 1);
}

// A mutant of a marked record comes as the variant its relation table names: the first kind-49
// row whose target the unit table has, followed on to the target's own variant. Unmarked
// records, plain spawns and chains that come back stay as they are.
TEST_F(FloorEnemies, AMarkedMutantComesAsItsVariant)
{
    constexpr int32_t variant = 0x11000003, missing = 0x11000004, loop_a = 0x11000005, loop_b = 0x11000006;
    auto mark = [](tovel::info::unitinf_t& u) { u.member_flags |= 0x02; };
    mark(units[1]); // enemy_a
    units.push_back(data_test::unit_record(variant, 1));
    for (const int32_t id : {loop_a, loop_b}) {
        units.push_back(data_test::unit_record(id, 1));
        mark(units.back());
    }
    for (auto& u : units)
        u.size = 1;
    write_units();
    auto relation = [](int32_t id, int32_t kind, int32_t target) {
        tovel::info::relationinf_t r{};
        r.id = id;
        r.kind = kind;
        r.target_id = target;
        return r;
    };
    // For enemy_a the search passes over the row of kind 41 and the one whose target is missing,
    // and takes the third. loop_a leads to loop_b and back to loop_a, so the chain has to be
    // noticed and the unit keeps its own record.
    write_table(L"btRelation", std::vector<tovel::info::relationinf_t>{
                                   relation(enemy_a, 41, enemy_b),   // another kind of relation
                                   relation(enemy_a, 49, missing),   // not in the unit table
                                   relation(enemy_a, 49, variant),
                                   relation(enemy_b, 49, variant),   // enemy_b is not marked
                                   relation(loop_a, 49, loop_b),
                                   relation(loop_b, 49, loop_a)});
    struct case_t {
        const char* name;
        int32_t id;
        bool mutant;
        int32_t made;
    } cases[] = {
        {"a marked mutant", enemy_a, true, variant},
        {"a marked plain spawn", enemy_a, false, enemy_a},
        {"an unmarked mutant", enemy_b, true, enemy_b},
        {"a chain that comes back", loop_a, true, loop_a},
    };
    system_t& s = start();
    int32_t x = 1;
    for (const case_t& c : cases) {
        system_t::spawn_request_t request;
        request.record = tovel::tables::btUnit.find(c.id);
        // x moves on by one for each case, giving the cells (1, 2) to (4, 2) of room 1, so no unit
        // stands in another's way.
        request.cell = {x++, 2};
        request.mutant = c.mutant;
        const auto made = s.spawn_unit(request);
        ASSERT_TRUE(made && made->data) << c.name;
        EXPECT_EQ(made->data->id, c.made) << c.name;
        // The mutant bits follow the request, not the record: an unmarked mutant keeps its own id
        // but still has both bits set.
        EXPECT_EQ(second_flag_byte(*made) & 0x0C, c.mutant ? 0x0C : 0) << c.name;
    }
}

TEST_F(FloorEnemies, ReservesStopAtThePopulationLimitUnlessBypassed)
{
    write_config({}, {{97, 1.0f}});
    floor = logic::grid_floor_t{30, 12};
    std::vector<drawn_room_t> rooms;
    // Ten rooms of 4 x 4 in two rows of five, with two columns or rows between them. Room r = 7
    // gives {13, 7, 17, 11}; the last one ends at x = 29 and y = 11, inside the grid of 30 x 12.
    for (int32_t r = 0; r < 10; ++r)
        rooms.push_back({1 + (r % 5) * 6, 1 + (r / 5) * 6, 5 + (r % 5) * 6, 5 + (r / 5) * 6});
    draw_rooms(floor, rooms);
    system_t& s = start();
    // One enemy in the corner cell of each room. These ten units reach the limit, so the same
    // request for one reserve fails with the bypass flag off and succeeds with it on.
    for (int32_t i = 0; i < 10; ++i) {
        system_t::spawn_request_t request;
        request.record = tovel::tables::btUnit.find(enemy_a);
        request.cell = {1 + (i % 5) * 6, 1 + (i / 5) * 6};
        ASSERT_TRUE(s.spawn_unit(request));
    }
    EXPECT_TRUE(s.make_reserves({INT_MIN, INT_MIN}, 4, 1, 0, false, 0.0f).empty());
    EXPECT_EQ(s.make_reserves({INT_MIN, INT_MIN}, 4, 1, 0, true, 0.0f).size(), 1u);
    // Next to a given cell: beside it.
    const auto beside = s.make_reserves({2, 2}, 4, 1, 0, true, 0.0f);
    // Guards the two index accesses below. The given cell (2, 2) lies in the first room, and a
    // reserve beside it may differ by at most one step in each direction.
    ASSERT_EQ(beside.size(), 1u);
    EXPECT_LE(std::abs(beside[0]->x - 2), 1);
    EXPECT_LE(std::abs(beside[0]->z - 2), 1);
}

TEST_F(FloorEnemies, PlacedEnemiesStandOnTheFieldReservesWaitForTheirOrders)
{
    system_t& s = start();
    std::vector<int32_t> actors;
    // Notes the serials in the order in which the units are reported. The comparison with s.units
    // below checks both that each placed enemy was reported once and that the order is the same.
    s.placement_hooks.unit_added = [&](const system_t::unit_ptr& u, const tovel::battle::actor_callback_t&, bool) { actors.push_back(u->serial); };
    EXPECT_TRUE(s.add_initial_enemies(0, 3));
    std::vector<int32_t> placed;
    for (const auto& [serial, u] : s.units)
        placed.push_back(int32_t(serial));
    EXPECT_EQ(actors, placed);
    // A reserve is shown by the add-actor order of the turn or the summon that called it.
    EXPECT_EQ(s.make_reserves({INT_MIN, INT_MIN}, 4, 1, 0, true, 0.0f).size(), 1u);
    EXPECT_EQ(actors.size(), 3u);
    // A unit the script adds anywhere gets one actor.
    EXPECT_NE(s.add_any_unit(enemy_a, INT_MIN, INT_MIN, 8, 1, 0), 0);
    EXPECT_EQ(actors.size(), 4u);
}

TEST_F(FloorEnemies, PlacedEnemiesThatCanPassForAnotherKindMayStartDisguised)
{
    // Condition 0x24000050 carries a kind-84 passive: pass for enemy_b, with the chance given.
    constexpr int32_t passer = 0x24000050, disguise = 0x24000019;
    struct case_t {
        const char* name;
        float chance;
        bool strong;
        bool disguised;
    } cases[] = {
        {"a sure chance", 1.0f, false, true},
        {"no chance", 0.0f, false, false},
        {"a strong unit never", 1.0f, true, false},
    };
    for (const case_t& c : cases) {
        // The chance goes into the passive's value, and both param and param2 name enemy_b, so a
        // successful disguise can only take that one form. Condition 0x24000050 finds the passive
        // by having the same id.
        tovel::info::passiveinf_t p84 = data_test::passive(passer, 84, c.chance);
        p84.param = enemy_b;
        p84.param2 = enemy_b;
        write_table(L"btPassive", std::vector<tovel::info::passiveinf_t>{data_test::passive(disguise, 50), p84});
        tovel::info::conditioninf_t c19{}, c50{};
        c19.id = disguise;
        c50.id = passer;
        write_table(L"btCondition", std::vector<tovel::info::conditioninf_t>{c19, c50});
        system_t& s = start();
        std::vector<std::pair<int32_t, std::wstring>> shown;
        // Collects what the view is told about a disguise. The number of calls matters as much as
        // the content: one on success and none in the other two cases.
        s.placement_hooks.disguised = [&](unit::unit_t&, int32_t body, const tovel::shared_wstring& name) {
            shown.push_back({body, std::wstring(name.c_str())});
        };
        system_t::spawn_request_t request;
        request.record = tovel::tables::btUnit.find(enemy_a);
        request.cell = {2, 2};
        request.strong = c.strong;
        const auto enemy = s.spawn_unit(request);
        ASSERT_TRUE(enemy) << c.name;
        // The condition must be on the unit before the disguise is tried, since it brings the
        // passive that allows it. A failure here ends the test, as the later checks would have no
        // meaning.
        ASSERT_TRUE(enemy->add_condition(*tovel::tables::btCondition.find(passer), 9.0).changed) << c.name;
        EXPECT_EQ(s.disguise_initial_enemy(*enemy), c.disguised) << c.name;
        EXPECT_EQ(enemy->data->id, c.disguised ? enemy_b : enemy_a) << c.name;
        EXPECT_EQ(enemy->has_passive_id(disguise), c.disguised) << c.name;
        EXPECT_EQ(shown.size(), c.disguised ? 1u : 0u) << c.name;
        if (c.disguised && !shown.empty()) {
            EXPECT_EQ(shown[0].first, enemy_b) << c.name;
        }
        end_battle();
    }
}

TEST_F(FloorEnemies, ReservedMutantComesForADefeatedCapturableRace)
{
    // A mutant roll that always succeeds: 1 / 1^(n + 1).
    write_config({}, {{126, 1.0f}, {127, 1.0f}});
    // Both races are listed as capturable, so whichever one is drawn can supply the reserved
    // mutant.
    write_table(L"btCapture", std::vector<tovel::info::captureinf_t>{{enemy_a, 0, {}, 0.0f}, {enemy_b, 0, {}, 0.0f}});
    // Runs one whole battle for a combination of conditions and returns the number of enemies. The
    // extra mutant needs the reserve flag and a defeated race together: leaving out either gives 3
    // enemies and no mutant, having both gives 4 enemies and one mutant.
    auto placed = [&](bool reserved, bool defeated, int32_t kind, int* mutants) {
        // This record is game state that outlives a battle, so it is cleared first; otherwise the
        // races entered by one call would still count as defeated in the next.
        tovel::data::defeated_kinds().edit().clear();
        if (defeated)
            tovel::data::defeated_kinds().edit().insert({enemy_a, enemy_b});
        system_t& s = start();
        s.general_flag_1 = reserved ? 1 : 0;
        EXPECT_TRUE(s.add_initial_enemies(kind, 3));
        const int n = enemies(s, mutants);
        end_battle();
        return n;
    };
    int mutants = 0;
    EXPECT_EQ(placed(false, true, 0, &mutants), 3);
    EXPECT_EQ(mutants, 0);
    EXPECT_EQ(placed(true, false, 0, &mutants), 3);
    EXPECT_EQ(mutants, 0);
    // Read before the run, because the record is kept across battles and its starting value is not
    // fixed here. Only the rise by one belongs to the reserved mutant.
    const int32_t before = tovel::data::dungeon_record().get().count_f;
    EXPECT_EQ(placed(true, true, 0, &mutants), 4);
    EXPECT_EQ(mutants, 1);
    EXPECT_EQ(tovel::data::dungeon_record().get().count_f, before + 1);
    // Kind 1 brings its own mutant and no reserved one.
    mutants = 0;
    EXPECT_EQ(placed(true, true, 1, &mutants), 3);
    EXPECT_EQ(mutants, 1);
}

// ---- rewards ----

class FloorRewards : public FloorFilling {
protected:
    // Two armours share the weight evenly and one accessory stands alone in its class. The item
    // 0x08000001 has full weight as well, so its absence from the rewards shows that the class
    // keeps it out, not the chance.
    void SetUp() override
    {
        FloorFilling::SetUp();
        units.push_back(data_test::equipment(0x03000001, 8));
        units.push_back(data_test::equipment(0x03000002, 8));
        units.push_back(data_test::equipment(0x04000001, 9));
        units.push_back(data_test::equipment(0x08000001, 8)); // not a reward class
        for (auto& u : units)
            u.size = 1;
        write_units();
        auto row = floor_row(floor_id, 5);
        set_byte(row, 85, 7); // the boss youkon amount
        write_table(L"btFloorMarovel", std::vector<tovel::info::floorinf_t>{row});
        write_table(L"btDroppednormal",
                    std::vector<tovel::info::droppedinf_t>{drop(0x03000001, 50), drop(0x03000002, 50),
                                                           drop(0x04000001, 100), drop(0x08000001, 100)});
    }
    // Relies on the cell index adding new entries at the end: what comes after the first from
    // entries was added by the latest call. from must not exceed the present number of objects.
    std::vector<int32_t> new_ids(system_t& s, size_t from)
    {
        std::vector<int32_t> ids = object_ids(s);
        return std::vector<int32_t>(ids.begin() + std::ptrdiff_t(from), ids.end());
    }
};

TEST_F(FloorRewards, TwoRunsLayOutTheSameItems)
{
    system_t& s = start();
    // The item generator is unchanged after the first run, so the second run starts from the same
    // state and must give the same items and the same result. If rewards moved it on, two runs
    // could differ.
    const auto item = s.generators.ritem;
    const int32_t first = s.add_reward_items(INT_MIN, INT_MIN, 9, 0, false, 0.0f);
    const std::vector<int32_t> a = object_ids(s);
    EXPECT_EQ(s.generators.ritem, item);
    const int32_t second = s.add_reward_items(INT_MIN, INT_MIN, 9, 0, false, 0.0f);
    const std::vector<int32_t> b = new_ids(s, a.size());
    EXPECT_EQ(first, second);
    EXPECT_FALSE(a.empty());
    // Compared as multisets because only the items and how often each occurs have to agree, not
    // the order in which they were laid out.
    EXPECT_EQ(std::multiset<int32_t>(a.begin(), a.end()), std::multiset<int32_t>(b.begin(), b.end()));
    // Armour (two at most) and one accessory.
    EXPECT_LE(a.size(), 3u);
    EXPECT_EQ(std::count(a.begin(), a.end(), 0x04000001), 1);
    EXPECT_EQ(std::count(a.begin(), a.end(), 0x08000001), 0);
    // Around the middle of the first room, (1 + (6 - 1 - 1) / 2, 3), a cell of the room.
    for (const auto& e : s.cell_index.entries())
        EXPECT_EQ(floor.cell({e.object->position_ref()->x, e.object->position_ref()->z}).room, 1);
}

// A slot holds a set of entries: the same new entry offered in every round counts once, so one
// sure armour row fills one of the two armour places, however many rounds offer it.
TEST_F(FloorRewards, OneRowFillsOnePlaceOfItsSlot)
{
    write_table(L"btDroppednormal", std::vector<tovel::info::droppedinf_t>{drop(0x03000001, 100)});
    system_t& s = start();
    s.add_reward_items(INT_MIN, INT_MIN, 4, 0, false, 0.0f);
    EXPECT_EQ(object_ids(s), std::vector<int32_t>{0x03000001});
}

// Each reward drops onto its cell and shows its name beneath it once the drops queued before it
// have played.
TEST_F(FloorRewards, EachRewardLandsAndNamesItself)
{
    write_table(L"btDroppednormal", std::vector<tovel::info::droppedinf_t>{drop(0x03000001, 100)});
    write_texts(L"btText", {{1, {{0x03000001, {"Iron vest"}}}}});
    system_t& s = start();
    std::vector<int32_t> landed;
    set_relocation_hook(s, [&](const std::shared_ptr<unit::object_t>& object, const std::shared_ptr<void>& watched,
                               double wait) {
        EXPECT_FALSE(watched);
        EXPECT_EQ(wait, 0.0);
        landed.push_back(object->serial);
    });
    std::vector<system_t::fill_command_t> commands;
    s.fill_view = [&](const system_t::fill_command_t& c) { commands.push_back(c); };
    s.add_reward_items(INT_MIN, INT_MIN, 4, 0, false, 0.0f);
    // The hook holds a reference to the local list of serials, so it is removed as soon as the
    // rewards have been laid out.
    set_relocation_hook(s, nullptr);
    ASSERT_EQ(s.cell_index.entries().size(), 1u);
    const int32_t serial = s.cell_index.entries()[0].object->serial;
    EXPECT_EQ(landed, std::vector<int32_t>{serial});
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].name, "footer_text");
    // The serial tells the view which object to label, and it is the same one that landed. The
    // text is only searched for the name, so anything the game puts around it does not matter
    // here.
    EXPECT_EQ(commands[0].values, std::vector<double>{double(serial)});
    EXPECT_TRUE(commands[0].after_queued);
    EXPECT_NE(commands[0].text.find(L"Iron vest"), std::wstring::npos);
}

// The result tells what came with the items: a negative number is a youkon amount, here -7 from
// byte 85 of the reward row, a positive one stands for a kotodama word, and 0 means neither.
TEST_F(FloorRewards, BossYoukonUnlessCancelled)
{
    {
        system_t& s = start();
        EXPECT_EQ(s.add_reward_items(2, 2, 4, 0, false, 0.0f), -7);
        end_battle();
    }
    system_t& s = start();
    for (int i : {1, 3, 5})
        s.reward_switches[i] = false;
    EXPECT_EQ(s.add_reward_items(2, 2, 4, 0, false, 0.0f), 0);
}

// A word comes first and the youkon takes its place when there is none. Without an answer the
// result is -7, with one for group 120 it is 1, and once switch 1 is off it is -7 again although
// the script still answers.
TEST_F(FloorRewards, KotodamaNeedsTheScriptsWord)
{
    write_texts(L"btText", {{1, {{int(tovel::data::battle_text_id(120, 1)), {"Fire word"}}}}});
    system_t& s = start();
    // No answer from the script: no kotodama, the youkon follows.
    EXPECT_EQ(s.add_reward_items(2, 2, 4, 123, false, 0.0f), -7);
    // Reward 123 asks for group 120. Any other group gets 1, which grants no word, so a request
    // for the wrong group would show up as the youkon amount instead.
    s.script_queries.opened_kotodama = [](int32_t group) -> std::optional<int32_t> {
        return group == 120 ? 0 : 1;
    };
    EXPECT_EQ(s.add_reward_items(2, 2, 4, 123, false, 0.0f), 1);
    s.reward_switches[1] = false;
    EXPECT_EQ(s.add_reward_items(2, 2, 4, 123, false, 0.0f), -7);
}

TEST_F(FloorRewards, BonusChanceAboveOneGivesWholeItems)
{
    for (int32_t i = 0; i < 8; ++i)
        units.push_back(data_test::plain_item(0x6300001 + i, 1));
    for (auto& u : units)
        u.size = 1;
    write_units();
    // With no drop rows, everything that lies on the floor is a bonus item and the plain number of
    // objects can be checked.
    write_table(L"btDroppednormal", std::vector<tovel::info::droppedinf_t>{});
    // A chance of 2.0 gives two whole items, with no fraction left to roll. The last argument of
    // the call then acts as a switch: 1.0 lets the bonus through, and 0.0 leaves the count at two.
    set_float(difficulty, 124, 2.0f);
    system_t& s = start();
    s.add_reward_items(3, 3, 4, 0, false, 1.0f);
    EXPECT_EQ(object_ids(s).size(), 2u);
    // No bonus switch: no bonus item.
    s.add_reward_items(3, 3, 4, 0, false, 0.0f);
    EXPECT_EQ(object_ids(s).size(), 2u);
}

// ---- the script functions ----

class FillBindings : public FloorFilling {
protected:
    // Opens a fresh Lua state with the standard libraries, which the scripts need for assert,
    // table.concat and others, and registers the fill functions in it.
    void SetUp() override
    {
        FloorFilling::SetUp();
        write_units();
        L = luaL_newstate();
        luaL_openlibs(L);
        open_fill_bindings(L);
    }
    void TearDown() override
    {
        lua_close(L);
        FloorFilling::TearDown();
    }
    // Runs a piece of Lua and returns an empty text on success or the error message on failure.
    // Comparing the result with an empty text therefore prints the failed Lua assert in the test's
    // output.
    std::string run(const char* code)
    {
        if (luaL_dostring(L, code) == 0)
            return "";
        // The text is copied before the pop, because the pointer Lua gives is only good while the
        // value is on its stack. The pop leaves the stack balanced for checks of its height.
        std::string message = lua_tostring(L, -1);
        lua_pop(L, 1);
        return message;
    }
    lua_State* L = nullptr;
};

TEST_F(FillBindings, WithoutABattleNothingHappens)
{
    // No battle has been started, so each function has to return its neutral answer: false, 0 or
    // nothing. For those without a result, the check is that the call raises no error.
    EXPECT_EQ(run("assert(BTL_AddInitialStop() == false) assert(BTL_AddInitialItem() == false) "
                  "assert(_BTL_AddInitialTrap(true, 1, 2, 3, {}) == false) "
                  "assert(_BTL_AddInitialEnemy(0, 4) == false) assert(_BTL_AddInitialRescueEnemy() == false) "
                  "assert(_BTL_AddRewardItem(1, 2, 3, 1.0, 0, false) == 0) "
                  "assert(_BTL_LookPlayer(1) == false) assert(_BTL_LookBoss(1, 0, 0, 0) == false) "
                  "assert(BTL_GetDeadTime() == 0) _BTL_BossGrabCanceller() BTL_AddedSummons() "
                  "BTL_OnInitializedFloor() _BTL_PopupKotodama(1, 2, true) _BTL_PopupYoukon(2, true)"),
              "");
}

TEST_F(FillBindings, ArgumentsAreChecked)
{
    // These are calls with too few, too many or wrongly typed arguments. No battle is running here
    // either, so the errors also show that arguments are checked before the missing battle makes a
    // function return.
    const char* calls[] = {
        "BTL_AddInitialStop(1)",          "_BTL_AddInitialEnemy('a', 1)", "_BTL_AddInitialEnemy(1)",
        "_BTL_LookPlayer()",              "_BTL_LookBoss(1, 2, 3)",       "_BTL_PopupYoukon('x')",
        "_BTL_AddInitialTrap(1)",         "_BTL_AddInitialTrap(true, 1, 2, 3, 4)",
        "BTL_GetDeadTime(1)",             "_BTL_ZakoKotodamaCanceller(true)",
    };
    for (const char* call : calls)
        EXPECT_NE(run(call), "") << call;
}

// The first two strong units report NaN and infinity, and the time stays 0. The next two report
// 2.5 and 1.0, and the result is 2.5, so the longest finite length is kept and a shorter one that
// comes later does not lower it.
TEST_F(FillBindings, DeadTimeIgnoresNanAndInfinity)
{
    system_t& s = start();
    EXPECT_EQ(run("assert(BTL_GetDeadTime() == 0)"), "");
    std::vector<double> lengths = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                   2.5, 1.0};
    size_t next = 0;
    // Hands out the prepared lengths in order, one for each unit measured. Only strong units ask,
    // so the sequence stays in step with the spawns below.
    s.death_motion_length = [&](const unit::unit_t&) { return lengths[next++ % lengths.size()]; };
    for (int32_t i = 0; i < 2; ++i) {
        system_t::spawn_request_t request;
        request.record = tovel::tables::btUnit.find(enemy_a);
        request.cell = {2 + i, 2};
        request.strong = true;
        s.spawn_unit(request);
    }
    EXPECT_EQ(run("assert(BTL_GetDeadTime() == 0)"), ""); // NaN and infinity change nothing
    for (int32_t i = 0; i < 2; ++i) {
        system_t::spawn_request_t request;
        request.record = tovel::tables::btUnit.find(enemy_a);
        request.cell = {2 + i, 3};
        request.strong = true;
        s.spawn_unit(request);
    }
    EXPECT_EQ(run("assert(BTL_GetDeadTime() == 2.5)"), "");
}

TEST_F(FillBindings, DeadTimeOfTopUnitsIsMeasuredOnceTheirActorIsQueued)
{
    system_t& s = start();
    std::vector<std::string> events;
    s.placement_hooks.unit_added = [&](const system_t::unit_ptr& u, const tovel::battle::actor_callback_t&, bool) { events.push_back("actor " + std::to_string(u->serial)); };
    s.death_motion_length = [&](const unit::unit_t& u) {
        events.push_back("death " + std::to_string(u.serial));
        return 1.5;
    };
    system_t::spawn_request_t request;
    request.record = tovel::tables::btUnit.find(enemy_a);
    request.cell = {2, 2};
    const auto plain = s.spawn_unit(request);
    request.cell = {3, 2};
    request.strong = true;
    const auto top = s.spawn_unit(request);
    ASSERT_TRUE(plain && top);
    // The exact list proves three things at once: the plain unit is never measured, the strong one
    // is measured once, and that happens after its actor was reported.
    EXPECT_EQ(events, (std::vector<std::string>{"actor " + std::to_string(plain->serial),
                                                "actor " + std::to_string(top->serial),
                                                "death " + std::to_string(top->serial)}));
    EXPECT_EQ(run("assert(BTL_GetDeadTime() == 1.5)"), "");
}

TEST_F(FillBindings, DefeatsAndBossesAskTheRunningScenario)
{
    write_texts(L"btText", {{1, {{int(tovel::data::battle_text_id(120, 1)), {"Fire word"}}}}});
    write_units();
    ScriptContext context;
    // Makes the test's Lua state the running scenario, so that questions from the battle reach the
    // functions defined next although no script call is active.
    context.state = L;
    SetScriptContext(&context);
    EXPECT_EQ(run("asked = {} "
                  "function BTL_GetOpenedKotodama(g) asked[#asked + 1] = 'kotodama ' .. g return g == 120 and 0 or 1 end "
                  "function BTL_GetStageRank(f) asked[#asked + 1] = 'rank ' .. f return 2 end"),
              "");
    system_t& s = start();
    // Outside any script call: a boss's defeat grants the word the script has opened.
    EXPECT_EQ(s.kotodama_reward(123, true), tovel::data::battle_text_id(120, 1));
    // Reward 133 belongs to group 130, for which the script answers 1, and so there is no word.
    // Group 120 gets 0 and has word 1.
    EXPECT_EQ(s.kotodama_reward(133, true), 0u);
    // The rank is asked once a battle, with the floor's number.
    tovel::battle::unit::unit_host_t& host = battle_unit_host();
    EXPECT_EQ(host.stage_rank(&s), 2);
    EXPECT_EQ(host.stage_rank(&s), 2);
    // The script kept a list of the questions it was asked. One 'rank 5' after two calls of
    // stage_rank shows that the second answer came from the battle's own memory, and the 5 is the
    // floor's number.
    EXPECT_EQ(run("assert(table.concat(asked, ',') == 'kotodama 120,kotodama 130,rank 5', table.concat(asked, ','))"),
              "");
    // The context is a local variable and the Lua state belongs to the fixture, which closes it in
    // TearDown. Both links are cut here before the local goes out of scope.
    SetScriptContext(nullptr);
    context.state = nullptr;
}

TEST_F(FillBindings, TerrainOfADungeonFloorComesFromItsEnvironment)
{
    open_floor_bindings(L);
    install_env_presets({{"cave", env_preset_t{77, {}, 0, 0, {}, 0, 0, 0, 0}}});
    // 0x00100064 is 0x00100000 plus 100, so the two rows share the low part and the environment
    // but differ in the high part. Only the row with the high part takes the preset's terrain 77;
    // the plain one answers with its own id, 100.
    auto dungeon = floor_row(0x00100064, 5);
    set_bytes(dungeon, 20, "cave", 4);
    auto plain = floor_row(floor_id, 5);
    set_bytes(plain, 20, "cave", 4);
    write_table(L"btFloorMarovel", std::vector<tovel::info::floorinf_t>{plain, dungeon});
    // Id 5 has no row, and the call without an id has no battle to ask, so both give 0. After
    // start() the same call without an id finds floor 100.
    EXPECT_EQ(run("assert(_BTL_GetTerrain(0x00100064) == 77) assert(_BTL_GetTerrain(100) == 100) "
                  "assert(_BTL_GetTerrain(5) == 0) assert(_BTL_GetTerrain() == 0)"),
              "");
    start(); // the running battle's floor row
    EXPECT_EQ(run("assert(_BTL_GetTerrain() == 100)"), "");
    EXPECT_NE(run("_BTL_GetTerrain('x')"), "");
    install_env_presets({});
}

TEST_F(FillBindings, CancellersClearTheirSwitches)
{
    system_t& s = start();
    // These two clear entries 0 and 4 and leave the rest on. The next pair has to clear exactly
    // the remaining ones, 1, 2, 3 and 5, for the final list to be all false.
    EXPECT_EQ(run("_BTL_ZakoKotodamaCanceller() _BTL_ZakoYourikiCanceller()"), "");
    EXPECT_EQ(std::vector<bool>(s.reward_switches, s.reward_switches + 6),
              (std::vector<bool>{false, true, true, true, false, true}));
    EXPECT_EQ(run("_BTL_ZakoYoukonCanceller() _BTL_BossGrabCanceller()"), "");
    EXPECT_EQ(std::vector<bool>(s.reward_switches, s.reward_switches + 6), std::vector<bool>(6, false));
}

// A function that does not exist and one that raises an error both count as no answer, while a
// working one returns 3 * 2 = 6. An error in a scenario script must not reach the C++ caller.
TEST_F(FillBindings, ScriptAnswersRunProtected)
{
    EXPECT_FALSE(ask_script_integer(L, "BTL_GetStageRank", 3));
    EXPECT_EQ(run("function BTL_GetStageRank(r) error('broken') end"), "");
    EXPECT_FALSE(ask_script_integer(L, "BTL_GetStageRank", 3));
    EXPECT_EQ(run("function BTL_GetStageRank(r) return r * 2 end"), "");
    EXPECT_EQ(ask_script_integer(L, "BTL_GetStageRank", 3), 6);
    // The stack is empty again after two failures and one success, so ask_script_integer cleans up
    // on each of these paths.
    EXPECT_EQ(lua_gettop(L), 0);
    // From inside a script call, re-entrant: the kotodama word of the reward.
    write_texts(L"btText", {{1, {{int(tovel::data::battle_text_id(120, 1)), {"Fire word"}}}}});
    write_units();
    auto row = floor_row(floor_id, 5);
    write_table(L"btFloorMarovel", std::vector<tovel::info::floorinf_t>{row});
    start();
    // In Lua 0 / 0 is NaN, so no usable position is passed. The call goes from Lua into C++ and
    // back into Lua for the word, which tests that asking works in the middle of a script call.
    EXPECT_EQ(run("function BTL_GetOpenedKotodama(g) return g == 120 and 0 or 1 end "
                  "assert(_BTL_AddRewardItem(0 / 0, 0 / 0, 4, 0, 123, false) == 1)"),
              "");
    // The error raised by the inner function stays inside the question: the outer script runs to
    // its end, and the reward merely comes without the word.
    EXPECT_EQ(run("function BTL_GetOpenedKotodama(g) error('no') end "
                  "assert(_BTL_AddRewardItem(0 / 0, 0 / 0, 4, 0, 123, false) ~= 1)"),
              "");
}

// ---- popups, summons and the floor hook ----

TEST_F(FillBindings, YoukonPopupLogsOneOrMany)
{
    write_texts(L"btText", {{2, {{212, {"One youkon"}}, {213, {"<num> youkon"}}}}});
    write_units();
    system_t& s = start();
    std::vector<system_t::fill_command_t> commands;
    s.fill_view = [&](const system_t::fill_command_t& c) { commands.push_back(c); };
    // No player: nothing.
    EXPECT_EQ(run("_BTL_PopupYoukon(2, true)"), "");
    EXPECT_TRUE(commands.empty());
    ASSERT_TRUE(s.set_player(player_id, {3, 3}, 4, true).ok);
    EXPECT_EQ(run("_BTL_PopupYoukon(1, true) _BTL_PopupYoukon(2, true) _BTL_PopupYoukon(0, true)"), "");
    std::vector<std::wstring> lines;
    for (const auto& c : commands)
        if (c.name == "log_line")
            lines.push_back(c.text);
    EXPECT_EQ(lines, (std::vector<std::wstring>{L"One youkon", L"2 youkon"}));
    // Amounts 1 and 2 queue three commands each, and 0 queues nothing, which makes 2 x 3 = 6. The
    // popup's values are the amount followed by the player's cell (3, 3).
    ASSERT_EQ(commands.size(), 6u);
    EXPECT_EQ(commands[0].name, "show_youkon_popup");
    EXPECT_EQ(commands[0].values, (std::vector<double>{1, 3, 3}));
    EXPECT_EQ(commands[1].name, "wait_time");
}

// A companion that joined shows the skill it brings once the script says it added summons, and
// only then: the list is counted again when the companion change counter moves.
TEST_F(FillBindings, SummonsAnnounceAJoinedCompanionsSkillOnce)
{
    constexpr int32_t companion = 0x10000002, spark = 0x22000010;
    units.push_back(data_test::unit_record(companion, 1));
    write_units();
    tovel::info::skillinf_t skill{};
    skill.id = spark;
    write_table(L"btSkill", std::vector<tovel::info::skillinf_t>{skill});
    tovel::info::deviltryinf_t needs_one{};
    needs_one.skill_id = spark;
    needs_one.level_needed = 1;
    needs_one.use_default_entry = 1;
    write_table(L"btDeviltry", std::vector<tovel::info::deviltryinf_t>{needs_one});
    write_texts(L"btText", {{1, {{spark, {"Spark"}}}}, {2, {{240, {"New: <skill>"}}}}});
    system_t& s = start();
    std::vector<std::wstring> lines;
    // Keeps only the log lines, so that other commands sent along with the announcement do not
    // affect the counts.
    s.fill_view = [&](const system_t::fill_command_t& c) {
        if (c.name == "log_line")
            lines.push_back(c.text);
    };
    EXPECT_EQ(run("BTL_AddedSummons()"), "");
    EXPECT_TRUE(lines.empty()) << "no companion, no skill";
    // The companion joins after the list was counted as empty. The refresh that follows still
    // returns the empty list, and it takes the script's call to bring in and announce the new
    // skill.
    ASSERT_TRUE(tovel::data::add_valet(companion, 1).record);
    // Asked before the script's word, the list is the one counted before the companion joined.
    EXPECT_TRUE(s.refresh_valet_skills()->skills.empty());
    EXPECT_EQ(run("BTL_AddedSummons()"), "");
    // The name replaces <skill> in text 240 and is wrapped in a colour mark. The second call then
    // finds the skill already in the list and adds no line.
    EXPECT_EQ(lines, std::vector<std::wstring>{L"New: [ff80ff]Spark[]"});
    EXPECT_EQ(run("BTL_AddedSummons()"), "");
    EXPECT_EQ(lines.size(), 1u) << "a skill already known is not announced again";
}

// ---- camera looks ----

class CameraLooks : public FloorFilling {
protected:
    void SetUp() override
    {
        FloorFilling::SetUp();
        write_units();
    }
    // Returns the names of the commands queued so far and empties the list, so each call covers
    // only what was sent since the one before.
    std::vector<std::string> names()
    {
        std::vector<std::string> n;
        for (const auto& c : commands)
            n.push_back(c.name);
        commands.clear();
        return n;
    }
    // Starts a battle with one strong unit at (4, 4), which the looks treat as the boss. The hit
    // points are set after spawning; 10 gives a living boss and 0.5 one that counts as dead.
    system_t& with_boss(double hp)
    {
        system_t& s = start();
        s.fill_view = [this](const system_t::fill_command_t& c) { commands.push_back(c); };
        system_t::spawn_request_t request;
        request.record = tovel::tables::btUnit.find(enemy_a);
        request.cell = {4, 4};
        request.strong = true;
        auto boss = s.spawn_unit(request);
        boss->set_hp(hp);
        return s;
    }
    std::vector<system_t::fill_command_t> commands;
};

// The boundary lies above 1.0: a look of 1.0 sets the orbit directly and one of 1.5 moves it
// gradually, unless the player is skipping. orbit_changed follows the gradual case only, and it
// decides whether the way back is gradual too; looking back clears it.
TEST_F(CameraLooks, TimeDecidesBetweenChannelsAndTween)
{
    struct case_t {
        double time;
        bool skipping;
        const char* orbit;
        bool changed;
        const char* back;
    } cases[] = {
        {1.0, false, "set_orbit_timed", false, "set_orbit"},
        {1.5, false, "tween_orbit_timed", true, "tween_orbit"},
        {1.5, true, "set_orbit_timed", false, "set_orbit"},
    };
    for (const case_t& c : cases) {
        system_t& s = with_boss(10.0);
        // Stands in for the camera and reports only the skipping flag of this case; the other
        // fields keep their defaults.
        s.camera_state = [&] {
            system_t::camera_state_t state;
            state.skipping = c.skipping;
            return state;
        };
        system_t::look_request_t request;
        request.framing = 1;
        request.yaw = 0.5;
        request.time = c.time;
        EXPECT_TRUE(s.look_boss(request));
        EXPECT_EQ(s.orbit_changed, c.changed);
        EXPECT_EQ(names(), (std::vector<std::string>{"release_look_target", "look_at_timed", c.orbit}));
        EXPECT_FALSE(s.look_player(c.time));
        const std::vector<std::string> back = names();
        EXPECT_EQ(back.back(), c.back);
        EXPECT_FALSE(s.orbit_changed);
        end_battle();
    }
}

// The look fails at the framing step, after the release and the light have already been queued.
// The caller gets false, but boss_light_owner remains set until a later look at the player hands
// the light back through the callback command.
TEST_F(CameraLooks, FramingADeadBossFails)
{
    system_t& s = with_boss(0.5);
    system_t::look_request_t request;
    request.framing = 1;
    request.intensity = 1.0;
    request.time = 1.0;
    EXPECT_FALSE(s.look_boss(request));
    // The release and the light stay queued; a later look back carries the light away.
    EXPECT_EQ(names(), (std::vector<std::string>{"release_look_target", "light"}));
    ASSERT_TRUE(s.boss_light_owner);
    s.look_player(1.0);
    EXPECT_FALSE(s.boss_light_owner);
    EXPECT_EQ(names(),
              (std::vector<std::string>{"release_look_target", "callback", "set_projection", "look_at", "set_orbit"}));
}

// The boss stands at (4, 4), and the look target is the world point for that cell. Offsets of 0 in
// x and z add nothing to it.
TEST_F(CameraLooks, FramingCentresOnTheBossAndIgnoresZeroOffsets)
{
    system_t& s = with_boss(10.0);
    system_t::look_request_t request;
    request.framing = 1;
    request.x = 0.0;
    request.z = 0.0;
    request.y = 1.0;
    request.time = 1.0;
    ASSERT_TRUE(s.look_boss(request));
    const auto target = tovel::stratum::grid_float_to_world_at(4.0f, 4.0f, 5.0f);
    ASSERT_EQ(commands[1].name, "look_at_timed");
    EXPECT_FLOAT_EQ(float(commands[1].values[0]), target.x);
    EXPECT_FLOAT_EQ(float(commands[1].values[1]), target.y);
    EXPECT_FLOAT_EQ(float(commands[1].values[2]), target.z);
    EXPECT_EQ(commands[1].values[4], 1.0);
    EXPECT_EQ(commands[1].values[5], 1.0); // (1 - 1) / 3 + 1
}

TEST_F(CameraLooks, FieldOfViewWidensOnlyOnWideDisplays)
{
    // At 16:9 the requested angle stays at 0.8; on the very wide display it becomes 0.8 x 1.5 =
    // 1.2.
    struct case_t {
        double display;
        double factor;
    } cases[] = {{16.0 / 9.0, 1.0}, {16.0 / 9.0 * 256.0 / 81.0, 1.5}};
    for (const case_t& c : cases) {
        system_t& s = with_boss(10.0);
        s.camera_state = [&] {
            system_t::camera_state_t state;
            state.display_aspect = c.display;
            return state;
        };
        system_t::look_request_t request;
        request.fov = 0.8;
        request.time = 0.0;
        ASSERT_TRUE(s.look_boss(request));
        ASSERT_EQ(commands[2].name, "set_field_of_view");
        EXPECT_NEAR(commands[2].values[0], 0.8 * c.factor, 1e-5);
        // The list belongs to the fixture and would otherwise keep the first case's commands, so
        // index 2 would point to the wrong one in the second round.
        commands.clear();
        end_battle();
    }
}


// ---- the floor hook's bag items ----

class BagGrowth : public FloorFilling {
protected:
    // The two sources differ only in the last argument of plain_item, where 0x00 makes the item
    // unknown to the player. Text 214 is the line shown for a known item that changes.
    void SetUp() override
    {
        FloorFilling::SetUp();
        units.push_back(data_test::plain_item(0x06000010, 1));        // known source
        units.push_back(data_test::plain_item(0x06000011, 1, 0x00));  // unknown source
        units.push_back(data_test::plain_item(0x06000020, 1));        // result
        write_units();
        write_texts(L"btText", {{2, {{214, {"<item> changed"}}}}});
    }
    // Builds a passive of kind 110: param is the item that grows, param2 what it turns into, the
    // value is the growth added each time and value2 the cap.
    tovel::info::passiveinf_t growth(int32_t source, int32_t result, float rate, float cap)
    {
        auto p = data_test::passive(1, 110, rate);
        p.param = source;
        p.param2 = result;
        p.value2 = cap;
        return p;
    }
    // Takes its record from btUnit, so the table must be written before this is called. The growth
    // is kept in rot.
    tovel::data::item_t item(int32_t id, float grown)
    {
        tovel::data::item_t i(tovel::tables::btUnit.find(id), 0);
        i.rot = grown;
        return i;
    }
    // Runs the growth on a loose bag without any battle. The list points into the caller's vector,
    // which stays unchanged during the call. The result says whether an item was transformed;
    // growth alone returns false.
    bool mature(const std::vector<tovel::info::passiveinf_t>& passives, std::vector<tovel::data::item_t>& bag)
    {
        std::vector<const tovel::info::passiveinf_t*> list;
        for (const auto& p : passives)
            list.push_back(&p);
        return mature_items(list, bag, generator, [this](system_t::fill_command_t c) { commands.push_back(c); });
    }
    logic::xorshift64_t generator;
    std::vector<system_t::fill_command_t> commands;
};

// Going through the bag in order, the first item gives a line and the sound, the unknown one
// changes in silence, and the third gives only a line. Each ends as the result item with its
// growth back at 0.
TEST_F(BagGrowth, KnownItemsAnnounceOnceWithSoundUnknownSilently)
{
    std::vector<tovel::data::item_t> bag = {item(0x06000010, 100.0f), item(0x06000011, 100.0f),
                                            item(0x06000010, 100.0f)};
    EXPECT_TRUE(mature({growth(0x06000010, 0x06000020, 0.0f, 50.0f), growth(0x06000011, 0x06000020, 0.0f, 50.0f)},
                       bag));
    for (const auto& i : bag) {
        EXPECT_EQ(i.id, 0x06000020);
        EXPECT_EQ(i.rot, 0.0f);
    }
    std::vector<std::string> names;
    for (const auto& c : commands)
        names.push_back(c.name);
    // Two known items: two lines, one sound; the unknown one says nothing.
    EXPECT_EQ(names, (std::vector<std::string>{"log_line", "play_se", "log_line"}));
    EXPECT_EQ(commands[1].text, L"ef098");
    EXPECT_EQ(commands[1].container, 1);
}

// Growth is at least 1 and at most the cap: 0 + 0 rises to 1, 10 + 5 gives 15, 48 + 5 = 53 stops
// at 50, and 60 falls back to 50.
TEST_F(BagGrowth, GrowthRisesToOneAndStopsAtTheCap)
{
    struct case_t {
        float before;
        float rate;
        float cap;
        float after;
    } cases[] = {
        {0.0f, 0.0f, 50.0f, 1.0f},   // growth 0 never transforms, and rises to 1.0
        {10.0f, 5.0f, 50.0f, 15.0f},
        {60.0f, 0.0f, 50.0f, 50.0f}, // above the cap before: cut down
        {48.0f, 5.0f, 50.0f, 50.0f},
    };
    for (const case_t& c : cases) {
        std::vector<tovel::data::item_t> bag = {item(0x06000010, c.before)};
        // Begins each case with the same generator state, so that no case depends on the draws of
        // the one before.
        generator = logic::xorshift64_t{};
        // A result that does not exist: nothing transforms, the growth pass still runs.
        EXPECT_FALSE(mature({growth(0x06000010, 0x55555555, c.rate, c.cap)}, bag));
        EXPECT_EQ(bag[0].id, 0x06000010);
        EXPECT_FLOAT_EQ(bag[0].rot, c.after) << c.before;
    }
}

// Equipment grows from 0 whatever its growth word holds, and never transforms.
TEST_F(BagGrowth, EquipmentGrowsFromZero)
{
    units.push_back(data_test::equipment(0x03000010, 7));
    write_units();
    // The growth word starts at 40, but the result is 0 + 5 = 5 and not 45. The bag still calls it
    // the same item, even though the passive names a valid result.
    std::vector<tovel::data::item_t> bag = {item(0x03000010, 40.0f)};
    ASSERT_TRUE(bag[0].is_equipment());
    EXPECT_FALSE(mature({growth(0x03000010, 0x06000020, 5.0f, 50.0f)}, bag));
    EXPECT_EQ(bag[0].id, 0x03000010);
    EXPECT_FLOAT_EQ(bag[0].rot, 5.0f);
}

// A source id of 0 matches nothing. The generator is compared as well, because a draw taken for
// such a passive would shift the later random results.
TEST_F(BagGrowth, SourceZeroChangesNothing)
{
    std::vector<tovel::data::item_t> bag = {item(0x06000010, 100.0f)};
    const auto before = generator;
    EXPECT_FALSE(mature({growth(0, 0x06000020, 5.0f, 50.0f)}, bag));
    EXPECT_EQ(bag[0].rot, 100.0f);
    EXPECT_EQ(generator, before);
    EXPECT_TRUE(commands.empty());
}


// ---- the floor's reveal flags ----

TEST_F(FloorFilling, RevealFlagsMarkTrapsItemsAndEnemies)
{
    units.push_back(data_test::plain_item(0x06000001, 1));
    for (auto& u : units)
        u.size = 1;
    write_units();
    system_t& s = start();
    std::vector<system_t::fill_command_t> commands;
    s.fill_view = [&](const system_t::fill_command_t& c) { commands.push_back(c); };
    const auto trap = s.add_trap(*tovel::tables::btUnit.find(trap_plain), {2, 2}, 0, 0);
    // The pit is on the floor too, but its serial is in none of the expected sets: of the traps
    // placed here only the kind 3 one is marked.
    const auto pit = s.add_trap(*tovel::tables::btUnit.find(trap_pit), {3, 2}, 0, 0);
    tovel::data::item_t entry(tovel::tables::btUnit.find(0x06000001), 0);
    const auto item = s.add_item(*tovel::tables::btUnit.find(0x06000001), {4, 2}, 0, entry);
    system_t::spawn_request_t request;
    request.record = tovel::tables::btUnit.find(enemy_a);
    request.cell = {5, 2};
    const auto enemy = s.spawn_unit(request);
    // An enemy of its own mind that went into hiding on its turn is absent: never marked.
    request.cell = {5, 4};
    // The cast is needed because ai_active and conceal_npc belong to enemy units, while spawn_unit
    // returns the general unit. It gives null for another type, and the assertion below would
    // catch that.
    const auto hiding = std::dynamic_pointer_cast<unit::enemy_unit_t>(s.spawn_unit(request));
    ASSERT_TRUE(trap && pit && item && enemy && hiding);
    hiding->ai_active = 1;
    tovel::battle::act::order_list_t concealing;
    unit::conceal_npc(*hiding, concealing);
    ASSERT_TRUE(hiding->hide_test());
    // The flags are independent: 0x400 marks traps, 0x800 items, 0x200 enemies, and 0x100 reveals
    // the radar without marking anything. 0xF00 is their sum and must give one marker command with
    // all three serials, not one for each kind.
    struct case_t {
        uint32_t flags;
        std::vector<std::string> names;
        std::set<double> marked;
    } cases[] = {
        {0x000, {}, {}},
        {0x100, {"reveal_radar"}, {}},
        {0x400, {"update_markers"}, {double(trap->serial)}},
        {0x800, {"update_markers"}, {double(item->serial)}},
        {0x200, {"update_markers"}, {double(enemy->serial)}},
        {0xF00, {"reveal_radar", "update_markers"}, {double(trap->serial), double(item->serial), double(enemy->serial)}},
    };
    for (const case_t& c : cases) {
        commands.clear();
        s.apply_floor_radar(c.flags);
        std::vector<std::string> names;
        // The marker values are serials stored as doubles. A set is used because their order in
        // the command does not matter here.
        std::set<double> marked;
        for (const auto& command : commands) {
            names.push_back(command.name);
            if (command.name == "update_markers")
                marked.insert(command.values.begin(), command.values.end());
        }
        EXPECT_EQ(names, c.names) << c.flags;
        EXPECT_EQ(marked, c.marked) << c.flags;
    }
}


TEST_F(FloorRewards, CaptureHooksFollowTheRewardRow)
{
    system_t& s = start();
    // No kotodama word from the script; the boss youkon always, its amount from byte 85.
    EXPECT_EQ(s.kotodama_reward(0x120001, true), 0u);
    // The result is passed on to youkon_amount: 2 for the boss leads to the amount 7 set in byte
    // 85, while 0 means no youkon and gives the amount 0. With switch 3 off, the boss's answer
    // becomes 0 as well.
    EXPECT_EQ(s.youkon_chance(true, 0), 2);
    EXPECT_EQ(s.youkon_amount(2), 7);
    EXPECT_EQ(s.youkon_amount(0), 0);
    // Ordinary enemies: the row's chance at byte 76 is 0.
    EXPECT_EQ(s.youkon_chance(false, 0), 0);
    s.reward_switches[3] = false;
    EXPECT_EQ(s.youkon_chance(true, 0), 0);
}

} // namespace

// ---- special stops (BTL_AddInitialStopSp) on a drawn floor ----

// Over one room of 40 cells: density 100 fills at most every cell in at most 80 attempts, 2.5 %
// places one stop, and an id whose weight stays below 1 never enters the pool.
TEST_F(FloorFilling, SpecialStopsFollowTheDensityOverTheCandidates)
{
    write_units();
    struct case_t {
        double density;
        double weight;
        int32_t least, most;
    };
    // For 40 cells, a density of 2.5 means 40 x 0.025 = 1 stop, so both limits are 1. At 100 an
    // attempt may hit a taken cell, which is why only a range of 1 to 40 is certain. A weight of
    // 0.5 or a density of 0 gives nothing.
    const case_t cases[] = {{100.0, 1.0, 1, 40}, {2.5, 1.0, 1, 1}, {100.0, 0.5, 0, 0}, {0.0, 1.0, 0, 0}};
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.density);
        floor = logic::grid_floor_t{12, 8};
        draw_rooms(floor, {{1, 1, 9, 6}}); // 8 x 5 = 40 cells
        system_t& s = start();
        // Confirms the basis for the percentages: with no player on the floor the margin of 1
        // removes no cell, and all 40 are candidates.
        ASSERT_EQ(s.make_placement_filter(1, false, false, true, nullptr).size(), 40u);
        const int32_t placed = add_special_stops(s, c.density, {{trap_plain, c.weight}});
        EXPECT_GE(placed, c.least);
        EXPECT_LE(placed, c.most);
        EXPECT_EQ(int32_t(object_ids(s).size()), placed) << "every stop placed lies on the floor";
        end_battle();
    }
}

// The special stops' candidates put the cells under units in front by trading the first uncovered
// cell from the front with the last covered one from the back until the two meet; a list already
// in that order, or without covered cells, stays as it is.
TEST_F(FloorFilling, SpecialStopCandidatesPutTheCellsUnderUnitsInFront)
{
    write_units();
    system_t& s = start();
    ASSERT_NE(s.add_any_unit(enemy_a, 1 - 2, 1 - 2, 4, 1, 0), 0);
    ASSERT_NE(s.add_any_unit(enemy_a, 4 - 2, 3 - 2, 4, 1, 0), 0);
    // The cells are read back from the units themselves, so the cases hold wherever add_any_unit
    // has put them. a and b follow the order of s.units.
    std::vector<int32_t> covered;
    for (const auto& [serial, u] : s.units)
        if (u)
            covered.push_back(system_t::cell_number(u->x, u->z));
    ASSERT_EQ(covered.size(), 2u);
    const int32_t a = covered[0], b = covered[1];
    ASSERT_NE(a, b);
    // Three cells meant to be free. The loop below checks that neither unit stands on one of them,
    // as the cases would otherwise expect the wrong order.
    const int32_t u1 = system_t::cell_number(2, 5), u2 = system_t::cell_number(3, 5), u3 = system_t::cell_number(5, 5);
    for (int32_t c : {u1, u2, u3})
        ASSERT_TRUE(std::find(covered.begin(), covered.end(), c) == covered.end());
    struct case_t {
        std::vector<int32_t> before, after;
    };
    // In the first case u1 and b trade places, giving {b, u2, a, u3, u1}, and then u2 and a do,
    // giving {b, a, u2, u3, u1}. The covered cells can thus change their order among themselves,
    // and so can the free ones; a stable partition would not pass.
    const case_t cases[] = {
        {{u1, u2, a, u3, b}, {b, a, u2, u3, u1}},
        {{u1, b, u2, u3}, {b, u1, u2, u3}},
        {{a, b, u1, u2}, {a, b, u1, u2}},
        {{u3, u2, u1}, {u3, u2, u1}},
        {{}, {}},
    };
    for (const case_t& c : cases) {
        std::vector<int32_t> list = c.before;
        move_covered_cells_first(s, list);
        EXPECT_EQ(list, c.after);
    }
}
