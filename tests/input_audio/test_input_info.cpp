/*
 * Checks how raw key, stick and wheel readings become directions, repeats and notches, and how
 * repeat stamps and pad data are worked out below that. The LogicalInput tests write the current
 * and previous tables of the shared input state by hand and pass the clock to input_inf_t::update,
 * so no device and no real time is involved. The InputDevice tests call the stamp, XInput and
 * merge functions directly. The input state and the pushed key sets are global, so tests that use
 * them reset them.
 */
#include "input_audio/input/input_info.h"
#include "input_audio/input/device_tables.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tovel::input_info;
using input::InputState;

namespace {

// Key sets live outside the input state and have to be reset as well. A set left over from one
// test would change which keys the next one reads as directions.
class LogicalInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        input::ResetInputState();
        ResetKeySets();
        s = &input::GetInputState();
    }
    void TearDown() override
    {
        ResetKeySets();
        input::ResetInputState();
    }
    // One poll: the keys held now, the previous table from the last poll.
    void poll(std::initializer_list<int> held)
    {
        // The copy has to come before the table is emptied, or the previous poll would seem to
        // have had nothing held. Pad and mouse values are not touched and stay until a test
        // changes them.
        std::copy(std::begin(s->keys), std::end(s->keys), std::begin(s->prevKeys));
        std::fill(std::begin(s->keys), std::end(s->keys), 0);
        for (int k : held)
            s->keys[k] = 0x80;
    }
    InputState* s = nullptr;
};

// Gives the direction of keys pressed just now, from a fresh direction_t and an empty previous
// table. The key sets pushed at that moment still decide which keys count.
direction_t keys_direction(std::initializer_list<int> held)
{
    uint8_t table[256] = {};
    for (int k : held)
        table[k] = 0x80;
    uint8_t none[256] = {};
    direction_t d;
    update_keys(d, KeySnapshot(table), KeySnapshot(none), 0.0, 0.5, 0.1);
    return d;
}

} // namespace

TEST_F(LogicalInput, KeyDirectionsByTable)
{
    // dir8 counts clockwise in steps of 45 degrees from 0 for up, so 2 is right, 4 down and 6
    // left; -1 is none. dir4 uses the same numbers but takes the four main directions alone.
    struct Case {
        std::initializer_list<int> keys;
        int dir8, dir4;
    };
    // dir4 does not follow from dir8: number pad 9 and the arrows up and right both give dir8 1,
    // but dir4 is 2 for the first and 0 for the second.
    const Case cases[] = {
        {{37, 39}, -1, -1},      // left and right cancel
        {{37, 39, 38}, 0, 0},    // ... and up remains
        {{105}, 1, 2},           // number pad 9
        {{38, 39}, 1, 0},        // up and right arrows
        {{105, 99}, -1, -1},     // two number-pad diagonals: none
        {{40, 37}, 5, 4},
        {{100}, 6, 6},
        {{103}, 7, 0},
    };
    for (const Case& c : cases) {
        direction_t d = keys_direction(c.keys);
        EXPECT_EQ(d.dir8, c.dir8) << *c.keys.begin();
        EXPECT_EQ(d.state, c.dir8 < 0 ? -1 : 1);
        if (c.dir8 >= 0) {
            EXPECT_EQ(d.dir4, c.dir4);
            // Radians clockwise from up; dir8 6 gives 6 * pi / 4, which is 270 degrees.
            EXPECT_FLOAT_EQ(d.angle, c.dir8 * 3.14159265f / 4);
        }
    }
}

TEST_F(LogicalInput, KeySetStacksReplaceTheArrows)
{
    // The order is left, up, right, down, so 'D' in third place reads as right.
    const uint8_t wasd[4] = {'A', 'W', 'D', 'S'};
    int32_t handle = PushDirectionKeys(wasd);
    EXPECT_EQ(handle, 1);
    EXPECT_EQ(keys_direction({'D'}).dir8, 2);
    EXPECT_EQ(keys_direction({39}).dir8, -1) << "the arrows are not read while a set is pushed";
    const uint8_t diag[4] = {'Q', 'E', 'C', 'Z'};
    int32_t second = PushDiagonalKeys(diag);
    // Both stacks draw their handles from one series, so RemoveKeySet needs no word on which stack
    // is meant.
    EXPECT_EQ(second, 2);
    EXPECT_EQ(keys_direction({'C'}).dir8, 3);
    EXPECT_TRUE(RemoveKeySet(handle));
    EXPECT_FALSE(RemoveKeySet(handle));
    // The direction set is gone and the arrows are back, while the diagonal set stays in force
    // until its own handle is removed.
    EXPECT_EQ(keys_direction({39}).dir8, 2);
    EXPECT_TRUE(RemoveKeySet(second));
    EXPECT_EQ(keys_direction({99}).dir8, 3);
}

