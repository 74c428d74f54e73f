/*
 * Runs a modal dialog that has one child page at a time and keeps its state in g_startup.
 * WM_INITDIALOG starts two independent waits: a timer polls the archive events and enables the
 * start button, and kMsgEnvironmentSettled inserts the tabs and creates the first page. Until that
 * message arrives there are no tabs and no page. Tab positions follow from
 * information_tab_wanted(), whose cached answer keeps creation, selection and clean-up in
 * agreement. The start button ends the dialog at once if window modes are known; otherwise the
 * settings page is brought up and a warning asks first.
 */
#include "app/dialogs/startup_dialog.h"

#include "app/dialog_utils.h"
#include "app/graphics_switches.h"
#include "app/dialogs/language_dialog.h"
#include "app/dialogs/screen_page.h"
#include "app/online/information_page.h"
#include "app/online/information_page_hosts.h"
#include "app/screen_config.h"
#include "app/shell_globals.h"
#include "app/shell_text.h"
#include "foundation/files/pak.h"
#include "foundation/platform/current_language.h"
#include "locale/language/localized_texts.h"
#include "locale/resource_ids.h"

#include <commctrl.h>

namespace {

constexpr UINT_PTR kArchiveTimer = 2;
// The dialog also posts this message to itself when no information page is wanted, so the tabs are
// built along one path.
constexpr UINT kMsgEnvironmentSettled = kMsgWebView2Settled;
static_assert(kMsgEnvironmentSettled == WM_USER + 27);

// Shared by the dialog procedure's calls, so one start-up dialog can exist at a time. The page is
// null before the tabs are built and after a failed creation; both places that replace it test for
// that.
struct StartupState {
    HWND page = nullptr;
    int tab = 0;
    int last_command = 0;
    DialogFontRecord font;
};
StartupState g_startup;

const TooltipEntry kTooltips[] = {{IDOK, 3}, {IDC_CHANGE_LANGUAGE, 246}};
static_assert(sizeof kTooltips / sizeof kTooltips[0] == 2);

// The information page is offered to Japanese players only; decided once per run.
int g_information_tab = -1; // -1 not decided yet

// The language may carry a placeholder instead of a real id. LANG_USER_DEFAULT and
// LANG_SYSTEM_DEFAULT have the neutral primary language, which would not compare equal to
// LANG_JAPANESE, so they are resolved first. PRIMARYLANGID then drops the sublanguage: 0x0411
// becomes 0x11.
bool information_tab_wanted()
{
    if (g_information_tab < 0) {
        LANGID id = current_language()->langid;
        if (id == LANG_USER_DEFAULT)
            id = GetUserDefaultLangID();
        else if (id == LANG_SYSTEM_DEFAULT)
            id = GetSystemDefaultLangID();
        g_information_tab = PRIMARYLANGID(id) == LANG_JAPANESE ? 1 : 0;
    }
    return g_information_tab == 1;
}

// The tab of the screen settings: the second when the information tab is there, else the only one.
int settings_tab()
{
    return information_tab_wanted() ? 1 : 0;
}

// Returns null for an index that has no page. The new page replaces the one in g_startup, which
// the caller must have destroyed before.
HWND CreateStartupPage(HWND tabs, int index)
{
    if (information_tab_wanted() && index == 0)
        return CreateInformationPage(shell::state().instance, tabs);
    if (index != settings_tab())
        return nullptr;
    HWND page = CreateDialogParamW(shell::state().instance, MAKEINTRESOURCEW(IDD_SCREEN_PAGE), tabs, ScreenPageProc, 0);
    if (page) {
        // The page has moved up from the tab control to the dialog.
        RECT r{};
        // TabCtrl_AdjustRect with FALSE turns the control's whole client area into the part below
        // the tab labels. The result is still in the tab control's coordinates, so both corners
        // are mapped to the page's present parent. HWND_TOP keeps the page in front of the tab
        // control, which covers the same area.
        GetClientRect(tabs, &r);
        TabCtrl_AdjustRect(tabs, FALSE, &r);
        MapWindowPoints(tabs, GetParent(page), reinterpret_cast<POINT*>(&r), 2);
        SetWindowPos(page, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, 0);
        ShowWindow(page, SW_SHOW);
    }
    return page;
}

bool archives_ready()
{
    auto events = GetArchiveEvents();
    if (events.empty())
        return true;
    // A zero timeout makes this a poll that does not block the dialog's messages; TRUE asks for
    // the events to be signalled together, not just one of them.
    return WaitForMultipleObjects(DWORD(events.size()), events.data(), TRUE, 0) != WAIT_TIMEOUT;
}

} // namespace

