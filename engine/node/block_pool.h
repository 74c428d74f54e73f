// Small blocks for the objects a battle makes and drops every frame: the actor commands, the
// entries of the node containers and the driver lists, and the effects' pieces (a spell's streaks
// and tubes, their meshes and the meshes' vertices). This platform's heap
// spends several hundred instructions to hand out and take back one small block (a lock, a search
// of its free lists, the split and the merge of free space), and a frame of thirty moves made a
// hundred of them. Here a block of a size class comes off that class's free list and goes back
// onto it: a few instructions. It also keeps the heap itself short: thousands of pieces ending one
// by one among new blocks left the heap's free lists long, and every later block it handed out,
// anyone's, walked them.
//
// Sizes are rounded up to a multiple of 16 bytes, up to `largest`; larger requests and types with a
// wider alignment go to the ordinary heap. Every block is aligned to 16 bytes. Blocks are carved
// from chunks that are kept for the program's run: a class keeps the most blocks it ever held at
// once, and nothing is handed back to the system, so a block given back while the program shuts
// down (a static owner destroyed late) is still safe. Any thread may take and give back blocks: a
// spin lock guards the lists (the game thread is the only one that takes it in practice).
#pragma once

#include <atomic>
#include <cstddef>
#include <limits>
#include <memory>
#include <new>
#include <utility>

namespace tovel::block_pool {

// The largest request served from the classes.
inline constexpr std::size_t largest = 1024;
// The alignment of every block.
inline constexpr std::size_t alignment = 16;

namespace detail {

inline constexpr std::size_t class_count = largest / alignment;

struct free_block_t {
    free_block_t* next;
};

// Trivially destructible, so it lasts until the process ends: blocks given back by static owners
// destroyed after the pool's statics still find their lists.
struct pools_t {
    std::atomic_flag lock; // clear from the start
    free_block_t* free[class_count] = {};
    char* chunk = nullptr;
    std::size_t left = 0;
};

extern pools_t pools;

inline std::size_t class_of(std::size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / alignment; }
// Spins until the lock is free, then holds it.
void wait_for_lock();
inline void lock()
{
    if (pools.lock.test_and_set(std::memory_order_acquire))
        wait_for_lock();
}
inline void unlock() { pools.lock.clear(std::memory_order_release); }
// A new block of class `c` carved from the kept chunk, taken with the lock held; lets it go.
void* carve(std::size_t c);

} // namespace detail

// A block of at least `bytes` (1 for 0); from the ordinary heap above `largest`. Throws
// std::bad_alloc when memory runs out. A block that its class's list holds costs a few
// instructions in the caller's own code.
inline void* take(std::size_t bytes)
{
    if (bytes > largest)
        return ::operator new(bytes, std::align_val_t(alignment));
    const std::size_t c = detail::class_of(bytes);
    detail::lock();
    if (detail::free_block_t* block = detail::pools.free[c]) {
        detail::pools.free[c] = block->next;
        detail::unlock();
        return block;
    }
    return detail::carve(c);
}
// Gives back a block that `take` made for the same `bytes`.
inline void give_back(void* block, std::size_t bytes) noexcept
{
    if (!block)
        return;
    if (bytes > largest) {
        ::operator delete(block, std::align_val_t(alignment));
        return;
    }
    const std::size_t c = detail::class_of(bytes);
    auto* freed = static_cast<detail::free_block_t*>(block);
    detail::lock();
    freed->next = detail::pools.free[c];
    detail::pools.free[c] = freed;
    detail::unlock();
}

// A base whose objects, of any class under it, take their blocks from the classes with `new` and
// give them back with `delete` (a class deleted through a base needs a virtual destructor, which
// gives the operator the size it was made with). The placement form makes an object again in a
// block its owner keeps, taken by `pooled_t::operator new`.
struct pooled_t {
    static void* operator new(std::size_t bytes) { return take(bytes); }
    static void operator delete(void* block, std::size_t bytes) noexcept { give_back(block, bytes); }
    static void* operator new(std::size_t, void* block) noexcept { return block; }
    static void operator delete(void*, void*) noexcept {}
};

// A standard allocator over the classes (std::allocate_shared, the containers' lists). All
// instances are equal: any one gives back what another took.
template <class T> class allocator_t {
public:
    using value_type = T;

    allocator_t() noexcept = default;
    template <class U> allocator_t(const allocator_t<U>&) noexcept {}

    T* allocate(std::size_t n)
    {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw std::bad_array_new_length();
        if constexpr (alignof(T) > alignment)
            return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(alignof(T))));
        else
            return static_cast<T*>(take(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if constexpr (alignof(T) > alignment)
            ::operator delete(p, std::align_val_t(alignof(T)));
        else
            give_back(p, n * sizeof(T));
    }

    template <class U> bool operator==(const allocator_t<U>&) const noexcept { return true; }
    template <class U> bool operator!=(const allocator_t<U>&) const noexcept { return false; }
};

// std::make_shared with the object and its counts in one block of the classes.
template <class T, class... A> std::shared_ptr<T> make_shared(A&&... args)
{
    return std::allocate_shared<T>(allocator_t<T>(), std::forward<A>(args)...);
}

} // namespace tovel::block_pool
