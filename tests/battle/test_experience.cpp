// Experience, levels and DP: what a defeated enemy is worth, the shares of the player, the
// companions on the floor and in reserve, the level caps, and DP gains, drains and the cap.
#include "tests/battle/effect_test_support.h"

#include <climits>

#include "battle/logic/experience.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "data/game_state.h"
#include "data/valets.h"

using namespace effect_test;
using namespace tovel::battle::logic;
namespace battle = tovel::battle;

namespace {

constexpr int32_t hero = 0x10000001;
constexpr int32_t friend_id = 0x10000002;
constexpr int32_t reserve_id = 0x10000003;
constexpr int32_t foe = 0x11000001;
constexpr int32_t meagre = 0x11000002;   // base EXP -40
constexpr int32_t halved = 0x11000003;   // base EXP 10, halved once
constexpr int32_t drainer = 0x11000004;  // a DP consumer (kind 134)

// Works on a copy of the record and writes by byte offset: the base EXP as a float at 60, the
// halving count at 32. Both offsets must follow the record layout, or the values land in other
// fields.
info::unitinf_t with_exp(info::unitinf_t u, float exp, int8_t halving = 0)
{
    std::memcpy(reinterpret_cast<uint8_t*>(&u) + 60, &exp, sizeof exp);
    reinterpret_cast<uint8_t*>(&u)[32] = uint8_t(halving);
    return u;
}

// Sets up round figures so the expected amounts can be worked out by hand: shares of 1, 0.5 and
// 0.25, level thresholds of 10, 30, 60 and 100 EXP, and a DP cap of 40.
class Experience : public BattleEffectTest {
protected:
    void SetUp() override
    {
        BattleEffectTest::SetUp();
        write_table<info::unitinf_t>(
            L"btUnit", {unit_record(hero, 1), unit_record(friend_id, 1), unit_record(reserve_id, 1),
                        with_exp(unit_record(foe), 10.0f), with_exp(unit_record(meagre), -40.0f),
                        with_exp(unit_record(halved), 10.0f, 1), unit_record(drainer)});
        write_table<info::passiveinf_t>(L"btPassive", {passive(drainer, 134)});
        write_table<info::levelinf_t>(L"btLevel", level_table());
        // Deviltry skills of costs 10 and 40: the DP cap is 40.
        write_table<info::skillinf_t>(L"btSkill", unit_test::deviltry_skill_records());
        write_table<info::deviltryinf_t>(L"btDeviltry", unit_test::deviltry_records());
        // Entries 21 to 23 of the second list are the EXP shares: 21 for whoever made the kill, 22
        // for the player when a companion made it, 23 for a companion when the player made it.
        write_config({{6, 100}}, {{21, 1.0f}, {22, 0.5f}, {23, 0.25f}, {24, 0.1f}, {70, 1.0f}});
        begin();
    }
};

} // namespace

TEST_F(Experience, EnemyExpValue)
{
    // The level decides the formula. At level 1 the sign of the base is dropped, so -40 is worth
    // 40 + 1 = 41, while at level 3 the same base gives a negative result that is raised to 1.
    // Halving once makes h 5 instead of 10 before the formula is applied.
    struct case_t {
        const char* name;
        int32_t id;
        int32_t level;
        double expected;
    } cases[] = {
        {"two levels and more: ceil(d x h x 0.04 + h + B)", foe, 3, 12.0},
        {"one level: |h| + 1", foe, 1, 11.0},
        {"halved once", halved, 3, 6.0},
        {"a negative base stays at least 1", meagre, 3, 1.0},
        {"a negative base at one level", meagre, 1, 41.0},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = place(make_enemy(c.id, c.level, 0x0100));
        EXPECT_EQ(enemy_exp_value(*e), c.expected);
    }
}

TEST_F(Experience, SharesFollowTheKiller)
{
    // The companion needs its saved record, since levels and EXP are kept there and not on the
    // unit placed below.
    tovel::data::add_valet(friend_id, 1);
    auto player = place(make_player(hero));
    auto buddy = place(make_valet(friend_id));
    auto victim = place(make_enemy(foe, 1, 0x0100));
    struct gain_t {
        int32_t gainer;
        int32_t amount;
    };
    std::vector<gain_t> gains;
    // The amount arrives here after the share has been applied, so the list shows what each gainer
    // really receives.
    auto exp_cb = [&gains](tovel::battle::unit::unit_t& g, tovel::battle::unit::unit_t&, int32_t n) {
        gains.push_back({g.data_id(), n});
    };
    distribute_exp(*battle_, player.get(), *victim, exp_cb, nullptr, 100.0);
    ASSERT_EQ(gains.size(), 2u);
    EXPECT_EQ(gains[0].gainer, hero);
    EXPECT_EQ(gains[0].amount, 100); // entry 21: the killer's share
    EXPECT_EQ(gains[1].gainer, friend_id);
    EXPECT_EQ(gains[1].amount, 25); // entry 23

    gains.clear();
    // The player is still reported first although the companion made the kill: the order of the
    // gainers is fixed and just the shares change places, 100 x 0.5 = 50 for the player and the
    // full 100 for the companion.
    distribute_exp(*battle_, buddy.get(), *victim, exp_cb, nullptr, 100.0);
    ASSERT_EQ(gains.size(), 2u);
    EXPECT_EQ(gains[0].amount, 50);  // entry 22
    EXPECT_EQ(gains[1].amount, 100); // entry 21

    // A commander gives everyone the whole base.
    auto commander = place(make_enemy(foe, 1, 0x0200));
    gains.clear();
    // With the shares of an ordinary victim the player would get 7.9 x 0.5, cut down to 3. The
    // commander's base goes to both undivided, and its fraction is dropped, leaving 7 each.
    distribute_exp(*battle_, buddy.get(), *commander, exp_cb, nullptr, 7.9);
    ASSERT_EQ(gains.size(), 2u);
    EXPECT_EQ(gains[0].amount, 7);
    EXPECT_EQ(gains[1].amount, 7);
}

