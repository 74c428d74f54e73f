// The demo's data folder beside a benchmark's folder in the build (build/<arch>/demo/data).
#pragma once

#include <windows.h>

#include <string>

inline std::wstring demo_data_folder()
{
    wchar_t exe[MAX_PATH]{};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring folder = exe;
    for (int up = 0; up < 2; ++up)
        folder.resize(folder.find_last_of(L"\\/") == std::wstring::npos ? 0 : folder.find_last_of(L"\\/"));
    return folder + L"\\demo\\data";
}
