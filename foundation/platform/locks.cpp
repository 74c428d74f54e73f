#include "foundation/platform/locks.h"

#include <windows.h>

critical_section_t& make_lasting_critical_section()
{
    auto* section = new CRITICAL_SECTION;
    InitializeCriticalSection(section);
    return *section;
}

critical_section_t& global_lock()
{
    static critical_section_t& section = make_lasting_critical_section();
    return section;
}

void lock_enter(critical_section_t& section)
{
    EnterCriticalSection(&section);
}

int lock_leave(critical_section_t& section)
{
    LeaveCriticalSection(&section);
    return 0;
}

void lock_guard_release(critical_section_guard& guard)
{
    if (guard.section) LeaveCriticalSection(guard.section);
    guard.section = nullptr;
}

critical_section_guard::~critical_section_guard()
{
    lock_guard_release(*this);
}
