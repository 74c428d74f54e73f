#include "app/effects_question.h"

#include "app/shell_globals.h"
#include "effect_engine/effect.h"
#include "effect_engine/effect_probe.h"
#include "effect_engine/resources.h"
#include "foundation/log/debug_log.h"

#include <windows.h>

namespace {

constexpr unsigned kWatchedFrames = 5;
bool g_pause_on_watch = false;

// A paused game waits in its message loop for a posted message: a question (sent, not posted)
// that changes the pause or the picture wakes it. A step or a resume needs the loop to run a
// frame; while paused, a change of what is drawn needs the picture drawn again without a step.
void wake_for_step()
{
    if (HWND window = shell::state().main_window)
        PostMessageW(window, WM_NULL, 0, 0);
}

void redraw_if_paused()
{
    const auto& st = shell::state();
    if (st.paused && st.main_window)
        InvalidateRect(st.main_window, nullptr, FALSE);
}

} // namespace

std::uintptr_t AnswerEffectsQuestion(std::uintptr_t question, bool placed_only)
{
    auto& st = shell::state();
    switch (question) {
    case 0:
        return LogLiveEffects();
    case 1:
    case 2:
        SetEffectPassesShown(question == 2);
        redraw_if_paused();
        return LiveEffectCount();
    case 3:
        WatchNextEffect(placed_only);
        g_pause_on_watch = true;
        return 1;
    case 4:
        if (!st.paused)
            return 0;
        st.single_step = 1;
        st.paused = 0;
        wake_for_step();
        return 1;
    case 6:
        return static_cast<std::uintptr_t>(EffectFileLoads());
    case 5:
        StopEffectWatch();
        g_pause_on_watch = false;
        st.single_step = 0;
        st.paused = 0;
        wake_for_step();
        return 1;
    default:
        return 0;
    }
}

void EffectsQuestionFrame()
{
    if (!g_pause_on_watch || !WatchedEffectDrawnFrames(kWatchedFrames))
        return;
    g_pause_on_watch = false;
    shell::state().paused = 1;
    debug_printf("effects: paused, the next effect drawn in %u frames", kWatchedFrames);
}
