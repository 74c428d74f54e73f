// The node that drives a take-along holder.
#include "engine/core/take_along.h"

namespace tovel::core::TAKE_ALONG_HOLDER {

bool implement_t::advance(advancer::state_t&)
{
    // Trimming comes first, so the node retires in the same step that empties the holder. A live
    // entry at the back keeps the expired ones before it.
    if (holder)
        holder->trim();
    if (!holder || holder->empty())
        suicide();
    return true;
}

std::shared_ptr<implement_t> make(node_state_t& core, std::shared_ptr<holder_i> holder)
{
    auto node = pre_shared::make<implement_t>();
    node->holder = std::move(holder);
    core.advance->push(node);
    own(*core.owned, node);
    return node;
}

} // namespace tovel::core::TAKE_ALONG_HOLDER
