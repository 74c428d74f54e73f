// The shader switches on a real device: they follow the device's shader versions and the player's
// setting, and say no inside a fixed-function draw (the inverted texture) that holds shaders off.
#include "app/graphics_switches.h"
#include "engine/graphic/guards.h"
#include "graphics/d3d_app.h"

#include <gtest/gtest.h>
#include <windows.h>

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

} // namespace
