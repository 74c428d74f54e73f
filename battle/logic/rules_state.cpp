#include "battle/logic/rules_state.h"

#include "battle/logic/range_table.h"

namespace tovel::battle::logic {

rules_state_t::rules_state_t() = default;
rules_state_t::~rules_state_t() = default;
rules_state_t& rules_state_t::operator=(rules_state_t&&) = default;

rules_state_t& rules_state()
{
    static rules_state_t state;
    return state;
}

void reset_rules_state()
{
    rules_state() = rules_state_t();
}

} // namespace tovel::battle::logic
