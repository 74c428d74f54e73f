/*
 * Supplies menu pictures and fonts, either from the graphics layer or from a shared record of
 * replaceable function pointers. The loading functions look at that record first: a hook that is
 * set gives the whole answer, and a null one falls through to the real loader. Pictures and fonts
 * come back as shared pointers, with null for failure, and the last holder's release gives the
 * graphics reference back. Graphics-layer fonts are wrapped in one class, while the base class
 * builds its range methods from plain measure and draw for other fonts.
 */
#include "ui/legacy/menu_resources.h"

#include <cwchar>
#include <string>

#include "foundation/files/folders.h"
#include "graphics/font.h"
#include "graphics/texture.h"

namespace ui {

namespace {

// A function-local static is constructed on first use, so hooks can be installed even while other
// static objects are still being initialised.
resource_hooks_t& hooks()
{
    static resource_hooks_t h;
    return h;
}

// A graphics-layer font.
class d3d_font_t final : public menu_font_t {
public:
    // Takes over the caller's reference without adding one; the destructor's single Release
    // balances it.
    d3d_font_t(D3DFont* font, const D3DFontDesc& description) : font_(font) { description_ = description; }
    ~d3d_font_t() override { font_->Release(); }

    SIZE measure(const wchar_t* text, int* lines) override { return font_->MeasureText(text, -1, lines); }
    int height() const override
    {
        // A LOGFONT height may be negative, so the sign is dropped before scaling: -20 at scale
        // 1.5 gives 30.
        int h = std::abs(int(description_.logfont.lfHeight));
        return description_.scale > 0 ? int(float(h) * description_.scale) : h;
    }
    int line_pitch() const override { return font_->shared ? font_->shared->line_advance : 0; }
    void draw(float x, float y, const wchar_t* text, D3DCOLOR colour, D3DCOLOR second) override
    {
        font_->colour = colour;
        font_->carried_colour = second;
        font_->DrawText(x, y, text);
    }

    SIZE measure_range(const wchar_t* text, int length, std::uint32_t flags, float sx, float sy) override
    {
        SIZE extent{};
        if (!text || !font_->shared)
            return extent;
        const wchar_t* end = text + (length < 0 ? std::wcslen(text) : size_t(length));
        // The scales are changed in a local copy, so the font's own scale block stays as it was.
        D3DFont::ScaleBlock block = font_->scale_block();
        block.scale_x = sx;
        block.scale_y = sy;
        D3DFont::Measure(*font_->shared, &extent, text, end, flags, nullptr, block);
        return extent;
    }
    void draw_range(float x, float y, const float* offsets, int offset_count, const wchar_t* text, int length,
                    std::uint32_t flags, float sx, float sy, D3DCOLOR colour, D3DCOLOR shadow) override
    {
        if (!text || !font_->shared)
            return;
        const wchar_t* end = text + (length < 0 ? std::wcslen(text) : size_t(length));
        static const float origin[2] = {0, 0};
        // Draw receives the address of this member, so the shadow has to be stored before the
        // call.
        font_->carried_colour = shadow;
        D3DFont::Draw(*font_->shared, x, y, offsets ? offsets : origin, offsets ? offset_count : 1, text, end, sx, sy,
                      flags, colour, &font_->carried_colour, &font_->current_colour, font_->icon_atlas.get());
    }

    std::shared_ptr<D3DFont_UserIcon> swap_icon_sheet(std::shared_ptr<D3DFont_UserIcon> sheet) override
    {
        std::swap(font_->icon_atlas, sheet);
        return sheet;
    }

private:
    D3DFont* font_;
};

} // namespace

SIZE menu_font_t::measure_range(const wchar_t* text, int length, std::uint32_t, float sx, float sy)
{
    if (!text)
        return SIZE{};
    // measure takes no length, so the range is copied into a NUL-terminated string. A length that
    // is not negative must stay within the text. The scaled result is truncated: 41 x 20 at 0.5
    // gives 20 x 10.
    std::wstring part = length < 0 ? std::wstring(text) : std::wstring(text, size_t(length));
    SIZE s = measure(part.c_str(), nullptr);
    return SIZE{LONG(float(s.cx) * sx), LONG(float(s.cy) * sy)};
}

void menu_font_t::draw_range(float x, float y, const float* offsets, int offset_count, const wchar_t* text, int length,
                             std::uint32_t, float, float, D3DCOLOR colour, D3DCOLOR shadow)
{
    if (!text)
        return;
    std::wstring part = length < 0 ? std::wstring(text) : std::wstring(text, size_t(length));
    if (!offsets) {
        draw(x, y, part.c_str(), colour, shadow);
        return;
    }
    for (int i = 0; i < offset_count; ++i)
        draw(x + offsets[2 * i], y + offsets[2 * i + 1], part.c_str(), colour, shadow);
}

texture_ref adopt_texture(D3DTexture* texture)
{
    if (!texture)
        return nullptr;
    return texture_ref(texture, [](D3DTexture* t) { t->Release(); });
}

int texture_width(const texture_ref& t) { return t ? int(t->image_width) : 0; }
int texture_height(const texture_ref& t) { return t ? int(t->image_height) : 0; }

void set_resource_hooks(const resource_hooks_t& h) { hooks() = h; }

texture_ref load_texture(const wchar_t* path)
{
    if (hooks().load_texture)
        return hooks().load_texture(path);
    D3DTexture* t = nullptr;
    // Success without a texture counts as failure too, and a texture left behind by a failed call
    // is released.
    if (FAILED(D3D_LoadTexture(&t, path, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED)) || !t) {
        if (t)
            t->Release();
        return nullptr;
    }
    return adopt_texture(t);
}

bool data_file_exists(const wchar_t* path)
{
    if (hooks().file_exists)
        return hooks().file_exists(path);
    return path && *path && FileExistsResolved(path);
}

font_ref make_font(const D3DFontDesc& description) { return make_font(description, 0); }

font_ref make_font(const D3DFontDesc& description, unsigned texture_size)
{
    // The hook gets only the description; texture_size matters just for the graphics layer.
    if (hooks().make_font)
        return hooks().make_font(description);
    D3DFont* font = nullptr;
    if (FAILED(D3D_CreateFont(&font, description, texture_size)) || !font) {
        if (font)
            font->Release();
        return nullptr;
    }
    return std::make_shared<d3d_font_t>(font, description);
}

} // namespace ui
