/*
 * Plays one round of unit decisions for a scenario: it counts the turn, optionally records the
 * player's planned move, then lets the living companions and after them the hostiles decide. The
 * orders they give are gathered in the caller's list, and one line is printed for each unit that
 * had its turn. The flag nobody_decided runs through the whole round, so what one unit does
 * reaches the decisions of those after it.
 */
#include "tools/battlesim/rounds.h"

#include "battle/logic/cell_entry.h"
#include "battle/logic/controllers.h"
#include "battle/logic/decision_dispatch.h"
#include "battle/logic/npc_act.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/rules_state.h"
#include "battle/logic/unit_orderings.h"
#include "battle/logic/unit_walks.h"
#include "battle/system/system.h"
#include "battle/unit/npc.h"
#include "battle/unit/player.h"
#include "battle/unit/unit.h"
#include "data/battle_record.h"

namespace battlesim {

namespace logic = tovel::battle::logic;
using tovel::battle::unit::npc_unit_t;

namespace {

// Finds the unit by address, not by serial. One that the scenario did not name is shown by its
// number, such as "#12".
std::string label_of(const std::map<std::string, unit_ptr>& units, const tovel::battle::unit::unit_t& u)
{
    for (const auto& [label, v] : units)
        if (v.get() == &u)
            return label;
    return "#" + std::to_string(u.serial);
}

} // namespace

void round_decision(const nlohmann::json& d, const std::string& where, const std::map<std::string, unit_ptr>& units,
                    tovel::battle::system_t& battle, tovel::battle::act::order_list_t& orders, std::ostream& out)
{
    if (!d.is_object())
        throw scenario_error(where + ": an object is expected");
    const int32_t mode = optional_int(d, "mode", 0, where);
    if (mode < 0 || mode > 2)
        throw scenario_error(where + ".mode: 0 to 2 expected");
    // Mode and player are checked before the turn is counted, so an error in either leaves the
    // battle as it was.
    const auto player = battle.get_player();
    if (!player)
        throw scenario_error(where + ": the round needs a player");
    ++battle.turn_count;
    out << "decision round turn=" << battle.turn_count << "\n";
    // Stays true until the move plan or the first nonzero result clears it, and is never set again
    // in this round.
    bool nobody_decided = true;
    if (const auto plan = d.find("move_plan"); plan != d.end()) {
        const std::string at = where + ".move_plan";
        if (!plan->is_object())
            throw scenario_error(at + ": an object is expected");
        const auto cell = plan->find("cell");
        // The order of the tests matters: the elements are read only once the value is known to be
        // an array of two.
        if (cell == plan->end() || !cell->is_array() || cell->size() != 2 || !(*cell)[0].is_number_integer() ||
            !(*cell)[1].is_number_integer())
            throw scenario_error(at + ".cell: [x, y] expected");
        const tovel::stratum::grid_point_t p{(*cell)[0].get<int32_t>(), (*cell)[1].get<int32_t>()};
        // The bounds are those of the floor the player is on; with a width of 10, x may be 0 to 9.
        const logic::floor_cells_t& floor = logic::unit_floor(*player);
        if (p.x < 0 || p.y < 0 || p.x >= floor.width() || p.y >= floor.height())
            throw scenario_error(at + ".cell: off the floor");
        const int32_t facing = optional_int(*plan, "facing", -1, at);
        if (facing < -1 || facing > 7)
            throw scenario_error(at + ".facing: -1 to 7 expected");
        tovel::data::battle_record_t& plans = tovel::data::battle_record();
        // Recorded before any unit decides, as a cell index of that floor rather than as x and y.
        tovel::data::record_choice(plans, uint32_t(floor.index_of(p)), facing);
        nobody_decided = false;
        out << "move_plan cell=(" << p.x << "," << p.y << ") facing=" << facing << " counter=" << plans.step_counter
            << "\n";
    }

    logic::unit_ref_list_t companions, hostiles;
    for (const auto& [serial, u] : battle.units) {
        // A null entry gives a null npc, so this test also guards the use of *u after it.
        auto* npc = dynamic_cast<npc_unit_t*>(u.get());
        if (!npc || !logic::unit_alive(*u))
            continue;
        // The friendly test comes first, so a unit that passes both tests is a companion only. One
        // that passes neither gets no turn.
        if (u->friendly_side() & 2)
            companions.push_back(u);
        else if (u->hostile_side() != 0)
            hostiles.push_back(u);
    }
    // Each list in the order a phase of its side offers its units the turn (the battle holds them
    // while they are sorted).
    const auto in_phase_order = [&](logic::unit_ref_list_t& list, int32_t side) {
        // Runs parallel to the list, so a place in one is the same place in the other.
        std::vector<tovel::battle::unit::unit_t*> named;
        for (const auto& w : list)
            named.push_back(w.lock().get());
        std::vector<uint32_t> order;
        logic::order_phase_places(named, side, battle, player, order);
        logic::unit_ref_list_t sorted;
        // The order holds places, not serials: 2, 0, 1 puts the third unit first. A place that is
        // not in it drops out of the round.
        for (const uint32_t i : order)
            sorted.push_back(list[i]);
        list.swap(sorted);
    };
    in_phase_order(companions, 0);
    in_phase_order(hostiles, 2);

    for (const logic::unit_ref_list_t* list : {&companions, &hostiles})
        for (const auto& w : *list) {
            const auto u = w.lock();
            auto* npc = dynamic_cast<npc_unit_t*>(u.get());
            // Tested again because an earlier unit's turn may have killed this one or removed it
            // from the battle.
            if (!npc || !logic::unit_alive(*u))
                continue;
            logic::ai_t& ai = logic::get_ai(*npc);
            // Clears the marks of the last turn before the decision, so those set below belong to
            // this one.
            ai.reset_turn();
            // Taken before the decision, which may move the unit; compared afterwards to see
            // whether it did.
            const int32_t old_cell = logic::unit_cell_index(*u);
            std::shared_ptr<tovel::battle::act::action_t> context;
            int32_t pass = 1;
            int32_t result = logic::decide(orders, context, *u, mode, *player, pass, true, false, nobody_decided);
            // A unit that found nothing to do is asked once more at once, before the next unit,
            // with the second-pass argument set.
            if (result == 0) {
                pass = 2;
                result = logic::decide(orders, context, *u, mode, *player, pass, true, true, nobody_decided);
            }
            // The sign tells what happened: above zero the unit acted, below zero it stepped, and
            // zero means neither pass brought a decision.
            if (result > 0)
                ai.acted = true;
            if (result < 0)
                ai.stepped = ai.moved_this_turn = true;
            logic::record_npc_decision(ai, result);
            if (result != 0)
                nobody_decided = false;
            // Entering a cell has effects of its own, so this runs only when the unit really
            // changed cells; a negative result on the same cell skips it.
            if (result < 0 && logic::unit_cell_index(*u) != old_cell)
                logic::npc_step_onto_cell(orders, *npc, old_cell, true);
            out << "unit " << label_of(units, *u) << " pass=" << pass << " result=" << result << " at (" << u->x << ","
                << u->z << ") facing=" << u->dir << "\n";
        }
    // The player's next turn begins: its step of this turn is no news any more.
    logic::get_controller(*player).moved = false;
}

} // namespace battlesim
