/*
 * Turns a unit's nonzero doa into a dead reason, takes the unit out of the battle and hands its
 * defeat to the code for its type: battle result for a player, departure record for a valet,
 * defeat sub-orders for the rest. The defeat context collects who fell during the run, and its
 * per-order set of serials keeps one unit from being rewarded twice in one action. Once the
 * targets are done, the commander functions either fire the reserves of the fallen or, with no
 * living commander left, clear the hostile side. One variant writes sub-orders into an action, the
 * other stand-alone orders for the turn flow.
 */
#include "battle/logic/death_handler.h"

#include <deque>

#include "battle/act/action.h"
#include "battle/act/order_makers.h"
#include "battle/act/orders.h"
#include "battle/act/reward_callbacks.h"
#include "battle/act/suborders.h"
#include "battle/act/unit_order_makers.h"
#include "battle/logic/action_context.h"
#include "battle/logic/condition_changes.h"
#include "battle/logic/darkness.h"
#include "battle/logic/defeat.h"
#include "battle/logic/effect.h"
#include "battle/logic/reserve_walks.h"
#include "battle/logic/rule_records.h"
#include "battle/system/system.h"
#include "battle/unit/enemy.h"
#include "battle/unit/player.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet.h"
#include "data/formulas.h"
#include "data/item.h"

