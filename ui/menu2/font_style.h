// The text style of grid menus and widget menus: a font together with the draw flags, colour,
// shadow colour and scale that its next draw uses. Cell drawing sets the colour and scale for
// each draw and puts the scale back. Styles are shared: a menu and the caller that gave it the
// font hold the same style. CreateSharedFont makes a style's font from a font role of the
// widget toolkit; it is serialised by its own lock. Drawing is game thread only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "ui/legacy/menu_resources.h"

namespace menu2 {

class font_style_t {
public:
    explicit font_style_t(ui::font_ref face);

    // Extent of length characters (-1: up to the NUL) with the given flags at the style's scale.
    SIZE measure(const wchar_t* text, int length, std::uint32_t draw_flags) const;
    // Draws with the style's flags, colour, shadow and scale at a single (0, 0) offset.
    void draw(float x, float y, const wchar_t* text, int length) const;
    // Draws once at each of count (dx, dy) offsets with the given flags.
    void draw_at(float x, float y, const float* offsets, int count, const wchar_t* text, int length,
                 std::uint32_t draw_flags) const;
    // The pixel height the font was asked for (0 without a font).
    int pixel_height() const { return font ? font->height() : 0; }
    // The LOGFONT height of its description (0 without a font).
    int logfont_height() const { return font ? int(font->description().logfont.lfHeight) : 0; }
    // Takes over the icon sheet that the font draws the icon codes of its texts with (null: none):
    // the style keeps it and hands it to its font; the sheet it held before goes.
    void set_extra(std::shared_ptr<D3DFont_UserIcon> sheet);

    ui::font_ref font;
    std::uint32_t flags = 0;
    D3DCOLOR colour = 0xFFFFFFFFu;
    D3DCOLOR shadow = 0;
    float scale_x = 1.0f, scale_y = 1.0f;
    // The icon sheet of set_extra.
    std::shared_ptr<D3DFont_UserIcon> extra;
};

struct shared_font_request_t {
    std::int32_t height = 20;      // pixels
    std::int32_t role = 7;         // font role (GetRoleFontDesc)
    bool bold = false;
    bool second_style = true;      // picks descriptions 0/1 of the role, else 2/3
    std::int32_t texture_size = 0; // glyph texture size, 0 = the font layer's choice
    std::uint32_t extra_flags = 0;
};

// A new style on a font made from the request; empty when the font cannot be made.
std::shared_ptr<font_style_t> CreateSharedFont(const shared_font_request_t& request);

} // namespace menu2
