// The deciders' weighted choice with memory: entries without weight, a single entry, the first
// pick of a fresh memory, a rare repeat drawn again, a common pick that gives way to a young
// streak, every remaining entry removed, and a stale memory forgetting its pick ages.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/logic/rules_state.h"
#include "battle/logic/weighted_choice.h"

using namespace tovel::battle::logic;

namespace {

class WeightedChoice : public ::testing::Test {
protected:
    void SetUp() override { reset_rules_state(); }
    void TearDown() override { reset_rules_state(); }
};

// The pick the draw alone makes for entries sorted largest first.
uint8_t plain_draw(std::vector<weighted_choice_t> sorted, xorshift64_t g)
{
    g.discard(1);
    double total = 0.0;
    for (const auto& e : sorted)
        total += e.weight;
    double d = xorshift64_canonical(g) * std::nextafter(total, 0.0);
    for (const auto& e : sorted) {
        if (d < e.weight)
            return e.choice;
        d -= e.weight;
    }
    return sorted.back().choice;
}

} // namespace

TEST_F(WeightedChoice, NoWeightAnswersTheDefaultAndCommitsNothing)
{
    choice_memory_t memory;
    xorshift64_t g;
    const xorshift64_t before = g;
    EXPECT_EQ(choose_weighted({{0.0, 1}, {-2.0, 2}, {NAN, 3}}, 9, memory, g), 9);
    EXPECT_EQ(memory.picks, 0);
    EXPECT_EQ(g, before);
}

TEST_F(WeightedChoice, OneEntryIsCommittedWithoutADraw)
{
    choice_memory_t memory;
    xorshift64_t g;
    const xorshift64_t before = g;
    EXPECT_EQ(choose_weighted({{0.0, 1}, {0.3, 2}}, 9, memory, g), 2);
    EXPECT_EQ(g, before);
    EXPECT_EQ(memory.last, 2);
    EXPECT_EQ(memory.repeats, 1);
    EXPECT_EQ(memory.picks, 1);
    EXPECT_EQ(memory.picked_at.at(2), 1);
    // The same again is a streak of two.
    choose_weighted({{0.3, 2}}, 9, memory, g);
    EXPECT_EQ(memory.repeats, 2);
}

TEST_F(WeightedChoice, FreshMemoryKeepsTheFirstPick)
{
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        choice_memory_t memory;
        xorshift64_t g(seed * 0x9E3779B97F4A7C15ull);
        const std::vector<weighted_choice_t> entries{{0.1, 1}, {0.9, 2}};
        const uint8_t expected = plain_draw({{0.9, 2}, {0.1, 1}}, g);
        EXPECT_EQ(choose_weighted(entries, 0, memory, g), expected);
        EXPECT_EQ(memory.last, expected);
    }
}

TEST_F(WeightedChoice, RareRepeatIsDrawnAgainFromTheOthers)
{
    // Find a generator state whose plain draw picks the rare entry.
    const std::vector<weighted_choice_t> sorted{{0.9, 2}, {0.1, 1}};
    xorshift64_t g(12345);
    while (plain_draw(sorted, g) != 1)
        g();
    // A streak of one rare pick: share 0.1 with n = 1 is long enough, the other choice is taken.
    choice_memory_t memory;
    memory.commit(1);
    xorshift64_t a = g;
    EXPECT_EQ(choose_weighted({{0.1, 1}, {0.9, 2}}, 0, memory, a), 2);
    EXPECT_EQ(memory.last, 2);
    // Share 0.4 with a streak of one stands.
    const std::vector<weighted_choice_t> even{{0.6, 2}, {0.4, 1}};
    xorshift64_t h(777);
    while (plain_draw(even, h) != 1)
        h();
    choice_memory_t second;
    second.commit(1);
    EXPECT_EQ(choose_weighted({{0.4, 1}, {0.6, 2}}, 0, second, h), 1);
    EXPECT_EQ(second.repeats, 2);
}

TEST_F(WeightedChoice, EveryEntryOfTheRepeatedChoiceRemovedKeepsThePick)
{
    // Two entries, both of choice 1: the repeat is rare, but nothing else is left.
    choice_memory_t memory;
    memory.commit(1);
    xorshift64_t g(99);
    EXPECT_EQ(choose_weighted({{0.1, 1}, {0.05, 1}}, 7, memory, g), 1);
    EXPECT_EQ(memory.repeats, 2);
}

TEST_F(WeightedChoice, CommonPickAgainstTheAgeOfTheOtherChoices)
{
    const std::vector<weighted_choice_t> sorted{{0.95, 2}, {0.05, 1}};
    xorshift64_t g(4242);
    while (plain_draw(sorted, g) != 2)
        g();
    // Choice 1 was picked just now: its age 0 is too young for the band of share 0.95, and the
    // common pick stands.
    choice_memory_t memory;
    memory.commit(2);
    memory.commit(1);
    xorshift64_t a = g;
    EXPECT_EQ(choose_weighted({{0.05, 1}, {0.95, 2}}, 0, memory, a), 2);
    EXPECT_EQ(memory.last, 2);
    EXPECT_EQ(memory.repeats, 1);
    // A stale stamp forgets the ages: with no age left the band holds and the last choice is
    // kept once more.
    choice_memory_t stale;
    stale.commit(1);
    set_choice_stamp(choice_stamp() + 1);
    xorshift64_t b = g;
    EXPECT_EQ(choose_weighted({{0.05, 1}, {0.95, 2}}, 0, stale, b), 1);
    EXPECT_EQ(stale.repeats, 2);
    EXPECT_EQ(stale.picked_at.size(), 1u);
    EXPECT_EQ(stale.stamp, choice_stamp());
}
