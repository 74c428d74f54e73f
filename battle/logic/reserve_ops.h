// Setting units aside and bringing them back, and taking floor objects of one kind away. A unit
// set aside stands outside the grid (negative x and y) while a reserve record of the battle record
// remembers it; these operations read from a record only the unit serial (its owner field), the
// floor-object data id (a kind-2 record's value) and the cell the unit left (a kind-3 record's x
// and y). Every operation appends the orders that show its change: deleted actors, immediate moves
// and the condition changes of released links.
//
// No state of their own; the units keep their new places. Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/act/order.h"
#include "battle/floor/grid_types.h"
#include "battle/logic/rules_forward.h"

namespace tovel::data {
template <int N>
class reserve_t;
}

namespace tovel::battle::act {
struct action_t;
}

namespace tovel::battle::logic {

using reserve_record_t = data::reserve_t<0>;

// The cell where a unit stands while it is set aside for an action.
constexpr int32_t parked_cell = -100;

struct removed_objects_t {
    std::vector<uint32_t> serials; // in cell-index order
    bool removed = false;
};
// Takes every floor object whose data record has the id (and every entry without an object) out
// of the cell index; the index's change counter moves on when an object went.
removed_objects_t remove_lower_objects_by_id(system_t& battle, int32_t data_id);
// The floor objects of a kind-2 record's data id, each with its actor deleted.
void remove_reserve_floor_objects(const reserve_record_t& record, act::order_list_t& orders, system_t& battle,
                                  const std::weak_ptr<unit::unit_t>& viewer);

// A linked unit loses its link conditions (0x24000007); the change is shown without a log line
// inside the action, or as stand-alone orders outside one.
void release_links_in_action(act::action_t& order, unit::unit_t& unit);
void release_links_outside_action(act::order_list_t& orders, unit::unit_t& unit,
                                  const std::shared_ptr<unit::unit_t>& viewer);

// Parks the acting unit of the order outside the grid for the rest of the action; the order's
// user record takes its facing and parked rectangle. A serial the battle lacks changes nothing.
void take_user_off_floor(act::action_t& order, system_t& battle, uint32_t user_serial);

// The unit may enter the cell and no unit of the battle covers it.
bool cell_free_for_unit(system_t& battle, unit::unit_t& unit, stratum::grid_point_t cell);

struct replace_result_t {
    bool turned = false;
    bool placed = false;
    std::shared_ptr<unit::unit_t> unit; // find_and_replace_unit: the unit found
};
// Puts a parked unit back (on its old cell, or the first free cell of the spiral around it, or
// onto the old cell regardless with a log line when the spiral finds none) and turns it toward the
// aim. A unit on the floor is only turned.
replace_result_t replace_unit(const reserve_record_t& record, system_t& battle, unit::unit_t& unit,
                              const stratum::grid_rect_t* aim);
replace_result_t find_and_replace_unit(const reserve_record_t& record, system_t& battle,
                                       const stratum::grid_rect_t* aim);

// Inside an action: brings the record's unit back next to where the acting unit stood when the
// action started; the order's user record takes the new rectangle and facing.
void restore_reserved_unit(const reserve_record_t& record, act::action_t& order, system_t& battle);
// Outside an action: brings the record's unit back with an immediate move; a second unit, when
// given, is put back and moved too (once when it is the same unit).
void restore_reserved_unit(const reserve_record_t& record, act::order_list_t& orders, system_t& battle,
                           unit::unit_t* second, const std::weak_ptr<unit::unit_t>& viewer);

void push_imm_move_order(const std::weak_ptr<unit::unit_t>& viewer, act::order_list_t& orders,
                         const unit::unit_t& unit);

} // namespace tovel::battle::logic
