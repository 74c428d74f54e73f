/*
 * Measures and draws runs of text with one counted D3DFont; with a null font the sizes are 0 and
 * nothing is drawn. DrawRun draws a run twice, half_offset_ rows apart, so that silhouette and
 * glyphs line up between the two halves of the texture. The font's colour and flags and the
 * device's alpha reference are changed for the draw and put back after it.
 */
#include "script_scene/message/message_face.h"

#include "graphics/d3d_app.h"
#include "graphics/font.h"
#include "script_scene/message/message_local.h"

D3DMessageFace::D3DMessageFace(D3DFont* font, int half_offset) : font_(font), half_offset_(half_offset)
{
    if (font_)
        ++font_->refcount;
}

D3DMessageFace::~D3DMessageFace()
{
    if (font_)
        font_->Release();
}

int D3DMessageFace::Measure(std::wstring_view text) const
{
    if (!font_ || text.empty())
        return 0;
    return int(font_->MeasureText(text.data(), int(text.size())).cx);
}

int D3DMessageFace::CellSize() const { return font_ && font_->shared ? font_->shared->cell_height : 0; }
int D3DMessageFace::CellWidth() const { return font_ && font_->shared ? font_->shared->cell_width : 0; }
int D3DMessageFace::LineHeight() const { return font_ && font_->shared ? font_->shared->line_height : 0; }
uint32_t D3DMessageFace::StyleFlags() const { return font_ ? font_->draw_flags : 0; }
uint32_t D3DMessageFace::DrawFlags() const { return font_ && font_->shared ? font_->shared->description.flags : 0; }

// The silhouette in the upper half (light grey, shadow flags), the coloured glyphs in the lower.
void D3DMessageFace::DrawRun(int x, int y, std::wstring_view text, uint32_t colour, uint32_t* carried, int mode)
{
    if (!font_ || text.empty())
        return;
    // A text_y of 0 marks a window that has no layout yet. CreateMessageFrame sets the default
    // positions even when it then finds no frame sprite.
    if (CurrentMessageWindow().text_y == 0)
        CreateMessageFrame();
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    DWORD alpha_ref = 0;
    if (device) {
        device->GetRenderState(D3DRS_ALPHAREF, &alpha_ref);
        device->SetRenderState(D3DRS_ALPHAREF, 1);
    }
    const uint32_t flags = font_->draw_flags;
    const D3DCOLOR old_colour = font_->colour;
    // The silhouette pass drops the low three bits of the font's flags and adds 0x700; mode 1
    // takes 0x200 out again, which leaves 0x500 set.
    uint32_t silhouette = (flags & ~7u) | 0x700;
    if (mode == 1)
        silhouette = ((flags & ~7u) | 0x100 | 0x700) & ~0x200u;
    font_->colour = 0xFFC0C0C0;
    font_->carried_colour = 0;
    font_->draw_flags = silhouette;
    font_->DrawText(float(x), float(y), text.data(), int(text.size()));
    font_->draw_flags = flags & ~7u;
    font_->colour = colour;
    // A nonzero carried colour enters the glyph pass, and what the font holds after that pass goes
    // back to the caller, so the next run can go on with it.
    if (carried && *carried)
        font_->carried_colour = *carried;
    font_->DrawText(float(x), float(y + half_offset_), text.data(), int(text.size()));
    if (carried)
        *carried = font_->carried_colour;
    font_->colour = old_colour;
    font_->draw_flags = flags;
    if (device)
        device->SetRenderState(D3DRS_ALPHAREF, alpha_ref);
}
