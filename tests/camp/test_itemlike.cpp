// The item-like menu framework on small tables: the plugin's defaults, the order in which a list
// fills its rows, decisions on fixed, text and data rows with on_leave overriding, paging by ten
// with wrap and clamp, the sort setting, and the belongings action menu's placement.
#include "camp/core/camp_io.h"
#include "camp/menus/belongings.h"
#include "camp/menus/itemlike.h"
#include "camp/menus/row_lists.h"
#include "camp_test_support.h"
#include "data/game_state.h"
#include "ui/menu2/menu2.h"
#include "ui/widget/menu.h"

using namespace camp_test;
using tovel::camp::io_t;
using tovel::camp::itemlike_menu_t;

namespace {

// A row that answers its confirm from a table.
class fake_row_t : public tovel::camp::itemlike_data_t {
public:
    // Left non-explicit so that a test can write a row as a braced triple, as in `{{L"a", true,
    // 0}, {L"b", false, 0}}`. An explicit constructor would not compile in those assignments.
    fake_row_t(std::wstring label, bool enabled, std::int32_t answer) : label(std::move(label)), enabled(enabled), answer(answer) {}
    // Rows built from this class share one key, so a test tells them apart by label or position.
    std::pair<std::int32_t, std::int32_t> key() const override { return {1, 0}; }
    std::wstring name() const override { return label; }
    std::wstring right_text() const override { return L"x1"; }
    bool is_enabled() const override { return enabled; }
    void describe(tovel::camp::attachments_t&, std::int32_t) const override {}
    void balloon_text(tovel::camp::attachments_t&) const override {}
    // Hands back the stored result without touching the menu or playing a sound. Whatever a test
    // hears or sees change after a confirm is therefore the menu's own doing.
    std::int32_t confirm(itemlike_menu_t&, tovel::inputter::state_t&) const override { return answer; }
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<fake_row_t>(*this); }
    std::wstring label;
    bool enabled;
    std::int32_t answer;
};

// A plugin whose answers are public fields. A test sets them before handing the plugin to open(),
// because the first build of the rows reads them there. What is not overridden here keeps the
// framework's default, which PluginDefaults relies on.
class fake_plugin_t : public tovel::camp::itemlike_plugin_t, public tovel::camp::organizable_t {
public:
    std::wstring caption() override { return L"fake"; }
    std::wstring second_caption() override { return second; }
    std::wstring header_left() override { return header; }
    void add_rows(itemlike_menu_t&, tovel::camp::menu_node_t::rows_t& rows) override
    {
        // Copies each specification instead of moving it, so rows_spec stays whole and a rebuild
        // of the menu produces the same rows again.
        for (const auto& r : rows_spec)
            tovel::camp::add_data_row(rows, std::make_unique<fake_row_t>(r));
        if (text_row) {
            tovel::camp::menu_row_t row;
            row.label = L"text";
            auto body = std::make_unique<tovel::camp::row_value_t>();
            // The body gets a text id and no data object. That makes this a text row, whose
            // decision goes to the plugin's confirm_text_row and not to a row's confirm.
            body->text_id = 77;
            body->enabled = text_enabled;
            row.value = any::CAny(std::unique_ptr<any::CBody>(std::move(body)));
            rows.push_back(std::move(row));
        }
    }
    bool has_back_row() override { return back; }
    std::int32_t on_leave(tovel::inputter::state_t&) override { return leave; }
    // The mode and the container below follow the same flag: 0 with a container when sortable, 1
    // with a null container when not. A test switches both through `sortable` and cannot set them
    // at odds.
    std::uint8_t sort_mode() override { return sortable ? 0 : 1; }
    tovel::data::item_container_t* sortable_container() override { return sortable ? &container : nullptr; }
    // Counts the calls and leaves the container alone, so a test can tell a sort on opening from
    // one made by deciding the sort row.
    void sort() override { ++sorts; }

    std::vector<fake_row_t> rows_spec;
    std::wstring header, second;
    bool back = true, sortable = false, text_row = false, text_enabled = true;
    // With no_opinion the menu goes by the row's own result; another value takes its place, as the
    // cases of DecisionsAndOnLeave show.
    std::int32_t leave = io_t::no_opinion;
    int sorts = 0;
    tovel::data::item_container_t container;
};

