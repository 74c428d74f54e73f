// Walks of the weak node containers, and the weak stack.
#include "engine/node/containers.h"

namespace tovel {

namespace advancer {
void container_t::advance_all(state_t& record)
{
    resort();
    for_each([&](node_t& node) { node.advance(record); });
}
} // namespace advancer

namespace inputter {
void container_t::dispatch_input(state_t& record)
{
    resort();
    std::shared_ptr<node_t> focused = focus.lock();
    if (focused) {
        record.owner_ref = focused->self_ref;
        focused->input(record);
    }
    for_each([&](node_t& node) {
        if (&node == focused.get())
            return;
        record.owner_ref = node.self_ref;
        node.input(record);
    });
    record.owner_ref.reset();
}
} // namespace inputter

namespace draw {
void container_t::prepare_all(context_t& context)
{
    for_each([&](node_t& node) { node.prepare(context); });
}

void container_t::draw_all(context_t& context)
{
    resort();
    for_each([&](node_t& node) { node.draw(context); });
}

void container_t::draw_range(context_t& context, std::int32_t low, std::int32_t high)
{
    resort();
    for_each([&](node_t& node) {
        if (node.order >= low && node.order <= high)
            node.draw(context);
    });
}
} // namespace draw

namespace render {
void container_t::prepare_all(const graphic::rendered_camera_t& camera)
{
    for_each([&](node_t& node) { node.prepare(camera); });
}

void container_t::draw_all(context_t& context, const std::function<bool(node_t&)>& accept)
{
    resort();
    for_each([&](node_t& node) {
        if (!accept || accept(node))
            node.draw(context);
    });
}
} // namespace render
void weak_stack_push(weak_stack_t& stack, const std::weak_ptr<void>& pointer)
{
    if (pointer.expired())
        return;
    while (!stack.empty() && stack.front().expired())
        stack.pop_front();
    while (!stack.empty() && stack.back().expired())
        stack.pop_back();
    stack.push_back(pointer);
}

bool weak_stack_has_live(weak_stack_t& stack)
{
    while (!stack.empty() && stack.front().expired())
        stack.pop_front();
    return !stack.empty();
}

void reset_change_counters()
{
    advancer::container_t::change_counter() = 0;
    inputter::container_t::change_counter() = 0;
    draw::detail::container_t::change_counter() = 0;
    render::container_t::change_counter() = 0;
}

} // namespace tovel
