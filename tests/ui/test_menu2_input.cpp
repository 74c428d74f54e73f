// The grid menu's input from synthetic events: hit tests, hovering and clicks, presses on
// arrows, dragging the thumb, the repeat filter, the held-key rule, the single-column remap,
// the wheel at the wrap edge and the input hooks.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "tests/ui/grid_test_support.h"

using namespace ui_test;
using namespace menu2;

namespace {

// Drives a CMenu2 by handing made-up InputEvents straight to its OnInput. menu_with builds a menu
// whose select callback appends to selects, send passes one event and returns the menu's answer,
// and centre turns a cell into pointer coordinates. A test then compares the answer, the cursor,
// the scroll position and the recorded selections. Clock and held keys come from the shared test
// world, so a test changes world_t::clock or calls poll before the event that depends on them. A
// record's cell is empty when the callback got a null pointer.
struct select_t {
    bool decided;
    std::optional<GridT> cell;
    bool from_mouse;
};

class GridInput : public GridTest {
protected:
    // The callback captures the fixture, so a menu must not outlive it; the tests keep theirs in
    // local variables. Columns and rows go in before Prepare, and cell rectangles, arrows and bars
    // are read only after it. At the default 240 high, with rows of 24, ten rows show at once.
    std::shared_ptr<CMenu2> menu_with(int columns, int rows, float w = 300, float h = 240)
    {
        auto menu = make_menu(100, 100, w, h, [this](CMenu2&, bool d, const GridT* c, bool m) {
            // The cell is copied out of the pointer, so the record stays valid whatever the menu
            // does with its own cell after the call.
            selects.push_back({d, c ? std::optional<GridT>(*c) : std::nullopt, m});
        });
        menu->SetColumnCount(columns);
        fill(*menu, rows);
        CWidgets::GetInstance().RestoreOrder();
        menu->Prepare();
        return menu;
    }
    static std::uint32_t send(CMenu2& menu, Input_ID id, std::uint32_t flags, int x = 0, int y = 0)
    {
        // A key or button event without EVENT_DOWN is a release. The second argument is the answer
        // so far from other widgets, and 0 means nobody has claimed the event.
        return menu.OnInput(InputEvent{id, flags, x, y}, 0);
    }
    // The middle of a cell in event coordinates.
    static POINT centre(CMenu2& menu, GridT cell)
    {
        const FloatRect r = menu.GetCellRect(cell);
        // Halves are cut to whole pixels, which stays inside the cell. Row 3 of a single-column
        // menu spans y 172 to 196 and x 100 to 400, so its centre is (250, 184).
        return POINT{LONG((r.left + r.right) / 2), LONG((r.top + r.bottom) / 2)};
    }
    // The pointer event comes first because hovering is what moves the cursor to the cell; the
    // press and the release then follow at the same point. The selection is reported at the
    // release.
    void click(CMenu2& menu, POINT p, Input_ID button = INPUT_MOUSE_LEFT)
    {
        send(menu, INPUT_POINTER, 0, p.x, p.y);
        send(menu, button, EVENT_DOWN, p.x, p.y);
        send(menu, button, 0, p.x, p.y);
    }

