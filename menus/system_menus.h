// What the top-level menus offer the window commands: the system menu toggle, the save and load
// commands of the window menu, the return-to-title and quit flows.
#pragma once
#include <windows.h>

#include <string>

bool toggle_system_menu();
bool can_toggle_system_menu();
bool is_save_load_menu_open();
bool quick_save_exists();
void run_save_load_command(int command_base, int direction, int slot);
void ask_return_to_title();
// Asks the player and, when confirmed, posts the quit message to the window.
void ask_quit(HWND main_window);
bool quit_in_progress();
void UpdateSaveMenuItems(HMENU menu);
void CopySaveLocations();
// The count of open top-level menus (0: none); the scenario does not act on input meanwhile.
int ToplevelMenuCount();
// Marks a picture as seen in the picture gallery (the flags are saved when save is set).
void SetMeFlag(const wchar_t* picture, bool save);
// Writes the slot's thumbnail from a snapshot texture (mosaic: the small picture) with its caption;
// 0 when written.
int SaveThumbnail(int slot, const void* texture, bool mosaic, const std::wstring& caption);
