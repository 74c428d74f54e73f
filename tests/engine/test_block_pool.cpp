// The small-block classes: aligned blocks that never overlap while held, a given-back block served
// again to its class, large requests from the heap, the standard allocator in lists and shared
// objects (whose block outlives the object while a weak reference lives), and many threads at once.
#include "engine/node/block_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <list>
#include <thread>
#include <vector>

namespace pool = tovel::block_pool;

namespace {

struct held_t {
    unsigned char* block;
    std::size_t bytes;
    unsigned char mark;
};

bool aligned(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % pool::alignment == 0; }

bool still_marked(const held_t& h)
{
    for (std::size_t i = 0; i < h.bytes; ++i)
        if (h.block[i] != h.mark)
            return false;
    return true;
}

} // namespace

// Blocks of every size, held together, are aligned and keep what is written into each: no block
// of a class overlaps another, nor one of a neighbouring class.
TEST(BlockPool, HeldBlocksOfEverySizeAreAlignedAndApart)
{
    std::vector<held_t> held;
    for (int round = 0; round < 3; ++round)
        for (std::size_t bytes : {std::size_t(0), std::size_t(1), std::size_t(15), std::size_t(16), std::size_t(17),
                                  std::size_t(100), std::size_t(255), std::size_t(256), std::size_t(511),
                                  pool::largest, pool::largest + 1, std::size_t(4000)}) {
            const std::size_t usable = bytes == 0 ? 1 : bytes;
            auto* block = static_cast<unsigned char*>(pool::take(bytes));
            ASSERT_NE(block, nullptr);
            EXPECT_TRUE(aligned(block)) << bytes;
            const auto mark = static_cast<unsigned char>(held.size() + 1);
            std::memset(block, mark, usable);
            held.push_back({block, usable, mark});
        }
    for (const held_t& h : held)
        EXPECT_TRUE(still_marked(h)) << h.bytes;
    for (const held_t& h : held)
        pool::give_back(h.block, h.bytes);
    pool::give_back(nullptr, 40);
}

// A block given back is the next one its class hands out, whatever size in the class asks; a
// block of another class is not.
TEST(BlockPool, AGivenBackBlockIsServedAgainToItsClass)
{
    void* a = pool::take(40);
    void* b = pool::take(40);
    pool::give_back(a, 40);
    EXPECT_EQ(pool::take(33), a); // 33 to 48 bytes share a class
    pool::give_back(b, 40);
    void* other = pool::take(64);
    EXPECT_NE(other, b);
    EXPECT_EQ(pool::take(48), b);
    pool::give_back(a, 33);
    pool::give_back(b, 48);
    pool::give_back(other, 64);
}

// A list's links and a shared object with its counts are blocks of the classes. The block of a
// shared object stays out of its class while a weak reference to the object lives, even after the
// object is gone, and comes back once the last weak reference goes.
TEST(BlockPool, ASharedObjectsBlockComesBackOnlyAfterItsLastWeakReference)
{
    struct counted_t {
        int* destroyed;
        double payload[6] = {};
        explicit counted_t(int* d) : destroyed(d) {}
        ~counted_t() { ++*destroyed; }
    };
    int destroyed = 0;
    auto first = pool::make_shared<counted_t>(&destroyed);
    EXPECT_TRUE(aligned(first.get()));
    const void* place = first.get();
    std::weak_ptr<counted_t> watcher = first;
    first.reset();
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(watcher.expired());
    auto second = pool::make_shared<counted_t>(&destroyed);
    EXPECT_NE(second.get(), place) << "the block was served while a weak reference still held it";
    second.reset();
    watcher.reset();
    auto third = pool::make_shared<counted_t>(&destroyed);
    EXPECT_EQ(third.get(), place) << "the block did not come back after the last weak reference";
    third.reset();
    EXPECT_EQ(destroyed, 3);

    std::list<std::shared_ptr<int>, pool::allocator_t<std::shared_ptr<int>>> links;
    for (int i = 0; i < 100; ++i)
        links.push_back(pool::make_shared<int>(i));
    links.remove_if([](const std::shared_ptr<int>& p) { return *p % 3 == 0; });
    int sum = 0, expected = 0;
    for (const auto& p : links)
        sum += *p;
    for (int i = 0; i < 100; ++i)
        expected += i % 3 == 0 ? 0 : i;
    EXPECT_EQ(sum, expected);
    EXPECT_EQ(links.size(), 66u);
}

// Threads that take, fill, check and give back blocks at once never share a block.
TEST(BlockPool, ThreadsTakingAndGivingBackAtOnceNeverShareABlock)
{
    std::atomic<int> overlaps{0};
    auto churn = [&](unsigned char mark) {
        std::vector<held_t> held;
        for (int i = 0; i < 4000; ++i) {
            const std::size_t bytes = std::size_t(16 + (i * 37 + mark * 11) % 300);
            auto* block = static_cast<unsigned char*>(pool::take(bytes));
            std::memset(block, mark, bytes);
            held.push_back({block, bytes, mark});
            if (held.size() > 40) {
                for (std::size_t k = 0; k < held.size(); k += 2) {
                    if (!still_marked(held[k]))
                        ++overlaps;
                    pool::give_back(held[k].block, held[k].bytes);
                }
                std::vector<held_t> kept;
                for (std::size_t k = 1; k < held.size(); k += 2)
                    kept.push_back(held[k]);
                held.swap(kept);
            }
        }
        for (const held_t& h : held) {
            if (!still_marked(h))
                ++overlaps;
            pool::give_back(h.block, h.bytes);
        }
    };
    std::vector<std::thread> threads;
    for (unsigned char t = 1; t <= 4; ++t)
        threads.emplace_back(churn, t);
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(overlaps.load(), 0);
}
