// STAND-IN: the top-level menus are not built yet; the window commands reach these and the quit
// flow ends the program without a question.
#include "menus/save/save_slots.h"
#include "menus/system_menus.h"

bool toggle_system_menu() { return false; }
bool can_toggle_system_menu() { return false; }
bool is_save_load_menu_open() { return false; }
bool quick_save_exists()
{
    RescanSaveSlots(false);
    return GetSaveSlotInfo(0).valid;
}
void run_save_load_command(int, int, int) {}
void ask_return_to_title() {}
void ask_quit(HWND main_window) { PostMessageW(main_window, WM_USER + 10, 0, 0); }
bool quit_in_progress() { return false; }
void CopySaveLocations() { RestoreInterruptSave(); }
int ToplevelMenuCount() { return 0; }
// No thumbnail files yet: the save menus draw none.
int SaveThumbnail(int, const void*, bool, const std::wstring&) { return 1; }
