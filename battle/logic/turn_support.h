// Small rules around every action of a turn: where all units stood (to find afterwards the units
// that moved), the facing from which a unit can use an action on a target (reactions turn to
// it), the items a unit picks up on the cell it came onto, and the countdown of the floor's two timed modifiers (alert and anacoustic) at the end of
// a turn.
//
// Game thread only. Snapshots (battle/logic/position_snapshot.h) hold weak references: a unit
// that left is skipped.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "battle/act/order.h"
#include "battle/logic/position_snapshot.h"
#include "battle/logic/rules_forward.h"
#include "battle/system/battle_state.h"

namespace tovel::battle::logic {

unit_position_snapshot_t take_position_snapshot(const system_t& battle);
// Empties the pending new-unit list and retakes the entries (no walk while no unit came, went or
// changed its cell since they were taken).
void refresh_position_snapshot(unit_position_snapshot_t& snapshot, const system_t& battle);

// The units that moved since the snapshot, by serial, with their old cells; units added since
// the snapshot count with old cell = current cell and set new_units. The snapshot takes the new
// cells, and the pending new-unit list is emptied. No walk while no unit changed its cell since
// the snapshot was taken.
struct moved_units_t {
    std::map<uint32_t, std::pair<std::shared_ptr<unit::unit_t>, int32_t>> units;
    bool new_units = false;
};
moved_units_t collect_moved_units(unit_position_snapshot_t& snapshot);

// The record and facing with which the unit can reach the target: its own facing first, then
// +1, -1, +2, -2, +3, -3 around it (never the opposite direction); {null, own facing} when the
// action cannot be used or reaches from no facing tried.
struct facing_search_t {
    const info::skillinf_t* record = nullptr;
    int32_t direction = 0;
};
facing_search_t find_facing_for_action(const unit::unit_t& unit, const unit::unit_t& target,
                                       const info::skillinf_t* record, bool skip_check);

// The unit came onto a new cell: the battle takes the items there into the bag, and each one
// picked up pops, leaves the field with the pickup sound and its log line; each one left gets a
// line of its own. True when another floor object there blocked the pickup (the turn then
// leaves that cell to the battle's phase steps).
bool pick_up_items_at_turn(act::order_list_t& orders, unit::unit_t& unit);

class log_t;
// The unit controller's wait counter; a unit without a kind-28 passive keeps none (a non-zero
// counter reads 0 from then on). A caller that holds the unit's controller passes it.
int32_t unit_wait_counter(unit::unit_t& unit, log_t* controller = nullptr);

// One turn end of a floor modifier: true when it ran out now (its slot is emptied and the end is
// shown for the acting unit, or for no unit when it has gone).
bool expire_alert_modifier(const std::shared_ptr<unit::unit_t>& acting, act::order_list_t& orders,
                           std::optional<battle_state_t::alert_t>& slot);
bool expire_anacoustic_modifier(const std::shared_ptr<unit::unit_t>& acting, act::order_list_t& orders,
                                std::optional<battle_state_t::alert_t>& slot);

} // namespace tovel::battle::logic
