/*
 * Turns a scenario's JSON decision into the battle's presentation orders, either by running the
 * real enemy growth rules or by filling in one order from the decision's values and the unit's
 * present state. Both paths look the unit up by label, log what was decided and append to the
 * caller's order list, playing nothing themselves. Malformed values throw scenario_error, with the
 * JSON path of the value in the message.
 */
#include "tools/battlesim/order_decisions.h"

#include "battle/act/order_makers.h"
#include "battle/act/orders.h"
#include "battle/logic/unit_turn_steps.h"
#include "battle/system/system.h"
#include "battle/unit/enemy.h"
#include "battle/unit/unit.h"
#include "data/info_records.h"
#include "tools/battlesim/view_arguments.h"

namespace battlesim {

namespace act = tovel::battle::act;
namespace logic = tovel::battle::logic;

namespace {

// The condition an enemy carries when it is to grow at its turn's end.
constexpr int32_t growth_condition = 0x2400002d;

unit_ptr unit_of(const nlohmann::json& d, const std::map<std::string, unit_ptr>& units, const std::string& where)
{
    // The contains test comes first because reading an absent key of a const JSON object is
    // undefined; a missing "unit" goes on as a null value instead.
    return unit_named(units, d.contains("unit") ? d["unit"] : nlohmann::json(), where + ".unit");
}

} // namespace

void grow_decision(const nlohmann::json& d, const std::string& where, const std::map<std::string, unit_ptr>& units,
                   tovel::battle::system_t& battle, act::order_list_t& orders, std::ostream& out)
{
    const unit_ptr unit = unit_of(d, units, where);
    // The cast yields null for a unit of another class as well as for a null pointer, so the one
    // test below covers both.
    auto* enemy = dynamic_cast<tovel::battle::unit::enemy_unit_t*>(unit.get());
    if (!enemy)
        throw scenario_error(where + ".unit: an enemy is expected");
    // Looked up before the enemy is touched: a missing record throws with its conditions and level
    // unchanged.
    const tovel::info::conditioninf_t* growth = tovel::tables::btCondition.find(growth_condition);
    if (!growth)
        throw scenario_error(where + ": the growth condition " + hex(uint32_t(growth_condition)) + " is not in btCondition");
    // Read now because grow_enemy changes the level in place, and the log line needs both values.
    const int32_t before = enemy->level();
    enemy->add_condition(*growth, double(0x7fffffff));
    logic::grow_enemy(*enemy, orders, battle.get_player());
    out << "decision grow unit=" << d["unit"].get<std::string>() << " level " << before << " -> " << enemy->level()
        << "\n";
}

void order_decision(const nlohmann::json& d, const std::string& where, const std::map<std::string, unit_ptr>& units,
                    act::order_list_t& orders, std::ostream& out)
{
    const std::string kind = argument<std::string>(d, "kind", "", where);
    out << "decision order kind=" << kind << "\n";
    if (kind == "pop_item") {
        auto pop = std::make_shared<act::pop_item_t>();
        pop->item_kind = id_of(d.contains("item") ? d["item"] : nlohmann::json(), where + ".item");
        // The tests run from left to right, so size and elements are read only once the value is
        // known to be an array. [3, 4] passes; [3], [3, 4.5] and ["3", 4] throw.
        if (!d.contains("cell") || !d["cell"].is_array() || d["cell"].size() != 2 || !d["cell"][0].is_number_integer() ||
            !d["cell"][1].is_number_integer())
            throw scenario_error(where + ".cell: [x, y] is expected");
        pop->cell = {d["cell"][0].get<int32_t>(), d["cell"][1].get<int32_t>()};
        pop->flag = argument<bool>(d, "burn", false, where);
        orders.push_back(pop);
        return;
    }
    // Every kind but pop_item needs a unit, which is why pop_item has returned by here.
    const unit_ptr unit = unit_of(d, units, where);
    const uint32_t serial = uint32_t(unit->serial);
    if (kind == "drop_in") {
        auto add = std::make_shared<act::add_unit_actor_t>();
        act::set_subjects(*add, serial, 0);
        add->unit_ref = unit;
        add->cell_x = unit->x;
        add->cell_y = unit->z;
        add->direction = unit->dir;
        add->entrance = 1;
        orders.push_back(add);
    } else if (kind == "transform") {
        auto m = std::make_shared<act::modify_actor_t>();
        act::set_subjects(*m, serial, 0);
        m->target = serial;
        m->rect = unit->rect();
        m->animation = int32_t(id_of(d.contains("animation") ? d["animation"] : nlohmann::json(), where + ".animation"));
        if (d.contains("scale")) {
            const nlohmann::json& s = d["scale"];
            // Unlike a cell, a scale takes fractions: [1, 1.5] passes. Without "scale" both fields
            // keep the order's own defaults.
            if (!s.is_array() || s.size() != 2 || !s[0].is_number() || !s[1].is_number())
                throw scenario_error(where + ".scale: [a, b] is expected");
            m->animation_a = s[0].get<float>();
            m->animation_b = s[1].get<float>();
        }
        m->animation_flag = argument<bool>(d, "large", false, where);
        m->fast = argument<bool>(d, "fast", false, where);
        m->animation_value = argument<int32_t>(d, "value", 0, where);
        m->footer_text = make_shared_wstring(wide(argument<std::string>(d, "footer", "", where)));
        // The footer's figures are copied from the unit now, so a later change of its hit points
        // does not reach this order.
        m->footer_a = unit->effective_hp();
        m->footer_b = unit->max_hp();
        m->footer_kind = unit->is_hp_low() ? 1 : 0;
        orders.push_back(m);
    } else if (kind == "end_hug") {
        auto e = std::make_shared<act::end_hug_t>();
        act::set_subjects(*e, serial, 0);
        e->target = serial;
        e->cell = {unit->x, unit->z};
        e->direction = unit->dir;
        orders.push_back(e);
    } else {
        throw scenario_error(where + ".kind: unknown order \"" + kind + "\"");
    }
}

} // namespace battlesim
