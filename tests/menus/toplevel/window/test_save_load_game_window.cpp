// The save and load menus in the running game on the demo data: F6 opens the system menu over
// "trial"; Save, slot 7 (empty: saved at once, the notice shows); again Save, slot 7, which now
// holds data: the question, Y, the file and its thumbnail are written, the notice shows and the
// system layer closes; then, a page later, F6, Load, slot 7, Y: "trial" loads and replays to the
// saved page. The menus are worked with keys only, as a player without a mouse would.
#include "menus/save/save_slots.h"
#include "tests/app/window/game_screen.h"
#include "tests/support/golden_picture.h"
#include "tests/menus/toplevel/window/trial_start.h"
#include "locale/resource_ids.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using marovel::test::game_log;
using marovel::test::menu_fronts;
using marovel::test::open_with;
using marovel::test::press_until;
using marovel::test::screenshot_pixels;
using marovel::test::send_key;
using marovel::test::wait_frames;
using marovel::test::wait_for;
using marovel::test::wait_menu_after;

// F6 until the system menu takes the keys: a press that lands while the layer before still
// closes goes with that layer's keys.
bool open_system_menu()
{
    for (int i = 0; i < 3; ++i) {
        const unsigned long before = menu_fronts();
        send_key(VK_F6);
        if (wait_menu_after(before, 10))
            return true;
    }
    return false;
}

// From the save or load menu's first card (slot 0) to slot 7: right column, third row.
void to_slot_seven()
{
    // Taps: a cursor key held over a slow frame repeats and lights the card after the one asked for.
    marovel::test::tap_key(VK_RIGHT);
    marovel::test::tap_key(VK_DOWN);
    marovel::test::tap_key(VK_DOWN);
}

