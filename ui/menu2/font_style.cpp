/*
 * Binds a font to the values its draws use, and builds such styles from a request. The measure and
 * draw methods read the public fields at each call, so a change to colour or scale shows at the
 * next draw. Without a font or text they do nothing, and measuring gives a zero size.
 */
#include "ui/menu2/font_style.h"

#include "foundation/platform/locks.h"
#include "ui/menu2/widgets.h"

namespace menu2 {

// Starts with the flags of the font's description; later changes to the style's flags do not reach
// the font.
font_style_t::font_style_t(ui::font_ref face) : font(std::move(face))
{
    if (font)
        flags = font->description().flags;
}

SIZE font_style_t::measure(const wchar_t* text, int length, std::uint32_t draw_flags) const
{
    if (!font || !text)
        return SIZE{};
    return font->measure_range(text, length, draw_flags, scale_x, scale_y);
}

void font_style_t::draw(float x, float y, const wchar_t* text, int length) const
{
    if (font && text)
        font->draw_range(x, y, nullptr, 0, text, length, flags, scale_x, scale_y, colour, shadow);
}

void font_style_t::draw_at(float x, float y, const float* offsets, int count, const wchar_t* text, int length,
                           std::uint32_t draw_flags) const
{
    if (font && text)
        font->draw_range(x, y, offsets, count, text, length, draw_flags, scale_x, scale_y, colour, shadow);
}

// Without a font the sheet is only kept in the style.
void font_style_t::set_extra(std::shared_ptr<D3DFont_UserIcon> sheet)
{
    extra = std::move(sheet);
    if (font)
        font->swap_icon_sheet(extra);
}

std::shared_ptr<font_style_t> CreateSharedFont(const shared_font_request_t& request)
{
    static critical_section_t& section = make_lasting_critical_section();
    scoped_critical_section lock(section);
    const D3DFontDesc* set = GetRoleFontDesc(request.role);
    if (!set)
        return nullptr;
    // Works on a copy, so the role's table stays unchanged. A bold request with second_style false
    // picks index 2 + 1 = 3.
    D3DFontDesc description = set[(request.second_style ? 0 : 2) + (request.bold ? 1 : 0)];
    description.logfont.lfHeight = request.height;
    // Of the role's flags only bit 0x2 survives: 0x7 with extra flags 0x10 gives 0x12.
    description.flags = (description.flags & 0x2u) | request.extra_flags;
    ui::font_ref face = ui::make_font(description, unsigned(std::max(request.texture_size, 0)));
    if (!face)
        return nullptr;
    return std::make_shared<font_style_t>(std::move(face));
}

} // namespace menu2
