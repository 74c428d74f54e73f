/*
 * Creates the game's window and moves it between windowed, exclusive full-screen and
 * full-screen-window display, keeping the Direct3D device in step. SetDisplayMode leads a switch:
 * it sets the present parameters, lets SetWindowMode restyle and place the window, resets the
 * device and then corrects the position. The shared shell state carries the client size, menu, DPI
 * and current style between these steps, and the registry keeps the window's place between runs.
 * ComputeLetterBox fits the 1280x720 picture into the client area and passes the layout on to the
 * engine.
 */
#include "app/main_window.h"

#include "app/dialog_utils.h"
#include "app/screen_config.h"
#include "app/shell_globals.h"
#include "app/shell_state.h"
#include "app/shell_text.h"
#include "app/window_menu.h"
#include "app/cursor.h"
#include "engine/host/host.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/dpi.h"
#include "foundation/platform/error_text.h"
#include "foundation/platform/modules.h"
#include "foundation/settings/registry_settings.h"
#include "graphics/d3d_app.h"
#include "input_audio/input/input_state.h"
#include "locale/resource_ids.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// No sizing border and no maximize box, so the user cannot drag the client area away from the
// game's size.
constexpr DWORD kWindowedStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// The last answer of DefaultClientSize with the screen size it was made for. The -1 values match
// no real screen, so the first call always computes.
struct SizeMemo {
    int screen_w = -1, screen_h = -1;
    SIZE size{1280, 720};
};
SizeMemo g_size_memo;

// Accepts only a value of exactly a RECT's 16 bytes; otherwise gives false and leaves *rect
// untouched.
bool read_window_rect(RECT* rect)
{
    std::uint32_t got = 0;
    RECT r{};
    if (!RegReadSetting(L"main", L"WindowRect", &r, sizeof r, &got) || got != sizeof r)
        return false;
    *rect = r;
    return true;
}

void write_window_rect(const RECT& r) { RegWriteSetting(L"main", L"WindowRect", REG_BINARY, &r, sizeof r); }

// Centres on the primary screen. A frame larger than the screen gives negative coordinates, so
// callers clamp the result.
POINT centred_position(SIZE size)
{
    return POINT{(GetSystemMetrics(SM_CXSCREEN) - size.cx) / 2, (GetSystemMetrics(SM_CYSCREEN) - size.cy) / 2};
}

// The windowed frame's size around the game's client size at a DPI, for a frame of that style,
// menu and extended style.
SIZE windowed_frame_size(DWORD style, bool has_menu, DWORD ex_style, UINT dpi)
{
    const auto& st = shell::state();
    RECT r{0, 0, st.client_width, st.client_height};
    AdjustWindowRectForDpi(&r, style, has_menu, ex_style, dpi);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

RECT adapter_monitor_rect()
{
    D3DApplication* app = D3D_GetApplication();
    HMONITOR monitor = nullptr;
    if (app && app->d3d)
        monitor = app->d3d->GetAdapterMonitor(app->adapter);
    return GetMonitorRect(monitor);
}

} // namespace

