/*
 * Turns the stored screen settings into the mode the game runs in and the present parameters for
 * its Direct3D device. ApplyScreenSettings drives this: it reads the settings, decides between
 * window and full screen, has SetupPresentParameters pick the formats, lists the modes with that
 * back buffer format and settles the choice against the list. Each step uses the result of the one
 * before, so their order matters. The results stay in file-level state that the accessors hand
 * out, while the functions that rank, complete and choose modes work only on their arguments.
 */
#include "app/screen_config.h"

#include "app/main_window.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/modules.h"
#include "foundation/platform/program_facts.h"
#include "foundation/settings/registry_settings.h"
#include "graphics/d3d_app.h"

#include <shellapi.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

D3DPRESENT_PARAMETERS initial_parameters()
{
    // Value-initialised, so whatever is not set below is zero: no size yet, no multisampling and
    // no device window.
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D16;
    p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER | D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
    return p;
}

D3DPRESENT_PARAMETERS g_parameters = initial_parameters();
std::vector<DisplayModeEntry> g_fullscreen_list;
std::vector<DisplayModeEntry> g_window_list;
ScreenChoice g_choice;
ScreenSettings g_settings;
std::uint32_t g_d3d9on12_choice = 0;

// The value arrives holding its default from ScreenSettings and is passed on as the place to read
// into.
void read(const wchar_t* name, std::uint32_t& value) { RegReadDword(L"main", name, &value); }

} // namespace

ScreenSettings ReadScreenSettings()
{
    ScreenSettings s;
    read(L"DevType", s.DevType);
    read(L"Fullscreen", s.Fullscreen);
    read(L"Vsync", s.Vsync);
    read(L"HWCursor", s.HWCursor);
    read(L"ShaderEnable", s.ShaderEnable);
    read(L"WheelEnable", s.WheelEnable);
    read(L"DepthFormat", s.DepthFormat);
    read(L"DrawMode", s.DrawMode);
    read(L"RefreshRate", s.RefreshRate);
    read(L"DisplayAdapter", s.DisplayAdapter);
    read(L"ScreenWidth", s.ScreenWidth);
    read(L"ScreenHeight", s.ScreenHeight);
    read(L"FieldReduce", s.FieldReduce);
    read(L"CharReduce", s.CharReduce);
    read(L"D3D9On12", s.D3D9On12);
    // Every system this program runs on is Vista or later: full colour always.
    s.Fullcolor = 1;
    return s;
}

ScreenChoice ResolveScreenChoice(const ScreenSettings& s, bool windowed, std::uint32_t adapter_count,
                                 std::uint32_t desktop_refresh)
{
    ScreenChoice c;
    c.windowed = windowed;
    c.width = s.ScreenWidth;
    c.height = s.ScreenHeight;
    c.refresh = s.RefreshRate;
    c.adapter = s.DisplayAdapter;
    // A stored refresh belongs to the stored adapter, so both are dropped together. Adapter 2 on a
    // machine with one adapter becomes adapter 0 with refresh 0, and in full screen the 0 is then
    // replaced by the desktop's rate, say 60.
    if (c.adapter >= adapter_count) {
        c.adapter = 0;
        c.refresh = 0;
    }
    if (windowed) {
        c.adapter = 0;
        c.refresh = desktop_refresh;
    } else if (c.refresh == 0) {
        c.refresh = desktop_refresh;
    }
    // A stored height of 0 would divide by zero, so it gets the 16:9 aspect instead.
    c.aspect = c.height ? double(c.width) / double(c.height) : 16.0 / 9.0;
    return c;
}

int DisplayModeFitScale(const DisplayModeEntry& e)
{
    // The smaller ratio decides, as the whole 1280 x 720 picture has to fit. 1920 x 1080 gives
    // 15000; 1600 x 1200 gives 12500, limited by its width. The integer lets sizes with nearly
    // equal ratios tie.
    return int(std::min(e.width / 1280.0, e.height / 720.0) * 10000.0);
}

