// The story scene as a player meets it, in the real program over the demo data, started with the
// test start option. Run by tests/e2e/battle.sh ("scene") from a fresh Wine prefix.
//   1. "trial" to the crossroads, the right road: the river's page, the sixth record;
//   2. the backlog: a wheel notch away from the player opens it; Up, Page Up, the wheel and a
//      drag of the scroll bar's thumb move it; Enter on a voiced row plays its voice again;
//      Shift+PrintScreen lists its rows; Down on the newest row closes it; F5 opens it and a
//      second F5 closes it; the page stays;
//   3. the button bar: a click on LOG opens the backlog, a click on QSAVE writes the quick slot,
//      Enter on the hovered AUTO turns the auto mode on (a click turns it off); the page stays;
//   4. the dusk: fireflies, the curtain and a refreshing capture; the window menu's Return to
//      title (its Load, Save and Quick Save greyed while the question waits), Yes: the title,
//      with no effect, curtain or capture refresh left;
//   5. New Game again over the read pages: SKIP reads on by itself, then a click on the stage:
//      the skip is over at once (flag 14 is 0) and the next voiced page is heard.
// Keys and the mouse go through the system's input queue (SendInput); every check reads the
// game's answer to the question "marovel_4 scene state" (the line it logs) or the scenario's own
// log lines; the goldens (tools/golden.sh) hold the backlog open, the page after the bar's clicks
// and the page where the skip ended.
#include "app/main_window.h"
#include "app/scene_state.h"
#include "menus/save/save_slots.h"
#include "tests/app/window/game_screen.h"
#include "tests/app/window/golden_screen.h"
#include "tests/e2e/battle_play.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using marovel::e2e::BattleRun;
using marovel::test::ask_game;
using marovel::test::game_log;
using marovel::test::log_count;
using marovel::test::left_button;
using marovel::test::log_has;
using marovel::test::move_pointer;
using marovel::test::press_until;
using marovel::test::send_key;
using marovel::test::tail_of_log;
using marovel::test::wait_for;
using marovel::test::wait_frames;
using marovel::test::wheel_notch;

// What the game's answer line says.
struct scene_state_t {
    bool read = false;
    int backlog = 0, top = 0, cursor = 0, flag14 = 0, flag23 = 0, pages = 0;
    unsigned voices = 0, effects = 0;
    double curtain = 0, capture = 0;
    int pointer_x = 0, pointer_y = 0, shape = 0;
    int automatic = 0;
};

// Asks the question and reads the line it logged (the newest one).
scene_state_t scene_state()
{
    scene_state_t s;
    unsigned long answer = 0;
    if (!ask_game(kSceneStateMessage, answer) || answer != 1)
        return s;
    const std::wstring log = game_log();
    const size_t at = log.rfind(L"Scene state: ");
    if (at == std::wstring::npos)
        return s;
    s.read = swscanf(log.c_str() + at,
                     L"Scene state: backlog %d top %d cursor %d; flag14 %d flag23 %d; pages %d; voices %u; "
                     L"effects %u; curtain %lf",
                     &s.backlog, &s.top, &s.cursor, &s.flag14, &s.flag23, &s.pages, &s.voices, &s.effects,
                     &s.curtain) == 9;
    const size_t capture = log.find(L"capture ", at);
    s.read = s.read && capture != std::wstring::npos &&
             swscanf(log.c_str() + capture, L"capture %lf; pointer %d %d shape %d", &s.capture, &s.pointer_x,
                     &s.pointer_y, &s.shape) == 4;
    const size_t automatic = log.find(L"; auto ", at);
    s.read = s.read && automatic != std::wstring::npos &&
             swscanf(log.c_str() + automatic, L"; auto %d", &s.automatic) == 1;
    return s;
}

std::string describe(const scene_state_t& s)
{
    char text[260];
    std::snprintf(text, sizeof text, "backlog %d top %d cursor %d flag14 %d flag23 %d pages %d voices %u effects %u "
                  "curtain %.2f capture %.2f pointer %d %d shape %d auto %d", s.backlog, s.top, s.cursor, s.flag14,
                  s.flag23, s.pages, s.voices, s.effects, s.curtain, s.capture, s.pointer_x, s.pointer_y, s.shape,
                  s.automatic);
    return text;
}

