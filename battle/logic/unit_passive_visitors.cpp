/*
 * Builds closures that test passive records against one unit's own passives and state. The
 * predicates answer whether a record applies, while the collectors write into the caller's total
 * or sets and answer false for each record. The chance collector also keeps its draws in the
 * controller, so its answers depend on earlier walks.
 */
#include "battle/logic/unit_passive_visitors.h"

#include "battle/logic/controllers.h"
#include "battle/unit/enemy.h"
#include "battle/unit/unit.h"

namespace tovel::battle::logic {

passive_visitor_t passive_sum_visitor(const unit::unit_t& unit, double& total)
{
    return [&unit, &total](const info::passiveinf_t& r) {
        const int32_t param = r.param, param2 = r.param2;
        // A zero id means no condition, so a record with both ids zero is added unconditionally.
        // When both are set, holding param2 vetoes the record even if param is held too.
        if (param2 != 0 && unit.has_passive_id(param2))
            return false;
        if (param != 0 && !unit.has_passive_id(param))
            return false;
        total += passive_side_value(r, 0);
        return false;
    };
}

passive_visitor_t kind52_in_force(const unit::unit_t& unit)
{
    return [&unit](const info::passiveinf_t& r) {
        if (r.param == 0)
            return true;
        const auto* enemy = dynamic_cast<const unit::enemy_unit_t*>(&unit);
        if (!enemy)
            return false;
        const unit::enemy_state_t& state = enemy->state_record();
        const bool commander = (unit.hostile_side() & 0x02) != 0;
        // Carried items do not count for a commander: with items but no stock set it answers
        // false, while another enemy in the same state answers true.
        return (!commander && !state.items.empty()) || (state.stock_set != 0 && state.stock > 0);
    };
}

passive_visitor_t own_list_visitor(const unit::unit_t& unit, int32_t id)
{
    return [&unit, id](const info::passiveinf_t& r) {
        if (r.param2 != id)
            return false;
        const bool found = unit.has_passive_id(r.param);
        return r.param3 != 0 ? found : !found;
    };
}

passive_visitor_t condition_ban_visitor(const unit::unit_t& unit, std::set<int32_t>& first, std::set<int32_t>& second)
{
    return [&unit, &first, &second](const info::passiveinf_t& r) {
        const bool found = unit.has_passive_id(r.param);
        if (r.param3 != 0 ? found : !found)
            (r.param4 != 0 ? first : second).insert(r.param2);
        return false;
    };
}

passive_visitor_t condition_gate_visitor(const unit::unit_t& unit, std::set<int32_t>& out)
{
    return [&unit, &out](const info::passiveinf_t& r) {
        const bool found = unit.has_passive_id(r.param2);
        if (r.param3 != 0 ? !found : found)
            out.insert(r.param);
        return false;
    };
}

passive_visitor_t chance_ban_visitor(const unit::unit_t& unit, ai_t& ai, std::set<int32_t>& first,
                                     std::set<int32_t>& second)
{
    return [&unit, &ai, &first, &second](const info::passiveinf_t& r) {
        // The controller's two mode bytes: its sighting state and its alert.
        const uint8_t mode_a = uint8_t(ai.sighting);
        const uint8_t mode_b = ai.alerted ? 1 : 0;
        // With sighting 2, a unit that is not friendly bans at once if param3 is set, since 2 is
        // even, but goes on to the draw if param3 is clear.
        const bool at_once = unit.friendly_side() != 0 ? mode_b == 0
                             : r.param3 != 0   ? (mode_a & 1) == 0
                                                     : mode_a == 0;
        if (!at_once) {
            const float chance = passive_side_value(r, 0);
            // Written as a negated comparison so that a NaN chance is skipped as well.
            if (!(chance > 0.0f))
                return false;
            const int32_t id = r.param;
            auto it = ai.passive_draws.find(id);
            // A later record with the same id follows the stored draw, even if its own chance
            // differs.
            if (it == ai.passive_draws.end())
                it = ai.passive_draws.emplace(id, bernoulli_xorshift64(ai.rng[0], chance)).first;
            if (!it->second)
                return false;
        }
        (r.param2 != 0 ? first : second).insert(r.param);
        return false;
    };
}

int unit_side(const unit::unit_t& unit)
{
    const uint8_t second = uint8_t(unit.type >> 8);
    // Bit 0x02 is tested first, so type 0x0300 gives 2, 0x0100 gives 1 and 0x0042 gives 0.
    return (second & 0x02) ? 2 : second != 0 ? 1 : 0;
}

} // namespace tovel::battle::logic
