// Grid menu: drawing (frame, scroll bars, arrow buttons, cursor, body cells, row headers, column
// headers, in this order) and the registry's notifications.
#include "ui/menu2/menu2.h"

#include <d3d9.h>

#include "ui/menu2/draw_guards.h"

namespace menu2 {

// Renders one menu per call and passes focus changes on to the cursor state. Draw brings the
// layout up to date with Prepare, renders the frame parts in both passes, and leaves cursor and
// cells to the pass with frame_pass false. DrawState gives 0 for front group with focus, 1 for
// front group without it and 2 otherwise, and each item hook call receives that value. The
// notification methods mark STATE_CURSOR so that the cursor picks up its new state at the next
// update.
std::int32_t CMenu2::DrawState() const
{
    if (!IsInFrontGroup())
        return 2;
    return has_focus ? 0 : 1;
}

void CMenu2::Draw(bool frame_pass)
{
    if (BeforeDrawHook) {
        // The hook must see a current layout, and it may change the menu, so Prepare runs again
        // after it.
        Prepare();
        bool go;
        {
            texture_guard_t texture(0);
            go = BeforeDrawHook(*this, frame_pass);
        }
        // A refusal ends the whole call, including AfterDrawHook.
        if (!go)
            return;
    }
    Prepare();
    {
        fixed_render_state_guard_t alpha_ref(D3DRS_ALPHAREF, DWORD(0x80));
        if (show_frame && frame) {
            frame->pass_flag = frame_pass;
            frame->Render(frame_placement);
        }
        if (show_scroll_bars || show_arrows) {
            // At scale 1 texels map straight to pixels and point sampling keeps them sharp; other
            // scales need smoothing.
            fixed_texture_filter_guard_t filter(frame_scale == 1.0f ? D3DTEXF_POINT : D3DTEXF_LINEAR);
            if (show_scroll_bars) {
                if (vertical_bar_shown && bars[0].appearance)
                    bars[0].appearance->Render(bars[0].placement);
                if (horizontal_bar_shown && bars[1].appearance)
                    bars[1].appearance->Render(bars[1].placement);
            }
            if (show_arrows)
                for (int a : {1, 3, 0, 2})
                    if (arrow_shown[a] && arrows[a].appearance)
                        arrows[a].appearance->Render(arrows[a].placement);
        }
    }
    if (!frame_pass && GetFont()) {
        texture_guard_t texture(0);
        clip_guard_t clip(body_clip[0]);
        // The cursor is skipped when its cell lies before the first cell in view or starts past
        // the right or bottom edge.
        if (cursor_visible && std::uint32_t(origin_cell.column) <= std::uint32_t(cursor.column) &&
            std::uint32_t(origin_cell.row) <= std::uint32_t(cursor.row) && cursor_placement.x < view_right &&
            cursor_placement.y < view_bottom) {
            // The size is set only when the cursor is about to be drawn, so the flag stays pending
            // while the cursor is out of view.
            if (state_flags & STATE_METRICS_NEW) {
                state_flags &= ~STATE_METRICS_NEW;
                if (cursor_appearance)
                    cursor_appearance->SetSize(cursor_appearance->whole_row ? view_right - origin_x : cell_w, cell_h);
            }
            if (cursor_appearance) {
                if (cursor_appearance->whole_row) {
                    // Works on a copy: writing origin_x into cursor_placement would look like a
                    // move to UpdateCursor and restart the animation.
                    AppearancePlacement row = cursor_placement;
                    row.x = origin_x;
                    row.reset_transform();
                    cursor_appearance->Render(row);
                } else {
                    cursor_appearance->Render(cursor_placement);
                }
            }
        }
        if (DrawItemHook) {
            const std::int32_t state = DrawState();
            font_style_t* style = font_.get();
            tovel::graphic::guard_stack_t guards;
            guards.push<fixed_render_state_guard_t>(D3DRS_ZWRITEENABLE, DWORD(FALSE));
            guards.push<fixed_render_state_guard_t>(D3DRS_ALPHATESTENABLE, DWORD(TRUE));
            // With reference 0, the alpha test drops just the fully transparent pixels.
            guards.push<fixed_render_state_guard_t>(D3DRS_ALPHAFUNC, DWORD(D3DCMP_GREATER));
            guards.push<fixed_render_state_guard_t>(D3DRS_ALPHAREF, DWORD(0));
            // The hooks may not change the grid: walk by index and read the sizes on every step.
            float x = origin_x;
            // With origin_x 10, cell_w 50 and view_right 130, columns start at 10, 60 and 110; the
            // last is cut by the clip, and the next, at 160, ends the loop.
            for (std::size_t c = std::size_t(std::max(origin_cell.column, 0)); c < columns_.size() && x < view_right;
                 ++c, x += cell_w) {
                std::deque<CMenu2Item>& rows = columns_[c].rows;
                // A column too short to reach the view is skipped, but x still advances and its
                // width stays empty.
                if (rows.size() <= std::size_t(std::max(origin_cell.row, 0)))
                    continue;
                float y = origin_y;
                for (std::size_t r = std::size_t(std::max(origin_cell.row, 0)); r < rows.size() && y < view_bottom;
                     ++r, y += cell_h)
                    DrawItemHook(*this, CMenu2Item::SDrawParam{style, &rows[r], state, std::int32_t(c),
                                                               std::int32_t(r), x, y, cell_w, cell_h, &clip});
            }
            if (row_header_cell_w != 0 && cell_w > 0 && std::size_t(std::max(origin_cell.row, 0)) < row_headers_.size()) {
                clip.set(row_header_clip[0]);
                float y = origin_y;
                for (std::size_t r = std::size_t(std::max(origin_cell.row, 0)); r < row_headers_.size() && y < view_bottom;
                     ++r, y += cell_h)
                    DrawItemHook(*this, CMenu2Item::SDrawParam{style, &row_headers_[r], state, -1, std::int32_t(r),
                                                               x_, y, row_header_cell_w, cell_h, &clip});
            }
            if (column_header_cell_h != 0 && cell_h > 0) {
                clip.set(column_header_clip[0]);
                float cx = origin_x;
                for (std::size_t c = std::size_t(std::max(origin_cell.column, 0)); c < columns_.size() && cx < view_right;
                     ++c, cx += cell_w)
                    DrawItemHook(*this, CMenu2Item::SDrawParam{style, &columns_[c].header, state, std::int32_t(c), -1,
                                                               cx, y_, cell_w, column_header_cell_h, &clip});
            }
        }
    }
    if (AfterDrawHook) {
        texture_guard_t texture(0);
        AfterDrawHook(*this, frame_pass);
    }
}

void CMenu2::OnFrontGroupChanged(bool in_front)
{
    mark(STATE_CURSOR | STATE_DECORATIONS);
    if (FrontGroupHook) {
        std::shared_ptr<CMenu2> keep = self();
        FrontGroupHook(*this, in_front);
    }
}

void CMenu2::OnFocusChanged(bool focused)
{
    // Only a real change is stored and marked, yet FocusHook below runs for repeated notifications
    // too, after has_focus holds the new value.
    if (focused != has_focus) {
        has_focus = focused;
        mark(STATE_CURSOR);
    }
    if (FocusHook) {
        std::shared_ptr<CMenu2> keep = self();
        FocusHook(*this, focused);
    }
}

void CMenu2::Advance(double seconds)
{
    if (AdvanceHook)
        AdvanceHook(*this, seconds);
}

} // namespace menu2
