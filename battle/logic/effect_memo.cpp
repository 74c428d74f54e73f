/*
 * Runs a kind's test for a candidate through a memo keyed by the unit's serial, then turns the
 * code into a yes or no, marking the candidate or adding the user's facing on the way.
 */
#include "battle/logic/effect_memo.h"

#include "battle/logic/effect.h"
#include "battle/unit/unit.h"

namespace tovel::battle::logic {

int32_t memo_effect_test(unit::unit_t& user, const effect_candidate_t& candidate, const info::skillinf_t& record,
                         effect_memo_t& memo, const effect_test_fn& test, int32_t option)
{
    unit::unit_t* unit = candidate.unit.get();
    if (!unit || !record_accepts_unit(record, *unit))
        return not_applicable;
    if (auto it = memo.find(unit->serial); it != memo.end())
        return it->second;
    const int32_t code = test(user, *unit, record, option);
    memo.emplace(unit->serial, code);
    return code;
}

bool memo_effect_applies(unit::unit_t& user, effect_candidate_t& candidate, const info::skillinf_t& record,
                         effect_memo_t& memo, const effect_test_fn& test, std::set<int32_t>* facings)
{
    switch (memo_effect_test(user, candidate, record, memo, test, 0)) {
    case applies_marked:
        candidate.marked = 1;
        return true;
    case applies_in_facing:
        // Without a set the facing is simply not recorded; the answer is still true.
        if (facings)
            facings->insert(user.dir);
        return true;
    case not_applicable:
        return false;
    default:
        return true;
    }
}

} // namespace tovel::battle::logic
