// The combination of two units: the acting unit plays its combine motion and turns, a dynamic
// command carries the pair through the join, then both leave the field or are set down at their
// cells and flinch.
#include <limits>

#include "battle_view/act/flight_bodies.h"
#include "battle_view/hud/tokens.h"

namespace tovel::battle::act {

using Interface::UNIT_ID;

double combine_turn_wait(const timing_t& timing)
{
    return timing.t1 - 0.5333333333333333;
}

void present_combine(combine_t& so, Interface::interface_t& facade, Interface::timeline_t& line,
                     const timing_t& timing)
{
    Interface::implement_t& view = *facade.view;
    const node_ptr& origin = line.first_start;
    const UNIT_ID unit(so.unit);
    const UNIT_ID partner(so.partner);
    origin->push(facade.play_motion(unit, make_shared_u8string("COMBINE"), false, nullptr, 5, false, 0.0));
    origin->push(facade.set_actor_direction(unit, uint32_t(so.facing), false, false))
        ->push(view.wait_time(combine_turn_wait(timing)))
        ->push(facade.set_actor_direction(unit, uint32_t(so.final_facing), false, false));
    const std::int32_t words[3] = {so.lead_value, so.facing, so.final_facing};
    origin->push(view.wait_time(timing.t0))
        ->push(facade.dynamic(unit, words, partner, so.combined_value, 0.0f, timing.t1 - timing.t0));
    node_ptr joined = line.node_at(timing.t1);
    if (so.keep)
        joined = joined->push(view.callback(std::move(so.keep)))->push(view.wait_time(1.0 / 60.0));
    if (!so.placement) {
        joined->push(facade.remove_actor(unit));
        joined->push(facade.remove_actor(partner));
        return;
    }
    const combine_placement& at = *so.placement;
    const node_ptr set_down = line.node_at(timing.t6);
    set_down->push(facade.set_actor_direction(partner, uint32_t(at.partner_direction), false, true));
    set_down->push(facade.set_actor_direction(unit, uint32_t(at.unit_direction), false, true));
    set_down->push(Interface::make_place_on_cell_command(&view, partner, at.partner_cell.x, at.partner_cell.y, 0.0f));
    set_down->push(Interface::make_place_on_cell_command(&view, unit, at.unit_cell.x, at.unit_cell.y, 0.0f));
    // The flinch: the damage motion for its length, or a passive damage motion for half a second
    // when the motion has no usable length.
    std::shared_ptr<int> token;
    for (const UNIT_ID u : {partner, unit}) {
        const double length = facade.state_motion_length(u, 11);
        if (length > std::numeric_limits<double>::epsilon() && length < 10.0) {
            set_down->push(facade.play_motion(u, 11u, length, nullptr));
            continue;
        }
        if (!token)
            token = Interface::make_token();
        set_down->push(facade.play_state_motion(u, 11, token, nullptr, false));
    }
    if (token)
        set_down->push(view.wait_time(0.5))->push(view.callback(std::shared_ptr<void>(std::move(token))));
}

} // namespace tovel::battle::act
