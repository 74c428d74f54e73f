// The take-along holder keeps its objects while anything it watches lives.
#include "engine/core/take_along.h"
#include "engine_test_support.h"

using namespace engine_test;
namespace holder = tovel::core::TAKE_ALONG_HOLDER;

namespace {
using TakeAlong = EngineTest;
using pair_holder_t = holder::take_along_holder_t<int, std::shared_ptr<int>>;
} // namespace

// Checks how long a take-along holder keeps its objects. Each entry pairs a watched object with a
// kept one, and a node made in the core holds the holder. The watched objects are checked when the
// core steps, so a dead one releases nothing before that. The tests give up their own references
// and follow the rest through weak pointers.
TEST_F(TakeAlong, HolderOfOnlyGoneWatchersReleasesAtTheNextAdvance)
{
    CProcess process("Battle");
    auto core = make_core();
    auto h = std::make_shared<pair_holder_t>();
    auto kept = std::make_shared<int>(5);
    std::weak_ptr<int> kept_watch = kept;
    {
        auto watched = std::make_shared<int>(1);
        h->add(watched, std::move(kept));
    }
    std::weak_ptr<holder::implement_t> node = holder::make(core->node_state(), h);
    h.reset();
    EXPECT_TRUE(node.lock()->is_held());
    EXPECT_FALSE(kept_watch.expired());
    core->step(&process, false, 0.016);
    EXPECT_TRUE(node.expired());
    EXPECT_TRUE(kept_watch.expired());
}

TEST_F(TakeAlong, LiveNewestEntryKeepsOlderExpiredOnes)
{
    CProcess process("Battle");
    auto core = make_core();
    auto h = std::make_shared<pair_holder_t>();
    auto old_kept = std::make_shared<int>(1);
    std::weak_ptr<int> old_watch = old_kept;
    auto newest = std::make_shared<int>(2);
    {
        auto gone = std::make_shared<int>(0);
        h->add(gone, std::move(old_kept));
    }
    // One live watched object is enough to keep the whole holder: the older entry with its expired
    // one is not removed, so two entries remain after the step.
    h->add(newest, std::make_shared<int>(3));
    std::weak_ptr<holder::implement_t> node = holder::make(core->node_state(), h);
    core->step(&process, false, 0.016);
    EXPECT_FALSE(old_watch.expired());
    EXPECT_EQ(h->entries.size(), 2u);
    newest.reset();
    // The test's own reference must go as well, or it would keep the old object alive after the
    // node is released.
    h.reset();
    core->step(&process, false, 0.016);
    EXPECT_TRUE(old_watch.expired());
    EXPECT_TRUE(node.expired());
}

TEST_F(TakeAlong, HolderDiesWithItsCore)
{
    auto h = std::make_shared<pair_holder_t>();
    auto watched = std::make_shared<int>(1);
    auto kept = std::make_shared<int>(2);
    std::weak_ptr<int> kept_watch = kept;
    h->add(watched, std::move(kept));
    {
        auto core = make_core();
        holder::make(core->node_state(), h);
        // Leaves the core's node as the last holder. The watched object is still alive and no step
        // runs, so the release comes from the end of the core alone.
        h.reset();
    }
    EXPECT_TRUE(kept_watch.expired());
}
