/*
 * Checks how message text is broken into lines, indented, given ruby, coloured and scheduled for
 * reveal, with widths small enough to work out by hand. A face with a constant step feeds
 * LayoutMessageText, which passes its runs to a sink that either stores them for comparison or
 * forwards them to the reveal records. Those records, their clocks and the text settings are
 * global and outlive a test, so the tests that count records clear them first. The remaining tests
 * call the markup, length and word helpers directly.
 */
#include "script_scene/message/message_window.h"
#include "script_scene/message/reading_modes.h"
#include "script_scene/message/reveal.h"
#include "script_scene/message/text_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace message;

// Every code unit `step` pixels wide; colour codes in square brackets take no room.
class FixedFace : public MessageFace {
public:
    explicit FixedFace(int step, uint32_t draw_flags = 0) : step_(step), draw_flags_(draw_flags) {}
    // Brackets are counted out by state: with step 10, `[FF0000]ab[]` measures 20. A bracket left
    // open hides the rest of the text, so `[[` measures 0.
    int Measure(std::wstring_view text) const override
    {
        int w = 0;
        bool in_code = false;
        for (wchar_t c : text) {
            if (c == L'[')
                in_code = true;
            else if (c == L']')
                in_code = false;
            else if (!in_code)
                w += step_;
        }
        return w;
    }
    int CellSize() const override { return 10; }
    int LineHeight() const override { return 12; }
    uint32_t StyleFlags() const override { return 0; }
    uint32_t DrawFlags() const override { return draw_flags_; }

private:
    int step_;
    uint32_t draw_flags_;
};

// The defaulted comparison covers every field, so comparing two vectors of these checks position,
// text, colour and drawing order at once.
struct Drawn {
    int x, y;
    std::wstring text;
    uint32_t colour;
    bool operator==(const Drawn&) const = default;
};

class RecordingSink : public LayoutSink {
public:
    // Readings are told from base text by the address of the face, which works because RubyFace
    // returns the same object on every call. The text is copied because a view need not outlive
    // the call.
    void DrawRun(MessageFace& face, int x, int y, std::wstring_view text, uint32_t colour, uint32_t*) override
    {
        (&face == ruby.get() ? ruby_drawn : drawn).push_back({x, y, std::wstring(text), colour});
    }
    // Nothing goes into `drawn` on this path; a revealed layout is inspected through
    // RevealRecords. The 0.05 matches the draw time in rules(), and the expected record times
    // depend on it.
    void Reveal(const MessageFacePtr& face, int x, int y, std::wstring_view text, uint32_t colour,
                bool advance) override
    {
        AppendRevealRecord(face, x, y, colour, text, advance, 0.05);
    }
    MessageFacePtr RubyFace() override { return ruby; }

    std::vector<Drawn> drawn, ruby_drawn;
    // Step 4 against the base face's 10 lets a reading come out narrower or wider than its base:
    // `xyz` is 12 over `ab` at 20, `wxyz` is 16 over `a` at 10.
    MessageFacePtr ruby = std::make_shared<FixedFace>(4);
};

LayoutRules rules(int columns)
{
    LayoutRules r;
    r.columns = columns;  // right edge at ceil(10 (columns + 2) + 7.5)
    r.no_line_start = L"!),.:;?]}";
    r.openers = L"([{'\"";
    r.indent = L"";
    r.draw_time = 0.05;
    return r;
}

struct Laid {
    LayoutResult result;
    std::vector<Drawn> drawn;
};

Laid lay(const LayoutRules& r, const std::wstring& text, bool reveal = false)
{
    RecordingSink sink;
    Laid out;
    out.result = LayoutMessageText(r, 0, 0, 20, text, 0xFFFFFFFF, std::make_shared<FixedFace>(10), reveal, sink);
    out.drawn = sink.drawn;
    return out;
}

TEST(MessageTextLayout, EmptyTextIsOneLineWithoutUnits)
{
    const Laid laid = lay(rules(3), L"");
    EXPECT_TRUE(laid.result.ok);
    EXPECT_EQ(laid.result.lines, 1);
    EXPECT_EQ(laid.result.units, 0);
    EXPECT_TRUE(laid.drawn.empty());
}