// Screens narrower than 2560 get 1280x720. Wider ones get a mode smaller than the screen that
// holds the 1280x720 picture at least about twice, at a scale near a whole or half step. On
// 3840x2160, 1920x1080 drops out (scale 1.5), while 2560x1440 and 2560x1600 both have scale 2; the
// first wins because it has no unused area.
SIZE ChooseDefaultClientSize(int screen_width, int screen_height, const std::vector<std::pair<int, int>>& modes)
{
    SIZE result{1280, 720};
    if (screen_width < 2560)
        return result;
    struct Candidate { int w, h; double s; int whole; double area; };
    std::vector<Candidate> candidates;
    for (auto [w, h] : modes) {
        if (!(w < screen_width && h < screen_height && w > 1280))
            continue;
        double s = std::min(h / 720.0, w / 1280.0);
        // The 0.1 lets a mode just short of a whole step count as that step: 2500x1440 has scale
        // 1.953 and counts as 2.
        int whole = int(std::floor(s + 0.1));
        if (whole < 2)
            continue;
        // The mode's area relative to the scaled picture: 1 means no bars, and 2560x1600 gives
        // 1.11. The tiny lower bound guards the division.
        double area = double(w) * h / std::max(2.220446049250313e-16, (1280 * s) * (720 * s));
        candidates.push_back({w, h, s, whole, area});
    }
    std::vector<Candidate> kept;
    // Widens the allowed distance to the nearest half step by 0.05 a round and stops at the first
    // round that keeps a mode. A scale of 2.08 is 0.08 away from 2 and passes in the second round.
    // No scale is further than 0.25 from a half step, so any candidate is kept by the fifth.
    for (int step = 1; step <= 10 && kept.empty(); ++step) {
        double t = step * 0.05 + 1e-12;
        for (const auto& c : candidates)
            if (std::fabs(std::round(2 * c.s) / 2 - c.s) <= t)
                kept.push_back(c);
    }
    if (kept.empty())
        return result;
    int best_whole = 0;
    for (const auto& c : kept)
        best_whole = std::max(best_whole, c.whole);
    // Among the modes with the largest whole step the smallest area ratio wins; on a tie the one
    // listed first stays.
    const Candidate* best = nullptr;
    for (const auto& c : kept)
        if (c.whole == best_whole && (!best || c.area < best->area))
            best = &c;
    return SIZE{best->w, best->h};
}

SIZE DefaultClientSize()
{
    int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    if (w == g_size_memo.screen_w && h == g_size_memo.screen_h)
        return g_size_memo.size;
    std::vector<std::pair<int, int>> modes;
    // Below this width the modes would not be looked at, so they are not enumerated.
    if (w >= 2560) {
        std::set<std::pair<int, int>> seen;
        DEVMODEW dm{};
        // The system lists a resolution again for each refresh rate and colour depth; the set lets
        // each size through once and the vector keeps the system's order.
        dm.dmSize = sizeof dm;
        for (DWORD i = 0; i < 1000 && EnumDisplaySettingsExW(nullptr, i, &dm, EDS_ROTATEDMODE); ++i)
            if (seen.insert({int(dm.dmPelsWidth), int(dm.dmPelsHeight)}).second)
                modes.push_back({int(dm.dmPelsWidth), int(dm.dmPelsHeight)});
    }
    g_size_memo.size = ChooseDefaultClientSize(w, h, modes);
    g_size_memo.screen_w = w;
    g_size_memo.screen_h = h;
    return g_size_memo.size;
}

POINT ClampWindowPosition(POINT p, SIZE size, const RECT& area)
{
    // The order matters: a frame 2000 wide in an area from 0 to 1920 is first pushed to -80 and
    // then back to 0, which keeps the caption's left end in view.
    p.x = std::min<LONG>(p.x, area.right - size.cx);
    p.y = std::min<LONG>(p.y, area.bottom - size.cy);
    p.x = std::max<LONG>(p.x, area.left);
    p.y = std::max<LONG>(p.y, area.top);
    return p;
}

bool AdjustWindowRectForDpi(RECT* rect, DWORD style, bool has_menu, DWORD ex_style, UINT dpi)
{
    using Fn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    // Looked up at run time, once, because older Windows versions lack this function and a static
    // import would stop the program from loading there. Without it, or with a DPI of 0, the plain
    // AdjustWindowRectEx is used.
    static Fn fn = [] {
        HMODULE user = LoadLibraryFromSystem(L"user32.dll");
        return user ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(user, "AdjustWindowRectExForDpi")))
                    : nullptr;
    }();
    if (fn && dpi)
        return fn(rect, style, has_menu, ex_style, dpi) != FALSE;
    return AdjustWindowRectEx(rect, style, has_menu, ex_style) != FALSE;
}

HWND FindRunningInstance() { return FindWindowW(kMainWindowClass, shell::product_title().c_str()); }

