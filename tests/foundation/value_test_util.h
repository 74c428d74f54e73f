// Byte-vector helpers shared by the value encoding tests.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

using bytes_t = std::vector<uint8_t>;

inline bytes_t bytes_of(std::initializer_list<int> values)
{
    bytes_t out;
    for (int v : values) out.push_back(static_cast<uint8_t>(v));
    return out;
}

#include <sstream>
#include <string>

#include "foundation/tlib/value_reader.h"
#include "foundation/tlib/value_text.h"

// Decodes a whole buffer (which must outlive the result).
inline packed_value_t decode_all(const bytes_t& bytes, bool lowercase_keys = false)
{
    const uint8_t* cursor = bytes.data();
    return decode_value(cursor, bytes.data() + bytes.size(), lowercase_keys);
}

inline std::wstring print_value(const packed_value_t& value)
{
    std::wostringstream out;
    packed_value_to_text(value, out);
    return out.str();
}

inline std::string text_of(const value_text_t& t)
{
    return std::string(reinterpret_cast<const char*>(t.text.c_str()), static_cast<size_t>(t.text.length()));
}
