// The image and character-code tables, glyph and kerning tables, and the picture widgets built
// on them: image boxes, image gauges and image texts laid out from hand-made tables.
#include <cmath>
#include <limits>

#include "tests/ui/widget/widget_test_support.h"
#include "ui/widget/image_box.h"
#include "ui/widget/image_text.h"

using namespace tovel::widget;
using widget_test::charcode;
using widget_test::glyph;
using widget_test::image;
using widget_test::kern;
using widget_test::plain_context;

namespace {

// Stands in the hand-made tables for an anchor or extent that is not given. NaN compares unequal
// even to itself, so code must test for it explicitly.
const float nan_f = std::numeric_limits<float>::quiet_NaN();

class ImageTables : public widget_test::TableFixture {};

} // namespace

// The ids are out of order and 3 appears twice, so a lookup that needs sorted records, or lets the
// last duplicate win, fails here.
TEST_F(ImageTables, LookupFindsTheFirstRecordOfAnIdInFileOrder)
{
    write_tables({image(7, 0, 0, 0, 0, 8, 8, "b"), image(3, 0, 0, 0, 0, 1, 1, "first"),
                  image(3, 0, 0, 0, 0, 2, 2, "second")},
                 {});
    ASSERT_NE(find_image(3), nullptr);
    EXPECT_EQ(image_file_name(*find_image(3)), "first");
    EXPECT_EQ(find_image(7)->right, 8.0f);
    EXPECT_EQ(find_image(4), nullptr);
    // A negative id is treated like any unknown one and gives null, so callers need no range check
    // of their own.
    EXPECT_EQ(find_image(-1), nullptr);
}

TEST_F(ImageTables, FileNameIsReadWithinItsThirtyTwoBytes)
{
    imageinf_t full = image(1, 0, 0, 0, 0, 1, 1, "");
    // Fills the whole array, so the reader has to stop at the field's size. Running on into icon
    // would add "bbbb" to the name.
    std::memset(full.file, 'a', sizeof full.file); // no terminator
    full.icon = 0x62626262;                        // a neighbour that must not be read as text
    EXPECT_EQ(image_file_name(full), std::string(32, 'a'));
    // Names are taken relative to the bmp folder. The leading ".." leads out of it to its
    // neighbour, and the result is lower case with the ".." folded away.
    const imageinf_t sprite = image(2, 0, 0, 0, 0, 1, 1, "..\\SPRITE\\pic");
    const std::wstring path = image_file_path(sprite);
    EXPECT_NE(path.find(L"sprite\\pic"), std::wstring::npos) << path;
    EXPECT_EQ(path.find(L".."), std::wstring::npos) << path;
    EXPECT_NE(image_file_path(image(3, 0, 0, 0, 0, 1, 1, "pic")).find(L"bmp\\pic"), std::wstring::npos);
}

TEST_F(ImageTables, GlyphAndKerningTablesOfAFont)
{
    // Font 5 is spread over two records, which are merged in file order; where both define a code
    // or pair, the second record wins.
    write_tables({}, {charcode(5, {glyph(0, 100, 1, 10, 9), glyph(2, 102, 0, 12, 12), kern(10, 7, -2.5f),
                                   kern(0, 0, 9.0f)}),
                      charcode(5, {glyph(2, 202, 0, 14, 13), kern(10, 7, -3.0f)}),
                      charcode(6, {kern(1, 2, 1.0f)})});
    const glyph_table_t& g = glyph_table(5);
    // The table is indexed by code, so its size is the highest code plus one: codes 0 and 2 give
    // three entries, with a default one at 1.
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[0].image_id, 100);
    // Code -1 marks the gap. A test on image_id alone would not do, since the default there is 0,
    // which could be a real id.
    EXPECT_EQ(g[1].code, -1); // undefined codes hold the default entry
    EXPECT_EQ(g[1].image_id, 0);
    EXPECT_EQ(g[2].image_id, 202); // the later entry replaces the earlier one
    const kerning_table_t& k = kerning_table(5);
    // The pair (0, 0) is dropped although its amount is 9, so emptiness is judged by the codes and
    // not by the amount.
    ASSERT_EQ(k.size(), 1u); // the (0, 0) pair is empty
    EXPECT_EQ(k.at(10).at(7), -3.0f);
    // Only kerning pairs: no glyphs. An unknown font: nothing.
    EXPECT_TRUE(glyph_table(6).empty());
    // Font 6 has kerning but no glyphs, so one table being empty says nothing about the other.
    EXPECT_EQ(kerning_table(6).at(1).at(2), 1.0f);
    EXPECT_TRUE(glyph_table(99).empty());
    EXPECT_TRUE(kerning_table(99).empty());
}

