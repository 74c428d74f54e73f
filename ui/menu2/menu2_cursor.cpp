// Grid menu: the cursor (clamping setter that steps past unselectable items, directional,
// wrapping and page movers) and the placement of the mouse pointer on the cursor cell.
#include "ui/menu2/menu2.h"

#include <algorithm>
#include <cmath>

#include "ui/ui_host.h"

namespace menu2 {

// Cursor changes go through SetCursor, which stores the new cell, calls CursorChangedHook and
// marks STATE_CURSOR; UpdateCursor later turns that mark into a pixel position, visibility and
// state for the cursor picture. SetCursor repairs a bad target by clamping it and asking
// SelectableIndex for a neighbour, while MoveCursorTo refuses one. The directional movers build on
// that refusal: they settle pending changes with UpdateCursor, then offer cell after cell through
// try_move until one is accepted. Scrolling and the mouse pointer follow at the end of
// MoveCursorTo.
std::int32_t SelectableIndex(std::int32_t target, std::int32_t current, std::int32_t limit,
                             const std::function<bool(std::int32_t)>& selectable)
{
    // The search first runs on in the direction of travel, away from current. The loop steps
    // before it tests, so target itself is not tested at the start; the caller has already found
    // it unselectable.
    std::int32_t p = target, step = target < current ? -1 : 1;
    bool turned = false;
    do {
        if (p + step < 0 || p + step > limit - 1) {
            if (turned)
                return -1;
            // The first edge reverses the search, the second ends it with -1. With limit 5,
            // current 1, target 3 and cells 3 and 4 unselectable, it tests 4, turns, tests 3 again
            // and returns 2.
            turned = true;
            step = -step;
            if (p + step < 0 || p + step > limit - 1)
                return -1;
        }
        p += step;
    } while (!selectable(p));
    return p;
}

// Returns true only if the cursor changed cell. False covers both "nothing selectable on this
// line" and "already there", so callers that need to tell these apart use MoveCursorTo.
bool CMenu2::SetCursor(GridT target, bool scroll)
{
    // Holds the menu until return, because the hook below may drop the other references to it.
    std::shared_ptr<CMenu2> keep = self();
    RunUpdateSteps();
    const std::int32_t rows = std::int32_t(GetMaxRowCount()), columns = std::int32_t(columns_.size());
    // The inner max keeps the upper bound at 0 for an empty grid, since std::clamp needs low <=
    // high; the cursor then rests at row 0, column 0.
    target.row = std::clamp(target.row, 0, std::max(rows, 1) - 1);
    target.column = std::clamp(target.column, 0, std::max(columns, 1) - 1);

    const CMenu2Item* item = GetItem(target);
    if (item && !item->selectable()) {
        // The search runs along the row only for a purely horizontal move. A vertical or diagonal
        // move, or a recheck of the present cell, searches down or up the column instead.
        const bool along_columns = target.row == cursor.row && target.column != cursor.column;
        std::int32_t& p = along_columns ? target.column : target.row;
        const std::int32_t current = along_columns ? cursor.column : cursor.row;
        const std::int32_t limit = along_columns ? columns : rows;
        const std::int32_t found = SelectableIndex(p, current, limit, [&](std::int32_t at) {
            GridT cell = target;
            (along_columns ? cell.column : cell.row) = at;
            const CMenu2Item* there = GetItem(cell);
            // A position without an item counts as selectable, just as a null item skips the whole
            // search above.
            return !there || there->selectable();
        });
        if (found < 0)
            return false;
        p = found;
    }
    if (target == cursor)
        return false;
    mark(STATE_CURSOR);
    previous_cursor = cursor;
    cursor = target;
    if (cursor_appearance && (cursor_appearance->column != cursor.column || cursor_appearance->row != cursor.row)) {
        cursor_appearance->column = cursor.column;
        cursor_appearance->row = cursor.row;
        cursor_appearance->Restart();
    }
    if (CursorChangedHook) {
        std::shared_ptr<CMenu2> hold = self();
        CursorChangedHook(*this, cursor);
    }
    // This reads the member and not target, so if the hook has moved the cursor again, the scroll
    // goes to the newer cell.
    if (scroll)
        ScrollToCell(cursor);
    return true;
}

void CMenu2::UpdateCursor()
{
    // A pass may leave STATE_ITEMS set again, so a second one is allowed; the bound of two keeps
    // this from looping forever.
    for (int i = 0; i < 2 && (state_flags & STATE_ITEMS); ++i)
        UpdateItemMetrics();
    if (state_flags & (STATE_MOVED | STATE_VIEWPORT))
        UpdateViewport();
    if (!(state_flags & STATE_CURSOR))
        return;
    // Revalidates the stored cell against the present grid, which may have shrunk or made that
    // cell unselectable. SetCursor can mark STATE_CURSOR itself, so the flag is cleared after the
    // call, not before.
    SetCursor(cursor, false);
    state_flags &= ~STATE_CURSOR;
    // The position is relative to the first cell in view: column 5 with origin column 3, cell_w 40
    // and origin_x 10 gives 2 * 40 + 10 = 90.
    const float x = float(cursor.column - origin_cell.column) * cell_w + origin_x;
    const float y = float(cursor.row - origin_cell.row) * cell_h + origin_y;
    bool refresh = false;
    if (x != cursor_placement.x || y != cursor_placement.y) {
        cursor_placement.x = x;
        cursor_placement.y = y;
        cursor_placement.reset_transform();
        refresh = true;
    }
    const CMenu2Item* item = GetItem(cursor);
    cursor_visible = show_cursor && !(item && (item->flags & ITEM_HIDE_CURSOR));
    if (cursor_appearance) {
        const bool registered = IsRegistered();
        const bool inactive = !registered || !(IsInFrontGroup() && has_focus);
        // An unregistered menu takes state 2, the same value DrawState gives outside the front
        // group.
        const std::int32_t state = registered ? DrawState() : 2;
        if (inactive != cursor_appearance->inactive || state != cursor_appearance->state) {
            cursor_appearance->inactive = inactive;
            cursor_appearance->state = state;
            refresh = true;
        }
        // A move and a state change in the same update lead to one restart here, not two.
        if (refresh)
            cursor_appearance->Restart();
    }
}

GridT CMenu2::GetCursor()
{
    UpdateCursor();
    return cursor;
}

CMenu2Item* CMenu2::GetCursorItem()
{
    UpdateCursor();
    mark(STATE_ITEM_READ);
    return GetItem(cursor);
}

CMenu2Item* CMenu2::GetItemAt(std::int32_t column, std::int32_t row)
{
    mark(STATE_ITEM_READ);
    return GetItem(GridT{column, row});
}

// Accepts or refuses the exact target; it never shifts to a neighbour. The result separates valid
// (the cell may hold the cursor) from moved (the cursor really changed), so a request for the
// present cell gives valid without moved.
CMenu2::MoveResult CMenu2::MoveCursorTo(GridT target, bool warp, bool keep, std::int32_t scroll_mode)
{
    const std::uint32_t rows = GetMaxRowCount();
    // The unsigned comparison also rejects negatives: -1 becomes 4294967295, which is not below
    // the size.
    const bool column_ok = std::uint32_t(target.column) < std::uint32_t(columns_.size());
    // With columns but no rows, row 0 is still accepted, matching the cell that SetCursor clamps
    // to.
    const bool row_ok = rows == 0 ? target.row == 0 : std::uint32_t(target.row) < rows;
    const CMenu2Item* item = column_ok && row_ok ? GetItem(target) : nullptr;
    if (!column_ok || !row_ok || (item && !item->selectable()))
        return {};
    mark(STATE_ITEM_READ);
    bool moved;
    if (keep) {
        RunUpdateSteps();
        // Scroll and cursor are saved before SetCursor, which overwrites the cursor and runs a
        // hook. The view then shifts by the distance moved, so the cursor keeps its place on
        // screen: row 4 to row 9 with cell_h 20 adds 100.
        const float sx = requested_x, sy = requested_y;
        const GridT old = cursor;
        moved = SetCursor(target, false);
        SetScroll(sx + float(target.column - old.column) * cell_w, sy + float(target.row - old.row) * cell_h);
    } else {
        moved = SetCursor(target, false);
    }
    if (scroll_mode == 1)
        SetScroll(requested_x, cell_h * float(GetItemCount() - 1));
    else if (scroll_mode == 2)
        SetScroll(requested_x, 0);
    // Comes after the scroll modes so that the cursor cell has the last word on the scroll
    // position.
    ScrollToCell(cursor);
    if (warp)
        WarpMouseToCursor(true, true);
    return {true, moved};
}

// Returns whether the cell was acceptable, which ends a mover's search; moved is handed back
// separately and becomes the mover's own result.
bool CMenu2::try_move(GridT target, bool warp, bool keep, bool& moved)
{
    const MoveResult r = MoveCursorTo(target, warp, keep, -1);
    moved = r.moved;
    return r.valid;
}

// Tests the half-open range from..to. An empty range gives true, while a missing item gives false
// because the cursor could stand there.
bool CMenu2::rows_all_unselectable(std::int32_t column, std::int32_t from, std::int32_t to)
{
    for (std::int32_t r = from; r < to; ++r) {
        const CMenu2Item* item = GetItem(GridT{column, r});
        if (!item || item->selectable())
            return false;
    }
    return true;
}

// Tries the target, then cells beyond it, then those between it and the cursor. From column 5 with
// n = 2 the order is 3, 2, 1, 0, 4. At column 0 the clamped target is the cursor's own cell, so
// the result is false if that cell is accepted.
bool CMenu2::MoveLeft(std::int32_t n, bool warp, bool keep, bool scroll_blocked)
{
    if (n == 0)
        return false;
    if (n < 0)
        return MoveRight(-n, warp, keep, scroll_blocked);
    UpdateCursor();
    const GridT c = cursor;
    const std::int32_t target = std::max(c.column - n, 0);
    bool moved = false;
    for (std::int32_t col = target; col >= 0; --col)
        if (try_move(GridT{col, c.row}, warp, keep, moved))
            return moved;
    for (std::int32_t col = target + 1; col < c.column; ++col)
        if (try_move(GridT{col, c.row}, warp, keep, moved))
            return moved;
    return false;
}

bool CMenu2::MoveRight(std::int32_t n, bool warp, bool keep, bool scroll_blocked)
{
    if (n == 0)
        return false;
    if (n < 0)
        return MoveLeft(-n, warp, keep, scroll_blocked);
    UpdateCursor();
    const GridT c = cursor;
    const std::int32_t last = std::int32_t(columns_.size()) - 1;
    // Without columns last is -1, and so is the target; MoveCursorTo refuses it and the loops do
    // not run.
    const std::int32_t target = std::min(c.column + n, last);
    bool moved = false;
    if (try_move(GridT{target, c.row}, warp, keep, moved))
        return moved;
    for (std::int32_t col = c.column + n + 1; col <= last; ++col)
        if (try_move(GridT{col, c.row}, warp, keep, moved))
            return moved;
    // The clamp can make this loop start on the target already tried, hence the check below. With
    // the cursor at 3, n = 5 and last = 6, the order is 6, then 5, 4.
    for (std::int32_t col = std::min(c.column + n - 1, last); col > c.column; --col)
        if (col != target && try_move(GridT{col, c.row}, warp, keep, moved))
            return moved;
    return false;
}

bool CMenu2::MoveUp(std::int32_t n, bool warp, bool keep, bool scroll_blocked)
{
    if (n == 0)
        return false;
    if (n < 0)
        return MoveDown(-n, warp, keep, scroll_blocked);
    UpdateCursor();
    const GridT c = cursor;
    const std::int32_t target = std::max(c.row - n, 0);
    bool moved = false;
    for (std::int32_t row = target; row >= 0; --row)
        if (try_move(GridT{c.column, row}, warp, keep, moved))
            return moved;
    for (std::int32_t row = target + 1; row < c.row; ++row)
        if (try_move(GridT{c.column, row}, warp, keep, moved))
            return moved;
    if (scroll_blocked) {
        // Pending updates are run first because requested_y is read directly below.
        RunUpdateSteps();
        // Captions above the first selectable row come into view although the cursor stays.
        if (requested_y > 0 && rows_all_unselectable(c.column, 0, c.row)) {
            SetScroll(requested_x, 0);
            // If the rows above are taller than the view, this brings the cursor cell back into
            // it.
            ScrollToCell(cursor);
            if (warp)
                WarpMouseToCursor(true, true);
        }
    }
    return false;
}

bool CMenu2::MoveDown(std::int32_t n, bool warp, bool keep, bool scroll_blocked)
{
    if (n == 0)
        return false;
    if (n < 0)
        return MoveUp(-n, warp, keep, scroll_blocked);
    UpdateCursor();
    const GridT c = cursor;
    // The limit is the longest column's row count, whereas the scroll step further down uses the
    // rows of this column alone.
    const std::int32_t last = std::int32_t(GetMaxRowCount()) - 1;
    const std::int32_t target = std::min(c.row + n, last);
    bool moved = false;
    if (try_move(GridT{c.column, target}, warp, keep, moved))
        return moved;
    for (std::int32_t row = c.row + n + 1; row <= last; ++row)
        if (try_move(GridT{c.column, row}, warp, keep, moved))
            return moved;
    for (std::int32_t row = std::min(c.row + n - 1, last); row > c.row; --row)
        if (row != target && try_move(GridT{c.column, row}, warp, keep, moved))
            return moved;
    if (scroll_blocked) {
        RunUpdateSteps();
        const std::int32_t column_rows =
            c.column >= 0 && std::size_t(c.column) < columns_.size() ? std::int32_t(columns_[std::size_t(c.column)].rows.size()) : 0;
        // On the last row of the column the range is empty and counts as all unselectable, so the
        // view still goes to the end.
        if (rows_all_unselectable(c.column, c.row + 1, column_rows)) {
            SetScroll(requested_x, float(column_rows - 1) * cell_h);
            ScrollToCell(cursor);
            if (warp)
                WarpMouseToCursor(true, true);
        }
    }
    return false;
}

// Differs from MoveLeft in two ways: cells between the cursor and the target are not tried, and
// overshoot is not carried round. From column 1 with n = 3 the first loop starts at -2 and is
// skipped, and the search begins at the last column.
bool CMenu2::WrapMoveLeft(std::int32_t n, bool warp, bool keep, bool scroll_blocked)
{
    if (!horizontal_wrap)
        return MoveLeft(n, warp, keep, scroll_blocked);
    if (n == 0)
        return false;
    if (n < 0)
        return WrapMoveRight(-n, warp, keep, scroll_blocked);
    UpdateCursor();
    const GridT c = cursor;
    bool moved = false;
    for (std::int32_t col = c.column - n; col >= 0; --col)
        if (try_move(GridT{col, c.row}, warp, keep, moved))
            return moved;
    for (std::int32_t col = std::int32_t(columns_.size()) - 1; col > c.column; --col)
        if (try_move(GridT{col, c.row}, warp, keep, moved))
            return moved;
    return false;
}

bool CMenu2::WrapMoveRight(std::int32_t n, bool warp, bool keep, bool scroll_blocked)
{
    if (!horizontal_wrap)
        return MoveRight(n, warp, keep, scroll_blocked);
    if (n == 0)
        return false;
    if (n < 0)
        return WrapMoveLeft(-n, warp, keep, scroll_blocked);
    UpdateCursor();
    const GridT c = cursor;
    bool moved = false;
    for (std::int32_t col = c.column + n; col < std::int32_t(columns_.size()); ++col)
        if (try_move(GridT{col, c.row}, warp, keep, moved))
            return moved;
    // The wrapped part stops before the cursor's own cell, so in a one-column grid nothing is
    // tried and the view does not scroll.
    for (std::int32_t col = 0; col < c.column; ++col)
        if (try_move(GridT{col, c.row}, warp, keep, moved))
            return moved;
    return false;
}

bool CMenu2::WrapMoveUp(std::int32_t n, bool warp, bool keep, bool scroll_blocked)
{
    if (!vertical_wrap)
        return MoveUp(n, warp, keep, scroll_blocked);
    if (n == 0)
        return false;
    if (n < 0)
        return WrapMoveDown(-n, warp, keep, scroll_blocked);
    UpdateCursor();
    const GridT c = cursor;
    bool moved = false;
    for (std::int32_t row = c.row - n; row >= 0; --row)
        if (try_move(GridT{c.column, row}, warp, keep, moved))
            return moved;
    for (std::int32_t row = std::int32_t(GetMaxRowCount()) - 1; row > c.row; --row)
        if (try_move(GridT{c.column, row}, warp, keep, moved))
            return moved;
    return false;
}

bool CMenu2::WrapMoveDown(std::int32_t n, bool warp, bool keep, bool scroll_blocked)
{
    if (!vertical_wrap)
        return MoveDown(n, warp, keep, scroll_blocked);
    if (n == 0)
        return false;
    if (n < 0)
        return WrapMoveUp(-n, warp, keep, scroll_blocked);
    UpdateCursor();
    const GridT c = cursor;
    bool moved = false;
    for (std::int32_t row = c.row + n; row < std::int32_t(GetMaxRowCount()); ++row)
        if (try_move(GridT{c.column, row}, warp, keep, moved))
            return moved;
    for (std::int32_t row = 0; row < c.row; ++row)
        if (try_move(GridT{c.column, row}, warp, keep, moved))
            return moved;
    return false;
}

// Wrapping needs both the caller's consent and the menu's own setting. Keep and warp stand in a
// different order here than in the movers; as all are bool, a mix-up would compile.
bool CMenu2::MoveHorizontal(std::int32_t n, bool keep, bool wrap_allowed, bool warp, bool scroll_blocked)
{
    if (wrap_allowed && horizontal_wrap)
        return n < 0 ? WrapMoveLeft(-n, warp, keep, scroll_blocked) : WrapMoveRight(n, warp, keep, scroll_blocked);
    return n < 0 ? MoveLeft(-n, warp, keep, scroll_blocked) : MoveRight(n, warp, keep, scroll_blocked);
}

bool CMenu2::MoveVertical(std::int32_t n, bool keep, bool wrap_allowed, bool warp, bool scroll_blocked)
{
    if (wrap_allowed && vertical_wrap)
        return n < 0 ? WrapMoveUp(-n, warp, keep, scroll_blocked) : WrapMoveDown(n, warp, keep, scroll_blocked);
    return n < 0 ? MoveUp(-n, warp, keep, scroll_blocked) : MoveDown(n, warp, keep, scroll_blocked);
}

bool CMenu2::PageHorizontal(std::int32_t n, bool warp)
{
    return n < 0 ? MoveLeft(-n, warp, true, false) : MoveRight(n, warp, true, false);
}

// Paging never wraps and passes keep = true, so the view travels with the cursor. From row 3 with
// n = 10 and last row 8 the target is clamped to 8, and the scroll shifts by five rows.
bool CMenu2::PageVertical(std::int32_t n, bool warp)
{
    return n < 0 ? MoveUp(-n, warp, true, false) : MoveDown(n, warp, true, false);
}

void CMenu2::SetCursorAppearance(std::shared_ptr<CCursorAppearance> appearance)
{
    if (appearance == cursor_appearance)
        return;
    // The appearance holds a plain pointer into this menu. It is cleared on release because a
    // shared appearance may live on elsewhere, after the menu is gone.
    if (cursor_appearance)
        cursor_appearance->placement = nullptr;
    cursor_appearance = std::move(appearance);
    mark(0xE000000u);
    if (cursor_appearance) {
        cursor_appearance->placement = &cursor_placement;
        if (cursor_appearance->column != cursor.column || cursor_appearance->row != cursor.row) {
            cursor_appearance->column = cursor.column;
            cursor_appearance->row = cursor.row;
            cursor_appearance->Restart();
        }
    }
}

POINT CMenu2::CursorPointerPoint()
{
    AutoSize();
    UpdateCursor();
    FloatRect r = GetCellRect(cursor);
    FloatRect clipped;
    if (GetClippedCellRect(cursor, clipped))
        r = clipped;
    RunUpdateSteps();
    r.left = std::clamp(r.left, visible.left, visible.right);
    r.right = std::clamp(r.right, visible.left, visible.right);
    r.top = std::clamp(r.top, visible.top, visible.bottom);
    r.bottom = std::clamp(r.bottom, visible.top, visible.bottom);
    // A cell wholly outside the visible area collapses to nothing when clamped; a cell-sized area
    // at the visible corner then stands in for it.
    if (!(r.right > r.left)) {
        r.left = visible.left;
        r.right = std::min(visible.left + cell_w, visible.right);
    }
    if (!(r.bottom > r.top)) {
        r.top = visible.top;
        r.bottom = std::min(visible.top + cell_h, visible.bottom);
    }
    const float mid_x = (r.left + r.right) * 0.5f, mid_y = (r.top + r.bottom) * 0.5f;
    // The point sits near the lower right corner, but not left of or above the middle in small
    // cells. For left 100, right 180, top 40, bottom 60 it is x = max(140, 174) = 174 and y =
    // min(59, max(57, 50)) = 57.
    const LONG x = LONG(std::max(mid_x, r.right - 6));
    const LONG y = std::min(LONG(r.bottom - 1), std::max(LONG(r.bottom - 3), LONG(mid_y)));
    return POINT{x, y};
}

bool CMenu2::WarpMouseToCursor(bool force, bool follow)
{
    const bool auto_move = ui::host().cursor_auto_move != 0;
    // This test comes before force is looked at, so force without follow does nothing while
    // automatic movement is off.
    if (!follow && !auto_move)
        return false;
    const POINT p = CursorPointerPoint();
    // With both arguments true, as the movers' path passes them, the pointer jumps at once. With
    // follow alone it jumps if automatic movement is off and glides if it is on.
    if (force || (follow && !auto_move)) {
        if (ui::host().warp_pointer)
            ui::host().warp_pointer(p);
        ui::set_glide_target(-1, -1);
    } else {
        ui::set_glide_target(int(p.x), int(p.y));
    }
    pointer_flag = 0;
    return true;
}

} // namespace menu2
