/*
 * Wraps Windows critical sections in plain functions and builds the one shared lock on first use,
 * from a heap allocation that is never freed.
 */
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

void lock_leaver_release(entered_section_leaver& leaver)
{
    if (leaver.section) LeaveCriticalSection(leaver.section);
    // Clearing the pointer makes a second release do nothing, as when the destructor follows an
    // explicit call.
    leaver.section = nullptr;
}

entered_section_leaver::~entered_section_leaver()
{
    lock_leaver_release(*this);
}
