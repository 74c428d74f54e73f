// The texts and names the shell shows: localised texts by index, the product title, the number
// of installed languages and the localisation of its own menus and dialogs. One place, so the
// shell reads the language data through a single door.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace shell {

// Localised text of the "system" table; null when there is none.
const wchar_t* text(std::uint32_t index);
// The text, or an empty text.
const wchar_t* text_or_empty(std::uint32_t index);
const std::wstring& product_title();
// Languages the program can show (at least 1), their captions and ids.
int language_count();
std::wstring language_caption(int index);
std::uint16_t language_id(int index);
std::uint16_t current_language_id();
// Applies the current language's texts to a dialog or a menu loaded from the resources.
void localize_dialog(HWND dialog, const char* name);
void localize_menu(HMENU menu, const char* name);
// The support mail address; empty when the language data has none.
const std::wstring& support_address();

} // namespace shell
