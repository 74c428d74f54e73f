// How far an item may be refined: the refinery, the tool targets, the item card and both sides
// of the data interface read the one limit.
#pragma once

#include <cstdint>

namespace tovel::data {

// The highest refine level of an item: btConfig entry 10 (99 when the table has none).
std::int32_t refine_limit();

} // namespace tovel::data