// Keeps a started camp and one command menu for the submenus to open from. The list under test is
// a child of `command`, so a test can tell closing the list from closing the whole chain by asking
// both whether they are owned.
class Itemlike : public CampTest {
protected:
    std::wstring scratch_name() const override { return L"camp_itemlike"; }
    void SetUp() override
    {
        CampTest::SetUp();
        // The reader looks at the member on every call and does not capture its value, so a test
        // may assign sort_mode after SetUp and the next list opened follows it.
        tovel::camp::set_sort_setting_reader([this] { return sort_mode; });
        system = start();
        command = make_node<test_menu_t>(*system, nullptr, L"command", true);
    }
    void TearDown() override
    {
        // The installed reader holds `this`, so it has to go before the fixture is destroyed. The
        // menu is then dropped before the system it was made on, and both before the base class
        // tears down.
        tovel::camp::set_sort_setting_reader(nullptr);
        command.reset();
        system.reset();
        CampTest::TearDown();
    }
    std::shared_ptr<tovel::camp::system_t> start()
    {
        // EXPECT is used because the ASSERT macros need a function returning void. If the start
        // fails, the test is marked failed but still goes on with whatever current_system()
        // returns.
        EXPECT_EQ(tovel::camp::start_camp(std::make_shared<tovel::camp::camp_io_t>(),
                                          std::make_shared<test_facility_t>(false, true, false)),
                  1);
        return tovel::camp::current_system();
    }
    std::shared_ptr<itemlike_menu_t> open(std::unique_ptr<fake_plugin_t> plugin)
    {
        tovel::inputter::state_t state;
        state.accept_input = 1;
        // Cleared just before opening, so the sounds a test finds afterwards begin with the one
        // the opening itself plays, "se001".
        sounds.clear();
        // The callback passes a decided data row straight to its own confirm and returns that
        // result unchanged, so the number in a rows_spec entry is what the menu acts on.
        return tovel::camp::open_submenu(*command, state, std::move(plugin),
                                         [](itemlike_menu_t& menu, const tovel::camp::itemlike_data_t& data,
                                            tovel::inputter::state_t& input, bool) { return data.confirm(menu, input); });
    }
    std::vector<std::wstring> labels(const itemlike_menu_t& menu)
    {
        std::vector<std::wstring> out;
        for (const auto& r : menu.rows)
            out.push_back(r.label);
        return out;
    }
    // Decides a row as keyboard input would, with from-mouse style input left false. at() throws
    // on a row that does not exist, so a wrong index fails the test instead of reading past the
    // rows. The input state is local, so a test that wants to see accept_input afterwards has to
    // call the menu itself.
    void decide_row(itemlike_menu_t& menu, std::size_t row)
    {
        tovel::inputter::state_t state;
        state.accept_input = 1;
        menu.decide(menu.rows.at(row), menu.rows.at(row).value, state, false);
    }

    std::int32_t sort_mode = 2;
    std::shared_ptr<tovel::camp::system_t> system;
    std::shared_ptr<test_menu_t> command;
};

} // namespace

TEST_F(Itemlike, PluginDefaults)
{
    fake_plugin_t p;
    EXPECT_EQ(p.row_count(), 15);
    EXPECT_EQ(p.width(), 337);
    EXPECT_EQ(p.empty_text_id(), 132);
    EXPECT_EQ(p.initial_cursor(), -1);
    EXPECT_TRUE(p.is_modal());
    EXPECT_TRUE(p.uses_balloon());
    EXPECT_FALSE(p.is_paged());
    EXPECT_EQ(p.page_count(), 1);
    EXPECT_FALSE(p.turn_page(1, false));
    EXPECT_EQ(p.map_row(7), 7);
    // The place is the sum of the three arguments: 100 + 200 - 7 = 293.
    EXPECT_FLOAT_EQ(p.place_x(100.0f, 200.0f, -7.0f), 293.0f);
    EXPECT_TRUE(p.second_caption().empty());
    EXPECT_FALSE(p.is_battle());
    auto menu = open(std::make_unique<fake_plugin_t>());
    ASSERT_TRUE(menu);
    tovel::inputter::state_t state;
    // Opening the menu has already played a sound; without this the check for silence below would
    // fail.
    sounds.clear();
    // An enabled text row gets no_opinion in silence, which leaves the choice to others, while a
    // disabled one buzzes and answers stay. The two calls differ in the flag alone.
    EXPECT_EQ(menu->plugin->confirm_text_row(5, true, state, *menu), io_t::no_opinion);
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(menu->plugin->confirm_text_row(5, false, state, *menu), io_t::stay);
    EXPECT_EQ(sounds, std::vector<std::wstring>{L"se003"});
}

