// The frame of the settings dialog: the tab control, and one page window at a time.
#include "app/dialogs/settings_dialog.h"

#include "app/dialogs/dialog_services_local.h"
#include "app/shell_globals.h"
#include "script/bind/binding_package.h"
#include "locale/resource_ids.h"

#include <commctrl.h>

namespace {

// Runs a modal settings dialog in which one page window exists at a time. OpenSettingsDialog
// passes a command id to SettingsDialogProc, which fills the tab control from the page table,
// selects the tab with that id and calls show_page. Later tab changes go through show_page too,
// which destroys the old page before creating the next. The frame and page handles are globals
// shared by these functions and the getters, so the code serves one dialog at a time.
struct SettingsPage {
    int command;
    int template_id;
    DLGPROC proc;
    int caption_text;
    const wchar_t* caption;
};

constexpr int kTabControl = IDC_TABS;
constexpr int kPageCount = 5;
// A row's position is its tab index, both when the tabs are inserted and in show_page. Fewer rows
// than kPageCount would still compile and leave a zeroed entry.
const SettingsPage kSettingsPageOrder[kPageCount] = {
    {IDM_SETTINGS_SOUND, IDD_VOLUME_PAGE, VolumePageProc, 15, L"Sound"},
    {IDM_SETTINGS_MESSAGE, IDD_MESSAGE_PAGE, MessagePageProc, 16, L"Message"},
    {IDM_SETTINGS_VOICE, IDD_VOICE_PAGE, VoicePageProc, 17, L"Voice"},
    {IDM_SETTINGS_OTHER, IDD_OTHER_PAGE, OtherSettingsPageProc, 18, L"Other Settings"},
    {IDM_SETTINGS_SYSTEM_INFO, IDD_SYSTEM_INFO_PAGE, SystemInfoPageProc, 19, L"System Information"},
};

HMODULE g_resources = nullptr;
HWND g_dialog = nullptr;
HWND g_page = nullptr;
int g_tab = 0;

// The table is indexed unchecked, so tab must lie in 0 to kPageCount - 1. If creation fails,
// g_page stays null and the tabs show no page.
void show_page(HWND dialog, int tab)
{
    if (g_page) {
        // Destroying the page stores its settings.
        DestroyWindow(g_page);
        // Cleared before the next page is created, so GetSettingsPageWindow returns null rather
        // than a destroyed window while the new page initialises.
        g_page = nullptr;
    }
    g_tab = tab;
    HWND tab_control = GetDlgItem(dialog, kTabControl);
    g_page = CreateSettingsPage(tab_control, kSettingsPageOrder[tab].command);
    if (g_page) {
        // The page has moved up from the tab control to the dialog: it is placed over the tab's
        // display area in the dialog's coordinates.
        RECT rc;
        GetClientRect(tab_control, &rc);
        TabCtrl_AdjustRect(tab_control, FALSE, &rc);
        MapWindowPoints(tab_control, dialog, reinterpret_cast<POINT*>(&rc), 2);
        SetWindowPos(g_page, HWND_TOP, rc.left, rc.top, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    }
}

void end_dialog(HWND dialog)
{
    // EndDialog only marks the modal loop to end; the window is destroyed after the dialog
    // procedure returns, so the handle is still valid on the next line.
    EndDialog(dialog, 0);
    dialogs_local::unregister_keep_alive(dialog);
}

} // namespace

void SetDialogResourceModule(HMODULE module) { g_resources = module; }
HMODULE GetDialogResourceModule() { return g_resources ? g_resources : GetModuleHandleW(nullptr); }

HWND GetSettingsDialogWindow() { return g_dialog; }
HWND GetSettingsPageWindow() { return g_page; }

HWND CreateSettingsPage(HWND tab_control, int command_id)
{
    for (const SettingsPage& page : kSettingsPageOrder)
        if (page.command == command_id)
            return CreateDialogParamW(GetDialogResourceModule(), MAKEINTRESOURCEW(page.template_id), tab_control,
                                      page.proc, 0);
    return nullptr;
}

INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT message, WPARAM wp, LPARAM lp)
{
    switch (message) {
    case WM_INITDIALOG: {
        g_dialog = dialog;
        dialogs_local::localize_dialog(dialog, "131");
        HWND tab_control = GetDlgItem(dialog, kTabControl);
        // An id that matches no row leaves tab 0, the sound page; IDM_SETTINGS_VOICE gives tab 2.
        g_tab = 0;
        for (int i = 0; i < kPageCount; ++i) {
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.iImage = -1;
            item.pszText = const_cast<wchar_t*>(
                dialogs_local::text(kSettingsPageOrder[i].caption_text, kSettingsPageOrder[i].caption));
            SendMessageW(tab_control, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
            if (static_cast<int>(lp) == kSettingsPageOrder[i].command)
                g_tab = i;
        }
        SendMessageW(tab_control, TCM_SETCURSEL, g_tab, 0);
        // TCM_SETCURSEL sends no TCN_SELCHANGE, so the first page has to be created explicitly.
        show_page(dialog, g_tab);
        dialogs_local::register_keep_alive(dialog);
        return TRUE;
    }
    case WM_NOTIFY: {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lp);
        if (header && header->idFrom == kTabControl && header->code == TCN_SELCHANGE) {
            // The notice arrives after the selection has changed, so this is the new tab; -1, no
            // selection, fails the range check.
            int tab = static_cast<int>(SendMessageW(header->hwndFrom, TCM_GETCURSEL, 0, 0));
            if (tab >= 0 && tab < kPageCount)
                show_page(dialog, tab);
            return TRUE;
        }
        return FALSE;
    }
    case WM_COMMAND:
        // Page controls notify their page; whatever reaches the frame (Close, Esc) ends it.
        end_dialog(dialog);
        return TRUE;
    case WM_CLOSE:
        end_dialog(dialog);
        return TRUE;
    case WM_DPICHANGED: {
        bool changed = dialogs_local::reapply_dialog_fonts(dialog, wp, false);
        if (g_page)
            PostMessageW(g_page, kDialogFontMessage, wp, changed ? 1 : 0);
        return TRUE;
    }
    case WM_DESTROY:
        // The frame gets WM_DESTROY before its child windows do. Destroying the page here stores
        // its settings while the frame still exists and keeps g_page from outliving its window.
        if (g_page) {
            DestroyWindow(g_page);
            g_page = nullptr;
        }
        dialogs_local::unregister_keep_alive(dialog);
        dialogs_local::release_dialog_fonts(dialog);
        g_dialog = nullptr;
        return TRUE;
    default:
        return FALSE;
    }
}

void OpenSettingsDialog(HWND main_window, int command_id)
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TAB_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    // The tab control's class must be registered before the template is loaded, or the dialog
    // cannot be created.
    InitCommonControlsEx(&controls);
    dialogs_local::enable_dialog_box(true);
    // Blocks until the dialog has ended. The result is not examined, so the notice below is posted
    // even when no setting changed.
    DialogBoxParamW(GetDialogResourceModule(), MAKEINTRESOURCEW(IDD_SETTINGS), main_window, SettingsDialogProc, command_id);
    dialogs_local::enable_dialog_box(false);
    if (main_window)
        PostMessageW(main_window, kSettingsChangedMessage, 0, 0);
}

void InstallSettingsScriptFunction()
{
    SetOpenConfigHandler([] { OpenSettingsDialog(shell::state().main_window, IDM_SETTINGS_SOUND); });
}
