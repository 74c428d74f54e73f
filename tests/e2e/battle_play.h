// Playing the ruins' battle of "trial" in the real game with the keyboard, shared by the battle's
// end-to-end driver and the whole game's test. The player's keys go to the game only while the
// battle waits for a command: the main window answers how many times the battle came to wait and
// whether it waits now, so a command's keys go out once it waits and the command is over once the
// count grows (or a box asks a question, or the battle ends). The developer console's dump ("log"
// typed with the Applications key held; the console answers only in the command phase) says where
// the player, the enemy and the exit stand; a dump is taken when the walk needs one, and several
// steps go along a way planned over the dump's grid between dumps. Every dump, the screenshots and
// the game's log are written to the output folder (MAROVEL_E2E_OUT).
#pragma once

#include "app/main_window.h"
#include "app/scene_state.h"
#include "foundation/files/folders.h"
#include "foundation/log/debug_log.h"
#include "foundation/settings/registry_settings.h"
#include "tests/app/window/game_process.h"
#include "tests/app/window/game_screen.h"
#include "tests/app/window/game_start.h"
#include "tests/e2e/battle_dump.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace marovel::e2e {

using marovel::test::key_event;
using marovel::test::log_count;
using marovel::test::log_has;
using marovel::test::press_until;
using marovel::test::send_key;
using marovel::test::wait_for;