TEST_F(Itemlike, RowsFillInOrderAroundThePluginsRows)
{
    auto plugin = std::make_unique<fake_plugin_t>();
    plugin->header = L"head";
    plugin->second = L"page";
    plugin->sortable = true;
    // The second row is disabled so that one list shows both colours; its answer is not used,
    // since nothing is decided here.
    plugin->rows_spec = {{L"a", true, 0}, {L"b", false, 0}};
    auto menu = open(std::move(plugin));
    ASSERT_TRUE(menu);
    EXPECT_EQ(sounds, std::vector<std::wstring>{L"se001"});
    // The order is header, sort row, the plugin's rows, back row. The sort and back rows have
    // empty labels here, so the next two checks know them by their values, 51 and 43.
    EXPECT_EQ(labels(*menu), (std::vector<std::wstring>{L"head", L"", L"a", L"b", L""}));
    EXPECT_EQ(menu->rows[1].value.as_int(), 51);
    EXPECT_EQ(menu->rows[4].value.as_int(), 43);
    // Row 3 is "b", the disabled data row, which is drawn grey.
    EXPECT_EQ(menu->rows[3].colour, 0xFF808080u);
    EXPECT_EQ(menu->rows[2].value_text, L"x1");
    ASSERT_EQ(menu->captions.size(), 2u);
    EXPECT_EQ(menu->captions[0].text, L"fake");
    EXPECT_EQ(menu->captions[1].text, L"page");
    // The first build with a sort row starts on the first row after the header.
    EXPECT_EQ(menu->cursor, 1);
    EXPECT_FLOAT_EQ(menu->layout.x, tovel::camp::list_x(337));
    EXPECT_FLOAT_EQ(menu->layout.y, 133.0f);
    // One more than the plugin's default row_count of 15.
    EXPECT_EQ(menu->layout.visible_rows, 16);
}

TEST_F(Itemlike, AnEmptyListShowsOnlyTheGreyRowAndClosesOnIt)
{
    auto plugin = std::make_unique<fake_plugin_t>();
    // With no back row, no data rows and no text row, nothing is left but the row the menu adds by
    // itself. Its value is the plugin's default empty_text_id, 132, and its grey is lighter than
    // that of a disabled data row.
    plugin->back = false;
    auto menu = open(std::move(plugin));
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->rows.size(), 1u);
    EXPECT_EQ(menu->rows[0].value.as_int(), 132);
    EXPECT_EQ(menu->rows[0].colour, 0xFFA0A0A0u);
    sounds.clear();
    decide_row(*menu, 0);
    EXPECT_EQ(sounds, std::vector<std::wstring>{L"se002"});
    EXPECT_FALSE(menu->owned());
}

