// Golden draws of the battle rules' random distributions. The engine states are saved with the
// game, so every value and every step count here is fixed.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

#include "battle/logic/random.h"
#include "foundation/platform/random.h"

using namespace tovel::battle::logic;
using tovel::xorshift32_t;

namespace {

// Published xorshift seeds; their first outputs are known from the original paper.
xorshift32_t engine32()
{
    return xorshift32_t{2463534242u};
}

xorshift64_t engine64()
{
    // The state has to be set explicitly, because a default-constructed engine starts from another
    // value.
    xorshift64_t e;
    e.set_state(88172645463325252ull);
    return e;
}

// Compares the representation of a double, so the expected values fix every bit of it.
uint64_t bits(double d)
{
    return std::bit_cast<uint64_t>(d);
}

} // namespace

TEST(RandomEngines, RawOutputsMatchThePublishedSequences)
{
    xorshift32_t a = engine32();
    std::vector<uint32_t> outs32;
    for (int i = 0; i < 4; ++i)
        outs32.push_back(a());
    // 723471715 >> 1: the 32-bit engine hands out 31 bits.
    EXPECT_EQ(outs32, (std::vector<uint32_t>{361735857, 1248683453, 1032072400, 1004022591}));

    xorshift64_t b = engine64();
    std::vector<uint32_t> outs64;
    for (int i = 0; i < 4; ++i)
        outs64.push_back(b());
    // An output is the low word of the new state: the fourth, 1126861797, is 0x432a8be5, the low
    // half of the state checked next.
    EXPECT_EQ(outs64, (std::vector<uint32_t>{4225635760u, 2922169755u, 659725008u, 1126861797u}));
    EXPECT_EQ(b.state(), 0xe4093df8432a8be5ull);
    EXPECT_EQ(b.lo, 0x432a8be5u);
    EXPECT_EQ(b.hi, 0xe4093df8u);
}

TEST(RandomEngines, DiscardSkipsSteps)
{
    xorshift32_t a = engine32();
    tovel::xorshift32_discard(a, 3);
    // Three steps are skipped, so this is the fourth output of the sequence above.
    EXPECT_EQ(a(), 1004022591u);
    tovel::xorshift32_discard(a, 0);
    xorshift64_t b = engine64();
    b.discard(2);
    EXPECT_EQ(b(), 659725008u);
}

TEST(RandomDistributions, CanonicalDoublesAreBitExact)
{
    xorshift32_t a = engine32();
    // A draw takes two outputs, the first as the low part and the second as the high part. Here
    // that is (361735857 + 1248683453 * 2^31) / 2^62, about 0.5815; the next draw uses outputs
    // three and four.
    EXPECT_EQ(bits(xorshift32_canonical(a)), 0x3fe29b596f4ac7d3ull);
    EXPECT_EQ(bits(xorshift32_canonical(a)), 0x3fddec159fbd842dull);
    EXPECT_EQ(bits(xorshift32_canonical(a)), 0x3fb64c87eba51562ull);
    xorshift64_t b = engine64();
    // The same rule with 32-bit outputs: (4225635760 + 2922169755 * 2^32) / 2^64, about 0.6804.
    EXPECT_EQ(bits(xorshift64_canonical(b)), 0x3fe5c598b37f7bc3ull);
    EXPECT_EQ(bits(xorshift64_canonical(b)), 0x3fd0caa2f949d4a7ull);
    EXPECT_EQ(bits(xorshift64_canonical(b)), 0x3fb875063d271688ull);
}

