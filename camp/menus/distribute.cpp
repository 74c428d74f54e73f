// The distribute menu: its grid, refusal reasons, events, previews and the commit.
#include "camp/menus/distribute.h"

#include <algorithm>

#include "camp/core/buildup_effect.h"
#include "camp/core/camp_sound.h"
#include "camp/core/camp_text.h"
#include "camp/core/system.h"
#include "camp/menus/itemlike.h"
#include "camp/menus/notices.h"
#include "camp/menus/valet_change.h"
#include "camp/viewers/balloon_viewer.h"
#include "camp/viewers/money_viewer.h"
#include "camp/viewers/valet_parts.h"
#include "data/game_state.h"
#include "data/numeric.h"
#include "data/valets.h"
#include "foundation/strings/checked_format.h"
#include "ui/menu2/menu2.h"
#include "ui/ui_host.h"
#include "ui/widget/menu.h"

namespace tovel::camp {

namespace {

// Two entries are bases for sums: the refusal reasons 1 to 5 are texts 159 to 163, and the three
// value rows take their labels from 206 to 208.
enum distribute_text : std::int32_t {
    text_add = 9,
    text_take = 12,
    text_confirm = 57,
    text_no_money = 114,
    text_question = 153,
    text_reason_base = 158,
    text_label_first = 206,
};

// The order matters: process_events treats every kind from 3 up as a button, whose refusal is
// always announced.
enum kind : std::int32_t { take_back = 1, add = 2, confirm_kind = 3, back_kind = 4 };

constexpr std::int32_t confirm_row = 3;
constexpr std::int32_t back_row = 4;
constexpr std::uint32_t white = 0xFFFFFFFFu;
constexpr std::uint32_t grey = 0xFF808080u;
constexpr std::uint32_t dim = 0xFF7F7F7Fu;

std::int32_t stock() { return data::signed_value_at(data::youkon_pool); }
std::int32_t money() { return data::signed_value_at(data::money); }

// The grid item of a cell: its flags, text and colour; a cell with a datum carries its index in
// the grid (row x 9 + column) as its value.
menu2::CMenu2Item grid_item(const distribute_menu_t::cell_t& c, std::int32_t column, std::int32_t row)
{
    any::CAny value;
    // Row 2, column 4 carries 2 x 9 + 4 = 22. A cell without a datum keeps an empty value.
    if (c.has_datum)
        value = any::CAny(std::int32_t(row * distribute_menu_t::columns + column));
    menu2::CMenu2Item item(c.flags, c.text, c.colour, std::move(value));
    item.glow = 0xFF000000u;
    return item;
}

} // namespace

// The standard pulsing bar, laid out again for every new cursor cell: on the value rows two cells
// wide, centred on the add button (columns 3-5) or the take-back button (columns 6-8); on the
// confirm and back rows (plain) the cell itself.
class distribute_menu_t::CCursorAppearance : public menu2::CStandardCursorAppearance {
public:
    CCursorAppearance() : menu2::CStandardCursorAppearance(0.0f, 0.0f) {}
    // The base class lays the bar over the cursor cell. On the value rows the left corners (0 and
    // 3) and the right corners (1 and 2) are then moved sideways, while top and bottom stay as the
    // base set them.
    void Build() override
    {
        menu2::CStandardCursorAppearance::Build();
        if (plain)
            return;
        const auto [left, right] = cursor_span(column, std::trunc(width + 0.5f));
        corners[0].x = corners[3].x = left;
        corners[1].x = corners[2].x = right;
    }
    void Draw(menu2::AppearancePlacement& placement) override
    {
        // The span depends on the column, so a bar laid out for the previous cell would be drawn
        // in the wrong place. The last cell is remembered to avoid a new layout on every draw.
        if (column != laid_column || row != laid_row) {
            laid_column = column;
            laid_row = row;
            Build();
        }
        menu2::CStandardCursorAppearance::Draw(placement);
    }

