// Cell entry of the player: a limited range reveals the room entered on the floor map and marks
// the cell explored; an unlimited range (the lit circle everywhere) reveals no room; a corridor
// cell is marked but reveals nothing; the player's sight taken again where he stands shows only a
// change; the player's walk is one move order ahead of its cell entry; the walk over the moved
// units steps the player once and leaves the room check after NPC steps to its caller when asked.
#include <algorithm>
#include <cmath>

#include "tests/battle/rules_test_support.h"

#include "battle/act/action.h"
#include "battle/act/orders.h"
#include "battle/act/suborders.h"
#include "battle/logic/cell_entry.h"
#include "battle/logic/controllers.h"
#include "battle/unit/enemy.h"
#include "battle/unit/player.h"
#include "data/game_state.h"

using namespace rules_test;
using namespace tovel::battle::logic;

namespace {

class CellEntry : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        set_floor({"#########",
                   "#aaa.bbb#",
                   "#aaa.bbb#",
                   "#########"});
    }
};

} // namespace

TEST_F(CellEntry, LimitedRangeRevealsTheRoomEntered)
{
    auto player = add_player(1, 1);
    tovel::data::party_condition().edit().range_limit = 2;
    tovel::battle::act::order_list_t orders;
    const int32_t from = unit_cell_index(*player);
    player->move_to(4, 1); // the passage: marked, no room
    player_step_onto_cell(orders, *player, unit_cell_index(*player), from, false, true);
    EXPECT_TRUE(floor->revealed_rooms.empty());
    EXPECT_EQ(floor->explored_cells.count(floor->index_of({4, 1})), 1u);
    player->move_to(5, 1);
    player_step_onto_cell(orders, *player, unit_cell_index(*player), floor->index_of({4, 1}), false, true);
    EXPECT_EQ(floor->revealed_rooms, (std::set<int32_t>{1}));
    EXPECT_EQ(floor->explored_cells.count(floor->index_of({5, 1})), 1u);
}

TEST_F(CellEntry, UnlimitedRangeRevealsNoRoom)
{
    auto player = add_player(1, 1);
    // The step itself, with an unlimited range, then with a limited one.
    cell_entry_step(*player, floor->index_of({2, 2}), floor->index_of({1, 1}), 0, 0, false, {});
    EXPECT_TRUE(floor->revealed_rooms.empty());
    EXPECT_EQ(floor->explored_cells.count(floor->index_of({2, 2})), 1u);
    cell_entry_step(*player, floor->index_of({2, 2}), floor->index_of({1, 1}), 0, 3, true, {});
    EXPECT_EQ(floor->revealed_rooms, (std::set<int32_t>{0}));
}

TEST_F(CellEntry, SightRefreshShowsOnlyAChangedReach)
{
    auto player = add_player(4, 1); // the passage: the lit circle of his reach
    tovel::data::party_condition().edit().range_limit = 2;
    tovel::battle::act::order_list_t orders;
    refresh_player_cell(orders, *player);
    orders.clear();
    refresh_player_sight(orders, *player);
    EXPECT_TRUE(orders.empty()) << "nothing changed";
    // Equipment that lets him see further: the circle of the new reach replaces the old one.
    tovel::data::party_condition().edit().range_limit = 3;
    refresh_player_sight(orders, *player);
    int32_t scope = 0;
    bool old_circle_let_go = false;
    for (const auto& o : orders) {
        if (auto* s = dynamic_cast<tovel::battle::act::scope_t*>(o.get()))
            scope = s->scope_kind;
        if (auto* d = dynamic_cast<tovel::battle::act::discard_t*>(o.get()))
            old_circle_let_go = !d->entries.empty();
    }
    EXPECT_EQ(scope, 3);
    EXPECT_TRUE(old_circle_let_go);
}

