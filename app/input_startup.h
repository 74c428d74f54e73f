// Bringing the input devices up for the main window and down again at the end: DirectInput, Raw
// Input for the mouse and the keyboard, and the game pad the player chose.
#pragma once

void StartInputDevices();
void StopInputDevices();