TEST_F(Itemlike, DecisionsAndOnLeave)
{
    // The answers tested are 0 (stay), 2 (close the list), 6 (close the command menu too) and -1
    // (refused, stay). A `leave` of 0 keeps a closing list open, and 5 still closes it but not the
    // command menu. In the disabled case the answer 2 must have no effect: the menu buzzes and
    // stays.
    struct case_t {
        const char* what;
        std::int32_t answer;  // the data row's confirm
        bool enabled;
        std::int32_t leave;   // the plugin's on_leave
        bool list_stays, command_stays;
        const wchar_t* sound; // besides what the row plays
    } cases[] = {
        {"stay", 0, true, io_t::no_opinion, true, true, nullptr},
        {"close", 2, true, io_t::no_opinion, false, true, nullptr},
        {"close, leave overrides with stay", 2, true, 0, true, true, nullptr},
        {"close, leave closes to the command menu", 2, true, 5, false, true, nullptr},
        {"close everything", 6, true, io_t::no_opinion, false, false, nullptr},
        {"disabled row", 2, false, io_t::no_opinion, true, true, L"se003"},
        {"refused", -1, true, io_t::no_opinion, true, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The "close everything" case takes the command menu down with the list, so the cases
        // after it need a new parent to open from.
        if (!command->owned())
            command = make_node<test_menu_t>(*system, nullptr, L"command", true);
        auto plugin = std::make_unique<fake_plugin_t>();
        plugin->rows_spec = {{L"row", c.enabled, c.answer}};
        plugin->leave = c.leave;
        auto menu = open(std::move(plugin));
        ASSERT_TRUE(menu);
        sounds.clear();
        // There is no header and no sort row in these lists, so row 0 is the data row and the back
        // row follows it.
        decide_row(*menu, 0);
        EXPECT_EQ(menu->owned(), c.list_stays);
        EXPECT_EQ(command->owned(), c.command_stays);
        if (c.sound)
            EXPECT_EQ(sounds, std::vector<std::wstring>{c.sound});
        else
            EXPECT_TRUE(sounds.empty());
        // A list that stayed open is removed by hand, so that the next case starts from the
        // command menu alone.
        if (menu->owned())
            tovel::camp::remove_node(*menu);
    }
}

TEST_F(Itemlike, BackRowAndCancelCloseThroughOnLeave)
{
    // The casts give both entries one type, which the braced list of a range-for needs in order to
    // be deduced. Neither value changes the outcome here: the back row closes the list and leaves
    // the command menu standing.
    for (const std::int32_t leave : {std::int32_t(io_t::no_opinion), std::int32_t(5)}) {
        auto plugin = std::make_unique<fake_plugin_t>();
        plugin->rows_spec = {{L"row", true, 0}};
        plugin->leave = leave;
        auto menu = open(std::move(plugin));
        ASSERT_TRUE(menu);
        sounds.clear();
        decide_row(*menu, 1); // the back row
        EXPECT_EQ(sounds, std::vector<std::wstring>{L"se002"});
        EXPECT_FALSE(menu->owned());
        EXPECT_TRUE(command->owned());
    }
    auto plugin = std::make_unique<fake_plugin_t>();
    auto menu = open(std::move(plugin));
    tovel::inputter::state_t state;
    state.accept_input = 1;
    sounds.clear();
    // Called directly and not through decide_row, because the test also checks that cancelling
    // uses up the input: accept_input goes from 1 to 0.
    menu->cancel(state, false);
    EXPECT_EQ(sounds, std::vector<std::wstring>{L"se002"});
    EXPECT_EQ(state.accept_input, 0);
    EXPECT_FALSE(menu->owned());
}

TEST_F(Itemlike, TextRowsAskThePlugin)
{
    // The plugin's default answer keeps the list open in both cases, so the sound is what tells
    // them apart: none for the enabled row, one for the disabled row.
    for (bool enabled : {true, false}) {
        auto plugin = std::make_unique<fake_plugin_t>();
        plugin->text_row = true;
        plugin->text_enabled = enabled;
        auto menu = open(std::move(plugin));
        sounds.clear();
        decide_row(*menu, 0);
        EXPECT_TRUE(menu->owned());
        EXPECT_EQ(sounds.size(), enabled ? 0u : 1u);
        tovel::camp::remove_node(*menu);
    }
}

TEST_F(Itemlike, SortRowSortsOrBuzzes)
{
    for (bool sortable : {true, false}) {
        auto plugin = std::make_unique<fake_plugin_t>();
        plugin->sortable = sortable;
        plugin->rows_spec = {{L"row", true, 0}};
        // Taken before the move, since `plugin` is null afterwards. The object itself lives on
        // with the menu, so the pointer is good for as long as `menu` is held.
        auto* raw = plugin.get();
        auto menu = open(std::move(plugin));
        if (!sortable) {
            // A plugin that cannot sort shows no sort row.
            EXPECT_FALSE(menu->sort_row_shown);
            tovel::camp::remove_node(*menu);
            continue;
        }
        ASSERT_TRUE(menu->sort_row_shown);
        sounds.clear();
        // Without a header the sort row is the first row. With the setting at 2 opening does not
        // sort, so the count of 1 comes from this decision.
        decide_row(*menu, 0);
        EXPECT_EQ(raw->sorts, 1);
        EXPECT_EQ(sounds, std::vector<std::wstring>{L"se001"});
        tovel::camp::remove_node(*menu);
    }
}

TEST_F(Itemlike, SortSettingDecidesTheSortRow)
{
    // Settings 1 and 2 show the sort row and sort nothing by themselves. 0 hides it, and 3 hides
    // it but sorts once while the list opens. This holds outside battle; in the battle tests
    // below, setting 1 hides the row.
    struct case_t {
        std::int32_t setting;
        bool shown;
        int sorts;
    } cases[] = {{0, false, 0}, {1, true, 0}, {2, true, 0}, {3, false, 1}};
    for (const auto& c : cases) {
        sort_mode = c.setting;
        auto plugin = std::make_unique<fake_plugin_t>();
        plugin->sortable = true;
        auto* raw = plugin.get();
        auto menu = open(std::move(plugin));
        EXPECT_EQ(menu->sort_row_shown, c.shown) << c.setting;
        EXPECT_EQ(raw->sorts, c.sorts) << c.setting;
        tovel::camp::remove_node(*menu);
    }
}

TEST(CampRowLists, PagesOfTen)
{
    // `first` is inclusive and `last` exclusive. For 25 items there are 3 pages, so page 7 is
    // clamped to 2 and covers 20 to 25, and page -3 becomes 0. No items still make one page, with
    // an empty range. With `paged` at 0 the whole list is one page and page 2 is set back to 0.
    struct case_t {
        std::int32_t count, page;
        std::uint8_t paged;
        std::int32_t pages, page_out, first, last;
    } cases[] = {
        {0, 0, 1, 1, 0, 0, 0},     {10, 0, 1, 1, 0, 0, 10},   {11, 1, 1, 2, 1, 10, 11},
        {25, 7, 1, 3, 2, 20, 25},  {25, -3, 1, 3, 0, 0, 10},  {25, 2, 0, 1, 0, 0, 25},
    };
    for (const auto& c : cases) {
        tovel::camp::paged_item_plugin_t paging;
        paging.page = c.page;
        paging.paged = c.paged;
        // page_items also writes to `paging`: it stores the number of pages and the clamped page.
        // That is why the fields are checked after the call along with the returned range.
        const auto range = tovel::camp::page_items(paging, c.count);
        EXPECT_EQ(paging.pages, c.pages) << c.count;
        EXPECT_EQ(paging.page, c.page_out) << c.count;
        EXPECT_EQ(range.first, c.first) << c.count;
        EXPECT_EQ(range.last, c.last) << c.count;
    }
}

TEST(CampRowLists, ListsStandLeftOfTheMiddle)
{
    // The results fit 590 - width / 2, rounded to a whole pixel with halves going to the even
    // neighbour. A width of 400 gives exactly 390, so nothing is rounded there.
    EXPECT_FLOAT_EQ(tovel::camp::list_x(337), 422.0f); // 421.5 rounds to even
    EXPECT_FLOAT_EQ(tovel::camp::list_x(339), 420.0f); // 420.5 rounds to even
    EXPECT_FLOAT_EQ(tovel::camp::list_x(400), 390.0f);
}

TEST(CampBelongings, ActionMenuMovesUpWithTheListCursor)
{
    // The arguments are the number of commands n and the cursor's row. The full lift is (n - 1) x
    // 24, scaled by row / 14: for 4 commands 72 at row 14 and 36 at row 7. Rows past 14 count as
    // 14, so 2 commands at row 20 lift by 24, and a single command gives no lift at all.
    EXPECT_EQ(tovel::camp::action_menu_shift(4, 14), -72);
    EXPECT_EQ(tovel::camp::action_menu_shift(4, 0), 0);
    EXPECT_EQ(tovel::camp::action_menu_shift(4, 7), -36);
    EXPECT_EQ(tovel::camp::action_menu_shift(2, 20), -24);
    EXPECT_EQ(tovel::camp::action_menu_shift(1, 9), 0);
}

namespace {

// The camp's io in battle mode, recording what the menus ask it to do.
class battle_io_t : public tovel::camp::camp_io_t {
public:
    bool is_battle() const override { return true; }
    bool can_drop(std::int32_t, bool) override { return drop; }
    bool has_free_cell(std::int32_t) override { return free_cell; }
    // Records the index and the mode and leaves the input state out of the text, so the expected
    // strings stay short. The answer close_all is what brings the whole chain of menus down after
    // a use.
    result_id use_item_on(std::int32_t index, const state_t&, std::int32_t mode) override
    {
        calls.push_back("use_item_on " + std::to_string(index) + " " + std::to_string(mode));
        return close_all;
    }
    result_id drop_item(std::int32_t index, bool* stay) override
    {
        calls.push_back("drop_item " + std::to_string(index));
        // A caller may pass null for `stay`, so it is written only when there is somewhere to
        // write.
        if (stay)
            *stay = false;
        return drop_answer;
    }
    // With free_cell false the put-down row comes out grey, with value -89; a test that wants to
    // decide it sets free_cell to true first.
    bool drop = true, free_cell = false;
    result_id drop_answer = close_all;
    std::vector<std::string> calls;
};

// Offers the belongings command, 34, and the back command, 43. Over a battle the latter does not
// become a row, so rows[0] of the menu is 34 and the row count is 1 whether or not back is
// enabled.
class commands_t : public tovel::camp::command_facilitator_t {
public:
    explicit commands_t(bool back_enabled) : back_enabled(back_enabled) {}
    void add_commands(const tovel::camp::command_request_t& r) override
    {
        r.add(34, true, tovel::camp::row_white);
        r.add(43, back_enabled, tovel::camp::row_white);
    }
    bool back_enabled;
};

class BattleMenus : public CampTest {
protected:
    std::wstring scratch_name() const override { return L"camp_battle_menus"; }
    void SetUp() override
    {
        CampTest::SetUp();
        tovel::camp::set_sort_setting_reader([] { return 1; });
        herb = data_test::plain_item(0x0A000001, 9);
        // The table has to be written before the entry below is built, because find() looks the
        // record up in it. The entry's info then points into the table and not at the fixture's
        // own copy.
        write_table(L"btUnit", std::vector<tovel::info::unitinf_t>{herb});
        auto& bag = tovel::data::bag().edit();
        bag.limit = -1;
        tovel::data::item_t e;
        e.id = herb.id;
        e.info = tovel::tables::btUnit.find(herb.id);
        e.count = 2;
        e.flags = tovel::data::item_identified;
        bag.entries = {e};
    }
    void TearDown() override
    {
        tovel::camp::set_sort_setting_reader(nullptr);
        CampTest::TearDown();
    }
    // The battle menu over the io, and its first row's belongings list (null when none opens);
    // `command` is the battle menu.
    std::shared_ptr<itemlike_menu_t> open_belongings(const std::shared_ptr<battle_io_t>& io,
                                                     std::shared_ptr<tovel::camp::menu_node_t>& command)
    {
        // A failed start gives null before the focused menu is touched, so the caller's ASSERT
        // reports it and nothing is read through an empty pointer.
        if (tovel::camp::start_camp(io, std::make_shared<commands_t>(true)) != 1)
            return nullptr;
        command = tovel::camp::focused_menu();
        tovel::inputter::state_t state;
        state.accept_input = 1;
        command->decide(command->rows[0], command->rows[0].value, state, false);
        // The cast gives null when the focus is still on a menu that is not an item-like list,
        // which is how a list that failed to open shows itself.
        return std::dynamic_pointer_cast<itemlike_menu_t>(tovel::camp::focused_menu());
    }
    tovel::info::unitinf_t herb{};
};

} // namespace

TEST_F(BattleMenus, CommandBackIsTheCloseButtonOrNothing)
{
    for (bool enabled : {true, false}) {
        auto io = std::make_shared<battle_io_t>();
        ASSERT_EQ(tovel::camp::start_camp(io, std::make_shared<commands_t>(enabled)), 1);
        auto top = tovel::camp::focused_menu();
        ASSERT_TRUE(top);
        ASSERT_EQ(top->rows.size(), 1u);
        EXPECT_EQ(top->close_button, enabled ? std::optional<std::int32_t>(43) : std::nullopt);
        // Both passes start a camp of their own, so the first one is released before the next
        // start.
        tovel::camp::release_camp();
    }
}

// With the toolkit's grid menu the back entry over a battle is its close button (pictures 1021 to
// 1023) that also closes on a decide beside the rows; pressed, it chooses row value 43, which
// closes the menu with "se002".
TEST_F(BattleMenus, TheCloseButtonChoosesBack)
{
    // This has to come before start_camp, since the choice applies to menus as they are made. The
    // ASSERT on `top->menu` below checks that the toolkit's menu really is there.
    tovel::camp::set_toolkit_menus(true);
    auto io = std::make_shared<battle_io_t>();
    ASSERT_EQ(tovel::camp::start_camp(io, std::make_shared<commands_t>(true)), 1);
    auto top = tovel::camp::focused_menu();
    ASSERT_TRUE(top);
    ASSERT_TRUE(top->menu);
    tovel::widget::menu::aux_button_t* close = top->menu->aux_button(0);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->close_on_outside_decide, 1);
    EXPECT_EQ(close->value.as_int(), 43);
    ASSERT_TRUE(top->menu->cancel_hook);
    tovel::inputter::state_t state;
    state.accept_input = 1;
    // No grid item is passed: the choice is carried by the value alone, which points at the
    // button's own 43.
    menu2::CMenu2Item* item = nullptr;
    any::CAny* value = &close->value;
    bool from_mouse = true;
    sounds.clear();
    // Calling the hook directly does what a press on the button would do, without having to place
    // a pointer over it.
    top->menu->cancel_hook(state, item, value, from_mouse);
    EXPECT_FALSE(top->owned());
    EXPECT_EQ(sounds, (std::vector<std::wstring>{L"se002"}));
    tovel::camp::release_camp();
}

