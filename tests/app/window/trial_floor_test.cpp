// The trial's filled floor in the real game: "Look around" makes the battle whose floor gets its
// own stops, traps and items. Once it waits for the player the game is asked for its floor
// objects; for each, the camera looks at its cell, the game names where the object stands on the
// drawn frame, and two pictures are taken: the frame as it is and the frame with the floor
// objects' actors hidden (the bare floor). Just above the object's point the two differ for a
// shown object (some channel's darkest or brightest value moves by 0x10 or more) and do not for a
// concealed trap; at least one stop, one shown trap and one item are checked.
#include "app/main_window.h"
#include "tests/app/window/game_screen.h"
#include "tests/app/window/game_start.h"
#include "tests/e2e/battle_play.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using marovel::e2e::BattleRun;
using marovel::e2e::narrow;
using marovel::test::tail_of_log;
using marovel::test::wait_for;

struct object_seen_t {
    unsigned serial = 0;
    std::string kind;
    int cell_x = 0, cell_z = 0;
    bool shown = true;
    int x = -1, y = -1;
};

// The game's lines of its last answer about the floor objects (the last `count` such lines).
std::vector<object_seen_t> objects_in_log(size_t count)
{
    std::vector<object_seen_t> all;
    std::wistringstream lines(marovel::test::game_log());
    std::wstring line;
    while (std::getline(lines, line)) {
        const size_t at = line.find(L"battle object ");
        if (at == std::wstring::npos)
            continue;
        object_seen_t o;
        char kind[16] = {};
        int shown = 0;
        if (std::sscanf(narrow(line.substr(at)).c_str(), "battle object 0x%x %15s cell=(%d,%d) shown=%d screen=(%d,%d)",
                        &o.serial, kind, &o.cell_x, &o.cell_z, &shown, &o.x, &o.y) != 7)
            continue;
        o.kind = kind;
        o.shown = shown != 0;
        all.push_back(o);
    }
    if (all.size() > count)
        all.erase(all.begin(), all.end() - std::ptrdiff_t(count));
    return all;
}

// The darkest and brightest value of each channel in a box of the picture.
struct extremes_t {
    int low[3] = {255, 255, 255};
    int high[3] = {0, 0, 0};
};

extremes_t extremes(const std::vector<uint32_t>& pixels, int width, int height, int x0, int y0, int size)
{
    extremes_t e;
    for (int y = y0; y < y0 + size && y < height; ++y)
        for (int x = x0; x < x0 + size && x < width; ++x) {
            const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
            for (int c = 0; c < 3; ++c) {
                const int v = int((p >> (8 * c)) & 0xFF);
                e.low[c] = std::min(e.low[c], v);
                e.high[c] = std::max(e.high[c], v);
            }
        }
    return e;
}

bool moved(const extremes_t& a, const extremes_t& b)
{
    for (int c = 0; c < 3; ++c)
        if (std::abs(a.low[c] - b.low[c]) >= 0x10 || std::abs(a.high[c] - b.high[c]) >= 0x10)
            return true;
    return false;
}

// The battle as it waits for the player, its objects settled on their cells (a loaded machine
// draws few frames a second: the waits are long).
bool settled(BattleRun& run)
{
    return run.await_waiting(180) && marovel::test::wait_frames(60, 180);
}

// The game's answer about its floor objects on the frame it drew last.
std::vector<object_seen_t> ask_points()
{
    unsigned long count = 0;
    if (!marovel::test::ask_game(kBattleObjectsMessage, count, 0))
        return {};
    std::vector<object_seen_t> objects;
    wait_for([&] { return (objects = objects_in_log(count)).size() == count; }, 10);
    return objects;
}

