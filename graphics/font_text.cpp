// Text drawing and measuring with inline markup, and the icon atlases.
#include <d3dx9.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/d3d_app.h"
#include "graphics/font.h"
#include "graphics/markup.h"
#include "graphics/private/font_local.h"
#include "graphics/private/graphics_local.h"
#include "graphics/texture.h"

using namespace gfx;

// Read at two moments: Load asks for three mip levels when it is set, and DrawCell uses linear mip
// filtering only while it is set. Changing it later alters the filtering but not the levels of an
// atlas already loaded.
bool D3D_MipMapSetting = true;

namespace {

struct SectionGuard {
    CRITICAL_SECTION& cs;
    explicit SectionGuard(CRITICAL_SECTION& c) : cs(c) { EnterCriticalSection(&cs); }
    ~SectionGuard() { LeaveCriticalSection(&cs); }
};

// Built on first use and then changed in place, so the reference and the plain pointers taken from
// it by Draw and Measure stay valid when the picture is replaced or reset.
D3DFont_UserIcon& default_atlas()
{
    static D3DFont_UserIcon atlas;
    return atlas;
}

// Device states changed for one drawing call, put back when it ends.
class StateKeeper {
public:
    // Holds the device without a reference, so the keeper must not outlive it. No state is read
    // until one of the two methods below first changes something.
    explicit StateKeeper(IDirect3DDevice9* device) : device_(device) {}
    ~StateKeeper()
    {
        if (filters_) {
            device_->SetSamplerState(0, D3DSAMP_MINFILTER, min_);
            device_->SetSamplerState(0, D3DSAMP_MAGFILTER, mag_);
        }
        if (constant_) {
            device_->SetTextureStageState(0, D3DTSS_COLORARG1, arg1_);
            device_->SetTextureStageState(0, D3DTSS_CONSTANT, constant_value_);
        }
    }
    void linear_filters()
    {
        // A second run would save the linear filters as if they were the caller's, and the
        // destructor would then leave them on the device.
        if (filters_) return;
        device_->GetSamplerState(0, D3DSAMP_MINFILTER, &min_);
        device_->GetSamplerState(0, D3DSAMP_MAGFILTER, &mag_);
        device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        filters_ = true;
    }
    // Alpha-only glyphs take their colour from a white constant so the vertex colour tints them.
    void constant_colour()
    {
        if (constant_) return;
        device_->GetTextureStageState(0, D3DTSS_COLORARG1, &arg1_);
        device_->GetTextureStageState(0, D3DTSS_CONSTANT, &constant_value_);
        // Direct3D 9 samples an A8 texture's red, green and blue as zero, so using the texture as
        // the colour argument would give black text.
        device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_CONSTANT);
        device_->SetTextureStageState(0, D3DTSS_CONSTANT, 0xFFFFFFFF);
        constant_ = true;
    }

private:
    IDirect3DDevice9* device_;
    bool filters_ = false, constant_ = false;
    DWORD min_ = 0, mag_ = 0, arg1_ = 0, constant_value_ = 0;
};

// Member order must match the FVF given in draw_glyph: position with rhw (16 bytes), diffuse
// colour (4), one texture coordinate pair (8). An rhw of 1 marks the positions as finished screen
// coordinates.
struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
static_assert(sizeof(Vertex) == 28);

// One drawing call's fixed parts.
struct DrawContext {
    IDirect3DDevice9Ex* device;
    StateKeeper* states;
    D3DRectF clip;
    float scale_x, scale_y;
    const float* offsets; // pairs; null = one pair (0, 0)
    int offset_count;
    // Rewritten by colour tags while the text is walked, as are the transform members by transform
    // tags; glyphs after a tag take the new values.
    D3DCOLOR colour;
    D3DTextTransform transform;
    float transform_dx, transform_dy; // pixels
    // Keeps the latest failure. Drawing goes on after a failed glyph, and a later success does not
    // clear it.
    HRESULT result = S_OK;
};

// Null offsets or a count of zero still mean one copy of the glyph. A single pair other than (0,
// 0) is not plain and goes through the vertex batch.
bool single_plain_offset(const DrawContext& c)
{
    return !c.offsets || c.offset_count <= 0 || (c.offset_count == 1 && c.offsets[0] == 0 && c.offsets[1] == 0);
}