    // Set by on_cursor_moved, which also marks the appearance dirty so that the change takes
    // effect.
    bool plain = false;
    std::int32_t laid_column = 0, laid_row = 0;
};

float distribute_menu_t::grid_width(double scale)
{
    // One column is rounded to whole pixels before multiplying, so all columns are equally wide:
    // scale 1 gives 9 x 30 = 270 and scale 1.5 gives 9 x 45 = 405.
    return float(columns) * data::round_half_even(30.000002f * float(scale));
}

std::pair<float, float> distribute_menu_t::cursor_span(std::int32_t column, float w)
{
    if (column < 3 || column > 8)
        return {-0.5f, w - 0.5f};
    // Cells from the cursor to the middle of its button: 1, 0 or -1. The returned edges are
    // relative to the cursor cell, so this shift keeps the bar over the button whichever of its
    // three columns holds the cursor.
    const float k = float((column <= 5 ? 4 : 7) - column);
    // With w = 30, column 3 gives 14 to 74 and column 4 gives -16 to 44. Counted from the grid's
    // left edge both are 104 to 164, so the bar does not move between them.
    return {data::round_half_even(k * w - 0.5f - w / 2.0f), data::round_half_even((w - 0.5f) + k * w + w / 2.0f)};
}

distribute_menu_t::distribute_menu_t(const std::shared_ptr<camp::node_t>& self, system_t& system,
                                     const std::vector<std::weak_ptr<camp::node_t>>& path, std::int32_t valet_id)
    : menu_node_t(self, system, path), valet_id(valet_id)
{
    build_rows();
}

distribute_menu_t::~distribute_menu_t()
{
    cursor_attachments.clear();
    refresh_attachments.clear();
}

// The pending steps are not reset, so they survive a refresh. The cursor is placed anew, as after
// the first build.
void distribute_menu_t::refresh() { build_rows(); }

// ---- the grid ----

void distribute_menu_t::build_rows()
{
    name_header = camp_text(valet_id, 0, 1);
    for (auto& row : cells)
        for (auto& c : row)
            c = cell_t{L"", white, 0x20018u, false, {}};
    for (std::int32_t r = 0; r < 3; ++r) {
        auto& row = cells[std::size_t(r)];
        row[1] = cell_t{camp_text(text_label_first + r), white, 0x18u, false, {}};
        // The three cells of a button share one kind and row, so a click beside its text works
        // too. State 0 is only a placeholder until refresh_values sets the real one.
        for (std::int32_t c = 3; c <= 8; ++c) {
            cell_t& one = row[std::size_t(c)];
            one = cell_t{L"", white, 0x10000u, true, {c <= 5 ? add : take_back, r, 0}};
        }
        row[4].text = camp_text(text_add);
        row[4].colour = dim;
        row[7].text = camp_text(text_take);
        row[7].colour = dim;
        row[6].flags = 0x20000u;
    }
    const std::tuple<std::int32_t, std::int32_t, std::int32_t> buttons[] = {{confirm_row, confirm_kind, text_confirm},
                                                                            {back_row, back_kind, back_row_id}};
    for (const auto& [r, k, id] : buttons) {
        // All nine cells of the row carry the button's datum, which makes the whole row clickable;
        // only column 4 shows the text. State -1 means allowed, and the confirm row gets its real
        // state in refresh_values.
        for (std::int32_t c = 0; c < columns; ++c)
            cells[std::size_t(r)][std::size_t(c)] = cell_t{L"", dim, 0x10000u, true, {k, -1, -1}};
        cells[std::size_t(r)][4].text = camp_text(id);
    }
    // Must be set before the call below, which reads it to place the cursor and then clears it.
    first_build_byte = 1;
    refresh_values(true);
}

// A state of -1 means the cell may be used; any other value is a refusal. The states are only as
// fresh as the last refresh_values.
bool distribute_menu_t::allowed(std::int32_t column, std::int32_t row) const
{
    const cell_t& c = cell(column, row);
    return c.has_datum && c.datum.state == -1;
}

void distribute_menu_t::refresh_values(bool show_preview)
{
    refresh_attachments.clear();
    if (system->balloon_viewer)
        if (auto part = valet_description(*system, valet_id, 2))
            refresh_attachments.push_back(std::move(part));
    const data::valet_record_t* valet = data::get_valet(valet_id);
    const std::int64_t pool = stock();
    // Entries 1 to 3 belong to the three value rows, and entry 0 takes no part in the sum. The sum
    // is made in 64 bits so that it cannot overflow.
    const std::int64_t pend = std::int64_t(pending[1]) + pending[2] + pending[3];
    const std::int64_t total = pend + data::valet_youkon(valet_id, 4);
    const std::int64_t limit = valet ? data::valet_youkon_limit(*valet, 4) : 0;
    total_header = FormatTranslation(L"%d / %d", L"%d / %d", {total, limit});

    std::int32_t add_state = -1;
    // The stock is not reduced before the commit, so the pending steps are held against it here.
    // If step were 5 with 10 pending, a stock of 12 could not cover 15 and gives reason 1. A stock
    // of 20 could, so the limit is what stops it: reason 2.
    if (limit < total + step || pool < pend + step)
        add_state = pend + step <= pool ? 2 : 1;
    const std::uint32_t add_colour = add_state == -1 ? white : grey;
    for (std::int32_t r = 0; r < 3; ++r) {
        const std::int32_t i = r + 1;
        const std::int32_t cur = data::valet_youkon(valet_id, i);
        const std::int32_t p = pending[std::size_t(i)];
        // Only steps still pending can be taken back, never what the valet already has. Reason 4
        // is for a value below 1, reason 3 for a value with too little pending.
        const std::int32_t take_state = p >= step ? -1 : cur < 1 ? 4 : 3;
        const std::uint32_t take_colour = take_state == -1 ? white : grey;
        auto& row = cells[std::size_t(r)];
        for (std::int32_t c = 3; c <= 5; ++c) {
            row[std::size_t(c)].colour = add_colour;
            row[std::size_t(c)].datum.state = add_state;
        }
        for (std::int32_t c = 6; c <= 8; ++c) {
            row[std::size_t(c)].colour = take_colour;
            row[std::size_t(c)].datum.state = take_state;
        }
        // The amount shown already includes the pending steps, although nothing is written before
        // the commit.
        row[6].text = FormatTranslation(L"%d  ", L"%d  ", {std::int64_t(cur) + p});
        row[6].colour = dim;
    }
    // The confirm row is enabled exactly while some step is pending.
    cells[confirm_row][4].colour = pend > 0 ? 0xFFFFFF00u : grey;
    // Every cell of the row gets the state, since the cursor may stand in any column when it is
    // confirmed.
    for (auto& c : cells[confirm_row])
        c.datum.state = pend > 0 ? -1 : 5;

    // After a full build the cursor goes to the first add button that is allowed, else to the
    // first take-back button, else to column 8 of the back row. Later value changes leave it where
    // it is.
    if (first_build_byte) {
        first_build_byte = 0;
        std::int32_t column = 8, row = back_row;
        bool placed = false;
        for (std::int32_t r = 0; r < 3 && !placed; ++r)
            if (allowed(4, r))
                column = 4, row = r, placed = true;
        for (std::int32_t r = 0; r < 3 && !placed; ++r)
            if (allowed(7, r))
                column = 7, row = r, placed = true;
        grid_column = column;
        grid_row = row;
    }
    // The rows must stand before the preview runs, because on_cursor_moved also adjusts the cursor
    // of the grid menu. Callers that change several steps in a row pass false and preview once at
    // the end.
    show_rows();
    if (show_preview)
        on_cursor_moved();
}

// The grid as rows of the menu model (one row a grid row) for headless drivers.
void distribute_menu_t::fill_rows(rows_t& out)
{
    captions.push_back({name_header, 0xFF00FFFFu});
    captions.push_back({total_header, 0xFF00FFFFu});
    for (std::int32_t r = 0; r < grid_rows; ++r) {
        const auto& row = cells[std::size_t(r)];
        menu_row_t one;
        if (r < 3) {
            one.label = row[1].text;
            one.value_text = row[6].text + row[4].text + L" / " + row[7].text;
        } else {
            one.label = row[4].text;
            one.enabled = row[4].datum.state == -1;
        }
        one.colour = row[4].colour;
        // Here the value is the grid row alone, not the cell index that grid_item uses. on_hover
        // compares it with grid_row.
        one.value = any::CAny(std::int32_t(r));
        out.push_back(std::move(one));
    }
}

void distribute_menu_t::show_rows()
{
    // A full build_menu for each step would replace the widget and its hooks. It is needed only
    // when there is no grid menu yet or no rows.
    if (menu && !rows.empty()) {
        // The grid stands: its cells change in place.
        rows.clear();
        captions.clear();
        fill_rows(rows);
        update_grid();
        sync_grid_cursor();
        return;
    }
    layout.x = std::numeric_limits<float>::quiet_NaN();
    layout.y = std::numeric_limits<float>::quiet_NaN();
    layout.width = -1.0f;
    layout.visible_rows = -1;
    place = position_restorer_t::store_t{};
    // The restorer's row is the grid row, so the new menu opens on the row chosen in
    // refresh_values.
    place.row = grid_row;
    build_menu([this](rows_t& out, const position_restorer_t::store_t&) { fill_rows(out); }, 25);
}

// The widget menu's grid becomes the nine columns of cells, with the menu's own cursor and hooks.
void distribute_menu_t::build_grid()
{
    menu2::CMenu2& grid = menu->grid();
    grid.Clear();
    grid.SetColumnCount(columns);
    for (std::int32_t c = 0; c < columns; ++c) {
        // Items are appended to the current insertion column, so the grid is filled column by
        // column, from top to bottom.
        grid.SetInsertionColumn(c);
        for (std::int32_t r = 0; r < grid_rows; ++r)
            grid.AppendItem(grid_item(cell(c, r), c, r));
    }
    grid.SetInsertionColumn(0);
    grid.SetWrap(false, true);
    grid.SetCursorAppearance(std::make_shared<CCursorAppearance>());
    update_grid();

    // The hooks are stored in the menu that this node holds, so they take a weak pointer; a shared
    // one would keep the node alive through its own menu.
    std::weak_ptr<camp::node_t> weak = weak_from_this();
    auto lock = [weak] { return std::static_pointer_cast<distribute_menu_t>(weak.lock()); };
    // Follows changes of the render scale, with a scale of 0 or below read as 1. The width is
    // compared first so that the items are marked for an update only when it really changed.
    menu->layout_hook = [](menu2::CMenu2& g) {
        const float width = grid_width(::ui::host().render_scale > 0 ? ::ui::host().render_scale : 1.0);
        if (g.width() != width) {
            g.SetFixedCellSize(width / float(columns), g.fixed_cell_h);
            g.SetSize(width, g.height());
            g.state_flags |= menu2::STATE_ITEMS;
        }
    };
    // The node's own column and row decide: whatever position the menu proposes is passed over,
    // and the grid is set back to the node's cell.
    menu->cursor_hook = [lock](menu2::CMenu2& g, std::int32_t&, std::int32_t&) {
        if (auto self = lock(); self && self->owned()) {
            focus(*self);
            g.SetCursor(menu2::GridT{self->grid_column, self->grid_row}, true);
        }
    };
    // The pointer moves the grid's cursor: the menu's cursor follows.
    grid.CursorChangedHook = [lock](menu2::CMenu2&, menu2::GridT at) {
        // The test for an equal cell also ends the circle when sync_grid_cursor sets the grid's
        // cursor and the grid reports that back.
        auto self = lock();
        if (!self || !self->owned() || (at.column == self->grid_column && at.row == self->grid_row))
            return;
        if (at.column < 0 || at.column >= columns || at.row < 0 || at.row >= grid_rows)
            return;
        self->grid_column = at.column;
        self->grid_row = at.row;
        self->cursor = at.row;
        self->on_cursor_moved();
    };
    menu->decide_hook = [lock](inputter::state_t&, menu2::CMenu2Item*&, any::CAny*&, bool& from_mouse) {
        auto self = lock();
        if (!self || !self->owned())
            return;
        // The grid's cursor is taken over first, so that a click acts on the cell under the
        // pointer. The decision is only queued here; process_events carries it out.
        const menu2::GridT at = self->menu->grid().GetCursor();
        if (at.column >= 0 && at.column < columns && at.row >= 0 && at.row < grid_rows) {
            self->grid_column = at.column;
            self->grid_row = at.row;
        }
        self->on_decide(true, &self->cell(self->grid_column, self->grid_row), from_mouse);
    };
    menu->cancel_hook = [lock](inputter::state_t&, menu2::CMenu2Item*&, any::CAny*&, bool& from_mouse) {
        if (auto self = lock(); self && self->owned())
            self->on_decide(false, nullptr, from_mouse);
    };
    sync_grid_cursor();
}

// The cells' texts, colours and headers into the grid menu.
void distribute_menu_t::update_grid()
{
    if (!menu)
        return;
    // The menu may still hold its ordinary list when this is called. The column count tells
    // whether build_grid has already replaced it.
    menu2::CMenu2& grid = menu->grid();
    if (grid.GetColumnCount() != columns)
        return;
    for (std::int32_t c = 0; c < columns; ++c)
        for (std::int32_t r = 0; r < grid_rows; ++r)
            if (menu2::CMenu2Item* item = grid.GetItem(menu2::GridT{c, r})) {
                const cell_t& one = cell(c, r);
                // Only cells that differ are replaced, so a single step does not rebuild all 45
                // items.
                if (item->text != one.text || item->colours[0] != one.colour || item->flags != one.flags)
                    *item = grid_item(one, c, r);
            }
    menu2::CMenu2Item name(0x1Au, name_header, 0xFF00FFFFu, any::CAny());
    name.glow = 0xFF000000u;
    grid.SetColumnHeader(std::move(name), 0);
    menu2::CMenu2Item total(0x2001Au, total_header, 0xFF00FFFFu, any::CAny());
    total.glow = 0xFF000000u;
    grid.SetColumnHeader(std::move(total), 8);
    grid.state_flags |= menu2::STATE_ITEMS;
}

// Brings the row cursor of the menu model and the grid's cursor in line with grid_column and
// grid_row, which are the ones to change.
void distribute_menu_t::sync_grid_cursor()
{
    cursor = grid_row;
    if (menu && menu->grid().GetColumnCount() == columns)
        menu->grid().SetCursor(menu2::GridT{grid_column, grid_row}, true);
}

void distribute_menu_t::on_menu_built()
{
    if (menu)
        build_grid();
}

void distribute_menu_t::set_grid_cursor(std::int32_t column, std::int32_t row)
{
    // Out-of-range cells are pulled to the nearest edge, so callers need not check. The cursor is
    // synced before the previews, which read the new cell.
    grid_column = std::clamp(column, 0, columns - 1);
    grid_row = std::clamp(row, 0, grid_rows - 1);
    sync_grid_cursor();
    on_cursor_moved();
}

void distribute_menu_t::on_hover(const any::CAny* value, std::vector<std::shared_ptr<void>>&)
{
    // The toolkit's list moved its row: the grid cursor follows in its column.
    if (value && row_id(*value) != grid_row && cursor == row_id(*value)) {
        // Reached only when the list's own cursor is already on that row; hovering over another
        // row alone changes nothing. The column is kept.
        grid_row = cursor;
        on_cursor_moved();
    }
}

// ---- input ----

void distribute_menu_t::snap() { grid_column = grid_column <= 5 ? 4 : 7; }

// The flag is 0 only for a repeat that does not come from the mouse. process_events stays silent
// for such refusals, so a held key does not raise a notice again and again.
void distribute_menu_t::queue_cursor_cell(bool first_flag, bool second_flag)
{
    const cell_t& c = cell(grid_column, grid_row);
    if (c.has_datum)
        events.push_back({c.datum, std::uint8_t(first_flag || !second_flag ? 1 : 0)});
}

// Turns an input into one for this grid. -1 means it is dealt with, 0 leaves it as it is, and any
// other result is the id to carry on with.
std::int32_t distribute_menu_t::filter_input(std::int32_t id, bool first_flag, bool second_flag)
{
    const bool value_row = grid_row < 3;
    const bool has_datum = cell(grid_column, grid_row).has_datum;
    switch (id) {
    case 1:
        // The button rows can hold the cursor in any column. Moving up into the value rows, or
        // wrapping down to the first one, first snaps to a button's middle.
        if (grid_row == confirm_row)
            snap();
        return 0;
    case 2:
        if (!first_flag && grid_row == grid_rows - 1)
            snap();
        return 0;
    case 3:
        if (!value_row)
            return -1;
        // From the take-back side the first press only changes sides: column 5 and the ordinary
        // move left end on 4. Once there, further presses queue a step instead of moving.
        if (grid_column < 3 || grid_column > 5) {
            grid_column = 5;
            return 3;
        }
        queue_cursor_cell(first_flag, second_flag);
        return has_datum ? -1 : 19;
    case 4:
        if (!value_row)
            return -1;
        if (grid_column < 6) {
            grid_column = 6;
            return 4;
        }
        queue_cursor_cell(first_flag, second_flag);
        return has_datum ? -1 : 19;
    case 9:
    // Ids 9 and 11 become add all, 10 and 12 take back all; on_input_id then applies 13 or 14 like
    // a direct input.
    case 11: snap(); return 13;
    case 10:
    case 12: return 14;
    case 13:
    case 15:
    case 14:
    case 16: {
        const bool adding = id == 13 || id == 15;
        if (!value_row || first_flag)
            return -1;
        const std::int32_t column = adding ? 4 : 7;
        auto& p = pending[std::size_t(grid_row + 1)];
        // refresh_values renews the state after each step, and this is what ends the loop. If step
        // were 5, a stock of 12 and enough limit would allow two steps, 10 in all.
        while (allowed(column, grid_row)) {
            p += adding ? step : -step;
            refresh_values(false);
        }
        on_cursor_moved();
        play_camp_sound(L"se004");
        // One column beside the middle, because the returned move left or right then takes the
        // cursor to 4 or 7.
        grid_column = adding ? 5 : 6;
        return adding ? 3 : 4;
    }
    case 19:
        if (!value_row)
            return 0;
        // On a value row the step is queued here and the input is finished. The button rows return
        // 0 above and go through on_decide.
        queue_cursor_cell(first_flag, second_flag);
        return has_datum ? -1 : 0;
    case 23:
    case 24:
        // These two change the cursor's row at once, without the queue and whichever side the
        // cursor is on. If the step is not allowed, nothing happens, not even a sound.
        if (value_row && allowed(id == 23 ? 4 : 7, grid_row)) {
            pending[std::size_t(grid_row + 1)] += id == 23 ? step : -step;
            refresh_values(true);
            play_camp_sound(L"se004");
        }
        return -1;
    default: return 0;
    }
}

void distribute_menu_t::apply_input(std::int32_t id, bool from_mouse, bool repeat)
{
    switch (id) {
    // The rows wrap, from 0 up to 4 and from 4 down to 0. The column moves below stop at 3 and 8,
    // so the keys do not enter the label columns.
    case 1: set_grid_cursor(grid_column, grid_row == 0 ? grid_rows - 1 : grid_row - 1); break;
    case 2: set_grid_cursor(grid_column, grid_row == grid_rows - 1 ? 0 : grid_row + 1); break;
    case 3: set_grid_cursor(std::max(3, grid_column - 1), grid_row); break;
    case 4: set_grid_cursor(std::min(8, grid_column + 1), grid_row); break;
    case 19: on_decide(true, &cell(grid_column, grid_row), from_mouse || !repeat); break;
    case 13:
    case 14:
    case 15:
    // These ids go through the filter, which makes the steps and names the closing cursor move.
    // Going on only with a different, positive id keeps the recursion from calling itself with the
    // same one.
    case 16:
        // Add all and take back all arrive here from the page keys.
        if (const std::int32_t next = filter_input(id, from_mouse, repeat); next > 0 && next != id)
            apply_input(next, from_mouse, repeat);
        break;
    default: break;
    }
}

std::int32_t distribute_menu_t::on_input_id(std::int32_t input_id, bool repeat, bool from_mouse)
{
    // Holds the node while input is handled, since a step can lead to its removal. For the same
    // reason owned() is asked again before each use below.
    const auto keep = weak_from_this().lock();
    std::int32_t id = filter_input(input_id, from_mouse, repeat);
    if (id == 0)
        id = input_id;
    // Ids outside this set go back to the caller: 0 if the filter left the input alone, otherwise
    // the replacement id.
    const bool own = id == -1 || (id >= 1 && id <= 4) || (id >= 13 && id <= 16) || id == 19;
    // Anything else (cancel among them) is the toolkit's, as that id.
    if (!own)
        return id == input_id ? 0 : id;
    if (id > 0 && owned())
        apply_input(id, from_mouse, repeat);
    // The menu moves its own cursor over the grid; queued steps wait for the frame's drain.
    if (owned())
        sync_grid_cursor();
    return -1;
}

void distribute_menu_t::decide(const menu_row_t&, const any::CAny&, inputter::state_t&, bool from_mouse)
{
    // On a value row the filter has already queued the step and does not return 0, so the same
    // press is not queued twice.
    settle_input();
    if (filter_input(19, from_mouse, false) == 0)
        on_decide(true, &cell(grid_column, grid_row), true);
}

void distribute_menu_t::cancel(inputter::state_t&, bool from_mouse) { on_decide(false, nullptr, from_mouse); }

bool distribute_menu_t::input(inputter::state_t& state)
{
    // Read before the events are processed, because that empties the queue and clears
    // accept_input.
    const bool had = state.accept_input && !events.empty();
    process_events(state);
    return had;
}

void distribute_menu_t::on_decide(bool accepted, const cell_t* c, bool flag)
{
    if (!accepted) {
        // Leaving goes through the queue as well, so it happens in process_events like every other
        // action.
        events.push_back({{back_kind, -1, -1}, std::uint8_t(flag ? 1 : 0)});
        return;
    }
    if (c && c->has_datum) {
        events.push_back({c->datum, std::uint8_t(flag ? 1 : 0)});
        return;
    }
    play_camp_sound(L"se003");
}

void distribute_menu_t::process_events(inputter::state_t& state)
{
    if (!state.accept_input || events.empty())
        return;
    const auto keep = weak_from_this().lock();
    std::int32_t reason = -1;
    bool button_seen = false, quiet = false;
    // At most one allowed action is carried out for each accepted input. Refused events are
    // skipped until an allowed one is found; the rest of the queue is then dropped, because its
    // copied states may no longer hold.
    while (!events.empty()) {
        const event_t e = events.front();
        events.pop_front();
        const datum_t& d = e.datum;
        if ((d.kind == take_back || d.kind == add) && d.state == -1 && d.row >= 0 && d.row < 3) {
            pending[std::size_t(d.row + 1)] += d.kind == add ? step : -step;
            refresh_values(true);
            play_camp_sound(L"se004");
            events.clear();
            state.accept_input = 0;
            return;
        }
        if (d.kind == confirm_kind && d.state == -1) {
            // Cost and funds are fixed when the question is asked and handed to commit, so the
            // player pays the amount that was checked here.
            const std::int64_t cost = pending_cost();
            const std::int64_t funds = money();
            events.clear();
            state.accept_input = 0;
            if (funds < cost) {
                play_camp_sound(L"se003");
                show_notice(camp_text(text_no_money));
            } else {
                std::weak_ptr<camp::node_t> weak = weak_from_this();
                ask_and_commit(*this, valet_id, text_question,
                               [weak, cost, funds] {
                                   if (auto self = std::static_pointer_cast<distribute_menu_t>(weak.lock()))
                                       self->commit(cost, funds);
                               },
                               true);
            }
            return;
        }
        if (d.kind == back_kind && d.state == -1) {
            events.clear();
            // The base class is named explicitly: this class's own cancel would only queue another
            // back event.
            menu_node_t::cancel(state, false);
            return;
        }
        // The first refusal gives the reason, even if later events were refused for others.
        if (reason == -1 && d.state != -1)
            reason = d.state;
        if (d.kind >= 3)
            button_seen = true;
        else if (e.flag == 0)
            quiet = true;
    }
    // Silent only when the queue held no button and at least one repeated step. Reason 2 shows
    // text 158 + 2 = 160.
    if (button_seen || !quiet) {
        play_camp_sound(L"se003");
        if (reason >= 1 && reason <= 5)
            show_notice(camp_text(text_reason_base + reason));
    }
}

// ---- costs, previews and the commit ----

std::int64_t distribute_menu_t::pending_cost(const std::array<std::int32_t, 4>& values) const
{
    const data::valet_record_t* valet = data::get_valet(valet_id);
    if (!valet)
        return 0;
    std::int64_t cost = 0;
    // The cost is asked for the value that would be reached: 20 with 10 pending is priced at 30.
    // Rows without pending steps cost nothing.
    for (std::int32_t i = 1; i <= 3; ++i)
        if (values[std::size_t(i)] != 0)
            cost += data::youkon_cost(*valet, i, valet->youkon[i] + values[std::size_t(i)]);
    return cost;
}

std::int64_t distribute_menu_t::pending_cost() const { return pending_cost(pending); }

void distribute_menu_t::on_cursor_moved()
{
    // The old parts are held until the new ones are attached and released at the end, so there is
    // no moment without previews in between.
    std::vector<std::shared_ptr<void>> old = std::move(cursor_attachments);
    cursor_attachments.clear();
    const cell_t& c = cell(grid_column, grid_row);
    if (c.has_datum) {
        const datum_t& d = c.datum;
        const std::int32_t index = d.row + 1;
        // On an allowed button the previews show the state one step ahead; on a refused one they
        // show the pending steps as they are. The back row previews zero, since leaving gives the
        // steps up.
        if ((d.kind == take_back || d.kind == add) && d.state == -1) {
            const std::int32_t delta = d.kind == add ? step : -step;
            std::array<std::int32_t, 4> moved = pending;
            moved[std::size_t(index)] += delta;
            update_previews(pending_cost(moved), moved, index, delta, 0);
        } else if (d.kind == take_back || d.kind == add) {
            update_previews(pending_cost(), pending, index, 0, 0);
        } else if (d.kind == confirm_kind) {
            update_previews(pending_cost(), pending, 4, 0, 0);
        } else if (d.kind == back_kind) {
            update_previews(0, {0, 0, 0, 0}, 0, 0, back_row_id);
        }
    }
    const bool plain = c.has_datum && (c.datum.kind == confirm_kind || c.datum.kind == back_kind);
    // The bar needs a new layout only when the cursor passes between value rows and button rows.
    // The update steps run at once instead of waiting for the next frame.
    if (plain != plain_cursor) {
        plain_cursor = plain;
        if (menu) {
            menu2::CMenu2& grid = menu->grid();
            if (auto* look = dynamic_cast<CCursorAppearance*>(grid.cursor_appearance.get())) {
                look->plain = plain;
                look->dirty = true;
            }
            grid.state_flags |= menu2::STATE_ITEM_READ;
            grid.RunUpdateSteps();
        }
    }
    old.clear();
}

void distribute_menu_t::update_previews(std::int64_t cost, const std::array<std::int32_t, 4>& values,
                                        std::int32_t index, std::int32_t, std::int32_t text_id)
{
    money_viewer_t* viewer = system->money_viewer.get();
    // The system has one viewer slot, and the casts find out which kind is in it. A null viewer or
    // one of another kind gets no preview.
    if (auto* money_view = dynamic_cast<dynamic_money_viewer_t*>(viewer))
        cursor_attachments.push_back(money_view->preview(std::int32_t(std::clamp<std::int64_t>(-cost, INT32_MIN, 0))));
    if (auto* youkon = dynamic_cast<dynamic_youkon_viewer_t*>(viewer))
        cursor_attachments.push_back(youkon->pool_preview(-(values[1] + values[2] + values[3])));
    youkon_view_t view = current_youkon(valet_id);
    for (std::int32_t i = 1; i <= 3; ++i)
        view.changes[i] = values[std::size_t(i)];
    view.index = index;
    if (system->balloon_viewer) {
        // A text id of 0 asks for the valet's description with the previewed values; any other id
        // shows that command's help instead.
        if (text_id == 0) {
            if (auto part = valet_description(*system, valet_id, 2, &view))
                cursor_attachments.push_back(std::move(part));
        } else {
            cursor_attachments.push_back(system->balloon_viewer->show_battle_text_help(text_id));
        }
    }
    if (index != 0)
        cursor_attachments.push_back(youkon_panel(*system, valet_id, view));
}

void distribute_menu_t::commit(std::int64_t cost, std::int64_t funds)
{
    play_buildup_effect(*system);
    if (data::valet_record_t* valet = data::find_valet(valet_id)) {
        data::valets().touch();
        for (std::int32_t i = 1; i <= 3; ++i) {
            if (pending[std::size_t(i)] == 0)
                continue;
            // Each limit follows the values written before it.
            const std::int64_t raised = std::int64_t(valet->youkon[i]) + pending[std::size_t(i)];
            valet->youkon[i] = std::int32_t(std::max<std::int64_t>(0, std::min<std::int64_t>(raised, data::valet_youkon_limit(*valet, i))));
        }
    }
    const std::int64_t sum = std::int64_t(pending[1]) + pending[2] + pending[3];
    // The stock drops by the pending sum, not by what each limit let through, and stays between 0
    // and its own limit.
    if (sum != 0)
        data::set_signed_value(data::youkon_pool,
                               std::int32_t(std::clamp<std::int64_t>(stock() - sum, 0, data::youkon_limit())));
    data::set_signed_value(data::money, std::int32_t(std::clamp<std::int64_t>(funds - cost, 0, INT32_MAX)));
    // Cleared only after the valet, the stock and the money have been written, because the first
    // two are computed from it.
    pending = {0, 0, 0, 0};
    if (system->money_viewer)
        system->money_viewer->refresh();
}

bool open_distribution(menu_node_t& node, std::int32_t valet_id)
{
    auto made = make_node<distribute_menu_t>(*node.system, &node, valet_id);
    if (!made)
        return false;
    // A node that did not get its place is removed again. Only an owned one is pushed to the input
    // nodes, so a false result leaves the input order unchanged.
    if (!made->owned()) {
        remove_node(*made);
        return false;
    }
    node.system->input_nodes().push(std::static_pointer_cast<inputter::node_t>(made));
    return true;
}

} // namespace tovel::camp
