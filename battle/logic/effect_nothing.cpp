/*
 * Succeeds on whatever target it is given without touching it.
 */
#include "battle/logic/effect_nothing.h"

namespace tovel::battle::logic {

bool nothing_t::apply(act::subject_t&, unit_snapshot_t&)
{
    return true;
}

} // namespace tovel::battle::logic
