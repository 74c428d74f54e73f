// The items a unit picks up on the cell it came onto: taken into the bag at the turn with their
// presentation (pop, actor gone, pickup sound, log line), a cell looked at once, a trap or stop
// there leaving the cell to the phase steps and cutting the turn short, an item the bag refuses
// left with a line of its own.
#include "tests/battle/turn_test_support.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/orders.h"
#include "battle/logic/cell_entry.h"
#include "battle/logic/controllers.h"
#include "battle/logic/effect.h"
#include "battle/logic/rules_state.h"
#include "battle/logic/npc_act.h"
#include "battle/logic/reserve_ops.h"
#include "battle/logic/turn_flow.h"
#include "battle/logic/turn_support.h"
#include "battle/logic/warping.h"
#include "battle/system/system.h"
#include "battle/unit/enemy.h"
#include "battle/unit/lower.h"
#include "battle/unit/player.h"
#include "data/game_state.h"
#include "data/item_container.h"

using turn_test::hero;

namespace {

constexpr int32_t foe = 0x11000001;
constexpr int32_t herb = 0x21000101;
constexpr int32_t salt = 0x21000102;
constexpr int32_t snare = 0x31000001;  // a trap
constexpr int32_t marker = 0x31000002; // a floor object never treated (btUnit byte 71 bit 3)

info::unitinf_t item_record(int32_t id)
{
    info::unitinf_t r = unit_record(id, 6);
    r.item_flags = 0x01; // identified
    r.item.stack_limit = 9;
    return r;
}

template <typename T>
std::vector<T*> orders_of(const act::order_list_t& orders)
{
    std::vector<T*> out;
    for (const auto& o : orders)
        if (auto* t = dynamic_cast<T*>(o.get()))
            out.push_back(t);
    return out;
}

std::vector<std::wstring> log_lines(const act::order_list_t& orders)
{
    std::vector<std::wstring> out;
    for (act::log_t* line : orders_of<act::log_t>(orders))
        out.push_back(line->text.c_str());
    return out;
}

class TurnPickup : public turn_test::TurnTest {
protected:
    void SetUp() override
    {
        TurnTest::SetUp();
        info::unitinf_t never_treated = unit_record(marker, 3);
        never_treated.appraisal_sign = 0x08;
        write_units({unit_record(foe), item_record(herb), item_record(salt), unit_record(snare, 3), never_treated});
        write_texts(L"btText", {{2, {{9, {"Picked up <item>."}}, {114, {"<item> stays."}}}}});
        begin();
        lay_floor({"########", "#aaaaaa#", "#aaaaaa#", "#aaaaaa#", "########"});
        player = place(make_player(hero, 2, 2));
        tovel::data::bag().edit();
    }
    void TearDown() override
    {
        npc_decider() = nullptr;
        TurnTest::TearDown();
    }
    std::shared_ptr<unit::litem_t> lay_item(int32_t id, int32_t x, int32_t y)
    {
        const info::unitinf_t* record = tovel::tables::btUnit.find(id);
        return battle_->add_item(*record, {x, y}, 1, tovel::data::item_t(record, 2));
    }
    void lay_object(int32_t id, int32_t x, int32_t y)
    {
        ASSERT_NE(battle_->add_trap(*tovel::tables::btUnit.find(id), {x, y}, 1, 0), nullptr);
    }
    // The player's turn with one step east, walked through the cell entry as the game's walk does.
    act::order_list_t step_east()
    {
        act::order_list_t orders;
        const std::shared_ptr<unit::unit_t> self = player;
        run_turn(orders, player,
                 [self](act::order_list_t& list, std::shared_ptr<act::action_t>&, int32_t&) {
                     const int32_t old_cell = unit_cell_index(*self);
                     self->move_to(self->x + 1, self->z);
                     step_units_onto_cells(list, {{self, old_cell}}, true);
                     return true;
                 },
                 false, false);
        return orders;
    }
    bool on_floor(const std::shared_ptr<unit::litem_t>& item)
    {
        const auto& entries = battle_->cell_index.entries();
        return std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.object == item; });
    }
    size_t bag_size() { return tovel::data::bag().ensure_decoded().size(); }

    std::shared_ptr<unit::player_unit_t> player;
};

} // namespace

