// The message font cache on a real device, where its fonts can be made: it keeps at most four fonts: trimming releases the font used longest ago
// (the first in the list on equal times), a font found again counts as used then, and adding
// does not trim.
#include "script_scene/message/message_fonts.h"

#include "graphics/d3d_app.h"
#include "graphics/font.h"
#include "tests/support/d3d_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr UINT kWidth = 640;
constexpr UINT kHeight = 360;
HWND test_window()
{
    static HWND window = marovel::test::make_window(L"marovel_font_cache_test", kWidth, kHeight);
    return window;
}

double g_now = 0.0;
double test_clock() { return g_now; }

D3DFontDesc style_named(const wchar_t* face)
{
    D3DFontDesc style{};
    style.logfont.lfHeight = 20;
    std::wcsncpy(style.logfont.lfFaceName, face, LF_FACESIZE - 1);
    return style;
}

class FontCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(marovel::test::open_device(test_window(), kWidth, kHeight));
        ASSERT_TRUE(GdiplusInitialize());
        ReleaseFontCache();
        SetFontCacheClock(test_clock);
    }
    void TearDown() override
    {
        ReleaseFontCache();
        SetFontCacheClock(nullptr);
        D3D_ReleaseApplication();
    }
};

} // namespace

TEST_F(FontCache, TrimmingReleasesTheFontsUsedLongestAgo)
{
    const wchar_t* faces[] = {L"A", L"B", L"C", L"D", L"E", L"F"};
    struct case_t {
        const char* name;
        std::vector<double> added;  // the time each face is added, in order
        std::vector<int> used;      // faces found again, one second after the last addition
        std::vector<bool> kept;     // whether each face stays after the trim
    };
    const case_t cases[] = {
        {"five fonts: the oldest goes", {1, 2, 3, 4, 5}, {}, {false, true, true, true, true}},
        {"the oldest used again stays", {1, 2, 3, 4, 5}, {0}, {true, false, true, true, true}},
        {"equal times: the first in the list goes", {1, 1, 1, 1, 1}, {}, {false, true, true, true, true}},
        {"six fonts: the two oldest go", {6, 5, 4, 3, 2, 1}, {}, {true, true, true, true, false, false}},
        {"four fonts: nothing goes", {1, 2, 3, 4}, {}, {true, true, true, true}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseFontCache();
        // Each font keeps a reference of the test's own, so a font the cache released shows one
        // reference left.
        std::vector<D3DFont*> fonts(c.added.size(), nullptr);
        for (size_t i = 0; i < c.added.size(); ++i) {
            ASSERT_EQ(D3D_CreateFont(&fonts[i], style_named(faces[i]), 0), S_OK);
            fonts[i]->refcount += 1;
            g_now = c.added[i];
            AddCachedFont(fonts[i], style_named(faces[i]));
        }
        EXPECT_EQ(FontCacheSize(), c.added.size()) << "adding does not trim";
        g_now = 10.0;
        for (int i : c.used)
            EXPECT_EQ(FindCachedFont(style_named(faces[i])), fonts[size_t(i)]);
        TrimFontCache();
        EXPECT_EQ(FontCacheSize(), std::min<size_t>(c.added.size(), 4));
        for (size_t i = 0; i < c.added.size(); ++i) {
            EXPECT_EQ(fonts[i]->refcount, c.kept[i] ? 2 : 1) << "font " << i;
            EXPECT_EQ(FindCachedFont(style_named(faces[i])), c.kept[i] ? fonts[i] : nullptr) << "font " << i;
        }
        ReleaseFontCache();
        for (D3DFont* font : fonts)
            font->Release();
    }
}
