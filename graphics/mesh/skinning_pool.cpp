// The skinning queue, its workers, the flush and the stop.
#include "graphics/mesh/skinning_pool.h"

#include "foundation/log/debug_log.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <cstdio>
#include <cstring>
#include <set>

namespace {

// Skins mesh containers either on the calling thread or on two to eight workers that draw from one
// shared map. While a batch is open, a queueing stores container and owner under the queue lock
// and signals an idle worker; the worker moves the entry from pending to in_progress, skins it
// unlocked, then drops the owner's reference. Each worker has one idle and one start event at its
// own index. A flush resets every idle event, sets every start event and waits until all are idle
// again; a stop does the same with quit set, then joins the threads.
struct Pool {
    CRITICAL_SECTION lock;
    std::map<void*, SkinningOwner*> pending;
    std::set<void*> in_progress;
    std::vector<HANDLE> threads;
    std::vector<HANDLE> idle;
    std::vector<HANDLE> start;
    std::size_t round_robin = 0;
    std::atomic<bool> pending_flag{false};
    bool quit = false;
    std::atomic<int> batch_depth{0};

    Pool() { InitializeCriticalSection(&lock); }
};

// Made with the program's statics and never destroyed (workers may outlive static destruction
// order); read without the guard of a function's static, as the field's draws ask for the queue
// some 800 times a frame.
Pool* const g_pool = new Pool;

Pool& pool()
{
    return *g_pool;
}

struct Locked {
    Locked() { EnterCriticalSection(&pool().lock); }
    ~Locked() { LeaveCriticalSection(&pool().lock); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

CRITICAL_SECTION& sync_lock()
{
    static CRITICAL_SECTION* section = [] {
        auto* s = new CRITICAL_SECTION;
        InitializeCriticalSection(s);
        return s;
    }();
    return *section;
}

SkinningMatrices& shared_buffer()
{
    static SkinningMatrices buffer;
    return buffer;
}

// The argument is the worker's index into the event vectors, which stay unchanged until a stop has
// joined every thread, so they may be read here without the lock.
DWORD WINAPI worker_main(void* argument)
{
    Pool& p = pool();
    const std::size_t index = reinterpret_cast<std::size_t>(argument);
    SkinningMatrices buffer;
    for (;;) {
        EnterCriticalSection(&p.lock);
        ResetEvent(p.idle[index]);
        while (!p.pending.empty()) {
            // Takes the first entry, in pointer order, whose container no other worker is
            // skinning; a container queued again during its own skinning waits its turn.
            auto it = std::find_if(p.pending.begin(), p.pending.end(),
                                   [&](const auto& entry) { return p.in_progress.count(entry.first) == 0; });
            if (it == p.pending.end()) {
                // Everything left is being skinned elsewhere, so the lock is released while
                // sleeping; otherwise those workers could not remove their in_progress marks.
                LeaveCriticalSection(&p.lock);
                Sleep(16);
                EnterCriticalSection(&p.lock);
                continue;
            }
            void* container = it->first;
            SkinningOwner* owner = it->second;
            p.in_progress.insert(container);
            p.pending.erase(it);
            LeaveCriticalSection(&p.lock);
            // Errors of a worker have nobody to go to; the main-thread form reports its own.
            owner->Skin(container, &buffer);
            EnterCriticalSection(&p.lock);
            p.in_progress.erase(container);
            LeaveCriticalSection(&p.lock);
            // The last reference may free the owner: never under the queue lock.
            owner->SkinningRelease();
            EnterCriticalSection(&p.lock);
        }
        // Tested only once pending is empty, so a stop still completes the queued work.
        if (p.quit) {
            SetEvent(p.idle[index]);
            LeaveCriticalSection(&p.lock);
            return 0;
        }
        LeaveCriticalSection(&p.lock);
        Sleep(0);
        EnterCriticalSection(&p.lock);
        // Polling start and setting idle happen under one lock. Otherwise a flush could reset idle
        // and set start in between, and a late idle signal would end its wait too early.
        if (WaitForSingleObject(p.start[index], 0) != WAIT_OBJECT_0) {
            SetEvent(p.idle[index]);
            LeaveCriticalSection(&p.lock);
            WaitForSingleObject(p.start[index], INFINITE);
        } else {
            LeaveCriticalSection(&p.lock);
        }
    }
}

// Under the queue lock.
void create_workers(Pool& p)
{
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    const int n = SkinningWorkerCount(info.dwNumberOfProcessors);
    p.idle.assign(static_cast<std::size_t>(n), nullptr);
    p.start.assign(static_cast<std::size_t>(n), nullptr);
    p.threads.assign(static_cast<std::size_t>(n), nullptr);
    for (std::size_t i = 0; i < p.idle.size(); ++i) {
        // Idle is manual-reset, so polling it does not consume it. Start is auto-reset and begins
        // signalled, which sends a new worker round its loop once more before it reports idle.
        p.idle[i] = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        p.start[i] = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    }
    // Room for eight ids of a space and up to eight hex digits each, plus the terminator.
    char ids[8 * 9 + 1] = "";
    for (std::size_t i = 0; i < p.threads.size(); ++i) {
        DWORD id = 0;
        p.threads[i] = CreateThread(nullptr, 0, worker_main, reinterpret_cast<void*>(i), 0, &id);
        if (i < 8)
            std::snprintf(ids + std::strlen(ids), sizeof ids - std::strlen(ids), " %04lx", static_cast<unsigned long>(id));
    }
    // The ids as the system's own traces print them: a worker's line there is told by them.
    debug_printf("skinning: %zu workers, threads%s", p.threads.size(), ids);
    // The search begins one past round_robin, so the last index makes worker 0 the first
    // candidate.
    p.round_robin = p.threads.size() - 1;
}

// Wakes every worker; under the queue lock. Returns the idle events to wait for.
std::vector<HANDLE> wake_all(Pool& p)
{
    for (std::size_t i = 0; i < p.idle.size(); ++i) {
        ResetEvent(p.idle[i]);
        SetEvent(p.start[i]);
    }
    return p.idle;
}

void wait_all(const std::vector<HANDLE>& handles)
{
    if (!handles.empty())
        WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), TRUE, INFINITE);
}

} // namespace

