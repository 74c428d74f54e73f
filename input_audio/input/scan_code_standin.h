// Stand-in for the keyboard-layout maps until they exist: the scan-code lookup the input layer
// needs to tell left from right Shift, Control and Alt and the two Return keys apart.
#pragma once

#include <cstdint>

// The virtual-key code of a make code with its Raw Input flags (2 = E0, 4 = E1), 0 when unknown.
int ScanCodeToVirtualKey(std::uint16_t makeCode, std::uint16_t flags);
