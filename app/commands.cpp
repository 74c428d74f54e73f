/*
 * Maps command ids to actions, carries the actions out and works out which menu items are usable.
 * RouteCommand and ComputeMenuState depend on their arguments alone; OnWindowCommand and
 * OnInitMenuPopup gather the live state of the shell, the scripts and the open boxes and act on
 * it. A command first passes the disguise gate and then the switch over its action. An id without
 * a route of its own ends in the Target action, which tries it as a link and then as a save slot.
 */
#include "app/commands.h"

#include "app/dialog_utils.h"
#include "app/dialogs/info_dialogs.h"
#include "app/dialogs/settings_dialog.h"
#include "app/disguise.h"
#include "app/fps_overlay.h"
#include "app/graphics_switches.h"
#include "app/main_window.h"
#include "engine/process/process.h"
#include "app/screenshot.h"
#include "app/shell_globals.h"
#include "app/shell_text.h"
#include "app/support_mail.h"
#include "app/toolkit_link.h"
#include "app/window_menu.h"
#include "foundation/files/folders.h"
#include "foundation/settings/registry_settings.h"
#include "app/dialogs/settings_dialog.h"
#include "app/online/screenshot_upload.h"
#include "app/scene_hooks.h"
#include "input_audio/input/input_state.h"
#include "locale/language/localized_texts.h"
#include "menus/save/save_slots.h"
#include "menus/system_menus.h"
#include "menus/toplevel/toplevel.h"
#include "script/script_flags.h"
#include "locale/resource_ids.h"

#include <imm.h>
#include <shlobj.h>

#include <cwctype>
#include <string>

// The second field tells whether the command still runs under the disguise; OnWindowCommand
// swallows the others while it is active.
CommandRoute RouteCommand(int id)
{
    switch (id) {
    case IDM_QUICK_LOAD: return {CommandAction::QuickLoad, false};
    case IDM_QUICK_SAVE: return {CommandAction::QuickSave, false};
    case IDM_RETURN_TO_TITLE: return {CommandAction::ReturnToTitle, false};
    case IDM_EXIT: return {CommandAction::Exit, true};
    case IDM_SWITCH_MODE: return {CommandAction::SwitchMode, false};
    case IDM_SCREENSHOT: return {CommandAction::Screenshot, true};
    case IDM_SCREENSHOT_UPLOAD: return {CommandAction::ScreenshotUpload, true};
    // The three formats share one action, so OnWindowCommand looks at the id again to tell them
    // apart.
    case IDM_FORMAT_JPEG: case IDM_FORMAT_PNG: case IDM_FORMAT_BMP: return {CommandAction::CaptureFormat, true};
    case IDM_OPEN_IMAGE_FOLDER: return {CommandAction::OpenImageFolder, false};
    case IDM_SETTINGS_SYSTEM_INFO: case IDM_SETTINGS_SOUND: case IDM_SETTINGS_MESSAGE: case IDM_SETTINGS_OTHER: case IDM_SETTINGS_VOICE: case IDM_SETTINGS: case IDM_SETTINGS_KEYS:
        return {CommandAction::Settings, false};
    case IDM_TOGGLE_FPS: return {CommandAction::ToggleFps, false};
    case IDM_FAST_FORWARD: return {CommandAction::FastForward, false};
    case IDM_AUTO_FEED: return {CommandAction::AutoFeed, false};
    case IDM_RE_READING: return {CommandAction::ReReading, false};
    case IDM_SYSTEM_MENU: return {CommandAction::SystemMenu, false};
    case IDM_SUPPORT_MAIL: return {CommandAction::SupportMail, false};
    case IDM_DISGUISE: return {CommandAction::Disguise, true};
    case IDM_ABOUT: return {CommandAction::About, false};
    // Has to pass the disguise gate, because it acts only while the disguise is active.
    case IDM_RESTORE: return {CommandAction::Restore, true};
    case IDM_RESTART_SCRIPT: return {CommandAction::RestartScript, false};
    case IDM_FULLSCREEN_POPUP: return {CommandAction::FullscreenPopup, false};
    case IDM_POPUP_BACK: return {CommandAction::PopupBack, false};
    case IDC_OTHER_UNIT_INFO: return {CommandAction::ToggleBattleText, false};
    // Not an error: links and save slots are found by lookup and by id range, so they have no case
    // here.
    default: return {CommandAction::Target, false};
    }
}

