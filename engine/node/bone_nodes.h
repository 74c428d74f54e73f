// Draw nodes under a bone matrix of their own. `has_bone_t` gives its children a context of its
// own: its bone after the parent's matrix, its blend preset (`order`; -1 keeps the parent's) and
// its scale times the parent's (an opacity: the battle HUD's panels fade by it); what the children
// are is its subclass's. `has_children_t` draws a container of child draw nodes that way: the
// battle HUD's panels are such nodes, their widgets the children. Game thread only.
#pragma once

#include <cstdint>

#include "engine/graphic/shared_values.h"
#include "engine/node/containers.h"
#include "engine/node/nodes.h"

namespace tovel::draw {

class has_bone_t : public node_t {
public:
    // `id` and `key` are the node's draw order and sub-order in its draw container.
    has_bone_t(std::int32_t id, float key);

    // Prepares the children under the child context.
    void prepare(context_t& parent) override;
    // Draws the children under the child context, the device's filter and blend state set for
    // them and put back after.
    void draw(context_t& parent) override;
    // The context the children get under `parent`.
    context_t child_context(const context_t& parent) const;

    graphic::matrix_holder_t bone;
    std::uint32_t word = 0;
    // The children's blend preset; -1 keeps the parent's. (The node's draw order is
    // `draw::node_t::order`.)
    std::int32_t order = -1;
    double scale = 1.0;

protected:
    virtual void prepare_children(context_t& child, context_t& parent) {}
    virtual void draw_children(context_t& child, context_t& parent) = 0;
};

class has_children_t : public has_bone_t {
public:
    has_children_t(std::int32_t id, float key);
    ~has_children_t() override;

    container_t children;
    std::uint32_t children_word = 0;

protected:
    void prepare_children(context_t& child, context_t& parent) override;
    void draw_children(context_t& child, context_t& parent) override;
};

} // namespace tovel::draw
