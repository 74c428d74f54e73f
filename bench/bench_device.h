// The device of the drawing benchmarks: a 1280 x 720 popup window, the graphics application with
// a windowed device and GDI+. Answers an empty text when all is ready, else why not.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <string>

#include "foundation/files/files_local.h"
#include "foundation/files/folders.h"
#include "graphics/d3d_app.h"
#include "graphics/font.h"

namespace bench {

inline LRESULT CALLBACK plain_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(hwnd, msg, wp, lp); }

inline std::string open_device(const wchar_t* class_name, UINT width, UINT height, bool depth)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    WNDCLASSW wc{};
    wc.lpfnWndProc = plain_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = class_name;
    RegisterClassW(&wc);
    HWND window = CreateWindowW(wc.lpszClassName, L"bench", WS_POPUP | WS_VISIBLE, 0, 0, int(width), int(height),
                                nullptr, nullptr, wc.hInstance, nullptr);
    if (!window) return "no window (no display?)";
    D3D_SetMainWindow(window);
    if (!D3D_CreateApplication(false)) return "no Direct3D 9Ex";
    const D3DPRESENT_PARAMETERS pp = D3D_WindowedParameters(window, width, height, depth);
    if (FAILED(D3DApp::SetDevice(&pp, D3DDEVTYPE_HAL))) return "no device";
    if (!GdiplusInitialize()) return "no GDI+";
    return std::string();
}

// The demo data folder of the build the benchmark belongs to ("<build>\\demo\\").
inline std::wstring demo_folder()
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    folder.resize(folder.find_last_of(L'\\'));
    folder.resize(folder.find_last_of(L'\\'));
    return folder + L"\\demo\\";
}

// Reads data from the build's demo folder, as the trial game's folders name it.
inline void use_demo_data()
{
    files_local::set_program_folder_override(demo_folder());
    RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
}

} // namespace bench