TEST_F(ImageTables, GlyphCodesOutsideTheirRangeAreRejected)
{
    // Valid codes run from 0 to 4095. The entries sit just outside each end, far outside, and on
    // the last valid code.
    const charcodeinf_t bad = charcode(1, {glyph(-5, 1, 0, 1, 1), glyph(4096, 1, 0, 1, 1), glyph(70000, 1, 0, 1, 1),
                                           glyph(4095, 2, 0, 1, 1)});
    std::vector<std::string> rejected;
    // Builds straight from a range of one record, without table files, so the rejected messages
    // can be collected.
    const glyph_table_t g = build_glyph_table(&bad, &bad + 1, &rejected);
    // A bad entry is reported and skipped, and the rest of its record is still read: code 4095
    // comes last and must get in.
    ASSERT_EQ(rejected.size(), 3u);
    EXPECT_NE(rejected[0].find("glyph code -5"), std::string::npos);
    EXPECT_NE(rejected[1].find("glyph code 4096"), std::string::npos);
    EXPECT_NE(rejected[2].find("glyph code 70000"), std::string::npos);
    // The size follows the highest accepted code, 4095 + 1. Letting 70000 in would have stretched
    // the table to 70001 entries.
    ASSERT_EQ(g.size(), 4096u);
    EXPECT_EQ(g[4095].image_id, 2);
}

TEST_F(ImageTables, IconSheetsNeedAtLeastOnePixelOfWidth)
{
    // The widths are 0, half a pixel, NaN and 20. The half pixel is cut to 0, and a NaN must be
    // caught before it is turned into a whole number.
    write_tables({image(1, 0, 0, 0, 0, 0, 16, "icons"), image(2, 0, 0, 4, 0, 4.5f, 16, "icons"),
                  image(3, 0, 0, 0, 0, nan_f, 16, "icons"), image(4, 0, 0, 0, 0, 20, 16, "icons")},
                 {});
    std::string why;
    // The reason text is optional: this call asks for it and names the image, while the next ones
    // leave the argument out.
    EXPECT_EQ(icon_division(*find_image(1), &why), 0);
    EXPECT_NE(why.find("image 1"), std::string::npos);
    EXPECT_EQ(icon_division(*find_image(2)), 0);
    EXPECT_EQ(icon_division(*find_image(3)), 0);
    EXPECT_EQ(icon_division(*find_image(4)), 20);
    // Rejected sheets and unknown ids give no sheet.
    EXPECT_EQ(create_image_texture(1), nullptr);
    EXPECT_EQ(create_image_texture(55), nullptr);
}

TEST_F(ImageTables, MissingTableFilesLeaveEverythingEmpty)
{
    tovel::data::set_data_folder(marovel::test::scratch_folder(L"widget_no_tables"));
    // The tables are dropped after the folder changes, so the lookups below cannot be answered
    // from records read earlier.
    image_table().reset();
    charcode_table().reset();
    EXPECT_EQ(find_image(1), nullptr);
    EXPECT_TRUE(glyph_table(1).empty());
    image_text_t text(1, vector2_t{10, 10}, 1.0, 1.0f);
    // Both digits of 42 lack a glyph, so the layout yields no boxes and a zero pen width.
    text.set_number(42);
    tovel::draw::context_t ctx = plain_context();
    text.prepare(ctx);
    EXPECT_TRUE(text.glyph_boxes().empty());
    EXPECT_EQ(text.pen_width(), 0.0f);
}

