// The battle's master seed from the persistent integers and its generators.
#include <gtest/gtest.h>

#include <vector>

#include "battle/system/battle_seed.h"

using namespace tovel::battle;

namespace {

// Compares all four words, so two swapped words count as a difference just as a wrong value does.
bool same(const xorshift128_t& a, const xorshift128_t& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

} // namespace

TEST(BattleSeed, AllZeroWordsGiveTheFixedState)
{
    // An empty list leaves every word zero. An xorshift state of zero can only yield zeros, so a
    // fixed nonzero state has to take its place.
    xorshift128_t s = battle_seed_from({});
    EXPECT_TRUE(same(s, {0x075BCD15u, 0x159A55E5u, 0x1F123BB5u, 0u}));
}

TEST(BattleSeed, FewIntegersAdvanceTwiceWithoutSwaps)
{
    // Six integers: n = 0x12345678 >> 16 = 0x1234, k = (0x1234 & 31) + 3 = 23.
    std::vector<int32_t> p{0, 0, 0, 0, 0, 0, 0x12345678};
    xorshift128_t s = battle_seed_from(p);
    xorshift128_t expected{0, 0, 0, 0};
    // 46 is two advances of 23 steps in one go, which is only equal because no swap comes between
    // them.
    xorshift128_advance(expected, 46);
    // Xorshift steps keep a zero state at zero, so the same fixed state is expected here as for an
    // empty list.
    if (expected.x == 0 && expected.y == 0 && expected.z == 0 && expected.w == 0)
        expected = {0x075BCD15u, 0x159A55E5u, 0x1F123BB5u, 0u};
    EXPECT_TRUE(same(s, expected));
}

TEST(BattleSeed, PersistentSevenPicksTheSwap)
{
    // Entries 8 to 11 become the words x, y, z and w. Entry 6 is 0, so only entry 7 shapes the
    // step count.
    std::vector<int32_t> base{0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4};
    struct Case {
        int32_t m;
        int swap_a, swap_b; // -1: no swap
    } cases[] = {{0, -1, -1}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {4, 1, 2}, {5, 1, 3}, {6, 2, 3}, {7, -1, -1},
                 {-1, -1, -1}, {-6, -1, -1}};
    for (const Case& c : cases) {
        std::vector<int32_t> p = base;
        p[7] = c.m;
        // The low five bits keep k between 3 and 34 even for a negative value: 1 gives 4, and -1
        // gives 31 + 3 = 34.
        const uint64_t k = ((0u ^ uint32_t(c.m)) & 31) + 3;
        xorshift128_t e{1, 2, 3, 4};
        xorshift128_advance(e, k);
        uint32_t* w[4] = {&e.x, &e.y, &e.z, &e.w};
        // The swap belongs between the two advances; the second one then mixes the exchanged
        // words.
        if (c.swap_a >= 0)
            std::swap(*w[c.swap_a], *w[c.swap_b]);
        xorshift128_advance(e, k);
        EXPECT_TRUE(same(battle_seed_from(p), e)) << c.m;
    }
}

TEST(BattleSeed, GeneratorsTakeTheirHighWordAndDiscard)
{
    xorshift128_t seed{0x11111111u, 0x22222222u, 0x80000001u, 0x44444444u};
    battle_generators_t g = battle_generators_from(seed);
    tovel::Xorshift::xorshift_t<64> rtrap;
    // Rotating 0x80000001 left by 30 gives 0x60000000. Only the high word is set, so the low word
    // keeps its default.
    rtrap.hi = rol32(0x80000001u, 30);
    rtrap.discard(13);
    EXPECT_EQ(g.rtrap.state(), rtrap.state());
    tovel::Xorshift::xorshift_t<64> rlocate;
    rlocate.hi = 0x11111111u;
    rlocate.discard(3);
    EXPECT_EQ(g.rlocate.state(), rlocate.state());
    EXPECT_NE(g.racqs[0].state(), g.racqs[1].state());
}

TEST(BattleSeed, SpawnSeedsRotateByTheCell)
{
    // With every word 1, each output is a single bit whose position shows the rotation: 0x80000000
    // is 31 and 4 is 2.
    xorshift128_t seed{1, 1, 1, 1};
    uint32_t out[4];
    spawn_seeds(seed, -1, 2, out);
    // A negative coordinate rotates by its low five bits: -1 is 31.
    EXPECT_EQ(out[0], rol32(1, (uint32_t(-1) ^ 2u) & 31));
    EXPECT_EQ(out[1], 0x80000000u);
    EXPECT_EQ(out[2], 4u);
    EXPECT_EQ(out[3], 2u);
}
