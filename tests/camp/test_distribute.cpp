// The distribute menu: the refusal reasons of every cell, the events its inputs queue and the
// frame drains, its input filter, add all, the confirm row's outcomes (the commit charging the
// money shown when asked, short money, back), the two-cell cursor and the nine-column grid.
#include "ui/menu2/menu2.h"
#include "ui/widget/menu.h"
#include "youkon_test_support.h"

using namespace camp_test;
using tovel::camp::distribute_menu_t;

namespace {
using Distribute = YoukonTest;
} // namespace

TEST_F(Distribute, RefusalReasonsOfEveryCell)
{
    struct case_t {
        const char* name;
        std::int32_t values[3];
        std::int32_t stock;
        std::int32_t pending[3];
        std::int32_t add_state;
        std::int32_t take_states[3];
        std::int32_t confirm_state;
    };
    const case_t cases[] = {
        {"all allowed", {5, 0, 0}, 100, {5, 0, 0}, -1, {-1, 4, 4}, -1},
        {"1: the stock is short", {0, 0, 0}, 4, {0, 0, 0}, 1, {4, 4, 4}, 5},
        {"1 wins when the limit is reached too", {20, 20, 10}, 0, {0, 0, 0}, 1, {3, 3, 3}, 5},
        {"2: the valet's limit", {20, 20, 10}, 100, {0, 0, 0}, 2, {3, 3, 3}, 5},
        {"2 with pending steps at the limit", {20, 20, 0}, 100, {0, 0, 10}, 2, {3, 3, -1}, -1},
        {"3: nothing added, something held", {5, 0, 0}, 100, {0, 0, 0}, -1, {3, 4, 4}, 5},
        {"4: nothing held", {0, 0, 0}, 100, {0, 0, 0}, -1, {4, 4, 4}, 5},
    };
    add_valet(kiki, 0, 0, 0);
    open_barn();
    for (const auto& c : cases) {
        add_valet(kiki, c.values[0], c.values[1], c.values[2]);
        tovel::data::set_signed_value(tovel::data::youkon_pool, c.stock);
        auto menu = distribute(kiki);
        ASSERT_TRUE(menu) << c.name;
        for (int i = 0; i < 3; ++i)
            menu->pending[std::size_t(i + 1)] = c.pending[i];
        menu->refresh_values(false);
        for (std::int32_t r = 0; r < 3; ++r) {
            for (std::int32_t column = 3; column <= 5; ++column)
                EXPECT_EQ(menu->cell(column, r).datum.state, c.add_state) << c.name << " row " << r;
            for (std::int32_t column = 6; column <= 8; ++column)
                EXPECT_EQ(menu->cell(column, r).datum.state, c.take_states[r]) << c.name << " row " << r;
        }
        for (std::int32_t column = 0; column < 9; ++column)
            EXPECT_EQ(menu->cell(column, 3).datum.state, c.confirm_state) << c.name;
        tovel::camp::remove_node(*menu);
    }
}

TEST_F(Distribute, RefusedStepsNameTheirReason)
{
    auto menu = distribute_for_kiki(7);
    ASSERT_TRUE(menu);
    // The cursor starts on the first add button.
    EXPECT_EQ(menu->grid_column, 4);
    EXPECT_EQ(menu->grid_row, 0);
    sounds.clear();
    decide(*menu, 0);
    drain(*menu);
    EXPECT_EQ(menu->pending[1], 5);
    EXPECT_EQ(sounds, std::vector<std::wstring>{L"se004"});
    // A stock of 7 covers one step only.
    sounds.clear();
    decide(*menu, 0);
    drain(*menu);
    EXPECT_EQ(menu->pending[1], 5);
    EXPECT_EQ(sounds, std::vector<std::wstring>{L"se003"});
    EXPECT_EQ(notices, std::vector<std::wstring>{L"t159"});
    // Nothing held or added on the second value: reason 4.
    notices.clear();
    menu->set_grid_cursor(7, 1);
    decide(*menu, 1);
    drain(*menu);
    EXPECT_EQ(notices, std::vector<std::wstring>{L"t162"});
}

