/*
 * Makes the current message window's font and keeps a list of further fonts, each with the time of
 * its last use. FindCachedFont, CreateStyleFont and AddCachedFont are separate steps: finding
 * makes nothing, and making does not store. Adding does not limit the list either; that is left to
 * TrimFontCache. Styles are compared with FontStyleEquals throughout, which looks at the current
 * window, so a result can depend on which window is current.
 */
#include "script_scene/message/message_fonts.h"

#include "script_scene/scene_host/scene_host.h"
#include "foundation/platform/clock.h"
#include "graphics/font.h"
#include "script_scene/message/message_local.h"

#include <cwchar>
#include <vector>

namespace {

struct CachedFont {
    D3DFont* font;
    D3DFontDesc style;
    double last_use;
};

std::vector<CachedFont> g_cache;
double (*g_clock)() = GetClockSeconds;

int window_font_height()
{
    const MessageWindow& w = CurrentMessageWindow();
    if (w.font && w.font->shared)
        return w.font->shared->description.logfont.lfHeight;
    return w.style.logfont.lfHeight;
}

D3DFont* make_font(const D3DFontDesc& style)
{
    D3DFont* font = nullptr;
    if (FAILED(D3D_CreateFont(&font, style, 0)))
        return nullptr;
    return font;
}

} // namespace

// The two sides are not alike: only a height of 0 in a is replaced. With a window font of height
// 27, a = 0 matches b = 27, but a = 27 does not match b = 0, so the requested style belongs in a.
bool FontStyleEquals(const D3DFontDesc& a, const D3DFontDesc& b)
{
    const LOGFONTW& x = a.logfont;
    const LOGFONTW& y = b.logfont;
    const LONG height = x.lfHeight == 0 ? window_font_height() : x.lfHeight;
    return a.flags == b.flags && height == y.lfHeight && x.lfWeight == y.lfWeight && x.lfItalic == y.lfItalic &&
           x.lfUnderline == y.lfUnderline && x.lfStrikeOut == y.lfStrikeOut &&
           std::wcsncmp(x.lfFaceName, y.lfFaceName, LF_FACESIZE) == 0;
}

void EnsureMessageFont()
{
    MessageWindow& w = CurrentMessageWindow();
    if (w.font)
        return;
    D3DFontDesc style = scene_host::message_font();
    // A base text size of 25 gives 27.5, cut to a height of 27.
    style.logfont.lfHeight = int(BaseTextSize() * 1.1);
    w.font = make_font(style);
}

void RecreateMessageFont()
{
    MessageWindow& w = CurrentMessageWindow();
    D3DFont* old = w.font;
    // EnsureMessageFont acts only on a window without a font, so the pointer is cleared first. The
    // old font keeps its reference until the new one exists and can therefore be put back on
    // failure.
    w.font = nullptr;
    EnsureMessageFont();
    if (!w.font) {
        w.font = old;
    } else if (old) {
        old->Release();
    }
    // Only a window on the default style follows the new font; a style set for the window itself
    // stays.
    if (w.default_style && w.font && w.font->shared)
        w.style = w.font->shared->description;
    if (w.style.logfont.lfHeight == 0)
        w.style.logfont.lfHeight = int(BaseTextSize() * 1.1);
}

D3DFont* CreateStyleFont(const D3DFontDesc& style)
{
    const MessageWindow& w = CurrentMessageWindow();
    if (!w.font || !w.font->shared || FontStyleEquals(style, w.font->shared->description))
        return nullptr;
    D3DFontDesc copy = style;
    // With a width of 0 the font mapper picks the width that suits the height, so a width in the
    // given style cannot stretch the glyphs.
    copy.logfont.lfWidth = 0;
    if (copy.logfont.lfHeight == 0)
        copy.logfont.lfHeight = window_font_height();
    return make_font(copy);
}

D3DFont* FindCachedFont(const D3DFontDesc& style)
{
    for (CachedFont& entry : g_cache) {
        if (FontStyleEquals(style, entry.style)) {
            entry.last_use = g_clock();
            return entry.font;
        }
    }
    return nullptr;
}

void AddCachedFont(D3DFont* font, const D3DFontDesc& style) { g_cache.push_back({font, style, g_clock()}); }

void TrimFontCache()
{
    // Five entries lose one and four lose none. Among equal times the earliest entry goes, since
    // the comparison is strict. A font borrowed from FindCachedFont may be released here.
    while (g_cache.size() >= 5) {
        size_t oldest = 0;
        for (size_t i = 1; i < g_cache.size(); ++i)
            if (g_cache[i].last_use < g_cache[oldest].last_use)
                oldest = i;
        if (g_cache[oldest].font)
            g_cache[oldest].font->Release();
        g_cache.erase(g_cache.begin() + std::ptrdiff_t(oldest));
    }
}

void ReleaseFontCache()
{
    for (CachedFont& entry : g_cache)
        if (entry.font)
            entry.font->Release();
    g_cache.clear();
}

size_t FontCacheSize() { return g_cache.size(); }
void SetFontCacheClock(double (*clock)()) { g_clock = clock ? clock : GetClockSeconds; }
