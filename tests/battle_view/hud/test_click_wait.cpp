// The click wait: confirm beating cancel, pads only in device mode 0, consumed input, refusal and
// the timeout.
#include "hud_test_support.h"

#include "battle_view/hud/alerts.h"
#include "battle_view/hud/click_wait.h"
#include "input_audio/input/device_tables.h"

namespace {

using namespace hud_test;

class ClickWaitTest : public PressTest {
protected:
    bool feed(click_wait_t& wait, bool unconsumed = true)
    {
        tovel::core::frame_record_t state;
        state.accept_input = unconsumed ? 1 : 0;
        wait.input(state);
        return state.accept_input == 0;
    }
};

TEST_F(ClickWaitTest, PressesDecideByTheTable)
{
    struct case_t {
        const char* name;
        click_presses_t presses;
        const wchar_t* sound; // null: keeps waiting
    };
    auto with = [](auto set) {
        click_presses_t p;
        set(p);
        return p;
    };
    const case_t cases[] = {
        {"nothing", {}, nullptr},
        {"enter", with([](auto& p) { p.enter = true; }), L"se001"},
        {"left button", with([](auto& p) { p.mouse_left = true; }), L"se001"},
        {"escape", with([](auto& p) { p.escape = true; }), L"se002"},
        {"space", with([](auto& p) { p.space = true; }), L"se002"},
        {"confirm beats cancel", with([](auto& p) { p.enter = p.escape = true; }), L"se001"},
        {"pad 4 in mode 0", with([](auto& p) { p.pad[3] = true; }), L"se001"},
        {"pad 2 in mode 0", with([](auto& p) { p.pad[1] = true; }), L"se002"},
        {"pad 1 in mode 1", with([](auto& p) { p.pad[0] = true; p.device_mode = 1; }), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        played.clear();
        int done = 0;
        auto wait = make_click_wait(core(), [&] { ++done; });
        presses = c.presses;
        const bool consumed = feed(*wait);
        EXPECT_EQ(consumed, c.sound != nullptr);
        EXPECT_EQ(wait->owned(), c.sound == nullptr);
        EXPECT_EQ(done, c.sound ? 1 : 0);
        if (c.sound)
            EXPECT_EQ(played, (std::vector<std::wstring>{c.sound}));
        else
            EXPECT_TRUE(played.empty());
        wait->suicide();
    }
}

TEST_F(ClickWaitTest, InputAlreadyConsumedChangesNothing)
{
    auto wait = make_click_wait(core(), nullptr);
    presses.enter = true;
    feed(*wait, false);
    EXPECT_TRUE(wait->owned());
    EXPECT_TRUE(played.empty());
}

TEST_F(ClickWaitTest, ARefusalEndsSilentlyWithoutTheCompletion)
{
    bool done = false;
    auto wait = make_click_wait(core(), [&] { done = true; }, [](tovel::inputter::state_t&) { return false; });
    presses.enter = true;
    feed(*wait);
    EXPECT_FALSE(wait->owned());
    EXPECT_FALSE(done);
    EXPECT_TRUE(played.empty());
}

// The time counts on running frames; the wait ends on one whose input is enabled (a frame of the
// top process that is not paused), not on any frame of the top process.
TEST_F(ClickWaitTest, TheTimeoutRunsTheCompletionOnAFrameWithInput)
{
    bool done = false;
    auto wait = make_click_wait(core(), [&] { done = true; }, nullptr, 0.5);
    auto frame = [&](double dt, bool input_enabled) {
        tovel::core::frame_record_t record;
        record.time = dt;
        record.advance_time = dt;
        record.running = 1;
        record.top = 1;
        record.input_enabled = input_enabled ? 1 : 0;
        core_->advance_nodes().advance_all(record);
    };
    frame(0.2, true);
    frame(0.2, true);
    EXPECT_TRUE(wait->owned());
    frame(0.2, false);
    EXPECT_TRUE(wait->owned()) << "out of time, but the frame takes no input";
    EXPECT_FALSE(done);
    frame(0.0, true);
    EXPECT_FALSE(wait->owned());
    EXPECT_TRUE(done);
}

// The game's own presses come from the input tables' polls: a key is pressed in the poll that finds
// it down after a poll that found it up. The key that opened a wait is still held at the wait's
// first frame (F2 opens the guide and F2 closes it): held, it closes nothing.
TEST(ClickPresses, ComeFromTheLastTwoPolls)
{
    struct case_t {
        const char* name;
        bool down_before, down_now;
        bool pressed;
    };
    const case_t cases[] = {
        {"pressed since the last poll", false, true, true},
        {"held since the last poll", true, true, false},
        {"let go", true, false, false},
        {"up", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::input::ResetInputState();
        ::input::InputState& s = ::input::GetInputState();
        for (int vk : {0x71, 0x0D, 0x1B}) {
            s.prevKeys[vk] = c.down_before ? 0x80 : 0;
            s.keys[vk] = c.down_now ? 0x80 : 0;
        }
        s.mousePrev.buttons[0] = c.down_before ? 0x80 : 0;
        s.mouseNow.buttons[0] = c.down_now ? 0x80 : 0;
        // Read twice within one poll: a second wait in the same frame sees the same presses.
        for (int read = 0; read < 2; ++read) {
            const click_presses_t p = read_click_presses();
            EXPECT_EQ(p.f2, c.pressed);
            EXPECT_EQ(p.enter, c.pressed);
            EXPECT_EQ(p.escape, c.pressed);
            EXPECT_EQ(p.mouse_left, c.pressed);
            EXPECT_FALSE(p.space);
        }
    }
    ::input::ResetInputState();
}

} // namespace
