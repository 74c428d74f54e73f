// The arguments of a scenario's "view" decisions: each read in the wanted kind, or its default
// when absent; a value of another kind throws scenario_error naming the place.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "tools/battlesim/scenario.h"

namespace battlesim {

template <class T> T argument(const nlohmann::json& d, const char* key, T fallback, const std::string& where)
{
    if (!d.contains(key))
        return fallback;
    const nlohmann::json& v = d[key];
    if constexpr (std::is_same_v<T, bool>) {
        if (v.is_boolean())
            return v.get<bool>();
        throw scenario_error(where + "." + key + ": true or false is expected");
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (v.is_string())
            return v.get<std::string>();
        throw scenario_error(where + "." + key + ": a text is expected");
    } else if constexpr (std::is_floating_point_v<T>) {
        if (v.is_number())
            return v.get<T>();
        throw scenario_error(where + "." + key + ": a number is expected");
    } else {
        if (v.is_number_integer() && v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX)
            return T(v.get<int64_t>());
        throw scenario_error(where + "." + key + ": a whole number is expected");
    }
}

// UTF-8 text as wide characters.
std::wstring wide(const std::string& text);

} // namespace battlesim
