// The "effects" mode of the battle end to end: the battle's effects in the real game, through the
// game's effects question (app/effects_question.h). The player walks up to the weak enemy and
// strikes it; the game pauses once the blow's damage number has been drawn in five frames. While it
// stands, the driver finds the number in the game's list of live effects (stepping a frame at a
// time until it is there): its pop-up ends in its first update, so the list shows it as the digits
// it made, "N billboards of efEffect::CPopup ... screen X,Y" under the overlay billboards' manager.
// The picture near that point differs from the same frame drawn with the effect passes hidden.
// After the blow's presentation no effect is left, and neither the walk nor the blow loaded an
// effect texture or model from its file: the battle made them as it was made.
#include "tests/e2e/battle_play.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace marovel::e2e {

namespace {

using marovel::test::ask_game;
using marovel::test::log_count;
using marovel::test::wait_for;

unsigned long ask_effects(unsigned long question, LPARAM argument = 0)
{
    unsigned long answer = 0;
    if (!ask_game(kEffectsMessage, answer, WPARAM(question), argument))
        ADD_FAILURE() << "the game did not answer the effects question " << question;
    return answer;
}

// The log's "effect: " lines from the `skip`-th on.
std::vector<std::wstring> effect_lines(size_t skip)
{
    std::vector<std::wstring> lines;
    const std::wstring log = marovel::test::game_log();
    const std::wstring mark = L"effect: ";
    size_t seen = 0;
    for (size_t at = log.find(mark); at != std::wstring::npos; at = log.find(mark, at + 1)) {
        if (at > 0 && log[at - 1] != L'\n')
            continue;
        if (seen++ < skip)
            continue;
        const size_t end = log.find(L'\n', at);
        lines.push_back(log.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at));
    }
    return lines;
}

// The screen point of a live damage number (the centre of its digits), from a fresh list of the
// live effects.
bool find_number(int& x, int& y, size_t& listed)
{
    const size_t before = effect_lines(0).size();
    listed = ask_effects(0);
    for (const std::wstring& line : effect_lines(before)) {
        if (line.find(L"CPopup") == std::wstring::npos)
            continue;
        const size_t at = line.find(L" screen ");
        if (at != std::wstring::npos && std::swscanf(line.c_str() + at + 8, L"%d,%d", &x, &y) == 2)
            return true;
    }
    return false;
}

// Pixels of a box that differ between two pictures of the same size by more than a trace.
size_t differing_pixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width, int height, int x0,
                        int y0, int x1, int y1)
{
    size_t n = 0;
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
            const uint32_t p = a[size_t(y) * size_t(width) + size_t(x)];
            const uint32_t q = b[size_t(y) * size_t(width) + size_t(x)];
            int most = 0;
            for (int s = 0; s < 24; s += 8)
                most = std::max(most, std::abs(int((p >> s) & 0xFF) - int((q >> s) & 0xFF)));
            if (most > 24)
                ++n;
        }
    return n;
}

} // namespace