TEST_F(ImageTables, ImageBoxPlacesItsPictureByTheAnchor)
{
    ui_test::world_t::pictures[L"sheet"] = SIZE{64, 32};
    // Pictures 1 and 2 cut the same 16 x 8 piece out of the sheet, (8, 4) to (24, 12), and differ
    // just in the anchor.
    write_tables({image(1, nan_f, nan_f, 8, 4, 24, 12, "sheet"), image(2, 0, 0, 8, 4, 24, 12, "sheet"),
                  image(3, -2, -1, 32, 0, nan_f, nan_f, "sheet"), image(4, 0, 0, 0, 0, 5, 5, "absent")},
                 {});
    tovel::draw::context_t ctx = plain_context();
    struct case_t {
        int32_t id;
        float scale;
        rect_t quad;
    };
    // For id 1 the centre gives 100 - 8 = 92 and 50 - 4 = 46. For id 3 the NaN right and bottom
    // become 64 and 32, leaving a piece of 32 x 32; its anchor moves the corner to (98, 49), so
    // the far corner is (130, 81).
    const case_t cases[] = {
        {1, 1.0f, {92, 46, 108, 54}},   // NaN anchor: centred on (100, 50)
        {2, 1.0f, {100, 50, 116, 58}},  // anchor (0, 0): top-left on the position
        {2, 2.0f, {100, 50, 132, 66}},  // doubled around the anchor point
        {3, 1.0f, {98, 49, 130, 81}},   // NaN extents: the file's size
        {99, 1.0f, {100, 50, 100, 50}}, // unknown: empty
    };
    for (const case_t& c : cases) {
        image_box_t box(c.id, vector2_t{100, 50}, c.scale, 1.0);
        box.prepare(ctx);
        EXPECT_EQ(box.rect(), c.quad) << c.id << " x" << c.scale;
    }
    image_box_t box(2, vector2_t{100, 50}, 1.0f, 1.0);
    EXPECT_TRUE(box.has_texture());
    // Read without a prepare, so the coordinates are ready from construction. Corner 0 is the top
    // left and corner 2 the bottom right, as fractions of the 64 x 32 file: 0.125 and 0.375.
    EXPECT_FLOAT_EQ(box.texture_coordinates()[0].x, 8.0f / 64);
    EXPECT_FLOAT_EQ(box.texture_coordinates()[2].y, 12.0f / 32);
    // A missing file: a record without a texture keeps its rectangle but binds nothing.
    image_box_t absent(4, vector2_t{0, 0}, 1.0f, 1.0);
    EXPECT_EQ(absent.texture_coordinates()[2].x, 0.0f);
}

TEST_F(ImageTables, ImageBoxRoundsOnlyWhenAskedAndFiltersWhenScaled)
{
    ui_test::world_t::pictures[L"sheet"] = SIZE{64, 32};
    write_tables({image(2, 0, 0, 0, 0, 10, 10, "sheet")}, {});
    widget_test::drawing_device_t device;
    tovel::graphic::set_current_device(&device);
    image_box_t box(2, vector2_t{10.3f, 20.6f}, 1.0f, 1.0);
    // The shift makes the position (15.3, 25.6), which rounds to (15, 26): one coordinate goes
    // down and the other up.
    tovel::draw::context_t ctx = widget_test::moved_context(5, 5);
    box.prepare(ctx);
    box.draw(ctx);
    ASSERT_EQ(device.draws.size(), 1u);
    auto v = device.draws[0].vertex<widget_test::texture_vertex_t>(0);
    // The half pixel comes off after rounding. Direct3D 9 puts pixel centres on whole coordinates,
    // so without it texels and pixels would not line up.
    EXPECT_FLOAT_EQ(v.x, 15.0f - 0.5f);
    EXPECT_FLOAT_EQ(v.y, 26.0f - 0.5f);
    EXPECT_EQ(device.draws[0].fvf, DWORD(0x144));
    // No prepare follows, so the switch has to take effect in draw itself: x goes back to 15.3
    // from the same prepared box.
    box.set_round(false);
    box.draw(ctx);
    v = device.draws[1].vertex<widget_test::texture_vertex_t>(0);
    EXPECT_FLOAT_EQ(v.x, 15.3f - 0.5f);
    // Scale (1, 1) leaves the filters alone; any other scale sets linear for the draw only.
    const size_t before = device.journal.size();
    box.draw(ctx);
    for (size_t i = before; i < device.journal.size(); ++i)
        EXPECT_NE(device.journal[i].what, "ss");
    // A known filter is set first. The scaled draw must switch to linear and then put exactly this
    // value back.
    device.sampler[{0, D3DSAMP_MINFILTER}] = D3DTEXF_POINT;
    box.set_scale(2.0f);
    box.prepare(ctx);
    box.draw(ctx);
    bool linear = false;
    for (size_t i = before; i < device.journal.size(); ++i)
        linear |= device.journal[i].what == "ss" && device.journal[i].value == D3DTEXF_LINEAR;
    EXPECT_TRUE(linear);
    EXPECT_EQ((device.sampler[{0, D3DSAMP_MINFILTER}]), DWORD(D3DTEXF_POINT));
}

