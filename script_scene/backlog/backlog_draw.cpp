// The backlog window's drawing: the darkened scene, the rows (rendered once to a page picture
// while they stay), the highlighted row, the arrows and scroll bar, and the voice marks.
#include "script_scene/backlog/backlog.h"

#include "script_scene/backlog/backlog_local.h"

#include "engine/host/host.h"
#include "script_scene/scene_host/scene_host.h"
#include "graphics/d3d_app.h"
#include "foundation/files/folders.h"
#include "foundation/platform/com_ref.h"
#include "foundation/settings/registry_settings.h"
#include "graphics/font.h"
#include "graphics/plane.h"
#include "graphics/sprite/sprite.h"
#include "graphics/texture.h"
#include "input_audio/input/device_tables.h"
#include "input_audio/input/input_state.h"
#include "locale/language/localized_texts.h"
#include "script_scene/message/button_bar.h"
#include "script_scene/message/message_face.h"
#include "script_scene/message/message_fonts.h"
#include "script_scene/message/message_local.h"
#include "script_scene/message/page_waits.h"
#include "script_scene/message/reading_modes.h"
#include "script_scene/message/script_input.h"
#include "script_scene/message/speaker_names.h"
#include "script_scene/message/text_layout.h"
#include "script_scene/objects/scene_draw.h"
#include "script_scene/system_flags.h"
#include "script_scene/voice/voices.h"

#include <algorithm>
#include <climits>

using namespace backlog_local;

namespace {

// Text in three passes: a shadow two pixels right and down, a dark edge around the glyphs, then
// the text itself; A is the text alpha. The font keeps its colour and its flags without the
// alignment bits afterwards.
void draw_outlined(D3DFont* font, float x, float y, const wchar_t* text, uint32_t rgb, uint32_t a)
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    DWORD alpha_ref = 0;
    if (device) {
        device->GetRenderState(D3DRS_ALPHAREF, &alpha_ref);
        device->SetRenderState(D3DRS_ALPHAREF, 1);
    }
    const uint32_t flags = font->draw_flags & ~7u;
    const D3DCOLOR colour = font->colour;
    font->draw_flags = flags | 0x300;
    font->colour = (a << 24) | 0x101010;
    font->DrawText(x + 2, y + 2, text);
    const double edge = double(a) / 255.0;
    font->colour = (uint32_t(edge * edge * 255.0) << 24) | 0x101010;
    static const float offsets[8] = {0, 0, -1, -1, -1, 0, 0, -1};
    font->DrawText(x, y, text, -1, offsets, 4);
    font->draw_flags = flags;
    font->colour = (a << 24) | (rgb & 0xFFFFFF);
    font->DrawText(x, y, text);
    font->colour = colour;
    font->draw_flags = flags;
    if (device)
        device->SetRenderState(D3DRS_ALPHAREF, alpha_ref);
}

// Whether the "voice" sprite file exists (looked for once a run): -1 not yet known.
int g_voice_sprite = -1;

void draw_voice_mark(BacklogWindow& w, int row, int x, int y, int g, int line_step, uint32_t a, D3DFont* font)
{
    if (g_voice_sprite < 0) {
        ISprite probe;
        g_voice_sprite = probe.Load(L"voice", 0) ? 1 : 0;
    }
    const double s = tovel::host::record.display_scale;
    if (g_voice_sprite == 1) {
        ISprite*& mark = w.voice_marks[row];
        if (!mark) {
            mark = ISprite_Create(L"voice", 0);
            if (!mark) {
                g_voice_sprite = 0;
                return;
            }
            mark->owner_drawn = true;
            mark->SetAnimation("VOICE", 0x19, 0.0);
        }
        mark->x = float(x - g);
        mark->y = float(y + line_step);
        mark->depth = 1.0f;
        mark->scale_x = mark->scale_y = float(s);
        mark->texture_filter = s == 1.0 ? D3DTEXF_POINT : D3DTEXF_LINEAR;
        mark->colour = (a << 24) | 0xFFFFFF;
        mark->Draw(true);
        return;
    }
    const wchar_t* text = get_localized_text(LocalizedTextSystem, 12);
    if (font && text && text[0]) {
        IconTextFlags saved = BeginIconText(font);
        draw_outlined(font, float(x - 3 * g), float(y + line_step), text, 0xFFFF00, a);
        EndIconText(font, saved);
    }
}

void draw_control(D3DPlane* plane, bool visible, uint32_t a)
{
    if (!plane || !visible)
        return;
    plane->colour = (a << 24) | 0xFFFFFF;
    plane->flags |= D3DPLANE_DIRTY_COLOUR | D3DPLANE_DIRTY_ALPHA;
    plane->Draw(true);
}

