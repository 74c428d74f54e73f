/*
 * Answers questions about the running scene and the window menu by reading the live state of many
 * modules, then writing it to the debug log or packing a point into one number. The menu readers
 * first put the File popup through the preparation it gets when a player opens it, so the states
 * they read are those the player would see. Both take the menu bar or the full-screen popup
 * according to the window style. Nothing is kept between calls, so each answer describes only the
 * moment it was asked for.
 */
#include "app/scene_state.h"

#include <windows.h>

#include <string>

#include "app/commands.h"
#include "app/shell_globals.h"

#include "effect_engine/effect.h"
#include "engine/host/host.h"
#include "foundation/log/debug_log.h"
#include "script_scene/backlog/backlog.h"
#include "script_scene/message/button_bar.h"
#include "script_scene/message/message_window.h"
#include "script_scene/message/page_waits.h"
#include "script_scene/objects/scene_draw.h"
#include "script_scene/objects/script_objects.h"
#include "app/process/script_process_local.h"
#include "script_scene/system_flags.h"
#include "script_scene/voice/voices.h"
#include "ui/legacy/menu.h"
#include "ui/legacy/menu_keys.h"

namespace {

// The window menu's File items as the player would find them on opening it: '1' greyed, '0' not,
// by position; empty without the menu.
std::string file_items_greyed()
{
    const auto& st = shell::state();
    HMENU menu = st.windowed_style ? st.window_menu : st.fullscreen_popup;
    // File is found by position, so it has to stay the first popup of both menus.
    HMENU file = menu ? GetSubMenu(menu, 0) : nullptr;
    if (!file)
        return {};
    // Must come before the states are read: without it the items would show what the last opening
    // left behind.
    OnInitMenuPopup(st.main_window, file);
    std::string items;
    const int count = GetMenuItemCount(file);
    // At most 16 items, which bounds the field in the log line. Four items with the second greyed
    // give 0100.
    for (int i = 0; i < count && i < 16; ++i)
        items += (GetMenuState(file, UINT(i), MF_BYPOSITION) & MF_GRAYED) != 0 ? '1' : '0';
    return items;
}

// One popup as the player opens it: the window procedure prepares it first; then every item, and
// the popups under them in turn. Returns the lines written.
int log_popup(HWND window, HMENU popup, UINT position, const std::wstring& path)
{
    // The low word is the popup's position in its parent, and FALSE says it is not the system
    // menu. The items are counted only afterwards, since the handler may change them.
    SendMessageW(window, WM_INITMENUPOPUP, WPARAM(popup), MAKELPARAM(position, FALSE));
    int lines = 0;
    const int count = GetMenuItemCount(popup);
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        GetMenuStringW(popup, UINT(i), text, 256, MF_BYPOSITION);
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_STATE | MIIM_SUBMENU | MIIM_FTYPE;
        GetMenuItemInfoW(popup, UINT(i), TRUE, &info);
        std::wstring line = L"Window menu: " + path + L" > " + text;
        if (info.fType & MFT_SEPARATOR)
            line += L"(separator)";
        std::wstring states;
        if (info.fState & MFS_GRAYED)
            states += L" grey";
        if (info.fState & MFS_DEFAULT)
            states += L" default";
        // Each state was added with a leading space, so the first character is dropped: both
        // states together give [grey default].
        if (!states.empty())
            line += L" [" + states.substr(1) + L"]";
        debug_output_w(line.c_str(), true);
        ++lines;
        // An item's own line comes before those of its popup, and its text is added to the path,
        // so the log reads from the top down.
        if (info.hSubMenu)
            lines += log_popup(window, info.hSubMenu, UINT(i), path + L" > " + text);
    }
    return lines;
}

} // namespace