// Draws the texture's rectangle src (texture pixels, w x h) with its top left at the pen.
void draw_glyph(DrawContext& c, D3DTexture* texture, const RECT& src, float pen_x, float pen_y)
{
    if (!texture || !texture->texture) return;
    const float w = static_cast<float>(src.right - src.left), h = static_cast<float>(src.bottom - src.top);
    // The transform's shift moves only this rectangle; the pen, and so the spacing of the
    // following glyphs, is unaffected.
    D3DRectF d{pen_x + c.transform_dx, pen_y + c.transform_dy, 0, 0};
    d.right = d.left + w * c.scale_x;
    d.bottom = d.top + h * c.scale_y;
    D3DRectF s{static_cast<float>(src.left), static_cast<float>(src.top), static_cast<float>(src.right),
               static_cast<float>(src.bottom)};
    if (d.right <= c.clip.left || d.left >= c.clip.right || d.bottom <= c.clip.top || d.top >= c.clip.bottom) return;
    // Screen pixels cut off are divided by the scale to get texture pixels, so the visible part
    // keeps its place and size. With a scale of 2 and d.left at -6, s.left moves by 3 and d.left
    // becomes 0.
    if (d.left < c.clip.left) { s.left += (c.clip.left - d.left) / c.scale_x; d.left = c.clip.left; }
    if (d.top < c.clip.top) { s.top += (c.clip.top - d.top) / c.scale_y; d.top = c.clip.top; }
    if (d.right > c.clip.right) { s.right -= (d.right - c.clip.right) / c.scale_x; d.right = c.clip.right; }
    if (d.bottom > c.clip.bottom) { s.bottom -= (d.bottom - c.clip.bottom) / c.scale_y; d.bottom = c.clip.bottom; }
    const bool unscaled = c.scale_x == 1.0f && c.scale_y == 1.0f;
    // At scale 1 the edges go to whole pixels so that texels are not smeared across neighbours:
    // 10.7 becomes 10. Scaled text keeps its fractions and relies on linear filtering.
    if (unscaled) {
        d.left = std::trunc(d.left);
        d.top = std::trunc(d.top);
        d.right = std::trunc(d.right);
        d.bottom = std::trunc(d.bottom);
    }
    if (c.transform.active || !unscaled) c.states->linear_filters();
    if (texture->format == D3DFMT_A8) c.states->constant_colour();
    const float angle = c.transform.active ? c.transform.angle : 0.0f;

    if (single_plain_offset(c)) {
        const HRESULT hr = D3DTexture::DrawRectF(texture, d, &s, c.colour, angle);
        if (FAILED(hr)) c.result = hr;
        return;
    }
    // Kept between calls for their capacity, so a glyph with many offsets does not allocate each
    // time; they must be cleared before use.
    thread_local std::vector<Vertex> vertices;
    thread_local std::vector<uint16_t> indices;
    vertices.clear();
    indices.clear();
    const float tw = static_cast<float>(texture->tex_width), th = static_cast<float>(texture->tex_height);
    const float u0 = s.left / tw, u1 = s.right / tw, v0 = s.top / th, v1 = s.bottom / th;
    const float z = D3D_ScreenDepth;
    // Indices are 16 bits wide, so one batch holds at most 65536 vertices, which is 16384 offset
    // pairs; pairs beyond that are not drawn.
    for (int i = 0; i < c.offset_count && vertices.size() + 4 <= 0x10000; ++i) {
        const float ox = c.offsets[2 * i], oy = c.offsets[2 * i + 1];
        const float l = d.left + ox, t = d.top + oy, r = d.right + ox, b = d.bottom + oy;
        Vertex quad[4] = {{l, t, z, 1, c.colour, u0, v0}, {r, t, z, 1, c.colour, u1, v0},
                          {l, b, z, 1, c.colour, u0, v1}, {r, b, z, 1, c.colour, u1, v1}};
        // Each copy turns about its own centre, so the offset itself is not rotated.
        const float cx = (l + r) * 0.5f, cy = (t + b) * 0.5f;
        const float cs = std::cos(angle), sn = std::sin(angle);
        for (Vertex& v : quad) {
            if (angle != 0.0f) {
                const float px = v.x - cx, py = v.y - cy;
                v.x = cx + px * cs - py * sn;
                v.y = cy + px * sn + py * cs;
            }
            // Direct3D 9 puts pixel centres at whole coordinates, so half a pixel is taken off to
            // line texels up with pixels. It is a screen shift and therefore comes after the
            // rotation.
            v.x -= 0.5f;
            v.y -= 0.5f;
        }
        const uint16_t base = static_cast<uint16_t>(vertices.size());
        vertices.insert(vertices.end(), quad, quad + 4);
        // Two triangles sharing a diagonal. For the third quad base is 8, giving 8, 9, 11 and 11,
        // 10, 8.
        for (uint16_t k : {0, 1, 3, 3, 2, 0}) indices.push_back(static_cast<uint16_t>(base + k));
    }
    HRESULT hr = c.device->SetTexture(0, texture->texture.get());
    if (FAILED(hr)) log_hr("D3D_SetTexture", hr);
    if (SUCCEEDED(hr)) hr = c.device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    if (SUCCEEDED(hr))
        hr = c.device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(vertices.size()),
                                              static_cast<UINT>(indices.size() / 3), indices.data(), D3DFMT_INDEX16,
                                              vertices.data(), sizeof(Vertex));
    if (FAILED(hr)) c.result = hr;
}

