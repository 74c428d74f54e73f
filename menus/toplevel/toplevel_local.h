// What the top-level menu units share among themselves.
#pragma once

namespace toplevel_local {

// Empties the stack and the listener list (tests).
void reset_stack();
// Every message-box key back to "not yet seen up".
void reset_messagebox_keys();

// The key table the menus read (the tests' source when one is set, else the input device's).
bool key_down(int virtual_key);
// The left mouse button (the tests' source answers for VK_LBUTTON).
bool mouse_left_down();
// Key states of the menus' hotkeys: 0 pressed this frame, 1 held, 2 released this frame, 3 up,
// 4 not yet seen up. A key down becomes held unless it was up or released (then pressed).
enum : unsigned char { kKeyPressed = 0, kKeyHeld = 1, kKeyReleased = 2, kKeyUp = 3, kKeyUnseen = 4 };
unsigned char advance_key(unsigned char state, bool down);

} // namespace toplevel_local