TEST_F(TurnPickup, APlayerSteppingOntoItemsPicksThemUpAtTheTurn)
{
    auto first = lay_item(herb, 3, 2);
    auto second = lay_item(salt, 3, 2);
    auto elsewhere = lay_item(herb, 5, 2);
    ASSERT_TRUE(first && second && elsewhere);
    const act::order_list_t orders = step_east();

    EXPECT_EQ(bag_size(), 2u);
    EXPECT_FALSE(on_floor(first));
    EXPECT_FALSE(on_floor(second));
    EXPECT_TRUE(on_floor(elsewhere));
    EXPECT_EQ(battle_->last_player_cell, tovel::battle::system_t::cell_number(3, 2));

    const auto pops = orders_of<act::pop_item_t>(orders);
    ASSERT_EQ(pops.size(), 2u);
    EXPECT_EQ(pops[0]->cell.x, 3);
    EXPECT_EQ(pops[0]->cell.y, 2);
    EXPECT_TRUE(pops[0]->flag);
    std::vector<uint32_t> gone;
    for (act::del_unit_actor_t* d : orders_of<act::del_unit_actor_t>(orders))
        gone.push_back(d->target);
    std::sort(gone.begin(), gone.end());
    std::vector<uint32_t> expected = {uint32_t(first->serial), uint32_t(second->serial)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(gone, expected);
    const auto sounds = orders_of<act::se_speak_t>(orders);
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_STREQ(sounds[0]->sound.c_str(), "sb050");
    const std::vector<std::wstring> lines = log_lines(orders);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::wstring& l) { return l.find(L"Picked up") == 0; }),
              2);

    // Picking up costs nothing: the turn is a whole one.
    auto* end = dynamic_cast<act::turnend_t*>(orders.back().get());
    ASSERT_NE(end, nullptr);
    EXPECT_TRUE(end->reset_step);
    EXPECT_FALSE(battle_->turn_cut_by_objects);
}

TEST_F(TurnPickup, WhatLiesOnTheCellDecidesWhatIsPickedUp)
{
    struct case_t {
        const char* name;
        int32_t object; // 0: none beside the item
        bool bag_full;
        bool blocked;
        bool picked;
        const wchar_t* line; // the log line's start, or null for none
    };
    const case_t cases[] = {
        {"an item alone", 0, false, false, true, L"Picked up"},
        {"a trap beside it", snare, false, true, false, nullptr},
        {"an object never treated beside it", marker, false, false, true, L"Picked up"},
        {"a full bag", 0, true, false, false, nullptr},
    };
    int32_t x = 2;
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        ++x;
        tovel::data::item_container_t& bag = tovel::data::bag().edit();
        bag.entries.clear();
        bag.limit = c.bag_full ? 0 : -1;
        auto item = lay_item(herb, x, 3);
        ASSERT_NE(item, nullptr);
        if (c.object)
            lay_object(c.object, x, 3);
        player->move_to(x, 3);
        const int32_t cell_before = battle_->last_player_cell;
        act::order_list_t orders;
        EXPECT_EQ(pick_up_items_at_turn(orders, *player), c.blocked);
        EXPECT_EQ(on_floor(item), !c.picked);
        EXPECT_EQ(bag_size(), c.picked ? 1u : 0u);
        EXPECT_EQ(orders_of<act::pop_item_t>(orders).size(), c.picked ? 1u : 0u);
        const std::vector<std::wstring> lines = log_lines(orders);
        if (c.line) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].find(c.line), 0u) << std::string(lines[0].begin(), lines[0].end());
        } else if (c.bag_full) {
            // The item the bag refuses stays, with its own line.
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find(L"stays"), std::wstring::npos);
        } else {
            EXPECT_TRUE(lines.empty());
        }
        // A blocked cell is left to the phase steps, which look at it as a new cell.
        EXPECT_EQ(battle_->last_player_cell,
                  c.blocked ? cell_before : tovel::battle::system_t::cell_number(x, 3));
    }
}

TEST_F(TurnPickup, ACellIsLookedAtOnceAndAnEmptyCellNotAtAll)
{
    player->move_to(4, 2);
    act::order_list_t orders;
    EXPECT_FALSE(pick_up_items_at_turn(orders, *player));
    EXPECT_TRUE(orders.empty());
    EXPECT_EQ(battle_->last_player_cell, -1) << "a cell without items is the phase steps' to note";

    lay_item(herb, 4, 2);
    EXPECT_FALSE(pick_up_items_at_turn(orders, *player));
    EXPECT_EQ(bag_size(), 1u);
    // Something dropped on the same cell afterwards waits until the player comes back.
    auto later = lay_item(salt, 4, 2);
    orders.clear();
    EXPECT_FALSE(pick_up_items_at_turn(orders, *player));
    EXPECT_TRUE(orders.empty());
    EXPECT_TRUE(on_floor(later));
    EXPECT_EQ(bag_size(), 1u);
}

