// The demo scenario in the real game: "trial" runs from "top" on the demo data, its title takes
// the keyboard cursor up to "New Game" and Return starts the story; Return reads the pages on,
// the choice shows its rows and the second row leads to its own page; the ending's staff roll
// returns to the title.
#include "app/main_window.h"
#include "app/scene_state.h"
#include "foundation/files/folders.h"
#include "foundation/log/debug_log.h"
#include "foundation/settings/registry_settings.h"
#include "tests/app/window/game_process.h"
#include "tests/app/window/game_screen.h"
#include "tests/app/window/game_start.h"
#include "tests/input_audio/window/sound_sink.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using marovel::test::wait_for;

using marovel::test::choose_new_game;
using marovel::test::game_log;
using marovel::test::log_has;
using marovel::test::press_until;
using marovel::test::screenshot_pixels;
using marovel::test::send_key;

// Pixels of the rows top..bottom that differ between two grabs of one size; -1 for other sizes.
int differing_pixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width, int top, int bottom)
{
    if (a.size() != b.size() || width <= 0)
        return -1;
    const int height = int(a.size() / size_t(width));
    int differ = 0;
    for (int y = std::max(0, top); y < std::min(bottom, height); ++y)
        for (int x = 0; x < width; ++x)
            differ += (a[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF) !=
                      (b[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF);
    return differ;
}

// Pixels that are not black.
int lit_pixels(const std::vector<uint32_t>& a)
{
    int n = 0;
    for (uint32_t p : a)
        n += (p & 0xFFFFFF) != 0;
    return n;
}

// Whether a pixel of the colour (each channel within 24) lies within 48 pixels of the point given
// as fractions of the picture.
bool colour_near(const std::vector<uint32_t>& a, int width, int height, double fx, double fy, uint32_t rgb)
{
    if (width <= 0 || a.size() != size_t(width) * size_t(height))
        return false;
    const int cx = int(fx * width), cy = int(fy * height);
    for (int y = std::max(0, cy - 48); y < std::min(height, cy + 48); ++y)
        for (int x = std::max(0, cx - 48); x < std::min(width, cx + 48); ++x) {
            const uint32_t p = a[size_t(y) * size_t(width) + size_t(x)];
            bool close = true;
            for (int shift : {0, 8, 16})
                close = close && std::abs(int((p >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) <= 24;
            if (close)
                return true;
        }
    return false;
}

// What the game says of its active list menu: rows, selection, the row its last drawing lit and
// that highlight's opacity; rows -1 when the game does not answer.
struct list_menu_state_t {
    int rows = -1, selection = -1, lit = -1;
    unsigned alpha = 0;
};

list_menu_state_t list_menu_state()
{
    list_menu_state_t s;
    unsigned long answer = 0;
    if (!marovel::test::ask_game(kSceneStateMessage, answer) || answer != 1)
        return s;
    const std::wstring log = game_log();
    const size_t at = log.rfind(L"; list menu rows ");
    if (at == std::wstring::npos ||
        swscanf(log.c_str() + at, L"; list menu rows %d selection %d lit %d alpha %u", &s.rows, &s.selection, &s.lit,
                &s.alpha) != 4)
        s.rows = -1;
    return s;
}

} // namespace

TEST(TrialScene, PlaysFromTopThroughTheChoice)
{
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\QuillaneWorks\\marovel_4_trial");
    RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
    RegWriteDword(L"main", L"CaptureFormat", 0);
    const std::wstring shots = std::wstring(CreateWriteFileName(WriteFolderTable, kWriteUser, L"ss"));
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(shots), ignored);
    const std::wstring folder = marovel::test::game_folder_with(L"trial_window", L"demo");
    marovel::test::GameProcess game;
    ASSERT_TRUE(game.start(folder));
    const char* failed = "";
    HWND window = marovel::test::pass_first_start(game.pi.dwProcessId, &failed);
    ASSERT_NE(window, nullptr) << failed;
    SetForegroundWindow(window);

    const bool first = choose_new_game();
    // The sound device opened (and the sink file started again) at start-up: what plays from now
    // on lies past this size. Music 1 plays on from the first page.
    const uint64_t sound_before = marovel::test::sound_sink_size();
    DWORD_PTR answer = 0;
    const bool responding = SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 3000, &answer) != 0;
    std::string windows;
    struct Walk {
        DWORD pid;
        std::string* out;
    } walk{game.pi.dwProcessId, &windows};
    EnumWindows(
        [](HWND w, LPARAM data) -> BOOL {
            auto* k = reinterpret_cast<Walk*>(data);
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            if (pid == k->pid && IsWindowVisible(w)) {
                char name[64]{}, title[128]{};
                GetClassNameA(w, name, 64);
                GetWindowTextA(w, title, 128);
                *k->out += std::string(name) + " '" + title + "'; ";
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&walk));
    ASSERT_TRUE(first) << "the first page; the game " << (responding ? "responds" : "hangs") << "; windows: " << windows;
    // The first page reveals: the message window's band changes between two pictures.
    int width = 0, height = 0;
    const std::vector<uint32_t> early = screenshot_pixels(window, shots, width, height);
    std::vector<uint32_t> late;
    const bool revealing = wait_for([&] {
        late = screenshot_pixels(window, shots, width, height);
        return differing_pixels(early, late, width, height * 2 / 3, height) > 0;
    }, 30);
    ASSERT_FALSE(late.empty()) << "no screenshot";
    EXPECT_GT(lit_pixels(late), width * height / 2) << "the background is not drawn";
    EXPECT_TRUE(revealing) << "the text did not change on screen";
    // Music 1 plays into the sound device.
    EXPECT_TRUE(wait_for([&] { return marovel::test::sound_sink_peak(sound_before) > 1000; }, 30))
        << "no music reached the sound sink";

    EXPECT_TRUE(press_until(VK_RETURN, L"trial: page 2 top"));
    // Orilan's standing picture fades in at the centre of the stage: her face's colour.
    EXPECT_TRUE(wait_for([&] {
        const std::vector<uint32_t> standing = screenshot_pixels(window, shots, width, height);
        return colour_near(standing, width, height, 0.5, 250.0 / 720, 0xF0C8A0);
    }, 30)) << "no standing picture";
    const uint64_t before_voice = marovel::test::sound_sink_size();
    EXPECT_TRUE(press_until(VK_RETURN, L"trial: page 3 top"));
    EXPECT_TRUE(wait_for([&] { return marovel::test::sound_sink_peak(before_voice) > 1000; }, 30))
        << "nothing reached the sound sink on the voiced page";
    EXPECT_TRUE(press_until(VK_RETURN, L"trial: page 4 crossroads"));
    // The gate wipes in over the camp and Orilan steps aside to the right.
    bool gate_shown = false, stepped_aside = false;
    wait_for([&] {
        const std::vector<uint32_t> gate = screenshot_pixels(window, shots, width, height);
        gate_shown = colour_near(gate, width, height, 505.0 / 1280, 300.0 / 720, 0x5A5650);
        stepped_aside = colour_near(gate, width, height, 0.75, 200.0 / 720, 0xF0C8A0);
        return gate_shown && stepped_aside;
    }, 60);
    EXPECT_TRUE(gate_shown) << "no gate";
    EXPECT_TRUE(stepped_aside) << "Orilan did not step aside";
    // The choice: down to the second row, then Return decides it. The menu takes keys once it is
    // shown and has the keys; Down comes a few times, and the menu does not wrap, so the cursor
    // stays on the last row (the ruins); one Up goes back to the second.
    const std::vector<uint32_t> crossroads = screenshot_pixels(window, shots, width, height);
    const unsigned long before_choice = marovel::test::menu_fronts();
    ASSERT_TRUE(marovel::test::press_once_until(VK_RETURN, L"trial: choice"));
    // The rows show over the stage before the menu takes keys.
    EXPECT_TRUE(wait_for([&] {
        const std::vector<uint32_t> now = screenshot_pixels(window, shots, width, height);
        return differing_pixels(crossroads, now, width, 0, height * 2 / 3) > 0;
    }, 30)) << "no choice rows on screen";
    EXPECT_TRUE(marovel::test::wait_menu_after(before_choice)) << "the choice takes no keys";
    for (int i = 0; i < 3; ++i)
        send_key(VK_DOWN);
    send_key(VK_UP);
    EXPECT_TRUE(press_until(VK_RETURN, L"trial: chose 1"));
    EXPECT_TRUE(press_until(VK_RETURN, L"trial: page 6 crossroads"));
    // The closing page fills the dusk with fireflies: once the dusk stands still, the stage above
    // the message window changes and keeps moving.
    std::vector<uint32_t> dusk;
    EXPECT_TRUE(wait_for([&] {
        const std::vector<uint32_t> first = screenshot_pixels(window, shots, width, height);
        dusk = screenshot_pixels(window, shots, width, height);
        return differing_pixels(first, dusk, width, 0, height * 2 / 3) == 0;
    }, 30)) << "the dusk does not settle";
    ASSERT_TRUE(marovel::test::press_once_until(VK_RETURN, L"trial: page 7 crossroads"));
    EXPECT_TRUE(wait_for([&] {
        const std::vector<uint32_t> first = screenshot_pixels(window, shots, width, height);
        const std::vector<uint32_t> next = screenshot_pixels(window, shots, width, height);
        return differing_pixels(dusk, first, width, 0, height * 2 / 3) > 50 &&
               differing_pixels(first, next, width, 0, height * 2 / 3) > 0;
    }, 30)) << "no fireflies over the dusk";
    // The ending: the staff roll over its music (about 15 s and a four-second fade), then the
    // title again; from now on a roll may be skipped.
    EXPECT_TRUE(press_until(VK_RETURN, L"trial: staff roll"));
    EXPECT_TRUE(wait_for([] { return log_has(L"trial: title restart"); }, 120)) << "the roll did not return to the title";
    uint32_t skip = 0;
    EXPECT_TRUE(RegReadDword(L"main", L"StaffSkip", &skip));
    EXPECT_EQ(skip, 1u);
    const std::wstring log = game_log();
    EXPECT_EQ(log.find(L"SCRIPT"), std::wstring::npos) << "script errors in the log";
    // Exit from the window menu leaves without the quit question.
    PostMessageW(window, WM_COMMAND, 41003, 0);
    game.wait_exit(30000);
}

// The first choice of a run as a player with a mouse meets it: the pointer rests where the
// player left it (over the message window, over the stage above the rows, after a click on the
// page, where the rows will stand, or off the picture on the window's caption), the choice opens under it and the first row lights up without a key, as every later
// choice's does.
TEST(TrialScene, TheFirstChoiceLightsItsFirstRowUnderARestingPointer)
{
    struct resting_t {
        const char* name;
        double fx, fy;  // the pointer, as fractions of the client area
        bool click;     // the page before the choice is read on with a click there
    };
    const resting_t cases[] = {
        {"over the message window", 0.5, 0.88, false},
        {"over the stage", 0.5, 0.15, false},
        {"after a click on the page", 0.3, 0.85, true},
        {"where the rows will stand", 0.5, 0.5, false},
        {"over the window's caption", 0.5, -0.02, false},
    };
    for (const resting_t& c : cases) {
        SCOPED_TRACE(c.name);
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\QuillaneWorks\\marovel_4_trial");
        RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
        const std::wstring folder = marovel::test::game_folder_with(L"trial_first_choice", L"demo");
        marovel::test::GameProcess game;
        ASSERT_TRUE(game.start(folder, L"--test-start"));
        const char* failed = "";
        HWND window = marovel::test::pass_first_start(game.pi.dwProcessId, &failed);
        ASSERT_NE(window, nullptr) << failed;
        SetForegroundWindow(window);
        ASSERT_TRUE(choose_new_game());
        ASSERT_TRUE(press_until(VK_RETURN, L"trial: page 4 crossroads"));
        RECT client{};
        GetClientRect(window, &client);
        const POINT rest{LONG(client.right * c.fx), LONG(client.bottom * c.fy)};
        marovel::test::move_pointer(rest);
        const unsigned long before_choice = marovel::test::menu_fronts();
        if (c.click) {
            ASSERT_TRUE(wait_for([&] {
                if (log_has(L"trial: choice"))
                    return true;
                marovel::test::left_button(false);
                marovel::test::left_button(true);
                return wait_for([] { return log_has(L"trial: choice"); }, 5);
            }, 60));
        } else {
            ASSERT_TRUE(marovel::test::press_once_until(VK_RETURN, L"trial: choice"));
        }
        ASSERT_TRUE(marovel::test::wait_menu_after(before_choice)) << "the choice takes no keys";
        // The highlight pulses from nothing; within two of its beats it has shown on the first row.
        list_menu_state_t s;
        unsigned brightest = 0;
        wait_for([&] {
            s = list_menu_state();
            if (s.lit == 0)
                brightest = std::max(brightest, s.alpha);
            return brightest > 128;
        }, 10);
        EXPECT_EQ(s.rows, 3);
        EXPECT_EQ(s.selection, 0);
        EXPECT_EQ(s.lit, 0) << "no row lit";
        EXPECT_GT(brightest, 128u) << "the first row's highlight never showed";
        PostMessageW(window, WM_COMMAND, 41003, 0);
        game.wait_exit(30000);
    }
}
