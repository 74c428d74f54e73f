// The two modal information dialogs of the window: the version information (window menu) and the
// error shown when a switch between window and full-screen mode had to be undone.
#pragma once

#include <windows.h>

#include <string>

// Ends with 0 for OK and Esc.
INT_PTR CALLBACK VersionDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Init parameter non-zero: the switch to window mode failed; zero: to full screen. Ends with 1 to
// resume without the change (button 1434 or IDOK), 7 to end the game (button 1435 or IDNO) and
// 2 for Esc.
INT_PTR CALLBACK ScreenModeErrorDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Both shown over the game between EnableDialogBox(true) and EnableDialogBox(false).
void ShowVersionDialog(HWND owner);
INT_PTR ShowScreenModeErrorDialog(HWND owner, bool to_window_mode);

// The version text: product, version with its revision letter, and the copyright line.
std::wstring VersionText();