bool DisplayModeLess(const DisplayModeEntry& a, const DisplayModeEntry& b)
{
    // Fit comes first and the other fields only break ties: 1280 x 720 and 1280 x 1024 both score
    // 10000, so the lower height goes first. Comparing every field but the format keeps the order
    // of equal sizes stable from run to run.
    int fa = DisplayModeFitScale(a), fb = DisplayModeFitScale(b);
    if (fa != fb) return fa < fb;
    if (a.width != b.width) return a.width < b.width;
    if (a.height != b.height) return a.height < b.height;
    if (a.refresh != b.refresh) return a.refresh < b.refresh;
    return a.adapter < b.adapter;
}

void CompleteWindowList(std::vector<DisplayModeEntry>& list, std::uint32_t desktop_width,
                        std::uint32_t desktop_height, std::uint32_t desktop_refresh, std::uint32_t format,
                        std::uint32_t default_width, std::uint32_t default_height, ScreenChoice& choice)
{
    // Looks at the list as it is at the time of the call, so entries added below count too: a
    // default size of 1280 x 720 is not entered a second time.
    auto has = [&](std::uint32_t w, std::uint32_t h) {
        return std::any_of(list.begin(), list.end(), [&](const DisplayModeEntry& e) { return e.width == w && e.height == h; });
    };
    if (!has(1280, 720)) {
        if (desktop_width >= 1280 && desktop_height >= 720) {
            list.push_back({1280, 720, desktop_refresh, format, 0});
        } else {
            // The enumeration already keeps one entry a size; 800 x 600 is not entered twice.
            if (!has(800, 600))
                list.push_back({800, 600, desktop_refresh, format, 0});
            // One side that is too large is enough to shrink the choice. On a 1024 x 768 desktop a
            // configured 1280 x 720 becomes 800 x 600, and the aspect has to follow to 4:3.
            if (choice.width >= 1280 || choice.height >= 720) {
                choice.width = 800;
                choice.height = 600;
                choice.aspect = 4.0 / 3.0;
            }
        }
    }
    if (!has(default_width, default_height))
        list.push_back({default_width, default_height, desktop_refresh, format, 0});
    // The additions went to the end, so the list is sorted only once they are all in.
    std::sort(list.begin(), list.end(), DisplayModeLess);
}

void ChooseFullScreenMode(const std::vector<DisplayModeEntry>& list, std::uint32_t desktop_width,
                          std::uint32_t desktop_height, ScreenChoice& choice)
{
    // An exact match needs refresh and adapter as well as size; the choice then stays untouched.
    for (const auto& e : list)
        if (e.width == choice.width && e.height == choice.height && e.refresh == choice.refresh &&
            e.adapter == choice.adapter)
            return;
    // Starts at 0 x 0 and moves on while a side is still short of the configured one, so it relies
    // on a list sorted from small to large. For 1300 x 740 and the sizes 800 x 600, 1280 x 720,
    // 1920 x 1080 and 2560 x 1440, it steps through the first three and stays at 1920 x 1080.
    DisplayModeEntry pick{};
    for (const auto& e : list) {
        bool wider = pick.width < choice.width && (pick.width < e.width || e.width >= choice.width);
        bool higher = pick.height < choice.height && (pick.height < e.height || e.height >= choice.height);
        if (wider || higher)
            pick = e;
    }
    // Still 0 x 0 when the list is empty. Otherwise all four fields come from one entry, so the
    // refresh is one listed for that size and adapter.
    if (pick.width > 0 && pick.height > 0) {
        choice.width = pick.width;
        choice.height = pick.height;
        choice.refresh = pick.refresh;
        choice.adapter = pick.adapter;
    } else {
        choice.width = desktop_width;
        choice.height = desktop_height;
        choice.refresh = 0;
        choice.adapter = 0;
    }
    choice.aspect = choice.height ? double(choice.width) / double(choice.height) : 16.0 / 9.0;
}

