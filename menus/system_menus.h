// What the top-level menus offer the window commands and the scene: the system menu toggle, the
// save and load menus, the slot commands of the window menu, the return-to-title and quit steps.
#pragma once
#include <windows.h>

#include "menus/toplevel/save_steps.h"

#include <string>

bool toggle_system_menu();
bool can_toggle_system_menu();
bool open_system_menu();
bool is_save_load_menu_open();
// The save menu (from_script: a script or the scene opened it; allow_switch: it may switch to the
// load menu) and the load menu; false when one cannot open now.
bool open_save_menu(bool from_script, bool allow_switch);
bool open_load_menu(bool from_script);
bool quick_save_exists();
bool is_messagebox_open();
bool is_end_messagebox_open();
void UpdateSaveMenuItems(HMENU menu);
void CopySaveLocations();
// The count of open top-level menus (0: none); the scenario does not act on input meanwhile.
int ToplevelMenuCount();
// Keeps the finished picture of this frame (the frame step calls it before presenting while no
// top-level menu is open): a top-level layer that opens later freezes and blurs that picture, as
// a presented back buffer holds nothing defined. DropKeptToplevelBackdropFrame lets it go (the
// game's end, before the device goes).
void KeepFrameForToplevelBackdrop();
void DropKeptToplevelBackdropFrame();
// The game's end, before the device and its texture table go: closes every open top-level menu
// (a Load page open as the window closes lets its pictures go here, once) and drops the kept frame.
void CloseToplevelForExit();
// Marks a picture as seen in the picture gallery (the flags are saved when save is set).
void SetMeFlag(const wchar_t* picture, bool save);