// The first letter of a word arrives as its own run and the rest, with the trailing space, as a
// second one, hence six runs for three words. The second line's y of 20 is the line step given to
// LayoutMessageText, not the face's LineHeight of 12.
TEST(MessageTextLayout, WordsBreakOnlyAtTheStartOfTheNextWord)
{
    // Right edge 58: "ab cd " is 60 wide, so the line ends after "ab ".
    const Laid laid = lay(rules(3), L"ab cd ef");
    EXPECT_EQ(laid.result.lines, 2);
    // The spaces count as units too: all eight characters of the text.
    EXPECT_EQ(laid.result.units, 8);
    const std::vector<Drawn> expected = {
        {0, 0, L"a", 0xFFFFFFFF},  {10, 0, L"b ", 0xFFFFFFFF}, {0, 20, L"c", 0xFFFFFFFF},
        {10, 20, L"d ", 0xFFFFFFFF}, {30, 20, L"e", 0xFFFFFFFF}, {40, 20, L"f", 0xFFFFFFFF},
    };
    EXPECT_EQ(laid.drawn, expected);
}

// Three columns put the right edge at 58, one column at 38. So `abcd` breaks after `abc` (30 fits,
// 40 does not), while `12345` overflows at 50 because its digits may not be parted. In the repeats
// case five letters fill 50 and the hyphen is added to the cut run, ending at 60.
TEST(MessageTextLayout, LineBreakRules)
{
    struct Case {
        const wchar_t* name;
        bool word_divider;
        int columns;
        const wchar_t* text;
        int lines;
        std::vector<std::wstring> runs;
    };
    const Case cases[] = {
        // The closing full stop may hang up to 1.5 em past the right edge (60 <= 73).
        {L"prohibited at start hangs", true, 3, L"abcde.", 1, {L"a", L"bcde."}},
        // A word longer than the line is emitted whole.
        {L"long word overflows", true, 3, L"abcdefgh", 1, {L"a", L"bcdefgh"}},
        // Five equal graphemes in a row let words break anywhere, with a hyphen at the cut.
        {L"repeats break with a hyphen", true, 3, L"aaaaaaaaaa", 2, {L"aaaaa\u2010", L"aaaaa"}},
        // Without word dividers digits stay together and letters break anywhere.
        {L"digits stay together", false, 1, L"12345", 1, {L"1", L"2345"}},
        {L"letters break anywhere", false, 1, L"abcd", 2, {L"abc", L"d"}},
        {L"newline starts a line", true, 3, L"ab\ncd", 2, {L"a", L"b", L"c", L"d"}},
    };
    for (const Case& c : cases) {
        LayoutRules r = rules(c.columns);
        r.word_divider = c.word_divider;
        const Laid laid = lay(r, c.text);
        EXPECT_EQ(laid.result.lines, c.lines) << c.name;
        std::vector<std::wstring> runs;
        for (const Drawn& d : laid.drawn)
            runs.push_back(d.text);
        EXPECT_EQ(runs, c.runs) << c.name;
    }
}

TEST(MessageTextLayout, LineHeadIndent)
{
    LayoutRules r = rules(10);
    r.indent = L"  ";
    // An indent already typed on the first line counts once; other heads get the indent's width.
    Laid laid = lay(r, L"  ab");
    ASSERT_FALSE(laid.drawn.empty());
    EXPECT_EQ(laid.drawn[0].x, 20);
    laid = lay(r, L"ab");
    EXPECT_EQ(laid.drawn[0].x, 20);
    // An opening character hangs: nothing added with a monospaced font, the width difference with
    // a proportional one.
    laid = lay(r, L"(ab");
    EXPECT_EQ(laid.drawn[0].x, 0);
    RecordingSink sink;
    LayoutMessageText(r, 0, 0, 20, L"(ab", 0xFFFFFFFF, std::make_shared<FixedFace>(10, kDrawProportional), false,
                      sink);
    // The indent is 20 wide and the bracket 10, so the bracket starts at 20 - 10 = 10 and the text
    // after it lines up at 20.
    EXPECT_EQ(sink.drawn[0].x, 10);
}

