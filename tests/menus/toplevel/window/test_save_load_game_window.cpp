// The save and load menus in the running game on the demo data: F6 opens the system menu over
// "trial"; Save, slot 7 (empty: saved at once, the notice shows); again Save, slot 7, which now
// holds data: the question, Y, the file and its thumbnail are written, the notice shows and the
// system layer closes; then, a page later, F6, Load, slot 7, Y: "trial" loads and replays to the
// saved page. The menus are worked with keys only, as a player without a mouse would.
#include "menus/save/save_slots.h"
#include "tests/app/window/game_screen.h"
#include "tests/menus/toplevel/window/trial_start.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using marovel::test::game_log;
using marovel::test::press_until;
using marovel::test::screenshot_pixels;
using marovel::test::send_key;
using marovel::test::wait_for;

// A key and a pause for the menus to take it on their next frames (generous: the suite runs
// several games at once).
void key(WORD vk, DWORD pause = 1000)
{
    send_key(vk);
    Sleep(pause);
}

// From the save or load menu's first card (slot 0) to slot 7: right column, third row.
void to_slot_seven()
{
    key(VK_RIGHT);
    key(VK_DOWN);
    key(VK_DOWN);
}

// Takes pictures until the page frame's middle line at x 705 (scale 1) shows in the menu's colour
// (each channel within 24): the save or load menu is up. Its last picture is left in `shot`.
bool menu_line_shows(HWND window, const std::wstring& shots, uint32_t rgb, std::vector<uint32_t>& shot)
{
    const bool shown = wait_for([&] {
        int width = 0, height = 0;
        shot = screenshot_pixels(window, shots, width, height);
        if (shot.empty())
            return false;
        const double scale = std::min(width / 1280.0, height / 720.0);
        const int x = int(705 * scale), y = int(300 * scale);
        const uint32_t c = shot[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF;
        for (int s : {0, 8, 16})
            if (std::abs(int((c >> s) & 0xFF) - int((rgb >> s) & 0xFF)) >= 24)
                return false;
        return true;
    }, 60);
    if (shown)
        Sleep(1500);  // the menu takes keys once it has finished opening
    return shown;
}

uint64_t write_time(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32 | data.ftLastWriteTime.dwLowDateTime;
}

TEST(SaveLoadGameWindow, SaveIntoSlotSevenAndLoadItBack)
{
    trial_test::running_trial run;
    trial_test::prepare(run);
    const std::wstring& shots = run.shots;
    std::error_code ignored;
    for (int slot = 0; slot < kSaveSlotCount; ++slot) {
        fs::remove(fs::path(SaveSlotFilePath(slot, L".dat")), ignored);
        fs::remove(fs::path(SaveSlotFilePath(slot, L".bmp")), ignored);
    }
    const std::wstring data = SaveSlotFilePath(7, L".dat");
    const std::wstring thumbnail = SaveSlotFilePath(7, L".bmp");

    ASSERT_TRUE(trial_test::reach_first_page(run, L"save_load_game_window"));
    const HWND window = run.window;
    ASSERT_TRUE(press_until(VK_RETURN, L"crossroads"));
    Sleep(2500);

    // F6, Save, slot 7 (empty): saved without a question; the notice closes with Return.
    key(VK_F6, 2000);
    int width = 0, height = 0;
    const std::vector<uint32_t> system_menu = screenshot_pixels(window, shots, width, height);
    ASSERT_FALSE(system_menu.empty());
    send_key(VK_RETURN);
    std::vector<uint32_t> save_menu;
    EXPECT_TRUE(menu_line_shows(window, shots, 0x72869E, save_menu)) << "no save menu grid line";
    EXPECT_NE(save_menu, system_menu) << "the save menu did not open";
    to_slot_seven();
    key(VK_RETURN, 2000);
    EXPECT_TRUE(wait_for([&] { return fs::exists(fs::path(data)) && fs::exists(fs::path(thumbnail)); }, 60))
        << "slot 7 was not written";
    key(VK_RETURN, 2000); // the notice

    // Again: slot 7 holds data now, so the question comes; Y overwrites it.
    const uint64_t first_time = write_time(data);
    Sleep(1500);
    key(VK_F6, 2000);
    send_key(VK_RETURN);
    EXPECT_TRUE(menu_line_shows(window, shots, 0x72869E, save_menu)) << "the save menu did not open again";
    to_slot_seven();
    key(VK_RETURN, 2500);
    EXPECT_EQ(write_time(data), first_time) << "nothing is written before the answer";
    key('Y', 2000);
    EXPECT_TRUE(wait_for([&] { return write_time(data) > first_time; }, 60)) << "Y did not overwrite slot 7";
    std::vector<char> magic(2);
    if (FILE* f = _wfopen(thumbnail.c_str(), L"rb")) {
        fread(magic.data(), 1, 2, f);
        fclose(f);
    }
    EXPECT_EQ(std::string(magic.begin(), magic.end()), "BM") << "the thumbnail is a BMP";
    key(VK_RETURN, 2000); // the notice; the system layer is closed by now

    // On to the next page, then F6, Load, slot 7, Y: the scene replays to the saved page.
    ASSERT_TRUE(press_until(VK_RETURN, L"trial: choice"));
    const size_t loaded_before = marovel::test::log_count(L"trial: loaded");
    const size_t crossroads_before = marovel::test::log_count(L"trial: page 1 crossroads");
    key(VK_F6, 2000);
    key(VK_DOWN);
    send_key(VK_RETURN);
    std::vector<uint32_t> load_menu;
    EXPECT_TRUE(menu_line_shows(window, shots, 0x9B7979, load_menu)) << "the load menu did not open";
    to_slot_seven();
    key(VK_RETURN, 2500);
    EXPECT_EQ(marovel::test::log_count(L"trial: loaded"), loaded_before) << "nothing loads before the answer";
    key('Y', 1000);
    EXPECT_TRUE(wait_for([&] { return marovel::test::log_count(L"trial: loaded") > loaded_before; }, 60)) << "no load";
    EXPECT_TRUE(wait_for([&] { return marovel::test::log_count(L"trial: page 1 crossroads") > crossroads_before; }, 60))
        << "the scene did not replay to the saved page";
    Sleep(1500);
    EXPECT_EQ(WaitForSingleObject(run.game.pi.hProcess, 0), WAIT_TIMEOUT) << "the game ended during the load";
    const std::wstring log = game_log();
    EXPECT_EQ(log.find(L"SCRIPT"), std::wstring::npos) << "script errors in the log";
}

} // namespace
