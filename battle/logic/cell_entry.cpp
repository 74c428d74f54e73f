/*
 * Turns a unit's change of cell into updates of rules state and into presentation orders. The
 * entry functions build a set of callbacks (sinks) for an order list or for a running action, then
 * share the same core: the step functions update the unit's controller and the floor map, and the
 * room check or the NPC step gathers changed sightings in a collector and hands it to the scope
 * sink. The unit must already stand on its new cell, because its area and often its cell are read
 * from the unit itself, while the old cell has to come from the caller. The player's corridor
 * token, pc.current_room, outlives the calls and decides how later player and NPC steps test
 * sightings.
 */
#include "battle/logic/cell_entry.h"

#include <algorithm>

#include "battle/act/action.h"
#include "battle/act/orders.h"
#include "battle/act/suborders.h"
#include "battle/logic/ai_steps.h"
#include "battle/logic/controllers.h"
#include "battle/logic/floor_effects.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/relations.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/rules_state.h"
#include "battle/logic/scope_flush.h"
#include "battle/logic/sighting.h"
#include "battle/logic/step_tests.h"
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

// Cell indices run row by row, so with a width of 40 cell 85 is column 5 of row 2. The guard also
// keeps -1 from becoming column -1 and a zero width from being a divisor; both answer -1, the same
// value the callers read as "not in a room".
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

// When the counter equals the controller's reset mark the trail is emptied and restarts from the
// new cell alone, so the old cell does not leak into it. The mark is used up by this, and the
// epoch keeps the counter at which it happened. Otherwise the old cell goes in before the new one,
// which keeps the trail in walking order.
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

// The sinks of the action form: sub-orders of the order. The sightings go out with the mode, the
// blind state (0 leaves the remembered one alone, 1 blinded, 2 clear) and whether the markers are
// sent even when unchanged.
cell_entry_sinks_t action_sinks(act::action_t& order, system_t& battle, const unit::unit_t& unit, bool* changed,
                                bool mode = false, int32_t blind_state = 0, bool force_marker = false)
{
    cell_entry_sinks_t s;
    const uint32_t id = uint32_t(unit.serial);
    // The aura values are read once, when the sinks are built, and captured by value; the presence
    // sink therefore sends what the unit had before its cell entry ran.
    const std::pair<float, float> values = unit.kind119_values();
    // The action's counterpart of push_area_aura_order: kind 2 and the same pair of values. A
    // change to one form has to be made in the other too, or the aura differs between moves inside
    // and outside an action.
    s.presence = [&order, id, values, changed](bool inside) {
        auto so = std::make_unique<act::change_aura_so>();
        so->unit = id;
        so->aura_kind = 2;
        so->parameters[0] = values.first;
        so->parameters[1] = values.second;
        so->on = inside;
        order.suborders.push_back(std::move(so));
        // Lets the caller learn that an aura sub-order went out during the step; the flag must
        // outlive the sinks, since only its address is kept.
        if (changed)
            *changed = true;
    };
    s.scope = [&order, &battle, mode, blind_state, force_marker](scoped_t& collector) {
        push_remove_objects_orders(order, battle, collector, mode ? 1 : 0, blind_state, force_marker);
    };
    s.unit_scope = [&order](int32_t radius, const std::shared_ptr<int32_t>& token, bool immediate) {
        auto so = std::make_unique<act::scope_so>();
        so->scope_kind = radius;
        so->owner = token;
        so->at_once = immediate;
        order.suborders.push_back(std::move(so));
    };
    return s;
}

marker_memory_t memory_of(system_t& battle)
{
    return {battle.marker_state.mode, battle.marker_state.ids};
}

// The list is null when the step happens inside an action, so the step decision has to cope with
// having no list to append to.
void run_watchers(unit::player_unit_t& player, act::order_list_t* orders)
{
    for (const std::shared_ptr<unit::npc_unit_t>& npc : unit::step_watchers())
        if (npc)
            unit::run_step_decision(*npc, &player, orders);
}

