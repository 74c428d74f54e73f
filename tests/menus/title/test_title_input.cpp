// The title's controls as window messages.
#include "menus/title/title_input.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace tovel::title;

namespace {

using Messages = std::vector<TitleMessage>;

// Base frame for these tests: a pad is present, with 0.4 s before the first repeat and 0.1 s
// between later ones. Each test changes just the fields it checks.
TitleInputFrame frame(double step = 0.05)
{
    TitleInputFrame f;
    f.step = step;
    f.pad_present = true;
    f.first_delay = 0.4;
    f.repeat_delay = 0.1;
    return f;
}

}  // namespace

// The step of 0.125 s and the first delay of 0.5 s are exact in binary, so four updates use up the
// delay with no rounding and the fifth one repeats the key.
TEST(TitleInput, StickRepeatsAfterTheFirstDelayAndReleasesOnce)
{
    TitleInput input;
    TitleInputFrame f = frame(0.125);
    f.first_delay = 0.5;
    f.axis_x = 950;
    EXPECT_EQ(input.Update(f).messages, (Messages{{WM_KEYDOWN, VK_RIGHT}}));
    int repeats = 0;
    for (int k = 0; k < 4; ++k)  // the first delay runs down
        repeats += int(input.Update(f).messages.size());
    EXPECT_EQ(repeats, 0);
    EXPECT_EQ(input.Update(f).messages, (Messages{{WM_KEYDOWN, VK_RIGHT}}));
    f.axis_x = 100;  // below 90 % of the range
    // The key-up names VK_RIGHT although the stick no longer points there, so the input has to
    // remember which key it pressed.
    EXPECT_EQ(input.Update(f).messages, (Messages{{WM_KEYUP, VK_RIGHT}}));
    EXPECT_TRUE(input.Update(f).messages.empty());
    // 900 itself still counts as pushed. After the release a new direction posts at once, without
    // waiting for a delay.
    f.axis_x = -900;
    EXPECT_EQ(input.Update(f).messages, (Messages{{WM_KEYDOWN, VK_LEFT}}));
}

TEST(TitleInput, TheStrongerAxisWinsAndNoPadGivesNothing)
{
    TitleInput input;
    TitleInputFrame f = frame();
    f.axis_x = 920;
    // The axes are compared by size without the sign: 990 upwards beats 920 to the right.
    f.axis_y = -990;
    EXPECT_EQ(input.Update(f).messages, (Messages{{WM_KEYDOWN, VK_UP}}));
    // On a tie the horizontal axis wins. A fresh input is used so that the VK_UP held above cannot
    // add a release.
    TitleInput equal;
    f.axis_y = 920;
    EXPECT_EQ(equal.Update(f).messages, (Messages{{WM_KEYDOWN, VK_RIGHT}}));
    TitleInput absent;
    f.pad_present = false;
    EXPECT_TRUE(absent.Update(f).messages.empty());
}

// A positive wheel value is up and a negative one down. The step of 0.05 s is shorter than both
// delays, so a wheel bound to the stick's repeat timing would stay silent on the third update.
TEST(TitleInput, WheelCountsEveryUpdateOnlyWhenEnabled)
{
    TitleInput input;
    TitleInputFrame f = frame();
    f.has_wheel = true;
    f.wheel_enabled = true;
    f.wheel = 3;  // several notches in one update count once
    EXPECT_EQ(input.Update(f).messages, (Messages{{WM_KEYDOWN, VK_UP}}));
    f.wheel = -1;
    EXPECT_EQ(input.Update(f).messages, (Messages{{WM_KEYDOWN, VK_DOWN}}));  // no repeat delay
    f.wheel = -1;
    EXPECT_EQ(input.Update(f).messages, (Messages{{WM_KEYDOWN, VK_DOWN}}));
    // The wheel still stands at -1 here, so the cleared flag alone accounts for the silence.
    TitleInput off;
    f.wheel_enabled = false;
    EXPECT_TRUE(off.Update(f).messages.empty());
}

