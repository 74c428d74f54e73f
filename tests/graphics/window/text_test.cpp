// Fonts and marked-up text on a real device: sharing of glyph objects, glyphs from the ASCII
// page and from the glyph cache, colour and transform tags, offsets, icons, measuring.
#include <gtest/gtest.h>

#include <wincodec.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "graphics/font.h"
#include "graphics/texture.h"
#include "tests/graphics/window/graphics_fixture.h"
#include "tests/support/test_paths.h"

using namespace graphics_test;

namespace {

// Builds the description that decides which fonts share glyphs: tests that expect sharing must
// pass equal arguments. The height is also the line height that the measuring tests count on.
D3DFontDesc description(const wchar_t* face, int height, uint32_t flags, BYTE charset = ANSI_CHARSET)
{
    D3DFontDesc d;
    d.logfont.lfHeight = height;
    d.logfont.lfWeight = FW_NORMAL;
    d.logfont.lfCharSet = charset;
    d.logfont.lfQuality = ANTIALIASED_QUALITY;
    // Copies at most 31 characters and fills the rest of those 31 with zeros when the name is
    // shorter. The last element of the array is not written here.
    wcsncpy(d.logfont.lfFaceName, face, LF_FACESIZE - 1);
    d.flags = flags;
    return d;
}

// Extent of the matching pixels. The start values are inside out so that the first match replaces
// all four edges. Unlike a RECT, right and bottom are the last matching pixel itself: a single
// match at x = 5 gives left = right = 5. Check empty() before using the edges.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
    bool empty() const { return count == 0; }
};

// Pixels in [x0, x1) x [y0, y1) whose channels pass the test.
template <class Test>
Box lit(const std::vector<uint32_t>& image, int x0, int y0, int x1, int y1, Test test)
{
    Box b;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // Rows lie one after another, kWidth pixels each, and the mask drops the top byte so
            // that tests see colour only. The ranges are not clipped, so callers must keep them
            // inside the image.
            const uint32_t p = image[size_t(y) * kWidth + x] & 0xFFFFFF;
            if (!test(p)) continue;
            b.left = std::min(b.left, x);
            b.top = std::min(b.top, y);
            b.right = std::max(b.right, x);
            b.bottom = std::max(b.bottom, y);
            ++b.count;
        }
    return b;
}

// Asks for more than half strength in all three channels, which leaves out the faint edge pixels
// of antialiased glyphs. No pixel can pass both this and reddish, which wants green and blue below
// 0x40, so white and red text can be boxed separately.
bool bright(uint32_t p) { return (p & 0xFF) > 0x80 && ((p >> 8) & 0xFF) > 0x80 && ((p >> 16) & 0xFF) > 0x80; }
bool reddish(uint32_t p) { return ((p >> 16) & 0xFF) > 0x80 && (p & 0xFF) < 0x40 && ((p >> 8) & 0xFF) < 0x40; }
// A checkerboard of 16 pixel cells. In a 32 x 32 picture cell 0 is magenta and cell 1 is green,
// whether cells are counted across or down. A 4 x 4 picture lies wholly in the first cell and is
// all magenta.
uint32_t icon_cells(UINT x, UINT y) { return (x / 16 + y / 16) % 2 ? 0xFF00FF00 : 0xFFFF00FF; }

// Gives each test a 20 pixel proportional font with an ASCII page. Tests draw or measure through
// it and then search the picture read back for lit pixels, with ranges rather than exact positions
// because the glyph shapes come from the installed font.
class TextTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        ASSERT_EQ(D3D_CreateFont(&font, description(L"DejaVu Sans", 20, D3DFONT_ASCII_PAGE | D3DFONT_PROPORTIONAL), 0),
                  S_OK);
        ASSERT_NE(font->shared, nullptr);
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp failed, and one test clears the pointer itself, so it may
        // be null here. Fonts and kept glyph objects go before the base class takes down the
        // device they were made on.
        if (font) font->Release();
        ReleaseAllFonts();
        DeviceTest::TearDown();
    }
    // The flags are stored in the font and stay there after the call, so a later MeasureText works
    // under the flags of the last draw. count is the number of x, y pairs in offsets, not the
    // number of floats.
    std::vector<uint32_t> draw(const wchar_t* text, float x, float y, uint32_t flags = 0,
                               const float* offsets = nullptr, int count = 0)
    {
        begin_frame();
        font->draw_flags = flags;
        EXPECT_EQ(font->DrawText(x, y, text, -1, offsets, count), S_OK);
        end_frame();
        return read_back();
    }
    D3DFont* font = nullptr;
};

} // namespace

