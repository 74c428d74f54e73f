// The battle end to end in the real game: "trial" from its title through the crossroads into the
// ruins, a battle there played with the keyboard, and the page after it. Started by
// tests/e2e/battle.sh, which gives it a fresh Wine prefix and save folder; the mode and the output
// folder come through MAROVEL_E2E_MODE and MAROVEL_E2E_OUT.
//
// The play itself (the waits, the keys, the dumps, the pictures) is in tests/e2e/battle_play.h.
// A mode is one function over the shared steps below and a row of the mode table: "basic",
// "defeat", "escape", "save", "menu_save", "placed", "suspend", "marathon", "item", "difficulty", "second_new_game" and "effects"
// (in tests/e2e/battle_effects.cpp).
#include "app/resource_figures.h"
#include "data/btText.h"
#include "menus/save/save_slots.h"
#include "tests/app/window/golden_screen.h"
#include "tests/e2e/battle_play.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <cstdlib>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using marovel::test::log_count;
using marovel::test::log_has;
using marovel::test::press_until;
using marovel::test::wait_for;
using namespace marovel::e2e;

// The battle's end: the script's result line, then Return on to the page after the battle and
// that page's picture.
void finish_battle(BattleRun& run, int result, const char* picture)
{
    // The end's presentation runs at the speed of the frames, which a loaded machine draws slowly.
    ASSERT_TRUE(wait_for([&] { return run.battle_over(); }, BattleRun::command_wait())) << "the battle did not end";
    const std::wstring line = L"trial: battle result " + std::to_wstring(result);
    EXPECT_TRUE(log_has(line.c_str())) << "no \"" << narrow(line) << "\"";
    EXPECT_TRUE(press_until(VK_RETURN, L"trial: page 6 ruins", 60)) << "no page after the battle";
    EXPECT_TRUE(picture_drawn(run, picture));
}

// Into the battle of the ruins' row, with the battle's first dump, which shows an enemy.
::testing::AssertionResult entered_with_enemy(BattleRun& run, int row, dump_t& first, const std::wstring& arguments = L"")
{
    const char* failed = "";
    if (!run.enter_battle(row, first, &failed, arguments))
        return ::testing::AssertionFailure() << failed;
    if (!first.enemy())
        return ::testing::AssertionFailure() << "no enemy on the floor:\n" << narrow(first.text);
    return ::testing::AssertionSuccess();
}

// The enemy's turns in the battle log: a dump's log holds a line of the player's own HP loss
// ("<player>: N HP."), which only a blow of the enemy writes on this floor.
bool enemy_turns_logged(const BattleRun& run)
{
    const dump_t* first = run.history.empty() ? nullptr : &run.history.front();
    return first && first->player() && !hp_loss_actions(run.history, first->player()->name).empty();
}

// The companion in the battle: she stands beside the player in the first dump and takes her own
// turns (a later dump finds her on another cell).
::testing::AssertionResult companion_turns_taken(const BattleRun& run)
{
    if (run.history.empty())
        return ::testing::AssertionFailure() << "no dump";
    const dump_t& first = run.history.front();
    const unit_line_t* companion = nullptr;
    for (const unit_line_t& u : first.units)
        if (u.companion)
            companion = &u;
    if (!companion || !first.player())
        return ::testing::AssertionFailure() << "no companion in the battle:\n" << narrow(first.text);
    if (!adjacent(*first.player(), companion->x, companion->z))
        return ::testing::AssertionFailure() << "the companion does not stand beside the player:\n" << narrow(first.text);
    for (const dump_t& d : run.history)
        for (const unit_line_t& u : d.units)
            if (u.companion && u.name == companion->name && (u.x != companion->x || u.z != companion->z))
                return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the companion never left her first cell";
}

// The companion's own blows in the battle log: more actions took HP from the enemy (its lines
// "<enemy>: N HP.") than the player attacked.
::testing::AssertionResult companion_struck(const BattleRun& run)
{
    const dump_t* first = run.history.empty() ? nullptr : &run.history.front();
    if (!first || !first->enemy())
        return ::testing::AssertionFailure() << "no enemy in the first dump";
    const size_t blows = hp_loss_actions(run.history, first->enemy()->name).size();
    if (blows > size_t(run.attacks))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the enemy lost HP in " << blows << " actions, the player attacked "
                                         << run.attacks << " times: no blow of the companion";
}

// Every part of the logical picture but `kept`: what a golden leaves out to compare a window
// alone, while the field around it goes on moving (the caption fades, the actors idle).
std::vector<marovel::test::screen_rect_t> all_but(const marovel::test::screen_rect_t& kept)
{
    return {{0, 0, 1280, kept.top},
            {0, kept.bottom, 1280, 720},
            {0, kept.top, kept.left, kept.bottom},
            {kept.right, kept.top, 1280, kept.bottom}};
}

// Pixels of a box of the picture in a strong blue, as the guide's first column and the history's
// lit row are drawn; the ruins' floor and its actors have next to none.
size_t blue_pixels(BattleRun& run, const char* name, const marovel::test::screen_rect_t& box)
{
    int width = 0, height = 0;
    const std::vector<uint32_t> shot = run.picture(name, width, height);
    size_t n = 0;
    for (int y = box.top * height / 720; y < box.bottom * height / 720 && y < height; ++y)
        for (int x = box.left * width / 1280; x < box.right * width / 1280 && x < width; ++x) {
            const uint32_t p = shot[size_t(y) * size_t(width) + size_t(x)];
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            n += b > r + 40 && b > g + 30;
        }
    return n;
}

// A window opened over the battle is gone again (its blue box has left the picture) and the battle
// waits for a command.
::testing::AssertionResult window_closed(BattleRun& run, const char* name, const marovel::test::screen_rect_t& box)
{
    size_t blue = 0;
    if (!wait_for([&] { return (blue = blue_pixels(run, name, box)) < 200; }, 20))
        return ::testing::AssertionFailure() << name << ": the window stays (" << blue << " blue pixels)";
    if (!run.await_waiting(20))
        return ::testing::AssertionFailure() << name << ": the battle does not wait for a command";
    return ::testing::AssertionSuccess();
}

// The operation guide's table in the logical picture, and its first column (the actions' names).
constexpr marovel::test::screen_rect_t kGuideTable = {72, 132, 1208, 612};
constexpr marovel::test::screen_rect_t kGuideNames = {80, 180, 264, 600};

// F2 while the battle waits: the operation guide over the battle (its table against the golden);
// F2 again closes it and the battle waits for its command as before.
void expect_guide(BattleRun& run)
{
    ASSERT_TRUE(run.await_waiting()) << "the battle does not wait for a command";
    marovel::test::send_key(VK_F2);
    // The field shows through the table: the actors' idle motions and the radar's ping behind it
    // are left out with the field around it.
    std::vector<marovel::test::screen_rect_t> masked = all_but(kGuideTable);
    masked.insert(masked.end(), {{560, 290, 700, 400}, {870, 270, 970, 400}, {1150, 590, 1280, 670}});
    marovel::test::expect_golden_screen(run, "battle_", "guide", masked);
    marovel::test::send_key(VK_F2);
    EXPECT_TRUE(window_closed(run, "guide_closed", kGuideNames)) << "F2 did not close the guide";
}

// The battle log's history window over the battle: its caption and its lit row, the newest line,
// inside the window's frame (the field above the frame and through the rows below is wherever the
// party's last runs left the camera, which the history does not decide).
constexpr marovel::test::screen_rect_t kHistoryRows = {214, 116, 1066, 162};
constexpr marovel::test::screen_rect_t kHistoryLitRow = {220, 144, 1060, 162};

// A wheel notch away from the player while the battle waits: the battle log's history over the
// battle, its rows the lines of the dump's log in serial order (the window against its golden;
// the driver's report lists the dump's lines beside it); cancel closes it, and the battle waits
// for its command as before.
void expect_history(BattleRun& run, const dump_t& d)
{
    EXPECT_TRUE(std::is_sorted(d.log_serials.begin(), d.log_serials.end())) << "the dump's log is out of order";
    for (size_t i = 0; i < d.log.size(); ++i)
        printf("history row %d: %ld: %s\n", int(i + 1), d.log_serials[i], narrow(d.log[i]).c_str());
    ASSERT_TRUE(run.await_waiting()) << "the battle does not wait for a command";
    marovel::test::wheel_notch(true);
    marovel::test::expect_golden_screen(run, "battle_", "history", all_but(kHistoryRows));
    marovel::test::send_key(VK_ESCAPE);
    EXPECT_TRUE(window_closed(run, "history_closed", kHistoryLitRow)) << "cancel did not close the history";
}

// The battle log's numbers against the dumps' HP. Between two dumps in which a unit stands at the
// same level and maximum, it lost no more than the log's lines of its name say ("<name>: N HP.",
// which on this floor only a blow writes), and the log says no more than it lost but for what the
// turns between gave back unlogged: a unit's regeneration, at most a hundredth of its maximum and
// one HP a turn (the player's 5 HP blow leaves him at 96 of 100 when his step regenerates one).
::testing::AssertionResult hp_follows_log(const std::vector<dump_t>& history)
{
    size_t compared = 0;
    for (size_t i = 1; i < history.size(); ++i) {
        const dump_t& a = history[i - 1];
        const dump_t& b = history[i];
        const int turns = std::max(0, b.player_turns() - a.player_turns());
        for (const unit_line_t& before : a.units)
            for (const unit_line_t& after : b.units) {
                if (after.name != before.name || after.level != before.level || after.max_hp != before.max_hp)
                    continue;
                const double logged = logged_hp_loss(a, b, after.name);
                const double fell = before.hp - after.hp;
                const double given_back = double(turns) * (std::floor(before.max_hp / 100.0) + 1.0);
                ++compared;
                if (fell > logged + 1e-6 || logged - fell > given_back + 1e-6)
                    return ::testing::AssertionFailure()
                           << narrow(after.name) << " went from " << before.hp << " to " << after.hp << " HP of "
                           << after.max_hp << " in " << turns << " turns while the log took " << logged
                           << " HP (" << narrow(a.header) << " to " << narrow(b.header) << ")";
            }
    }
    if (compared == 0)
        return ::testing::AssertionFailure() << "no unit stood in two dumps to compare";
    return ::testing::AssertionSuccess();
}

