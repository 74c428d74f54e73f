// The pictures and fonts of list menus and balloons: a shared texture holder and a small font
// interface over the graphics layer's fonts. The game loads through the graphics layer; tests
// install a loader and a font maker that need no device (pictures of a given size, fonts whose
// glyphs have a fixed width), so layout and input run headless.
//
// Main thread only.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <cstdint>
#include <memory>

#include "locale/fonts/d3d_font_desc.h"

struct D3DTexture;
struct D3DFont_UserIcon;

namespace ui {

// One counted reference of a graphics texture; the last holder releases it.
using texture_ref = std::shared_ptr<D3DTexture>;
// Adopts a reference the caller owns (null stays null).
texture_ref adopt_texture(D3DTexture* texture);
// The picture's width and height in pixels (0 for null).
int texture_width(const texture_ref& t);
int texture_height(const texture_ref& t);

class menu_font_t {
public:
    virtual ~menu_font_t() = default;
    // Width and height of a text (lines may be null; it gets the number of lines).
    virtual SIZE measure(const wchar_t* text, int* lines) = 0;
    // The height the font was made with, in pixels.
    virtual int height() const = 0;
    // The advance from one line to the next; 0 when the font does not say.
    virtual int line_pitch() const = 0;
    // Draws the whole text with its top-left at (x, y).
    virtual void draw(float x, float y, const wchar_t* text, D3DCOLOR colour, D3DCOLOR second) = 0;
    // The extent of length characters (-1: up to the NUL) with draw flags and a scale. The plain
    // form measures the characters unscaled and scales the result.
    virtual SIZE measure_range(const wchar_t* text, int length, std::uint32_t flags, float scale_x, float scale_y);
    // Draws length characters once at each (dx, dy) pair of offsets from (x, y) (once at (x, y)
    // without offsets) with draw flags, a scale and a shadow colour.
    virtual void draw_range(float x, float y, const float* offsets, int offset_count, const wchar_t* text, int length,
                            std::uint32_t flags, float scale_x, float scale_y, D3DCOLOR colour, D3DCOLOR shadow);
    // Gives the font an icon sheet for the icon codes of its texts; answers the sheet it had.
    // Fonts without icons keep none and answer the sheet they were given.
    virtual std::shared_ptr<D3DFont_UserIcon> swap_icon_sheet(std::shared_ptr<D3DFont_UserIcon> sheet) { return sheet; }
    const D3DFontDesc& description() const { return description_; }

protected:
    D3DFontDesc description_{};
};
using font_ref = std::shared_ptr<menu_font_t>;

struct resource_hooks_t {
    // Loads a picture; null when it cannot be loaded.
    texture_ref (*load_texture)(const wchar_t* path) = nullptr;
    // Whether a data file exists (loose or archived).
    bool (*file_exists)(const wchar_t* path) = nullptr;
    // Makes a font; null when it cannot be made.
    font_ref (*make_font)(const D3DFontDesc& description) = nullptr;
};
// Replaces the hooks (tests); a default-constructed record goes back to the graphics layer.
void set_resource_hooks(const resource_hooks_t& hooks);

texture_ref load_texture(const wchar_t* path);
bool data_file_exists(const wchar_t* path);
font_ref make_font(const D3DFontDesc& description);
// The same with a glyph-texture size for the graphics layer (0: its own choice).
font_ref make_font(const D3DFontDesc& description, unsigned texture_size);

} // namespace ui
