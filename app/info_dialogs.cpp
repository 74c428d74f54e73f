/*
 * Runs two modal dialogs from resource templates: one shows product and version, the other reports
 * a failed change of screen mode. Both procedures follow the same course: WM_INITDIALOG localizes
 * the template, sets up a font record, fills in the texts and registers the window for keep-alive,
 * and WM_DESTROY undoes the registration and the font. What the user picked travels back through
 * EndDialog as the return value of the Show functions.
 */
#include "app/info_dialogs.h"

#include "app/dialog_utils.h"
#include "app/shell_globals.h"
#include "app/shell_text.h"
#include "locale/language/product_texts.h"

#include <algorithm>
#include <cwchar>

namespace {

// One record for each kind of dialog, not for each window: it is filled at WM_INITDIALOG, reused
// on a DPI change and released at WM_DESTROY, so two open dialogs of one kind would share it.
DialogFontRecord g_version_font;
DialogFontRecord g_error_font;

// Makes the icon a square as tall as the client area allows and gives the text the width that
// remains. The icon's top left and the text's top and height are read back and kept, so running it
// again for the same client size changes nothing.
void layout_version_dialog(HWND dialog)
{
    RECT client{};
    GetClientRect(dialog, &client);
    HWND icon = GetDlgItem(dialog, 1201);
    HWND text = GetDlgItem(dialog, 1200);
    if (!icon || !text)
        return;
    RECT r{};
    GetWindowRect(icon, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    // The icon's top margin is repeated below it: a client height of 100 with the icon at y 10
    // gives a side of 80. With its left edge also at 10, the text starts at 92, and in a client
    // 300 wide it gets 206.
    int side = std::max<int>(0, client.bottom - 2 * r.top);
    MoveWindow(icon, r.left, r.top, side, side, TRUE);
    RECT t{};
    GetWindowRect(text, &t);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&t), 2);
    int left = r.left + side + 2;
    MoveWindow(text, left, t.top, std::max<int>(0, client.right - 2 - left), t.bottom - t.top, TRUE);
    InvalidateRect(dialog, nullptr, TRUE);
}

} // namespace

std::wstring ProductVersionText()
{
    ProgramVersionInfo version = GetProgramVersionInfo();
    wchar_t line[128];
    // Release 0 means no letter and leaves a space; 1 gives 'a', 2 gives 'b'. Version 1, 2 with
    // release 3 reads " Ver.1.02c".
    wchar_t letter = version.release ? wchar_t(L'a' + version.release - 1) : L' ';
    swprintf(line, 128, L" Ver.%d.%02d%lc", int(version.major), int(version.minor), letter);
    std::wstring text = GetProductInfo() + line;
    if (!version.copyright.empty())
        text += L"\r\n" + version.copyright;
    return text;
}

INT_PTR CALLBACK VersionDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: {
        shell::localize_dialog(dialog, "128");
        SetDefaultDialogFont(g_version_font, dialog);
        // The language's text is used as a pattern, never as a printf format.
        const wchar_t* format = shell::text(216);
        std::wstring title = format ? format : L"About %s";
        // Only the first %s is replaced, and a translation without one is shown as it stands.
        std::size_t mark = title.find(L"%s");
        if (mark != std::wstring::npos)
            title.replace(mark, 2, shell::product_title());
        SetWindowTextW(dialog, title.c_str());
        SetDlgItemTextW(dialog, 1200, ProductVersionText().c_str());
        layout_version_dialog(dialog);
        RegisterDialogKeepAlive(dialog);
        return TRUE;
    }
    case WM_SIZE:
        // A minimized dialog has no client area to lay out, and the icon would shrink to nothing.
        if (wparam != SIZE_MINIMIZED)
            layout_version_dialog(dialog);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    case WM_DPICHANGED:
        ApplyDialogFontToChildren(g_version_font, wparam, true, false);
        return TRUE;
    case WM_DESTROY:
        UnregisterDialogKeepAlive(dialog);
        ReleaseDialogFont(g_version_font);
        return FALSE;
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK ScreenModeErrorDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_INITDIALOG: {
        shell::localize_dialog(dialog, "130");
        SetDefaultDialogFont(g_error_font, dialog);
        // The template holds the controls for both cases, and those of the other case are
        // destroyed here. 1311 stays when window mode failed, 1272 and 1312 when full screen did.
        if (lparam) {
            DestroyWindow(GetDlgItem(dialog, 1272));
            DestroyWindow(GetDlgItem(dialog, 1312));
        } else {
            DestroyWindow(GetDlgItem(dialog, 1311));
            // The hint names the label the start-up settings show for such resolutions.
            const wchar_t* hint = shell::text(157);
            const wchar_t* label = shell::text_or_empty(93);
            // Without a hint text, control 1312 keeps what it already shows.
            if (hint) {
                std::wstring text = hint;
                std::size_t mark = text.find(L"%s");
                if (mark != std::wstring::npos)
                    text.replace(mark, 2, label);
                if (!text.empty())
                    SetDlgItemTextW(dialog, 1312, text.c_str());
            }
        }
        SetWindowTextW(dialog, shell::product_title().c_str());
        RegisterDialogKeepAlive(dialog);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wparam)) {
        case IDOK:
        case IDCANCEL:
        case IDNO:
            EndDialog(dialog, LOWORD(wparam));
            return TRUE;
        // The dialog's own buttons end with the standard codes, so callers need to know only IDOK,
        // IDNO and IDCANCEL.
        case 1434:
            EndDialog(dialog, IDOK);
            return TRUE;
        case 1435:
            EndDialog(dialog, IDNO);
            return TRUE;
        default:
            return FALSE;
        }
    case WM_DPICHANGED:
        ApplyDialogFontToChildren(g_error_font, wparam, true, false);
        return TRUE;
    case WM_DESTROY:
        UnregisterDialogKeepAlive(dialog);
        ReleaseDialogFont(g_error_font);
        return FALSE;
    default:
        return FALSE;
    }
}

INT_PTR ShowVersionDialog(HWND owner)
{
    return DialogBoxParamW(shell::state().instance, MAKEINTRESOURCEW(128), owner, VersionDialogProc, 0);
}

INT_PTR ShowScreenModeErrorDialog(HWND owner, bool to_window_mode)
{
    return DialogBoxParamW(shell::state().instance, MAKEINTRESOURCEW(130), owner, ScreenModeErrorDialogProc,
                           to_window_mode ? 1 : 0);
}
