// The memoised applicability test: the side gate, one test per unit and record, and how the
// codes are read.
#include "tests/battle/effect_test_support.h"

#include "battle/logic/effect_memo.h"

using namespace effect_test;
using namespace tovel::battle::logic;

namespace {

constexpr int32_t hero = 0x11000001;
constexpr int32_t foe = 0x11000002;

// The counter lives in the fixture, so calls adds up the runs of all the tests made by counting()
// within one case. A count that stays put proves the answer came from the memo or from the gate
// before it.
class Memo : public EffectTest {
protected:
    void SetUp() override
    {
        EffectTest::SetUp();
        write_table<info::unitinf_t>(L"btUnit", {unit_record(hero), unit_record(foe)});
        write_table<info::levelinf_t>(L"btLevel", level_table());
        user = make_player(hero);
    }
    // Each call builds a new test that captures the fixture by pointer and its code by value, so
    // it must not outlive the case that made it.
    effect_test_fn counting(int32_t code)
    {
        return [this, code](tovel::battle::unit::unit_t&, tovel::battle::unit::unit_t&, const info::skillinf_t&,
                            int32_t) {
            ++calls;
            return code;
        };
    }
    std::shared_ptr<tovel::battle::unit::player_unit_t> user;
    int calls = 0;
};

} // namespace

TEST_F(Memo, EmptyCandidateAndRejectedSideStoreNothing)
{
    const info::skillinf_t r = effect_record(1, 4);
    effect_memo_t memo;
    effect_candidate_t empty;
    // The test would answer 2, so not_applicable can come from nothing but the missing target.
    EXPECT_EQ(memo_effect_test(*user, empty, r, memo, counting(2), 0), not_applicable);
    EXPECT_FALSE(memo_effect_applies(*user, empty, r, memo, counting(2), nullptr));
    // The filter 0x10 rejects an enemy of the acting player, so the side gate answers before the
    // test runs and leaves no code behind for this unit.
    const info::skillinf_t friendly_only = effect_record(1, 4, 0, 0, 0x10);
    effect_candidate_t enemy{make_enemy(foe)};
    EXPECT_EQ(memo_effect_test(*user, enemy, friendly_only, memo, counting(2), 0), not_applicable);
    EXPECT_TRUE(memo.empty());
    EXPECT_EQ(calls, 0);
}

TEST_F(Memo, TheTestRunsOncePerUnit)
{
    const info::skillinf_t r = effect_record(1, 4);
    effect_memo_t memo;
    effect_candidate_t a{make_enemy(foe)};
    // Built from the same table record as a, yet a unit of its own: the memo keeps units apart,
    // not table ids.
    effect_candidate_t b{make_enemy(foe)};
    EXPECT_EQ(memo_effect_test(*user, a, r, memo, counting(1), 0), applies_in_facing);
    user->dir = 5;
    // Another facing, another option, another answer of the test: the stored code holds.
    EXPECT_EQ(memo_effect_test(*user, a, r, memo, counting(3), 7), applies_in_facing);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(memo_effect_test(*user, b, r, memo, counting(3), 0), not_applicable);
    EXPECT_EQ(calls, 2);
    std::set<int32_t> facings;
    // Code 0 from the test would mark the candidate; the stored 1 is used instead. The facing is
    // not stored with it: the set receives 5, the direction at this call, although the test ran
    // before the user turned.
    EXPECT_TRUE(memo_effect_applies(*user, a, r, memo, counting(0), &facings));
    EXPECT_EQ(facings, std::set<int32_t>{5});
    EXPECT_EQ(calls, 2);
}

TEST_F(Memo, CodesAreRead)
{
    const info::skillinf_t r = effect_record(1, 4);
    // Code 0 is the one that marks, 1 the one that records the facing, 2 applies without a trace
    // and 3 refuses.
    struct case_t {
        int32_t code;
        bool applies, marked, facing;
    } cases[] = {{0, true, true, false}, {1, true, false, true}, {2, true, false, false}, {3, false, false, false}};
    for (const case_t& c : cases) {
        effect_memo_t memo;
        effect_candidate_t candidate{make_enemy(foe)};
        std::set<int32_t> facings;
        EXPECT_EQ(memo_effect_applies(*user, candidate, r, memo, counting(c.code), &facings), c.applies) << c.code;
        EXPECT_EQ(candidate.marked != 0, c.marked) << c.code;
        EXPECT_EQ(!facings.empty(), c.facing) << c.code;
        // A second memo makes the test run again rather than reread the stored code; a null facing
        // set must leave the answer as it was, also for code 1, which has a facing to record.
        effect_memo_t memo2;
        EXPECT_EQ(memo_effect_applies(*user, candidate, r, memo2, counting(c.code), nullptr), c.applies) << c.code;
    }
}