TEST(RandomDistributions, BernoulliStepsOnlyForOpenProbabilities)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double p;
        bool expected;
        int steps;
    };
    // A probability of 1 or more is true and one of 0 or less is false, both without touching the
    // engine. NaN counts as false, also without a step. For 0.5 the draw is about 0.5815, which is
    // not below it, so the result is false after two steps.
    for (Case c : {Case{1.0, true, 0}, Case{2.0, true, 0}, Case{0.0, false, 0},
                   Case{-1.0, false, 0}, Case{nan, false, 0}, Case{0.5, false, 2}}) {
        xorshift32_t a = engine32();
        EXPECT_EQ(bernoulli_xorshift32(a, c.p), c.expected) << c.p;
        // The reference engine takes the expected number of steps; equal states prove the count.
        xorshift32_t ref = engine32();
        tovel::xorshift32_discard(ref, c.steps);
        EXPECT_EQ(a.s, ref.s) << c.p;
    }
    xorshift32_t a = engine32();
    xorshift64_t b = engine64();
    std::vector<bool> got32, got64;
    // The result is true when the canonical draw is below the probability. The first three 32-bit
    // draws are about 0.58, 0.47 and 0.09, so with 0.3 the third is the first success.
    for (int i = 0; i < 10; ++i) {
        got32.push_back(bernoulli_xorshift32(a, 0.3));
        got64.push_back(bernoulli_xorshift64(b, 0.3));
    }
    EXPECT_EQ(got32, (std::vector<bool>{false, false, true, true, false, false, false, false, false, false}));
    EXPECT_EQ(got64, (std::vector<bool>{false, true, true, false, true, false, false, false, false, false}));
}

TEST(RandomDistributions, UniformIntGoldenSequences)
{
    xorshift32_t a = engine32();
    xorshift64_t b = engine64();
    std::vector<int> got32, got64;
    for (int i = 0; i < 8; ++i) {
        // The range holds 23 values and the result is -5 plus the remainder by 23: 361735857
        // leaves 22, giving 17. On the 64-bit engine 4225635760 leaves 21, giving 16.
        got32.push_back(uniform_int_xorshift32(a, -5, 17));
        got64.push_back(uniform_int_xorshift64(b, -5, 17));
    }
    EXPECT_EQ(got32, (std::vector<int>{17, 16, -4, -2, 9, -1, -2, 0}));
    EXPECT_EQ(got64, (std::vector<int>{16, 16, -5, -1, 12, 4, 2, 8}));
    // The final states fix the number of outputs taken, not just the values drawn.
    EXPECT_EQ(a.s, 691148861u);
    EXPECT_EQ(b.state(), 16736801589742238903ull);
}

TEST(RandomDistributions, UniformIntFullRangeAndSingleValue)
{
    const int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    xorshift32_t a = engine32();
    // Two 31-bit outputs per full draw.
    EXPECT_EQ(uniform_int_xorshift32(a, lo, hi), 1248683453);
    // The first output of a pair supplies bit 31 and the second the lower 31 bits; adding the
    // minimum then flips bit 31. For the first draw 361735857 is odd, so the bit cancels and
    // 1248683453 remains. Here 1032072400 is even, so the result is 1004022591 - 2147483648 =
    // -1143461057.
    EXPECT_EQ(uniform_int_xorshift32(a, lo, hi), -1143461057);
    xorshift32_t ref = engine32();
    tovel::xorshift32_discard(ref, 4);
    EXPECT_EQ(a.s, ref.s);

    xorshift64_t b = engine64();
    // One output with its top bit inverted.
    EXPECT_EQ(uniform_int_xorshift64(b, lo, hi), int(4225635760u ^ 0x80000000u));
    EXPECT_EQ(uniform_int_xorshift64(b, lo, hi), 774686107);

    xorshift32_t c = engine32();
    // A range of one value is answered without a step, so the state stays at the seed.
    EXPECT_EQ(uniform_int_xorshift32(c, 42, 42), 42);
    EXPECT_EQ(c.s, 2463534242u);
    xorshift64_t d = engine64();
    EXPECT_EQ(uniform_int_xorshift64(d, -7, -7), -7);
    EXPECT_EQ(d.state(), 88172645463325252ull);
}

