// The battle end to end in the real game: "trial" from its title through the crossroads into the
// ruins, a battle there played with the keyboard, and the page after it. Started by
// tests/e2e/battle.sh, which gives it a fresh Wine prefix and save folder; the mode and the output
// folder come through MAROVEL_E2E_MODE and MAROVEL_E2E_OUT.
//
// The player's keys go to the game only while the battle waits for a command: before each command
// the developer console's dump ("log" typed with the Applications key held) is asked for, and the
// console answers only in the command phase. The dump's unit and floor-object lines say where the
// player, the enemy and the exit stand. Every dump, the screenshots and the game's log are written
// to the output folder.
//
// A mode is one function over the shared steps below and a row of the mode table: "basic",
// "defeat" and "escape".
#include "app/main_window.h"
#include "foundation/files/folders.h"
#include "foundation/log/debug_log.h"
#include "foundation/settings/registry_settings.h"
#include "tests/app/window/game_process.h"
#include "tests/app/window/game_screen.h"
#include "tests/app/window/game_start.h"
#include "tests/e2e/battle_dump.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using marovel::test::key_event;
using marovel::test::log_count;
using marovel::test::log_has;
using marovel::test::press_until;
using marovel::test::send_key;
using marovel::test::wait_for;
using namespace marovel::e2e;

std::string env(const char* name, const char* fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

fs::path out_folder()
{
    const fs::path out(env("MAROVEL_E2E_OUT", "."));
    std::error_code ignored;
    fs::create_directories(out, ignored);
    return out;
}

void write_text(const fs::path& path, const std::wstring& text)
{
    std::ofstream f(path, std::ios::binary);
    const std::string utf8 = narrow(text);
    f.write(utf8.data(), std::streamsize(utf8.size()));
}

// Keys held down together, then let go in the opposite order; each change waits for the game's
// frames, so that the game reads the keys down in one frame and up in a later one.
void press_chord(const std::vector<WORD>& keys)
{
    for (WORD k : keys)
        key_event(k, false);
    marovel::test::wait_frames(3, 30);
    for (auto it = keys.rbegin(); it != keys.rend(); ++it)
        key_event(*it, true);
    marovel::test::wait_frames(3, 30);
}

// The arrow keys that walk (or turn) in a direction, 0 up and clockwise.
std::vector<WORD> arrows_for(int direction)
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
    fs::path out = out_folder();
    std::wstring shots;
    marovel::test::GameProcess game;
    HWND window = nullptr;
    int dumps = 0;
    int pictures = 0;
    std::vector<dump_t> history;

    ~BattleRun()
    {
        write_text(out / "game.log", marovel::test::game_log());
        if (window)
            PostMessageW(window, WM_COMMAND, 41003, 0);
        game.wait_exit(30000);
    }

    bool start(const char** failed)
    {
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\QuillaneWorks\\marovel_4_trial");
        RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
        RegWriteDword(L"main", L"CaptureFormat", 0);
        shots = std::wstring(CreateWriteFileName(WriteFolderTable, kWriteUser, L"ss"));
        std::error_code ignored;
        fs::remove_all(fs::path(shots), ignored);
        const std::wstring folder = marovel::test::game_folder_with(L"e2e_battle", L"demo");
        if (!game.start(folder))
            return *failed = "the game did not start", false;
        window = marovel::test::pass_first_start(game.pi.dwProcessId, failed);
        if (!window)
            return false;
        SetForegroundWindow(window);
        if (!marovel::test::choose_new_game())
            return *failed = "New Game", false;
        return true;
    }

    // Pages on to the crossroads' choice, the last row ("Enter the ruins"), the ruins' page and
    // their choice; `row` picks the enemy. True once the battle runs.
    bool enter_ruins(int row, const char** failed)
    {
        if (!press_until(VK_RETURN, L"trial: page 4 crossroads", 60))
            return *failed = "the crossroads", false;
        const unsigned long before_choice = marovel::test::menu_fronts();
        if (!marovel::test::press_once_until(VK_RETURN, L"trial: choice"))
            return *failed = "the crossroads' choice", false;
        if (!marovel::test::wait_menu_after(before_choice))
            return *failed = "the crossroads' choice takes no keys", false;
        for (int i = 0; i < 3; ++i)
            send_key(VK_DOWN);
        if (!press_until(VK_RETURN, L"trial: chose 2"))
            return *failed = "the ruins' row", false;
        const unsigned long before_ruins = marovel::test::menu_fronts();
        if (!marovel::test::press_once_until(VK_RETURN, L"trial: ruins choice"))
            return *failed = "the ruins' page", false;
        if (!marovel::test::wait_menu_after(before_ruins))
            return *failed = "the ruins' choice takes no keys", false;
        for (int i = 0; i < row; ++i)
            send_key(VK_DOWN);
        if (!press_until(VK_RETURN, L"trial: battle run", 30))
            return *failed = "the battle did not start", false;
        return true;
    }

    // The whole way into the battle of the ruins' row `row`, and the battle's first dump as it
    // waits for the player.
    bool enter_battle(int row, dump_t& first, const char** failed)
    {
        if (!start(failed) || !enter_ruins(row, failed))
            return false;
        first = dump();
        if (!first.player())
            return *failed = "no dump of the battle waiting for the player", false;
        return true;
    }

    bool battle_over() const { return log_has(L"trial: battle result"); }

    // Types a console word with the Applications key held; the key stays down until the console
    // has answered (its header in the log) or the battle is over.
    bool console_word(const char* word, const wchar_t* header, int seconds = 90)
    {
        const size_t before = log_count(header);
        key_event(VK_APPS, false);
        marovel::test::wait_frames(2, 30);
        for (const char* c = word; *c; ++c)
            send_key(WORD(VkKeyScanA(*c) & 0xFF));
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
        // The dump's lines follow its header; a moment for the whole block to reach the log.
        wait_for([&] { return !parse_last_dump(marovel::test::game_log()).units.empty(); }, 10);
        const std::wstring log = marovel::test::game_log();
        d = parse_last_dump(log);
        ++dumps;
        write_text(out / ("dump-" + std::to_string(dumps) + ".txt"), d.text);
        history.push_back(d);
        return d;
    }

    // The game's screenshot of its next frame, kept in the output folder; its pixels.
    std::vector<uint32_t> picture(const char* name, int& width, int& height)
    {
        const ULONGLONG began = GetTickCount64();
        std::vector<uint32_t> pixels = marovel::test::screenshot_pixels(window, shots, width, height);
        ++pictures;
        printf("picture %s: %d x %d after %llu ms\n", name, width, height,
               static_cast<unsigned long long>(GetTickCount64() - began));
        // The newest file of the screenshot folder is the one just taken.
        std::error_code error;
        fs::path newest;
        fs::file_time_type newest_time{};
        for (const auto& entry : fs::directory_iterator(fs::path(shots), error)) {
            std::error_code gone;
            const auto time = entry.last_write_time(gone);
            if (!gone && entry.path().extension() != L".tmp" && (newest.empty() || time > newest_time)) {
                newest = entry.path();
                newest_time = time;
            }
        }
        if (!newest.empty())
            fs::copy_file(newest, out / (std::to_string(pictures) + "-" + name + ".bmp"),
                          fs::copy_options::overwrite_existing, error);
        return pixels;
    }

    // Walks one step of the shortest way to the cell over the dump's grid; waits a turn when
    // there is none (the way is blocked, or the player stands on the cell).
    void step_toward(const dump_t& d, int x, int z)
    {
        const unit_line_t* player = d.player();
        const int direction = player ? first_step(d, player->x, player->z, x, z) : -1;
        if (direction < 0)
            wait_turn();
        else
            press_chord(arrows_for(direction));
    }

    // Turns in place (the Tab hold) toward the cell, then attacks with Return.
    void attack_toward(const unit_line_t& player, int x, int z)
    {
        std::vector<WORD> keys = {VK_TAB};
        for (WORD k : arrows_for(direction_to(player.x, player.z, x, z)))
            keys.push_back(k);
        press_chord(keys);
        press_chord({VK_RETURN});
    }

    // A turn spent waiting: confirm with the left Ctrl key held.
    void wait_turn() { press_chord({VK_LCONTROL, VK_RETURN}); }
};

