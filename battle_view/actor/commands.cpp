// The command node bases: moment commands act when reached, sustained commands register for
// advancing with their actor; and the predicates that find the commands of given units.
#include "battle_view/actor/commands.h"
#include "battle_view/hud/waits.h"

#include <algorithm>

#include "battle_view/actor/actor.h"
#include "battle_view/hud/view_services.h"
#include "engine/core/core.h"
#include "engine/core/has_3d.h"
#include "puppet/puppet.h"

namespace tovel::Interface {

void moment_command_t::on_attach()
{
    const auto keep = shared_from_this();
    act();
    finish();
}

void callback_t::act()
{
    if (action)
        action();
}

void moment_actor_command_t::act()
{
    if (auto actor = find_actor_by_unit(view, unit))
        act_on_actor(*actor);
}

void actor_callback_t::act()
{
    if (!trace_line.empty())
        trace_view("%s", trace_line.c_str());
    moment_actor_command_t::act();
}

void actor_callback_t::act_on_actor(actor_t& actor)
{
    if (action)
        action(actor);
}

void sustained_actor_command_t::on_attach()
{
    auto found = find_actor_by_unit(view, unit);
    if (!found) {
        actor.reset();
        finish();
        return;
    }
    // The draw and render lists take the node's count as entries of their kinds. A node that
    // advances with its puppet joins the puppet's list with its weak count and its advancer part
    // (no lock); the core's advancing list takes an entry of that kind.
    if (view && view->core && (draw_part || (render_part && view->layer3d))) {
        const std::shared_ptr<driver::node_t> self = shared_from_this();
        if (draw_part)
            view->core->draw_nodes().push(std::shared_ptr<draw::node_t>(self, draw_part));
        if (render_part && view->layer3d)
            view->layer3d->implementation().render_nodes.push(std::shared_ptr<render::node_t>(self, render_part));
    }
    if (advancer_part) {
        puppet::puppet_t* body = found->puppet();
        if (advance_with_puppet && body && *body) {
            auto& holder = *body->get()->body;
            if (!holder.attached_nodes) {
                holder.attached_nodes = std::make_unique<puppet::attached_nodes_t>();
                if (view && view->core)
                    holder.attached_nodes->owner = &view->core->advance_nodes();
            }
            holder.attached_nodes->nodes.push_back({weak_from_this(), advancer_part});
        } else if (view && view->core) {
            view->core->advance_nodes().push(std::shared_ptr<advancer::node_t>(shared_from_this(), advancer_part));
        }
    }
    actor = found;
    started_actor = found.get();
    started = true;
    on_start(*found);
}

void sustained_actor_command_t::on_finish()
{
    if (!started) {
        const std::shared_ptr<actor_t> target = find_actor_by_unit(view, unit);
        on_end(target.get());
        return;
    }
    // The started actor while it lives. A node's end runs before any step queued behind it, and
    // no end lets its actor go, so the actor needs no hold of its own here.
    on_end(actor.expired() ? nullptr : started_actor);
}

bool is_actor_t::operator()(const driver::node_t& node) const
{
    if (node.is_finished())
        return false;
    if (dynamic_cast<const odd_t*>(&node))
        return true;
    if (auto* one = dynamic_cast<const has_actor_t*>(&node))
        return one->unit == unit;
    if (auto* many = dynamic_cast<const has_actors_t*>(&node))
        return std::binary_search(many->units.begin(), many->units.end(), unit);
    return false;
}

bool is_actors_t::operator()(const driver::node_t& node) const
{
    if (node.is_finished())
        return false;
    if (dynamic_cast<const odd_t*>(&node))
        return true;
    const auto& s = list();
    if (auto* one = dynamic_cast<const has_actor_t*>(&node))
        return std::binary_search(s.begin(), s.end(), one->unit);
    if (auto* many = dynamic_cast<const has_actors_t*>(&node))
        return std::any_of(many->units.begin(), many->units.end(),
                           [&](UNIT_ID u) { return std::binary_search(s.begin(), s.end(), u); });
    return false;
}

} // namespace tovel::Interface
