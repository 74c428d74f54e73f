// Small helpers of the battle presentation that the field actors use too: the upper-case copy of a
// motion name and the float draw of the presentation's 32-bit generators. Game thread only.
#pragma once

#include "battle/logic/random.h"
#include "foundation/strings/shared_string.h"

namespace tovel::battle::act {

// Replaces the text by an upper-case copy (ASCII a-z only); an empty text stays empty.
void upper_case_copy(basic_string_t<char8_t>& text);

struct single_range_t {
    float lo, hi;
};
// lo + (hi - lo) * (output / 2^31) from one step of the engine.
float rand_range_single(const single_range_t& range, xorshift32_t& engine);

} // namespace tovel::battle::act
