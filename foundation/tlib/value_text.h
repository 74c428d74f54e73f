// Texts of encoded values: the UTF-8 text of one element (how keys and string fields are read)
// and a compact JSON-like print of a decoded tree for debugging output.
#pragma once
#include <cstdint>
#include <ostream>

#include "foundation/tlib/value_reader.h"

struct value_text_t {
    value_u8string_t text;
    bool ok = false;
};

// Texts of strings and pooled strings as stored, numbers in decimal, fixed words for the rest.
// Texts with ok false are still returned (a key element of any type is read through this).
value_text_t encoded_value_to_string(const uint8_t* element, const uint8_t* end, const value_pool_t* pool);

// Writes the tree without spaces or line breaks and without escaping quoted texts.
void packed_value_to_text(const packed_value_t& value, std::wostream& out);
