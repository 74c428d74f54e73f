// Item display names, descriptions and icon codes.
#include "data/item_names.h"

#include <cstdio>
#include <regex>
#include <vector>

#include "data/btText.h"
#include "data/script_hooks.h"

namespace tovel::data {

namespace {

// Builds the texts shown for items by joining entries of the battle text table. compose_text does
// the assembly, and the compose wrappers differ only in the text variants and switches they hand
// it. item_special_text supplies texts tied to appends, the mark or a use code; item_description
// falls back from it to the ordinary text, and compose_text_alt picks its name variant by it.
// State kept between calls is the icon lookup, set through set_item_icon_lookup, and one text
// buffer inside item_special_text.
std::function<int32_t(int32_t)> g_icon_lookup;

// Word ids of append numbers 0-9 (0: no word).
constexpr uint32_t append_words[10] = {0, 267, 0, 269, 270, 271, 272, 273, 274, 275};
static_assert(sizeof(append_words) / sizeof(append_words[0]) == 10);

const tovel::shared_wstring& text_of(uint32_t category, uint32_t id, uint32_t variant)
{
    return battle_text_wide(get_battle_text_variant(category, id, variant));
}

std::wstring to_std(const tovel::shared_wstring& t) { return std::wstring(t.c_str(), size_t(t.length())); }

const tovel::shared_wstring& empty_text()
{
    static const tovel::shared_wstring empty;
    return empty;
}

// Replaces the one conversion of a checked format with the argument, "%%" with "%".
std::wstring apply_single_format(const wchar_t* format, const std::wstring& argument)
{
    // The format must have passed is_single_conversion_format, since a lone % at the end would
    // carry p past the terminator. "%s (50%%)" with "Sword" gives "Sword (50%)".
    std::wstring out;
    for (const wchar_t* p = format; *p; ++p) {
        if (*p != L'%') {
            out += *p;
            continue;
        }
        ++p;
        if (*p == L'%')
            out += L'%';
        else
            out += argument;
    }
    return out;
}

} // namespace

// The conversion letter must follow the % directly, so "%2d" is refused, as are a trailing %, a
// second conversion and a text with none. "%%" is passed over without being counted.
bool is_single_conversion_format(const wchar_t* format, wchar_t conversion)
{
    if (!format)
        return false;
    int conversions = 0;
    for (const wchar_t* p = format; *p; ++p) {
        if (*p != L'%')
            continue;
        ++p;
        if (*p == L'%')
            continue;
        if (*p != conversion)
            return false;
        ++conversions;
    }
    return conversions == 1;
}

void set_item_icon_lookup(std::function<int32_t(int32_t)> lookup) { g_icon_lookup = std::move(lookup); }

// Assembles in a fixed order: icon code, colour start, first append word, name, further words,
// level, colour end. The numbers 7 and 8 in the parameter names are record kinds, each with its
// own text variant for the first word and for later ones.
tovel::shared_wstring compose_text(const item_t& item, uint32_t name_variant, uint32_t first7, uint32_t first8,
                                   uint32_t later7, uint32_t later8, bool decorate, bool show_level,
                                   bool ignore_identification)
{
    if (item.id == 0)
        return {};
    std::wstring out;
    bool coloured = false;
    if (decorate) {
        int32_t key = item.info && item.info->base_id != 0 ? item.info->base_id : item.id;
        int32_t icon = g_icon_lookup ? g_icon_lookup(key) : 0;
        wchar_t code[16];
        // Only the low byte is printed, so the code has two digits: 0x1a3 gives {a3}. Without a
        // lookup the icon is 0 and the code {00}.
        std::swprintf(code, 16, L"{%02x}", unsigned(icon) & 0xFFu);
        out += code;
        // 0x21 is equipment plus locked. A locked piece that is neither worn nor identified stays
        // uncoloured, so the colour does not give the lock away.
        if ((item.flags & 0x21) == 0x21 && (item.owner != 0 || is_identified(item))) {
            out += L"[ff8080]";
            coloured = true;
        }
    }
    if (is_identified(item) || ignore_identification) {
        std::wstring front, behind;
        int32_t kind = item.record_kind();
        if (kind == 7 || kind == 8) {
            uint32_t first = kind == 7 ? first7 : first8;
            uint32_t later = kind == 7 ? later7 : later8;
            // With equal variants, as compose_short_name passes for both kinds, the first word is
            // joined to the name by a hyphen; otherwise its text is put directly before the name.
            const wchar_t* separator = first == later ? L"-" : L"";
            std::vector<uint32_t> words;
            int32_t slots = append_slots(item);
            for (int32_t s = 0; s < slots; ++s) {
                int32_t a = item.appends[s];
                if (a > 0 && a <= 9 && append_words[a] != 0)
                    words.push_back(append_words[a]);
            }
            // The mark's word goes in front of the others, but only if a slot is left. With append
            // 3 on a one-slot record the list stays {269}; with two slots it becomes {268, 269}.
            if (int32_t(words.size()) < slots && item.is_equipment() && (item.flags & item_mark))
                words.insert(words.begin(), 268);
            bool first_written = false;
            for (uint32_t w : words) {
                // The first word that has a text goes before the name and the rest behind it. A
                // word whose text is empty is dropped and the next one gets the front place.
                if (!first_written) {
                    const tovel::shared_wstring& t = text_of(0, w, first);
                    if (!t.empty()) {
                        front = to_std(t) + separator;
                        first_written = true;
                    }
                    continue;
                }
                const tovel::shared_wstring& t = text_of(0, w, later);
                if (!t.empty())
                    behind += L"-" + to_std(t);
            }
        }
        out += front;
        out += to_std(text_of(1, uint32_t(item.id), name_variant));
        out += behind;
        // Widened to 64 bits before the sign change, because negating the lowest int32 value would
        // overflow. Level 3 gives " +3", level -2 gives " -2".
        if (show_level && item.is_equipment() && item.level != 0)
            out += (item.level > 0 ? L" +" : L" -") +
                   std::to_wstring(item.level > 0 ? int64_t(item.level) : -int64_t(item.level));
    } else {
        int32_t base = item.info ? item.info->base_id : 0;
        const tovel::shared_wstring& placeholder = text_of(0, 105, 4);
        // Base ids 0 and 0x21FFFFFF count as having no base name. empty_text gives both branches a
        // lasting object, so the reference stays valid.
        const tovel::shared_wstring& base_name =
            base != 0 && base != 0x21FFFFFF ? text_of(1, uint32_t(base), 0) : empty_text();
        // The placeholder comes from the text table, so it is checked before it serves as a
        // format. If it fails the check it is shown as it stands; if it or the base name is empty,
        // variant 0 of the same text is used.
        if (!placeholder.empty() && !base_name.empty() && is_single_conversion_format(placeholder.c_str(), L's'))
            out += apply_single_format(placeholder.c_str(), to_std(base_name));
        else if (!placeholder.empty() && !base_name.empty())
            out += to_std(placeholder);
        else
            out += to_std(text_of(0, 105, 0));
    }
    if (coloured)
        out += L"[]";
    return tovel::shared_wstring(out.c_str(), int(out.size()));
}

tovel::shared_wstring compose_long_name(const item_t& item, bool decorate)
{
    return compose_text(item, 0, 5, 10, 3, 8, decorate, decorate, false);
}

tovel::shared_wstring compose_short_name(const item_t& item, bool decorate)
{
    return compose_text(item, 0, 3, 8, 3, 8, decorate, decorate, false);
}

tovel::shared_wstring compose_text_plain(const item_t& item)
{
    // The last argument skips the appraisal test, so an unidentified item is given its real name
    // here, unlike in the other wrappers.
    return compose_text(item, 0, 5, 10, 3, 8, false, false, true);
}

tovel::shared_wstring compose_text_alt(const item_t& item)
{
    uint32_t name_variant = item_special_text(item).empty() ? 2 : 3;
    return compose_text(item, name_variant, 6, 11, 4, 9, false, false, false);
}

const tovel::shared_wstring& item_special_text(const item_t& item)
{
    if (item.is_equipment()) {
        // The mark's text comes before those of the appends, which follow in slot order with
        // variant number + 3: append 1 reads variant 4, append 3 variant 6.
        if (item.flags & item_mark) {
            const tovel::shared_wstring& t = text_of(1, uint32_t(item.id), 5);
            if (!t.empty())
                return t;
        }
        for (int32_t a : item.appends)
            if (a > 0) {
                const tovel::shared_wstring& t = text_of(1, uint32_t(item.id), uint32_t(a) + 3);
                if (!t.empty())
                    return t;
            }
        return empty_text();
    }
    if (item.info && item.info->is_plain_item() && item.info->item.use_code == 7) {
        // One buffer serves all items with this use code. The next call for such an item
        // overwrites the text behind the returned reference, so copy it if it must last.
        static tovel::shared_wstring shared;
        const tovel::shared_wstring& format = text_of(1, uint32_t(item.id), 1);
        std::wstring out;
        if (is_single_conversion_format(format.c_str(), L'd'))
            out = apply_single_format(format.c_str(), std::to_wstring(storage_settings().third));
        else
            out = to_std(format);
        shared = tovel::shared_wstring(out.c_str(), int(out.size()));
        return shared;
    }
    return empty_text();
}

const tovel::shared_wstring& item_description(const item_t& item)
{
    const tovel::shared_wstring& special = item_special_text(item);
    if (!special.empty())
        return special;
    return text_of(1, uint32_t(item.id), 1);
}

std::wstring strip_icon_codes(const std::wstring& text)
{
    // Matches the codes compose_text writes and also an empty "{}": "{1f}Sword" becomes "Sword".
    // Colour marks in square brackets stay. The expression is static so that it is compiled once.
    static const std::wregex re(L"\\{[0123456789abcdefABCDEF]*\\}", std::regex::ECMAScript);
    return std::regex_replace(text, re, L"");
}

tovel::shared_wstring strip_icon_codes(const tovel::shared_wstring& text)
{
    std::wstring out = strip_icon_codes(to_std(text));
    return tovel::shared_wstring(out.c_str(), int(out.size()));
}

} // namespace tovel::data
