// STAND-IN until the work-buffer pool lands: a small per-thread ring of scratch texts. Replace
// platform_temp_text with GetWorkBuffer and delete this file.
#include "foundation/platform/platform_local.h"

#include <memory>
#include <vector>

char* platform_temp_text(std::size_t size)
{
    constexpr int kRing = 8;
    thread_local std::vector<char> ring[kRing];
    thread_local int next = 0;
    std::vector<char>& slot = ring[next];
    next = (next + 1) % kRing;
    if (slot.size() < size) slot.assign(size, '\0');
    slot[0] = '\0';
    return slot.data();
}
