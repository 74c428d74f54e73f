// What the dialog tests share: pressing a page's controls as the player would, and reading back
// what the page stored in section "main".
#pragma once

#include "foundation/settings/registry_settings.h"

#include <windows.h>

#include <cstdint>
#include <cwchar>

namespace dialogs_test {

// Sets a check box and tells its page, as a click does.
inline void set_check(HWND page, int id, bool checked)
{
    CheckDlgButton(page, id, checked ? BST_CHECKED : BST_UNCHECKED);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
}

inline void click(HWND page, int id)
{
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
}

// A value of section "main", or the given mark when it is not stored.
inline std::uint32_t read_main(const wchar_t* name, std::uint32_t missing = 0xDEADBEEF)
{
    std::uint32_t value = missing;
    RegReadDword(L"main", name, &value);
    return value;
}

struct dialog_search_t {
    HWND except;
    HWND found;
};

inline BOOL CALLBACK match_shown_dialog(HWND window, LPARAM state)
{
    auto* search = reinterpret_cast<dialog_search_t*>(state);
    wchar_t kind[16] = L"";
    GetClassNameW(window, kind, 16);
    if (window != search->except && std::wcscmp(kind, L"#32770") == 0 && IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// The first visible dialog box of this thread other than `except` (a modal dialog opened from a
// timer inside another's loop), or null while none is shown yet.
inline HWND shown_dialog(HWND except = nullptr)
{
    dialog_search_t search{except, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), match_shown_dialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The width a check box needs for its text at its font: the text and the box (as wide as the
// control is high).
inline int fitted_width(HWND control)
{
    wchar_t text[256]{};
    const int length = GetWindowTextW(control, text, 256);
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, text, length, &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    RECT r{};
    GetWindowRect(control, &r);
    return size.cx + (r.bottom - r.top);
}

inline int width_of(HWND control)
{
    RECT r{};
    GetWindowRect(control, &r);
    return r.right - r.left;
}

} // namespace dialogs_test
