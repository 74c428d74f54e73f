// The grid menu's cursor: the clamping setter that steps past unselectable items, the movers
// with their search order, wrapping and paging, and where the pointer is put on the cursor.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/grid_test_support.h"

using namespace ui_test;
using menu2::CMenu2;
using menu2::CMenu2Item;
using menu2::GridT;
using menu2::ITEM_UNSELECTABLE;

namespace {

using GridCursor = GridTest;

// Replaces the flags of the item instead of adding to them. ASSERT_NE leaves just this helper when
// the cell is missing; the calling test goes on.
void set_flags(CMenu2& menu, GridT cell, std::uint32_t flags)
{
    CMenu2Item* item = menu.GetItem(cell);
    ASSERT_NE(item, nullptr);
    item->flags = flags;
}

TEST_F(GridCursor, SetCursorClampsIntoTheGrid)
{
    auto menu = make_menu(0, 0, 300, 240);
    menu->SetColumnCount(2);
    fill(*menu, 5);
    // Two columns of five rows end at {1, 4}, so each coordinate is pulled back to its own limit.
    // The result says whether the cursor moved, which is why setting {0, 0} twice gives false the
    // second time.
    EXPECT_TRUE(menu->SetCursor(GridT{7, 9}, false));
    EXPECT_EQ(menu->cursor, (GridT{1, 4}));
    EXPECT_EQ(menu->previous_cursor, (GridT{0, 0}));
    EXPECT_TRUE(menu->SetCursor(GridT{-3, -1}, false));
    EXPECT_EQ(menu->cursor, (GridT{0, 0}));
    EXPECT_FALSE(menu->SetCursor(GridT{0, 0}, false));
}

TEST_F(GridCursor, SetCursorStepsPastUnselectableRowsAndTurnsBack)
{
    auto menu = make_menu(0, 0, 300, 240);
    fill(*menu, 6);
    set_flags(*menu, GridT{0, 3}, ITEM_UNSELECTABLE);
    set_flags(*menu, GridT{0, 4}, ITEM_UNSELECTABLE);
    set_flags(*menu, GridT{0, 5}, ITEM_UNSELECTABLE);
    std::vector<GridT> changes;
    menu->CursorChangedHook = [&](CMenu2&, GridT c) { changes.push_back(c); };
    // Downwards from row 0 to row 3: 4 and 5 are unselectable too, so it turns back to 2.
    EXPECT_TRUE(menu->SetCursor(GridT{0, 3}, false));
    EXPECT_EQ(menu->cursor, (GridT{0, 2}));
    // The hook fires once, with the cell where the search ended, not with the requested row 3 or
    // the rows tried on the way.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], (GridT{0, 2}));
}

// With no selectable row in either direction the search has to end and report failure, leaving the
// cursor where it was even though that row is unselectable too.
TEST_F(GridCursor, NothingSelectableLeavesTheCursor)
{
    auto menu = make_menu(0, 0, 300, 240);
    fill(*menu, 4, ITEM_UNSELECTABLE);
    EXPECT_FALSE(menu->SetCursor(GridT{0, 2}, false));
    EXPECT_EQ(menu->cursor, (GridT{0, 0}));
    EXPECT_FALSE(menu->MoveDown(1, false, false, false));
}

TEST_F(GridCursor, MoveUpBelowCaptionsScrollsThemIntoView)
{
    auto menu = make_menu(0, 0, 300, 240);
    fill(*menu, 40);
    set_flags(*menu, GridT{0, 0}, ITEM_UNSELECTABLE);
    set_flags(*menu, GridT{0, 1}, ITEM_UNSELECTABLE);
    ASSERT_TRUE(menu->SetCursor(GridT{0, 2}, false));
    // Two rows of scroll put the cursor's row 2 at the top and hide the captions above it.
    menu->SetScroll(0, 48);
    // The result speaks for the cursor alone: it is false because no selectable row lies above,
    // yet the view has scrolled back to 0 to show the captions.
    EXPECT_FALSE(menu->MoveUp(1, false, false, true));
    EXPECT_EQ(menu->cursor, (GridT{0, 2}));
    EXPECT_EQ(menu->requested_y, 0.0f);
}

TEST_F(GridCursor, MoveRightSearchesBeyondThenBetween)
{
    auto menu = make_menu(0, 0, 400, 240);
    menu->SetColumnCount(4);
    fill(*menu, 2);
    set_flags(*menu, GridT{3, 0}, ITEM_UNSELECTABLE);
    ASSERT_TRUE(menu->SetCursor(GridT{1, 0}, false));
    // Five steps from column 1 overshoot, so the target is the last column, 3. That one is
    // unselectable and nothing lies beyond it, so the search goes back to the columns between and
    // finds 2.
    EXPECT_TRUE(menu->MoveRight(5, false, false, false));
    EXPECT_EQ(menu->cursor, (GridT{2, 0}));
}

TEST_F(GridCursor, MoveLeftTakesTheNearestSelectableBeyondTheTarget)
{
    auto menu = make_menu(0, 0, 400, 240);
    menu->SetColumnCount(4);
    fill(*menu, 1);
    set_flags(*menu, GridT{1, 0}, ITEM_UNSELECTABLE);
    ASSERT_TRUE(menu->SetCursor(GridT{3, 0}, false));
    // Two steps from column 3 aim at column 1, which is unselectable. Column 0 beyond the target
    // is preferred to column 2, which was passed on the way.
    EXPECT_TRUE(menu->MoveLeft(2, false, false, false));
    EXPECT_EQ(menu->cursor, (GridT{0, 0}));
}

TEST_F(GridCursor, WrapOnlyOnAFreshPress)
{
    auto menu = make_menu(0, 0, 300, 240);
    menu->SetColumnCount(3);
    fill(*menu, 2);
    menu->SetWrap(true, false);
    ASSERT_TRUE(menu->SetCursor(GridT{2, 0}, false));
    // The second argument marks a repeated press. A held key stops at the last column, and a new
    // press is needed to wrap to the first.
    EXPECT_FALSE(menu->DoInput(menu2::INPUT_RIGHT, true, false));
    EXPECT_EQ(menu->cursor.column, 2);
    EXPECT_TRUE(menu->DoInput(menu2::INPUT_RIGHT, false, false));
    EXPECT_EQ(menu->cursor.column, 0);
    EXPECT_TRUE(menu->DoInput(menu2::INPUT_LEFT, false, false));
    EXPECT_EQ(menu->cursor.column, 2);
}

TEST_F(GridCursor, VerticalWrapAndPaging)
{
    auto menu = make_menu(0, 0, 300, 240);
    fill(*menu, 40);
    menu->SetWrap(false, true);
    EXPECT_TRUE(menu->DoInput(menu2::INPUT_UP, false, false));
    EXPECT_EQ(menu->cursor.row, 39);
    EXPECT_TRUE(menu->DoInput(menu2::INPUT_FIRST_ROW, false, false));
    EXPECT_EQ(menu->cursor.row, 0);
    // A page keeps the cursor's place on the screen: the view moves by as many rows.
    EXPECT_TRUE(menu->DoInput(menu2::INPUT_PAGE_DOWN, false, false));
    EXPECT_EQ(menu->cursor.row, 10);
    EXPECT_EQ(menu->requested_y, 240.0f);
    EXPECT_TRUE(menu->DoInput(menu2::INPUT_LAST_ROW, false, false));
    EXPECT_EQ(menu->cursor.row, 39);
    // The largest scroll, 40 * 24 - 240 = 720, puts the last row at the bottom of the view.
    EXPECT_EQ(menu->requested_y, 960.0f - 240.0f);
}

// Unlike SetCursor, MoveCursorTo does not clamp. Row 40 is one past the last, so the result is
// neither valid nor moved and the scroll of 96 stays.
TEST_F(GridCursor, MoveCursorToPastTheEndChangesNothing)
{
    auto menu = make_menu(0, 0, 300, 240);
    fill(*menu, 40);
    menu->SetScroll(0, 96);
    const auto r = menu->MoveCursorTo(GridT{0, 40}, false, false, -1);
    EXPECT_FALSE(r.valid);
    EXPECT_FALSE(r.moved);
    EXPECT_EQ(menu->requested_y, 96.0f);
    const auto negative = menu->MoveCursorTo(GridT{-1, 0}, false, false, -1);
    EXPECT_FALSE(negative.valid);
    const auto ok = menu->MoveCursorTo(GridT{0, 20}, false, false, -1);
    EXPECT_TRUE(ok.valid);
    EXPECT_TRUE(ok.moved);
    // Row 20 ends at 21 * 24 = 504, and taking off the 240-pixel view gives a scroll of 264.
    EXPECT_EQ(menu->requested_y, 20 * 24.0f + 24 - 240);
}

TEST_F(GridCursor, CursorPlacementFollowsTheOriginCell)
{
    auto menu = make_menu(100, 50, 300, 240);
    menu->SetColumnCount(3);
    fill(*menu, 40);
    menu->SetCursor(GridT{2, 15}, true);
    menu->UpdateCursor();
    EXPECT_EQ(menu->cursor_placement.x, 100.0f + 200.0f);
    // Showing row 15 needs a scroll of 16 * 24 - 240 = 144, which makes row 6 the origin. The
    // cursor therefore stands 15 - 6 = 9 rows below the top.
    EXPECT_EQ(menu->cursor_placement.y, 50.0f + 9 * 24.0f);
    EXPECT_TRUE(menu->cursor_visible);
    // The flag hides the cursor without making the cell invalid: GetCursorItem still returns the
    // item.
    menu->GetItem(GridT{2, 15})->flags = menu2::ITEM_HIDE_CURSOR;
    EXPECT_NE(menu->GetCursorItem(), nullptr);
    menu->UpdateCursor();
    EXPECT_FALSE(menu->cursor_visible);
}

TEST_F(GridCursor, CursorAppearanceFollowsFocusAndGroup)
{
    auto menu = make_menu(0, 0, 300, 240);
    fill(*menu, 4);
    std::vector<std::string> notices;
    menu->FocusHook = [&](CMenu2&, bool on) { notices.push_back(on ? "focus" : "blur"); };
    menu->FrontGroupHook = [&](CMenu2&, bool in) { notices.push_back(in ? "front" : "behind"); };
    menu2::CWidgets::GetInstance().RestoreOrder();
    menu->UpdateCursor();
    ASSERT_NE(menu->cursor_appearance, nullptr);
    EXPECT_EQ(menu->cursor_appearance->state, 0);
    EXPECT_FALSE(menu->cursor_appearance->inactive);

    auto other = make_menu(0, 0, 100, 100);
    menu2::CWidgets::GetInstance().BringToFront(other.get());
    menu2::CWidgets::GetInstance().RestoreOrder();
    // The appearance takes on the new focus and group when UpdateCursor runs, so it is called
    // again after the order has changed.
    menu->UpdateCursor();
    EXPECT_EQ(menu->cursor_appearance->state, 2);
    EXPECT_TRUE(menu->cursor_appearance->inactive);
    EXPECT_EQ(menu->DrawState(), 2);
    // Gaining comes as group first, then focus, and losing follows the same order.
    EXPECT_EQ(notices, (std::vector<std::string>{"front", "focus", "behind", "blur"}));
}

TEST_F(GridCursor, PointerLandsInsideTheCellsRightEdge)
{
    auto menu = make_menu(100, 50, 300, 240);
    menu->SetColumnCount(3);
    fill(*menu, 4);
    menu->SetCursor(GridT{1, 2}, false);
    const POINT p = menu->CursorPointerPoint();
    // The pointer goes 6 pixels left of the cell's right edge and 3 above its bottom.
    EXPECT_EQ(p.x, 100 + 200 - 6);
    EXPECT_EQ(p.y, 50 + 48 + 24 - 3);

    auto narrow = make_menu(0, 0, 30, 240);
    narrow->SetColumnCount(3); // cells of 10 pixels
    fill(*narrow, 2);
    narrow->SetCursor(GridT{1, 0}, false);
    // The cell spans 10 to 20, and an inset of 6 would give 14. In a cell this narrow the pointer
    // stays at the middle, 15, instead of going past it.
    EXPECT_EQ(narrow->CursorPointerPoint().x, 15);
}

TEST_F(GridCursor, WarpGlidesUnlessForced)
{
    auto menu = make_menu(0, 0, 300, 240);
    fill(*menu, 4);
    menu->SetCursor(GridT{0, 1}, false);
    EXPECT_TRUE(menu->WarpMouseToCursor(false, false));
    // The target is the same inset point as above: 300 - 6 = 294 and 2 * 24 - 3 = 45.
    EXPECT_EQ(world_t::glide.x, 294);
    EXPECT_EQ(world_t::glide.y, 45);
    EXPECT_TRUE(menu->WarpMouseToCursor(true, true));
    // With both arguments true the call succeeds without leaving a glide target; -1 means none is
    // set.
    EXPECT_EQ(world_t::glide.x, -1);
    // With automatic cursor movement switched off, an unforced warp is refused.
    ui::host().cursor_auto_move = 0;
    EXPECT_FALSE(menu->WarpMouseToCursor(false, false));
}

} // namespace
