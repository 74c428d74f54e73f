// Floor rows relative to the current floor: the rows whose tables give a floor's items, stops,
// rewards and captures, chosen by the difficulty's offsets for the floor's variant.
#include <cstring>

#include "battle/system/fill_fields.h"
#include "battle/system/system.h"
#include "data/info_records.h"

namespace tovel::battle {

// Finds the floor rows that stand in for the current one when items, stops, rewards and captures
// are chosen. The current row's variant selects a signed offset byte in the difficulty row,
// floor_record_at turns that offset into a nearby row, and a cache slot for each purpose keeps the
// answer.
int32_t floor_variant(const info::floorinf_t* row)
{
    if (!row)
        return 0;
    switch (uint32_t(row->serial)) {
    case 0x25100008u:
        return 1;
    case 0x25100009u:
        return 2;
    case 0x2510000Au:
        return 3;
    default:
        return 0;
    }
}

int8_t difficulty_sbyte(const info::difficultyinf_t* row, size_t offset)
{
    // Offsets count from the start of the difficulty row, and item_tables covers bytes 76 to 191.
    // Any other offset reads as 0.
    if (!row || offset < 76 || offset >= 192)
        return 0;
    return int8_t(row->item_tables[offset - 76]);
}

float difficulty_float(const info::difficultyinf_t* row, size_t offset)
{
    float v = 0.0f;
    if (row && offset >= 76 && offset + 4 <= 192)
        std::memcpy(&v, row->item_tables + (offset - 76), 4);
    return v;
}

int8_t floor_sbyte(const info::floorinf_t& row, size_t offset)
{
    return offset < sizeof row ? int8_t(reinterpret_cast<const uint8_t*>(&row)[offset]) : 0;
}

float floor_float(const info::floorinf_t& row, size_t offset)
{
    float v = 0.0f;
    if (offset + 4 <= sizeof row)
        std::memcpy(&v, reinterpret_cast<const uint8_t*>(&row) + offset, 4);
    return v;
}

const info::floorinf_t* system_t::floor_record_at(int32_t offset) const
{
    const info::floorinf_t* current = current_floor_row();
    if (offset == 0)
        return current;
    const int32_t step = offset > 0 ? -1 : 1;
    // Starts at the farthest id and walks back towards the current floor: from floor 10, offset 3
    // tries 13, 12, 11 and offset -2 tries 8, 9. The 64-bit id keeps the sum from overflowing.
    for (int64_t k = offset; k != 0; k += step) {
        const int64_t id = int64_t(floor_info.floor_id) + k;
        if (id < INT32_MIN || id > INT32_MAX)
            continue;
        const info::floorinf_t* row = tables::btFloorMarovel.find(int32_t(id));
        if (!row)
            continue;
        // A row ahead must not lie deeper than the current depth, and a row behind must not lie
        // above it. If no row passes, the current row is used.
        if (offset > 0 ? row->floor_level <= floor_info.depth : row->floor_level >= floor_info.depth)
            return row;
    }
    return current;
}

namespace {

// The item offset table: six entries of {16-bit upper bound, four offset bytes}.
int32_t item_offset(const info::difficultyinf_t* difficulty, int32_t floor_number, int32_t variant)
{
    if (!difficulty)
        return 0;
    for (size_t e = 0; e < 6; ++e) {
        const size_t at = 76 + e * 6;
        int16_t bound = 0;
        std::memcpy(&bound, difficulty->item_tables + (at - 76), 2);
        // A bound of 0 ends the table early. Otherwise the first bound that reaches the floor
        // number wins, so entries must rise. For entry 1 and variant 2 the offset byte is 82 + 2 +
        // 2 = 86.
        if (bound == 0)
            return 0;
        if (bound >= floor_number)
            return difficulty_sbyte(difficulty, at + 2 + size_t(variant));
    }
    return 0;
}

} // namespace

const info::floorinf_t* system_t::item_floor_record()
{
    floor_record_cache_t& c = floor_record_cache[0];
    if (!c.computed) {
        const int32_t variant = floor_variant(current_floor_row());
        c.row = floor_record_at(item_offset(difficulty, int32_t(floor_info.number_and_type & 0xFFFF), variant));
        // The flag, not the pointer, marks the slot as filled, so a null row is remembered too.
        c.computed = true;
    }
    return c.row;
}

namespace {

const info::floorinf_t* cached_record(system_t& s, int32_t slot, size_t base)
{
    system_t::floor_record_cache_t& c = s.floor_record_cache[slot];
    if (!c.computed) {
        const int32_t variant = floor_variant(s.current_floor_row());
        c.row = s.floor_record_at(difficulty_sbyte(s.difficulty, base + size_t(variant)));
        c.computed = true;
    }
    return c.row;
}

} // namespace

const info::floorinf_t* system_t::stop_floor_record() { return cached_record(*this, 1, 112); }
const info::floorinf_t* system_t::reward_floor_record() { return cached_record(*this, 2, 116); }
const info::floorinf_t* system_t::capture_floor_record() { return cached_record(*this, 3, 120); }

} // namespace tovel::battle