TEST(TrialFloor, ShownStopsTrapsAndItemsDifferFromTheBareFloor)
{
    // The run's dumps, pictures and log go to a scratch folder.
    _wputenv_s(L"MAROVEL_E2E_OUT", marovel::test::scratch_folder(L"trial_floor_out").c_str());
    // Played as the end-to-end runs play: the Other page's glare off and linear texture filters
    // (tests/e2e/battle.sh says why).
    _wputenv_s(L"MAROVEL_E2E_GLARE", L"0");
    _wputenv_s(L"MAROVEL_E2E_TEXTURE_FILTER", L"1");
    SystemParametersInfoW(SPI_SETKEYBOARDDELAY, 3, nullptr, 0);
    BattleRun run;
    const char* failed = "";
    ASSERT_TRUE(run.launch(&failed, L"trial_floor", L"--test-start")) << failed;
    ASSERT_TRUE(marovel::test::choose_new_game()) << "New Game";
    ASSERT_TRUE(run.enter_ruins(2, &failed)) << failed;
    ASSERT_TRUE(settled(run)) << "the filled floor does not wait for the player; the log ends:\n" << tail_of_log();
    const std::vector<object_seen_t> objects = ask_points();
    ASSERT_FALSE(objects.empty()) << "the game named no floor objects";

    std::set<std::string> seen;
    for (const object_seen_t& o : objects) {
        // The camera over the object's cell, then the frame with it and the frame without the
        // floor objects' actors.
        unsigned long looked = 0;
        ASSERT_TRUE(marovel::test::ask_game(kBattleLookMessage, looked, WPARAM(o.cell_x), LPARAM(o.cell_z)) && looked);
        marovel::test::wait_frames(20, 120);
        object_seen_t at;
        for (const object_seen_t& p : ask_points())
            if (p.serial == o.serial)
                at = p;
        // Points in back-buffer pixels of the 1280 x 720 screen, off the HUD's bands.
        if (at.x < 24 || at.x > 1256 || at.y < 180 || at.y > 520) {
            ADD_FAILURE() << o.kind << " at (" << o.cell_x << "," << o.cell_z << ") is not on the open screen ("
                          << at.x << "," << at.y << ")";
            continue;
        }
        const std::string name = o.kind + "_" + std::to_string(o.cell_x) + "_" + std::to_string(o.cell_z);
        // A loaded machine may take a frame or two longer to show what was hidden or shown: a
        // shown object gets a few tries, a concealed trap one.
        bool differs = false;
        for (int attempt = 0; attempt < (o.shown ? 4 : 1) && !differs; ++attempt) {
            int width = 0, height = 0, bare_width = 0, bare_height = 0;
            const std::vector<uint32_t> filled = run.picture(name.c_str(), width, height);
            unsigned long hidden = 0;
            ASSERT_TRUE(marovel::test::ask_game(kBattleObjectsMessage, hidden, 1));
            EXPECT_GT(hidden, 0ul) << "no floor object's actor was hidden";
            marovel::test::wait_frames(3);
            const std::vector<uint32_t> bare = run.picture((name + "_bare").c_str(), bare_width, bare_height);
            unsigned long shown = 0;
            marovel::test::ask_game(kBattleObjectsMessage, shown, 2);
            marovel::test::wait_frames(3);
            ASSERT_FALSE(filled.empty());
            ASSERT_EQ(bare_width, width);
            ASSERT_EQ(bare_height, height);
            const int x = at.x * width / 1280, y = at.y * height / 720;
            differs = moved(extremes(filled, width, height, x - 12, y - 20, 24),
                            extremes(bare, width, height, x - 12, y - 20, 24));
        }
        if (!o.shown)
            EXPECT_FALSE(differs) << "concealed " << o.kind << " at (" << o.cell_x << "," << o.cell_z << ") shows";
        else if (differs)
            seen.insert(o.kind);
        else
            ADD_FAILURE() << o.kind << " at (" << o.cell_x << "," << o.cell_z << "), screen (" << at.x << "," << at.y
                          << ") looks like the bare floor";
    }
    for (const char* kind : {"stop", "trap", "item"})
        EXPECT_TRUE(seen.count(kind)) << "no " << kind << " checked";
}

} // namespace
