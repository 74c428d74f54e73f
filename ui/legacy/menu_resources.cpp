#include "ui/legacy/menu_resources.h"

#include "foundation/files/folders.h"
#include "graphics/font.h"
#include "graphics/texture.h"

namespace ui {

namespace {

resource_hooks_t& hooks()
{
    static resource_hooks_t h;
    return h;
}

// A graphics-layer font.
class d3d_font_t final : public menu_font_t {
public:
    d3d_font_t(D3DFont* font, const D3DFontDesc& description) : font_(font) { description_ = description; }
    ~d3d_font_t() override { font_->Release(); }

    SIZE measure(const wchar_t* text, int* lines) override { return font_->MeasureText(text, -1, lines); }
    int height() const override
    {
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

private:
    D3DFont* font_;
};

} // namespace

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

font_ref make_font(const D3DFontDesc& description)
{
    if (hooks().make_font)
        return hooks().make_font(description);
    D3DFont* font = nullptr;
    if (FAILED(D3D_CreateFont(&font, description, 0)) || !font) {
        if (font)
            font->Release();
        return nullptr;
    }
    return std::make_shared<d3d_font_t>(font, description);
}

} // namespace ui