// The player panel's HP gauge, 116 pixels wide from (136, 33) of the logical picture, its unfilled
// part black: the filled share of its middle row; -1 for a picture of another size.
double hp_gauge_share(const std::vector<uint32_t>& shot, int width, int height)
{
    if (width != 1280 || height != 720 || shot.size() != size_t(width) * size_t(height))
        return -1.0;
    size_t filled = 0;
    for (int x = 136; x < 252; ++x) {
        const uint32_t p = shot[size_t(35) * size_t(width) + size_t(x)];
        filled += ((p >> 16) & 0xFF) > 40 || ((p >> 8) & 0xFF) > 40 || (p & 0xFF) > 40;
    }
    return double(filled) / 116.0;
}

// The maximum's digits on the player panel, after the slash at the right of the current HP.
constexpr marovel::test::screen_rect_t kPanelMaximum = {200, 19, 238, 33};

// After a level-up the player's panel shows his new maximum: the gauge's share is his HP over it
// (within two of its pixels), and the maximum's digits stand against their golden ("532", the
// trial's player at level 4, where a panel that kept the maximum it was made with read 100).
void expect_levelled_panel(BattleRun& run, const unit_line_t& player)
{
    ASSERT_TRUE(run.await_waiting()) << "the battle does not wait after the level-up";
    ASSERT_GT(player.max_hp, 0.0) << "the dump names no maximum HP";
    const double share = std::trunc(player.hp) / player.max_hp;
    double seen = -1.0;
    EXPECT_TRUE(wait_for([&] {
        int width = 0, height = 0;
        const std::vector<uint32_t> shot = run.picture("levelled", width, height);
        seen = hp_gauge_share(shot, width, height);
        return std::fabs(seen - share) * 116.0 <= 2.0;
    }, 20)) << "the HP gauge is " << seen * 100.0 << " % full for " << player.hp << " of " << player.max_hp;
    marovel::test::expect_golden_screen(run, "battle_", "levelled_maximum", all_but(kPanelMaximum));
}

// The weak enemy: the player walks to it and attacks until it falls (the "kill" scene logs it),
// then walks onto the exit stop and answers its question yes; the victory page follows with
// result 4. As the battle first waits, F2 shows the operation guide and closes it again; at the
// first wait with lines in the battle log, the wheel shows their history and cancel closes it.
// The kill lifts the player's level: at the next wait his panel shows his new maximum. Over the
// dumps, each unit's HP follows the numbers the battle log gave it.
// The game runs with its test start, so that the history's lines are the same every run.
void play_basic(BattleRun& run)
{
    dump_t first;
    ASSERT_TRUE(entered_with_enemy(run, 0, first, L"--test-start"));
    ASSERT_TRUE(first.exit()) << "no exit stop:\n" << narrow(first.text);
    EXPECT_TRUE(battle_picture(run, "battle", true, true, &first, false, true));
    // The battle made the guide's fonts as it was made: its opening makes none.
    EXPECT_TRUE(log_has(L"battle view: the operation guide's fonts made for the battle"))
        << "the battle did not make the operation guide's fonts";
    expect_guide(run);
    if (::testing::Test::HasFatalFailure())
        return;
    const double enemy_hp = first.enemy()->hp;
    bool killed = false, answered = false, history_shown = false, levelled = false;
    win_weak_battle(run, first, killed, answered, [&](const dump_t& d) {
        // The kill's experience lifts the player's level: his panel follows his new maximum.
        if (!levelled && d.player() && d.player()->level > first.player()->level) {
            levelled = true;
            expect_levelled_panel(run, *d.player());
        }
        if (history_shown || d.log.empty())
            return;
        history_shown = true;
        expect_history(run, d);
    });
    EXPECT_TRUE(history_shown) << "no battle log line while the battle waited";
    EXPECT_TRUE(levelled) << "the player's level did not rise in the battle";
    EXPECT_TRUE(hp_follows_log(run.history));
    EXPECT_TRUE(killed) << "the enemy did not fall";
    EXPECT_TRUE(answered) << "the exit's question was not reached";
    finish_battle(run, 4, "victory");
    EXPECT_FALSE(battle_frame_times(1, "frame times").empty()) << "the game logged no frame times as it left the battle";
    // The walked exit's value is the exit stop's code, as the console's win records it.
    EXPECT_TRUE(log_has(L"trial: battle value -2147483645")) << "the exit's value is not its stop code";
    // The dumps: the player moved, the enemy's HP fell.
    bool moved = false, hurt = false;
    for (const dump_t& h : run.history) {
        if (h.player() && (h.player()->x != first.player()->x || h.player()->z != first.player()->z))
            moved = true;
        if (h.enemy() && h.enemy()->hp < enemy_hp)
            hurt = true;
    }
    EXPECT_TRUE(moved) << "the player never moved";
    EXPECT_TRUE(hurt || killed) << "the enemy's HP never fell";
    EXPECT_TRUE(enemy_turns_logged(run)) << "no blow of the enemy in the battle log";
    EXPECT_TRUE(companion_turns_taken(run));
    EXPECT_TRUE(companion_struck(run));
    // The trial read her level from the scripts' companion functions: a fresh companion stands at
    // her record's own level, at least 1, with experience still to gain.
    {
        const std::wstring log = marovel::test::game_log();
        const size_t at = log.find(L"trial: companion level ");
        ASSERT_NE(at, std::wstring::npos) << "the trial did not read the companion's level";
        int level = 0, own = 0, remaining = 0;
        EXPECT_EQ(swscanf(log.c_str() + at, L"trial: companion level %d of %d, %d to the next", &level, &own, &remaining), 3);
        EXPECT_GE(level, 1);
        EXPECT_EQ(level, std::max(own, 1)) << "a fresh companion is not at her record's level";
        EXPECT_GT(remaining, 0);
    }
    printf("commands %d, attacks %d, dumps %d\n", run.commands, run.attacks, run.dumps);
}

// The strong enemy: the player waits where he stands until he falls (stepping aside once to make
// room for his companion, before the enemy arrives or else beside it) and answers the defeat query;
// the defeat page follows with result 3. His companion meets the enemy and strikes it while he
// waits: a dump before his fall shows her blows.
void play_defeat(BattleRun& run)
{
    using after_t = BattleRun::after_t;
    dump_t first;
    ASSERT_TRUE(entered_with_enemy(run, 1, first));
    EXPECT_TRUE(battle_picture(run, "battle", true, true, &first));
    const double player_hp = first.player()->hp;
    // A dump before every command: the last one before the fall shows the player hurt.
    dump_t d = first;
    bool fresh = true, queried = false, stepped_aside = false;
    for (int command = 0; command < 100 && !run.battle_over() && !queried; ++command) {
        if (!fresh) {
            d = run.dump();
            if (!d.player())
                break;
        }
        fresh = false;
        // The player stands where he is and lets the enemy come: his companion meets it beside him.
        // When she stands apart from it, he steps aside once, and she follows into his cell: two
        // cells before the enemy reaches him, so that she has turns beside it before his fall, or
        // else beside it.
        const unit_line_t* enemy = d.enemy();
        const unit_line_t* companion = d.companion();
        int side_x = 0, side_z = 0;
        // A step key that took no step leaves him where he stood: he tries again.
        stepped_aside = stepped_aside || d.player()->x != first.player()->x || d.player()->z != first.player()->z;
        const bool apart = !stepped_aside && enemy && companion && enemy->hp > 0 &&
                           !adjacent(*companion, enemy->x, enemy->z);
        const int distance = enemy ? std::max(std::abs(enemy->x - d.player()->x), std::abs(enemy->z - d.player()->z)) : 0;
        const bool aside =
            apart && ((distance == 2 && adjacent(*d.player(), companion->x, companion->z) &&
                       make_room_cell(d, *d.player(), *enemy, side_x, side_z)) ||
                      (distance == 1 && side_step_cell(d, *d.player(), *enemy, side_x, side_z)));
        const after_t after = aside ? run.step_toward(d, side_x, side_z) : run.wait_turn();
        if ((after == after_t::box || after == after_t::stuck) && !run.battle_over() &&
            !(BattleRun::waits() & 1)) {
            // No command phase came back: the defeat query waits for its answer. A yes waits
            // for the player's click before the battle goes on to its end.
            press_chord({'Y'});
            queried = true;
            for (int click = 0; click < 6 && !wait_for([&] { return run.battle_over(); }, 5); ++click)
                marovel::test::tap_key(VK_RETURN);
        }
    }
    finish_battle(run, 3, "defeat");
    EXPECT_TRUE(queried) << "the defeat query was not answered";
    bool hurt = false;
    for (const dump_t& h : run.history)
        hurt = hurt || (h.player() && h.player()->hp < player_hp);
    EXPECT_TRUE(hurt) << "the player's HP never fell";
    EXPECT_TRUE(enemy_turns_logged(run)) << "no blow of the enemy in the battle log";
    EXPECT_TRUE(companion_turns_taken(run));
    EXPECT_TRUE(stepped_aside) << "the player never made room for his companion";
    EXPECT_TRUE(companion_struck(run));
    printf("commands %d, attacks %d, dumps %d\n", run.commands, run.attacks, run.dumps);
}

// The escapable battle: once the battle waits for the player (the dump shows him, the enemy, the
// exit stop and the grid), the console's "esc" ends it with result 1. The way back leads through
// the next hall: a second battle, made while the first is still held, finds the first one's
// resources kept ("btl_backuped_resource"); "esc" ends it too, and the page of the way back
// follows.
void play_escape(BattleRun& run)
{
    const char* failed = "";
    dump_t first;
    ASSERT_TRUE(run.enter_battle(2, first, &failed)) << failed;
    EXPECT_TRUE(first.enemy()) << "no enemy on the floor:\n" << narrow(first.text);
    EXPECT_TRUE(first.exit()) << "no exit stop on the floor:\n" << narrow(first.text);
    EXPECT_GT(first.grid.size(), 0u) << "no grid in the dump";
    EXPECT_TRUE(log_has(L"trial: battle backup nil")) << "the first battle found resources of an earlier one";
    // The flag that makes a battle escapable also keeps its placement from setting up the panels.
    EXPECT_TRUE(battle_picture(run, "battle", false, true, nullptr, false, true));
    EXPECT_TRUE(run.console_word("esc", L"@ESC")) << "the console did not take \"esc\"";
    ASSERT_TRUE(wait_for([] { return log_count(L"trial: battle run") >= 2; }, 60))
        << "no second battle after the escape; the log ends:\n" << marovel::test::tail_of_log();
    EXPECT_EQ(log_count(L"trial: battle result 1"), 1u);
    run.finished_battles = 1;
    EXPECT_TRUE(log_has(L"trial: battle backup userdata")) << "the second battle found no kept resources";
    const dump_t second = run.dump();
    ASSERT_TRUE(second.player()) << "no dump of the second battle waiting for the player";
    // Made beside the first battle's kept resources, it draws its own bodies and their shadows.
    EXPECT_TRUE(battle_picture(run, "second", false, true, nullptr, false, true));
    EXPECT_TRUE(run.console_word("esc", L"@ESC")) << "the console did not take \"esc\" in the second battle";
    ASSERT_TRUE(wait_for([] { return log_count(L"trial: battle result 1") >= 2; }, 60)) << "the second battle did not end";
    EXPECT_TRUE(press_until(VK_RETURN, L"trial: page 6 ruins", 60)) << "no page after the battle";
    EXPECT_TRUE(picture_drawn(run, "after"));
}

