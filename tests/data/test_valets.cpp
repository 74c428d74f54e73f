// Valets: joining with inheritance, levels and experience, build-up, youkon and youriki.
#include <gtest/gtest.h>

#include "data/game_state.h"
#include "data/valets.h"
#include "tests/data/game_state_support.h"

using namespace data_test;
using namespace tovel::data;

namespace {

class Valets : public GameStateTest {
protected:
    std::wstring scratch_name() const override { return L"valets"; }
    void SetUp() override
    {
        GameStateTest::SetUp();
        tovel::info::unitinf_t v = unit_record(0x10000001, 1);
        v.unit.min_level = 3;
        tovel::info::unitinf_t w = unit_record(0x10000002, 1);
        w.unit.min_level = 1;
        write_table<tovel::info::unitinf_t>(L"btUnit", {v, w});
        // The index is the level and the second number the experience at which it starts: 0 for
        // level 1, 100 for level 2, 200 for level 3, up to 900 for level 10. With 250 a valet is
        // therefore at level 3 and 50 short of level 4.
        std::vector<tovel::info::levelinf_t> levels;
        for (int i = 0; i <= 10; ++i)
            levels.push_back({0.0, i <= 1 ? 0 : (i - 1) * 100});
        write_table<tovel::info::levelinf_t>(L"btLevel", levels);
        // Ties the second valet to 77, the key under which JoiningInheritsFromTheRace stores the
        // inheritance.
        tovel::info::racenoinf_t race{0x00040020, 0x10000002, 77};
        write_table<tovel::info::racenoinf_t>(L"btRaceNo", {race});
    }
};

} // namespace

TEST_F(Valets, JoiningTakesTheDefaultLevel)
{
    // The level asked for is held between 1 and the record's min_level: 99 comes down to 3 here,
    // and the 0 further down is raised to 1.
    valet_join_t j = add_valet(0x10000001, 99);
    ASSERT_NE(j.record, nullptr);
    EXPECT_TRUE(j.created);
    EXPECT_EQ(j.record->level, 3);
    EXPECT_FALSE(add_valet(0x10000001, 1).created);
    EXPECT_EQ(add_valet(0, 1).record, nullptr);
    EXPECT_EQ(add_valet(0x10000009, 1).record, nullptr);
    reset_game_data();
    valet_join_t low = add_valet(0x10000001, 0);
    EXPECT_EQ(low.record->level, 1);
    // Level 1 starts at 0 experience in btLevel, so a value above 0 cannot come from the level the
    // valet joined with.
    EXPECT_GT(best_exp_map().get().at(0x10000001), 0) << "the default level's experience is remembered";
}

TEST_F(Valets, JoiningInheritsFromTheRace)
{
    inheritance_t& in = inheritance_map().edit()[77];
    in.youkon[1] = 60;
    in.youkon[2] = 5;
    in.youriki = 9;
    add_valet(0x10000002, 1);
    const valet_record_t* v = get_valet(0x10000002);
    ASSERT_NE(v, nullptr);
    // Without a table the total is 50. The 60 is cut to 50 and uses it up, so the 5 that comes
    // after it gets nothing. The inheritance is then erased, and no second valet can take it.
    EXPECT_EQ(v->youkon[1], 50) << "clamped to the valet's limit";
    EXPECT_EQ(v->youkon[2], 0) << "nothing left of the total";
    EXPECT_EQ(valet_youriki(0x10000002), 9) << "taken over as stored";
    EXPECT_TRUE(inheritance_map().get().empty());
}

TEST_F(Valets, YoukonLimitsAndTotals)
{
    valet_record_t r;
    r.youkon[0] = 7;
    r.youkon[1] = 10;
    r.youkon[2] = 15;
    r.youkon[3] = 20;
    // youkon[0] does not count towards the total of 50. The others sum to 10 + 15 + 20 = 45, which
    // leaves 5 on top of what a place already has: 10 + 5 = 15 for place 1 and 7 + 5 = 12 for
    // place 0.
    EXPECT_EQ(valet_youkon_limit(r, 1), 15);
    EXPECT_EQ(valet_youkon_limit(r, 0), 12);
    EXPECT_EQ(youkon_cost(r, 1, 5), 0);
    add_valet(0x10000001, 1);
    find_valet(0x10000001)->youkon[0] = 4;
    find_valet(0x10000001)->youkon[3] = 2;
    EXPECT_EQ(valet_youkon(0x10000001, 4), 2);
    EXPECT_EQ(valet_youkon(0x10000001, 9), 0);
    EXPECT_EQ(valet_youkon(0x10000005, 1), 0);
}

TEST_F(Valets, ExperienceAndRemaining)
{
    add_valet(0x10000002, 1);
    valet_record_t* v = find_valet(0x10000002);
    add_valet_exp(*v, 250);
    EXPECT_EQ(v->level, 3);
    EXPECT_EQ(valet_remaining_exp(0x10000002), 50);
    EXPECT_EQ(valet_condition(0x10000002), 1.7976931348623157e308);
    EXPECT_EQ(valet_condition(0), 0.0);
    EXPECT_TRUE(set_valet_condition(0x10000002, 12.5));
    EXPECT_EQ(valet_condition(0x10000002), 12.5);
}

TEST_F(Valets, YourikiWithoutRanks)
{
    add_valet(0x10000002, 1);
    EXPECT_EQ(youriki_rank_limit(0x10000002), 0);
    EXPECT_EQ(youriki_rank_skill(1), 0);
    rank_check_t c = youriki_rank_check(0x10000002, 0, 0);
    EXPECT_EQ(c.state, 0);
    EXPECT_EQ(c.cost, 0);
    EXPECT_FALSE(rank_up_youriki(0x10000002, 1).ok);
}