// The room check of the player's own cell with its reach now.
void room_check_where_standing(unit::player_unit_t& player, bool immediate, bool announce,
                               const cell_entry_sinks_t& sinks)
{
    // The reach is taken from the player at this moment rather than passed in, so a change of
    // equipment or state since the last check counts. An unlimited reach is handed on as limited =
    // false, which sends the check down its token branch even inside a room.
    const unit::range_limit_t limit = player.range_limit();
    room_entry_check(player, unit_cell_index(player), limit.value, !limit.unlimited, immediate, announce, sinks);
}

// The player's scope and sighting orders appended to a list.
cell_entry_sinks_t list_sinks(act::order_list_t& orders, system_t& battle, const unit::unit_t& player, bool immediate,
                              bool full)
{
    // No presence sink is set here: the room check does not use one, and the list form of the
    // player's step passes its own presence callback to cell_entry_step.
    cell_entry_sinks_t sinks;
    const uint32_t id = uint32_t(player.serial);
    sinks.unit_scope = [&orders, id](int32_t radius, const std::shared_ptr<int32_t>& token, bool now) {
        push_scope_order(orders, id, radius, token, now);
    };
    // The marker memory is read through this pointer when the collector is flushed, not when the
    // sinks are built, so marker changes made in between are included.
    system_t* b = &battle;
    sinks.scope = [&orders, id, b, immediate, full](scoped_t& collector) {
        flush_scoped_orders_for_unit(orders, collector, id, immediate, 2, full, memory_of(*b));
    };
    return sinks;
}

} // namespace

int32_t unit_cell_index(const unit::unit_t& unit)
{
    const floor_cells_t* floor = floor_of(unit);
    if (!floor)
        return -1;
    return floor->index_of({unit.x, unit.z});
}

area_presence_t test_area_presence(unit::unit_t& unit, const log_t& controller, bool has_aura)
{
    // The state is 1 inside and -1 outside, so a stored 0 matches neither and the first test
    // reports a change whichever way it comes out. The battle's area flag is asked first, which
    // spares the search through the cell index.
    int32_t state = -1;
    if (has_aura && unit.owner) {
        if (unit.owner->area_flag)
            state = 1;
        else if (unit.owner->cell_index.any_in_area_if(unit.rect(), [](const std::shared_ptr<unit::object_t>& o) {
                     return o && o->data && o->data->id == 1014;
                 }))
            state = 1;
    }
    return {state > 0, state != controller.area_presence};
}

bool update_area_presence(unit::unit_t& unit, log_t& controller, const std::function<void(bool)>& presence)
{
    // A unit that has lost its passive is still tested while its stored presence is 1. That test
    // gives -1, which differs from 1, so the sink is told false and the aura ends; the stored -1
    // makes the next call return at once. Returning early on the missing passive alone would leave
    // the aura on.
    const bool has_aura = unit.has_passive(info::passive::proximity_aura);
    if (!has_aura && controller.area_presence <= 0)
        return false;
    const area_presence_t p = test_area_presence(unit, controller, has_aura);
    // The new state is stored before the sink runs, so one change is presented once and later
    // steps within the same area stay silent.
    if (p.changed) {
        controller.area_presence = p.inside ? 1 : -1;
        if (presence)
            presence(p.inside);
    }
    return true;
}

void push_area_aura_order(act::order_list_t& orders, const unit::unit_t& unit, bool inside, bool immediate)
{
    auto o = std::make_shared<act::change_aura_t>();
    o->unit = uint32_t(unit.serial);
    o->pile = false;
    // The order waits by default; an immediate caller turns the waiting off.
    o->wait = !immediate;
    o->target = uint32_t(unit.serial);
    const std::pair<float, float> values = unit.kind119_values();
    o->aura = {2, values.first, values.second};
    o->on = inside;
    orders.push_back(o);
}