TEST_F(ImageTables, ImageGaugeCropsThePictureInsteadOfSqueezingIt)
{
    ui_test::world_t::pictures[L"bar"] = SIZE{100, 10};
    write_tables({image(9, 0, 0, 0, 0, 100, 10, "bar")}, {});
    tovel::draw::context_t ctx = plain_context();
    image_gauge_t gauge(9, dir_right, vector2_t{0, 0}, 1.0f, 1.0);
    gauge.set_value(0.5);
    gauge.prepare(ctx);
    // Half of 100 pixels is 50, and the texture coordinate stops at 0.5 with it. Were it left at
    // 1.0, the whole picture would be squeezed into the half.
    EXPECT_EQ(gauge.corners()[2].x, 50.0f);
    EXPECT_FLOAT_EQ(gauge.texture_coordinates()[2].x, 0.5f);
    gauge.set_dir(dir_left);
    gauge.prepare(ctx);
    // Filling to the left keeps the right edge and moves the left one, so corner 0 and its
    // coordinate change instead of corner 2.
    EXPECT_EQ(gauge.corners()[0].x, 50.0f);
    EXPECT_FLOAT_EQ(gauge.texture_coordinates()[0].x, 0.5f);
    gauge.set_value(0.0);
    gauge.prepare(ctx);
    // The direction is still left here, yet the right edge reads 0 and not 100: an empty gauge is
    // a zeroed quad, not one folded onto its fixed edge.
    EXPECT_EQ(gauge.corners()[2].x, 0.0f);
    EXPECT_EQ(gauge.texture_coordinates()[2].x, 0.0f);
    // A move re-fills from the new quad.
    gauge.set_value(1.0).set_position(vector2_t{10, 0});
    gauge.prepare(ctx);
    // The full 100 pixels start at the new position 10, so the right edge is 110; the fill left
    // over from the old place would end at 100.
    EXPECT_EQ(gauge.corners()[2].x, 110.0f);
    EXPECT_FLOAT_EQ(gauge.texture_coordinates()[2].x, 1.0f);
}

// Digits 0-9 of font 1: pictures 100 + d, 8 x 12 pixels, anchored at the top-left; advance 10,
// width 9, bearing 1. Symbol 10 (picture 110): advance 6, width 6, bearing 0. Pair (10, 7): -2.
class ImageTextTest : public widget_test::TableFixture {
protected:
    void SetUp() override
    {
        widget_test::TableFixture::SetUp();
        ui_test::world_t::pictures[L"digits"] = SIZE{128, 16};
        std::vector<imageinf_t> images;
        // The symbol's picture sits in the same sheet as the eleventh cell, from 80 to 88. The -12
        // anchor puts the picture's bottom on the baseline.
        for (int d = 0; d <= 10; ++d)
            images.push_back(image(100 + d, 0, -12, float(d * 8), 0, float(d * 8 + 8), 12, "digits"));
        // The font is split over two records, so a layout here also relies on both being merged: 0
        // to 5 come from the first, the rest and the kerning pair from the second.
        write_tables(images, {charcode(1, {glyph(0, 100, 1, 10, 9), glyph(1, 101, 1, 10, 9), glyph(2, 102, 1, 10, 9),
                                           glyph(3, 103, 1, 10, 9), glyph(4, 104, 1, 10, 9), glyph(5, 105, 1, 10, 9)}),
                              charcode(1, {glyph(6, 106, 1, 10, 9), glyph(7, 107, 1, 10, 9), glyph(8, 108, 1, 10, 9),
                                           glyph(9, 109, 1, 10, 9), glyph(10, 110, 0, 6, 6), kern(10, 7, -2.0f)})});
    }
    // Lays the text out and returns the x of its glyph boxes. Some tests call it just for the
    // layout and then read the boxes from the text.
    std::vector<float> xs(image_text_t& t)
    {
        tovel::draw::context_t ctx = plain_context();
        t.prepare(ctx);
        std::vector<float> out;
        for (const auto& g : t.glyph_boxes())
            out.push_back(g.box->position().x);
        return out;
    }
};

TEST_F(ImageTextTest, DigitsOfTheNumberMostSignificantFirst)
{
    image_text_t text(1, vector2_t{0, 0}, 1.0, 1.0f);
    text.set_number(1203);
    tovel::draw::context_t ctx = plain_context();
    text.prepare(ctx);
    // The 0 inside 1203 is kept; stopping at the first zero digit would lose the 1 and the 2.
    EXPECT_EQ(text.codes(), (std::vector<int32_t>{1, 2, 0, 3}));
    text.set_number(0);
    text.prepare(ctx);
    // Zero still shows one digit. A loop that runs while the number is not 0 would give no codes
    // here.
    EXPECT_EQ(text.codes(), (std::vector<int32_t>{0}));
    EXPECT_FLOAT_EQ(text.pen_width(), 9.0f); // advance plus the last glyph's width - advance
}

