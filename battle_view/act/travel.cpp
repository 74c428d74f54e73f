// The acting unit's travel: lifted at the strike start, carried (with an arc when it has a
// height) to its target cell over the travel delay, then set down, set down with a landing sound,
// or taken off the field.
#include <algorithm>
#include <cmath>

#include "battle_view/act/flight_bodies.h"
#include "battle/logic/trig.h"

namespace tovel::battle::act {

using Interface::UNIT_ID;

float flight_scale_factor(float dx, float dy)
{
    const float angle = float(logic::exact_atan2(double(std::fabs(dy)), double(std::fabs(dx))));
    const double factor = 1.125 + 0.375 * double(angle) / 1.5707963705062866;
    return float(std::clamp(factor, 1.125, 1.5));
}

void present_travel(const travel_t& travel, Interface::interface_t& facade, Interface::timeline_t& line,
                    const timing_t& timing, uint64_t serial)
{
    Interface::implement_t& view = *facade.view;
    const UNIT_ID unit(travel.unit);
    // The raise and the blur last while the token lives: the chain holds it until the travel's
    // last command has run. Handed to the actor, it would live as long as the actor, and a unit
    // that stays would be raised and blurred for good, its commands never ending.
    auto token = std::make_shared<int>(0);
    node_ptr cur = line.node_at(timing.t5)
                       ->push(Interface::make_set_height_command(&view, unit, 3.0f))
                       ->push(view.callback(travel.keep));
    if (travel.jump)
        cur->push(Interface::make_blur_command(&view, unit, token));
    const bool tossed = travel.height > 0.01f;
    if (tossed) {
        if (travel.to != travel.from)
            cur->push(Interface::make_hiscale_command(
                &view, unit, token, travel.height,
                flight_scale_factor(float(travel.to.x - travel.from.x), float(travel.to.y - travel.from.y))));
        cur->push(facade.toss(unit, travel.height, travel.arc, timing.t10));
    }
    cur = cur->push(facade.fly(unit, travel.to.x, travel.to.y, timing.t10));
    if (travel.effect == 0 || travel.effect == 3) {
        if (!tossed || travel.arc < double(0.99f))
            cur = cur->push(Interface::make_subside_command(&view, unit, 1.0));
        if (travel.effect == 3)
            cur->push(facade.play_se(basic_string_t<char>("ef093"), 1.0f));
    }
    if (travel.effect != 0)
        cur->push(facade.remove_actor(unit))->push(view.callback(std::shared_ptr<void>(token)));
    else
        cur->push(Interface::make_move_to_cell_command(&view, unit, travel.final.x, travel.final.y))
            ->push(view.callback(std::shared_ptr<void>(token)));
    if (!travel.log_text.empty())
        cur->push(facade.log(serial, travel.log_text));
}

} // namespace tovel::battle::act
