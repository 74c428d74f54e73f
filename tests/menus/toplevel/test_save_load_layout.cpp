// The save and load menus' layout: the figures at scale 1 (1280 x 720) and 1.5 (1920 x 1080), a
// letter box moving everything, the label allowance with and without its font, the bin, the
// message line, the card texts' places and the caption cut.
#include "menus/toplevel/save_load_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The cases fill this struct by position, so a new field must be added at the same place in every
// row. tab_row_y is a float because its value at scale 1.5 is 120.5.
struct expected_t {
    double scale;
    int tabs;
    int card_w, card_h, tab_w, tab_h, frame_x, frame_y, grid_y, tab_row_x;
    float tab_row_y;
    int thumb_w, thumb_h, margin;
    int title_top, tool_top, bin_x, bin_y, message_top, mode_gap;
};

TEST(SaveLoadLayout, FiguresAtScaleOneAndOneAndAHalf)
{
    // The number of tabs changes only tab_w. Figures are not the scale 1 integers multiplied up:
    // 68 x 1.5 is 102 but 103 is expected, and message_top goes from 16 to 35, not 24. Both scales
    // therefore need their own rows.
    const expected_t cases[] = {
        {1.0, 10, 450, 110, 82, 30, 255, 85, 115, 330, 80.0f, 166, 94, 8, 20, 582, 1171, 657, 16, 52},
        {1.0, 12, 450, 110, 68, 30, 255, 85, 115, 330, 80.0f, 166, 94, 8, 20, 582, 1171, 657, 16, 52},
        {1.5, 10, 675, 165, 123, 45, 382, 128, 173, 495, 120.5f, 249, 140, 12, 30, 876, 1748, 970, 35, 102},
        {1.5, 12, 675, 165, 103, 45, 382, 128, 173, 495, 120.5f, 249, 140, 12, 30, 876, 1748, 970, 35, 102},
    };
    for (const expected_t& e : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << e.scale << ", " << e.tabs << " tabs");
        const int width = int(1280 * e.scale);
        const raw_save_load_menu_t l = ComputeSaveLoadLayout(e.scale, 0, 0, width, e.tabs);
        EXPECT_EQ(l.card_w, e.card_w);
        EXPECT_EQ(l.card_h, e.card_h);
        // Sizes that follow from others are computed here and not listed: two columns of 450 give
        // 900, five rows of 110 give 550, and the frame adds the tab row for 580.
        EXPECT_EQ(l.grid_w, 2 * e.card_w);
        EXPECT_EQ(l.grid_h, 5 * e.card_h);
        EXPECT_EQ(l.tab_w, e.tab_w);
        EXPECT_EQ(l.tab_h, e.tab_h);
        EXPECT_EQ(l.frame_w, 2 * e.card_w);
        EXPECT_EQ(l.frame_h, 5 * e.card_h + e.tab_h);
        EXPECT_EQ(l.frame_x, e.frame_x);
        EXPECT_EQ(l.frame_y, e.frame_y);
        EXPECT_EQ(l.grid_x, e.frame_x);
        EXPECT_EQ(l.grid_y, e.grid_y);
        EXPECT_EQ(l.tab_row_x, float(e.tab_row_x));
        EXPECT_EQ(l.tab_row_y, e.tab_row_y);
        EXPECT_EQ(l.thumb_w, e.thumb_w);
        EXPECT_EQ(l.thumb_h, e.thumb_h);
        EXPECT_EQ(l.margin, e.margin);
        EXPECT_EQ(l.title_top, e.title_top);
        EXPECT_EQ(l.tool_top, e.tool_top);
        EXPECT_EQ(l.bin_anchor_x, e.bin_x);
        EXPECT_EQ(l.bin_anchor_y, e.bin_y);
        EXPECT_EQ(l.message_top, e.message_top);
        EXPECT_EQ(l.mode_gap, float(e.mode_gap));
    }
}

