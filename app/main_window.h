// The main window: its default client size (also the back-buffer size), creation as the single
// instance, the saved window position, and the switch between windowed, exclusive full-screen
// and full-screen-window display modes.
#pragma once
#include <windows.h>

#include <utility>
#include <vector>

constexpr wchar_t kMainWindowClass[] = L"marovel_4";
// The registered message that asks the main window how many frames it has presented (the answer
// is the count): whatever drives the game from outside (the window tests, a play script) waits
// for frames with it instead of for a time, so a key is held until a frame has read it.
constexpr wchar_t kPresentedFramesMessage[] = L"marovel_4 presented frames";
// The registered message that asks how many times a newly opened menu has started taking the keys
// (the answer is the count; a menu given the keys back does not count): a driver reads it before
// the key that opens a menu, and waits for it to grow before it presses keys there.
constexpr wchar_t kMenuFrontMessage[] = L"marovel_4 menu front";
// The registered message that asks how the battle waits for the player's command: the answer is
// twice the number of times a battle came to wait for a command, plus 1 while the running battle
// waits now. A driver sends a command's keys only while it waits, and knows the command's turn
// is over once the count grows.
constexpr wchar_t kBattleWaitsMessage[] = L"marovel_4 battle waits";
// The registered message that holds the battle's next command phase (WPARAM 1) or lets it go
// (WPARAM 0), tovel::battle::hold_next_command_phase: a driver holds it while it lets go of a
// step's direction keys, which would walk again in a command phase that began before the game
// read them up. The answer is 1; only a run started with "--test-start" answers it.
constexpr wchar_t kBattleHoldMessage[] = L"marovel_4 battle hold";
// The registered message about the running battle's floor objects. WPARAM 0 asks where they
// stand on the last drawn frame: the game writes one log line an object and answers how many it
// wrote. WPARAM 1 hides their actors (the answer is how many), 2 shows them again. Only a run
// started with "--test-start" answers it and the look message below.
constexpr wchar_t kBattleObjectsMessage[] = L"marovel_4 battle objects";
// The registered message that points the running battle's camera at the cell (WPARAM x, LPARAM
// z) at once; the answer is 1 when there was a battle to look in.
constexpr wchar_t kBattleLookMessage[] = L"marovel_4 battle look";
// The registered message about the live effects (app/effects_question.h says what each WPARAM
// asks); only a run started with "--test-start" answers it.
constexpr wchar_t kEffectsMessage[] = L"marovel_4 effects";
// The registered message about the camp's status panel (app/camp_status_question.h); only a run
// started with "--test-start" answers it.
constexpr wchar_t kCampStatusMessage[] = L"marovel_4 camp status";

// Display modes: 0 windowed, 1 exclusive full screen, 2 full-screen window.
SIZE DefaultClientSize();
// The client size for a screen of that size, from the distinct display modes it offers.
SIZE ChooseDefaultClientSize(int screen_width, int screen_height, const std::vector<std::pair<int, int>>& modes);
// The running instance's main window, or null.
HWND FindRunningInstance();
HWND CreateMainWindow();
bool AdjustWindowRectForDpi(RECT* rect, DWORD style, bool has_menu, DWORD ex_style, UINT dpi);
// The windowed frame sized again for a monitor DPI (0: the DPI of the monitor the window stands
// on now) so that the client area keeps the game's size; `suggested`, the place the system offers
// with a DPI change, gives the frame's top left. Nothing happens outside the windowed style, for
// a minimised window, a window the game did not size, or when the frame already stands for that
// DPI.
void OnWindowDpiChanged(HWND window, UINT dpi, const RECT* suggested);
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
