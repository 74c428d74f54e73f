// The window and device of the Direct3D window tests: a plain visible window of a client size,
// the graphics application's device on it, and the back buffer read back as pixels.
#pragma once

#include <windows.h>
#include <d3d9.h>
#include <objbase.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/platform/com_ref.h"
#include "graphics/d3d_app.h"
#include "tests/support/message_pump.h"

namespace marovel::test {

inline LRESULT CALLBACK plain_window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// A visible overlapped window whose client area is width x height, its first messages (showing,
// sizing, painting) handled before the device is made on it. Each call makes a window: a test
// program keeps the one it made (a static) for all its tests.
inline HWND make_window(const wchar_t* class_name, UINT width, UINT height)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = plain_window_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = class_name;
    RegisterClassW(&wc);
    RECT r{0, 0, LONG(width), LONG(height)};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window = CreateWindowW(class_name, class_name, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, r.right - r.left,
                                r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
    if (window) {
        UpdateWindow(window);
        pump_pending();
    }
    return window;
}

// COM, the graphics application and its windowed device (with depth) on the window; false when a
// step fails.
inline bool open_device(HWND window, UINT width, UINT height)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (!window)
        return false;
    D3D_SetMainWindow(window);
    if (!D3D_CreateApplication(false))
        return false;
    const D3DPRESENT_PARAMETERS pp = D3D_WindowedParameters(window, width, height, true);
    return D3DApp::SetDevice(&pp, D3DDEVTYPE_HAL) == S_OK;
}

// The back buffer as X8R8G8B8 rows of width pixels, read before Present (the swap chain
// discards); zeros when it cannot be read.
inline std::vector<uint32_t> read_back_buffer(UINT width, UINT height)
{
    std::vector<uint32_t> out(size_t(width) * height);
    IDirect3DDevice9Ex* d = D3D_GetDevice();
    ComRef<IDirect3DSurface9> back, copy;
    if (!d || FAILED(d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.put())) ||
        FAILED(d->CreateOffscreenPlainSurface(width, height, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, copy.put(), nullptr)) ||
        FAILED(d->GetRenderTargetData(back.get(), copy.get())))
        return out;
    D3DLOCKED_RECT locked{};
    if (FAILED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        return out;
    for (UINT y = 0; y < height; ++y)
        std::memcpy(&out[size_t(y) * width], static_cast<const char*>(locked.pBits) + size_t(y) * locked.Pitch,
                    size_t(width) * 4);
    copy->UnlockRect();
    return out;
}

} // namespace marovel::test