// A record line's font as the text layout sees it: measured by the font, each run drawn
// outlined with the text alpha (inline colours keep their own alpha scaled by it).
class BacklogFace : public D3DMessageFace {
public:
    BacklogFace(D3DFont* font, uint32_t alpha) : D3DMessageFace(font, 0), alpha_(alpha) {}
    void DrawRun(int x, int y, std::wstring_view text, uint32_t colour, uint32_t*, int) override
    {
        if (!font() || text.empty())
            return;
        const std::wstring run(text);
        const uint32_t a = (colour >> 24) * alpha_ / 255;
        draw_outlined(font(), float(x), float(y), run.c_str(), colour & 0xFFFFFF, a);
    }

private:
    uint32_t alpha_;
};

// Backlog lines are drawn at once: nothing is revealed and the enter cursor stays where it is.
class BacklogSink : public message::LayoutSink {
public:
    void Reveal(const message::MessageFacePtr& face, int x, int y, std::wstring_view text, uint32_t colour,
                bool) override
    {
        if (face)
            face->DrawRun(x, y, text, colour, nullptr, 0);
    }
};

// Where the rows sit on the screen (back-buffer pixels).
struct RowLayout {
    int g = 0, line_step = 0, quarter = 0, x0 = 0, y0 = 0;
};

RowLayout row_layout()
{
    const auto& area = tovel::host::record.game_area;
    RowLayout l;
    l.g = int(1.1 * BaseTextSize());
    l.line_step = int(l.g * 1.45);
    l.quarter = (area.bottom - area.top) / 4;
    l.x0 = area.left + ((area.right - area.left) - 28 * l.g) / 2;
    l.y0 = area.top + (l.quarter - 4 * l.line_step) / 2;
    return l;
}

// The names and lines of the shown rows with text alpha a, moved by (dx, dy).
void draw_rows(const BacklogWindow& w, const RowLayout& l, D3DFont* font, uint32_t a, int dx, int dy)
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    DWORD saved[4] = {};
    const D3DRENDERSTATETYPE states[4] = {D3DRS_ALPHABLENDENABLE, D3DRS_ZENABLE, D3DRS_SRCBLEND, D3DRS_DESTBLEND};
    if (device) {
        for (int i = 0; i < 4; ++i)
            device->GetRenderState(states[i], &saved[i]);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
    for (int row = 0; row < kRows && font; ++row) {
        const BacklogRecord* r = w.rows[row];
        if (!r)
            continue;
        const int x = l.x0 + dx, y = l.y0 + row * l.quarter + dy;
        if (!r->name.empty()) {
            const SpeakerName& record = FindSpeakerName(r->name.c_str());
            const std::wstring shown = FormatSpeakerName(record, r->name).substr(0, 255);
            draw_outlined(font, float(x + l.g * record.shift), float(y), shown.c_str(), 0xFFFFFF, a);
        }
        D3DFont* line_font = FindCachedFont(r->font);
        if (!line_font) {
            line_font = CreateStyleFont(r->font);
            if (line_font)
                AddCachedFont(line_font, r->font);
            else
                line_font = font;
        }
        // Each line is laid out and wrapped as the message window would, within the block's 28
        // columns, and drawn outlined; the next line starts below its wrapped lines.
        const int advance = line_font->shared ? line_font->shared->line_height - l.g + l.line_step : l.line_step;
        auto face = std::make_shared<BacklogFace>(line_font, a);
        BacklogSink sink;
        message::LayoutRules rules = message::LayoutRules::FromCurrent();
        rules.columns = 28;
        rules.base_size = BaseTextSize();
        rules.draw_time = 0;
        int ly = y + l.line_step + int(4 * tovel::host::record.display_scale);
        for (const std::wstring& line : r->lines) {
            const message::LayoutResult laid =
                message::LayoutMessageText(rules, x - l.g, ly, advance, line, 0xFFFFFFFF, face, false, sink);
            ly += advance * std::max(1, laid.lines);
        }
    }
    if (device)
        for (int i = 0; i < 4; ++i)
            device->SetRenderState(states[i], saved[i]);
}

int g_page_renders = 0;

// A render target the size of the picture, shown at the picture's top-left; null when the device
// cannot make one.
D3DPlane* make_page_plane()
{
    const auto& area = tovel::host::record.game_area;
    const UINT width = UINT(std::max(1, area.right - area.left)), height = UINT(std::max(1, area.bottom - area.top));
    D3DTexture* texture = nullptr;
    if (!D3D_GetDevice() ||
        FAILED(D3D_CreateTexture(width, height, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &texture)) ||
        !texture)
        return nullptr;
    texture->SetName(L"BACK MSG MESSAGE");
    D3DPlane* plane = nullptr;
    const RECT whole{0, 0, LONG(width), LONG(height)};
    const HRESULT hr = D3D_CreatePlaneFromTexture(texture, &plane, &whole);
    texture->Release();
    if (FAILED(hr) || !plane) {
        release_plane(plane);
        return nullptr;
    }
    plane->name = L"BACK MSG MESSAGE";
    plane->filter = D3DTEXF_POINT;
    plane->position[0] = float(area.left);
    plane->position[1] = float(area.top);
    plane->flags |= D3DPLANE_DIRTY_POSITION;
    return plane;
}

