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

// The floor row's name (empty when the row or its name is missing), with pattern 128 for rows
// whose flag word has 0x100 set and 0x4000 clear.
std::wstring floor_name(int32_t floor_id);
// The name with pattern 124 + the current floor type (persistent integer 6) and the floor number.
std::wstring floor_name_ex(int32_t floor_id);

} // namespace tovel::battle
