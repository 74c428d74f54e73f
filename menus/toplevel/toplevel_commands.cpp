// The operations the window procedure and the scene call on the menu stack: the system menu
// toggle, the quick slot's state and the save folder's start-up work.
#include "menus/save/save_slots.h"
#include "menus/system_menus.h"
#include "menus/toplevel/toplevel.h"

#include "script_scene/system_flags.h"

#include <algorithm>

bool can_toggle_system_menu()
{
    if (is_save_load_menu_open())
        return false;
    if (is_system_menu_open()) {
        // Nothing opened from the system menu may still be showing.
        int layer_menus = 0;
        for (const auto& menu : toplevel_menus())
            layer_menus += menu->layer() == 1 ? 1 : 0;
        return layer_menus <= 1;
    }
    return SystemFlag(kDisableSystemMenu) == 0;
}

bool toggle_system_menu()
{
    if (is_system_menu_open())
        return close_system_menu(false);
    return can_toggle_system_menu() && open_system_menu();
}

bool quick_save_exists()
{
    RescanSaveSlots(false);
    return GetSaveSlotInfo(0).valid;
}

void CopySaveLocations() { RestoreInterruptSave(); }
