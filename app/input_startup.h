// Bringing the input devices up for the main window and down again at the end: DirectInput, Raw
// Input for the mouse and the keyboard, and the game pad the player chose ("PadEnable",
// "PadState", "PadIdentity" of section "main").
#pragma once

// True when a game pad was selected.
bool StartGameInput();
void StopGameInput();
// The pad-ready flag of the last start.
bool GamePadReady();
