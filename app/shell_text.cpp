// The shell's texts and names read from the language data: localised texts of the "system" table,
// the product title, the language list and the localisation of the shell's own menus and dialogs.
#include "app/shell_text.h"

#include "locale/dialogs/localize_dialog.h"
#include "locale/fonts/font_desc.h"
#include "locale/language/localize_info.h"
#include "locale/language/localized_texts.h"
#include "locale/language/product_texts.h"

namespace shell {
namespace {

// Without any language document the program still shows its compiled-in English texts, as one
// language.
const INTERNATIONAL::LanguageListEntry& fallback_language()
{
    static const INTERNATIONAL::LanguageListEntry english{L"English", 0x409, L"en-US"};
    return english;
}

const INTERNATIONAL::LanguageListEntry& language_entry(int index)
{
    const auto& list = localize_info_instance().languages;
    if (index < 0 || std::size_t(index) >= list.size())
        return fallback_language();
    return list[std::size_t(index)];
}

} // namespace

const wchar_t* text(std::uint32_t index)
{
    const wchar_t* t = get_localized_text(LocalizedTextSystem, index);
    return t && *t ? t : nullptr;
}

const wchar_t* text_or_empty(std::uint32_t index)
{
    const wchar_t* t = text(index);
    return t ? t : L"";
}

const std::wstring& product_title() { return GetProductTitle(); }

int language_count()
{
    std::size_t n = localize_info_instance().languages.size();
    return n ? int(n) : 1;
}

std::wstring language_caption(int index) { return language_entry(index).caption; }
std::uint16_t language_id(int index) { return language_entry(index).langid; }
std::uint16_t current_language_id() { return localize_info_instance().langid; }

void localize_dialog(HWND dialog, const char* name)
{
    D3DFontDesc desc{};
    LocalizeDialog(desc, dialog, name);
}

void localize_menu(HMENU menu, const char* name) { LocalizeMenu(menu, name); }

const std::wstring& support_address() { return GetSupportAddress(); }

} // namespace shell