TEST_F(BattleMenus, PlainItemOffersTheBattleActionsAndActsThroughTheIo)
{
    auto io = std::make_shared<battle_io_t>();
    std::shared_ptr<tovel::camp::menu_node_t> command;
    auto list = open_belongings(io, command);
    ASSERT_TRUE(list);
    tovel::inputter::state_t state;
    EXPECT_FALSE(list->sort_row_shown) << "setting 1 hides the sort row in battle";
    EXPECT_EQ(list->plugin->row_count(), 10) << "paged, in battle, no sort row";
    // The item's row; back is the close button.
    ASSERT_EQ(list->rows.size(), 1u);
    EXPECT_EQ(list->close_button, 43);
    state.accept_input = 1;
    list->decide(list->rows[0], list->rows[0].value, state, false);
    auto actions = std::dynamic_pointer_cast<tovel::camp::belongings_menu_t>(tovel::camp::focused_menu());
    ASSERT_TRUE(actions);
    std::vector<std::int32_t> ids;
    for (const auto& r : actions->rows)
        ids.push_back(r.value.as_int());
    // A negative id marks a grey row. The io reports no free cell, so Put down comes out as -89
    // while the three actions before it can be chosen.
    EXPECT_EQ(ids, (std::vector<std::int32_t>{86, 88, 87, -89}));
    EXPECT_EQ(actions->close_button, 43) << "over a battle back is the close button";
    EXPECT_TRUE(actions->keep_on_switch);
    // Throwing (88) hands the action to the battle and closes every menu.
    sounds.clear();
    // Set again because handling input may clear it, as cancelling a list does; a second decide
    // should start from fresh input like the first.
    state.accept_input = 1;
    actions->decide(actions->rows[1], actions->rows[1].value, state, false);
    // Row 1 is 88. The call names bag entry 0 and mode 2, and the io's close_all then passes
    // through the action menu and the list up to the command menu.
    EXPECT_EQ(io->calls, std::vector<std::string>{"use_item_on 0 2"});
    EXPECT_EQ(sounds, std::vector<std::wstring>{L"se001"});
    EXPECT_FALSE(command->owned());
}

