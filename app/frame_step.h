// The message loop and the frame step: one frame of the whole game measures the time since the
// previous frame (clamped to [1/990 s, 1/15 s]), keeps the device usable, advances the
// time-driven layers, steps the process stack, draws in a fixed order and presents.
#pragma once
#include <windows.h>

// The clock the frame step reads and how it waits; tests inject their own.
struct FrameClock {
    double (*now)() = nullptr;
    void (*sleep_ms)(unsigned) = nullptr;
};
void SetFrameClock(const FrameClock& clock);

struct FrameTiming {
    double last = 0.0;
};
// The time step of a frame (step 3): 0 for the first frame and after a pause or inactivity.
double MeasureFrameTime(FrameTiming& timing, bool window_active, bool paused, const FrameClock& clock, double* now_out);
// The step after the frame's adjustments (step 5): an advancing frame never gets 0; dialogs,
// pauses and repaints get 0; a single-step request gives 1/30 s and pauses.
double AdjustFrameTime(double dt, bool advance, bool dialog_box_mode, int& paused, int& single_step);

constexpr double kMinFrameTime = 1.0 / 990.0;
constexpr double kMaxFrameTime = 1.0 / 15.0;

void FrameStep(bool advance);
void RedrawFrame(bool advance);
void IdleStep();
void PollPadSystemButton();
// Runs the message loop until WM_QUIT; returns its exit code.
int RunMessageLoop();
// Frames that were presented since start (tests and the start-up benchmark).
unsigned long PresentedFrameCount();
// The mesh subsets the last presented frame drew (a figure of the resource report).
unsigned LastFrameMeshDraws();

// Per-frame callbacks of the camp's top-level drawers.
using PerFrameCallback = void (*)(void* object);
void AddPerFrameCallback(PerFrameCallback callback, void* object, int tag);
bool UnregisterPerFrameCallback(PerFrameCallback callback, void* object);
// The frame step's pass over them, after the widgets have drawn.
void RunPerFrameCallbacks();
void ResetFrameStep();
