#include "app/resource_figures.h"

#include "app/frame_step.h"
#include "app/frame_times.h"
#include "app/frame_watch.h"
#include "effect_engine/effect.h"
#include "foundation/log/debug_log.h"
#include "graphics/mesh/d3d_object.h"
#include "graphics/texture.h"

#include <windows.h>
#include <psapi.h>

#include <cstdint>

namespace {

// The committed private memory of the process. Windows counts it as PrivateUsage; Wine leaves that
// 0, so then the committed private regions of the address space are added up (the same figure).
unsigned long long private_bytes()
{
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    if (K32GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory) &&
        memory.PrivateUsage != 0)
        return memory.PrivateUsage;
    unsigned long long total = 0;
    MEMORY_BASIC_INFORMATION region{};
    for (const char* at = nullptr; VirtualQuery(at, &region, sizeof region) == sizeof region;) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            total += region.RegionSize;
        const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
        if (next <= at)
            break;
        at = next;
    }
    return total;
}

// The open handles of the process. Wine answers GetProcessHandleCount with 0, so then the handle
// values are tried one by one (they are multiples of 4) until a long run of them is free.
unsigned long handle_count()
{
    DWORD count = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &count) && count != 0)
        return count;
    unsigned long open = 0;
    constexpr std::uintptr_t kFreeRun = 4096;
    std::uintptr_t last_open = 0;
    for (std::uintptr_t value = 4; value - last_open <= 4 * kFreeRun; value += 4) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) {
            ++open;
            last_open = value;
        }
    }
    return open;
}

// The bytes the program's heaps hand out, summed over every heap of the process (the run-time's,
// the system's and the graphics driver's own). Private bytes also count what a heap keeps
// committed after its blocks are freed; this figure says how much of it is in use.
unsigned long long heap_bytes_in_use()
{
    HANDLE heaps[256];
    const DWORD count = GetProcessHeaps(256, heaps);
    unsigned long long total = 0;
    for (DWORD i = 0; i < count && i < 256; ++i) {
        if (!HeapLock(heaps[i]))
            continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heaps[i], &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
                total += entry.cbData;
        HeapUnlock(heaps[i]);
    }
    return total;
}

} // namespace

int LogResourceFigures()
{
    // The heaps' walk is the tester's, not the game's: the frame it falls in is left out of the
    // battle's frame times.
    LeaveOutFrameTime();
    debug_printf("Resource figures: private bytes %llu; heap bytes in use %llu; handles %lu; textures %zu; effects %u; "
                 "models %zu; mesh draws %u; longest frame %llu ms",
                 private_bytes(), heap_bytes_in_use(), handle_count(), D3D_LiveTextureCount(),
                 unsigned(LiveEffectCount()), D3D_LiveObjectCount(), LastFrameMeshDraws(), TakeLongestFrameMs());
    return 1;
}
