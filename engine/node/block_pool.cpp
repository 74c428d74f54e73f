// The size classes of small blocks: one free list each, carved from kept chunks. Taking a listed
// block and giving one back are the header's own inline steps; here are the rest.
#include "engine/node/block_pool.h"

#include <thread>

namespace tovel::block_pool::detail {

namespace {

// Each chunk serves some sixty blocks of the largest class, hundreds of the smaller ones.
constexpr std::size_t chunk_bytes = 64 * 1024;

// Lets the lock go as it leaves, by a throw too.
struct held_lock_t {
    held_lock_t() = default;
    ~held_lock_t() { unlock(); }
    held_lock_t(const held_lock_t&) = delete;
    held_lock_t& operator=(const held_lock_t&) = delete;
};

} // namespace

constinit pools_t pools;

void wait_for_lock()
{
    while (pools.lock.test_and_set(std::memory_order_acquire))
        std::this_thread::yield();
}

void* carve(std::size_t c)
{
    const held_lock_t held;
    const std::size_t size = (c + 1) * alignment;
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

} // namespace tovel::block_pool::detail
