/*
 * The cases follow an update from the server's answer to the download: the text is parsed into a
 * status, version numbers and file entries, each address is checked against the server, and a
 * local file name and a progress value are derived. The functions work on their arguments alone,
 * so the cases need no server and no set order.
 */
#include "app/online/update_answer.h"

#include <gtest/gtest.h>

namespace {

TEST(OnlineUpdateAnswer, ParsesKeysInOrder)
{
    // A repeated number replaces the earlier one, so major ends as 3, while repeated file lines
    // are all kept. The unknown key and the line without "=" are skipped and do not end the
    // parsing.
    const UpdateAnswer a = ParseUpdateAnswer(
        "101\nName=Big Update\nmajor=1\nminor=2\nrevision=0\nfile=https://u/a.bin\nfile=https://u/b.exe\n"
        "exec=https://u/b.exe\nmajor=3\nbogus=1\nfile https://u/x\nrevision=2\r\n");
    EXPECT_TRUE(a.available);
    EXPECT_EQ(a.name, "Big Update");
    EXPECT_EQ(a.major, 3);
    EXPECT_EQ(a.minor, 2);
    EXPECT_EQ(a.revision, 2);  // "2\r" reads as 2
    EXPECT_EQ(a.exec, "https://u/b.exe");
    // The files must come out in the order the answer lists them.
    auto files = a.entries.equal_range(kUpdateFile);
    ASSERT_EQ(std::distance(files.first, files.second), 2);
    EXPECT_EQ(files.first->second, "https://u/a.bin");
    EXPECT_EQ(std::next(files.first)->second, "https://u/b.exe");
}

TEST(OnlineUpdateAnswer, StatusOtherThan101IsNoUpdate)
{
    // The status is compared as a whole: "1010" and "101x" begin with 101 but do not count. Blanks
    // and a line end around it are allowed.
    for (const char* text : {"", "100\nname=x", "102", "1010", "abc", "101x\nname=y"})
        EXPECT_FALSE(ParseUpdateAnswer(text).available) << text;
    EXPECT_TRUE(ParseUpdateAnswer("101").available);
    EXPECT_TRUE(ParseUpdateAnswer("  101 \r\n").available);
}

TEST(OnlineUpdateAnswer, RevisionLetter)
{
    // Letters begin at revision 1, so revision 0 gives a blank.
    EXPECT_EQ(UpdateRevisionLetter(0), L' ');
    EXPECT_EQ(UpdateRevisionLetter(1), L'a');
    EXPECT_EQ(UpdateRevisionLetter(2), L'b');
}

TEST(OnlineUpdateAnswer, DownloadAddressesStayOnTheServer)
{
    struct Case {
        const wchar_t* server;
        const wchar_t* url;
        bool allowed;
    };
    const Case cases[] = {
        {L"https://up.example.jp/m4/", L"https://up.example.jp/m4/setup.exe", true},
        {L"https://up.example.jp/m4/", L"https://UP.example.jp:443/other/x.bin", true},
        {L"https://up.example.jp/m4/", L"http://up.example.jp/m4/setup.exe", false},
        {L"https://up.example.jp/m4/", L"https://evil.example/setup.exe", false},
        {L"https://up.example.jp/m4/", L"https://up.example.jp.evil.example/setup.exe", false},
        {L"https://up.example.jp/m4/", L"https://up.example.jp@evil.example/setup.exe", false},
        {L"https://up.example.jp/m4/", L"https://up.example.jp:8443/setup.exe", false},
        {L"https://up.example.jp/m4/", L"file:///c:/setup.exe", false},
        {L"https://up.example.jp/m4/", L"setup.exe", false},
        {L"http://up.example.jp/m4/", L"http://up.example.jp/m4/setup.exe", false},
        {L"http://127.0.0.1:8080/u/", L"http://127.0.0.1:8080/f/setup.exe", true},
        {L"http://127.0.0.1:8080/u/", L"http://localhost:8080/f/setup.exe", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAllowedUpdateUrl(c.server, c.url), c.allowed) << c.url;
}

TEST(OnlineUpdateAnswer, FileNameOfAnAddress)
{
    EXPECT_EQ(UrlFileName(L"https://u/a/setup.exe?x=1"), L"setup.exe");
    EXPECT_EQ(UrlFileName(L"setup.exe"), L"setup.exe");
    EXPECT_EQ(UrlFileName(L"https://u/a/"), L"");
    EXPECT_EQ(UrlFileName(L"https://u/a/.."), L"");
    // The backslash separates folders as well, so only the last part is left. A name with a colon
    // gives nothing, because Windows reads a colon as a drive or stream mark.
    EXPECT_EQ(UrlFileName(L"https://u/a/..\\..\\x.exe"), L"x.exe");
    EXPECT_EQ(UrlFileName(L"https://u/c:x.exe"), L"");
}

TEST(OnlineUpdateAnswer, Progress)
{
    EXPECT_EQ(UpdateProgressPermille(0, 0), 0);
    // A total of 0 gives 0 and must not be divided by.
    EXPECT_EQ(UpdateProgressPermille(5, 0), 0);
    EXPECT_EQ(UpdateProgressPermille(1, 2), 500);
    // 3 of 2 would be 1500, so the result is limited to 1000.
    EXPECT_EQ(UpdateProgressPermille(3, 2), 1000);
    EXPECT_EQ(UpdateProgressPermille(999, 1000), 999);
}

} // namespace