void cell_entry_step(unit::unit_t& unit, int32_t new_cell, int32_t old_cell, int32_t counter,
                     int32_t range, bool limited, const std::function<void(bool)>& presence)
{
    const floor_cells_t* floor = floor_of(unit);
    const int32_t new_room = room_of_index(floor, new_cell);
    log_t& controller = get_controller(unit);
    update_area_presence(unit, controller, presence);
    if (floor) {
        // Only a limited reach reveals the entered room as a whole. With an unlimited reach the
        // cell is still marked explored, but with a range of 0.
        if (limited && new_room != -1)
            floor->reveal_room(new_room);
        if (new_cell != -1)
            floor->mark_explored(new_cell, limited ? range : 0);
    }
    remember_recent(controller, new_cell, old_cell, counter);
    const int32_t old_room = room_of_index(floor, old_cell);
    // The exit is kept only when the player goes from a room onto one of that room's own exit
    // cells outside any room. A warp from the room to some other corridor cell leaves the earlier
    // exit_cell as it was.
    if (new_room == -1 && new_cell != old_cell && old_room != -1 && is_exit_of(floor, old_room, new_cell))
        if (auto* player = dynamic_cast<unit::player_unit_t*>(&unit))
            get_pc(*player).exit_cell = new_cell;
    // Runs only when the unit really leaves a room. With old room 2 and new room -1 it runs; with
    // room 2 on both sides, or a start in a corridor, it does not.
    if (old_cell != -1 && old_room != -1 && old_room != new_room && unit.owner) {
        const std::vector<int32_t> exits = floor ? floor->room_exits(old_room) : std::vector<int32_t>{};
        for (const auto& [serial, u] : unit.owner->units) {
            auto* enemy = dynamic_cast<unit::enemy_unit_t*>(u.get());
            if (!enemy || second_flag_byte(*enemy) == 0)
                continue;
            // An enemy's room is that of its top-left cell, so a large enemy whose top-left cell
            // lies outside the room is passed over even if the rest of it reaches in.
            if (room_of_index(floor, unit_cell_index(*enemy)) != old_room)
                continue;
            ai_t& ai = get_ai(*enemy);
            // The exit just taken is left out. If the room has exits 41, 77 and 90 and the player
            // steps onto 77, these enemies record 41 and 90. After a warp the new cell is none of
            // the exits, so all three are recorded.
            for (int32_t exit : exits)
                if (exit != new_cell)
                    record_cell(ai.recent_exits, exit, 5);
        }
    }
}

// The token pc.current_room exists while the player is seen by radius rather than by room, and
// holds that radius. Each call first retires a token that no longer fits, then collects sightings
// for the room or the circle, and ends by passing the collector to the scope sink.
void room_entry_check(unit::player_unit_t& player, int32_t cell, int32_t range, bool limited, bool immediate,
                      bool announce, const cell_entry_sinks_t& sinks)
{
    system_t* battle = player.owner;
    if (!battle)
        return;
    pc_t& pc = get_pc(player);
    const int32_t room = room_of_index(floor_of(player), cell);
    scoped_t collector;
    // A token is not edited in place when the radius changes, as its owner is shared with the
    // scope order. Going from radius 1 to 2 in a corridor moves the old token into the collector,
    // and the branch below makes a new one holding 2.
    if (pc.current_room && *pc.current_room != range) {
        collector.shown.push_back(std::move(pc.current_room));
        pc.current_room.reset();
    }
    if (limited && room != -1) {
        // Read before the move below empties the pointer. A token still held here means that the
        // player has just come from radius sight into a room, so the sightings need collecting
        // even when the caller asked for neither an immediate nor an announced check.
        const bool held = pc.current_room != nullptr;
        if (held) {
            collector.shown.push_back(std::move(pc.current_room));
            pc.current_room.reset();
        }
        if (held || immediate || announce)
            refresh_sightings(collector, *battle, player, range, pc.room_scan_ids, room);
    } else {
        // Walking on through a corridor with the same radius keeps the token, so no second scope
        // order is made; only the sightings around the player are collected again.
        if (!pc.current_room) {
            pc.current_room = std::make_shared<int32_t>(range);
            // The new scope is announced before the collector goes to the scope sink.
            // refresh_player_sight depends on this order, because its scope sink asks whether a
            // new scope was begun.
            if (sinks.unit_scope)
                sinks.unit_scope(range, pc.current_room, immediate);
        }
        refresh_sightings_from(collector, *battle, player, range);
    }
    // The sink is called even with an empty collector; whether nothing is worth an order is left
    // to the sink.
    if (sinks.scope)
        sinks.scope(collector);
}