inline std::string env(const char* name, const char* fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

inline std::filesystem::path out_folder()
{
    const std::filesystem::path out(env("MAROVEL_E2E_OUT", "."));
    std::error_code ignored;
    std::filesystem::create_directories(out, ignored);
    return out;
}

inline void write_text(const std::filesystem::path& path, const std::wstring& text)
{
    std::ofstream f(path, std::ios::binary);
    const std::string utf8 = narrow(text);
    f.write(utf8.data(), std::streamsize(utf8.size()));
}

// Keys held down together, then let go together; each change goes out as one input and waits
// for the game's frames, so that the game reads the keys down in one frame (a diagonal's two
// arrows in the same one) and up in a later one.
inline void send_keys(const std::vector<WORD>& keys, bool up)
{
    if (!up)
        marovel::test::keep_game_in_front();
    std::vector<INPUT> inputs(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        const WORD k = up ? keys[keys.size() - 1 - i] : keys[i];
        inputs[i].type = INPUT_KEYBOARD;
        inputs[i].ki.wVk = k;
        inputs[i].ki.wScan = WORD(MapVirtualKeyW(k, MAPVK_VK_TO_VSC));
        inputs[i].ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    }
    SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
}

inline void press_chord(const std::vector<WORD>& keys)
{
    // Two frames down: long enough to be read, too short for a held walk's repeat.
    send_keys(keys, false);
    marovel::test::wait_frames(2, 30);
    send_keys(keys, true);
    marovel::test::wait_frames(3, 30);
}

// The arrow keys that walk (or turn) in a direction, 0 up and clockwise.
inline std::vector<WORD> arrows_for(int direction)
{
    switch (direction) {
    case 0: return {VK_UP};
    case 1: return {VK_UP, VK_RIGHT};
    case 2: return {VK_RIGHT};
    case 3: return {VK_DOWN, VK_RIGHT};
    case 4: return {VK_DOWN};
    case 5: return {VK_DOWN, VK_LEFT};
    case 6: return {VK_LEFT};
    case 7: return {VK_UP, VK_LEFT};
    default: return {};
    }
}

// One run of the game: started, the first start answered, the story played to the ruins' battle.
class BattleRun {
public:
    std::filesystem::path out = out_folder();
    std::wstring shots;
    marovel::test::GameProcess game;
    HWND window = nullptr;
    int dumps = 0;
    int pictures = 0;
    int commands = 0;
    // The player's attacks among the commands: each is one action that may take the enemy's HP.
    int attacks = 0;
    std::vector<dump_t> history;

    ~BattleRun()
    {
        write_text(out / "game.log", marovel::test::game_log());
        if (window)
            PostMessageW(window, WM_COMMAND, 41003, 0);
        game.wait_exit(30000);
    }

    // The game started from a fresh scratch folder over the demo data with empty settings, the
    // first start's questions answered; `arguments` go on its command line. True once the main
    // window is there.
    bool launch(const char** failed, const wchar_t* scratch = L"e2e_battle", const std::wstring& arguments = L"")
    {
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\QuillaneWorks\\marovel_4_trial");
        RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
        RegWriteDword(L"main", L"CaptureFormat", 0);
        marovel::test::played_game_settings();
        // The build's program plays with linear texture filters (battle.sh): the software
        // renderer's anisotropic filtering has held a frame for minutes.
        if (std::getenv("MAROVEL_GAME_DATA") == nullptr) {
            std::uint32_t min_filter = 99, mag_filter = 99;
            RegReadDword(L"main", L"TextureFilterMin", &min_filter);
            RegReadDword(L"main", L"TextureFilterMag", &mag_filter);
            if (min_filter > 1 || mag_filter > 1)
                return *failed = "the build's program would play with anisotropic texture filters (battle.sh sets "
                                 "MAROVEL_E2E_TEXTURE_FILTER=1)",
                       false;
        }
        shots = std::wstring(CreateWriteFileName(WriteFolderTable, kWriteUser, L"ss"));
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(shots), ignored);
        const std::wstring folder = marovel::test::game_folder_with(scratch, L"demo");
        if (!game.start(folder, arguments))
            return *failed = "the game did not start", false;
        window = marovel::test::pass_first_start(game.pi.dwProcessId, failed);
        if (!window)
            return false;
        SetForegroundWindow(window);
        return true;
    }

    bool start(const char** failed, const std::wstring& arguments = L"")
    {
        if (!launch(failed, L"e2e_battle", arguments))
            return false;
        if (!marovel::test::choose_new_game())
            return *failed = "New Game", false;
        return true;
    }

    // Pages on to the crossroads' choice, the last row ("Enter the ruins"), the ruins' page and
    // their choice; `row` picks the enemy. True once the battle runs.
    bool enter_ruins(int row, const char** failed)
    {
        // The story's first pages, loaded and typed out at a frame a second on a loaded machine (a
        // soak of three games beside six builds), have taken more than a minute.
        unsigned long frames_before = 0, frames_after = 0;
        marovel::test::ask_game(kPresentedFramesMessage, frames_before);
        if (!press_until(VK_RETURN, L"trial: page 4 crossroads", 180)) {
            // Whether the game went on drawing, and whether the keys went to its window.
            marovel::test::ask_game(kPresentedFramesMessage, frames_after);
            printf("the page walk: %lu frames presented, the game's window %s the foreground window\n",
                   frames_after - frames_before, GetForegroundWindow() == window ? "is" : "is not");
            // A run with "--test-start" also tells what the page waits on (the line goes to the log).
            unsigned long answered = 0;
            if (marovel::test::ask_game(kSceneStateMessage, answered) && answered == 1)
                printf("the scene: %s\n", marovel::test::tail_of_log().c_str());
            return *failed = "the crossroads", false;
        }
        const unsigned long before_choice = marovel::test::menu_fronts();
        if (!marovel::test::press_once_until(VK_RETURN, L"trial: choice"))
            return *failed = "the crossroads' choice", false;
        if (!marovel::test::wait_menu_after(before_choice))
            return *failed = "the crossroads' choice takes no keys", false;
        // Two Downs to the last of the three rows: a third, spare one could still be waiting when
        // the choice closes and move the ruins' choice a row down.
        for (int i = 0; i < 2; ++i)
            send_key(VK_DOWN);
        if (!press_until(VK_RETURN, L"trial: chose 2"))
            return *failed = "the ruins' row", false;
        const unsigned long before_ruins = marovel::test::menu_fronts();
        if (!marovel::test::press_once_until(VK_RETURN, L"trial: ruins choice"))
            return *failed = "the ruins' page", false;
        if (!marovel::test::wait_menu_after(before_ruins))
            return *failed = "the ruins' choice takes no keys", false;
        // From the top row, whatever row the cursor came up on: now and then it has come up a row
        // down, after the crossroads' choice (the rows stop at the first and the last).
        for (int i = 0; i < 4; ++i)
            send_key(VK_UP);
        for (int i = 0; i < row; ++i)
            send_key(VK_DOWN);
        // Making the battle loads its floor, its actors and its shaders: on a loaded machine (a soak
        // plays several games at once) that has taken more than half a minute.
        if (!press_until(VK_RETURN, L"trial: battle run", 120))
            return *failed = "the battle did not start", false;
        return true;
    }

    // The whole way into the battle of the ruins' row `row`, and the battle's first dump as it
    // waits for the player.
    bool enter_battle(int row, dump_t& first, const char** failed, const std::wstring& arguments = L"")
    {
        if (!start(failed, arguments))
            return false;
        const size_t captions = log_count(kCaptionUp);
        if (!enter_ruins(row, failed))
            return false;
        // The floor's caption stays up for a few seconds of the battle's own time from its start,
        // and the first dump can take longer than that on a loaded machine: its picture is taken
        // as soon as the game says the caption is up (battle_picture looks for it there; the
        // camera may still be on its way to the player then).
        caption_shot.clear();
        if (wait_for([&] { return log_count(kCaptionUp) > captions; }, 60))
            caption_shot = picture("caption", caption_width, caption_height);
        first = dump();
        if (!first.player())
            return *failed = "no dump of the battle waiting for the player", false;
        return true;
    }

    // The game's line as a narrow caption (the floor's name) has faded in.
    static constexpr const wchar_t* kCaptionUp = L"battle view: the narrow caption is up";
    // The picture taken as the battle's floor caption came up (empty when it did not).
    std::vector<uint32_t> caption_shot;
    int caption_width = 0, caption_height = 0;

    // Battles of this run already over before the one that runs now.
    size_t finished_battles = 0;

    bool battle_over() const { return log_count(L"trial: battle result") > finished_battles; }

    // The main window's answer about the battle's waits: twice the count of command phases, plus
    // 1 while the battle waits for a command now.
    static unsigned long waits() { return marovel::test::ask_count(kBattleWaitsMessage); }

    // Holds the battle's next command phase, or lets it go: 1 when the game took it, 0 when it
    // answered that it does not (a run started without "--test-start"), -1 when it did not
    // answer in time (it may still take the question later).
    static int hold_next_command_phase(bool held)
    {
        unsigned long answer = 0;
        if (!marovel::test::ask_game(kBattleHoldMessage, answer, held ? 1 : 0))
            return -1;
        return answer == 1 ? 1 : 0;
    }

    // Waits until the battle waits for a command now.
    bool await_waiting(int seconds = 60)
    {
        return wait_for([&] { return (waits() & 1) != 0 || battle_over(); }, seconds) && !battle_over();
    }

    // What became of a command: the battle waits for the next one, a box asks a question (the
    // stop's or the defeat's), the battle is over, or nothing came in time.
    enum class after_t { waits, box, over, stuck };

    // How long a command may take before it counts as stuck: 120 s, or MAROVEL_E2E_COMMAND_WAIT
    // seconds. On a machine loaded with several games and builds the game has drawn about a frame
    // a second, and a frame carries at most a fifteenth of a second of the presentation: an attack
    // whose presentation takes a few seconds took over 20 s to come back, and went on (the game's
    // log of it counted its frames). Only a battle that really stopped counts as stuck.
    static int command_wait()
    {
        const int asked = std::atoi(env("MAROVEL_E2E_COMMAND_WAIT", "120").c_str());
        return asked > 0 ? asked : 120;
    }

    // One command's keys, sent while the battle waits; then the wait for what the command led to.
    after_t command(const std::vector<WORD>& keys, int seconds = command_wait())
    {
        if (!await_waiting())
            return battle_over() ? after_t::over : after_t::stuck;
        const unsigned long before = waits();
        const unsigned long fronts = marovel::test::menu_fronts();
        // A key still down when the battle waits again is the player holding it: another turn,
        // and on a loaded machine one frame can hold the whole of a skipped turn. A confirm is a
        // tap: the keys go down and up at once and the game reads them down in exactly one frame.
        // A step needs its arrows held over a few frames (a diagonal's two arrows may come a
        // moment apart); they go up in the frame after the battle took the step, or after ten
        // frames when it took none (the questions go out back to back: each is answered between
        // two frames).
        const bool walk = std::any_of(keys.begin(), keys.end(), [](WORD k) { return k >= VK_LEFT && k <= VK_DOWN; }) &&
                          std::find(keys.begin(), keys.end(), WORD(VK_TAB)) == keys.end();
        // A step's turn can be over, and the next command phase begun, within the frames it takes
        // to see the step taken and let its keys go: the keys would walk again there. A run with
        // "--test-start" holds the next command phase until the game has read them up.
        const bool held = walk && hold_next_command_phase(true) != 0;
        send_keys(keys, false);
        if (walk) {
            unsigned long frame0 = 0;
            marovel::test::ask_game(kPresentedFramesMessage, frame0);
            for (const ULONGLONG end = GetTickCount64() + 30000; GetTickCount64() < end;) {
                unsigned long frame = 0;
                if (waits() != before || battle_over() ||
                    (marovel::test::ask_game(kPresentedFramesMessage, frame) && frame - frame0 >= 10))
                    break;
            }
        }
        send_keys(keys, true);
        marovel::test::wait_frames(3, 30);
        if (held)
            wait_for([] { return hold_next_command_phase(false) == 1; }, 120);
        ++commands;
        return outcome(before, fronts, seconds);
    }

    // A command given through the battle's menus: `choose` opens them and picks an action while
    // the battle waits (false when a menu did not come); then the wait for what the action led to.
    after_t menu_command(const std::function<bool()>& choose, int seconds = std::max(30, command_wait()))
    {
        if (!await_waiting())
            return battle_over() ? after_t::over : after_t::stuck;
        const unsigned long before = waits();
        if (!choose())
            return after_t::stuck;
        ++commands;
        // No skip input here: a menu still open would take the Ctrl key as its own.
        return outcome(before, marovel::test::menu_fronts(), seconds, false);
    }

    // What came of a command sent when the waits count was `before` and `fronts` menus had come
    // to the front.
    after_t outcome(unsigned long before, unsigned long fronts, int seconds, bool skip = true)
    {
        // The right Ctrl key held speeds the turn's presentation up (the skip input); it goes up
        // again before anything else is pressed.
        if (skip)
            key_event(VK_RCONTROL, false);
        after_t result = after_t::stuck;
        wait_for([&] {
            const unsigned long now = waits();
            if (battle_over())
                result = after_t::over;
            else if ((now >> 1) > (before >> 1) && (now & 1))
                result = after_t::waits;
            else if (marovel::test::menu_fronts() != fronts)
                result = after_t::box;
            else
                return false;
            return true;
        }, seconds);
        if (skip)
            key_event(VK_RCONTROL, true);
        marovel::test::wait_frames(2, 30);
        return result;
    }

    // Types a console word with the Applications key held; the key stays down until the console
    // has answered (its header in the log) or the battle is over.
    bool console_word(const char* word, const wchar_t* header, int seconds = 90)
    {
        const size_t before = log_count(header);
        key_event(VK_APPS, false);
        marovel::test::wait_frames(2, 30);
        // The word's letters go out as one input: the game takes them as typed characters in
        // one frame.
        std::vector<INPUT> letters;
        for (const char* c = word; *c; ++c)
            for (bool up : {false, true}) {
                INPUT in{};
                in.type = INPUT_KEYBOARD;
                in.ki.wVk = WORD(VkKeyScanA(*c) & 0xFF);
                in.ki.wScan = WORD(MapVirtualKeyW(in.ki.wVk, MAPVK_VK_TO_VSC));
                in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
                letters.push_back(in);
            }
        SendInput(UINT(letters.size()), letters.data(), sizeof(INPUT));
        const bool answered =
            wait_for([&] { return log_count(header) > before || battle_over(); }, seconds) && log_count(header) > before;
        key_event(VK_APPS, true);
        marovel::test::wait_frames(2, 30);
        return answered;
    }

    // The dump of the battle as it waits for the player's command; empty units when the battle
    // did not come back to the command phase.
    dump_t dump(int seconds = 90)
    {
        dump_t d;
        if (!console_word("log", L"@LOG", seconds))
            return d;
        // The dump's lines follow its header; a moment for the whole block, up to its closing
        // separator, to reach the log.
        wait_for([&] { return parse_last_dump(marovel::test::game_log()).complete; }, 10);
        const std::wstring log = marovel::test::game_log();
        d = parse_last_dump(log);
        ++dumps;
        write_text(out / ("dump-" + std::to_string(dumps) + ".txt"), d.header + L"\n" + d.text + d.tables);
        history.push_back(d);
        return d;
    }

    // The game's screenshot of its next frame, kept in the output folder; its pixels.
    std::vector<uint32_t> picture(const char* name, int& width, int& height)
    {
        const ULONGLONG began = GetTickCount64();
        unsigned long frames_before = 0;
        const bool counted = marovel::test::ask_game(kPresentedFramesMessage, frames_before);
        std::wstring taken;
        std::vector<uint32_t> pixels = marovel::test::screenshot_pixels(window, shots, width, height, &taken);
        ++pictures;
        printf("picture %s: %d x %d after %llu ms\n", name, width, height,
               static_cast<unsigned long long>(GetTickCount64() - began));
        if (pixels.empty()) {
            // Whether the game went on drawing meanwhile (a lost request) or not (a stop), and
            // what its log said of its message loop.
            unsigned long frames_after = 0;
            if (counted && marovel::test::ask_game(kPresentedFramesMessage, frames_after))
                printf("  the game presented %lu frames meanwhile\n", frames_after - frames_before);
            else
                printf("  the game answered no question of its frames\n");
            const std::wstring log = marovel::test::game_log();
            const size_t stop = log.rfind(L"main window: the message loop has not come round");
            if (stop != std::wstring::npos)
                printf("  %s\n", narrow(log.substr(stop, log.find(L'\r', stop) - stop)).c_str());
            fflush(stdout);
        }
        std::error_code error;
        if (!taken.empty())
            std::filesystem::copy_file(std::filesystem::path(taken), out / (std::to_string(pictures) + "-" + name + ".bmp"),
                                       std::filesystem::copy_options::overwrite_existing, error);
        return pixels;
    }

    // Walks one step of the shortest way to the cell over the dump's grid; waits a turn when
    // there is none (the way is blocked, or the player stands on the cell).
    after_t step_toward(const dump_t& d, int x, int z)
    {
        const unit_line_t* player = d.player();
        const int direction = player ? first_step(d, player->x, player->z, x, z) : -1;
        return direction < 0 ? wait_turn() : command(arrows_for(direction));
    }

    // Turns in place (the Tab hold, which takes no turn) toward the cell unless the player faces
    // it, once the battle waits. False when it does not wait.
    bool face_toward(const unit_line_t& player, int x, int z)
    {
        if (!await_waiting())
            return false;
        const int direction = direction_to(player.x, player.z, x, z);
        if (player.facing != direction) {
            std::vector<WORD> keys = {VK_TAB};
            for (WORD k : arrows_for(direction))
                keys.push_back(k);
            press_chord(keys);
        }
        return true;
    }

    // Faces the cell (see face_toward), then attacks with Return.
    after_t attack_toward(const unit_line_t& player, int x, int z)
    {
        if (!face_toward(player, x, z))
            return battle_over() ? after_t::over : after_t::stuck;
        return attack();
    }

    // An attack straight ahead with Return.
    after_t attack()
    {
        ++attacks;
        return command({VK_RETURN});
    }

    // A turn spent waiting: confirm with the left Ctrl key held.
    after_t wait_turn() { return command({VK_LCONTROL, VK_RETURN}); }
};

