// The tagged value of grid-menu cells: scalars, deep copies of strings, arrays, keyed objects
// and owned bodies, and moves that leave the source empty.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/any/any.h"

namespace {

struct counted_body_t : any::CBody {
    // Raises the caller's counter, and the destructor lowers it, so *live_ is the number of bodies
    // alive. The counter is borrowed and must outlive them.
    explicit counted_body_t(int* live, int v) : live_(live), value(v) { ++*live_; }
    ~counted_body_t() override { --*live_; }
    // The clone gets the same counter, so a copied value shows as one more live body.
    std::unique_ptr<any::CBody> Clone() const override { return std::make_unique<counted_body_t>(live_, value); }
    int* live_;
    int value;
};

TEST(AnyValue, ScalarsKeepTheirKindAndPayload)
{
    EXPECT_EQ(any::CAny().kind(), any::KIND_EMPTY);
    EXPECT_EQ(any::CAny(true).as_int(), 1);
    EXPECT_EQ(any::CAny(std::int32_t(-7)).kind(), any::KIND_INT);
    EXPECT_EQ(any::CAny(std::int32_t(-7)).as_int(), -7);
    EXPECT_EQ(any::CAny(std::uint32_t(9)).kind(), any::KIND_UINT);
    EXPECT_EQ(any::CAny(std::uint32_t(9)).as_int(), 9);
    // 2.75 is cut to 2, while 1e300 does not fit an int32 and gives the fallback passed in, as a
    // string does.
    EXPECT_EQ(any::CAny(2.75).as_int(), 2);
    EXPECT_EQ(any::CAny(1e300).as_int(-5), -5);
    EXPECT_EQ(any::CAny(L"x").as_int(-3), -3);
}

TEST(AnyValue, CopyOfAnArrayHoldingAnObjectIsDeep)
{
    any::object_t object;
    object[L"name"] = any::CAny(L"Lane");
    object[L"level"] = any::CAny(std::int32_t(12));
    any::CAny source(any::array_t{any::CAny(object), any::CAny(L"tail")});
    any::CAny copy;
    any::value_copy(copy, source);
    // The copy goes first, so a nested object shared with the source would be gone before the
    // reads below.
    any::value_destroy(copy);
    EXPECT_TRUE(copy.empty());
    ASSERT_NE(source.array(), nullptr);
    const any::object_t* kept = (*source.array())[0].object();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(*kept->at(L"name").string(), L"Lane");

    any::CAny second = source;
    (*second.array())[1] = any::CAny(L"changed");
    EXPECT_EQ(*(*source.array())[1].string(), L"tail");
}

TEST(AnyValue, BodiesAreClonedNeverShared)
{
    int live = 0;
    {
        any::CAny a(std::unique_ptr<any::CBody>(new counted_body_t(&live, 4)));
        any::CAny b = a;
        EXPECT_EQ(live, 2);
        EXPECT_NE(a.body(), b.body());
        EXPECT_EQ(static_cast<counted_body_t*>(b.body())->value, 4);
        // The move hands the body over without a clone: the two alive are now b's and c's.
        any::CAny c = std::move(a);
        EXPECT_TRUE(a.empty());
        EXPECT_EQ(live, 2);
        // One body goes and one clone comes, so the count stays at 2.
        c = b;
        EXPECT_EQ(live, 2);
    }
    EXPECT_EQ(live, 0);
}

TEST(AnyValue, CopyOntoItselfKeepsTheValue)
{
    any::CAny s(L"same");
    // Clearing the target before reading the source would lose the text here, since both are one
    // object.
    any::value_copy(s, s);
    EXPECT_EQ(*s.string(), L"same");
    s = s;
    EXPECT_EQ(*s.string(), L"same");
}

} // namespace
