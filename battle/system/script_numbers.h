// Script numbers as the battle's script functions read them.
#pragma once

#include <climits>
#include <cmath>
#include <cstdint>

#include <lua.hpp>

namespace tovel::battle {

// A script number as a 32-bit integer: truncated, NaN and out-of-range values saturated (NaN and
// values at or below INT_MIN read as INT_MIN, "not given"); missing when the argument is absent.
inline int32_t script_int_arg(lua_State* L, int index, int32_t missing)
{
    if (lua_isnoneornil(L, index))
        return missing;
    const double v = lua_tonumber(L, index);
    if (std::isnan(v) || v <= double(INT_MIN))
        return INT_MIN;
    if (v >= double(INT_MAX))
        return INT_MAX;
    return int32_t(v);
}

} // namespace tovel::battle
