// The byte budget of the image cache: least recently used pictures go first.
#include <gtest/gtest.h>

#include "graphics/lru_budget_cache.h"

namespace {
// Drives the cache with hand-picked sizes and times against a 10 MB budget, so that each eviction
// can be worked out on paper. insert takes a key, value, byte size and time, and touch renews the
// time of an entry; contains, size and bytes_used then show what stayed.
constexpr int64_t MB = 1 << 20;
}

TEST(LruBudgetCache, NewPictureEvictsTheLeastRecentlyUsed)
{
    LruBudgetCache<int> cache(10 * MB);
    cache.insert(L"six", 6, 6 * MB, 1.0);
    cache.insert(L"three", 3, 3 * MB, 2.0);
    EXPECT_EQ(cache.bytes_used(), 9 * MB);
    // 9 + 4 = 13 MB is over budget, so the entry from time 1.0 goes and 3 + 4 = 7 MB remain.
    cache.insert(L"four", 4, 4 * MB, 3.0);
    EXPECT_FALSE(cache.contains(L"six"));
    EXPECT_TRUE(cache.contains(L"three"));
    EXPECT_EQ(cache.bytes_used(), 7 * MB);
}

TEST(LruBudgetCache, TouchingAnEntryKeepsIt)
{
    LruBudgetCache<int> cache(10 * MB);
    cache.insert(L"six", 6, 6 * MB, 1.0);
    cache.insert(L"three", 3, 3 * MB, 2.0);
    // The touch makes six newer than three, so three goes instead; 6 + 4 is exactly 10 MB, which
    // still fits.
    ASSERT_NE(cache.touch(L"six", 5.0), nullptr);
    cache.insert(L"four", 4, 4 * MB, 6.0);
    EXPECT_TRUE(cache.contains(L"six"));
    EXPECT_FALSE(cache.contains(L"three"));
    EXPECT_EQ(cache.touch(L"missing", 7.0), nullptr);
}

TEST(LruBudgetCache, PictureLargerThanTheBudgetIsKeptAlone)
{
    LruBudgetCache<int> cache(10 * MB);
    cache.insert(L"a", 1, 2 * MB, 1.0);
    cache.insert(L"b", 2, 3 * MB, 2.0);
    cache.insert(L"huge", 3, 12 * MB, 3.0);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.bytes_used(), 12 * MB);
    // 12 + 1 MB is over budget again, so the oversized entry leaves as soon as another picture
    // arrives.
    cache.insert(L"c", 4, 1 * MB, 4.0);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_TRUE(cache.contains(L"c"));
    cache.clear();
    EXPECT_EQ(cache.bytes_used(), 0);
    EXPECT_EQ(cache.budget(), 10 * MB);
}

TEST(LruBudgetCache, ReplacingAKeyDoesNotCountItTwice)
{
    LruBudgetCache<int> cache(10 * MB);
    cache.insert(L"a", 1, 4 * MB, 1.0);
    // The 4 MB of the old value are taken off first, giving 5 MB and not 9.
    cache.insert(L"a", 2, 5 * MB, 2.0);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.bytes_used(), 5 * MB);
}
