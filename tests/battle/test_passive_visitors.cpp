// Passive record visitors: what each reads from a record and when it stops a walk.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "battle/logic/passive_visitors.h"
#include "data/info_records.h"

using namespace tovel::battle::logic;
using tovel::info::passiveinf_t;

namespace {

passiveinf_t record(int32_t p16, int32_t p20 = INT32_MIN, int32_t p24 = INT32_MIN, int32_t p28 = INT32_MIN,
                    float f32 = 0, float f36 = 0, float f40 = 0)
{
    passiveinf_t r{};
    r.param = p16;
    r.param2 = p20;
    r.param3 = p24;
    r.param4 = p28;
    r.value = f32;
    r.value2 = f36;
    r.value3 = f40;
    return r;
}

// Walks the records like a passive query: stops at the first true.
bool walk(const std::vector<passiveinf_t>& records, const passive_visitor_t& v)
{
    for (const passiveinf_t& r : records)
        if (v(r))
            return true;
    return false;
}

} // namespace

TEST(PassiveVisitors, ReadersTakeTheRecordsOffsets)
{
    passiveinf_t r = record(1, 2, 3, 4, 5.5f, 6.5f, 7.5f);
    EXPECT_EQ(r.param, 1);
    EXPECT_EQ(r.param2, 2);
    EXPECT_EQ(r.param3, 3);
    EXPECT_EQ(r.param4, 4);
    EXPECT_EQ(passive_side_value(r, 0), 5.5f);
    EXPECT_EQ(passive_side_value(r, 1), 6.5f);
    EXPECT_EQ(passive_side_value(r, 2), 7.5f);
}

TEST(PassiveVisitors, MatchStopsAtTheFirstRecordOfTheId)
{
    std::vector<passiveinf_t> rs{record(5, 1, 0), record(7, 2, 1), record(7, 3, 0)};
    int32_t value = 0;
    bool flag = false;
    EXPECT_TRUE(walk(rs, match_param_visitor(7, value, flag, true)));
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(flag);
    EXPECT_TRUE(walk(rs, match_param_visitor(7, value, flag, false))); // kind 104: p24 == 0
    EXPECT_FALSE(flag);
    EXPECT_FALSE(walk(rs, match_param_visitor(9, value, flag, true)));
}

TEST(PassiveVisitors, GatheringVisitorsSeeEveryRecord)
{
    std::vector<passiveinf_t> rs{record(1, 0, 0, 0, 2.0f), record(0, 0, 0, 0, 3.0f), record(4, 0, 0, 0, 0.5f)};
    double sum = 0, best = 0;
    std::vector<int32_t> ids;
    EXPECT_FALSE(walk(rs, sum_value_visitor(sum)));
    EXPECT_FALSE(walk(rs, max_value_visitor(best)));
    EXPECT_FALSE(walk(rs, collect_param_visitor(ids)));
    EXPECT_EQ(sum, 5.5);
    EXPECT_EQ(best, 3.0);
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 4}));
}

TEST(PassiveVisitors, Kind25MasksClearOnlyTheirBits)
{
    // Byte 16 sets bits 0-7, byte 17 bits 0-7: only 1, 3, 4, 5 and 8-11 clear.
    passiveinf_t all = record(0xFFFF);
    uint16_t mask = 0xFFFF;
    walk({all}, passive56_mask_visitor(mask, true));
    EXPECT_EQ(mask, 0xF0C5);
    mask = 0xFFFF;
    walk({all}, passive56_mask_visitor(mask, false));
    EXPECT_EQ(mask, 0xF0C7);
    EXPECT_TRUE(walk({record(2)}, free_to_act_visitor()));
    EXPECT_FALSE(walk({record(1)}, free_to_act_visitor()));
    EXPECT_TRUE(walk({record(0x100)}, action_allowed_visitor()));
    int32_t ored = 0;
    walk({record(1), record(4)}, mask_or_visitor(ored));
    EXPECT_EQ(ored, 5);
}

TEST(PassiveVisitors, Kind14LimitsTheStep)
{
    struct Case {
        int32_t p16, p20, p24, value;
        int32_t new_value, total, minimum;
    } cases[] = {
        {7, 5, 20, 10, 15, 5, 7},  // d = 10 limited to 5
        {7, 10, 20, 10, 20, 10, 7}, // d equal to p20: all of it
        {7, -1, 20, 10, 10, 0, 7},  // p20 negative: only the minimum
        {99, 5, 5, 10, 10, 0, 50},  // d negative: nothing added
    };
    for (const Case& c : cases) {
        int32_t value = c.value, total = 0, minimum = 50;
        walk({record(c.p16, c.p20, c.p24)}, kind14_visitor(value, total, minimum));
        EXPECT_EQ(value, c.new_value);
        EXPECT_EQ(total, c.total);
        EXPECT_EQ(minimum, c.minimum);
    }
}

TEST(PassiveVisitors, Kind117LeavesOutTheOpenInterval)
{
    passiveinf_t r = record(3, 0, 0, 0, 0.25f, 0.75f);
    for (double ratio : {0.25, 0.5, 0.75, 0.8, 0.1}) {
        std::set<int32_t> out;
        walk({r}, ratio_visitor(ratio, out));
        EXPECT_EQ(out.count(3), ratio <= 0.25 || ratio > 0.75 ? 1u : 0u) << ratio;
    }
}

