// The recording actor layer of the presenting run: every unit of the battle gets its actor as the
// battle makes it, but each puppet's body only writes down what it is asked and draws nothing.
// Motions take their parts and times from the demo's puppet table; an animation the body is asked
// to play lasts `recorded_animation_length` seconds, so a command waiting on a motion ends after
// the motion's length. Game thread only.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>

namespace tovel::battle {
class system_t;
}

namespace battlesim {

class presenter_t;

constexpr double recorded_animation_length = 0.5;

// Puts the recording bodies in place of the puppets' own (until `stop_recording_actors`) and
// plays every unit's actor onto the presenter's view as the presenter plays a list, with the
// btActor record of `bodies` (by unit serial) where one is given; false when the view stayed
// busy.
bool stand_recording_actors(presenter_t& presenter, tovel::battle::system_t& battle,
                            const std::map<std::uint32_t, std::int32_t>& bodies, std::ostream& out);
void stop_recording_actors();

} // namespace battlesim
