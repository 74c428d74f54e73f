// List menus: drawing the frame, the scroll parts, the highlight and the rows.
#include "ui/legacy/menu.h"

#include <algorithm>
#include <cmath>

#include "engine/graphic/device_link.h"
#include "graphics/d3d_app.h"
#include "graphics/texture.h"
#include "locale/language/localize_info.h"
#include "ui/legacy/menu_keys.h"
#include "ui/legacy/menu_local.h"
#include "ui/menu2/bokeh.h"
#include "ui/menu2/draw_guards.h"
#include "ui/ui_host.h"

using ui::legacy::globals;

namespace {

using state_guard = menu2::fixed_render_state_guard_t;
using sampler_guard = menu2::fixed_sampler_state_guard_t;

void blit(const ui::texture_ref& t, const RECT& dst, const RECT& src, D3DCOLOR colour)
{
    if (t && dst.right > dst.left && dst.bottom > dst.top)
        D3DTexture::DrawRect(t.get(), dst, &src, colour, 0.0f);
}

RECT at(int x, int y, int w, int h) { return RECT{x, y, x + w, y + h}; }

// Where one drawing puts the menu: the frame's insets scaled to the row height (s: the row
// height over the pictures' 30), the content's place and size.
struct MenuBox {
    float s;
    int L, T, R, B;
    int x0, y0, w, h;
    int sc(int v) const { return int(float(v) * s); }
};

MenuBox BoxOf(const CMenu& m)
{
    MenuBox b{};
    b.s = float(m.row_height) / 30.0f;
    b.L = int(float(m.left_inset) * b.s);
    b.T = int(float(m.top_inset) * b.s);
    b.R = int(float(m.right_inset) * b.s);
    b.B = int(float(m.bottom_inset) * b.s);
    b.x0 = m.content_rect.left;
    b.y0 = m.content_rect.top;
    b.w = m.width == MENU_UNSET ? m.content_width : m.width;
    b.h = m.height == MENU_UNSET ? m.content_height : m.height;
    return b;
}

// The background, with the blurred copy of the screen behind it.
void DrawBackground(CMenu& menu, const MenuBox& b)
{
    const MainFrameMetrics& m = globals().metrics;
    const int m2 = m.background[0], m3 = m.background[1], m4 = m.background[2], m5 = m.background[3];
    RECT src{m2, m3, 2 * menu.left_inset - m4 + b.w, 2 * menu.top_inset - m5 + b.h};
    RECT dst{b.sc(m2), b.sc(m3), 2 * b.L - b.sc(m4) + b.w, 2 * b.T - b.sc(m5) + b.h};
    OffsetRect(&dst, b.x0 - b.L, b.y0 - b.T);
    if (menu.flags & MENU_BACKDROP) {
        menu2::draw_bokeh(menu.backdrop, dst, float(menu.colour >> 24) / 255.0f);
        menu.flags |= MENU_BACKDROP_USED;
    } else if (menu.flags & MENU_BACKDROP_USED) {
        menu.flags &= ~MENU_BACKDROP_USED;
        menu.backdrop.reset();
    }
    blit(menu.frame[0], dst, src, menu.colour);
}

// The corners, the side edges, the top and bottom edges.
void DrawEdges(const CMenu& menu, const MenuBox& b)
{
    const int L = b.L, T = b.T, R = b.R, B = b.B, x0 = b.x0, y0 = b.y0, w = b.w, h = b.h;
    const std::uint32_t colour = menu.colour;
    if (menu.right_inset && menu.bottom_inset && menu.frame[3]) {
        const int cw = ui::texture_width(menu.frame[3]), ch = ui::texture_height(menu.frame[3]);
        const int ri = menu.right_inset, bi = menu.bottom_inset;
        blit(menu.frame[3], at(x0 - L, y0 - T, R, B), RECT{0, 0, ri, bi}, colour);
        blit(menu.frame[3], at(x0 + w + L - R, y0 - T, R, B), RECT{cw - ri, 0, cw, bi}, colour);
        blit(menu.frame[3], at(x0 - L, y0 + h + T - B, R, B), RECT{0, ch - bi, ri, ch}, colour);
        blit(menu.frame[3], at(x0 + w + L - R, y0 + h + T - B, R, B), RECT{cw - ri, ch - bi, cw, ch}, colour);
    }
    if (menu.left_inset && menu.frame[1]) {
        const int sw = ui::texture_width(menu.frame[1]);
        const int src_h = menu.top_inset == 0 ? h - 2 * menu.bottom_inset : h;
        blit(menu.frame[1], at(x0 - L, y0 - T + B, L, h), RECT{0, 0, menu.left_inset, src_h}, colour);
        blit(menu.frame[1], at(x0 + w + R - L, y0 - T + B, L, h), RECT{sw - menu.left_inset, 0, sw, src_h}, colour);
    }
    if (menu.top_inset && menu.frame[2]) {
        const int eh = ui::texture_height(menu.frame[2]);
        const int src_w = menu.left_inset == 0 ? w - 2 * menu.right_inset : w;
        blit(menu.frame[2], at(x0 - L + R, y0 - T, w, T), RECT{0, 0, src_w, menu.top_inset}, colour);
        blit(menu.frame[2], at(x0 - L + R, y0 + h + B - T, w, T), RECT{0, eh - menu.top_inset, src_w, eh}, colour);
    }
}

// The scroll parts: the thumb and the arrows, whose places the pointer tests read.
void DrawScrollParts(CMenu& menu, const MenuBox& b)
{
    const MainFrameMetrics& m = globals().metrics;
    const int x0 = b.x0, y0 = b.y0, w = b.w, h = b.h;
    const ui::texture_ref& parts = menu.frame[4];
    const int aw = ui::texture_width(parts) / 2, ah = ui::texture_height(parts) / 2;
    const int aw2 = b.sc(aw), ah2 = b.sc(ah);
    const std::uint32_t no_thumb = MENU_INERT | MENU_NO_THUMB | MENU_LOCKED;
    const std::uint32_t no_arrows = MENU_INERT | MENU_NO_ARROWS | MENU_LOCKED;
    if (!(menu.flags & no_thumb) && h < menu.content_height) {
        int th = ah2;
        if (menu.row_height > 0 && h < menu.content_height / menu.row_height + ah2)
            th = std::min(ah2, int(std::int64_t(h) * h / menu.content_height));
        RECT r = at(x0 + w + int(float(m.thumb[0]) * b.s + 0.5f),
                    y0 + int(float(m.thumb[1]) * b.s + 0.5f) + (h - th) * menu.scroll / std::max(1, menu.content_height - h),
                    aw2, th);
        if (th > 0) {
            blit(parts, r, RECT{aw, 1, 2 * aw, ah - 1}, 0xFFFFFFFF);
            RECT top_cap = at(r.left, r.top - ah2 / 2, aw2, th / 2);
            blit(parts, top_cap, RECT{0, 0, aw, ah / 2}, 0xFFFFFFFF);
            RECT bottom_cap = at(r.left, r.top + th, aw2, th / 2);
            blit(parts, bottom_cap, RECT{0, ah / 2, aw, ah}, 0xFFFFFFFF);
            r.top -= ah2 / 2;
            r.bottom += ah2 / 2;
            menu.thumb_rect = r;
        }
    }
    if (!(menu.flags & no_arrows) && menu.scroll + h < menu.content_height &&
        menu.selection < std::int32_t(menu.items.size()) - 1) {
        menu.down_arrow_rect = at(x0 + w / 2 - aw2 / 2 + b.sc(m.down_arrow[0]) + menu.down_arrow_offset.x,
                                  y0 + h + b.sc(m.down_arrow[1]) + menu.down_arrow_offset.y, aw2, ah2);
        blit(parts, menu.down_arrow_rect, RECT{0, ah, aw, 2 * ah}, 0xFFFFFFFF);
    }
    if (!(menu.flags & no_arrows) && menu.scroll > 0 && menu.selection > 0) {
        menu.up_arrow_rect = at(x0 + w / 2 - aw2 / 2 + b.sc(m.up_arrow[0]) + menu.up_arrow_offset.x,
                                y0 - ah2 + b.sc(m.up_arrow[1]) + menu.up_arrow_offset.y, aw2, ah2);
        blit(parts, menu.up_arrow_rect, RECT{aw, ah, 2 * aw, 2 * ah}, 0xFFFFFFFF);
    }
}

// The selected row's pulsing band, and the pointer put on it (or gliding to it) when the cursor
// moved by keys.
void DrawHighlight(CMenu& menu, std::int32_t row, const RECT& band)
{
    auto& g = globals();
    {
        tovel::graphic::guard_stack_t hl;
        hl.push<state_guard>(D3DRS_ZENABLE, DWORD(FALSE));
        hl.push<state_guard>(D3DRS_ZWRITEENABLE, DWORD(FALSE));
        hl.push<state_guard>(D3DRS_ALPHATESTENABLE, DWORD(FALSE));
        hl.push<state_guard>(D3DRS_DESTBLEND, DWORD(D3DBLEND_ONE));
        const unsigned alpha = unsigned(std::fabs(std::sin(2.0 * g.hover_time)) * 255.0);
        D3D_ColorFillRect(&band, (alpha << 24) | 0x0000A0u);
        g.lit_row = row;
        g.lit_alpha = alpha;
    }
    if (!(menu.flags & MENU_POINTER_UPDATE))
        return;
    const int mid = (band.top + band.bottom) / 2;
    if ((menu.flags & (MENU_POINTER_JUMP | MENU_POINTER_JUMP_ONCE)) && g.pressed_part == 0) {
        if (ui::host().warp_pointer) {
            ui::host().warp_pointer(POINT{band.right - 1, mid});
            g.pointer = POINT{band.right - 1, mid};
            g.pointer_known = true;
        }
        ui::set_glide_target(-1, -1);
        menu.flags &= ~MENU_POINTER_JUMP_ONCE;
    } else {
        POINT pt;
        ui::pointer_position(pt);
        int lo = band.left + 8, hi = band.right - 8;
        int gx = lo > hi ? hi : std::clamp<int>(pt.x, lo, hi);
        ui::set_glide_target(gx, mid);
    }
}

// The font a row's text draws with: with "fit text", a text wider or taller than its place gets
// a font narrowed or shortened to it, made once a row.
ui::font_ref RowFont(CMenu& menu, std::size_t i, int w, int slice_h)
{
    const CMenuItem* item = menu.items[i].get();
    const int text_w = item->rect.right, text_h = item->rect.bottom - item->rect.top;
    if (!menu.fit_text || !(text_w > w || text_h > slice_h) || !menu.font)
        return menu.font;
    ui::font_ref& fitted = menu.fitted_fonts[i];
    if (!fitted) {
        D3DFontDesc d = menu.font->description();
        LONG fh = std::abs(d.logfont.lfHeight);
        LONG fw = d.logfont.lfWidth ? d.logfont.lfWidth : fh / 2;
        if (text_w > 0)
            fw = std::max<LONG>(1, fw * w / text_w);
        if (text_h > 0)
            fh = std::max<LONG>(1, fh * slice_h / text_h);
        d.logfont.lfWidth = fw;
        d.logfont.lfHeight = fh;
        fitted = ui::make_font(d);
    }
    return fitted ? fitted : menu.font;
}

// A row's text in its slice of the view, aligned as the row asks.
// offset_factor: the language's shift of the text, in lines.
void DrawRowText(CMenu& menu, std::size_t i, const MenuBox& b, int slice_top, int slice_bottom, float offset_factor)
{
    const CMenuItem* item = menu.items[i].get();
    const int slice_h = slice_bottom - slice_top;
    const ui::font_ref f = RowFont(menu, i, b.w, slice_h);
    if (!f)
        return;
    const int pitch = f->line_pitch() ? f->line_pitch() : f->height();
    int ty = (slice_h - menu.line_count * pitch) / 2 + slice_top;
    if (offset_factor != 0)
        ty += int(float(pitch) * offset_factor);
    int tx = b.x0;
    const int measured = f == menu.font ? item->rect.right : f->measure(item->text.c_str(), nullptr).cx;
    if (item->flags & MENUITEM_CENTRE)
        tx = b.x0 + (b.w - measured) / 2;
    else if (item->flags & MENUITEM_RIGHT)
        tx = b.x0 + b.w - measured;
    f->draw(float(tx), float(ty), item->text.c_str(), item->colour, 0);
}

// The rows in view: the selected one's highlight, then each row's own drawing (the menu's
// callback) or its text. False when a callback deleted the menu.
bool DrawRows(CMenu& menu, const MenuBox& b)
{
    tovel::graphic::guard_stack_t row_guards;
    row_guards.push<state_guard>(D3DRS_ALPHAREF, DWORD(1));
    const int x0 = b.x0, y0 = b.y0, w = b.w, h = b.h;
    const int rh = menu.row_height;
    const int scrolled = (rh == 0 || (menu.flags & MENU_SMOOTH)) ? menu.scroll : menu.scroll / rh * rh;
    const float offset_factor = localize_info_instance().menu_y;
    int top = y0 - scrolled;
    for (size_t i = 0; i < menu.items.size() && top < y0 + h; ++i) {
        const int bottom = top + rh;
        if (bottom <= y0 || rh <= 0) {
            top = bottom;
            if (rh <= 0)
                break;
            continue;
        }
        const int slice_top = std::max(top, y0), slice_bottom = std::min(bottom, y0 + h);
        CMenuItem* item = menu.items[i].get();
        CMenuRowDraw block{std::int32_t(i), at(x0, top, item->rect.right, rh), item};
        if (menu.IsActive() && !(menu.flags & (MENU_LOCKED | MENU_INERT)) && std::int32_t(i) == menu.selection &&
            !(item->flags & MENUITEM_NO_HIGHLIGHT))
            DrawHighlight(menu, std::int32_t(i), RECT{x0, slice_top, x0 + w, slice_bottom});
        if (!menu.CallCallback(MENUCB_ROW_DRAW, reinterpret_cast<std::intptr_t>(&block)) && CMenu::Exists(&menu) &&
            !item->text.empty())
            DrawRowText(menu, i, b, slice_top, slice_bottom, offset_factor);
        if (!CMenu::Exists(&menu))
            return false;
        top = slice_bottom;
    }
    return true;
}

} // namespace

