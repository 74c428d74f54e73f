/*
 * Turns the present state of battle units into target snapshots, level-change orders, actor
 * sub-orders and flashes. Ids and rectangles come from two small helpers, so the makers read them
 * alike, and they are taken at call time: a unit that moves later does not change the rectangle in
 * an order already made. The flash functions leave the walk and its depth counter to
 * for_each_unit_apply and differ in where their results go.
 */
#include "battle/act/unit_order_makers.h"

#include <utility>

#include "battle/unit/hug.h"
#include "battle/unit/unit.h"
#include "data/info_records.h"

namespace tovel::battle::act {

namespace {

unit_id_t id_of(const unit::unit_t& unit)
{
    return uint32_t(unit.serial);
}

grid_rect_t area_of(const unit::unit_t& unit)
{
    return {unit.x, unit.z, unit.x_end, unit.z_end};
}

} // namespace

void snapshot_unit(pre_unit_t& out, const unit::unit_t& unit)
{
    out.unit = id_of(unit);
    out.kind_record = unit.data;
    // A unit without a record gets kind id 0.
    out.kind_id = unit.data ? uint32_t(unit.data->id) : 0;
    out.flags = unit.type;
    out.carries_passive = unit.has_passive_id(0x24000005);
    // The controller's own flag belongs to the rules' controllers; a unit without one has none.
    out.controller_flag = false;
    out.controller_flag_copy = false;
    out.own_flag = unit.hidden != 0;
    // Reads the two flags set just above, so it has to come after them. A visible unit is not
    // counted as unlinked even when its link has expired.
    out.unlinked = (out.controller_flag || out.own_flag) && unit.hug.second.expired();
    // Both rectangles start equal, which describes a unit that stays where it is.
    out.rect_before = area_of(unit);
    out.rect_after = area_of(unit);
}

unit_t make_target(const unit::unit_t& unit)
{
    unit_t target;
    snapshot_unit(target, unit);
    return target;
}

std::shared_ptr<change_lv_t> make_change_lv_order(const unit::unit_t& unit, const unit::unit_t* second, int32_t a,
                                                  double b, double c, int32_t d, int32_t e, bool f)
{
    auto order = std::make_shared<change_lv_t>();
    set_subjects(*order, id_of(unit), second ? id_of(*second) : 0);
    order->target = id_of(unit);
    order->level = a;
    order->after = b;
    order->maximum = c;
    order->gained = d;
    order->rect = area_of(unit);
    order->footer_kind = e;
    // Only the low byte of the type is looked at: 0x0102 gives 0x02, so player is false and valet
    // true. The two bits are tested separately and may both be set.
    const uint8_t side = uint8_t(unit.type);
    order->player = (side & 0x01) != 0;
    order->valet = (side & 0x02) != 0;
    order->sound = f;
    // The second unit enters the order only as a subject; target, rectangle and camera follow the
    // first.
    order->camera_unit = id_of(unit);
    return order;
}

add_actor_t& make_add_actor_so(suborder_list_t& list, const std::shared_ptr<unit::unit_t>& unit, int32_t a, double b,
                               double c, std::vector<int32_t> list_a, std::vector<aura_entry_t> list_b, int32_t d, bool e,
                               std::shared_ptr<void> held)
{
    auto so = std::make_unique<add_actor_t>();
    so->unit_ref = unit;
    // Without a unit, the cell and direction keep the sub-order's defaults. The cell's y is the
    // unit's z.
    if (unit) {
        so->cell_x = unit->x;
        so->cell_y = unit->z;
        so->direction = unit->dir;
    }
    so->a = a;
    so->b = b;
    so->c = c;
    so->list_a = std::move(list_a);
    so->list_b = std::move(list_b);
    so->d = d;
    so->e = e;
    so->unit_copy = unit;
    so->held.push_back(std::move(held));
    // Taken before the move, which leaves so null. The object itself does not move, so the
    // reference holds for as long as the list keeps the sub-order.
    add_actor_t& out = *so;
    list.push_back(std::move(so));
    return out;
}

void push_flash_all_units(action_t& action, battle_units_t& units, int32_t& depth)
{
    logic::for_each_unit_apply(units, depth, [&](unit::unit_t& u) {
        auto so = std::make_unique<flash_unit_so>();
        so->effect = 25;
        // Both ends of the flash name the same unit and area.
        so->first_unit = id_of(u);
        so->first_rect = area_of(u);
        so->second_unit = id_of(u);
        so->second_rect = area_of(u);
        action.suborders.push_back(std::move(so));
    });
}

void queue_flash_all_units(order_list_t& orders, battle_units_t& units, int32_t& depth)
{
    logic::for_each_unit_apply(units, depth, [&](unit::unit_t& u) {
        auto order = std::make_shared<flash_unit_t>();
        // With no unit and no wait flag, the flash is tied to its unit by the target alone.
        order->unit = 0;
        order->pile = false;
        order->wait = false;
        order->target = id_of(u);
        orders.push_back(std::move(order));
    });
}

} // namespace tovel::battle::act
