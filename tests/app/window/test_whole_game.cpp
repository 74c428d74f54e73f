// The whole game as a player plays it, in the real program over the demo data, started with the
// test start option so that the same keys give the same battle, the same save bytes and the same
// pictures. Run by tests/e2e/battle.sh ("whole") from a fresh Wine prefix: an empty save folder
// and registry.
//   1. the title (golden), New Game, the pages, the ruins' battle won with the keyboard;
//   2. the hub: an article bought, an item entrusted, a companion built up; the camp's Save (the
//      camp ends with "Result" 1 and the hub opens the save menu), slot 3 (golden of the save menu
//      with its new card and notice);
//   3. Alt+F4: the program ends; the last voice heard is kept in the settings; savetool's print
//      of save004.dat matches its golden;
//   4. a new start: the title, Load, slot 3 (golden of the load menu), Yes: the hub again, and
//      Shift+PrintScreen's dump names the loaded save; the window menu's Quick Save writes
//      save001.dat byte for byte as save004.dat;
//   5. Continue: dusk, the staff roll and the title again; "StaffSkip" is 1.
// Keys go through the system's input queue (SendInput) and every wait is on a log line or on the
// game's own answers (frames presented, menus taking keys), never a fixed time. The markers of
// each run stand in the log in order, no script error is logged, and no texture is let go after
// it was freed, the exits included. The game's logs, the screenshots and savetool's print go to
// the output folder.
#include "app/main_window.h"
#include "foundation/settings/registry_settings.h"
#include "menus/save/save_slots.h"
#include "tests/app/window/game_process.h"
#include "tests/app/window/game_screen.h"
#include "tests/app/window/game_start.h"
#include "tests/app/window/golden_screen.h"
#include "tests/app/window/savetool_print.h"
#include "tests/e2e/battle_play.h"
#include "tests/support/golden_picture.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using marovel::e2e::BattleRun;
using marovel::e2e::dump_t;
using marovel::e2e::narrow;
using marovel::e2e::press_chord;
using marovel::e2e::write_text;
using marovel::test::game_log;
using marovel::test::log_count;
using marovel::test::log_has;
using marovel::test::menu_fronts;
using marovel::test::open_with;
using marovel::test::press_once_until;
using marovel::test::press_until;
using marovel::test::send_key;
using marovel::test::tail_of_log;
using marovel::test::wait_for;
using marovel::test::wait_frames;
using marovel::test::wait_menu_after;

using marovel::test::expect_golden_screen;
using marovel::test::file_bytes;
using marovel::test::savetool_print;

constexpr const wchar_t* kTestStart = L"--test-start";

// No effect is left alive: a released battle takes its effects with it, and the hub and the
// title make none. The question logs one line an effect still alive ("effect: <class> ..."), so a
// failure names them in the log's tail. A frame or two may still be ending the last ones.
::testing::AssertionResult no_live_effects(const char* where)
{
    unsigned long live = ~0ul;
    if (wait_for([&] { return marovel::test::ask_game(kEffectsMessage, live, 0) && live == 0; }, 10))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << live << " effects alive " << where << "; the log ends:\n"
                                         << tail_of_log();
}

// The hub's rows, top to bottom.
enum hub_row { shop_row, storage_row, barn_row, camp_row, continue_row };

// Whether the markers stand in the log in this order (each after the one before).
::testing::AssertionResult markers_in_order(const std::wstring& log, const std::vector<const wchar_t*>& markers)
{
    size_t at = 0;
    for (const wchar_t* marker : markers) {
        const size_t found = log.find(marker, at);
        if (found == std::wstring::npos)
            return ::testing::AssertionFailure() << "\"" << narrow(marker) << "\" missing or out of order";
        at = found + 1;
    }
    return ::testing::AssertionSuccess();
}

// Whether the log names no texture let go after it was freed (a holder releasing twice): the
// first such line, with the picture's name, otherwise.
::testing::AssertionResult no_stale_release(const std::wstring& log)
{
    const size_t at = log.find(L"was let go after it was freed");
    if (at == std::wstring::npos)
        return ::testing::AssertionSuccess();
    const size_t start = log.rfind(L'\n', at);
    const size_t from = start == std::wstring::npos ? 0 : start + 1;
    return ::testing::AssertionFailure() << narrow(log.substr(from, log.find(L'\n', at) - from));
}

