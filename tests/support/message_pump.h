// Running the test thread's window messages (dialogs, timers, posted notices) while a test waits
// for something to happen. Tests wait for a condition with a deadline, never for a fixed time:
// under load a fixed wait is either too short (the test fails) or far too long.
#pragma once

#include <windows.h>

#include <algorithm>

namespace marovel::test {

// Dispatches every message that is waiting now.
inline void pump_pending()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Runs the messages until done() answers true or deadline_ms have passed; returns done()'s last
// answer. Between rounds it sleeps until a message arrives, at most 10 ms (conditions that other
// threads or other processes change are looked at again that often).
template <class Done>
bool pump_until(Done done, DWORD deadline_ms = 10000)
{
    const DWORD start = GetTickCount();
    for (;;) {
        pump_pending();
        if (done())
            return true;
        const DWORD spent = GetTickCount() - start;
        if (spent >= deadline_ms)
            return false;
        MsgWaitForMultipleObjectsEx(0, nullptr, std::min<DWORD>(10, deadline_ms - spent), QS_ALLINPUT,
                                    MWMO_INPUTAVAILABLE);
    }
}

// Waits, without running messages, until done() answers true or deadline_ms have passed (for
// state that other threads or the system change); returns done()'s last answer.
template <class Done>
bool wait_until(Done done, DWORD deadline_ms = 10000)
{
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start >= deadline_ms)
            return false;
        Sleep(1);
    }
    return true;
}

} // namespace marovel::test
