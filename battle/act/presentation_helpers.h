// Small helpers of the battle presentation that the field actors use too: the upper-case copy of a
// motion name. Game thread only.
#pragma once

#include "foundation/strings/shared_string.h"

namespace tovel::battle::act {

// Replaces the text by an upper-case copy (ASCII a-z only); an empty text stays empty.
void upper_case_copy(basic_string_t<char8_t>& text);

} // namespace tovel::battle::act