    std::vector<select_t> selects;
};

// The menu covers x 100 to 400 and y 100 to 340, with the right edge excluded: 399 is still column
// 2, while 400 hits nothing. y 339 lies in row 9, since (339 - 100) / 24 is just under 10.
TEST_F(GridInput, HitTestFindsCellsAndNothingOutside)
{
    auto menu = menu_with(3, 40);
    EXPECT_EQ(menu->HitTest(100, 100, false), (HitResult{0, 0}));
    EXPECT_EQ(menu->HitTest(399, 339, false), (HitResult{2, 9}));
    EXPECT_EQ(menu->HitTest(400, 100, false), (HitResult{HIT_NOTHING, 0}));
    EXPECT_EQ(menu->HitTest(50, 50, true), (HitResult{HIT_OUTSIDE, 0}));
    // A false result from the hook turns a hit on a cell into no hit. x 250 falls in column 1, the
    // one column refused here.
    menu->HitTestHook = [](CMenu2&, GridT cell, const FloatRect&, float, float) { return cell.column != 1; };
    EXPECT_EQ(menu->HitTest(250, 100, false), (HitResult{HIT_NOTHING, 0}));
}

// Forty rows of 24 make 960 pixels of content against a view of 240, so the menu has to show its
// arrows and scroll bar.
TEST_F(GridInput, HitTestFindsArrowsAndScrollBarParts)
{
    auto menu = menu_with(1, 40);
    ASSERT_TRUE(menu->arrow_shown[2]);
    const AppearancePlacement& down = menu->arrows[2].placement;
    EXPECT_EQ(menu->HitTest(down.x, down.y, false), (HitResult{HIT_ARROW, 2}));
    auto* bar = dynamic_cast<CScrollBarAppearance*>(menu->bars[0].appearance.get());
    ASSERT_NE(bar, nullptr);
    const FloatRect thumb = bar->GetThumbRect(menu->bars[0].placement);
    // Points are taken relative to the thumb rectangle, one pixel inside its left edge, so the
    // test does not depend on the size of the bar's art. Below the thumb the hit changes to the
    // track after it.
    EXPECT_EQ(menu->HitTest(thumb.left + 1, thumb.top + 10, false), (HitResult{HIT_THUMB, 0}));
    EXPECT_EQ(menu->HitTest(thumb.left + 1, thumb.bottom + 20, false), (HitResult{HIT_TRACK_AFTER, 0}));
}

TEST_F(GridInput, HoverMovesTheCursorAndAClickDecides)
{
    auto menu = menu_with(2, 5);
    const POINT p = centre(*menu, GridT{1, 3});
    EXPECT_EQ(send(*menu, INPUT_POINTER, 0, p.x, p.y), INPUT_POINTER_OVER);
    EXPECT_EQ(menu->cursor, (GridT{1, 3}));
    send(*menu, INPUT_MOUSE_LEFT, EVENT_DOWN, p.x, p.y);
    // The press alone must report nothing; the decision belongs to the release, and only if it
    // lands on the pressed cell.
    EXPECT_TRUE(selects.empty());
    EXPECT_EQ(send(*menu, INPUT_MOUSE_LEFT, 0, p.x, p.y), 3u);
    ASSERT_EQ(selects.size(), 1u);
    EXPECT_TRUE(selects[0].decided);
    EXPECT_EQ(selects[0].cell, (GridT{1, 3}));
    EXPECT_TRUE(selects[0].from_mouse);
}

TEST_F(GridInput, ClickOnAnUnselectableItemDoesNothing)
{
    // The flag is set after Prepare and still takes effect. It blocks both halves of a click:
    // hovering leaves the cursor at (0, 0) and the release selects nothing.
    auto menu = menu_with(1, 5);
    menu->GetItem(GridT{0, 2})->flags = ITEM_UNSELECTABLE;
    click(*menu, centre(*menu, GridT{0, 2}));
    EXPECT_TRUE(selects.empty());
    EXPECT_EQ(menu->cursor, (GridT{0, 0}));
}

TEST_F(GridInput, PressDragAwayAndBackStillClicks)
{
    auto menu = menu_with(1, 5);
    const POINT a = centre(*menu, GridT{0, 1}), b = centre(*menu, GridT{0, 3});
    send(*menu, INPUT_POINTER, 0, a.x, a.y);
    send(*menu, INPUT_MOUSE_LEFT, EVENT_DOWN, a.x, a.y);
    // While the button is down the pressed cell keeps the pointer. Moving over row 3 is answered
    // with INPUT_TAKEN and the cursor stays on row 1, where plain hovering would have moved it.
    EXPECT_EQ(send(*menu, INPUT_POINTER, 0, b.x, b.y), INPUT_TAKEN);
    EXPECT_EQ(menu->cursor, (GridT{0, 1}));
    EXPECT_EQ(send(*menu, INPUT_POINTER, 0, a.x, a.y), INPUT_POINTER_OVER);
    send(*menu, INPUT_MOUSE_LEFT, 0, a.x, a.y);
    ASSERT_EQ(selects.size(), 1u);
    EXPECT_EQ(selects[0].cell, (GridT{0, 1}));
}

// The counterpart of the previous test: the pointer does not come back before the release, so the
// press is dropped and the cursor keeps the row that was pressed.
TEST_F(GridInput, ReleaseOnAnotherCellIsNoClick)
{
    auto menu = menu_with(1, 5);
    const POINT a = centre(*menu, GridT{0, 1}), b = centre(*menu, GridT{0, 3});
    send(*menu, INPUT_POINTER, 0, a.x, a.y);
    send(*menu, INPUT_MOUSE_LEFT, EVENT_DOWN, a.x, a.y);
    send(*menu, INPUT_POINTER, 0, b.x, b.y);
    send(*menu, INPUT_MOUSE_LEFT, 0, b.x, b.y);
    EXPECT_TRUE(selects.empty());
    EXPECT_EQ(menu->cursor, (GridT{0, 1}));
}

TEST_F(GridInput, RightClickCancelsWithoutACell)
{
    auto menu = menu_with(1, 5);
    click(*menu, POINT{20, 20}, INPUT_MOUSE_RIGHT); // outside the menu: cancel without cell
    ASSERT_EQ(selects.size(), 1u);
    EXPECT_FALSE(selects[0].decided);
    EXPECT_FALSE(selects[0].cell.has_value());
}

// An arrow acts at the press, not at the release, and again on each repeat: row 0, then 1, then 2.
// Its release must not count as a click on a cell.
TEST_F(GridInput, HoldingTheDownArrowRepeatsButACellDoesNot)
{
    auto menu = menu_with(1, 40);
    const AppearancePlacement& down = menu->arrows[2].placement;
    const int x = int(down.x), y = int(down.y);
    send(*menu, INPUT_MOUSE_LEFT, EVENT_DOWN, x, y);
    EXPECT_EQ(menu->cursor.row, 1);
    send(*menu, INPUT_MOUSE_LEFT, EVENT_DOWN | EVENT_REPEAT, x, y);
    EXPECT_EQ(menu->cursor.row, 2);
    send(*menu, INPUT_MOUSE_LEFT, 0, x, y);
    EXPECT_TRUE(selects.empty());

    const POINT cell = centre(*menu, GridT{0, 5});
    send(*menu, INPUT_POINTER, 0, cell.x, cell.y);
    send(*menu, INPUT_MOUSE_LEFT, EVENT_DOWN, cell.x, cell.y);
    // Taken after the press, so the comparison below covers the repeat event alone.
    const GridT before = menu->cursor;
    send(*menu, INPUT_MOUSE_LEFT, EVENT_DOWN | EVENT_REPEAT, cell.x, cell.y);
    EXPECT_EQ(menu->cursor, before);
}

// With one column, left and right have no column to move to and page instead. A page is the ten
// visible rows, so right goes from row 0 to 10 and left goes back. With two columns the same key
// changes the column.
TEST_F(GridInput, SingleColumnPagesWithLeftAndRight)
{
    auto menu = menu_with(1, 40);
    send(*menu, INPUT_RIGHT, EVENT_DOWN);
    EXPECT_EQ(menu->cursor.row, 10);
    send(*menu, INPUT_LEFT, EVENT_DOWN);
    EXPECT_EQ(menu->cursor.row, 0);
    auto wide = menu_with(2, 40);
    send(*wide, INPUT_RIGHT, EVENT_DOWN);
    EXPECT_EQ(wide->cursor, (GridT{1, 0}));
}

TEST_F(GridInput, KeyReleasesAndUnlistedRepeatsAreIgnored)
{
    auto menu = menu_with(1, 40);
    // The release is answered like a handled event although it moves nothing.
    EXPECT_EQ(send(*menu, INPUT_DOWN, 0), 3u);
    EXPECT_EQ(menu->cursor.row, 0);
    send(*menu, INPUT_DOWN, EVENT_DOWN | EVENT_REPEAT);
    EXPECT_EQ(menu->cursor.row, 1);
    send(*menu, INPUT_DECIDE, EVENT_DOWN | EVENT_REPEAT);
    EXPECT_TRUE(selects.empty()) << "decide is above the auto-repeat limit";
    send(*menu, INPUT_DECIDE, EVENT_DOWN);
    EXPECT_EQ(selects.size(), 1u);
}

TEST_F(GridInput, NoRepeatDecideOnFlaggedItems)
{
    auto menu = menu_with(1, 4);
    // Raising the limit lets a repeated decide through. At the default it would be dropped before
    // the item's flag was looked at, and the second half of the test would prove nothing.
    menu->auto_repeat_limit = 20;
    send(*menu, INPUT_DECIDE, EVENT_DOWN | EVENT_REPEAT);
    EXPECT_EQ(selects.size(), 1u);
    menu->GetItem(GridT{0, 0})->flags = ITEM_NO_REPEAT_DECIDE;
    send(*menu, INPUT_DECIDE, EVENT_DOWN | EVENT_REPEAT);
    EXPECT_EQ(selects.size(), 1u);
}

// The event alone is not enough when the rule is on: the key state from the latest poll must show
// an accepted key down. A refused decide is still answered as handled, so it cannot fall through
// to a widget behind.
TEST_F(GridInput, DecideNeedsAHeldKey)
{
    auto menu = menu_with(1, 4);
    menu->decide_needs_key = true;
    EXPECT_EQ(send(*menu, INPUT_DECIDE, EVENT_DOWN), 3u) << "consumed";
    EXPECT_TRUE(selects.empty());
    poll({VK_RETURN});
    send(*menu, INPUT_DECIDE, EVENT_DOWN);
    EXPECT_EQ(selects.size(), 1u);
    poll({0xC3});
    send(*menu, INPUT_DECIDE, EVENT_DOWN);
    EXPECT_EQ(selects.size(), 2u);
    // Releases everything, so the refused cancel below can be put down to no key being held.
    poll();
    menu->cancel_needs_key = true;
    send(*menu, INPUT_CANCEL, EVENT_DOWN);
    EXPECT_EQ(selects.size(), 2u);
    poll({VK_SPACE});
    send(*menu, INPUT_CANCEL, EVENT_DOWN);
    EXPECT_EQ(selects.size(), 3u);
}

TEST_F(GridInput, ItemFlagsDropTheCellOfADecideOrCancel)
{
    auto menu = menu_with(1, 4);
    // With this switch off a cancel carries the cursor's cell. The item's flag then shows its
    // reach: the decide loses its cell, while the cancel on the same item keeps it.
    menu->cancel_without_cell = false;
    menu->GetItem(GridT{0, 0})->flags = ITEM_DECIDE_NO_CELL;
    send(*menu, INPUT_DECIDE, EVENT_DOWN);
    send(*menu, INPUT_CANCEL, EVENT_DOWN);
    ASSERT_EQ(selects.size(), 2u);
    EXPECT_FALSE(selects[0].cell.has_value());
    EXPECT_EQ(selects[1].cell, (GridT{0, 0}));
    EXPECT_FALSE(selects[1].from_mouse);
}

TEST_F(GridInput, WheelAtTheWrapEdgeWaitsForASlowerStep)
{
    auto menu = menu_with(1, 40);
    menu->SetWrap(false, true);
    send(*menu, INPUT_WHEEL_UP, EVENT_DOWN);
    EXPECT_EQ(menu->cursor.row, 39) << "one step wraps to the last row";
    // Puts the cursor back on the edge without a wheel event, so the time and direction of the
    // last wheel step stay as they were.
    menu->SetCursor(GridT{0, 0}, true);
    world_t::clock += 0.1;
    send(*menu, INPUT_WHEEL_UP, EVENT_DOWN);
    EXPECT_EQ(menu->cursor.row, 0) << "a quick second step on row 0 does nothing";
    // This step comes 0.5 s after the refused one and 0.6 s after the wrap, long enough by either
    // measure.
    world_t::clock += 0.5;
    send(*menu, INPUT_WHEEL_UP, EVENT_DOWN);
    EXPECT_EQ(menu->cursor.row, 39);
    world_t::clock += 0.1;
    send(*menu, INPUT_WHEEL_DOWN, EVENT_DOWN);
    EXPECT_EQ(menu->cursor.row, 0) << "the direction changed: it wraps";
}

// In a two-column menu an unreplaced right would end at (1, 0), so (0, 1) proves the replacement.
// The second event passes both hooks, and the filter's list holds INPUT_DOWN, not INPUT_LAST_ROW:
// the filter sees the identifier before the override has changed it.
TEST_F(GridInput, InputHooksReplaceTheIdentifier)
{
    auto menu = menu_with(2, 10);
    std::vector<int> filtered;
    menu->InputFilterHook = [&](CMenu2&, Input_ID id, bool, bool, bool) {
        filtered.push_back(id);
        return id == INPUT_RIGHT ? INPUT_DOWN : INPUT_NONE;
    };
    send(*menu, INPUT_RIGHT, EVENT_DOWN);
    EXPECT_EQ(menu->cursor, (GridT{0, 1}));
    menu->InputOverrideHook = [](CMenu2&, Input_ID id, bool, bool, bool) {
        return id == INPUT_DOWN ? INPUT_LAST_ROW : INPUT_NONE;
    };
    send(*menu, INPUT_DOWN, EVENT_DOWN);
    EXPECT_EQ(menu->cursor, (GridT{0, 9}));
    EXPECT_EQ(filtered, (std::vector<int>{INPUT_RIGHT, INPUT_DOWN}));
}

TEST_F(GridInput, DraggingTheThumbScrollsAndMovesTheCursor)
{
    auto menu = menu_with(1, 40);
    auto* bar = dynamic_cast<CScrollBarAppearance*>(menu->bars[0].appearance.get());
    ASSERT_NE(bar, nullptr);
    const FloatRect thumb = bar->GetThumbRect(menu->bars[0].placement);
    const int x = int((thumb.left + thumb.right) / 2), y = int(thumb.top + 5);
    ASSERT_EQ(menu->HitTest(float(x), float(y), false), (HitResult{HIT_THUMB, 0}));
    send(*menu, INPUT_MOUSE_LEFT, EVENT_DOWN, x, y);
    EXPECT_EQ(send(*menu, INPUT_POINTER, 0, x + 10, y + 100), 0xBu);
    // The distance the thumb can move, which stands for the whole scroll range. If it were 180
    // pixels and the range 720, a drag of 100 would scroll by 400, and round(400 / 24) would put
    // the cursor on row 17.
    const float travel = bar->length * (1 - bar->page_fraction);
    const float delta = std::trunc(100 * (menu->content_h - menu->view_h) / travel);
    EXPECT_EQ(menu->requested_y, delta);
    EXPECT_EQ(menu->cursor.row, int(std::round(delta / 24)));
    // Far off the bar the drag lets go: the view and cursor return to the press.
    send(*menu, INPUT_POINTER, 0, x + 200, y + 100);
    EXPECT_EQ(menu->requested_y, 0.0f);
    EXPECT_EQ(menu->cursor.row, 0);
}

TEST_F(GridInput, ThumbDragAsksTheHooksCellByCell)
{
    auto menu = menu_with(1, 40);
    int asked = 0;
    // The last argument tells a trial question from a real event. Only trial questions are
    // counted, and the answer INPUT_CANCEL refuses the step, so the view must stay at 0 despite a
    // drag of 100 pixels.
    menu->InputFilterHook = [&](CMenu2&, Input_ID, bool, bool, bool probe) {
        asked += probe ? 1 : 0;
        return INPUT_CANCEL; // refuse every step
    };
    auto* bar = dynamic_cast<CScrollBarAppearance*>(menu->bars[0].appearance.get());
    const FloatRect thumb = bar->GetThumbRect(menu->bars[0].placement);
    const int x = int((thumb.left + thumb.right) / 2), y = int(thumb.top + 5);
    send(*menu, INPUT_MOUSE_LEFT, EVENT_DOWN, x, y);
    send(*menu, INPUT_POINTER, 0, x, y + 100);
    EXPECT_GT(asked, 0);
    EXPECT_EQ(menu->requested_y, 0.0f);
}

TEST_F(GridInput, MouseMoveHookCanSwallowMoves)
{
    auto menu = menu_with(1, 5);
    // Returning false drops the move before it reaches the cursor. The menu then answers 0, which
    // leaves the pointer event to other widgets.
    menu->MouseMoveHook = [](CMenu2&, int, int, GridT, int kind) { return kind != 1; };
    const POINT p = centre(*menu, GridT{0, 3});
    EXPECT_EQ(send(*menu, INPUT_POINTER, 0, p.x, p.y), 0u);
    EXPECT_EQ(menu->cursor.row, 0);
}

TEST_F(GridInput, OwnerMayDropTheMenuFromItsSelectHook)
{
    std::shared_ptr<CMenu2> owner;
    int destroyed = 0;
    owner = make_menu(100, 100, 300, 240, [&](CMenu2&, bool, const GridT*, bool) { owner.reset(); });
    fill(*owner, 3);
    owner->DestroyHook = [&](CMenu2&) { ++destroyed; };
    std::weak_ptr<CMenu2> watch = owner;
    // The select callback empties owner during the call, so the event goes through a plain
    // pointer, and dispatch alone keeps the menu alive until the block ends. Only then may
    // DestroyHook run, exactly once.
    CMenu2* raw = owner.get();
    {
        // The registry holds a reference while it offers an event.
        std::shared_ptr<CWidget> dispatch = owner;
        raw->OnInput(InputEvent{INPUT_DECIDE, EVENT_DOWN, 0, 0}, 0);
        EXPECT_FALSE(owner);
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(destroyed, 1);
}

TEST_F(GridInput, BalloonOfTheHoveredCell)
{
    auto menu = menu_with(1, 5);
    menu->GetItem(GridT{0, 2})->second_text = L"About this row";
    const POINT p = centre(*menu, GridT{0, 2});
    send(*menu, INPUT_POINTER, 0, p.x, p.y);
    EXPECT_NE(menu->balloon_request.id, 0u);
    EXPECT_EQ(menu->balloon_request.row, 2);
    ASSERT_TRUE(CWidgets::GetInstance().balloon_request);
    // The balloon is centred on the cell: left edge 100 plus half of the 300 width.
    EXPECT_EQ(CWidgets::GetInstance().balloon_request->x, 100 + 150.0f);
    const POINT q = centre(*menu, GridT{0, 1});
    // Row 1 has no second text, so moving there must withdraw the request from both the menu and
    // the registry, not just replace it.
    send(*menu, INPUT_POINTER, 0, q.x, q.y);
    EXPECT_EQ(menu->balloon_request.id, 0u);
    EXPECT_FALSE(CWidgets::GetInstance().balloon_request);
}

} // namespace
