// The reset of the actors' program-wide state.
#include "battle_view/actor/actor.h"
#include "battle_view/actor/auras.h"
#include "battle_view/actor/decorations.h"
#include "battle_view/actor/hug.h"
#include "battle_view/actor/side_services.h"
#include "battle_view/actor/singly.h"
#include "battle_view/actor/voices.h"

namespace tovel::Interface {

void reset_actor_state(std::uint64_t facing_seed)
{
    reset_facing_generator(facing_seed);
    reset_hold_tuning();
    // The accessors here return references to the shared state itself, so assigning or clearing
    // through them changes what later callers read.
    puppet_maker() = nullptr;
    marker_hold_flag() = false;
    gauge_hold_list().clear();
    footer_text_hold_list().clear();
    reset_footer_input();
    // Auras still held by an actor's slot survive this; tick_prerun_auras just no longer reaches
    // them.
    prerun_auras().clear();
    reset_side_services();
    reset_voice_state();
    reset_singly_spread(0);
}

} // namespace tovel::Interface
