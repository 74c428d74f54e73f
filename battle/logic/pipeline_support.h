// Small rules the action pipeline and the battle call while actions run: sweeping the kind-4
// objects (traps made for one action) off the floor, appraising every bag item of one id, the
// start state of an area range record, and the debug command that defeats every enemy.
//
// Nothing here keeps state; the bag and the dungeon run record are marked changed before they
// change. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/act/order.h"
#include "battle/logic/rules_forward.h"
#include "battle/logic/targeting.h"

namespace tovel::battle::logic {

// Takes every floor object made from a btUnit record of unit kind 4 out of the cell index (the
// record it was made with, not one that replaced it); their serials in cell-index order.
std::vector<uint32_t> take_kind4_objects(system_t& battle);
// How many such objects the cell index holds now.
int32_t count_kind4_objects(const system_t& battle);
// take_kind4_objects, each object's actor deleted by an order of its own.
void sweep_kind4_objects(system_t& battle, act::order_list_t& orders);

// Every bag entry of the non-zero id becomes appraised.
void appraise_items_by_id(int32_t item_id);
// False for id 0; else appraises the bag's entries of the id and answers whether the dungeon run
// newly remembers the kind as known.
bool appraise_and_check_kind(int32_t item_id);
// An item the player does not know yet: appraisal state 1, or 0 without a record that makes it
// known from the start.
bool needs_appraisal(const data::item_t& item);
// With a kind-144 passive the unit knows what it picks up: an entry of a non-zero id that still
// needs appraisal is appraised in the bag, remembered for the dungeon run and marked appraised
// itself (the picked object's own entry); true when it was appraised.
bool identify_on_pickup(const unit::unit_t& unit, data::item_t& picked);

// The area range record of a range id: the default state for a non-zero id, else 0.
seeded_range_t seeded_range_init(uint32_t range_id);
// The record a skill's area picks start from: the two random-cell skills draw a new state from a
// generator their user's controller keeps for them; skill 0 gives state 0; any other skill the
// default state.
seeded_range_t seeded_range_for_skill(uint32_t skill_id, unit::unit_t& unit);
// One 64-bit draw of a 64-bit generator: two outputs, the first in the low word.
uint64_t xorshift64_draw(xorshift64_t& engine);

// The debug console's command: every kind-4 object swept, then every enemy taken off the battle
// (those of the boss side last) with its defeat orders.
void debug_defeat_all_enemies(act::order_list_t& orders, system_t& battle);

} // namespace tovel::battle::logic