// A bar button (1 skip ... 8 quick load) or the backlog's thumb (9): its centre in client pixels.
bool target_point(int target, POINT& at)
{
    unsigned long answer = 0;
    if (!ask_game(kSceneStateMessage, answer, WPARAM(target)) || answer == 0)
        return false;
    at = POINT{LONG(answer & 0xFFFF), LONG(answer >> 16)};
    return true;
}

// A click once the game reads the pointer there (a glide of its own may still move it).
void click_at(POINT client)
{
    wait_for([&] {
        move_pointer(client);
        const scene_state_t now = scene_state();
        return now.pointer_x == client.x && now.pointer_y == client.y;
    }, 10);
    left_button(false);
    left_button(true);
}

// The middle of the stage, above the message window and away from the bar.
POINT stage_point()
{
    RECT client{};
    GetClientRect(marovel::test::game_window(), &client);
    return POINT{client.right / 2, client.bottom / 4};
}

// Read on with the keys, the game shows the default pointer and the bar does not answer the
// mouse; an arrow key brings the pointer to the nearest button (the pointer glides there) and the
// bar takes the mouse again.
void bring_pointer_to_bar()
{
    move_pointer(stage_point());
    send_key(VK_RIGHT);
    // The glide is over once the pointer stands still.
    scene_state_t before = scene_state();
    wait_for([&] {
        wait_frames(10, 30);
        const scene_state_t now = scene_state();
        const bool still = now.pointer_x == before.pointer_x && now.pointer_y == before.pointer_y;
        before = now;
        return still;
    }, 30);
}

// Return pressed until the log holds the line more often than `before` times (a page seen again).
bool return_until_more(const wchar_t* line, size_t before)
{
    return wait_for([&] {
        if (log_count(line) > before)
            return true;
        send_key(VK_RETURN);
        return wait_for([&] { return log_count(line) > before; }, 1);
    }, 60);
}

// Whether the window menu's File item at the position is greyed (1) or not (0) as the player
// would find it on opening the menu (the game's answer fills the menu's states first); -1 when
// the game does not say.
int file_item_greyed(int position)
{
    unsigned long answer = 0;
    if (!ask_game(kSceneStateMessage, answer) || answer != 1)
        return -1;
    const std::wstring log = game_log();
    const size_t at = log.rfind(L"; file greyed ");
    if (at == std::wstring::npos)
        return -1;
    const size_t first = at + std::wcslen(L"; file greyed ");
    if (first + size_t(position) >= log.size())
        return -1;
    const wchar_t c = log[first + size_t(position)];
    return c == L'1' ? 1 : c == L'0' ? 0 : -1;
}

// Waits until the state answers as `ok` says; the last answer stays in `s`.
template <class Ok>
bool state_until(scene_state_t& s, Ok ok, int seconds = 20)
{
    return wait_for([&] {
        s = scene_state();
        return s.read && ok(s);
    }, seconds);
}

