// The four weak node containers. Each kind keeps a program-wide change counter that every push
// into any container of the kind moves; a container re-sorts (stably) before an ordered walk only
// when its stamp differs from the counter.
//   advancer: priority ascending        inputter: priority ascending, focus node first
//   draw:     order ascending, then sub_order descending
//   render:   key descending
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "engine/node/nodes.h"
#include "engine/node/ptr_container.h"

namespace tovel {

namespace detail {
// A weak container of one kind: pushes move the kind's change counter.
template <class Node, class Self>
class weak_container_t : public ptr_container::container_t<Node, Self, std::weak_ptr<Node>> {
public:
    static std::int32_t& change_counter()
    {
        static std::int32_t counter = 0;
        return counter;
    }

    // Appends a weak entry (after dropping expired entries at both ends when no walk runs) and
    // hands the node back; a null node adds nothing.
    template <class N> std::shared_ptr<N> push(std::shared_ptr<N> node)
    {
        push_entry(node);
        return node;
    }

protected:
    void push_entry(const std::shared_ptr<Node>& node)
    {
        if (this->nesting_ == 0)
            this->drop_expired_ends();
        if (!node)
            return;
        this->entries_.push_back(node);
        auto& counter = change_counter();
        // Wrapping increment: the counter only needs to differ from the containers' stamps.
        counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + 1u);
    }
};
} // namespace detail

namespace advancer {
class container_t : public detail::weak_container_t<node_t, container_t> {
public:
    static bool less(const node_t& a, const node_t& b) { return a.priority < b.priority; }
    // Re-sorts if needed, then calls advance on every live node.
    void advance_all(state_t& record);
};
} // namespace advancer

namespace inputter {
class container_t : public detail::weak_container_t<node_t, container_t> {
public:
    static bool less(const node_t& a, const node_t& b) { return a.priority < b.priority; }

    // Also stores a weak reference to the node in its self_ref.
    template <class N> std::shared_ptr<N> push(std::shared_ptr<N> node)
    {
        if (node)
            node->self_ref = std::shared_ptr<node_t>(node);
        push_entry(node);
        return node;
    }
    // The input walk: the focus node first, then every other live node in order, each with the
    // record's owner_ref set to the node; owner_ref is cleared at the end.
    void dispatch_input(state_t& record);

    std::weak_ptr<node_t> focus;
};
} // namespace inputter

namespace draw {
namespace detail {
class container_t : public tovel::detail::weak_container_t<node_t, container_t> {
public:
    static bool less(const node_t& a, const node_t& b)
    {
        if (a.order != b.order)
            return a.order < b.order;
        return a.sub_order > b.sub_order;
    }
};
} // namespace detail

class container_t : public detail::container_t {
public:
    // prepare on every live node, in list order, without sorting.
    void prepare_all(context_t& context);
    // Ordered draw of every live node.
    void draw_all(context_t& context);
    // Ordered draw of the live nodes whose order lies in low..high (both included).
    void draw_range(context_t& context, std::int32_t low, std::int32_t high);
};
} // namespace draw

namespace render {
class container_t : public detail::weak_container_t<node_t, container_t> {
public:
    static bool less(const node_t& a, const node_t& b) { return a.key > b.key; }
    void prepare_all(const graphic::rendered_camera_t& camera);
    // Ordered draw (farthest key first) of the live nodes that `accept` lets through (all of them
    // when it is empty).
    void draw_all(context_t& context, const std::function<bool(node_t&)>& accept = {});
};
} // namespace render

// A deque of weak references used as a stack of live blockers.
using weak_stack_t = std::deque<std::weak_ptr<void>>;
// Appends a live pointer after dropping expired entries at both ends; expired or empty adds nothing.
void weak_stack_push(weak_stack_t& stack, const std::weak_ptr<void>& pointer);
// Drops expired entries from the front; true when a live entry remains.
bool weak_stack_has_live(weak_stack_t& stack);

// Puts the four change counters back to 0 (tests).
void reset_change_counters();

} // namespace tovel