// Returns null both when another instance's window is found and when the window cannot be created;
// only the second case writes to the log.
HWND CreateMainWindow()
{
    auto& st = shell::state();
    if (FindRunningInstance())
        return nullptr;
    // The menu is loaded once and kept in the shell state, since SetWindowMode attaches and
    // detaches the same handle at each switch.
    st.window_menu = LoadMenuW(st.instance, MAKEINTRESOURCEW(IDR_WINDOW_MENU));
    if (st.window_menu) {
        shell::localize_menu(st.window_menu, "151");
        PrepareWindowMenu(st.window_menu);
    }

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = MainWndProc;
    wc.hInstance = st.instance;
    wc.hIcon = LoadIconW(st.instance, MAKEINTRESOURCEW(IDI_GAME));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kMainWindowClass;
    RegisterClassExW(&wc);

    // The point (0, 0) lies on the primary monitor, so the first size, DPI and clamping area come
    // from there.
    POINT origin{0, 0};
    HMONITOR monitor = MonitorFromPoint(origin, MONITOR_DEFAULTTONEAREST);
    RECT work = GetMonitorRect(monitor);
    if (work.bottom > work.top && work.right > work.left)
        tovel::host::record.display_aspect = double(work.right - work.left) / double(work.bottom - work.top);
    const UINT dpi = GetDpiForWindowMonitor(monitor, nullptr).y;
    // Made without its menu, which the display mode attaches.
    const SIZE size = windowed_frame_size(kWindowedStyle, false, WS_EX_APPWINDOW, dpi);
    POINT pos = centred_position(size);
    RECT saved{};
    // Only the top left of the saved rectangle is used; the size always follows from the client
    // size and the DPI. The clamp then brings back a position saved on a larger screen or on a
    // monitor that is gone.
    if (read_window_rect(&saved))
        pos = POINT{saved.left, saved.top};
    pos = ClampWindowPosition(pos, size, work);

    HWND window = CreateWindowExW(WS_EX_APPWINDOW, kMainWindowClass, L"", kWindowedStyle, pos.x, pos.y, size.cx,
                                  size.cy, nullptr, nullptr, st.instance, nullptr);
    if (!window) {
        debug_printf("CreateMainWindow: %s", GetHResultText(HRESULT_FROM_WIN32(GetLastError())));
        return nullptr;
    }
    // Kept for later: a switch to mode 2 takes both the window's place and the back-buffer size
    // from this rectangle.
    st.fullscreen_window_rect = PresentParameters().Windowed ? work : adapter_monitor_rect();
    st.window_dpi = dpi;
    st.main_window = window;
    tovel::shell::main_window = window;
    D3D_SetMainWindow(window);
    ShowWindow(window, SW_SHOW);
    SetSystemCursor(nullptr);
    return window;
}

void OnWindowDpiChanged(HWND window, UINT dpi, const RECT* suggested)
{
    auto& st = shell::state();
    if (window == nullptr || st.window_dpi == 0 || !st.windowed_style || IsIconic(window))
        return;
    if (dpi == 0)
        dpi = GetDpiForWindowMonitor(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), window).y;
    // The frame is sized once for each DPI it meets, so a system that keeps the window smaller
    // than asked (a screen too small for it) does not start a round of sizes.
    if (dpi == 0 || dpi == st.window_dpi)
        return;
    // Stored before SetWindowPos, which can itself bring on another DPI change; a nested call with
    // the same DPI then ends at the test above.
    st.window_dpi = dpi;
    // Read from the window and not assumed, because the frame may stand with or without its menu,
    // and a menu bar adds to the height.
    const DWORD style = DWORD(GetWindowLongW(window, GWL_STYLE));
    const DWORD ex = DWORD(GetWindowLongW(window, GWL_EXSTYLE));
    const SIZE size = windowed_frame_size(style, GetMenu(window) != nullptr, ex, dpi);
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    POINT at{};
    if (suggested != nullptr)
        at = POINT{suggested->left, suggested->top};
    else
        flags |= SWP_NOMOVE;
    SetWindowPos(window, nullptr, at.x, at.y, size.cx, size.cy, flags);
}

