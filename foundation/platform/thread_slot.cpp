#include "foundation/platform/thread_slot.h"

#include <windows.h>

namespace thread_slots {

namespace {

// Called by the system as a thread ends (and as the process ends, for the thread that ends it).
void WINAPI release(void* value)
{
    delete static_cast<value_base*>(value);
}

} // namespace

unsigned long allocate()
{
    const DWORD index = FlsAlloc(release);
    // FLS_OUT_OF_INDEXES is all ones; index 0 is valid, so the stored index is one more.
    return index == FLS_OUT_OF_INDEXES ? 0 : index + 1;
}

value_base* get(unsigned long index)
{
    return index ? static_cast<value_base*>(FlsGetValue(index - 1)) : nullptr;
}

bool set(unsigned long index, value_base* value)
{
    return index && FlsSetValue(index - 1, value);
}

} // namespace thread_slots
