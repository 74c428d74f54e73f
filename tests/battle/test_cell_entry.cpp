// Cell entry of the player: a limited range reveals the room entered on the floor map and marks
// the cell explored; an unlimited range (the lit circle everywhere) reveals no room; a corridor
// cell is marked but reveals nothing; the player's sight taken again where he stands shows only a
// change; the player's walk is one move order ahead of its cell entry.
#include <cmath>

#include "tests/battle/rules_test_support.h"

#include "battle/act/orders.h"
#include "battle/logic/cell_entry.h"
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
