/*
 * Finds a DPI by trying several sources in turn, and derives window scales and font heights.
 * GetDpiForMonitor is looked up at run time, so the program still starts on systems without it;
 * device contexts are the fallback and 96 the last resort.
 */
#include "foundation/platform/dpi.h"

#include "foundation/platform/modules.h"

#include <cmath>

namespace {

using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);

struct Shcore {
    HMODULE handle = LoadLibraryFromSystem(L"Shcore.dll");
    GetDpiForMonitorFn get_dpi_for_monitor =
        handle ? reinterpret_cast<GetDpiForMonitorFn>(
                     reinterpret_cast<void*>(GetProcAddress(handle, "GetDpiForMonitor")))
               : nullptr;
    ~Shcore()
    {
        if (handle) FreeLibrary(handle);
    }
};

Shcore& shcore()
{
    static Shcore module;
    return module;
}

bool device_context_dpi(HDC dc, dpi_t& dpi)
{
    if (!dc) return false;
    dpi = {static_cast<std::uint32_t>(GetDeviceCaps(dc, LOGPIXELSX)),
           static_cast<std::uint32_t>(GetDeviceCaps(dc, LOGPIXELSY))};
    return true;
}

} // namespace

dpi_t GetDpiForWindowMonitor(HMONITOR monitor, HWND window)
{
    constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
    if (monitor && shcore().get_dpi_for_monitor) {
        UINT x = 0, y = 0;
        if (SUCCEEDED(shcore().get_dpi_for_monitor(monitor, kEffectiveDpi, &x, &y))) return {x, y};
    }
    // A monitor given without a window skips this step and is asked through its own device context
    // below.
    if (window || !monitor) {
        HWND owner = window;
        HDC dc = GetDC(owner);
        if (!dc) {
            // owner must match the window the context came from, because ReleaseDC needs the same
            // one.
            owner = nullptr;
            dc = GetDC(nullptr);
        }
        dpi_t dpi{96, 96};
        if (device_context_dpi(dc, dpi)) {
            ReleaseDC(owner, dc);
            return dpi;
        }
        if (!monitor) return {96, 96};
    }
    MONITORINFOEXA info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(monitor, &info)) return {96, 96};
    HDC dc = CreateDCA(info.szDevice, info.szDevice, nullptr, nullptr);
    dpi_t dpi{96, 96};
    // A context from CreateDCA is deleted, whereas one from GetDC is released.
    if (device_context_dpi(dc, dpi)) DeleteDC(dc);
    return dpi;
}

dpi_scale_t GetWindowDpiScale(HWND window)
{
    // A window that touches no monitor gives null here, and its device context then decides. A DPI
    // of 144 becomes a scale of 1.5.
    dpi_t dpi = GetDpiForWindowMonitor(MonitorFromWindow(window, MONITOR_DEFAULTTONULL), window);
    return {static_cast<float>(dpi.x) / 96.0f, static_cast<float>(dpi.y) / 96.0f};
}

int PointsToLogicalHeight(double points)
{
    // 10 points give 13.33, rounded to 13 and returned as -13; a negative height asks for
    // character height, not cell height.
    return -static_cast<int>(std::lround(points * 96.0 / 72.0));
}
