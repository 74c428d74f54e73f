/*
 * Checks how text is cut into user-visible characters, in UTF-16 and UTF-8, and how the layout
 * walk handles line breaks and bracketed groups. The helpers run a walk and collect what its
 * callbacks receive, so a test can compare whole results at once. A callback returns true to go on
 * and false to stop, and a stopped walk returns 100. Segments are half-open ranges, begin included
 * and end excluded.
 */
#include "foundation/transcode/grapheme.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Segments = std::vector<std::pair<int, int>>;

Segments walk(const std::wstring& text)
{
    Segments out;
    // Passing the size instead of -1 lets the walk go past an embedded NUL.
    ForEachGrapheme(text.c_str(), int(text.size()), [&](const GRAPHEME::SSEGMENT& s) {
        out.emplace_back(s.begin, s.end);
        return true;
    });
    return out;
}

// Offsets are bytes here, not UTF-16 units.
Segments walk_utf8(const std::string& text)
{
    Segments out;
    ForEachGraphemeUtf8(text.data(), text.data() + text.size(), [&](const GRAPHEME::SSEGMENT& s) {
        out.emplace_back(s.begin, s.end);
        return true;
    });
    return out;
}

// What one layout walk reported. A group is its closing character and the text between the
// brackets; result is the walk's return value.
struct Layout {
    std::vector<std::wstring> graphemes;
    std::vector<std::pair<int, int>> breaks;
    std::vector<std::pair<int, std::wstring>> groups;
    int result = 0;
};

Layout layout(const std::wstring& text)
{
    Layout out;
    // The callbacks are, in order: grapheme, line break, selector and group. The selector returns
    // the closing character for an opening one, and 0 for ordinary text.
    out.result = ForEachGraphemeEx(
        text.c_str(), int(text.size()),
        [&](const GRAPHEME::SSEGMENT& s) {
            out.graphemes.push_back(text.substr(size_t(s.begin), size_t(s.end - s.begin)));
            return true;
        },
        [&](const GRAPHEME::SSEGMENT& s) {
            out.breaks.emplace_back(s.begin, s.end);
            return true;
        },
        [](int c) { return c == L'[' ? int(L']') : 0; },
        [&](int close, const GRAPHEME::SSEGMENT& s) {
            out.groups.emplace_back(close, text.substr(size_t(s.begin), size_t(s.end - s.begin)));
            return true;
        });
    return out;
}

} // namespace

// The test program has no ICU beside it, so these walks use the built-in rule.
TEST(Graphemes, BuiltInRule)
{
    // U+0301 joins the e before it, giving {0, 2}. In the next line it has no base and stands
    // alone.
    EXPECT_EQ(walk(L"e\u0301x"), (Segments{{0, 2}, {2, 3}}));
    EXPECT_EQ(walk(L"\u0301a"), (Segments{{0, 1}, {1, 2}}));
    EXPECT_EQ(walk(L"\U0001F1EF\U0001F1F5"), (Segments{{0, 2}, {2, 4}}));  // a flag is two without ICU
    EXPECT_EQ(walk(L"\u2764\uFE0F!"), (Segments{{0, 2}, {2, 3}}));
    EXPECT_EQ(walk(std::wstring(L"a\0b", 3)), (Segments{{0, 1}, {1, 2}, {2, 3}}));
    // This walk keeps CR and LF apart, while the layout walk below reports them as one break.
    EXPECT_EQ(walk(L"\r\n"), (Segments{{0, 1}, {1, 2}}));
    EXPECT_EQ(ForEachGrapheme(nullptr, 1, [](const GRAPHEME::SSEGMENT&) { return true; }), E_INVALIDARG);
    EXPECT_EQ(ForEachGrapheme(L"", -1, [](const GRAPHEME::SSEGMENT&) { return true; }), 0);
    int calls = 0;
    // The second call returns false, so c is not visited.
    EXPECT_EQ(ForEachGrapheme(L"abc", -1, [&](const GRAPHEME::SSEGMENT&) { return ++calls < 2; }), 100);
    EXPECT_EQ(calls, 2);
}