TEST_F(TextTest, EqualDescriptionsShareOneGlyphObject)
{
    D3DFont* same = nullptr;
    ASSERT_EQ(D3D_CreateFont(&same, description(L"DejaVu Sans", 20, D3DFONT_ASCII_PAGE | D3DFONT_PROPORTIONAL), 0),
              S_OK);
    EXPECT_EQ(same->shared, font->shared);
    D3DFont* bigger = nullptr;
    // Only the texture size differs from the font above, and that alone is enough for a separate
    // glyph object.
    ASSERT_EQ(D3D_CreateFont(&bigger, description(L"DejaVu Sans", 20, D3DFONT_ASCII_PAGE | D3DFONT_PROPORTIONAL),
                             font->shared->texture_size * 2), S_OK);
    EXPECT_NE(bigger->shared, font->shared);
    // Counts font handles, not glyph objects: three handles here stand on two objects.
    EXPECT_EQ(D3D_FontCount(), 3u);
    same->Release();
    bigger->Release();
    EXPECT_EQ(D3D_FontCount(), 1u);
}

// A menu that closes and opens again finds its glyph pages still drawn; the oldest kept ones go
// once more sizes than the keep holds have been made, and everything goes with the fonts' release.
TEST_F(TextTest, GlyphObjectsOutliveTheirLastFontForAWhile)
{
    // Height 31 is used nowhere else in this test: the fixture has 20 and the loop below runs from
    // 10 to 21. The object found again can therefore only be the one made here.
    const D3DFontDesc big = description(L"DejaVu Sans", 31, D3DFONT_ASCII_PAGE | D3DFONT_PROPORTIONAL);
    D3DFont* first = nullptr;
    ASSERT_EQ(D3D_CreateFont(&first, big, 0), S_OK);
    // Kept just to compare addresses. It holds no reference, so it must not be followed after the
    // release.
    const D3DFont::SSharedObject* drawn = first->shared.get();
    first->Release();
    D3DFont* again = nullptr;
    ASSERT_EQ(D3D_CreateFont(&again, big, 0), S_OK);
    EXPECT_EQ(again->shared.get(), drawn);
    again->Release();

    // Makes and drops twelve sizes, more than are kept. Height 20 is not the fixture's object
    // either, since the proportional flag is missing here.
    for (int height = 10; height < 22; ++height) {
        D3DFont* other = nullptr;
        ASSERT_EQ(D3D_CreateFont(&other, description(L"DejaVu Sans", height, D3DFONT_ASCII_PAGE), 0), S_OK);
        other->Release();
    }
    EXPECT_LE(D3D_SharedFontObjectCount(), 9u); // the kept ones and the fixture's own font

    // This takes the fixture's own font as well, so the pointer is cleared to stop TearDown from
    // releasing it a second time.
    ReleaseAllFonts();
    font = nullptr;
    EXPECT_EQ(D3D_SharedFontObjectCount(), 0u);
}

TEST_F(TextTest, AsciiTextDrawsWhiteGlyphsWhereItIsPlaced)
{
    const auto image = draw(L"Hello", 20, 30);
    const Box box = lit(image, 0, 0, kWidth, kHeight, bright);
    ASSERT_FALSE(box.empty());
    // The ranges leave room for the blank margin of the first glyph and for glyph rows that begin
    // above the given y.
    EXPECT_GE(box.left, 18);
    EXPECT_LE(box.left, 26);
    EXPECT_GE(box.top, 20);
    EXPECT_LT(box.bottom, 30 + 30);
    EXPECT_GT(box.right - box.left, 30);
}

