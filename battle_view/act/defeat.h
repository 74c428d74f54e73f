// The defeat presentation of a unit (the defeat orders and the action's defeats use it).
#pragma once

#include <cstdint>
#include <memory>

#include "battle_view/act/execute.h"
#include "battle/act/suborders.h"

namespace tovel::battle::act {

// Kind 0 or less: scene "kill", "BtlResult" = result_flag; 1 to 6 and above: "seize", with the
// result 1 for kinds 1 and 4; kind 3 plays no dying motion; kinds 4 and 5 mark the spot with
// effect 31. `out` is the node after the token's release.
void present_defeat(node_ptr& out, Interface::interface_t& facade, const node_ptr& start, Interface::UNIT_ID unit,
                    std::uint32_t kind_id, const stratum::grid_rect_t& rect, bool no_request, bool result_flag,
                    bool no_motion, const std::shared_ptr<int>& token, std::int32_t kind, bool wait_motion,
                    bool exact_wait);
// Only the motion wait, the removal and the token's release.
void present_defeat_like(node_ptr& out, Interface::interface_t& facade, const node_ptr& start, Interface::UNIT_ID unit,
                         std::int32_t ignored, bool no_motion, const std::shared_ptr<int>& token, bool wait_motion,
                         bool exact_wait);

// The defeat an action's finish plays for a unit it did not strike (every enemy when the last
// commander falls): full, the "DEAD" motion, its wait and the removal at t8; else the removal.
void present_defeat_like_so(dead_to_hide_like_so& so, Interface::interface_t& facade, Interface::timeline_t& line,
                            const timing_t& timing);

} // namespace tovel::battle::act
