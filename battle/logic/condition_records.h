// Byte, word and half-word reads of btCondition records by their place in the record, and the
// condition ids with a role of their own in the battle rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/info_records.h"

namespace tovel::battle::logic {

namespace condition_id {
constexpr int32_t held_down = 0x24000001;
constexpr int32_t loss_text = 0x24000004;
constexpr int32_t turned = 0x24000006;        // facing drawn anew; the player steps again
constexpr int32_t hug = 0x24000007;           // holds a partner unit
constexpr int32_t doubled = 0x24000008;       // lasts twice as long on units other than the player
constexpr int32_t reaction_mark = 0x24000009;
constexpr int32_t no_face = 0x24000010;
constexpr int32_t transformed = 0x24000011;
constexpr int32_t hidden = 0x24000012;
constexpr int32_t equipment_wear = 0x24000014;
constexpr int32_t pending = 0x24000015;
constexpr int32_t disguise = 0x24000019;
constexpr int32_t removable = 0x24000028;
constexpr int32_t quiet_line = 0x2400002d;
constexpr int32_t shrunk = 0x24000035;
constexpr int32_t spoken = 0x24000037;
constexpr int32_t quiet_transform = 0x24800001;
constexpr int32_t quiet_hidden = 0x24800002;
constexpr int32_t quiet_shrunk = 0x24800003;
} // namespace condition_id

inline uint8_t condition_byte(const info::conditioninf_t& c, size_t offset)
{
    return offset < sizeof c ? reinterpret_cast<const uint8_t*>(&c)[offset] : 0;
}
int32_t condition_int(const info::conditioninf_t& c, size_t offset);
int16_t condition_short(const info::conditioninf_t& c, size_t offset);
// The display word (bytes 50 to 53).
uint32_t condition_display_word(const info::conditioninf_t& c);

// Binary search in a sorted id list.
bool list_has(const std::vector<int32_t>& sorted, int32_t id);

} // namespace tovel::battle::logic
