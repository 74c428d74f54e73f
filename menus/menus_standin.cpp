// STAND-IN: the save and load menus are not built yet: none opens and none is ever on the stack.
#include "menus/system_menus.h"
#include "menus/toplevel/system_menu.h"

bool is_save_load_menu_open() { return false; }
bool is_script_save_load_menu_open() { return false; }
bool open_save_menu(bool, bool) { return false; }
bool open_load_menu(bool) { return false; }
bool open_system_save_load_menu(int) { return false; }
