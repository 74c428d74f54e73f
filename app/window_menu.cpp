/*
 * Fills and adjusts the window menu from a list of web sites, and resolves a chosen command to the
 * address or file to open. PrepareWindowMenu and GetCommandTarget fetch the current list and pass
 * it to variants that take it as a parameter. The command number of an entry ties the two
 * together: it is stored in the menu item and searched for again when the item is chosen. Captions
 * keep their mnemonic marks in the menu and lose them for scripts.
 */
#include "app/window_menu.h"

#include <algorithm>
#include <cwctype>
#include <regex>

#include "foundation/files/folders.h"
#include "locale/language/json_access.h"
#include "locale/resource_ids.h"

namespace {

constexpr int kHelpMenuPosition = 3;
constexpr int kWebsiteMenuPosition = 0;
constexpr UINT kSupportMail = IDM_SUPPORT_MAIL;
constexpr UINT kGuide = IDM_GUIDE;
constexpr UINT kFixedWebsite4 = IDM_WEBSITE_4;

// Two command ranges map to site numbers, each counted from its own base. 0 means that the command
// is no numbered web site.
int website_number(int command)
{
    if (command >= IDM_WEBSITE_1 && command <= IDM_WEBSITE_4)
        return command - IDM_WEBSITE_BASE;
    if (command > IDM_WEBSITE_EXTRA_BASE)
        return command - IDM_WEBSITE_EXTRA_BASE;
    return 0;
}

std::string to_utf8(const std::wstring& text)
{
    // WideCharToMultiByte rejects a length of 0, so an empty text is answered without calling it.
    // Otherwise the first call measures and the second one writes.
    if (text.empty())
        return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

} // namespace

void PrepareWindowMenuWith(HMENU menu, const std::vector<WebsiteEntry>& list, bool has_support_address)
{
    if (!menu)
        return;
    HMENU help = GetSubMenu(menu, kHelpMenuPosition);
    HMENU websites = help ? GetSubMenu(help, kWebsiteMenuPosition) : nullptr;
    if (help && websites) {
        // Items are removed from the end, because each removal moves the later ones down by one
        // position.
        for (int i = GetMenuItemCount(websites) - 1; i >= 0; --i)
            RemoveMenu(websites, UINT(i), MF_BYPOSITION);
        for (const WebsiteEntry& entry : list)
            AppendMenuW(websites, MF_STRING, UINT_PTR(entry.command), WebsiteEntryCaption(entry).c_str());
    }
    // This runs even when the submenu was not found, since the item is addressed by its command
    // rather than its position.
    EnableMenuItem(menu, kSupportMail, MF_BYCOMMAND | (has_support_address ? MF_ENABLED : MF_GRAYED | MF_DISABLED));
    DeleteMenu(menu, kGuide, MF_BYCOMMAND);
    DeleteMenu(menu, kFixedWebsite4, MF_BYCOMMAND);
}

void PrepareWindowMenu(HMENU menu)
{
    PrepareWindowMenuWith(menu, GetWebSiteList(), !GetSupportAddress().empty());
}

std::optional<std::wstring> GetCommandTargetIn(const std::vector<WebsiteEntry>& list, int command)
{
    // The list is searched first, so an entry carrying the guide's command would win over the
    // guide.
    for (const WebsiteEntry& entry : list) {
        if (entry.command == command)
            return WebsiteEntryAddress(entry);
    }
    if (command == int(kGuide)) {
        const wchar_t* name = CreateFileName(ReadFolderTable, kReadDoc, L"manual.pdf");
        if (!name || !*name)
            return std::nullopt;
        LocalizedPath path = ResolveLocalizedName(name, nullptr);
        wchar_t full[MAX_PATH * 4];
        DWORD n = GetFullPathNameW(path.text, DWORD(std::size(full)), full, nullptr);
        // GetFullPathNameW returns 0 on failure and the needed size when the buffer is too small.
        // In both cases the localized path is returned as it stands.
        if (n == 0 || n >= std::size(full))
            return std::wstring(path.text);
        return std::wstring(full);
    }
    return std::nullopt;
}

std::optional<std::wstring> GetCommandTarget(int command)
{
    return GetCommandTargetIn(GetWebSiteList(), command);
}

std::wstring AddMnemonic(const std::wstring& text, wchar_t letter)
{
    wchar_t upper = wchar_t(std::towupper(wint_t(letter)));
    wchar_t lower = wchar_t(std::towlower(wint_t(letter)));
    // The upper-case form is searched through the whole text before the lower-case one. For "Save
    // as", the letter a gives "S&ave as", while x is not found and gives "Save as (&X)".
    for (wchar_t candidate : {upper, lower}) {
        size_t at = text.find(candidate);
        if (at != std::wstring::npos)
            return text.substr(0, at) + L"&" + text.substr(at);
    }
    return text + L" (&" + std::wstring(1, upper) + L")";
}

std::wstring RemoveMnemonics(const std::wstring& text)
{
    // The first alternative takes the brackets and the blanks before them along with the mark; the
    // second removes a mark inside a word. The expression is static, so it is compiled once.
    static const std::wregex marks(LR"(\s*\(\s*\&.\s*\)|&)");
    return std::regex_replace(text, marks, L"");
}

std::vector<std::pair<std::string, int>> WebsiteInfoForScripts(const std::vector<WebsiteEntry>& list, int kind)
{
    std::vector<std::pair<std::string, int>> out;
    if (kind != 0 && kind != 1)
        return out;
    for (const WebsiteEntry& entry : list) {
        int number = website_number(entry.command);
        // Entries without a site number are left out, because scripts receive that number in place
        // of the command.
        if (number == 0)
            continue;
        if (kind == 1 && std::find(entry.tags.begin(), entry.tags.end(), 5) == entry.tags.end())
            continue;
        out.emplace_back(to_utf8(RemoveMnemonics(WebsiteEntryCaption(entry))), number);
    }
    return out;
}
