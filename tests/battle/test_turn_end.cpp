// The end of a unit's turn: condition countdowns (plain, slowed, never running out, held for a
// companion, accelerated), the alternate-turn phase, the player's trap lifetimes and timed floor
// effects (standing still while time stops), and the shared expiry of held conditions.
#include "tests/battle/turn_test_support.h"

#include <climits>
#include <cstring>

#include "battle/act/orders.h"
#include "battle/logic/action_context.h"
#include "battle/logic/controllers.h"
#include "battle/logic/turn_end.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/player.h"
#include "data/game_state.h"
#include "data/passives.h"

using turn_test::hero;

namespace {

constexpr int32_t friend_id = 0x10000002;
constexpr int32_t foe = 0x11000001;
constexpr int32_t pit = 0x31000001;
constexpr int32_t plain = 0x24000050;     // counts down by one
constexpr int32_t lasting = 0x24000051;   // display bit 5: never runs out
constexpr int32_t shared = 0x24000052;    // display bit 18: stands still for companions
constexpr int32_t slowed = 0x24000009;
constexpr int32_t unslowed = 0x24000004;
constexpr int32_t hastened = 0x24000053;  // kind 56 on `plain`: +1 per count

// Builds a row that is all zero except for its id and display word. The word sits at byte 50,
// which is not a multiple of four, so memcpy writes it without a misaligned 32-bit store.
info::conditioninf_t condition_with(int32_t id, uint32_t display)
{
    info::conditioninf_t c{};
    c.id = id;
    std::memcpy(reinterpret_cast<uint8_t*>(&c) + 50, &display, sizeof display);
    return c;
}

void carry(unit::unit_t& u, int32_t id, double duration) { turn_test::put_condition(u, id, duration); }

// Looks a condition up by id rather than by map key and returns the first match. NAN stands for
// "not carried", because 0.0 is a duration a condition can still be held with. NAN compares
// unequal even to itself, so callers must test for it with std::isnan, not EXPECT_EQ.
double duration_of(unit::unit_t& u, int32_t id)
{
    for (const auto& [key, e] : u.condition_map_mut())
        if (e.id == id)
            return e.value;
    return NAN;
}

// Writes the unit, passive and condition tables before the battle begins, so each test only has to
// place units and hand out durations.
class TurnEnd : public turn_test::TurnTest {
protected:
    void SetUp() override
    {
        TurnTest::SetUp();
        write_units({unit_record(friend_id, 1), unit_record(foe), unit_record(pit, 4)});
        // The slowed, unslowed and plain rows differ only in their ids, here and in the condition
        // table, so any difference in how they count down comes from the id itself. The lasting
        // and shared rows differ from plain by a display bit as well.
        write_table<info::passiveinf_t>(L"btPassive", {passive(unslowed, 3), passive(slowed, 3),
                                                       passive(plain, 3), passive(lasting, 3), passive(shared, 3),
                                                       passive(hastened, 56, plain, 0, 1.0f)});
        write_table<info::conditioninf_t>(L"btCondition",
                                          {condition_with(unslowed, 0), condition_with(slowed, 0),
                                           condition_with(plain, 0), condition_with(lasting, 1u << 5),
                                           condition_with(shared, 1u << 18)});
        begin();
    }
};

} // namespace

TEST_F(TurnEnd, DurationsCountDown)
{
    auto enemy = place(make_enemy(foe));
    carry(*enemy, plain, 0.0);   // 0 - 1 = -1: runs out
    carry(*enemy, lasting, 0.0); // never runs out
    carry(*enemy, shared, 2.0);  // not a companion: counts down
    unit::advance_conditions_result_t result;
    advance_unit_conditions(*enemy, result);
    EXPECT_TRUE(result.changed);
    // The list of what was carried before the countdown still names the condition that ran out,
    // and the comparison also fixes its order.
    EXPECT_EQ(result.before, (std::vector<int32_t>{plain, lasting, shared}));
    EXPECT_TRUE(std::isnan(duration_of(*enemy, plain)));
    EXPECT_EQ(duration_of(*enemy, lasting), 0.0);
    // 2 - 1 = 1. The display bit that holds this condition still on a companion has no effect on
    // an enemy.
    EXPECT_EQ(duration_of(*enemy, shared), 1.0);
    EXPECT_TRUE(result.expired_marked.empty());
}

