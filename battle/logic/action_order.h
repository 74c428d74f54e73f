// The construction of an action order: what the rules record when an action starts (the battle,
// the player's serial and rectangle, the order serial, the action record, the acting unit), and
// the two decisions taken then: whether a concealed side's action starts hidden, and whether the
// battle keeps track of the order. Game thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/floor/grid_types.h"

namespace tovel::info {
struct skillinf_t;
}
namespace tovel::battle {
class system_t;
}
namespace tovel::battle::act {
struct action_t;
}
namespace tovel::battle::unit {
class unit_t;
}

namespace tovel::battle::logic {

// The player's serial and rectangle; {0, INT_MIN x 4} without a player unit.
struct player_record_t {
    uint32_t serial = 0;
    stratum::grid_rect_t rect{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
};
player_record_t player_record_of(system_t* battle);

// A new action order of the user with the record; value and flag byte come from the caller.
std::shared_ptr<act::action_t> make_action_order(unit::unit_t& user, int32_t value, uint8_t flag,
                                                 const info::skillinf_t& record);

// The presentation (motion record) an action record plays: its word at byte 8, or the record's
// own id when that word is 0x23FFFFFF.
int32_t presentation_id_of(const info::skillinf_t& record);

// An action shown without running it through the rules (a trap's action on the unit that set it
// off): the user acts the record, announced and final, and is its one target, hit. A record
// without a presentation word plays the presentation of its own id.
std::shared_ptr<act::action_t> make_shown_action_order(unit::unit_t& user, const info::skillinf_t& record);

} // namespace tovel::battle::logic