TEST_F(CellEntry, PlacementHandsTheRadarWhatTheEquipmentDetects)
{
    struct case_t {
        const char* name;
        uint32_t console; // switches already on
        int32_t detected;
        bool marker;
    };
    for (const case_t& c : {case_t{"traps detected", 0, 0x08, true},
                            case_t{"already on by the console", 0x08, 0x08, false},
                            case_t{"nothing detected", 0, 0, false}}) {
        auto player = add_player(1, 1);
        tovel::battle::battle_state_t& state = battle->battle_state;
        state.switch_words[4] = c.console;
        state.switch_words[tovel::battle::player_detection_word] = 0;
        state.recompute_switches();
        tovel::data::party_condition().edit().kind16_flags = c.detected;
        tovel::battle::act::order_list_t orders;
        refresh_player_cell(orders, *player);
        std::vector<const tovel::battle::act::upd_marker_t*> markers;
        for (const auto& o : orders)
            if (auto* m = dynamic_cast<const tovel::battle::act::upd_marker_t*>(o.get()))
                markers.push_back(m);
        EXPECT_EQ(state.switch_words[tovel::battle::player_detection_word], uint32_t(c.detected)) << c.name;
        EXPECT_EQ(state.switch_words[0], c.console | uint32_t(c.detected)) << c.name;
        ASSERT_EQ(markers.size(), c.marker ? 1u : 0u) << c.name;
        if (c.marker) {
            EXPECT_TRUE(markers[0]->set_state);
            EXPECT_EQ(markers[0]->state, c.detected) << c.name;
        }
        // Placed again with the same equipment: only the step onto the cell.
        orders.clear();
        refresh_player_cell(orders, *player);
        for (const auto& o : orders)
            EXPECT_EQ(dynamic_cast<const tovel::battle::act::upd_marker_t*>(o.get()), nullptr) << c.name;
        battle->remove_unit(uint32_t(player->serial));
    }
}

// The player's walk: one move order that runs his actor to the new cell with the camera on him,
// ahead of what the cell entry presents; a step into the wall or an unknown direction only turns
// him, or does nothing at all.
TEST_F(CellEntry, AWalkIsOneMoveOrderAheadOfItsCellEntry)
{
    auto player = add_player(3, 1);
    tovel::data::party_condition().edit().range_limit = 2;
    tovel::battle::act::order_list_t orders;
    ASSERT_TRUE(move_unit(player, orders, 2)); // right: out of room a into the passage
    EXPECT_EQ(player->x, 4);
    EXPECT_EQ(player->z, 1);
    ASSERT_GE(orders.size(), 2u) << "the move, then the corridor's scope";
    const auto* move = dynamic_cast<const tovel::battle::act::move_t*>(orders.front().get());
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->target, uint32_t(player->serial));
    EXPECT_EQ(move->cell.x, 4);
    EXPECT_EQ(move->cell.y, 1);
    EXPECT_EQ(move->direction, 2);
    EXPECT_TRUE(move->leader);
    EXPECT_EQ(move->look_unit, uint32_t(player->serial));
    EXPECT_EQ(move->speed_level, 0);
    EXPECT_TRUE(std::isnan(move->step_time)) << "a record without a step time takes the default";
    EXPECT_EQ(floor->explored_cells.count(floor->index_of({4, 1})), 1u);
    for (size_t i = 1; i < orders.size(); ++i)
        EXPECT_EQ(dynamic_cast<const tovel::battle::act::move_t*>(orders[i].get()), nullptr);

    struct case_t {
        const char* name;
        int32_t direction;
        int32_t facing;
    };
    for (const case_t& c : {case_t{"into the wall", 0, 0}, case_t{"no direction", 8, 0}, case_t{"below", -1, 0}}) {
        orders.clear();
        EXPECT_FALSE(move_unit(player, orders, c.direction)) << c.name;
        EXPECT_TRUE(orders.empty()) << c.name;
        EXPECT_EQ(player->x, 4) << c.name;
        EXPECT_EQ(player->dir, c.facing) << c.name;
    }
}

namespace {

class CellEntryWalk : public CellEntry {
protected:
    std::shared_ptr<tovel::battle::unit::enemy_unit_t> enemy_at(int32_t x, int32_t y)
    {
        tovel::battle::unit::unit_init_t init = init_at(0x11000200, x, y, 0x0100, 1);
        tovel::battle::unit::enemy_init_t e;
        e.is_new = true;
        e.start_level = 1;
        auto u = std::make_shared<tovel::battle::unit::enemy_unit_t>(init, e);
        battle->add_unit(u);
        return u;
    }
    static size_t scope_orders(const tovel::battle::act::order_list_t& orders)
    {
        size_t n = 0;
        for (const auto& o : orders)
            if (dynamic_cast<const tovel::battle::act::scope_t*>(o.get()))
                ++n;
        return n;
    }
};

} // namespace

