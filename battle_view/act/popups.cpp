// The unit icons an action pops up over its actor, one after another.
#include "battle_view/act/flight_bodies.h"

namespace tovel::battle::act {

void present_popups(const std::vector<uint32_t>& kinds, Interface::interface_t& facade, Interface::timeline_t& line,
                    const grid_rect_t& actor_rect, bool late)
{
    const node_ptr start = line.node_at(late ? 0.35 : 0.2);
    // Curve kind 1: each icon lives 1.25 s, so neighbours overlap.
    for (size_t i = 0; i < kinds.size(); ++i)
        start->push(facade.view->wait_time(0.5 * double(i)))
            ->push(facade.view->pop_image(int32_t(kinds[i]), actor_rect.x0, actor_rect.y0, 1, Interface::UNIT_ID(0)));
}

} // namespace tovel::battle::act
