/*
 * Keeps one file-wide record of three system readings while at least one FrameInput is alive. Its
 * constructor and destructor count the live frames and drop the readings, and each reader fills
 * its own part on first demand. A separate window handle, kept by activation messages, spares
 * ActiveWindow the system call.
 */
#include "input_audio/input/frame_input.h"

#include <windows.h>

namespace tovel::input {

namespace {

struct FrameReadings {
    // A count, not a flag: when an inner frame ends, it goes from 2 to 1 and the outer frame still
    // caches.
    int frames = 0;
    bool window_read = false;
    HWND window = nullptr;
    bool pointer_read = false;
    bool pointer_ok = false;
    POINT pointer{};
    bool ctrl_read = false;
    bool ctrl_down = false;
};

FrameReadings g_frame;
// The game's window while it is the active one, between its activation and its deactivation.
HWND g_known_active = nullptr;

void forget_readings()
{
    g_frame.window_read = false;
    g_frame.pointer_read = false;
    g_frame.ctrl_read = false;
}

} // namespace

FrameInput::FrameInput()
{
    ++g_frame.frames;
    forget_readings();
}

FrameInput::~FrameInput()
{
    --g_frame.frames;
    forget_readings();
}

void* ActiveWindow()
{
    if (g_frame.frames > 0 && g_frame.window_read)
        return g_frame.window;
    HWND window = g_known_active ? g_known_active : GetActiveWindow();
    if (g_frame.frames > 0) {
        g_frame.window = window;
        g_frame.window_read = true;
    }
    return window;
}

bool PointerOnScreen(std::int32_t& x, std::int32_t& y)
{
    if (g_frame.frames == 0 || !g_frame.pointer_read) {
        POINT p{};
        const bool ok = GetCursorPos(&p) != FALSE;
        // A failed read gives 0, 0, and within a frame the failure is kept as well, so it is not
        // retried.
        if (!ok)
            p = POINT{};
        if (g_frame.frames == 0) {
            x = p.x;
            y = p.y;
            return ok;
        }
        g_frame.pointer = p;
        g_frame.pointer_ok = ok;
        g_frame.pointer_read = true;
    }
    x = g_frame.pointer.x;
    y = g_frame.pointer.y;
    return g_frame.pointer_ok;
}

bool CtrlKeyDown()
{
    if (g_frame.frames > 0 && g_frame.ctrl_read)
        return g_frame.ctrl_down;
    const bool down = (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0;
    if (g_frame.frames > 0) {
        g_frame.ctrl_down = down;
        g_frame.ctrl_read = true;
    }
    return down;
}

void NoteWindowActivation(void* window, unsigned message, std::uintptr_t wparam)
{
    const HWND w = static_cast<HWND>(window);
    // Deactivation clears the handle only if it is this window's, so a late message from one
    // window cannot forget another that has become active.
    if (message == WM_ACTIVATE && LOWORD(wparam) != WA_INACTIVE)
        g_known_active = w;
    else if ((message == WM_ACTIVATE || message == WM_DESTROY || message == WM_NCDESTROY) && g_known_active == w)
        g_known_active = nullptr;
}

bool MovePointer(std::int32_t x, std::int32_t y)
{
    // Dropped even if the move then fails; the next read just asks again.
    g_frame.pointer_read = false;
    return SetCursorPos(x, y) != FALSE;
}

} // namespace tovel::input
