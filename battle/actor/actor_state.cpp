// The reset of the actors' program-wide state.
#include "battle/actor/actor.h"
#include "battle/actor/auras.h"
#include "battle/actor/decorations.h"
#include "battle/actor/hug.h"
#include "battle/actor/side_services.h"

namespace tovel::Interface {

// Accessors such as gauge_hold_list() return references to program-wide objects, so clearing
// through them changes the state itself; gauge holds whose tokens still live are dropped too.
void reset_actor_state(std::uint64_t facing_seed)
{
    reset_facing_generator(facing_seed);
    reset_hold_tuning();
    puppet_maker() = nullptr;
    marker_hold_flag() = false;
    gauge_hold_list().clear();
    footer_text_hold_list().clear();
    reset_footer_input();
    prerun_auras().clear();
    reset_side_services();
}

} // namespace tovel::Interface