// Indexing the map creates an entry that is enabled and unchecked, so a line that sets one field
// leaves the other at that default. An id never indexed is absent from the result, and
// OnInitMenuPopup then has no state of its own to apply to it.
std::map<int, MenuItemState> ComputeMenuState(const MenuStateInputs& in)
{
    std::map<int, MenuItemState> s;
    // The check marks are set before the disguise's early return, so they are right in both cases.
    // A format other than 0, 1 or 3 leaves all three items unchecked.
    s[IDM_FORMAT_JPEG].checked = in.capture_format == 1;
    s[IDM_FORMAT_PNG].checked = in.capture_format == 3;
    s[IDM_FORMAT_BMP].checked = in.capture_format == 0;
    s[41017].checked = in.fast_forward;
    s[41018].checked = in.auto_feed;
    s[41027].checked = in.disguise;
    if (in.disguise) {
        // Only exit and the disguise's own items stay usable.
        for (int id : {IDM_QUICK_LOAD, IDM_QUICK_SAVE, IDM_RETURN_TO_TITLE, IDM_SWITCH_MODE, IDM_SCREENSHOT, IDM_SCREENSHOT_UPLOAD, IDM_FORMAT_JPEG, IDM_FORMAT_PNG, IDM_FORMAT_BMP, IDM_OPEN_IMAGE_FOLDER, IDM_FAST_FORWARD, IDM_AUTO_FEED, IDM_RE_READING,
                       41020, 41026, 41029, 41050})
            s[id].enabled = false;
        for (int pos = 0; pos <= 8; ++pos)
            s[kFilePositionBase + pos].enabled = pos == 8;
        s[41003].enabled = true;
        s[41027].enabled = true;
        s[41032].enabled = true;
        return s;
    }
    bool blocking = in.question_open;
    // An open save or load menu blocks both directions, whatever the script allows.
    bool load_blocked = !in.load_allowed || in.save_load_open;
    bool save_blocked = !in.save_allowed || in.save_load_open;
    // Positions 0 and 3 follow the loading rule, 1 and 4 the saving rule. Position 3 also needs a
    // quick save to exist, so it can be grey while position 0 is usable.
    s[kFilePositionBase + 0].enabled = !(load_blocked || blocking);
    s[kFilePositionBase + 1].enabled = !(save_blocked || blocking);
    // Under a question box every File item waits for the answer (a second question would stack
    // on the first); Exit stays, the quit flow has its own rule.
    s[kFilePositionBase + 3].enabled = !(load_blocked || !in.quick_save_exists || blocking);
    s[kFilePositionBase + 4].enabled = !(save_blocked || blocking);
    s[kFilePositionBase + 6].enabled = in.return_allowed && !blocking;
    s[kFilePositionBase + 8].enabled = !in.quit_running;
    // The reading commands need the script on top, with no list menu, save menu or engine wait in
    // the way.
    bool script_free = in.top_is_script && !in.legacy_open && !in.save_load_open && !in.engine_waiting;
    s[41019].enabled = script_free && in.backlog_entries;
    s[41020].enabled = in.can_toggle_system_menu;
    s[41050].enabled = !blocking;
    // A shown backlog stops reading too, unless all the list menus are hidden.
    bool reading = script_free && (!in.backlog_shown || in.all_legacy_hidden);
    // A mode that is already on stays selectable so that it can be switched off: with auto_feed
    // set and a list menu open, reading is false but the item is still enabled. Fast forward
    // follows the same rule.
    s[41018].enabled = in.auto_feed || reading;
    s[41017].enabled = in.fast_forward || reading;
    s[41027].enabled = in.can_disguise;
    s[41006].enabled = in.network && in.uploads_allowed;
    return s;
}

bool IsWebAddress(const std::wstring& target)
{
    auto starts = [&](const wchar_t* prefix) { return _wcsnicmp(target.c_str(), prefix, wcslen(prefix)) == 0; };
    return starts(L"http://") || starts(L"https://");
}

