// The logical cursor of a core follows the real system pointer over the main window: the pointer
// is moved with SetCursorPos and the core's cursor record (and the registry's answer) follow it,
// mapped from the game area's client pixels onto the logical screen. Within one core step the
// pointer is asked once: a pointer hold keeps that reading until the game itself moves the pointer.
#include <cmath>

#include <gtest/gtest.h>
#include <windows.h>

#include "../engine_test_support.h"
#include "tests/support/d3d_window.h"
#include "tests/support/message_pump.h"

using namespace engine_test;
using namespace tovel::core;

namespace {

constexpr UINT client_width = 640, client_height = 360;

HWND pointer_window()
{
    static HWND window = marovel::test::make_window(L"CursorPointerTest", client_width, client_height);
    return window;
}

class CursorPointer : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_globals();
        window = pointer_window();
        ASSERT_NE(window, nullptr);
        tovel::host::record.main_window = reinterpret_cast<HWND__*>(window);
        // The logical screen at half size, letter-boxed 40 pixels down the client.
        tovel::host::record.game_area = {0, 40, 640, 400};
        core = make_core();
    }
    void TearDown() override
    {
        core.reset();
        reset_globals();
    }
    // Puts the system pointer on a client pixel and waits until the core's cursor has it.
    bool move_pointer_to(int client_x, int client_y, float want_x, float want_y)
    {
        POINT p{client_x, client_y};
        ClientToScreen(window, &p);
        SetCursorPos(p.x, p.y);
        return marovel::test::pump_until(
            [&] {
                core->cursor().update(0);
                return core->cursor().x == want_x && core->cursor().y == want_y;
            },
            5000);
    }
    // The system pointer on a client pixel, as another program or the player would put it: the
    // game is not told.
    bool put_pointer_outside_the_game(int client_x, int client_y)
    {
        POINT want{client_x, client_y};
        ClientToScreen(window, &want);
        SetCursorPos(want.x, want.y);
        return marovel::test::pump_until(
            [&] {
                POINT now{};
                return GetCursorPos(&now) && now.x == want.x && now.y == want.y;
            },
            5000);
    }
    HWND window = nullptr;
    std::shared_ptr<test_core> core;
};

TEST_F(CursorPointer, CoreCursorFollowsTheSystemPointer)
{
    // Client (100, 50) is game pixel (100, 10): logical (100.5 * 2, 10.5 * 2).
    ASSERT_TRUE(move_pointer_to(100, 50, 201.0f, 21.0f)) << core->cursor().x << ", " << core->cursor().y;
    EXPECT_TRUE(core->cursor().inside);
    const auto stamp = core->cursor().stamp;
    EXPECT_NE(stamp, core->cursor().read_stamp);

    const auto at = core_registry_cursor_position();
    EXPECT_EQ(at.x, 201.0f);
    EXPECT_EQ(at.y, 21.0f);
    EXPECT_TRUE(at.inside);
    EXPECT_EQ(core->cursor().read_stamp, core->cursor().stamp);

    // The same place again keeps the stamp.
    core->cursor().update(0);
    EXPECT_EQ(core->cursor().stamp, stamp);
}

TEST_F(CursorPointer, PointerInTheLetterBoxBarIsOutside)
{
    // Client row 20 lies in the bar above the game area: logical y (20.5 - 40) * 2.
    ASSERT_TRUE(move_pointer_to(320, 20, 641.0f, -39.0f)) << core->cursor().x << ", " << core->cursor().y;
    EXPECT_FALSE(core->cursor().inside);
    ASSERT_TRUE(move_pointer_to(320, 200, 641.0f, 321.0f));
    EXPECT_TRUE(core->cursor().inside);
}

TEST_F(CursorPointer, AStepKeepsOneReadingOfThePointerUntilTheGameMovesIt)
{
    ASSERT_TRUE(move_pointer_to(100, 50, 201.0f, 21.0f));
    {
        const pointer_hold_t step;
        core->cursor().update(0);
        ASSERT_TRUE(put_pointer_outside_the_game(320, 200));
        // The step's later passes and the registry see where the step found the pointer.
        core->cursor().update(0);
        EXPECT_EQ(core->cursor().x, 201.0f);
        EXPECT_EQ(core_registry_cursor_position().y, 21.0f);

        // The game's own move is seen at once.
        POINT screen{320, 20};
        ClientToScreen(window, &screen);
        ASSERT_TRUE(core_registry_move_pointer(screen.x, screen.y));
        ASSERT_TRUE(marovel::test::pump_until(
            [&] {
                core->cursor().update(0);
                return core->cursor().y == -39.0f;
            },
            5000))
            << core->cursor().x << ", " << core->cursor().y;
        EXPECT_EQ(core->cursor().x, 641.0f);
    }
    // Once the step has ended every read asks the system.
    ASSERT_TRUE(put_pointer_outside_the_game(100, 50));
    core->cursor().update(0);
    EXPECT_EQ(core->cursor().x, 201.0f);
    EXPECT_EQ(core->cursor().y, 21.0f);
}

TEST_F(CursorPointer, AStepInsideAnotherReadsThePointerAfresh)
{
    ASSERT_TRUE(move_pointer_to(100, 50, 201.0f, 21.0f));
    const pointer_hold_t outer;
    core->cursor().update(0);
    ASSERT_TRUE(put_pointer_outside_the_game(320, 200));
    {
        const pointer_hold_t inner;
        core->cursor().update(0);
        EXPECT_EQ(core->cursor().y, 321.0f);
    }
    ASSERT_TRUE(put_pointer_outside_the_game(100, 50));
    core->cursor().update(0);
    EXPECT_EQ(core->cursor().y, 21.0f);
}

} // namespace
