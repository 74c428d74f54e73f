// The process "Title": the scripted picture menu on the process stack. It steps the title's
// animations and effects, turns the pad, wheel and buttons into window messages, handles the
// mouse and the keyboard cursor, and calls an activated item's script label above itself; the
// script below waits until ExitTitle.
//
// At most one title process exists; the bindings create and release it. The system calls the
// title makes (the async key state, the pointer, posting to the main window) go through
// TitleSystem so that tests replace them. Main thread only.
#pragma once

#include <windows.h>

#include <string>

namespace tovel::title {

struct TitleSystem {
    SHORT (*async_key_state)(int key) = nullptr;     // null: GetAsyncKeyState
    bool (*pointer)(POINT& client) = nullptr;       // null: GetCursorPos in the main window's client
    void (*move_pointer)(POINT client) = nullptr;   // null: ClientToScreen and SetCursorPos
    void (*post)(UINT message, WPARAM wparam, LPARAM lparam) = nullptr;  // null: to the main window
    bool (*paused)() = nullptr;       // the game is paused: the title handles no message
    bool (*choice_open)() = nullptr;  // a choice menu of the scenario takes Up and Down
    // The logical screen's scale and letter-box offset, read when the title is set up.
    bool (*screen_map)(float& scale, float& offset_x, float& offset_y) = nullptr;
};
// The mapping InitTitle gives the items (from TitleSystem::screen_map; scale 1 without it).
void RefreshTitleScreenMap();
void SetTitleSystem(const TitleSystem& system);
void ResetTitleSystem();

// The program's command line as the shell keeps it; a title that finds it ending in "fullopen"
// unlocks every gallery entry once and empties it.
void SetTitleCommandLine(const std::wstring& command_line);

// _ExecTitle: creates the process when there is none (sets "Result" to 0 and nudges the pointer).
void ExecTitle();
// ActiveMouse: blocks input until every control is released and shows the process again.
void ActiveMouse();
// CaptureTitle: the items drawn once and captured into the layer "title".
void CaptureTitle();
// InitTitle's first step: a running title process is released.
void ReleaseTitleProcess();
bool TitleProcessExists();

}  // namespace tovel::title
