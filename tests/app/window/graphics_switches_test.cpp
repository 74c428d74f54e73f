// The shader switches on a real device: they follow the device's shader versions and the player's
// setting, and say no inside a fixed-function draw (the inverted texture) that holds shaders off.
// The texture filters the frame step draws with: a frame whose drawing takes too long with
// anisotropic filtering turns them linear for the session, logged once.
#include "app/frame_step.h"
#include "app/graphics_switches.h"
#include "app/screenshot.h"
#include "app/shell_globals.h"
#include "app/shell_state.h"
#include "engine/graphic/guards.h"
#include "graphics/d3d_app.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <utility>

namespace {

TEST(ShaderSwitches, AnInvertedDrawHoldsThemOff)
{
    HWND owner = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    D3D_SetMainWindow(owner);
    ASSERT_TRUE(D3D_CreateApplication(false));
    const D3DPRESENT_PARAMETERS pp = D3D_WindowedParameters(owner, 64, 64, false);
    ASSERT_EQ(D3DApp::SetDevice(&pp, D3DDEVTYPE_HAL), S_OK);
    const D3DCAPS9& caps = D3D_GetApplication()->caps;
    const bool pixel = caps.PixelShaderVersion >= 0xFFFF0200;
    const bool vertex = caps.VertexShaderVersion >= 0xFFFE0200;
    ASSERT_TRUE(pixel || vertex) << "the device has no shaders to switch off";
    EXPECT_EQ(IsPixelShaderEnabled(), pixel);
    EXPECT_EQ(IsVertexShaderEnabled(), vertex);
    {
        tovel::graphic::auto_invert_texture01_t inverted;
        EXPECT_FALSE(IsPixelShaderEnabled());
        EXPECT_FALSE(IsVertexShaderEnabled());
    }
    EXPECT_EQ(IsPixelShaderEnabled(), pixel);
    EXPECT_EQ(IsVertexShaderEnabled(), vertex);
    D3D_ReleaseApplication();
    D3D_SetMainWindow(nullptr);
    DestroyWindow(owner);
}

// The frame step's clock, moved on by the test; a frame's drawing takes g_draw_seconds of it.
double g_now = 100.0;
double g_draw_seconds = 0.0;
double test_now() { return g_now; }
void no_sleep(unsigned) {}
void slow_draw(void*) { g_now += g_draw_seconds; }

TEST(TextureFilterGuard, AFrameTooSlowWithAnisotropicFiltersTurnsThemLinearForTheSessionLoggedOnce)
{
    marovel::test::LogCapture log(L"texture_filter_guard");
    HWND owner = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 64, 64, nullptr, nullptr, nullptr,
                                 nullptr);
    ASSERT_NE(owner, nullptr);
    D3D_SetMainWindow(owner);
    ASSERT_TRUE(D3D_CreateApplication(false));
    const D3DPRESENT_PARAMETERS pp = D3D_WindowedParameters(owner, 64, 64, false);
    ASSERT_EQ(D3DApp::SetDevice(&pp, D3DDEVTYPE_HAL), S_OK);
    shell::state().main_window = owner;
    SetFrameClock(FrameClock{test_now, no_sleep});
    AddPerFrameCallback(slow_draw, nullptr, 0);
    std::int32_t(&kinds)[2] = tovel::shell::texture_filter_kind;

    struct Case {
        double draw_seconds;
        std::int32_t min, mag;
        std::int32_t drawn_min, drawn_mag;
        int logged;
        bool screenshot = false; // the frame also writes a screenshot's file
    };
    const Case cases[] = {
        {0.5, 5, 1, 5, 1, 0},                        // a quick anisotropic frame
        {kAnisotropicFrameLimit, 5, 5, 5, 5, 0},     // at the limit
        {3.0, 1, 1, 1, 1, 0},                        // slow, but linear
        {3.0, 0, 0, 0, 0, 0},                        // slow, but point
        {3.0, 5, 1, 5, 1, 0, true},                  // slow while it wrote a screenshot
        {kAnisotropicFrameLimit + 0.1, 5, 1, 1, 1, 1}, // minification x16: linear from here on
        {0.5, 1, 1, 1, 1, 1},                        // and stays so
        {3.0, 1, 3, 1, 1, 1},                        // a new choice is used, and guarded again: logged once
        {3.0, 4, 0, 1, 0, 1},
    };
    for (const Case& c : cases) {
        kinds[0] = c.min;
        kinds[1] = c.mag;
        g_draw_seconds = c.draw_seconds;
        g_now += 0.02;
        if (c.screenshot)
            RequestScreenshot();
        FrameStep(true);
        EXPECT_EQ(std::make_pair(kinds[0], kinds[1]), std::make_pair(c.drawn_min, c.drawn_mag))
            << c.draw_seconds << " s with " << c.min << "/" << c.mag;
        EXPECT_EQ(log.count(L"graphics: a frame drawn with anisotropic texture filters took"), c.logged)
            << c.draw_seconds << " s with " << c.min << "/" << c.mag;
    }
    EXPECT_TRUE(log.contains(L"took 2100 ms; the rest of the session draws with linear filters")) << log.text();

    UnregisterPerFrameCallback(slow_draw, nullptr);
    ResetFrameStep();
    kinds[0] = kinds[1] = 1;
    shell::state().main_window = nullptr;
    D3D_ReleaseApplication();
    D3D_SetMainWindow(nullptr);
    DestroyWindow(owner);
}

} // namespace
