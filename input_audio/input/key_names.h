// Key maps of the current keyboard layout and the names the player sees for keys and pad buttons.
//
// Windows reports left and right Shift, Control and Alt, and the two Return keys, under one
// generic virtual-key code; the input layer tells them apart by scan code through the two maps
// built here (virtual key -> scan code, scan key -> virtual key). The number-pad Return is given
// the code 195 so that it can be bound on its own.
//
// Key names come from the system (GetKeyNameTextW) and may be replaced by the "keyboard" text
// table of the current language; a key the system cannot name is shown as "Vk5D" or "Sc56.00"
// unless the table names the key text "_Vk5D" / "_Sc56.00". Pad buttons are named from the
// DirectInput or the XInput button table.
//
// The maps are process-wide and built on first use under their own lock; a layout change
// rebuilds them in place. Lookups run on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Rebuilds both maps for the current keyboard layout (the device layer calls it at set-up and on
// WM_INPUTLANGCHANGE).
void BuildKeyMaps();
// The virtual key of a Raw Input make code and its flags (RI_KEY_E0 = 2, RI_KEY_E1 = 4); 0 when
// the current layout has no key there.
int ScanCodeToVirtualKey(std::uint16_t make_code, std::uint16_t flags);
// The display name of a virtual key; the generic Shift, Control and Alt are named as their left
// keys without "Left".
std::wstring GetVirtualKeyName(int vk);
// The display name of a key message's lParam (scan code in bits 16-23, extended bit 24, the
// don't-care bit 25); vk 0 derives the key from the scan code.
std::wstring GetKeyDisplayName(std::uint32_t lparam, int vk);
// The current language's name for a key text (UTF-8), else the compiled-in one; null when none.
const wchar_t* TranslateKeyName(const char* text, int length);
// The name of a pad button (0-based); -1 is the empty name; a button without a name is its
// number.
std::wstring GetPadButtonName(int index);
// Which button table names pad buttons: the device layer says so when it selects a pad (true for
// a DirectInput pad without an XInput record). The XInput names are the default.
void SelectPadButtonNames(bool direct_input);

// The name of a key in the key configuration's labels: the display name without white space.
std::wstring key_name_text(int vk);

namespace tovel::input::key_maps {

// The maps are built from a scan-code mapper: the system's MapVirtualKeyExW for the current layout
// in the game, a table in tests. The argument is the scan code with the prefix byte (0xE0) in
// bits 8-15; the answer a virtual-key code or 0.
using scan_mapper_t = std::function<int(std::uint32_t scan_with_prefix)>;
void build_from(const scan_mapper_t& mapper);
// The scan code and flags (2 = E0 prefix) kept for a virtual key; false when it has none.
bool scan_of(int vk, std::uint16_t& scan, std::uint16_t& flags);
// Forgets the maps (tests; the next lookup builds them from the system again).
void reset();

// Steps 3 and 4 of naming a key, after the system was asked: `system_name` is what
// GetKeyNameTextW gave (null or empty: nothing).
std::wstring compose_display_name(const wchar_t* system_name, std::uint32_t lparam, int vk);

} // namespace tovel::input::key_maps