// The picture of a battle: the field and the HUD are drawn (a good part of the picture is lit)
// and it is not one flat colour.
::testing::AssertionResult battle_drawn(const std::vector<uint32_t>& pixels, int width, int height)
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
::testing::AssertionResult picture_drawn(BattleRun& run, const char* name)
{
    int width = 0, height = 0;
    const std::vector<uint32_t> shot = run.picture(name, width, height);
    return battle_drawn(shot, width, height) << " (" << name << ")";
}

// The battle's end: the script's result line, then Return on to the page after the battle and
// that page's picture.
void finish_battle(BattleRun& run, int result, const char* picture)
{
    ASSERT_TRUE(wait_for([&] { return run.battle_over(); }, 60)) << "the battle did not end";
    const std::wstring line = L"trial: battle result " + std::to_wstring(result);
    EXPECT_TRUE(log_has(line.c_str())) << "no \"" << narrow(line) << "\"";
    EXPECT_TRUE(press_until(VK_RETURN, L"trial: page 6 ruins", 60)) << "no page after the battle";
    EXPECT_TRUE(picture_drawn(run, picture));
}

// The weak enemy: the player walks to it and attacks until it falls, then walks onto the exit
// stop and answers yes; the victory page follows with result 4.
void play_basic(BattleRun& run)
{
    const char* failed = "";
    dump_t first;
    ASSERT_TRUE(run.enter_battle(0, first, &failed)) << failed;
    ASSERT_TRUE(first.enemy()) << "no enemy on the floor:\n" << narrow(first.text);
    // The battle's own picture as it waits for the player: the floor's field is drawn.
    EXPECT_TRUE(picture_drawn(run, "battle"));
    const double enemy_hp = first.enemy()->hp;

    bool enemy_fell = false, answered = false;
    for (int command = 0; command < 200 && !run.battle_over(); ++command) {
        dump_t d = run.dump();
        const unit_line_t* player = d.player();
        if (!player)
            break;
        const unit_line_t* enemy = d.enemy();
        if (enemy && enemy->hp > 0) {
            if (adjacent(*player, enemy->x, enemy->z))
                run.attack_toward(*player, enemy->x, enemy->z);
            else
                run.step_toward(d, enemy->x, enemy->z);
            continue;
        }
        enemy_fell = true;
        const object_line_t* exit = d.exit();
        ASSERT_TRUE(exit) << "no exit stop:\n" << narrow(d.text);
        if (player->x == exit->x && player->z == exit->z) {
            // The stop asks whether to leave the floor: Y answers yes.
            press_chord({'Y'});
            answered = true;
            wait_for([&] { return run.battle_over(); }, 30);
            continue;
        }
        run.step_toward(d, exit->x, exit->z);
    }
    EXPECT_TRUE(enemy_fell) << "the enemy did not fall";
    EXPECT_TRUE(answered) << "the exit's question was not reached";
    finish_battle(run, 4, "victory");
    EXPECT_TRUE(log_has(L"trial: kill ")) << "the defeat scene did not run";
    // The dumps: the player moved, the enemy's HP fell.
    bool moved = false, hurt = false;
    for (const dump_t& d : run.history) {
        if (d.player() && (d.player()->x != first.player()->x || d.player()->z != first.player()->z))
            moved = true;
        if (d.enemy() && d.enemy()->hp < enemy_hp)
            hurt = true;
    }
    EXPECT_TRUE(moved) << "the player never moved";
    EXPECT_TRUE(hurt || enemy_fell) << "the enemy's HP never fell";
}