TEST(PassiveVisitors, Kind3SelectsByIdOrByTheRecordFlag)
{
    double total = 0;
    EXPECT_FALSE(walk({record(8, 0, 0, 0, 0.5f)}, side_value_visitor(8, 0, 0, total)));
    EXPECT_EQ(total, 0.5);
    EXPECT_TRUE(walk({record(INT32_MIN, 0, 0, 0, 0.0f, 1.0f)}, side_value_visitor(9, 0x80, 1, total)));
    EXPECT_EQ(total, 1.5);
    EXPECT_FALSE(walk({record(INT32_MIN, 0, 0, 0, 9.0f)}, side_value_visitor(9, 0x00, 0, total)));
    EXPECT_EQ(total, 1.5);
}

TEST(PassiveVisitors, Kind121ComparesTheSixParameters)
{
    bool matched = false;
    EXPECT_TRUE(walk({record(4, INT32_MIN, 9, 0, NAN, 3.9f)}, compare_params_visitor(4, 3, matched)));
    EXPECT_TRUE(matched);
    matched = false;
    EXPECT_TRUE(walk({record(4, INT32_MIN, 9, 5, NAN)}, compare_params_visitor(4, 0, matched))); // unset reads 0
    matched = false;
    EXPECT_FALSE(walk({record(5, 3)}, compare_params_visitor(4, 3, matched)));
    EXPECT_FALSE(matched);
}

TEST(PassiveVisitors, ChanceDrawsOnlyBetweenZeroAndOne)
{
    tovel::xorshift32_t engine{1};
    double total = 0;
    walk({record(0, 50, 0, 0, 1.0f)}, chance_bonus_visitor(engine, false, false, 0, 100.0, total));
    EXPECT_EQ(total, 50.0);
    EXPECT_EQ(engine.s, 1u); // a sure chance takes no draw
    walk({record(0, 50, 0, 0, 0.0f)}, chance_bonus_visitor(engine, false, false, 0, 100.0, total));
    EXPECT_EQ(engine.s, 1u);
    walk({record(2, 50, 0, 0, 1.0f)}, chance_bonus_visitor(engine, false, false, 0, 100.0, total));
    EXPECT_EQ(total, 50.0); // p16 set without the flag: skipped
    walk({record(0, 50, 0, 0, 0.5f)}, chance_bonus_visitor(engine, false, false, 0, 100.0, total));
    EXPECT_NE(engine.s, 1u);
}

TEST(PassiveVisitors, EvasionBonusTakesTheLargerValueOfItsCategories)
{
    struct row_t {
        uint8_t categories;
        float f32, f36;
        double added;
    } rows[] = {
        {1, 0.25f, 0.5f, 0.25}, {2, 0.25f, 0.5f, 0.5}, {3, 0.25f, 0.5f, 0.5}, {3, 0.75f, 0.5f, 0.75},
        {1, -0.25f, 0.5f, 0.0}, {0, 0.25f, 0.5f, 0.0}, {1, NAN, 0.5f, 0.0}, {3, NAN, 0.5f, 0.5},
    };
    for (const row_t& r : rows) {
        double total = 1.0;
        EXPECT_FALSE(walk({record(0, 0, 0, 0, r.f32, r.f36)}, hit_bonus_visitor(r.categories, total)));
        EXPECT_EQ(total, 1.0 + r.added) << int(r.categories) << " " << r.f32 << " " << r.f36;
    }
}

// The filtered extremes read only records of the id (or of no id) whose category the flags allow:
// category 1 with bit 0, category 3 with bit 1; the kept values go to the minimum when negative,
// to the maximum otherwise, and the walk sees every record.
TEST(PassiveVisitors, FilteredExtremesKeepOnlyTheAllowedCategoriesOfTheId)
{
    struct Case {
        uint32_t flags;
        double minimum, maximum;
    };
    const std::vector<passiveinf_t> rs{
        record(1, INT32_MIN, 0, 0, 0, -2.0f), // category 1, any id
        record(1, 7, 0, 0, 0, 4.0f),          // category 1, this id
        record(3, 7, 0, 0, 0, -5.0f),         // category 3, this id
        record(3, INT32_MIN, 0, 0, 0, 6.0f),  // category 3, any id
        record(1, 8, 0, 0, 0, -9.0f),         // another id
        record(2, 7, 0, 0, 0, 9.0f),          // a category no flag allows
    };
    for (const Case& c : {Case{0, 0, 0}, Case{1, -2, 4}, Case{2, -5, 6}, Case{3, -5, 6}}) {
        double minimum = 0, maximum = 0;
        EXPECT_FALSE(walk(rs, value2_extremes_filtered_visitor(7, c.flags, minimum, maximum))) << c.flags;
        EXPECT_EQ(minimum, c.minimum) << c.flags;
        EXPECT_EQ(maximum, c.maximum) << c.flags;
    }
}

// Kind 134 makes sure the set holds 0x2400002B whatever the record says, and never stops the walk.
TEST(PassiveVisitors, Kind134PutsItsOneIdInTheSetOnce)
{
    std::set<int32_t> ids{5};
    EXPECT_FALSE(walk({record(1), record(2, 3)}, kind134_visitor(ids)));
    EXPECT_EQ(ids, (std::set<int32_t>{5, 0x2400002B}));
}

// The replacing visitor stops at the first record whose p16 is the word, which takes that record's
// p20; a word no record names stays.
TEST(PassiveVisitors, ReplaceIdTakesTheFirstMatchingRecordsSecondParameter)
{
    const std::vector<passiveinf_t> rs{record(4, 40), record(5, 50), record(5, 51), record(50, 500)};
    int32_t word = 5;
    EXPECT_TRUE(walk(rs, replace_id_visitor(word)));
    EXPECT_EQ(word, 50);
    int32_t other = 6;
    EXPECT_FALSE(walk(rs, replace_id_visitor(other)));
    EXPECT_EQ(other, 6);
}