// The walk over the moved units: a second entry of the player is passed over; when only NPCs
// stepped the player's room is looked at at once when asked, else the walk leaves it to its
// caller; the action form answers the same.
TEST_F(CellEntryWalk, ThePlayerStepsOnceAndOnlyNpcStepsLeaveTheRoomCheckToTheCaller)
{
    tovel::data::party_condition().edit().range_limit = 2;
    auto player = add_player(4, 1); // the passage: a room check there opens the lit circle
    auto enemy = enemy_at(6, 1);
    const int32_t first_from = floor->index_of({3, 1});
    const int32_t second_from = floor->index_of({5, 2});
    tovel::battle::act::order_list_t orders;
    EXPECT_EQ(step_units_onto_cells(orders, {{player, first_from}, {player, second_from}}, false), 1);
    const std::deque<int32_t>& trail = get_pc(*player).trail;
    EXPECT_NE(std::find(trail.begin(), trail.end(), first_from), trail.end());
    EXPECT_EQ(std::find(trail.begin(), trail.end(), second_from), trail.end()) << "the second entry is passed over";
    EXPECT_EQ(scope_orders(orders), 1u) << "the player's step looked at the passage";

    struct case_t {
        const char* name;
        bool action_form;
        bool check_room;
        int32_t answer;
        size_t scopes;
    };
    for (const case_t& c : {case_t{"list, left to the caller", false, false, -1, 0},
                            case_t{"list, at once", false, true, 0, 1},
                            case_t{"action, left to the caller", true, false, -1, 0},
                            case_t{"action, at once", true, true, 0, 1}}) {
        get_pc(*player).current_room.reset();
        const int32_t from = floor->index_of({7, 1});
        orders.clear();
        tovel::battle::act::action_t order;
        const int32_t answer = c.action_form ? step_units_onto_cells_b(order, {{enemy, from}}, c.check_room)
                                             : step_units_onto_cells(orders, {{enemy, from}}, c.check_room);
        EXPECT_EQ(answer, c.answer) << c.name;
        size_t scopes = scope_orders(orders);
        for (const auto& so : order.suborders)
            if (dynamic_cast<const tovel::battle::act::scope_so*>(so.get()))
                ++scopes;
        EXPECT_EQ(scopes, c.scopes) << c.name;
        EXPECT_EQ(get_pc(*player).current_room != nullptr, c.check_room) << c.name;
    }
    orders.clear();
    EXPECT_EQ(step_units_onto_cells(orders, {}, true), 0) << "nothing moved";
}

// A step onto another cell in the turn sets every enemy thinking again (its controller is made when
// it has none): the player's step and an NPC's step with a creation-time type do; a step that
// stays on its cell, or an NPC made with no type, does not.
TEST_F(CellEntryWalk, AStepOntoAnotherCellInTheTurnAlertsEveryEnemy)
{
    tovel::data::party_condition().edit().range_limit = 2;
    auto player = add_player(4, 1);
    auto watcher = enemy_at(1, 1);
    auto walker = enemy_at(6, 1);
    tovel::battle::unit::unit_init_t plain = init_at(0x11000200, 2, 2, 0, 1);
    tovel::battle::unit::enemy_init_t e;
    e.is_new = true;
    e.start_level = 1;
    auto untyped = std::make_shared<tovel::battle::unit::enemy_unit_t>(plain, e);
    battle->add_unit(untyped);
    struct case_t {
        const char* name;
        std::shared_ptr<tovel::battle::unit::unit_t> mover;
        bool moved;
        bool alerted;
    };
    for (const case_t& c : {case_t{"the player onto another cell", player, true, true},
                            case_t{"the player on his cell", player, false, false},
                            case_t{"an enemy onto another cell", walker, true, true},
                            case_t{"an enemy on its cell", walker, false, false},
                            case_t{"an enemy made with no type", untyped, true, false}}) {
        for (const auto& u : {watcher, walker, untyped})
            u->ai.reset();
        const int32_t here = unit_cell_index(*c.mover);
        const int32_t from = c.moved ? floor->index_of({c.mover->x - 1, c.mover->z}) : here;
        tovel::battle::act::action_t order;
        step_units_onto_cells_b(order, {{c.mover, from}}, false);
        EXPECT_EQ(get_ai(*watcher).alerted, c.alerted) << c.name;
        EXPECT_EQ(get_ai(*walker).alerted, c.alerted) << c.name;
    }
}