// From the hub's choice (taking the keys) to one of its rows; true once the script logged it.
bool choose_hub_row(hub_row row, unsigned long& before_open)
{
    for (int i = 0; i < int(row); ++i)
        send_key(VK_DOWN);
    before_open = menu_fronts();
    const std::wstring line = L"trial: hub row ";
    if (row == continue_row)
        return press_until(VK_RETURN, L"trial: hub left");
    const size_t rows_before = log_count(line.c_str());
    send_key(VK_RETURN);
    return wait_for([&] { return log_count(line.c_str()) > rows_before; }, 30);
}

// Waits until the hub's choice takes the keys again: its save point logs "trial: hub" in the step
// that opens the choice, then the menus settle (a new one taking the keys within a few seconds,
// and none after it for a while).
bool back_at_hub(size_t hubs_before)
{
    if (!wait_for([&] { return log_count(L"trial: hub\r") > hubs_before; }, 60))
        return false;
    const unsigned long seen = menu_fronts();
    wait_for([&] { return menu_fronts() != seen; }, 5);
    return wait_for([&] {
        const unsigned long now = menu_fronts();
        return wait_frames(6) && menu_fronts() == now;
    }, 30);
}

// The hub's picture behind its choice and its counters: the top left of the screen, where no menu
// lies, shows the hub's backdrop ("trial_bg"), not a black screen.
::testing::AssertionResult hub_picture_shown(const std::vector<uint32_t>& shot, int width, int height,
                                             const char* name)
{
    const double lit = marovel::e2e::mean_brightness(shot, width, height, 0, 0, 360 * width / 1280, 110 * height / 720);
    if (shot.empty() || lit < 20.0)
        return ::testing::AssertionFailure() << name << ": no hub picture behind the menus (the top left's mean "
                                             << lit << ")";
    return ::testing::AssertionSuccess();
}

