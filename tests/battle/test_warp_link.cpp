// The warp link: the plain link allows every skill and moves nobody; the follow links take their
// goal from the planned moves (or where the followed unit stands), refuse a mover that is not
// theirs, a plan already answered or not pending and a follower too far away; their warping is
// made once while it is held and placed the mover at the goal.
#include "tests/battle/effect_test_support.h"

#include <climits>

#include "battle/logic/controllers.h"
#include "battle/logic/rules_state.h"
#include "battle/logic/warp_link.h"
#include "battle/unit/enemy.h"
#include "battle/unit/player.h"
#include "battle/unit/valet.h"
#include "data/battle_record.h"
#include "foundation/tlib/value_encoder.h"
#include "foundation/tlib/value_reader.h"
#include "tests/battle/rules_test_support.h"

using namespace effect_test;
using namespace tovel::battle::logic;

namespace {

constexpr int32_t hero = 0x10000001;
constexpr int32_t buddy = 0x10000002;
constexpr int32_t pal = 0x10000003;

class WarpLink : public BattleEffectTest {
protected:
    void SetUp() override
    {
        BattleEffectTest::SetUp();
        write_table<info::unitinf_t>(L"btUnit", {unit_record(hero, 1), unit_record(buddy, 1), unit_record(pal, 1)});
        write_table<info::levelinf_t>(L"btLevel", level_table());
        begin();
        floor = std::make_unique<rules_test::grid_floor_t>(
            rules_test::draw_floor({"##########", "#aaaaaaaa#", "#aaaaaaaa#", "#aaaaaaaa#", "##########"}));
        battle_->floor_view.cells = floor.get();
        tovel::stratum::set_floor_grid_size(10, 5);
        player = place(make_player(hero, 1, 1));
        follower = place(make_valet(buddy, 3, 1));
        other = place(make_valet(pal, 2, 2));
        battle_->register_unit(follower, 1);
        battle_->register_unit(other, 2);
    }
    void TearDown() override
    {
        tovel::stratum::set_floor_grid_size(0, 0);
        BattleEffectTest::TearDown();
    }
    void plan_player(int32_t cell, int32_t facing)
    {
        tovel::data::record_choice(tovel::data::battle_record(), uint32_t(cell), facing);
    }

    std::unique_ptr<rules_test::grid_floor_t> floor;
    std::shared_ptr<tovel::battle::unit::player_unit_t> player;
    std::shared_ptr<tovel::battle::unit::valet_unit_t> follower;
    std::shared_ptr<tovel::battle::unit::valet_unit_t> other;
};

} // namespace

TEST_F(WarpLink, PlainLinkAllowsEverySkillAndMovesNobody)
{
    warpable_t link;
    EXPECT_TRUE(link.any_skill);
    EXPECT_FALSE(is_warp_follow(link));
    EXPECT_EQ(link.first.x, INT_MIN);
    EXPECT_EQ(link.second.y, INT_MIN);
    EXPECT_EQ(link.second.facing, -1);
    const info::skillinf_t plain = rules_test::skill_bytes({});
    EXPECT_TRUE(link_allows_skill(link, plain));
    EXPECT_EQ(warp_object(link), nullptr);
    EXPECT_EQ(follower->x, 3);
}

TEST_F(WarpLink, GoalEdgeOfTheFollowLinks)
{
    // Without a plan the followed unit's own place and facing.
    other->dir = 6;
    warpable_t unplanned(other, follower);
    EXPECT_FALSE(unplanned.any_skill);
    EXPECT_TRUE(is_warp_follow(unplanned));
    EXPECT_EQ(unplanned.first.x, 3);
    EXPECT_EQ(unplanned.first.y, 1);
    EXPECT_EQ(unplanned.second.x, 2);
    EXPECT_EQ(unplanned.second.y, 2);
    EXPECT_EQ(unplanned.second.facing, 6);
    // A planned cell (x + y * 10) and its facing.
    tovel::data::set_choice_entry(tovel::data::battle_record().choices, pal, 3 * 10 + 5, 2);
    warpable_t planned(other, follower);
    EXPECT_EQ(planned.second.x, 5);
    EXPECT_EQ(planned.second.y, 3);
    EXPECT_EQ(planned.second.facing, 2);
    // A cell beyond the floor is unset.
    tovel::data::set_choice_entry(tovel::data::battle_record().choices, pal, 50, 2);
    warpable_t beyond(other, follower);
    EXPECT_EQ(beyond.second.x, INT_MIN);
    EXPECT_EQ(beyond.second.y, INT_MIN);
    // The player's plan.
    plan_player(2 * 10 + 4, 3);
    warpable_t by_player(warpable_t::player_plan_tag{}, player, follower);
    EXPECT_EQ(by_player.second.x, 4);
    EXPECT_EQ(by_player.second.y, 2);
    EXPECT_EQ(by_player.second.facing, 3);
}

