// What the window system says of the focus, the pointer and the Ctrl key, read once a frame: the
// window that is active, the pointer's place on the screen and whether Ctrl is held. While a
// FrameInput lives (the frame step holds one for its frame), each is asked of the system at its
// first read and every later read of the frame gets that answer, as every reader of one frame must
// see the same focus, pointer and keys; a focus change, a move of the mouse or a press or release
// of Ctrl made while the frame runs is seen on the next frame. A
// move the game makes of the pointer itself (MovePointer) is asked again at the next read. A frame
// begun inside another (a modal loop run from a pass) asks afresh, and so does the outer one
// after it. Outside a frame every read asks the system (but for the known active window below).
// The frame also holds the custom key table's frame (CustomKeyFrame). Main thread only.
//
// The game's own window says when it is the active one: between the activation message it is sent
// and the deactivation message (or its destruction), the system's answer is that window, so a read
// then gives it without asking (NoteWindowActivation, called by the window's procedure for every
// message it is sent). Any other time the read asks.
#pragma once

#include "foundation/settings/registry_settings.h"

#include <cstdint>

namespace tovel::input {

class FrameInput {
public:
    FrameInput();
    ~FrameInput();
    FrameInput(const FrameInput&) = delete;
    FrameInput& operator=(const FrameInput&) = delete;

private:
    CustomKeyFrame custom_keys_;
};

// The active window of the program's thread (GetActiveWindow), or the frame's reading of it.
void* ActiveWindow();
// The pointer on the screen (GetCursorPos), or the frame's reading of it; false when it cannot be
// read (x and y are then 0).
bool PointerOnScreen(std::int32_t& x, std::int32_t& y);
// The same into a point of the window system's (a POINT).
template <class Point>
bool PointerOnScreen(Point& p)
{
    std::int32_t x = 0, y = 0;
    const bool ok = PointerOnScreen(x, y);
    p.x = x;
    p.y = y;
    return ok;
}
// Whether the Ctrl key is held (GetAsyncKeyState, either Ctrl key), or the frame's reading of it.
bool CtrlKeyDown();
// What a message sent to a window of the game says of the focus: an activation makes the window
// the known active one, its deactivation or its destruction forgets it.
void NoteWindowActivation(void* window, unsigned message, std::uintptr_t wparam);
// Puts the pointer at a place on the screen (SetCursorPos); the frame's next read asks again.
bool MovePointer(std::int32_t x, std::int32_t y);

} // namespace tovel::input