// A save's thumbnail ("saveNNN.bmp") read as 32-bit pixels; empty when it cannot be read.
std::vector<uint32_t> thumbnail_pixels(const std::wstring& path, int& width, int& height)
{
    width = height = 0;
    HBITMAP bitmap = static_cast<HBITMAP>(
        LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    if (!bitmap)
        return {};
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    std::vector<uint32_t> pixels(size_t(std::max(0L, info.bmWidth)) * size_t(std::max(0L, info.bmHeight)));
    BITMAPINFO want{};
    want.bmiHeader.biSize = sizeof(want.bmiHeader);
    want.bmiHeader.biWidth = info.bmWidth;
    want.bmiHeader.biHeight = -info.bmHeight;
    want.bmiHeader.biPlanes = 1;
    want.bmiHeader.biBitCount = 32;
    want.bmiHeader.biCompression = BI_RGB;
    HDC dc = GetDC(nullptr);
    const int rows = pixels.empty() ? 0 : GetDIBits(dc, bitmap, 0, UINT(info.bmHeight), pixels.data(), &want, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    DeleteObject(bitmap);
    if (rows != info.bmHeight)
        return {};
    width = info.bmWidth;
    height = info.bmHeight;
    return pixels;
}

// The camp's status panel's head as the game logs it when asked ("camp status: Lv 4  HP 165/532"):
// the HP a player reads there and its maximum; false when no line came.
::testing::AssertionResult camp_status_hp(long long& now, long long& maximum)
{
    const size_t before = log_count(L"camp status: ");
    unsigned long answer = 0;
    if (!marovel::test::ask_game(kCampStatusMessage, answer) || answer != 1)
        return ::testing::AssertionFailure() << "the game shows no camp status panel (answer " << answer << ")";
    if (!wait_for([&] { return log_count(L"camp status: ") > before; }, 10))
        return ::testing::AssertionFailure() << "no \"camp status:\" line; the log ends:\n" << tail_of_log();
    const std::wstring log = game_log();
    const size_t at = log.rfind(L"camp status: ");
    const std::wstring line = log.substr(at, log.find(L'\r', at) - at);
    const size_t hp = line.find(L"HP ");
    if (hp == std::wstring::npos || swscanf(line.c_str() + hp, L"HP %lld/%lld", &now, &maximum) != 2)
        return ::testing::AssertionFailure() << "no HP in \"" << narrow(line) << "\"";
    return ::testing::AssertionSuccess() << narrow(line);
}

// A counter of the hub played by keys: opened, its keys sent (each press waits for the menu it
// opens when `opens` says so), then left with Escape until the hub's choice is back.
::testing::AssertionResult visit_counter(BattleRun& run, hub_row row, const char* name,
                                         const std::vector<std::pair<WORD, bool>>& keys)
{
    const size_t hubs_before = log_count(L"trial: hub\r");
    const size_t results_before = log_count(L"trial: hub row result");
    unsigned long before_open = 0;
    if (!choose_hub_row(row, before_open))
        return ::testing::AssertionFailure() << "row " << int(row) << " not chosen; the log ends:\n" << tail_of_log();
    if (!wait_menu_after(before_open))
        return ::testing::AssertionFailure() << "row " << int(row) << " opened nothing; the log ends:\n" << tail_of_log();
    int width = 0, height = 0;
    for (const auto& [key, opens] : keys) {
        if (opens) {
            if (!open_with(key)) {
                run.picture(name, width, height);
                return ::testing::AssertionFailure() << "a key of row " << int(row) << " opened nothing";
            }
        } else {
            send_key(key);
        }
    }
    // What the counter shows after the keys, kept in the output folder, over the hub's picture.
    wait_frames(10);
    const std::vector<uint32_t> shot = run.picture(name, width, height);
    if (::testing::AssertionResult shown = hub_picture_shown(shot, width, height, name); !shown)
        return shown;
    // Escape backs out one menu a press; the counter ends with its last.
    const bool left = wait_for([&] {
        send_key(VK_ESCAPE);
        return wait_for([&] { return log_count(L"trial: hub row result") > results_before; }, 2);
    }, 40);
    if (!left)
        return ::testing::AssertionFailure() << "row " << int(row) << " did not end; the log ends:\n" << tail_of_log();
    if (!back_at_hub(hubs_before))
        return ::testing::AssertionFailure() << "no hub after row " << int(row) << "; the log ends:\n" << tail_of_log();
    return ::testing::AssertionSuccess();
}

// The printed save's lines, each with its line end.
std::vector<std::string> print_lines(const std::string& printed)
{
    std::vector<std::string> lines;
    for (size_t at = 0; at < printed.size();) {
        size_t end = printed.find('\n', at);
        end = end == std::string::npos ? printed.size() : end + 1;
        lines.push_back(printed.substr(at, end - at));
        at = end;
    }
    return lines;
}

// The number a line "key": N holds, or empty.
std::string number_after(const std::string& line, const char* key)
{
    const size_t at = line.find(key);
    if (at == std::string::npos)
        return {};
    size_t from = at + std::strlen(key);
    while (from < line.size() && line[from] == ' ')
        ++from;
    size_t to = from;
    while (to < line.size() && (std::isdigit(static_cast<unsigned char>(line[to])) || line[to] == '-'))
        ++to;
    return line.substr(from, to - from);
}

// The printed save against its text golden. Left out: the program's version (it moves with every
// release), and what the battle's exchange of blows decides, which follows the driver's timing on
// a loaded machine: the party's HP, the run's random streams, and the levels and experience of the
// player and the companions who fought (the one landing the last blow takes the larger share),
// and what the count of battle turns moves: that count (persistent integer 32), the party's
// satiety, which falls as the player walks, and with them the game data's size. UPDATE_GOLDEN=1
// writes the golden instead.
std::string comparable_print(const std::string& printed)
{
    const std::vector<std::string> lines = print_lines(printed);
    // The companions who went into the battle ("avalet" follows their records).
    std::set<std::string> fighters;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find("\"avalet\": [") == std::string::npos)
            continue;
        for (size_t k = i + 1; k < lines.size() && lines[k].find(']') == std::string::npos; ++k)
            fighters.insert(number_after(lines[k], ""));
        break;
    }
    std::string kept;
    int skipped_depth = 0; // inside the left-out streams: their open brackets
    int bexp_depth = 0;    // inside the battle experience pairs [id, exp]: their open brackets
    bool in_pc = false;
    std::string record_id, pair_id;
    constexpr int turn_count_integer = 32;
    int integer = -1; // the index of the persistent integer on this line, -1 outside their list
    for (const std::string& line : lines) {
        const int opens = int(std::count(line.begin(), line.end(), '[')) - int(std::count(line.begin(), line.end(), ']'));
        if (integer >= 0) {
            if (line.find(']') != std::string::npos) {
                integer = -1;
            } else if (integer++ == turn_count_integer) {
                continue;
            }
        } else if (line.find("\"ivalue\": [") != std::string::npos && line.find(']') == std::string::npos) {
            integer = 0;
        }
        if (skipped_depth > 0) {
            skipped_depth += opens;
            continue;
        }
        if (line.find("\"streams\": [") != std::string::npos) {
            skipped_depth = opens;
            continue;
        }
        if (bexp_depth > 0) {
            bexp_depth += opens;
            const std::string number = number_after(line, "");
            if (line.find('[') != std::string::npos || number.empty()) {
                pair_id.clear();
            } else if (pair_id.empty()) {
                pair_id = number;
            } else if (fighters.count(pair_id)) {
                continue; // the experience a fighter took
            }
            kept += line;
            continue;
        }
        if (line.find("\"bexp\": [") != std::string::npos)
            bexp_depth = opens;
        if (line.find("\"pc\": {") != std::string::npos)
            in_pc = true;
        else if (in_pc && line.find('}') != std::string::npos)
            in_pc = false;
        if (line.find("\"id\":") != std::string::npos)
            record_id = number_after(line, "\"id\":"); // empty for an item's id
        const bool growth = line.find("\"level\":") != std::string::npos ||
                            line.find("\"best_level\":") != std::string::npos ||
                            line.find("\"exp\":") != std::string::npos;
        if (growth && (in_pc || fighters.count(record_id)))
            continue;
        static const char* const left_out[] = {"\"program_version\"", "\"hp\":", "\"satiety\":", "\"game_data_bytes\":"};
        if (std::none_of(std::begin(left_out), std::end(left_out),
                         [&](const char* key) { return line.find(key) != std::string::npos; }))
            kept += line;
    }
    return kept;
}

