// The start-up dialog shown before the main window: the information page (for Japanese players),
// the screen settings tab, the language button and the start button, which stays disabled until
// every archive is indexed.
#pragma once
#include <windows.h>

// IDOK to start the game, IDCANCEL to quit.
INT_PTR RunStartupDialog(HINSTANCE instance);
INT_PTR CALLBACK StartupDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Forgets the per-run decision about the information tab and the current page (tests).
void ResetStartupDialogState();