// The first line where two texts differ, for a failure's message; empty when they are the same.
std::string first_difference(const std::wstring& a, const std::wstring& b)
{
    std::wistringstream left(a), right(b);
    std::wstring l, r;
    for (int line = 1;; ++line) {
        const bool has_l = bool(std::getline(left, l)), has_r = bool(std::getline(right, r));
        if (!has_l && !has_r)
            return {};
        if (has_l != has_r || l != r)
            return "line " + std::to_string(line) + ": \"" + (has_l ? narrow(l) : "(none)") + "\" against \"" +
                   (has_r ? narrow(r) : "(none)") + "\"";
    }
}

// A dump's units without the companions' order numbers: a restored battle enters its companions
// after every other unit, in their saved order, so their numbers may move up while the order stays.
std::wstring without_order_numbers(const std::wstring& text)
{
    static const std::wregex number(L" order:[0-9]+");
    return std::regex_replace(text, number, L" order:");
}

// A restored battle's dump against the one taken before it was saved: the same header, bag,
// units (but for the companions' order numbers), objects, grid and drop tables; only the battle
// log may differ (its history is not saved).
::testing::AssertionResult same_battle(const dump_t& before, const dump_t& restored)
{
    const std::pair<std::string, const char*> parts[] = {
        {first_difference(before.header, restored.header), "the dump's header"},
        {first_difference(without_order_numbers(before.text), without_order_numbers(restored.text)),
         "the bag, the units, the objects and the grid"},
        {first_difference(before.tables, restored.tables), "the drop tables"},
    };
    for (const auto& [difference, what] : parts)
        if (!difference.empty())
            return ::testing::AssertionFailure() << what << ": " << difference;
    return ::testing::AssertionSuccess();
}

bool open_belongings(BattleRun& run, const char* picture);
bool open_entry(BattleRun& run, int row, const char* picture);

// What the action menu's goldens compare: the battle menu, the belongings list, the entry's action
// menu and the balloon at the bottom, which hide the field; everything around them is left out (the
// field and the HUD follow the battle's own clock and camera), and so is the lit row, whose cursor
// pulses (`lit` the row's top).
std::vector<marovel::test::screen_rect_t> action_menu_masked(int lit)
{
    return {
        {0, 0, 1280, 126},     {0, 126, 64, 720},     {1218, 126, 1280, 720}, {346, 126, 416, 553},
        {64, 382, 346, 553},   {416, 430, 746, 553},  {768, 126, 1218, 140},  {998, 140, 1218, 553},
        {746, 324, 998, 553},  {64, 698, 1218, 720},  {748, lit - 2, 996, lit + 26},
    };
}

// The lens lying on the floor in a dump: its object line, or null once it is picked up.
const object_line_t* lens_on_floor(const dump_t& d)
{
    for (const object_line_t& o : d.objects)
        if (o.name.find(L"Cracked lens") != std::wstring::npos)
            return &o;
    return nullptr;
}

// Whether the dump's bag lines (before the first unit's line) list the lens.
bool lens_in_bag(const dump_t& d)
{
    const size_t at = d.text.find(L"Cracked lens");
    const size_t units = d.player() ? d.text.find(d.player()->name + L" Pos:") : std::wstring::npos;
    return at != std::wstring::npos && at < units;
}

// The bag's first entry as the battle offers it, its target rows hovered: the entry's action menu
// with "Use nearby" lit, then "Throw" lit, each with the caption of what it would reach, against
// its golden picture (the lit row's pulse left out); then its first row, "Use", uses it.
bool use_first_entry_after_hovering_its_targets(BattleRun& run)
{
    if (!open_belongings(run, nullptr) || !open_entry(run, 0, nullptr))
        return false;
    // The action menu's rows: Use, Use nearby, Throw, Use afar, Put down; back is its close button.
    marovel::test::tap_key(VK_DOWN);
    marovel::test::expect_golden_screen(run, "battle_", "bag_use_nearby", action_menu_masked(195));
    marovel::test::tap_key(VK_DOWN);
    marovel::test::expect_golden_screen(run, "battle_", "bag_throw", action_menu_masked(219));
    marovel::test::tap_key(VK_UP);
    marovel::test::tap_key(VK_UP);
    marovel::test::send_key(VK_RETURN);
    return true;
}

// The lens put down through the battle menu's belongings. It came into the bag last, after the
// potions, the blade, the guard, the charm, the herb and the sword: the seventh entry. Its action
// menu has "Put down" fifth (Use, Use nearby, Throw, Use afar, Put down). Putting down takes no
// turn; Escape closes what the menus left open until the battle waits for a command again.
bool put_down_the_lens(BattleRun& run)
{
    if (!open_belongings(run, nullptr) || !open_entry(run, 6, nullptr))
        return false;
    for (int i = 0; i < 4; ++i)
        marovel::test::tap_key(VK_DOWN);
    EXPECT_TRUE(picture_drawn(run, "put_down"));
    marovel::test::send_key(VK_RETURN);
    marovel::test::wait_frames(10, 10);
    for (int menu = 0; menu < 4 && !run.await_waiting(10); ++menu) {
        marovel::test::send_key(VK_ESCAPE);
        marovel::test::wait_frames(10, 10);
    }
    return true;
}

// Two pictures of a battle show the same panels at the left edge: the top left 420 x 130 of the
// screen (the player's panel, the party gauge's and the companions' rows), 99 % of its pixels
// within 8 in every channel.
::testing::AssertionResult same_panels(const std::vector<uint32_t>& before, int before_width, int before_height,
                                       const std::vector<uint32_t>& after, int width, int height)
{
    if (before.empty() || after.empty() || width != before_width || height != before_height ||
        before.size() != after.size() || after.size() != size_t(width) * size_t(height))
        return ::testing::AssertionFailure() << "pictures of " << before_width << " x " << before_height << " and "
                                             << width << " x " << height;
    const int right = 420 * width / 1280, bottom = 130 * height / 720;
    size_t looked = 0, close = 0;
    for (int y = 0; y < bottom; ++y)
        for (int x = 0; x < right; ++x) {
            const size_t i = size_t(y) * size_t(width) + size_t(x);
            bool within = true;
            for (int shift : {0, 8, 16})
                within = within && std::abs(int((before[i] >> shift) & 0xFF) - int((after[i] >> shift) & 0xFF)) <= 8;
            ++looked;
            close += within;
        }
    if (close * 100 < looked * 99)
        return ::testing::AssertionFailure() << "the panels differ in " << looked - close << " of " << looked
                                             << " pixels";
    return ::testing::AssertionSuccess();
}

