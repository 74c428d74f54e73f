// Floor names as the battle shows them: a floor row's name (battle text category 1 by the row's
// serial), decorated by battle text patterns (0:128 for named floors, 0:124 + the floor type for
// the save captions). Patterns come from data: only "%s", "%d" and "%%" are honoured, each
// conversion must meet an argument of its kind, and anything else leaves the pattern as it is.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <variant>

namespace tovel::battle {

using pattern_arg_t = std::variant<std::wstring, int32_t>;

// The pattern with its conversions filled in order; the pattern itself when it holds another
// conversion, a conversion without an argument of its kind, or a result of 1024 characters or
// more.
std::wstring format_battle_pattern(const std::wstring& pattern, std::initializer_list<pattern_arg_t> args);

} // namespace tovel::battle
