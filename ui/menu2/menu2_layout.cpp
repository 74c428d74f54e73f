// Grid menu: lazy layout (item metrics, viewport), automatic sizing, scrolling, cell
// rectangles and the layout of the decorations (scroll bars and arrow buttons).
#include "ui/menu2/menu2.h"

#include <algorithm>
#include <cmath>

#include "ui/ui_host.h"

namespace menu2 {

namespace {

// FLT_MIN marks a value to be worked out. It is a tiny positive number, so the test against zero
// alone would take it for a real size.
bool derived(float v) { return v <= 0 || v == FLT_MIN; }

// Line height of a font: |height| x 1.2 + 0.5 truncated; 24 without a font.
float line_height(const font_style_t* font)
{
    if (!font || !font->font)
        return 24.0f;
    // The height may be negative, so its sign is dropped. A height of -16 gives 19.2 + 0.5,
    // truncated to 19; -20 gives 24.
    return float(int(float(std::abs(font->logfont_height())) * 1.2f + 0.5f));
}

RECT clamp_to_screen(float l, float t, float r, float b)
{
    const ui::host_t& h = ui::host();
    // Converting a float beyond the range of LONG is undefined, so the value is bounded before the
    // cast.
    auto whole = [](float v) { return LONG(std::clamp(v, -1.0e9f, 1.0e9f)); };
    // Left and top are limited only from below, right and bottom only from above. A box wholly off
    // a 1920 wide screen, 2000 to 2100, becomes 2000 to 1920, which is empty.
    return RECT{std::max(whole(l), 0L), std::max(whole(t), 0L), std::min(whole(r), LONG(h.screen_width)),
                std::min(whole(b), LONG(h.screen_height))};
}

bool has_text(const CMenu2Item& item) { return !item.text.empty(); }

} // namespace

// Works out the cell, header, view and content sizes from the outer size, and marks the viewport,
// cursor and decorations only if something differs. It does nothing until STATE_ITEMS is set.
void CMenu2::UpdateItemMetrics()
{
    if (!(state_flags & STATE_ITEMS))
        return;
    state_flags &= ~STATE_ITEMS;
    const std::uint32_t columns = std::uint32_t(columns_.size()), rows = GetMaxRowCount();
    bool changed = columns != count_columns || rows != count_rows;
    count_columns = columns;
    count_rows = rows;

    float new_cell_w, new_row_header_w, new_view_w;
    // Without a fixed width, row headers share the space as one more column: a width of 400 with
    // three columns and headers gives cells of 100 and a view of 300. With no header text they
    // take no room.
    if (derived(row_header_w)) {
        const bool has_row_headers = std::any_of(row_headers_.begin(), row_headers_.end(), has_text);
        std::uint32_t n = columns + (has_row_headers ? 1u : 0u);
        // An empty menu would otherwise divide by zero.
        if (n == 0)
            n = 1;
        new_cell_w = fixed_cell_w > 0 ? fixed_cell_w : std::max(1.0f, width_ / float(n));
        new_row_header_w = has_row_headers ? new_cell_w : 0.0f;
        new_view_w = std::max(0.0f, width_ - new_row_header_w);
        row_header_derived = true;
    } else {
        new_row_header_w = row_header_w;
        new_view_w = std::max(0.0f, width_ - row_header_w);
        // A fixed header width comes off first: 400 less 40 leaves 360, or 120 for each of three
        // columns.
        new_cell_w = fixed_cell_w > 0 ? fixed_cell_w : std::max(1.0f, new_view_w / float(std::max(columns, 1u)));
        row_header_derived = false;
    }

    const float new_cell_h = fixed_cell_h > 0 && fixed_cell_h != FLT_MIN ? fixed_cell_h : line_height(font_.get());
    float new_column_header_h;
    if (column_header_h > 0 && column_header_h != FLT_MIN)
        new_column_header_h = column_header_h;
    else
        new_column_header_h = std::any_of(columns_.begin(), columns_.end(),
                                          [](const Column& c) { return has_text(c.header); })
                                  ? new_cell_h
                                  : 0.0f;
    const float new_view_h = std::max(0.0f, height_ - new_column_header_h);

    // Writes a field and notes the change only when the value differs, so a recalculation with the
    // same outcome doesn't set off the later steps.
    auto store = [&changed](float& field, float value) {
        if (field != value) {
            field = value;
            changed = true;
        }
    };
    store(view_w, new_view_w);
    store(view_h, new_view_h);
    store(cell_w, new_cell_w);
    store(cell_h, new_cell_h);
    store(column_header_cell_w, new_cell_w);
    store(column_header_cell_h, new_column_header_h);
    store(row_header_cell_w, new_row_header_w);
    store(row_header_cell_h, new_cell_h);
    // Reads view_w and cell_w as just stored, so it must follow them. The content is at least as
    // large as the view, which keeps the scroll range from going negative.
    store(content_w, std::max(view_w, float(std::max(columns, 1u)) * cell_w));
    store(content_h, std::max(view_h, float(std::max(rows, 1u)) * cell_h));

    // Less than one whole unit of overflow doesn't count, so a content of 300.6 in a view of 300
    // can't scroll.
    const bool sx = std::trunc(content_w - view_w) > 0, sy = std::trunc(content_h - view_h) > 0;
    if (sx != can_scroll_x || sy != can_scroll_y)
        changed = true;
    can_scroll_x = sx;
    can_scroll_y = sy;

    mark(STATE_METRICS_NEW);
    if (changed)
        mark(STATE_VIEWPORT | STATE_CURSOR | STATE_DECORATIONS);
}

void CMenu2::UpdateViewport()
{
    if (!(state_flags & (STATE_MOVED | STATE_VIEWPORT)))
        return;
    if (state_flags & STATE_MOVED)
        mark(STATE_DECORATIONS);
    // New sizes may have put the old scroll out of range, so it is clamped again. This comes
    // before the origin is worked out, since that reads the applied scroll.
    SetScroll(requested_x, requested_y);
    state_flags &= ~(STATE_MOVED | STATE_VIEWPORT);

    const float px = x_, py = y_;
    // Picks the cell whose edge lies nearest the start of the view, at most the column or row
    // count. With cells of 50, a scroll of 70 gives 1.4 + 0.5, truncated to 1, and a scroll of 80
    // gives 2.
    GridT origin{
        std::int32_t(std::min<double>(count_columns, cell_w > 0 ? std::trunc(applied_x / cell_w + 0.5f) : 0)),
        std::int32_t(std::min<double>(count_rows, cell_h > 0 ? std::trunc(applied_y / cell_h + 0.5f) : 0))};
    bool changed = !(origin == origin_cell);
    origin_cell = origin;
    // Screen position of the origin cell's left edge. If the body starts at 100, a scroll of 70
    // with origin column 1 and cells of 50 puts it at 80, so 20 of that cell are cut off.
    const float ox = px + (width_ - view_w) - applied_x + float(origin.column) * cell_w;
    const float oy = py + (height_ - view_h) - applied_y + float(origin.row) * cell_h;
    if (ox != origin_x || oy != origin_y)
        changed = true;
    origin_x = ox;
    origin_y = oy;

    column_strip_x = origin_x;
    column_strip_y = py;
    row_strip_x = px;
    row_strip_y = origin_y;
    // The last position inside the view, hence the - 1; the right and bottom of visible lie one
    // further on.
    view_right = px + row_header_cell_w + view_w - 1;
    view_bottom = py + column_header_cell_h + view_h - 1;
    visible = FloatRect{px + row_header_cell_w, py + column_header_cell_h, px + width_, py + height_};

    const float L = visible.left, T = visible.top, R = px + width_, B = py + height_;
    const float SW = float(ui::host().screen_width), SH = float(ui::host().screen_height);
    // In each set of clips, index 0 is the area itself, index 1 opens it to the full screen width
    // and index 2 to the full screen height.
    body_clip[0] = clamp_to_screen(L, T, R, B);
    body_clip[1] = clamp_to_screen(0, T, SW, B);
    body_clip[2] = clamp_to_screen(L, 0, R, SH);
    row_header_clip[0] = clamp_to_screen(px, T, L, B);
    row_header_clip[1] = clamp_to_screen(0, T, SW, B);
    row_header_clip[2] = clamp_to_screen(px, 0, L, SH);
    column_header_clip[0] = clamp_to_screen(L, py, R, T);
    column_header_clip[1] = clamp_to_screen(0, py, SW, T);
    column_header_clip[2] = clamp_to_screen(L, 0, R, SH);

    mark(STATE_METRICS_NEW);
    if (changed)
        mark(STATE_CURSOR);
}

// The metrics go first because they can mark the viewport as out of date. The loop tries them at
// most twice, so items marked again during the work can't keep it running.
void CMenu2::RunUpdateSteps()
{
    for (int i = 0; i < 2 && (state_flags & STATE_ITEMS); ++i)
        UpdateItemMetrics();
    if (state_flags & (STATE_MOVED | STATE_VIEWPORT))
        UpdateViewport();
}

// Returns whether the requested scroll changed; the applied one may stay the same when snapping
// rounds the difference away.
bool CMenu2::SetScroll(float x, float y)
{
    if (state_flags & STATE_ITEMS)
        UpdateItemMetrics();
    // A content of 500 in a view of 300 allows 0 to 200; a direction that can't scroll is held at
    // 0.
    const float ny = can_scroll_y ? std::min(std::max(y, 0.0f), content_h - view_h) : 0.0f;
    const float nx = can_scroll_x ? std::min(std::max(x, 0.0f), content_w - view_w) : 0.0f;
    if (nx == requested_x && ny == requested_y)
        return false;
    requested_x = nx;
    requested_y = ny;
    ApplyScroll();
    return true;
}

// Derives the applied scroll, used for drawing and hit testing, from the requested one. The
// requested value stays unrounded, so small steps can add up to a full cell. Returns whether the
// applied scroll moved.
bool CMenu2::ApplyScroll()
{
    if (state_flags & STATE_ITEMS)
        UpdateItemMetrics();
    // With snapping and cells of 20, a request of 27 is 1.35 cells and applies as 20, while 31 is
    // 1.55 cells and applies as 40.
    const float x = snap_x && cell_w > 0 ? std::round(requested_x / cell_w) * cell_w : std::round(requested_x);
    const float y = snap_y && cell_h > 0 ? std::round(requested_y / cell_h) * cell_h : std::round(requested_y);
    bool changed = false;
    if (x != applied_x || y != applied_y) {
        applied_x = x;
        applied_y = y;
        // Includes the 0x10, 0x20 and 0x100 to 0x800 bits that UpdateDecorations tests for the
        // bars and arrows.
        mark(0x6000F30u);
        // The content has moved under a pointer that may be at rest, so what lies beneath it must
        // be looked up again.
        CWidgets::GetInstance().reevaluate_pointer = true;
        changed = true;
    }
    // Told even if the applied scroll stayed the same, because the requested one may have changed.
    // The menu is held in case the hook lets go of it.
    if (ScrollHook) {
        std::shared_ptr<CMenu2> keep = self();
        ScrollHook(*this, requested_x, requested_y, applied_x, applied_y);
    }
    return changed;
}

// Gives the requested scroll, not the rounded one, so handing it back to SetScroll, as a press
// does, loses nothing.
void CMenu2::GetScroll(float& x, float& y)
{
    RunUpdateSteps();
    x = requested_x;
    y = requested_y;
}

// Being const, this can't refresh the layout, so callers need up-to-date metrics first. The cell
// isn't checked against the grid, nor the result against the view: a cell scrolled away simply
// gets a rectangle outside visible.
FloatRect CMenu2::GetCellRect(GridT cell) const
{
    FloatRect r;
    r.left = x_ + width_ - view_w - applied_x + float(cell.column) * cell_w;
    r.right = r.left + cell_w;
    r.top = y_ + height_ - view_h - applied_y + float(cell.row) * cell_h;
    r.bottom = r.top + cell_h;
    return r;
}

// out is filled in even when the result is false, and may then have its edges crossed.
bool CMenu2::GetClippedCellRect(GridT cell, FloatRect& out) const
{
    const FloatRect r = GetCellRect(cell);
    out = FloatRect{std::max(r.left, visible.left), std::max(r.top, visible.top), std::min(r.right, visible.right),
                    std::min(r.bottom, visible.bottom)};
    return !out.empty();
}

// Scrolls by the least amount that shows the whole cell, and not at all if it is already in view.
void CMenu2::ScrollToCell(GridT cell)
{
    RunUpdateSteps();
    // The second pass picks up whatever the first one marked.
    RunUpdateSteps();
    const FloatRect r = GetCellRect(cell);
    float x = requested_x, y = requested_y;
    // With the view starting at 100 and the cell at 70, x drops by 30. An overhang of up to 1 is
    // let pass, which absorbs rounding. A cell wider than the view is lined up by its left edge,
    // since that side is tested first.
    if (visible.left > r.left + 1)
        x -= visible.left - r.left;
    else if (visible.right < r.right - 1)
        x -= visible.right - r.right;
    if (visible.top > r.top + 1)
        y -= visible.top - r.top;
    else if (visible.bottom < r.bottom - 1)
        y -= visible.bottom - r.bottom;
    SetScroll(x, y);
}

GridT CMenu2::GetPageSize() const
{
    if (page_columns > 0 && page_rows > 0)
        return GridT{page_columns, page_rows};
    GridT r;
    // Counts whole cells, so a view of 110 with cells of 25 pages by 4. At least 1 is returned, or
    // paging would stand still in a view smaller than a cell.
    r.column = page_columns > 0 ? page_columns : cell_w == 0 ? 1 : std::max(1, int(view_w / cell_w));
    r.row = page_rows > 0 ? page_rows : cell_h == 0 ? 1 : std::max(1, int(view_h / cell_h));
    return r;
}

FloatRect CMenu2::GetVisibleRect()
{
    RunUpdateSteps();
    return visible;
}

// Replaces values equal to FLT_MIN: headers first, then the outer size, then the position, because
// the size adds the headers and centring needs the size. A value once filled in no longer carries
// the mark, so later calls keep it even if the text changes.
void CMenu2::AutoSize()
{
    font_style_t* font = font_.get();
    const float line = line_height(font);
    auto measure = [font](const CMenu2Item& item) -> float {
        if (!font || item.text.empty())
            return 0.0f;
        const std::uint32_t flags = (font->flags & ~0x7u) | ((item.flags & ITEM_NO_MARKUP) ? 0x4000000u : 0u);
        return float(font->measure(item.text.c_str(), -1, flags).cx);
    };
    if (row_header_w == FLT_MIN || column_header_h == FLT_MIN) {
        float rw = row_header_w, ch = column_header_h;
        if (rw == FLT_MIN) {
            rw = 0;
            for (const CMenu2Item& item : row_headers_)
                rw = std::max(rw, measure(item));
        }
        if (ch == FLT_MIN)
            ch = std::any_of(columns_.begin(), columns_.end(), [](const Column& c) { return has_text(c.header); })
                     ? line
                     : 0.0f;
        if (rw != row_header_w || ch != column_header_h) {
            row_header_w = rw;
            column_header_h = ch;
            mark(STATE_ITEMS | STATE_FRAME);
        }
    }
    if (width_ == FLT_MIN || height_ == FLT_MIN) {
        float w = width_, h = height_;
        if (w == FLT_MIN) {
            float widest = 0;
            for (const Column& c : columns_) {
                widest = std::max(widest, measure(c.header));
                for (const CMenu2Item& item : c.rows)
                    widest = std::max(widest, measure(item));
            }
            // Adding 0.9 before truncating rounds up any fraction clearly above a tenth: 120.3
            // becomes 121.
            w = std::trunc(widest + std::max(row_header_w, 0.0f) + 0.9f);
        }
        if (h == FLT_MIN) {
            // The longest column or the list of row headers, whichever has more entries, sets the
            // height.
            std::size_t most = row_headers_.size();
            for (const Column& c : columns_)
                most = std::max(most, c.rows.size());
            h = std::trunc(float(most) * line + std::max(column_header_h, 0.0f) + 0.9f);
        }
        if (w != width_ || h != height_) {
            width_ = w;
            height_ = h;
            mark(STATE_ITEMS | STATE_FRAME);
        }
    }
    if (x_ == FLT_MIN || y_ == FLT_MIN) {
        const ui::host_t& host = ui::host();
        // Each coordinate is centred on its own, so a menu may fix one and leave the other: on a
        // 1920 wide screen, a width of 500 starts at 710.
        const float nx = x_ == FLT_MIN ? std::trunc((float(host.screen_width) - width_) * 0.5f + 0.5f) : x_;
        const float ny = y_ == FLT_MIN ? std::trunc((float(host.screen_height) - height_) * 0.5f + 0.5f) : y_;
        if (nx != x_ || ny != y_) {
            x_ = nx;
            y_ = ny;
            mark(STATE_MOVED);
        }
    }
}

// Half the image width, scaled with the frame. Another kind of bar, or none, counts as 0 and takes
// no room.
float CMenu2::bar_thickness(int bar) const
{
    const auto* a = dynamic_cast<const CStandardScrollBarAppearance*>(bars[bar].appearance.get());
    return a ? a->ImageWidth() / 2 * frame_scale : 0.0f;
}

// Settles the frame first, because its scale sizes and places everything else, then the bars, then
// the arrows, which step aside for the bars. Pieces whose bits aren't marked keep their old
// placement.
void CMenu2::UpdateDecorations()
{
    if (state_flags & STATE_FRAME) {
        state_flags &= ~STATE_FRAME;
        if (show_frame && frame) {
            frame->SetSize(width_, height_);
            if (frame_placement.x != x_ || frame_placement.y != y_) {
                frame_placement.x = x_;
                frame_placement.y = y_;
                frame_placement.reset_transform();
            }
            if (frame->scale != frame_scale) {
                frame_scale = frame->scale;
                // Every offset below is multiplied by the frame's scale, so a new scale moves all
                // the decorations.
                mark(STATE_DECORATIONS);
            }
        } else {
            frame_scale = frame ? frame->scale : 1.0f;
        }
    }
    if (!(state_flags & STATE_DECORATIONS))
        return;
    RunUpdateSteps();
    // Read after the update steps, since those can mark further decorations.
    const std::uint32_t bits = state_flags & STATE_DECORATIONS;
    const bool has_rows =
        view_h > 0 && std::any_of(columns_.begin(), columns_.end(), [](const Column& c) { return !c.rows.empty(); });
    // Several columns can scroll sideways by their headers alone, even when none of them has rows.
    const bool across = view_w > 0 && (has_rows || columns_.size() > 1);

    vertical_bar_shown = show_scroll_bars && has_rows && can_scroll_y;
    horizontal_bar_shown = show_scroll_bars && across && can_scroll_x;
    if (IsInFrontGroup() && show_arrows) {
        // An arrow shows only while at least 1 is left to scroll its way.
        arrow_shown[1] = across && can_scroll_x && applied_x >= 1;
        arrow_shown[3] = across && can_scroll_x && content_w - view_w - applied_x >= 1;
        arrow_shown[0] = has_rows && can_scroll_y && applied_y >= 1;
        arrow_shown[2] = has_rows && can_scroll_y && content_h - view_h - applied_y >= 1;
        // With wrapping on, a step at the edge still leads somewhere, so both arrows of the pair
        // show as soon as one does.
        if (horizontal_wrap && (arrow_shown[1] || arrow_shown[3]))
            arrow_shown[1] = arrow_shown[3] = true;
        if (vertical_wrap && (arrow_shown[0] || arrow_shown[2]))
            arrow_shown[0] = arrow_shown[2] = true;
    } else {
        std::fill(std::begin(arrow_shown), std::end(arrow_shown), false);
    }

    const MainFrameMetrics& metrics = GetFrameMetrics();
    auto M = [&](int i) { return float(FrameMetric(metrics, i)) * frame_scale; };
    // Rounds to whole positions and resets the transform only when the place or the scale really
    // changed.
    auto place = [&](Decoration& d, float ox, float oy) {
        const float px = std::round(x_ + ox + d.extra_x), py = std::round(y_ + oy + d.extra_y);
        if (px != d.placement.x || py != d.placement.y || d.placement.scale != frame_scale) {
            d.placement.x = px;
            d.placement.y = py;
            d.placement.scale = frame_scale;
            d.placement.reset_transform();
        }
    };
    const float fs = frame_scale > 0 ? frame_scale : 1.0f;
    // Filled in by the bar loop and read by the arrow loop, so the bars have to come first.
    float laid_thickness[2] = {0, 0};
    for (int b = 0; b < 2; ++b) {
        if (!(bits & (b == 0 ? 0x10u : 0x20u)))
            continue;
        auto* bar = dynamic_cast<CScrollBarAppearance*>(bars[b].appearance.get());
        if (!bar)
            continue;
        const float thickness = bar_thickness(b);
        // Arrows make room only for a bar that is there.
        if (b == 0 ? vertical_bar_shown : horizontal_bar_shown)
            laid_thickness[b] = thickness;
        const float view = b == 0 ? view_h : view_w, content = b == 0 ? content_h : content_w;
        const float applied = b == 0 ? applied_y : applied_x;
        // Kept in the bar's own units, before scaling: a view of 300 less a thickness of 16, at
        // scale 2, gives 142. drag_thumb multiplies by the scale again.
        const float length = std::trunc((view - thickness) / fs);
        const float page = content > 0 ? std::clamp(view / content, 0.0f, 1.0f) : 1.0f;
        const float travel = content - view;
        // Maps the scroll onto 0 to 1000: 450 of a possible 900 gives 500. Content that fits the
        // view stays at 0 instead of dividing by nothing.
        const std::int32_t position =
            travel > 0 ? std::clamp(std::int32_t(std::trunc(applied * 1000.0f / travel)), 0, 1000) : 0;
        // The bar is marked dirty only if one of these values differs, so an unchanged bar needs
        // no new work.
        if (bar->length != length || bar->minimum != 0 || bar->maximum != 1000 || bar->page_fraction != page ||
            bar->position != position) {
            bar->length = length;
            bar->minimum = 0;
            bar->maximum = 1000;
            bar->page_fraction = page;
            bar->position = position;
            bar->dirty = true;
        }
        if (b == 0) {
            float x = width_ + M(6) + thickness;
            // Mirrors the offset to the other side: with a width of 400, an x of 410 becomes -10.
            if (vertical_bar_left)
                x = width_ - x;
            place(bars[0], x, column_header_cell_h + M(7) + thickness / 2);
        } else {
            float y = height_ + M(6) + thickness;
            if (horizontal_bar_top)
                y = height_ - y;
            place(bars[1], row_header_cell_w + M(7) + thickness / 2, y);
        }
    }
    for (int a = 0; a < 4; ++a) {
        static constexpr std::uint32_t arrow_bits[4] = {0x100, 0x200, 0x400, 0x800};
        if (!(bits & arrow_bits[a]))
            continue;
        auto* button = dynamic_cast<CButtonAppearance*>(arrows[a].appearance.get());
        if (!button)
            continue;
        float bw = 0, bh = 0;
        // Only the standard button has image sizes to read; any other kind is placed as if it had
        // no size.
        if (auto* standard = dynamic_cast<CStandardButtonAppearance*>(button)) {
            bw = (standard->images[0].source.right - standard->images[0].source.left) * fs;
            bh = (standard->images[0].source.bottom - standard->images[0].source.top) * fs;
        }
        switch (a) {
        case 0: place(arrows[0], width_ * 0.5f + M(8), M(9) - bh / 2); break;
        case 2: place(arrows[2], width_ * 0.5f + M(10), height_ + M(11) + bh / 2 + laid_thickness[1] / 2); break;
        case 1: place(arrows[1], M(12) - bw / 2 + laid_thickness[0] / 2, height_ * 0.5f + M(13)); break;
        case 3: place(arrows[3], width_ + M(14) + bw / 2 + laid_thickness[0] / 2, height_ * 0.5f + M(15)); break;
        }
    }
    state_flags &= ~STATE_DECORATIONS;
}

// The order counts: the automatic sizes feed the metrics and viewport, and the decorations are
// laid out from those.
void CMenu2::Prepare()
{
    AutoSize();
    RunUpdateSteps();
    UpdateDecorations();
    UpdateCursor();
}

} // namespace menu2