TEST(RandomDistributions, DrawBelowRejectsAndGathers)
{
    xorshift32_t a = engine32();
    // Only 0 lies below 1, so no output is spent.
    EXPECT_EQ(xorshift32_below(a, 1), 0u);
    EXPECT_EQ(a.s, 2463534242u);

    std::vector<uint32_t> got32, got64;
    xorshift64_t b = engine64();
    for (int i = 0; i < 8; ++i) {
        // An accepted output is reduced by its remainder: 361735857 is a multiple of 7 and gives
        // 0, and 1248683453 leaves 3.
        got32.push_back(xorshift32_below(a, 7));
        got64.push_back(xorshift64_below(b, 7));
    }
    EXPECT_EQ(got32, (std::vector<uint32_t>{0, 3, 2, 5, 0, 5, 4, 5}));
    EXPECT_EQ(got64, (std::vector<uint32_t>{3, 1, 5, 5, 3, 0, 5, 5}));

    // Above 2^31 the 31-bit engine takes two outputs per attempt.
    xorshift32_t c = engine32();
    // The first attempt joins 361735857 and 1248683453 into the 32-bit value 3396167101. It lies
    // past the last full block of 3000000000 values and is rejected; keeping it would favour small
    // results. The second attempt gives 1004022591.
    std::vector<uint32_t> big;
    for (int i = 0; i < 4; ++i)
        big.push_back(xorshift32_below(c, 3000000000u));
    EXPECT_EQ(big, (std::vector<uint32_t>{1004022591u, 187057141u, 2493058078u, 1574647174u}));
    EXPECT_EQ(c.s, 3149294349u);

    // Above 2^31 every attempt takes two outputs, so the draw ends after an even step count.
    xorshift32_t d = engine32();
    xorshift32_below(d, 0x80000001u);
    xorshift32_t ref = engine32();
    int steps = 0;
    // Steps the reference from the same seed until it reaches the state the draw left, which
    // counts the outputs taken.
    while (ref.s != d.s && steps < 64) {
        ref();
        ++steps;
    }
    EXPECT_EQ(steps % 2, 0);
    EXPECT_GE(steps, 2);
}

// The state whose next step gives the new state s (the xorshift step is invertible).
static uint32_t step_back(uint32_t s)
{
    // Solves y = x ^ (x << k). The lowest k bits of y are already those of x, and each pass makes
    // k more bits correct. For k = 5 the seven passes reach 40 bits, more than the 32 needed.
    auto undo_left = [](uint32_t y, int k) {
        uint32_t x = y;
        for (int i = 0; i < 32 / k + 1; ++i)
            x = y ^ (x << k);
        return x;
    };
    // The mirror image: the highest k bits are known first, and each pass extends them downwards.
    auto undo_right = [](uint32_t y, int k) {
        uint32_t x = y;
        for (int i = 0; i < 32 / k + 1; ++i)
            x = y ^ (x >> k);
        return x;
    };
    // The forward step shifts left by 13, right by 17 and left by 5, so the inverse undoes them
    // from last to first.
    return undo_left(undo_right(undo_left(s, 5), 17), 13);
}

TEST(RandomDistributions, DrawBelowThreeRejectsTheTopOutputs)
{
    // Outputs 2147483646 and 2147483647 lie in the uneven top of a draw below 3.
    for (uint32_t top : {0xFFFFFFFCu, 0xFFFFFFFFu}) {
        xorshift32_t e{step_back(top)};
        // A copy shows the coming outputs without moving the engine under test.
        xorshift32_t probe = e;
        ASSERT_GE(probe(), 2147483646u);
        uint32_t next = probe();
        // The second output must be acceptable, or the draw would go on to a third and the
        // expectations below would not hold.
        ASSERT_LT(next, 2147483646u);
        EXPECT_EQ(xorshift32_below(e, 3), next % 3);
        EXPECT_EQ(e.s, probe.s);
    }
    // A draw below 2^31 accepts every output: one step.
    xorshift32_t a = engine32();
    EXPECT_EQ(xorshift32_below(a, 0x80000000u), 361735857u);
}

