// The window menu's slot items (UpdateSaveMenuItems is declared with the window commands in
// menus/system_menus.h): the window menu, or its File popup, carries one Save and one Load item per
// slot, found by command id at any depth.
#pragma once

#include <cstdint>
#include <string>

// A save time as the menus show it: the user's local date and time formats, "date time".
std::wstring SaveTimeText(uint64_t time);
// The tests' seam for the date and time text of a save time (null: the user's formats).
void SetSaveMenuTimeTextForTests(std::wstring (*text)(uint64_t time));