TEST_F(Valets, BuildUpRefusesWithoutMoney)
{
    add_valet(0x10000002, 1);
    build_up_report_t r = build_up_valet(0x10000002, 1);
    EXPECT_FALSE(r.valid);
    EXPECT_FALSE(build_up_valet(0x10000002, 0).valid);
    EXPECT_FALSE(build_up_valet(0, 1).valid);
}

TEST_F(Valets, YourikiValuesAreClampedAndZeroErases)
{
    // Entry 200 is the number of ranks, 201 and 203 are their requirements, 202 and 204 their
    // prices. The limit is the requirement of the last rank, 80.
    write_config({{200, 2}, {201, 30}, {203, 80}, {202, 100}, {204, 250}});
    EXPECT_EQ(youriki_limit(), 80);
    // The second argument is the old value as the caller knows it, and the result is the change
    // from it after clamping: 500 becomes 80, and 80 - 0 = 80. Setting 80 over 80 gives 0, and 0
    // over 80 gives -80.
    EXPECT_EQ(set_valet_youriki(0x10000002, 0, 500), 80);
    EXPECT_EQ(valet_youriki(0x10000002), 80);
    EXPECT_EQ(set_valet_youriki(0x10000002, 80, 80), 0);
    EXPECT_EQ(set_valet_youriki(0x10000002, 80, 0), -80);
    EXPECT_EQ(valet_youriki(0x10000002), 0);
    EXPECT_EQ(valet_youriki_map().get().count(0x10000002), 0u) << "a value of 0 has no entry";
}

TEST_F(Valets, YourikiRanksCheckClampAndBuy)
{
    write_two_youriki_ranks(0x10000002);
    add_valet(0x10000002, 1);
    EXPECT_EQ(youriki_rank_limit(0x10000002), 2);
    EXPECT_EQ(youriki_rank_limit(0x10000001), 0) << "no btMaster record";
    EXPECT_EQ(youriki_rank_skill(2), 80);
    EXPECT_EQ(youriki_rank_skill(3), 0);

    set_signed_value(money, 1000);
    set_valet_youriki(0x10000002, 0, 80);
    rank_check_t same = youriki_rank_check(0x10000002, 0, 0);
    EXPECT_EQ(same.state, 0);
    EXPECT_EQ(same.cost, 0);
    // The target 9 is clamped to the last rank, 2. The cost adds up each rank on the way, 100 +
    // 250 = 350, while the requirement is that of the target alone. With 349 the same step is
    // refused.
    rank_check_t over = youriki_rank_check(0x10000002, 0, 9);
    EXPECT_EQ(over.target, 2);
    EXPECT_EQ(over.state, -1) << "affordable, but only up to the clamped target";
    EXPECT_EQ(over.cost, 350);
    EXPECT_EQ(over.requirement, 80);

    set_signed_value(money, 349);
    EXPECT_EQ(youriki_rank_check_to(0x10000002, 2).state, 0) << "too little money";
    EXPECT_FALSE(rank_up_youriki(0x10000002, 2).ok);
    EXPECT_EQ(valet_youriki_rank(0x10000002), 0);

    // 50 lies between the two requirements, so rank 2 is refused although the money would do, and
    // rank 1 can still be bought for 100.
    set_valet_youriki(0x10000002, 80, 50);
    set_signed_value(money, 1000);
    EXPECT_EQ(youriki_rank_check_by(0x10000002, 2).state, 0) << "youriki below the requirement";
    ASSERT_TRUE(rank_up_youriki(0x10000002, 1).ok);
    EXPECT_EQ(valet_youriki_rank(0x10000002), 1);
    EXPECT_EQ(signed_value_at(money), 900);
    EXPECT_EQ(set_valet_youriki_rank(0x10000002, 1, 0), -1);
    EXPECT_EQ(youriki_rank_map().get().count(0x10000002), 0u);
}

TEST_F(Valets, BuildUpBuysBestExperienceOnly)
{
    add_valet(0x10000002, 1);
    valet_record_t* v = find_valet(0x10000002);
    ASSERT_NE(v, nullptr);
    const int32_t level = v->level, exp = v->exp;
    // The costs are running totals, not prices per step: two steps cost costs[2], and paying
    // exactly that leaves 0. Index 0 stands for no step, so the largest step count is one below
    // the size.
    std::vector<int32_t> costs = valet_build_up_values(0x10000002, false);
    ASSERT_GE(costs.size(), 3u);
    EXPECT_EQ(costs[0], 0);

    set_signed_value(money, costs[2]);
    EXPECT_FALSE(build_up_valet(0x10000002, int32_t(costs.size())).valid) << "steps must be below the cost count";
    EXPECT_EQ(signed_value_at(money), costs[2]);

    build_up_report_t r = build_up_valet(0x10000002, 2);
    ASSERT_TRUE(r.valid);
    EXPECT_EQ(r.change, 2);
    EXPECT_EQ(signed_value_at(money), 0);
    // The record is looked up again, so the checks do not rest on a pointer taken before the
    // build-up. Only the best experience has grown; level and exp are as they were.
    v = find_valet(0x10000002);
    EXPECT_EQ(v->level, level) << "the current level comes back";
    EXPECT_EQ(v->exp, exp);
    EXPECT_EQ(valet_level_from_exp(*v), level + 2) << "the best experience reaches two levels higher";
    EXPECT_FALSE(build_up_valet(0x10000002, 1).valid) << "no money left";
}