void player_step_onto_cell(act::order_list_t& orders, unit::player_unit_t& player, int32_t new_cell, int32_t old_cell,
                           bool immediate, bool full)
{
    system_t* battle = player.owner;
    if (!battle)
        return;
    const unit::range_limit_t limit = player.range_limit();
    // The player's trail is compared against the action count, while an NPC's uses the turn count,
    // so a reset mark has to be set from the counter that belongs to its unit.
    cell_entry_step(player, new_cell, old_cell, battle->action_count, limit.value, !limit.unlimited,
                    [&](bool inside) { push_area_aura_order(orders, player, inside, immediate); });
    // Watchers react after the player's controller and the floor map are up to date but before the
    // sightings are collected, so whatever they change is already in place for the room check.
    run_watchers(player, &orders);
    room_entry_check(player, new_cell, limit.value, !limit.unlimited, immediate, full,
                     list_sinks(orders, *battle, player, immediate, full));
}

void run_room_entry_check(act::order_list_t& orders, unit::player_unit_t& player, bool immediate, bool announce)
{
    if (player.owner)
        room_check_where_standing(player, immediate, announce,
                                  list_sinks(orders, *player.owner, player, immediate, announce));
}

void run_room_entry_check_for(act::order_list_t& orders, unit::player_unit_t& player,
                              const std::vector<uint32_t>& subjects, bool immediate, bool announce)
{
    system_t* battle = player.owner;
    if (!battle)
        return;
    cell_entry_sinks_t sinks = list_sinks(orders, *battle, player, immediate, announce);
    // Only the scope sink is replaced; a corridor scope that begins during this check is still
    // ordered for the player's own serial. The subjects are captured by reference, which suffices
    // because the sinks are used only within this call.
    sinks.scope = [&orders, &subjects, battle, immediate, announce](scoped_t& collector) {
        flush_scoped_orders(collector, orders, subjects, immediate, 2, announce, memory_of(*battle));
    };
    room_check_where_standing(player, immediate, announce, sinks);
}

void run_room_entry_check_b(act::action_t& order, unit::player_unit_t& player, bool immediate, bool announce)
{
    if (player.owner)
        room_check_where_standing(player, immediate, announce,
                                  action_sinks(order, *player.owner, player, nullptr, immediate, 2, announce));
}

void refresh_player_sight(act::order_list_t& orders, unit::player_unit_t& player)
{
    system_t* battle = player.owner;
    if (!battle)
        return;
    // Only a change of what the player sees is shown, with the markers as they are now.
    const uint32_t id = uint32_t(player.serial);
    // Shared by both sinks: a scope begun during this check forces the flush even when no object
    // came into or went out of sight, as happens when only the radius changed.
    bool new_scope = false;
    cell_entry_sinks_t sinks;
    sinks.unit_scope = [&orders, &new_scope, id](int32_t radius, const std::shared_ptr<int32_t>& token, bool now) {
        push_scope_order(orders, id, radius, token, now);
        new_scope = true;
    };
    sinks.scope = [&orders, &new_scope, id, battle](scoped_t& collector) {
        if (!new_scope && collector.hidden.empty() && collector.shown.empty())
            return;
        flush_scoped_orders_for_unit(orders, collector, id, true, 2, true, memory_of(*battle));
    };
    const unit::range_limit_t limit = player.range_limit();
    // Both flags are true because in a room without a held token the check would otherwise skip
    // collecting, and a change of sight there would go unnoticed.
    room_entry_check(player, unit_cell_index(player), limit.value, !limit.unlimited, true, true, sinks);
}

