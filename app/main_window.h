// The main window: its default client size (also the back-buffer size), creation as the single
// instance, the saved window position, and the switch between windowed, exclusive full-screen
// and full-screen-window display modes.
#pragma once
#include <windows.h>

#include <utility>
#include <vector>

constexpr wchar_t kMainWindowClass[] = L"marovel_4";

// Display modes: 0 windowed, 1 exclusive full screen, 2 full-screen window.
SIZE DefaultClientSize();
// The client size for a screen of that size, from the distinct display modes it offers.
SIZE ChooseDefaultClientSize(int screen_width, int screen_height, const std::vector<std::pair<int, int>>& modes);
// The running instance's main window, or null.
HWND FindRunningInstance();
HWND CreateMainWindow();
bool AdjustWindowRectForDpi(RECT* rect, DWORD style, bool has_menu, DWORD ex_style, UINT dpi);
void SaveWindowRect();
void RestoreWindowPosition();
void PlaceOnAdapterMonitor();
void SetWindowMode(int mode);
bool SetDisplayMode(int mode);
// Leaves full screen for the windowed mode or enters it (window command and Alt+Enter).
bool ToggleDisplayMode();
bool IsPrimaryFullScreen();
// Clamps a window rectangle's position into an area (the lower bound wins for large windows).
POINT ClampWindowPosition(POINT position, SIZE size, const RECT& area);
// Computes the letter box for the current client size.
void ComputeLetterBox();
LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
