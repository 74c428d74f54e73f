// The console's steps for the player and the companions.
#include "battle/system/console_steps.h"

#include <algorithm>
#include <cfloat>

#include "battle/act/order_makers.h"
#include "battle/logic/action_context.h"
#include "battle/logic/condition_changes.h"
#include "battle/system/console_view.h"
#include "battle/unit/valet.h"
#include "data/level.h"
#include "data/valets.h"

namespace tovel::battle {

namespace {

// The pointer form of the cast gives null for a unit of another class instead of throwing, so a
// null test is all a step needs to leave non-companions alone.
unit::valet_unit_t* as_companion(unit::unit_t& unit)
{
    return dynamic_cast<unit::valet_unit_t*>(&unit);
}

} // namespace

bool condition_sweep(act::order_list_t& orders, unit::unit_t& unit)
{
    // The removal comes first: afterwards the earlier state is found only in `change.before`,
    // while the unit itself answers with the conditions it has left.
    const unit::condition_change_t change = unit.remove_flagged_conditions();
    if (!change.changed)
        return false;
    const logic::condition_list_t before = logic::condition_ids(change.before);
    const logic::condition_list_t after = logic::condition_ids(unit);
    logic::emit_condition_change_orders_ex(orders, unit, before, after, {}, nullptr, 1, 0);
    std::vector<int32_t> conditions = unit.sorted_kind32_values();
    std::vector<act::aura_entry_t> auras = logic::aura_entries(unit);
    // Goes in after the change orders, so the display built from the remaining conditions is the
    // last to run.
    orders.push_back(std::shared_ptr<act::order_t>(
        act::make_actor_condition_order(uint32_t(unit.serial), 0, conditions, auras)));
    return true;
}

void full_step(console_view_t& view, unit::unit_t& unit)
{
    unit::valet_unit_t* companion = as_companion(unit);
    if (!companion || companion->valet_id == 0)
        return;
    data::valets().edit();
    data::valet_record_t* record = data::find_valet(companion->valet_id);
    if (!record)
        return;
    // The last argument is 1 only for a record already above 99: level 120 passes 1, level 99
    // passes 0. Result 0 ends the step without a view command, 2 also drops the cached values, and
    // any other result just goes on to the display.
    const data::level_change_t change =
        data::set_capped_level(*record, data::valet_max_level(), 99, record->level > 99 ? 1 : 0);
    if (change.change == 2)
        companion->invalidate_cache();
    if (change.change == 0)
        return;
    data::update_valet_best_level(companion->valet_id);
    view.toggle_pc_state(companion->serial, unit::valet_record(*companion).level);
}

void cure_step(console_view_t& view, unit::unit_t& unit)
{
    unit::valet_unit_t* companion = as_companion(unit);
    if (!companion)
        return;
    // The limit is left to the unit: the view gets the HP, maximum and low flag asked for after
    // the set, not DBL_MAX.
    companion->set_hp(DBL_MAX);
    const double hp = companion->hp(), max_hp = companion->max_hp();
    view.update_pc_drawer(companion->serial, hp, max_hp);
    view.set_footer_number(companion->serial, hp, max_hp, companion->is_hp_low());
}

void barely_step(console_view_t& view, unit::unit_t& unit)
{
    unit::valet_unit_t* companion = as_companion(unit);
    if (!companion)
        return;
    companion->set_hp(1.0);
    const double hp = companion->hp(), max_hp = companion->max_hp();
    view.set_footer_number(companion->serial, hp, max_hp, companion->is_hp_low());
    view.update_pc_drawer(companion->serial, hp, max_hp);
}

} // namespace tovel::battle