TEST_F(ImageTextTest, PrefixKerningBearingAndAlignment)
{
    image_text_t text(1, vector2_t{100, 50}, 1.0, 1.0f);
    text.set_prefix(10).set_number(7);
    text.set_align(-1, 1);
    // Left: bearing of the first glyph (0 for the symbol); the 7 is pulled back by the pair.
    std::vector<float> x = xs(text);
    ASSERT_EQ(x.size(), 2u);
    EXPECT_FLOAT_EQ(x[0], 100.15f);
    // The symbol advances 6 and the pair takes back 2, so the 7 stands 4 pixels after it, at
    // 104.15.
    EXPECT_FLOAT_EQ(x[1], 100.15f + 6.0f - 2.0f);
    // The 7 is last, so it counts with its width 9 instead of its advance 10: 6 - 2 + 9 = 13.
    EXPECT_FLOAT_EQ(text.pen_width(), 6.0f - 2.0f + 10.0f + (9.0f - 10.0f));
    // Right: the pen width less the last bearing ends at the position.
    text.set_align(1, 1);
    text.set_position(vector2_t{100, 50}); // alignment applies at the next layout
    // Setting the same position again changes nothing, so this small move is what brings the new
    // layout.
    text.set_position(vector2_t{100.4f, 50});
    x = xs(text);
    // The result is 88.15. The 0.4 of the new position is gone, so the position is brought to
    // whole pixels before the 0.15 is added.
    EXPECT_FLOAT_EQ(x[0], 100.15f - (13.0f - 1.0f));
    // Centre at scale 2: half the pen width less the mean of the outer bearings, doubled.
    image_text_t centred(1, vector2_t{200, 50}, 1.0, 2.0f);
    centred.set_number(11);
    centred.set_align(0, 1);
    x = xs(centred);
    ASSERT_EQ(x.size(), 2u);
    // The pen width is 10 + 9 = 19 and both bearings are 1. Half of 19 less 1 is 8.5, doubled to
    // 17, so the first digit stands at 183.15.
    EXPECT_FLOAT_EQ(x[0], 200.15f - 2.0f * (19.0f * 0.5f - 1.0f));
    // Advances are scaled too: 10 becomes 20.
    EXPECT_FLOAT_EQ(x[1], x[0] + 20.0f);
    EXPECT_EQ(centred.glyph_boxes()[0].box->scale().x, 2.0f);
}

TEST_F(ImageTextTest, VerticalAlignmentUsesThePicturesExtent)
{
    struct case_t {
        int32_t vertical;
        float y;
    };
    // Pictures reach from -12 to 0 around the baseline.
    const case_t cases[] = {{-1, 62.0f}, {0, 56.0f}, {1, 50.0f}, {2, 50.0f}};
    for (const case_t& c : cases) {
        image_text_t text(1, vector2_t{0, 50}, 1.0, 1.0f);
        text.set_number(5);
        text.set_align(-1, c.vertical);
        xs(text);
        EXPECT_EQ(text.glyph_boxes()[0].box->position().y, c.y) << c.vertical;
    }
}

TEST_F(ImageTextTest, ColourAndCodesBeyondTheFontAreHandled)
{
    image_text_t text(1, vector2_t{0, 0}, 0.5, 1.0f);
    // Code 4000 is inside the range a table may hold but past the end of this font, whose last
    // code is 10. It is skipped without a box, and the digit after it is still laid out.
    text.set_prefix(4000).set_number(8);
    // Set before the first layout, so the colour has to be kept by the text and given to boxes
    // that do not exist yet.
    text.set_color(0xFF00FF00);
    xs(text);
    ASSERT_EQ(text.glyph_boxes().size(), 1u); // code 4000 has no glyph
    EXPECT_EQ(text.glyph_boxes()[0].box->color(), 0xFF00FF00u);
    // The text's alpha reaches the box as a separate value; the alpha byte of the colour stays FF.
    EXPECT_EQ(text.glyph_boxes()[0].box->alpha(), 0.5);
    // This time the boxes already exist. The new colour must reach them too, although neither the
    // number nor the position changed.
    text.set_color(0xFFFF0000);
    xs(text);
    EXPECT_EQ(text.glyph_boxes()[0].box->color(), 0xFFFF0000u);
}