// Calls the unit's own method instead of the free function. The trap and the floor switch are both
// set to run out on the next player step, so an enemy's advance that touched them by mistake would
// show up at once.
TEST_F(TurnEnd, AUnitsOwnAdvanceRunsTheTurnEndCountdown)
{
    auto player = place(make_player(hero));
    auto enemy = place(make_enemy(foe));
    carry(*enemy, plain, 0.0);
    const info::unitinf_t* record = tovel::tables::btUnit.find(pit);
    // add_trap's result is cast down to reach the trap's lifetime. The cast gives null for another
    // type, so the pointer is asserted before rem is written.
    auto trap = std::dynamic_pointer_cast<unit::ltrap_t>(battle_->add_trap(*record, {1, 1}, 0, 0));
    ASSERT_NE(trap, nullptr);
    trap->rem = 1;
    battle_->battle_state.source_switches = {{0, 0x10u}};
    battle_->battle_state.recompute_switches();
    const int32_t turns = battle_->turn_count;
    unit::advance_conditions_result_ex result;
    enemy->advance_conditions(result);
    EXPECT_TRUE(result.changed);
    EXPECT_EQ(result.before, (std::vector<int32_t>{plain}));
    EXPECT_TRUE(std::isnan(duration_of(*enemy, plain)));
    // Only the player's advance takes the floor's steps and reports them.
    EXPECT_EQ(battle_->turn_count, turns);
    EXPECT_EQ(trap->rem, 1);
    EXPECT_EQ(battle_->battle_state.source_switches.size(), 1u);
    EXPECT_FALSE(result.floor_changed);
    EXPECT_FALSE(result.trap_expired);
    EXPECT_TRUE(result.expired_traps.empty());
    EXPECT_TRUE(result.aging_traps.empty());
    // With no conditions carried, nothing is reported as changed.
    auto quiet = place(make_enemy(foe));
    unit::advance_conditions_result_ex none;
    quiet->advance_conditions(none);
    EXPECT_FALSE(none.changed);
}

// Every unit's turn end fills a record of the turn end's own, with the player's floor and trap
// part; an enemy's leaves that part empty, so its turn end shows nothing of the floor.
TEST_F(TurnEnd, AnEnemysTurnEndShowsNoFloorStepsAndThePlayersShowsThem)
{
    auto player = place(make_player(hero));
    auto enemy = place(make_enemy(foe));
    const info::unitinf_t* record = tovel::tables::btUnit.find(pit);
    auto short_lived = std::dynamic_pointer_cast<unit::ltrap_t>(battle_->add_trap(*record, {1, 1}, 0, 0));
    auto aging = std::dynamic_pointer_cast<unit::ltrap_t>(battle_->add_trap(*record, {3, 1}, 0, 0));
    ASSERT_TRUE(short_lived && aging);
    short_lived->rem = 1;
    aging->rem = 3;
    battle_->battle_state.source_switches = {{0, 0x10u}, {2, 0x20u}};
    battle_->battle_state.recompute_switches();
    // Splits an order list into orders that remove an actor and all the rest, so an empty list
    // gives {0, 0}.
    const auto kinds = [](const act::order_list_t& orders) {
        size_t removed = 0, other = 0;
        for (const auto& o : orders)
            (dynamic_cast<act::del_unit_actor_t*>(o.get()) ? removed : other) += 1;
        return std::make_pair(removed, other);
    };
    // Two enemy turns in a row, since a lifetime that wrongly moved once per enemy turn would
    // drift further with each. The trap with one turn left must still be standing when the
    // player's turn comes.
    for (int round = 0; round < 2; ++round) {
        act::order_list_t orders;
        finish_unit_turn(*enemy, orders, player, false);
        EXPECT_EQ(kinds(orders), std::make_pair(size_t(0), size_t(0))) << "round " << round;
        EXPECT_EQ(short_lived->rem, 1);
        EXPECT_EQ(aging->rem, 3);
    }
    act::order_list_t orders;
    // One player turn takes the short-lived trap from 1 to 0, which gives the single removal, and
    // the aging one from 3 to 2.
    finish_unit_turn(*player, orders, player, false);
    const auto [removed, other] = kinds(orders);
    EXPECT_EQ(removed, 1u);
    EXPECT_GE(other, 2u) << "the marker of the floor and the aging trap's footer";
    EXPECT_EQ(aging->rem, 2);
    // An enemy's turn straight after the player's must start from an empty record. A floor part
    // carried over would put orders in this list.
    act::order_list_t after;
    finish_unit_turn(*enemy, after, player, false);
    EXPECT_EQ(kinds(after), std::make_pair(size_t(0), size_t(0))) << "nothing of the player's is left over";
}

