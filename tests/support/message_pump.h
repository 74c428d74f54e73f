// Runs the test thread's window messages for a while (dialogs, timers, posted notices), at least
// one round even for 0 ms.
#pragma once

#include <windows.h>

namespace marovel::test {

inline void pump_messages(DWORD ms)
{
    const DWORD start = GetTickCount();
    do {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(5);
    } while (GetTickCount() - start < ms);
}

} // namespace marovel::test
