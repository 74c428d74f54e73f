/*
 * Carries out single decisions of a scenario by calling the battle's own step, approach and skill
 * routines with the caller's order list. Each decision reads its arguments, prints a "decision"
 * line, runs one routine and prints a "result" line showing the unit as the routine left it. The
 * heap noise at the end stands apart: it makes allocations in a pattern that depends only on its
 * state.
 */
#include "tools/battlesim/npc_decisions.h"

#include "battle/act/action.h"
#include "battle/logic/approach.h"
#include "battle/logic/controllers.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/skill_action.h"
#include "battle/logic/step_routines.h"
#include "battle/logic/warp_link.h"
#include "battle/system/system.h"
#include "battle/unit/npc.h"
#include "battle/unit/unit.h"

namespace battlesim {

namespace logic = tovel::battle::logic;

namespace {

void print_unit_place(const tovel::battle::unit::unit_t& u, std::ostream& out)
{
    // The second floor coordinate of a unit is z, so the y of a decision's cell compares with the
    // second number here.
    out << "at (" << u.x << "," << u.z << ") facing=" << u.dir;
    // roam_goal is printed only for a computer-controlled unit that has an ai, so the line is
    // shorter for others.
    if (auto* npc = dynamic_cast<const tovel::battle::unit::npc_unit_t*>(&u); npc && npc->ai)
        out << " roam_goal=" << npc->ai->roam_goal;
    out << "\n";
}

} // namespace

// {"unit": label, "cell": [x, y]} steps toward the cell; {"unit": label, "exit": true} roams to
// an exit of the unit's room; {"unit": label, "approach": label} takes the cautious approach
// toward that unit ("local" 0: the unit does not see it, straight to the route; "aim_mode"). "mode", "no_stay" and "avoid_marked" are integers (default 0).
void npc_step_decision(const nlohmann::json& d, const std::string& where, const std::map<std::string, unit_ptr>& units,
                       tovel::battle::act::order_list_t& orders, std::ostream& out)
{
    // Null stands in for a missing key, which a const object may not be indexed by, and unit_named
    // gets to judge it.
    const unit_ptr unit = unit_named(units, d.contains("unit") ? d["unit"] : nlohmann::json(), where + ".unit");
    const int32_t mode = optional_int(d, "mode", 0, where);
    if (mode < 0 || mode > 2)
        throw scenario_error(where + ".mode: 0 to 2 expected");
    const int32_t no_stay = optional_int(d, "no_stay", 0, where);
    const int32_t avoid_marked = optional_int(d, "avoid_marked", 0, where);
    out << "decision npc_step unit=" << d["unit"].get<std::string>();
    bool result = false;
    // "approach" goes before "exit" and "exit" before "cell"; with several keys only the first of
    // these runs. For "exit" the presence of the key decides, not its value.
    if (d.contains("approach")) {
        const unit_ptr target = unit_named(units, d["approach"], where + ".approach");
        logic::approach_request_t q;
        q.mode = mode;
        q.no_stay = no_stay;
        q.aim_mode = optional_int(d, "aim_mode", 0, where);
        q.local = optional_int(d, "local", 1, where) != 0;
        // The room is taken from the cell the unit stands on before the routine runs.
        q.room = logic::room_index_at(logic::unit_floor(*unit), {unit->x, unit->z});
        out << " approach=" << d["approach"].get<std::string>() << " local=" << q.local << " room=" << q.room << "\n";
        const int32_t r = logic::approach_unit(orders, *unit, q, *target);
        // The approach prints its integer result as it is, while the other two ways print 0 or 1.
        out << "result " << r << " ";
        print_unit_place(*unit, out);
        return;
    }
    if (d.contains("exit")) {
        const int32_t room = logic::room_index_at(logic::unit_floor(*unit), {unit->x, unit->z});
        out << " exit room=" << room << "\n";
        result = logic::roam_to_exit(orders, *unit, mode, room);
    } else {
        const nlohmann::json& c = d.contains("cell") ? d["cell"] : nlohmann::json();
        if (!c.is_array() || c.size() != 2 || !c[0].is_number_integer() || !c[1].is_number_integer())
            throw scenario_error(where + ".cell: [x, y] expected");
        const tovel::stratum::grid_point_t cell{c[0].get<int32_t>(), c[1].get<int32_t>()};
        out << " toward=(" << cell.x << "," << cell.y << ")\n";
        result = logic::step_toward_cell(orders, *unit, mode, no_stay, avoid_marked, cell);
    }
    out << "result " << (result ? 1 : 0) << " ";
    print_unit_place(*unit, out);
}

// {"unit": label} runs the unit's skill action now, keeping "focus" (default: the player) in view;
// "mode" (0 to 2) and "min_skills" (default 2) as the deciders pass them.
void npc_skill_decision(const nlohmann::json& d, const std::string& where, const std::map<std::string, unit_ptr>& units,
                        tovel::battle::act::order_list_t& orders, std::ostream& out)
{
    const unit_ptr unit = unit_named(units, d.contains("unit") ? d["unit"] : nlohmann::json(), where + ".unit");
    auto* npc = dynamic_cast<tovel::battle::unit::npc_unit_t*>(unit.get());
    if (!npc)
        throw scenario_error(where + ".unit: not a computer-controlled unit");
    unit_ptr focus;
    // A given "focus" wins over the player. A unit without an owner leaves focus null, and the
    // test below throws before it is dereferenced.
    if (d.contains("focus"))
        focus = unit_named(units, d["focus"], where + ".focus");
    else if (unit->owner)
        focus = unit->owner->get_player();
    if (!focus)
        throw scenario_error(where + ".focus: no unit to keep in view");
    const int32_t mode = optional_int(d, "mode", 0, where);
    if (mode < 0 || mode > 2)
        throw scenario_error(where + ".mode: 0 to 2 expected");
    const int32_t min_skills = optional_int(d, "min_skills", 2, where);
    out << "decision npc_skill unit=" << d["unit"].get<std::string>() << "\n";
    logic::warpable_t link;
    std::shared_ptr<tovel::battle::act::action_t> action;
    const int32_t result =
        logic::try_skill_action(orders, action, *npc, *focus, mode, link, false, nullptr, min_skills, {});
    // Read after the skill routine, so last_skill shows what that call left behind.
    const logic::ai_t& ai = logic::get_ai(*npc);
    // Both tests are needed: action may still be null, and with result 0 the skill is printed as 0
    // even if an action was made.
    out << "result " << result << " skill=" << hex(action && result ? uint32_t(action->record.id) : 0u)
        << " facing=" << unit->dir << " last_skill=" << hex(uint32_t(ai.last_skill_id)) << "\n";
}

// A xorshift generator: the same state gives the same sequence, for example 1 is followed by
// 270369. Zero would stay zero for ever, so the seed must not be zero.
uint32_t heap_noise_t::next()
{
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

void heap_noise_t::stir()
{
    // Gives 8 to 31 blocks a call.
    const uint32_t blocks = 8 + next() % 24;
    for (uint32_t i = 0; i < blocks; ++i) {
        // From 8 to 4103 bytes, so block[0] exists.
        const size_t size = 8 + next() % 4096;
        auto block = std::make_unique<char[]>(size);
        block[0] = char(i);
        // Roughly one block in three is kept; the others are freed at the end of their loop turn,
        // which leaves gaps between the kept ones for later allocations. The draw happens for each
        // block, so the sequence stays the same for a seed.
        if (next() % 3 == 0)
            kept_.push_back(std::move(block));
    }
}

} // namespace battlesim