TEST(RandomDistributions, WeightedPicksWalkTheEntries)
{
    const std::vector<weighted_entry_t> entries{{1.0, 10}, {2.5, 20}, {0.5, 30}, {4.0, 40}};
    weighted_list_t list{entries, sum_weights(entries.data(), entries.data() + entries.size(), 0.0)};
    EXPECT_EQ(list.total, 8.0);

    // Each variant has its own engine from the same seed, so one that took a different number of
    // outputs would drift apart from the others.
    xorshift32_t a = engine32(), a2 = engine32(), a3 = engine32();
    xorshift64_t b = engine64(), b2 = engine64();
    std::vector<int> got32, got64;
    for (int i = 0; i < 10; ++i) {
        // The draw is scaled by the total and walked along the running sums 1, 3.5, 4 and 8. The
        // first, 0.5815 * 8 = 4.65, falls in the last entry and gives 40; the second, 0.4675 * 8 =
        // 3.74, gives 30.
        got32.push_back(weighted_pick_xorshift32(a, list));
        EXPECT_EQ(weighted_pick_xorshift32_total(a2, entries, 8.0), got32.back());
        EXPECT_EQ(weighted_pick_xorshift32_sum(a3, entries), got32.back());
        got64.push_back(weighted_pick_xorshift64(b, list));
        EXPECT_EQ(weighted_pick_xorshift64_total(b2, entries, 8.0), got64.back());
    }
    EXPECT_EQ(got32, (std::vector<int>{40, 30, 10, 20, 40, 40, 40, 40, 20, 40}));
    EXPECT_EQ(got64, (std::vector<int>{40, 20, 10, 40, 20, 40, 40, 30, 40, 40}));

    // A total larger than the sum walks off the end and takes the last entry; a zero weight is
    // never taken.
    const std::vector<weighted_entry_t> gap{{1.0, 1}, {0.0, 2}, {1.0, 3}};
    xorshift32_t c = engine32();
    for (int i = 0; i < 50; ++i)
        EXPECT_NE(weighted_pick_xorshift32_total(c, gap, 2.0), 2);
    xorshift32_t d = engine32();
    // About 0.58 * 1000 is far past the real sum of 2.
    EXPECT_EQ(weighted_pick_xorshift32_total(d, gap, 1000.0), 3);
}

TEST(RandomDistributions, ShufflesAreGolden)
{
    std::vector<weighted_entry_t> entries;
    std::vector<word_triple_t> triples;
    std::vector<int> ints;
    for (int i = 0; i < 10; ++i) {
        // Weight and triple words are derived from the index, so the checks below also show that
        // an element moves as a whole.
        entries.push_back({i * 0.5, i});
        triples.push_back({{uint32_t(i), uint32_t(i * 2), uint32_t(i * 3)}});
        ints.push_back(i);
    }
    xorshift32_t a = engine32(), a2 = engine32();
    shuffle_xorshift32(a, entries);
    shuffle_triples_xorshift32(a2, triples);
    // One order serves both shuffles: it depends on the draws and not on the element type.
    const std::vector<int> order32{3, 7, 5, 0, 1, 9, 2, 4, 8, 6};
    for (size_t i = 0; i < order32.size(); ++i) {
        EXPECT_EQ(entries[i].value, order32[i]);
        EXPECT_EQ(entries[i].weight, order32[i] * 0.5);
        EXPECT_EQ(triples[i].w[2], uint32_t(order32[i] * 3));
    }
    xorshift64_t b = engine64();
    shuffle_ints_xorshift64(b, ints);
    EXPECT_EQ(ints, (std::vector<int>{6, 7, 8, 2, 1, 4, 9, 0, 5, 3}));

    std::vector<int> one{5};
    xorshift64_t c = engine64();
    shuffle_ints_xorshift64(c, one);
    // A single element needs no draw, so the engine keeps its state.
    EXPECT_EQ(c.state(), 88172645463325252ull);

    // The rules' int shuffle on the 32-bit engine: the same order as the entries above.
    std::vector<int> ints32(10);
    std::iota(ints32.begin(), ints32.end(), 0);
    xorshift32_t d = engine32();
    shuffle_ints(ints32, d);
    EXPECT_EQ(ints32, order32);
    std::vector<int> alone{5};
    xorshift32_t e = engine32();
    const xorshift32_t untouched = e;
    shuffle_ints(alone, e);
    EXPECT_EQ(e.s, untouched.s);
}

TEST(RandomDistributions, RoundHalfEvenDouble)
{
    struct Case {
        double x, expected;
    };
    // Ties go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4; other values go to the
    // nearest. Since -0.0 equals 0.0 in this comparison, the sign of a zero result is not checked.
    for (Case c : {Case{0.5, 0.0}, Case{-0.5, 0.0}, Case{2.5, 2.0}, Case{3.5, 4.0},
                   Case{-2.5, -2.0}, Case{-1.5, -2.0}, Case{1.4999, 1.0}, Case{2.5000001, 3.0},
                   Case{-3.7, -4.0}, Case{7.0, 7.0}}) {
        EXPECT_EQ(round_half_even_double(c.x), c.expected) << c.x;
    }
}