TEST(Graphemes, Utf8NeverSplitsACharacter)
{
    // The characters take one, two and three bytes, which gives the ends 1, 3 and 6.
    EXPECT_EQ(walk_utf8("a\xC3\xA9\xE6\x97\xA5"), (Segments{{0, 1}, {1, 3}, {3, 6}}));
    EXPECT_EQ(walk_utf8("e\xCC\x81!"), (Segments{{0, 3}, {3, 4}}));
    EXPECT_EQ(walk_utf8("\xF0\x9F\x98\x80"), (Segments{{0, 4}}));
    EXPECT_EQ(walk_utf8("\xE6\x97"), (Segments{{0, 1}, {1, 2}}));  // cut sequence: byte by byte
    EXPECT_EQ(walk_utf8(std::string("\0a", 2)), (Segments{{0, 1}, {1, 2}}));
}

TEST(Graphemes, LayoutLineBreaksAndNul)
{
    // The length of 11 includes the literal's own terminator. NULs are reported neither as
    // graphemes nor as breaks, and text after one is still read. CR LF is the single break {1, 3}.
    Layout crlf = layout(std::wstring(L"a\r\nb\rc\nd\0e", 11));
    EXPECT_EQ(crlf.breaks, (std::vector<std::pair<int, int>>{{1, 3}, {4, 5}, {6, 7}}));
    EXPECT_EQ(crlf.graphemes, (std::vector<std::wstring>{L"a", L"b", L"c", L"d", L"e"}));
    EXPECT_EQ(crlf.result, 0);
}

TEST(Graphemes, LayoutSelectorGroups)
{
    Layout group = layout(L"a[bc]d");
    EXPECT_EQ(group.graphemes, (std::vector<std::wstring>{L"a", L"d"}));
    ASSERT_EQ(group.groups.size(), 1u);
    EXPECT_EQ(group.groups[0].first, L']');
    EXPECT_EQ(group.groups[0].second, L"bc");

    // A doubled opening bracket stands for one literal bracket and opens no group.
    Layout doubled = layout(L"[[");
    EXPECT_EQ(doubled.graphemes, (std::vector<std::wstring>{L"["}));
    EXPECT_TRUE(doubled.groups.empty());

    // An unclosed group runs to the end of the text and is still delivered; the result 1 tells the
    // caller about it.
    Layout open = layout(L"x[yz");
    EXPECT_EQ(open.result, 1);
    ASSERT_EQ(open.groups.size(), 1u);
    EXPECT_EQ(open.groups[0].second, L"yz");

    int calls = 0;
    // The first grapheme already returns false, so the walk ends before it reaches the bracket.
    // The break callback may be null.
    int result = ForEachGraphemeEx(
        L"ab[c]", -1, [&](const GRAPHEME::SSEGMENT&) { return ++calls > 5; }, nullptr,
        [](int c) { return c == L'[' ? int(L']') : 0; },
        [&](int, const GRAPHEME::SSEGMENT&) {
            ADD_FAILURE() << "no group after a stop";
            return true;
        });
    EXPECT_EQ(result, 100);
    EXPECT_EQ(calls, 1);
}

TEST(Graphemes, DecodeAndKeepPrintable)
{
    DecodedCodePoint pair = DecodeCodePoint(L"\U0001F600", 2);
    EXPECT_EQ(pair.code_point, 0x1F600u);
    EXPECT_EQ(pair.hr, S_OK);
    DecodedCodePoint base = DecodeCodePoint(L"e\u0301", 2);
    EXPECT_EQ(base.code_point, L'e');
    // 100 tells that more followed the code point returned: the e is given without its accent.
    EXPECT_EQ(base.hr, 100);
    EXPECT_EQ(DecodeCodePoint(L"\u0301\u0301", 2).hr, E_FAIL);
    EXPECT_EQ(DecodeCodePoint(nullptr, 1).hr, E_INVALIDARG);
    EXPECT_EQ(DecodeCodePoint(L"", 0).hr, E_FAIL);

    // The literal is split after \x01 because the e would be read as another hex digit. The
    // control character is dropped; the space and the accented e stay.
    std::wstring text = L"a b\x01" L"e\u0301";
    std::wstring out;
    ForEachGrapheme(text.c_str(), int(text.size()),
                    [&](const GRAPHEME::SSEGMENT& s) { return KeepPrintableGrapheme(text.c_str(), s, out); });
    EXPECT_EQ(out, L"a b" L"e\u0301");
    EXPECT_EQ(GetIcuCharFunctions(), nullptr);
}
