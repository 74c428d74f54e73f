/*
 * Checks the list of script variables from its text source to its display. Declarations are parsed
 * from text held in memory first, then from files whose encoding must be stated, and the parsed
 * rows are compared by name and comment. The remaining tests cover how a value is written in
 * decimal and hex, and when typed text must not open the list.
 */
#include "script/dialogs/variable_list.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

namespace {

using Rows = std::vector<VariableDeclaration>;

// Reduces the rows to their names, so a whole list can be compared at once and in order.
std::vector<std::string> names(const Rows& rows)
{
    std::vector<std::string> out;
    for (const VariableDeclaration& r : rows)
        out.push_back(r.name);
    return out;
}

TEST(VariableList, DeclarationsAfterTheHeadingUpToEnd)
{
    // Result stands both before and after the heading, and only the second counts. The sample also
    // mixes a trailing comma, a tab, a comment line and a \r\n line end, none of which may show up
    // in a name or comment.
    const std::wstring text = L"Result // before the heading\n"
                              L"Global variable index\n"
                              L"Result,\t// the last choice\n"
                              L"  // a comment line\n"
                              L"MusicNo // music\r\n"
                              L"NoComment\n"
                              L"end\n"
                              L"Later // after the end\n";
    const Rows rows = ParseVariableDeclarations(text, L"Global variable index");
    EXPECT_EQ(names(rows), (std::vector<std::string>{"Result", "MusicNo", "NoComment"}));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].comment, L"the last choice");
    EXPECT_EQ(rows[1].comment, L"music");
    EXPECT_EQ(rows[2].comment, L"");
}

TEST(VariableList, WithoutTheHeadingNothingIsListed)
{
    EXPECT_TRUE(ParseVariableDeclarations(L"Result // a\nCode // b\n", L"Global variable index").empty());
    EXPECT_TRUE(ParseVariableDeclarations(L"", L"Global variable index").empty());
    // The heading must be a whole line.
    EXPECT_TRUE(ParseVariableDeclarations(L"x Global variable index\nA // a\n", L"Global variable index").empty());
}

TEST(VariableList, FilesNeedAByteOrderMarkOrACodePageLine)
{
    // The byte order mark tells the loader how to decode this file.
    const Rows bom = LoadVariableDeclarations(marovel::test::source_path(L"tests/script/data/variable_bom.esc"));
    EXPECT_EQ(names(bom), (std::vector<std::string>{"Result", "MusicNo", "_Flag2"}));
    ASSERT_EQ(bom.size(), 3u);
    EXPECT_EQ(bom[2].comment, L"with many slashes");
    const Rows coded =
        LoadVariableDeclarations(marovel::test::source_path(L"tests/script/data/variable_codepage.esc"));
    ASSERT_EQ(coded.size(), 2u);
    // The accented letter comes out right only if the bytes are decoded with the code page the
    // file names.
    EXPECT_EQ(coded[0].comment, L"caf\u00e9 in 1252");
    EXPECT_EQ(coded[1].name, "Code");
    // A file that states no encoding gives an empty list, just as a missing file does.
    EXPECT_TRUE(LoadVariableDeclarations(marovel::test::source_path(L"tests/script/data/variable_plain.esc")).empty());
    EXPECT_TRUE(LoadVariableDeclarations(marovel::test::source_path(L"tests/script/data/missing.esc")).empty());
}

TEST(VariableList, ValueColumns)
{
    EXPECT_EQ(VariableDecimal(-1), L"-1");
    // Hex shows the 32-bit pattern padded to eight digits, so -1 becomes ffffffff.
    EXPECT_EQ(VariableHex(-1), L"ffffffff");
    EXPECT_EQ(VariableHex(0), L"00000000");
    EXPECT_EQ(VariableHex(0x1234), L"00001234");
}

TEST(VariableList, OpensOnlyForTheTypedWordInAWindow)
{
    std::string typed = "abcCHECKVAR";
    // The word is complete, but the second argument is false, so nothing opens and the typed text
    // is kept.
    EXPECT_FALSE(OpenVariableListIfTyped(typed, false, nullptr));
    EXPECT_EQ(typed, "abcCHECKVAR");
    std::string other = "checkva";
    // Here the flag is true but the last letter is missing; the text must stay so that typing can
    // go on.
    EXPECT_FALSE(OpenVariableListIfTyped(other, true, nullptr));
    EXPECT_EQ(other, "checkva");
}

} // namespace