// Alpha is always the text's, so icons fade with it. Without the grey flag the rest is white and
// the icon keeps its own colours. With it, the grey is halfway between the smallest and largest
// channel: 0x80FF8000 gives (0 + 255) / 2 = 127, so 0x807F7F7F.
D3DCOLOR icon_colour(D3DCOLOR colour, uint32_t flags)
{
    if (!(flags & D3DTEXT_GREY_ICONS)) return (colour & 0xFF000000) | 0x00FFFFFF;
    const uint32_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    const uint32_t grey = (std::min({r, g, b}) + std::max({r, g, b})) / 2;
    return (colour & 0xFF000000) | (grey << 16) | (grey << 8) | grey;
}

// How one grapheme is drawn and how far it moves the pen (unscaled).
struct GlyphChoice {
    // None with a positive advance leaves a gap: the pen moves though nothing is drawn.
    enum Source { None, Page, Cache } source = None;
    float advance = 0;
    int slot = -1;
    int ascii = -1;        // index into ascii_rects
    // Set when the advance is the rectangle's width less 2 pixels; Measure uses it to add those
    // pixels back at the end of a line.
    bool from_ascii_rect = false;
};

// Draw and Measure both choose through here, so their pens advance alike for the same text. A
// grapheme not yet cached is rendered on the spot, which means that measuring can also fill cache
// slots.
GlyphChoice choose_glyph(D3DFont::SSharedObject& s, const wchar_t* text, int length)
{
    GlyphChoice g;
    // The test for ascii reaches code 128 and decides the half-width advance in fixed-pitch fonts;
    // only 0x20 to 0x7E have an entry in ascii_rects.
    const bool ascii = length == 1 && text[0] <= 128;
    const bool printable = ascii && text[0] >= 0x20 && text[0] <= 0x7E;
    auto from_cache = [&] {
        if (!s.has_cache()) return false;
        g.slot = s.FindSlot(text, length);
        if (g.slot < 0) g.slot = D3DFont::RenderGlyph(s, text, length);
        // On failure the source stays None and the caller picks the advance.
        if (g.slot < 0) return false;
        g.source = GlyphChoice::Cache;
        g.advance = s.slots[g.slot].advance;
        return true;
    };
    // Space gives 0, 'A' (0x41) gives 33 and '~' (0x7E) gives 94, the last of the 95 rectangles.
    if (printable) g.ascii = text[0] - 0x20;
    if (s.proportional()) {
        if (printable && s.has_page()) {
            g.source = GlyphChoice::Page;
            // Page rectangles are 2 pixels wider than the pen movement: one 12 pixels wide
            // advances 10.
            g.advance = static_cast<float>(s.ascii_rects[g.ascii].right - s.ascii_rects[g.ascii].left - 2);
            g.from_ascii_rect = true;
        } else if (!from_cache()) {
            g.advance = static_cast<float>(s.advance);
        }
        return g;
    }
    if (ascii) {
        if (printable && s.has_page()) g.source = GlyphChoice::Page;
        else if (s.has_cache()) from_cache();
        // Half the full advance lets two ASCII characters fill the width of one wide character: 16
        // gives 8 each. It replaces the advance that from_cache has just stored. Only a printable
        // character in a font without a cache takes its width from the page rectangle.
        if (!printable || s.has_cache()) {
            g.advance = s.advance / 2.0f;
        } else {
            g.advance = static_cast<float>(s.ascii_rects[g.ascii].right - s.ascii_rects[g.ascii].left - 2);
            g.from_ascii_rect = true;
        }
        return g;
    }
    if (!from_cache()) g.advance = static_cast<float>(s.advance);
    return g;
}

} // namespace

