/*
 * Applies a unit's finished HP record and, when the unit falls, runs the follow-up that suits it.
 * Both gates share one helper that applies the record, keeps the unit alive and deals with its
 * partner. The companion gate then queues a hide order, while the defeat gate chooses between the
 * player's battle result and the defeat orders of any other unit.
 */
#include "battle/logic/turn_gates.h"

#include "battle/logic/condition_changes.h"
#include "battle/logic/defeat.h"
#include "battle/logic/player_step.h"
#include "battle/system/system.h"
#include "battle/unit/object.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet.h"
#include "data/info_records.h"

namespace tovel::battle::logic {

namespace {

// A unit the record brought down, kept alive while its fall is settled (a fallen unit leaves the
// unit map).
struct fall_t {
    bool fell = false;
    std::shared_ptr<unit::object_t> hold;
};

// Shows the record; a fallen unit lets go of its partner. Nothing for a record without a change
// or popups.
fall_t present_fall(act::order_list_t& orders, unit::unit_t& unit, step_hp_record_t& record,
                    const std::shared_ptr<unit::unit_t>& viewer)
{
    fall_t f;
    // Popups count on their own: a gain of 5 and a loss of 5 leave the change at 0 but two popups
    // to show.
    if (record.change == 0 && record.extra_values.empty())
        return f;
    // Taken before the change is applied, because afterwards the unit map may no longer hold the
    // unit; the gate's local fall_t keeps it until the gate returns.
    f.hold = unit.weak_from_this().lock();
    f.fell = present_condition_result(orders, unit, record, viewer);
    if (f.fell)
        collect_unit_and_partner_then_step(orders, unit, viewer);
    return f;
}

} // namespace

bool present_condition_result(act::order_list_t& orders, unit::unit_t& unit, step_hp_record_t& record,
                              const std::shared_ptr<unit::unit_t>& viewer)
{
    return apply_step_hp_change(orders, unit, record, viewer);
}

bool present_death_after_conditions(act::order_list_t& orders, unit::valet_unit_t& unit, step_hp_record_t& record,
                                    const std::shared_ptr<unit::unit_t>& viewer)
{
    const fall_t f = present_fall(orders, unit, record, viewer);
    if (f.fell)
        push_dead_to_hide_order(orders, unit, 0);
    return f.fell;
}

bool present_defeat_after_conditions(act::order_list_t& orders, unit::unit_t& unit, step_hp_record_t& record,
                                     const std::shared_ptr<unit::unit_t>& viewer)
{
    const fall_t f = present_fall(orders, unit, record, viewer);
    system_t* battle = unit.owner;
    // A fallen unit without a battle still reports true, but nothing is settled for it.
    if (!f.fell || !battle)
        return f.fell;
    if (unit.is_player()) {
        // Zero means no inflictor was noted, so the attacker stays null.
        const info::unitinf_t* attacker = record.kind_data[0] != 0 ? tables::btUnit.find(record.kind_data[0]) : nullptr;
        record_battle_result(*battle, nullptr, unit, record.change_kind, attacker);
    } else {
        emit_defeat_orders(orders, *battle, unit, nullptr, nullptr, record.change_kind, 0);
    }
    return true;
}

} // namespace tovel::battle::logic