INT_PTR CALLBACK StartupDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto& s = g_startup;
    switch (message) {
    case WM_INITDIALOG:
        shell::localize_dialog(dialog, "144");
        SetDefaultDialogFont(s.font, dialog);
        SendMessageW(dialog, WM_SETICON, ICON_SMALL,
                     reinterpret_cast<LPARAM>(LoadIconW(shell::state().instance, MAKEINTRESOURCEW(IDI_GAME))));
        SetWindowTextW(dialog, shell::product_title().c_str());
        // The button is disabled as well as hidden, because a hidden control that is still enabled
        // can react to its keyboard mnemonic.
        if (shell::language_count() < 2) {
            EnableWindow(GetDlgItem(dialog, IDC_CHANGE_LANGUAGE), FALSE);
            ShowWindow(GetDlgItem(dialog, IDC_CHANGE_LANGUAGE), SW_HIDE);
        }
        ApplyScreenSettings(dialog);
        SetDlgItemTextW(dialog, IDOK, shell::text_or_empty(88));
        // Stays disabled until the timer finds the archives ready and swaps the label, text 88,
        // for text 89.
        EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
        SetTimer(dialog, kArchiveTimer, 100, nullptr);
        if (information_tab_wanted())
            RequestWebView2Environment(dialog);
        else
            PostMessageW(dialog, kMsgEnvironmentSettled, 0, 0);
        AttachTooltips(dialog, kTooltips, sizeof kTooltips / sizeof kTooltips[0]);
        RegisterDialogKeepAlive(dialog);
        return TRUE;
    case kMsgEnvironmentSettled: {
        HWND tabs = GetDlgItem(dialog, IDC_TABS);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        if (information_tab_wanted()) {
            item.pszText = const_cast<wchar_t*>(shell::text_or_empty(50));
            SendMessageW(tabs, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        }
        item.pszText = const_cast<wchar_t*>(shell::text_or_empty(51));
        // Without the information tab the control is still empty here, so this tab lands at index
        // 0, which is what settings_tab() returns then.
        SendMessageW(tabs, TCM_INSERTITEMW, 1, reinterpret_cast<LPARAM>(&item));
        TabCtrl_SetCurSel(tabs, 0);
        // TabCtrl_SetCurSel sends no TCN_SELCHANGE, so the first page has to be created by hand.
        s.page = CreateStartupPage(tabs, 0);
        s.tab = 0;
        s.last_command = 0;
        PostMessageW(dialog, WM_APP, 0, 0);
        return TRUE;
    }
    case WM_APP:
        SetFocus(GetDlgItem(dialog, IDC_TABS));
        return TRUE;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lparam);
        if (header->idFrom == IDC_TABS && header->code == TCN_SELCHANGE) {
            if (s.page)
                DestroyWindow(s.page);
            s.tab = TabCtrl_GetCurSel(header->hwndFrom);
            s.page = CreateStartupPage(header->hwndFrom, s.tab);
        }
        return TRUE;
    }
    case WM_TIMER:
        // The timer is killed on success, so the label and the button change once.
        if (wparam == kArchiveTimer && archives_ready()) {
            SetDlgItemTextW(dialog, IDOK, shell::text_or_empty(89));
            EnableWindow(GetDlgItem(dialog, IDOK), TRUE);
            KillTimer(dialog, kArchiveTimer);
        }
        return TRUE;
    case WM_DPICHANGED: {
        // The page gets the new DPI and whether the dialog's font changed; it is posted, so the
        // page handles it after this message.
        bool changed = ApplyDialogFontToChildren(s.font, wparam, true, false);
        if (s.page)
            PostMessageW(s.page, shell::kMsgPageDpi, wparam, changed);
        return TRUE;
    }
    case WM_COMMAND:
        s.last_command = LOWORD(wparam);
        switch (LOWORD(wparam)) {
        case IDC_CHANGE_LANGUAGE:
            if (DialogBoxParamW(shell::state().instance, MAKEINTRESOURCEW(IDD_LANGUAGE), dialog, LanguageDialogProc, 0) ==
                IDOK) {
                // The new language takes effect in a fresh process. WM_CLOSE ends this dialog with
                // IDCANCEL, so this instance quits instead of starting the game.
                if (RestartProgram())
                    PostMessageW(dialog, WM_CLOSE, 0, 0);
                else
                    MessageBoxW(dialog, shell::text_or_empty(245), shell::product_title().c_str(), MB_ICONWARNING);
            }
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        case IDOK:
            if (!WindowModeList().empty()) {
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (s.tab != settings_tab()) {
                // Show the settings before asking, so the player can pick another mode.
                if (s.page)
                    DestroyWindow(s.page);
                HWND tabs = GetDlgItem(dialog, IDC_TABS);
                TabCtrl_SetCurSel(tabs, settings_tab());
                s.tab = settings_tab();
                s.page = CreateStartupPage(tabs, s.tab);
            }
            // No is the default button, so pressing Enter at the warning returns to the dialog.
            if (MessageBoxW(dialog, shell::text_or_empty(197), GetWarningCaption(),
                           MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDNO) {
                EndDialog(dialog, s.last_command);
            }
            return TRUE;
        default:
            return FALSE;
        }
    case WM_CLOSE:
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    case WM_DESTROY:
        // The page is a child window and is destroyed with the dialog; just the handle is
        // forgotten. The environment is released under the same cached condition under which it
        // was requested.
        s.page = nullptr;
        if (information_tab_wanted())
            ReleaseWebView2Environment();
        UnregisterDialogKeepAlive(dialog);
        ReleaseDialogFont(s.font);
        return FALSE;
    default:
        return FALSE;
    }
}

void ResetStartupDialogState()
{
    g_information_tab = -1;
    g_startup.page = nullptr;
    g_startup.tab = 0;
    g_startup.last_command = 0;
}

INT_PTR RunStartupDialog(HINSTANCE instance)
{
    // The tab control's window class must be registered before the dialog template is
    // instantiated, or creating the dialog fails.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TAB_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    return DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_STARTUP), nullptr, StartupDialogProc, 0);
}