void refresh_player_cell(act::order_list_t& orders, unit::player_unit_t& player)
{
    const int32_t cell = unit_cell_index(player);
    // Old and new cell are the same, so no room is left and no exit is remembered; what remains is
    // the area presence, the floor map, the trail, the watchers and a full room check.
    player_step_onto_cell(orders, player, cell, cell, false, true);
    system_t* battle = player.owner;
    if (!battle)
        return;
    // What the player's equipment detects joins the radar's switches; the markers follow when
    // the switches that are on change.
    battle_state_t& state = battle->battle_state;
    const uint32_t detected = uint32_t(player.kind16_flags());
    // The last detected flags are kept in their own word, so an unchanged set ends here without a
    // recompute or an order.
    if (detected == state.switch_words[player_detection_word])
        return;
    state.switch_words[player_detection_word] = detected;
    // The combined word must be read before the recompute overwrites it. If the newly detected
    // flags leave word 0 as it was, no marker order follows.
    const uint32_t before = state.switch_words[0];
    state.recompute_switches();
    if (state.switch_words[0] == before)
        return;
    orders.push_back(make_marker_order(uint32_t(player.serial), state.switch_words[0]));
}

void player_step_onto_cell_in_action(act::action_t& order, unit::player_unit_t& player, int32_t new_cell,
                                     int32_t old_cell)
{
    system_t* battle = player.owner;
    if (!battle)
        return;
    // Standing still, as when a step is repeated on the same cell, does not set the enemies
    // thinking again.
    if (new_cell != old_cell)
        mark_enemy_controllers(*battle);
    const unit::range_limit_t limit = player.range_limit();
    bool presence_changed = false;
    const cell_entry_sinks_t sinks = action_sinks(order, *battle, player, &presence_changed);
    cell_entry_step(player, new_cell, old_cell, battle->action_count, limit.value, !limit.unlimited, sinks.presence);
    run_watchers(player, nullptr);
    // The presence flag is filled in by cell_entry_step above, so the order of the calls matters.
    // Since announce is true the sightings are collected either way; the flag only decides whether
    // a newly begun corridor scope starts at once.
    room_entry_check(player, new_cell, limit.value, !limit.unlimited, presence_changed, true, sinks);
}