namespace tovel::battle::logic {

namespace {

// A missing killer forces nothing, so deaths without one depend on the other tests of
// death_reason.
bool killer_forces(const unit::unit_t* killer)
{
    return killer && data_says(*killer, &info::unitinf_t::kills_outright);
}

// The order's entry of a unit (by serial): a subject, the user's entry, or a new subject.
act::unit_t& entry_of(act::action_t& order, unit::unit_t& unit)
{
    if (order.user.unit == uint32_t(unit.serial))
        return order.user;
    return order_subject(order, unit);
}

// The ids an enemy carries leave with it: each non-empty one is dropped next to it and presented
// through the item-drop callback.
void drop_carried_ids(unit::unit_t& u, act::item_drop_callback_t dropped)
{
    auto* enemy = dynamic_cast<unit::enemy_unit_t*>(&u);
    if (!enemy)
        return;
    std::deque<data::item_t> carried;
    enemy->clear_state_ids(carried);
    act::reward_callbacks_t callbacks;
    callbacks.item_drop = std::move(dropped);
    for (const data::item_t& item : carried)
        if (item.id != 0)
            drop_item_near(u, item, 5, callbacks);
}

// Returns a separate list with shared ownership, because the callers remove units from the battle
// while they go through it.
std::vector<std::shared_ptr<unit::unit_t>> hostile_units(system_t& battle)
{
    std::vector<std::shared_ptr<unit::unit_t>> hostile;
    for (const auto& [serial, u] : battle.units)
        if (u && second_flag_byte(*u) != 0)
            hostile.push_back(u);
    return hostile;
}

// Takes the floor objects of kind 4 off the battle's cell index; their serials.
std::vector<uint32_t> remove_kind4_objects(system_t& battle)
{
    std::vector<uint32_t> removed;
    std::vector<int32_t> serials;
    for (const unit::cell_index_t::entry_t& e : battle.cell_index.entries())
        if (e.object && e.object->data && e.object->data->kind == 4)
            serials.push_back(e.object->serial);
    // Erasing waits until the walk is over, since erase_serial changes the index whose entries are
    // being read above.
    for (int32_t serial : serials) {
        battle.cell_index.erase_serial(serial);
        removed.push_back(uint32_t(serial));
    }
    return removed;
}

bool carries_marker(const unit::unit_t& u)
{
    return u.has_passive_id(0x24000028);
}

} // namespace

void drop_carried_ids(act::action_t& order, unit::unit_t& u)
{
    drop_carried_ids(u, act::make_item_drop_suborder(order));
}

bool living_commander_remains(system_t& battle)
{
    for (const auto& [serial, u] : battle.units) {
        if (!u || !u->is_present() || !(second_flag_byte(*u) & 0x02))
            continue;
        // A unit without a base record still counts as a commander here; the record can only
        // exclude it.
        if (u->base_data && u->base_data->not_a_commander())
            continue;
        // A remainder below one point counts as dead: 0.4 HP does not keep the commander's side
        // going.
        if (u->hp() >= 1.0)
            return true;
    }
    return false;
}

// The tests run from strongest to weakest. A unit taken off the floor gets 6 even when the death
// is also forced, and a forced death gets 5 even when a reference is given. With doa 1, no force
// and a reference, the result is 2.
int32_t death_reason(int32_t doa, bool forced, const unit::unit_t* killer, const info::skillinf_t* action_record,
                     bool has_reference)
{
    if (doa == doa_taken_off)
        return dead_taken_off;
    if (forced || killer_forces(killer) || (action_record && action_record->id == 0x1000002B))
        return dead_forced;
    if (has_reference)
        return dead_by_killer;
    return dead_ordinary;
}

// Leaves dead_reason untouched and returns false for a living unit. Otherwise the reason is
// written before the defeat is handled, because the battle result and the rewards depend on it.
bool decide_death(const action_context_t& context, defeat_context_t& defeats, act::action_t& order,
                  act::unit_t& entry, int32_t& doa, int32_t& dead_reason, unit::unit_t* killer, unit::unit_t& victim,
                  bool forced, const std::shared_ptr<unit::unit_t>& reference)
{
    (void)entry;
    if (doa == doa_alive)
        return false;
    dead_reason = death_reason(doa, forced, killer, context.record, reference != nullptr);
    handle_defeated_unit(defeats, order, killer, victim, dead_reason);
    return true;
}

void handle_defeated_unit(defeat_context_t& defeats, act::action_t& order, unit::unit_t* killer, unit::unit_t& victim,
                          int32_t reason)
{
    // Shared ownership is taken before remove_unit below, so that victim stays valid for the rest
    // of the function even when the battle held the last reference.
    if (auto self = std::dynamic_pointer_cast<unit::unit_t>(victim.weak_from_this().lock()))
        defeats.fallen.push_back(self);
    if (second_flag_byte(victim) & 0x02)
        defeats.fallen_commanders.insert(victim.serial);
    if (first_flag_byte(victim) & 0x02)
        defeats.companion_fell = true;
    apply_to_unit_and_partner(order, victim);
    system_t* battle = defeats.battle ? defeats.battle : victim.owner;
    if (battle)
        battle->remove_unit(uint32_t(victim.serial));
    // A second call for the same unit and order still repeats the steps above, but stops here, so
    // results and rewards are not given twice. The same serial under another order is handled in
    // full.
    if (!defeats.handled[&order].insert(victim.serial).second)
        return;
    if (auto* player = dynamic_cast<unit::player_unit_t*>(&victim)) {
        if (battle)
            record_battle_result(*battle, killer, *player, reason, nullptr);
        return;
    }
    if (auto* valet = dynamic_cast<unit::valet_unit_t*>(&victim)) {
        // The passive is read before the departure is recorded; the overlay check itself must
        // follow remove_unit, since it counts the units still listed in the battle.
        const bool dark = valet->has_passive(info::passive::darkness);
        remember_departing_dp_unit(*valet);
        if (dark && battle)
            push_show_dark_so(*battle, order, battle->get_player().get(), false);
        return;
    }
    // Every other unit takes the enemy's defeat; a unit of neither side gets the same generic
    // defeat sub-orders, which read only what every unit has.
    if (battle)
        emit_defeat_suborders(order, *battle, victim, killer, defeats.display_record, reason);
}

// Both contexts are captured by reference, so the returned handler must not outlive either of
// them.
death_handler_t make_death_handler(const action_context_t& context, defeat_context_t& defeats)
{
    return [&context, &defeats](act::action_t& order, act::unit_t& entry, int32_t& doa, int32_t& dead_reason,
                                unit::unit_t* killer, unit::unit_t& victim, bool forced,
                                const std::shared_ptr<unit::unit_t>& reference) {
        return decide_death(context, defeats, order, entry, doa, dead_reason, killer, victim, forced, reference);
    };
}

void recheck_entry_death(defeat_context_t& defeats, const action_context_t& context, act::action_t& order,
                         unit::unit_t* killer, bool forced, act::unit_t* entry)
{
    if (!entry || !defeats.battle)
        return;
    // A unit that the handler has already taken out of the battle is not found here, which ends
    // the recheck.
    auto it = defeats.battle->units.find(entry->unit);
    if (it == defeats.battle->units.end() || !it->second)
        return;
    if (entry->doa == doa_alive)
        return;
    entry->dead_reason = death_reason(entry->doa, forced, killer, context.record, false);
    // The copy keeps the unit alive while handle_defeated_unit removes it from the map that the
    // iterator points into.
    const std::shared_ptr<unit::unit_t> victim = it->second;
    handle_defeated_unit(defeats, order, killer, *victim, entry->dead_reason);
}

// Does nothing when no commander fell. While another commander lives, only the reserves of the
// fallen serials fire; otherwise all of them fire before the hostile side is cleared.
void resolve_commander_defeats(act::action_t& order, unit::unit_t& user, const std::set<int32_t>& fallen,
                               const death_handler_t& handler)
{
    system_t* battle = user.owner;
    if (!battle || fallen.empty())
        return;
    if (living_commander_remains(*battle)) {
        fire_reserves_of_serials(fallen, order);
        return;
    }
    fire_all_reserves(order);
    // The floor objects of kind 4 leave with the last commander.
    std::vector<uint32_t> removed = remove_kind4_objects(*battle);
    if (!removed.empty())
        act::push_erase_actor_ids(order, removed);
    for (const std::shared_ptr<unit::unit_t>& u : hostile_units(*battle)) {
        act::unit_t& entry = entry_of(order, *u);
        // INT_MIN makes death_reason answer 6 for these units, whatever the user is, so they are
        // not counted as forced or ordinary deaths.
        entry.doa = doa_taken_off;
        data::remove_keyed_entries(u->condition_map_mut(), 0x24000028);
        auto so = std::make_unique<act::dead_to_hide_like_so>();
        so->unit = uint32_t(u->serial);
        so->kind_id = u->data ? uint32_t(u->data->id) : 0u;
        so->full = true;
        so->no_motion = false;
        order.suborders.push_back(std::move(so));
        // An empty handler is allowed: the hide sub-order and the dropped ids are still queued,
        // but the unit is not removed here.
        if (handler)
            handler(order, entry, entry.doa, entry.dead_reason, &user, *u, false, nullptr);
        drop_carried_ids(order, *u);
    }
    // One check after the loop covers all the units that left, instead of an overlay step for
    // each.
    push_show_dark_so(*battle, order, battle->get_player().get(), false);
}

// No death handler runs on this path, so the hostile units leave without defeat rewards; what they
// give up are the ids they carry.
void resolve_commander_death_in_turn(act::order_list_t& orders, unit::unit_t& dying, double presentation)
{
    system_t* battle = dying.owner;
    if (!battle)
        return;
    if (living_commander_remains(*battle)) {
        fire_reserves_of_unit(dying, orders, *battle);
        return;
    }
    fire_all_reserves_to_orders(*battle, orders);
    for (uint32_t serial : remove_kind4_objects(*battle))
        orders.push_back(act::make_del_unit_actor_order(serial));
    std::shared_ptr<unit::unit_t> carrier;
    for (const std::shared_ptr<unit::unit_t>& u : hostile_units(*battle)) {
        // The marker has to be looked up before its entries are removed, and the cache dropped
        // after that, so later passive lookups do not answer from the old state.
        if (carries_marker(*u)) {
            data::remove_keyed_entries(u->condition_map_mut(), 0x24000028);
            u->invalidate_cache();
            if (!carrier)
                carrier = u;
        }
        battle->remove_unit(uint32_t(u->serial));
        auto o = std::make_shared<act::dead_to_hide_like_t>();
        // For units A, B and C with the marker on B alone, A's order names 0 as second subject,
        // while B's and C's name B.
        if (carrier)
            act::set_subjects(*o, uint32_t(u->serial), uint32_t(carrier->serial));
        else
            act::set_subjects(*o, uint32_t(u->serial), 0);
        o->target = uint32_t(u->serial);
        o->kind_id = u->data ? uint32_t(u->data->id) : 0u;
        o->byte = true;
        o->no_motion = false;
        o->delay = presentation;
        orders.push_back(o);
        drop_carried_ids(*u, act::make_item_drop_order(orders, u.get()));
    }
    // Comes after the removals so that the check sees the emptied side; without a carrier no
    // overlay order is queued.
    if (carrier)
        push_show_dark_order(*battle, orders, carrier.get(), true);
}

} // namespace tovel::battle::logic
