// Driver nodes: the steps of scripted sequences (motions, waits, callbacks) chained so that each
// step starts when the one before it finishes. A driver container runs such chains inside one
// core: its implementation is an advancer node, so the chains are driven once per frame by the
// core's advance walk. A node finishes exactly once and then hands its queued follow-ups to its
// container. Main thread only; on_drive and on_finish may push and finish other nodes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/node/block_pool.h"
#include "engine/node/containers.h"

namespace tovel::driver {

class node_t;
namespace detail {
class container_t;
}

using node_ptr = std::shared_ptr<node_t>;
using predicate_t = std::function<bool(node_t&)>;

class has_push_t {
public:
    virtual ~has_push_t() = default;
    // A null node is replaced by a new dummy_t.
    virtual node_ptr push(node_ptr&& node) = 0;
    virtual node_ptr push(const node_ptr& node) = 0;
    // Joins: a stopper that finishes once every matching leaf of the follow-up trees is gone.
    virtual node_ptr collect_if(const predicate_t& predicate) = 0;
    // As collect_if, but with nothing to wait for a pushed dummy is returned instead of a join.
    virtual node_ptr gather_if(const predicate_t& predicate) = 0;
    virtual node_ptr collect_all() = 0;
    virtual node_ptr gather_all() = 0;
};

class has_on_drive_t {
public:
    virtual ~has_on_drive_t() = default;
    virtual bool on_drive() = 0;
};

class node_t : public noncopyable, public has_push_t, public std::enable_shared_from_this<node_t> {
public:
    node_ptr push(node_ptr&& node) override;
    node_ptr push(const node_ptr& node) override;
    node_ptr collect_if(const predicate_t& predicate) override;
    node_ptr gather_if(const predicate_t& predicate) override;
    node_ptr collect_all() override;
    node_ptr gather_all() override;
    virtual void on_attach() {}
    virtual void on_finish() {}

    // Marks the step done (once) and starts its follow-ups.
    void finish();
    // drive_now: follow-ups that are driven nodes get their first on_drive at once.
    void finish_impl(bool drive_now);

    bool is_attached() const { return attached != 0; }
    bool is_finished() const { return finished != 0; }

    std::weak_ptr<detail::container_t> container;
    std::vector<node_ptr> follow_ups;
    std::uint8_t attached = 0;
    std::uint8_t finished = 0;
    // Set as the node is attached when it is a driven node (one entry in its container's drivers).
    std::uint8_t driven = 0;
    // Set when the parts below were filled from the node's own class as it was made (make_node):
    // its attach then looks at no class.
    std::uint8_t kinds_known = 0;
    // The node's driven part and its parts of the core's node kinds (null for a kind it is not
    // of), found as it is attached unless its maker filled them: a command that joins those
    // containers needs no cast of its own.
    has_on_drive_t* drive_part = nullptr;
    advancer::node_t* advancer_part = nullptr;
    draw::node_t* draw_part = nullptr;
    render::node_t* render_part = nullptr;
};

// A node of class T made in the small blocks, its parts filled from T itself: the object is of
// that class, so each part is what a run-time cast of it would find (a public base of T that is
// not ambiguous), and its attach needs no look at its class.
template <class T, class... A> std::shared_ptr<T> make_node(A&&... args)
{
    static_assert(std::is_convertible_v<T*, node_t*>, "a driver node");
    std::shared_ptr<T> node = block_pool::make_shared<T>(std::forward<A>(args)...);
    T* self = node.get();
    node_t& base = *self;
    if constexpr (std::is_convertible_v<T*, has_on_drive_t*>)
        base.drive_part = self;
    if constexpr (std::is_convertible_v<T*, advancer::node_t*>)
        base.advancer_part = self;
    if constexpr (std::is_convertible_v<T*, draw::node_t*>)
        base.draw_part = self;
    if constexpr (std::is_convertible_v<T*, render::node_t*>)
        base.render_part = self;
    base.kinds_known = 1;
    return node;
}

// Finishes at its first drive.
class dummy_t : public node_t, public has_on_drive_t {
public:
    bool on_drive() override;
};

// A join: finishes once none of the awaited nodes is alive.
class stopper_t : public node_t, public has_on_drive_t {
public:
    void on_attach() override;
    bool on_drive() override;
    std::vector<std::weak_ptr<node_t>> awaited;

private:
    bool test();
};

// The handle sequence code holds.
class container_t : public noncopyable, public has_push_t {
public:
    // A container driven only by drive_once.
    container_t();
    // A container driven by the advance walk of a core.
    explicit container_t(advancer::container_t& advancers);
    ~container_t() override;

    node_ptr push(node_ptr&& node) override;
    node_ptr push(const node_ptr& node) override;
    node_ptr collect_if(const predicate_t& predicate) override;
    node_ptr gather_if(const predicate_t& predicate) override;
    node_ptr collect_all() override;
    node_ptr gather_all() override;

    // Drives once outside a core's walk with a running frame of `seconds`; true while nodes
    // remain.
    bool drive_once(double seconds);
    bool empty() const;
    const std::shared_ptr<detail::container_t>& implementation() const { return impl_; }

    // Called at the drive after the last node finished.
    std::function<void()> on_empty;
    // Called for every node that starts in this container, before it acts (tools write down what
    // a sequence plays).
    std::function<void(const node_t&)> on_start;

private:
    std::shared_ptr<detail::container_t> impl_;
};

// The steps a container still holds, one line each: the step's type, whether it started and
// finished, below it the tree of steps queued behind it ("then ..."), and for a join every awaited
// step still alive (a finished step that something still holds keeps the join waiting). For the
// log of a sequence that does not end.
std::string describe_waiting(const container_t& container);

namespace detail {

class container_t : public std::enable_shared_from_this<container_t>, public advancer::node_t {
public:
    bool advance(advancer::state_t& record) override;
    void attach(const node_ptr& node);
    // True when no node is held; drops empty entries from the front when no walk runs. A live
    // first entry answers at once (a finish asks after each node, and nothing is dropped then).
    bool empty()
    {
        const auto& entries = nodes.entries();
        if (!entries.empty() && entries.front())
            return false;
        return empty_past_front();
    }

    driver::container_t* handle = nullptr;
    ptr_container::container_t<driver::node_t, none_key, std::shared_ptr<driver::node_t>> nodes;
    ptr_container::container_t<has_on_drive_t, none_key, std::weak_ptr<has_on_drive_t>> drivers;
    std::uint8_t became_empty = 0;

private:
    bool empty_past_front();
};

} // namespace detail
} // namespace tovel::driver