std::int32_t CMenu::Draw()
{
    if (flags & MENU_HIDDEN)
        return 1;
    flags |= MENU_DRAWN;
    if (flags & MENU_INERT) {
        flags &= ~MENU_POINTER_UPDATE;
        return 1;
    }
    if (CallCallback(MENUCB_BEFORE_DRAW, 0) || !Exists(this))
        return 1;
    if (!items.empty() && !ensure_font())
        return 0;

    const MenuBox box = BoxOf(*this);
    tovel::graphic::guard_stack_t guards;
    guards.push<state_guard>(D3DRS_ALPHABLENDENABLE, DWORD(TRUE));
    guards.push<state_guard>(D3DRS_SRCBLEND, DWORD(D3DBLEND_SRCALPHA));
    guards.push<state_guard>(D3DRS_DESTBLEND, DWORD(D3DBLEND_INVSRCALPHA));
    const DWORD filter = box.s == 1.0f ? D3DTEXF_POINT : D3DTEXF_LINEAR;
    guards.push<sampler_guard>(0, D3DSAMP_MINFILTER, filter);
    guards.push<sampler_guard>(0, D3DSAMP_MAGFILTER, filter);
    // Edges and backgrounds tile across the frame.
    guards.push<sampler_guard>(0, D3DSAMP_ADDRESSU, DWORD(D3DTADDRESS_WRAP));
    guards.push<sampler_guard>(0, D3DSAMP_ADDRESSV, DWORD(D3DTADDRESS_WRAP));

    // The frame, the scroll parts, the rows, in this order.
    if (!(flags & MENU_NO_BACKGROUND))
        DrawBackground(*this, box);
    if (!(flags & MENU_NO_EDGES))
        DrawEdges(*this, box);
    up_arrow_rect = down_arrow_rect = thumb_rect = RECT{};
    if (items.size() >= 2 && frame[4])
        DrawScrollParts(*this, box);
    if (!DrawRows(*this, box))
        return 1;
    flags &= ~MENU_POINTER_UPDATE;
    CallCallback(MENUCB_AFTER_DRAW, 0);
    return 1;
}

