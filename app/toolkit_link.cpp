/*
 * Connects the menu toolkit to the window, cursor, settings and font code through callbacks and
 * values stored in the one ui::host() record. StartMenuToolkit installs the callbacks and hooks
 * once, and refresh_host copies the changing values there and again at each ToolkitFrameUpdate.
 * Update and draw are separate steps, so the widgets and menus are advanced before they are drawn.
 * StopMenuToolkit detaches the hooks before it deletes the objects they reach, and resets the host
 * record last.
 */
#include "app/toolkit_link.h"

#include <windows.h>

#include <cmath>

#include "app/cursor.h"
#include "app/screen_config.h"
#include "app/shell_globals.h"
#include "app/shell_state.h"
#include "engine/core/registry.h"
#include "engine/graphic/device_link.h"
#include "foundation/files/folders.h"
#include "graphics/d3d_app.h"
#include "input_audio/input/frame_input.h"
#include "script_scene/backlog/backlog.h"
#include "script_scene/message/reading_modes.h"
#include "locale/fonts/font_desc.h"
#include "ui/legacy/balloon.h"
#include "ui/legacy/menu.h"
#include "ui/menu2/widgets.h"
#include "ui/ui_host.h"
#include "ui/widget/image_tables.h"

namespace shell {

namespace {

HWND main_window() { return state().main_window; }

// The point is converted in place, from screen to client coordinates. It is meaningful only on
// true; a failure can leave it unconverted.
bool pointer_position(POINT& out)
{
    HWND window = main_window();
    if (!window || tovel::input::ActiveWindow() != window || !tovel::input::PointerOnScreen(out))
        return false;
    return ScreenToClient(window, &out) != FALSE;
}

void warp_pointer(POINT client)
{
    HWND window = main_window();
    if (window && ClientToScreen(window, &client))
        tovel::core::core_registry_move_pointer(client.x, client.y);
}

void glide_to(int x, int y)
{
    SetCursorGlideTarget(x, y);
    CursorGlide& g = cursor_glide();
    g.x = g.y = -1.0;
    g.interference = 0;
}

void refresh_host()
{
    ui::host_t& h = ui::host();
    const MainSettings& s = settings();
    h.balloon_enable = std::int32_t(s.BalloonEnable);
    h.balloon_time = std::int32_t(s.BalloonTime);
    h.cursor_auto_move = std::int32_t(s.CursorAutoMove);
    h.wheel_enable = WheelSetting() ? 1 : 0;
    tovel::host::record.wheel_enable = h.wheel_enable;
    // A scale that is zero or negative counts as 1, so the sizes derived below never collapse.
    const double scale = tovel::shell::display_scale > 0 ? tovel::shell::display_scale : 1.0;
    h.render_scale = scale;
    h.menu_font_size = std::int32_t(25 * scale);
    // The rectangle is the scaled screen centred on the 1280x720 one. At scale 1.5 it is
    // 1920x1080, so left is -320, top -180, right 1600 and bottom 900.
    const int w = int(1280 * scale), hgt = int(720 * scale);
    h.visible_screen = RECT{(1280 - w) / 2, (720 - hgt) / 2, (1280 - w) / 2 + w, (720 - hgt) / 2 + hgt};
}

} // namespace

void StartMenuToolkit()
{
    ui::host_t& h = ui::host();
    h.pointer_position = pointer_position;
    h.warp_pointer = warp_pointer;
    h.set_cursor_type = [](int shape) { SetCursorType(shape); };
    h.requested_cursor_type = [] { return RequestedCursorType(); };
    h.set_glide_target = glide_to;
    h.glide_pending = [] { return cursor_glide().target_x != -1 || cursor_glide().target_y != -1; };
    // This has to come before the font is set up, which takes its height from h.menu_font_size.
    refresh_host();
    // Item names show the icon number of their image record.
    tovel::widget::install_item_icon_lookup();
    tovel::graphic::set_current_device(D3D_GetDevice());
    D3DFontDesc font{};
    if (const D3DFontDesc* set = GetMenuFontDesc())
        font = set[1];
    font.logfont.lfHeight = h.menu_font_size;
    CMenu::SetDefaultFont(font);
    CMenu::SetDefaultFrame(CreateFileName(ReadFolderTable, kReadBitmap, L"frame.png"));
    SetListMenuQuery([] { return !CMenu::IsAllHidden(); });
    // The backlog puts the list menus away while it is open.
    BacklogMenuHooks hooks;
    // The hidden menu is handed to the backlog as an opaque pointer, which comes back to the show
    // hook later.
    hooks.hide_active = []() -> void* {
        CMenu* menu = CMenu::GetActive();
        if (!menu)
            return nullptr;
        menu->flags |= MENU_HIDDEN;
        CMenu::ReleaseActive();
        return menu;
    };
    hooks.show = [](void* menu, bool front) {
        auto* m = static_cast<CMenu*>(menu);
        // The menu may have been deleted while it was hidden, so the pointer is looked up before
        // it is dereferenced.
        if (!CMenu::Exists(m))
            return;
        m->flags &= ~MENU_HIDDEN;
        if (front)
            m->SetActive();
    };
    SetBacklogMenuHooks(hooks);
}

void StopMenuToolkit()
{
    // The query and hooks go first, so that none of them runs against menus that are being torn
    // down.
    SetListMenuQuery(nullptr);
    SetBacklogMenuHooks(BacklogMenuHooks{});
    CMenu::ResetAll();
    // The loop relies on DeleteBalloon taking the balloon off the list; otherwise it would not
    // end.
    while (!BalloonList().empty())
        DeleteBalloon(BalloonList().back());
    menu2::CWidgets::GetInstance().ClearBalloon();
    ui::reset_host();
}

void ToolkitFrameUpdate(double seconds)
{
    // Settings changed since the last frame reach the host record before the menus and widgets
    // read it.
    refresh_host();
    CMenu::UpdateAll(seconds);
    menu2::CWidgets::GetInstance().Advance(seconds);
    ClearBalloonDrawnMarks();
}

void ToolkitFrameDraw()
{
    CMenu::DrawAll();
    menu2::CWidgets& widgets = menu2::CWidgets::GetInstance();
    widgets.Draw();
    widgets.StepDrawGeneration();
    DrawAllBalloons();
}

void ToolkitWindowMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam)
{
    CMenu::OnWindowMessage(message, wparam, lparam);
}

bool AnyListMenuOpen() { return !CMenu::List().empty(); }

bool AllListMenusHidden() { return CMenu::IsAllHidden(); }

} // namespace shell