namespace {

// True means the caller may go on, either because the game was in a window already or because the
// player agreed and the mode was switched. False means nothing was changed.
bool ask_leave_fullscreen()
{
    if (shell::state().windowed_style)
        return true;
    // The two EnableDialogBox calls must stay paired around the box, so the answer is tested only
    // after the second one. MB_DEFBUTTON2 makes No the choice for a bare Enter.
    EnableDialogBox(true);
    int answer = MessageBoxW(shell::state().main_window, shell::text_or_empty(111), GetWarningCaption(),
                             MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    EnableDialogBox(false);
    if (answer != IDYES)
        return false;
    ToggleDisplayMode();
    return true;
}

void set_capture_format(std::uint32_t format)
{
    shell::settings().CaptureFormat = format;
    // Format 3 is written only over a stored value. With nothing stored, choosing PNG writes
    // nothing; choosing JPEG writes 1, and going back to PNG then writes 3. Without the
    // RegSettingExists test the old 1 would stay in the registry.
    if (format != 3 || RegSettingExists(L"main", L"CaptureFormat"))
        shell::write_main_dword(L"CaptureFormat", format);
}

void close_ime(HWND window)
{
    // A window can have no input context, hence the test. One that was obtained must be released
    // again, whether or not it was open.
    HIMC context = ImmGetContext(window);
    if (context) {
        if (ImmGetOpenStatus(context))
            ImmSetOpenStatus(context, FALSE);
        ImmReleaseContext(window, context);
    }
}

// Web-site and help entries of the window menu: opened with the shell after leaving full screen.
bool OpenCommandTarget(HWND window, int id)
{
    // The result says whether the id is a link, not whether it was opened. False lets the caller
    // try the id as a save slot; a refused address or a player who stays in full screen still
    // gives true.
    std::optional<std::wstring> target = GetCommandTarget(id);
    if (!target || target->empty())
        return false;
    // Addresses come from the language data: only web pages and the local guide are opened, never
    // a program or another kind of link the shell would run.
    if (id != IDM_GUIDE && !IsWebAddress(*target))
        return true;
    if (ask_leave_fullscreen())
        shell::shell_open(window, target->c_str(), SW_SHOWNORMAL);
    return true;
}

void show_fullscreen_popup(HWND window)
{
    auto& st = shell::state();
    if (!st.fullscreen_popup)
        return;
    shell::play_shell_sound("se001");
    POINT p{};
    GetCursorPos(&p);
    EnableDialogBox(true);
    // Blocks until the menu closes, so the dialog box mode covers the whole time it is up. The
    // chosen item is not returned here but arrives at the window as its own WM_COMMAND.
    TrackPopupMenu(st.fullscreen_popup, TPM_CENTERALIGN | TPM_NOANIMATION, p.x, p.y, 0, window, nullptr);
    EnableDialogBox(false);
}

} // namespace

// The branch of each action returns true, including those that decide to do nothing, so the final
// false is reached only by an action added to the enum without a case. The result is 0 unless a
// branch replaces it with DefWindowProcW's answer.
bool OnWindowCommand(HWND window, WPARAM wparam, LPARAM lparam, LRESULT* result)
{
    // The high word only tells a menu choice from an accelerator; both carry the same id in the
    // low word.
    int id = LOWORD(wparam);
    CommandRoute route = RouteCommand(id);
    *result = 0;
    if (IsDisguiseActive() && !route.works_with_disguise)
        return true;
    auto& st = shell::state();
    switch (route.action) {
    // Quick Load asks first; Quick Save overwrites the quick slot without a question or a notice.
    case CommandAction::QuickLoad: handle_slot_command(IDM_LOAD_SLOT_BASE, 1, 0); return true;
    case CommandAction::QuickSave: handle_slot_command(IDM_SAVE_SLOT_BASE, -1, -1); return true;
    case CommandAction::ReturnToTitle: pre_restart(); return true;
    case CommandAction::Exit:
        // SendMessageW runs the close handler before it returns, so the flag must be set first for
        // the handler to see it.
        st.exit_requested = true;
        SendMessageW(window, WM_CLOSE, 0, 0);
        return true;
    case CommandAction::SwitchMode:
        // Saved before the toggle, which changes the window whose rectangle is wanted.
        SaveWindowRect();
        ToggleDisplayMode();
        *result = DefWindowProcW(window, WM_COMMAND, wparam, lparam);
        return true;
    case CommandAction::Screenshot:
        shell::play_shell_sound("se005");
        RequestScreenshot();
        // The picture is taken as a frame is drawn; a paused game draws one for it, with no step.
        if (shell::state().paused)
            InvalidateRect(window, nullptr, FALSE);
        return true;
    case CommandAction::ScreenshotUpload: {
        shell::play_shell_sound("se005");
        std::wstring path(32768, L'\0');
        // TakeScreenshot comes first in the condition, so the picture is taken even when the
        // network setting or the script rules out the upload.
        if (TakeScreenshot(path.data()) && shell::settings().ConnectNetwork && ScriptFlags().upload_allowed) {
            // The string was sized as a buffer; cutting it at the terminator drops the zeros that
            // would otherwise count as part of the path.
            path.resize(wcslen(path.c_str()));
            EnableDialogBox(true);
            OpenScreenshotUploadDialog(window, path);
            EnableDialogBox(false);
        }
        return true;
    }
    case CommandAction::CaptureFormat:
        // These numbers must agree with the ones ComputeMenuState tests for the check marks.
        set_capture_format(id == IDM_FORMAT_JPEG ? 1 : id == IDM_FORMAT_PNG ? 3 : 0);
        return true;
    case CommandAction::OpenImageFolder: {
        if (!ask_leave_fullscreen())
            return true;
        const wchar_t* folder = CreateWriteFileName(WriteFolderTable, kWriteUser, L"ss");
        if (folder) {
            // Makes the folder on first use, so there is something to open before any screenshot
            // exists. The result is ignored, since a folder that is already there also gives an
            // error code.
            SHCreateDirectoryExW(nullptr, folder, nullptr);
            shell::shell_open(window, folder, SW_SHOWNORMAL);
        }
        return true;
    }
    case CommandAction::Settings:
        // The menu item chosen with Enter waits until the key is up, so the dialog does not take
        // the same key press.
        if (id == IDM_SETTINGS && GetKeyState(VK_RETURN) < 0) {
            // The loop throws the queued key messages away and the same command is posted again.
            // It comes back to this test, and goes round in this way until Enter reads as
            // released.
            MSG key;
            while (PeekMessageW(&key, window, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
            }
            PostMessageW(window, WM_COMMAND, wparam, lparam);
            return true;
        }
        OpenSettingsDialog(window, id);
        DIApplication::SyncKeyState(false);
        return true;
    case CommandAction::ToggleFps:
        FpsOverlayEnabled = !FpsOverlayEnabled;
        *result = DefWindowProcW(window, WM_COMMAND, wparam, lparam);
        return true;
    case CommandAction::FastForward: ToggleFastForward(); return true;
    case CommandAction::AutoFeed: ToggleAutoFeed(); return true;
    case CommandAction::ReReading: StartReReading(); return true;
    case CommandAction::SystemMenu:
        if (st.system_menu_allowed && can_toggle_system_menu())
            shell::play_shell_sound(toggle_system_menu() ? "se001" : "se003");
        return true;
    case CommandAction::SupportMail:
        if (ask_leave_fullscreen()) {
            SendSupportMail(window);
            *result = DefWindowProcW(window, WM_COMMAND, wparam, lparam);
        }
        return true;
    case CommandAction::Restore:
        // Without this test the fallthrough would turn the disguise on, since the shared branch
        // below toggles it.
        if (!IsDisguiseActive())
            return true;
        [[fallthrough]];
    case CommandAction::Disguise:
        if (CanToggleDisguise()) {
            ToggleDisguise();
            // Asked again after the toggle: ending the pause and closing the input method belong
            // to leaving the disguise, not to entering it.
            if (!IsDisguiseActive()) {
                st.paused = 0;
                close_ime(window);
            }
        }
        DIApplication::SyncKeyState(false);
        return true;
    case CommandAction::About:
        ShowVersionDialog(window);
        DIApplication::SyncKeyState(false);
        return true;
    case CommandAction::RestartScript:
        shell::RestartFirstScript();
        return true;
    case CommandAction::FullscreenPopup:
        show_fullscreen_popup(window);
        return true;
    case CommandAction::PopupBack:
        shell::play_shell_sound("se002");
        return true;
    case CommandAction::ToggleBattleText: {
        // A reference into the settings, so the flip takes effect there at once. As with the
        // capture format, one value is written only over a stored one: a first hide writes
        // nothing, a show writes 1 and the next hide writes 0.
        auto& visible = shell::settings().BtlTextVisible;
        visible = !visible;
        if (visible || RegSettingExists(L"main", L"BtlTextVisible"))
            shell::write_main_dword(L"BtlTextVisible", visible);
        PostMessageW(window, shell::kMsgSettingsChanged, 0, 0);
        return true;
    }
    case CommandAction::Target:
        if (OpenCommandTarget(window, id))
            return true;
        // The ranges are half open and use different counts, so which slots can be loaded and
        // which can be saved are bounded separately. Any other id is ignored but still reported as
        // handled.
        if ((id >= IDM_LOAD_SLOT_BASE && id < IDM_LOAD_SLOT_BASE + kSaveSlotCount) ||
            (id >= IDM_SAVE_SLOT_BASE && id < IDM_SAVE_SLOT_BASE + kNormalSlotCount))
            handle_slot_command(id, 0, 0);
        return true;
    }
    return false;
}

// Takes a snapshot of the state, lets ComputeMenuState judge it and applies the answer. popup is
// the submenu about to open; menu, chosen below, is the whole menu it is taken to belong to.
void OnInitMenuPopup(HWND, HMENU popup)
{
    auto& st = shell::state();
    const auto& s = shell::settings();
    HMENU menu = st.windowed_style ? st.window_menu : st.fullscreen_popup;
    if (!menu)
        return;
    const wchar_t* mode_text = shell::text(st.windowed_style ? 123 : 122);
    // In a window the item gets text 123 with the mnemonic F, in full screen text 122 with W. If
    // the text is not available, the old caption stays.
    if (mode_text) {
        std::wstring item = AddMnemonic(mode_text, st.windowed_style ? L'F' : L'W') + L"\tAlt+Enter";
        ModifyMenuW(menu, IDM_SWITCH_MODE, MF_BYCOMMAND | MF_STRING, IDM_SWITCH_MODE, item.c_str());
    }
    MenuStateInputs in;
    in.windowed = st.windowed_style;
    in.disguise = IsDisguiseActive();
    in.capture_format = s.CaptureFormat;
    in.save_load_open = is_save_load_menu_open();
    in.quick_save_exists = quick_save_exists();
    in.question_open = is_messagebox_open();
    in.quit_running = is_end_messagebox_open();
    in.top_is_script = IsTopProcess("Script");
    in.legacy_open = shell::AnyListMenuOpen();
    in.all_legacy_hidden = shell::AllListMenusHidden();
    in.can_toggle_system_menu = st.system_menu_allowed && can_toggle_system_menu();
    in.can_disguise = is_disguise_available();
    in.network = s.ConnectNetwork != 0;
    const ScriptFlagSet& flags = ScriptFlags();
    in.fast_forward = flags.fast_forward;
    in.auto_feed = flags.auto_feed;
    in.load_allowed = flags.load_allowed;
    in.save_allowed = flags.save_allowed;
    in.return_allowed = flags.return_to_title_allowed;
    in.uploads_allowed = flags.upload_allowed;
    in.engine_waiting = flags.engine_waiting;
    in.backlog_entries = flags.backlog_entries > 0;
    in.backlog_shown = flags.backlog_shown;
    auto states = ComputeMenuState(in);
    int count = GetMenuItemCount(popup);
    // Undoes the greying by position at the end of this function. That pass also hits items that
    // have no entry in states, and nothing else here would enable those again.
    if (!in.disguise)
        for (int i = 0; i < count; ++i)
            EnableMenuItem(popup, UINT(i), MF_BYPOSITION | MF_ENABLED);
    for (const auto& [id, state] : states) {
        // These ids are not commands but positions in the File menu: 1003 is its item 3. They are
        // applied only when File is the popup being opened, and must not reach the calls by
        // command below.
        if (id >= kFilePositionBase && id < kFilePositionBase + 16) {
            HMENU file = GetSubMenu(menu, 0);
            if (file == popup)
                EnableMenuItem(file, UINT(id - kFilePositionBase),
                               MF_BYPOSITION | (state.enabled ? MF_ENABLED : MF_GRAYED | MF_DISABLED));
            continue;
        }
        CheckMenuItem(menu, UINT(id), MF_BYCOMMAND | (state.checked ? MF_CHECKED : MF_UNCHECKED));
        EnableMenuItem(menu, UINT(id), MF_BYCOMMAND | (state.enabled ? MF_ENABLED : MF_GRAYED | MF_DISABLED));
    }
    // Runs after the loop, so under the disguise it has the last word on this popup. An item that
    // opens a submenu has no id of its own and is greyed as well.
    if (in.disguise) {
        for (int i = 0; i < count; ++i) {
            UINT id = GetMenuItemID(popup, i);
            if (id != IDM_EXIT && id != IDM_DISGUISE && id != IDM_RESTORE)
                EnableMenuItem(popup, UINT(i), MF_BYPOSITION | MF_GRAYED | MF_DISABLED);
        }
    }
    UpdateSaveMenuItems(menu);
}
