// Companions arriving in a running battle and units taken off the field.
//
// add_valet_unit brings a companion in through the battle system and marks its controller as
// arrived, so it takes no part in the current turn's choices; summon_valet does it inside an
// action (sub-orders, the new unit's snapshot in the work list) and add_valet_with_orders outside
// one (stand-alone orders). Every arrival makes a token that ties the unit to the orders that
// announce it: the presentation releases its copy through the discard order that comes first.
//
// take_valet_off, take_enemy_off and take_units_off take units off between actions (a
// condition's end, the DP drain); withdraw_units does it inside an action, skipping units whose
// subject the action passed over. Units are held by shared reference while they leave the unit
// map. Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/act/order.h"
#include "battle/logic/action_context.h"
#include "battle/logic/rules_forward.h"
#include "battle/unit/valet.h"
#include "foundation/strings/shared_string.h"

namespace tovel::battle::logic {

struct valet_arrival_t {
    std::shared_ptr<int32_t> token;
    unit::valet_unit_t* unit = nullptr;
};

// The companion of the id with full HP, placed at the preferred cell or around the centre (the
// rectangle of the last live companion, else of the live player, when none is given); e = 1
// marks it as called back. An empty token and no unit when it cannot join.
valet_arrival_t add_valet_unit(system_t& battle, int32_t id, int32_t source_id, const stratum::grid_rect_t* centre,
                               const stratum::grid_point_t* preferred, int32_t e);

// The log line of an arrival: type 1 names the source (text 243) unless id is 0 or 1, type 2 is
// text 248, anything else text 93.
tovel::shared_wstring valet_arrival_text(int32_t type, const unit::unit_t& unit, int32_t id);

// Inside an action: the arrival, the new unit's snapshot appended to the work list (and handed
// out), the token's discard, the cockpit panel and the arrival line as sub-orders of the order.
unit::valet_unit_t* summon_valet(system_t& battle, act::action_t& order, snapshot_list_t& work, int32_t id,
                                 int32_t source_id, const stratum::grid_rect_t* centre,
                                 const stratum::grid_point_t* preferred, int32_t type, int32_t e,
                                 snapshot_ptr* out);

// Outside an action: the arrival with its discard, appearance, cockpit and log orders, aimed at
// the holder's serial when one is given (0: none).
unit::valet_unit_t* add_valet_with_orders(system_t& battle, act::order_list_t& orders, int32_t id, int32_t source_id,
                                          const stratum::grid_point_t* preferred, int32_t e, uint32_t holder);

// Removes condition 0x2400002B from a unit with a kind-134 passive; nothing is shown.
void drop_kind134_condition(unit::unit_t& unit);

// A companion or an enemy leaves the field between actions: HP 0, out of the unit map, its link
// released, a log line (238 / 239), the leaving appearance aimed at the object's serial, and the
// companion's hide order or the enemy's defeat (reason 3, itself as the killer). Always true.
bool take_valet_off(act::order_list_t& orders, uint32_t object, unit::valet_unit_t& unit,
                    const std::shared_ptr<unit::unit_t>& extra);
bool take_enemy_off(act::order_list_t& orders, uint32_t object, unit::unit_t& unit,
                    const std::shared_ptr<unit::unit_t>& extra);
// Each listed unit loses its link condition (shown) and leaves as a companion.
void take_units_off(act::order_list_t& orders, uint32_t object, const std::vector<std::shared_ptr<unit::unit_t>>& units,
                    const std::shared_ptr<unit::unit_t>& extra);

// After an action's effects: an enemy captured as a companion (capture outcomes 1, 2 and 4)
// leaves the floor if it still stands there, and its companion joins at its cell unless the floor
// refuses summons (the capture's own line has told the player). The captured targets' snapshots
// are excluded from anything that still runs.
void settle_captures(system_t& battle, act::action_t& order, snapshot_list_t& targets);

// Inside an action: every listed unit whose subject was not passed over leaves the field (its
// conditions cleared, the withdrawal mark set, out of the unit map, HP 0), with a text-238 line
// unless silent; its list entry is emptied. Passed-over units stay and keep their entries.
void withdraw_units(system_t& battle, act::action_t& order, std::vector<std::shared_ptr<unit::unit_t>>& units,
                    bool silent);

} // namespace tovel::battle::logic
