// Small shell helpers that dialogs, the window procedure and the script engine share: the DPI
// scale of a dialog's top-level window, wide text to the thread code page, and loading a data
// text file in its current-language variant.
#pragma once

#include <windows.h>

#include <regex>
#include <string>

// The horizontal DPI scale of the first window above (or at) window that is not a child.
float GetTopLevelDpiScale(HWND window);
// A null text gives an empty string.
std::string WideToAnsiString(const wchar_t* text);
// Empty on any failure.
std::wstring LoadLocalizedTextFile(const wchar_t* path, UINT default_code_page, const std::regex* pattern);