// Walks the text once, with callbacks for graphemes, line breaks and tags that share the pen and
// the context. The pen is in target pixels, while glyph advances are unscaled and multiplied by
// scale_x as they are added.
HRESULT D3DFont::Draw(SSharedObject& s, float x, float y, const float* offsets, int offset_count,
                      const wchar_t* begin, const wchar_t* end, float scale_x, float scale_y, uint32_t flags,
                      D3DCOLOR base_colour, D3DCOLOR* carried, D3DCOLOR* current, D3DFont_UserIcon* atlas)
{
    D3DCOLOR colour = base_colour;
    // A carried colour serves one call: it is cleared as it is read, and 0 means there is none. It
    // replaces only the starting colour; colour tags are still resolved against base_colour.
    if (carried && *carried) {
        colour = *carried;
        *carried = 0;
    }
    // Written before the early returns, so the caller gets the colour in force even for empty
    // text.
    if (current) *current = colour;
    if (!begin || (end && begin >= end)) return S_OK;
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    if (!device) return E_FAIL;

    const float top = y + static_cast<float>(font_descent_adjust(s));
    // The clip rectangle is the size of the current render target, so text drawn into a smaller
    // target is cut at that target's edges.
    ComRef<IDirect3DSurface9> target;
    D3DSURFACE_DESC desc{};
    if (FAILED(device->GetRenderTarget(0, target.put())) || FAILED(target->GetDesc(&desc))) return E_FAIL;
    const float width = static_cast<float>(desc.Width), height = static_cast<float>(desc.Height);
    // Starting past the right or bottom edge counts as success with nothing drawn. Left and top
    // have no such test, because text starting there can run into view.
    if (x > width || top > height) return S_OK;

    // Lives until Draw returns, so the caller's states are put back after the last glyph.
    StateKeeper states(device);
    DrawContext c{device, &states, D3DRectF{0, 0, width, height}, scale_x, scale_y, offsets, offset_count, colour,
                  D3DTextTransform{}, 0, 0};
    D3DFont_UserIcon* icons = atlas ? atlas : &default_atlas();
    D3DCOLOR icon = icon_colour(colour, flags);
    float pen_x = x, pen_y = top;
    // lfHeight may be negative, which GDI takes as character height rather than cell height, so
    // its size alone is used.
    const float font_height = static_cast<float>(std::abs(s.description.logfont.lfHeight));
    // Lines are spaced by the height of the first ASCII rectangle, not by line_advance, which only
    // places icons.
    const float line_step = static_cast<float>(s.ascii_rects[0].bottom - s.ascii_rects[0].top) * scale_y;

    auto grapheme = [&](const GraphemeSegment& seg) {
        const wchar_t* text = begin + seg.begin;
        const int length = seg.end - seg.begin;
        const GlyphChoice g = choose_glyph(s, text, length);
        if (g.source == GlyphChoice::Page) {
            draw_glyph(c, s.ansi_texture, s.ascii_rects[g.ascii], pen_x, pen_y);
        } else if (g.source == GlyphChoice::Cache) {
            // Must stand between choose_glyph, which may just have rendered this glyph, and the
            // drawing from cache_texture, which has to contain it.
            font_push_cache(s);
            draw_glyph(c, s.cache_texture, s.slots[g.slot].rect, pen_x, pen_y);
        }
        if (g.advance > 0) pen_x += g.advance * scale_x;
        return true;
    };
    auto line_break = [&](const GraphemeSegment&) {
        pen_x = x;
        pen_y += line_step;
        return true;
    };
    auto tag = [&](int closing, const GraphemeSegment& seg) {
        const wchar_t* b = begin + seg.begin;
        const wchar_t* e = begin + seg.end;
        // The closing character tells the kind of tag: ']' colour, '>' transform, '}' icon. The
        // icon colour is worked out again with every colour tag because it depends on the text
        // colour.
        if (closing == L']') {
            c.colour = D3DFont_ColourTag(b, e, base_colour, flags);
            if (current) *current = c.colour;
            icon = icon_colour(c.colour, flags);
        } else if (closing == L'>') {
            c.transform = D3DFont_TransformTag(b, e);
            // Percentages of the font height become pixels without the drawing scale: 50 percent
            // of a height of 20 is 10 pixels.
            c.transform_dx = c.transform.dx_percent * font_height / 100.0f;
            // With no atlas picture loaded, an icon tag neither draws nor advances; Measure makes
            // the same test.
            c.transform_dy = c.transform.dy_percent * font_height / 100.0f;
        } else if (closing == L'}' && icons->texture && icons->texture->texture) {
            if (!(flags & D3DTEXT_NO_ICONS)) {
                const int index = D3DFont_IconTag(b, e);
                const float adv = static_cast<float>(s.advance), line = static_cast<float>(s.line_advance);
                // The icon is a square of the smaller side, centred in the advance by line cell.
                // With an advance of 20 and a line of 24 the edge is 20, moved down by 2.
                const float edge = std::min(adv, line);
                auto cell_at = [&](float ox, float oy) {
                    // Rounded to whole pixels, so that an unscaled icon as large as its atlas cell
                    // passes DrawCell's exact-size test and stays sharp.
                    const float left = std::floor((adv - edge) / 2 + pen_x + ox + 0.5f);
                    const float top_y = std::floor((line - edge) / 2 + pen_y + oy + 0.5f);
                    const HRESULT hr =
                        icons->DrawCell(left, top_y, left + edge * scale_x, top_y + edge * scale_y, index, icon);
                    if (FAILED(hr)) c.result = hr;
                };
                if (index >= 0) {
                    // Without the flag the icon is drawn once at the pen, even when the glyphs
                    // around it are repeated at several offsets.
                    if ((flags & D3DTEXT_ICONS_AT_OFFSETS) && offsets && offset_count > 0) {
                        for (int i = 0; i < offset_count; ++i) cell_at(offsets[2 * i], offsets[2 * i + 1]);
                    } else {
                        cell_at(0, 0);
                    }
                }
            }
            // Outside the drawing test on purpose: hidden icons and tags with a negative index
            // still take up their space.
            if (s.advance > 0) pen_x += static_cast<float>(s.advance) * scale_x;
        }
        return true;
    };
    const int length = end ? static_cast<int>(end - begin) : -1;
    ForEachGraphemeEx(begin, length, grapheme, line_break, [flags](int ch) { return D3DFont_QualifySelector(flags, ch); },
                      tag);
    return c.result;
}

