/*
 * Both advance methods skip stopped or paused time, test their end condition and leave finish to
 * the last, touching no member after it because the node may be gone.
 */
#include "puppet/general_nodes.h"

namespace tovel::general {

namespace {
bool time_advances(const advancer::state_t& record) { return record.running && !record.paused; }
} // namespace

void detail::holder_t::finish()
{
    held.clear();
    suicide(); // may destroy this node: nothing follows
}

bool unsell_t::advance(advancer::state_t& record)
{
    if (!time_advances(record))
        return true;
    // With 0.5 left, a step of 0.5 or more ends the hold.
    remaining -= record.advance_time;
    if (remaining <= 0.0)
        finish();
    return true;
}

bool watcher_1_t::advance(advancer::state_t& record)
{
    if (!time_advances(record))
        return true;
    if (watched.expired())
        finish();
    return true;
}

} // namespace tovel::general