// Putting an item down takes no turn, so the battle's after-menu step runs for it at once (the
// next save then holds the changed bag); a refused put-down runs nothing.
TEST_F(BattleMenus, PuttingDownRunsTheAfterMenuStep)
{
    for (const bool accepted : {true, false}) {
        auto io = std::make_shared<battle_io_t>();
        io->free_cell = true;
        io->drop_answer = accepted ? tovel::camp::io_t::close : tovel::camp::io_t::refused;
        std::vector<std::string> steps;
        // The step writes to a vector local to this pass, so it is taken away again at the end of
        // the loop body, before the vector is destroyed.
        tovel::camp::set_after_menu_action([&steps](bool a, bool b, bool c) {
            steps.push_back(std::string("step ") + (a ? "1" : "0") + (b ? " 1" : " 0") + (c ? " 1" : " 0"));
        });
        std::shared_ptr<tovel::camp::menu_node_t> command;
        auto list = open_belongings(io, command);
        ASSERT_TRUE(list);
        tovel::inputter::state_t state;
        state.accept_input = 1;
        list->decide(list->rows[0], list->rows[0].value, state, false);
        auto actions = std::dynamic_pointer_cast<tovel::camp::belongings_menu_t>(tovel::camp::focused_menu());
        ASSERT_TRUE(actions);
        // Checks that the row is 89 and not -89, so the decision below acts on a row that can be
        // chosen. Without the free cell set above it would be grey.
        ASSERT_EQ(actions->rows[3].value.as_int(), 89) << "Put down is the fourth row";
        state.accept_input = 1;
        actions->decide(actions->rows[3], actions->rows[3].value, state, false);
        EXPECT_EQ(io->calls, std::vector<std::string>{"drop_item 0"});
        EXPECT_EQ(steps, accepted ? std::vector<std::string>{"step 1 0 0"} : std::vector<std::string>{}) << accepted;
        tovel::camp::set_after_menu_action(nullptr);
        tovel::camp::release_camp();
    }
}

