// The barn's youkon: the order of the companion lists, the youkon list and its sub-menu, and the
// release of a companion's points into the pool.
#include "camp/core/shared_ops.h"
#include "camp/menus/youkon.h"
#include "camp/viewers/money_viewer.h"
#include "ui/menu2/menu2.h"
#include "ui/widget/menu.h"
#include "youkon_test_support.h"

using namespace camp_test;

namespace {
using Youkon = YoukonTest;
} // namespace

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

// A row that opens its sub-menu gives the list's cursor the open-submenu colour; so do the
// sub-menu's release question and its opening of the distribute menu.
TEST_F(Youkon, OpeningAMenuBesideARowResetsTheCursorColour)
{
    add_valet(kiki, 10, 0, 0);
    tovel::data::set_signed_value(tovel::data::youkon_pool, 30);
    tovel::camp::set_toolkit_menus(true);
    open_barn();
    auto cursor_colours = [](tovel::camp::menu_node_t& node) {
        std::vector<std::uint32_t> out;
        if (!node.menu)
            return out;
        if (auto* look = dynamic_cast<menu2::CStandardCursorAppearance*>(node.menu->grid().cursor_appearance.get()))
            out.assign(std::begin(look->colours), std::end(look->colours));
        return out;
    };
    const std::vector<std::uint32_t> open_colour(3, 0xFF40FF80u);
    tovel::inputter::state_t state;
    state.accept_input = 1;
    auto list = tovel::camp::open_youkon_list(*command, state);
    ASSERT_TRUE(list && list->menu);
    EXPECT_NE(cursor_colours(*list), open_colour);
    decide(*list, 0);
    EXPECT_EQ(cursor_colours(*list), open_colour) << "the youkon row";
    auto sub = tovel::camp::make_youkon_sub_menu(*system, *command, kiki);
    ASSERT_TRUE(sub && sub->menu);
    EXPECT_NE(cursor_colours(*sub), open_colour);
    // The question finds the colour reset (answering no lays the sub-menu out again).
    std::vector<std::uint32_t> at_question;
    tovel::camp::set_notice_observer([&](const tovel::camp::notice_t& box, std::int32_t& answer) {
        if (box.kind == 1)
            at_question = cursor_colours(*sub);
        answer = 0;
        return true;
    });
    decide(*sub, 1);
    EXPECT_EQ(at_question, open_colour) << "the release question";
    auto again = tovel::camp::make_youkon_sub_menu(*system, *command, kiki);
    ASSERT_TRUE(again && again->menu);
    decide(*again, 0);
    EXPECT_EQ(cursor_colours(*again), open_colour) << "the distribute menu";
}

TEST_F(Youkon, TheReleaseRow)
{
    struct case_t {
        const char* name;
        std::int32_t values[4];
        std::int32_t pool;
        bool yes;
        std::int32_t pool_after;
        std::int32_t assigned_after;
        std::vector<std::wstring> notices;
        std::vector<std::wstring> sounds;
    } cases[] = {
        {"nothing assigned is refused", {0, 0, 0, 0}, 40, true, 40, 0, {L"t158"}, {L"se003"}},
        // The question only: value 0 still counts, so the sum did not fall to 0 and nothing is
        // reported; the excess over the pool's limit is lost and value 0 stays.
        {"the pool fills up to its limit", {7, 10, 15, 5}, 980, true, 999, 0, {L"t154 "}, {L"ef098", L"se001"}},
        {"answering no keeps everything", {0, 10, 0, 0}, 5, false, 5, 10, {L"t154 "}, {L"se001"}},
    };
    for (const auto& c : cases) {
        add_valet(kiki, c.values[1], c.values[2], c.values[3]);
        tovel::data::valets().edit()[kiki].youkon[0] = c.values[0];
        tovel::data::set_signed_value(tovel::data::youkon_pool, c.pool);
        answer_yes = c.yes;
        notices.clear();
        open_barn();
        auto sub = tovel::camp::make_youkon_sub_menu(*system, *command, kiki);
        ASSERT_TRUE(sub) << c.name;
        ASSERT_EQ(sub->rows.size(), 3u) << c.name;
        EXPECT_EQ(sub->rows[0].colour, 0xFFFFFF00u) << c.name;
        EXPECT_EQ(sub->rows[1].colour, c.values[1] + c.values[2] + c.values[3] > 0 ? 0xFFFFFFFFu : 0xFF808080u) << c.name;
        sounds.clear();
        decide(*sub, 1);
        EXPECT_EQ(pool(), c.pool_after) << c.name;
        EXPECT_EQ(tovel::data::valet_youkon(kiki, 4), c.assigned_after) << c.name;
        EXPECT_EQ(tovel::data::get_valet(kiki)->youkon[0], c.values[0]) << c.name;
        EXPECT_EQ(notices, c.notices) << c.name;
        EXPECT_EQ(sounds, c.sounds) << c.name;
        // The sub-menu stays, its release row grey once nothing is assigned.
        EXPECT_TRUE(sub->owned()) << c.name;
        EXPECT_EQ(sub->rows[1].colour, c.assigned_after > 0 ? 0xFFFFFFFFu : 0xFF808080u) << c.name;
        tovel::camp::release_camp();
    }
}

TEST_F(Youkon, TheBarnViewerCountsMoneyAndShowsThePoolBelow)
{
    tovel::data::set_signed_value(tovel::data::money, 500);
    tovel::data::set_signed_value(tovel::data::youkon_pool, 30);
    open_barn();
    auto* viewer = dynamic_cast<tovel::camp::dynamic_youkon_viewer_t*>(system->money_viewer.get());
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->amount(), 500) << "what the barn's development costs is money";
    auto texts = [&] {
        std::vector<std::wstring> out;
        for (const auto& line : viewer->lines())
            out.push_back(line.text);
        return out;
    };
    EXPECT_EQ(texts(), (std::vector<std::wstring>{L"Money 500", L"Youkon 30"}));
    // A cost previews on the money, a change of the pool on the pool.
    auto cost = viewer->preview(-200);
    auto gain = viewer->pool_preview(5);
    EXPECT_EQ(texts(), (std::vector<std::wstring>{L"Money 500 (-200)", L"Youkon 30 (+5)"}));
    EXPECT_EQ(viewer->lines()[0].colour, 0xFFFF796Au);
    EXPECT_EQ(viewer->lines()[1].colour, 0xFF6AB5FFu);
    cost.reset();
    gain.reset();
    // Paying stores the new money and leaves the pool alone.
    viewer->set_amount(300);
    EXPECT_EQ(money(), 300);
    EXPECT_EQ(pool(), 30);
}
