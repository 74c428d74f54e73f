// Type-byte parsing shared by the value reader and the value texts.
#pragma once
#include <cstddef>
#include <cstdint>

struct element_header_t {
    uint8_t type = 0;
    uint8_t size_class = 0;
    size_t width = 0;               // payload field width: 0, or 2^(class-1) bytes
    const uint8_t* payload = nullptr;
    bool payload_fits = false;      // the payload field ends at or before the buffer end
};

// False for a null element or one not below the end.
inline bool read_element_header(const uint8_t* element, const uint8_t* end, element_header_t& h)
{
    if (!element || !end || element >= end) return false;
    const uint8_t b = *element;
    h.type = b & 0x0F;
    h.size_class = (b >> 4) & 0x07;
    h.width = h.size_class ? size_t(1) << (h.size_class - 1) : 0;
    h.payload = element + 1;
    h.payload_fits = h.width <= static_cast<size_t>(end - h.payload);
    return true;
}

// Little-endian unsigned value of 1, 2, 4 or 8 bytes.
inline uint64_t read_le(const uint8_t* p, size_t width)
{
    uint64_t v = 0;
    for (size_t i = 0; i < width && i < 8; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
    return v;
}

inline int64_t read_le_signed(const uint8_t* p, size_t width)
{
    const uint64_t v = read_le(p, width);
    if (width >= 8) return static_cast<int64_t>(v);
    const unsigned shift = static_cast<unsigned>(64 - 8 * width);
    return static_cast<int64_t>(v << shift) >> shift;
}
