#include "battle/logic/cell_entry.h"

#include <algorithm>

#include "battle/act/action.h"
#include "battle/act/suborders.h"
#include "battle/logic/controllers.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/relations.h"
#include "battle/logic/rules_state.h"
#include "battle/logic/sighting.h"
#include "battle/system/system.h"
#include "battle/unit/enemy.h"
#include "battle/unit/npc.h"
#include "battle/unit/player.h"
#include "battle/unit/valet.h"

namespace tovel::battle::logic {

namespace {

const floor_cells_t* floor_of(const unit::unit_t& unit)
{
    return unit.owner ? unit.owner->floor_view.cells : nullptr;
}

int32_t room_of_index(const floor_cells_t* floor, int32_t cell)
{
    if (!floor || cell < 0 || floor->width() <= 0)
        return -1;
    return room_index_at(*floor, {cell % floor->width(), cell / floor->width()});
}

bool is_exit_of(const floor_cells_t* floor, int32_t room, int32_t cell)
{
    if (!floor || room < 0)
        return false;
    const std::vector<int32_t> exits = floor->room_exits(room);
    return std::find(exits.begin(), exits.end(), cell) != exits.end();
}

void remember_recent(log_t& controller, int32_t new_cell, int32_t old_cell, int32_t counter)
{
    if (controller.trail_reset_mark == counter) {
        controller.trail_reset_mark = -1;
        controller.trail_reset_epoch = counter;
        controller.trail.clear();
    } else {
        record_cell(controller.trail, old_cell, 8);
        controller.moved = true;
    }
    record_cell(controller.trail, new_cell, 8);
    controller.moved = true;
}

// The scope sub-order of a corridor scope made during an action.
void push_scope_so(act::action_t& order, int32_t radius, const std::shared_ptr<int32_t>& token, bool flag)
{
    auto so = std::make_unique<act::scope_so>();
    so->scope_kind = radius;
    so->owner = token;
    so->at_once = flag;
    order.suborders.push_back(std::move(so));
}

void room_entry_check_b(act::action_t& order, unit::player_unit_t& player, int32_t cell, int32_t range, bool limited,
                        bool immediate, bool announce)
{
    system_t* battle = player.owner;
    if (!battle)
        return;
    pc_t& pc = get_pc(player);
    const int32_t room = room_of_index(floor_of(player), cell);
    scoped_t collector;
    if (pc.current_room && *pc.current_room != range) {
        collector.shown.push_back(std::move(pc.current_room));
        pc.current_room.reset();
    }
    if (limited && room != -1) {
        const bool held = pc.current_room != nullptr;
        if (held) {
            collector.shown.push_back(std::move(pc.current_room));
            pc.current_room.reset();
        }
        if (held || immediate || announce)
            refresh_sightings(collector, *battle, player, range, pc.room_scan_ids, room);
    } else {
        if (!pc.current_room) {
            pc.current_room = std::make_shared<int32_t>(range);
            push_scope_so(order, range, pc.current_room, immediate);
        }
        refresh_sightings_from(collector, *battle, player, range);
    }
    push_remove_objects_orders(order, *battle, collector, 0, 0, false);
}

} // namespace

int32_t unit_cell_index(const unit::unit_t& unit)
{
    const floor_cells_t* floor = floor_of(unit);
    if (!floor)
        return -1;
    return floor->index_of({unit.x, unit.z});
}

void cell_entry_step(unit::unit_t& unit, int32_t new_cell, int32_t old_cell, int32_t range, bool limited,
                     int32_t counter)
{
    (void)range;
    (void)limited;
    const floor_cells_t* floor = floor_of(unit);
    const int32_t new_room = room_of_index(floor, new_cell);
    log_t& controller = get_controller(unit);
    remember_recent(controller, new_cell, old_cell, counter);
    const int32_t old_room = room_of_index(floor, old_cell);
    if (new_room == -1 && new_cell != old_cell && old_room != -1 && is_exit_of(floor, old_room, new_cell))
        if (auto* player = dynamic_cast<unit::player_unit_t*>(&unit))
            get_pc(*player).exit_cell = new_cell;
    if (old_cell != -1 && old_room != -1 && old_room != new_room && unit.owner) {
        const std::vector<int32_t> exits = floor ? floor->room_exits(old_room) : std::vector<int32_t>{};
        for (const auto& [serial, u] : unit.owner->units) {
            auto* enemy = dynamic_cast<unit::enemy_unit_t*>(u.get());
            if (!enemy || second_flag_byte(*enemy) == 0)
                continue;
            if (room_of_index(floor, unit_cell_index(*enemy)) != old_room)
                continue;
            ai_t& ai = get_ai(*enemy);
            for (int32_t exit : exits)
                if (exit != new_cell)
                    record_cell(ai.recent_exits, exit, 5);
        }
    }
}

void player_step_onto_cell_in_action(act::action_t& order, unit::player_unit_t& player, int32_t new_cell,
                                     int32_t old_cell)
{
    if (new_cell != old_cell && player.owner)
        mark_enemy_controllers(*player.owner);
    const unit::range_limit_t limit = player.range_limit();
    const bool limited = !limit.unlimited;
    cell_entry_step(player, new_cell, old_cell, limit.value, limited, player.owner ? player.owner->action_count : 0);
    room_entry_check_b(order, player, new_cell, limit.value, limited, false, true);
}

void npc_step_onto_cell_in_action(act::action_t& order, unit::npc_unit_t& npc, int32_t new_cell, int32_t old_cell)
{
    system_t* battle = npc.owner;
    if (!battle)
        return;
    const floor_cells_t* floor = floor_of(npc);
    const int32_t new_room = room_of_index(floor, new_cell);
    const int32_t old_room = room_of_index(floor, old_cell);
    if (auto player = battle->get_player()) {
        pc_t& pc = get_pc(*player);
        const unit::range_limit_t limit = player->range_limit();
        const int32_t player_room = room_of_index(floor, unit_cell_index(*player));
        if (pc.current_room) {
            scoped_t collector;
            refresh_sighting_of(collector, *player, npc, *pc.current_room, 0);
            push_remove_objects_orders(order, *battle, collector, 0, 0, false);
        } else if (player_room != -1 &&
                   (new_cell == old_cell || ((old_room == player_room) != (new_room == player_room)))) {
            const bool visible = npc.is_present() &&
                                 (new_room == player_room || unit_near_object(*player, npc, limit.value) ||
                                  always_sighted(npc, 0));
            scoped_t collector;
            set_object_sighted(collector, npc, true, visible);
            collector.markers_changed = 1;
            push_remove_objects_orders(order, *battle, collector, 0, 0, false);
        }
    }
    if (npc.data && (record_byte(*npc.data, 74) & 0x01)) {
        for (const auto& [serial, u] : battle->units) {
            if (!u || !u->data || !(record_byte(*u->data, 69) & 0x40) || u.get() == &npc)
                continue;
            const stratum::grid_rect_t a = npc.rect(), b = u->rect();
            if (a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1) {
                if (!battle->extra_turns)
                    battle->extra_turns = std::make_unique<std::deque<int32_t>>();
                battle->extra_turns->push_back(int32_t(serial));
            }
        }
    }
    ai_t& ai = get_ai(npc);
    remember_recent(ai, new_cell, old_cell, battle->turn_count);
    if (old_cell != -1 && new_room != -1 && new_room != old_room && is_exit_of(floor, new_room, old_cell))
        record_cell(ai.recent_exits, old_cell, 5);
}

void step_units_onto_cells_b(act::action_t& order, const std::vector<moved_unit_t>& units)
{
    for (const moved_unit_t& m : units) {
        if (!m.unit)
            continue;
        const int32_t cell = unit_cell_index(*m.unit);
        if (auto* player = dynamic_cast<unit::player_unit_t*>(m.unit.get()))
            player_step_onto_cell_in_action(order, *player, cell, m.old_cell);
        else if (auto* npc = dynamic_cast<unit::npc_unit_t*>(m.unit.get()))
            npc_step_onto_cell_in_action(order, *npc, cell, m.old_cell);
    }
}

void step_units_onto_cells(act::order_list_t& orders, const std::vector<moved_unit_t>& units)
{
    auto order = std::make_shared<act::action_t>();
    order->serial = order_serial();
    step_units_onto_cells_b(*order, units);
    if (!order->suborders.empty())
        orders.push_back(order);
}

} // namespace tovel::battle::logic
