// The reset of the actors' program-wide state.
#include "battle/actor/actor.h"
#include "battle/actor/decorations.h"
#include "battle/actor/hug.h"

namespace tovel::Interface {

void reset_actor_state(std::uint64_t facing_seed)
{
    reset_facing_generator(facing_seed);
    reset_hold_tuning();
    puppet_maker() = nullptr;
    marker_hold_flag() = false;
    gauge_hold_list().clear();
}

} // namespace tovel::Interface