// Gives the widest line and the summed height of the lines in unscaled font pixels; only the atlas
// of the block is read, not its scale. Empty text gives a size of 0 by 0 and one line.
void D3DFont::Measure(SSharedObject& s, SIZE* extent, const wchar_t* begin, const wchar_t* end, uint32_t flags,
                      int* lines, const ScaleBlock& block)
{
    SIZE size{0, 0};
    int line_count = 1;
    float pen = 0;
    // Lets each line add its height once, at its first grapheme or counted icon. A line with
    // nothing on it adds none: three lines with an empty middle one and a height of 20 give cy 40
    // and a line count of 3.
    int counted = 0; // height counted for the current line
    const int line_height = std::abs(s.description.logfont.lfHeight);
    auto extend = [&](float e) {
        size.cx = std::max<LONG>(size.cx, static_cast<LONG>(pen + e));
        if (counted < line_height) {
            size.cy += line_height - counted;
            counted = line_height;
        }
    };
    const D3DFont_UserIcon* icons = block.icon_atlas ? block.icon_atlas : &default_atlas();
    if (begin && !(end && begin >= end)) {
        const int length = end ? static_cast<int>(end - begin) : -1;
        ForEachGraphemeEx(
            begin, length,
            [&](const GraphemeSegment& seg) {
                const GlyphChoice g = choose_glyph(s, begin + seg.begin, seg.end - seg.begin);
                if (g.advance > 0) pen += g.advance;
                // The 2 pixels left out of a page glyph's advance count only if it ends the widest
                // line. Rectangles 12 and 10 wide move the pen to 10 and then 18, and the width is
                // 20.
                extend(g.from_ascii_rect ? 2.0f : 0.0f);
                return true;
            },
            [&](const GraphemeSegment&) {
                pen = 0;
                counted = 0;
                ++line_count;
                return true;
            },
            [flags](int ch) { return D3DFont_QualifySelector(flags, ch); },
            [&](int closing, const GraphemeSegment&) {
                // Without D3DTEXT_MEASURE_ICONS the width leaves out the advance that Draw makes
                // for icons.
                if (closing == L'}' && (flags & D3DTEXT_MEASURE_ICONS) && icons->texture && icons->texture->texture) {
                    pen += static_cast<float>(s.advance);
                    extend(0);
                }
                return true;
            });
    }
    if (extent) *extent = size;
    if (lines) *lines = line_count;
}

