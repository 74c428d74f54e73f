// Speech balloons: drawing one balloon and the whole list.
#include "ui/legacy/balloon.h"

#include <algorithm>

#include "graphics/d3d_app.h"
#include "graphics/texture.h"
#include "ui/menu2/draw_guards.h"
#include "ui/ui_host.h"

namespace {

using state_guard = menu2::fixed_render_state_guard_t;
using sampler_guard = menu2::fixed_sampler_state_guard_t;

RECT at(int x, int y, int w, int h) { return RECT{x, y, x + w, y + h}; }

// Empty or reversed targets are skipped, which lets Draw pass edge and centre pieces without
// checking whether the box is larger than its corners.
void blit(const ui::texture_ref& t, const RECT& dst, const RECT& src, D3DCOLOR colour)
{
    if (t && dst.right > dst.left && dst.bottom > dst.top)
        D3DTexture::DrawRect(t.get(), dst, &src, colour, 0.0f);
}

// Black one pixel down and right, the text, then a quarter-alpha pass that thickens it.
void draw_text_line(ui::menu_font_t& font, float x, float y, const std::wstring& text, D3DCOLOR colour)
{
    if (colour != 0xFF000000u)
        font.draw(x + 1, y + 1, text.c_str(), 0xFF000000u, 0);
    font.draw(x, y, text.c_str(), colour, 0);
    // Below an alpha of 4 the quarter would round to 0. For 0xFF40C0FF the extra pass uses
    // 0x3F40C0FF.
    if ((colour >> 24) >= 4)
        font.draw(x, y, text.c_str(), ((colour >> 24) / 4) << 24 | (colour & 0xFFFFFFu), 0);
}

} // namespace

// The rectangle a balloon is drawn in: its own, moved into the visible screen unless it may
// reach outside.
RECT BalloonDrawRect(const CBalloon& b)
{
    // Works on a copy, so the balloon's own rectangle keeps the place chosen by Place.
    RECT r = b.rect;
    if (b.flags & BALLOON_NO_CLAMP)
        return r;
    const RECT& v = ui::host().visible_screen;
    if (r.left < v.left) OffsetRect(&r, v.left - r.left, 0);
    // Right is handled after left, and bottom after top, so a box larger than the screen lines up
    // with the right and bottom edges and sticks out at the left and top.
    if (r.right > v.right) OffsetRect(&r, v.right - r.right, 0);
    if (r.top < v.top) OffsetRect(&r, 0, v.top - r.top);
    if (r.bottom > v.bottom) OffsetRect(&r, 0, v.bottom - r.bottom);
    return r;
}

