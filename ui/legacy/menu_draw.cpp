// List menus: drawing the frame, the scroll parts, the highlight and the rows.
#include "ui/legacy/menu.h"

#include <algorithm>
#include <cmath>

#include "engine/graphic/device_link.h"
#include "graphics/d3d_app.h"
#include "graphics/texture.h"
#include "locale/language/localize_info.h"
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

} // namespace

std::int32_t CMenu::Draw()
{
    auto& g = globals();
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

    const float s = float(row_height) / 30.0f;
    tovel::graphic::guard_stack_t guards;
    guards.push<state_guard>(D3DRS_ALPHABLENDENABLE, DWORD(TRUE));
    guards.push<state_guard>(D3DRS_SRCBLEND, DWORD(D3DBLEND_SRCALPHA));
    guards.push<state_guard>(D3DRS_DESTBLEND, DWORD(D3DBLEND_INVSRCALPHA));
    const DWORD filter = s == 1.0f ? D3DTEXF_POINT : D3DTEXF_LINEAR;
    guards.push<sampler_guard>(0, D3DSAMP_MINFILTER, filter);
    guards.push<sampler_guard>(0, D3DSAMP_MAGFILTER, filter);
    // Edges and backgrounds tile across the frame.
    guards.push<sampler_guard>(0, D3DSAMP_ADDRESSU, DWORD(D3DTADDRESS_WRAP));
    guards.push<sampler_guard>(0, D3DSAMP_ADDRESSV, DWORD(D3DTADDRESS_WRAP));

    const MainFrameMetrics& m = g.metrics;
    const int L = int(float(left_inset) * s), T = int(float(top_inset) * s), R = int(float(right_inset) * s),
              B = int(float(bottom_inset) * s);
    const int x0 = content_rect.left, y0 = content_rect.top;
    const int w = width == MENU_UNSET ? content_width : width;
    const int h = height == MENU_UNSET ? content_height : height;
    auto sc = [s](int v) { return int(float(v) * s); };

    // Background, with the blurred copy of the screen behind it.
    if (!(flags & MENU_NO_BACKGROUND)) {
        const int m2 = m.background[0], m3 = m.background[1], m4 = m.background[2], m5 = m.background[3];
        RECT src{m2, m3, 2 * left_inset - m4 + w, 2 * top_inset - m5 + h};
        RECT dst{sc(m2), sc(m3), 2 * L - sc(m4) + w, 2 * T - sc(m5) + h};
        OffsetRect(&dst, x0 - L, y0 - T);
        if (flags & MENU_BACKDROP) {
            menu2::draw_bokeh(backdrop, dst, float(colour >> 24) / 255.0f);
            flags |= MENU_BACKDROP_USED;
        } else if (flags & MENU_BACKDROP_USED) {
            flags &= ~MENU_BACKDROP_USED;
            backdrop.reset();
        }
        blit(frame[0], dst, src, colour);
    }
    if (!(flags & MENU_NO_EDGES)) {
        // Corners.
        if (right_inset && bottom_inset && frame[3]) {
            const int cw = ui::texture_width(frame[3]), ch = ui::texture_height(frame[3]);
            const int ri = right_inset, bi = bottom_inset;
            blit(frame[3], at(x0 - L, y0 - T, R, B), RECT{0, 0, ri, bi}, colour);
            blit(frame[3], at(x0 + w + L - R, y0 - T, R, B), RECT{cw - ri, 0, cw, bi}, colour);
            blit(frame[3], at(x0 - L, y0 + h + T - B, R, B), RECT{0, ch - bi, ri, ch}, colour);
            blit(frame[3], at(x0 + w + L - R, y0 + h + T - B, R, B), RECT{cw - ri, ch - bi, cw, ch}, colour);
        }
        // Side edges.
        if (left_inset && frame[1]) {
            const int sw = ui::texture_width(frame[1]);
            const int src_h = top_inset == 0 ? h - 2 * bottom_inset : h;
            blit(frame[1], at(x0 - L, y0 - T + B, L, h), RECT{0, 0, left_inset, src_h}, colour);
            blit(frame[1], at(x0 + w + R - L, y0 - T + B, L, h), RECT{sw - left_inset, 0, sw, src_h}, colour);
        }
        // Top and bottom edges.
        if (top_inset && frame[2]) {
            const int eh = ui::texture_height(frame[2]);
            const int src_w = left_inset == 0 ? w - 2 * right_inset : w;
            blit(frame[2], at(x0 - L + R, y0 - T, w, T), RECT{0, 0, src_w, top_inset}, colour);
            blit(frame[2], at(x0 - L + R, y0 + h + B - T, w, T), RECT{0, eh - top_inset, src_w, eh}, colour);
        }
    }

    // Scroll parts.
    up_arrow_rect = down_arrow_rect = thumb_rect = RECT{};
    if (items.size() >= 2 && frame[4]) {
        const int aw = ui::texture_width(frame[4]) / 2, ah = ui::texture_height(frame[4]) / 2;
        const int aw2 = sc(aw), ah2 = sc(ah);
        const std::uint32_t no_thumb = MENU_INERT | MENU_NO_THUMB | MENU_LOCKED;
        const std::uint32_t no_arrows = MENU_INERT | MENU_NO_ARROWS | MENU_LOCKED;
        if (!(flags & no_thumb) && h < content_height) {
            int th = ah2;
            if (row_height > 0 && h < content_height / row_height + ah2)
                th = std::min(ah2, int(std::int64_t(h) * h / content_height));
            RECT r = at(x0 + w + int(float(m.thumb[0]) * s + 0.5f),
                        y0 + int(float(m.thumb[1]) * s + 0.5f) + (h - th) * scroll / std::max(1, content_height - h),
                        aw2, th);
            if (th > 0) {
                blit(frame[4], r, RECT{aw, 1, 2 * aw, ah - 1}, 0xFFFFFFFF);
                RECT top_cap = at(r.left, r.top - ah2 / 2, aw2, th / 2);
                blit(frame[4], top_cap, RECT{0, 0, aw, ah / 2}, 0xFFFFFFFF);
                RECT bottom_cap = at(r.left, r.top + th, aw2, th / 2);
                blit(frame[4], bottom_cap, RECT{0, ah / 2, aw, ah}, 0xFFFFFFFF);
                r.top -= ah2 / 2;
                r.bottom += ah2 / 2;
                thumb_rect = r;
            }
        }
        if (!(flags & no_arrows) && scroll + h < content_height && selection < std::int32_t(items.size()) - 1) {
            down_arrow_rect = at(x0 + w / 2 - aw2 / 2 + sc(m.down_arrow[0]) + down_arrow_offset.x,
                                 y0 + h + sc(m.down_arrow[1]) + down_arrow_offset.y, aw2, ah2);
            blit(frame[4], down_arrow_rect, RECT{0, ah, aw, 2 * ah}, 0xFFFFFFFF);
        }
        if (!(flags & no_arrows) && scroll > 0 && selection > 0) {
            up_arrow_rect = at(x0 + w / 2 - aw2 / 2 + sc(m.up_arrow[0]) + up_arrow_offset.x,
                               y0 - ah2 + sc(m.up_arrow[1]) + up_arrow_offset.y, aw2, ah2);
            blit(frame[4], up_arrow_rect, RECT{aw, ah, 2 * aw, 2 * ah}, 0xFFFFFFFF);
        }
    }

    // Rows.
    {
        tovel::graphic::guard_stack_t row_guards;
        row_guards.push<state_guard>(D3DRS_ALPHAREF, DWORD(1));
        const int rh = row_height;
        const int scrolled = (rh == 0 || (flags & MENU_SMOOTH)) ? scroll : scroll / rh * rh;
        const float offset_factor = localize_info_instance().menu_y;
        int top = y0 - scrolled;
        for (size_t i = 0; i < items.size() && top < y0 + h; ++i) {
            const int bottom = top + rh;
            if (bottom <= y0 || rh <= 0) {
                top = bottom;
                if (rh <= 0)
                    break;
                continue;
            }
            const int slice_top = std::max(top, y0), slice_bottom = std::min(bottom, y0 + h);
            CMenuItem* item = items[i].get();
            CMenuRowDraw block{std::int32_t(i), at(x0, top, item->rect.right, rh), item};
            if (IsActive() && !(flags & (MENU_LOCKED | MENU_INERT)) && std::int32_t(i) == selection &&
                !(item->flags & MENUITEM_NO_HIGHLIGHT)) {
                RECT band{x0, slice_top, x0 + w, slice_bottom};
                {
                    tovel::graphic::guard_stack_t hl;
                    hl.push<state_guard>(D3DRS_ZENABLE, DWORD(FALSE));
                    hl.push<state_guard>(D3DRS_ZWRITEENABLE, DWORD(FALSE));
                    hl.push<state_guard>(D3DRS_ALPHATESTENABLE, DWORD(FALSE));
                    hl.push<state_guard>(D3DRS_DESTBLEND, DWORD(D3DBLEND_ONE));
                    const unsigned alpha = unsigned(std::fabs(std::sin(2.0 * g.hover_time)) * 255.0);
                    D3D_ColorFillRect(&band, (alpha << 24) | 0x0000A0u);
                }
                if (flags & MENU_POINTER_UPDATE) {
                    const int mid = (band.top + band.bottom) / 2;
                    if ((flags & (MENU_POINTER_JUMP | MENU_POINTER_JUMP_ONCE)) && g.pressed_part == 0) {
                        if (ui::host().warp_pointer) {
                            ui::host().warp_pointer(POINT{band.right - 1, mid});
                            g.pointer = POINT{band.right - 1, mid};
                            g.pointer_known = true;
                        }
                        ui::set_glide_target(-1, -1);
                        flags &= ~MENU_POINTER_JUMP_ONCE;
                    } else {
                        POINT pt;
                        ui::pointer_position(pt);
                        int lo = band.left + 8, hi = band.right - 8;
                        int gx = lo > hi ? hi : std::clamp<int>(pt.x, lo, hi);
                        ui::set_glide_target(gx, mid);
                    }
                }
            }
            if (!CallCallback(MENUCB_ROW_DRAW, reinterpret_cast<std::intptr_t>(&block)) && Exists(this) &&
                !item->text.empty()) {
                ui::font_ref f = font;
                const int slice_h = slice_bottom - slice_top;
                const int text_w = item->rect.right, text_h = item->rect.bottom - item->rect.top;
                if (fit_text && (text_w > w || text_h > slice_h) && font) {
                    ui::font_ref& fitted = fitted_fonts[i];
                    if (!fitted) {
                        D3DFontDesc d = font->description();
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
                    if (fitted)
                        f = fitted;
                }
                if (f) {
                    const int pitch = f->line_pitch() ? f->line_pitch() : f->height();
                    int ty = (slice_h - line_count * pitch) / 2 + slice_top;
                    if (offset_factor != 0)
                        ty += int(float(pitch) * offset_factor);
                    int tx = x0;
                    const int measured = f == font ? text_w : f->measure(item->text.c_str(), nullptr).cx;
                    if (item->flags & MENUITEM_CENTRE)
                        tx = x0 + (w - measured) / 2;
                    else if (item->flags & MENUITEM_RIGHT)
                        tx = x0 + w - measured;
                    f->draw(float(tx), float(ty), item->text.c_str(), item->colour, 0);
                }
            }
            if (!Exists(this))
                return 1;
            top = slice_bottom;
        }
    }
    flags &= ~MENU_POINTER_UPDATE;
    CallCallback(MENUCB_AFTER_DRAW, 0);
    return 1;
}

void CMenu::DrawAll()
{
    auto& g = globals();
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
