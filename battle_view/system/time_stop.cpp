// The time stop's keeper (battle_view/system/time_stop.h).
#include "battle_view/system/time_stop.h"

#include "battle_view/hud/view_services.h"
#include "battle/system/system.h"
#include "engine/core/core.h"

namespace tovel::battle {

namespace {

// Holds the field state for as long as the node keeps it; each advance checks the battle again, so
// no other code has to announce the end of the stop.
class time_stop_hold_t : public advancer::node_t, public suicider::node_t {
public:
    time_stop_hold_t(system_t& battle_, std::shared_ptr<void> state_)
        : battle(battle_.weak_from_this()), state(std::move(state_))
    {
    }
    bool advance(advancer::state_t&) override
    {
        const std::shared_ptr<core::core_t> core = battle.lock();
        // Any nonzero count keeps the hold: at 2 or 1 the node stays, at 0 it goes on to release.
        if (core && static_cast<system_t&>(*core).battle_state.stw)
            return true;
        // Released here, so the state's end does not wait for the node's last reference to go.
        state.reset();
        Interface::trace_view("field_state ends");
        suicide();
        return true;
    }

    // Weak, because a strong reference from a node owned by the battle's own core would keep that
    // battle alive.
    std::weak_ptr<core::core_t> battle;
    std::shared_ptr<void> state;
};

} // namespace

void keep_while_time_stopped(system_t& battle, core::core_t& frames, std::shared_ptr<void>& state)
{
    if (!state || !battle.battle_state.stw)
        return;
    auto hold = std::make_shared<time_stop_hold_t>(battle, std::move(state));
    state.reset();
    frames.advance_nodes().push(std::shared_ptr<advancer::node_t>(hold));
    suicider::add_to_owner(frames.owned(), std::shared_ptr<suicider::node_t>(hold));
}

} // namespace tovel::battle