// Inputs and decisions only queue: nothing acts until the frame's drain, which runs only while
// the frame's input is not yet taken, and then takes the first step that acts and drops the rest.
TEST_F(Distribute, EventsWaitForTheFramesDrain)
{
    auto menu = distribute_for_kiki(50);
    ASSERT_TRUE(menu);
    sounds.clear();
    EXPECT_EQ(menu->on_input_id(3, false, false), -1) << "left on the add button";
    decide(*menu, 0);
    EXPECT_EQ(menu->events.size(), 2u);
    EXPECT_EQ(menu->pending[1], 0);
    EXPECT_TRUE(sounds.empty());
    // A frame whose input another node took drains nothing.
    tovel::inputter::state_t taken;
    taken.accept_input = 0;
    EXPECT_FALSE(menu->input(taken));
    EXPECT_EQ(menu->events.size(), 2u);
    drain(*menu);
    EXPECT_EQ(menu->pending[1], 5) << "one step a frame";
    EXPECT_TRUE(menu->events.empty());
    EXPECT_EQ(sounds, std::vector<std::wstring>{L"se004"});
    // Cancel queues the back event; the frame closes the menu.
    tovel::inputter::state_t state;
    state.accept_input = 1;
    menu->cancel(state, false);
    EXPECT_TRUE(menu->owned());
    drain(*menu);
    EXPECT_FALSE(menu->owned());
    EXPECT_EQ(tovel::data::valet_youkon(kiki, 4), 0);
}

TEST_F(Distribute, InputFilterRows)
{
    struct case_t {
        const char* name;
        std::int32_t id;
        std::int32_t column, row;
        bool first_flag;
        std::int32_t answer;
        std::int32_t column_after;
        std::int32_t pending_after;
    };
    const case_t cases[] = {
        {"up on the confirm row snaps", 1, 2, 3, false, 0, 4, 0},
        {"up on a value row", 1, 8, 1, false, 0, 8, 0},
        {"down on the last row snaps", 2, 8, 4, false, 0, 7, 0},
        {"down from the mouse does not", 2, 8, 4, true, 0, 8, 0},
        {"left outside the add button", 3, 7, 0, false, 3, 5, 0},
        {"left on the add button adds", 3, 4, 0, false, -1, 4, 5},
        {"left on the confirm row", 3, 4, 3, false, -1, 4, 0},
        {"right outside the take-back button", 4, 4, 0, false, 4, 6, 0},
        {"right on the back row", 4, 4, 4, false, -1, 4, 0},
        {"page up snaps and adds all", 9, 8, 0, false, 13, 7, 0},
        {"page down takes back all", 10, 4, 0, false, 14, 4, 0},
        {"add all", 13, 7, 0, false, 3, 5, 20},
        {"add all from the mouse", 13, 7, 0, true, -1, 7, 0},
        {"add all on the back row", 15, 4, 4, false, -1, 4, 0},
        {"take back all with nothing added", 14, 4, 0, false, 4, 6, 0},
        {"decide on a value row queues", 19, 4, 0, false, -1, 4, 5},
        {"decide on the confirm row", 19, 4, 3, false, 0, 4, 0},
        {"wheel up adds", 23, 8, 0, false, -1, 8, 5},
        {"wheel down with nothing added", 24, 8, 0, false, -1, 8, 0},
        {"wheel on the back row is swallowed", 23, 4, 4, false, -1, 4, 0},
        {"other ids pass", 20, 4, 0, false, 0, 4, 0},
    };
    add_valet(kiki, 0, 0, 0);
    tovel::data::set_signed_value(tovel::data::youkon_pool, 20);
    open_barn();
    for (const auto& c : cases) {
        auto menu = distribute(kiki);
        ASSERT_TRUE(menu) << c.name;
        menu->grid_column = c.column;
        menu->grid_row = c.row;
        EXPECT_EQ(menu->filter_input(c.id, c.first_flag, false), c.answer) << c.name;
        EXPECT_EQ(menu->grid_column, c.column_after) << c.name;
        // Queued steps take effect when the events are drained.
        drain(*menu);
        EXPECT_EQ(menu->pending[1], c.pending_after) << c.name;
        tovel::camp::remove_node(*menu);
    }
}

