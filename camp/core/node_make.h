// The node factory of camp/core/node.h.
#pragma once

#include <exception>
#include <typeinfo>

#include "camp/core/system.h"
#include "foundation/log/debug_log.h"

namespace tovel::camp {

template <class N, class... Args> std::shared_ptr<N> make_node(system_t& system, const node_t* parent_node, Args&&... args)
{
    std::vector<std::weak_ptr<node_t>> path;
    if (parent_node)
        path = parent_node->path;
    std::shared_ptr<N> node;
    try {
        node = pre_shared::make<N>(system, path, std::forward<Args>(args)...);
    } catch (const std::exception& e) {
        // The menu does not open; the log says which node failed and why.
        debug_printf_utf8("camp: menu node %s not made: %s", typeid(N).name(), e.what());
        return {};
    } catch (...) {
        debug_printf("camp: menu node %s not made: unknown failure", typeid(N).name());
        return {};
    }
    if (!node)
        return {};
    core::own(system.owned(), std::static_pointer_cast<suicider::node_t>(node));
    node->activate(true);
    return node;
}

} // namespace tovel::camp