// The handle must have its shared object, which is used without a test. Null or empty text, or a
// failed conversion, is measured as an empty string.
void D3DFont::MeasureNarrow(D3DFont* handle, SIZE* extent, const char* text, int length)
{
    std::wstring wide;
    if (text && length != 0) {
        const UINT cp = localize_codepage();
        // The first call only returns the number of wide characters needed; the second fills the
        // buffer.
        const int n = MultiByteToWideChar(cp, 0, text, length, nullptr, 0);
        if (n > 0) {
            wide.resize(static_cast<size_t>(n));
            MultiByteToWideChar(cp, 0, text, length, wide.data(), n);
            // A negative length makes MultiByteToWideChar convert the terminating zero too, which
            // would otherwise be measured as a character.
            if (length < 0 && !wide.empty() && wide.back() == 0) wide.pop_back();
        }
    }
    Measure(*handle->shared, extent, wide.c_str(), wide.c_str() + wide.size(), handle->draw_flags, nullptr,
            handle->scale_block());
}

HRESULT D3DFont::DrawText(float x, float y, const wchar_t* text, int length, const float* offsets, int offset_count)
{
    // Failing here leaves a pending carried_colour in place for the next call.
    if (!shared || !text) return E_FAIL;
    if (length < 0) length = lstrlenW(text);
    return Draw(*shared, x, y, offsets, offset_count, text, text + length, scale_x, scale_y, draw_flags, colour,
                &carried_colour, &current_colour, icon_atlas.get());
}

SIZE D3DFont::MeasureText(const wchar_t* text, int length, int* lines)
{
    SIZE size{0, 0};
    // In this case lines is not written.
    if (!shared || !text) return size;
    if (length < 0) length = lstrlenW(text);
    Measure(*shared, &size, text, text + length, draw_flags, lines, scale_block());
    return size;
}

// ---- icon atlases ----

std::map<int, std::shared_ptr<D3DFont_UserIcon>>& gfx::user_icon_table()
{
    // Reached under the font lock by the functions below. Entries are shared pointers, so
    // replacing one does not destroy an atlas that a font still holds.
    static std::map<int, std::shared_ptr<D3DFont_UserIcon>> table;
    return table;
}

D3DFont_UserIcon::~D3DFont_UserIcon()
{
    if (texture) texture->Release();
}

