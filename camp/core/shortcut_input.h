// The ten shortcut inputs: which one was newly pressed this frame. Menus that take shortcuts
// (registration into a slot, or using a slot) read it once a frame through their grid menu.
// Main thread only.
#pragma once

#include <cstdint>

namespace tovel::camp {

// The key configuration's ten shortcut bindings in slot order (the pad side only while no pad
// flag code is set), then the pad by its flag code; -1 for none, and -1 for the rest of the
// input poll in which a camp started.
std::int32_t shortcut_slot_pressed();
// A camp that starts holds the shortcut inputs until the next poll: the press that opened the
// shortcuts menu over a battle is the battle's, and the menu would read it again as its own.
void hold_shortcuts_this_poll();
// The slot a newly pressed pad button gives under a pad flag code: code 1 maps buttons 0-5 to
// slots 0, 1, 2, 3, 4, 4, code 2 to slots 5, 6, 7, 8, 9, 9; other codes give -1.
std::int32_t pad_shortcut_slot(std::int32_t flag_code);

} // namespace tovel::camp
