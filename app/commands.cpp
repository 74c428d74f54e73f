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
#include "app/window_menu.h"
#include "foundation/files/folders.h"
#include "foundation/settings/registry_settings.h"
#include "app/dialogs/settings_dialog.h"
#include "app/online/screenshot_upload.h"
#include "app/scene_hooks.h"
#include "input_audio/input/input_state.h"
#include "menus/system_menus.h"
#include "script/script_flags.h"

#include <imm.h>
#include <shlobj.h>

#include <cwctype>
#include <string>

CommandRoute RouteCommand(int id)
{
    switch (id) {
    case 41000: return {CommandAction::QuickLoad, false};
    case 41001: return {CommandAction::QuickSave, false};
    case 41002: return {CommandAction::ReturnToTitle, false};
    case 41003: return {CommandAction::Exit, true};
    case 41004: return {CommandAction::SwitchMode, false};
    case 41005: return {CommandAction::Screenshot, true};
    case 41006: return {CommandAction::ScreenshotUpload, true};
    case 41007: case 41008: case 41009: return {CommandAction::CaptureFormat, true};
    case 41010: return {CommandAction::OpenImageFolder, false};
    case 41011: case 41012: case 41013: case 41014: case 41015: case 41050: case 41051:
        return {CommandAction::Settings, false};
    case 41016: return {CommandAction::ToggleFps, false};
    case 41017: return {CommandAction::FastForward, false};
    case 41018: return {CommandAction::AutoFeed, false};
    case 41019: return {CommandAction::ReReading, false};
    case 41020: return {CommandAction::SystemMenu, false};
    case 41026: return {CommandAction::SupportMail, false};
    case 41027: return {CommandAction::Disguise, true};
    case 41029: return {CommandAction::About, false};
    case 41032: return {CommandAction::Restore, true};
    case 41036: return {CommandAction::RestartScript, false};
    case 41041: return {CommandAction::FullscreenPopup, false};
    case 41042: return {CommandAction::PopupBack, false};
    case 1337: return {CommandAction::ToggleBattleText, false};
    default: return {CommandAction::Target, false};
    }
}

std::map<int, MenuItemState> ComputeMenuState(const MenuStateInputs& in)
{
    std::map<int, MenuItemState> s;
    s[41007].checked = in.capture_format == 1;
    s[41008].checked = in.capture_format == 3;
    s[41009].checked = in.capture_format == 0;
    s[41017].checked = in.fast_forward;
    s[41018].checked = in.auto_feed;
    s[41027].checked = in.disguise;
    if (in.disguise) {
        // Only exit and the disguise's own items stay usable.
        for (int id : {41000, 41001, 41002, 41004, 41005, 41006, 41007, 41008, 41009, 41010, 41017, 41018, 41019,
                       41020, 41026, 41029, 41050})
            s[id].enabled = false;
        for (int pos = 0; pos <= 8; ++pos)
            s[kFilePositionBase + pos].enabled = pos == 8;
        s[41003].enabled = true;
        s[41027].enabled = true;
        s[41032].enabled = true;
        return s;
    }
    bool blocking = in.legacy_holds_menu;
    bool load_blocked = !in.load_allowed || in.save_load_open;
    bool save_blocked = !in.save_allowed || in.save_load_open;
    s[kFilePositionBase + 0].enabled = !(load_blocked || blocking);
    s[kFilePositionBase + 1].enabled = !(save_blocked || blocking);
    s[kFilePositionBase + 3].enabled = !(load_blocked || !in.quick_save_exists);
    s[kFilePositionBase + 4].enabled = !(save_blocked || blocking);
    s[kFilePositionBase + 6].enabled = in.return_allowed;
    s[kFilePositionBase + 8].enabled = !in.quit_running;
    bool script_free = in.top_is_script && !in.legacy_open && !in.save_load_open && !in.engine_waiting;
    s[41019].enabled = script_free && in.backlog_entries;
    s[41020].enabled = in.can_toggle_system_menu;
    s[41050].enabled = !blocking;
    bool reading = script_free && (!in.backlog_shown || in.all_legacy_hidden);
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

bool ask_leave_fullscreen()
{
    if (shell::state().windowed_style)
        return true;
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
    if (format != 3 || RegSettingExists(L"main", L"CaptureFormat"))
        shell::write_main_dword(L"CaptureFormat", format);
}

void close_ime(HWND window)
{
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
    std::optional<std::wstring> target = GetCommandTarget(id);
    if (!target || target->empty())
        return false;
    // Addresses come from the language data: only web pages and the local guide are opened, never
    // a program or another kind of link the shell would run.
    if (id != 41028 && !IsWebAddress(*target))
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
    TrackPopupMenu(st.fullscreen_popup, TPM_CENTERALIGN | TPM_NOANIMATION, p.x, p.y, 0, window, nullptr);
    EnableDialogBox(false);
}

} // namespace