void expect_print_golden(const std::string& printed, const wchar_t* golden)
{
    const std::string kept = comparable_print(printed);
    const std::wstring path = marovel::test::source_path(golden);
    const char* update = std::getenv("UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::ofstream(fs::path(path), std::ios::binary) << kept;
        return;
    }
    const std::vector<uint8_t> expected = file_bytes(path);
    EXPECT_EQ(std::string(expected.begin(), expected.end()), kept) << "savetool print differs from " << narrow(golden);
}

// A later start of the game over the same settings: whatever start-up question comes is answered
// (the network question no, the start-up dialog's start), and the main window is returned.
HWND pass_start(DWORD pid)
{
    HWND window = nullptr;
    wait_for([&] {
        if ((window = marovel::test::find_process_window(pid, kMainWindowClass)) != nullptr)
            return true;
        if (HWND d = marovel::test::find_process_window(pid, L"#32770")) {
            if (GetDlgItem(d, IDNO))
                marovel::test::press(d, IDNO);
            else if (GetDlgItem(d, 1270) && IsWindowEnabled(GetDlgItem(d, IDOK)))
                marovel::test::press(d, IDOK);
        }
        return false;
    }, 90);
    marovel::test::game_window() = window;
    return window;
}

TEST(WholeGame, FromTheTitleThroughBattleHubSaveAndLoadToTheStaffRoll)
{
    // The golden pictures are written and read through COM.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // A key held through a slow frame must not repeat in a menu: the longest keyboard delay (the
    // game reads it at start-up) keeps a press one step on a loaded machine.
    SystemParametersInfoW(SPI_SETKEYBOARDDELAY, 3, nullptr, 0);
    BattleRun run;
    marovel::test::fresh_trial_settings();
    marovel::test::remove_save_slots();
    const std::wstring slot3 = SaveSlotFilePath(3, L".dat");
    const std::wstring quick = SaveSlotFilePath(0, L".dat");

    // 1. The title, New Game, the pages and the battle.
    const char* failed = "";
    ASSERT_TRUE(run.launch(&failed, L"whole_game", kTestStart)) << failed;
    ASSERT_TRUE(wait_for([] { return log_has(L"trial: title top"); })) << "no title";
    EXPECT_TRUE(log_has(L"test start:")) << "the test start option was not taken";
    // The title's items slide and fade in over their first second or so.
    wait_frames(120);
    expect_golden_screen(run, "whole_game_", "title");
    ASSERT_TRUE(marovel::test::choose_new_game()) << "New Game";
    ASSERT_TRUE(run.enter_ruins(0, &failed)) << failed;
    const dump_t first = run.dump();
    ASSERT_TRUE(first.player()) << "no dump of the battle waiting for the player";
    bool killed = false, answered = false;
    // The player's maximum HP on the battle's last dump: after the kill's level-up, as the player
    // walks to the exit.
    double battle_maximum = 0.0;
    marovel::e2e::win_weak_battle(run, first, killed, answered, [&](const dump_t& d) {
        if (d.player())
            battle_maximum = d.player()->max_hp;
    });
    EXPECT_TRUE(killed) << "the enemy did not fall";
    ASSERT_TRUE(answered) << "the exit's question was not reached";
    ASSERT_TRUE(wait_for([&] { return run.battle_over(); }, 60)) << "the battle did not end";
    ASSERT_TRUE(log_has(L"trial: battle result 4")) << "the battle was not won; the log ends:\n" << tail_of_log();
    ASSERT_TRUE(press_until(VK_RETURN, L"trial: page 6 ruins", 60)) << "no page after the battle";
    EXPECT_TRUE(no_live_effects("on the page after the released battle"));

    // 2. The hub: its choice after the victory page.
    const unsigned long before_hub = menu_fronts();
    ASSERT_TRUE(press_once_until(VK_RETURN, L"trial: hub\r")) << "no hub; the log ends:\n" << tail_of_log();
    ASSERT_TRUE(wait_menu_after(before_hub)) << "the hub's choice takes no keys";
    EXPECT_TRUE(no_live_effects("at the hub"));
    {
        int width = 0, height = 0;
        const std::vector<uint32_t> hub = run.picture("hub", width, height);
        EXPECT_TRUE(hub_picture_shown(hub, width, height, "hub"));
    }
    // The shop: Buy, whose cursor passes over the list's header to the storage expansion, down to
    // the healing potion, one.
    EXPECT_TRUE(visit_counter(run, shop_row, "shop",
                              {{VK_RETURN, true}, {VK_DOWN, false}, {VK_RETURN, true}, {VK_RETURN, false}}));
    // The storage: Entrust, past the sort row to the bag's first item, one of it.
    EXPECT_TRUE(visit_counter(run, storage_row, "storage", {{VK_RETURN, true}, {VK_DOWN, false}, {VK_RETURN, false}}));
    // The barn: Build up, the companion who joined at the hub, raised by one level.
    EXPECT_TRUE(visit_counter(run, barn_row, "barn", {{VK_RETURN, true}, {VK_RETURN, true}, {VK_RETURN, false}}));

    // The camp: Belongings, Configuration, Save; Save ends the camp with "Result" 1 and the hub
    // opens the save menu; slot 3 is the fourth card of the left column.
    unsigned long before_camp = 0;
    ASSERT_TRUE(choose_hub_row(camp_row, before_camp)) << "the camp was not chosen";
    ASSERT_TRUE(wait_menu_after(before_camp)) << "the camp's commands take no keys; the log ends:\n" << tail_of_log();
    // The camp's status panel after the battle: the HP the battle left the player with, over the
    // maximum the battle ended with (a head that took the party's stored HP for both read
    // "HP 172/172").
    {
        long long now = 0, maximum = 0;
        const ::testing::AssertionResult head = camp_status_hp(now, maximum);
        ASSERT_TRUE(head);
        printf("%s\n", head.message());
        EXPECT_EQ(maximum, std::llround(battle_maximum)) << head.message();
        EXPECT_TRUE(now >= 1 && now <= maximum) << head.message();
    }
    send_key(VK_DOWN);
    send_key(VK_DOWN);
    const unsigned long before_save_menu = menu_fronts();
    const size_t saves_asked = log_count(L"trial: hub row result 1");
    send_key(VK_RETURN);
    ASSERT_TRUE(wait_for([&] { return log_count(L"trial: hub row result 1") > saves_asked; }, 30))
        << "Save did not end the camp; the log ends:\n" << tail_of_log();
    ASSERT_TRUE(wait_menu_after(before_save_menu)) << "no save menu; the log ends:\n" << tail_of_log();
    for (int i = 0; i < 3; ++i)
        send_key(VK_DOWN);
    int width = 0, height = 0;
    run.picture("save_slot", width, height);
    const size_t hubs_before_save = log_count(L"trial: hub\r");
    EXPECT_TRUE(open_with(VK_RETURN)) << "no notice after the save";
    ASSERT_TRUE(wait_for([&] { return fs::exists(fs::path(slot3)); }, 30))
        << "slot 3 was not written; the log ends:\n" << tail_of_log();
    // The card's thumbnail is the hub with its picture, not a black screen.
    {
        const std::wstring thumbnail = SaveSlotFilePath(3, L".bmp");
        std::vector<uint32_t> pixels;
        int thumb_width = 0, thumb_height = 0;
        EXPECT_TRUE(wait_for([&] {
            pixels = thumbnail_pixels(thumbnail, thumb_width, thumb_height);
            return !pixels.empty();
        }, 30)) << "slot 3's thumbnail cannot be read";
        const double lit = marovel::e2e::mean_brightness(pixels, thumb_width, thumb_height, 0, 0, thumb_width, thumb_height);
        EXPECT_GE(lit, 20.0) << "slot 3's thumbnail is black (mean " << lit << ")";
    }
    // The notice lies on the save menu's dark backdrop over the camp's status panel; the level and
    // HP there follow the battle's exchange of blows (the driver's timing on a loaded machine), as
    // in the printed save.
    expect_golden_screen(run, "whole_game_", "save_menu", {{850, 140, 1050, 166}});
    send_key(VK_RETURN); // the notice
    EXPECT_TRUE(back_at_hub(hubs_before_save)) << "no hub after the save";

    // 3. Alt+F4 ends the program (the window menu's Exit: no question; a question, if one came,
    // is answered Y).
    const std::wstring first_log = game_log();
    write_text(run.out / "game-1.log", first_log);
    marovel::e2e::send_keys({VK_MENU, VK_F4}, false);
    wait_frames(2, 10);
    marovel::e2e::send_keys({VK_MENU, VK_F4}, true);
    EXPECT_TRUE(wait_for([&] {
        if (run.game.wait_exit(2000))
            return true;
        send_key('Y');
        return run.game.wait_exit(2000);
    }, 60)) << "Alt+F4 did not end the game";
    run.window = nullptr;
    // The voice heard last of each group is kept for the next start: Orilan's line on the third
    // page.
    wchar_t last_voice[64] = {};
    std::uint32_t voice_bytes = 0;
    EXPECT_TRUE(RegReadSetting(L"voice", L"S_ORILAN", last_voice, sizeof last_voice - sizeof(wchar_t), &voice_bytes))
        << "no last voice of Orilan after the exit";
    EXPECT_EQ(std::wstring(last_voice), L"Or_0001");
    // The whole log of the first run, its exit included: nothing it held was let go twice.
    const std::wstring first_whole_log = game_log();
    write_text(run.out / "game-1-exit.log", first_whole_log);
    EXPECT_TRUE(no_stale_release(first_whole_log)) << "the first run";
    EXPECT_TRUE(markers_in_order(first_log, {L"trial: title top", L"trial: title item 1", L"trial: page 1 top",
                                             L"trial: chose 2", L"trial: battle run", L"trial: kill ",
                                             L"trial: battle result 4", L"trial: page 6 ruins", L"trial: hub\r",
                                             L"trial: hub row 2", L"trial: hub row result", L"trial: hub row 4",
                                             L"trial: hub row result", L"trial: hub row 7", L"trial: hub row result",
                                             L"trial: hub row 1", L"trial: hub row result 1", L"trial: hub\r"}));
    EXPECT_EQ(first_log.find(L"SCRIPT"), std::wstring::npos) << "script errors in the first run's log";
    const std::vector<uint8_t> saved = file_bytes(slot3);
    ASSERT_FALSE(saved.empty()) << "no save004.dat";
    const std::string printed = savetool_print(slot3);
    write_text(run.out / "save004.json", std::wstring(printed.begin(), printed.end()));
    ASSERT_FALSE(printed.empty()) << "savetool did not print save004.dat";
    expect_print_golden(printed, L"tests/app/window/golden/whole_game_save004.json");

    // 4. A new start over the same settings and saves: the title, Load, slot 3, Y.
    marovel::test::GameProcess again;
    ASSERT_TRUE(again.start(marovel::test::game_folder_with(L"whole_game_again", L"demo"), kTestStart));
    run.window = pass_start(again.pi.dwProcessId);
    ASSERT_NE(run.window, nullptr) << "the second start showed no window";
    SetForegroundWindow(run.window);
    ASSERT_TRUE(wait_for([] { return log_has(L"trial: title top"); })) << "no title on the second start";
    // The load menu opens over the frame the title shows then (its picture below is of that
    // backdrop): the title's items have slid and faded in first, as for the first start's picture.
    wait_frames(120);
    const bool load_chosen = wait_for([&] {
        for (int i = 0; i < 4; ++i)
            send_key(VK_UP);
        send_key(VK_DOWN);
        const unsigned long before_load = menu_fronts();
        send_key(VK_RETURN);
        return wait_for([] { return log_has(L"trial: title item"); }, 3) && wait_menu_after(before_load);
    }, 60);
    ASSERT_TRUE(load_chosen && log_has(L"trial: title item 2")) << "Load was not chosen; the log ends:\n" << tail_of_log();
    for (int i = 0; i < 3; ++i)
        send_key(VK_DOWN);
    run.picture("load_slot", width, height);
    // The cursor pulses on the card of slot 3, the fourth of the left column; the title's star
    // turns all the time, and the backdrop keeps it at whatever turn it had as the menu opened.
    expect_golden_screen(run, "whole_game_", "load_menu", {{252, 442, 708, 558}, {1105, 40, 1215, 155}});
    EXPECT_TRUE(open_with(VK_RETURN)) << "no question before the load";
    send_key('Y');
    ASSERT_TRUE(wait_for([] { return log_has(L"trial: loaded"); }, 60)) << "no load; the log ends:\n" << tail_of_log();
    ASSERT_TRUE(back_at_hub(0)) << "the load did not come back to the hub";
    // Shift+PrintScreen dumps the save information: the loaded hub's caption is the text the next
    // autosave writes, under the loaded image's header.
    press_chord({VK_SHIFT, VK_SNAPSHOT});
    EXPECT_TRUE(wait_for([] { return log_has(L"AutoSave   : The hub\r"); }, 20))
        << "no autosave text in the dump; the log ends:\n" << tail_of_log();
    EXPECT_TRUE(log_has(L"ProductName: marovel_4\r")) << "no save header in the dump";
    EXPECT_TRUE(log_has(L"label      : ")) << "no scene in the dump";
    // The window menu's Quick Save: slot 0 without a question, the same bytes as slot 3.
    PostMessageW(run.window, WM_COMMAND, 41001, 0);
    ASSERT_TRUE(wait_for([&] { return fs::exists(fs::path(quick)) && file_bytes(quick).size() == saved.size(); }, 30))
        << "no quick save";
    EXPECT_TRUE(file_bytes(quick) == saved) << "save001.dat differs from save004.dat";

    // 5. Continue: dusk, the last pages, the staff roll (the first one cannot be skipped) and the
    // title again.
    unsigned long before_continue = 0;
    ASSERT_TRUE(choose_hub_row(continue_row, before_continue)) << "Continue was not taken";
    ASSERT_TRUE(press_until(VK_RETURN, L"trial: staff roll", 90)) << "no staff roll; the log ends:\n" << tail_of_log();
    ASSERT_TRUE(wait_for([] { return log_has(L"trial: title restart"); }, 120))
        << "no title after the staff roll; the log ends:\n" << tail_of_log();
    EXPECT_TRUE(no_live_effects("at the title after the staff roll"));
    const std::wstring second_log = game_log();
    write_text(run.out / "game-2.log", second_log);
    EXPECT_TRUE(markers_in_order(second_log, {L"test start:", L"trial: title top", L"trial: title item 2",
                                              L"trial: loaded", L"trial: hub\r", L"trial: hub left",
                                              L"trial: staff roll", L"trial: staff roll ended",
                                              L"trial: title restart"}));
    EXPECT_EQ(second_log.find(L"SCRIPT"), std::wstring::npos) << "script errors in the second run's log";
    std::uint32_t staff_skip = 0;
    EXPECT_TRUE(RegReadDword(L"main", L"StaffSkip", &staff_skip));
    EXPECT_EQ(staff_skip, 1u);
    PostMessageW(run.window, WM_COMMAND, 41003, 0);
    EXPECT_TRUE(again.wait_exit(60000)) << "the second run did not end";
    run.window = nullptr;
    const std::wstring second_whole_log = game_log();
    write_text(run.out / "game-2-exit.log", second_whole_log);
    EXPECT_TRUE(no_stale_release(second_whole_log)) << "the second run";
}

} // namespace
