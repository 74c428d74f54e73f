// Makers of presentation orders for the rules: which fields each fills from its arguments and in
// which form it hands the order back (owned, shared, or appended to an action's sub-orders).
// Units are named by id here; the subject rule: with a second unit the order waits for both
// (unit 0, subjects [unit, second], no wait flag), without it for the unit alone (wait flag set).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/orders.h"
#include "battle/act/suborders.h"

namespace tovel::battle::act {

// Sets the toppable part of an order by the subject rule.
void set_subjects(toppable_t& order, unit_id_t unit, unit_id_t second);

std::shared_ptr<change_valet_turn_t> make_change_valet_turn_order(unit_id_t unit, unit_id_t second, int32_t a,
                                                                  int32_t b, int32_t c);
std::shared_ptr<singly_od> make_singly_od_order(unit_id_t unit, unit_id_t second, const grid_rect_t& r, int32_t mode,
                                                int32_t id);
std::unique_ptr<singly_od> make_unit_singly_od(unit_id_t unit, int32_t mode, int32_t id, const grid_rect_t& r, double v);
std::unique_ptr<del_unit_actor_t> make_del_unit_actor_order(unit_id_t target);
std::unique_ptr<discard_t> make_discard_order(unit_id_t unit, std::shared_ptr<void> entry);
std::unique_ptr<actor_condition_t> make_actor_condition_order(unit_id_t unit, int32_t v, std::vector<int32_t>& conditions,
                                                              std::vector<aura_entry_t>& auras);
erase_actors_t& push_erase_actor_ids(action_t& action, std::vector<uint32_t>& ids);

// Appends a sub-order to the action's list (a null one appends nothing).
void push_suborder(action_t& action, std::unique_ptr<suborder_t> so);
// Inserts a sub-order at the front of the list (a null one inserts nothing).
void prepend_suborder(action_t& action, std::unique_ptr<suborder_t> so);
// A shows_so<3> taking over the pairs (the caller's list is left empty), appended.
void make_show_hide_so(action_t& action, std::vector<shows_entry_t>& pairs, bool flag_a, bool flag_b, int32_t mode);
// An erase of one actor held by the shared reference, appended.
void push_erase_actors(action_t& action, unit_id_t unit, const std::shared_ptr<void>& keep, bool at_reaction,
                       int32_t smoke);
void push_shake(action_t& action, double amplitude, double duration, bool at_reaction, double lead);
// A unit's HP as its panel and footer show it after a change (its flag word, serial, HP, maximum
// and whether the HP is low), appended; at_origin shows it with the action's own part.
void push_show_hp_so(action_t& action, uint32_t flags_word, unit_id_t unit, double hp, double hp_max, bool low,
                     bool at_origin);
// A radar touch of the cells (taken over), appended.
void push_touch_ladar(action_t& action, std::vector<int32_t>& cells);

} // namespace tovel::battle::act
