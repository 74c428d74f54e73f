// Cell text drawing: the layout of a text inside a grid-menu cell (alignment, shrink to fit),
// cached in the item, the eight-direction glow behind it, and the language's substitution of a
// text's last character for measuring.
#include "ui/menu2/menu2.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <mutex>

#include "locale/language/localize_info.h"
#include "locale/language/localized_texts.h"

namespace menu2 {

namespace {

// Eight points at a distance of about 1 from the centre, evenly spread around it.
constexpr float kGlowOffsets[8][2] = {{-0.92f, -0.38f}, {0.92f, -0.38f}, {-0.92f, 0.38f}, {0.92f, 0.38f},
                                      {-0.38f, -0.92f}, {0.38f, -0.92f}, {-0.38f, 0.92f}, {0.38f, 0.92f}};

// White space at the end of a text is skipped before this test applies, so it matters for breaks
// further in.
bool line_terminator(wchar_t c) { return c == L'\n' || c == L'\r' || c == 0x2028 || c == 0x2029; }

struct draw_context_t {
    font_style_t* style;
    std::uint32_t colour, glow;
    const wchar_t* text;
    // Negative when the text runs to its terminating null.
    std::int32_t length;
    std::uint32_t draw_flags; // the style flags of this draw
    bool flags_changed;       // this draw measured or glowed: the style's flags were rewritten
};

// Draws the glow first and the text over it, both with the style's shadow off. The style's colour
// and shadow are left changed.
void draw_glow_text(draw_context_t& c, int x, int y)
{
    font_style_t& s = *c.style;
    if (c.glow != 0) {
        // The glow's strength follows the text's alpha; the alpha byte in glow is not used, though
        // a glow of 0 switches it off.
        const int glow_alpha = GlowAlpha(int(c.colour >> 24));
        if (glow_alpha != 0) {
            // The offsets grow with the font: a pixel height of 24 gives about one pixel, 48 about
            // two.
            const float k = std::max(0.0f, float(s.pixel_height()) / 24.0f);
            float offsets[16];
            for (int i = 0; i < 8; ++i) {
                offsets[2 * i] = kGlowOffsets[i][0] * k;
                offsets[2 * i + 1] = kGlowOffsets[i][1] * k;
            }
            s.colour = std::uint32_t(glow_alpha) << 24 | (c.glow & 0xFFFFFFu);
            s.shadow = 0;
            s.flags = (c.draw_flags & ~0x7u) | 0x900u;
            s.draw_at(float(x), float(y), offsets, 8, c.text, c.length, s.flags);
            s.flags = c.draw_flags & ~0x7u;
            c.flags_changed = true;
        }
    }
    s.colour = c.colour;
    s.shadow = 0;
    if (c.flags_changed)
        s.flags = c.draw_flags & ~0x7u;
    s.draw(float(x), float(y), c.text, c.length);
}

} // namespace

// The glow fades faster than its text: alpha 255 gives 90, but 128 gives 14 and not 45. Very low
// alphas come out as 0, and draw_glow_text then skips the glow.
int GlowAlpha(int a)
{
    const double power = a >= 255 ? 1.0 : std::pow(double(a) / 255.0, std::pow(2.0, 0.75));
    const double g = double(a) * power * std::pow(2.0, -1.5);
    return std::clamp(int(g), 0, 255);
}

// Pairs the two localized strings by position: character i of the first is replaced by character i
// of the second. Surplus characters in the longer one are ignored, and a missing string yields no
// rules. The list is built on first use and then kept.
const std::vector<trailing_rule_t>& BuildTrailingSubstitutions()
{
    static std::vector<trailing_rule_t> rules;
    static std::once_flag once;
    std::call_once(once, [] {
        const wchar_t* look = get_localized_text(LocalizedTextSystem, 227);
        const wchar_t* with = get_localized_text(LocalizedTextSystem, 228);
        const std::wstring a = look ? look : L"", b = with ? with : L"";
        for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            rules.push_back({a[i], b[i]});
    });
    return rules;
}

std::wstring ApplyTrailingSubstitutions(const std::wstring& text)
{
    return ApplyTrailingSubstitutions(text, BuildTrailingSubstitutions());
}

std::wstring ApplyTrailingSubstitutions(const std::wstring& text, const std::vector<trailing_rule_t>& rules)
{
    // A rule matches any characters (no line break), its character, then only white space; the
    // character is compared directly.
    std::size_t end = text.size();
    while (end > 0 && std::iswspace(text[end - 1]))
        --end;
    if (end == 0)
        return text;
    // A line break before the last visible character rules out a match, so texts of several lines
    // come back unchanged.
    for (std::size_t i = 0; i + 1 < end; ++i)
        if (line_terminator(text[i]))
            return text;
    const wchar_t last = text[end - 1];
    const trailing_rule_t* match = nullptr;
    // There is no early exit, so when several rules look for the same character the last one wins.
    for (const trailing_rule_t& rule : rules)
        if (rule.look_for == last)
            match = &rule;
    if (!match)
        return text;
    std::wstring out = text;
    // One character replaces one, and trailing white space stays: with a rule from a to b, "xa "
    // becomes "xb ".
    out[end - 1] = match->replacement;
    return out;
}

void DrawCellText(const CMenu2Item::SDrawParam& param, font_style_t* style, std::uint32_t colour, std::uint32_t glow,
                  const float* offset, const wchar_t* text, std::int32_t length)
{
    if (!style || !text || length == 0 || (colour >> 24) == 0)
        return;
    CMenu2Item* item = param.item;
    const std::uint32_t layout_flags = item ? item->flags & ITEM_LAYOUT_MASK : ITEM_ALIGN_TOP;
    const std::uint32_t entry_flags = style->flags;
    draw_context_t c{style, colour, glow, text, length,
                     entry_flags | (item && (item->flags & ITEM_NO_MARKUP) ? 0x4000000u : 0u), false};
    const float ox = offset ? offset[0] : 0, oy = offset ? offset[1] : 0;

    STextLayoutCache* cache = nullptr;
    // Plain top alignment, which is also what a draw without an item gets, needs no measuring and
    // so no cache.
    if (item && layout_flags != ITEM_ALIGN_TOP) {
        if (!item->layout)
            item->layout = std::make_unique<STextLayoutCache>();
        cache = item->layout.get();
    }
    if (!cache) {
        draw_glow_text(c, int(param.x + ox + 0.5f), int(param.y + oy + 0.5f));
        style->flags = entry_flags & ~0x7u;
        return;
    }
    // The text, its length and the layout flags are not compared, so a change to them is noticed
    // only if the item's revision changes too.
    const bool same = cache->revision == item->revision && cache->style == style &&
                      cache->cell_width == param.width && cache->cell_height == param.height &&
                      cache->style_scale_x == style->scale_x && cache->style_scale_y == style->scale_y;
    if (!same) {
        cache->revision = item->revision;
        cache->style = style;
        cache->cell_width = param.width;
        cache->cell_height = param.height;
        cache->style_scale_x = style->scale_x;
        cache->style_scale_y = style->scale_y;

        const std::uint32_t measuring = (c.draw_flags & ~0x7u) | 0x10000u;
        style->flags = measuring;
        const std::wstring whole = length < 0 ? std::wstring(text) : std::wstring(text, std::size_t(length));
        // The substitution affects the measured width alone; the text drawn is still the caller's.
        const bool substitute = localize_info_instance().halfwidth != 0 && (item->flags & ITEM_TRAILING_SUBSTITUTION);
        const std::wstring measured_text = substitute ? ApplyTrailingSubstitutions(whole) : whole;
        // Measure unscaled: the scale is applied below.
        const float keep_x = style->scale_x, keep_y = style->scale_y;
        style->scale_x = style->scale_y = 1.0f;
        const SIZE extent = style->measure(measured_text.c_str(), -1, measuring);
        style->scale_x = keep_x;
        style->scale_y = keep_y;
        style->flags = c.draw_flags & ~0x7u;
        c.flags_changed = true;

        float sx = style->scale_x, sy = style->scale_y;
        float tw = float(extent.cx) * sx, th = float(extent.cy) * sy;
        // The new scale replaces the style's own, as it is worked out from the unscaled extent. An
        // extent of 140 in a cell 100 wide gives 98 / 140 = 0.7, and the text fills 98.
        if ((layout_flags & ITEM_SHRINK_X) && tw > param.width - 2) {
            sx = (param.width - 2) / std::max(float(extent.cx), 1.0f);
            tw = param.width - 2;
        }
        if ((layout_flags & ITEM_SHRINK_Y) && th > param.height) {
            sy = param.height / std::max(float(extent.cy), 1.0f);
            th = param.height;
        }
        // Two-bit fields. Horizontally 1 centres and 2 aligns right, with left otherwise;
        // vertically 1 is top and 2 bottom, with the centre otherwise. A text 60 wide in a cell of
        // 100 starts at 20 when centred and at 40 when right-aligned.
        const std::uint32_t h = (layout_flags >> 16) & 3, v = (layout_flags >> 20) & 3;
        cache->scale_x = sx;
        cache->scale_y = sy;
        cache->offset_x = h == 1 ? (param.width - tw) * 0.5f : h == 2 ? param.width - tw : 0.0f;
        cache->offset_y = v == 1 ? 0.0f : v == 2 ? param.height - th : (param.height - th) * 0.5f;
    }
    // The cell position and the caller's offset are added outside the cache, so a moving or
    // scrolling cell is not measured again.
    const float x = param.x + cache->offset_x + ox, y = param.y + cache->offset_y + oy;
    const float keep_x = style->scale_x, keep_y = style->scale_y;
    // The fitted scale is lent to the style for this draw and taken back afterwards, so it does
    // not leak into the next text or into the cache comparison above.
    style->scale_x = cache->scale_x;
    style->scale_y = cache->scale_y;
    draw_glow_text(c, int(x + 0.5f), int(y + 0.5f));
    style->scale_x = keep_x;
    style->scale_y = keep_y;
    style->flags = entry_flags & ~0x7u;
}

} // namespace menu2
