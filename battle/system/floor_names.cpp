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

constexpr size_t pattern_capacity = 1024;

std::wstring text_of(uint32_t category, uint32_t id, bool& found)
{
    const data::battle_text_entry_t* entry = data::get_battle_text(category, id);
    found = entry != nullptr;
    if (!entry)
        return {};
    const tovel::shared_wstring& w = data::battle_text_wide(entry);
    return std::wstring(w.c_str(), size_t(w.length()));
}

// The name of a row: battle text 1 by the row's serial.
bool row_name(int32_t floor_id, const info::floorinf_t*& row, std::wstring& name)
{
    row = tables::btFloorMarovel.find(floor_id);
    if (!row)
        return false;
    bool found = false;
    name = text_of(1, uint32_t(row->serial), found);
    return found;
}

} // namespace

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
        const wchar_t kind = i + 1 < pattern.size() ? pattern[i + 1] : L'\0';
        ++i;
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

std::wstring floor_name(int32_t floor_id)
{
    const info::floorinf_t* row = nullptr;
    std::wstring name;
    if (!row_name(floor_id, row, name))
        return {};
    const uint16_t flags = floor_row_fields(*row).high;
    if ((flags & 0x0100) && !(flags & 0x4000)) {
        bool found = false;
        const std::wstring pattern = text_of(0, 128, found);
        if (found)
            return format_battle_pattern(pattern, {name});
    }
    return name;
}

std::wstring floor_name_ex(int32_t floor_id)
{
    const info::floorinf_t* row = nullptr;
    std::wstring name;
    if (!row_name(floor_id, row, name))
        return {};
    const uint32_t word = uint32_t(data::signed_value_at(6));
    bool found = false;
    const std::wstring pattern = text_of(0, uint32_t(124 + floor_row_type(word)), found);
    if (!found)
        return name;
    return format_battle_pattern(pattern, {name, int32_t(word & 0xFFFF)});
}

} // namespace tovel::battle