TEST_F(TurnPickup, AStepOntoATrapLeavesTheOthersTurnUntilTheTrapIsTreated)
{
    place(make_enemy(foe, 1))->move_to(6, 3);
    int32_t asked = 0;
    npc_decider() = [&asked](const npc_decision_t&) {
        ++asked;
        return 0;
    };
    auto item = lay_item(herb, 3, 2);
    lay_object(snare, 3, 2);
    const int32_t actions = battle_->action_count;
    const act::order_list_t orders = step_east();

    EXPECT_TRUE(on_floor(item)) << "the phase steps treat the cell";
    EXPECT_EQ(asked, 0) << "no enemy acts before the trap";
    EXPECT_TRUE(battle_->turn_cut_by_objects);
    EXPECT_EQ(battle_->action_count, actions + 1);
    auto* end = dynamic_cast<act::turnend_t*>(orders.back().get());
    ASSERT_NE(end, nullptr);
    EXPECT_TRUE(end->first_flag);
    EXPECT_FALSE(end->reset_step);

    // The others' turn that follows runs every phase.
    act::order_list_t rest;
    run_turn(rest, player, {}, false, false);
    EXPECT_GT(asked, 0);
    EXPECT_FALSE(battle_->turn_cut_by_objects);
}

// The battle keeps where its units stood from one turn to the next: a turn starts from where
// every unit stands when it starts, so a move made between two turns (a scene's, a restore's)
// is no move of the turn that follows, while a move the turn's own action makes still is.
TEST_F(TurnPickup, AMoveBetweenTurnsIsNoMoveOfTheNextTurn)
{
    const auto stand_still = [](act::order_list_t&, std::shared_ptr<act::action_t>&, int32_t&) { return false; };
    act::order_list_t first;
    run_turn(first, player, stand_still, false, false);
    ASSERT_TRUE(battle_->turn_positions.taken) << "the battle keeps the turn's positions";

    auto herb_item = lay_item(herb, 4, 2);
    player->move_to(4, 2);
    act::order_list_t second;
    run_turn(second, player, stand_still, false, false);
    EXPECT_TRUE(on_floor(herb_item)) << "the player did not come onto the cell in this turn";
    EXPECT_EQ(bag_size(), 0u);

    auto salt_item = lay_item(salt, 5, 2);
    step_east();
    EXPECT_FALSE(on_floor(salt_item)) << "the turn's own step onto the cell";
    EXPECT_EQ(bag_size(), 1u);
}

// The units an action adds take their cell entry step with the units that moved: they are in
// the collection with the cell they stand on as their old cell; a unit that moved and came back
// is not.
TEST_F(TurnPickup, UnitsAddedSinceTheSnapshotAreCollectedWithTheirOwnCell)
{
    auto enemy = place(make_enemy(foe, 1));
    enemy->move_to(5, 3);
    unit_position_snapshot_t snapshot = take_position_snapshot(*battle_);
    player->move_to(3, 2);
    player->move_to(2, 2);
    auto added = place(make_enemy(foe, 1));
    added->move_to(6, 3);
    push_pending_weak(added);
    const moved_units_t moved = collect_moved_units(snapshot);
    EXPECT_TRUE(moved.new_units);
    ASSERT_EQ(moved.units.size(), 1u);
    const auto& entry = moved.units.begin()->second;
    EXPECT_EQ(entry.first, added);
    EXPECT_EQ(entry.second, unit_cell_index(*added));
    EXPECT_TRUE(tovel::battle::logic::rules_state().pending_units.empty());
}

// Before each unit's step the turn takes every unit's cell again: a move made before that is not
// a move of the step, a move after it is, the player's and any other unit's alike; the pending
// new units are dropped each time.
TEST_F(TurnPickup, ThePositionsTakenAgainAreEveryUnitAsItStandsNow)
{
    auto enemy = place(make_enemy(foe, 1));
    enemy->move_to(5, 3);
    unit_position_snapshot_t snapshot = take_position_snapshot(*battle_);
    EXPECT_EQ(snapshot.entries.size(), 2u);

    player->move_to(3, 2);
    push_pending_weak(enemy);
    refresh_position_snapshot(snapshot, *battle_);
    EXPECT_EQ(snapshot.entries.size(), 2u);
    EXPECT_TRUE(tovel::battle::logic::rules_state().pending_units.empty());
    EXPECT_TRUE(collect_moved_units(snapshot).units.empty()) << "a move before the refresh";
    const int32_t player_before = unit_cell_index(*player), enemy_before = unit_cell_index(*enemy);
    player->move_to(4, 2);
    enemy->move_to(6, 3);
    const moved_units_t moved = collect_moved_units(snapshot);
    ASSERT_EQ(moved.units.size(), 2u);
    EXPECT_EQ(moved.units.at(uint32_t(player->serial)).first, player);
    EXPECT_EQ(moved.units.at(uint32_t(player->serial)).second, player_before);
    EXPECT_EQ(moved.units.at(uint32_t(enemy->serial)).first, enemy);
    EXPECT_EQ(moved.units.at(uint32_t(enemy->serial)).second, enemy_before);

    // A unit that left is not held; one that came is taken as it stands.
    battle_->remove_unit(uint32_t(enemy->serial));
    refresh_position_snapshot(snapshot, *battle_);
    ASSERT_EQ(snapshot.entries.size(), 1u);
    EXPECT_EQ(snapshot.entries.front().serial, uint32_t(player->serial));
    battle_->add_unit(enemy);
    refresh_position_snapshot(snapshot, *battle_);
    EXPECT_EQ(snapshot.entries.size(), 2u);

    // A unit that came in the place of one that left (the same place in the entries) is the one
    // whose move is collected, though the one that left still lives.
    battle_->remove_unit(uint32_t(enemy->serial));
    auto other = place(make_enemy(foe, 1));
    other->move_to(7, 3);
    refresh_position_snapshot(snapshot, *battle_);
    ASSERT_EQ(snapshot.entries.size(), 2u);
    const int32_t other_before = unit_cell_index(*other);
    other->move_to(8, 3);
    enemy->move_to(9, 3);
    const moved_units_t again = collect_moved_units(snapshot);
    ASSERT_EQ(again.units.size(), 1u);
    EXPECT_EQ(again.units.at(uint32_t(other->serial)).first, other);
    EXPECT_EQ(again.units.at(uint32_t(other->serial)).second, other_before);
}