void play_effects(BattleRun& run)
{
    using after_t = BattleRun::after_t;
    const char* failed = "";
    dump_t d;
    ASSERT_TRUE(run.enter_battle(0, d, &failed, L"--test-start")) << failed;
    ASSERT_TRUE(d.enemy()) << "no enemy on the floor:\n" << narrow(d.text);
    // The battle made its effects as it was made: from its first wait on, the walk and the blow
    // load no effect texture or model from its file.
    const unsigned long loads = ask_effects(6);

    // Up to the enemy.
    for (int step = 0; step < 40 && !adjacent(*d.player(), d.enemy()->x, d.enemy()->z); ++step) {
        ASSERT_EQ(run.step_toward(d, d.enemy()->x, d.enemy()->z), after_t::waits) << "a step toward the enemy";
        d = run.dump();
        ASSERT_TRUE(d.player() && d.enemy()) << "no player or enemy in the dump:\n" << narrow(d.text);
    }
    const unit_line_t player = *d.player();
    const unit_line_t enemy = *d.enemy();
    ASSERT_TRUE(adjacent(player, enemy.x, enemy.z)) << "the player never reached the enemy";
    ASSERT_TRUE(run.await_waiting());
    const int direction = direction_to(player.x, player.z, enemy.x, enemy.z);
    if (player.facing != direction) {
        std::vector<WORD> keys = {VK_TAB};
        for (WORD k : arrows_for(direction))
            keys.push_back(k);
        press_chord(keys);
        ASSERT_TRUE(run.await_waiting());
    }

    // The blow, watched: the game pauses once the first effect that stands at a point of the field
    // (a digit of its damage number; the swing's trail and dust stand nowhere) has been drawn in
    // five frames.
    const size_t pauses = log_count(L"effects: paused");
    ASSERT_EQ(ask_effects(3, 1), 1u);
    ++run.attacks;
    send_keys({VK_RETURN}, false);
    send_keys({VK_RETURN}, true);
    ASSERT_TRUE(wait_for([&] { return log_count(L"effects: paused") > pauses; }, BattleRun::command_wait()))
        << "the game never paused on the blow's effect; the log ends:\n" << marovel::test::tail_of_log();

    // The number is live at the pause; should it not be listed, a frame at a time until it is.
    int x = 0, y = 0;
    size_t listed = 0;
    bool found = find_number(x, y, listed);
    // A paused game draws a frame only when asked: a step (4) runs exactly one, hiding or showing
    // the passes (1, 2) draws the same moment again. Each answer is awaited by its frame.
    auto asked_with_frame = [&](unsigned long question) {
        unsigned long before = 0, now = 0;
        if (!ask_game(kPresentedFramesMessage, before))
            return ::testing::AssertionFailure() << "no frame count";
        const unsigned long answer = ask_effects(question);
        if (question == 4 && answer != 1u)
            return ::testing::AssertionFailure() << "the game was not paused";
        if (!wait_for([&] { return ask_game(kPresentedFramesMessage, now) && now > before; }, 30))
            return ::testing::AssertionFailure() << "no frame drawn after the effects question " << question;
        return ::testing::AssertionSuccess();
    };
    for (int frame = 0; frame < 30 && !found; ++frame) {
        ASSERT_TRUE(asked_with_frame(4));
        found = find_number(x, y, listed);
    }
    if (!found) {
        // What the blow came to: the presentation let go, the battle's next wait and its dump.
        ask_effects(5);
        run.await_waiting(BattleRun::command_wait());
        run.dump();  // kept in the output folder
        std::wstring rest;
        const std::wstring log = marovel::test::game_log();
        for (size_t at = log.find(L"effects: paused"), end = 0; at != std::wstring::npos && at < log.size(); at = end + 1) {
            end = log.find(L'\n', at);
            if (end == std::wstring::npos)
                end = log.size();
            const std::wstring line = log.substr(at, end - at);
            if (line.rfind(L"effect: ", 0) != 0 && line.find(L"###") == std::wstring::npos)
                rest += line + L"\n";
        }
        FAIL() << "no damage number among the live effects; the log from the pause on:\n" << narrow(rest);
    }
    printf("the damage number stands at %d,%d among %zu live effects\n", x, y, listed);
    EXPECT_GT(listed, 0u);

    // The same paused frame with the effect passes shown and hidden.
    int width = 0, height = 0, hidden_width = 0, hidden_height = 0;
    const std::vector<uint32_t> shown = run.picture("effects-shown", width, height);
    EXPECT_TRUE(asked_with_frame(1));
    const std::vector<uint32_t> hidden = run.picture("effects-hidden", hidden_width, hidden_height);
    EXPECT_TRUE(asked_with_frame(2));
    ASSERT_TRUE(!shown.empty() && width == hidden_width && height == hidden_height && shown.size() == hidden.size())
        << "two pictures of different sizes";
    // The number stands above its point and rises: a box around and over it.
    const size_t around = differing_pixels(shown, hidden, width, height, x - 80, y - 160, x + 80, y + 60);
    const size_t all = differing_pixels(shown, hidden, width, height, 0, 0, width, height);
    printf("pictures with and without the effects: %zu pixels differ near the number, %zu in all\n", around, all);
    EXPECT_GT(around, 20u) << "the damage number's picture is the same with the effects hidden";

    // The presentation goes on to its end; then no effect is live.
    ASSERT_EQ(ask_effects(5), 1u);
    ASSERT_TRUE(run.await_waiting(BattleRun::command_wait())) << "the blow's turn did not end";
    unsigned long live = 1;
    EXPECT_TRUE(wait_for([&] { return (live = ask_effects(2)) == 0; }, 60))
        << live << " effects still live after the blow's presentation";
    if (live != 0)
        ask_effects(0);
    EXPECT_EQ(ask_effects(6), loads) << "the walk and the blow loaded effect textures or models from their files";

    // The battle left by the console: the game logs its frame times (the pause on the blow is no
    // frame of them).
    EXPECT_TRUE(run.console_word("esc", L"@ESC")) << "the console did not take \"esc\"";
    ASSERT_TRUE(wait_for([&] { return run.battle_over(); }, BattleRun::command_wait())) << "the battle did not end";
    EXPECT_TRUE(marovel::test::press_until(VK_RETURN, L"trial: page 6 ruins", 60)) << "no page after the battle";
    EXPECT_FALSE(battle_frame_times(1, "frame times").empty()) << "the game logged no frame times as it left the battle";
}

} // namespace marovel::e2e
