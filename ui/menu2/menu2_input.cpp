// Grid menu: input. Hit testing of cells and decorations, hovering, presses and clicks, dragging
// the scroll thumb, arrow buttons and scroll tracks, the auto-repeat filter, the held-key rule of
// decide and cancel, the single-column remap, the wheel rule at the wrap edge, the two input
// hooks, and the execution of an input through the cursor movers.
#include "ui/menu2/menu2.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "input_audio/input/device_tables.h"
#include "ui/ui_host.h"

namespace menu2 {

namespace {

// Reads the polled input state instead of an event, which is how KeyNotHeld tells a key that is
// really down from an event made without one.
bool key_down(int vk) { return input::GetInputState().keys[vk] != 0; }
bool pad_down(int button) { return input::GetInputState().pad.rgbButtons[button] != 0; }

// Mouse-made events the menu turns into decide or cancel keep their "from the mouse" mark.
struct event_state_t {
    Input_ID id;
    // Starts as the event's EVENT_REPEAT flag; ButtonUp clears it, so a click isn't stopped as a
    // repeat further on.
    bool repeat;
    // Besides going to the hooks, this exempts an event from the held-key rule and makes DoInput
    // pass false for warp. WheelToStep clears it again when a wheel turn becomes a row step.
    bool from_mouse;
};

} // namespace

// A press counts only while the menu is in front. One left from before another menu came forward
// is forgotten here, so its release can't click; the cursor and scroll are left as they are.
void CMenu2::DropStalePress()
{
    if (press && !IsFront())
        press.reset();
}

// Cells are tried first, then the arrows, then each bar from its thumb to its tracks, and the
// first match wins. A cell comes back as column and row, both zero or more; other results carry a
// HIT_ code, with the arrow or bar number as index.
HitResult CMenu2::HitTest(float x, float y, bool report_outside)
{
    // While a pointer glide is pending nothing counts as hit, so cells passed on the way don't
    // take the cursor; the registry is asked to look at the pointer again instead.
    if (ui::host().cursor_auto_move && ui::glide_pending()) {
        CWidgets::GetInstance().reevaluate_pointer = true;
        return HitResult{HIT_NOTHING, 0};
    }
    // Brings the cell sizes, visible and origin_cell up to date; without it the arithmetic below
    // would use the layout from before the last change.
    RunUpdateSteps();
    if (visible.contains(x, y) && cell_w > 0 && cell_h > 0) {
        // The quotient counts cells from origin_cell. With origin column 2, origin_x 100 and
        // cell_w 50, x = 170 gives 70 / 50, truncated to 1, so column 3. The sum is made in 64
        // bits so that it can't overflow before the range check.
        const std::int64_t column = std::int64_t(origin_cell.column) + std::int64_t((x - origin_x) / cell_w);
        const std::int64_t row = std::int64_t(origin_cell.row) + std::int64_t((y - origin_y) / cell_h);
        // The view can be larger than the grid, for instance five rows high with three rows in it,
        // so a point inside visible may still lie past the last cell.
        if (column >= 0 && row >= 0 && column < std::int64_t(count_columns) && row < std::int64_t(count_rows)) {
            const GridT cell{std::int32_t(column), std::int32_t(row)};
            // A cell the hook refuses isn't the end of the search: the point goes on to the arrows
            // and bars.
            if (!HitTestHook || HitTestHook(*this, cell, GetCellRect(cell), x, y))
                return HitResult{cell.column, cell.row};
        }
    }
    // Arrows and bars are placed lazily, so their shown flags and placements must be settled
    // before they are tested.
    UpdateDecorations();
    for (int a = 0; a < 4; ++a) {
        auto* button = dynamic_cast<CButtonAppearance*>(arrows[a].appearance.get());
        if (arrow_shown[a] && button && button->HitTest(x, y, arrows[a].placement))
            return HitResult{HIT_ARROW, a};
    }
    for (int b = 0; b < 2; ++b) {
        auto* bar = dynamic_cast<CScrollBarAppearance*>(bars[b].appearance.get());
        // A hidden bar still has a placement, so without this test it would go on taking hits.
        if (!bar || !(b == 0 ? vertical_bar_shown : horizontal_bar_shown))
            continue;
        if (bar->HitThumb(x, y, bars[b].placement))
            return HitResult{HIT_THUMB, b};
        if (bar->HitTrackAfter(x, y, bars[b].placement))
            return HitResult{HIT_TRACK_AFTER, b};
        if (bar->HitTrackBefore(x, y, bars[b].placement))
            return HitResult{HIT_TRACK_BEFORE, b};
    }
    // ButtonUp needs HIT_OUTSIDE to accept a left click beside the cells; hovering passes false
    // and gets HIT_NOTHING for the same point.
    return report_outside ? HitResult{HIT_OUTSIDE, 0} : HitResult{HIT_NOTHING, 0};
}

// Holds one request at a time, keyed by the hit. Staying on the same cell doesn't ask the hook
// again, and going anywhere else withdraws the old request first.
void CMenu2::RequestBalloon(HitResult hit)
{
    if (!BalloonHook)
        return;
    if (hit.code == balloon_request.column && hit.index == balloon_request.row)
        return;
    balloon_request.Withdraw();
    // Stored ahead of the returns below, so a decoration or an empty cell is remembered too and
    // repeated moves over it stop at the comparison above.
    balloon_request.column = hit.code;
    balloon_request.row = hit.index;
    if (hit.code < 0)
        return;
    const GridT cell{hit.code, hit.index};
    CMenu2Item* item = GetItem(cell);
    if (!item)
        return;
    const FloatRect r = GetCellRect(cell);
    balloon_request.id = BalloonHook(*this, CMenu2Item::SBalloonParam{item, std::uint8_t(DrawState()), r.left, r.top,
                                                                      r.right - r.left, r.bottom - r.top});
}

// Works from the cursor and scroll stored at the press, not from the previous move, so rounding
// doesn't add up and dragging back restores the start. handled stays false when the bar is gone,
// the pointer strays too far sideways or no whole cell gets past the hooks; pointer_moved then
// lets PointerHeld put the stored state back. The caller must have checked that press is set.
std::uint32_t CMenu2::drag_thumb(const InputEvent& event, std::uint32_t incoming, bool& handled)
{
    handled = false;
    // The hooks called from here may end the press: work from a copy.
    const PressRecord held = *press;
    const int b = held.hit.index == 0 ? 0 : 1;
    auto* bar = dynamic_cast<CScrollBarAppearance*>(bars[b].appearance.get());
    if (!bar || !(b == 0 ? vertical_bar_shown : horizontal_bar_shown))
        return incoming;
    const FloatRect rect = bar->GetBarRect(bars[b].placement);
    const bool vertical = b == 0;
    const float across = vertical ? std::fabs(float(event.x) - (rect.left + rect.right) * 0.5f)
                                  : std::fabs(float(event.y) - (rect.top + rect.bottom) * 0.5f);
    // The drag holds within 96 to either side of the bar's centre line. The negated test also
    // turns away a NaN distance.
    if (!(across <= 96.0f))
        return incoming;
    // The path left for the thumb: at scale 1, a length of 200 with a page_fraction of 0.25 leaves
    // 150.
    const float travel =
        bar->GetScale() * float(ui::host().render_scale) * bar->length * (1.0f - bar->page_fraction);
    const float along = vertical ? float(event.y - held.y) : float(event.x - held.x);
    const float extent = vertical ? content_h - view_h : content_w - view_w;
    // Turns thumb distance into content distance: with a travel of 150 and an extent of 600, 30
    // along the bar scrolls by 120. A thumb as long as its bar has no travel, and the check avoids
    // dividing by it.
    float delta = travel > 0 ? std::trunc(along * extent / travel) : 0.0f;
    const float cell = vertical ? cell_h : cell_w;
    const bool hooked = (InputFilterHook || InputOverrideHook) && cell != 0;
    if (hooked) {
        // The hook is asked once for each whole cell, as if the drag were single steps, and the
        // override hook is preferred. The last argument is true here and false in OnInput, so a
        // hook can tell a drag from an input about to be executed.
        const InputHookT& ask = InputOverrideHook ? InputOverrideHook : InputFilterHook;
        float allowed = 0;
        while (delta >= cell) {
            const Input_ID id = vertical ? INPUT_DOWN : INPUT_RIGHT;
            const Input_ID answer = ask(*this, id, false, true, true);
            if (answer == INPUT_NONE || answer == id)
                allowed += cell;
            delta -= cell;
        }
        while (delta <= -cell) {
            const Input_ID id = vertical ? INPUT_UP : INPUT_LEFT;
            const Input_ID answer = ask(*this, id, false, true, true);
            if (answer == INPUT_NONE || answer == id)
                allowed -= cell;
            delta += cell;
        }
        // Puts back the part of a cell left over, provided some step was allowed. With cells of 20
        // and a drag of 50, two allowed steps give 40 + 10 = 50, one gives 30, and none gives 0.
        delta = allowed != 0 && delta != 0 ? allowed + delta : allowed;
    }
    const std::int32_t cells = cell != 0 ? std::int32_t(std::round(delta / cell)) : 0;
    // With hooks set, a drag that comes to no cell is reported as unhandled, which sends the menu
    // back to where the press found it.
    if (hooked && cells == 0)
        return incoming;
    // The cursor moves by as many cells as the content scrolls, so it keeps about the same place
    // in the view.
    GridT target = held.cursor;
    (vertical ? target.row : target.column) += cells;
    SetCursor(target, false);
    // Comes after SetCursor, so the dragged position stands whatever the cursor change did to the
    // scroll.
    SetScroll(held.scroll_x + (vertical ? 0 : delta), held.scroll_y + (vertical ? delta : 0));
    if (cursor_appearance)
        cursor_appearance->Restart();
    handled = true;
    return incoming | 0xBu;
}

namespace {

// The pointer moved with no press held, or a move resent after a change: the cell under it takes
// the cursor; a menu behind another comes to the front first.
std::uint32_t PointerHover(CMenu2& m, const InputEvent& event, std::uint32_t incoming)
{
    const bool resent = (event.flags & EVENT_RESENT) != 0;
    const float px = float(event.x), py = float(event.y);
    CWidgets& registry = CWidgets::GetInstance();
    HitResult hit = m.HitTest(px, py, false);
    if (hit.code == HIT_NOTHING)
        return incoming;
    if ((incoming & INPUT_SEEN) && !resent) {
        registry.MoveToGroupFront(&m);
        registry.reevaluate_pointer = true;
        // The arrows depend on the menu being in the front group, so the hit found before the move
        // forward may no longer hold.
        hit = m.HitTest(px, py, false);
        if (hit.code == HIT_NOTHING)
            return incoming;
    }
    // HIT_OUTSIDE wasn't asked for, so a negative code here is an arrow or a bar: the pointer is
    // claimed and the cursor stays.
    if (hit.code < 0)
        return incoming | INPUT_POINTER_OVER;
    const CMenu2Item* item = m.GetItem(GridT{hit.code, hit.index});
    if (item && !item->selectable())
        return incoming;
    // A resent move leaves the cursor alone, so content that scrolls under a resting pointer
    // doesn't pull the cursor along; only the returned bits are worked out.
    if (!resent)
        m.SetCursor(GridT{hit.code, hit.index}, true);
    // A cell without an item can take the cursor, but it doesn't report the pointer as over
    // something.
    return item && !(item->flags & ITEM_NO_POINTER_SHAPE) ? incoming | INPUT_POINTER_OVER : incoming;
}

// The pointer moved while a press is held: on what was pressed it stays over; moved off, the
// cursor and scroll go back to where the press found them.
std::uint32_t PointerHeld(CMenu2& m, const InputEvent& event, std::uint32_t incoming)
{
    // Must be the same choice ReadEvent made at the press. Otherwise a press beside the cells
    // would be HIT_OUTSIDE there and HIT_NOTHING here, and the two would not match.
    const bool outside = m.press->button == INPUT_MOUSE_LEFT ? m.decide_without_cell : m.cancel_without_cell;
    const HitResult hit = m.HitTest(float(event.x), float(event.y), outside);
    // A held thumb gets here only after drag_thumb declined the move, so it must go on to the
    // restore below even with the pointer still on it.
    if (hit == m.press->hit && !(m.press->hit.code == HIT_THUMB)) {
        if (m.cursor_appearance)
            m.cursor_appearance->Restart();
        if (m.press->hit.code == HIT_NOTHING)
            return incoming;
        if (m.press->hit.code >= 0) {
            const CMenu2Item* item = m.GetItem(m.press->cell);
            if (item && (item->flags & ITEM_NO_POINTER_SHAPE))
                return incoming;
        }
        return incoming | INPUT_POINTER_OVER;
    }
    // SetScroll can run ScrollHook, and a hook may end the press, so the stored values are copied
    // out first.
    const CMenu2::PressRecord held = *m.press;
    m.SetCursor(held.cursor, false);
    m.SetScroll(held.scroll_x, held.scroll_y);
    return incoming | INPUT_TAKEN;
}

// A left or right button pressed (or held) over the menu: the press is recorded; a left press
// on an arrow or a scroll track becomes its step. False when the menu ignores the event.
bool ButtonDown(CMenu2& m, const InputEvent& event, HitResult hit, event_state_t& e)
{
    const bool repeat = (event.flags & EVENT_REPEAT) != 0;
    if (!repeat) {
        // A new press on the same target with the same button keeps the old record, and with it
        // the old cursor and scroll; anything else starts afresh.
        if (m.press && !m.IsFront())
            m.press.reset();
        if (m.press && (!(m.press->hit == hit) || m.press->button != event.id))
            m.press.reset();
    }
    // Codes from HIT_NOTHING up, cells included, don't repeat, so holding the button on a cell
    // gives no stream of presses.
    if (repeat && hit.code >= HIT_NOTHING)
        return false;
    if (m.press && !m.IsFront())
        m.press.reset();
    if (!m.press) {
        // A button still held after its press was dropped can't begin a new one; that takes a
        // fresh press.
        if (repeat)
            return false;
        // The record holds what is needed to undo the press: PointerHeld and drag_thumb both start
        // again from this cursor and scroll.
        CMenu2::PressRecord made;
        made.valid = hit.code >= 0;
        made.cell = made.valid ? GridT{hit.code, hit.index} : GridT{-1, -1};
        made.x = event.x;
        made.y = event.y;
        made.menu = &m;
        made.hit = hit;
        made.button = event.id;
        made.cursor = m.GetCursor();
        m.GetScroll(made.scroll_x, made.scroll_y);
        // Lies repeatDelay ahead of the press, not at the moment of the press.
        made.time = ui::now_seconds() + input::GetInputState().repeatDelay;
        m.press = std::make_unique<CMenu2::PressRecord>(made);
    } else if (!(m.press->hit == hit) || m.press->button != event.id) {
        // Only a repeat can get here, as a fresh press has already replaced a record that didn't
        // match. Sliding off the pressed arrow thus stops its steps.
        return false;
    }
    // The right button needs nothing but the record. A left press on a cell also yields no input
    // yet, since the click is judged at the release.
    if (event.id != INPUT_MOUSE_LEFT)
        return false;
    // The order must match the arrows array, which UpdateDecorations lays out as top, left,
    // bottom, right.
    static constexpr Input_ID arrow_ids[4] = {INPUT_UP, INPUT_LEFT, INPUT_DOWN, INPUT_RIGHT};
    if (hit.code == HIT_ARROW && hit.index >= 0 && hit.index < 4)
        e.id = arrow_ids[hit.index];
    else if (hit.code == HIT_TRACK_AFTER)
        e.id = hit.index == 0 ? INPUT_PAGE_DOWN : INPUT_PAGE_RIGHT;
    else if (hit.code == HIT_TRACK_BEFORE)
        e.id = hit.index == 0 ? INPUT_PAGE_UP : INPUT_PAGE_LEFT;
    else
        return false;
    e.from_mouse = true;
    return true;
}

// A left or right button released: a click on the cell that was pressed (or, where the menu
// allows it, outside every cell) decides or cancels. False when the menu ignores the event.
bool ButtonUp(CMenu2& m, const InputEvent& event, HitResult hit, bool outside, event_state_t& e)
{
    const bool left = event.id == INPUT_MOUSE_LEFT;
    m.DropStalePress();
    if (!m.press)
        return false;
    // Where the menu acts without a cell, a release counts on a cell as well as beside it, unless
    // the pointer was dragged. A left release on an arrow or bar is left out, since that press
    // worked the decoration; a right release there still cancels.
    const bool without_cell_click = outside && !m.press->moved && !(left && hit.code < 0 && hit.code != HIT_OUTSIDE);
    bool click = false;
    if (m.press->button == event.id) {
        if (m.press->hit.code == HIT_THUMB) {
            // A drag can stop part way through a cell; this brings the cursor's cell fully into
            // view.
            m.ScrollToCell(m.cursor);
        } else if (hit == m.press->hit && hit.code >= 0 && !outside) {
            const bool whole_row = m.cursor_appearance && m.cursor_appearance->whole_row;
            // The decision that follows uses the cursor, not the hit, so the cursor must be on the
            // clicked cell. An unselectable cell, which hovering skips, therefore doesn't click.
            // With a whole-row cursor, a matching row is enough.
            click = m.cursor.row == hit.index && (m.cursor.column == hit.code || whole_row) &&
                    m.GetItem(m.cursor) != nullptr;
        }
    }
    m.press.reset();
    CWidgets& registry = CWidgets::GetInstance();
    // No pointer can be at INT_MIN, so the position last stored no longer matches a real one.
    registry.last_x = registry.last_y = INT_MIN;
    if (!click && !without_cell_click)
        return false;
    e.id = left ? INPUT_DECIDE : INPUT_CANCEL;
    e.repeat = false;
    e.from_mouse = true;
    return true;
}

// The event the menu acts on: a button becomes its step, decide or cancel; the wheel and the keys
// count when pressed. False when the menu ignores the event.
bool ReadEvent(CMenu2& m, const InputEvent& event, event_state_t& e)
{
    const bool down = (event.flags & EVENT_DOWN) != 0;
    if (event.id == INPUT_MOUSE_LEFT || event.id == INPUT_MOUSE_RIGHT) {
        // Each button has its own setting: the left one follows the decide rule, the right one the
        // cancel rule.
        const bool outside = event.id == INPUT_MOUSE_LEFT ? m.decide_without_cell : m.cancel_without_cell;
        const HitResult hit = m.HitTest(float(event.x), float(event.y), outside);
        return down ? ButtonDown(m, event, hit, e) : ButtonUp(m, event, hit, outside, e);
    }
    if (event.id == INPUT_WHEEL_UP || event.id == INPUT_WHEEL_DOWN) {
        if (!down)
            return false;
        e.from_mouse = true;
        return true;
    }
    // Keys act when pressed, and their releases are ignored.
    return down;
}

// The auto-repeat filter: inputs past the menu's limit, and a decide on a row that refuses
// repeated decides, do not repeat.
bool RepeatAllowed(CMenu2& m, const event_state_t& e)
{
    if (!e.repeat)
        return true;
    // Depends on the numeric order of Input_ID: ids from 1 up to auto_repeat_limit may repeat, and
    // a limit of 0 stops all repeating. It sees the id before the hooks and the single-column
    // remap change it.
    if (e.id < 1 || e.id > m.auto_repeat_limit)
        return false;
    if (e.id == INPUT_DECIDE) {
        const CMenu2Item* item = m.GetItem(m.cursor);
        if (item && (item->flags & ITEM_NO_REPEAT_DECIDE))
            return false;
    }
    return true;
}

// A menu that wants its decide or cancel key held refuses one whose key is up (a key event
// the game made, not the player).
bool KeyNotHeld(const CMenu2& m, const event_state_t& e)
{
    // A click has no key behind it, so the rule would refuse every one.
    if (e.from_mouse)
        return false;
    // Any one of these keys or the pad button is enough; the event is refused when all of them are
    // up.
    if (e.id == INPUT_DECIDE && m.decide_needs_key && !key_down(VK_RETURN) && !key_down(0xC3) && !pad_down(0))
        return true;
    return e.id == INPUT_CANCEL && m.cancel_needs_key && !key_down(VK_ESCAPE) && !key_down(VK_BACK) &&
           !key_down(VK_SPACE) && !pad_down(1);
}

// A single column's sideways inputs move by pages and rows.
Input_ID SingleColumnInput(Input_ID id)
{
    switch (id) {
    case INPUT_LEFT:
    case INPUT_PAGE_LEFT: return INPUT_PAGE_UP;
    case INPUT_RIGHT:
    case INPUT_PAGE_RIGHT: return INPUT_PAGE_DOWN;
    case INPUT_LEFT_KEEP: return INPUT_UP_KEEP;
    case INPUT_RIGHT_KEEP: return INPUT_DOWN_KEEP;
    case INPUT_FIRST_COLUMN: return INPUT_FIRST_ROW;
    case INPUT_LAST_COLUMN: return INPUT_LAST_ROW;
    default: return id;
    }
}

// The wheel steps the cursor a row, except that a turn soon after one that reached the wrap
// edge stays a wheel input there (last_wheel_time: the last turn's time, negative for up).
void WheelToStep(CMenu2& m, event_state_t& e, double now)
{
    if (e.id == INPUT_WHEEL_UP) {
        // Say the wrap is on, the cursor is in row 0 and the last upward turn was at 10.0, stored
        // as -10.0. A turn at 10.2 stays INPUT_WHEEL_UP, which DoInput ignores; one at 10.5
        // becomes INPUT_UP and may wrap.
        const bool recent_up = m.last_wheel_time < 0 && now - (-m.last_wheel_time) <= 0.3;
        if (!(m.vertical_wrap && m.cursor.row == 0 && recent_up)) {
            e.id = INPUT_UP;
            // As a step, the turn is treated like a key, so DoInput passes warp on to the movers.
            e.from_mouse = false;
        }
        // Also updated for a turn that was held back, so a steady spin stays at the edge until the
        // wheel rests for more than 0.3 seconds.
        m.last_wheel_time = -now;
    } else if (e.id == INPUT_WHEEL_DOWN) {
        // The sign keeps the directions apart: after an upward turn the stored time is negative,
        // so a downward one isn't recent.
        const bool recent_down = m.last_wheel_time > 0 && now - m.last_wheel_time <= 0.3;
        if (!(m.vertical_wrap && m.cursor.row >= std::int32_t(m.GetMaxRowCount()) - 1 && recent_down)) {
            e.id = INPUT_DOWN;
            e.from_mouse = false;
        }
        m.last_wheel_time = now;
    }
}

} // namespace

// Returns false when MouseMoveHook takes the move for itself; OnInput then skips hovering and
// dragging.
bool CMenu2::pointer_hooks(const InputEvent& event, std::uint32_t incoming)
{
    const bool resent = (event.flags & EVENT_RESENT) != 0;
    const float px = float(event.x), py = float(event.y);
    // A move that another widget has already seen asks for no balloon here, unless it was resent.
    if (BalloonHook && (!(incoming & INPUT_SEEN) || resent))
        RequestBalloon(HitTest(px, py, false));
    if (!MouseMoveHook)
        return true;
    // Tested again because BalloonHook may have changed the menu in the meantime.
    const HitResult hit = HitTest(px, py, false);
    // What the hook is told: 1 for a cell, 2 for codes from HIT_ARROW to HIT_THUMB, 0 for the
    // rest.
    const std::int32_t kind = hit.code >= 0 ? 1 : hit.code <= HIT_THUMB && hit.code >= HIT_ARROW ? 2 : 0;
    // The hook may drop the last outside reference to this menu; the extra one keeps it alive
    // until the return.
    std::shared_ptr<CMenu2> keep = self();
    if (MouseMoveHook(*this, event.x, event.y, GridT{hit.code, hit.index}, kind))
        return true;
    DropStalePress();
    if (press) {
        // The drag ends here just as it would at a release, with the cursor's cell brought into
        // view.
        if (press->hit.code == HIT_THUMB)
            ScrollToCell(cursor);
        press.reset();
        CWidgets& registry = CWidgets::GetInstance();
        registry.last_x = registry.last_y = INT_MIN;
    }
    return false;
}

std::uint32_t CMenu2::pointer_moved(const InputEvent& event, std::uint32_t incoming)
{
    const bool resent = (event.flags & EVENT_RESENT) != 0;
    if (press && !IsFront())
        press.reset();
    // A resent move isn't a real one, so it doesn't drag the thumb.
    if (press && !resent && press->hit.code == HIT_THUMB) {
        bool handled = false;
        const std::uint32_t r = drag_thumb(event, incoming, handled);
        if (handled)
            return r;
    } else if (!press || resent) {
        return PointerHover(*this, event, incoming);
    }
    // The thumb's hooks may have ended the press.
    if (press && !resent)
        return PointerHeld(*this, event, incoming);
    return incoming;
}

// Pointer moves leave early. Other events pass ReadEvent, RepeatAllowed, the held-key rule, the
// filter hook, the single-column remap, the wheel rule and the override hook, and end in DoInput.
// Each stage sees the id left by the one before, so the order matters: the filter hook gets a raw
// sideways or wheel input, the override hook the finished step.
std::uint32_t CMenu2::OnInput(const InputEvent& event, std::uint32_t incoming)
{
    if (event.id == INPUT_POINTER && !pointer_hooks(event, incoming))
        return incoming;
    // Something ahead of this menu took the event, so the press is forgotten and its release can't
    // click here.
    if (incoming & INPUT_TAKEN) {
        press.reset();
        return event.id == INPUT_POINTER ? incoming : incoming | 3u;
    }
    if (event.id == INPUT_POINTER)
        return pointer_moved(event, incoming);

    // Pointer moves have already returned, so the distance is measured when the next button, wheel
    // or key event comes in, such as the release. Once set, moved stays set for this press; it
    // rules out clicks without a cell, while clicks on cells compare hits.
    if (press && !press->moved &&
        (std::abs(event.x - press->x) > GetSystemMetrics(SM_CXDRAG) ||
         std::abs(event.y - press->y) > GetSystemMetrics(SM_CYDRAG)))
        press->moved = true;

    const std::uint32_t ignored = incoming | 3u;
    event_state_t e{event.id, (event.flags & EVENT_REPEAT) != 0, false};
    if (!ReadEvent(*this, event, e) || !RepeatAllowed(*this, e))
        return ignored;
    if (KeyNotHeld(*this, e)) {
        // The refused key isn't dropped at once: the override hook is still asked and may supply a
        // working id. If it doesn't, DoInput has no case for -1 and does nothing.
        e.id = Input_ID(-1);
    } else {
        bool filtered = false;
        if (InputFilterHook) {
            const Input_ID r = InputFilterHook(*this, e.id, e.repeat, e.from_mouse, false);
            // INPUT_NONE means the hook has no opinion; any other answer replaces the id and also
            // skips the single-column remap.
            if (r != INPUT_NONE) {
                e.id = r;
                filtered = true;
            }
        }
        if (!filtered && columns_.size() <= 1)
            e.id = SingleColumnInput(e.id);
        WheelToStep(*this, e, ui::now_seconds());
    }
    if (InputOverrideHook) {
        const Input_ID r = InputOverrideHook(*this, e.id, e.repeat, e.from_mouse, false);
        if (r != INPUT_NONE)
            e.id = r;
    }
    // Selecting runs a hook that may let go of the menu, so it is held until DoInput returns.
    std::shared_ptr<CMenu2> keep = self();
    DoInput(e.id, e.repeat, e.from_mouse);
    return incoming | 3u;
}

bool CMenu2::DoInput(Input_ID id, bool repeat, bool from_mouse)
{
    const bool warp = !from_mouse;
    // GetPageSize is const and divides the sizes as they stand, so the layout has to be brought up
    // to date first.
    const GridT page = [&] {
        RunUpdateSteps();
        return GetPageSize();
    }();
    switch (id) {
    case INPUT_UP:
        // Wrapping needs a fresh press: a held key stops at the edge instead of running round and
        // round.
        return vertical_wrap && !repeat ? WrapMoveUp(1, warp, false, true) : MoveUp(1, warp, false, true);
    case INPUT_DOWN: return MoveVertical(1, false, !repeat, warp, true);
    case INPUT_LEFT: return MoveHorizontal(-1, false, !repeat, warp, true);
    case INPUT_RIGHT: return MoveHorizontal(1, false, !repeat, warp, true);
    // The KEEP and page inputs pass false where the plain steps pass !repeat.
    case INPUT_UP_KEEP: return MoveVertical(-1, true, false, warp, true);
    case INPUT_DOWN_KEEP: return MoveVertical(1, true, false, warp, true);
    case INPUT_LEFT_KEEP: return MoveHorizontal(-1, true, false, warp, true);
    case INPUT_RIGHT_KEEP: return MoveHorizontal(1, true, false, warp, true);
    case INPUT_PAGE_UP: return MoveVertical(-page.row, true, false, warp, true);
    case INPUT_PAGE_DOWN: return MoveVertical(page.row, true, false, warp, true);
    case INPUT_PAGE_LEFT: return MoveHorizontal(-page.column, true, false, warp, true);
    case INPUT_PAGE_RIGHT: return MoveHorizontal(page.column, true, false, warp, true);
    // A distance as long as the whole grid reaches the edge from any row.
    case INPUT_FIRST_ROW: return PageVertical(-std::int32_t(GetMaxRowCount()), warp);
    case INPUT_LAST_ROW: return PageVertical(std::int32_t(GetMaxRowCount()), warp);
    case INPUT_FIRST_COLUMN: return PageHorizontal(-std::int32_t(columns_.size()), warp);
    case INPUT_LAST_COLUMN: return PageHorizontal(std::int32_t(columns_.size()), warp);
    case INPUT_PREV_MENU:
    case INPUT_NEXT_MENU: {
        CWidgets& registry = CWidgets::GetInstance();
        CWidget* other = id == INPUT_PREV_MENU ? registry.FocusPrev(this) : registry.FocusNext(this);
        if (!other)
            return false;
        // After a key the pointer goes along to the other menu; after a mouse input it stays put.
        if (!from_mouse)
            other->WarpMouseToCursor(false, true);
        return true;
    }
    case INPUT_DECIDE: {
        if (decide_without_cell) {
            FireSelect(true, nullptr, from_mouse);
        } else {
            const GridT c = GetCursor();
            FireSelect(true, &c, from_mouse);
        }
        // The result is false even when the hook ran, so callers can't read from it whether a
        // decision was made.
        return false;
    }
    case INPUT_CANCEL: {
        if (cancel_without_cell) {
            FireSelect(false, nullptr, from_mouse);
        } else {
            const GridT c = GetCursor();
            FireSelect(false, &c, from_mouse);
        }
        return false;
    }
    default: return false;
    }
}

// A null cell tells the hook that the choice concerns the menu as a whole. Without a SelectHook,
// decide and cancel have no effect.
void CMenu2::FireSelect(bool decided, const GridT* cell, bool from_mouse)
{
    if (!SelectHook)
        return;
    if (cell) {
        const CMenu2Item* item = GetItem(*cell);
        // An item can ask for this on decide and on cancel separately.
        if (item && (item->flags & (decided ? ITEM_DECIDE_NO_CELL : ITEM_CANCEL_NO_CELL)))
            cell = nullptr;
    }
    // The hook may well close the menu, so a reference is held while it runs.
    std::shared_ptr<CMenu2> keep = self();
    SelectHook(*this, decided, cell, from_mouse);
}

} // namespace menu2
