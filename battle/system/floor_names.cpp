// Floor names and the checked battle text patterns.
#include "battle/system/floor_names.h"

#include <cstring>
#include <vector>

#include "battle/system/floor_rows.h"
#include "data/btText.h"
#include "data/game_state.h"
#include "data/info_records.h"

namespace tovel::battle {

namespace {

// The longest accepted result has 1023 characters.
constexpr size_t pattern_capacity = 1024;

} // namespace

// "%s %d" with "Cave" and 3 gives "Cave 3", while "%d" met by a string returns the whole pattern
// untouched, not a half-filled one. Arguments left over are ignored.
std::wstring format_battle_pattern(const std::wstring& pattern, std::initializer_list<pattern_arg_t> args)
{
    std::wstring out;
    auto next = args.begin();
    for (size_t i = 0; i < pattern.size(); ++i) {
        const wchar_t c = pattern[i];
        if (c != L'%') {
            out += c;
            continue;
        }
        // A lone "%" at the end yields a null kind, which matches no conversion and so returns the
        // pattern.
        const wchar_t kind = i + 1 < pattern.size() ? pattern[i + 1] : L'\0';
        ++i;
        // "%%" uses up no argument, so later conversions still meet theirs in order.
        if (kind == L'%') {
            out += L'%';
        } else if (kind == L's' && next != args.end() && std::holds_alternative<std::wstring>(*next)) {
            out += std::get<std::wstring>(*next++);
        } else if (kind == L'd' && next != args.end() && std::holds_alternative<int32_t>(*next)) {
            out += std::to_wstring(std::get<int32_t>(*next++));
        } else {
            return pattern;
        }
        if (out.size() >= pattern_capacity)
            return pattern;
    }
    return out.size() < pattern_capacity ? out : pattern;
}

} // namespace tovel::battle
