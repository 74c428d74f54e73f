// Constants of the compact binary value encoding's type byte. Stored in files: never renumber.
#pragma once
#include <cstdint>

// Element types of the low nibble of a type byte.
enum encoded_type_t : uint8_t {
    encoded_none = 0,
    encoded_null = 1,
    encoded_false = 2,
    encoded_true = 3,
    encoded_int = 4,
    encoded_uint = 5,
    encoded_float = 6,
    encoded_string = 7,
    encoded_array = 8,
    encoded_object = 9,
    encoded_binary = 10,
    encoded_pooled = 11,
};
// Bit 7: the innermost open container closes before this element.
constexpr uint8_t encoded_close_flag = 0x80;
