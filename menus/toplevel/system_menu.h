// The in-game system menu: one column over the frozen scene that leads to saving, loading, the
// screen mode, the settings dialog, the title and leaving the game. It is the root of the system
// layer (layer flag 1): menus opened from it close with it.
//
// Which rows are enabled is fixed when the menu is built; a disabled row carries value 0.
//
// Main thread only.
#pragma once

#include "menus/toplevel/toplevel.h"

class system_menu_t : public toplevel_menu_ex {
public:
    system_menu_t();
    void on_decide(menu2::CMenu2& menu, bool accepted, const menu2::GridT* cell, bool modifier) override;
    bool handle_message(HWND__* window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;
};

// The save (mode 1) or load (mode 0) menu of the system layer; false when it cannot open.
bool open_system_save_load_menu(int mode);
