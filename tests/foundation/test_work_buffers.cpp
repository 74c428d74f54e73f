// Work buffers: the three-refresh lifetime, size choice, the per-thread ring and pool trimming.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "foundation/transcode/work_buffer.h"

namespace {

class WorkBuffers : public testing::Test {
protected:
    void SetUp() override { ResetWorkBufferPool(); }
    void TearDown() override { ResetWorkBufferPool(); }

    // Takes buffers of the given rounded sizes and lets them return to the free pool.
    static void seed_free(const std::vector<uint32_t>& requests)
    {
        for (uint32_t n : requests) AcquireWorkBuffer(n);
        for (int i = 0; i < 3; ++i) RefreshWorkStringBuffer();
    }
};

} // namespace

TEST_F(WorkBuffers, BufferLivesUntilTheThirdRefresh)
{
    WorkBuffer<char> taken = GetWorkBuffer(200);
    std::strcpy(taken.data, "still here");
    for (int refresh = 1; refresh <= 2; ++refresh) {
        RefreshWorkStringBuffer();
        WorkBuffer<char> other = GetWorkBuffer(200);
        EXPECT_NE(other.data, taken.data) << "after refresh " << refresh;
        EXPECT_STREQ(taken.data, "still here");
    }
    ResetWorkBufferPool();

    taken = GetWorkBuffer(200);
    for (int i = 0; i < 3; ++i) RefreshWorkStringBuffer();
    EXPECT_EQ(GetWorkBuffer(200).data, taken.data);
}

TEST_F(WorkBuffers, MessagePhaseBuffersAreNotAgedByTheIdleOwner)
{
    WorkBufferPhase = 1;
    WorkBuffer<char> idle = GetWorkBuffer(100);
    WorkBufferPhase = 0;
    WorkBuffer<char> message = GetWorkBuffer(100);
    // While a message is handled only the message owner ages.
    for (int i = 0; i < 3; ++i) RefreshWorkStringBuffer();
    std::vector<uint32_t> free_sizes = WorkBufferFreeSizes();
    EXPECT_EQ(free_sizes.size(), 1u);
    WorkBufferPhase = 1;
    for (int i = 0; i < 3; ++i) RefreshWorkStringBuffer();
    EXPECT_EQ(WorkBufferFreeSizes().size(), 2u);
    (void)idle;
    (void)message;
}

TEST_F(WorkBuffers, SizesRoundUpAndTheSmallestFittingFreeBufferIsReused)
{
    WorkBuffer<char> zero = GetWorkBuffer(0);
    EXPECT_EQ(zero.capacity, 64u);
    EXPECT_EQ(zero.data[0], '\0');
    EXPECT_EQ(GetWorkBuffer(64).capacity, 128u);
    EXPECT_EQ(GetWorkBuffer(100).capacity, 128u);
    // The narrow name hands out the same pool's buffers.
    EXPECT_EQ(GetWorkBufferA(100).capacity, 128u);
    ResetWorkBufferPool();

    seed_free({0, 4032});
    EXPECT_EQ(WorkBufferFreeSizes(), (std::vector<uint32_t>{64, 4096}));
    WorkBuffer<char> got = GetWorkBuffer(100);
    EXPECT_EQ(got.capacity, 4096u);
    EXPECT_EQ(WorkBufferFreeSizes(), (std::vector<uint32_t>{64}));
    // A zero-byte request takes the smallest free buffer.
    EXPECT_EQ(GetWorkBuffer(0).capacity, 64u);
}

TEST_F(WorkBuffers, WideBuffersCountCharacters)
{
    WorkBuffer<wchar_t> wide = GetWorkBufferW(10);
    EXPECT_EQ(wide.capacity, 64u / 2);
    EXPECT_EQ(wide.data[0], L'\0');
}

TEST_F(WorkBuffers, ImpossibleRequestsAreServedFromTheThreadRing)
{
    WorkBuffer<wchar_t> huge = GetWorkBufferW(0x80000000ull);
    EXPECT_EQ(huge.capacity, kWorkRingBufferBytes / 2);
    EXPECT_EQ(huge.data[0], L'\0');

    std::thread worker([] {
        std::vector<char*> ring;
        for (int i = 0; i < 17; ++i) ring.push_back(GetWorkBuffer(0x7FFFFFFF).data);
        EXPECT_EQ(std::set<char*>(ring.begin(), ring.begin() + 16).size(), 16u);
        EXPECT_EQ(ring[16], ring[0]);
    });
    worker.join();
}

TEST_F(WorkBuffers, OldGenerationKeepsItsLargest64)
{
    std::vector<uint32_t> requests;
    for (uint32_t i = 0; i < 100; ++i) requests.push_back(i * 64);
    seed_free(requests);
    std::vector<uint32_t> free_sizes = WorkBufferFreeSizes();
    ASSERT_EQ(free_sizes.size(), 64u);
    EXPECT_EQ(free_sizes.front(), 37u * 64);
    EXPECT_EQ(free_sizes.back(), 100u * 64);
}

TEST_F(WorkBuffers, RefreshTrimsOneFreeBufferDownTo64)
{
    // Two steps of 35 buffers each leave 70 free buffers of distinct sizes.
    for (uint32_t i = 0; i < 35; ++i) AcquireWorkBuffer(i * 64);
    RefreshWorkStringBuffer();
    for (uint32_t i = 35; i < 70; ++i) AcquireWorkBuffer(i * 64);
    for (int i = 0; i < 3; ++i) RefreshWorkStringBuffer();
    std::vector<uint32_t> before = WorkBufferFreeSizes();
    ASSERT_EQ(before.size(), 69u);  // the last pass freed the first step's and trimmed one

    // Smallest four times, then the largest.
    EXPECT_EQ(before.front(), 128u);
    RefreshWorkStringBuffer();
    RefreshWorkStringBuffer();
    RefreshWorkStringBuffer();
    std::vector<uint32_t> after = WorkBufferFreeSizes();
    ASSERT_EQ(after.size(), 66u);
    EXPECT_EQ(after.front(), 64u * 5);
    RefreshWorkStringBuffer();
    after = WorkBufferFreeSizes();
    EXPECT_EQ(after.size(), 65u);
    EXPECT_EQ(after.back(), 69u * 64);
    RefreshWorkStringBuffer();
    RefreshWorkStringBuffer();
    EXPECT_EQ(WorkBufferFreeSizes().size(), 64u);
}