// The quick slot in the middle of the weak enemy's battle, in the rubble's room, where a cracked
// lens lies at the player's feet: he picks it up through the battle menu's Underfoot (its Pick up,
// the fifth row) and the dump lists it in the bag; he walks up to the enemy and attacks once; the
// bag's first entry is used after its target rows are hovered (pictures); he puts the lens down
// again through the battle menu, which takes no turn, and the dump has it on the floor; then at
// once Quick Save, which asks nothing; two turns waited; Quick Load, answered Y. The script enters
// the battle's label at its save point and restores the battle there: as it waits for the player
// its dump is the one taken at the save, but for the battle log (the log's history is not saved),
// the lens on the floor and out of the bag, as it was put down; the field and the HUD show again,
// and the restored battle takes the next attack. The test start keeps the pictures the same.
void play_save(BattleRun& run)
{
    using after_t = BattleRun::after_t;
    dump_t d;
    ASSERT_TRUE(entered_with_enemy(run, 5, d, L"--test-start"));
    const object_line_t* lens = lens_on_floor(d);
    ASSERT_TRUE(lens && d.player() && lens->x == d.player()->x && lens->z == d.player()->z)
        << "no lens at the player's feet:\n" << narrow(d.text);
    // Picking up takes no turn: the underfoot menu closes and the battle menu stays, which Escape
    // closes; the battle then waits for the same command.
    ASSERT_TRUE(run.await_waiting()) << "the battle does not wait for the player";
    ASSERT_TRUE(marovel::test::open_with(VK_ESCAPE)) << "Escape opened no battle menu";
    marovel::test::tap_key(VK_DOWN);
    ASSERT_TRUE(marovel::test::open_with(VK_RETURN)) << "Underfoot opened no menu";
    for (int i = 0; i < 4; ++i)
        marovel::test::tap_key(VK_DOWN);
    EXPECT_TRUE(picture_drawn(run, "underfoot"));
    marovel::test::send_key(VK_RETURN);
    marovel::test::wait_frames(10, 10);
    marovel::test::send_key(VK_ESCAPE);
    marovel::test::wait_frames(10, 10);
    ASSERT_TRUE(run.await_waiting()) << "the battle does not wait after the pick-up";
    d = run.dump();
    EXPECT_FALSE(lens_on_floor(d)) << "the lens still lies on the floor:\n" << narrow(d.text);
    EXPECT_TRUE(lens_in_bag(d)) << "the bag does not list the lens:\n" << narrow(d.text);

    auto beside_enemy = [&] { return d.player() && d.enemy() && adjacent(*d.player(), d.enemy()->x, d.enemy()->z); };
    for (int step = 0; step < 30 && d.player() && d.enemy() && !beside_enemy(); ++step) {
        ASSERT_EQ(run.step_toward(d, d.enemy()->x, d.enemy()->z), after_t::waits) << "a step toward the enemy";
        d = run.dump();
    }
    ASSERT_TRUE(beside_enemy()) << "the player did not reach the enemy:\n" << narrow(d.text);
    ASSERT_EQ(run.attack_toward(*d.player(), d.enemy()->x, d.enemy()->z), after_t::waits) << "the first attack";
    ASSERT_EQ(run.menu_command([&] { return use_first_entry_after_hovering_its_targets(run); }), after_t::waits)
        << "the bag's first entry took no turn; the log ends:\n" << marovel::test::tail_of_log();
    const dump_t used = run.dump();
    ASSERT_TRUE(put_down_the_lens(run));
    ASSERT_TRUE(run.await_waiting()) << "the battle does not wait after the lens was put down";
    const dump_t saved = run.dump();
    ASSERT_TRUE(saved.complete) << "no whole dump after the first attack";
    EXPECT_TRUE(lens_on_floor(saved) && !lens_in_bag(saved)) << "the lens was not put down:\n" << narrow(saved.text);
    EXPECT_EQ(saved.player_turns(), used.player_turns()) << "putting the lens down took a turn: " << narrow(saved.header);
    EXPECT_TRUE(battle_picture(run, "saved", true, false, nullptr, true));
    int hud_width = 0, hud_height = 0;
    const std::vector<uint32_t> saved_hud = run.picture("saved_hud", hud_width, hud_height);

    const std::wstring quick = SaveFileNumberPath(1);
    const std::wstring thumbnail = quick.substr(0, quick.size() - 4) + L".bmp";
    PostMessageW(run.window, WM_COMMAND, 41001, 0);
    ASSERT_TRUE(wait_for([&] {
        return marovel::test::file_starts_with(quick, "") && marovel::test::file_starts_with(thumbnail, "BM");
    }, 60)) << "no quick save with its thumbnail";
    // The save's own notice may come to the front a few frames after its files are written; the
    // next command counts a menu that comes to the front as a box that asks something.
    ASSERT_TRUE(wait_for([&] {
        const unsigned long seen = marovel::test::menu_fronts();
        return marovel::test::wait_frames(10) && marovel::test::menu_fronts() == seen;
    }, 60)) << "the menus kept coming to the front after the quick save";

    for (int turn = 1; turn <= 2; ++turn)
        ASSERT_EQ(run.wait_turn(), after_t::waits) << "waited turn " << turn << " after the save:\n"
                                                     << marovel::test::tail_of_log();
    const dump_t later = run.dump();
    ASSERT_TRUE(later.complete) << "no whole dump two turns after the save";
    EXPECT_NE(later.header, saved.header) << "two turns did not count";

    const size_t restored = log_count(L"trial: battle restored");
    const size_t runs = log_count(L"trial: battle run");
    const size_t ran_ahead = log_count(L"battle: effects run ahead 1 s");
    const unsigned long before_question = marovel::test::menu_fronts();
    PostMessageW(run.window, WM_COMMAND, 41000, 0);
    ASSERT_TRUE(marovel::test::wait_menu_after(before_question)) << "Quick Load asked nothing";
    marovel::test::send_key('Y');
    ASSERT_TRUE(wait_for([&] { return log_count(L"trial: battle run") > runs; }, 60))
        << "the battle did not run again after the load:\n" << marovel::test::tail_of_log();
    EXPECT_GT(log_count(L"trial: battle restored"), restored) << "the load made a new battle instead of restoring";
    ASSERT_TRUE(run.await_waiting()) << "the restored battle does not wait for the player";
    // The restored actors' effects ran ahead once, before the battle took a command.
    EXPECT_EQ(log_count(L"battle: effects run ahead 1 s"), ran_ahead + 1) << "the restore's fast-forward";
    const dump_t loaded = run.dump();
    ASSERT_TRUE(loaded.complete) << "no whole dump of the restored battle";
    EXPECT_TRUE(same_battle(saved, loaded));
    EXPECT_TRUE(lens_on_floor(loaded) && !lens_in_bag(loaded)) << "the restored battle has the lens back in the bag:\n"
                                                                << narrow(loaded.text);
    EXPECT_TRUE(battle_picture(run, "restored", true, false));
    // The restored battle's panels are the ones the battle had at the save: the player's, the
    // party gauge's and the companion's with her level, no more and no other.
    {
        int width = 0, height = 0;
        const std::vector<uint32_t> restored_hud = run.picture("restored_hud", width, height);
        EXPECT_TRUE(same_panels(saved_hud, hud_width, hud_height, restored_hud, width, height));
    }
    // The companion's panel against its golden: her level, 3, where a panel made without it read
    // 0 (only the level's number, 18 x 18 at (34, 84), is compared: a digit is too small a part
    // of the panels to tell in a larger area).
    marovel::test::expect_golden_screen(run, "battle_", "restored_panels",
                                        {{0, 0, 1280, 84}, {0, 102, 1280, 720}, {0, 84, 34, 102}, {52, 84, 1280, 102}});

    // The restored battle plays on: an attack, and the turn after it is counted.
    ASSERT_TRUE(loaded.player() && loaded.enemy());
    ASSERT_EQ(run.attack_toward(*loaded.player(), loaded.enemy()->x, loaded.enemy()->z), after_t::waits)
        << "the restored battle took no attack";
    const dump_t after = run.dump();
    EXPECT_NE(after.header, loaded.header) << "the attack in the restored battle took no turn";
    printf("commands %d, dumps %d\n", run.commands, run.dumps);
}

// The battle menu's Save (the seventh row while saving is allowed) as the weak enemy's battle
// first waits: the save menu opens over the battle on its first card, slot 0, which is empty, so
// Return saves at once and the notice shows; the slot's file and thumbnail are written. Escape
// then closes the menus, and the battle waits for the same command: saving took no turn.
void play_menu_save(BattleRun& run)
{
    dump_t first;
    ASSERT_TRUE(entered_with_enemy(run, 0, first, L"--test-start"));
    const std::wstring data = SaveSlotFilePath(0, L".dat");
    const std::wstring thumbnail = SaveSlotFilePath(0, L".bmp");
    ASSERT_FALSE(marovel::test::file_starts_with(data, "")) << "slot 0 holds a save before the battle menu's";
    ASSERT_TRUE(run.await_waiting());
    const dump_t kept = run.dump();
    ASSERT_TRUE(marovel::test::open_with(VK_ESCAPE)) << "Escape opened no battle menu";
    for (int i = 0; i < 6; ++i)
        marovel::test::tap_key(VK_DOWN);
    ASSERT_TRUE(marovel::test::open_with(VK_RETURN)) << "the battle menu's Save opened no save menu; the log ends:\n"
                                                     << marovel::test::tail_of_log();
    int width = 0, height = 0;
    run.picture("menu_save", width, height);
    EXPECT_TRUE(marovel::test::open_with(VK_RETURN)) << "no notice after the save into slot 0";
    EXPECT_TRUE(wait_for([&] {
        return marovel::test::file_starts_with(data, "") && marovel::test::file_starts_with(thumbnail, "BM");
    }, 60)) << "slot 0 was not written";
    send_key(VK_RETURN); // the notice
    marovel::test::wait_frames(10, 10);
    for (int menu = 0; menu < 4 && !run.await_waiting(10); ++menu) {
        send_key(VK_ESCAPE);
        marovel::test::wait_frames(10, 10);
    }
    ASSERT_TRUE(run.await_waiting()) << "the battle does not wait after the save";
    const dump_t after = run.dump();
    EXPECT_EQ(after.player_turns(), kept.player_turns()) << "saving took a turn: " << narrow(after.header);
    EXPECT_EQ(marovel::test::game_log().find(L"SCRIPT"), std::wstring::npos) << "script errors in the log";
    printf("commands %d, dumps %d\n", run.commands, run.dumps);
}

// The number in the last log line that begins with `prefix`; NaN without one.
double logged_number(const wchar_t* prefix)
{
    const std::wstring log = marovel::test::game_log();
    const size_t at = log.rfind(prefix);
    if (at == std::wstring::npos)
        return std::nan("");
    return std::wcstod(log.c_str() + at + std::wcslen(prefix), nullptr);
}

// The nearest of the enemies the floor placed (every enemy but the boss) that still stands; null
// when none does.
const unit_line_t* nearest_placed_enemy(const dump_t& d)
{
    const unit_line_t* player = d.player();
    const unit_line_t* nearest = nullptr;
    int best = 0;
    for (size_t i = 1; player && i < d.units.size(); ++i) {
        const unit_line_t& u = d.units[i];
        if (u.companion || u.boss || u.hp <= 0)
            continue;
        const int distance = std::max(std::abs(u.x - player->x), std::abs(u.z - player->z));
        if (!nearest || distance < best) {
            nearest = &u;
            best = distance;
        }
    }
    return nearest;
}

// The player walks the shortest way to the nearest placed enemy and attacks it until it falls
// (the "kill" scene logs it). The boss follows him: whenever his HP is down to half, the console's
// "full" fills it again. A box that asks something on the way (a pit or a stop he steps onto) is
// answered no (its picture kept), and he walks on. False when no placed enemy fell within the
// commands.
bool defeat_a_placed_enemy(BattleRun& run, dump_t d)
{
    using after_t = BattleRun::after_t;
    const size_t kills = log_count(L"trial: kill ");
    const double most = d.player() ? d.player()->hp : 0.0;
    int boxes = 0;
    for (int command = 0; command < 160 && log_count(L"trial: kill ") == kills; ++command) {
        if (!d.player())
            return false;
        if (d.player()->hp < most / 2 && !run.console_word("full", L"@FULL"))
            return false;
        const unit_line_t* enemy = nearest_placed_enemy(d);
        if (!enemy)
            return false;
        const after_t after = adjacent(*d.player(), enemy->x, enemy->z)
                                  ? run.attack_toward(*d.player(), enemy->x, enemy->z)
                                  : run.step_toward(d, enemy->x, enemy->z);
        if (after == after_t::box && boxes < 5) {
            ++boxes;
            EXPECT_TRUE(picture_drawn(run, ("box_" + std::to_string(boxes)).c_str()));
            marovel::test::send_key('N');
            if (!run.await_waiting(BattleRun::command_wait()))
                return log_count(L"trial: kill ") > kills;
        } else if (after != after_t::waits) {
            printf("the walk to a placed enemy: command %d came to %d\n", command, int(after));
            return log_count(L"trial: kill ") > kills;
        }
        d = run.dump();
    }
    return log_count(L"trial: kill ") > kills;
}