void CMenu::DrawAll()
{
    auto& g = globals();
    g.lit_row = -1;
    g.lit_alpha = 0;
    if (g.list.empty())
        return;
    if (IDirect3DDevice9* d = tovel::graphic::current_device())
        d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    tovel::graphic::guard_stack_t guards;
    menu2::push_picture_test_state(guards, {TRUE, TRUE, D3DCMP_GREATEREQUAL, 0x60});
    const float saved_depth = D3D_ScreenDepth;

    float depth = 0.01f;
    CMenu* first_active = g.active;
    if (first_active) {
        D3D_ScreenDepth = depth;
        first_active->Draw();
        CMenu* now = g.active;
        if (now && now != first_active && !(now->flags & (MENU_HIDDEN | MENU_DRAWN))) {
            depth += 0.01f;
            D3D_ScreenDepth = depth;
            now->Draw();
        }
    }
    // The others behind the active one, newest nearest; a callback may change the list, so the
    // search starts again from the newest after each drawing.
    for (;;) {
        CMenu* next = nullptr;
        for (auto it = g.list.rbegin(); it != g.list.rend(); ++it)
            if (!((*it)->flags & (MENU_HIDDEN | MENU_DRAWN))) {
                next = *it;
                break;
            }
        if (!next)
            break;
        depth += 0.01f;
        D3D_ScreenDepth = depth;
        next->Draw();
        // A menu that drew nothing (its callback did) must not come round again.
        if (CMenu::Exists(next))
            next->flags |= MENU_DRAWN;
    }
    if (!first_active && g.active && !(g.active->flags & MENU_HIDDEN)) {
        D3D_ScreenDepth = 0.01f;
        g.active->Draw();
    }
    {
        tovel::graphic::guard_stack_t overlay;
        overlay.push<state_guard>(D3DRS_ZWRITEENABLE, DWORD(FALSE));
        overlay.push<state_guard>(D3DRS_ALPHATESTENABLE, DWORD(FALSE));
        std::vector<CMenu*> order(g.list.rbegin(), g.list.rend());
        for (CMenu* m : order)
            if (CMenu::Exists(m) && !(m->flags & MENU_HIDDEN))
                m->CallCallback(MENUCB_OVERLAY, 0);
    }
    D3D_ScreenDepth = saved_depth;
}

ListMenuHighlight LastListMenuHighlight()
{
    const auto& g = ui::legacy::globals();
    return ListMenuHighlight{g.lit_row, g.lit_alpha};
}