TEST(SaveLoadLayout, TheLetterBoxMovesTheFrameButNotItsSize)
{
    const raw_save_load_menu_t plain = ComputeSaveLoadLayout(1.0, 0, 0, 1280, 10);
    // The width is the whole window: 1280 plus a 40 pixel bar on both sides.
    const raw_save_load_menu_t boxed = ComputeSaveLoadLayout(1.0, 40, 30, 1360, 10);
    EXPECT_EQ(boxed.frame_x, plain.frame_x + 40);
    EXPECT_EQ(boxed.frame_y, plain.frame_y + 30);
    EXPECT_EQ(boxed.title_top, plain.title_top + 30);
    EXPECT_EQ(boxed.card_w, plain.card_w);
    // The message is centred at 55% of the full width and ignores the frame's offset: 748 minus
    // half of the 100 pixel text is 698.
    EXPECT_EQ(MessageLeft(boxed, 100), int(0.55 * 1360) - 50);
}

TEST(SaveLoadLayout, LabelAllowanceMeasuresOrCountsGraphemes)
{
    const raw_save_load_menu_t l = ComputeSaveLoadLayout(1.0, 0, 0, 1280, 10);
    // The expected values below are worked out from a menu font of 23, so a different font size
    // makes them meaningless and the test stops.
    ASSERT_EQ(l.menu_font, 23);
    // Ten pixels per UTF-16 unit makes "Save", the longest label, 40 wide. In the fontless case
    // the accented label has five units but four graphemes; counting units would give 10 x 23 / 2
    // = 115 instead of 92.
    auto ten_a_character = [](const std::wstring& t) { return int(t.size()) * 10; };
    // q = int(4 x 40 / 20) = 8: 8 x 23 / 2.
    EXPECT_FLOAT_EQ(LabelAllowance(l, {L"Save", L"Lo"}, ten_a_character, 20), 92.0f);
    // Without the font: q = 2 x 4 graphemes ("e" with a combining accent is one).
    EXPECT_FLOAT_EQ(LabelAllowance(l, {L"Sa", L"Lo\u0301ad"}, nullptr, 0), 92.0f);
    // left = int(255 - 92 - 67.2 - 0.25 x 48 + 0.5)
    EXPECT_EQ(SideMenuLeft(l, 92.0f), 84);
    EXPECT_EQ(ModeMenuTop(l, false, 0), 85) << "without a title image the mode menu starts at the frame's top";
    // Title top, image height and mode gap add up to 112, so a taller title image pushes the mode
    // menu down.
    EXPECT_EQ(ModeMenuTop(l, true, 40), 20 + 40 + 52);
    // The title is centred on 127.5, half of the frame's left edge at 255, then moved left by half
    // of the last argument. The added 0.5 rounds: 73.
    EXPECT_EQ(TitleLeft(l, 100, 10), int(127.5 - 50 - 5 + 0.5));
}

TEST(SaveLoadLayout, BinRectangleNeedsItsImage)
{
    const raw_save_load_menu_t l = ComputeSaveLoadLayout(1.0, 0, 0, 1280, 10);
    // Without the image the rectangle has no area, so no point lies in it, not even its own
    // corner.
    const bin_rect_t none = BinRect(l, false, 64, 64);
    EXPECT_EQ(none.right - none.left, 0);
    EXPECT_FALSE(none.contains(0, 0));
    const bin_rect_t bin = BinRect(l, true, 64, 48);
    // The anchor is neither a corner nor the centre: the image starts half its width to the right
    // of it and half its height above, at (1203, 633). Unequal sides show up a swap of width and
    // height.
    EXPECT_EQ(bin.left, 1171 + 32);
    EXPECT_EQ(bin.top, 657 - 24);
    EXPECT_EQ(bin.right, bin.left + 64);
    EXPECT_EQ(bin.bottom, bin.top + 48);
    EXPECT_TRUE(bin.contains(bin.left, bin.top));
    EXPECT_FALSE(bin.contains(bin.right, bin.top)) << "right and bottom are outside";
}