// The searched hall: the warden as the floor's boss, with two enemies and the stops the floor
// places before the battle. The first dump lists them beside the boss and the picture shows the
// field with them; the boss's death takes time (its death motion, read when it was placed). The
// player walks to a placed enemy and defeats it: the battle asks the scenario whether that
// enemy's word is open (the trial opens them in this hall), and with the kotodama chance at 1.0
// the word is granted; its notice's light runs while the battle waits and sets "BtlArg0" to the
// word's text id. The floor's stage rank is asked once however many turns pass. "esc" leaves the
// hall, and the page after it logs the word's text id.
void play_placed(BattleRun& run)
{
    const char* failed = "";
    dump_t first;
    ASSERT_TRUE(run.enter_battle(3, first, &failed)) << failed;
    EXPECT_TRUE(log_has(L"trial: placed enemies true")) << "no enemy was placed:\n" << marovel::test::tail_of_log();
    size_t enemies = 0;
    for (size_t i = 1; i < first.units.size(); ++i)
        enemies += first.units[i].companion ? 0 : 1;
    EXPECT_GE(enemies, 3u) << "the boss and two placed enemies are not all on the floor:\n" << narrow(first.text);
    // An escapable battle's placement sets up no panels (as in the escapable row).
    EXPECT_TRUE(battle_picture(run, "placed", false, false, &first));
    const double dead_time = logged_number(L"trial: dead time ");
    EXPECT_GT(dead_time, 0.0) << "the boss's death takes no time";
    const size_t asked = log_count(L"trial: kotodama asked ");
    ASSERT_TRUE(nearest_placed_enemy(first)) << "no placed enemy beside the boss:\n" << narrow(first.text);
    ASSERT_TRUE(defeat_a_placed_enemy(run, first)) << "no placed enemy fell; the log ends:\n"
                                                   << marovel::test::tail_of_log();
    ASSERT_GT(log_count(L"trial: kotodama asked "), asked) << "the defeat did not ask for its word";
    const double group = logged_number(L"trial: kotodama asked ");
    EXPECT_TRUE(wait_for([] { return log_has(L"trial: light capture"); }, 60)) << "the word's notice ran no light";
    EXPECT_EQ(log_count(L"trial: stage rank asked"), 1u) << "the stage rank was not asked once";
    EXPECT_TRUE(run.console_word("esc", L"@ESC")) << "the console did not take \"esc\"";
    finish_battle(run, 1, "after");
    const double word = logged_number(L"trial: word ");
    EXPECT_EQ(uint32_t(word), tovel::data::battle_text_id(uint32_t(group), 1)) << "the page after the hall logs no word of group " << group;
    printf("enemies %zu, dead time %g, group %.0f, word %.0f, commands %d\n", enemies, dead_time, group, word,
           run.commands);
}

// "Difficulty" 2, set by the scenario as the nightmare row is chosen: the battle made after it
// holds record 2 (the dump's header names it), and its drop tables are the nightmare's, whose
// first floor offers the appraisal lens and the item 0x020005D0, which the normal table does not.
const wchar_t* const kNightmareDrops[] = {L"0x020005d0", L"Appraisal lens"};

void play_difficulty(BattleRun& run)
{
    const char* failed = "";
    dump_t first;
    ASSERT_TRUE(run.enter_battle(4, first, &failed)) << failed;
    EXPECT_TRUE(log_has(L"trial: difficulty 2")) << "the scenario did not set \"Difficulty\"";
    EXPECT_NE(first.header.find(L" difficulty:Nightmare "), std::wstring::npos)
        << "the battle does not hold record 2: " << narrow(first.header);
    const size_t items = first.tables.find(L"item");
    const size_t extras = first.tables.find(L"\nextra");
    ASSERT_NE(items, std::wstring::npos) << "no drop tables in the dump:\n" << narrow(first.tables);
    const std::wstring item_table = first.tables.substr(items, extras == std::wstring::npos ? std::wstring::npos : extras - items);
    printf("the item table:\n%s\n", narrow(item_table).c_str());
    for (const wchar_t* name : kNightmareDrops)
        EXPECT_NE(item_table.find(name), std::wstring::npos)
            << "\"" << narrow(name) << "\" is not among the drops:\n" << narrow(item_table);
    EXPECT_TRUE(run.console_word("esc", L"@ESC")) << "the console did not take \"esc\"";
    finish_battle(run, 1, "after");
}

// The load menu's Suspend page with the suspend save's card: the first card of the page (top left,
// under the tab row) holds its caption, text and date in light letters, where an empty card is
// dark. Then the page against its golden picture, the cursor moved onto the empty card beside
// (its pulse is left out, and so is the title's turning sparkle behind the page) and back.
::testing::AssertionResult suspend_card_shown(BattleRun& run)
{
    int width = 0, height = 0;
    const std::vector<uint32_t> shot = run.picture("suspend_page", width, height);
    if (width != 1280 || height != 720)
        return ::testing::AssertionFailure() << "a picture of " << width << " x " << height << " (suspend_page)";
    const size_t card = lit_pixels(shot, width, height, 260, 125, 530, 215, 180);
    const size_t empty = lit_pixels(shot, width, height, 710, 125, 980, 215, 180);
    if (card < 500 || empty > 100)
        return ::testing::AssertionFailure() << "no card on the Suspend page alone (" << card << " lit pixels on its first card, "
                                             << empty << " on the second)";
    marovel::test::tap_key(VK_RIGHT);
    marovel::test::expect_golden_screen(run, "battle_", "suspend_page", {{702, 112, 1158, 228}, {1100, 40, 1220, 140}});
    marovel::test::tap_key(VK_LEFT);
    return ::testing::AssertionSuccess();
}

// Return to title from the camp in the middle of the weak enemy's battle: the console's "save"
// turns saving off, so that the battle menu (Escape) lists Return to title; Yes writes the
// battle's suspend save and the notice leads to the title. The title's Load opens on the Suspend
// page with its card; loading it enters the battle's label, which restores the battle: its dump is
// the one taken before the menu, but for the battle log.
void play_suspend(BattleRun& run)
{
    // The test start fixes the save's time, which the card shows.
    dump_t first;
    ASSERT_TRUE(entered_with_enemy(run, 0, first, L"--test-start"));
    ASSERT_TRUE(run.console_word("save", L"@SAVE off")) << "the console did not turn saving off";
    const dump_t kept = run.dump();
    ASSERT_TRUE(kept.complete) << "no whole dump before the menu";
    // The panels as the battle shows them: the resumed battle shows the same ones.
    int kept_width = 0, kept_height = 0;
    const std::vector<uint32_t> kept_hud = run.picture("kept_hud", kept_width, kept_height);
    const std::wstring suspend = SaveSlotFilePath(kInterruptSlot, L".dat");
    ASSERT_FALSE(marovel::test::file_starts_with(suspend, "")) << "a suspend save before the title";

    // The battle menu: Belongings, Underfoot (grey with nothing underfoot, but the cursor stops on
    // it), Skills, Companion skills, Reposition, Configuration, Return to title, Back.
    ASSERT_TRUE(run.await_waiting());
    ASSERT_TRUE(marovel::test::open_with(VK_ESCAPE)) << "Escape opened no battle menu";
    // Tapped: a Down held for two slow frames (the battle drawn beneath the menu) would repeat.
    for (int i = 0; i < 6; ++i)
        marovel::test::tap_key(VK_DOWN);
    int width = 0, height = 0;
    run.picture("battle_menu", width, height);
    ASSERT_TRUE(marovel::test::open_with(VK_RETURN)) << "Return to title asked nothing";
    const size_t titles = log_count(L"trial: title restart");
    ASSERT_TRUE(marovel::test::open_with('Y')) << "no notice after Yes";
    EXPECT_TRUE(wait_for([&] { return marovel::test::file_starts_with(suspend, ""); }, 30)) << "no suspend save";
    send_key(VK_RETURN);
    ASSERT_TRUE(wait_for([&] { return log_count(L"trial: title restart") > titles; }, 60))
        << "no title after the notice; the log ends:\n" << marovel::test::tail_of_log();
    run.finished_battles = log_count(L"trial: battle result");

    // The title's Load (its second item) opens on the Suspend page: the card of the battle. The
    // title's cursor moves the pointer over its buttons and Return clicks there; a click while the
    // buttons still scale in may go nowhere, so the keys come again until the title has taken one.
    const size_t items = log_count(L"trial: title item");
    const bool load_chosen = wait_for([&] {
        for (int i = 0; i < 4; ++i)
            send_key(VK_UP);
        send_key(VK_DOWN);
        const unsigned long before_load = marovel::test::menu_fronts();
        send_key(VK_RETURN);
        return wait_for([&] { return log_count(L"trial: title item") > items; }, 3) &&
               marovel::test::wait_menu_after(before_load);
    }, 60);
    ASSERT_TRUE(load_chosen && log_count(L"trial: title item 2") == 1) << "Load was not chosen; the log ends:\n"
                                                                      << marovel::test::tail_of_log();
    EXPECT_TRUE(suspend_card_shown(run));
    const size_t restored = log_count(L"trial: battle restored");
    const size_t runs = log_count(L"trial: battle run");
    ASSERT_TRUE(marovel::test::open_with(VK_RETURN)) << "no question before the load";
    send_key('Y');
    ASSERT_TRUE(wait_for([&] { return log_count(L"trial: battle run") > runs; }, 60))
        << "the battle did not run after the load:\n" << marovel::test::tail_of_log();
    EXPECT_GT(log_count(L"trial: battle restored"), restored) << "the load made a new battle instead of restoring";
    ASSERT_TRUE(run.await_waiting()) << "the restored battle does not wait for the player";
    const dump_t loaded = run.dump();
    ASSERT_TRUE(loaded.complete) << "no whole dump of the restored battle";
    EXPECT_TRUE(same_battle(kept, loaded));
    EXPECT_TRUE(battle_picture(run, "resumed", true, false));
    // (The panels slide in as the resumed battle's view sets them up.)
    ::testing::AssertionResult panels = ::testing::AssertionFailure() << "no picture";
    wait_for([&] {
        int width = 0, height = 0;
        const std::vector<uint32_t> resumed_hud = run.picture("resumed_hud", width, height);
        panels = same_panels(kept_hud, kept_width, kept_height, resumed_hud, width, height);
        return bool(panels);
    }, 20);
    EXPECT_TRUE(panels) << "the resumed battle's panels are not the battle's";
    printf("commands %d, dumps %d\n", run.commands, run.dumps);
}

// The game's resource figures after a battle, from the line its test-start question writes to the
// log; -1 where the line gave none.
struct figures_t {
    double bytes = -1, heap_bytes = -1, handles = -1, textures = -1, effects = -1, models = -1, mesh_draws = -1;
    double longest_frame_ms = -1;
    // The blocks the heaps hand out, and the run-time heap's (the game's new and malloc) apart.
    double heap_blocks = -1, runtime_bytes = -1, runtime_blocks = -1;
};

