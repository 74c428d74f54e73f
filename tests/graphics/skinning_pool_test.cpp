// The background skinning pool: worker counts, batching, flush and stop under stress. The owners
// here skin nothing real; they count, so no device is needed.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "graphics/mesh/skinning_pool.h"

namespace {

// Queues counted work from the test thread and checks that the pool runs it, balances its
// references and stops. Skin may run on several workers at once, so the owner keeps atomic
// counters: refs for references held, skins for completed calls and overlaps for two calls on one
// container at the same time. Work queued inside a batch is finished when the batch ends. The
// worker count is shared by the process, so a test that starts workers also stops them.
class CountingOwner : public SkinningOwner {
public:
    void SkinningAddRef() override { ++refs; }
    void SkinningRelease() override { --refs; }
    HRESULT Skin(void* container, SkinningMatrices* buffer) override
    {
        if (buffer->size() < 4)
            buffer->resize(4 + 64);
        // The increment returns the new value, so anything above 1 means that another thread is
        // inside Skin for the same container.
        const int now = ++busy[reinterpret_cast<std::size_t>(container) % kContainers];
        if (now > 1)
            ++overlaps;
        ++skins;
        // A pause in about one call of eight keeps the container marked busy for longer, which
        // makes an overlap easier to catch. It has to come before the decrement.
        if ((skins.load() & 7) == 0)
            Sleep(1);
        --busy[reinterpret_cast<std::size_t>(container) % kContainers];
        return S_OK;
    }
    static constexpr std::size_t kContainers = 16;
    std::atomic<int> refs{0};
    std::atomic<int> skins{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> busy[kContainers] = {};
};

void* container(std::size_t i)
{
    // Adding 16 keeps container(0) from being a null pointer, and the modulo in Skin still maps it
    // to counter 0.
    return reinterpret_cast<void*>(i + CountingOwner::kContainers);
}

} // namespace

TEST(SkinningPool, WorkerCountFollowsTheProcessors)
{
    struct Case { unsigned processors; int workers; };
    // The results fit one worker fewer than the processors, held between 2 and 8: 4 gives 3, 16
    // gives 8, and 0 must not wrap round.
    const Case cases[] = {{0, 2}, {1, 2}, {2, 2}, {4, 3}, {9, 8}, {16, 8}};
    for (const Case& c : cases)
        EXPECT_EQ(SkinningWorkerCount(c.processors), c.workers) << c.processors;
}

TEST(SkinningPool, OutsideABatchSkinsAtOnce)
{
    CountingOwner owner;
    D3D_QueueSkinning(&owner, container(0));
    EXPECT_EQ(owner.skins.load(), 1);
    EXPECT_EQ(owner.refs.load(), 0);
    EXPECT_EQ(D3D_SkinningWorkersAlive(), 0);
}

TEST(SkinningPool, StopWithoutAPoolAndTwiceReturns)
{
    D3D_StopSkinningWorkers();
    D3D_StopSkinningWorkers();
    D3D_FlushBackgroundLoads();
    EXPECT_EQ(D3D_SkinningWorkersAlive(), 0);
}

TEST(SkinningPool, QueuedWorkIsDoneByTheFlushAndHoldsItsOwner)
{
    CountingOwner owner;
    D3D_BeginSkinningBatch();
    for (std::size_t i = 0; i < 8; ++i)
        D3D_QueueSkinning(&owner, container(i));
    EXPECT_TRUE(D3D_SkinningPending());
    D3D_EndSkinningBatch();
    EXPECT_FALSE(D3D_SkinningPending());
    EXPECT_EQ(owner.skins.load(), 8);
    // The owner lives on the stack, so a reference held beyond the batch would point at a dead
    // object.
    EXPECT_EQ(owner.refs.load(), 0);
    EXPECT_GE(D3D_SkinningWorkersAlive(), 2);
    D3D_FlushBackgroundLoads();  // nothing pending: returns once every worker is idle
    D3D_StopSkinningWorkers();
    EXPECT_EQ(D3D_SkinningWorkersAlive(), 0);
}

TEST(SkinningPool, StartFlushStopStress)
{
    CountingOwner owner;
    int queued_distinct = 0;
    for (int round = 0; round < 60; ++round) {
        D3D_BeginSkinningBatch();
        for (int k = 0; k < 40; ++k) {
            // Forty calls over 16 containers queue each one twice and eight of them a third time,
            // with the starting container shifting every round.
            D3D_QueueSkinning(&owner, container(static_cast<std::size_t>((round + k) % CountingOwner::kContainers)));
            if (k % 13 == 0)
                D3D_SyncSkinningQueue();
        }
        // Counts rounds, so the lower bound below is 60 * 16 = 960 skins, against an upper bound
        // of 2400 queue calls.
        queued_distinct += 1;
        if (round % 3 == 0)
            D3D_FlushBackgroundLoads();
        D3D_EndSkinningBatch();
        EXPECT_EQ(owner.refs.load(), 0) << round;
        // After a stop the next round has to start the workers again.
        if (round % 5 == 4)
            D3D_StopSkinningWorkers();
    }
    D3D_StopSkinningWorkers();
    EXPECT_EQ(owner.refs.load(), 0);
    EXPECT_EQ(owner.overlaps.load(), 0);
    // Every round queued every container at least once; a container queued again before a worker
    // took it is skinned once.
    EXPECT_GE(owner.skins.load(), queued_distinct * static_cast<int>(CountingOwner::kContainers));
    EXPECT_LE(owner.skins.load(), 60 * 40);
    EXPECT_EQ(D3D_SkinningWorkersAlive(), 0);
}
