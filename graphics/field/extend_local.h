// Value conversions shared by the two extension-text readers.
#pragma once

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace field_extend {

// An optional sign and the leading digits; stops at the first other character ("1.5" reads 1, a
// lone sign 0). Values beyond the int range saturate.
inline int ReadInt(const char* token)
{
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(token, &end, 10);
    if (end == token)
        return 0;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// The leading decimal number (a lone "." or sign reads 0).
inline float ReadFloat(const char* token)
{
    char* end = nullptr;
    const double value = std::strtod(token, &end);
    if (end == token)
        return 0.0f;
    return static_cast<float>(value);
}

} // namespace field_extend
