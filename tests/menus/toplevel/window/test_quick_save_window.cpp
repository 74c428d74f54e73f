// The save steps in the real game on the demo data: Quick Save writes the quick slot (file 1) and
// its thumbnail without a question; Quick Load asks in the game's own message box, and Y loads the
// slot, runs load_init and replays "trial" from its save point; the quit question shows lettered
// over the darkened scene, keeps the game on N and ends it on Y.
#include "foundation/log/debug_log.h"
#include "menus/save/save_slots.h"
#include "tests/app/window/game_screen.h"
#include "tests/menus/toplevel/window/trial_start.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using marovel::test::wait_for;

using marovel::test::game_log;
using marovel::test::press_until;
using marovel::test::screenshot_pixels;
using marovel::test::menu_fronts;
using marovel::test::send_key;
using marovel::test::wait_frames;
using marovel::test::wait_menu_after;

TEST(QuickSaveWindow, QuickSaveQuickLoadAndTheQuitQuestion)
{
    trial_test::running_trial run;
    trial_test::prepare(run);
    const std::wstring& shots = run.shots;
    const std::wstring quick = SaveFileNumberPath(1);
    const std::wstring thumbnail = quick.substr(0, quick.size() - 4) + L".bmp";
    std::error_code ignored;
    fs::remove(fs::path(quick), ignored);
    fs::remove(fs::path(thumbnail), ignored);

    ASSERT_TRUE(trial_test::reach_first_page(run, L"quick_save_window"));
    const HWND window = run.window;

    // Read on to the save point's page and let it settle.
    ASSERT_TRUE(press_until(VK_RETURN, L"crossroads"));
    ASSERT_TRUE(wait_frames(2));
    int width = 0, height = 0;
    const std::vector<uint32_t> saved_page = screenshot_pixels(window, shots, width, height);
    ASSERT_FALSE(saved_page.empty());

    // Quick Save: no question, the quick slot and its thumbnail are written.
    PostMessageW(window, WM_COMMAND, 41001, 0);
    EXPECT_TRUE(wait_for([&] { return fs::exists(fs::path(quick)) && fs::exists(fs::path(thumbnail)); }, 30))
        << "no quick save with its thumbnail";
    // The file shows before its bytes are all in: its start is looked at until it is a BMP's.
    EXPECT_TRUE(wait_for([&] { return marovel::test::file_starts_with(thumbnail, "BM"); }, 30))
        << "the thumbnail is not a BMP";

    // Quick Load asks; Y loads the slot, load_init runs and the scene replays from the save point.
    ASSERT_TRUE(press_until(VK_RETURN, L"trial: choice"));
    const size_t loaded_before = marovel::test::log_count(L"trial: loaded");
    const unsigned long before_question = menu_fronts();
    PostMessageW(window, WM_COMMAND, 41000, 0);
    EXPECT_TRUE(wait_menu_after(before_question)) << "Quick Load asked nothing";
    EXPECT_EQ(marovel::test::log_count(L"trial: loaded"), loaded_before) << "nothing loads before the answer";
    send_key('Y');
    EXPECT_TRUE(wait_for([&] { return marovel::test::log_count(L"trial: loaded") > loaded_before; }, 30)) << "no load";
    EXPECT_TRUE(wait_for([&] { return marovel::test::log_count(L"trial: page 1 crossroads") > 0; }, 30))
        << "the scene did not replay from the save point";
    EXPECT_TRUE(wait_frames(10)) << "the game stopped presenting frames after the load";
    EXPECT_EQ(WaitForSingleObject(run.game.pi.hProcess, 0), WAIT_TIMEOUT) << "the game ended during the load";

    // The quit question over the darkened, blurred scene: N keeps the game, Y ends it.
    const unsigned long before_quit = menu_fronts();
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(wait_menu_after(before_quit)) << "no quit question";
    // The question may come a moment later (the quit step lets a system voice play first): the
    // picture is taken again until it shows. Away from the box in the middle the scene is darker
    // than it was; the box has light letters.
    auto luminance = [](uint32_t c) { return int((c >> 16) & 0xFF) + int((c >> 8) & 0xFF) + int(c & 0xFF); };
    bool darkened = false, lettered = false;
    wait_for([&] {
        int qwidth = 0, qheight = 0;
        const std::vector<uint32_t> question = screenshot_pixels(window, shots, qwidth, qheight);
        if (question.size() != saved_page.size())
            return false;
        long long page_sum = 0, question_sum = 0;
        int letters = 0;
        for (int y = 0; y < qheight; ++y)
            for (int x = 0; x < qwidth; ++x) {
                const size_t i = size_t(y) * size_t(qwidth) + size_t(x);
                const bool middle = x > qwidth / 3 && x < qwidth * 2 / 3 && y > qheight / 3 && y < qheight * 2 / 3;
                if (!middle) {
                    page_sum += luminance(saved_page[i]);
                    question_sum += luminance(question[i]);
                } else if (luminance(question[i]) > 3 * 200) {
                    ++letters;
                }
            }
        darkened = question_sum * 10 < page_sum * 8;
        lettered = letters > 50;
        return darkened && lettered;
    }, 60);
    EXPECT_TRUE(darkened) << "the scene beneath is not darkened";
    EXPECT_TRUE(lettered) << "no lettering in the middle of the screen";
    send_key('N');
    EXPECT_TRUE(wait_frames(10)) << "the game stopped presenting frames after N";
    EXPECT_EQ(WaitForSingleObject(run.game.pi.hProcess, 0), WAIT_TIMEOUT) << "N ended the game";
    const unsigned long before_second_quit = menu_fronts();
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(wait_menu_after(before_second_quit)) << "no second quit question";
    // Y again while the game runs on: a loaded machine can show the question late.
    EXPECT_TRUE(wait_for([&] {
        send_key('Y');
        return run.game.wait_exit(3000);
    }, 60)) << "Y did not end the game";
    const std::wstring log = game_log();
    EXPECT_EQ(log.find(L"SCRIPT"), std::wstring::npos) << "script errors in the log";
}

} // namespace
