// The information page's address, link rule, zoom and error texts.
#include "app/online/info_server.h"
#include "app/online/information_page.h"
#include "app/online/information_page_hosts.h"

#include "foundation/files/folders.h"
#include "foundation/settings/registry_settings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The cases follow the information page from its address to its display: the address is built for
// the online or offline state, links are sorted by where they may open, and the zoom is fitted to
// the background image. ConnectNetwork selects between the server's page and the installed one, so
// cases that depend on it write it first. The fixture sets a fixed server address for each case
// and undoes it afterwards together with that value, since both would otherwise carry over into
// later cases.
class OnlineInformationPage : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
        SetInfoServerBaseUrlForTesting("https://info.example.jp/game/");
    }
    void TearDown() override
    {
        SetInfoServerBaseUrlForTesting(nullptr);
        RegDeleteSetting(L"main", L"ConnectNetwork");
    }
};

TEST_F(OnlineInformationPage, EscapesEverythingButUnreservedCharacters)
{
    EXPECT_EQ(EscapeInformationText(L"Marovel 4 \u00e9t\u00e9!"), "Marovel%204%20%c3%a9t%c3%a9!");
    EXPECT_EQ(EscapeInformationText(L"a&b=c?d#e"), "a%26b%3dc%3fd%23e");
    // The percent sign passes through, so an escape already in the text is not escaped a second
    // time.
    EXPECT_EQ(EscapeInformationText(L"%'()*-./:_~"), "%'()*-./:_~");
    EXPECT_EQ(EscapeInformationText(L""), "");
}

TEST_F(OnlineInformationPage, OfflineShowsTheInstalledPageWithTheQueryAndTitle)
{
    ASSERT_TRUE(RegWriteDword(L"main", L"ConnectNetwork", 0));
    const std::wstring url = GetInformationPageUrl(false);
    EXPECT_EQ(url.rfind(L"file:///", 0), 0u) << url;
    const std::wstring query = std::wstring(L"/doc/index.html?product=marovel_4&type=trial&major=");
    EXPECT_NE(url.find(query), std::wstring::npos) << url;
    const std::size_t title = url.find(L"&title=");
    // The case must stop here when the title is missing: npos + 7 wraps round to 6, and the loop
    // would then check the wrong part of the address.
    ASSERT_NE(title, std::wstring::npos) << url;
    // Everything up to the end is taken as the title, so it must stay the last parameter: a
    // following "&" would fail this check.
    for (wchar_t c : url.substr(title + 7))
        EXPECT_TRUE(iswalnum(c) || wcschr(L"!%'()*-./:_~", c)) << "unescaped character in " << url;
    // Passing true must leave no space anywhere, the folder part of the address included.
    EXPECT_EQ(GetInformationPageUrl(true).find(L' '), std::wstring::npos);
}

TEST_F(OnlineInformationPage, OnlineShowsTheServerPage)
{
    ASSERT_TRUE(RegWriteDword(L"main", L"ConnectNetwork", 1));
    char query[512];
    const std::string expected = std::string("https://info.example.jp/game/?") + build_server_query(query);
    // Widening character by character is correct only for plain ASCII, which an escaped address
    // is.
    EXPECT_EQ(GetInformationPageUrl(false), std::wstring(expected.begin(), expected.end()));
}

TEST_F(OnlineInformationPage, WithoutTheWebView2LoaderTheInternetExplorerHostIsUsed)
{
    // The result depends on the machine: this holds only where the WebView2 loader is not found.
    EXPECT_EQ(ChooseInformationHost(), InformationHost::internet_explorer);
}

TEST_F(OnlineInformationPage, LinksStayOnTheInformationSiteOrGoToTheDefaultBrowser)
{
    struct Case {
        const wchar_t* url;
        InformationLink link;
    };
    const Case cases[] = {
        {L"https://info.example.jp/game/?product=marovel_4", InformationLink::stay},
        {L"http://Info.Example.JP:8080/news", InformationLink::stay},
        {L"https://info.example.jp.evil.example/", InformationLink::default_browser},
        {L"https://info.example.jp@evil.example/", InformationLink::default_browser},
        {L"https://www.example.com/", InformationLink::default_browser},
        {L"about:blank", InformationLink::stay},
        {L"res://ieframe.dll/navcancl.htm", InformationLink::stay},
        {L"mailto:someone@example.com", InformationLink::refuse},
        {L"javascript:alert(1)", InformationLink::refuse},
        {L"file:///C:/Windows/win.ini", InformationLink::refuse},
        {L"", InformationLink::refuse},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyInformationLink(c.url), c.link) << c.url;
}

