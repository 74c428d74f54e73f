// The construction of an action order: what it records and its two decisions.
#include <gtest/gtest.h>

#include <climits>

#include "battle/act/action.h"
#include "battle/logic/action_order.h"
#include "battle/logic/rules_state.h"
#include "battle/unit/player.h"
#include "tests/battle/rules_test_support.h"

using namespace tovel::battle;
using rules_test::RulesTest;
using tovel::stratum::grid_rect_t;

namespace {

using rules_test::skill_bytes;

// Gives the tests a floor of one row with six cells, so units stand at y 0 and differ only in x.
class ActionOrder : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        set_floor({"......"});
    }
};

TEST_F(ActionOrder, WithoutAPlayerTheRecordIsUnset)
{
    auto enemy = add(3, 0, 0x0200);
    // The order copies this serial without raising it, so a second order made straight after has
    // 41 as well.
    logic::rules_state().order_serial = 41;
    auto a = logic::make_action_order(*enemy, 7, 2, skill_bytes({{86, 0x02}}));
    EXPECT_EQ(a->player_id, 0u);
    EXPECT_EQ(a->player_rect, (grid_rect_t{INT_MIN, INT_MIN, INT_MIN, INT_MIN}));
    EXPECT_EQ(a->visibility[0], 0);
    EXPECT_EQ(a->visibility[1], 1);
    EXPECT_EQ(a->serial, 41u);
    EXPECT_EQ(a->record.id, 0x22000100);
    EXPECT_EQ(a->param, 7);
    // Rectangles are half-open: a one-cell unit at (3, 0) reaches to (4, 1). The missing player's
    // rectangle has INT_MIN in all four places instead, with an id of 0.
    EXPECT_EQ(a->actor_rect, (grid_rect_t{3, 0, 4, 1}));
    auto b = logic::make_action_order(*enemy, 7, 2, skill_bytes({}));
    EXPECT_EQ(b->serial, a->serial) << "no increment in between: the same serial";
    EXPECT_EQ(a->system, battle);
}

TEST_F(ActionOrder, AConcealingSidesActionStartsHiddenWhenThePlayerSeesThrough)
{
    auto player = add_player(0, 0);
    auto top = add(4, 0, 0x0200);
    const auto shown = logic::make_action_order(*top, 0, 0, skill_bytes({{86, 0x02}}));
    EXPECT_EQ(shown->player_id, uint32_t(player->serial));
    EXPECT_EQ(shown->player_rect, (grid_rect_t{0, 0, 1, 1}));
    EXPECT_EQ(shown->visibility[1], 1) << "the player has no kind-29 passive";

    const auto kept = logic::make_action_order(*top, 0, 0, skill_bytes({{81, 0x10}}));
    // The first order is still alive here, so a single entry means that it was not registered,
    // while the one with 0x10 in byte 81 was. The list holds a weak reference, which has to be
    // locked before comparing.
    ASSERT_EQ(battle->registered_actions.size(), 1u);
    EXPECT_EQ(battle->registered_actions[0].lock(), kept);
}

} // namespace
