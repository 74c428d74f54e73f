// The camp in the running game on the demo data: "trial" takes the left road to the hill camp,
// whose save point is followed by the camp (kind 1); its Save command ends the camp ("Result" 1),
// the scenario opens the save menu and slot 2 is written; loading slot 2 brings the player back to
// the camp. Keys only, as a player without a mouse.
#include "menus/save/save_slots.h"
#include "tests/app/window/game_process.h"
#include "tests/app/window/game_screen.h"
#include "tests/app/window/game_start.h"
#include "tests/app/window/savetool_print.h"
#include "tests/menus/toplevel/window/trial_start.h"
#include "tests/support/golden_picture.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using marovel::test::game_log;
using marovel::test::tail_of_log;
using marovel::test::log_has;
using marovel::test::menu_fronts;
using marovel::test::press_until;
using marovel::test::send_key;
using marovel::test::wait_for;
using marovel::test::wait_frames;
using marovel::test::wait_menu_after;

// Return, one press at a time with a long look at the log after each, until the text shows: no
// press may reach the screen that follows (a page shown in full takes one press).
bool return_until(const wchar_t* text, int presses = 12)
{
    for (int i = 0; i < presses; ++i) {
        if (log_has(text))
            return true;
        send_key(VK_RETURN);
        wait_for([&] { return log_has(text); }, 6);
    }
    return log_has(text);
}

// The camp's status panel (its level, HP and stats lines at the right of the 1280 x 720 picture)
// against its golden, once the panel has settled.
void expect_status_panel(trial_test::running_trial& run)
{
    constexpr int left = 830, top = 120, right = 1256, bottom = 280;
    // The golden pictures are written and read through COM.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    wait_frames(60);
    int width = 0, height = 0;
    const std::vector<uint32_t> shot = marovel::test::screenshot_pixels(run.window, run.shots, width, height);
    ASSERT_EQ(width, 1280) << "a picture of " << width << " x " << height;
    ASSERT_EQ(height, 720);
    std::vector<uint32_t> panel;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            panel.push_back(shot[size_t(y) * size_t(width) + size_t(x)]);
    marovel::test::expect_golden_picture(L"tests/camp/golden/pictures/hill_camp_status", panel, right - left,
                                         bottom - top);
}

TEST(CampGameWindow, HillCampSavesIntoSlotTwo)
{
    trial_test::running_trial run;
    trial_test::prepare(run);
    marovel::test::remove_save_slots();
    const std::wstring data = SaveSlotFilePath(2, L".dat");

    ASSERT_TRUE(trial_test::reach_first_page(run, L"camp_game_window"));
    // The choice's first row is the left road. The page before it takes one Return at a time (a
    // second press on a loaded machine would reach the choice before it takes keys), and the
    // choice is answered once its menu has the keys.
    const unsigned long before_choice = menu_fronts();
    ASSERT_TRUE(marovel::test::press_once_until(VK_RETURN, L"trial: choice"));
    EXPECT_TRUE(wait_menu_after(before_choice)) << "the choice takes no keys; the log ends:\n" << tail_of_log();
    ASSERT_TRUE(return_until(L"trial: chose 0")) << "the left road was not taken; the log ends:\n" << tail_of_log();
    // The left road's page, then the press that leads on to the camp.
    ASSERT_TRUE(wait_for([] { return log_has(L"trial: page 5 crossroads"); }, 30));
    const unsigned long before_camp = menu_fronts();
    ASSERT_TRUE(return_until(L"trial: camp")) << "the hill camp did not open";
    ASSERT_TRUE(wait_menu_after(before_camp)) << "the camp's commands take no keys; the log ends:\n" << tail_of_log();

    // Before any battle the status panel shows the player (unit 10) at level 1 with full HP and
    // his own stats: the new game put him in the party and made him its active player.
    expect_status_panel(run);

    // The camp's commands: Belongings, Configuration, Save, Load, Back. The moves are taps: a
    // cursor key held over a slow frame repeats and lights the row after the one asked for.
    marovel::test::tap_key(VK_DOWN);
    marovel::test::tap_key(VK_DOWN);
    const unsigned long before_save_menu = menu_fronts();
    send_key(VK_RETURN);
    ASSERT_TRUE(wait_for([] { return log_has(L"trial: camp result 1"); }, 30))
        << "Save did not end the camp; the log ends:\n" << tail_of_log();
    ASSERT_TRUE(wait_menu_after(before_save_menu)) << "no save menu after the camp; the log ends:\n" << tail_of_log();
    // The save menu: slot 2 is the third card of the left column.
    marovel::test::tap_key(VK_DOWN);
    marovel::test::tap_key(VK_DOWN);
    const unsigned long before_notice = menu_fronts();
    send_key(VK_RETURN);
    EXPECT_TRUE(wait_for([&] { return fs::exists(fs::path(data)); }, 30))
        << "slot 2 was not written; the log ends:\n" << tail_of_log();
    EXPECT_TRUE(wait_menu_after(before_notice)) << "no notice after the save";
    send_key(VK_RETURN); // the notice
    EXPECT_TRUE(wait_frames(10)) << "the game stopped presenting frames";
    EXPECT_EQ(WaitForSingleObject(run.game.pi.hProcess, 0), WAIT_TIMEOUT) << "the game ended";
    const std::wstring log = game_log();
    EXPECT_EQ(log.find(L"SCRIPT"), std::wstring::npos) << "script errors in the log";
    // The save holds the party {10} and unit 10 as the active player (persistent integer 0).
    const std::string printed = marovel::test::savetool_print(data, L"camp_game_window_print");
    ASSERT_FALSE(printed.empty()) << "savetool did not print slot 2";
    EXPECT_NE(printed.find("\"ivalue\": [\n   10,\n"), std::string::npos) << printed.substr(0, 1200);
    EXPECT_NE(printed.find("\"exist\": [\n   10\n  ]"), std::string::npos) << printed.substr(0, 1200);

    // Loading slot 2 (F6, Load, the third card, Y) brings the player back to the hill camp the
    // card names, not to the crossroads' choice before it.
    const size_t camps = marovel::test::log_count(L"trial: camp\r");
    const size_t choices = marovel::test::log_count(L"trial: choice");
    bool opened = false;
    for (int i = 0; i < 3 && !opened; ++i) {
        const unsigned long before = menu_fronts();
        send_key(VK_F6);
        opened = wait_menu_after(before, 10);
    }
    ASSERT_TRUE(opened) << "F6 opened no system menu; the log ends:\n" << tail_of_log();
    send_key(VK_DOWN);
    const unsigned long before_load_menu = menu_fronts();
    send_key(VK_RETURN);
    ASSERT_TRUE(wait_menu_after(before_load_menu)) << "Load opened no menu";
    wait_frames(10);
    marovel::test::tap_key(VK_DOWN);
    marovel::test::tap_key(VK_DOWN);
    const unsigned long before_question = menu_fronts();
    send_key(VK_RETURN);
    ASSERT_TRUE(wait_menu_after(before_question)) << "no question before the load";
    send_key('Y');
    EXPECT_TRUE(wait_for([&] { return marovel::test::log_count(L"trial: camp\r") > camps; }, 60))
        << "the load did not bring the player back to the camp; the log ends:\n" << tail_of_log();
    EXPECT_EQ(marovel::test::log_count(L"trial: choice"), choices) << "the load went back to the crossroads' choice";
    EXPECT_EQ(game_log().find(L"SCRIPT"), std::wstring::npos) << "script errors in the log";
}

} // namespace