std::int32_t CBalloon::Draw()
{
    // Marked before any callback runs, so the loop in DrawAllBalloons moves on even when the owner
    // does the drawing.
    flags |= BALLOON_DRAWN;
    // After a non-zero answer no member is touched again, so the callback may delete the balloon
    // in that case. If it returns 0 the balloon must still exist, as the rest of the method uses
    // it.
    if (callback && callback(this, BALLOONCB_BEFORE_DRAW, 0, user))
        return 1;
    tovel::graphic::guard_stack_t guards;
    guards.push<sampler_guard>(0, D3DSAMP_ADDRESSU, DWORD(D3DTADDRESS_WRAP));
    guards.push<sampler_guard>(0, D3DSAMP_ADDRESSV, DWORD(D3DTADDRESS_WRAP));
    // Point sampling keeps stretched cells from mixing with their neighbours in the picture.
    guards.push<sampler_guard>(0, D3DSAMP_MINFILTER, DWORD(D3DTEXF_POINT));
    guards.push<sampler_guard>(0, D3DSAMP_MAGFILTER, DWORD(D3DTEXF_POINT));
    guards.push<state_guard>(D3DRS_ALPHABLENDENABLE, DWORD(TRUE));
    guards.push<state_guard>(D3DRS_SRCBLEND, DWORD(D3DBLEND_SRCALPHA));
    guards.push<state_guard>(D3DRS_DESTBLEND, DWORD(D3DBLEND_INVSRCALPHA));

    const RECT r = BalloonDrawRect(*this);
    const int W = r.right - r.left, H = r.bottom - r.top;
    const int cw = cell_width(), ch = cell_height();
    if (!(flags & BALLOON_NO_FRAME) && image) {
        // The frame uses the first three columns and rows of the 4 x 4 grid. Corners keep their
        // size, edges stretch along one axis and the centre along both. The fourth column holds
        // the tail.
        blit(image, at(r.left, r.top, cw, ch), RECT{0, 0, cw, ch}, colour);
        blit(image, at(r.right - cw, r.top, cw, ch), RECT{2 * cw, 0, 3 * cw, ch}, colour);
        blit(image, at(r.left, r.bottom - ch, cw, ch), RECT{0, 2 * ch, cw, 3 * ch}, colour);
        blit(image, at(r.right - cw, r.bottom - ch, cw, ch), RECT{2 * cw, 2 * ch, 3 * cw, 3 * ch}, colour);
        blit(image, at(r.left + cw, r.top, W - 2 * cw, ch), RECT{cw, 0, 2 * cw, ch}, colour);
        blit(image, at(r.left + cw, r.bottom - ch, W - 2 * cw, ch), RECT{cw, 2 * ch, 2 * cw, 3 * ch}, colour);
        blit(image, at(r.left, r.top + ch, cw, H - 2 * ch), RECT{0, ch, cw, 2 * ch}, colour);
        blit(image, at(r.right - cw, r.top + ch, cw, H - 2 * ch), RECT{2 * cw, ch, 3 * cw, 2 * ch}, colour);
        blit(image, at(r.left + cw, r.top + ch, W - 2 * cw, H - 2 * ch), RECT{cw, ch, 2 * cw, 2 * ch}, colour);
    }
    if (!no_tail && !(flags & BALLOON_NO_FRAME) && image) {
        // The tail keeps to the anchor, inside the box's straight edge.
        const int tx = std::clamp(anchor_x - cw / 2, int(r.left), std::max(int(r.left), int(r.right) - cw));
        bool up = (flags & BALLOON_TAIL_UP) != 0;
        // Without a direction flag the drawn rectangle decides, after any move into the screen, so
        // the tail follows the side where the anchor ended up. If both flags are set, up wins.
        if (!(flags & (BALLOON_TAIL_UP | BALLOON_TAIL_DOWN)))
            up = anchor_y < r.top;
        if (up)
            blit(image, at(tx, r.top - ch - 1, cw, 2 * ch), RECT{3 * cw, 2 * ch, 4 * cw, 0}, colour);
        else
            blit(image, at(tx, r.bottom - ch, cw, 2 * ch), RECT{3 * cw, 0, 4 * cw, 2 * ch}, colour);
    }
    // Past the border cell and, with an icon, its four cells. The callback at the end gets a
    // pointer to this local, valid only during that call.
    POINT origin{r.left + cw * (icon ? 5 : 1), r.top + ch};
    // A negative time holds back the title and body; the frame, icon and callbacks are not
    // affected.
    if (time >= 0 && font) {
        tovel::graphic::guard_stack_t text;
        text.push<state_guard>(D3DRS_ZENABLE, DWORD(FALSE));
        text.push<state_guard>(D3DRS_ZWRITEENABLE, DWORD(FALSE));
        text.push<state_guard>(D3DRS_ALPHATESTENABLE, DWORD(TRUE));
        text.push<state_guard>(D3DRS_ALPHAFUNC, DWORD(D3DCMP_GREATER));
        text.push<state_guard>(D3DRS_ALPHAREF, DWORD(0));
        text.push<sampler_guard>(0, D3DSAMP_ADDRESSU, DWORD(D3DTADDRESS_CLAMP));
        text.push<sampler_guard>(0, D3DSAMP_ADDRESSV, DWORD(D3DTADDRESS_CLAMP));
        float y = float(origin.y);
        if (has_title) {
            if (!title.empty())
                draw_text_line(*font, float(origin.x), y, title, 0xFF40C0FFu);
            // The row is taken even when the title is empty, because InitText counted it in the
            // height.
            y += float(line_height);
        }
        size_t start = 0;
        // "ab\ncd" gives starts 0 and 3, then 6, which is past the size of 5 and ends the loop.
        // Allowing start to equal the size lets a trailing break produce its empty last line.
        while (start <= body.size() && !body.empty()) {
            size_t end = body.find(L'\n', start);
            if (end == std::wstring::npos)
                end = body.size();
            draw_text_line(*font, float(origin.x), y, body.substr(start, end - start), 0xFF000000u);
            y += float(line_height);
            start = end + 1;
        }
    }
    if (icon)
        blit(icon, at(r.left + cw, r.bottom - int(ch * 1.4) - 4 * ch, 4 * cw, 4 * ch),
             RECT{0, 0, ui::texture_width(icon), ui::texture_height(icon)}, 0xFFFFFFFF);
    if (callback)
        callback(this, BALLOONCB_AFTER_DRAW, reinterpret_cast<std::intptr_t>(&origin), user);
    return 1;
}

void DrawAllBalloons()
{
    // A reference to the live list, not a copy: deleted balloons are gone from it at the next
    // search, and one created by a callback is drawn in this same pass.
    const auto& list = BalloonList();
    if (list.empty())
        return;
    tovel::graphic::guard_stack_t guards;
    menu2::push_picture_test_state(guards, {TRUE, TRUE, D3DCMP_GREATEREQUAL, 1});
    // A callback may delete balloons: take the next undrawn one from the list each time.
    for (;;) {
        CBalloon* next = nullptr;
        // Each search starts again at the front, since an iterator kept across Draw could be
        // invalidated by a callback. The loop ends because Draw marks its balloon first.
        for (CBalloon* b : list)
            if (!(b->flags & (BALLOON_HIDDEN | BALLOON_DRAWN))) {
                next = b;
                break;
            }
        if (!next)
            break;
        next->Draw();
    }
}