namespace {

// The shared NPC step. It first settles whether the player sees the NPC, then updates the NPC's
// own presence, queue entries and memories. The sighting part needs the player's current token, so
// it relies on the last room check of the player.
void npc_cell_entry(unit::npc_unit_t& npc, int32_t new_cell, int32_t old_cell, bool visibility,
                    const cell_entry_sinks_t& sinks)
{
    system_t* battle = npc.owner;
    if (!battle)
        return;
    if (npc.data && npc.data->inert())
        battle->drop_unit_cells();
    const floor_cells_t* floor = floor_of(npc);
    const int32_t new_room = room_of_index(floor, new_cell);
    const int32_t old_room = room_of_index(floor, old_cell);
    if (visibility)
        if (auto player = battle->get_player()) {
            pc_t& pc = get_pc(*player);
            const unit::range_limit_t limit = player->range_limit();
            const int32_t player_room = room_of_index(floor, unit_cell_index(*player));
            // With a token the NPC is tested against the token's radius. Without one the player is
            // in a room, and only a crossing of that room's border, or an entry onto the same
            // cell, can matter: with the player in room 3, a step from 3 to -1 is tested, while 3
            // to 3 or -1 to 5 is not.
            if (pc.current_room) {
                scoped_t collector;
                refresh_sighting_of(collector, *player, npc, *pc.current_room, 0);
                if (sinks.scope)
                    sinks.scope(collector);
            } else if (player_room != -1 &&
                       (new_cell == old_cell || ((old_room == player_room) != (new_room == player_room)))) {
                // An NPC that has left the room can stay visible, either by being within the
                // player's reach or by being always sighted; one that is not present is hidden
                // wherever it stands.
                const bool visible = npc.is_present() &&
                                     (new_room == player_room || unit_near_object(*player, npc, limit.value) ||
                                      always_sighted(npc, 0));
                scoped_t collector;
                set_object_sighted(collector, npc, true, visible);
                collector.markers_changed = 1;
                if (sinks.scope)
                    sinks.scope(collector);
            }
        }
    ai_t& ai = get_ai(npc);
    update_area_presence(npc, ai, sinks.presence);
    if (data_says(npc, &info::unitinf_t::queues_extra_turns)) {
        const stratum::grid_rect_t a = npc.rect();
        for (const auto& [serial, u] : battle->units) {
            if (!u || u.get() == &npc || !data_says(*u, &info::unitinf_t::takes_extra_turns))
                continue;
            const stratum::grid_rect_t b = u->rect();
            // The far edges are exclusive, so units that merely touch do not overlap: spans 3 to 4
            // and 4 to 5 fail on 4 < 4. A sharing unit is queued by serial without a look at what
            // is already queued, so repeated entries can queue it again.
            if (a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1) {
                if (!battle->extra_turns)
                    battle->extra_turns = std::make_unique<std::deque<int32_t>>();
                battle->extra_turns->push_back(int32_t(serial));
            }
        }
    }
    remember_recent(ai, new_cell, old_cell, battle->turn_count);
    // A companion remembers where the unit it follows stood when it stepped after it.
    if ((npc.friendly_side() & 2) && dynamic_cast<unit::valet_unit_t*>(&npc))
        if (const auto leader = battle->previous_unit(npc, uint32_t(battle->join_key_of(npc)), true))
            ai.leader_cell = floor ? floor->index_of({leader->x, leader->z}) : -1;
    // Here the exit belongs to the room being entered, the reverse of the player's test. An NPC
    // warped into the room from a cell that is not one of its exits records nothing.
    if (old_cell != -1 && new_room != -1 && new_room != old_room && is_exit_of(floor, new_room, old_cell))
        record_cell(ai.recent_exits, old_cell, 5);
}

} // namespace

void npc_step_onto_cell_in_action(act::action_t& order, unit::npc_unit_t& npc, int32_t new_cell, int32_t old_cell)
{
    // The owner is checked before the call because building the sinks dereferences it.
    if (!npc.owner)
        return;
    npc_cell_entry(npc, new_cell, old_cell, true, action_sinks(order, *npc.owner, npc, nullptr));
}

void npc_step_onto_cell(act::order_list_t& orders, unit::npc_unit_t& npc, int32_t old_cell, bool visibility)
{
    system_t* battle = npc.owner;
    if (!battle)
        return;
    cell_entry_sinks_t sinks;
    const uint32_t id = uint32_t(npc.serial);
    sinks.presence = [&orders, &npc](bool inside) { push_area_aura_order(orders, npc, inside, false); };
    sinks.scope = [&orders, id, battle](scoped_t& collector) {
        flush_scoped_orders_npc(orders, collector, id, false, memory_of(*battle));
    };
    // The new cell is taken from the unit's present position, so the NPC must have been moved
    // before this is called.
    npc_cell_entry(npc, unit_cell_index(npc), old_cell, visibility, sinks);
}

