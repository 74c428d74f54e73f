// The barn's youkon: the order of the companion lists, the youkon list and its sub-menu, the
// release into the pool, the distribute menu's refusal reasons, events and input filter, its
// commit, and the change report's comparison.
#include "camp/core/buildup_effect.h"
#include "camp/core/camp_io.h"
#include "camp/menus/distribute.h"
#include "camp/menus/notices.h"
#include "camp/menus/valet_change.h"
#include "camp/menus/youkon.h"
#include "camp/viewers/money_viewer.h"
#include "camp/viewers/valet_parts.h"
#include "camp_test_support.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "data/valets.h"

using namespace camp_test;
using tovel::camp::distribute_menu_t;
using tovel::info::unitinf_t;

namespace {

constexpr std::int32_t ruu = 0x10000001, kiki = 0x10000002, gaul = 0x10000003, stray = 0x10000009;

unitinf_t valet_unit(std::int32_t id)
{
    unitinf_t u{};
    u.id = id;
    u.kind = 1;
    u.size = 1;
    return u;
}

class Youkon : public CampTest {
protected:
    std::wstring scratch_name() const override { return L"camp_youkon"; }
    void SetUp() override
    {
        CampTest::SetUp();
        tovel::camp::set_sort_setting_reader([] { return 2; });
        // Table order: Gaul before Ruu before Kiki.
        write_table<unitinf_t>(L"btUnit", {valet_unit(ruu), valet_unit(kiki), valet_unit(gaul)});
        write_config({{189, 999}, {190, 50}, {191, 10}});
        // Notices read "tID"; formats "tID %s" (174: "t174 %d").
        std::map<int, std::vector<std::string>> texts;
        for (int id : {114, 158, 159, 160, 161, 162, 163})
            texts[id] = {"t" + std::to_string(id)};
        for (int id : {153, 154, 155, 156, 172, 173, 175, 176})
            texts[id] = {"t" + std::to_string(id) + " %s"};
        texts[174] = {"t174 %d"};
        write_texts(L"btTextSystem", {{0, texts}});
        tovel::camp::set_notice_observer([this](const tovel::camp::notice_t& box, std::int32_t& answer) {
            notices.push_back(box.text);
            answer = box.kind == 0 ? 1 : (answer_yes ? 1 : 0);
            return true;
        });
        tovel::camp::set_pillar_observer([this](const float*, float size, std::uint32_t colour) {
            pillars.push_back(colour);
            pillar_size = size;
        });
    }
    void TearDown() override
    {
        tovel::camp::set_notice_observer(nullptr);
        tovel::camp::set_pillar_observer(nullptr);
        tovel::camp::set_sort_setting_reader(nullptr);
        CampTest::TearDown();
    }
    void add_valet(std::int32_t id, std::int32_t y1, std::int32_t y2, std::int32_t y3, std::uint8_t flag = 0)
    {
        tovel::data::valet_record_t r;
        r.id = id;
        r.level = 3;
        r.youkon[1] = y1;
        r.youkon[2] = y2;
        r.youkon[3] = y3;
        r.flag = flag;
        tovel::data::valets().edit()[id] = r;
    }
    void open_barn()
    {
        ASSERT_EQ(tovel::camp::start_camp(std::make_shared<tovel::camp::camp_io_t>(),
                                          std::make_shared<tovel::camp::barn_t>(nullptr)),
                  1);
        system = tovel::camp::current_system();
        command = tovel::camp::focused_menu();
        ASSERT_TRUE(command);
    }
    std::shared_ptr<distribute_menu_t> distribute(std::int32_t valet)
    {
        EXPECT_TRUE(tovel::camp::open_distribution(*command, valet));
        return std::dynamic_pointer_cast<distribute_menu_t>(tovel::camp::focused_menu());
    }
    void decide(tovel::camp::menu_node_t& menu, std::size_t row)
    {
        tovel::inputter::state_t state;
        state.accept_input = 1;
        menu.decide(menu.rows.at(row), menu.rows.at(row).value, state, false);
    }
    std::int32_t pool() { return tovel::data::signed_value_at(tovel::data::youkon_pool); }
    std::int32_t money() { return tovel::data::signed_value_at(tovel::data::money); }

    std::shared_ptr<tovel::camp::system_t> system;
    std::shared_ptr<tovel::camp::menu_node_t> command;
    std::vector<std::wstring> notices;
    std::vector<std::uint32_t> pillars;
    float pillar_size = 0.0f;
    bool answer_yes = true;
};

} // namespace