TEST_F(OnlineInformationPage, TheOfflinePageAndItsFolderAreItsOwnSite)
{
    ASSERT_TRUE(RegWriteDword(L"main", L"ConnectNetwork", 0));
    const std::wstring page = GetInformationPageUrl(false);
    EXPECT_EQ(ClassifyInformationLink(page), InformationLink::stay) << page;
    // Both forms of the address may come back as a link, so both must be recognised as the page
    // itself.
    const std::wstring escaped = GetInformationPageUrl(true);
    EXPECT_EQ(ClassifyInformationLink(escaped), InformationLink::stay) << escaped;
    // The cut keeps the trailing slash, so names appended below start inside the page's folder.
    const std::wstring folder = page.substr(0, page.find(L"index.html"));
    EXPECT_EQ(ClassifyInformationLink(folder + L"news/2.html"), InformationLink::stay);
    // This address begins with the folder's text yet leads out of it, so ".." has to be resolved
    // before the comparison. The next one needs %2E decoded to a dot before that.
    EXPECT_EQ(ClassifyInformationLink(folder + L"../save/secret.txt"), InformationLink::refuse);
    EXPECT_EQ(ClassifyInformationLink(folder + L"%2E%2E/save/secret.txt"), InformationLink::refuse);
}

TEST_F(OnlineInformationPage, WebView2ZoomFitsTheBackgroundImage)
{
    // The width would allow 800 / 400 = 2 and the height 400 / 400 = 1, and the smaller one is
    // used. A scale of 2 doubles the image's size, which halves the result to 0.5.
    const RECT client{0, 0, 800, 400};
    const InformationBackgroundSize image{400, 400};
    EXPECT_DOUBLE_EQ(WebView2ZoomFor(client, 1.0f, 1.0f, &image), 1.0) << "the smaller side decides";
    EXPECT_DOUBLE_EQ(WebView2ZoomFor(client, 2.0f, 2.0f, &image), 0.5);
    EXPECT_DOUBLE_EQ(WebView2ZoomFor(client, 0.0f, 0.5f, &image), 2.0) << "an unknown scale leaves its side out";
    EXPECT_DOUBLE_EQ(WebView2ZoomFor(client, 0.0f, 0.0f, &image), 1.0);
    // A side of 0 cannot be divided by, so the width alone counts: 800 / 200 = 4.
    const InformationBackgroundSize flat{200, 0};
    EXPECT_DOUBLE_EQ(WebView2ZoomFor(client, 1.0f, 1.0f, &flat), 4.0);
    EXPECT_DOUBLE_EQ(WebView2ZoomFor(client, 2.0f, 2.0f, nullptr), 1.0) << "no image: no zoom, whatever the DPI";
}

TEST_F(OnlineInformationPage, InternetExplorerZoomFitsTheBackgroundOrFollowsTheDpi)
{
    const RECT client{0, 0, 732, 428};
    const InformationBackgroundSize image{732, 428};
    // Twice the client's width gives 732 / 1464 = 0.5 across and 1 down, hence 50 percent.
    const InformationBackgroundSize wide{1464, 428};
    EXPECT_EQ(InformationZoomPercent(1.0f, &client, &image, 1.5f), 100) << "the image decides, not the DPI";
    EXPECT_EQ(InformationZoomPercent(1.25f, &client, &image, 1.0f), 125) << "the browser's own zoom multiplies";
    EXPECT_EQ(InformationZoomPercent(1.0f, &client, &wide, 1.0f), 50) << "the narrower fit wins";
    EXPECT_EQ(InformationZoomPercent(1.0f, &client, nullptr, 1.5f), 150) << "no image: the DPI scale";
    EXPECT_EQ(InformationZoomPercent(1.0f, nullptr, &image, 1.25f), 125) << "no client area: the DPI scale";
    EXPECT_EQ(InformationZoomPercent(1.0f, &client, nullptr, 1.004f), 100) << "rounded down";
}

TEST_F(OnlineInformationPage, WebErrorStatusTexts)
{
    // Status 0 has a text of its own and shows no number. Values outside the known ones, such as
    // 19 and -1, append theirs so that the message still tells them apart.
    EXPECT_EQ(WebErrorStatusText(0), L"Unknown.");
    EXPECT_EQ(WebErrorStatusText(6), L"Server unreachable.");
    EXPECT_EQ(WebErrorStatusText(18), L"Valid proxy authentication required.");
    EXPECT_EQ(WebErrorStatusText(19), L"Unknown. (19)");
    EXPECT_EQ(WebErrorStatusText(-1), L"Unknown. (-1)");
}

TEST_F(OnlineInformationPage, MissingBackgroundImageHasNoSize)
{
    // The missing image is remembered too, so an answer left by an earlier case has to be dropped
    // first.
    ResetInformationBackgroundSize();
    EXPECT_EQ(GetInformationBackgroundSize(), nullptr);
    EXPECT_EQ(GetInformationBackgroundSize(), nullptr) << "answered from the remembered state";
    ResetInformationBackgroundSize();
}

} // namespace