bool OnWindowCommand(HWND window, WPARAM wparam, LPARAM lparam, LRESULT* result)
{
    int id = LOWORD(wparam);
    CommandRoute route = RouteCommand(id);
    *result = 0;
    if (IsDisguiseActive() && !route.works_with_disguise)
        return true;
    auto& st = shell::state();
    switch (route.action) {
    case CommandAction::QuickLoad: run_save_load_command(40200, 1, -1); return true;
    case CommandAction::QuickSave: run_save_load_command(40400, -1, -1); return true;
    case CommandAction::ReturnToTitle: ask_return_to_title(); return true;
    case CommandAction::Exit:
        st.exit_requested = true;
        SendMessageW(window, WM_CLOSE, 0, 0);
        return true;
    case CommandAction::SwitchMode:
        SaveWindowRect();
        ToggleDisplayMode();
        *result = DefWindowProcW(window, WM_COMMAND, wparam, lparam);
        return true;
    case CommandAction::Screenshot:
        shell::play_shell_sound("se005");
        TakeScreenshot(nullptr);
        return true;
    case CommandAction::ScreenshotUpload: {
        shell::play_shell_sound("se005");
        std::wstring path(32768, L'\0');
        if (TakeScreenshot(path.data()) && shell::settings().ConnectNetwork && ScriptFlags().upload_allowed) {
            path.resize(wcslen(path.c_str()));
            EnableDialogBox(true);
            OpenScreenshotUploadDialog(window, path);
            EnableDialogBox(false);
        }
        return true;
    }
    case CommandAction::CaptureFormat:
        set_capture_format(id == 41007 ? 1 : id == 41008 ? 3 : 0);
        return true;
    case CommandAction::OpenImageFolder: {
        if (!ask_leave_fullscreen())
            return true;
        const wchar_t* folder = CreateWriteFileName(WriteFolderTable, kWriteUser, L"ss");
        if (folder) {
            SHCreateDirectoryExW(nullptr, folder, nullptr);
            shell::shell_open(window, folder, SW_SHOWNORMAL);
        }
        return true;
    }
    case CommandAction::Settings:
        // The menu item chosen with Enter waits until the key is up, so the dialog does not take
        // the same key press.
        if (id == 41050 && GetKeyState(VK_RETURN) < 0) {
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
        if (!IsDisguiseActive())
            return true;
        [[fallthrough]];
    case CommandAction::Disguise:
        if (CanToggleDisguise()) {
            ToggleDisguise();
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
        if (id >= 40200 && id < 40300)
            run_save_load_command(40200, 1, id - 40200);
        else if (id >= 40400 && id < 40500)
            run_save_load_command(40400, -1, id - 40400);
        return true;
    }
    return false;
}

void OnInitMenuPopup(HWND, HMENU popup)
{
    auto& st = shell::state();
    const auto& s = shell::settings();
    HMENU menu = st.windowed_style ? st.window_menu : st.fullscreen_popup;
    if (!menu)
        return;
    const wchar_t* mode_text = shell::text(st.windowed_style ? 123 : 122);
    if (mode_text) {
        std::wstring item = AddMnemonic(mode_text, st.windowed_style ? L'F' : L'W') + L"\tAlt+Enter";
        ModifyMenuW(menu, 41004, MF_BYCOMMAND | MF_STRING, 41004, item.c_str());
    }
    MenuStateInputs in;
    in.windowed = st.windowed_style;
    in.disguise = IsDisguiseActive();
    in.capture_format = s.CaptureFormat;
    in.save_load_open = is_save_load_menu_open();
    in.quick_save_exists = quick_save_exists();
    in.quit_running = quit_in_progress();
    in.top_is_script = IsTopProcess("Script");
    in.can_toggle_system_menu = st.system_menu_allowed && can_toggle_system_menu();
    in.can_disguise = CanToggleDisguise();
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
    if (!in.disguise)
        for (int i = 0; i < count; ++i)
            EnableMenuItem(popup, UINT(i), MF_BYPOSITION | MF_ENABLED);
    for (const auto& [id, state] : states) {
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
    if (in.disguise) {
        for (int i = 0; i < count; ++i) {
            UINT id = GetMenuItemID(popup, i);
            if (id != 41003 && id != 41027 && id != 41032)
                EnableMenuItem(popup, UINT(i), MF_BYPOSITION | MF_GRAYED | MF_DISABLED);
        }
    }
    UpdateSaveMenuItems(menu);
}
