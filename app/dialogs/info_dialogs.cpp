// The version information dialog with its smoothly scaled program icon, and the screen-mode
// error dialog.
#include "app/dialogs/info_dialogs.h"

#include "app/dialog_utils.h"
#include "app/dialogs/dialog_services_local.h"
#include "app/dialogs/settings_dialog.h"
#include "foundation/strings/checked_format.h"
#include "foundation/platform/dpi.h"
#include "locale/fonts/font_desc.h"
#include "locale/language/product_texts.h"
#include "locale/resource_ids.h"

#include <algorithm>
#include <cwchar>

namespace {

constexpr int kIconControl = IDC_VERSION_ICON;
constexpr int kVersionEdit = IDC_VERSION_TEXT;

// The icon control of the resource is replaced by an owner-drawn one that scales the program
// icon to its size.
struct IconImage {
    HICON icon = nullptr;
    HWND window = nullptr;
};
IconImage g_icon;

void release_icon()
{
    if (g_icon.window && IsWindow(g_icon.window))
        DestroyWindow(g_icon.window);
    if (g_icon.icon)
        DestroyIcon(g_icon.icon);
    g_icon = IconImage{};
}

void replace_icon_control(HWND dialog)
{
    HWND original = GetDlgItem(dialog, kIconControl);
    if (!original)
        return;
    HICON icon = static_cast<HICON>(
        LoadImageW(GetDialogResourceModule(), MAKEINTRESOURCEW(IDI_GAME), IMAGE_ICON, 256, 256, 0));
    if (!icon)
        return;
    RECT r{};
    GetWindowRect(original, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    HWND drawn = CreateWindowExW(0, L"STATIC", nullptr, WS_CHILD | SS_OWNERDRAW, r.left, r.top, r.right - r.left,
                                 r.bottom - r.top, dialog, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!drawn) {
        DestroyIcon(icon);
        return;
    }
    DestroyWindow(original);
    SetWindowLongPtrW(drawn, GWLP_ID, kIconControl);
    ShowWindow(drawn, SW_SHOW);
    g_icon = {icon, drawn};
}

void layout_version_dialog(HWND dialog, int width, int height)
{
    HWND icon = GetDlgItem(dialog, kIconControl);
    HWND edit = GetDlgItem(dialog, kVersionEdit);
    if (!icon || !edit)
        return;
    RECT ir{}, er{};
    GetWindowRect(icon, &ir);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&ir), 2);
    GetWindowRect(edit, &er);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&er), 2);
    const int side = std::max(1, int(height - 2 * ir.top));
    SetWindowPos(icon, nullptr, ir.left, ir.top, side, side, SWP_NOZORDER);
    const int left = ir.left + side + 2;
    SetWindowPos(edit, nullptr, left, er.top, std::max(1, width - 2 - left), er.bottom - er.top, SWP_NOZORDER);
    InvalidateRect(dialog, nullptr, TRUE);
}

} // namespace

std::wstring VersionText()
{
    const ProgramVersionInfo version = GetProgramVersionInfo();
    wchar_t line[512];
    const wchar_t letter = version.release ? wchar_t(L'a' + version.release - 1) : L' ';
    _snwprintf(line, 511, L"%ls Ver.%d.%02d%lc", GetProductInfo().c_str(), int(version.major), int(version.minor),
               letter);
    line[511] = L'\0';
    std::wstring result = line;
    if (!version.copyright.empty())
        result += L"\r\n" + version.copyright;
    return result;
}

INT_PTR CALLBACK VersionDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_INITDIALOG: {
        dialogs_local::localize_dialog(dialog, "128");
        if (const D3DFontDesc* desc = GetDialogFontDesc()) {
            LOGFONTW logfont = desc->logfont;
            logfont.lfHeight = PointsToLogicalHeight(13);
            dialogs_local::set_control_font(GetDlgItem(dialog, kVersionEdit), logfont);
        }
        wchar_t title[512];
        FormatTranslation(title, 512, dialogs_local::text(216, L"About %s"), L"About %s", {GetProductTitle()});
        SetWindowTextW(dialog, title);
        SetDlgItemTextW(dialog, kVersionEdit, VersionText().c_str());
        replace_icon_control(dialog);
        RECT client{};
        GetClientRect(dialog, &client);
        SendMessageW(dialog, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
        dialogs_local::register_keep_alive(dialog);
        return TRUE;
    }
    case WM_SIZE:
        if (wparam != SIZE_MINIMIZED)
            layout_version_dialog(dialog, LOWORD(lparam), HIWORD(lparam));
        return TRUE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
        if (item && item->hwndItem == g_icon.window && g_icon.icon) {
            const RECT& r = item->rcItem;
            FillRect(item->hDC, &r, GetSysColorBrush(COLOR_3DFACE));
            DrawIconEx(item->hDC, r.left, r.top, g_icon.icon, r.right - r.left, r.bottom - r.top, 0, nullptr,
                       DI_NORMAL);
            return TRUE;
        }
        return FALSE;
    }
    case WM_DPICHANGED:
        dialogs_local::reapply_dialog_fonts(dialog, wparam, false);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL)
            EndDialog(dialog, 0);
        return TRUE;
    case WM_DESTROY:
        release_icon();
        dialogs_local::release_modal_dialog(dialog);
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK ScreenModeErrorDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_INITDIALOG:
        dialogs_local::localize_dialog(dialog, "130");
        if (lparam) {
            DestroyWindow(GetDlgItem(dialog, IDC_MODE_ERROR_FULL));
            DestroyWindow(GetDlgItem(dialog, IDC_MODE_ERROR_HINT));
        } else {
            DestroyWindow(GetDlgItem(dialog, IDC_MODE_ERROR_WINDOW));
            wchar_t hint[1024];
            const wchar_t* english = L"Try a resolution that is NOT DISPLAYED as '%s' in the startup settings.";
            FormatTranslation(hint, 1024, dialogs_local::text(157, english), english,
                              {dialogs_local::text(93, L"Full Screen Not Available")});
            if (hint[0])
                SetDlgItemTextW(dialog, IDC_MODE_ERROR_HINT, hint);
        }
        SetWindowTextW(dialog, GetProductTitle().c_str());
        dialogs_local::register_keep_alive(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wparam)) {
        case IDOK:
        case IDC_MODE_ERROR_RESUME:
            EndDialog(dialog, 1);
            return TRUE;
        case IDNO:
        case IDC_MODE_ERROR_EXIT:
            EndDialog(dialog, 7);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 2);
            return TRUE;
        default:
            return FALSE;
        }
    case WM_DPICHANGED:
        dialogs_local::reapply_dialog_fonts(dialog, wparam, false);
        return TRUE;
    case WM_DESTROY:
        dialogs_local::release_modal_dialog(dialog);
        return TRUE;
    default:
        return FALSE;
    }
}

void ShowVersionDialog(HWND owner)
{
    dialogs_local::enable_dialog_box(true);
    DialogBoxParamW(GetDialogResourceModule(), MAKEINTRESOURCEW(IDD_VERSION), owner, VersionDialogProc, 0);
    dialogs_local::enable_dialog_box(false);
}

INT_PTR ShowScreenModeErrorDialog(HWND owner, bool to_window_mode)
{
    dialogs_local::enable_dialog_box(true);
    INT_PTR answer = DialogBoxParamW(GetDialogResourceModule(), MAKEINTRESOURCEW(IDD_MODE_ERROR), owner,
                                     ScreenModeErrorDialogProc, to_window_mode ? 1 : 0);
    dialogs_local::enable_dialog_box(false);
    return answer;
}