namespace {

// The walk over the moved units: each NPC steps as it comes, then the first player unit. When
// only NPCs stepped the player's room is looked at now (check_room), or the caller is told to.
template <typename NpcStep, typename PlayerStep, typename RoomCheck>
int32_t walk_moved_units(const std::vector<moved_unit_t>& units, bool check_room, NpcStep&& npc_step,
                         PlayerStep&& player_step, RoomCheck&& room_check)
{
    // The player's entry is held back until the loop ends, wherever it stands in the list. Its
    // room check then follows the steps of the NPCs, so no separate look at the room is needed.
    const moved_unit_t* first_player = nullptr;
    system_t* npc_battle = nullptr;
    for (const moved_unit_t& m : units) {
        if (!m.unit)
            continue;
        if (dynamic_cast<unit::player_unit_t*>(m.unit.get())) {
            if (!first_player)
                first_player = &m;
        } else if (auto* npc = dynamic_cast<unit::npc_unit_t*>(m.unit.get())) {
            npc_step(*npc, m.old_cell);
            if (!npc_battle)
                npc_battle = npc->owner;
        }
    }
    if (first_player) {
        auto& player = static_cast<unit::player_unit_t&>(*first_player->unit);
        player_step(player, unit_cell_index(player), first_player->old_cell);
        return 1;
    }
    // The battle comes from the first NPC that stepped, as the list itself carries none; with an
    // empty list or an NPC without an owner there is no player to look for and the answer is 0.
    const auto player = npc_battle ? npc_battle->get_player() : nullptr;
    if (!player)
        return 0;
    if (!check_room)
        return -1;
    room_check(*player);
    return 0;
}

} // namespace

int32_t step_units_onto_cells_b(act::action_t& order, const std::vector<moved_unit_t>& units, bool check_room)
{
    return walk_moved_units(
        units, check_room,
        [&](unit::npc_unit_t& npc, int32_t old_cell) {
            const int32_t cell = unit_cell_index(npc);
            // A unit that came onto another cell sets the enemies thinking again.
            if (cell != old_cell && npc.type != 0 && npc.owner)
                mark_enemy_controllers(*npc.owner);
            npc_step_onto_cell_in_action(order, npc, cell, old_cell);
        },
        [&](unit::player_unit_t& player, int32_t cell, int32_t old_cell) {
            player_step_onto_cell_in_action(order, player, cell, old_cell);
        },
        [&](unit::player_unit_t& player) { run_room_entry_check_b(order, player, false, true); });
}

int32_t step_units_onto_cells(act::order_list_t& orders, const std::vector<moved_unit_t>& units, bool check_room)
{
    return walk_moved_units(
        units, check_room,
        [&](unit::npc_unit_t& npc, int32_t old_cell) { npc_step_onto_cell(orders, npc, old_cell, true); },
        [&](unit::player_unit_t& player, int32_t cell, int32_t old_cell) {
            player_step_onto_cell(orders, player, cell, old_cell, false, true);
        },
        [&](unit::player_unit_t& player) { run_room_entry_check(orders, player, false, true); });
}

bool move_unit(const std::shared_ptr<unit::unit_t>& unit, act::order_list_t& orders, int32_t direction)
{
    if (!unit || direction < 0 || direction > 7)
        return false;
    // The facing is set before the step is tested, so a blocked unit still turns even though the
    // answer is false.
    unit->dir = direction;
    if (!unit->owner || !unit_can_step(*unit, direction, unit->is_player() ? 1 : 0))
        return false;
    // Cell and coordinates are noted before step_unit changes them; afterwards the old cell could
    // no longer be worked out.
    const int32_t old_cell = unit_cell_index(*unit);
    const int32_t x = unit->x, z = unit->z;
    step_unit(orders, *unit, 0, 0, direction, false);
    // If the step left the unit in place there is no new cell to enter, so its trail and sightings
    // stay as they are. The room check is asked for here, so a moving NPC also refreshes the
    // player's sightings and the walk's answer needs no handling.
    if (unit->x != x || unit->z != z)
        step_units_onto_cells(orders, {{unit, old_cell}}, true);
    return true;
}

} // namespace tovel::battle::logic
