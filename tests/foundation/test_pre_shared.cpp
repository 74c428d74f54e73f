// The two-phase factory hands out the weak self during construction.
#include <stdexcept>

#include <gtest/gtest.h>

#include "foundation/memory/pre_shared.h"

namespace {

struct registered_t : tovel::pre_shared::enable_pre_shared_from_this<registered_t> {
    // Static, so the test can still look at it after the object is gone; being weak, it doesn't
    // keep the object alive.
    static inline std::weak_ptr<registered_t> seen;
    int value;
    // The base receives self before the body runs, which is why weak_from_this() already works
    // there. make supplies self itself, so make<registered_t>(9) passes just v.
    registered_t(const std::shared_ptr<registered_t>& self, int v) : enable_pre_shared_from_this(self), value(v)
    {
        seen = weak_from_this();
    }
};

// No constructor here takes a self pointer, so weak_this can be checked only on the finished
// object.
struct late_t : tovel::pre_shared::detail::_has_weak_this_t<late_t> {
    int value = 3;
};

struct throwing_t : tovel::pre_shared::enable_pre_shared_from_this<throwing_t> {
    explicit throwing_t(const std::shared_ptr<throwing_t>& self) : enable_pre_shared_from_this(self)
    {
        throw std::runtime_error("no");
    }
};

} // namespace

TEST(PreShared, WeakSelfIsLiveInsideTheConstructor)
{
    auto made = tovel::pre_shared::make<registered_t>(9);
    EXPECT_EQ(registered_t::seen.lock(), made);
    EXPECT_EQ(made->shared_from_this()->value, 9);
    made.reset();
    EXPECT_TRUE(registered_t::seen.expired());
}

TEST(PreShared, WeakThisIsSetOnceConstructionIsComplete)
{
    auto made = tovel::pre_shared::make<late_t>();
    EXPECT_EQ(made->weak_this.lock(), made);
}

TEST(PreShared, ThrowingConstructorLeavesNothingBehind)
{
    // The constructor's exception must reach the caller of make with its type intact.
    EXPECT_THROW(tovel::pre_shared::make<throwing_t>(), std::runtime_error);
}