// ---- lists and the release ----

TEST_F(Youkon, ListedValetsFollowTheirUnitRecords)
{
    add_valet(gaul, 0, 0, 0);
    add_valet(stray, 0, 0, 0);
    add_valet(kiki, 0, 0, 0);
    add_valet(ruu, 0, 0, 0, 4);
    // Ruu's flag byte hides it; the stray valet has no record and comes last.
    EXPECT_EQ(tovel::camp::listed_valets(), (std::vector<std::int32_t>{kiki, gaul, stray}));
}

TEST_F(Youkon, ListRowsShowAssignedTotals)
{
    add_valet(ruu, 10, 5, 0);
    add_valet(kiki, 0, 0, 0);
    open_barn();
    tovel::inputter::state_t state;
    state.accept_input = 1;
    auto list = tovel::camp::open_youkon_list(*command, state);
    ASSERT_TRUE(list);
    ASSERT_GE(list->rows.size(), 3u);
    EXPECT_EQ(list->rows[0].value_text, L"15");
    EXPECT_EQ(list->rows[1].value_text, L"0");
    // The barn's viewer keeps the list's race marked while the list lives.
    auto* viewer = dynamic_cast<tovel::camp::dynamic_youkon_viewer_t*>(system->money_viewer.get());
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->marked_race(), -2);
    list->cancel(state, false);
    list.reset();
    EXPECT_EQ(viewer->marked_race(), 0);
}

TEST_F(Youkon, AnEmptyListShowsItsEmptyRow)
{
    open_barn();
    tovel::inputter::state_t state;
    state.accept_input = 1;
    auto list = tovel::camp::open_youkon_list(*command, state);
    ASSERT_TRUE(list);
    // The framework's empty row (value 132) with the valet lists' text 133, then back.
    ASSERT_EQ(list->rows.size(), 2u);
    EXPECT_EQ(list->rows[0].value.as_int(), 132);
    EXPECT_EQ(list->plugin->empty_text_id(), 133);
}

TEST_F(Youkon, ReleasingNothingIsRefused)
{
    add_valet(kiki, 0, 0, 0);
    open_barn();
    auto sub = tovel::camp::make_youkon_sub_menu(*system, *command, kiki);
    ASSERT_TRUE(sub);
    ASSERT_EQ(sub->rows.size(), 3u);
    EXPECT_EQ(sub->rows[0].colour, 0xFFFFFF00u);
    EXPECT_EQ(sub->rows[1].colour, 0xFF808080u);
    sounds.clear();
    decide(*sub, 1);
    EXPECT_EQ(notices, std::vector<std::wstring>{L"t158"});
    EXPECT_EQ(sounds, std::vector<std::wstring>{L"se003"});
}

TEST_F(Youkon, ReleaseFillsThePoolUpToItsLimit)
{
    add_valet(kiki, 10, 15, 5);
    tovel::data::valets().edit()[kiki].youkon[0] = 7;
    tovel::data::set_signed_value(tovel::data::youkon_pool, 980);
    open_barn();
    auto sub = tovel::camp::make_youkon_sub_menu(*system, *command, kiki);
    ASSERT_TRUE(sub);
    decide(*sub, 1);
    EXPECT_EQ(pool(), 999);
    const auto* valet = tovel::data::get_valet(kiki);
    ASSERT_TRUE(valet);
    EXPECT_EQ(valet->youkon[0], 7);
    EXPECT_EQ(valet->youkon[1] + valet->youkon[2] + valet->youkon[3], 0);
    // The question only: value 0 still counts, so the sum did not fall to 0 and nothing is
    // reported. The sub-menu stays, its release row now grey.
    EXPECT_EQ(notices, std::vector<std::wstring>{L"t154 "});
    EXPECT_TRUE(sub->owned());
    EXPECT_EQ(sub->rows[1].colour, 0xFF808080u);
}

TEST_F(Youkon, AnsweringNoKeepsEverything)
{
    add_valet(kiki, 10, 0, 0);
    tovel::data::set_signed_value(tovel::data::youkon_pool, 5);
    answer_yes = false;
    open_barn();
    auto sub = tovel::camp::make_youkon_sub_menu(*system, *command, kiki);
    ASSERT_TRUE(sub);
    decide(*sub, 1);
    EXPECT_EQ(pool(), 5);
    EXPECT_EQ(tovel::data::valet_youkon(kiki, 4), 10);
}