TEST(ScenePlay, TheBacklogTheBarAndTheReturnToTitleAnswerThePlayer)
{
    // The golden pictures are written and read through COM.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    SystemParametersInfoW(SPI_SETKEYBOARDDELAY, 3, nullptr, 0);
    BattleRun run;
    marovel::test::remove_save_slots();
    const char* failed = "";
    ASSERT_TRUE(run.launch(&failed, L"scene_play", L"--test-start")) << failed;
    ASSERT_TRUE(marovel::test::choose_new_game()) << "New Game";

    // 1. The crossroads, the right road, its page.
    ASSERT_TRUE(press_until(VK_RETURN, L"trial: page 4 crossroads", 60)) << tail_of_log();
    const unsigned long before_choice = marovel::test::menu_fronts();
    ASSERT_TRUE(marovel::test::press_once_until(VK_RETURN, L"trial: choice"));
    ASSERT_TRUE(marovel::test::wait_menu_after(before_choice)) << "the choice takes no keys";
    // One row down, read in one frame: a Down held over two frames of a loaded machine outlasted
    // the key's repeat delay and lit the row below, the ruins.
    marovel::test::tap_key(VK_DOWN);
    ASSERT_TRUE(press_until(VK_RETURN, L"trial: chose 1")) << tail_of_log();
    ASSERT_TRUE(wait_for([] { return log_has(L"trial: page 5 crossroads"); })) << tail_of_log();
    move_pointer(stage_point());
    scene_state_t s;
    ASSERT_TRUE(state_until(s, [](const scene_state_t& x) { return x.pages > 0; })) << "no answer to the question";
    const int page = s.pages;

    // 2. The backlog: one notch away opens it once the page waits for the player.
    const bool opened = wait_for([&] {
        wheel_notch(true);
        s = scene_state();
        return s.read && s.backlog == 1;
    }, 30);
    ASSERT_TRUE(opened) << "a wheel notch did not open the backlog: " << describe(s) << "\n" << tail_of_log();
    EXPECT_EQ(s.pages, page);
    // The backlog open on its newest rows.
    marovel::test::expect_golden_screen(run, "scene_", "backlog_open");
    const int newest_top = s.top;
    int cursor = s.cursor;
    // Up moves the cursor (or the rows) toward the older records.
    send_key(VK_UP);
    ASSERT_TRUE(state_until(s, [&](const scene_state_t& x) { return x.cursor != cursor || x.top != newest_top; }))
        << "Up did not move the backlog: " << describe(s);
    // Page Up turns a page of rows.
    int top = s.top;
    send_key(VK_PRIOR);
    EXPECT_TRUE(state_until(s, [&](const scene_state_t& x) { return x.top != top; }, 10))
        << "Page Up did not move the backlog: " << describe(s);
    // The wheel toward the player scrolls back toward the newer rows.
    top = s.top;
    cursor = s.cursor;
    wheel_notch(false);
    EXPECT_TRUE(state_until(s, [&](const scene_state_t& x) { return x.top != top || x.cursor != cursor; }, 10))
        << "the wheel did not move the backlog: " << describe(s);
    // The thumb of the scroll bar dragged to the top shows the oldest rows.
    POINT thumb{};
    if (target_point(9, thumb)) {
        top = s.top;
        move_pointer(thumb);
        left_button(false);
        move_pointer(POINT{thumb.x, thumb.y - 400});
        left_button(true);
        EXPECT_TRUE(state_until(s, [&](const scene_state_t& x) { return x.top != top; }, 10))
            << "dragging the thumb did not move the backlog: " << describe(s);
    } else {
        ADD_FAILURE() << "the backlog shows no scroll bar";
    }
    move_pointer(stage_point());
    // Enter on a voiced row plays its voice again: the rows are tried from the oldest shown down.
    const unsigned voices_before = scene_state().voices;
    bool replayed = false;
    for (int row = 0; row < 8 && !replayed; ++row) {
        send_key(VK_RETURN);
        replayed = state_until(s, [&](const scene_state_t& x) { return x.voices > voices_before; }, 2);
        if (!replayed)
            send_key(VK_DOWN);
        if (!replayed && scene_state().backlog == 0)
            break;
    }
    EXPECT_TRUE(replayed) << "Enter on no row played a voice: " << describe(s);
    EXPECT_EQ(scene_state().pages, page) << "the page counter moved under the backlog";
    // Shift+PrintScreen lists the shown rows.
    if (scene_state().backlog == 1) {
        marovel::e2e::press_chord({VK_SHIFT, VK_SNAPSHOT});
        EXPECT_TRUE(wait_for([] { return log_has(L"<back "); }, 20)) << "no backlog rows in the dump";
    }
    // Down on the newest row closes it; the page is still the river's.
    const bool closed = wait_for([&] {
        send_key(VK_DOWN);
        s = scene_state();
        return s.read && s.backlog == 0;
    }, 30);
    EXPECT_TRUE(closed) << "Down did not close the backlog: " << describe(s);
    EXPECT_EQ(s.pages, page);
    EXPECT_FALSE(log_has(L"trial: page 6")) << "the page ended under the backlog";
    // F5, the window menu's re-reading command, opens the backlog and a second F5 closes it.
    wait_frames(15, 30);
    send_key(VK_F5);
    EXPECT_TRUE(state_until(s, [](const scene_state_t& x) { return x.backlog == 1; }, 10))
        << "F5 did not open the backlog: " << describe(s);
    wait_frames(15, 30);
    send_key(VK_F5);
    EXPECT_TRUE(state_until(s, [](const scene_state_t& x) { return x.backlog == 0; }, 10))
        << "a second F5 did not close the backlog: " << describe(s);
    EXPECT_EQ(s.pages, page);
    EXPECT_FALSE(log_has(L"trial: page 6")) << "the page ended under the backlog";

    // 3. The bar. LOG: the backlog, the page stays.
    POINT log_button{};
    const bool bar_shown = wait_for([&] {
        bring_pointer_to_bar();
        return target_point(3, log_button);
    }, 20);
    ASSERT_TRUE(bar_shown) << "the bar's buttons are not laid out";
    click_at(log_button);
    EXPECT_TRUE(state_until(s, [](const scene_state_t& x) { return x.backlog == 1; }, 10))
        << "LOG did not open the backlog: " << describe(s);
    EXPECT_EQ(s.pages, page);
    move_pointer(stage_point());
    wait_for([&] {
        send_key(VK_DOWN);
        s = scene_state();
        return s.read && s.backlog == 0;
    }, 30);
    ASSERT_EQ(s.backlog, 0) << "the backlog did not close again";
    // QSAVE: the quick slot, the page stays.
    const std::wstring quick = SaveSlotFilePath(0, L".dat");
    POINT qsave{};
    bring_pointer_to_bar();
    ASSERT_TRUE(wait_for([&] { return target_point(6, qsave); }, 10)) << "no QSAVE button";
    click_at(qsave);
    EXPECT_TRUE(wait_for([&] { return fs::exists(fs::path(quick)); }, 30)) << "QSAVE wrote no quick slot";
    move_pointer(stage_point());
    EXPECT_TRUE(state_until(s, [&](const scene_state_t& x) { return x.pages == page; }, 5))
        << "the page counter moved after QSAVE: " << describe(s);
    EXPECT_FALSE(log_has(L"trial: page 6")) << "a bar button ended the page:\n" << tail_of_log();
    // The river's page as it was, the bar at rest.
    move_pointer(stage_point());
    marovel::test::expect_golden_screen(run, "scene_", "bar_after_clicks");
    // AUTO under the pointer, Enter: the auto mode, not the end of the page; a click on AUTO
    // ends the mode again.
    POINT automatic{};
    bring_pointer_to_bar();
    ASSERT_TRUE(wait_for([&] { return target_point(2, automatic); }, 10)) << "no AUTO button";
    move_pointer(automatic);
    send_key(VK_RETURN);
    s = scene_state();
    EXPECT_EQ(s.automatic, 1) << "Enter on AUTO did not turn the auto mode on: " << describe(s);
    EXPECT_EQ(s.pages, page) << "Enter on AUTO ended the page";
    EXPECT_FALSE(log_has(L"trial: page 6")) << "Enter on AUTO ended the page:\n" << tail_of_log();
    ASSERT_TRUE(wait_for([&] { return target_point(2, automatic); }, 10)) << "no AUTO button in the auto mode";
    click_at(automatic);
    EXPECT_TRUE(state_until(s, [](const scene_state_t& x) { return x.automatic == 0; }, 10))
        << "a click on AUTO did not end the auto mode: " << describe(s);
    move_pointer(stage_point());

    // 4. On to the dusk's second page: fireflies, the curtain, the capture refresh.
    ASSERT_TRUE(press_until(VK_RETURN, L"trial: page 7 crossroads", 60)) << tail_of_log();
    EXPECT_TRUE(state_until(s, [](const scene_state_t& x) { return x.effects > 0 && x.curtain > 0 && x.capture > 0; }))
        << "the dusk has no fireflies, curtain or capture refresh: " << describe(s);
    // Return to title, Yes. While the question waits, the window menu's File items are greyed
    // (Load 0, Save 1, Quick Load 3 with the quick slot written above, Quick Save 4, Return to
    // Title 6: no second question), Exit (8) is not; on the page before it, Save, Quick Load,
    // Quick Save and Return to Title were not.
    const size_t titles = log_count(L"trial: title restart");
    EXPECT_EQ(file_item_greyed(1), 0) << "Save is greyed on a page";
    EXPECT_EQ(file_item_greyed(4), 0) << "Quick Save is greyed on a page";
    EXPECT_EQ(file_item_greyed(3), 0) << "Quick Load is greyed on a page with a quick slot";
    EXPECT_EQ(file_item_greyed(6), 0) << "Return to Title is greyed on a page";
    const unsigned long before_box = marovel::test::menu_fronts();
    PostMessageW(run.window, WM_COMMAND, 41002, 0);
    ASSERT_TRUE(marovel::test::wait_menu_after(before_box)) << "no question before the title";
    for (int position : {0, 1, 3, 4, 6})
        EXPECT_EQ(file_item_greyed(position), 1) << "File item " << position << " under the question";
    EXPECT_EQ(file_item_greyed(8), 0) << "Exit is greyed under the question";
    send_key('Y');
    ASSERT_TRUE(wait_for([&] { return log_count(L"trial: title restart") > titles; }, 60))
        << "no title after Yes; the log ends:\n" << tail_of_log();
    EXPECT_TRUE(state_until(s, [](const scene_state_t& x) { return x.effects == 0 && x.curtain == 0 && x.capture == 0; }))
        << "the title keeps the dusk's effects or timers: " << describe(s);

    // 5. New Game again: the pages are read now, so SKIP runs over them; a click on the stage
    // ends the skip, flag 14 is 0 at once and the next voiced page is heard.
    const size_t first_pages = log_count(L"trial: page 1 ");
    const bool again = wait_for([&] {
        for (int i = 0; i < 4; ++i)
            send_key(VK_UP);
        send_key(VK_RETURN);
        return wait_for([&] { return log_count(L"trial: page 1 ") > first_pages; }, 5);
    }, 60);
    ASSERT_TRUE(again) << "New Game did not start the story again; the log ends:\n" << tail_of_log();
    // The skip may run up to the choice before the click lands.
    const size_t choices = log_count(L"trial: choice");
    const size_t rivers = log_count(L"trial: page 5 crossroads");
    const unsigned long before_second_choice = marovel::test::menu_fronts();
    POINT skip{};
    const bool skip_shown = wait_for([&] {
        move_pointer(stage_point());
        return target_point(1, skip);
    }, 20);
    ASSERT_TRUE(skip_shown) << "the bar's SKIP is not laid out";
    const size_t pages_before_skip = log_count(L"trial: page ");
    click_at(skip);
    // The skip reads on over the read pages by itself before the stage is clicked.
    EXPECT_TRUE(wait_for([&] { return log_count(L"trial: page ") > pages_before_skip; }, 10))
        << "SKIP did not read on: " << describe(scene_state());
    click_at(stage_point());
    EXPECT_TRUE(state_until(s, [](const scene_state_t& x) { return x.flag14 == 0 && x.flag23 == 0; }, 5))
        << "the skip goes on after the click: " << describe(s);
    const unsigned voices_after_skip = s.voices;
    const bool at_choice = return_until_more(L"trial: choice", choices);
    ASSERT_TRUE(at_choice) << "no choice after the skip; the log ends:\n" << tail_of_log();
    ASSERT_TRUE(marovel::test::wait_menu_after(before_second_choice)) << "the choice takes no keys";
    send_key(VK_DOWN);
    const bool river = return_until_more(L"trial: page 5 crossroads", rivers);
    ASSERT_TRUE(river) << "no river page after the skip; the log ends:\n" << tail_of_log();
    EXPECT_TRUE(state_until(s, [&](const scene_state_t& x) { return x.voices > voices_after_skip; }, 10))
        << "no voice after the skip ended: " << describe(s);
    // The river's page read on after the skip: SKIP at rest, the mode display "STANDARD".
    move_pointer(stage_point());
    marovel::test::expect_golden_screen(run, "scene_", "skip_ended");
    EXPECT_EQ(game_log().find(L"SCRIPT"), std::wstring::npos) << "script errors in the log";
}

} // namespace
