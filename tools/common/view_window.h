// The data tools' window for drawing a scene at the game's size: closing it sets a flag the
// tool's loop watches (one window per tool run).
#pragma once

#include <windows.h>

namespace tools {

inline bool& view_window_closed()
{
    static bool closed = false;
    return closed;
}

inline LRESULT CALLBACK view_window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_CLOSE) {
        view_window_closed() = true;
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// A window whose client area is width x height; hidden when only pictures are wanted.
inline HWND make_view_window(const wchar_t* class_name, const wchar_t* title, UINT width, UINT height, bool visible)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = view_window_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = class_name;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassW(&wc);
    RECT r{0, 0, LONG(width), LONG(height)};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    return CreateWindowW(class_name, title, WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0), 0, 0, r.right - r.left,
                         r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
}

} // namespace tools
