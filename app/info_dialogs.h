// The version information dialog (window menu "About") and the dialog shown when switching
// between window and full-screen mode failed.
#pragma once
#include <windows.h>

#include <string>

INT_PTR CALLBACK VersionDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Init parameter non-zero: switching to window mode failed; zero: to full screen. Ends with 1 to
// resume, 7 to end the game and 2 for Esc.
INT_PTR CALLBACK ScreenModeErrorDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Modal over the owner; the results as above.
INT_PTR ShowVersionDialog(HWND owner);
INT_PTR ShowScreenModeErrorDialog(HWND owner, bool to_window_mode);
// The text of the version dialog: product, version and copyright.
std::wstring ProductVersionText();
