// STAND-IN: the system menu and the save and load menus are not built yet; the system menu does
// not open and no save or load menu is ever on the stack.
#include "menus/system_menus.h"

bool open_system_menu() { return false; }
bool is_system_menu_open() { return false; }
bool is_save_load_menu_open() { return false; }
bool is_script_save_load_menu_open() { return false; }
bool open_save_menu(bool, bool) { return false; }
bool open_load_menu(bool) { return false; }