// One processor gives 2, six give 5 and sixteen give 8. Clamping to 64 first keeps the conversion
// to int in range.
int SkinningWorkerCount(unsigned processors)
{
    const int p = static_cast<int>(std::max(1u, std::min(processors, 64u)));
    return std::max(2, std::min(8, p - 1));
}

// The flush comes first so that no worker is still busy with the same container. Calling this from
// inside a worker's Skin would deadlock, because that worker cannot become idle.
HRESULT D3D_SkinNow(SkinningOwner* owner, void* container)
{
    if (owner == nullptr || container == nullptr)
        return S_OK;
    D3D_FlushBackgroundLoads();
    EnterCriticalSection(&sync_lock());
    const HRESULT hr = owner->Skin(container, &shared_buffer());
    LeaveCriticalSection(&sync_lock());
    return hr;
}

int D3D_QueueSkinning(SkinningOwner* owner, void* container)
{
    if (owner == nullptr || container == nullptr)
        return 0;
    Pool& p = pool();
    if (p.batch_depth.load() <= 0) {
        D3D_SkinNow(owner, container);
        return 0;
    }
    SkinningOwner* replaced = nullptr;
    {
        Locked guard;
        // Each pending entry owns one reference. A replaced entry's reference is given back after
        // the lock is released, since that release may destroy the owner.
        owner->SkinningAddRef();
        auto it = p.pending.find(container);
        if (it != p.pending.end()) {
            replaced = it->second;
            it->second = owner;
        } else {
            p.pending.emplace(container, owner);
        }
        // A stop leaves quit set; without this, newly made workers would exit after their first
        // drain.
        p.quit = false;
        p.pending_flag = true;
        if (p.threads.empty())
            create_workers(p);
        const std::size_t n = p.idle.size();
        // If no worker is idle, the entry stays for one that is still draining or for the next
        // flush.
        for (std::size_t k = 1; k <= n; ++k) {
            const std::size_t i = (p.round_robin + k) % n;
            if (WaitForSingleObject(p.idle[i], 0) == WAIT_OBJECT_0) {
                p.round_robin = i;
                ResetEvent(p.idle[i]);
                SetEvent(p.start[i]);
                break;
            }
        }
    }
    if (replaced != nullptr)
        replaced->SkinningRelease();
    return 0;
}

void D3D_BeginSkinningBatch()
{
    ++pool().batch_depth;
}

void D3D_EndSkinningBatch()
{
    // With depth 2 the first close only counts down and the second flushes; a surplus close is
    // clamped back to zero.
    if (--pool().batch_depth <= 0) {
        pool().batch_depth = 0;
        if (D3D_SkinningPending())
            D3D_FlushBackgroundLoads();
    }
}

void D3D_FlushBackgroundLoads()
{
    Pool& p = pool();
    std::vector<HANDLE> idle;
    {
        Locked guard;
        idle = wake_all(p);
    }
    // Outside the lock: the workers take it to report idle.
    wait_all(idle);
    p.pending_flag = false;
}

bool D3D_SkinningPending()
{
    return pool().pending_flag.load();
}

void D3D_SyncSkinningQueue()
{
    Locked guard;
}

void D3D_StopSkinningWorkers()
{
    Pool& p = pool();
    std::vector<HANDLE> idle;
    std::vector<HANDLE> threads;
    {
        Locked guard;
        p.quit = true;
        idle = wake_all(p);
        threads = p.threads;
    }
    // All workers must have ended before their handles are closed and the vectors they index are
    // cleared.
    wait_all(idle);
    wait_all(threads);
    {
        Locked guard;
        for (HANDLE h : p.threads)
            CloseHandle(h);
        for (HANDLE h : p.idle)
            CloseHandle(h);
        for (HANDLE h : p.start)
            CloseHandle(h);
        p.threads.clear();
        p.idle.clear();
        p.start.clear();
    }
    p.pending_flag = false;
}

int D3D_SkinningWorkersAlive()
{
    Locked guard;
    return static_cast<int>(pool().threads.size());
}