TEST_F(LogicalInput, KeyRepeatTiming)
{
    s->repeatDelay = 0.5;
    s->repeatInterval = 0.1;
    input_inf_t info;
    poll({38});
    info.update(*s, 10.0, true);
    // A fresh press gives 2, a repeat 1, a held key between repeats -1 and no key 0.
    EXPECT_EQ(info.keys.repeat, 2);
    EXPECT_EQ(info.combined.state, 1);
    poll({38});
    info.update(*s, 10.3, true);
    EXPECT_EQ(info.keys.repeat, -1);
    poll({38});
    info.update(*s, 10.55, true);
    // The delay ends at 10.5, and the first poll after it fires. 10.6 is 0.05 after that firing
    // and stays quiet; 10.7 is past the interval of 0.1 and fires again.
    EXPECT_EQ(info.keys.repeat, 1);
    poll({38});
    info.update(*s, 10.6, true);
    EXPECT_EQ(info.keys.repeat, -1);
    poll({38});
    info.update(*s, 10.7, true);
    EXPECT_EQ(info.keys.repeat, 1);
    poll({});
    info.update(*s, 10.8, true);
    EXPECT_EQ(info.keys.state, -1);
    EXPECT_EQ(info.keys.repeat, 0);
}

TEST_F(LogicalInput, StickSectorsAndDeadZone)
{
    auto at = [](float degrees, float length) {
        direction_t d;
        float r = degrees * 3.14159265f / 180;
        // The sine goes to x and the cosine to y, so 0 degrees is up and 90 is right. Up is
        // positive here, unlike in pad.dirY.
        update_stick(d, length * std::sin(r), length * std::cos(r), 0, 0, 0, 0.5, 0.1);
        return d;
    };
    // Sectors of 45 degrees start 23 degrees before up.
    EXPECT_EQ(at(21.5f, 1).dir8, 0);
    // (22.5 + 23) / 45 is just above 1, so the sector is 1. At -22.5 the sum is 0.5 and the sector
    // is 0; with 22.5 as the offset both would lie on a border.
    EXPECT_EQ(at(22.5f, 1).dir8, 1);
    EXPECT_EQ(at(-22.5f, 1).dir8, 0);
    EXPECT_EQ(at(-10, 1).dir8, 0);
    EXPECT_EQ(at(180, 1).dir4, 4);
    EXPECT_EQ(at(0, 0.4f).state, -1);
    // A length of 0.4 is still inside the dead zone; the stick has to go beyond it.
    EXPECT_EQ(at(0, 0.41f).state, 2);
    EXPECT_EQ(at(90, 0.41f).repeat, 2);
}

TEST_F(LogicalInput, KeysUsedLastKeepTheCombinedDirection)
{
    input_inf_t info;
    poll({37});
    info.update(*s, 1.0, true);
    EXPECT_EQ(info.combined.dir8, 6);
    s->pad.dirY = -1000; // stick up
    poll({37});
    info.update(*s, 1.1, true);
    EXPECT_EQ(info.left_stick.dir8, 0);
    EXPECT_EQ(info.combined.dir8, 6) << "keys were used last";
    poll({});
    info.update(*s, 1.2, true);
    EXPECT_EQ(info.combined.dir8, 0) << "the stick takes over once the key is released";
}

TEST_F(LogicalInput, WheelNotches)
{
    input_inf_t info;
    s->mouseNow.wheel = 120;
    info.update(*s, 0, true);
    EXPECT_EQ(info.wheel_notches, 1);
    s->mouseNow.wheel = -120;
    info.update(*s, 0, true);
    EXPECT_EQ(info.wheel_notches, 0) << "a reversal right after a notch counts at once";
    s->mouseNow.wheel = -30;
    info.update(*s, 0, true);
    EXPECT_EQ(info.wheel_notches, 0) << "less than half a notch";
    // The total adds up the raw deltas: 120 - 120 - 30 = -30.
    EXPECT_EQ(info.wheel_total, -30);
    input_inf_t off;
    // Four notches of motion, which the false argument keeps from being counted.
    s->mouseNow.wheel = 480;
    off.update(*s, 0, false);
    EXPECT_EQ(off.wheel_notches, 0);
    EXPECT_EQ(off.wheel_total, 0);
}

TEST_F(LogicalInput, LeftRightTwins)
{
    // The twin is found from either side: 160 and 161 are the Shift keys, 162 and 163 Control, 91
    // and 92 Windows. A key without a twin gives 0.
    EXPECT_EQ(LeftRightTwin(160), 161);
    EXPECT_EQ(LeftRightTwin(163), 162);
    EXPECT_EQ(LeftRightTwin(92), 91);
    EXPECT_EQ(LeftRightTwin(13), 0);
}

TEST(InputDevice, RepeatStampsFollowTheClock)
{
    const double delay = 0.5, interval = 0.1;
    double stamp = 0;
    stamp = input::NextRepeatStamp(stamp, true, false, 1.0, delay, interval);
    // The due time is 1.0 + 0.5, and the minus sign marks the press as firing in this poll.
    EXPECT_DOUBLE_EQ(stamp, -1.5);
    stamp = input::NextRepeatStamp(stamp, true, true, 1.2, delay, interval);
    EXPECT_DOUBLE_EQ(stamp, 1.5);
    stamp = input::NextRepeatStamp(stamp, true, true, 1.5, delay, interval);
    // Due again at 1.5 + 0.1 = 1.6, negative because the repeat fires now; the next poll before
    // 1.6 turns it positive.
    EXPECT_DOUBLE_EQ(stamp, -1.6) << "a stamp equal to the clock is due";
    stamp = input::NextRepeatStamp(stamp, true, true, 1.55, delay, interval);
    EXPECT_DOUBLE_EQ(stamp, 1.6);
    EXPECT_EQ(input::NextRepeatStamp(stamp, false, true, 1.6, delay, interval), 0);
}

