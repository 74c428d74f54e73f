// How far a unit's skills reach, in cells, and which variant of a shape a skill uses. The AI asks
// the reach to bound its searches; the variant picks the full shape or its straight lines.
#pragma once

#include <cstdint>
#include <vector>

namespace tovel::info {
struct skillinf_t;
struct unitinf_t;
} // namespace tovel::info

namespace tovel::battle::logic {

// The two side flag bytes of a unit: side0 bit 0 the player's side; side1 non-zero the other
// side, bit 1 a top unit.
struct unit_sides_t {
    uint8_t side0 = 0;
    uint8_t side1 = 0;
};

// 0 the full shape, 1 straight lines only: by the skill's flag byte 80 (bit 2 full, bit 3
// straight), else full for the player's side and top units. A missing skill gives 0.
int range_variant_for(const info::skillinf_t* skill, const unit_sides_t& sides);

// The unit's reach over its skill ids, with the tuned base, start, extra and far reaches.
int32_t unit_strike_reach(const std::vector<int32_t>& skill_ids, const info::unitinf_t& unit, const unit_sides_t& sides);

} // namespace tovel::battle::logic
