#include "app/resource_figures.h"

#include "app/frame_step.h"
#include "app/frame_times.h"
#include "app/frame_watch.h"
#include "effect_engine/effect.h"
#include "foundation/log/debug_log.h"
#include "graphics/mesh/d3d_object.h"
#include "graphics/texture.h"

#include <windows.h>
#include <malloc.h>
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

// What one heap hands out: the bytes and the blocks in use.
struct heap_use_t {
    unsigned long long bytes = 0;
    unsigned long long blocks = 0;
};

heap_use_t heap_use(HANDLE heap)
{
    heap_use_t use;
    if (!HeapLock(heap))
        return use;
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heap, &entry))
        if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) {
            use.bytes += entry.cbData;
            ++use.blocks;
        }
    HeapUnlock(heap);
    return use;
}

// The program's heaps summed (the run-time's, the system's and the graphics driver's own), and
// the run-time's own heap (what the game's new and malloc hand out) apart. Private bytes also
// count what a heap keeps committed after its blocks are freed; these figures say how much of it
// is in use. A heap that checks its blocks may hold freed blocks back a while, still counted here.
struct heaps_use_t {
    heap_use_t all;
    heap_use_t runtime;
};

heaps_use_t heaps_in_use()
{
    heaps_use_t use;
    const HANDLE runtime = reinterpret_cast<HANDLE>(_get_heap_handle());
    HANDLE heaps[256];
    const DWORD count = GetProcessHeaps(256, heaps);
    for (DWORD i = 0; i < count && i < 256; ++i) {
        const heap_use_t one = heap_use(heaps[i]);
        use.all.bytes += one.bytes;
        use.all.blocks += one.blocks;
        if (heaps[i] == runtime)
            use.runtime = one;
    }
    return use;
}

} // namespace

int LogResourceFigures()
{
    // The heaps' walk is the tester's, not the game's: the frame it falls in is left out of the
    // battle's frame times.
    LeaveOutFrameTime();
    const heaps_use_t heaps = heaps_in_use();
    debug_printf("Resource figures: private bytes %llu; heap bytes in use %llu; handles %lu; textures %zu; effects %u; "
                 "models %zu; mesh draws %u; longest frame %llu ms; heap blocks in use %llu; the run-time heap's bytes "
                 "in use %llu; its blocks in use %llu",
                 private_bytes(), heaps.all.bytes, handle_count(), D3D_LiveTextureCount(), unsigned(LiveEffectCount()),
                 D3D_LiveObjectCount(), LastFrameMeshDraws(), TakeLongestFrameMs(), heaps.all.blocks,
                 heaps.runtime.bytes, heaps.runtime.blocks);
    return 1;
}