// Renders the page: the picture as it is on the render target now (opaque black when it cannot be
// copied), the veil at half strength, then the rows at full strength. False when the device
// refuses the page as a render target.
bool render_page(BacklogWindow& w, const RowLayout& l, D3DFont* font)
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    IDirect3DTexture9* texture = w.page && w.page->texture ? w.page->texture->texture2d() : nullptr;
    if (!device || !texture)
        return false;
    ComRef<IDirect3DSurface9> target, page;
    D3DVIEWPORT9 viewport{};
    if (FAILED(device->GetRenderTarget(0, target.put())) || FAILED(device->GetViewport(&viewport)) ||
        FAILED(texture->GetSurfaceLevel(0, page.put())))
        return false;
    const auto& area = tovel::host::record.game_area;
    const RECT picture{area.left, area.top, area.right, area.bottom};
    if (FAILED(device->StretchRect(target.get(), &picture, page.get(), nullptr, D3DTEXF_POINT)))
        device->ColorFill(page.get(), nullptr, 0xFF000000);
    if (FAILED(device->SetRenderTarget(0, page.get())))
        return false;
    DWORD blend = 0, src = 0, dest = 0;
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
    device->GetRenderState(D3DRS_SRCBLEND, &src);
    device->GetRenderState(D3DRS_DESTBLEND, &dest);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    const RECT whole{0, 0, picture.right - picture.left, picture.bottom - picture.top};
    D3D_ColorFillRect(&whole, D3DCOLOR(128u << 24));
    draw_rows(w, l, font, 255, -area.left, -area.top);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, blend);
    device->SetRenderState(D3DRS_SRCBLEND, src);
    device->SetRenderState(D3DRS_DESTBLEND, dest);
    device->SetRenderTarget(0, target.get());
    device->SetViewport(&viewport);
    ++g_page_renders;
    return true;
}

} // namespace

int BacklogPageRenders() { return g_page_renders; }

bool BacklogHasPagePlane()
{
    const BacklogWindow* w = GetBacklog().window.get();
    return w && w->page;
}

void DrawBacklog()
{
    Backlog& backlog = GetBacklog();
    BacklogWindow* w = backlog.window.get();
    if (!w)
        return;
    const double f = w->open ? 1.0 - w->fade / 0.2 : w->fade / 0.2;
    const auto& area = tovel::host::record.game_area;
    const RECT picture{area.left, area.top, area.right, area.bottom};
    EnsureMessageFont();
    D3DFont* font = CurrentMessageWindow().font;
    const RowLayout l = row_layout();
    const uint32_t a = uint32_t(std::clamp(f * 255, 0.0, 255.0));
    if (!w->page_tried) {
        w->page_tried = true;
        w->page = make_page_plane();
    }
    if (w->page && !w->page_drawn) {
        if (render_page(*w, l, font))
            w->page_drawn = true;
        else
            release_plane(w->page);
    }
    if (w->page) {
        w->page->colour = (a << 24) | 0xFFFFFF;
        w->page->flags |= D3DPLANE_DIRTY_COLOUR | D3DPLANE_DIRTY_ALPHA;
        if (IDirect3DDevice9Ex* device = D3D_GetDevice())
            SetModulateStage(device);
        w->page->Draw(true);
    } else {
        D3D_ColorFillRect(&picture, D3DCOLOR(uint32_t(std::clamp(f * 128, 0.0, 255.0)) << 24));
        draw_rows(*w, l, font, a, 0, 0);
    }
    if (w->cursor >= 0 && w->cursor < kRows && w->rows[w->cursor]) {
        const int y = area.top + w->cursor * l.quarter;
        const RECT band{area.left, y, area.right, y + l.quarter};
        // Added to what is below, so the row's text shows through.
        IDirect3DDevice9Ex* device = D3D_GetDevice();
        DWORD dest = D3DBLEND_INVSRCALPHA;
        if (device) {
            device->GetRenderState(D3DRS_DESTBLEND, &dest);
            device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        }
        D3D_ColorFillRect(&band, D3DCOLOR((uint32_t(std::clamp(f * 192, 0.0, 255.0)) << 24) | 0x0000A0));
        if (device)
            device->SetRenderState(D3DRS_DESTBLEND, dest);
    }
    draw_control(w->up.plane, w->up.visible, a);
    draw_control(w->down.plane, w->down.visible, a);
    draw_control(w->bar.thumb, w->bar.visible, a);
    draw_control(w->bar.thumb_top, w->bar.visible, a);
    draw_control(w->bar.thumb_bottom, w->bar.visible, a);
    const bool marks = w->open && scene_host::current().voice_level > 0;
    for (int row = 0; row < kRows; ++row) {
        const BacklogRecord* r = w->rows[row];
        if (r && marks && has_replayable_voice(r)) {
            draw_voice_mark(*w, row, l.x0, l.y0 + row * l.quarter, l.g, l.line_step, a, font);
        } else {
            delete w->voice_marks[row];
            w->voice_marks[row] = nullptr;
        }
    }
}