// ---- distribute ----

TEST_F(Youkon, RefusalReasonsOfEveryCell)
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

TEST_F(Youkon, RefusedStepsNameTheirReason)
{
    add_valet(kiki, 0, 0, 0);
    tovel::data::set_signed_value(tovel::data::youkon_pool, 7);
    open_barn();
    auto menu = distribute(kiki);
    ASSERT_TRUE(menu);
    // The cursor starts on the first add button.
    EXPECT_EQ(menu->grid_column, 4);
    EXPECT_EQ(menu->grid_row, 0);
    sounds.clear();
    decide(*menu, 0);
    EXPECT_EQ(menu->pending[1], 5);
    EXPECT_EQ(sounds, std::vector<std::wstring>{L"se004"});
    // A stock of 7 covers one step only.
    sounds.clear();
    decide(*menu, 0);
    EXPECT_EQ(menu->pending[1], 5);
    EXPECT_EQ(sounds, std::vector<std::wstring>{L"se003"});
    EXPECT_EQ(notices, std::vector<std::wstring>{L"t159"});
    // Nothing held or added on the second value: reason 4.
    notices.clear();
    menu->set_grid_cursor(7, 1);
    decide(*menu, 1);
    EXPECT_EQ(notices, std::vector<std::wstring>{L"t162"});
}

TEST_F(Youkon, InputFilterRows)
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
        tovel::inputter::state_t state;
        state.accept_input = 1;
        menu->process_events(state);
        EXPECT_EQ(menu->pending[1], c.pending_after) << c.name;
        tovel::camp::remove_node(*menu);
    }
}

TEST_F(Youkon, AddAllStopsAtTheFirstRefusal)
{
    add_valet(kiki, 0, 0, 0);
    tovel::data::set_signed_value(tovel::data::youkon_pool, 12);
    open_barn();
    auto menu = distribute(kiki);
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

TEST_F(Youkon, CommitChargesTheMoneyShownWhenAsked)
{
    add_valet(kiki, 0, 0, 0);
    tovel::data::set_signed_value(tovel::data::youkon_pool, 30);
    tovel::data::set_signed_value(tovel::data::money, 1000);
    open_barn();
    auto menu = distribute(kiki);
    ASSERT_TRUE(menu);
    menu->pending = {0, 10, 5, 0};
    menu->refresh_values(false);
    EXPECT_EQ(menu->pending_cost(), 150);
    // The money changes while the question is open: the commit charges what it showed.
    tovel::camp::set_notice_observer([this](const tovel::camp::notice_t& box, std::int32_t& answer) {
        notices.push_back(box.text);
        if (box.kind == 1)
            tovel::data::set_signed_value(tovel::data::money, 5000);
        answer = 1;
        return true;
    });
    menu->set_grid_cursor(4, 3);
    decide(*menu, 3);
    EXPECT_EQ(money(), 850);
    EXPECT_EQ(pool(), 15);
    EXPECT_EQ(tovel::data::valet_youkon(kiki, 1), 10);
    EXPECT_EQ(tovel::data::valet_youkon(kiki, 2), 5);
    EXPECT_FALSE(menu->owned());
    // The build-up effect: two pillars of size 0.4 x btConfig 72 (missing: 5) and the layer.
    EXPECT_EQ(pillars, (std::vector<std::uint32_t>{0xC8C83232u, 0xC8C85032u}));
    EXPECT_FLOAT_EQ(pillar_size, 2.0f);
    EXPECT_TRUE(tovel::camp::camp_effects());
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1], L"t155 \n");
}

TEST_F(Youkon, ShortMoneyAtConfirm)
{
    add_valet(kiki, 0, 0, 0);
    tovel::data::set_signed_value(tovel::data::youkon_pool, 30);
    tovel::data::set_signed_value(tovel::data::money, 40);
    open_barn();
    auto menu = distribute(kiki);
    ASSERT_TRUE(menu);
    menu->pending = {0, 5, 0, 0};
    menu->refresh_values(false);
    menu->set_grid_cursor(4, 3);
    sounds.clear();
    decide(*menu, 3);
    EXPECT_EQ(notices, std::vector<std::wstring>{L"t114"});
    EXPECT_EQ(sounds, std::vector<std::wstring>{L"se003"});
    EXPECT_TRUE(menu->owned());
    EXPECT_EQ(tovel::data::valet_youkon(kiki, 1), 0);
}

