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
        std::vector<tovel::info::levelinf_t> levels;
        for (int i = 0; i <= 10; ++i)
            levels.push_back({0.0, i <= 1 ? 0 : (i - 1) * 100});
        write_table<tovel::info::levelinf_t>(L"btLevel", levels);
        tovel::info::racenoinf_t race{0x00040020, 0x10000002, 77};
        write_table<tovel::info::racenoinf_t>(L"btRaceNo", {race});
    }
};

} // namespace

TEST_F(Valets, JoiningTakesTheDefaultLevel)
{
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
