// Raw fields of a floor row.
#include "battle/system/floor_rows.h"

#include <cstring>

#include "data/info_records.h"

namespace tovel::battle {

// Copies the packed parts of a floor row out of its raw bytes and splits them into separate
// values.
floor_row_fields_t floor_row_fields(const info::floorinf_t& row)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&row);
    floor_row_fields_t f;
    std::memcpy(&f.flag_word, bytes + 12, 4);
    f.high = uint16_t(f.flag_word >> 16);
    std::memcpy(&f.rank, bytes + 16, 4);
    // Each half is signed: a rank of 0xFFFE0005 gives x 5 and z -2.
    f.x = int32_t(int16_t(uint32_t(f.rank) & 0xFFFF));
    f.z = int32_t(int16_t(uint32_t(f.rank) >> 16));
    f.fixed_position = (f.high & 0x2000) != 0;
    const char* text = reinterpret_cast<const char*>(bytes + 20);
    f.environment.assign(text, strnlen(text, 16));
    return f;
}

} // namespace tovel::battle
