// Whether a critical section is free at this moment, asked from another thread (the holder's own
// thread would always get in: the sections are re-entrant).
#pragma once

#include <windows.h>

#include <thread>

#include "foundation/platform/locks.h"

namespace marovel::test {

inline bool free_for_another_thread(critical_section_t& section)
{
    bool taken = false;
    std::thread other([&] {
        auto* raw = reinterpret_cast<CRITICAL_SECTION*>(&section);
        taken = TryEnterCriticalSection(raw) != FALSE;
        if (taken)
            LeaveCriticalSection(raw);
    });
    other.join();
    return taken;
}

} // namespace marovel::test