TEST(MessageTextLayout, RubyIsCentredOrSpreadOverItsBase)
{
    const int ruby_y = RubyLineOffset(25);
    EXPECT_EQ(ruby_y, -14);
    RecordingSink narrow;
    LayoutMessageText(rules(10), 0, 0, 20, L"{ab/xyz}", 0xFFFFFFFF, std::make_shared<FixedFace>(10), false, narrow);
    // Base 20, reading 12 in three graphemes: gaps of 2 before, between and after.
    const std::vector<Drawn> spread = {{2, ruby_y, L"x", 0xFFFFFFFF}, {8, ruby_y, L"y", 0xFFFFFFFF},
                                       {14, ruby_y, L"z", 0xFFFFFFFF}};
    EXPECT_EQ(narrow.ruby_drawn, spread);
    // A ruby base is drawn as one run, unlike a plain word, whose first letter comes separately.
    ASSERT_EQ(narrow.drawn.size(), 1u);
    EXPECT_EQ(narrow.drawn[0].text, L"ab");

    RecordingSink wide;
    LayoutMessageText(rules(10), 0, 0, 20, L"{a/wxyz}", 0xFFFFFFFF, std::make_shared<FixedFace>(10), false, wide);
    ASSERT_EQ(wide.ruby_drawn.size(), 4u);
    // The reading is 16 wide over a base of 10, so it sticks out by 3 on each side: its letters
    // stand at -3, 1, 5 and 9.
    EXPECT_EQ(wide.ruby_drawn[0].x, -3);
    EXPECT_EQ(wide.ruby_drawn[3].x, 9);

    LayoutRules off = rules(10);
    off.use_ruby = false;
    RecordingSink none;
    // With ruby off the base stays and the reading is dropped. Groups with an empty base draw
    // nothing, and a group without a slash is plain base text.
    LayoutMessageText(off, 0, 0, 20, L"{ab/xyz}{/q}{}{cd}", 0xFFFFFFFF, std::make_shared<FixedFace>(10), false, none);
    EXPECT_TRUE(none.ruby_drawn.empty());
    std::vector<std::wstring> runs;
    for (const Drawn& d : none.drawn)
        runs.push_back(d.text);
    EXPECT_EQ(runs, (std::vector<std::wstring>{L"ab", L"cd"}));
}

// `[FF0000]` sets a colour, `[]` returns to the colour passed in, and `[[` stands for one literal
// bracket, which leaves four records.
TEST(MessageTextLayout, RevealSchedulesGraphemesWithInlineColours)
{
    ClearRevealRecords();
    RecordingSink sink;
    const LayoutResult result = LayoutMessageText(rules(10), 0, 0, 20, L"[FF0000]ab[]c[[", 0xFFFFFFFF,
                                                  std::make_shared<FixedFace>(10), true, sink);
    EXPECT_TRUE(result.ok);
    const auto& records = RevealRecords();
    ASSERT_EQ(records.size(), 4u);
    const wchar_t* texts[] = {L"a", L"b", L"c", L"["};
    const uint32_t colours[] = {0xFFFF0000, 0xFFFF0000, 0xFFFFFFFF, 0xFFFFFFFF};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(records[i].text, texts[i]);
        EXPECT_EQ(records[i].colour, colours[i]) << i;
        EXPECT_DOUBLE_EQ(records[i].time, 0.05 * double(i));
    }
    // The clock stands one step past the last record's 0.15, where the next grapheme would be
    // scheduled.
    EXPECT_DOUBLE_EQ(RevealClock(), 0.2);
    EXPECT_FALSE(AllRevealRecordsDrawn());
    // At 0.06 only the records timed 0 and 0.05 are due. The later draw returns 2 rather than 4
    // because records already drawn are not counted again.
    TextClock() = 0.06;
    EXPECT_EQ(DrawDueRevealRecords(0, 0), 2);
    RevealAllNow();
    EXPECT_EQ(DrawDueRevealRecords(0, 0), 2);
    EXPECT_TRUE(AllRevealRecordsDrawn());
    ClearRevealRecords();
    EXPECT_DOUBLE_EQ(RevealClock(), 0.0);
}