int LogWindowMenuLabels()
{
    const auto& st = shell::state();
    HMENU menu = st.windowed_style ? st.window_menu : st.fullscreen_popup;
    HMENU file = menu ? GetSubMenu(menu, 0) : nullptr;
    if (!file)
        return 0;
    // File is prepared before its popups are looked up, so the handles used below are those the
    // handler leaves in place.
    SendMessageW(st.main_window, WM_INITMENUPOPUP, WPARAM(file), MAKELPARAM(0, FALSE));
    int lines = 0;
    wchar_t file_text[64] = {};
    GetMenuStringW(menu, 0, file_text, 64, MF_BYPOSITION);
    for (UINT position : {0u, 1u}) {
        HMENU popup = GetSubMenu(file, int(position));
        if (!popup)
            continue;
        wchar_t text[64] = {};
        GetMenuStringW(file, position, text, 64, MF_BYPOSITION);
        lines += log_popup(st.main_window, popup, position, std::wstring(file_text) + L" > " + text);
    }
    return lines;
}

int LogSceneState()
{
    const ScriptPointer pointer = ReadScriptPointer();
    // Kept in a named local because the log call reads its c_str(); the call also runs the File
    // popup's preparation.
    const std::string file_items = file_items_greyed();
    const PageWaits& waits = GetPageWaits();
    const CMenu* active = CMenu::GetActive();
    const ListMenuHighlight lit = LastListMenuHighlight();
    // The arguments follow the text by position, so a new field goes into both at the same place.
    // Here flag14 is kMsgSkipFlag and flag23 is kMsgSkipMode; -1 for rows and selection means that
    // no list menu is active.
    debug_printf("Scene state: backlog %d top %d cursor %d; flag14 %d flag23 %d; pages %d; voices %u; "
                 "effects %u; curtain %.2f%s; capture %.2f; pointer %d %d shape %d; window %s; waits click %.2f "
                 "strict %d counter %d advance %d script %.2f; auto %d; file greyed %s; list menu rows %d selection %d "
                 "lit %d alpha %u",
                 IsBacklogOpen() ? 1 : 0, BacklogTop(), BacklogCursor(), int(SystemFlag(kMsgSkipFlag)),
                 int(SystemFlag(kMsgSkipMode)), int(PageCounter()), unsigned(VoicesStarted()),
                 unsigned(LiveEffectCount()), GetCurtain().remaining, GetCurtain().closing ? " closing" : "",
                 GetCaptureTimer().duration, int(pointer.x), int(pointer.y), int(tovel::host::current_cursor_type()),
                 IsMessageWindowReady() ? "ready" : "not ready", waits.click_wait, int(waits.strict_mode),
                 int(waits.wait_counter), waits.pending_advance ? 1 : 0, waits.script_wait,
                 int(SystemFlag(kMsgAutoMode)), file_items.empty() ? "-" : file_items.c_str(),
                 active ? int(active->ItemCount()) : -1, active ? int(active->selection) : -1, int(lit.row),
                 unsigned(lit.alpha));
    return 1;
}

unsigned long SceneTargetCentre(int target)
{
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    if (target >= 1 && target <= kButtonCount) {
        // Targets count from 1 and the bar's rectangles from 0. A progress below 0.9 counts as
        // still sliding, when a click at the centre could miss.
        ButtonRect r;
        if (!IsMessageWindowReady() || GetButtonBar().progress < 0.9 || !GetButtonRect(r, target - 1, true))
            return 0;
        left = r.left, top = r.top, right = r.right, bottom = r.bottom;
    } else if (target == kButtonCount + 1) {
        if (!BacklogThumbRect(left, top, right, bottom))
            return 0;
    } else {
        return 0;
    }
    const int32_t x = (left + right) / 2, y = (top + bottom) / 2;
    // Each half must fit in 16 bits, or x would spill into y. A rectangle from 100, 600 to 140,
    // 630 has its centre at 120, 615 and gives 615 * 65536 + 120 = 40304760.
    if (x < 0 || y < 0 || x > 0xFFFF || y > 0xFFFF)
        return 0;
    return static_cast<unsigned long>(x) | (static_cast<unsigned long>(y) << 16);
}
