// The size classes of small blocks: one free list each, carved from kept chunks.
#include "engine/node/block_pool.h"

#include <atomic>
#include <thread>

namespace tovel::block_pool {

namespace {

constexpr std::size_t class_count = largest / alignment;
// Each chunk serves a few hundred blocks of the larger classes.
constexpr std::size_t chunk_bytes = 64 * 1024;

struct free_block_t {
    free_block_t* next;
};

// Trivially destructible, so it lasts until the process ends: blocks given back by static owners
// destroyed after this file's statics still find their lists.
struct pools_t {
    std::atomic_flag lock; // clear from the start
    free_block_t* free[class_count] = {};
    char* chunk = nullptr;
    std::size_t left = 0;
};

constinit pools_t pools;

struct lock_t {
    lock_t()
    {
        while (pools.lock.test_and_set(std::memory_order_acquire))
            std::this_thread::yield();
    }
    ~lock_t() { pools.lock.clear(std::memory_order_release); }
    lock_t(const lock_t&) = delete;
    lock_t& operator=(const lock_t&) = delete;
};

std::size_t class_of(std::size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / alignment; }

} // namespace

void* take(std::size_t bytes)
{
    if (bytes > largest)
        return ::operator new(bytes, std::align_val_t(alignment));
    const std::size_t c = class_of(bytes);
    const std::size_t size = (c + 1) * alignment;
    lock_t guard;
    if (free_block_t* block = pools.free[c]) {
        pools.free[c] = block->next;
        return block;
    }
    if (pools.left < size) {
        // The rest of the old chunk (smaller than this block) is left unused.
        pools.chunk = static_cast<char*>(::operator new(chunk_bytes, std::align_val_t(alignment)));
        pools.left = chunk_bytes;
    }
    void* block = pools.chunk;
    pools.chunk += size;
    pools.left -= size;
    return block;
}

void give_back(void* block, std::size_t bytes) noexcept
{
    if (!block)
        return;
    if (bytes > largest) {
        ::operator delete(block, std::align_val_t(alignment));
        return;
    }
    const std::size_t c = class_of(bytes);
    lock_t guard;
    auto* freed = static_cast<free_block_t*>(block);
    freed->next = pools.free[c];
    pools.free[c] = freed;
}

} // namespace tovel::block_pool
