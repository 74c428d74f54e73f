// The window commands of the window menu, its full-screen popup copy, the disguise's menu and
// the accelerator tables, and the menu items' texts, check marks and enabled states.
#pragma once
#include <windows.h>

#include <map>
#include <string>

enum class CommandAction {
    QuickLoad, QuickSave, ReturnToTitle, Exit, SwitchMode, Screenshot, ScreenshotUpload, CaptureFormat,
    OpenImageFolder, Settings, ToggleFps, FastForward, AutoFeed, ReReading, SystemMenu, SupportMail, Disguise,
    About, Restore, RestartScript, FullscreenPopup, PopupBack, ToggleBattleText, Target,
};
struct CommandRoute {
    CommandAction action;
    bool works_with_disguise;
};
CommandRoute RouteCommand(int id);

// What the menu state depends on.
struct MenuStateInputs {
    bool windowed = true;
    bool disguise = false;
    bool fast_forward = false;
    bool auto_feed = false;
    unsigned capture_format = 3;
    // A question box waits for its answer: the File menu's loading and saving wait with it.
    bool question_open = false;
    bool load_allowed = true;
    bool save_allowed = true;
    bool save_load_open = false;
    bool quick_save_exists = false;
    bool return_allowed = true;
    bool quit_running = false;
    bool top_is_script = false;
    bool legacy_open = false;
    bool engine_waiting = false;
    bool backlog_entries = false;
    bool backlog_shown = false;
    bool all_legacy_hidden = true;
    bool can_toggle_system_menu = false;
    bool can_disguise = true;
    bool network = false;
    bool uploads_allowed = false;
};
struct MenuItemState {
    bool enabled = true;
    bool checked = false;
};
// States by command id, and the File menu's items by position (ids 1000 + position).
std::map<int, MenuItemState> ComputeMenuState(const MenuStateInputs& in);
constexpr int kFilePositionBase = 1000;

// Whether a menu target is a web page (http or https) the shell may open.
bool IsWebAddress(const std::wstring& target);

// Handles WM_COMMAND; returns true with the result when the command was handled.
bool OnWindowCommand(HWND window, WPARAM wparam, LPARAM lparam, LRESULT* result);
void OnInitMenuPopup(HWND window, HMENU popup);