TEST_F(Distribute, AddAllStopsAtTheFirstRefusal)
{
    auto menu = distribute_for_kiki(12);
    ASSERT_TRUE(menu);
    sounds.clear();
    EXPECT_EQ(menu->filter_input(13, false, false), 3);
    EXPECT_EQ(menu->pending[1], 10);
    EXPECT_EQ(sounds, std::vector<std::wstring>{L"se004"});
    // Nothing more fits, yet the sound plays.
    sounds.clear();
    menu->filter_input(13, false, false);
    EXPECT_EQ(menu->pending[1], 10);
    EXPECT_EQ(sounds, std::vector<std::wstring>{L"se004"});
}

// The confirm and back rows: the commit charges the money shown when the question opened (the
// money changes while it is open) and the pool at the answer, plays the build-up effect and
// reports the change 48 pixels left of the centre; short money refuses; back changes nothing.
TEST_F(Distribute, TheConfirmAndBackRows)
{
    struct case_t {
        const char* name;
        std::int32_t row; // 3 confirm, 4 back
        std::int32_t money;
        std::int32_t pending[3];
        bool owned_after;
        std::int32_t money_after, pool_after;
        std::int32_t values_after[3];
        std::vector<std::wstring> notices;
        std::vector<float> offsets;
        std::vector<std::uint32_t> pillars;
    } cases[] = {
        {"commit", 3, 1000, {10, 5, 0}, false, 850, 15, {10, 5, 0}, {L"t153 ", L"t155 \n"}, {0.0f, -0.075f},
         {0xC8C83232u, 0xC8C85032u}},
        {"short money", 3, 40, {5, 0, 0}, true, 40, 30, {0, 0, 0}, {L"t114"}, {0.0f}, {}},
        {"back", 4, 1000, {10, 0, 0}, false, 1000, 30, {0, 0, 0}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        add_valet(kiki, 0, 0, 0);
        tovel::data::set_signed_value(tovel::data::youkon_pool, 30);
        tovel::data::set_signed_value(tovel::data::money, c.money);
        notices.clear();
        offsets.clear();
        pillars.clear();
        open_barn();
        auto menu = distribute(kiki);
        ASSERT_TRUE(menu) << c.name;
        for (int i = 0; i < 3; ++i)
            menu->pending[std::size_t(i + 1)] = c.pending[i];
        menu->refresh_values(false);
        tovel::camp::set_notice_observer([this](const tovel::camp::notice_t& box, std::int32_t& answer) {
            notices.push_back(box.text);
            offsets.push_back(box.offset);
            if (box.kind == 1)
                tovel::data::set_signed_value(tovel::data::money, 5000);
            answer = 1;
            return true;
        });
        menu->set_grid_cursor(4, c.row);
        decide(*menu, std::size_t(c.row));
        drain(*menu);
        EXPECT_EQ(menu->owned(), c.owned_after) << c.name;
        EXPECT_EQ(money(), c.money_after) << c.name;
        EXPECT_EQ(pool(), c.pool_after) << c.name;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(tovel::data::valet_youkon(kiki, i + 1), c.values_after[i]) << c.name << " value " << i + 1;
        EXPECT_EQ(notices, c.notices) << c.name;
        EXPECT_EQ(offsets, c.offsets) << c.name;
        // The build-up effect: two pillars of size 0.4 x btConfig 72 (missing: 5) and the layer.
        EXPECT_EQ(pillars, c.pillars) << c.name;
        if (!c.pillars.empty()) {
            EXPECT_FLOAT_EQ(pillar_size, 2.0f) << c.name;
            EXPECT_TRUE(tovel::camp::camp_effects()) << c.name;
        }
        tovel::camp::release_camp();
    }
}

// The cursor is two cells wide, centred on column 4 from columns 3-5 and on column 7 from 6-8;
// elsewhere it is the cell. The grid is nine cells of round(30 x scale).
TEST(DistributeGrid, CursorSpansAndWidth)
{
    struct case_t {
        std::int32_t column;
        float left, right;
    } cases[] = {
        {0, -0.5f, 29.5f}, {2, -0.5f, 29.5f}, {3, 14.0f, 74.0f}, {4, -16.0f, 44.0f}, {5, -46.0f, 14.0f},
        {6, 14.0f, 74.0f}, {7, -16.0f, 44.0f}, {8, -46.0f, 14.0f},
    };
    for (const auto& c : cases) {
        const auto [left, right] = distribute_menu_t::cursor_span(c.column, 30.0f);
        EXPECT_FLOAT_EQ(left, c.left) << c.column;
        EXPECT_FLOAT_EQ(right, c.right) << c.column;
        EXPECT_FLOAT_EQ(right - left, c.column >= 3 && c.column <= 8 ? 60.0f : 30.0f) << c.column;
    }
    EXPECT_FLOAT_EQ(distribute_menu_t::grid_width(1.0), 270.0f);
    EXPECT_FLOAT_EQ(distribute_menu_t::grid_width(1.5), 405.0f);
    EXPECT_FLOAT_EQ(distribute_menu_t::grid_width(0.75), 207.0f) << "just above 22.5: 23";
}

// With the toolkit the grid menu holds the nine columns of cells with the valet's name and the
// total as column headers, the cursor follows the menu's, and the cells change in place.
TEST_F(Distribute, TheGridMenuShowsTheNineColumns)
{
    write_texts(L"btTextItem", {{1, {{kiki, {"Kiki"}}}}});
    add_valet(kiki, 5, 0, 0);
    tovel::data::set_signed_value(tovel::data::youkon_pool, 50);
    tovel::camp::set_toolkit_menus(true);
    open_barn();
    auto menu = distribute(kiki);
    ASSERT_TRUE(menu && menu->menu);
    menu2::CMenu2& grid = menu->menu->grid();
    ASSERT_EQ(grid.GetColumnCount(), 9);
    for (std::int32_t c = 0; c < 9; ++c)
        for (std::int32_t r = 0; r < 5; ++r) {
            const menu2::CMenu2Item* item = grid.GetItem(menu2::GridT{c, r});
            ASSERT_TRUE(item) << c << "," << r;
            EXPECT_EQ(item->text, menu->cell(c, r).text) << c << "," << r;
            EXPECT_EQ(item->flags, menu->cell(c, r).flags) << c << "," << r;
        }
    ASSERT_TRUE(grid.GetColumnHeader(0));
    EXPECT_EQ(grid.GetColumnHeader(0)->text, L"Kiki");
    EXPECT_EQ(grid.GetColumnHeader(8)->text, L"5 / 50");
    EXPECT_EQ(grid.GetCursor(), (menu2::GridT{4, 0}));
    ASSERT_TRUE(grid.cursor_appearance);
    EXPECT_FALSE(grid.cursor_appearance->whole_row);
    // A step changes the cells in place: the same grid, the new total.
    menu->on_input_id(3, false, false);
    drain(*menu);
    EXPECT_EQ(&menu->menu->grid(), &grid);
    EXPECT_EQ(grid.GetColumnHeader(8)->text, L"10 / 50");
    EXPECT_EQ(grid.GetItem(menu2::GridT{6, 0})->text, L"10  ");
    // The menu's cursor moves the grid's; the grid's (the pointer) moves the menu's.
    menu->set_grid_cursor(7, 2);
    EXPECT_EQ(grid.GetCursor(), (menu2::GridT{7, 2}));
    grid.SetCursor(menu2::GridT{4, 3}, false);
    if (grid.CursorChangedHook)
        grid.CursorChangedHook(grid, grid.GetCursor());
    EXPECT_EQ(menu->grid_column, 4);
    EXPECT_EQ(menu->grid_row, 3);
    EXPECT_TRUE(menu->plain_cursor) << "the confirm row";
}
