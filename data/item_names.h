// Item display names and descriptions: the record's name with the words of its appends in front
// and behind, its refinement level, an icon code, a warning colour for locked equipment, and a
// placeholder while the item is unidentified. Texts come from the battle text store. Data texts
// used as printf formats are checked first: only the one expected conversion (and "%%") is
// accepted, anything else is shown as written.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "data/item.h"
#include "foundation/strings/shared_string.h"

namespace tovel::data {

tovel::shared_wstring compose_text(const item_t& item, uint32_t name_variant, uint32_t first7, uint32_t first8,
                                   uint32_t later7, uint32_t later8, bool decorate, bool show_level,
                                   bool ignore_identification);
tovel::shared_wstring compose_long_name(const item_t& item, bool decorate);
tovel::shared_wstring compose_short_name(const item_t& item, bool decorate);
tovel::shared_wstring compose_text_plain(const item_t& item);
tovel::shared_wstring compose_text_alt(const item_t& item);
const tovel::shared_wstring& item_special_text(const item_t& item);
const tovel::shared_wstring& item_description(const item_t& item);
std::wstring strip_icon_codes(const std::wstring& text);
tovel::shared_wstring strip_icon_codes(const tovel::shared_wstring& text);

// The icon number of an image key (the menu toolkit's image table installs the lookup; without
// one every icon is 0).
void set_item_icon_lookup(std::function<int32_t(int32_t key)> lookup);

// A data text used as a printf format with one argument of the given conversion ('s' or 'd'):
// the format when it holds exactly that one conversion (and any "%%"), else null.
bool is_single_conversion_format(const wchar_t* format, wchar_t conversion);

} // namespace tovel::data
