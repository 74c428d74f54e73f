// Frame pacing of the frame step with an injected clock.
#include "app/frame_step.h"
#include "ui/legacy/menu.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

namespace {

struct FakeClock {
    static std::vector<double> readings;
    static size_t next;
    static int sleeps;
    static double now() { return readings[next < readings.size() ? next++ : readings.size() - 1]; }
    static void sleep_ms(unsigned) { ++sleeps; }
    static FrameClock clock(std::vector<double> r)
    {
        readings = std::move(r);
        next = 0;
        sleeps = 0;
        return FrameClock{now, sleep_ms};
    }
};
std::vector<double> FakeClock::readings;
size_t FakeClock::next = 0;
int FakeClock::sleeps = 0;

TEST(FramePacing, FirstFrameGetsNoTime)
{
    FrameTiming t;
    auto clock = FakeClock::clock({5.0, 5.0005});
    EXPECT_EQ(MeasureFrameTime(t, true, false, clock, nullptr), 0.0);
    EXPECT_EQ(FakeClock::sleeps, 1); // below 1/990 s it waits once and measures again
}

TEST(FramePacing, StepIsClampedBetweenLimits)
{
    struct Case { double elapsed; double expected; };
    const Case cases[] = {
        {0.016, 0.016},
        {0.5, 1.0 / 15.0},
        {0.0002, 1.0 / 990.0}, // still short after the one sleep
        {0.01, 0.01},
    };
    for (const auto& c : cases) {
        FrameTiming t{10.0};
        auto clock = FakeClock::clock({10.0 + c.elapsed, 10.0 + c.elapsed});
        EXPECT_NEAR(MeasureFrameTime(t, true, false, clock, nullptr), c.expected, 1e-12) << c.elapsed;
        EXPECT_DOUBLE_EQ(t.last, 10.0 + c.elapsed);
    }
}

TEST(FramePacing, PausedOrInactiveFramesStartFromNow)
{
    for (bool active : {false, true}) {
        FrameTiming t{10.0};
        auto clock = FakeClock::clock({11.0, 11.0});
        EXPECT_EQ(MeasureFrameTime(t, active, active, clock, nullptr), 0.0);
    }
}

TEST(FramePacing, AdjustmentsOfTheStep)
{
    int paused = 0, single = 0;
    EXPECT_EQ(AdjustFrameTime(0.0, true, false, paused, single), DBL_MIN);
    EXPECT_EQ(AdjustFrameTime(0.02, false, false, paused, single), 0.0);
    EXPECT_EQ(AdjustFrameTime(0.02, true, true, paused, single), 0.0);
    paused = 1;
    EXPECT_EQ(AdjustFrameTime(0.02, true, false, paused, single), 0.0);
    // A single step while paused gives exactly 1/30 s and leaves the game paused.
    paused = 0;
    single = 1;
    EXPECT_DOUBLE_EQ(AdjustFrameTime(0.0, true, false, paused, single), 1.0 / 30.0);
    EXPECT_EQ(paused, 1);
}

TEST(PerFrameCallbacks, UnregisterFindsNewestEntry)
{
    ResetFrameStep();
    int a = 0, b = 0;
    auto cb = [](void*) {};
    AddPerFrameCallback(cb, &a, 0);
    AddPerFrameCallback(cb, &b, 0);
    EXPECT_TRUE(UnregisterPerFrameCallback(cb, &a));
    EXPECT_FALSE(UnregisterPerFrameCallback(cb, &a));
    EXPECT_TRUE(UnregisterPerFrameCallback(cb, &b));
    ResetFrameStep();
}

// The camp's drawers wait while a list menu is open (a script's choice list, the title's menu),
// also a hidden one, and run again once it is gone.
TEST(PerFrameCallbacks, WaitWhileAListMenuIsOpen)
{
    ResetFrameStep();
    CMenu::ResetAll();
    static int calls = 0;
    calls = 0;
    AddPerFrameCallback([](void*) { ++calls; }, nullptr, 0);
    RunPerFrameCallbacks();
    EXPECT_EQ(calls, 1);
    auto* menu = new CMenu;
    menu->flags |= MENU_HIDDEN;
    RunPerFrameCallbacks();
    EXPECT_EQ(calls, 1);
    delete menu;
    RunPerFrameCallbacks();
    EXPECT_EQ(calls, 2);
    CMenu::ResetAll();
    ResetFrameStep();
}

} // namespace
