/*
 * Runs the message loop and builds each frame: time, input, processes, drawing, present. While the
 * game is not paused and no message waits, RunMessageLoop calls IdleStep, which goes through
 * RedrawFrame to FrameStep, at times twice. A pause does not forbid a frame; it makes the time
 * step 0, so the picture can be drawn again without anything advancing. The clock, the last
 * frame's time and the callback list are shared by the whole file, and ResetFrameStep puts them
 * back to their start.
 */
#include "app/frame_step.h"
#include "app/screenshot.h"

#include "app/cursor.h"
#include "app/disguise.h"
#include "app/effects_question.h"
#include "app/fps_overlay.h"
#include "app/frame_times.h"
#include "app/frame_watch.h"
#include "app/graphics_switches.h"
#include "app/main_window.h"
#include "engine/process/process.h"
#include "input_audio/input/frame_input.h"
#include "app/scene_hooks.h"
#include "app/screen_config.h"
#include "app/shell_globals.h"
#include "app/shell_state.h"
#include "app/toolkit_link.h"
#include "foundation/log/debug_log.h"
#include "foundation/log/failure_filter.h"
#include "foundation/platform/clock.h"
#include "foundation/platform/error_text.h"
#include "graphics/d3d_app.h"
#include "graphics/mesh/d3d_object.h"
#include "graphics/plane.h"
#include "graphics/sprite/sprite.h"
#include "input_audio/input/input_state.h"
#include "menus/system_menus.h"
#include "foundation/transcode/work_buffer.h"
#include "app/process/scene.h"
#include "script/script_flags.h"

#include <float.h>

#include <list>
#include <string>

namespace {

// Sleep has another parameter type and calling convention, so this plain function stands in the
// clock for it.
void sleep_ms(unsigned ms) { Sleep(ms); }

FrameClock g_clock{GetClockSeconds, sleep_ms};
FrameTiming g_timing;
unsigned long g_presented = 0;
unsigned g_last_frame_mesh_draws = 0;

struct PerFrameEntry {
    PerFrameCallback callback;
    void* object;
    int tag;
};
// A list, because a callback may add entries during the run: iterators stay valid, and an entry
// added then is called in the same run.
std::list<PerFrameEntry> g_per_frame;

// A lost or occluded device fails every frame: logged once per cause.
FailureFilter g_end_scene_failure;
FailureFilter g_present_failure;

// 53-bit precision for the frame; the old control word comes back after it.
struct PrecisionScope {
    unsigned int old = 0;
    bool set = false;
    PrecisionScope()
    {
#if defined(__i386__)
        set = _controlfp_s(&old, 0, 0) == 0;
        if (set) {
            unsigned int ignored = 0;
            // If the change fails, set turns false and the destructor leaves the control word
            // alone. Scopes can nest, as in RedrawFrame and FrameStep, since each restores what it
            // found.
            set = _controlfp_s(&ignored, _PC_53, _MCW_PC) == 0;
        }
#endif
    }
    ~PrecisionScope()
    {
#if defined(__i386__)
        if (set) {
            unsigned int ignored = 0;
            _controlfp_s(&ignored, old, _MCW_PC);
        }
#endif
    }
};

} // namespace

void SetFrameClock(const FrameClock& clock)
{
    // A null function selects the system's own, so a caller can replace just one of the two.
    g_clock.now = clock.now ? clock.now : GetClockSeconds;
    g_clock.sleep_ms = clock.sleep_ms ? clock.sleep_ms : sleep_ms;
}

double MeasureFrameTime(FrameTiming& timing, bool window_active, bool paused, const FrameClock& clock, double* now_out)
{
    auto delta = [&](double now) {
        // The first frame, an inactive window and a pause measure from now itself and give 0.
        // timing.last still moves on, so the first frame after a pause does not contain the whole
        // pause.
        double base = (timing.last == 0.0 || !window_active || paused) ? now : timing.last;
        return now - base;
    };
    double now = clock.now();
    double dt = delta(now);
    // A frame that comes too early gives up the processor once and is measured again. This also
    // holds for a 0, so paused frames sleep too.
    if (dt < kMinFrameTime) {
        clock.sleep_ms(1);
        now = clock.now();
        dt = delta(now);
    }
    timing.last = now;
    // Only a positive time is clamped; 0 stays 0. Since timing.last holds the real time, whatever
    // is cut off a long frame is dropped and not made up later.
    if (dt > 0) {
        if (dt < kMinFrameTime) dt = kMinFrameTime;
        if (dt > kMaxFrameTime) dt = kMaxFrameTime;
    } else {
        dt = 0;
    }
    if (now_out)
        *now_out = now;
    return dt;
}

// The order matters: the pause overrides the measured time, and a single step overrides the pause.
// With single_step set and paused 0, the result is 1/30 second and paused becomes 1, which holds
// the frames after it.
double AdjustFrameTime(double dt, bool advance, bool dialog_box_mode, int& paused, int& single_step)
{
    // An advancing frame gets a time above 0 even if the clock has not moved, so it can be told
    // from a paused one.
    if (advance && !(dt > 0))
        dt = DBL_MIN;
    if (dialog_box_mode || paused || !advance)
        dt = 0;
    if (single_step) {
        dt = 1.0 / 30.0;
        paused = 1;
    }
    return dt;
}

