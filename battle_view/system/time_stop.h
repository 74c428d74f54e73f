// What keeps the field stopped on screen while the battle's time stop lasts: the view's field-wide
// actor state, held by a node of the core that plays the view's frames (the battle's own core in
// the game) that lets it go on the first frame after the time-stop count is gone, or the battle
// is (the actors then move and show their colours again).
//
// Game thread only.
#pragma once

#include <memory>

namespace tovel::core {
class core_t;
}

namespace tovel::battle {

class system_t;

// Takes the state (leaving `state` empty) while the battle's time is stopped; otherwise leaves it
// alone, and the stop ends with its last holder.
void keep_while_time_stopped(system_t& battle, core::core_t& frames, std::shared_ptr<void>& state);

} // namespace tovel::battle
