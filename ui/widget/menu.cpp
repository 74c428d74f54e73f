// Widget menus: construction, rows, row values and the small grid-menu helpers they use.
#include "ui/widget/menu.h"

#include <cfloat>
#include <cmath>

#include "data/numeric.h"
#include "ui/menu2/widgets.h"
#include "ui/widget/frame_backdrop.h"

namespace tovel::widget::menu {

namespace {

std::uint32_t g_default_glow = 0;

// The program-wide token of the menus brought to the front: while it lives, widget menus leave
// their drawing to the registry.
std::weak_ptr<std::int32_t>& group_token()
{
    static std::weak_ptr<std::int32_t> token;
    return token;
}

std::wstring to_std(const shared_wstring& s) { return std::wstring(s.c_str(), std::size_t(s.length())); }

// Restores the grid menu's insertion column when it is still a valid column.
class insertion_column_guard_t {
public:
    explicit insertion_column_guard_t(menu2::CMenu2& grid) : grid_(grid), saved_(grid.GetInsertionColumn()) {}
    ~insertion_column_guard_t()
    {
        if (saved_ >= -1 && saved_ < grid_.GetColumnCount())
            grid_.SetInsertionColumn(saved_);
    }

private:
    menu2::CMenu2& grid_;
    std::int32_t saved_;
};

void set_glow(menu2::CMenu2Item& item, std::uint32_t glow)
{
    if (item.glow != glow) {
        item.glow = glow;
        item.revision = std::int32_t(menu2::next_nonzero(std::uint32_t(item.revision)));
    }
}

} // namespace

void set_default_glow_colour(std::uint32_t colour) { g_default_glow = colour; }
std::uint32_t default_glow_colour() { return g_default_glow; }

void blacken_glows(menu2::CMenu2& grid)
{
    const std::int32_t saved = grid.GetInsertionColumn();
    for (std::int32_t column = -1; column < grid.GetColumnCount(); ++column) {
        grid.SetInsertionColumn(column);
        for (menu2::CMenu2Item& item : grid.GetInsertionRows())
            set_glow(item, 0xFF000000u);
    }
    bool headers = false;
    for (std::int32_t column = 0; column < grid.GetColumnCount(); ++column)
        if (const menu2::CMenu2Item* h = grid.GetColumnHeader(column); h && !h->text.empty())
            headers = true;
    if (headers)
        for (std::int32_t column = 0; column < grid.GetColumnCount(); ++column)
            if (menu2::CMenu2Item* h = grid.GetColumnHeader(column))
                set_glow(*h, 0xFF000000u);
    if (saved >= -1 && saved < grid.GetColumnCount())
        grid.SetInsertionColumn(saved);
}

menu_t::menu_t(const std::shared_ptr<menu_t>& self, std::int32_t input_order, std::int32_t font_size, bool two_columns,
               vector2_t position, float requested_width, std::int32_t visible_rows, align_t align)
    : enable_pre_shared_from_this<menu_t>(self), input_order_(input_order), requested_position_(position),
      requested_width_(requested_width), laid_out_width_(requested_width), visible_rows_(visible_rows),
      font_size_(font_size), row_height_(font_size * 120 / 100), seen_layout_(before(layout_revision)),
      prefix_(L"  "), glow_colour_(g_default_glow)
{
    priority = input_order;
    position_ = {std::isnan(position.x) ? 640.0f : position.x, std::isnan(position.y) ? 360.0f : position.y};
    align_ = align;
    if (two_columns)
        value_column_ = std::make_unique<value_column_t>();

    grid_ = std::make_shared<menu2::CMenu2>(FLT_MIN, FLT_MIN, FLT_MIN, FLT_MIN);
    menu2::CMenu2& g = *grid_;
    g.SetVisible(false);
    // Rows are column 0 (and 1): the row lookups, the walk and the drawing read them there, not
    // in the row-header column a new grid menu inserts into.
    g.SetInsertionColumn(0);
    g.SetWrap(false, true);
    g.decide_without_cell = false;
    g.cancel_without_cell = true;
    g.pointer_flag = 0;
    if (frame_backdrop_switch())
        if (auto* frame = dynamic_cast<menu2::CStandardFrameAppearance*>(g.frame.get()))
            frame->backdrop = true;
    menu2::SetLongCancel(g.long_cancel, true);

    // The grid menu lives as long as the widget menu: its hooks may capture this.
    g.InputOverrideHook = [this](menu2::CMenu2&, menu2::Input_ID id, bool repeat, bool from_mouse, bool generated) {
        return override_input(id, repeat, from_mouse, generated);
    };
    g.SelectHook = [this](menu2::CMenu2&, bool decided, const menu2::GridT* cell, bool from_mouse) {
        results_.push_back({decided, cell ? cell->column : -1, cell ? cell->row : -1, from_mouse});
    };
    if (value_column_) {
        if (g.GetColumnCount() != 2) {
            g.state_flags |= menu2::STATE_ITEMS;
            g.SetColumnCount(2);
        }
        if (g.cursor_appearance && !g.cursor_appearance->whole_row) {
            g.cursor_appearance->whole_row = true;
            g.cursor_appearance->Restart();
        }
        g.InputFilterHook = [](menu2::CMenu2&, menu2::Input_ID id, bool, bool, bool generated) {
            return filter_value_column_input(id, generated);
        };
        g.CursorChangedHook = [](menu2::CMenu2& grid, menu2::GridT cursor) {
            if (grid.GetColumnCount() >= 2 && cursor.column != grid.GetColumnCount() - 1)
                grid.SetCursor(menu2::GridT{grid.GetColumnCount() - 1, cursor.row}, true);
        };
        g.DrawItemHook = [this](menu2::CMenu2& grid, const menu2::CMenu2Item::SDrawParam& p) { draw_value_item(grid, p); };
    } else {
        g.DrawItemHook = [this](menu2::CMenu2& grid, const menu2::CMenu2Item::SDrawParam& p) { draw_item(grid, p); };
    }
    g.AfterDrawHook = [this](menu2::CMenu2& grid, bool frame_pass) {
        if (frame_pass)
            return;
        const bool active = grid.IsRegistered() && grid.IsInFrontGroup();
        for (int slot : {1, 2, 0})
            if (buttons_[slot])
                buttons_[slot]->draw(*this, grid, active);
    };
}

menu_t::~menu_t()
{
    // The grid menu's hooks point at this menu: take them away before anything goes.
    if (grid_) {
        grid_->InputOverrideHook = nullptr;
        grid_->SelectHook = nullptr;
        grid_->InputFilterHook = nullptr;
        grid_->CursorChangedHook = nullptr;
        grid_->DrawItemHook = nullptr;
        grid_->AfterDrawHook = nullptr;
    }
}

// ---- rows ----

void menu_t::append_to_insertion_column(menu2::CMenu2Item item)
{
    grid_->AppendItem(std::move(item));
}

void menu_t::add_row_items(menu2::CMenu2Item label, menu2::CMenu2Item value_item, any::CAny value)
{
    values_.push_back(std::move(value));
    const std::int32_t k = std::int32_t(values_.size());
    set_glow(label, glow_colour_);
    menu2::CMenu2::SetItemRow(label, k);
    const std::uint32_t flags = label.text.find(L'`') != std::wstring::npos ? (label.flags | menu2::ITEM_HAS_BACKQUOTE)
                                                                           : (label.flags & ~menu2::ITEM_HAS_BACKQUOTE);
    if (flags != label.flags) {
        label.flags = flags;
        label.revision = std::int32_t(menu2::next_nonzero(std::uint32_t(label.revision)));
    }
    append_to_insertion_column(std::move(label));
    if (value_column_) {
        insertion_column_guard_t guard(*grid_);
        if (grid_->GetColumnCount() > 1)
            grid_->SetInsertionColumn(1);
        set_glow(value_item, glow_colour_);
        menu2::CMenu2::SetItemRow(value_item, k);
        append_to_insertion_column(std::move(value_item));
    }
}

void menu_t::add_item(const shared_wstring& text, any::CAny value, std::uint32_t colour, std::uint32_t flags)
{
    menu2::CMenu2Item label(flags | menu2::ITEM_ALIGN_CENTRE, to_std(prefix_) + to_std(text) + to_std(prefix_), colour,
                            any::CAny());
    add_row_items(std::move(label), menu2::CMenu2Item(flags, L"", any::CAny()), std::move(value));
}

void menu_t::add_row(std::int32_t kind, const shared_wstring& text, any::CAny value, std::uint32_t colour,
                     std::uint32_t flags)
{
    if (kind == 0) {
        add_item(text, std::move(value), colour, flags);
        return;
    }
    const std::uint32_t label_flags = kind == 1 ? (flags | menu2::ITEM_ALIGN_RIGHT) : flags;
    menu2::CMenu2Item label(label_flags, to_std(prefix_) + to_std(text), colour, any::CAny());
    add_row_items(std::move(label), menu2::CMenu2Item(flags, L"", any::CAny()), std::move(value));
}

void menu_t::add_pair(const shared_wstring& label_text, const shared_wstring& value_text, any::CAny value,
                      std::uint32_t colour, std::uint32_t label_flags, std::uint32_t value_flags)
{
    menu2::CMenu2Item label(label_flags, to_std(prefix_) + to_std(label_text), colour, any::CAny());
    menu2::CMenu2Item shown(value_flags | menu2::ITEM_ALIGN_RIGHT, to_std(value_text) + to_std(prefix_), colour,
                            any::CAny());
    add_row_items(std::move(label), std::move(shown), std::move(value));
}

void menu_t::add_number_row(const shared_wstring& text, any::CAny value)
{
    wchar_t number[64];
    std::swprintf(number, 64, L"%d%ls", -1, prefix_.c_str());
    menu2::CMenu2Item shown(menu2::ITEM_ALIGN_RIGHT, number, 0xFFFFFFFFu, any::CAny());
    menu2::CMenu2Item label(0, to_std(prefix_) + to_std(text), 0xFFFFFFFFu, any::CAny());
    add_row_items(std::move(label), std::move(shown), std::move(value));
}

void menu_t::add_caption(const shared_wstring& text, std::uint32_t colour)
{
    menu2::CMenu2Item caption(0x1001Au, to_std(prefix_) + to_std(text) + to_std(prefix_), colour, any::CAny());
    set_column_headers(std::move(caption), menu2::CMenu2Item(0, L"", any::CAny()));
}

bool menu_t::has_header_text() const
{
    for (std::int32_t column = 0; column < grid_->GetColumnCount(); ++column)
        if (const menu2::CMenu2Item* h = grid_->GetColumnHeader(column); h && !h->text.empty())
            return true;
    return false;
}

void menu_t::set_column_headers(menu2::CMenu2Item item0, menu2::CMenu2Item item1)
{
    set_glow(item0, glow_colour_);
    grid_->SetColumnHeader(std::move(item0), 0);
    if (value_column_) {
        set_glow(item1, glow_colour_);
        grid_->SetColumnHeader(std::move(item1), 1);
    }
    // The header strip and, for a measured two-column menu, the header widths take part in
    // the layout: lay out again whenever headers are set.
    bump(layout_revision);
}

void menu_t::set_icon_image(const shared_wstring& name)
{
    if (icon_division_ == 20 && icon_sheet_name_.equals(name))
        return;
    icon_division_ = 20;
    icon_sheet_name_ = name;
    bump(layout_revision);
    current_pixel_height_ = 0;
}

any::CAny* menu_t::value_of_item(const menu2::CMenu2Item* item)
{
    if (!item || (item->value.kind() != any::KIND_INT && item->value.kind() != any::KIND_UINT))
        return nullptr;
    const std::int32_t k = menu2::CMenu2::GetItemRow(*item);
    if (k < 1 || std::size_t(k) > values_.size())
        return nullptr;
    return &values_[std::size_t(k) - 1];
}

any::CAny* menu_t::value_of_row(std::int32_t row) { return value_of_item(grid_->GetItemAt(0, row)); }

std::int32_t menu_t::item_count() const { return grid_->GetItemCount(); }

float menu_t::get_scroll()
{
    if (!std::isnan(scroll_target))
        return scroll_target;
    float x = 0, y = 0;
    grid_->GetScroll(x, y);
    return y;
}

void menu_t::for_each_row(const std::function<bool(any::CAny&, menu2::CMenu2Item&, menu2::CMenu2Item*)>& visit)
{
    insertion_column_guard_t guard(*grid_);
    grid_->SetInsertionColumn(0);
    auto& rows = grid_->GetInsertionRows();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        any::CAny* value = value_of_item(&rows[r]);
        if (!value)
            continue;
        menu2::CMenu2Item* second = value_column_ ? grid_->GetItemAt(1, std::int32_t(r)) : nullptr;
        if (!visit(*value, rows[r], second))
            break;
    }
}

void menu_t::bring_to_front()
{
    menu2::CWidgets& registry = menu2::CWidgets::GetInstance();
    if (!group_token_) {
        group_token_ = group_token().lock();
        if (!group_token_) {
            group_token_ = std::make_shared<std::int32_t>(0);
            group_token() = group_token_;
        }
        registry.BringToFront(grid_.get());
    }
    registry.RaiseGroup(grid_.get());
}

std::int32_t menu_t::get_visible_row()
{
    std::int32_t r = tracked_row;
    if (r == INT_MIN)
        r = grid_->GetCursor().row;
    else if (r < 0)
        r = item_count() - r;
    grid_->RunUpdateSteps();
    float x = 0, y = 0;
    grid_->GetScroll(x, y);
    const float cell = grid_->cell_h;
    if (!(cell > 0.0f))
        return r;
    return r - std::int32_t(data::round_half_even(y / cell));
}

void menu_t::notify_cursor()
{
    if (grid_->CursorChangedHook)
        grid_->CursorChangedHook(*grid_, grid_->GetCursor());
}

bool menu_group_token_alive() { return !group_token().expired(); }

} // namespace tovel::widget::menu
