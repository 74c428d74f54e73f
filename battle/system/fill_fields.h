// Raw fields that filling a floor reads: a floor row's variant (by its serial), the signed bytes
// and floats of a btDifficulty row and of a floor row by their byte offsets (0 outside the row).
#pragma once

#include <cstddef>
#include <cstdint>

namespace tovel::info {
struct difficultyinf_t;
struct floorinf_t;
} // namespace tovel::info

namespace tovel::battle {

// 0x25100008 variant 1, 0x25100009 variant 2, 0x2510000A variant 3, any other serial or no row 0.
int32_t floor_variant(const info::floorinf_t* row);
int8_t difficulty_sbyte(const info::difficultyinf_t* row, size_t offset);
float difficulty_float(const info::difficultyinf_t* row, size_t offset);
int8_t floor_sbyte(const info::floorinf_t& row, size_t offset);
float floor_float(const info::floorinf_t& row, size_t offset);

} // namespace tovel::battle
