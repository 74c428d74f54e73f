// The list menus' shared state: the menu list, the active menu, the hover and key-repeat state
// and the defaults every new menu takes. Private to ui/legacy.
#pragma once

#include <array>
#include <vector>

#include "ui/legacy/balloon.h"
#include "ui/legacy/main_frame.h"
#include "ui/legacy/menu.h"

namespace ui::legacy {

struct menu_globals_t {
    std::vector<CMenu*> list;
    CMenu* active = nullptr;
    double hover_time = 0;
    std::int32_t balloon_countdown = 0;
    CBalloon* hover_balloon = nullptr;
    int pressed_part = 0; // 0 none, 1 up arrow, 2 down arrow, 3 thumb
    std::int32_t grab_offset = 0;
    int nav_key = 0;
    int prev_nav_key = 0;
    double repeat_timer = 0;
    bool input_guard = false;
    // The live menus that have taken the keys as the active menu, and how many ever did.
    std::vector<const CMenu*> keyed;
    std::uint32_t keyed_count = 0;
    // Where the pointer was last seen still (when a menu opened, the last real move, or where the
    // menus put it): a mouse-move message at the same place moved nothing.
    POINT pointer{};
    bool pointer_known = false;
    // The active menu's highlighted row and opacity as the last drawing left them.
    std::int32_t lit_row = -1;
    std::uint32_t lit_alpha = 0;
    std::array<ui::texture_ref, 5> default_frame;
    D3DFontDesc default_font{};
    MainFrameMetrics metrics{};
    bool metrics_read = false;
};

menu_globals_t& globals();
// The five picture paths of a frame set: the number goes before the extension.
std::wstring frame_image_path(const wchar_t* path, int index);

} // namespace ui::legacy