TEST(RandomEngines, ProgramWideXorshift128FollowsTheSameDrawRule)
{
    // The program-wide engine shares the draw-below rule of the rules' engines; its states are
    // loaded from saved floor seeds, so the draws are fixed too.
    const xorshift128_t saved = xorshift128_state;
    xorshift128_state = {123456789u, 362436069u, 521288629u, 88675123u};
    EXPECT_EQ(xorshift128_bits32(), 3701687786u); // the published first output
    // The check above spent one output; the state is set again so that the draws start from the
    // seed, with 3701687786 % 7 = 6 as the first.
    xorshift128_state = {123456789u, 362436069u, 521288629u, 88675123u};
    std::vector<uint32_t> small, big;
    for (int i = 0; i < 8; ++i)
        small.push_back(xorshift128_below(7));
    for (int i = 0; i < 3; ++i)
        big.push_back(xorshift128_below(3000000000u));
    EXPECT_EQ(small, (std::vector<uint32_t>{6, 3, 6, 2, 6, 1, 6, 5}));
    EXPECT_EQ(big, (std::vector<uint32_t>{137866584u, 395339113u, 1301295572u}));
    // The last word of the state is the latest output, and the last draw returned it unreduced
    // because it is below 3000000000.
    EXPECT_EQ(xorshift128_state.w, 1301295572u);
    EXPECT_EQ(xorshift128_below(1), 0u);
    EXPECT_EQ(xorshift128_state.w, 1301295572u);
    xorshift128_state = saved;
}

TEST(RandomEngines, DefaultStateAndFirstOutputs)
{
    xorshift64_t e;
    EXPECT_EQ(e.state(), 0x0139408DCBBF7A44ull);
    EXPECT_EQ(e.lo, 0xCBBF7A44u);
    EXPECT_EQ(e.hi, 0x0139408Du);
    EXPECT_EQ(e(), 0xFBDE15B0u);
    EXPECT_EQ(e.state(), 0x79690975FBDE15B0ull);

    xorshift32_t one{1};
    // By hand from state 1: the left shift by 13 gives 0x2001, the right shift by 17 adds nothing,
    // and the left shift by 5 gives 0x42021. Half of that is 135184.
    EXPECT_EQ(one(), 135184u);
    EXPECT_EQ(one.s, 0x00042021u);
}

TEST(RandomEngines, ZeroStatesStayZero)
{
    // Shifts and exclusive-ors of zero give zero, so an engine in this state can never leave it,
    // by stepping or by jumping.
    xorshift64_t e(0);
    xorshift32_t e32{0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(e(), 0u);
        EXPECT_EQ(e32(), 0u);
    }
    e.discard(0x100000001ull);
    tovel::xorshift32_discard(e32, 0x100000001ull);
    EXPECT_EQ(e.state(), 0u);
    EXPECT_EQ(e32.s, 0u);
}

TEST(RandomEngines, JumpAheadMatchesSteppingOneByOne)
{
    // Zero must leave the state alone; the other counts include values on both sides of 128 and
    // one just above 2^16.
    for (uint64_t count : {0ull, 1ull, 2ull, 127ull, 128ull, 129ull, 1000ull, 65537ull}) {
        xorshift64_t jumped, stepped;
        jumped.discard(count);
        for (uint64_t i = 0; i < count; ++i)
            stepped();
        EXPECT_EQ(jumped.state(), stepped.state()) << count;

        xorshift32_t j32{2463534242u}, s32{2463534242u};
        tovel::xorshift32_discard(j32, count);
        for (uint64_t i = 0; i < count; ++i)
            s32();
        EXPECT_EQ(j32.s, s32.s) << count;
    }
}

TEST(RandomEngines, JumpAheadTakesAFull64BitCount)
{
    // 2^32 + 1 steps: one jump equals the jump by 2^32 followed by a single step, and two jumps
    // of 2^31 followed by one step; a count cut to 32 bits would give the state after one step.
    xorshift64_t whole, halves, one;
    whole.discard(0x100000001ull);
    // Chaining works on the same engine only because discard returns a reference to it; a returned
    // copy would lose the second jump.
    halves.discard(0x80000000ull).discard(0x80000000ull);
    halves();
    one();
    EXPECT_EQ(whole.state(), halves.state());
    EXPECT_NE(whole.state(), one.state());

    xorshift32_t w32{1}, h32{1};
    tovel::xorshift32_discard(w32, 0x100000001ull);
    tovel::xorshift32_discard(tovel::xorshift32_discard(h32, 0x80000000ull), 0x80000000ull);
    h32();
    EXPECT_EQ(w32.s, h32.s);
}