TEST_F(Youkon, BackLeavesEverythingUnchanged)
{
    add_valet(kiki, 0, 0, 0);
    tovel::data::set_signed_value(tovel::data::youkon_pool, 30);
    open_barn();
    auto menu = distribute(kiki);
    ASSERT_TRUE(menu);
    menu->pending = {0, 10, 0, 0};
    tovel::inputter::state_t state;
    state.accept_input = 1;
    sounds.clear();
    menu->cancel(state, false);
    EXPECT_FALSE(menu->owned());
    EXPECT_EQ(sounds, std::vector<std::wstring>{L"se002"});
    EXPECT_EQ(pool(), 30);
    EXPECT_EQ(tovel::data::valet_youkon(kiki, 4), 0);
}

// ---- the change report ----

TEST_F(Youkon, ChangeReportComparesBeforeAndAfter)
{
    auto info = [](std::int32_t level, std::int32_t map, std::int32_t y1, std::int32_t y2, std::int32_t y3) {
        tovel::camp::valet_info_t v;
        v.level = level;
        v.map_value = map;
        v.youkon[1] = y1;
        v.youkon[2] = y2;
        v.youkon[3] = y3;
        return v;
    };
    auto key = [](std::uint32_t track, std::uint32_t level) {
        return int(0x2C000000u | ((0x10000u | (track << 8) | level) & 0xFFFFFFu));
    };
    write_texts(L"btTextItem", {{1,
                                 {{key(1, 12), {"", "twelve"}},
                                  {key(1, 20), {"", "twenty"}},
                                  {key(1, 21), {"", "past"}},
                                  {key(2, 3), {"", "three"}},
                                  {key(3, 1), {"only a title"}}}}});
    struct case_t {
        const char* name;
        tovel::camp::valet_info_t before, after;
        std::vector<std::int32_t> reasons;
        std::vector<std::wstring> details;
    };
    const case_t cases[] = {
        {"several levels: one line with the last", info(3, 0, 0, 0, 0), info(6, 0, 0, 0, 0), {172}, {L"t174 6"}},
        {"thresholds in order, track by track", info(1, 0, 10, 0, 0), info(1, 0, 20, 5, 1), {155},
         {L"t175 twelve", L"t175 twenty", L"t175 three"}},
        {"all taken away", info(1, 0, 5, 5, 0), info(1, 0, 0, 0, 0), {156}, {}},
        {"a fall to a non-zero sum", info(1, 0, 5, 5, 0), info(1, 0, 5, 0, 0), {}, {}},
        {"the id map first", info(1, 1, 0, 0, 0), info(2, 2, 0, 0, 0), {173, 172}, {L"t174 2"}},
    };
    for (const auto& c : cases) {
        const auto change = tovel::camp::compare_valet(kiki, c.before, c.after);
        EXPECT_EQ(change.reasons, c.reasons) << c.name;
        EXPECT_EQ(change.details, c.details) << c.name;
    }
    // Only details: the text starts with them; reasons and details are parted by an empty line.
    tovel::camp::valet_change_text_t only_details{{}, {L"a", L"b"}};
    EXPECT_EQ(tovel::camp::valet_change_notice(kiki, only_details), L"a\nb\n");
    tovel::camp::valet_change_text_t both{{155}, {L"a"}};
    EXPECT_EQ(tovel::camp::valet_change_notice(kiki, both), L"t155 \n\na\n");
}

TEST_F(Youkon, ReportHandlesLiveUntilTheNoticeCloses)
{
    add_valet(kiki, 5, 0, 0);
    open_barn();
    tovel::camp::set_notice_observer([&](const tovel::camp::notice_t&, std::int32_t&) { return false; });
    // Nothing improved: the handles go and the callback runs at once.
    auto handle = std::make_shared<int>(1);
    std::weak_ptr<int> watch = handle;
    bool closed = false;
    tovel::camp::valet_change_t same{kiki, tovel::camp::get_valet_info(kiki), {handle}};
    handle.reset();
    std::shared_ptr<void> out;
    tovel::camp::show_valet_change_report(std::move(same), out, *system, [&] { closed = true; }, -0.075f);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(out);
}
