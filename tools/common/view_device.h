// The data tools' window and the game's Direct3D device on it, made the way every drawing tool
// needs them: the window at the game's size, the main window handed to the device layer, a
// windowed device with a depth buffer.
#pragma once

#include <windows.h>
#include <objbase.h>

#include "graphics/d3d_app.h"
#include "tools/common/view_window.h"

namespace tools {

// Opens the window and the device; `adjust` may change the presentation parameters first. The
// window is returned through `window` (null when it could not be made); the result is the
// failing step's words, or null when the device is ready.
template <typename Adjust>
const char* open_view_device(HWND& window, const wchar_t* class_name, const wchar_t* title, UINT width,
                             UINT height, bool visible, Adjust&& adjust)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    window = make_view_window(class_name, title, width, height, visible);
    if (window == nullptr)
        return "cannot make the window";
    D3D_SetMainWindow(window);
    if (!D3D_CreateApplication(false))
        return "no Direct3D";
    D3DPRESENT_PARAMETERS pp = D3D_WindowedParameters(window, width, height, true);
    adjust(pp);
    if (FAILED(D3DApp::SetDevice(&pp, D3DDEVTYPE_HAL)))
        return "cannot make the device";
    return nullptr;
}

inline const char* open_view_device(HWND& window, const wchar_t* class_name, const wchar_t* title, UINT width,
                                    UINT height, bool visible)
{
    return open_view_device(window, class_name, title, width, height, visible, [](D3DPRESENT_PARAMETERS&) {});
}

} // namespace tools