// Takes pictures until the page frame's middle line at x 705 (scale 1) shows in the menu's colour
// (each channel within 24): the save or load menu is up. Its last picture is left in `shot`.
bool menu_line_shows(HWND window, const std::wstring& shots, uint32_t rgb, std::vector<uint32_t>& shot)
{
    return wait_for([&] {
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
    marovel::test::remove_save_slots();
    const std::wstring data = SaveSlotFilePath(7, L".dat");
    const std::wstring thumbnail = SaveSlotFilePath(7, L".bmp");

    ASSERT_TRUE(trial_test::reach_first_page(run, L"save_load_game_window"));
    const HWND window = run.window;
    ASSERT_TRUE(press_until(VK_RETURN, L"crossroads"));

    // F6, Save, slot 7 (empty): saved without a question; the notice closes with Return.
    ASSERT_TRUE(open_system_menu()) << "F6 opened no system menu";
    int width = 0, height = 0;
    const std::vector<uint32_t> system_menu = screenshot_pixels(window, shots, width, height);
    ASSERT_FALSE(system_menu.empty());
    EXPECT_TRUE(open_with(VK_RETURN)) << "Save opened no menu";
    std::vector<uint32_t> save_menu;
    EXPECT_TRUE(menu_line_shows(window, shots, 0x72869E, save_menu)) << "no save menu grid line";
    EXPECT_NE(save_menu, system_menu) << "the save menu did not open";
    to_slot_seven();
    EXPECT_TRUE(open_with(VK_RETURN)) << "no notice after the save";
    EXPECT_TRUE(wait_for([&] { return fs::exists(fs::path(data)) && fs::exists(fs::path(thumbnail)); }, 60))
        << "slot 7 was not written";
    send_key(VK_RETURN); // the notice

    // Again: slot 7 holds data now, so the question comes; Y overwrites it.
    const uint64_t first_time = write_time(data);
    ASSERT_TRUE(open_system_menu()) << "F6 opened no system menu the second time";
    EXPECT_TRUE(open_with(VK_RETURN)) << "Save opened no menu the second time";
    EXPECT_TRUE(menu_line_shows(window, shots, 0x72869E, save_menu)) << "the save menu did not open again";
    to_slot_seven();
    EXPECT_TRUE(open_with(VK_RETURN)) << "no question over a slot that holds data";
    EXPECT_EQ(write_time(data), first_time) << "nothing is written before the answer";
    EXPECT_TRUE(open_with('Y')) << "no notice after the overwrite";
    EXPECT_TRUE(wait_for([&] { return write_time(data) > first_time; }, 60)) << "Y did not overwrite slot 7";
    // The file shows before its bytes are all in: its start is looked at until it is a BMP's.
    EXPECT_TRUE(wait_for([&] { return marovel::test::file_starts_with(thumbnail, "BM"); }, 30))
        << "the thumbnail is not a BMP";
    send_key(VK_RETURN); // the notice; the system layer closes with it

    // On to the next page, then F6, Load, slot 7, Y: the scene replays to the saved page.
    ASSERT_TRUE(press_until(VK_RETURN, L"trial: choice"));
    const size_t loaded_before = marovel::test::log_count(L"trial: loaded");
    const size_t crossroads_before = marovel::test::log_count(L"trial: page 1 crossroads");
    ASSERT_TRUE(open_system_menu()) << "F6 opened no system menu for the load";
    send_key(VK_DOWN);
    EXPECT_TRUE(open_with(VK_RETURN)) << "Load opened no menu";
    std::vector<uint32_t> load_menu;
    EXPECT_TRUE(menu_line_shows(window, shots, 0x9B7979, load_menu)) << "the load menu did not open";
    to_slot_seven();
    EXPECT_TRUE(open_with(VK_RETURN)) << "no question before the load";
    EXPECT_EQ(marovel::test::log_count(L"trial: loaded"), loaded_before) << "nothing loads before the answer";
    send_key('Y');
    EXPECT_TRUE(wait_for([&] { return marovel::test::log_count(L"trial: loaded") > loaded_before; }, 60)) << "no load";
    EXPECT_TRUE(wait_for([&] { return marovel::test::log_count(L"trial: page 1 crossroads") > crossroads_before; }, 60))
        << "the scene did not replay to the saved page";
    EXPECT_TRUE(wait_frames(10)) << "the game stopped presenting frames after the load";
    EXPECT_EQ(WaitForSingleObject(run.game.pi.hProcess, 0), WAIT_TIMEOUT) << "the game ended during the load";
    const std::wstring log = game_log();
    EXPECT_EQ(log.find(L"SCRIPT"), std::wstring::npos) << "script errors in the log";
}

// The window menu's Exit while the Load page is open: the page's pictures (its title, the empty
// card, the bin, the quick and new marks, the frames) are let go once, while the device stands,
// and the program ends. A picture let go after it was freed would write into freed memory; the
// texture table names each such picture in the log.
TEST(SaveLoadGameWindow, ExitWithTheLoadPageOpenLetsItsPicturesGoOnce)
{
    trial_test::running_trial run;
    trial_test::prepare(run);
    marovel::test::remove_save_slots();
    ASSERT_TRUE(trial_test::reach_first_page(run, L"load_page_exit"));
    ASSERT_TRUE(open_system_menu()) << "F6 opened no system menu";
    send_key(VK_DOWN);
    EXPECT_TRUE(open_with(VK_RETURN)) << "Load opened no menu";
    std::vector<uint32_t> load_menu;
    ASSERT_TRUE(menu_line_shows(run.window, run.shots, 0x9B7979, load_menu)) << "the load menu did not open";

    PostMessageW(run.window, WM_COMMAND, IDM_EXIT, 0);
    ASSERT_TRUE(run.game.wait_exit(60000)) << "Exit did not end the game";
    DWORD code = 1;
    GetExitCodeProcess(run.game.pi.hProcess, &code);
    EXPECT_EQ(code, 0u);
    const std::wstring log = game_log();
    EXPECT_NE(log.find(L"exit: the device is let go"), std::wstring::npos) << "the game did not end by its exit path";
    const size_t stale = log.find(L"was let go after it was freed");
    if (stale != std::wstring::npos) {
        const size_t from = log.rfind(L'\n', stale) + 1;
        std::string line;
        for (wchar_t c : log.substr(from, log.find(L'\r', stale) - from))
            line += c < 0x80 ? char(c) : '?';
        ADD_FAILURE() << line;
    }
}

// A save file cut short in slot 3 (the left column's third card): the load menu shows its card as
// damaged, with the file's time (fixed here, so the card is the same picture on every run), the
// log names the file, Return on it loads nothing, and Delete takes it away after its question.
TEST(SaveLoadGameWindow, ADamagedSaveShowsAsDamagedAndCanBeDeleted)
{
    trial_test::running_trial run;
    trial_test::prepare(run);
    marovel::test::remove_save_slots();
    const std::wstring data = SaveSlotFilePath(2, L".dat");
    fs::create_directories(fs::path(data).parent_path());
    {
        // The start of a zipped save, then nothing: the block it announces is not there.
        HANDLE file = CreateFileW(data.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        const char bytes[] = "ZF\x10\x27\x00\x00\x78\x9c\x63\x60\x60\x60";
        DWORD written = 0;
        WriteFile(file, bytes, sizeof bytes - 1, &written, nullptr);
        SYSTEMTIME at{2024, 3, 0, 15, 9, 30, 0, 0};
        FILETIME time{};
        SystemTimeToFileTime(&at, &time);
        SetFileTime(file, nullptr, nullptr, &time);
        CloseHandle(file);
    }
    ASSERT_TRUE(trial_test::reach_first_page(run, L"damaged_save"));
    ASSERT_TRUE(open_system_menu()) << "F6 opened no system menu";
    send_key(VK_DOWN);
    EXPECT_TRUE(open_with(VK_RETURN)) << "Load opened no menu";
    std::vector<uint32_t> shot;
    ASSERT_TRUE(menu_line_shows(run.window, run.shots, 0x9B7979, shot)) << "the load menu did not open";
    wait_frames(10);
    int width = 0, height = 0;
    shot = screenshot_pixels(run.window, run.shots, width, height);
    ASSERT_FALSE(shot.empty());
    // The card: the left column's third, 450 x 110 at (255, 335) on the 1280 x 720 screen.
    const double scale = std::min(width / 1280.0, height / 720.0);
    const int x0 = int((width - 1280 * scale) / 2 + 255 * scale), y0 = int((height - 720 * scale) / 2 + 335 * scale);
    const int w = int(450 * scale), h = int(110 * scale);
    std::vector<uint32_t> card;
    for (int y = y0; y < y0 + h && y < height; ++y)
        for (int x = x0; x < x0 + w && x < width; ++x)
            card.push_back(shot[size_t(y) * size_t(width) + size_t(x)]);
    ASSERT_EQ(card.size(), size_t(w) * size_t(h));
    // The golden is read and written through the imaging component.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    marovel::test::expect_golden_picture(L"tests/menus/toplevel/golden/damaged_card", card, UINT(w), UINT(h));
    const std::wstring log = game_log();
    const std::wstring named = L"\"" + data + L"\" is damaged";
    EXPECT_NE(log.find(named), std::wstring::npos) << "the log does not name the damaged file";

    // Return on the damaged card: no question, nothing loads.
    marovel::test::tap_key(VK_DOWN);
    marovel::test::tap_key(VK_DOWN);
    const size_t loaded_before = marovel::test::log_count(L"trial: loaded");
    const unsigned long before_return = menu_fronts();
    send_key(VK_RETURN);
    EXPECT_FALSE(wait_menu_after(before_return, 3)) << "the damaged card asked to be loaded";
    EXPECT_EQ(marovel::test::log_count(L"trial: loaded"), loaded_before);
    // Delete: the question, Y, and the file is gone.
    const unsigned long before_delete = menu_fronts();
    send_key(VK_DELETE);
    EXPECT_TRUE(wait_menu_after(before_delete, 10)) << "Delete asked nothing over the damaged card";
    send_key('Y');
    EXPECT_TRUE(wait_for([&] { return !fs::exists(fs::path(data)); }, 30)) << "the damaged file was not deleted";
    EXPECT_EQ(marovel::test::game_log().find(L"SCRIPT"), std::wstring::npos) << "script errors in the log";
}

} // namespace
