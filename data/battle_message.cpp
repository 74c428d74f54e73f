// Battle log messages: cleaning the markers and filling the placeholder tags.
#include "data/battle_message.h"

#include <cstdio>
#include <cwchar>
#include <regex>

#include "data/btText.h"
#include "data/item_names.h"

namespace tovel::data {

namespace {

// Builds battle log lines by filling tags in a message text. expand_text_tags fetches the text and
// strips its markers, then the replace functions fill one kind of tag each, and nearly all of that
// work ends in replace_text_tag. The message carries a count of item fills, so the order of item
// calls decides which name lands in which tag. This table is indexed by the text_tag values and
// must keep their order. The wide printf helpers at the end are independent of the messages.
const wchar_t* const tag_texts[8] = {L"<unit>", L"<skill>", L"<item>", L"<item2>",
                                     L"<trap>", L"<num>",   L"<str>",  L"<col>"};
static_assert(sizeof(tag_texts) / sizeof(tag_texts[0]) == 8);

const std::wregex& w_marker()
{
    static const std::wregex re(L"<w([^>]+)>", std::regex::ECMAScript);
    return re;
}

const std::wregex& short_marker()
{
    // Matches markers with at most one character after the letter, such as "<d>" or "<s1>". Longer
    // tags like "<str>" and "<item>" do not match and survive for filling.
    static const std::wregex re(L"<[dswi][^>]?>", std::regex::ECMAScript);
    return re;
}

void replace_all(std::wstring& text, const std::wstring& what, const std::wstring& with)
{
    // An empty search text is found at every position, so the loop below would not end.
    if (what.empty())
        return;
    size_t at = 0;
    while ((at = text.find(what, at)) != std::wstring::npos) {
        text.replace(at, what.size(), with);
        // Continues behind the inserted value, so a value that itself contains the tag is not
        // replaced again and cannot loop forever.
        at += with.size();
    }
}

std::wstring name_of(uint32_t id)
{
    const tovel::shared_wstring& n = battle_text_wide(get_battle_text(1, id));
    return std::wstring(n.c_str(), size_t(n.length()));
}

} // namespace

battle_message_t expand_text_tags(uint32_t text_id, uint32_t variant)
{
    battle_message_t m;
    const tovel::shared_wstring& t = battle_text_wide(get_battle_text_variant(2, text_id, variant));
    m.text.assign(t.c_str(), size_t(t.length()));
    // Unwraps "<wabc>" to "abc". It must run before the short markers are removed, or "<wa>" would
    // be deleted together with its letter.
    m.text = std::regex_replace(m.text, w_marker(), L"$1");
    m.text = std::regex_replace(m.text, short_marker(), L"");
    return m;
}

battle_message_t& replace_text_tag(battle_message_t& message, int32_t tag, const wchar_t* value, const wchar_t* colour)
{
    if (tag < 0 || tag >= 8)
        return message;
    // A null value counts as empty text, which erases the tag. With a colour the wrapping remains,
    // for example "[80ffff][]".
    std::wstring v = value ? value : L"";
    if (colour)
        v = std::wstring(colour) + v + L"[]";
    // The first item fill goes to "<item>", and every later one to "<item2>". The count rises even
    // if the text has no such tag. Passing tag_item2 directly leaves the count alone.
    if (tag == tag_item) {
        if (message.item_tags_used != 0)
            tag = tag_item2;
        ++message.item_tags_used;
    }
    replace_all(message.text, tag_texts[tag], v);
    return message;
}

battle_message_t& replace_unit_tag(battle_message_t& message, uint32_t name_id, const wchar_t* colour)
{
    return replace_text_tag(message, tag_unit, name_of(name_id).c_str(), colour);
}

battle_message_t& replace_unit_tag_by_side(battle_message_t& message, uint32_t unit_id)
{
    // The unit id doubles as the name id. Units 10, 20 and 30 get one colour and all other ids the
    // second.
    if (unit_id == 10 || unit_id == 20 || unit_id == 30)
        return replace_unit_tag(message, unit_id, L"[80ffff]");
    return replace_unit_tag(message, unit_id, L"[ff8000]");
}

battle_message_t& replace_skill_tag(battle_message_t& message, uint32_t skill_id)
{
    return replace_text_tag(message, tag_skill, name_of(skill_id).c_str(), L"[ff80ff]");
}

battle_message_t& replace_item_tag(battle_message_t& message, const item_t& item)
{
    tovel::shared_wstring name = compose_long_name(item, true);
    std::wstring v(name.c_str(), size_t(name.length()));
    // A count other than 1 is appended inside the coloured part, so three pieces end in " x3".
    // Equipment never shows a count.
    if (!item.is_equipment() && item.count != 1)
        v += L" x" + std::to_wstring(item.count);
    return replace_text_tag(message, tag_item, v.c_str(), L"[ffff40]");
}

battle_message_t& replace_object_tag(battle_message_t& message, uint32_t object_id)
{
    // The top byte selects the tag and colour: 0x0100002A has kind 1 and fills "<trap>", while id
    // 10 has kind 0 and is treated as a unit.
    uint32_t kind = object_id >> 24;
    if (kind == 0)
        return replace_unit_tag_by_side(message, object_id);
    if (kind == 1)
        return replace_text_tag(message, tag_trap, name_of(object_id).c_str(), L"[40ff40]");
    if (kind == 0x10 || kind == 0x12)
        return replace_text_tag(message, tag_skill, name_of(object_id).c_str(), L"[ff80ff]");
    if (kind >= 2 && kind <= 8)
        return replace_text_tag(message, tag_item, name_of(object_id).c_str(), L"[ffff40]");
    // Other kinds, such as 9 or 0x11, leave the message unchanged with its tags still in place.
    return message;
}

battle_message_t& replace_num_tag(battle_message_t& message, int32_t number)
{
    return replace_text_tag(message, tag_num, std::to_wstring(number).c_str(), nullptr);
}

battle_message_t& replace_col_tag(battle_message_t& message, const wchar_t* colour)
{
    // The colour code is the value itself here, so no closing "[]" is added.
    return replace_text_tag(message, tag_col, colour, nullptr);
}

tovel::shared_wstring to_basic_wstring(const std::wstring& text)
{
    return tovel::shared_wstring(text.c_str(), int(text.size()));
}

tovel::shared_wstring key_name_text(const tovel::shared_wstring& name, bool keep_whitespace)
{
    if (keep_whitespace)
        return name;
    // "Page Up" becomes "PageUp".
    std::wstring out;
    for (int i = 0; i < name.length(); ++i)
        if (!std::iswspace(name[i]))
            out += name[i];
    return to_basic_wstring(out);
}

namespace {
// N comes from the array type, so the limit always matches the real buffer.
template <size_t N>
int format_into(wchar_t (&buffer)[N], const wchar_t* format, va_list args)
{
    int n = std::vswprintf(buffer, N, format, args);
    // A text that does not fit, terminator included, is dropped whole rather than cut short, so
    // callers never see half a line.
    if (n < 0 || size_t(n) >= N) {
        buffer[0] = 0;
        return -1;
    }
    return n;
}
} // namespace

int format_wide_4096(wchar_t (&buffer)[4096], const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = format_into(buffer, format, args);
    va_end(args);
    return n;
}

// The argument list is used up by this call. The caller still owns it and must end it with va_end.
int vformat_wide_4096(wchar_t (&buffer)[4096], const wchar_t* format, va_list args)
{
    return format_into(buffer, format, args);
}

int format_wide_256(wchar_t (&buffer)[256], const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = format_into(buffer, format, args);
    va_end(args);
    return n;
}

int format_wide_64(wchar_t (&buffer)[64], const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = format_into(buffer, format, args);
    va_end(args);
    return n;
}

} // namespace tovel::data