// Takes no lock itself: D3D_SetUserIcon calls it holding the font lock, and D3D_CreateUserIcon
// calls it on an atlas nobody else can see yet.
void D3DFont_UserIcon::Load(const wchar_t* path, int cell_size)
{
    // The old picture goes first, so a failed load leaves an atlas with no texture and a 1 by 1
    // grid.
    if (texture) texture->Release();
    texture = nullptr;
    // At least 1, since the picture's size is divided by it below.
    cell = std::max(1, cell_size);
    // The level count is a global setting, changed for this one load and put back so that other
    // textures are not affected.
    const UINT levels = D3D_TextureMipLevels;
    if (D3D_MipMapSetting) D3D_TextureMipLevels = 3;
    D3D_LoadTexture(&texture, path, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT);
    D3D_TextureMipLevels = levels;
    // Sizes come from the picture: never fewer than one column and one row.
    columns = rows = 1;
    if (texture && texture->texture) {
        // Whole cells only: a picture 100 pixels wide with cells of 16 has 6 columns. One narrower
        // than a cell would give 0 and is raised to 1.
        columns = std::max(1, static_cast<int>(texture->source_width) / cell);
        rows = std::max(1, static_cast<int>(texture->source_height) / cell);
    }
}

HRESULT D3DFont_UserIcon::DrawCell(float left, float top, float right, float bottom, int index,
                                   D3DCOLOR colour) const
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    if (!device || !texture || !texture->texture) return E_FAIL;
    const int cols = std::max(1, columns), rws = std::max(1, rows), n = std::max(1, cell);
    if (index < 0 || index >= cols * rws) return E_INVALIDARG;
    // At the cell's own width, point sampling without mip levels copies the texels unchanged; any
    // other width is filtered.
    const bool exact = right - left == static_cast<float>(n);
    const DWORD filter = exact ? D3DTEXF_POINT : D3DTEXF_LINEAR;
    device->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, exact || !D3D_MipMapSetting ? D3DTEXF_NONE : D3DTEXF_LINEAR);
    // Cells are numbered along the rows: with 16 columns of 16 pixels, index 18 is column 2 of row
    // 1, at (32, 16).
    const float sx = static_cast<float>((index % cols) * n), sy = static_cast<float>((index / cols) * n);
    const D3DRectF src{sx, sy, sx + n, sy + n};
    return D3DTexture::DrawRectF(texture, D3DRectF{left, top, right, bottom}, &src, colour, 0.0f);
}

bool D3D_SetUserIcon(const wchar_t* path, int columns, int rows, int cell_size)
{
    SectionGuard guard(font_lock());
    D3DFont_UserIcon& atlas = default_atlas();
    atlas.Load(path, cell_size);
    // Must follow Load, which sets both counts from the picture; the caller's grid replaces them,
    // even when the load failed.
    atlas.columns = std::max(1, columns);
    atlas.rows = std::max(1, rows);
    return atlas.texture && atlas.texture->texture;
}

void D3D_ResetUserIcon()
{
    SectionGuard guard(font_lock());
    D3DFont_UserIcon& atlas = default_atlas();
    if (atlas.texture) atlas.texture->Release();
    // Cleared because the atlas object lives on, and its destructor or the next Load would release
    // the texture a second time.
    atlas.texture = nullptr;
    atlas.columns = atlas.rows = atlas.cell = 16;
}

std::shared_ptr<D3DFont_UserIcon> D3D_GetUserIcon(int id)
{
    SectionGuard guard(font_lock());
    auto it = user_icon_table().find(id);
    // The shared pointer is copied while the lock is held, so the atlas stays alive for the caller
    // even if its entry is then replaced. An unknown id gives null.
    return it == user_icon_table().end() ? nullptr : it->second;
}

std::shared_ptr<D3DFont_UserIcon> D3D_CreateUserIcon(int id, const wchar_t* path, int cell_size)
{
    auto atlas = std::make_shared<D3DFont_UserIcon>();
    // Loaded before the lock is taken, so other users of the font lock do not wait for the file.
    // The atlas is stored and returned even if loading failed; its texture is then null.
    atlas->Load(path, cell_size);
    SectionGuard guard(font_lock());
    user_icon_table()[id] = atlas;
    return atlas;
}