// Messages come from comparing the now and before fields: set now but not before is a press, the
// reverse a release, both set is nothing. Pad values are bit masks, so button 3 is 8 and button 7
// is 0x80.
TEST(TitleInput, ButtonsAndKeys)
{
    struct Case {
        const char* what;
        void (*set)(TitleInputFrame&);
        Messages expected;
    } cases[] = {
        {"left button down", [](TitleInputFrame& f) { f.mouse_now = 1; }, {{WM_LBUTTONDOWN, 0}}},
        {"left button up", [](TitleInputFrame& f) { f.mouse_before = 1; }, {{WM_LBUTTONUP, 0}}},
        {"right button", [](TitleInputFrame& f) { f.mouse_now = 2; }, {{WM_RBUTTONDOWN, 0}}},
        {"pad 3 confirms", [](TitleInputFrame& f) { f.pad_now = 8; }, {{WM_KEYDOWN, VK_RETURN}}},
        {"gamepad A key", [](TitleInputFrame& f) { f.c3_now = true; }, {{WM_KEYDOWN, VK_RETURN}}},
        {"pad 1 cancels", [](TitleInputFrame& f) { f.pad_now = 2; }, {{WM_KEYDOWN, VK_ESCAPE}}},
        {"space cancels", [](TitleInputFrame& f) { f.space_now = true; }, {{WM_KEYDOWN, VK_ESCAPE}}},
        {"backspace held", [](TitleInputFrame& f) { f.backspace_now = f.backspace_before = true; }, {}},
        {"mouse 3 pages back", [](TitleInputFrame& f) { f.mouse_now = 8; }, {{WM_KEYDOWN, VK_PRIOR}}},
        {"pad 7 pages on", [](TitleInputFrame& f) { f.pad_now = 0x80; }, {{WM_KEYDOWN, VK_NEXT}}},
        {"pad 4 held", [](TitleInputFrame& f) { f.pad_now = f.pad_before = 0x10; }, {}},
    };
    for (const Case& c : cases) {
        // A new input for each case keeps a press from one row out of the next.
        TitleInput input;
        TitleInputFrame f = frame();
        c.set(f);
        EXPECT_EQ(input.Update(f).messages, c.expected) << c.what;
    }
}

// Pad buttons 0 and 3 form one confirm control. Its state is the two bits together: going from 1
// to 9 is no new press, and going from 9 to 0 gives one key-up, not two.
TEST(TitleInput, HeldConfirmPostsOneKeyDown)
{
    TitleInput input;
    TitleInputFrame f = frame();
    f.pad_now = 1;
    EXPECT_EQ(input.Update(f).messages, (Messages{{WM_KEYDOWN, VK_RETURN}}));
    f.pad_before = 1;
    f.pad_now = 1 | 8;  // button 3 while 0 is held: nothing more
    EXPECT_TRUE(input.Update(f).messages.empty());
    f.pad_before = 9;
    f.pad_now = 0;
    EXPECT_EQ(input.Update(f).messages, (Messages{{WM_KEYUP, VK_RETURN}}));
}

TEST(TitleInput, FastStepAndTheReleaseBlock)
{
    TitleInput input;
    TitleInputFrame f = frame(0.02);
    EXPECT_DOUBLE_EQ(input.Update(f).step, 0.02);
    f.ctrl_held = true;
    // Fast running multiplies the step by ten, 0.02 to 0.2. Ctrl and pad button 2 (bit value 4)
    // each do it alone.
    EXPECT_DOUBLE_EQ(input.Update(f).step, 0.2);
    f.ctrl_held = false;
    f.pad_now = 4;  // pad button 2 also runs fast
    EXPECT_DOUBLE_EQ(input.Update(f).step, 0.2);

    TitleInput blocked;
    blocked.Block();
    TitleInputFrame held = frame();
    held.mouse_now = held.mouse_before = 1;
    EXPECT_TRUE(blocked.Update(held).blocked);
    EXPECT_TRUE(blocked.blocked());
    // The update that sees the release still reports blocked, so the release itself is covered
    // too, while blocked() is already false for the next one.
    held.mouse_now = 0;
    held.mouse_before = 1;
    EXPECT_TRUE(blocked.Update(held).blocked);  // this update still blocked; released now
    EXPECT_FALSE(blocked.blocked());
}