// The picture of a battle: the field and the HUD are drawn (a good part of the picture is lit)
// and it is not one flat colour.
inline ::testing::AssertionResult battle_drawn(const std::vector<uint32_t>& pixels, int width, int height)
{
    if (pixels.empty() || width <= 0 || height <= 0)
        return ::testing::AssertionFailure() << "no screenshot";
    size_t lit = 0;
    std::map<uint32_t, int> colours;
    for (uint32_t p : pixels) {
        lit += (p & 0xFFFFFF) != 0;
        if (colours.size() < 64)
            ++colours[p & 0xFFFFFF];
    }
    if (lit < pixels.size() / 5)
        return ::testing::AssertionFailure() << "only " << lit << " of " << pixels.size() << " pixels lit";
    if (colours.size() < 8)
        return ::testing::AssertionFailure() << "only " << colours.size() << " colours";
    return ::testing::AssertionSuccess();
}

// The game's picture of its next frame, kept in the output folder, drawn (see battle_drawn).
inline ::testing::AssertionResult picture_drawn(BattleRun& run, const char* name)
{
    int width = 0, height = 0;
    const std::vector<uint32_t> shot = run.picture(name, width, height);
    return battle_drawn(shot, width, height) << " (" << name << ")";
}

// Pixels of a box of the picture whose three channels all exceed `floor`.
inline size_t lit_pixels(const std::vector<uint32_t>& pixels, int width, int height, int x0, int y0, int x1, int y1,
                         uint32_t floor)
{
    size_t n = 0;
    for (int y = y0; y < y1 && y < height; ++y)
        for (int x = x0; x < x1 && x < width; ++x) {
            const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
            if (((p >> 16) & 0xFF) > floor && ((p >> 8) & 0xFF) > floor && (p & 0xFF) > floor)
                ++n;
        }
    return n;
}