unsigned long PresentedFrameCount() { return g_presented; }

unsigned LastFrameMeshDraws() { return g_last_frame_mesh_draws; }

void AddPerFrameCallback(PerFrameCallback callback, void* object, int tag)
{
    g_per_frame.push_back({callback, object, tag});
}

bool UnregisterPerFrameCallback(PerFrameCallback callback, void* object)
{
    // Searches from the back, so of equal registrations the newest goes first. The entry is only
    // emptied, which lets a callback unregister itself or another during the run; the next pass
    // over it erases it.
    for (auto it = g_per_frame.rbegin(); it != g_per_frame.rend(); ++it) {
        if (it->callback == callback && it->object == object) {
            it->callback = nullptr;
            return true;
        }
    }
    return false;
}

void RunPerFrameCallbacks()
{
    // They wait while a top-level menu or a list menu is open.
    if (g_per_frame.empty() || ToplevelMenuCount() != 0 || shell::AnyListMenuOpen())
        return;
    for (auto it = g_per_frame.begin(); it != g_per_frame.end();) {
        if (!it->callback) {
            it = g_per_frame.erase(it);
        } else {
            it->callback(it->object);
            ++it;
        }
    }
}

void ResetFrameStep()
{
    g_timing = FrameTiming{};
    g_presented = 0;
    g_per_frame.clear();
    g_clock = FrameClock{GetClockSeconds, sleep_ms};
}

void PollPadSystemButton()
{
    DIApplication::Poll(7);
    HWND window = shell::state().main_window;
    // Posted, so the menu command is handled by the message loop and not in the middle of this
    // frame.
    if (window && tovel::input::di_application().pad_went_down(9))
        PostMessageW(window, WM_COMMAND, tovel::shell::system_menu_command, 0);
}

