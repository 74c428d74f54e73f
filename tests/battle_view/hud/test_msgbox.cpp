// The notice and query boxes and the log history window: their rows, answers, sounds and
// completion calls.
#include "hud_test_support.h"

#include "battle_view/hud/alerts.h"
#include "battle_view/hud/click_wait.h"
#include "battle_view/hud/cockpit.h"
#include "battle_view/hud/msgbox.h"
#include "foundation/any/any.h"
#include "ui/widget/menu.h"

namespace {

using namespace hud_test;

class MsgboxTest : public HudTest {
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        // The recorder captures this fixture and replaces the process-wide sound player, so
        // TearDown has to clear it. Otherwise a later sound would write into a destroyed vector.
        hud_sound_player() = [this](const wchar_t* name, std::vector<DSSound*>*) { played.push_back(name); };
    }
    void TearDown() override
    {
        hud_sound_player() = nullptr;
        // The default glow colour is global and opening a notice changes it, so it is put back to
        // 0 for the tests that follow.
        tovel::widget::menu::set_default_glow_colour(0);
        HudTest::TearDown();
    }
    // Calls a decide or cancel hook directly, with no item and an optional value, in place of real
    // menu input. The hook must set handled to true, which is checked here for each caller.
    template <class Hook> void fire(Hook& hook, any::CAny* value = nullptr)
    {
        tovel::core::frame_record_t state;
        menu2::CMenu2Item* item = nullptr;
        bool handled = false;
        hook(state, item, value, handled);
        EXPECT_TRUE(handled);
    }
    std::vector<std::wstring> played;
};

TEST(NoticeRows, LinesSplitAtLineFeedsAndPlusMakesAnItem)
{
    // The carriage return goes with the line feed, so no row ends in a stray character. A leading
    // plus is removed from the text and sets the row's item flag.
    const auto rows = split_notice(L"first\r\n+second\r\nthird");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].text, L"first");
    EXPECT_FALSE(rows[0].item);
    EXPECT_EQ(rows[1].text, L"second");
    EXPECT_TRUE(rows[1].item);
    EXPECT_EQ(rows[2].text, L"third");
    EXPECT_TRUE(split_notice(L"").empty());
}

TEST_F(MsgboxTest, AnEmptyNoticeIsInert)
{
    bool closed = false;
    auto box = make_notice_msgbox(core(), 0.0f, L"", [&] { closed = true; });
    // Without text no menu is built and the core does not take the box, so the local pointer alone
    // decides its life. Destroying it must not count as an answer, hence no completion call and no
    // sound.
    EXPECT_FALSE(box->menu);
    EXPECT_FALSE(box->owned());
    box.reset();
    EXPECT_FALSE(closed);
    EXPECT_TRUE(played.empty());
}

TEST_F(MsgboxTest, ANoticeConfirmedPlaysSe001AndClosesOnce)
{
    int closed = 0;
    auto box = make_notice_msgbox(core(), 0.0f, L"one\r\ntwo", [&] { ++closed; });
    ASSERT_TRUE(box->menu);
    EXPECT_TRUE(box->owned());
    EXPECT_EQ(box->menu->order, 0x7FFFFF83);
    EXPECT_EQ(tovel::widget::menu::default_glow_colour(), 0xFF000000u);
    // A text to read: no cursor, no cancel by a press beside it, and the pointer flag on.
    EXPECT_FALSE(box->menu->grid().cancel_without_cell);
    EXPECT_EQ(box->menu->grid().pointer_flag, 1);
    EXPECT_EQ(box->menu->grid().cursor_appearance, nullptr);
    // Deciding releases the box from the core, while the local pointer keeps it alive so that
    // owned() can still be asked.
    fire(box->menu->decide_hook);
    EXPECT_FALSE(box->owned());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(played, (std::vector<std::wstring>{L"se001"}));
}

TEST_F(MsgboxTest, ANoticeOffsetHalfMovesItRightBy320)
{
    auto centred = make_notice_msgbox(core(), 0.0f, L"x", nullptr);
    auto moved = make_notice_msgbox(core(), 0.5f, L"x", nullptr);
    // Comparing two boxes keeps the check independent of where a centred box stands.
    EXPECT_EQ(moved->menu->position().x - centred->menu->position().x, 320.0f);
}