// Near-white pixels of a box of the picture: the HUD's panel frames and figures and the names
// under the actors are drawn in them, the dim floor has none.
inline size_t bright_pixels(const std::vector<uint32_t>& pixels, int width, int height, int x0, int y0, int x1, int y1)
{
    return lit_pixels(pixels, width, height, x0, y0, x1, y1, 200);
}

// The red of a companion's HP gauge in a box of the picture.
inline size_t companion_gauge_pixels(const std::vector<uint32_t>& pixels, int width, int height, int x0, int y0,
                                     int x1, int y1)
{
    size_t n = 0;
    for (int y = std::max(y0, 0); y < y1 && y < height; ++y)
        for (int x = std::max(x0, 0); x < x1 && x < width; ++x) {
            const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
            if (((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 120 && (p & 0xFF) < 120)
                ++n;
        }
    return n;
}

// The mean brightness (the channels' mean) of a box of the picture.
inline double mean_brightness(const std::vector<uint32_t>& pixels, int width, int height, int x0, int y0, int x1,
                              int y1)
{
    double sum = 0.0;
    size_t n = 0;
    for (int y = std::max(y0, 0); y < y1 && y < height; ++y)
        for (int x = std::max(x0, 0); x < x1 && x < width; ++x) {
            const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
            sum += double(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3.0;
            ++n;
        }
    return n ? sum / double(n) : 0.0;
}

// The player's round shadow: the camera looks at the ground under the player, so his disc lies
// around the middle of the picture, beneath his feet and above his name, darker than the floor
// beside it on the same rows.
inline ::testing::AssertionResult player_shadow(const std::vector<uint32_t>& shot, int width, int height,
                                                const char* name)
{
    const double disc = mean_brightness(shot, width, height, 628, 354, 652, 367);
    const double floor = (mean_brightness(shot, width, height, 596, 354, 616, 367) +
                          mean_brightness(shot, width, height, 664, 354, 684, 367)) /
                         2.0;
    if (disc + 5.0 > floor)
        return ::testing::AssertionFailure() << "no shadow under the player (the disc's pixels " << disc
                                             << " bright, the floor's beside it " << floor << ", " << name << ")";
    return ::testing::AssertionSuccess();
}

// The battle's own picture (1280 x 720) as it waits for the player: the field is drawn, the
// player's actor stands in the middle with his name beneath (and with `shadow` his round shadow
// under his feet, see player_shadow), and with `hud` the player's panel
// shows at the top left and, with `caption` too, the floor's caption at the top: the caption
// shows as a battle begins and fades after a while, so a picture taken later leaves it out.
// With a dump that shows a companion beside the player, her actor stands where she does: the
// red of her HP gauge lies beneath her, about 55 pixels a cell from the player's.
// After an attack the camera frames the fight rather than the player alone (`fight`): his name
// then lies within a few cells of the middle, up to about two cells up or left of it.
inline ::testing::AssertionResult battle_picture(BattleRun& run, const char* name, bool hud, bool caption = true,
                                                 const dump_t* party = nullptr, bool fight = false,
                                                 bool shadow = false)
{
    int width = 0, height = 0;
    const std::vector<uint32_t> shot = run.picture(name, width, height);
    ::testing::AssertionResult drawn = battle_drawn(shot, width, height);
    if (!drawn)
        return drawn << " (" << name << ")";
    if (width != 1280 || height != 720)
        return ::testing::AssertionFailure() << "a picture of " << width << " x " << height << " (" << name << ")";
    const size_t player = fight ? bright_pixels(shot, width, height, 440, 250, 720, 400)
                                : bright_pixels(shot, width, height, 560, 360, 720, 400);
    if (player < 60)
        return ::testing::AssertionFailure() << "no player with his name in the middle (" << player << " bright pixels, "
                                             << name << ")";
    if (shadow && !fight)
        if (::testing::AssertionResult disc = player_shadow(shot, width, height, name); !disc)
            return disc;
    // The floor's caption at the top in the middle comes with the panels: its letters are light
    // grey over the dark field. It is looked for in the picture taken as the game said it was up
    // (a picture taken later may come after it has gone); without one, in this picture.
    const bool caption_shot = run.caption_width == width && run.caption_height == height &&
                              run.caption_shot.size() == shot.size();
    const size_t letters = lit_pixels(caption_shot ? run.caption_shot : shot, width, height, 540, 45, 740, 80, 100);
    if (hud && caption)
        run.caption_shot.clear();
    if (hud && caption && letters < 100)
        return ::testing::AssertionFailure() << "no floor caption at the top (" << letters << " lit pixels, "
                                             << (caption_shot ? "caption" : name) << ")";
    const size_t panel = bright_pixels(shot, width, height, 0, 0, 270, 50);
    if (hud && panel < 100)
        return ::testing::AssertionFailure() << "no player panel at the top left (" << panel << " bright pixels, "
                                             << name << ")";
    const unit_line_t* companion = party ? party->companion() : nullptr;
    if (companion && party->player() && adjacent(*party->player(), companion->x, companion->z)) {
        const int x = 640 + (companion->x - party->player()->x) * 55;
        const int y = 375 + (companion->z - party->player()->z) * 55;
        const size_t gauge = companion_gauge_pixels(shot, width, height, x - 50, y - 30, x + 50, y + 30);
        if (gauge < 40)
            return ::testing::AssertionFailure() << "no companion's actor with her gauge beside the player (" << gauge
                                                 << " red pixels, " << name << ")";
    }
    return ::testing::AssertionSuccess();
}

// The weak enemy, from the battle's first dump: the player walks to it and attacks until it falls
// (the "kill" scene logs it), then walks onto the exit stop and answers its question yes. Beside
// the enemy he steps aside once when his companion stands apart from it, so that she follows
// into his cell and strikes it too. Tells
// whether the enemy fell and the question was answered; the battle is then over or stuck.
// `waiting`, when given, sees every dump the walk takes, while the battle waits for the command
// that follows it.
inline void win_weak_battle(BattleRun& run, const dump_t& first, bool& killed, bool& answered,
                            const std::function<void(const dump_t&)>& waiting = {})
{
    using after_t = BattleRun::after_t;
    // Kills of earlier battles of the same program do not count.
    const size_t kills_before = log_count(L"trial: kill ");
    auto fell = [&] { return log_count(L"trial: kill ") > kills_before; };

    // A dump before every step (the enemy walks too) and after every four attacks.
    dump_t d = first;
    bool fresh = true, stepped_aside = false;
    answered = false;
    for (int command = 0; command < 100 && !run.battle_over() && !answered; ++command) {
        if (!fresh) {
            d = run.dump();
            if (!d.player())
                break;
        }
        fresh = false;
        if (waiting)
            waiting(d);
        const unit_line_t player = *d.player();
        const unit_line_t* enemy = d.enemy();
        after_t after;
        int side_x = 0, side_z = 0;
        const unit_line_t* companion = d.companion();
        if (!fell() && enemy && enemy->hp > 0 && adjacent(player, enemy->x, enemy->z) && !stepped_aside &&
            companion && !adjacent(*companion, enemy->x, enemy->z) &&
            side_step_cell(d, player, *enemy, side_x, side_z)) {
            // Once, the player makes room beside the enemy for his companion to strike it too.
            stepped_aside = true;
            after = run.step_toward(d, side_x, side_z);
        } else if (!fell() && enemy && enemy->hp > 0 && adjacent(player, enemy->x, enemy->z)) {
            after = run.attack_toward(player, enemy->x, enemy->z);
            // The enemy stays beside the player while it fights back: more attacks go out on the
            // same dump until it falls.
            for (int more = 0; more < 3 && after == after_t::waits && !fell(); ++more)
                after = run.attack();
        } else if (!fell() && enemy && enemy->hp > 0) {
            after = run.step_toward(d, enemy->x, enemy->z);
        } else {
            const object_line_t* exit = d.exit();
            if (!exit) {
                ADD_FAILURE() << "no exit stop:\n" << narrow(d.text);
                break;
            }
            after = run.step_toward(d, exit->x, exit->z);
        }
        if (after == after_t::box) {
            // The exit's stop asks its question once the enemy is down. A menu that takes the keys
            // before the kill is logged is kept as a picture, with the dump and the log's end, so
            // that a run it spoils says what it was.
            if (!fell()) {
                int width = 0, height = 0;
                run.picture("early_box", width, height);
                printf("a menu took the keys before the enemy's fall was logged, on the command after this dump:\n%s\n"
                       "the log ends:\n%s\n", narrow(d.text).c_str(), marovel::test::tail_of_log().c_str());
                fflush(stdout);
            }
            // The stop asks whether to leave the floor: Y answers yes.
            press_chord({'Y'});
            answered = true;
            wait_for([&] { return run.battle_over(); }, 30);
        }
    }
    killed = fell();
}

// The frame times the game logs as it leaves a battle (a run with "--test-start"): the median,
// the 99th percentile and the longest of the frames after the battle's first second. Waits for
// the `count`-th line since the start, prints it after `label` and answers it; empty when it did
// not come. Printed only: the machine's load moves the figures, no test holds them.
inline std::wstring battle_frame_times(size_t count, const char* label, int seconds = 60)
{
    const wchar_t* const header = L"Battle frame times: ";
    if (!wait_for([&] { return log_count(header) >= count; }, seconds))
        return {};
    const std::wstring log = marovel::test::game_log();
    size_t at = std::wstring::npos;
    for (size_t i = 0, from = 0; i < count; ++i, from = at + 1)
        at = log.find(header, from);
    const std::wstring line = log.substr(at, log.find_first_of(L"\r\n", at) - at);
    printf("%s: %s\n", label, narrow(line).c_str());
    fflush(stdout);
    return line;
}

// The "effects" mode (tests/e2e/battle_effects.cpp).
void play_effects(BattleRun& run);

} // namespace marovel::e2e
