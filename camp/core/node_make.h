// The node factory of camp/core/node.h.
#pragma once

#include "camp/core/system.h"

namespace tovel::camp {

template <class N, class... Args> std::shared_ptr<N> make_node(system_t& system, const node_t* parent_node, Args&&... args)
{
    std::vector<std::weak_ptr<node_t>> path;
    if (parent_node)
        path = parent_node->path;
    std::shared_ptr<N> node;
    try {
        node = pre_shared::make<N>(system, path, std::forward<Args>(args)...);
    } catch (...) {
        return {};
    }
    if (!node)
        return {};
    core::own(system.owned(), std::static_pointer_cast<suicider::node_t>(node));
    node->activate(true);
    return node;
}

} // namespace tovel::camp