TEST_F(Itemlike, BelongingsRowCountsFollowPagingAndTheSortRow)
{
    struct case_t {
        std::uint8_t paged;
        bool sort_row;
        std::int32_t rows;
    } cases[] = {{0, true, 15}, {0, false, 15}, {1, true, 12}, {1, false, 11}};
    for (const auto& c : cases) {
        tovel::camp::belongings_menu_t::plugin_t plugin(*system, 34);
        plugin.paged = c.paged;
        // Tells the plugin whether the list has a sort row, so it has to run before row_count is
        // asked. Unpaged lists show 15 rows either way; a paged one shows 11, or 12 with the sort
        // row. The battle's 10 is checked in BattleMenus.
        plugin.on_rebuild(c.sort_row);
        EXPECT_EQ(plugin.row_count(), c.rows) << int(c.paged) << c.sort_row;
    }
}

// The action menu of a belongings row moves up by the row's place among the rows shown, not in the
// whole list: scrolled by ten rows, the 25th entry on the 15th shown row lifts it fully, the 11th
// on the first shown row not at all, and the 15th on the fifth shown row by four fourteenths.
// (The lift of n commands is (n - 1) x 24 pixels at most: Use and Back lift it by 24.)
TEST_F(Itemlike, TheActionMenuOfAScrolledBelongingsListMovesUpByTheShownRow)
{
    // The camp again, with its menus made by the toolkit.
    command.reset();
    system.reset();
    // The fixture's own pointers are dropped first, then the running camp is released, so that the
    // start below makes its menus with the new toolkit setting.
    tovel::camp::release_camp();
    tovel::camp::set_toolkit_menus(true);
    system = start();
    command = make_node<test_menu_t>(*system, nullptr, L"command", true);
    const tovel::info::unitinf_t herb = data_test::plain_item(0x0A000001, 1);
    write_table(L"btUnit", std::vector<tovel::info::unitinf_t>{herb});
    auto& bag = tovel::data::bag().edit();
    bag.limit = -1;
    bag.entries.clear();
    // Thirty entries are twice the fifteen rows shown, so the list can be scrolled by ten with row
    // 24 still in view.
    for (int i = 0; i < 30; ++i) {
        tovel::data::item_t e;
        e.id = herb.id;
        e.info = tovel::tables::btUnit.find(herb.id);
        e.count = 1;
        e.flags = tovel::data::item_identified;
        bag.entries.push_back(e);
    }
    tovel::inputter::state_t state;
    state.accept_input = 1;
    // The whole bag in one list of fifteen shown rows (not page by page), as the game opens it.
    auto plugin = std::make_unique<tovel::camp::belongings_menu_t::plugin_t>(*system, 34);
    plugin->paged = 0;
    auto list = tovel::camp::open_submenu(*command, state, std::move(plugin),
                                          [](itemlike_menu_t& menu, const tovel::camp::itemlike_data_t& data,
                                             tovel::inputter::state_t& input, bool) { return data.confirm(menu, input); });
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->menu);
    ASSERT_GE(list->rows.size(), 30u);
    menu2::CMenu2& grid = list->menu->grid();
    // With cells 20 pixels high, a scroll of 20 x 10 = 200 pixels is exactly ten rows, and the
    // shown row is simply `entry` less `scrolled`.
    grid.SetFixedCellSize(200, 20);
    struct case_t {
        // `entry` counts rows of the list from zero, and `lift` is in whole pixels. The third case
        // shows the rounding: 24 x 4 / 14 is 6.86, and the fraction is dropped to give -6. The
        // first and last cases reach the same shown row with and without scrolling and must agree.
        std::int32_t entry, scrolled, shown_row, lift;
    } cases[] = {{24, 10, 14, -24}, {10, 10, 0, 0}, {14, 10, 4, -6}, {14, 0, 14, -24}};
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.entry);
        grid.SetCursor(menu2::GridT{grid.GetColumnCount() - 1, c.entry}, true);
        // Set after the cursor, so the offset in force for the checks is the one from the table,
        // wherever moving the cursor left the view.
        grid.SetScroll(0, float(20 * c.scrolled));
        ASSERT_EQ(tovel::camp::visible_cursor_row(*list), c.shown_row);
        // Read before the decision, while the list still has its cursor and scroll as set above.
        // It is the height the action menu would have with no lift.
        const auto anchor = tovel::camp::row_anchor(*list, 0);
        state.accept_input = 1;
        list->decide(list->rows[std::size_t(c.entry)], list->rows[std::size_t(c.entry)].value, state, false);
        auto actions = std::dynamic_pointer_cast<tovel::camp::belongings_menu_t>(tovel::camp::focused_menu());
        ASSERT_TRUE(actions) << "no action menu";
        ASSERT_EQ(actions->commands.size(), 2u) << "Use and Back";
        EXPECT_EQ(actions->cursor_row, c.shown_row);
        EXPECT_FLOAT_EQ(actions->layout.y, float(anchor.second + c.lift));
        // Closes the action menu and keeps the list, which the next case decides on again with
        // another cursor and scroll.
        tovel::camp::remove_node(*actions);
    }
}