D3DPRESENT_PARAMETERS& PresentParameters() { return g_parameters; }

const std::vector<DisplayModeEntry>& WindowModeList() { return g_window_list; }
const std::vector<DisplayModeEntry>& FullScreenModeList() { return g_fullscreen_list; }
const ScreenChoice& CurrentScreenChoice() { return g_choice; }
// This and the next two answer from the copy taken by the last ApplyScreenSettings, not from the
// registry; before the first one they give the defaults.
bool HardwareCursorSetting() { return g_settings.HWCursor != 0; }
bool ShaderSetting() { return g_settings.ShaderEnable != 0; }
bool WheelSetting() { return g_settings.WheelEnable != 0; }

void ResetScreenConfig()
{
    // Assigned in place, so references from the accessors stay valid, but pointers to entries of
    // the two lists do not.
    g_parameters = initial_parameters();
    g_fullscreen_list.clear();
    g_window_list.clear();
    g_choice = ScreenChoice{};
    g_settings = ScreenSettings{};
    g_d3d9on12_choice = 0;
}

bool Direct3D9On12Available()
{
    // The static runs the check once and keeps a failed answer too. Only the presence of the
    // export matters, so the library can be released again without keeping the address.
    static const bool available = [] {
        HMODULE d3d9 = LoadLibraryFromSystem(L"d3d9.dll");
        if (!d3d9)
            return false;
        bool has = GetProcAddress(d3d9, "Direct3DCreate9On12Ex") != nullptr;
        FreeLibrary(d3d9);
        return has;
    }();
    return available;
}

