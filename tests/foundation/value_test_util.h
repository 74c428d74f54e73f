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
