// _GetPixelLength on a real device, where its fonts can be made: a wider face chosen for the
// message window (the player's font or the language's) measures wider at the next call, as a
// font made afresh measures it.
#include "graphics/d3d_app.h"
#include "graphics/font.h"
#include "locale/fonts/d3d_font_desc.h"
#include "script/engine_functions.h"
#include "tests/script/script_test_support.h"
#include "tests/support/d3d_window.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

constexpr UINT kWidth = 1280;
constexpr UINT kHeight = 720;

HWND test_window()
{
    static HWND window = marovel::test::make_window(L"marovel_pixel_length_test", kWidth, kHeight);
    return window;
}

// The window font the player or the language chose: a bold, wider face once changed.
LONG g_window_font_weight = FW_NORMAL;

class PixelLengthWindow : public script_test::ScriptEngineTest {
protected:
    void SetUp() override
    {
        ScriptEngineTest::SetUp();
        ASSERT_TRUE(marovel::test::open_device(test_window(), kWidth, kHeight));
        ASSERT_TRUE(GdiplusInitialize());
        EngineFunctionHooks hooks;
        hooks.message_window_font = [](D3DFontDesc& out) {
            out.logfont.lfWeight = g_window_font_weight;
            wcscpy_s(out.logfont.lfFaceName, L"Tahoma");
        };
        InstallEngineFunctionHooks(hooks);
    }
    void TearDown() override
    {
        ReleasePixelLengthFonts();
        InstallEngineFunctionHooks(EngineFunctionHooks{});
        D3D_ReleaseApplication();
        ScriptEngineTest::TearDown();
    }
    double Measure()
    {
        EXPECT_TRUE(Run("width = _GetPixelLength('WWWWWWWWWW', 1)")) << std::string(log_.begin(), log_.end());
        lua_getglobal(L(), "width");
        const double width = lua_tonumber(L(), -1);
        lua_pop(L(), 1);
        return width;
    }
};

TEST_F(PixelLengthWindow, AChangedWindowFontMeasuresAtOnce)
{
    g_window_font_weight = FW_NORMAL;
    const double narrow = Measure();
    ASSERT_GT(narrow, 0) << "no font was made on the device";
    g_window_font_weight = FW_BOLD;
    const double changed = Measure();
    ReleasePixelLengthFonts();
    const double fresh = Measure();
    EXPECT_GT(fresh, narrow) << "the wider face measures wider";
    EXPECT_EQ(changed, fresh) << "the old face measured after the change";
}

} // namespace
