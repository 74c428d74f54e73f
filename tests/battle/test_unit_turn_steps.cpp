// The enemies' own turn steps: when a mimic may put its disguise on (alone in its room, away from
// the room's exits), how it stays hidden until somebody stands next to it, and a growing enemy's
// single level with the conditions that start and block it.
#include "tests/battle/turn_test_support.h"

#include <algorithm>

#include "battle/act/orders.h"
#include "battle/logic/controllers.h"
#include "battle/logic/unit_turn_steps.h"
#include "battle/unit/enemy.h"
#include "battle/unit/player.h"
#include "battle/unit/valet.h"

using turn_test::hero;

namespace {

constexpr int32_t mimic = 0x11000065;
constexpr int32_t potion = 0x21000101;
constexpr int32_t disguise = 0x24000019;
constexpr int32_t growing = 0x2400002d;
constexpr int32_t no_growth = 0x24000038;

class TurnSteps : public turn_test::TurnTest {
protected:
    void SetUp() override
    {
        TurnTest::SetUp();
        write_units({unit_record(mimic), unit_record(potion, 6)});
        write_table<info::conditioninf_t>(L"btCondition", {unit_test::condition(disguise),
                                                           unit_test::condition(growing),
                                                           unit_test::condition(no_growth)});
        // The mimic always hides when it may.
        write_table<info::passiveinf_t>(L"btPassive", {passive(mimic, 84, potion, potion, 0.0f, 1.0f),
                                                       passive(disguise, 250), passive(growing, 250),
                                                       passive(no_growth, 250)});
        begin();
        // Room a on the left, room b on the right with its exit at (6, 1).
        lay_floor({"##########",
                   "#aa....bb#",
                   "#aa####bb#",
                   "#aa####bb#",
                   "##########"});
        floor->exits = {{3}, {1 * 10 + 7}};
    }

    std::shared_ptr<unit::enemy_unit_t> enemy_at(int32_t x, int32_t z, uint32_t type = 0x0100)
    {
        auto e = place(make_enemy(mimic, 2, type));
        e->move_to(x, z);
        return e;
    }
    void carry(unit::unit_t& u, int32_t id) { u.add_condition(*tovel::tables::btCondition.find(id), 0x7fffffff); }
};

} // namespace

TEST_F(TurnSteps, MimicHidesOnlyAloneAndAwayFromTheExits)
{
    struct case_t {
        const char* name;
        int32_t x, z;
        int32_t player_x, player_z;
        bool hides;
    } cases[] = {
        {"alone in its room", 8, 3, 1, 2, true},
        {"next to the room's exit", 8, 2, 1, 2, false},
        {"the player in its room", 8, 3, 7, 1, false},
        {"in a passage", 4, 1, 1, 2, false},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        auto player = place(make_player(hero));
        player->move_to(c.player_x, c.player_z);
        auto enemy = enemy_at(c.x, c.z);
        act::order_list_t orders;
        EXPECT_EQ(mimic_turn(*enemy, orders, nullptr), c.hides);
        EXPECT_EQ(carries_condition_id(*enemy, disguise), c.hides);
        EXPECT_EQ(orders.empty(), !c.hides);
        battle_->units.clear();
    }
}

// Only the player's side gives a mimic away: another enemy in its room does not keep it from hiding.
TEST_F(TurnSteps, MimicHidesFromThePlayersSideAlone)
{
    struct case_t {
        const char* name;
        bool companion;
        bool hides;
    } cases[] = {
        {"another enemy in its room", false, true},
        {"a companion in its room", true, false},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        auto player = place(make_player(hero));
        player->move_to(1, 2);
        auto enemy = enemy_at(8, 3);
        if (c.companion) {
            auto valet = place(make_valet(mimic, 7, 3));
            battle_->register_unit(valet, 0);
        } else {
            enemy_at(7, 3);
        }
        act::order_list_t orders;
        EXPECT_EQ(mimic_turn(*enemy, orders, nullptr), c.hides);
        EXPECT_EQ(carries_condition_id(*enemy, disguise), c.hides);
        battle_->units.clear();
        battle_->ordered_units.clear();
    }
}

TEST_F(TurnSteps, DisguisedMimicWaitsUntilSomebodyStandsNextToIt)
{
    auto player = place(make_player(hero));
    player->move_to(1, 2);
    auto enemy = enemy_at(8, 3);
    carry(*enemy, disguise);
    act::order_list_t orders;
    // The player in the room but not next to it: it stays hidden.
    player->move_to(7, 1);
    EXPECT_TRUE(mimic_turn(*enemy, orders, nullptr));
    EXPECT_TRUE(carries_condition_id(*enemy, disguise));
    // Next to it: the disguise drops and the enemy acts this turn.
    player->move_to(7, 2);
    EXPECT_FALSE(mimic_turn(*enemy, orders, nullptr));
    EXPECT_FALSE(carries_condition_id(*enemy, disguise));
    EXPECT_FALSE(orders.empty());
}

TEST_F(TurnSteps, GrowingEnemyRisesOneLevelOnce)
{
    struct case_t {
        const char* name;
        std::vector<int32_t> conditions;
        int32_t level_after;
    } cases[] = {
        {"growing", {growing}, 3},
        {"growth blocked", {growing, no_growth}, 2},
        {"not growing", {}, 2},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        auto player = place(make_player(hero));
        auto enemy = enemy_at(8, 3, 0x0300);
        for (int32_t id : c.conditions)
            carry(*enemy, id);
        act::order_list_t orders;
        grow_enemy(*enemy, orders, nullptr);
        EXPECT_EQ(enemy->level(), c.level_after);
        const bool grew = c.level_after == 3;
        const auto shown = std::count_if(orders.begin(), orders.end(), [](const auto& o) {
            return dynamic_cast<const act::change_lv_t*>(o.get()) != nullptr;
        });
        EXPECT_EQ(shown, grew ? 1 : 0);
        // The growth is spent: a second step does nothing more.
        if (grew) {
            EXPECT_FALSE(carries_condition_id(*enemy, growing));
            act::order_list_t again;
            grow_enemy(*enemy, again, nullptr);
            EXPECT_EQ(enemy->level(), 3);
            EXPECT_TRUE(again.empty());
        }
        battle_->units.clear();
    }
}
