#include "app/language_list_file.h"
#include "app/online/shell_utils.h"
#include "app/window_menu.h"
#include "tests/support/test_paths.h"
#include "locale/resource_ids.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

WebsiteEntry entry(const char* caption, int command, std::vector<std::int32_t> tags = {})
{
    WebsiteEntry e;
    e.caption = caption;
    e.address = "http://example.invalid/";
    e.address += caption;
    e.tags = std::move(tags);
    e.command = command;
    return e;
}

void write_utf8(const std::wstring& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(std::filesystem::path(path), std::ios::binary);
    out << bytes;
}

} // namespace

TEST(WindowMenu, Mnemonics)
{
    EXPECT_EQ(AddMnemonic(L"To Window Mode", L'w'), L"To &Window Mode");
    EXPECT_EQ(AddMnemonic(L"Settings", L'w'), L"Settings (&W)");
    EXPECT_EQ(AddMnemonic(L"new game", L'g'), L"new &game");
    EXPECT_EQ(RemoveMnemonics(L"Home Page (&H)"), L"Home Page");
    EXPECT_EQ(RemoveMnemonics(L"&Support Site"), L"Support Site");
}

TEST(WindowMenu, ScriptListByKind)
{
    std::vector<WebsiteEntry> list = {entry("&Home", IDM_WEBSITE_1), entry("News (&N)", IDM_WEBSITE_FIRST_EXTRA, {5}), entry("Other", IDM_SETTINGS)};
    auto all = WebsiteInfoForScripts(list, 0);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], (std::pair<std::string, int>{"Home", 1}));
    EXPECT_EQ(all[1], (std::pair<std::string, int>{"News", 5}));
    auto tagged = WebsiteInfoForScripts(list, 1);
    ASSERT_EQ(tagged.size(), 1u);
    EXPECT_EQ(tagged[0].second, 5);
    EXPECT_TRUE(WebsiteInfoForScripts(list, 2).empty());
}

TEST(WindowMenu, FillsTheWebsiteMenuAndTargets)
{
    HMENU menu = CreateMenu();
    for (int i = 0; i < 3; ++i)
        AppendMenuW(menu, MF_POPUP, UINT_PTR(CreatePopupMenu()), L"x");
    HMENU help = CreatePopupMenu();
    HMENU websites = CreatePopupMenu();
    AppendMenuW(websites, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(help, MF_POPUP, UINT_PTR(websites), L"Go to &Website");
    AppendMenuW(help, MF_STRING, IDM_SUPPORT_MAIL, L"Send a Support &Email");
    AppendMenuW(help, MF_STRING, IDM_GUIDE, L"Display the &Guide");
    AppendMenuW(menu, MF_POPUP, UINT_PTR(help), L"&Help");

    std::vector<WebsiteEntry> list = {entry("Home", IDM_WEBSITE_1), entry("Four", IDM_WEBSITE_4), entry("Next", IDM_WEBSITE_FIRST_EXTRA)};
    PrepareWindowMenuWith(menu, list, false);
    EXPECT_EQ(GetMenuItemCount(websites), 2);  // IDM_WEBSITE_4 is taken out again
    wchar_t text[64];
    GetMenuStringW(websites, IDM_WEBSITE_FIRST_EXTRA, text, 64, MF_BYCOMMAND);
    EXPECT_STREQ(text, L"Next");
    EXPECT_EQ(GetMenuState(menu, IDM_SUPPORT_MAIL, MF_BYCOMMAND) & MF_GRAYED, UINT(MF_GRAYED));
    EXPECT_EQ(GetMenuState(menu, IDM_GUIDE, MF_BYCOMMAND), UINT(-1));
    PrepareWindowMenuWith(menu, {}, true);
    EXPECT_EQ(GetMenuItemCount(websites), 0);
    EXPECT_EQ(GetMenuState(menu, IDM_SUPPORT_MAIL, MF_BYCOMMAND) & MF_GRAYED, 0u);
    DestroyMenu(menu);

    EXPECT_EQ(GetCommandTargetIn(list, IDM_WEBSITE_FIRST_EXTRA), std::optional<std::wstring>(L"http://example.invalid/Next"));
    EXPECT_FALSE(GetCommandTargetIn(list, IDM_WEBSITE_LAST));
}

TEST(LanguageListFile, TextAndLookups)
{
    std::vector<INTERNATIONAL::LanguageListEntry> languages = {{L"English", 1033, L"en-US"}, {L"J", 1041, L"ja-JP"}};
    EXPECT_EQ(BuildLanguageListText(languages), std::wstring(L"\xFEFF") + L"en-US\nja-JP\n");

    std::wstring maker = marovel::test::scratch_folder(L"language_list_file") + L"\\";
    write_utf8(maker + L"other\\save\\save997.dat", "de-DE\r\n  JA-jp\t\r\n");
    write_utf8(maker + L"third\\save\\save997.dat", "de-DE\rfr-FR\n");
    EXPECT_FALSE(LanguageListLacksLanguage(maker, L"other", L"ja-jp"));
    EXPECT_TRUE(LanguageListLacksLanguage(maker, L"third", L"ja-jp"));
    EXPECT_FALSE(LanguageListLacksLanguage(maker, L"third", L"fr-fr"));
    EXPECT_TRUE(LanguageListLacksLanguage(maker, L"missing", L"ja-jp"));
    EXPECT_FALSE(LanguageListLacksLanguage(maker, L"", L"ja-jp"));
    EXPECT_FALSE(LanguageListLacksCurrentLanguage(nullptr));
}

TEST(ShellUtils, TextHelpers)
{
    EXPECT_EQ(WideToAnsiString(nullptr), "");
    EXPECT_EQ(WideToAnsiString(L"plain"), "plain");
    std::wstring folder = marovel::test::scratch_folder(L"shell_text_file");
    write_utf8(folder + L"\\memo.txt", "\xEF\xBB\xBFhello \xE6\x97\xA5");
    EXPECT_EQ(LoadLocalizedTextFile((folder + L"\\memo.txt").c_str(), CP_UTF8, nullptr), L"hello \u65E5");
    EXPECT_EQ(LoadLocalizedTextFile((folder + L"\\none.txt").c_str(), CP_UTF8, nullptr), L"");
}