// Carrying the slowed condition halves the step to 0.5 for the unit's conditions, itself included:
// 5.0 - 0.5 = 4.5. The exempt one still loses a full 1.
TEST_F(TurnEnd, SlowedUnitsHalveTheRateButNotForTheExemptCondition)
{
    auto enemy = place(make_enemy(foe));
    carry(*enemy, slowed, 5.0);
    carry(*enemy, plain, 0.5);
    carry(*enemy, unslowed, 0.5);
    unit::advance_conditions_result_t result;
    advance_unit_conditions(*enemy, result);
    EXPECT_EQ(duration_of(*enemy, plain), 0.0); // 0.5 - 0.5 is not below -0.1
    // 0.5 - 1 = -0.5 is below the -0.1 limit, so it runs out, while the plain condition with the
    // same starting duration stays at 0.0.
    EXPECT_TRUE(std::isnan(duration_of(*enemy, unslowed)));
    EXPECT_EQ(duration_of(*enemy, slowed), 4.5);
}

// The hastening passive names the plain condition and adds 1 to its rate, so 3 - (1 + 1) = 1. A
// unit without conditions gives an unchanged result and an empty list.
TEST_F(TurnEnd, AcceleratorsAndEmptyLists)
{
    auto enemy = place(make_enemy(foe));
    carry(*enemy, hastened, 9.0);
    carry(*enemy, plain, 3.0);
    unit::advance_conditions_result_t result;
    advance_unit_conditions(*enemy, result);
    EXPECT_EQ(duration_of(*enemy, plain), 1.0); // rate 1 + 1
    auto quiet = place(make_enemy(foe));
    unit::advance_conditions_result_t none;
    advance_unit_conditions(*quiet, none);
    EXPECT_FALSE(none.changed);
    EXPECT_TRUE(none.before.empty());
}

// Both copies start at 0.0, where an ordinary countdown would end them at once. The companion's
// own advance leaves its copy in place, and the player's turn end then removes both.
TEST_F(TurnEnd, CompanionsHoldSharedConditionsUntilThePlayerLosesThem)
{
    auto player = place(make_player(hero));
    auto companion = place(make_valet(friend_id));
    carry(*player, shared, 0.0);
    carry(*companion, shared, 0.0);
    unit::advance_conditions_result_t held;
    advance_unit_conditions(*companion, held);
    EXPECT_FALSE(held.changed); // a companion's copy stands still
    act::order_list_t orders;
    finish_unit_turn(*player, orders, nullptr, false);
    EXPECT_FALSE(carries_condition_id(*player, shared));
    EXPECT_FALSE(carries_condition_id(*companion, shared)); // runs out with the player's
    // Removing the companion's copy is not enough: the player's order list must also hold a
    // condition order aimed at the companion's serial.
    bool companion_shown = false;
    for (const auto& o : orders)
        if (auto* c = dynamic_cast<act::actor_condition_t*>(o.get()))
            companion_shown = companion_shown || c->target == uint32_t(companion->serial);
    EXPECT_TRUE(companion_shown);
}