TEST_F(TextTest, ColourTagTintsTheFollowingGlyphsAndTheHandleKeepsIt)
{
    const auto image = draw(L"AB[FF0000]CD", 10, 30);
    // The width of the untagged part tells where the red text should begin. The 3 and 2 pixels of
    // slack below allow for neighbouring glyphs that overlap a little.
    const SIZE before = font->MeasureText(L"AB");
    const Box red = lit(image, 0, 0, kWidth, kHeight, reddish);
    const Box white = lit(image, 0, 0, kWidth, kHeight, bright);
    ASSERT_FALSE(red.empty());
    ASSERT_FALSE(white.empty());
    EXPECT_GE(red.left, 10 + before.cx - 3);
    EXPECT_LT(white.right, red.left + 2);
    // The tag names only red, green and blue; the stored colour gets full alpha. It outlasts the
    // call that drew the text.
    EXPECT_EQ(font->current_colour, 0xFFFF0000u);
    // Without markup the tag is drawn as its characters: much wider text.
    const SIZE plain = font->MeasureText(L"AB[FF0000]CD");
    // As plain characters the string is 12 glyphs long instead of 4, which is why more than twice
    // the width can be asked for.
    font->draw_flags = D3DTEXT_NO_MARKUP;
    const SIZE literal = font->MeasureText(L"AB[FF0000]CD");
    EXPECT_GT(literal.cx, plain.cx * 2);
}

TEST_F(TextTest, MeasuredSizesAreStableAndAddUp)
{
    const SIZE a = font->MeasureText(L"Stable text");
    const SIZE b = font->MeasureText(L"Stable text");
    EXPECT_EQ(a.cx, b.cx);
    EXPECT_EQ(a.cy, b.cy);
    EXPECT_EQ(a.cy, 20);
    int lines = 0;
    const SIZE two = font->MeasureText(L"one\ntwo lines", -1, &lines);
    EXPECT_EQ(lines, 2);
    // Each line counts the full font height, so two lines give 2 x 20 = 40 whatever letters they
    // hold.
    EXPECT_EQ(two.cy, 40);
    const SIZE x = font->MeasureText(L"x"), xx = font->MeasureText(L"xx");
    // Adjoining glyphs overlap by about 2 pixels, so widths of separately measured pieces do not
    // simply add up. If x were 12 wide, xx would be 22, give or take one.
    EXPECT_NEAR(xx.cx, 2 * x.cx - 2, 1);
    const SIZE empty = font->MeasureText(L"");
    EXPECT_EQ(empty.cx, 0);
    // Empty text has no line at all, so the height is 0 and not 20.
    EXPECT_EQ(empty.cy, 0);
}

// Narrow text is measured as the same text in wide characters; null and empty measure nothing.
TEST_F(TextTest, NarrowTextMeasuresAsItsWideText)
{
    SIZE narrow{};
    D3DFont::MeasureNarrow(font, &narrow, "Stable text", -1);
    const SIZE wide = font->MeasureText(L"Stable text");
    EXPECT_EQ(narrow.cx, wide.cx);
    EXPECT_EQ(narrow.cy, wide.cy);
    SIZE part{};
    // The length counts characters, and the first six of the text are "Stable".
    D3DFont::MeasureNarrow(font, &part, "Stable text", 6);
    EXPECT_EQ(part.cx, font->MeasureText(L"Stable").cx);
    // Starts at 1, 1 so that the zeros below prove the call writes the result for null text too.
    SIZE none{1, 1};
    D3DFont::MeasureNarrow(font, &none, nullptr, -1);
    EXPECT_EQ(none.cx, 0);
    EXPECT_EQ(none.cy, 0);
}