namespace {

void set_2d_blend(IDirect3DDevice9Ex* device)
{
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

} // namespace

void FrameStep(bool advance)
{
    // The focus, the pointer and the custom key table are asked of the system once a frame.
    const tovel::input::FrameInput frame_input;
    auto& st = shell::state();
    // Tested in every frame, so a pause that something else ended during a disguise is set again.
    if (!st.paused && IsDisguiseActive())
        st.paused = 1;
    double now = 0;
    // Measured before the early return below, so the time spent minimised or hidden does not count
    // towards the next drawn frame.
    double dt = MeasureFrameTime(g_timing, st.window_active != 0, st.paused != 0, g_clock, &now);

    D3DApplication* app = D3D_GetApplication();
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    HWND window = st.main_window;
    if (!app || !device || !window || IsIconic(window) || !IsWindowVisible(window))
        return;

    // A single step sets paused again for the frames after it; its own frame runs the modes.
    const bool single_step = st.single_step != 0;
    dt = AdjustFrameTime(dt, advance, st.dialog_box_mode != 0, st.paused, st.single_step);
    tovel::shell::pause_switch = st.paused && !single_step;
    tovel::shell::pause_inactive_switch = st.window_active ? 0 : 1;

    HRESULT cooperative = device->TestCooperativeLevel();
    if (FAILED(cooperative) || st.display_mode_retry) {
        // Nothing can be drawn or reset while the device is lost; a later frame asks again.
        if (cooperative == D3DERR_DEVICELOST)
            return;
        int mode;
        // The sign of the retry picks the mode: -1 gives 1 and 1 gives 0. At 0 the failed device
        // alone led here, and the present window style decides.
        if (st.display_mode_retry < 0) mode = 1;
        else if (st.display_mode_retry > 0) mode = 0;
        else mode = st.windowed_style ? 0 : 1;
        SetDisplayMode(mode);
        SetCursorType(4);
        if (st.display_mode_retry) {
            st.display_mode_retry = 0;
            PostMessageW(window, shell::kMsgModeError, 0, mode);
        }
    }

    tovel::input::di_application().clock += dt;
    if (advance)
        PollPadSystemButton();
    ISprite_UpdateAll(dt);
    D3D_CallPlaneCallbacks(dt);
    shell::ToolkitFrameUpdate(dt);

    // The scene is already open while the processes run, so each way out below has to call
    // EndScene.
    device->BeginScene();
    {
        PrecisionScope precision;
        RunProcessPass(dt);
    }
    // The scripts ask for a frame without a picture followed at once by a second one.
    ScriptFlagSet& flags = ScriptFlags();
    if (flags.skip_draw) {
        flags.skip_draw = false;
        st.skip_draw = 1;
    }
    if (flags.second_step) {
        flags.second_step = false;
        st.second_step = 1;
    }
    // The processes have advanced by now, but this frame is neither drawn, presented nor counted.
    if (st.skip_draw) {
        st.skip_draw = 0;
        HRESULT hr = device->EndScene();
        if (g_end_scene_failure.is_new(hr))
            debug_printf("D3D_EndScene %s", GetHResultText(hr));
        return;
    }
    // The frame's drawing, from here to its present: the renderer's share of the frame.
    const double draw_began = g_clock.now();
    CProcess* top = GetTopProcess();
    if (shell::ScriptFramesRunning() && top) {
        if (top->visible)
            top->Draw();
    } else {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    }
    // The scene may leave other states behind. The planes and sprites that follow are flat layers
    // in drawing order, without depth test or fog.
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    set_2d_blend(device);
    D3D_DrawGlobalPlanes();
    ISprite_DrawGlobal();
    shell::ToolkitFrameDraw();

    RunPerFrameCallbacks();

    if (flags.refresh_requested) {
        // Cleared before the call, so a refresh can request another one for the next frame.
        flags.refresh_requested = false;
        if (flags.refresh)
            flags.refresh();
    }

    auto& fps = frames_per_second();
    if (fps.mark == 0.0)
        fps.mark = now;
    // A frame without a picture returns before this point and leaves the step set, so the step
    // lasts until a frame is drawn.
    st.single_step = 0;
    DrawFpsOverlay();
    // At a steady 60 frames a second, the frame at 1.0 is not yet past the limit. The next, at
    // about 1.017, publishes 61 frames over 1.017 seconds, which is 60. That frame opens the new
    // interval, so the count restarts at 1.
    if (now - fps.mark > 1.0) {
        fps.published = fps.counted;
        fps.interval = now - fps.mark;
        fps.mark = now;
        fps.counted = 1;
    } else {
        ++fps.counted;
    }

    // Taken before the cursor and any disguise are drawn, so neither is in the picture.
    const bool screenshot = TakeRequestedScreenshot();
    // The save thumbnail is the picture of this frame, without the pointer.
    if (IsSaveSnapshotRequested())
        SnapshotForSave();
    // So is the picture a top-level layer that opens before the next frame freezes.
    if (ToplevelMenuCount() == 0)
        KeepFrameForToplevelBackdrop();
    UpdateCursor(dt);
    MoveCursorTowardTarget(dt);
    DrawSoftwareCursor();

    bool present = true;
    // A disguise draws over the finished frame and may hold back its present; the frame is then
    // not counted either.
    if (TDISGUISE* disguise = CurrentDisguise())
        present = disguise->Draw();
    HRESULT hr = device->EndScene();
    if (g_end_scene_failure.is_new(hr))
        debug_printf("D3D_EndScene %s", GetHResultText(hr));
    if (present) {
        g_last_frame_mesh_draws = D3D_TakeMeshDrawCount();
        hr = device->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
        const double draw_ended = g_clock.now();
        const bool log = g_present_failure.is_new(hr);
        if (FAILED(hr)) {
            if (log)
                debug_printf("%s: %s", "D3DApplication::Present", GetHResultText(hr));
            if (hr == D3DERR_DRIVERINTERNALERROR)
                app->Reset(&PresentParameters());
            else if (log)
                debug_printf("D3D_Present %s", GetHResultText(hr));
        } else {
            ++g_presented;
            EffectsQuestionFrame();
            NoteFramePresented(st.paused != 0);
            // A frame that wrote a screenshot's file is no measure of the renderer.
            if (!screenshot)
                CheckAnisotropicFrame(draw_ended - draw_began);
        }
    }
}

void RedrawFrame(bool advance)
{
    auto& st = shell::state();
    PrecisionScope precision;
    FrameStep(advance);
    if (st.second_step) {
        // Cleared before the second frame. If that frame asks for another, the request waits for
        // the next call, so one call runs two frames at most.
        st.second_step = 0;
        FrameStep(advance);
    }
}

void IdleStep()
{
    WorkBufferPhase = 1;
    RefreshWorkStringBuffer();
    RedrawFrame(true);
}

int RunMessageLoop()
{
    auto& st = shell::state();
    st.loop_running = true;
    MSG msg{};
    for (;;) {
        // PM_NOREMOVE leaves the message for GetMessageW below. That call therefore blocks only in
        // a pause, when the peek is skipped; something must then post a message to get the loop
        // moving.
        if (!st.paused && !PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            FrameWatchBeat(false);
            IdleStep();
            continue;
        }
        WorkBufferPhase = 0;
        FrameWatchBeat(true);
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        FrameWatchBeat(false);
        if (got == 0 || got == -1)
            break;
        if (!st.accelerators || !TranslateAcceleratorW(msg.hwnd, st.accelerators, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // A key or button that changed gets its frame at once, also while paused.
        if (DIApplication* input = DIApplication::Get()) {
            bool changed = input->changed != 0;
            // Cleared before the frame, so a change noted while it runs is kept for the next pass.
            input->changed = 0;
            if (changed)
                IdleStep();
        }
    }
    WorkBufferPhase = 1;
    RefreshWorkStringBuffer();
    // After WM_QUIT this is the exit code given to PostQuitMessage.
    return int(msg.wParam);
}
