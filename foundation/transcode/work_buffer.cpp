// The work-buffer pool: free buffers by size, two owners (message handling and idle step) that
// each keep the buffers of their last three steps, and the per-thread ring behind them.
#include "foundation/transcode/work_buffer.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <exception>
#include <iterator>
#include <map>
#include <memory>
#include <new>

#include "foundation/log/debug_log.h"

std::atomic<int> WorkBufferPhase{1};

namespace {

using BufferMap = std::multimap<uint32_t, std::unique_ptr<char[]>>;

// More free buffers than this are trimmed one per refresh, and an old generation gives back at
// most this many of its largest buffers.
constexpr size_t kKeepFree = 64;
// Keeps every pooled size representable as an int capacity, in both builds; larger requests
// fall back to the ring as they would on a 32-bit system anyway.
constexpr uint64_t kLargestPooled = 0x7FFFFFC0;

struct WorkBufferOwner {
    std::array<BufferMap, 3> generations;  // oldest first
    std::atomic<uint32_t> countdown{0};  // read without the lock by the refresh's quick test
};

class CriticalSection {
public:
    CriticalSection() { InitializeCriticalSection(&cs_); }
    ~CriticalSection() { DeleteCriticalSection(&cs_); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;
    void lock() { EnterCriticalSection(&cs_); }
    void unlock() { LeaveCriticalSection(&cs_); }

private:
    CRITICAL_SECTION cs_;
};

struct WorkBufferPool {
    CriticalSection lock;
    BufferMap free;
    std::atomic<size_t> freeCount{0};  // free.size(), for the refresh's quick test
    std::array<WorkBufferOwner, 2> owners;
    uint32_t trimCounter = 0;
};

WorkBufferPool& pool()
{
    static WorkBufferPool instance;
    return instance;
}

struct LockGuard {
    explicit LockGuard(CriticalSection& cs) : cs_(cs) { cs_.lock(); }
    ~LockGuard() { cs_.unlock(); }
    CriticalSection& cs_;
};

WorkBuffer<char> TakePooledWorkBuffer(WorkBufferPool& p, WorkBufferOwner& owner, uint32_t n)
{
    LockGuard guard(p.lock);
    auto fit = p.free.lower_bound(n);
    BufferMap::node_type node;
    if (fit != p.free.end()) {
        node = p.free.extract(fit);
    } else {
        uint64_t size = (uint64_t(n) + 64) & ~uint64_t(63);
        if (size > 0xFFFFFFFFull) size = 0xFFFFFFC0;
        if (size > kLargestPooled) throw std::bad_alloc();
        BufferMap scratch;
        auto it = scratch.emplace(uint32_t(size), std::unique_ptr<char[]>(new char[size]));
        node = scratch.extract(it);
    }
    p.freeCount = p.free.size();
    WorkBuffer<char> result{node.mapped().get(), node.key()};
    owner.generations[2].insert(std::move(node));
    owner.countdown = 3;
    return result;
}

struct WorkRing {
    uint32_t index = 0;
    char buffers[16][kWorkRingBufferBytes];
};

thread_local WorkRing t_ring;

void RecycleWorkBufferOwner(WorkBufferPool& p, WorkBufferOwner& owner)
{
    if (owner.countdown == 0) return;
    --owner.countdown;
    BufferMap& oldest = owner.generations[0];
    if (oldest.size() < kKeepFree) {
        p.free.merge(oldest);
    } else {
        for (size_t kept = 0; kept < kKeepFree; ++kept)
            p.free.insert(oldest.extract(std::prev(oldest.end())));
        oldest.clear();
    }
    // The emptied oldest generation becomes the newest.
    std::swap(owner.generations[0], owner.generations[1]);
    std::swap(owner.generations[1], owner.generations[2]);
}

void TrimWorkBufferPool(WorkBufferPool& p)
{
    if (p.free.size() <= kKeepFree) return;
    if (p.trimCounter < 4) {
        p.free.erase(p.free.begin());
        ++p.trimCounter;
    } else {
        p.free.erase(std::prev(p.free.end()));
        p.trimCounter = 1;
    }
}

} // namespace

WorkBuffer<char> AcquireWorkBuffer(uint32_t bytes)
{
    try {
        WorkBufferPool& p = pool();
        int phase = WorkBufferPhase.load(std::memory_order_relaxed) == 0 ? 0 : 1;
        WorkBuffer<char> got = TakePooledWorkBuffer(p, p.owners[phase], bytes);
        if (got.data) return got;
    } catch (...) {
        // Out of memory (or a request no pool could hold): the ring answers instead.
    }
    WorkRing& ring = t_ring;
    ring.index = (ring.index + 1) % 16;
    return {ring.buffers[ring.index], kWorkRingBufferBytes};
}

WorkBuffer<wchar_t> GetWorkBufferW(size_t n)
{
    uint32_t bytes = uint32_t(std::min<uint64_t>(n, 0x7FFFFFFF) * 2);
    WorkBuffer<char> raw = AcquireWorkBuffer(bytes);
    auto* text = reinterpret_cast<wchar_t*>(raw.data);
    if (raw.capacity >= 2) text[0] = 0;
    return {text, raw.capacity / 2};
}

WorkBuffer<char> GetWorkBuffer(size_t n)
{
    WorkBuffer<char> raw = AcquireWorkBuffer(uint32_t(std::min<uint64_t>(n, 0x7FFFFFFF)));
    if (raw.capacity >= 1) raw.data[0] = 0;
    return raw;
}

WorkBuffer<char> GetWorkBufferA(size_t n)
{
    return GetWorkBuffer(n);
}

void RefreshWorkStringBuffer()
{
    WorkBufferPool& p = pool();
    // Owner 1 has work only from idle steps; while a message is handled it must not age.
    bool idleOwner = p.owners[1].countdown != 0 && WorkBufferPhase.load() == 1;
    if (!idleOwner && p.owners[0].countdown == 0 && p.freeCount <= kKeepFree) return;
    LockGuard guard(p.lock);
    try {
        if (idleOwner) {
            RecycleWorkBufferOwner(p, p.owners[1]);
            RecycleWorkBufferOwner(p, p.owners[0]);
        } else if (p.owners[0].countdown != 0) {
            RecycleWorkBufferOwner(p, p.owners[0]);
        }
        TrimWorkBufferPool(p);
    } catch (const std::exception& e) {
        debug_wprintf(L"RefreshWorkStringBuffer: %S", e.what());
    } catch (...) {
        if (DebugLogEnabled) debug_output_w(L"RefreshWorkStringBuffer: exception.", true);
    }
    p.freeCount = p.free.size();
}

void ResetWorkBufferPool()
{
    WorkBufferPool& p = pool();
    LockGuard guard(p.lock);
    p.free.clear();
    p.freeCount = 0;
    for (WorkBufferOwner& owner : p.owners) {
        for (BufferMap& generation : owner.generations) generation.clear();
        owner.countdown = 0;
    }
    p.trimCounter = 0;
    WorkBufferPhase = 1;
}

std::vector<uint32_t> WorkBufferFreeSizes()
{
    WorkBufferPool& p = pool();
    LockGuard guard(p.lock);
    std::vector<uint32_t> sizes;
    for (const auto& entry : p.free) sizes.push_back(entry.first);
    return sizes;
}
