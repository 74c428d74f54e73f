// The fields of a floor row ("btFloorMarovel") that floor loading and floor names read, by their
// byte offsets: the flag word at byte 12 (floor number in its low half; the floor type in the
// low byte of its high half, with the flags 0x100-0x2000 above it: 0x100 a named floor, 0x400
// kept as type 3, 0x2000 a fixed map position, 0x4000 a plain name), the rank at byte 16 (for a
// placed floor its low half is x and its high half z), and the environment name, a text of at
// most 16 bytes at byte 20.
#pragma once

#include <cstdint>
#include <string>

namespace tovel::info {
struct floorinf_t;
}

namespace tovel::battle {

struct floor_row_fields_t {
    uint32_t flag_word = 0;
    uint16_t high = 0;
    int32_t rank = 0;
    int32_t x = 0;
    int32_t z = 0;
    bool fixed_position = false;
    std::string environment;
};

floor_row_fields_t floor_row_fields(const info::floorinf_t& row);

// _BTL_NextFloor over the persistent floor integers (6 the floor word, 7 the floor id, 18 the
// row's second word, 22 the branch mark, 33 where the next search starts): a branch floor (the
// second argument), back from one, or the next floor row; false when nothing changed. A maze
// value above 0 enters kept floors of type 2 as type 3.
bool advance_floor(bool first, bool second, bool third, int32_t maze);
// The first floor row whose id is above the given one; null when there is none.
const info::floorinf_t* floor_row_after(int32_t id);
// Makes the row the current floor in the persistent integers.
bool enter_floor_row(const info::floorinf_t& row, int32_t maze);
// _BTL_InitFloor: the dungeon settings of the floor (with detect, the dungeon kind and depth come
// from the floor's dungeon serial: 0x25100008 and 0x25100009 are kind 1, 0x2510000A kind 3; the
// value and the flag are kept as given), then the floor row of the id or dungeon serial becomes
// the current floor. The row's serial; 0 with a debug log line when no row has the id.
int32_t init_floor(int32_t id, bool detect, int32_t value, bool flag, int32_t maze);

// Bits 16-23 of a floor word (persistent integer 6 or a row's flag word).
inline int32_t floor_row_type(uint32_t word)
{
    return int32_t((word >> 16) & 0xFF);
}
inline uint32_t with_floor_type(uint32_t word, int32_t type)
{
    return (word & ~0x00FF0000u) | (uint32_t(type & 0xFF) << 16);
}

} // namespace tovel::battle