TEST(MessageTextLayout, TheSceneResetPutsTheTextSettingsBack)
{
    RecordingSink sink;
    LayoutMessageText(rules(10), 0, 0, 20, L"ab", 0xFFFFFFFF, std::make_shared<FixedFace>(10), true, sink);
    // Draw time, draw point and column count are moved away from the values expected below, so a
    // setting the reset skipped would show.
    TextDrawTimeSetting() = 0.5;
    GetTextDrawPoint() = TextDrawPoint{10, 20};
    TextColumnCount() = 40;
    GetEnterCursorFlags() = EnterCursorFlags{false, true, true};
    ResetMessageText();
    EXPECT_TRUE(RevealRecords().empty());
    EXPECT_DOUBLE_EQ(RevealClock(), 0.0);
    EXPECT_LT(TextDrawTimeSetting(), 0.0);
    EXPECT_FALSE(GetTextDrawPoint().is_set());
    EXPECT_EQ(TextColumnCount(), 28);
    EXPECT_TRUE(GetEnterCursorFlags().enabled);
    EXPECT_FALSE(GetEnterCursorFlags().follow_text);
    EXPECT_FALSE(GetEnterCursorFlags().suppressed);
}

// A draw time of 0 overrides the request to reveal: the text goes straight to DrawRun, as the two
// runs `a` and `bc`.
TEST(MessageTextLayout, NoRevealWithoutDrawTime)
{
    ClearRevealRecords();
    LayoutRules r = rules(10);
    r.draw_time = 0;
    RecordingSink sink;
    LayoutMessageText(r, 0, 0, 20, L"abc", 0xFFFFFFFF, std::make_shared<FixedFace>(10), true, sink);
    EXPECT_TRUE(RevealRecords().empty());
    EXPECT_EQ(sink.drawn.size(), 2u);
}

TEST(MessageTextLayout, InlineColourCodes)
{
    EXPECT_EQ(ParseInlineColour(L"FF0000", 0xFFFFFFFF, 0), 0xFFFF0000u);
    // The code's alpha is scaled by the base colour's: 0x80 * 0x80 / 0xFF gives 0x40. The
    // six-digit code above has no alpha of its own and ends up with the base's 0xFF.
    EXPECT_EQ(ParseInlineColour(L"80FF0000", 0x80FFFFFF, 0), 0x40FF0000u);
    EXPECT_EQ(ParseInlineColour(L"", 0xFF123456, 0), 0xFF123456u);
    EXPECT_EQ(ParseInlineColour(L"FF0000", 0xFF123456, kStyleFixedColour), 0xFF123456u);
}

TEST(MessageTextLayout, PlainTextAndLength)
{
    EXPECT_EQ(StripMessageMarkup(L"{ab/xy}c[FF0000]d\n{/z}{ef}", 0), L"abcd\nef");
    EXPECT_EQ(GetMessageLength(L"{ab/xy}c", 2, 0), 3u);
    EXPECT_EQ(GetMessageLength(L"{ab/xy}c", 0, 0), 3u);
    EXPECT_EQ(GetMessageLength(L"{ab/xy}c", 1, 0), 3u);
    EXPECT_EQ(GetMessageLength(L"", 2, 0), 0u);
    // Mode 2 counts the emoji as one, giving 4 with the newline included; mode 0 counts its two
    // UTF-16 code units, giving 5.
    EXPECT_EQ(GetMessageLength(L"a\U0001F600\nb", 2, 0), 4u);
    EXPECT_EQ(GetMessageLength(L"a\U0001F600\nb", 0, 0), 5u);
}

// The y of 14 is the opposite of RubyLineOffset(25), so a reading over the first line lands at 0
// instead of above the starting point.
TEST(MessageTextLayout, DrawPointStart)
{
    const DrawPointOffset start = DrawPointStart(25);
    EXPECT_EQ(start.x, 2);
    EXPECT_EQ(start.y, 14);
}

TEST(MessageTextLayout, WordGlue)
{
    EXPECT_TRUE(IsWordGlue(L"a"));
    EXPECT_TRUE(IsWordGlue(L"7"));
    // A no-break space holds the words on both sides together, where an ordinary space lets the
    // line break.
    EXPECT_TRUE(IsWordGlue(L"\u00A0"));
    EXPECT_FALSE(IsWordGlue(L" "));
    EXPECT_FALSE(IsWordGlue(L"."));
    EXPECT_TRUE(IsDigitGrapheme(L"3"));
    EXPECT_FALSE(IsDigitGrapheme(L"x"));
}

} // namespace
