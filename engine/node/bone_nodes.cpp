// Draw nodes under a bone matrix of their own.
#include "engine/node/bone_nodes.h"

#include "engine/node/draw_scope.h"

namespace tovel::draw {

has_bone_t::has_bone_t(std::int32_t id, float key) : bone(graphic::identity_matrix())
{
    node_t::order = id;
    sub_order = key;
}

context_t has_bone_t::child_context(const context_t& parent) const
{
    context_t child = make_child_context(parent, graphic::combined_matrix(bone, parent.base), 0, order);
    child.scale = scale * parent.scale;
    return child;
}

void has_bone_t::prepare(context_t& parent)
{
    context_t child = child_context(parent);
    prepare_children(child, parent);
}

void has_bone_t::draw(context_t& parent)
{
    child_scope_t scope(parent, graphic::combined_matrix(bone, parent.base), 0, order);
    scope.context().scale = scale * parent.scale;
    draw_children(scope.context(), parent);
}

has_children_t::has_children_t(std::int32_t id_, float key_) : has_bone_t(id_, key_) {}

has_children_t::~has_children_t() { children.drop_all(); }

void has_children_t::prepare_children(context_t& child, context_t&) { children.prepare_all(child); }

void has_children_t::draw_children(context_t& child, context_t&) { children.draw_all(child); }

} // namespace tovel::draw