// The strong enemy: the player walks up to it, waits until he falls and answers the defeat
// query; the defeat page follows with result 3.
void play_defeat(BattleRun& run)
{
    const char* failed = "";
    dump_t first;
    ASSERT_TRUE(run.enter_battle(1, first, &failed)) << failed;
    // The battle's own picture as it waits for the player: the floor's field is drawn.
    EXPECT_TRUE(picture_drawn(run, "battle"));
    const double player_hp = first.player()->hp;
    bool queried = false;
    for (int command = 0; command < 300 && !run.battle_over(); ++command) {
        dump_t d = run.dump(30);
        if (!d.player()) {
            // No command phase: the defeat query waits for its answer.
            if (!run.battle_over()) {
                press_chord({'Y'});
                queried = true;
            }
            continue;
        }
        const unit_line_t* enemy = d.enemy();
        if (enemy && !adjacent(*d.player(), enemy->x, enemy->z))
            run.step_toward(d, enemy->x, enemy->z);
        else
            run.wait_turn();
    }
    finish_battle(run, 3, "defeat");
    EXPECT_TRUE(queried) << "the defeat query was not answered";
    bool hurt = false;
    for (const dump_t& d : run.history)
        hurt = hurt || (d.player() && d.player()->hp < player_hp);
    EXPECT_TRUE(hurt) << "the player's HP never fell";
}

// The escapable battle: once the battle waits for the player (the dump shows him, the enemy, the
// exit stop and the grid), the console's "esc" ends it; the page of the way back follows with
// result 1.
void play_escape(BattleRun& run)
{
    const char* failed = "";
    dump_t first;
    ASSERT_TRUE(run.enter_battle(2, first, &failed)) << failed;
    EXPECT_TRUE(first.enemy()) << "no enemy on the floor:\n" << narrow(first.text);
    EXPECT_TRUE(first.exit()) << "no exit stop on the floor:\n" << narrow(first.text);
    EXPECT_GT(first.grid.size(), 0u) << "no grid in the dump";
    // The battle's own picture as it waits for the player: the floor's field is drawn.
    EXPECT_TRUE(picture_drawn(run, "battle"));
    EXPECT_TRUE(run.console_word("esc", L"@ESC")) << "the console did not take \"esc\"";
    finish_battle(run, 1, "after");
}

const std::map<std::string, std::function<void(BattleRun&)>>& modes()
{
    static const std::map<std::string, std::function<void(BattleRun&)>> table = {
        {"basic", play_basic},
        {"defeat", play_defeat},
        {"escape", play_escape},
    };
    return table;
}

} // namespace

TEST(BattleEndToEnd, PlaysTheMode)
{
    const std::string mode = env("MAROVEL_E2E_MODE", "basic");
    const auto it = modes().find(mode);
    ASSERT_NE(it, modes().end()) << "unknown mode \"" << mode << "\"";
    BattleRun run;
    it->second(run);
}
