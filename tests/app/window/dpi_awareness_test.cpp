// The game declares that it scales itself to each monitor: its window, dialogs and pages ask their
// monitor's DPI and lay themselves out for it, which works only when the system knows the program
// does so (otherwise it answers 96 and stretches the window as a picture). The declaration is the
// program's manifest; the system's own manifest reader reads it here, from the game program and
// from this window test program, which carries the same declaration so that it runs the game's
// windows as the game does.
#include "app/main_window.h"
#include "app/shell_globals.h"
#include "foundation/platform/dpi.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

constexpr const wchar_t* kSettings2016 = L"http://schemas.microsoft.com/SMI/2016/WindowsSettings";
constexpr const wchar_t* kSettings2005 = L"http://schemas.microsoft.com/SMI/2005/WindowsSettings";

// One setting of an activation context (null: the process's own, the one its start read), or
// "(none)" when the context does not hold it.
std::wstring setting(HANDLE context, const wchar_t* space, const wchar_t* name)
{
    wchar_t text[128] = {};
    SIZE_T written = 0;
    if (!QueryActCtxSettingsW(0, context, space, name, text, 128, &written))
        return L"(none)";
    return text;
}

// The declaration a program carries as its manifest resource, read as the system reads it when
// the program starts; an empty handle when the program has none.
struct ProgramManifest {
    HANDLE context = INVALID_HANDLE_VALUE;
    explicit ProgramManifest(const std::wstring& program)
    {
        ACTCTXW request{};
        request.cbSize = sizeof request;
        request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        request.lpSource = program.c_str();
        request.lpResourceName = CREATEPROCESS_MANIFEST_RESOURCE_ID;
        context = CreateActCtxW(&request);
    }
    ~ProgramManifest()
    {
        if (context != INVALID_HANDLE_VALUE)
            ReleaseActCtx(context);
    }
};

std::wstring own_program()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

TEST(DpiAwareness, TheGameAndItsWindowTestsDeclarePerMonitorScaling)
{
    // Per monitor, version 2 first (Windows 10 from 1703 on), then version 1 (Windows 10 before
    // it); systems that do not read the 2016 setting take the 2005 one, per monitor as well.
    for (const std::wstring& program : {marovel::test::game_program_path(), own_program()}) {
        SCOPED_TRACE(std::string(program.begin(), program.end()));
        ProgramManifest manifest(program);
        if (manifest.context == INVALID_HANDLE_VALUE) {
            ADD_FAILURE() << "no manifest (error " << GetLastError() << ")";
            continue;
        }
        EXPECT_EQ(setting(manifest.context, kSettings2016, L"dpiAwareness"), L"PerMonitorV2, PerMonitor");
        EXPECT_EQ(setting(manifest.context, kSettings2005, L"dpiAware"), L"true/pm");
    }
    // The running test program's own context is the one the loader took from that resource.
    EXPECT_EQ(setting(nullptr, kSettings2016, L"dpiAwareness"), L"PerMonitorV2, PerMonitor");
}

// The main window's frame follows the monitor's DPI and its client area keeps the game's size: a
// change of DPI (the system's message, with the place it suggests) sizes the frame for the new
// DPI at that place, and the refresh a restore posts sizes it for the DPI of the monitor the
// window stands on. Each DPI sizes the frame once, so a frame the system keeps at another size is
// left so, and a window outside the windowed style is not sized.
TEST(DpiAwareness, TheMainWindowsFrameFollowsTheMonitorsDpiAndItsClientKeepsTheGamesSize)
{
    constexpr DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    HWND window = CreateWindowExW(WS_EX_APPWINDOW, L"STATIC", L"", style, 10, 20, 300, 200, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    auto& st = shell::state();
    st.windowed_style = true;
    st.client_width = 640;
    st.client_height = 360;
    const UINT here = GetDpiForWindowMonitor(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), window).y;
    ASSERT_NE(here, 0u);
    const UINT other = here * 3 / 2;
    st.window_dpi = here;
    auto client = [&] {
        RECT r{};
        GetClientRect(window, &r);
        return SIZE{r.right - r.left, r.bottom - r.top};
    };
    auto frame = [&] {
        RECT r{};
        GetWindowRect(window, &r);
        return r;
    };
    auto frame_for = [&](UINT dpi) {
        RECT r{0, 0, 640, 360};
        AdjustWindowRectForDpi(&r, style, false, WS_EX_APPWINDOW, dpi);
        return SIZE{r.right - r.left, r.bottom - r.top};
    };

    // Another monitor's DPI: the frame for it, at the suggested place.
    RECT suggested{50, 60, 500, 400};
    EXPECT_EQ(MainWndProc(window, WM_DPICHANGED, MAKEWPARAM(other, other), reinterpret_cast<LPARAM>(&suggested)), 1);
    RECT r = frame();
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.top, 60);
    EXPECT_EQ(r.right - r.left, frame_for(other).cx);
    EXPECT_EQ(r.bottom - r.top, frame_for(other).cy);
    EXPECT_EQ(st.window_dpi, other);
    // (The client area is not read here: this monitor still draws the window's frame at its own
    // DPI, where the system would draw it at the new one after a real change.)

    // The refresh after a restore finds the window on a monitor of its first DPI: sized for it, in place.
    MainWndProc(window, shell::kMsgDpiRefresh, 2, 0);
    r = frame();
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.top, 60);
    EXPECT_EQ(r.right - r.left, frame_for(here).cx);
    EXPECT_EQ(r.bottom - r.top, frame_for(here).cy);
    EXPECT_EQ(client().cx, 640);
    EXPECT_EQ(client().cy, 360);
    EXPECT_EQ(st.window_dpi, here);

    // A frame kept at another size for the same DPI is not sized again.
    SetWindowPos(window, nullptr, 0, 0, 320, 240, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    MainWndProc(window, shell::kMsgDpiRefresh, 2, 0);
    EXPECT_EQ(frame().right - frame().left, 320);

    // Outside the windowed style (the full-screen window) a change of DPI leaves the window as it is.
    st.windowed_style = false;
    MainWndProc(window, WM_DPICHANGED, MAKEWPARAM(other, other), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(frame().right - frame().left, 320);
    EXPECT_EQ(st.window_dpi, here);

    DestroyWindow(window);
    shell::reset_state();
}

} // namespace
