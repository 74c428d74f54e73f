// What the dialog tests share: pressing a page's controls as the player would, and reading back
// what the page stored in section "main".
#pragma once

#include "foundation/settings/registry_settings.h"

#include <windows.h>

#include <cstdint>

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

} // namespace dialogs_test