// The first installed face of a list wins, the last one standing in when none is installed; a
// list of one is taken as it is.
TEST(FontFaces, TheFirstInstalledFaceOfTheListIsPicked)
{
    // Needs no device, only the installed fonts, so it runs outside the fixture.
    const wchar_t* const installed_second[] = {L"No Such Face 1234", L"DejaVu Sans", L"Fallback Face"};
    EXPECT_STREQ(PickInstalledFontFace(installed_second, 3), L"DejaVu Sans");
    const wchar_t* const none[] = {L"No Such Face 1234", L"Nor This One 5678", L"Fallback Face"};
    EXPECT_STREQ(PickInstalledFontFace(none, 3), L"Fallback Face");
    const wchar_t* const one[] = {L"No Such Face 1234"};
    EXPECT_STREQ(PickInstalledFontFace(one, 1), L"No Such Face 1234");
    // An empty list has no last face to stand in, so the answer is null and callers must be ready
    // for it.
    EXPECT_EQ(PickInstalledFontFace(nullptr, 0), nullptr);
}

TEST_F(TextTest, JapaneseTextComesFromTheGlyphCache)
{
    D3DFont* jp = nullptr;
    ASSERT_EQ(D3D_CreateFont(&jp, description(L"IPAGothic", 24, D3DFONT_ASCII_PAGE, SHIFTJIS_CHARSET), 0), S_OK);
    ASSERT_TRUE(jp->shared->has_cache());
    begin_frame();
    ASSERT_EQ(jp->DrawText(10, 40, L"日本語"), S_OK);
    end_frame();
    const auto image = read_back();
    const Box box = lit(image, 0, 0, kWidth, kHeight, bright);
    ASSERT_FALSE(box.empty());
    // One 24 pixel glyph could not be this wide, so more than one of the three was drawn.
    EXPECT_GT(box.right - box.left, 40);
    // Looked up only after the draw, which is what put the glyph into the cache. A slot index is
    // zero or more.
    EXPECT_GE(jp->shared->FindSlot(L"本", 1), 0);
    const SIZE size = jp->MeasureText(L"日本語");
    EXPECT_EQ(size.cx, 3 * jp->shared->advance) << "full-width glyphs advance by the full advance";
    // After a reset the cache is restored from its system copy and still draws.
    ASSERT_EQ(D3D_GetApplication()->Reset(nullptr), S_OK);
    begin_frame();
    ASSERT_EQ(jp->DrawText(10, 40, L"日本語"), S_OK);
    end_frame();
    EXPECT_FALSE(lit(read_back(), 0, 0, kWidth, kHeight, bright).empty());
    jp->Release();
}

TEST_F(TextTest, EveryOffsetDrawsTheGlyphAgain)
{
    const float offsets[] = {0, 0, 100, 0, 0, 50, 100, 50};
    const auto image = draw(L"I", 20, 20, 0, offsets, 4);
    for (int i = 0; i < 4; ++i) {
        // Pair 3 is (100, 50), so its search starts from x = 120, y = 60. The four search areas do
        // not overlap, so one glyph cannot satisfy two of them.
        const int x = 20 + static_cast<int>(offsets[2 * i]), y = 10 + static_cast<int>(offsets[2 * i + 1]);
        EXPECT_FALSE(lit(image, x - 4, y, x + 20, y + 30, bright).empty()) << "offset " << i;
    }
}

TEST_F(TextTest, TransformTagsNeedTheirFlagAndMoveTheGlyphs)
{
    const auto plain = draw(L"<0:50>I", 20, 20, 0);
    const auto moved = draw(L"<0:50>I", 20, 20, D3DTEXT_TRANSFORM_TAGS);
    const Box literal = lit(plain, 0, 0, kWidth, kHeight, bright);
    const Box glyph = lit(moved, 0, 0, kWidth, kHeight, bright);
    ASSERT_FALSE(literal.empty());
    ASSERT_FALSE(glyph.empty());
    EXPECT_GT(literal.right - literal.left, glyph.right - glyph.left + 20) << "without the flag the tag is text";
    // Drawn under the same flag and at the same place, so the tag is the only difference between
    // the two pictures.
    const Box reference = lit(draw(L"I", 20, 20, D3DTEXT_TRANSFORM_TAGS), 0, 0, kWidth, kHeight, bright);
    // The tag's second number moves the glyph down by a share of the font height: 50 percent of 20
    // is 10 pixels.
    EXPECT_NEAR(glyph.top - reference.top, 10, 1) << "50 percent of a 20 pixel font";
}

