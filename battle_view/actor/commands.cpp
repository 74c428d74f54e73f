// The command node bases: moment commands act when reached, sustained commands register for
// advancing with their actor; and the predicates that find the commands of given units.
#include "battle_view/actor/commands.h"
#include "battle_view/hud/waits.h"

#include <algorithm>

#include "battle_view/actor/actor.h"
#include "battle_view/hud/view_services.h"
#include "engine/core/core.h"
#include "engine/core/has_3d.h"
#include "engine/driver/remembered_cast.h"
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
    const auto self = shared_from_this();
    if (auto as_advancer = driver::remembered_pointer_cast<advancer::node_t>(self)) {
        puppet::puppet_t* body = found->puppet();
        if (advance_with_puppet && body && *body) {
            auto& holder = *body->get()->body;
            if (!holder.attached_nodes) {
                holder.attached_nodes = std::make_unique<puppet::attached_nodes_t>();
                if (view && view->core)
                    holder.attached_nodes->owner = &view->core->advance_nodes();
            }
            holder.attached_nodes->nodes.push_back(as_advancer);
        } else if (view && view->core) {
            view->core->advance_nodes().push(as_advancer);
        }
    }
    if (view && view->core) {
        if (auto as_draw = driver::remembered_pointer_cast<draw::node_t>(self))
            view->core->draw_nodes().push(as_draw);
        if (auto as_render = driver::remembered_pointer_cast<render::node_t>(self); as_render && view->layer3d)
            view->layer3d->implementation().render_nodes.push(as_render);
    }
    actor = found;
    started = true;
    on_start(*found);
}

void sustained_actor_command_t::on_finish()
{
    std::shared_ptr<actor_t> target = started ? actor.lock() : find_actor_by_unit(view, unit);
    on_end(target.get());
}

std::shared_ptr<actor_t> sustained_actor_command_t::current_actor()
{
    return started ? actor.lock() : find_actor_by_unit(view, unit);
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
