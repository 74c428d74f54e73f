/*
 * Moves units off the grid and back for reserve records, and takes floor objects out by data id.
 * Parking writes the parked coordinate into the unit's rectangle; the return path finds the unit
 * by the record's serial, searches for a free cell and writes the rectangle again. Links are
 * released on both ways. Within an action the new place goes into the order's user record, while
 * outside one it is appended as separate move orders. Those copy the unit's position, so they are
 * made after the unit has been placed.
 */
#include "battle/logic/reserve_ops.h"

#include <algorithm>

#include "battle/act/action.h"
#include "battle/act/order_makers.h"
#include "battle/act/orders.h"
#include "battle/logic/action_context.h"
#include "battle/logic/condition_changes.h"
#include "battle/logic/direction.h"
#include "battle/logic/step_tests.h"
#include "battle/system/system.h"
#include "battle/unit/hug.h"
#include "data/battle_record.h"
#include "data/formulas.h"
#include "data/info_records.h"
#include "foundation/log/debug_log.h"

namespace tovel::battle::logic {

namespace {

constexpr int32_t link_condition = 0x24000007;

// An expired or empty viewer gives serial 0.
uint32_t viewer_serial(const std::weak_ptr<unit::unit_t>& viewer)
{
    const auto v = viewer.lock();
    return v ? uint32_t(v->serial) : 0;
}

// Either field alone makes the unit count as linked.
bool is_linked(const unit::unit_t& unit)
{
    return unit.hug.owned != nullptr || !unit.hug.second.expired();
}

// Only a kind-3 record remembers a cell; other records give (-1, -1).
stratum::grid_point_t record_cell(const reserve_record_t& record)
{
    if (const auto* parked = dynamic_cast<const data::reserve_t<3>*>(&record))
        return {parked->extra[0], parked->extra[1]};
    return {-1, -1};
}

// End coordinates are exclusive: a unit with x 4 and x_end 6 covers columns 4 and 5. A size-2 unit
// parked at -100 ends at -98 and so blocks no cell of the floor.
bool unit_covers(system_t& battle, stratum::grid_point_t cell)
{
    for (const auto& [serial, u] : battle.units) {
        if (u && cell.x >= u->x && cell.x < u->x_end && cell.y >= u->z && cell.y < u->z_end)
            return true;
    }
    return false;
}

// A unit without a data record is tested as id 0, size 1 and kind 0, and a recorded size below 1
// counts as 1.
bool enterable_for(system_t& battle, unit::unit_t& unit, stratum::grid_point_t cell)
{
    const info::unitinf_t* r = unit.data;
    return cell_enterable(battle, cell, r ? r->id : 0, r ? std::max(1, r->size) : 1, r ? r->kind : 0, false, nullptr);
}

} // namespace

removed_objects_t remove_lower_objects_by_id(system_t& battle, int32_t data_id)
{
    removed_objects_t out;
    const unit::cell_index_t::objects_t taken = battle.cell_index.take_if(
        [data_id](const std::shared_ptr<unit::object_t>& o) { return o->data && o->data->id == data_id; });
    for (const auto& o : taken)
        out.serials.push_back(uint32_t(o->serial));
    out.removed = !taken.empty();
    battle.drop_object_cells();
    return out;
}

void remove_reserve_floor_objects(const reserve_record_t& record, act::order_list_t& orders, system_t& battle,
                                  const std::weak_ptr<unit::unit_t>& viewer)
{
    const auto* floor = dynamic_cast<const data::reserve_t<2>*>(&record);
    if (!floor)
        return;
    const removed_objects_t removed = remove_lower_objects_by_id(battle, floor->extra);
    for (uint32_t serial : removed.serials) {
        std::shared_ptr<act::del_unit_actor_t> order = act::make_del_unit_actor_order(serial);
        order->unit = viewer_serial(viewer);
        orders.push_back(std::move(order));
    }
}

void release_links_in_action(act::action_t& order, unit::unit_t& unit)
{
    if (!is_linked(unit))
        return;
    // The orders need both the edit's snapshot and the ids left afterwards, so the removal comes
    // first. When no entry was removed, nothing is emitted.
    const data::condition_edit_t edit = data::remove_keyed_entries(unit.condition_map_mut(), link_condition);
    if (edit.changed)
        emit_condition_change_orders(order, unit, edit.snapshot, condition_ids(unit), {}, 0, 5);
}

void release_links_outside_action(act::order_list_t& orders, unit::unit_t& unit,
                                  const std::shared_ptr<unit::unit_t>& viewer)
{
    if (!is_linked(unit))
        return;
    const data::condition_edit_t edit = data::remove_keyed_entries(unit.condition_map_mut(), link_condition);
    if (edit.changed)
        emit_condition_change_orders_ex(orders, unit, edit.snapshot, condition_ids(unit), {}, viewer, 0, 0);
}

void take_user_off_floor(act::action_t& order, system_t& battle, uint32_t user_serial)
{
    const auto it = battle.units.find(user_serial);
    if (it == battle.units.end() || !it->second)
        return;
    unit::unit_t& u = *it->second;
    release_links_in_action(order, u);
    u.x = parked_cell;
    u.z = parked_cell;
    u.x_end = u.size + parked_cell;
    u.z_end = u.size + parked_cell;
    battle.drop_unit_cells();
    // Read after the move, because rect_after has to be the parked rectangle.
    order.user.facing = u.dir;
    order.user.rect_after = u.rect();
}

bool cell_free_for_unit(system_t& battle, unit::unit_t& unit, stratum::grid_point_t cell)
{
    return enterable_for(battle, unit, cell) && !unit_covers(battle, cell);
}

replace_result_t replace_unit(const reserve_record_t& record, system_t& battle, unit::unit_t& unit,
                              const stratum::grid_rect_t* aim)
{
    replace_result_t out;
    int32_t d = unit.dir;
    // One negative coordinate is enough to count as set aside.
    if (unit.x < 0 || unit.z < 0) {
        const stratum::grid_point_t kept = record_cell(record);
        stratum::grid_point_t p = kept;
        // With an aim the search starts at its middle cell and not at the remembered one. The half
        // extent rounds down: an aim of {2, 4, 5, 7} gives (3, 5).
        if (aim)
            p = {aim->x0 + (aim->x1 - aim->x0) / 2, aim->y0 + (aim->y1 - aim->y0) / 2};
        // Two equal cells give no direction, so the unit's own facing then steers the spiral.
        if (aim && !(p == kept))
            d = dir8_from_vector(float(p.x - kept.x), float(p.y - kept.y));
        stratum::grid_point_t cell = p;
        if (!cell_free_for_unit(battle, unit, p)) {
            bool found = false;
            // The start cell was tested above, so the spiral begins at step 1 and the first
            // fitting cell wins. After 99 failures the variable still holds the start cell, and
            // the unit is placed there even when it is occupied.
            for (int n = 1; n <= 99 && !found; ++n) {
                const stratum::grid_point_t c = spiral_cell(p, n, d);
                if (enterable_for(battle, unit, c) && !unit_covers(battle, c)) {
                    cell = c;
                    found = true;
                }
            }
            if (!found)
                debug_printf("reserve: no free cell near (%d, %d) for unit 0x%08X; it goes back onto that cell",
                                  p.x, p.y, uint32_t(unit.serial));
        }
        unit.x = cell.x;
        unit.z = cell.y;
        unit.x_end = cell.x + unit.size;
        unit.z_end = cell.y + unit.size;
        battle.drop_unit_cells();
        out.placed = true;
    }
    // A unit whose rectangle equals the aim has no direction toward it and keeps its facing.
    if (aim && !(*aim == unit.rect())) {
        const auto a = stratum::grid_cell_centre(*aim);
        const auto b = stratum::grid_cell_centre(unit.rect());
        const float dx = a.x - b.x;
        const float dy = a.y - b.y;
        const int32_t facing = (dx != 0.0f && dy != 0.0f) ? dir8_from_vector(dx, dy) : d;
        if (facing != unit.dir) {
            unit.dir = facing;
            out.turned = true;
        }
    }
    return out;
}

// A serial without a unit gives an empty result, so callers test the unit pointer before using the
// rest.
replace_result_t find_and_replace_unit(const reserve_record_t& record, system_t& battle,
                                       const stratum::grid_rect_t* aim)
{
    const auto it = battle.units.find(uint32_t(record.values[0]));
    if (it == battle.units.end() || !it->second)
        return {};
    replace_result_t out = replace_unit(record, battle, *it->second, aim);
    out.unit = it->second;
    return out;
}

void restore_reserved_unit(const reserve_record_t& record, act::action_t& order, system_t& battle)
{
    const stratum::grid_rect_t aim = order.user.rect_before;
    const replace_result_t r = find_and_replace_unit(record, battle, &aim);
    if (!r.unit)
        return;
    release_links_in_action(order, *r.unit);
    // Each field is written only when that part changed; otherwise the order's user record keeps
    // what it held.
    if (r.placed)
        order.user.rect_after = r.unit->rect();
    if (r.turned)
        order.user.facing = r.unit->dir;
}

void restore_reserved_unit(const reserve_record_t& record, act::order_list_t& orders, system_t& battle,
                           unit::unit_t* second, const std::weak_ptr<unit::unit_t>& viewer)
{
    const replace_result_t r = find_and_replace_unit(record, battle, nullptr);
    // Without an aim replace_unit never sets turned, so in this overload a move order for the
    // record's unit means that it was placed.
    bool moved = false;
    if (r.unit) {
        release_links_outside_action(orders, *r.unit, viewer.lock());
        if (r.placed || r.turned) {
            push_imm_move_order(viewer, orders, *r.unit);
            moved = true;
        }
    }
    // The second unit is placed by the same record, hence around the same remembered cell. If the
    // first one has just been put there, unit_covers sends the second on along the spiral. When
    // both are one unit whose move is already queued, another order would only repeat it.
    if (second && !(second == r.unit.get() && moved)) {
        replace_unit(record, battle, *second, nullptr);
        push_imm_move_order(viewer, orders, *second);
    }
}

void push_imm_move_order(const std::weak_ptr<unit::unit_t>& viewer, act::order_list_t& orders,
                         const unit::unit_t& unit)
{
    auto order = std::make_shared<act::imm_move_t>();
    order->unit = viewer_serial(viewer);
    order->pile = false;
    order->wait = true;
    order->target = uint32_t(unit.serial);
    order->cell = {unit.x, unit.z};
    order->direction = unit.dir;
    orders.push_back(std::move(order));
}

} // namespace tovel::battle::logic