RECT GetMonitorRect(HMONITOR monitor)
{
    // GetMonitorInfo needs cbSize filled in. A null monitor or a failed call gives the primary
    // screen's size at the origin.
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (monitor && GetMonitorInfoA(monitor, &info))
        return info.rcMonitor;
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

namespace {

void EnumerateDisplayModes(std::vector<DisplayModeEntry>& list, bool windowed, UINT desktop_width,
                           UINT desktop_height, D3DFORMAT back_format)
{
    // Cleared before the device check, so without Direct3D the list comes out empty and not stale.
    list.clear();
    D3DApplication* app = D3D_GetApplication();
    if (!app || !app->d3d)
        return;
    IDirect3D9Ex* d3d = app->d3d.get();
    // Windowed modes are only sizes to offer, so the first adapter is enough.
    UINT adapters = windowed ? 1 : d3d->GetAdapterCount();
    for (UINT a = 0; a < adapters; ++a) {
        RECT monitor = GetMonitorRect(d3d->GetAdapterMonitor(a));
        for (D3DFORMAT f : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
            UINT count = d3d->GetAdapterModeCount(a, f);
            for (UINT i = 0; i < count; ++i) {
                D3DDISPLAYMODE m{};
                if (d3d->EnumAdapterModes(a, f, i, &m) == D3DERR_INVALIDCALL)
                    break;
                // Only modes in the back buffer format pass, so at most one of the two formats
                // tried adds entries.
                if (m.Width < 800 || m.Height < 600 || m.Format != back_format)
                    continue;
                if (windowed) {
                    // A window must be smaller than the desktop in both directions: with 1920 x
                    // 1080, neither 1920 x 1080 nor 1280 x 1080 is listed. The same size at
                    // several refresh rates is entered once.
                    if (m.Width >= desktop_width || m.Height >= desktop_height)
                        continue;
                    bool seen = std::any_of(list.begin(), list.end(), [&](const DisplayModeEntry& e) {
                        return e.width == m.Width && e.height == m.Height;
                    });
                    if (seen)
                        continue;
                } else if (a != 0 && (LONG(m.Width) > monitor.right - monitor.left ||
                                      LONG(m.Height) > monitor.bottom - monitor.top)) {
                    // On the adapters after the first, modes larger than the monitor's present
                    // rectangle are left out.
                    continue;
                }
                list.push_back({m.Width, m.Height, m.RefreshRate, std::uint32_t(m.Format), a});
            }
        }
    }
}

} // namespace

// Takes windowed or full screen from the parameters themselves, so the caller sets Windowed first.
// It reads the settings afresh and leaves the back buffer size alone.
void SetupPresentParameters()
{
    D3DPRESENT_PARAMETERS& p = PresentParameters();
    D3DApplication* app = D3D_GetApplication();
    ScreenSettings s = ReadScreenSettings();
    bool windowed = p.Windowed != FALSE;
    UINT adapter = windowed ? 0 : s.DisplayAdapter;
    if (app) {
        p.SwapEffect = (app->caps.Caps3 & D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD) ? D3DSWAPEFFECT_DISCARD
                                                                                      : D3DSWAPEFFECT_COPY;
    }
    bool full_colour = s.Fullcolor != 0;
    if (app && app->d3d && !(app->caps_bits & D3D_CAPS_FULLSCREEN_X8R8G8B8))
        full_colour = false;
    p.BackBufferFormat = full_colour ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5;
    // A window shares the desktop's format, so this overrides the colour choice above. It has to
    // be settled before the depth format, which is checked against it.
    if (windowed && app && app->d3d) {
        D3DDISPLAYMODE desktop{};
        if (SUCCEEDED(app->d3d->GetAdapterDisplayMode(0, &desktop)))
            p.BackBufferFormat = desktop.Format;
    }
    // The stored depth format is tried first, then the fixed ones in order of preference; the
    // first the adapter accepts with this back buffer wins.
    if (p.EnableAutoDepthStencil && app && app->d3d) {
        auto accepts = [&](D3DFORMAT depth) {
            return SUCCEEDED(app->d3d->CheckDepthStencilMatch(adapter, D3DDEVTYPE_HAL, p.BackBufferFormat,
                                                              p.BackBufferFormat, depth));
        };
        if (s.DepthFormat && accepts(D3DFORMAT(s.DepthFormat)))
            p.AutoDepthStencilFormat = D3DFORMAT(s.DepthFormat);
        else if (accepts(D3DFMT_D24S8))
            p.AutoDepthStencilFormat = D3DFMT_D24S8;
        else if (accepts(D3DFMT_D24X4S4))
            p.AutoDepthStencilFormat = D3DFMT_D24X4S4;
        else
            p.AutoDepthStencilFormat = D3DFMT_D15S1;
    }
    // Direct3D 9 requires a refresh of 0 for a windowed device.
    p.FullScreen_RefreshRateInHz = windowed ? 0 : s.RefreshRate;
    p.PresentationInterval = s.Vsync ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE;
    // Direct3D 9 allows multisampling only with the discard swap effect. Otherwise the kept sample
    // type must be supported for both the colour and the depth format, which is why this comes
    // last.
    if (p.SwapEffect != D3DSWAPEFFECT_DISCARD) {
        p.MultiSampleType = D3DMULTISAMPLE_NONE;
    } else if (p.MultiSampleType != D3DMULTISAMPLE_NONE && app && app->d3d) {
        bool ok = SUCCEEDED(app->d3d->CheckDeviceMultiSampleType(adapter, D3DDEVTYPE_HAL, p.BackBufferFormat,
                                                                 p.Windowed, p.MultiSampleType, nullptr)) &&
                  SUCCEEDED(app->d3d->CheckDeviceMultiSampleType(adapter, D3DDEVTYPE_HAL, p.AutoDepthStencilFormat,
                                                                 p.Windowed, p.MultiSampleType, nullptr));
        if (!ok)
            p.MultiSampleType = D3DMULTISAMPLE_NONE;
    }
}

void ApplyScreenSettings(HWND page)
{
    g_settings = ReadScreenSettings();
    D3DApplication* app = D3D_GetApplication();
    bool usable = false;
    if (app && app->d3d)
        usable = SUCCEEDED(app->CheckAdapter(0, D3DDEVTYPE(g_settings.DevType ? g_settings.DevType : 1)));
    bool fullscreen = g_settings.Fullscreen != 0;
    // The capability bit is consulted only when the adapter check succeeded; otherwise the stored
    // setting stands.
    if (usable && !(app->caps_bits & D3D_CAPS_WINDOWED_DESKTOP))
        fullscreen = true;
    D3DPRESENT_PARAMETERS& p = PresentParameters();
    // Set before the call below, which reads it to choose the adapter, the formats and the
    // refresh.
    p.Windowed = fullscreen ? FALSE : TRUE;
    p.PresentationInterval = g_settings.Vsync ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE;
    SetupPresentParameters();

    D3DDISPLAYMODE desktop{};
    UINT adapter_count = 1;
    if (app && app->d3d) {
        app->d3d->GetAdapterDisplayMode(0, &desktop);
        adapter_count = app->d3d->GetAdapterCount();
    }
    // Without Direct3D, or when the query fails, the system metrics give the size, and the refresh
    // stays 0.
    if (!desktop.Width) {
        desktop.Width = GetSystemMetrics(SM_CXSCREEN);
        desktop.Height = GetSystemMetrics(SM_CYSCREEN);
    }
    g_choice = ResolveScreenChoice(g_settings, !fullscreen, adapter_count, desktop.RefreshRate);
    EnumerateDisplayModes(g_fullscreen_list, false, desktop.Width, desktop.Height, p.BackBufferFormat);
    std::sort(g_fullscreen_list.begin(), g_fullscreen_list.end(), DisplayModeLess);
    if (!fullscreen) {
        EnumerateDisplayModes(g_window_list, true, desktop.Width, desktop.Height, p.BackBufferFormat);
        if (usable || !g_window_list.empty()) {
            // The list may also shrink the choice passed to it, so the match below compares
            // against the corrected size.
            auto size = DefaultClientSize();
            CompleteWindowList(g_window_list, desktop.Width, desktop.Height, desktop.RefreshRate,
                               std::uint32_t(p.BackBufferFormat), std::uint32_t(size.cx), std::uint32_t(size.cy),
                               g_choice);
        }
    } else {
        // In full screen both lists are the same, which lets one loop below serve both cases. The
        // list was sorted above, as the choice needs.
        g_window_list = g_fullscreen_list;
        ChooseFullScreenMode(g_fullscreen_list, desktop.Width, desktop.Height, g_choice);
    }
    g_choice.matched = false;
    // A window matches by size alone, full screen also by refresh and adapter. Without a match the
    // back buffer size keeps its earlier value.
    for (const auto& e : g_window_list) {
        bool match = e.width == g_choice.width && e.height == g_choice.height;
        if (fullscreen)
            match = match && e.refresh == g_choice.refresh && e.adapter == g_choice.adapter;
        if (match) {
            g_choice.matched = true;
            p.BackBufferWidth = g_choice.width;
            p.BackBufferHeight = g_choice.height;
            // Replaces the stored refresh written by SetupPresentParameters with the one finally
            // chosen.
            p.FullScreen_RefreshRateInHz = fullscreen ? g_choice.refresh : 0;
            if (app)
                app->adapter = fullscreen ? g_choice.adapter : 0;
            break;
        }
    }
    (void)page; // the screen page fills its controls from the lists and the choice itself
}

const wchar_t* GetModulePath()
{
    // Static so that the returned pointer stays valid for the rest of the run.
    static const std::wstring path = BuildModulePath();
    return path.c_str();
}

bool RestartProgram()
{
    // The new process gets this one's current folder but none of its command line. The string is
    // cut to the length the call returns.
    std::wstring folder(32768, L'\0');
    DWORD n = GetCurrentDirectoryW(32768, folder.data());
    folder.resize(n);
    auto r = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, nullptr, GetModulePath(), nullptr, folder.c_str(), SW_SHOWDEFAULT));
    // ShellExecute reports success as a value above 32. This process goes on running; ending it is
    // left to the caller.
    return r > 32;
}