// Changes only the window. The caller must have set Windowed in the present parameters, because
// the style is derived from it, and must reset the device afterwards.
void SetWindowMode(int mode)
{
    auto& st = shell::state();
    HWND w = st.main_window;
    if (!w)
        return;
    D3DPRESENT_PARAMETERS& p = PresentParameters();
    // Mode 2 also runs with Windowed set, so the mode has to be tested too: there the device is
    // windowed while the frame is a borderless popup.
    st.windowed_style = mode != 2 && p.Windowed;
    DWORD style = st.windowed_style ? kWindowedStyle : (WS_POPUP | WS_VISIBLE | WS_MAXIMIZE);
    DWORD ex = WS_EX_APPWINDOW | (st.windowed_style ? 0 : WS_EX_TOPMOST);
    SetWindowLongW(w, GWL_STYLE, LONG(style));
    SetWindowLongW(w, GWL_EXSTYLE, LONG(ex));
    SetMenu(w, st.windowed_style ? st.window_menu : nullptr);
    RECT r{};
    if (st.windowed_style) {
        HMONITOR monitor = MonitorFromWindow(w, MONITOR_DEFAULTTONEAREST);
        st.window_dpi = GetDpiForWindowMonitor(monitor, w).y;
        const SIZE size = windowed_frame_size(style, st.window_menu != nullptr, ex, st.window_dpi);
        POINT pos = centred_position(size);
        RECT saved{};
        if (read_window_rect(&saved))
            pos = POINT{saved.left, saved.top};
        RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        pos = ClampWindowPosition(pos, size, screen);
        r = RECT{pos.x, pos.y, pos.x + size.cx, pos.y + size.cy};
        // The clamped place is written back, so RestoreWindowPosition, which reads the registry
        // again, starts from it.
        write_window_rect(r);
    } else if (mode == 2) {
        r = st.fullscreen_window_rect;
    } else {
        RECT m = adapter_monitor_rect();
        r = RECT{m.left, m.top, m.left + st.client_width, m.top + st.client_height};
    }
    // Changing the extended style alone does not move a window into or out of the topmost group;
    // SetWindowPos has to do that. The next call moves the window and, with SWP_FRAMECHANGED,
    // makes the new style take effect.
    SetWindowPos(w, st.windowed_style ? HWND_NOTOPMOST : HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(w, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_FRAMECHANGED);
    ShowWindow(w, SW_SHOWNORMAL);
    SetForegroundWindow(w);
    SetupPresentParameters();
    if (mode == 2 && !st.windowed_style)
        SetWindowPos(w, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_FRAMECHANGED);
}

// Returns true only after a successful reset. Mode 2 can be entered only from an exclusive
// full-screen device; asked for in any other state it turns into mode 0.
bool SetDisplayMode(int mode)
{
    auto& st = shell::state();
    D3DApplication* app = D3D_GetApplication();
    D3DPRESENT_PARAMETERS& p = PresentParameters();
    if (mode == 2 && (!app || !app->device || p.Windowed))
        mode = 0;
    if (app && app->device && !p.Windowed) {
        if (GetMenu(st.main_window)) {
            ShowHardwareCursor(true, true);
            SetMenu(st.main_window, nullptr);
            EnableDialogBox(false);
        }
        // A device in exclusive full screen goes on only if this capability bit is set.
        if (!(app->caps_bits & D3D_CAPS_WINDOWED_DESKTOP))
            return false;
    }
    if (!app || !app->device)
        return false;
    // A lost device cannot be reset yet, so this returns before the present parameters or the
    // window's style are touched. A device that is merely waiting for a reset passes, and the
    // Reset below serves it.
    if (app->device->TestCooperativeLevel() == D3DERR_DEVICELOST)
        return false;
    DIApplication::SetAcquire(7, false);
    BOOL old_windowed = p.Windowed;
    // Must come before SetWindowMode, which reads it. The old value is kept so that a failed reset
    // can put it back.
    p.Windowed = mode != 1;
    if (mode == 2) {
        p.BackBufferWidth = st.fullscreen_window_rect.right - st.fullscreen_window_rect.left;
        p.BackBufferHeight = st.fullscreen_window_rect.bottom - st.fullscreen_window_rect.top;
    } else {
        p.BackBufferWidth = st.client_width;
        p.BackBufferHeight = st.client_height;
    }
    SetWindowMode(mode);
    HRESULT hr = app->Reset(&p);
    if (FAILED(hr)) {
        p.Windowed = old_windowed;
        // Records which way the failed switch was going: -1 for windowed mode, 1 for either
        // full-screen mode.
        st.display_mode_retry = mode ? 1 : -1;
        return false;
    }
    RestoreWindowPosition();
    PlaceOnAdapterMonitor();
    EnableDialogBox(true);
    EnableDialogBox(false);
    InvalidateRect(nullptr, nullptr, FALSE);
    // Posted and not sent, so it is handled only when the message loop runs again after the
    // switch.
    PostMessageW(st.main_window, shell::kMsgReacquire, 0, 0);
    return true;
}

bool ToggleDisplayMode()
{
    // Either full-screen mode leads back to windowed, and windowed leads to exclusive full screen,
    // so mode 2 is not reached from here.
    return SetDisplayMode(shell::state().windowed_style ? 1 : 0);
}

// Moves the window without sizing it: the saved top left is clamped with the frame's present size,
// on the monitor the window stands on. Does nothing outside the windowed style.
void RestoreWindowPosition()
{
    auto& st = shell::state();
    if (!st.windowed_style || !st.main_window)
        return;
    RECT wr{};
    GetWindowRect(st.main_window, &wr);
    SIZE size{wr.right - wr.left, wr.bottom - wr.top};
    RECT area = GetMonitorRect(MonitorFromWindow(st.main_window, MONITOR_DEFAULTTOPRIMARY));
    POINT pos = centred_position(size);
    RECT saved{};
    if (read_window_rect(&saved))
        pos = POINT{saved.left, saved.top};
    pos = ClampWindowPosition(pos, size, area);
    SetWindowPos(st.main_window, nullptr, pos.x, pos.y, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_FRAMECHANGED);
}

// Acts only while the device is in exclusive full screen. If the window is not at the corner of
// its adapter's monitor, it is moved there and the device is reset with unchanged parameters.
void PlaceOnAdapterMonitor()
{
    auto& st = shell::state();
    D3DApplication* app = D3D_GetApplication();
    if (!app || PresentParameters().Windowed || !st.main_window)
        return;
    RECT m = adapter_monitor_rect();
    RECT wr{};
    GetWindowRect(st.main_window, &wr);
    if (wr.left != m.left || wr.top != m.top) {
        SetWindowPos(st.main_window, nullptr, m.left, m.top, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOREDRAW);
        app->Reset(&PresentParameters());
    }
    SetMenu(st.main_window, nullptr);
    if (st.windowed_style)
        SetMenu(st.main_window, st.window_menu);
}

void SaveWindowRect()
{
    auto& st = shell::state();
    HWND w = st.main_window;
    RECT r{};
    // A minimized window reports a place far off the screen and a full-screen one the monitor's
    // corner; saving either would lose the player's window position. Nothing is saved before
    // ComputeLetterBox has run.
    if (st.letter_box_valid && st.windowed_style && w && !IsIconic(w) && IsWindowVisible(w) && GetWindowRect(w, &r))
        write_window_rect(r);
}

// A full-screen window counts as well as exclusive mode. Adapter 0 is Direct3D's default adapter,
// and without an application object the primary is assumed.
bool IsPrimaryFullScreen()
{
    D3DApplication* app = D3D_GetApplication();
    return !shell::state().windowed_style && (!app || app->adapter == 0);
}

// Takes the smaller of the two scales so the whole picture fits, and splits the remainder evenly.
// A client of 1920x1200 gives scale 1.5, a 1920x1080 picture and y 60, so the box is (0, 60, 1920,
// 1140). A height of zero falls back to 16:9 instead of dividing by it.
void ComputeLetterBox()
{
    auto& st = shell::state();
    double s = std::min(st.client_width / 1280.0, st.client_height / 720.0);
    st.screen_scale = s;
    int w = int(1280 * s), h = int(720 * s);
    int x = (st.client_width - w) / 2, y = (st.client_height - h) / 2;
    st.letter_box = RECT{x, y, x + w, y + h};
    st.letter_box_valid = true;
    st.letter_box_aspect = h ? double(w) / h : 16.0 / 9.0;
    // What the engine's cores read of the layout.
    tovel::shell::game_area = {x, y, x + w, y + h};
    tovel::shell::screen_size = {st.client_width, st.client_height};
    tovel::shell::display_scale = s;
    tovel::shell::screen_aspect = st.client_height ? double(st.client_width) / st.client_height : 16.0 / 9.0;
}
