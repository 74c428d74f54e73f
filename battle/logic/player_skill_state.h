// The player's special skill as the battle's menus see it: what its range resolves from (the
// fixed attack's range request, its kind-86 area boosts and its mark) and whether the player may
// use it now, with the reason when not. The skill menu shows the reason's text (battle texts,
// group 8, keyed by the reason) in place of the skill's description, and the target preview
// resolves the special skill's areas from the same request. Nothing here changes any state.
// Game thread only.
#pragma once

#include <cstdint>

#include "battle/unit/unit.h"

namespace tovel::info {
struct skillinf_t;
}
namespace tovel::battle::unit {
class player_unit_t;
}

namespace tovel::battle::logic {

// Why the player cannot use the special skill (the key of its text in group 8).
enum special_refusal : std::int32_t {
    special_refusal_none = 0,
    // 1-6: the unit's inaction reason (unit_inaction_reason).
    special_refusal_sealed = 7, // seals leave no action the special skill could take
};

struct special_skill_state_t {
    std::int32_t skill_id = 0;          // the range request's id
    unit::passive_counts_t area_boosts; // the request's kind-86 boosts
    std::uint8_t mark = 0;              // the request's flag
    std::uint8_t usable = 1;            // 0: refused, see refusal_text
    std::int32_t refusal_text = special_refusal_none;
};

// The state of the special skill `record` (may be null) of the player. A record that is not the
// player's own special skill is refused nothing here: the menus test it as any other skill.
void special_skill_state(special_skill_state_t& out, const unit::player_unit_t& player,
                         const info::skillinf_t* record);

} // namespace tovel::battle::logic