TEST_F(WarpLink, ActionAllowedOnlyForANewNearPlanOfItsOwnMover)
{
    plan_player(1 * 10 + 2, 2);
    warpable_t link(warpable_t::player_plan_tag{}, player, follower);
    EXPECT_TRUE(link_allows_action(link, *follower));
    EXPECT_EQ(link_mover_is(link, *follower), follower.get());
    // Another unit than the mover.
    EXPECT_EQ(link_mover_is(link, *other), nullptr);
    EXPECT_FALSE(link_allows_action(link, *other));
    // A plan the follower answered already.
    ai_t& ai = get_ai(*follower);
    ai.session_stamp_a = tovel::data::battle_record().step_counter;
    EXPECT_FALSE(link_allows_action(link, *follower));
    ai.session_stamp_a = tovel::data::battle_record().step_counter - 1;
    // A plan that is not pending.
    tovel::data::battle_record().recorded = false;
    EXPECT_FALSE(link_allows_action(link, *follower));
    tovel::data::battle_record().recorded = true;
    // Two living companions: three cells away is too far, two is near enough.
    struct case_t {
        int32_t x;
        bool allowed;
    } cases[] = {{4, false}, {3, true}};
    for (const case_t& c : cases) {
        follower->move_to(c.x, 1);
        EXPECT_EQ(link_allows_action(link, *follower), c.allowed) << c.x;
    }
    // A followed unit that went away.
    warpable_t gone(warpable_t::player_plan_tag{}, player, follower);
    battle_->remove_unit(uint32_t(player->serial));
    player.reset();
    EXPECT_FALSE(link_allows_action(gone, *follower));
}

// The plans live in the battle record the game data saves: after a save and a load (a fresh
// program) a companion still follows the planned moves and does not answer one twice.
TEST_F(WarpLink, PlansAndTheirAnswersOutliveASaveAndLoad)
{
    plan_player(1 * 10 + 2, 2);
    tovel::data::set_choice_entry(tovel::data::battle_record().choices, pal, 3 * 10 + 5, 4);
    ai_t& ai = get_ai(*follower);
    ai.session_stamp_b = tovel::data::battle_record().action_counter;
    ai.session_stamp_a = tovel::data::battle_record().step_counter - 1;

    encoder_t root = encoder_create_array(true);
    tovel::data::write_battle_record(root, tovel::data::battle_record());
    const std::vector<uint8_t> bytes = encoder_finish(root);
    reset_rules_state();
    tovel::data::destroy_battle_record();
    const uint8_t* cursor = bytes.data();
    const packed_value_t tree = decode_value(cursor, bytes.data() + bytes.size(), false);
    tovel::data::install_battle_record(tovel::data::read_battle_record((*tree.array())[0]));

    warpable_t by_player(warpable_t::player_plan_tag{}, player, follower);
    EXPECT_EQ(by_player.second.x, 2);
    EXPECT_EQ(by_player.second.y, 1);
    EXPECT_EQ(by_player.second.facing, 2);
    EXPECT_TRUE(link_allows_action(by_player, *follower)) << "the player's plan still waits";
    warpable_t by_other(other, follower);
    EXPECT_EQ(by_other.second.x, 5);
    EXPECT_EQ(by_other.second.y, 3);
    EXPECT_FALSE(link_allows_action(by_other, *follower)) << "the other's plan was answered before the save";
}

TEST_F(WarpLink, OtherUnitsPlanMustBeEnteredAndNew)
{
    warpable_t link(other, follower);
    EXPECT_FALSE(link_allows_action(link, *follower)); // no entry for the followed unit
    tovel::data::set_choice_entry(tovel::data::battle_record().choices, pal, 2 * 10 + 3, 4);
    ++tovel::data::battle_record().action_counter;
    EXPECT_TRUE(link_allows_action(link, *follower));
    get_ai(*follower).session_stamp_b = tovel::data::battle_record().action_counter;
    EXPECT_FALSE(link_allows_action(link, *follower));
}

TEST_F(WarpLink, FollowLinkSkills)
{
    struct case_t {
        const char* name;
        uint8_t byte81, byte84;
        bool allowed;
    } cases[] = {
        {"aimed at others", 0x00, 0x20, true},
        {"aimed at others from the own cell", 0x02, 0x20, false},
        {"not aimed at others", 0x00, 0x10, false},
    };
    warpable_t follow(other, follower);
    warpable_t plain;
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        const info::skillinf_t s = rules_test::skill_bytes({{81, c.byte81}, {84, c.byte84}});
        EXPECT_EQ(link_allows_skill(follow, s), c.allowed);
        EXPECT_TRUE(link_allows_skill(plain, s));
    }
}

TEST_F(WarpLink, WarpingIsMadeOnceWhileHeld)
{
    tovel::data::set_choice_entry(tovel::data::battle_record().choices, pal, 3 * 10 + 6, 1);
    warpable_t link(other, follower);
    std::shared_ptr<warping_t> first = warp_object(link);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(follower->x, 6);
    EXPECT_EQ(follower->z, 3);
    EXPECT_EQ(follower->dir, 1);
    // Moved away meanwhile: the held warping is handed out again and places nobody.
    follower->move_to(5, 3);
    EXPECT_EQ(warp_object(link), first);
    EXPECT_EQ(follower->x, 5);
    ASSERT_EQ(follower->warpings.size(), 1u);
    first.reset();
    // The last holder let go: the mover is back and a new request makes a new warping.
    EXPECT_EQ(follower->x, 3);
    EXPECT_EQ(follower->z, 1);
    std::shared_ptr<warping_t> second = warp_object(link);
    EXPECT_EQ(follower->x, 6);
    // The expired entry at the end of the mover's list gave way to the new one.
    ASSERT_EQ(follower->warpings.size(), 1u);
    EXPECT_EQ(follower->warpings.back().lock(), second);
}