figures_t resource_figures()
{
    const wchar_t* const header = L"Resource figures: ";
    const size_t before = log_count(header);
    unsigned long answer = 0;
    figures_t f;
    if (!marovel::test::ask_game(kResourceFiguresMessage, answer) || answer != 1 ||
        !wait_for([&] { return log_count(header) > before; }, 10))
        return f;
    const std::wstring log = marovel::test::game_log();
    const size_t at = log.rfind(header);
    const std::wstring line = log.substr(at, log.find(L'\n', at) - at);
    auto number = [&](const wchar_t* name) {
        const size_t where = line.find(name);
        return where == std::wstring::npos ? -1.0 : std::wcstod(line.c_str() + where + std::wcslen(name), nullptr);
    };
    f.bytes = number(L"private bytes ");
    f.heap_bytes = number(L"; heap bytes in use ");
    f.handles = number(L"; handles ");
    f.textures = number(L"; textures ");
    f.effects = number(L"; effects ");
    f.models = number(L"; models ");
    f.mesh_draws = number(L"; mesh draws ");
    f.longest_frame_ms = number(L"; longest frame ");
    f.heap_blocks = number(L"; heap blocks in use ");
    f.runtime_bytes = number(L"; the run-time heap's bytes in use ");
    f.runtime_blocks = number(L"; its blocks in use ");
    return f;
}

// The same battle ten times in one program, with the test start option: the weak enemy's battle,
// Quick Save as it first waits for the player, the battle won and paged on to the page after it;
// then Quick Load, answered Y, which restores the battle at the save, and the battle won again.
// After each battle, on the page after it, the game's resource figures: the tenth battle's may
// exceed the second's (the first loads what every later one shares) by at most 5 % of the private
// bytes (under Wine's heap checks, 1 % of the heaps' blocks in use) and by no handle and no texture.
// The stress run (tools/stress-battles.sh) plays more: MAROVEL_E2E_BATTLES battles (10 unless
// given, at least 2), the last compared with the second; MAROVEL_E2E_MINUTES, when given, starts no
// battle after that many minutes; MAROVEL_E2E_EARLY_ATTACK=1 makes each battle's first command an
// attack straight ahead, before the player walks. A command that does not come back ends the run
// there with the line "stall: battle N", the battle's dump and the log's end.
void play_marathon(BattleRun& run)
{
    const int kBattles = std::max(2, std::atoi(env("MAROVEL_E2E_BATTLES", "10").c_str()));
    const double minutes = std::atof(env("MAROVEL_E2E_MINUTES", "0").c_str());
    const bool early_attack = env("MAROVEL_E2E_EARLY_ATTACK", "0") == "1";
    const char* failed = "";
    dump_t first;
    ASSERT_TRUE(run.enter_battle(0, first, &failed, L"--test-start")) << failed;
    ASSERT_TRUE(first.enemy() && first.exit()) << "no enemy or no exit stop:\n" << narrow(first.text);
    const std::wstring quick = SaveFileNumberPath(1);
    PostMessageW(run.window, WM_COMMAND, 41001, 0);
    ASSERT_TRUE(wait_for([&] { return marovel::test::file_starts_with(quick, ""); }, 60)) << "no quick save";

    std::vector<figures_t> figures, starts;
    const ULONGLONG began = GetTickCount64();
    for (int battle = 1; battle <= kBattles; ++battle) {
        dump_t d = first;
        if (battle > 1) {
            const size_t runs = log_count(L"trial: battle run");
            const unsigned long before_question = marovel::test::menu_fronts();
            PostMessageW(run.window, WM_COMMAND, 41000, 0);
            ASSERT_TRUE(marovel::test::wait_menu_after(before_question)) << "Quick Load asked nothing before battle " << battle;
            marovel::test::send_key('Y');
            ASSERT_TRUE(wait_for([&] { return log_count(L"trial: battle run") > runs; }, 60))
                << "battle " << battle << " did not run after the load:\n" << marovel::test::tail_of_log();
            ASSERT_TRUE(run.await_waiting()) << "battle " << battle << " does not wait for the player";
            d = run.dump();
            ASSERT_TRUE(d.player() && d.enemy()) << "no dump of battle " << battle << ":\n" << narrow(d.text);
        }
        // The field as the battle first waits: the same restored battle draws the same meshes.
        const figures_t start = resource_figures();
        starts.push_back(start);
        printf("battle %d at its start: models %.0f, mesh subsets drawn in a frame %.0f\n", battle, start.models,
               start.mesh_draws);
        fflush(stdout);
        // The page after the battle may follow its end before a key is pressed: counted from here.
        // (The story's page count starts again after a load: any page counts.)
        const size_t pages = log_count(L"trial: page ");
        bool killed = false, answered = false;
        if (early_attack) {
            const BattleRun::after_t after = run.attack();
            if (after == BattleRun::after_t::stuck) {
                printf("stall: battle %d, its first attack did not come back:\n%s\nthe log ends:\n%s\n", battle,
                       narrow(d.text).c_str(), marovel::test::tail_of_log().c_str());
                fflush(stdout);
                FAIL() << "battle " << battle << ": the first attack did not come back";
            }
            d = run.dump();
            ASSERT_TRUE(d.player() && d.enemy()) << "no dump after the first attack of battle " << battle;
        }
        win_weak_battle(run, d, killed, answered);
        if (!killed || !answered) {
            printf("stall: battle %d, %s:\n%s\nthe log ends:\n%s\n", battle,
                   killed ? "the exit's question was not reached" : "the enemy did not fall", narrow(run.dump().text).c_str(),
                   marovel::test::tail_of_log().c_str());
            fflush(stdout);
        }
        ASSERT_TRUE(killed) << "the enemy did not fall in battle " << battle;
        ASSERT_TRUE(answered) << "the exit's question was not reached in battle " << battle;
        ASSERT_TRUE(wait_for([&] { return run.battle_over(); }, BattleRun::command_wait())) << "battle " << battle << " did not end";
        run.finished_battles = log_count(L"trial: battle result");
        // On to the page after the battle: the battle is released there.
        ASSERT_TRUE(wait_for([&] {
            if (log_count(L"trial: page ") > pages)
                return true;
            send_key(VK_RETURN);
            return wait_for([&] { return log_count(L"trial: page ") > pages; }, 1);
        }, 60)) << "no page after battle " << battle;
        EXPECT_FALSE(battle_frame_times(size_t(battle), ("battle " + std::to_string(battle) + " frame times").c_str()).empty())
            << "the game logged no frame times as it left battle " << battle;
        figures.push_back(resource_figures());
        const figures_t& f = figures.back();
        // A figure of 0 would pass any comparison: the game counts what it holds or the test fails.
        ASSERT_GT(f.bytes, 0) << "the game did not answer its private bytes after battle " << battle;
        ASSERT_GT(f.handles, 0) << "the game did not answer its handle count after battle " << battle;
        printf("battle %d: private bytes %.0f (heap bytes in use %.0f in %.0f blocks, the run-time heap's %.0f in %.0f), "
               "handles %.0f, textures %.0f, effects %.0f, longest frame %.0f ms, %llu s\n",
               battle, f.bytes, f.heap_bytes, f.heap_blocks, f.runtime_bytes, f.runtime_blocks, f.handles, f.textures,
               f.effects, f.longest_frame_ms, static_cast<unsigned long long>((GetTickCount64() - began) / 1000));
        fflush(stdout);
        if (minutes > 0 && battle >= 2 && double(GetTickCount64() - began) > minutes * 60000.0) {
            printf("the run's %.0f minutes are up after battle %d\n", minutes, battle);
            fflush(stdout);
            break;
        }
    }
    const int kPlayed = int(figures.size());
    const figures_t& second = figures[1];
    const figures_t& tenth = figures.back();
    // The heaps' bytes in use beside the private bytes: the program holding more, or its heaps
    // keeping committed what was freed. The blocks in use beside the bytes: a heap that checks its
    // blocks (Wine's heap checks) holds the last freed blocks back, counted as in use, so its bytes
    // in use swing with the sizes of what was freed last while the blocks the game holds stay put.
    printf("from battle 2 to battle %d: private bytes %+.2f %%, heap bytes in use %+.2f %%, heap blocks in use %+.0f, "
           "the run-time heap's blocks %+.0f\n",
           kPlayed, 100.0 * (tenth.bytes / second.bytes - 1.0), 100.0 * (tenth.heap_bytes / second.heap_bytes - 1.0),
           tenth.heap_blocks - second.heap_blocks, tenth.runtime_blocks - second.runtime_blocks);
    // Under Wine's heap checks (the stress run's) the heaps' fragmentation around the held-back
    // blocks grows the private bytes with no block more held: there the blocks in use are held to
    // 1 % of growth instead of the bytes to 5 %.
    const bool heap_checks = env("WINEDEBUG", "").find("+heap") != std::string::npos;
    if (heap_checks) {
        EXPECT_LE(tenth.heap_blocks, second.heap_blocks * 1.01)
            << "heap blocks in use grew from " << second.heap_blocks << " to " << tenth.heap_blocks
            << " (private bytes from " << second.bytes << " to " << tenth.bytes << ", under Wine's heap checks)";
    } else {
        EXPECT_LE(tenth.bytes, second.bytes * 1.05) << "private bytes grew from " << second.bytes << " to "
                                                    << tenth.bytes << " (heap bytes in use from " << second.heap_bytes
                                                    << " to " << tenth.heap_bytes << ")";
    }
    EXPECT_LE(tenth.handles, second.handles) << "handles grew";
    EXPECT_LE(tenth.textures, second.textures) << "live textures grew";
    EXPECT_LE(tenth.models, second.models) << "live models grew";
    EXPECT_LE(starts.back().mesh_draws, starts[1].mesh_draws) << "the restored battle draws more meshes each time";
}

// A heal from the bag as the dump shows it: the player brought down to 1 HP by the console's
// "dying", then the command `choose` gives through the menus; the dump after it shows his HP
// raised by the item's 50, the battle log's line of it and one more turn of his.
void expect_heal(BattleRun& run, const char* what, const std::function<bool()>& choose)
{
    using after_t = BattleRun::after_t;
    ASSERT_TRUE(run.console_word("dying", L"@DYING")) << "the console did not take \"dying\" (" << what << ")";
    const dump_t low = run.dump();
    ASSERT_TRUE(low.player()) << "no dump after \"dying\" (" << what << ")";
    ASSERT_EQ(low.player()->hp, 1.0) << narrow(low.text);
    const after_t used = run.menu_command(choose);
    ASSERT_EQ(used, after_t::waits) << what << " took no turn; the log ends:\n" << marovel::test::tail_of_log();
    const dump_t healed = run.dump();
    ASSERT_TRUE(healed.player()) << "no dump after " << what;
    // The item's 50; the player's own recovery of the turn may add a point.
    const double raised = healed.player()->hp - low.player()->hp;
    EXPECT_TRUE(raised >= 50.0 && raised <= 51.0) << what << " raised HP by " << raised << ":\n" << narrow(healed.text);
    EXPECT_EQ(healed.player_turns(), low.player_turns() + 1)
        << what << ":\n" << narrow(low.header) << "\n" << narrow(healed.header);
    EXPECT_TRUE(healed.logged(healed.player()->name + L": 50 HP.")) << "no line of " << what << " in the battle log";
}

