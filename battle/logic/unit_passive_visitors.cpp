#include "battle/logic/unit_passive_visitors.h"

#include "battle/logic/controllers.h"
#include "battle/unit/unit.h"

namespace tovel::battle::logic {

passive_visitor_t passive_sum_visitor(const unit::unit_t& unit, double& total)
{
    return [&unit, &total](const info::passiveinf_t& r) {
        const int32_t p16 = passive_p16(r), p20 = passive_p20(r);
        if (p20 != 0 && unit.has_passive_id(p20))
            return false;
        if (p16 != 0 && !unit.has_passive_id(p16))
            return false;
        total += passive_float(r, 0);
        return false;
    };
}

passive_visitor_t own_list_visitor(const unit::unit_t& unit, int32_t id)
{
    return [&unit, id](const info::passiveinf_t& r) {
        if (passive_p20(r) != id)
            return false;
        const bool found = unit.has_passive_id(passive_p16(r));
        return passive_p24(r) != 0 ? found : !found;
    };
}

passive_visitor_t kind87_set_visitor(const unit::unit_t& unit, std::set<int32_t>& first, std::set<int32_t>& second)
{
    return [&unit, &first, &second](const info::passiveinf_t& r) {
        const bool found = unit.has_passive_id(passive_p16(r));
        if (passive_p24(r) != 0 ? found : !found)
            (passive_p28(r) != 0 ? first : second).insert(passive_p20(r));
        return false;
    };
}

passive_visitor_t kind165_set_visitor(const unit::unit_t& unit, std::set<int32_t>& out)
{
    return [&unit, &out](const info::passiveinf_t& r) {
        const bool found = unit.has_passive_id(passive_p20(r));
        if (passive_p24(r) != 0 ? !found : found)
            out.insert(passive_p16(r));
        return false;
    };
}

passive_visitor_t kind122_set_visitor(const unit::unit_t& unit, ai_t& ai, std::set<int32_t>& first,
                                      std::set<int32_t>& second)
{
    return [&unit, &ai, &first, &second](const info::passiveinf_t& r) {
        // The controller's two mode bytes: its sighting state and its alert.
        const uint8_t mode_a = uint8_t(ai.sighting);
        const uint8_t mode_b = ai.alerted ? 1 : 0;
        const bool at_once = unit.friendly_side() != 0 ? mode_b == 0
                             : passive_p24(r) != 0   ? (mode_a & 1) == 0
                                                     : mode_a == 0;
        if (!at_once) {
            const float chance = passive_float(r, 0);
            if (!(chance > 0.0f))
                return false;
            const int32_t id = passive_p16(r);
            auto it = ai.passive_draws.find(id);
            if (it == ai.passive_draws.end())
                it = ai.passive_draws.emplace(id, bernoulli_xorshift64(ai.rng[0], chance)).first;
            if (!it->second)
                return false;
        }
        (passive_p20(r) != 0 ? first : second).insert(passive_p16(r));
        return false;
    };
}

int unit_side(const unit::unit_t& unit)
{
    const uint8_t second = uint8_t(unit.type >> 8);
    return (second & 0x02) ? 2 : second != 0 ? 1 : 0;
}

} // namespace tovel::battle::logic
