// The screen page of the start-up dialog: full screen, resolution, vertical sync and the other
// screen switches, the gamepad choice and the network switches. Every change is written to
// section "main" at once; changes that touch the screen recompute the screen configuration
// (ApplyScreenSettings) with the page, which then shows the new state.
#pragma once

#include "app/screen_config.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

INT_PTR CALLBACK ScreenPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);

// "PadEnable" (missing: on) and whether a pad was chosen ("PadState" stored and non-zero).
struct PadSettings {
    bool enabled = true;
    bool chosen = false;
};
PadSettings ReadPadSettings();

// The chosen pad: kind 0 none wanted, 1 wanted but nothing usable stored, 2 an XInput port,
// 3 a DirectInput instance.
struct PadIdentity {
    int kind = 0;
    std::uint32_t port = 0;
    GUID guid{};
};
PadIdentity ReadPadIdentity(int wanted);
// 1 written, 0 failed; a 0 is written only over a stored "PadState" (else -255, nothing written).
int WritePadState(std::uint32_t value);
// Rebuilds the pad lists and the pad combo box of the page.
void RefreshPadControls(HWND page);

// The text of a resolution list entry: "%4d x %4d" in a window, with the refresh rate in full
// screen and the adapter number when there are several, plus the notes on the aspect and, for
// window sizes, on a full screen that adapter 0 cannot show.
std::wstring ScreenModeText(const DisplayModeEntry& entry, bool fullscreen, bool several_adapters,
                            const std::vector<DisplayModeEntry>& fullscreen_modes);
// The adapter of the highest full-screen mode (best fit, then height, width, lowest adapter,
// refresh); the first entry's adapter when none stands out, 0 for an empty list.
std::uint32_t HighestModeAdapter(const std::vector<DisplayModeEntry>& fullscreen_modes);
// The last full-screen mode of an adapter; false when it has none.
bool HighestModeOfAdapter(const std::vector<DisplayModeEntry>& fullscreen_modes, std::uint32_t adapter,
                          DisplayModeEntry* mode);
