// The "me" menu: the small list that opens over a gallery entry with several scenes, one row per
// scene, greyed out and not selectable for scenes not seen yet. The title's update reads the
// chosen row and calls the label "_mecall" of the script "title" with "Result" set to it; the
// script then calls _MeCall to jump into the chosen scene.
//
// One state for the run; the legacy menu it opens belongs to it and is deleted at a safe point
// (the next title update or the next open), never inside the menu's own callback. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tovel::title {

// Opens the menu for an item's title name; false when the index is past the names or the seen
// bytes, the entry has more than eight names, or the menu cannot be made. An entry of fewer than
// two names opens nothing and chooses row 0 at once.
bool OpenMeMenu(int32_t item_index, const std::vector<std::wstring>& entry_texts);
// The chosen row (-1: none) and clearing it.
int32_t MeMenuChoice();
// Deletes the menu (when open), forgets the choice and sets the key-held flag.
void ResetMeMenu();
bool MeMenuOpen();
bool MeMenuKeyHeld();
void ClearMeMenuKeyHeld();
// Deletes a menu that its callback closed (called from the title's update).
void CollectMeMenu();
// _MeCall: the k-th name of the remembered entry, "" when there is none.
std::string MeMenuName(int32_t k);

// What the menu's callback does with an event on a row (tests drive it without a menu):
// 1 handled, 0 not handled. Sets the choice, sounds and the title's button flags.
int32_t MeMenuEvent(int32_t event, int32_t row, bool row_selectable);

}  // namespace tovel::title
