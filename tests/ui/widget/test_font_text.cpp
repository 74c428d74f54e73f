// Font texts: the font that follows the transform's scale, shared fonts, alignment offsets,
// bounded formatting and the edge kernels' offsets and alpha.
#include <cmath>

#include "engine/graphic/shared_values.h"
#include "tests/ui/ui_test_support.h"
#include "tests/ui/widget/widget_test_support.h"
#include "graphics/font.h"
#include "ui/menu2/font_style.h"
#include "ui/widget/font_text.h"

using namespace tovel::widget;

namespace {

// Glyphs 10 pixels wide; the height the font was asked for.
class sized_font_t final : public ui::menu_font_t {
public:
    explicit sized_font_t(const D3DFontDesc& d) { description_ = d; }
    SIZE measure(const wchar_t* text, int*) override
    {
        // Counts all characters, a line break included, so the tests here use single-line texts:
        // "abcd" measures 40 wide.
        return SIZE{LONG(10 * std::wcslen(text)), LONG(height())};
    }
    // Windows allows a negative lfHeight, so the sign is dropped to give a pixel height either
    // way.
    int height() const override { return std::abs(int(description_.logfont.lfHeight)); }
    int line_pitch() const override { return height(); }
    // Keeps position and colour, unlike fixed_font_t, because the alignment test checks the final
    // pen position and alpha byte.
    void draw(float x, float y, const wchar_t* text, D3DCOLOR colour, D3DCOLOR) override
    {
        draws.push_back({x, y, text, colour});
    }
    // After the swap the parameter holds the earlier sheet, which goes back to the caller. The
    // font keeps no reference to it, so the sheet can be freed once the caller lets go.
    std::shared_ptr<D3DFont_UserIcon> swap_icon_sheet(std::shared_ptr<D3DFont_UserIcon> sheet) override
    {
        std::swap(sheet, icons);
        return sheet;
    }
    struct draw_t {
        float x, y;
        std::wstring text;
        D3DCOLOR colour;
    };
    static inline std::vector<draw_t> draws;
    static inline int made = 0;
    std::shared_ptr<D3DFont_UserIcon> icons;
};

ui::font_ref sized_font(const D3DFontDesc& d)
{
    ++sized_font_t::made;
    return std::make_shared<sized_font_t>(d);
}

class FontText : public ui_test::ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        // Must follow ToolkitTest::SetUp, which installs fake_font; in the other order these tests
        // would get fonts of a fixed height. The base TearDown removes these hooks too.
        ui::set_resource_hooks({ui_test::fake_load, ui_test::fake_exists, sized_font});
        sized_font_t::draws.clear();
        sized_font_t::made = 0;
    }
    static tovel::draw::context_t scaled(float s, float angle = 0.0f)
    {
        tovel::draw::context_t c = widget_test::plain_context();
        auto m = std::make_shared<tovel::graphic::matrix_t>();
        // The first matrix row is (co, si), whose length is s at any angle. That lets a test turn
        // the text without changing its true scale.
        const float co = std::cos(angle) * s, si = std::sin(angle) * s;
        *m = tovel::graphic::matrix_t{{{co, si, 0, 0}, {-si, co, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
        c.base = m;
        c.point_filtering = 0;
        return c;
    }
};

} // namespace

// A menu's text style keeps the icon sheet its font draws icon codes with; a new sheet replaces
// the old one in both, and a style without a font keeps the sheet for itself.
TEST_F(FontText, TheStyleKeepsTheIconSheetItHandsItsFont)
{
    D3DFontDesc description{};
    description.logfont.lfHeight = 20;
    auto font = std::make_shared<sized_font_t>(description);
    menu2::font_style_t style(font);
    auto first = std::make_shared<D3DFont_UserIcon>();
    // A weak pointer watches the sheet without keeping it alive, so expired() later proves that
    // neither the style nor the font still holds it.
    std::weak_ptr<D3DFont_UserIcon> first_seen = first;
    // Moved, not copied: a strong reference left in the test would keep the first sheet alive and
    // spoil the expired() check.
    style.set_extra(std::move(first));
    EXPECT_EQ(style.extra.get(), first_seen.lock().get());
    EXPECT_EQ(font->icons.get(), first_seen.lock().get()) << "handed to the font";
    auto second = std::make_shared<D3DFont_UserIcon>();
    style.set_extra(second);
    EXPECT_EQ(style.extra, second);
    EXPECT_EQ(font->icons, second);
    EXPECT_TRUE(first_seen.expired()) << "the old sheet goes";
    style.set_extra(nullptr);
    EXPECT_FALSE(style.extra);
    EXPECT_FALSE(font->icons);
    menu2::font_style_t bare(nullptr);
    // With no font to hand the sheet to, set_extra must still store it and must not reach through
    // the null font.
    bare.set_extra(second);
    EXPECT_EQ(bare.extra, second);
}

TEST_F(FontText, FontSizeFollowsTheScaleAlongTheRotatedAxis)
{
    font_text_t text(20, vector2_t{100, 100}, 0xFFFFFFFF, 1.0);
    text.set_text(L"abc");
    auto c = widget_test::plain_context();
    text.prepare(c);
    EXPECT_EQ(text.pixel_height(), 20);
    ASSERT_TRUE(text.font());
    EXPECT_EQ(text.font()->pixel_height(), 20);
    auto twice = scaled(2.0f);
    text.prepare(twice);
    EXPECT_EQ(text.pixel_height(), 40);
    // At angle 0.7 the matrix diagonal holds about 1.53, which would give a height near 31. The
    // row's length is still 2, so 40 shows that the size comes from the length.
    auto turned = scaled(2.0f, 0.7f);
    text.prepare(turned);
    EXPECT_EQ(text.pixel_height(), 40);
    // A scale that rounds to nothing still gives one pixel.
    auto tiny = scaled(0.01f);
    text.prepare(tiny);
    EXPECT_EQ(text.pixel_height(), 1);
}

// Three texts make two fonts: a causes the first, b reuses it, and bold needs its own although the
// height is the same.
TEST_F(FontText, TextsOfOneSizeAndKindShareAFont)
{
    font_text_t a(18, vector2_t{0, 0}, 0xFFFFFFFF, 1.0), b(18, vector2_t{0, 0}, 0xFFFFFFFF, 1.0);
    font_text_t bold(18, vector2_t{0, 0}, 0xFFFFFFFF, 1.0);
    bold.bold = true;
    auto c = widget_test::plain_context();
    a.prepare(c);
    b.prepare(c);
    bold.prepare(c);
    EXPECT_EQ(a.font(), b.font());
    EXPECT_NE(a.font(), bold.font());
    EXPECT_EQ(sized_font_t::made, 2);
}

TEST_F(FontText, AlignmentOffsetsAndDraw)
{
    font_text_t text(20, vector2_t{100, 50}, 0xFF00FF00, 0.5);
    text.set_text(L"abcd"); // 40 x 20
    struct case_t {
        int h, v;
        float x, y;
    };
    // Horizontally the 40 pixel width gives 0, -20 and -40, and 2 acts like 1. Vertically the
    // steps for a 20 pixel line are uneven: the centre is -9, not -10, and 1 gives -16 where 2
    // gives the full -20.
    const case_t cases[] = {{-1, -1, 0, 0}, {0, 0, -20, -9}, {1, 1, -40, -16}, {2, 2, -40, -20}};
    auto c = widget_test::plain_context();
    for (const case_t& k : cases) {
        text.set_align(k.h, k.v);
        // The y values run 49, 50, 51, 52, so each pass differs from the last and forces a new
        // layout. With an unchanged position the new alignment would not show.
        text.set_position(vector2_t{100, float(50 + k.h)}); // alignment waits for a layout change
        text.prepare(c);
        EXPECT_EQ(text.offset_x(), k.x) << k.h;
        EXPECT_EQ(text.offset_y(), k.y) << k.v;
    }
    sized_font_t::draws.clear();
    text.draw(c);
    ASSERT_EQ(sized_font_t::draws.size(), 1u);
    // The last case is still in force: 100 - 40 = 60. The text's alpha 0.5 gives 127.5, cut to
    // 0x7F, in place of the colour's own FF.
    EXPECT_EQ(sized_font_t::draws[0].x, 60.0f);
    EXPECT_EQ(sized_font_t::draws[0].colour, 0x7F00FF00u);
}

TEST_F(FontText, SetTextMovesTheContentCounterOnlyOnChange)
{
    font_text_t text(20, vector2_t{0, 0}, 0xFFFFFFFF, 1.0);
    const int before = text.content_revision;
    text.set_text(tovel::shared_wstring());
    text.set_text(L"");
    EXPECT_EQ(text.content_revision, before); // the empty handle equals the empty text
    text.set_text_format(L"%d/%d", 3, 7);
    EXPECT_EQ(std::wstring(text.text().c_str()), L"3/7");
    // Of the three calls that set a text so far, one changed it, so the counter moved by exactly
    // one.
    EXPECT_EQ(text.content_revision, before + 1);
    // Longer than 4096 characters: the text stays.
    const std::wstring big(5000, L'x');
    // The earlier "3/7" must survive whole: overlong output is neither cut to fit nor stored as an
    // empty text.
    text.set_text_format(L"%ls", big.c_str());
    EXPECT_EQ(std::wstring(text.text().c_str()), L"3/7");
}

TEST(FontTextEdge, KernelsOffsetsAndAlpha)
{
    edge_plan_t outline = plan_edge(2, 20, 255);
    EXPECT_EQ(outline.count, 8);
    EXPECT_EQ(outline.alpha, 135u); // trunc(255 x 1.5 / sqrt 8)
    // At height 20 the offsets are doubled: (0, 1) becomes (0, 2).
    EXPECT_FLOAT_EQ(outline.offsets[1], 2.0f);
    EXPECT_EQ(plan_edge(1, 20, 255).count, 5);
    EXPECT_EQ(plan_edge(3, 20, 255).count, 16);
    EXPECT_EQ(plan_edge(3, 30, 255).count, 43); // four rings of 8, 10, 12 and 13
    EXPECT_EQ(plan_edge(0, 20, 255).count, 0);
    // A translucent text: the edge fades faster than the text.
    const edge_plan_t faint = plan_edge(2, 20, 128);
    // A straight fade would give 135 x 128 / 255, which is 67 in whole numbers; the edge must come
    // out below that.
    EXPECT_LT(faint.alpha, 135u * 128 / 255);
    // A fully transparent text plans no copies at all, so a draw has nothing to loop over.
    EXPECT_EQ(plan_edge(2, 20, 0).count, 0);
    // Height 40: factor max(1, 33 / 20).
    EXPECT_FLOAT_EQ(plan_edge(2, 40, 255).offsets[0], 0.92f * 1.65f);
    EXPECT_EQ(font_text_role(1), 1);
    EXPECT_EQ(font_text_role(6), 8);
    EXPECT_EQ(font_text_role(99), 2);
}
