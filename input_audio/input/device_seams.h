// The pieces of the input device layer that run without a device: the decoding of one Raw Input
// packet, the key setter shared by Raw Input and key messages, and the XInput entry points, which
// a test or a tool may replace to stand for a pad that is not attached.
#pragma once

#include <cstddef>
#include <cstdint>

class DIApplication;
struct _XINPUT_STATE;
struct _XINPUT_CAPABILITIES;

namespace input {

// Applies one packet as GetRawInputData hands it over (RAWINPUT in this build's layout). Mouse
// packets count while the mouse state is raw, keyboard packets while the keyboard state is raw;
// anything shorter than its record is ignored. Returns whether the packet changed a table.
bool DecodeRawInput(DIApplication& app, const void* packet, std::size_t size);

// One key press or release by virtual-key code, make code and Raw Input flags (2 = E0, 4 = E1).
// Codes outside 1..254, the mouse-button codes and the reserved 195..218 are ignored; the generic
// Return, Shift, Control and Alt become their own side's code through the scan-code map.
void SetKeyEvent(DIApplication& app, int vk, std::uint16_t makeCode, std::uint16_t flags, bool pressed);

using xinput_get_state_t = unsigned long(__stdcall*)(unsigned long, _XINPUT_STATE*);
using xinput_get_capabilities_t = unsigned long(__stdcall*)(unsigned long, unsigned long, _XINPUT_CAPABILITIES*);
// Replaces the XInput entry points; two nulls go back to the system's library (xinput1_4,
// xinput1_3 or xinput9_1_0, whichever loads first; without any, every slot reads as not
// connected).
void SetXInputFunctions(xinput_get_state_t getState, xinput_get_capabilities_t getCapabilities);

} // namespace input
