// Battle log messages: a message of text category 2 with its presentation markers removed, and
// the placeholder tags ("<unit>", "<skill>", "<item>", "<item2>", "<trap>", "<num>", "<str>",
// "<col>") filled with names, numbers and colour codes. Values are inserted literally: a name
// that holds "$&" or "$1" shows as typed. Works on the caller's message; name lookups follow the
// battle text store's rules.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

#include "data/item.h"
#include "foundation/strings/shared_string.h"

namespace tovel::data {

struct battle_message_t {
    std::wstring text;
    int32_t item_tags_used = 0;
};

enum text_tag : int32_t {
    tag_unit = 0,
    tag_skill = 1,
    tag_item = 2,
    tag_item2 = 3,
    tag_trap = 4,
    tag_num = 5,
    tag_str = 6,
    tag_col = 7,
};

battle_message_t expand_text_tags(uint32_t text_id, uint32_t variant);
// Fills one tag (index 8 or more: nothing); a colour wraps the value as colour + value + "[]".
battle_message_t& replace_text_tag(battle_message_t& message, int32_t tag, const wchar_t* value, const wchar_t* colour);
battle_message_t& replace_unit_tag(battle_message_t& message, uint32_t name_id, const wchar_t* colour);
battle_message_t& replace_unit_tag_by_side(battle_message_t& message, uint32_t unit_id);
battle_message_t& replace_skill_tag(battle_message_t& message, uint32_t skill_id);
battle_message_t& replace_item_tag(battle_message_t& message, const item_t& item);
battle_message_t& replace_object_tag(battle_message_t& message, uint32_t object_id);
battle_message_t& replace_num_tag(battle_message_t& message, int32_t number);
battle_message_t& replace_col_tag(battle_message_t& message, const wchar_t* colour);
tovel::shared_wstring to_basic_wstring(const std::wstring& text);

// A key's display name without white space unless the language keeps it.
tovel::shared_wstring key_name_text(const tovel::shared_wstring& name, bool keep_whitespace);

// Wide printf into a caller buffer; the count written, or -1 (the buffer then holds "").
int format_wide_4096(wchar_t (&buffer)[4096], const wchar_t* format, ...);
int format_wide_64(wchar_t (&buffer)[64], const wchar_t* format, ...);
int format_wide_256(wchar_t (&buffer)[256], const wchar_t* format, ...);
int vformat_wide_4096(wchar_t (&buffer)[4096], const wchar_t* format, va_list args);

} // namespace tovel::data
