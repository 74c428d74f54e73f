// The DPI of a monitor or window, and point sizes as font heights. Windows-facing: included by
// window and dialog code only.
#pragma once

#include <windows.h>

#include <cstdint>

struct dpi_t {
    std::uint32_t x, y;
};
struct dpi_scale_t {
    float x, y;
};

// The effective DPI of monitor when the system can tell (Windows 8.1 and later), else the DPI of
// window's (or the screen's) device context; 96 when nothing answers.
dpi_t GetDpiForWindowMonitor(HMONITOR monitor, HWND window);
// The DPI of the monitor that holds window, divided by 96.
dpi_scale_t GetWindowDpiScale(HWND window);
// The negative LOGFONT height of a point size at 96 DPI: -round(points * 96 / 72).
int PointsToLogicalHeight(double points);