TEST_F(Experience, LevelUpsAreReportedFirstOnce)
{
    tovel::data::add_valet(friend_id, 1);
    auto player = place(make_player(hero));
    place(make_valet(friend_id));
    auto victim = place(make_enemy(foe, 1, 0x0100));
    std::vector<std::pair<int32_t, bool>> reports;
    // The last argument is true for the first level-up of one defeat and false for those after it,
    // so a caller can open its report once.
    auto level_cb = [&reports](tovel::battle::unit::unit_t& g, tovel::battle::unit::unit_t&,
                               const tovel::data::level_change_t& r, int32_t, bool first) {
        reports.push_back({g.data_id(), first});
        EXPECT_GT(r.change, 0);
    };
    // The companion's share is 25, past the threshold of 10 for level 2, so both gainers rise and
    // two reports are due. Either callback may be null; here the one for gains is.
    distribute_exp(*battle_, player.get(), *victim, nullptr, level_cb, 100.0);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], std::make_pair(hero, true));
    EXPECT_EQ(reports[1], std::make_pair(friend_id, false));
    // Level 5 needs 10 x 5 x 4 / 2 = 100, so reaching the threshold exactly is enough; level 6
    // would need 150.
    EXPECT_EQ(tovel::data::player_level().level, 5); // 100 EXP: thresholds 10 n (n - 1) / 2
}

TEST_F(Experience, CompanionAtTheCapGainsNothing)
{
    tovel::data::add_valet(friend_id, 1);
    auto buddy = place(make_valet(friend_id));
    auto victim = place(make_enemy(foe, 1, 0x0100));
    tovel::data::valet_record_t* record = tovel::data::find_valet(friend_id);
    ASSERT_NE(record, nullptr);
    tovel::data::set_valet_level(*record, tovel::data::valet_max_level(), 1);
    // Read after the level is set, so that the comparison covers the gain call and not an EXP
    // change made by setting the level.
    const int32_t exp = record->exp;
    gain_context_t context;
    context.defeated = victim.get();
    companion_gain_exp(context, *buddy, 500, nullptr, nullptr);
    EXPECT_EQ(tovel::data::find_valet(friend_id)->exp, exp);
    // Without a level-up the flag stays raised, leaving the first report to the next gainer who
    // rises.
    EXPECT_TRUE(context.first_report);
}

TEST_F(Experience, ReserveCompanionGainsAtLeastOne)
{
    // No unit is placed for this companion; having a record but no place on the floor is what puts
    // it in reserve.
    tovel::data::add_valet(reserve_id, 1);
    tovel::data::valet_record_t* record = tovel::data::find_valet(reserve_id);
    record->exp = 30; // past its best EXP (none) plus the reserve share
    auto player = place(make_player(hero));
    auto victim = place(make_enemy(foe, 1, 0x0100));
    distribute_exp(*battle_, player.get(), *victim, nullptr, nullptr, 10.0);
    // The limit on its EXP leaves no room for the normal share, yet 30 becomes 31, because a
    // reserve companion is given 1 at the least.
    EXPECT_EQ(tovel::data::find_valet(reserve_id)->exp, 31);
}

TEST_F(Experience, DpGainDrainAndCap)
{
    auto player = place(make_player(hero));
    const float cap = dp_cap();
    // The case stops here if the cap is not 40, as the amounts below are built on it.
    ASSERT_EQ(cap, 40.0f);
    tovel::battle::unit::set_party_gauge(cap);
    // A gauge already at the cap reports no change, even though the gain itself is above zero.
    EXPECT_FALSE(add_dp(*player, 5).changed);

    tovel::battle::unit::set_party_gauge(0.0f);
    const dp_result_t gained = add_dp(*player, 1000);
    EXPECT_TRUE(gained.changed);
    EXPECT_EQ(gained.dp, 40); // capped
    EXPECT_EQ(tovel::battle::unit::party_gauge_raw(), 40.0f);
    // The busy mark must be down again once the gain is done.
    EXPECT_EQ(player->dp_busy, 0);

    // No consumer on the floor: no drain.
    EXPECT_FALSE(drain_dp(*battle_).changed);
    // The enemy counts as a consumer through its btPassive row of kind 134, not through anything
    // set on the unit.
    auto consumer = place(make_enemy(drainer, 1, 0x0100));
    tovel::battle::unit::set_party_gauge(2.0f);
    // One consumer takes 1 per call, so 2.0 falls to 1.0. Consumers are listed when less than 1.0
    // remains, and this is exactly on the limit.
    dp_drain_t d = drain_dp(*battle_);
    EXPECT_TRUE(d.changed);
    EXPECT_EQ(d.dp, 1);
    EXPECT_TRUE(d.consumers.empty()); // exactly 1.0 lists nobody
    tovel::battle::unit::set_party_gauge(1.5f);
    // From 1.5 the drain leaves less than 1.0, so the whole number reported is 0 and the
    // consumer's serial is listed.
    d = drain_dp(*battle_);
    EXPECT_EQ(d.dp, 0);
    EXPECT_EQ(d.consumers, std::vector<int32_t>{consumer->serial});
    // Already empty: still a change report.
    d = drain_dp(*battle_);
    EXPECT_TRUE(d.changed);
    // The gauge stops at zero and does not go negative, however often the drain is called.
    EXPECT_EQ(tovel::battle::unit::party_gauge_raw(), 0.0f);
}