TEST(SaveLoadLayout, CardTextPlaces)
{
    const raw_save_load_menu_t l = ComputeSaveLoadLayout(1.0, 0, 0, 1280, 10);
    // The lift of 4.375 is taken off every y below. The last two arguments are the measured width
    // and height of the text, which matter only for places tied to the right or bottom edge.
    const float lift = 3.5f * 1.25f;
    // F15 = 19, F12 = 15, m = 8.
    EXPECT_FLOAT_EQ(CardTextPlace(l, 0, 30, 20).x, 8.0f);
    EXPECT_FLOAT_EQ(CardTextPlace(l, 0, 30, 20).y, 16.0f - 4.0f - lift);
    // The offset of 38 is twice the 19 pixel font.
    EXPECT_FLOAT_EQ(CardTextPlace(l, 1, 30, 20).x, 8.0f + 38.0f);
    EXPECT_FLOAT_EQ(CardTextPlace(l, 1, 30, 20).y, 16.0f - lift);
    EXPECT_FLOAT_EQ(CardTextPlace(l, 2, 30, 20).x, 8.0f + 15.0f);
    EXPECT_FLOAT_EQ(CardTextPlace(l, 2, 30, 20).y, 2.75f * 1.25f + (110 - 24) / 2.0f - lift);
    // This text ends where the thumbnail's space begins, so x depends on its width: 450 - 166 - 16
    // - 100 = 168. A text 20 wider would start at 148.
    EXPECT_FLOAT_EQ(CardTextPlace(l, 3, 100, 15).x, 450.0f - 166 - 16 - 100);
    EXPECT_FLOAT_EQ(CardTextPlace(l, 3, 100, 15).y, 110.0f - 8 - 15 + 7 * 1.25f - lift);
    EXPECT_FLOAT_EQ(CardTextPlace(l, 4, 40, 19).x, 8.0f + 9.0f);
    // Measured from the card's bottom edge: 4 + 110 - 8 - 19 + 0.625 - 4.375 = 83.25.
    EXPECT_FLOAT_EQ(CardTextPlace(l, 4, 40, 19).y, 4.0f + 110 - 8 - 19 + 0.25f * 2.5f - lift);
}

TEST(SaveLoadLayout, FrameGridLines)
{
    const raw_save_load_menu_t l = ComputeSaveLoadLayout(1.0, 0, 0, 1280, 12);
    const std::vector<grid_line_t> lines = FrameGridLines(l);
    // The order is fixed and the indices below rely on it: the middle line, then five row lines,
    // then one line for each of the 12 tabs.
    ASSERT_EQ(lines.size(), 1u + 5u + 12u);
    EXPECT_EQ(lines[0].x0, 705.0f) << "the middle line";
    EXPECT_EQ(lines[0].y0, 115.0f);
    EXPECT_EQ(lines[0].y1, 665.0f);
    EXPECT_EQ(lines[1].y0, 115.0f);
    // Row lines mark the top of each row, so the fifth is at 115 + 440 = 555 and the bottom edge
    // at 665 gets none.
    EXPECT_EQ(lines[5].y0, 115.0f + 4 * 110) << "no line under the last row";
    // Row lines start one pixel inside the frame's left edge at 255 and run to its right edge, 255
    // + 900.
    EXPECT_EQ(lines[1].x0, 256.0f);
    EXPECT_EQ(lines[1].x1, 1155.0f);
    EXPECT_EQ(lines[6].x0, 330.0f);
    // Tab lines follow at the tab width: 330 + 68 = 398.
    EXPECT_EQ(lines[7].x0, 398.0f);
    EXPECT_EQ(lines[6].y0, 81.0f);
    EXPECT_EQ(lines[6].y1, 110.0f);
}

TEST(SaveLoadLayout, ACaptionTooWideIsCutAtItsEnd)
{
    // At ten pixels a character, 100 holds ten characters. The cut keeps exactly those, including
    // the trailing space, and adds no ellipsis.
    auto ten = [](const std::wstring& t) { return int(t.size()) * 10; };
    EXPECT_EQ(FitCaption(L"Short", 100, ten), L"Short");
    EXPECT_EQ(FitCaption(L"A caption far too wide", 100, ten), L"A caption ");
    EXPECT_EQ(FitCaption(L"Wide", 5, ten), L"Wide") << "whole when not one character fits";
    const raw_save_load_menu_t l = ComputeSaveLoadLayout(1.0, 0, 0, 1280, 10);
    // The caption gets what the card leaves after the 15 pixel offset, the thumbnail and two
    // margins of 8: 253.
    EXPECT_EQ(l.caption_allowance, 450 - 15 - 166 - 16);
}

} // namespace
