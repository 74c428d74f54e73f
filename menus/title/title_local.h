// Little-endian field readers and writers of the title's data files (title folder only).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace tovel::title::detail {

inline uint32_t read_u32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline int32_t read_i32(const uint8_t* p) { return int32_t(read_u32(p)); }
inline float read_f32(const uint8_t* p)
{
    uint32_t bits = read_u32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
inline void write_u32(uint8_t* p, uint32_t value)
{
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
    p[2] = uint8_t(value >> 16);
    p[3] = uint8_t(value >> 24);
}
// A zero-terminated text field of a fixed size; an unterminated field takes the whole size.
inline std::string read_text(const uint8_t* p, size_t size)
{
    size_t length = 0;
    while (length < size && p[length] != 0)
        ++length;
    return std::string(reinterpret_cast<const char*>(p), length);
}

}  // namespace tovel::title::detail