TEST_F(MsgboxTest, QueryAnswersByTheChosenValue)
{
    struct case_t {
        const char* name;
        bool cancel;
        // The yes case carries 1 and the no case an empty value. The cancel case also carries 1,
        // to prove that cancelling answers false whatever value comes with it.
        any::CAny value;
        bool answer;
        const wchar_t* sound;
    } cases[] = {
        {"yes", false, any::CAny(std::int32_t(1)), true, L"se001"},
        {"no", false, any::CAny(), false, L"se002"},
        {"cancel", true, any::CAny(std::int32_t(1)), false, L"se002"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        played.clear();
        int calls = 0;
        // Starts as the opposite of the expected answer, so a completion call that never comes
        // fails the comparison too.
        bool answer = !c.answer;
        auto box = make_query_msgbox_default(core(), L"sure?", [&](bool a) {
            answer = a;
            ++calls;
        }, true);
        ASSERT_TRUE(box->menu);
        // The last argument of the maker picks the starting row: true starts on row 0, false on
        // row 1, as the box after the loop shows.
        EXPECT_EQ(box->menu->tracked_row, 0);
        if (c.cancel)
            fire(box->menu->cancel_hook, &c.value);
        else
            fire(box->menu->decide_hook, &c.value);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(played, (std::vector<std::wstring>{c.sound}));
    }
    auto no_first = make_query_msgbox_default(core(), L"q", nullptr, false);
    EXPECT_EQ(no_first->menu->tracked_row, 1);
}

TEST_F(MsgboxTest, YAndNKeysQueueTheMenusDecideAndCancel)
{
    struct case_t {
        const char* name;
        bool yes, no;
        std::int32_t queued; // 0 nothing, else the input id
        std::int32_t row;
    } cases[] = {
        {"nothing", false, false, 0, 0},
        {"Y", true, false, menu2::INPUT_DECIDE, 0},
        {"N", false, true, menu2::INPUT_CANCEL, INT_MIN},
        {"Y before N", true, true, menu2::INPUT_DECIDE, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        click_presses_t presses;
        presses.yes_key = c.yes;
        presses.no_key = c.no;
        // The presses are captured by value, so the reader does not depend on the loop's local. It
        // is global and is cleared after the last case.
        click_press_reader() = [presses] { return presses; };
        auto box = make_query_msgbox_default(core(), L"sure?", nullptr, false);
        ASSERT_TRUE(box->menu);
        auto& grid = box->menu->grid();
        ASSERT_TRUE(grid.AdvanceHook);
        // The grid's hook is called by hand instead of stepping the core, so the command is still
        // in the queue when it is inspected.
        grid.AdvanceHook(grid, 1.0 / 60.0);
        const auto& queue = box->menu->command_queue();
        if (c.queued == 0) {
            EXPECT_TRUE(queue.empty());
        } else {
            ASSERT_EQ(queue.size(), 1u);
            EXPECT_EQ(std::int32_t(queue.front().id), c.queued);
            EXPECT_EQ(queue.front().row, c.row);
        }
        // Ends this case's box before the next one is made, as letting go of the local pointer
        // need not end a box that the core owns.
        box->suicide();
    }
    click_press_reader() = nullptr;
}

TEST_F(MsgboxTest, TheHistoryWindowNeedsLinesAndClosesOnCancel)
{
    auto& cockpit = *view_->cockpit;
    // With an empty log the call returns an expired pointer instead of an empty window.
    EXPECT_TRUE(cockpit.open_log_history(0, nullptr).expired()) << "nothing logged";
    cockpit.push_log(7, L"b", {});
    cockpit.push_log(3, L"a", {});
    bool closed = false;
    auto window = cockpit.open_log_history(0, [&] { closed = true; }).lock();
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->menu);
    EXPECT_EQ(window->menu->tracked_row, -1) << "the newest line in view";
    EXPECT_EQ(window->menu->row_height_percent, 140);
    // Closing the history plays the same sound as a refused query, and the completion call has run
    // by the time the hook returns.
    fire(window->menu->cancel_hook);
    EXPECT_TRUE(closed);
    EXPECT_EQ(played, (std::vector<std::wstring>{L"se002"}));
}

} // namespace