TEST_F(TextTest, IconTagsDrawFromTheAtlasOrJustAdvance)
{
    const std::wstring folder = marovel::test::scratch_folder(L"graphics_icons");
    const std::wstring atlas = write_picture(folder, L"icons.png", GUID_ContainerFormatPng, 32, 32, icon_cells);
    ASSERT_TRUE(D3D_SetUserIcon(atlas.c_str(), 2, 2, 16));
    const SIZE without = font->MeasureText(L"a{1}b");
    font->draw_flags = D3DTEXT_MEASURE_ICONS;
    const SIZE with = font->MeasureText(L"a{1}b");
    // The flag adds exactly one full advance for the icon. Layout code that draws icons has to
    // measure with it, or the line comes out one advance too short for each.
    EXPECT_EQ(with.cx - without.cx, font->shared->advance);

    // White text fails this test because its red is high, and so does the magenta of cell 0. Only
    // the green cell named by {1} can pass.
    auto green = [](uint32_t p) { return ((p >> 8) & 0xFF) > 0xC0 && ((p >> 16) & 0xFF) < 0x40; };
    auto image = draw(L"{1}", 40, 40, 0);
    EXPECT_FALSE(lit(image, 0, 0, kWidth, kHeight, green).empty());
    image = draw(L"{1}", 40, 40, D3DTEXT_NO_ICONS);
    EXPECT_TRUE(lit(image, 0, 0, kWidth, kHeight, green).empty());
    // The default atlas is shared by the whole process and would otherwise still be set for later
    // tests.
    D3D_ResetUserIcon();
}

// Atlases beyond the default one are kept by id: each takes its cells from its own picture, a
// second one with the same id replaces the first, and an id never made has none.
TEST_F(TextTest, UserIconAtlasesAreKeptById)
{
    const std::wstring folder = marovel::test::scratch_folder(L"graphics_icons_table");
    const std::wstring tiny = write_picture(folder, L"tiny.png", GUID_ContainerFormatPng, 4, 4, icon_cells);
    // The last argument is the cell size: a 4 pixel picture with cells of 2 gives 2 x 2, and with
    // cells of 4, as below, 1 x 1.
    auto made = D3D_CreateUserIcon(31, tiny.c_str(), 2);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(D3D_GetUserIcon(31), made);
    EXPECT_EQ(made->columns, 2);
    EXPECT_EQ(made->rows, 2);
    EXPECT_EQ(D3D_GetUserIcon(32), nullptr);
    auto again = D3D_CreateUserIcon(31, tiny.c_str(), 4);
    EXPECT_EQ(D3D_GetUserIcon(31), again);
    EXPECT_EQ(again->columns, 1);
    EXPECT_EQ(made->columns, 2) << "the replaced atlas stays what it was for whoever holds it";
}

TEST_F(TextTest, IconAtlasOfATinyPictureKeepsOneCell)
{
    const std::wstring folder = marovel::test::scratch_folder(L"graphics_icons_tiny");
    const std::wstring tiny = write_picture(folder, L"tiny.png", GUID_ContainerFormatPng, 4, 4, icon_cells);
    D3DFont_UserIcon atlas;
    // 4 / 16 is 0 in whole numbers, but the grid is kept at one cell at least.
    atlas.Load(tiny.c_str(), 16);
    EXPECT_EQ(atlas.columns, 1);
    EXPECT_EQ(atlas.rows, 1);
    // A missing file and a cell size of 0 in one call. The grid is still 1 x 1, so the counts do
    // not tell whether a picture was loaded; the failing DrawCell does.
    atlas.Load((folder + L"\\missing.png").c_str(), 0);
    EXPECT_EQ(atlas.columns, 1);
    EXPECT_EQ(atlas.rows, 1);
    EXPECT_EQ(atlas.DrawCell(0, 0, 16, 16, 0, 0xFFFFFFFF), E_FAIL);
}
