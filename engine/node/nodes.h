// Node interfaces of the engine. A mode is made of small nodes that advance, take input, draw
// or render. A core owns each node once, strongly, in its owned-node list (`suicider::node_t`),
// and lists it weakly in one or more kind containers (node/containers.h). A node leaves by
// removing its own strong reference (`suicide`); containers notice the expired entry and drop it
// at the next safe moment.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/frame_record.h"
#include "engine/node/draw_context.h"
#include "foundation/memory/pre_shared.h"

namespace tovel {

namespace graphic {
struct rendered_camera_t;
}

namespace advancer {
class node_t : public noncopyable {
public:
    virtual ~node_t() = default;
    virtual bool advance(state_t& record) = 0;
    std::int32_t priority = 0;
};
} // namespace advancer

namespace inputter {
class node_t : public noncopyable {
public:
    virtual ~node_t() = default;
    virtual bool input(state_t& record) = 0;
    std::int32_t priority = 0;
    // Set by the push into an inputter container.
    std::weak_ptr<node_t> self_ref;
};
} // namespace inputter

namespace draw {
class node_t : public noncopyable {
public:
    virtual ~node_t() = default;
    virtual void prepare(context_t&) {}
    virtual void draw(context_t& context) = 0;
    std::int32_t order = 0;
    float sub_order = 1.0f;
};
} // namespace draw

namespace render {
class node_t : public noncopyable {
public:
    virtual ~node_t() = default;
    virtual void prepare(const graphic::rendered_camera_t&) {}
    virtual void draw(context_t& context) = 0;
    // Whether the node draws in the 3D layer's pass of render layer `layer`: every node does, but
    // for one kept to a layer of its own.
    virtual bool draws_in_layer(std::int32_t) const { return true; }
    float key = 0.0f;
};
} // namespace render

namespace suicider {

class node_t;
using owner_t = std::vector<std::shared_ptr<node_t>>;

// A node with one strong owner. `owner` is set exactly while the node is listed in that vector.
class node_t {
public:
    virtual ~node_t() = default;
    node_t() = default;
    node_t(const node_t&) = delete;
    node_t& operator=(const node_t&) = delete;

    // Removes the node from its owner and hands the removed pointer back.
    std::shared_ptr<node_t> remove_from_owner();
    // Removes the node's own strong reference; false when it had no owner. The node may be
    // destroyed before this returns: the caller must not touch it afterwards.
    bool suicide();
    bool owned() const { return owner != nullptr; }

    owner_t* owner = nullptr;
};

class has_on_suicide {
public:
    virtual ~has_on_suicide() = default;
    // by_owner: true when the owner tears down, false when the node removed itself.
    virtual void on_suicide(bool by_owner) = 0;
};

// Makes `owner` the node's single owner (taking it from a previous owner).
void add_to_owner(owner_t& owner, const std::shared_ptr<node_t>& node);
// From the last entry to the first: take it off, clear its owner, on_suicide(true), drop it.
void owner_teardown(owner_t& owner);

} // namespace suicider
} // namespace tovel
