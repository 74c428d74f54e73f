#include "app/online/information_page.h"
#include "app/online/screenshot_upload.h"

#include "foundation/settings/registry_settings.h"

#include <gtest/gtest.h>

namespace {

TEST(OnlineInformationPage, EscapesEverythingButUnreservedCharacters)
{
    EXPECT_EQ(EscapeInformationText(L"Marovel 4 \u00e9t\u00e9!"), "Marovel%204%20%c3%a9t%c3%a9!");
    EXPECT_EQ(EscapeInformationText(L"a&b=c?d#e"), "a%26b%3dc%3fd%23e");
    EXPECT_EQ(EscapeInformationText(L"%'()*-./:_~"), "%'()*-./:_~");
    EXPECT_EQ(EscapeInformationText(L""), "");
}

TEST(OnlineInformationPage, OfflineShowsTheInstalledPage)
{
    ASSERT_TRUE(RegWriteDword(L"main", L"ConnectNetwork", 0));
    const std::wstring url = GetInformationPageUrl(false);
    EXPECT_EQ(url.rfind(L"file:///", 0), 0u) << url;
    EXPECT_NE(url.find(L"/doc/index.html?product=marovel_4&type=trial&title=marovel_4"), std::wstring::npos) << url;
    const std::wstring escaped = GetInformationPageUrl(true);
    EXPECT_EQ(escaped.find(L' '), std::wstring::npos);
    RegDeleteSetting(L"main", L"ConnectNetwork");
}

TEST(OnlineInformationPage, OnlineShowsTheServerPage)
{
    RegDeleteSetting(L"main", L"ConnectNetwork");
    SetInformationServerUrl(L"https://info.example.jp/game/marovel_4/");
    EXPECT_EQ(GetInformationPageUrl(false), L"https://info.example.jp/game/marovel_4/?product=marovel_4&type=trial");
    SetInformationServerUrl(L"");
}

TEST(OnlineInformationPage, WithoutTheWebView2LoaderTheInternetExplorerHostIsUsed)
{
    EXPECT_EQ(ChooseInformationHost(), InformationHost::internet_explorer);
}

} // namespace