// The battle menu's belongings as the menu key (Space) and Return open them: the menu's first
// command; the list's first row sorts it, the bag's entries follow in their order.
bool open_belongings(BattleRun& run, const char* picture)
{
    using marovel::test::open_with;
    if (!open_with(VK_SPACE)) {
        ADD_FAILURE() << "the menu key opened no battle menu";
        return false;
    }
    if (!open_with(VK_RETURN)) {
        ADD_FAILURE() << "no belongings list";
        return false;
    }
    if (picture) {
        EXPECT_TRUE(picture_drawn(run, picture));
    }
    return true;
}

// The action menu of the bag's entry `row` (0 the first) from the open belongings list: Home puts
// the cursor on the list's first row (the list comes back on the row it was left on). The moves
// are taps (down and up at once, read down in exactly one frame): a held key repeats
// once a slow frame outlasts the repeat delay, and a second Down lit the entry below.
bool open_entry(BattleRun& run, int row, const char* picture)
{
    marovel::test::tap_key(VK_HOME);
    for (int i = 0; i <= row; ++i)
        marovel::test::tap_key(VK_DOWN);
    if (!marovel::test::open_with(VK_RETURN)) {
        ADD_FAILURE() << "no action menu of bag entry " << row;
        return false;
    }
    if (picture) {
        EXPECT_TRUE(picture_drawn(run, picture));
    }
    return true;
}

// The first shortcut key in the battle: it opens the shortcuts menu with the cursor on the first
// slot, where the healing herb is registered (picture "shortcut"), and Return uses the lit row.
// The one press has that one outcome: the menu that opens does not read the same press again as
// its own number key, which would use the slot at once, with no menu, on some frames.
bool use_first_shortcut(BattleRun& run)
{
    using marovel::test::menu_fronts;
    const unsigned long fronts = menu_fronts();
    const unsigned long waits = BattleRun::waits();
    marovel::test::send_key('1');
    const bool answered = marovel::test::wait_for([&] {
        return menu_fronts() != fronts || (BattleRun::waits() >> 1) > (waits >> 1);
    }, 30);
    if (!answered) {
        ADD_FAILURE() << "the first shortcut key opened no menu and took no turn";
        return false;
    }
    if (menu_fronts() == fronts) {
        ADD_FAILURE() << "the first shortcut key used the slot at once instead of opening the shortcuts menu";
        return false;
    }
    if (!marovel::test::wait_menu_after(fronts)) {
        ADD_FAILURE() << "the shortcuts menu did not settle";
        return false;
    }
    printf("shortcut: the shortcuts menu came to the front\n");
    EXPECT_TRUE(picture_drawn(run, "shortcut"));
    marovel::test::send_key(VK_RETURN);
    return true;
}

// What the notice's golden compares: the notice in the middle and, frozen and blurred behind it,
// what the action menu's goldens compare (the blade's action menu has the potion's rows, its first
// lit); the blur carries the lit row's pulse a few pixels beyond the row.
std::vector<marovel::test::screen_rect_t> notice_masked()
{
    std::vector<marovel::test::screen_rect_t> masked = action_menu_masked(171);
    masked.push_back({742, 163, 1002, 205});
    return masked;
}

// A refused command of an open action menu: Return on its greyed row brings up the refusal's
// notice, and Return closes it again; the action menu stays. The notice's picture (`picture`)
// shows its line of text lit in the middle of the screen over the frozen, blurred battle: the
// belongings list's lines still show through above the notice. With `golden`, the picture is
// also held against its golden.
::testing::AssertionResult refused_with_notice(BattleRun& run, const char* what, const char* picture,
                                               bool golden = false)
{
    if (!marovel::test::open_with(VK_RETURN))
        return ::testing::AssertionFailure() << what << " brought up no notice; the log ends:\n"
                                             << marovel::test::tail_of_log();
    if (golden)
        marovel::test::expect_golden_screen(run, "battle_item_", picture, notice_masked());
    int width = 0, height = 0;
    const std::vector<uint32_t> shot = run.picture(picture, width, height);
    const size_t text = bright_pixels(shot, width, height, 320, 330, 960, 392);
    const size_t behind = lit_pixels(shot, width, height, 416, 140, 764, 330, 60);
    marovel::test::send_key(VK_RETURN);
    marovel::test::wait_frames(4);
    if (text < 200)
        return ::testing::AssertionFailure() << "no notice's text in the middle of the picture (" << text
                                             << " bright pixels, " << picture << ")";
    if (behind < 200)
        return ::testing::AssertionFailure() << "the battle does not show behind the notice (" << behind
                                             << " lit pixels where the belongings list stands, " << picture << ")";
    return ::testing::AssertionSuccess();
}

// The lines of a dump's bag, for the driver's report.
std::string bag_text(const dump_t& d)
{
    std::string text;
    for (const std::wstring& line : d.bag)
        text += (text.empty() ? "" : " | ") + narrow(line);
    return text.empty() ? "(none listed)" : text;
}

// The binding blade, the bag's entry `row`: "Equip" (the first row of its action menu) puts it on
// and takes a turn; it locks on. The dump after it lists the blade as worn; the Iron sword found in
// the battle is still unknown, the bag's last line under another name, which `unknown` receives.
void expect_blade(BattleRun& run, const dump_t& before, int row, std::wstring& unknown)
{
    using after_t = BattleRun::after_t;
    const after_t worn = run.menu_command([&] {
        if (!open_belongings(run, nullptr) || !open_entry(run, row, "blade"))
            return false;
        marovel::test::send_key(VK_RETURN);
        return true;
    });
    ASSERT_EQ(worn, after_t::waits) << "the blade took no turn; the log ends:\n" << marovel::test::tail_of_log();
    const dump_t locked = run.dump();
    ASSERT_TRUE(locked.player()) << "no dump after the blade";
    printf("blade: bag %s\n", bag_text(locked).c_str());
    EXPECT_EQ(locked.player_turns(), before.player_turns() + 1) << narrow(locked.header);
    EXPECT_EQ(locked.bag_lines_with(L"Binding blade"), 1u) << "the blade is not worn:\n" << narrow(locked.text);
    ASSERT_FALSE(locked.bag.empty());
    unknown = locked.bag.back();
    EXPECT_EQ(locked.bag_lines_with(L"Iron sword"), 0u) << "the sword is known before the charm";
    EXPECT_EQ(locked.bag_lines_with(unknown), 1u) << narrow(locked.text);
}

// The third potion thrown at the enemy beside the player (a throw reaches the next cell): he
// faces it (the Tab hold takes no turn), and the third row of the potion's action menu ("Use",
// "Use nearby", "Throw") throws it. A thrown potion works on whom it hits as it does on the
// player: the dump after it lists no potion in the bag, the battle log has the enemy's 50 HP, and
// the throw took one turn of the player's.
void expect_throw(BattleRun& run, const dump_t& before)
{
    using after_t = BattleRun::after_t;
    const unit_line_t* player = before.player();
    const unit_line_t* enemy = before.enemy();
    ASSERT_TRUE(player && enemy) << "no player or enemy before the throw:\n" << narrow(before.text);
    ASSERT_TRUE(adjacent(*player, enemy->x, enemy->z)) << "the enemy does not stand beside the player:\n"
                                                       << narrow(before.text);
    ASSERT_EQ(before.bag_lines_with(L"Healing potion"), 1u) << "the bag before the throw:\n" << narrow(before.text);
    ASSERT_TRUE(run.face_toward(*player, enemy->x, enemy->z)) << "the battle did not wait to turn the player";
    const after_t thrown = run.menu_command([&] {
        if (!open_belongings(run, nullptr) || !open_entry(run, 0, nullptr))
            return false;
        marovel::test::tap_key(VK_DOWN);
        marovel::test::tap_key(VK_DOWN);
        EXPECT_TRUE(picture_drawn(run, "throw"));
        marovel::test::send_key(VK_RETURN);
        return true;
    });
    ASSERT_EQ(thrown, after_t::waits) << "the throw took no turn; the log ends:\n" << marovel::test::tail_of_log();
    const dump_t after = run.dump();
    ASSERT_TRUE(after.player()) << "no dump after the throw";
    printf("throw: %s at (%d,%d), HP %.1f before, %.1f after; bag %s\n", narrow(enemy->name).c_str(), enemy->x,
           enemy->z, enemy->hp, after.enemy() ? after.enemy()->hp : -1.0, bag_text(after).c_str());
    EXPECT_EQ(after.bag_lines_with(L"Healing potion"), 0u) << "the bag after the throw:\n" << narrow(after.text);
    EXPECT_EQ(after.player_turns(), before.player_turns() + 1) << narrow(before.header) << "\n" << narrow(after.header);
    const std::wstring healed = enemy->name + L": 50 HP.";
    EXPECT_TRUE(after.logged(healed) && !before.logged(healed)) << "no line \"" << narrow(healed) << "\" of the throw";
    // The enemy's HP rose with the potion's 50, which outweighs a blow of the companion's.
    ASSERT_TRUE(after.enemy()) << "the enemy is gone after the throw:\n" << narrow(after.text);
    EXPECT_GT(after.enemy()->hp, enemy->hp) << narrow(after.text);
}

