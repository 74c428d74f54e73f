// Self-removal of owned nodes and the owner teardown.
#include <cassert>

#include "engine/node/nodes.h"

namespace tovel::suicider {

// Hands the list's own reference back to the caller, so the node stays alive at least until the
// result is dropped. An empty result means the list held no entry for it.
std::shared_ptr<node_t> node_t::remove_from_owner()
{
    assert(owner && "remove_from_owner on a node without an owner");
    owner_t& list = *owner;
    std::shared_ptr<node_t> removed;
    for (auto i = list.size(); i-- > 0;) {
        if (list[i].get() == this) {
            removed = std::move(list[i]);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    owner = nullptr;
    return removed;
}

bool node_t::suicide()
{
    if (!owner)
        return false;
    // The local reference keeps this node alive while its hook runs, after the list has already
    // let go of it.
    std::shared_ptr<node_t> removed = remove_from_owner();
    if (!removed)
        return false;
    if (auto* hook = dynamic_cast<has_on_suicide*>(this))
        hook->on_suicide(false);
    // This may destroy the node, so no member may be used afterwards.
    removed.reset();
    return true;
}

void add_to_owner(owner_t& owner, const std::shared_ptr<node_t>& node)
{
    if (!node || node->owner == &owner)
        return;
    // A second reference, because the one remove_from_owner returns is discarded at once.
    std::shared_ptr<node_t> keep = node;
    if (node->owner)
        node->remove_from_owner();
    owner.push_back(keep);
    node->owner = &owner;
}

void owner_teardown(owner_t& owner)
{
    // Newest first; emptiness is tested again each turn, so nodes a hook adds here are torn down
    // too.
    while (!owner.empty()) {
        std::shared_ptr<node_t> node = std::move(owner.back());
        owner.pop_back();
        if (!node)
            continue;
        node->owner = nullptr;
        if (auto* hook = dynamic_cast<has_on_suicide*>(node.get()))
            hook->on_suicide(true);
        node.reset();
    }
}

} // namespace tovel::suicider
