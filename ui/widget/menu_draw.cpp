// Widget menus: the layout under the draw transform, the drawing, the cell drawing of backquote
// texts and the value column, icon sheets, and the picture buttons' placement and drawing.
#include <d3d9.h>

#include <cfloat>
#include <cmath>
#include <map>
#include <mutex>

#include "data/numeric.h"
#include "engine/graphic/device_link.h"
#include "engine/graphic/guards.h"
#include "engine/graphic/shared_values.h"
#include "foundation/files/folders.h"
#include "graphics/font.h"
#include "graphics/texture.h"
#include "ui/menu2/draw_guards.h"
#include "ui/menu2/widgets.h"
#include "ui/ui_host.h"
#include "ui/widget/menu.h"
#include "ui/widget/widget_local.h"

namespace tovel::widget::menu {

namespace {

using data::round_half_even;

// Icon sheets without a picture, by division count, shared for the run.
std::shared_ptr<D3DFont_UserIcon> blank_icon_sheet(std::int32_t division)
{
    static std::mutex lock;
    static std::map<std::int32_t, std::shared_ptr<D3DFont_UserIcon>> sheets;
    std::lock_guard<std::mutex> hold(lock);
    // A division count seen for the first time inserts an empty pointer, so the null test below
    // builds each sheet once; later callers get the same object.
    auto& sheet = sheets[division];
    if (!sheet) {
        sheet = std::make_shared<D3DFont_UserIcon>();
        sheet->cell = 16;
        // A division of 0, the value a menu starts with, still gives one column and one row.
        sheet->columns = sheet->rows = std::max(1, division);
    }
    return sheet;
}

// The pointer's shape over a picture button: shape 2 while the token lives.
std::shared_ptr<void> request_cursor_shape(int shape)
{
    ui::set_cursor_type(shape);
    return std::shared_ptr<void>(nullptr, [](void*) { ui::set_cursor_type(0); });
}

// A host scale of zero or less counts as 1, which keeps the division at the end of the layout
// defined.
float render_scale() { return float(ui::host().render_scale > 0 ? ui::host().render_scale : 1.0); }

} // namespace

// ---- anchors of the picture buttons ----

vector2_t menu_t::close_traits_t::anchor(menu2::CMenu2& grid, const menu2::FloatRect& rect)
{
    // The button sits level with the visible rectangle unless some column header has text; then it
    // rises to the grid's own top if that is higher. With rect.top 130 and a grid at y 100, the
    // answer is 100.
    float y = rect.top;
    for (std::int32_t c = 0; c < grid.GetColumnCount(); ++c)
        if (const menu2::CMenu2Item* h = grid.GetColumnHeader(c); h && !h->text.empty()) {
            y = std::min(rect.top, grid.y());
            break;
        }
    return {rect.right, y};
}

static float middle_y(const menu2::FloatRect& r)
{
    // The middle is rounded to a whole pixel with halves going to the even number: top 100 and
    // bottom 125 give 112.5, then 112. An empty rectangle answers its top unrounded.
    return r.top == r.bottom ? r.top : round_half_even(r.top + (r.bottom - r.top) * 0.5f);
}

vector2_t menu_t::left_traits_t::anchor(menu2::CMenu2&, const menu2::FloatRect& rect) { return {rect.left, middle_y(rect)}; }
vector2_t menu_t::right_traits_t::anchor(menu2::CMenu2&, const menu2::FloatRect& rect) { return {rect.right, middle_y(rect)}; }

// ---- layout ----

void menu_t::install_icons(menu2::font_style_t* font, const std::shared_ptr<D3DFont_UserIcon>& loaded)
{
    if (!font)
        return;
    // This replaces the whole flag word, so the flag pass in lay_out has to run after the icons
    // are installed.
    font->flags = 0x10C00u;
    font->set_extra(loaded ? loaded : blank_icon_sheet(icon_division_));
}

void menu_t::place_cursor(std::int32_t column, std::int32_t row)
{
    // A cursor hook replaces the move altogether: when one is set, the grid's cursor changes here
    // only if the hook does it.
    if (cursor_hook)
        cursor_hook(*grid_, column, row);
    else
        grid_->SetCursor(menu2::GridT{column, row}, true);
}

// Works in pixels from the last decomposed transform, in a fixed order: fonts, row height, grid
// size, the layout hook, then the position. Each step uses results of the earlier ones, such as
// texts measured with the new fonts.
void menu_t::lay_out(draw::context_t& context)
{
    menu2::CMenu2& g = *grid_;
    // The revision is noted before any work, so one raised during this layout, for instance by the
    // hook, differs at the next prepare and causes another layout.
    seen_layout_ = layout_revision;
    const float scale_y = last_scale_[1], scale_x = last_scale_[0];
    // A nominal size of 24 under a vertical scale of 1.5 gives 36 pixels. The floor of 1 also
    // makes the first layout differ from the initial height of 0, so fonts get made then.
    const std::int32_t h = std::max<std::int32_t>(1, std::int32_t(round_half_even(float(font_size_) * scale_y)));

    // Fonts for the pixel height.
    if (h != current_pixel_height_ || text_font_role != current_text_font_role_ ||
        (value_column_ && value_font_role != current_value_font_role_)) {
        // Taken before the stored height is overwritten, because both font branches below still
        // need to know whether it changed.
        const bool new_height = h != current_pixel_height_;
        current_pixel_height_ = h;
        std::shared_ptr<D3DFont_UserIcon> loaded;
        if (!icon_sheet_name_.empty()) {
            loaded = std::make_shared<D3DFont_UserIcon>();
            const wchar_t* path = CreateFileName(ReadFolderTable, kReadBitmap, icon_sheet_name_.c_str());
            loaded->Load(path, 1);
            const int n = std::max(1, icon_division_);
            // The sheet is treated as a square of n by n cells: a source 256 pixels wide with 8
            // divisions has cells of 32. If no texture loaded, a single cell of size 1 remains.
            loaded->cell = loaded->texture ? std::max(1, int(loaded->texture->source_width) / n) : 1;
            loaded->columns = loaded->rows = loaded->texture ? n : 1;
        }
        // A change of role alone remakes just the font it belongs to; a new height remakes both.
        if (new_height || text_font_role != current_text_font_role_) {
            current_text_font_role_ = text_font_role;
            g.SetFont(h, text_font_role);
            install_icons(g.GetFont().get(), loaded);
        }
        if (value_column_ && (new_height || value_font_role != current_value_font_role_)) {
            current_value_font_role_ = value_font_role;
            menu2::shared_font_request_t request;
            request.height = h;
            request.role = value_font_role;
            request.bold = false;
            request.second_style = true;
            value_column_->font = menu2::CreateSharedFont(request);
            install_icons(value_column_->font.get(), loaded);
        }
    }
    // Runs at every layout, not just after new fonts, so a changed font_flag_switch takes effect
    // on fonts already in use. It comes before the measuring below, which passes these flags on.
    for (menu2::font_style_t* f : {g.GetFont().get(), value_column_ ? value_column_->font.get() : nullptr})
        if (f)
            f->flags = (font_flag_switch ? (f->flags | 0x2000000u) : (f->flags & ~0x2000000u)) & ~0x7u;

    // row_height_ is in nominal units and S in pixels, both cut to whole numbers. Font size 24 at
    // 120 percent gives 28; at a pixel height of 36, S is 4320 / 100 = 43.
    row_height_ = font_size_ * row_height_percent / 100;
    const std::int32_t S = row_height_percent * h / 100;
    // A negative visible row count means the grid is as tall as all its items.
    std::int32_t rows = visible_rows_ < 0 ? g.GetItemCount() : visible_rows_;
    // A one-row menu loses its scroll bars, and nothing in the layout turns them on again if rows
    // are added later.
    if (rows == 1 && g.show_scroll_bars) {
        g.show_scroll_bars = false;
        g.state_flags |= menu2::STATE_DECORATIONS;
    }
    const bool header = has_header_text();
    // The header size is set again only when it differs, so an unchanged layout does not raise the
    // state flags.
    if (header && (g.row_header_w != FLT_MIN || g.column_header_h != float(S))) {
        g.SetHeaderSize(FLT_MIN, float(S));
        g.state_flags |= 0x1000001u;
    }
    // A header takes one more row height: 5 rows of 43 pixels with a header make 258.
    const float H = float(rows * S + (header ? S : 0));

    // A NaN width asks for a measured one. With a value column, the widest single row decides, not
    // the widest label plus the widest value from different rows.
    if (std::isnan(requested_width_)) {
        if (value_column_) {
            menu2::font_style_t* label_font = g.GetFont().get();
            menu2::font_style_t* value_font = value_column_->font ? value_column_->font.get() : label_font;
            const float gap = float(h / 2);
            auto width_of = [](menu2::font_style_t* f, const menu2::CMenu2Item* item) {
                // A missing font or cell counts as zero width, so rows with just one of the two
                // cells still measure.
                if (!f || !item)
                    return 0.0f;
                return float(f->measure(item->text.c_str(), std::int32_t(item->text.size()), f->flags).cx);
            };
            float W = 0;
            const std::int32_t n = std::int32_t(g.GetMaxRowCount());
            for (std::int32_t r = 0; r < n; ++r) {
                const menu2::CMenu2Item* a = g.GetItemAt(0, r);
                const menu2::CMenu2Item* b = g.GetItemAt(1, r);
                // The gap of half the pixel height counts only where both cells exist: a label of
                // 90, a gap of 18 and a value of 71 make 179.
                W = std::max(W, width_of(label_font, a) + (a && b ? gap : 0.0f) + width_of(value_font, b));
            }
            if (header) {
                const menu2::CMenu2Item* a = g.GetColumnHeader(0);
                const menu2::CMenu2Item* b = g.GetColumnHeader(1);
                W = std::max(W, width_of(label_font, a) + (a && b ? gap : 0.0f) + width_of(value_font, b));
            }
            // Both columns get the same whole-pixel width, so 179 gives cells of 89 while the grid
            // itself keeps 179.
            g.SetFixedCellSize(std::trunc(std::floor(W * 0.5f)), float(S));
            g.SetSize(W, H);
        } else {
            g.SetFixedCellSize(g.fixed_cell_w, float(S));
            g.SetSize(FLT_MIN, H);
        }
    } else {
        // A requested width is in the owner's units and follows the horizontal scale, whereas the
        // font follows the vertical one.
        const float W = round_half_even(scale_x * requested_width_);
        g.SetFixedCellSize(value_column_ ? std::trunc(std::floor(W / 2)) : W, float(S));
        g.SetSize(W, H);
    }
    g.AutoSize();
    // The hook runs after the automatic sizing and before the width is read, so a width it sets
    // counts in the alignment below. The vertical alignment keeps using H, whatever height the
    // hook sets.
    if (layout_hook)
        layout_hook(g);
    laid_out_width_ = g.width();

    xyz_t p{position_.x, position_.y, 0.0f};
    if (!context_is_identity(context))
        p = detail::transform_point(*context.base, p);
    // The position names a point of the menu chosen by the alignment. For x 640 and a width of
    // 200, horizontal 0 centres it at 540, 1 puts the right edge on the point at 440, and other
    // values leave the left edge there.
    if (align_.horizontal == 0)
        p.x -= laid_out_width_ * 0.5f;
    else if (align_.horizontal == 1)
        p.x -= laid_out_width_;
    if (align_.vertical == 0)
        p.y -= H * 0.5f;
    else if (align_.vertical == 1 || align_.vertical == 2)
        p.y -= H;
    // Rounded before the comparison, so a shift that ends on the same pixel does not mark the grid
    // as moved.
    p.x = round_half_even(p.x);
    p.y = round_half_even(p.y);
    if (p.x != g.x() || p.y != g.y()) {
        g.SetPosition(p.x, p.y);
        g.state_flags |= menu2::STATE_MOVED;
    }
    // Converted from pixels only now, since the alignment above needs the pixel width. It rounds
    // up: 301 pixels at a render scale of 1.5 become 201.
    laid_out_width_ = std::ceil(laid_out_width_ / render_scale());
}

void menu_t::prepare(draw::context_t& context)
{
    float s[3] = {1, 1, 1}, r[4] = {0, 0, 0, 1}, t[3] = {0, 0, 0};
    // A context without a base matrix uses the identity values above. If the matrix cannot be
    // decomposed, the last scale and translation stay in force.
    if (!context.base || graphic::decompose_matrix(context.base, s, r, t)) {
        bool moved = false;
        // Written as a negated equality so that NaN counts as a change too. The rotation is not
        // compared, so a change in it alone causes no layout.
        for (int i = 0; i < 3; ++i)
            if (!(s[i] == last_scale_[i]) || !(t[i] == last_translation_[i]))
                moved = true;
        if (moved) {
            std::copy(s, s + 3, last_scale_);
            std::copy(t, t + 3, last_translation_);
            // Makes the seen revision out of date, so the test below lays out again. The stored
            // scale starts at zero, which brings the first prepare here with any ordinary
            // transform.
            seen_layout_ = before(layout_revision);
        }
    }
    if (seen_layout_ != layout_revision)
        lay_out(context);

    menu2::CMenu2& g = *grid_;
    // Served after the layout, when the grid has its sizes. The request is used once and then
    // cleared to NaN; mode 1 afterwards scrolls the cursor's cell back into view if the target
    // left it outside.
    if (!std::isnan(scroll_target)) {
        g.SetScroll(0.0f, round_half_even(scroll_target));
        if (scroll_mode == 0)
            scroll_mode = 1;
        scroll_target = std::numeric_limits<float>::quiet_NaN();
    }
    if (tracked_row != INT_MIN) {
        std::int32_t row = tracked_row < 0 ? item_count() - tracked_row : tracked_row;
        place_cursor(value_column_ ? 1 : 0, row);
        if (scroll_mode == 0)
            scroll_mode = 1;
        // INT_MIN stands for no request, so the owner's row is applied once and does not hold the
        // cursor there in later frames.
        tracked_row = INT_MIN;
    }
    if (scroll_mode == 1)
        g.ScrollToCell(g.GetCursor());
    else if (scroll_mode == 2)
        scroll_to_cell_with_margin(g, g.GetCursor(), 0.25f);
    scroll_mode = 0;
    if (first_layout_pending_) {
        first_layout_pending_ = false;
        // On the first layout the cursor moves to the last column but keeps its row, including one
        // just set through tracked_row.
        if (value_column_ && g.GetColumnCount() > 1) {
            const menu2::GridT c = g.GetCursor();
            if (c.column != g.GetColumnCount() - 1)
                place_cursor(g.GetColumnCount() - 1, c.row);
        }
        g.pointer_flag = 1;
        menu2::CWidgets::GetInstance().new_widget_countdown = 2;
    }
}

void scroll_to_cell_with_margin(menu2::CMenu2& g, menu2::GridT cell, float margin)
{
    g.ScrollToCell(cell);
    // The update steps run before the scroll and the cell and view sizes are read, so the margin
    // is worked out from the state after the first scroll.
    g.RunUpdateSteps();
    float sx = 0, sy = 0;
    g.GetScroll(sx, sy);
    const float cw = g.cell_w, ch = g.cell_h;
    const float vw = g.view_w, vh = g.view_h;
    // The negated tests also turn away NaN, and a zero cell size would otherwise be divided by
    // below.
    if (!(cw > 0) || !(ch > 0) || !(vw > 0) || !(vh > 0))
        return;
    const float x = float(cell.column) * cw, y = float(cell.row) * ch;
    // Example: cell 40 high at 360, view 400, scroll 0, keep 100. The gap after it is 0, so the
    // scroll becomes 360 + 40 + 100 - 400 = 100, and rounding to whole cells gives 120. If the
    // view is too small for both margins, the one before the cell wins.
    auto adjust = [](float scroll, float at, float size, float view, float step, float keep) {
        const float gap_before = at - scroll, gap_after = scroll + view - (at + size);
        if (gap_before < keep)
            scroll = at - keep;
        else if (gap_after < keep)
            scroll = at + size + keep - view;
        scroll = std::floor(scroll / step + 0.5f) * step;
        // The start is the only limit applied here: a cell in the first row would ask for a
        // negative scroll and gets 0.
        return std::max(0.0f, scroll);
    };
    const float nx = adjust(sx, x, cw, vw, cw, vw * margin);
    const float ny = adjust(sy, y, ch, vh, ch, vh * margin);
    if (nx != sx || ny != sy)
        g.SetScroll(nx, ny);
}

// ---- drawing ----

void menu_t::draw(draw::context_t&)
{
    menu2::CMenu2& g = *grid_;
    // The grid is made visible before the token test. While the token lives it stays so and the
    // registry can draw it; otherwise it is drawn here and hidden again at the end, which keeps it
    // from being drawn twice.
    g.SetVisible(true);
    if (menu_group_token_alive())
        return;
    {
        menu2::widget_draw_state_guard_t state(false);
        if (g.IsVisible()) {
            g.pass_stamp = menu2::CWidgets::GetInstance().draw_generation;
            g.Draw(false);
        }
    }
    g.SetVisible(false);
}

void menu_t::draw_item(menu2::CMenu2& grid, const menu2::CMenu2Item::SDrawParam& param)
{
    menu2::CMenu2Item* item = param.item;
    if (!item)
        return;
    menu2::font_style_t* style = param.style;
    // The clamp keeps the drawing state within the item's three colours.
    const std::uint32_t colour = item->colours[std::clamp(param.state, 0, 2)];
    const bool header = param.column < 0 || param.row < 0;
    std::uint32_t saved_flags = style ? style->flags : 0;
    // The style object is shared with the other cells, so the flags cleared for a header are put
    // back after its text is drawn.
    if (header && style)
        style->flags &= ~0x807u;
    // Only column 0 splits at backquotes; elsewhere the character is drawn as part of the text.
    if (param.column == 0 && (item->flags & menu2::ITEM_HAS_BACKQUOTE)) {
        // Parts between backquotes lie over each other in the same cell; all but the first get
        // the text prefix.
        const std::wstring& text = item->text;
        const std::wstring prefix(prefix_.c_str(), std::size_t(prefix_.length()));
        std::size_t start = 0;
        bool first = true;
        while (true) {
            const std::size_t tick = text.find(L'`', start);
            const bool last = tick == std::wstring::npos;
            const std::wstring part = text.substr(start, last ? std::wstring::npos : tick - start);
            // For "A`B`" this draws A, then the prefix with B, and skips the empty tail. An empty
            // part in the middle, as in "A``B", still draws the prefix alone.
            if (first)
                menu2::DrawCellText(param, style, colour, item->glow, nullptr, part.c_str(), std::int32_t(part.size()));
            else if (!last || !part.empty()) {
                const std::wstring shown = prefix + part;
                menu2::DrawCellText(param, style, colour, item->glow, nullptr, shown.c_str(), std::int32_t(shown.size()));
            }
            first = false;
            if (last)
                break;
            start = tick + 1;
        }
    } else {
        menu2::DrawCellText(param, style, colour, item->glow, nullptr, item->text.c_str(), -1);
    }
    if (header && style)
        style->flags = saved_flags & ~0x7u;
}

void menu_t::draw_value_item(menu2::CMenu2& grid, const menu2::CMenu2Item::SDrawParam& param)
{
    // Labels, and all cells while the value font is missing, take the ordinary path; draw_item
    // also handles the null item.
    if (param.column == 0 || !value_column_ || !value_column_->font || !param.item) {
        draw_item(grid, param);
        return;
    }
    menu2::CMenu2Item* item = param.item;
    const float offset[2] = {value_column_->text_offset_x, value_column_->text_offset_y};
    menu2::DrawCellText(param, value_column_->font.get(), item->colours[std::clamp(param.state, 0, 2)], item->glow,
                        offset, item->text.c_str(), -1);
}

// ---- picture buttons ----

void aux_button_t::draw(menu_t& menu, menu2::CMenu2& grid, bool active)
{
    if (!active) {
        // Unplaces on the first inactive draw, so the button cannot be hit where it is no longer
        // shown.
        if (drawn_state != -1)
            unplace();
        return;
    }
    // The picture, its texture coordinates and the pointer shape are worked out only when the
    // state changes; the placement further down follows the anchor.
    if (state != drawn_state) {
        drawn_state = state;
        auto usable = [](const picture_t& p) { return p.record.has_value() && p.texture; };
        const picture_t* chosen = &pictures[std::clamp(state, 0, 3)];
        // The order of these tests forms the fallback: pressed falls back to hovered and then to
        // idle, while pressed outside goes straight to idle.
        if (chosen == &pictures[2] && !usable(*chosen))
            chosen = &pictures[1];
        if (chosen == &pictures[3] && !usable(*chosen))
            chosen = &pictures[0];
        if (chosen == &pictures[1] && !usable(*chosen))
            chosen = &pictures[0];
        current = nullptr;
        const D3DTexture* t = usable(*chosen) ? detail::loaded_texture(chosen->texture.get()) : nullptr;
        if (t) {
            const imageinf_t& r = *chosen->record;
            float left = r.left, top = r.top, right = r.right, bottom = r.bottom;
            // A NaN right or bottom edge in the record means the picture reaches to the edge of
            // the image.
            if (std::isnan(right))
                right = float(t->image_width);
            if (std::isnan(bottom))
                bottom = float(t->image_height);
            const float ax = std::isnan(r.anchor_x) ? -(r.right - r.left) / 2.0f : r.anchor_x;
            const float ay = std::isnan(r.anchor_y) ? -(r.bottom - r.top) / 2.0f : r.anchor_y;
            // The anchor values are the picture's top-left offset from the anchor point: ax -20
            // with left 64 and right 104 spans -20 to 20.
            picture_rect = {ax, ay, ax + right - left, ay + bottom - top};
            // Coordinates are divided by the texture's size, not the image's, as the two can
            // differ. The minimum of 1 avoids a division by zero.
            const float w = float(std::max(1u, t->tex_width)), h = float(std::max(1u, t->tex_height));
            uv = {left / w, top / h, right / w, bottom / h};
            current = chosen;
            // An anchor that cannot occur forces the vertices to be rebuilt for the new picture
            // even if the grid has not moved.
            last_anchor = {std::numeric_limits<float>::max(), 0};
        }
        if (state == 1 || state == 2) {
            if (!pointer_shape)
                pointer_shape = request_cursor_shape(2);
        } else {
            pointer_shape.reset();
        }
    }
    if (!current)
        return;
    const menu2::FloatRect visible = grid.GetVisibleRect();
    const vector2_t a = traits->anchor(grid, visible);
    if (!(a == last_anchor)) {
        last_anchor = a;
        const float s = float(ui::host().render_scale > 0 ? ui::host().render_scale : 1.0);
        // Direct3D 9 puts pixel centres on whole coordinates, so the half pixel lines texels up
        // with pixels. A left offset of -20 at scale 1.5 and anchor 300 gives 269.5.
        const float l = picture_rect.left * s + a.x - 0.5f, t = picture_rect.top * s + a.y - 0.5f;
        const float r = picture_rect.right * s + a.x - 0.5f, b = picture_rect.bottom * s + a.y - 0.5f;
        vertices[0] = {l, t, 0, 1.0f, 0xFFFFFFFFu, uv.left, uv.top};
        vertices[1] = {r, t, 0, 1.0f, 0xFFFFFFFFu, uv.right, uv.top};
        vertices[2] = {r, b, 0, 1.0f, 0xFFFFFFFFu, uv.right, uv.bottom};
        vertices[3] = {l, b, 0, 1.0f, 0xFFFFFFFFu, uv.left, uv.bottom};
        // The idle picture alone sets the hit rectangle, so a hovered or pressed picture of
        // another size does not change what counts as over the button.
        if (state == 0)
            hit = {l, t, r, b};
        if (extra) {
            const float bx = extra->anchor_right ? visible.right : visible.left;
            const float by = extra->anchor_bottom ? visible.bottom : visible.top;
            // In font units, x counts half font sizes and y counts cell heights. With font size 24
            // and scale 1, x0 = -2 from a right edge at 500 lands at 475.5.
            const float ux = extra->font_units ? float(menu.font_size()) * s * 0.5f : s;
            const float uy = extra->font_units ? grid.fixed_cell_h : s;
            extra->hit = {extra->x0 * ux + bx - 0.5f, extra->y0 * uy + by - 0.5f, extra->x1 * ux + bx - 0.5f,
                          extra->y1 * uy + by - 0.5f};
        }
    }
    // The assertion compares sizes only, so the order and types of the fields in both vertex
    // structs must be kept the same by hand for the cast below.
    static_assert(sizeof(vertex_t) == sizeof(detail::texture_vertex_t), "same vertex layout");
    detail::draw_texture_quad(reinterpret_cast<const detail::texture_vertex_t*>(vertices), current->texture.get(), true);
}

} // namespace tovel::widget::menu