// The locked blade's action menu, from the bag's first entry once the potions are gone: it greys
// "Unequip" (first row) and "Put down" (fifth); each is refused with its notice (pictures) and
// takes no turn. Then the appraising charm (entry 2, after the blade's guard), put on from the same
// list, makes every item of the bag known: the sword's line in the dump turns from `unknown` into
// "Iron sword", and the blade stays worn.
void expect_refusals_and_charm(BattleRun& run, const dump_t& before, const std::wstring& unknown)
{
    using after_t = BattleRun::after_t;
    using marovel::test::send_key;
    const after_t charmed = run.menu_command([&] {
        if (!open_belongings(run, nullptr) || !open_entry(run, 0, nullptr))
            return false;
        EXPECT_TRUE(refused_with_notice(run, "Unequip", "unequip_refused", true));
        for (int i = 0; i < 4; ++i)
            marovel::test::tap_key(VK_DOWN);
        EXPECT_TRUE(refused_with_notice(run, "Put down", "put_down_refused"));
        // Back to the list, and the charm's "Equip".
        send_key(VK_ESCAPE);
        marovel::test::wait_frames(4);
        if (!open_entry(run, 2, "charm"))
            return false;
        // The charm's first row, "Equip": the action menu has come up on another row now and then
        // after the blade's, whose cursor was moved to "Put down" (a run put the charm out of the
        // bag instead of on).
        marovel::test::tap_key(VK_HOME);
        send_key(VK_RETURN);
        return true;
    });
    ASSERT_EQ(charmed, after_t::waits) << "the charm took no turn; the log ends:\n" << marovel::test::tail_of_log();
    const dump_t known = run.dump();
    ASSERT_TRUE(known.player()) << "no dump after the charm";
    printf("charm: bag %s; the sword was \"%s\"\n", bag_text(known).c_str(), narrow(unknown).c_str());
    // The refusals took no turn: the charm's is the only one.
    EXPECT_EQ(known.player_turns(), before.player_turns() + 1) << narrow(known.header);
    EXPECT_EQ(known.bag_lines_with(L"Binding blade"), 1u) << "the blade came off:\n" << narrow(known.text);
    EXPECT_EQ(known.bag_lines_with(L"Appraising charm"), 1u) << "the charm is not worn:\n" << narrow(known.text);
    EXPECT_EQ(known.bag_lines_with(L"Iron sword"), 1u) << "the sword is not known:\n" << narrow(known.text);
    EXPECT_EQ(known.bag_lines_with(unknown), 0u) << "the sword keeps its unknown name:\n" << narrow(known.text);
}

// The parts of the bag list's picture that its golden leaves out: the cursor's pulse on the lit row.
const std::vector<marovel::test::screen_rect_t> kBagListCursor = {{416, 152, 764, 184}};

// The bag in the weak enemy's battle, whose kit holds three healing potions first, the binding
// blade, its guard and the appraising charm, and the healing herb, registered on the first
// shortcut; the Iron sword found in the battle comes last, unknown. The battle runs with the game's
// test start, so that the bag's list is the same picture every run (golden). "Use" on a potion
// (the first row of its action menu) heals the player by 50, the first shortcut key uses the herb
// the same way, and so does the second potion; the blade is put on, the third potion thrown at the
// enemy, the blade's refusals met and the charm put on. Then the battle is won at full strength,
// and the page after it names the healing items left: none.
void play_item(BattleRun& run)
{
    using marovel::test::send_key;
    dump_t first;
    ASSERT_TRUE(entered_with_enemy(run, 0, first, L"--test-start"));
    printf("first dump: bag %s\n", bag_text(first).c_str());

    expect_heal(run, "the potion", [&] {
        if (!open_belongings(run, nullptr))
            return false;
        // The list lit on its first row (Sort); the cursor's pulse is left out.
        marovel::test::expect_golden_screen(run, "battle_item_", "bag", kBagListCursor);
        if (!open_entry(run, 0, "potion"))
            return false;
        send_key(VK_RETURN);
        return true;
    });
    if (::testing::Test::HasFatalFailure())
        return;
    expect_heal(run, "the herb by the first shortcut key", [&] { return use_first_shortcut(run); });
    if (::testing::Test::HasFatalFailure())
        return;
    expect_heal(run, "the second potion", [&] {
        if (!open_belongings(run, nullptr) || !open_entry(run, 0, nullptr))
            return false;
        send_key(VK_RETURN);
        return true;
    });
    if (::testing::Test::HasFatalFailure())
        return;
    // The blade first (the potion is the bag's first entry, the blade the second): the turn brings
    // the enemy beside the player, within the throw's reach.
    std::wstring unknown;
    expect_blade(run, dump_t(run.history.back()), 1, unknown);
    if (::testing::Test::HasFatalFailure())
        return;
    expect_throw(run, dump_t(run.history.back()));
    if (::testing::Test::HasFatalFailure())
        return;
    expect_refusals_and_charm(run, dump_t(run.history.back()), unknown);
    if (::testing::Test::HasFatalFailure())
        return;

    // The rest of the battle at full strength, and the page after it. The companion may have felled
    // the enemy already.
    const bool fell_before = log_count(L"trial: kill ") > 0;
    ASSERT_TRUE(run.console_word("full", L"@FULL")) << "the console did not take \"full\"";
    const dump_t rested = run.dump();
    ASSERT_TRUE(rested.player());
    bool killed = false, answered = false;
    win_weak_battle(run, rested, killed, answered);
    EXPECT_TRUE(killed || fell_before) << "the enemy did not fall";
    EXPECT_TRUE(answered) << "the exit's question was not reached";
    finish_battle(run, 4, "victory");
    // The potions and the herb are used or thrown: none is left.
    EXPECT_TRUE(log_has(L"trial: herbs left none")) << "the page after the battle names healing items left";
    printf("commands %d, dumps %d\n", run.commands, run.dumps);
}

// The player's MP in a dump ("MP:n/m" of the player's line); empty when the line names none.
std::wstring player_mp(const dump_t& d)
{
    const size_t at = d.text.find(L" MP:");
    if (at == std::wstring::npos)
        return L"";
    const size_t end = d.text.find_first_of(L" \r\n", at + 4);
    return d.text.substr(at + 4, end == std::wstring::npos ? std::wstring::npos : end - at - 4);
}

// The letters of the battle's belongings list as the battle first waits (the caption with the
// bag's count and size, and the rows): the battle menu and the list opened, and of the list's box
// in a picture the pixels bright enough to be letters (the box lets the field through a little;
// the lit row, whose cursor pulses, is left out). Empty when no list came.
std::vector<bool> belongings_letters(BattleRun& run, const char* name)
{
    std::vector<bool> letters;
    if (!run.await_waiting() || !open_belongings(run, nullptr))
        return letters;
    int width = 0, height = 0;
    const std::vector<uint32_t> shot = run.picture(name, width, height);
    if (width != 1280 || height != 720)
        return letters;
    for (int y = 126; y < 430; ++y)
        for (int x = 416; x < 766; ++x)
            if (y < 152 || y >= 184) {
                const uint32_t p = shot[size_t(y) * 1280 + size_t(x)];
                letters.push_back(std::max({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF}) >= 160);
            }
    return letters;
}

// Two New Games in one program, the first left by the window menu's Return to Title on its first
// page: the second game's battle holds the party the first start's battle holds. A first start
// (a program of its own, the reference) plays into the weak enemy's battle and shows its MP and
// belongings; then the program under test: New Game, Return to Title, Yes, New Game again, the
// same battle. Its player has the same MP (8/8 from the scenario, not 1/1), its bag the same size
// and entries (the kit's potions, blade, guard, charm and herb, and the sword found in the battle;
// not a bag of three), and its belongings list is the same picture.
void play_second_new_game(BattleRun& run)
{
    dump_t reference;
    std::vector<bool> reference_letters;
    {
        BattleRun first;
        first.out = run.out / "first_start";
        std::error_code ignored;
        std::filesystem::create_directories(first.out, ignored);
        ASSERT_TRUE(entered_with_enemy(first, 0, reference, L"--test-start"));
        reference_letters = belongings_letters(first, "first_start_bag");
        ASSERT_FALSE(reference_letters.empty()) << "no belongings list in the first start's battle";
    }
    printf("first start: MP %s, bag %s\n", narrow(player_mp(reference)).c_str(), bag_text(reference).c_str());
    ASSERT_EQ(player_mp(reference), L"8/8") << narrow(reference.text);

    const char* failed = "";
    ASSERT_TRUE(run.start(&failed, L"--test-start")) << failed;
    const size_t titles = log_count(L"trial: title restart");
    const unsigned long before_box = marovel::test::menu_fronts();
    PostMessageW(run.window, WM_COMMAND, 41002, 0);
    ASSERT_TRUE(marovel::test::wait_menu_after(before_box)) << "no question before the title";
    send_key('Y');
    ASSERT_TRUE(wait_for([&] { return log_count(L"trial: title restart") > titles; }, 60))
        << "no title after Yes; the log ends:\n" << marovel::test::tail_of_log();
    const size_t items = log_count(L"trial: title item 1");
    const bool again = wait_for([&] {
        for (int i = 0; i < 4; ++i)
            send_key(VK_UP);
        send_key(VK_RETURN);
        return wait_for([&] { return log_count(L"trial: title item 1") > items; }, 5);
    }, 120);
    ASSERT_TRUE(again && wait_for([] { return log_has(L"trial: page 1 restart"); }))
        << "New Game did not start the story again; the log ends:\n" << marovel::test::tail_of_log();
    ASSERT_TRUE(run.enter_ruins(0, &failed)) << failed;
    const dump_t second = run.dump();
    ASSERT_TRUE(second.player()) << "no dump of the second game's battle";
    printf("second game: MP %s, bag %s\n", narrow(player_mp(second)).c_str(), bag_text(second).c_str());
    EXPECT_EQ(player_mp(second), player_mp(reference)) << narrow(second.text);
    EXPECT_EQ(second.bag, reference.bag) << "the bag is not the first start's";
    const std::vector<bool> letters = belongings_letters(run, "second_game_bag");
    ASSERT_EQ(letters.size(), reference_letters.size()) << "no belongings list in the second game's battle";
    size_t lit = 0, differ = 0;
    for (size_t i = 0; i < letters.size(); ++i) {
        lit += reference_letters[i];
        differ += letters[i] != reference_letters[i];
    }
    EXPECT_LE(differ * 50, lit) << "the belongings list (its caption \"Belongings n/m\" and its rows) differs from the "
                                   "first start's in " << differ << " of its " << lit << " letter pixels";
    printf("commands %d, dumps %d\n", run.commands, run.dumps);
}

const std::map<std::string, std::function<void(BattleRun&)>>& modes()
{
    static const std::map<std::string, std::function<void(BattleRun&)>> table = {
        {"basic", play_basic},
        {"defeat", play_defeat},
        {"escape", play_escape},
        {"save", play_save},
        {"placed", play_placed},
        {"suspend", play_suspend},
        {"menu_save", play_menu_save},
        {"marathon", play_marathon},
        {"item", play_item},
        {"effects", play_effects},
        {"difficulty", play_difficulty},
        {"second_new_game", play_second_new_game},
    };
    return table;
}

} // namespace

TEST(BattleEndToEnd, PlaysTheMode)
{
    const std::string mode = env("MAROVEL_E2E_MODE", "basic");
    const auto it = modes().find(mode);
    ASSERT_NE(it, modes().end()) << "unknown mode \"" << mode << "\"";
    // The golden pictures are read and written through the imaging component.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    BattleRun run;
    it->second(run);
}
