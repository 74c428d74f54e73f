/*
 * Maps system timer ids to callbacks and runs the matching one from the timer procedure. Starting
 * and stopping change the map and the system timer together under one lock; the procedure looks
 * the id up under that lock but calls out after releasing it.
 */
#include "foundation/platform/callback_timer.h"

#include "foundation/platform/locks.h"

#include <windows.h>

#include <map>

namespace {

struct Entry {
    callback_timer_fn callback;
    std::uintptr_t context;
};

struct CallbackTimers {
    CRITICAL_SECTION& lock = make_lasting_critical_section();
    std::map<callback_timer_id, Entry> timers;
};

CallbackTimers& callback_timers()
{
    // Never deleted, so the map and its lock remain usable during static destruction.
    static CallbackTimers* timers = new CallbackTimers;
    return *timers;
}

void CALLBACK CallbackTimerProc(HWND, UINT, UINT_PTR id, DWORD)
{
    CallbackTimers& timers = callback_timers();
    EnterCriticalSection(&timers.lock);
    auto found = timers.timers.find(id);
    // A timer message queued before the timer was killed can still arrive; its id is then no
    // longer in the map.
    if (found == timers.timers.end()) {
        LeaveCriticalSection(&timers.lock);
        return;
    }
    // Copied because a callback that stops its own timer erases this map node.
    Entry entry = found->second;
    LeaveCriticalSection(&timers.lock);
    // No exception may unwind into the system's timer dispatch.
    try {
        entry.callback(id, entry.context);
    } catch (...) {
    }
}

} // namespace

callback_timer_id StartCallbackTimer(callback_timer_fn callback, std::uintptr_t context)
{
    if (!callback) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    CallbackTimers& timers = callback_timers();
    EnterCriticalSection(&timers.lock);
    UINT_PTR id = SetTimer(nullptr, 0, 10, CallbackTimerProc);
    if (id) {
        try {
            timers.timers[id] = Entry{callback, context};
        } catch (...) {
            // Without an entry the timer could never call anything, so it is ended and the caller
            // gets 0.
            KillTimer(nullptr, id);
            id = 0;
        }
    }
    LeaveCriticalSection(&timers.lock);
    return id;
}

void StopCallbackTimer(callback_timer_id id)
{
    CallbackTimers& timers = callback_timers();
    EnterCriticalSection(&timers.lock);
    timers.timers.erase(id);
    KillTimer(nullptr, id);
    LeaveCriticalSection(&timers.lock);
}
