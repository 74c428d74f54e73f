/*
 * Reads numbers out of a condition record by byte offset and looks up ids in sorted lists.
 */
#include "battle/logic/condition_records.h"

#include <algorithm>
#include <cstring>

namespace tovel::battle::logic {

int32_t condition_int(const info::conditioninf_t& c, size_t offset)
{
    // Offsets such as 50 are not aligned for an int, so the bytes are copied out; a read reaching
    // past the record gives 0.
    int32_t v = 0;
    if (offset + sizeof v <= sizeof c)
        std::memcpy(&v, reinterpret_cast<const uint8_t*>(&c) + offset, sizeof v);
    return v;
}

int16_t condition_short(const info::conditioninf_t& c, size_t offset)
{
    int16_t v = 0;
    if (offset + sizeof v <= sizeof c)
        std::memcpy(&v, reinterpret_cast<const uint8_t*>(&c) + offset, sizeof v);
    return v;
}

uint32_t condition_display_word(const info::conditioninf_t& c)
{
    return uint32_t(condition_int(c, 50));
}

bool list_has(const std::vector<int32_t>& sorted, int32_t id)
{
    return std::binary_search(sorted.begin(), sorted.end(), id);
}

} // namespace tovel::battle::logic
