// Order builders of the turn flow: what happens between actions (a footer under an actor, a
// unit's conditions, a speaking unit) as stand-alone orders of the list. Each names the unit
// concerned and, optionally, a linked unit: with one, the order waits for both (unit 0, both as
// subjects, no wait flag); without, for the unit alone (its id, the wait flag set).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "battle/act/order.h"
#include "battle/act/orders.h"
#include "battle/logic/unit_walks.h"

namespace tovel::battle::unit {
class object_t;
class unit_t;
}

namespace tovel::battle::act {

// The footer text under an object's actor: a unit's, or a trap's or item's on the floor.
void push_footer(order_list_t& orders, const unit::object_t& object, const unit::unit_t* linked,
                 const shared_wstring& text);
// The conditions of a unit: the lists are taken over (left empty).
void push_actor_condition(order_list_t& orders, const unit::unit_t& unit, const unit::unit_t* linked,
                          std::vector<int32_t>& conditions, std::vector<aura_entry_t>& auras);
// The speaker's voice lines (taken over) with the sound named by the text.
void push_se_speak(order_list_t& orders, const unit::unit_t& unit, const unit::unit_t* linked,
                   const unit::unit_t& speaker, const char* sound, std::vector<voice_entry_t>& voices);
// A unit's HP change as the turn flow shows it: the values (before, after, maximum, change),
// whether a pop-up follows and when it starts; the rectangle and the panels come from the unit.
void push_change_hp(order_list_t& orders, const unit::unit_t& unit, const unit::unit_t* linked, const hp_ex& values,
                    bool pop, double delay);
// A pop-up of a unit's HP change alone.
void push_pop_hp(order_list_t& orders, const unit::unit_t& unit, const unit::unit_t* linked, const hp_ex& values,
                 bool shown, double delay);
// The level change the turn flow shows for a second unit (an enemy that grew): the order waits
// for the unit alone; its target, rectangle and panel flags are the second unit's; it carries
// level, after and maximum values, gained levels, footer kind, sound flag and the unit the camera
// looks back to (0 none, -1 no look back), the current order serial, the line and a held object.
std::shared_ptr<change_lv_t> make_change_lv(const unit::unit_t& unit, const unit::unit_t& second, int32_t level,
                                            double after, double maximum, int32_t gained, int32_t footer_kind,
                                            bool sound, int32_t look_unit, const shared_wstring& text,
                                            std::shared_ptr<void> held);
// A log line that waits for the unit alone (its id, no further units, the wait flag set).
std::shared_ptr<log_t> make_log_order(const unit::unit_t& unit, const shared_wstring& text);
// For every unit of the battle's unit map, in serial order (the shared passive set first): its
// caches dropped, then its conditions and auras as an order that waits for it (unit 0 and no
// subjects).
void push_condition_orders_for_all(order_list_t& orders, const std::map<uint32_t, std::shared_ptr<unit::unit_t>>& units);

} // namespace tovel::battle::act