// Every key and pad button of a poll gets the stamp the rule gives it: down now (newly or held),
// up now (its stamp cleared whatever it held), in blocks where others are down or none is.
TEST(InputDevice, EveryButtonsRepeatStampFollowsTheRule)
{
    InputState s{};
    s.clock = 2.0;
    s.repeatDelay = 0.5;
    s.repeatInterval = 0.04;
    // Down now / before: keys in the first, a middle and the last block, a key up after being
    // down with an old stamp, and blocks with none down but stamps left over.
    const struct {
        // With the clock at 2.0, index 0 is a new press and gets -2.5. The held keys 3 and 100 are
        // past due and get -2.04, while 255 is due at 2.1 and does not fire. The keys that are up
        // get 0.
        int index;
        bool now, before;
        double stamp;
    } buttons[] = {{0, true, false, 0}, {3, true, true, -1.9}, {7, false, true, 1.7},  {8, false, false, 1.2},
                   {100, true, true, 1.95}, {101, false, true, -2.5}, {200, false, false, -3.0},
                   {255, true, true, -2.1}, {248, false, false, 0.5}};
    for (const auto& b : buttons) {
        s.keys[b.index] = b.now ? 0x80 : 0;
        s.prevKeys[b.index] = b.before ? 0x80 : 0;
        s.keyRepeat[b.index] = b.stamp;
        // The pad has 128 buttons against 256 keys, so the higher indices are tried on the
        // keyboard alone.
        if (b.index < 128) {
            s.pad.rgbButtons[b.index] = b.now ? 0x80 : 0;
            s.padPrev.rgbButtons[b.index] = b.before ? 0x80 : 0;
            s.padRepeat[b.index] = b.stamp;
        }
    }
    input::UpdateRepeatStamps(s);
    for (const auto& b : buttons) {
        // The single-stamp function serves as the rule, so this checks that the pass over whole
        // tables agrees with it.
        const double want = input::NextRepeatStamp(b.stamp, b.now, b.before, s.clock, s.repeatDelay, s.repeatInterval);
        EXPECT_DOUBLE_EQ(s.keyRepeat[b.index], want) << "key " << b.index;
        if (b.index < 128) {
            EXPECT_DOUBLE_EQ(s.padRepeat[b.index], want) << "pad button " << b.index;
        }
    }
    // A button never touched keeps no stamp.
    EXPECT_EQ(s.keyRepeat[50], 0);
    EXPECT_EQ(s.padRepeat[127], 0);
}

TEST(InputDevice, XInputPadThroughTheSeam)
{
    // No fixture here, so the test resets the global state at both ends.
    input::ResetInputState();
    InputState& s = input::GetInputState();
    s.hasXInput = true;
    input::Gamepad g;
    g.sThumbLX = -32768;
    g.sThumbLY = 32767;
    g.bLeftTrigger = 255;
    g.bRightTrigger = 255;
    g.wButtons = 0x1000 | 0x1 | 0x2; // A, D-pad up and down together
    input::FeedXInput(s, &g);
    EXPECT_EQ(s.pad.lX, -1000);
    EXPECT_EQ(s.pad.lY, -1000);
    EXPECT_EQ(s.pad.lZ, 0);
    EXPECT_EQ(s.pad.rgdwPOV[0], 0xFFFFFFFFu);
    EXPECT_EQ(s.pad.rgbButtons[0], 0x80);
    EXPECT_EQ(input::input_device_mode(), 3);
    EXPECT_TRUE(input::pad_button_held(0));
    input::UpdateRepeatStamps(s);
    EXPECT_LT(s.padRepeat[0], 0);
    // A null pad stands for an empty slot and releases what the last feed had pressed.
    input::FeedXInput(s, nullptr); // unplugged: nothing held
    EXPECT_FALSE(input::pad_button_held(0));
    input::ResetInputState();
}

TEST(InputDevice, StickAndHatMerge)
{
    int32_t x = 0, y = 0;
    input::MergeStickAndPov(300, 0, 1000, 0, -1000, 1000, x, y);
    // 300 is below a third of 1000, about 333, so the stick is left out of the mean.
    EXPECT_EQ(x, 1000) << "a stick at 30 % does not count; the hat does";
    input::MergeStickAndPov(400, 0, 1000, 0, -1000, 1000, x, y);
    // (400 + 1000) / 2 = 700.
    EXPECT_EQ(x, 700);
    input::MergeStickAndPov(300, 0, -1000, 0, -1000, 1000, x, y);
    EXPECT_EQ(x, -1000);
}
