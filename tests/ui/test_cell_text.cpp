// Cell text drawing: alignment and shrinking inside the cell, the layout cache, the glow and the
// substitution of a text's last character for measuring.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/ui/grid_test_support.h"

using namespace ui_test;
using namespace menu2;

namespace {

// A font of 10-pixel glyphs and 20-pixel lines that records what it is asked.
class recording_font_t final : public ui::menu_font_t {
public:
    recording_font_t()
    {
        description_.logfont.lfHeight = 24;
    }
    // Width depends on the character count alone, so expected positions can be worked out by hand:
    // "abcd" is 40 by 20.
    SIZE measure(const wchar_t* text, int*) override { return SIZE{LONG(std::wcslen(text) * 10), 20}; }
    int height() const override { return 24; }
    int line_pitch() const override { return 20; }
    void draw(float, float, const wchar_t*, D3DCOLOR, D3DCOLOR) override {}
    SIZE measure_range(const wchar_t* text, int length, std::uint32_t flags, float sx, float sy) override
    {
        // A negative length means the text runs to its nul. The number of entries shows how often
        // a layout was really measured; the base class still computes the result.
        measured.push_back(length < 0 ? std::wstring(text) : std::wstring(text, std::size_t(length)));
        return menu_font_t::measure_range(text, length, flags, sx, sy);
    }
    void draw_range(float x, float y, const float* offsets, int count, const wchar_t* text, int length,
                    std::uint32_t flags, float sx, float sy, D3DCOLOR colour, D3DCOLOR shadow) override
    {
        // Nothing is painted. A null offset array counts as one copy, which lets a test tell the
        // plain text from the glow with its several offset copies.
        draws.push_back({x, y, offsets ? count : 1, length < 0 ? std::wstring(text) : std::wstring(text, length), sx,
                         colour, flags});
    }
    struct draw_t {
        float x, y;
        int copies;
        std::wstring text;
        float scale_x;
        D3DCOLOR colour;
        std::uint32_t flags;
    };
    std::vector<std::wstring> measured;
    std::vector<draw_t> draws;
};

// Gives each test a fresh recording font and a style built on it. Tests draw through draw() and
// then read the font's records.
class CellText : public GridTest {
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        font = std::make_shared<recording_font_t>();
        style = std::make_unique<font_style_t>(font);
    }
    // Length -2 is this helper's own mark for the item's whole text. It must differ from -1, which
    // is passed on and makes DrawCellText stop at the nul.
    void draw(CMenu2Item& item, float x, float y, float w, float h, std::uint32_t colour = 0xFFFFFFFFu,
              std::uint32_t glow = 0, std::int32_t length = -2)
    {
        const CMenu2Item::SDrawParam p{style.get(), &item, 0, 0, 0, x, y, w, h, nullptr};
        DrawCellText(p, style.get(), colour, glow, nullptr, item.text.c_str(),
                     length == -2 ? std::int32_t(item.text.size()) : length);
    }
    std::shared_ptr<recording_font_t> font;
    std::unique_ptr<font_style_t> style;
};

TEST_F(CellText, AlignmentInsideTheCell)
{
    // The cell is 100 by 24 at (10, 50) and the text 40 by 20. Right alignment adds 100 - 40 = 60
    // to x, and bottom alignment gives y = 50 + 24 - 20 = 54.
    struct case_t {
        std::uint32_t flags;
        float x, y;
    } cases[] = {
        {0, 10, 52},                                   // left, centred vertically: (24 - 20) / 2
        {ITEM_ALIGN_CENTRE, 10 + 30, 52},              // (100 - 40) / 2
        {ITEM_ALIGN_RIGHT, 10 + 60, 52},
        {ITEM_ALIGN_BOTTOM, 10, 54},
        {ITEM_ALIGN_TOP | ITEM_ALIGN_RIGHT, 10 + 60, 50},
    };
    for (const case_t& c : cases) {
        // The font is shared by all the cases, so old records must go before the check for exactly
        // one draw.
        font->draws.clear();
        CMenu2Item item(c.flags, L"abcd", any::CAny());
        draw(item, 10, 50, 100, 24);
        ASSERT_EQ(font->draws.size(), 1u) << c.flags;
        EXPECT_EQ(font->draws[0].x, c.x) << c.flags;
        EXPECT_EQ(font->draws[0].y, c.y) << c.flags;
    }
}

TEST_F(CellText, TopAlignmentAloneNeedsNoLayout)
{
    CMenu2Item item(ITEM_ALIGN_TOP, L"abcd", any::CAny());
    // Left and top alignment need no text size, so nothing is measured and the item gets no
    // layout. The position is still rounded to whole pixels: 10.4 to 10 and 50.6 to 51.
    draw(item, 10.4f, 50.6f, 100, 24);
    EXPECT_TRUE(font->measured.empty());
    EXPECT_EQ(item.layout, nullptr);
    ASSERT_EQ(font->draws.size(), 1u);
    EXPECT_EQ(font->draws[0].x, 10.0f);
    EXPECT_EQ(font->draws[0].y, 51.0f);
}

TEST_F(CellText, WideRightAlignedTextIsSqueezed)
{
    CMenu2Item item(ITEM_ALIGN_RIGHT | ITEM_SHRINK_X, L"abcdefghijklmnop", any::CAny()); // 160 pixels
    // The text is wider than the cell, so it is scaled to the 98 pixels left beside a 2-pixel
    // margin: 98 / 160 = 0.6125.
    draw(item, 0, 0, 100, 24);
    ASSERT_EQ(font->draws.size(), 1u);
    EXPECT_EQ(font->draws[0].x, 2.0f);
    EXPECT_FLOAT_EQ(font->draws[0].scale_x, 98.0f / 160.0f);
    // The style serves later draws too, so a scale left behind would squeeze the next cell.
    EXPECT_EQ(style->scale_x, 1.0f) << "the style's scale is put back";
}