// Three traps cover the lifetime cases: 1 runs out, 3 becomes 2, and the unlimited value is left
// as it is and reported in neither list.
TEST_F(TurnEnd, PlayerTurnMovesTrapsAndFloorEffects)
{
    auto player = place(make_player(hero));
    const info::unitinf_t* record = tovel::tables::btUnit.find(pit);
    auto short_lived = std::dynamic_pointer_cast<unit::ltrap_t>(battle_->add_trap(*record, {1, 1}, 0, 0));
    auto lasting_trap = std::dynamic_pointer_cast<unit::ltrap_t>(battle_->add_trap(*record, {2, 1}, 0, 0));
    auto aging = std::dynamic_pointer_cast<unit::ltrap_t>(battle_->add_trap(*record, {3, 1}, 0, 0));
    ASSERT_TRUE(short_lived && lasting_trap && aging);
    short_lived->rem = 1;
    lasting_trap->rem = trap_lifetime_unlimited;
    aging->rem = 3;
    // Of the two floor sources, the one with count 0 ends on this step and the one with count 2
    // outlives it. The switches are recomputed by hand because the list is assigned directly.
    battle_->battle_state.source_switches = {{0, 0x10u}, {2, 0x20u}};
    battle_->battle_state.recompute_switches();
    const int32_t turns = battle_->turn_count;
    // The persistent counter is compared with its value before the step, so the test does not
    // depend on what it held earlier.
    const int32_t persistent = tovel::data::signed_value_at(32);

    unit::advance_conditions_result_ex result;
    player->advance_conditions(result);
    const unit::advance_conditions_result_ex* ex = &result;
    EXPECT_EQ(battle_->turn_count, turns + 1);
    EXPECT_EQ(tovel::data::signed_value_at(32), persistent + 1);
    EXPECT_TRUE(ex->trap_expired);
    ASSERT_EQ(ex->expired_traps.size(), 1u);
    EXPECT_EQ(ex->expired_traps[0], short_lived);
    ASSERT_EQ(ex->aging_traps.size(), 1u);
    EXPECT_EQ(aging->rem, 2);
    EXPECT_EQ(lasting_trap->rem, trap_lifetime_unlimited);
    EXPECT_TRUE(ex->floor_changed);
    // 0x10 | 0x20 = 0x30: the reported bits cover the source that ended and the one still running.
    // The switch word checked below keeps only 0x20.
    EXPECT_EQ(ex->floor_bits, 0x30u);
    ASSERT_EQ(battle_->battle_state.source_switches.size(), 1u);
    EXPECT_EQ(battle_->battle_state.switch_words[0] & 0x10u, 0u);
    EXPECT_EQ(battle_->battle_state.switch_words[0] & 0x20u, 0x20u);

    // Time stands still: the traps keep their lifetimes, the stopped turns are counted.
    battle_->battle_state.stw = 3;
    const int32_t stopped = battle_->stopped_turn_count;
    unit::advance_conditions_result_ex still;
    player->advance_conditions(still);
    // A normal step would have brought this to 1.
    EXPECT_EQ(aging->rem, 2);
    EXPECT_EQ(battle_->stopped_turn_count, stopped + 1);
}

// Follows the expiry through to the orders: the player's condition and the trap both end on this
// turn, and each must leave an order aimed at its own serial.
TEST_F(TurnEnd, FinishingShowsTheExpiryAndTheTrapsLeaving)
{
    auto player = place(make_player(hero));
    carry(*player, plain, 0.0);
    const info::unitinf_t* record = tovel::tables::btUnit.find(pit);
    auto trap = std::dynamic_pointer_cast<unit::ltrap_t>(battle_->add_trap(*record, {1, 1}, 0, 0));
    ASSERT_NE(trap, nullptr);
    trap->rem = 1;
    act::order_list_t orders;
    finish_unit_turn(*player, orders, nullptr, false);
    bool conditions = false, removed = false;
    for (const auto& o : orders) {
        if (auto* c = dynamic_cast<act::actor_condition_t*>(o.get()))
            conditions = conditions || c->target == uint32_t(player->serial);
        if (auto* d = dynamic_cast<act::del_unit_actor_t*>(o.get()))
            removed = removed || d->target == uint32_t(trap->serial);
    }
    EXPECT_TRUE(conditions);
    EXPECT_TRUE(removed);
    // The expired trap must also leave the cell index, not just the screen. The player is still
    // placed, so the index being empty shows that it does not list the player.
    EXPECT_TRUE(battle_->cell_index.entries().empty());
}
