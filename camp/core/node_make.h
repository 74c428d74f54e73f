// The node factory of camp/core/node.h.
#pragma once

#include <exception>
#include <string>
#include <typeinfo>

#include "camp/core/system.h"
#include "foundation/log/debug_log.h"
#include "foundation/log/failure_filter.h"

namespace tovel::camp {

// A menu node that cannot be made is logged once per cause: the menu does not open.
inline void log_node_failure(const char* node, const char* why)
{
    static CauseFilter causes;
    if (causes.is_new(std::string(node) + ": " + why))
        debug_printf_utf8("camp: menu node %s not made: %s", node, why);
}

template <class N, class... Args> std::shared_ptr<N> make_node(system_t& system, const node_t* parent_node, Args&&... args)
{
    std::vector<std::weak_ptr<node_t>> path;
    if (parent_node)
        path = parent_node->path;
    std::shared_ptr<N> node;
    try {
        node = pre_shared::make<N>(system, path, std::forward<Args>(args)...);
    } catch (const std::exception& e) {
        log_node_failure(typeid(N).name(), e.what());
        return {};
    } catch (...) {
        log_node_failure(typeid(N).name(), "unknown failure");
        return {};
    }
    if (!node)
        return {};
    core::own(system.owned(), std::static_pointer_cast<suicider::node_t>(node));
    node->activate(true);
    return node;
}

} // namespace tovel::camp