// A delta of the same sign adds to the counter, one of the opposite sign replaces it: -5 and 4
// give 4, not -1. A zero delta keeps the counter, and sums stop at the 32-bit limits instead of
// wrapping.
TEST(RandomEngines, SignedAccumulateRestartsOnASignChange)
{
    struct Case {
        int32_t counter, delta, result;
    } cases[] = {
        {5, -3, -3}, {-5, -3, -8}, {0, -3, -3}, {7, 0, 7}, {-7, 0, -7}, {-5, 4, 4}, {5, 4, 9},
        {INT32_MAX, 1, INT32_MAX}, {INT32_MIN, -1, INT32_MIN},
    };
    for (const Case& c : cases) {
        int32_t counter = c.counter;
        EXPECT_EQ(tovel::signed_accumulate(counter, c.delta), c.result) << c.counter << " " << c.delta;
        EXPECT_EQ(counter, c.result);
    }
}

TEST(RandomDistributions, ClampFloatTestsTheUpperBoundFirst)
{
    EXPECT_EQ(clamp_float(5.0f, 0.0f, 3.0f), 3.0f);
    EXPECT_EQ(clamp_float(-1.0f, 0.0f, 3.0f), 0.0f);
    EXPECT_EQ(clamp_float(2.0f, 0.0f, 3.0f), 2.0f);
    EXPECT_EQ(clamp_float(2.0f, 3.0f, 0.0f), 0.0f) << "with low above high, the upper bound wins";
    // NaN fails both comparisons and comes back unchanged.
    EXPECT_TRUE(std::isnan(clamp_float(NAN, 0.0f, 3.0f)));
}

TEST(RandomDistributions, UniformInt64TakesWhatItsRangeNeeds)
{
    xorshift64_t engine, copy;
    EXPECT_EQ(uniform_int64({5, 5}, engine), 5);
    EXPECT_EQ(engine, copy) << "a single value takes no output";

    xorshift64_t full;
    xorshift64_t outputs = full;
    // Separate declarators are evaluated from left to right, so a is certainly the first output;
    // two calls inside one expression would have no fixed order.
    const uint64_t a = outputs(), b = outputs();
    // The first output forms the high word. The offset is added in unsigned arithmetic, where
    // wrapping is defined.
    EXPECT_EQ(uniform_int64({INT64_MIN, INT64_MAX}, full), int64_t(uint64_t(INT64_MIN) + ((a << 32) | b)));
    EXPECT_EQ(full, outputs) << "the full range takes exactly two outputs";

    xorshift64_t small, reference;
    for (int i = 0; i < 200; ++i) {
        const int64_t v = uniform_int64({-3, 3}, small);
        EXPECT_GE(v, -3);
        EXPECT_LE(v, 3);
        // Seven values of 32 bits an output: the same rejection as the 32-bit draw below 7.
        EXPECT_EQ(v, int64_t(uniform_int_xorshift64(reference, -3, 3)));
    }
    EXPECT_EQ(small, reference);

    xorshift64_t wide, parts;
    // Both ends of the range are included, so 0 to 2^40 holds 2^40 + 1 values.
    const uint64_t n = (uint64_t(1) << 40) + 1;
    const uint64_t hi = parts(), lo = parts();
    const uint64_t r = (hi << 32) | lo;
    // An attempt is accepted when its quotient is below that of the largest 64-bit value, here
    // 16777215. Otherwise further outputs would be taken and the two checks below would not apply.
    ASSERT_LT(r / n, UINT64_MAX / n) << "the first attempt from this state is accepted";
    EXPECT_EQ(uniform_int64({0, int64_t(1) << 40}, wide), int64_t(r % n));
    EXPECT_EQ(wide, parts) << "a range above 2^32 takes two outputs an attempt";
}