TEST_F(CellText, LayoutIsMeasuredOnceUntilTheItemOrCellChanges)
{
    CMenu2Item item(ITEM_ALIGN_CENTRE, L"abcd", any::CAny());
    draw(item, 0, 0, 100, 24);
    // The second draw has the same item and cell size and uses the layout kept in the item. A new
    // width, and later a newly assigned item, each cost one more measurement.
    draw(item, 0, 0, 100, 24);
    EXPECT_EQ(font->measured.size(), 1u);
    draw(item, 0, 0, 120, 24);
    EXPECT_EQ(font->measured.size(), 2u);
    item = CMenu2Item(ITEM_ALIGN_CENTRE, L"abcdef", any::CAny());
    draw(item, 0, 0, 120, 24);
    EXPECT_EQ(font->measured.size(), 3u);
}

TEST_F(CellText, NothingForAnInvisibleColourOrAnEmptyText)
{
    CMenu2Item item(0, L"abcd", any::CAny());
    // Text alpha 0 suppresses the glow as well, even though the glow colour itself is opaque. The
    // next call has a visible colour but length 0.
    draw(item, 0, 0, 100, 24, 0x00FFFFFFu, 0xFF000000u);
    draw(item, 0, 0, 100, 24, 0xFFFFFFFFu, 0, 0);
    EXPECT_TRUE(font->draws.empty());
}

TEST_F(CellText, MinusOneLengthDrawsUpToTheNul)
{
    CMenu2Item item(ITEM_ALIGN_TOP, L"ab", any::CAny());
    // The string now holds nine characters with a nul after the second. A length taken from size()
    // would include the hidden part; -1 stops at the nul.
    item.text.push_back(L'\0');
    item.text += L"hidden";
    draw(item, 0, 0, 100, 24, 0xFFFFFFFFu, 0, -1);
    ASSERT_EQ(font->draws.size(), 1u);
    EXPECT_EQ(font->draws[0].text, L"ab");
}

TEST_F(CellText, GlowIsDrawnBehindTheText)
{
    CMenu2Item item(0, L"abcd", any::CAny());
    draw(item, 0, 0, 100, 24, 0xFFFFFFFFu, 0xFF102030u);
    // The glow is one call with eight offset copies and must come first, or it would cover the
    // text drawn by the second call.
    ASSERT_EQ(font->draws.size(), 2u);
    EXPECT_EQ(font->draws[0].copies, 8);
    // 0x5A is 90, and the lower three bytes are the glow's own colour unchanged.
    EXPECT_EQ(font->draws[0].colour, 0x5A102030u) << "alpha 90 at full text alpha";
    EXPECT_EQ(font->draws[0].flags & 0x900u, 0x900u);
    EXPECT_EQ(font->draws[1].copies, 1);
    EXPECT_EQ(font->draws[1].colour, 0xFFFFFFFFu);
}

TEST_F(CellText, GlowAlphaFollowsTheTextAlpha)
{
    EXPECT_EQ(GlowAlpha(255), 90);
    // The glow fades faster than the text: a straight line would give 90 x 128 / 255 = 45 here,
    // not 14.
    EXPECT_EQ(GlowAlpha(128), 14);
    EXPECT_EQ(GlowAlpha(0), 0);
}

TEST_F(CellText, TrailingCharacterSubstitution)
{
    // Rules look at the last character before any trailing spaces, and those spaces are kept. Two
    // rules share the full stop so that their order matters.
    const std::vector<trailing_rule_t> rules = {{L'.', L','}, {L'!', L'i'}, {L'.', L';'}};
    EXPECT_EQ(ApplyTrailingSubstitutions(L"Done.  ", rules), L"Done;  ") << "the last matching rule wins";
    EXPECT_EQ(ApplyTrailingSubstitutions(L"Go!", rules), L"Goi");
    EXPECT_EQ(ApplyTrailingSubstitutions(L"Go?", rules), L"Go?");
    EXPECT_EQ(ApplyTrailingSubstitutions(L"a\nb.", rules), L"a\nb.") << "no line breaks before it";
    // A text of spaces has no last character to replace and comes back unchanged.
    EXPECT_EQ(ApplyTrailingSubstitutions(L"   ", rules), L"   ");
    // The last character is the asterisk, for which there is no rule. Read as a pattern, the full
    // stop would match it and change the text.
    EXPECT_EQ(ApplyTrailingSubstitutions(L".*", rules), L".*") << "characters are compared, not patterns";
}

TEST_F(CellText, DefaultDrawUsesTheStateColour)
{
    CMenu2Item item(0, L"abcd", 0xFF00FF00u, any::CAny());
    // With 2 as the third value the item's green drops from 0xFF to 0x7F, while alpha stays full.
    const CMenu2Item::SDrawParam p{style.get(), &item, 2, 0, 0, 0, 0, 100, 24, nullptr};
    auto menu = make_menu(0, 0, 100, 100);
    CMenu2Item::CDefaultDraw{}(*menu, p);
    ASSERT_EQ(font->draws.size(), 1u);
    EXPECT_EQ(font->draws[0].colour, 0xFF007F00u);
}

} // namespace