// The walks over where every unit stands are skipped while no unit came, went or changed its
// cell: every way the battle writes a unit's place is a move the next look finds, however often
// the entries were taken again with nothing moved in between, and a floor of another size makes
// every unit's cell another.
TEST_F(TurnPickup, EveryWayAUnitIsPlacedIsAMoveTheNextLookFinds)
{
    using unit_ptr = std::shared_ptr<tovel::battle::unit::unit_t>;
    std::unique_ptr<warping_t> warping; // puts the unit back when it ends
    struct writer_t {
        const char* what;
        std::function<void(const unit_ptr&)> write;
    };
    const writer_t writers[] = {
        {"a step", [](const unit_ptr& u) { u->move_to(u->x + 1, u->z); }},
        {"the cell written", [](const unit_ptr& u) { u->x = 6, u->z = 2; }},
        {"one cell on", [](const unit_ptr& u) { ++u->x; }},
        {"one row back", [](const unit_ptr& u) { --u->z; }},
        {"two cells on", [](const unit_ptr& u) { u->x += 2; }},
        {"two cells back", [](const unit_ptr& u) { u->x -= 2; }},
        {"the place of another", [this](const unit_ptr& u) { u->x = player->x, u->z = player->z; }},
        {"parked off the floor",
         [this](const unit_ptr& u) {
             act::action_t order;
             take_user_off_floor(order, *battle_, uint32_t(u->serial));
         }},
        {"warped",
         [&warping](const unit_ptr& u) { warping = std::make_unique<warping_t>(warp_edge_t{u->x, u->z, 0}, warp_edge_t{1, 1, 0}, nullptr, u); }},
    };
    for (const writer_t& w : writers) {
        auto enemy = place(make_enemy(foe, 1));
        enemy->move_to(4, 3);
        unit_position_snapshot_t snapshot = take_position_snapshot(*battle_);
        for (int look = 0; look < 2; ++look) {
            refresh_position_snapshot(snapshot, *battle_);
            refresh_position_snapshot(snapshot, *battle_);
            EXPECT_TRUE(collect_moved_units(snapshot).units.empty()) << w.what << ": nothing moved";
            const int32_t before = unit_cell_index(*enemy);
            w.write(enemy);
            ASSERT_NE(unit_cell_index(*enemy), before) << w.what;
            const moved_units_t moved = collect_moved_units(snapshot);
            ASSERT_EQ(moved.units.size(), 1u) << w.what << ", look " << look;
            EXPECT_EQ(moved.units.at(uint32_t(enemy->serial)).first, enemy) << w.what;
            EXPECT_EQ(moved.units.at(uint32_t(enemy->serial)).second, before) << w.what;
            EXPECT_TRUE(collect_moved_units(snapshot).units.empty()) << w.what << ": the move is collected once";
            warping.reset();
            enemy->move_to(4, 3);
        }
        battle_->remove_unit(uint32_t(enemy->serial));
    }

    // The floor laid again one column wider: the same places are other cells.
    unit_position_snapshot_t snapshot = take_position_snapshot(*battle_);
    refresh_position_snapshot(snapshot, *battle_);
    lay_floor({"#########", "#aaaaaaa#", "#aaaaaaa#", "#aaaaaaa#", "#########"});
    const moved_units_t moved = collect_moved_units(snapshot);
    ASSERT_EQ(moved.units.size(), 1u);
    EXPECT_EQ(moved.units.begin()->second.first, player);
}
