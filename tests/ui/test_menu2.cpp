// The grid menu: items and columns, construction and destruction, the lazy layout with automatic
// sizes, scrolling and snapping, the decorations, and what a draw hands to the draw hooks.
#include <windows.h>
#include <d3d9.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <vector>

#include "engine/graphic/device_link.h"
#include "tests/ui/grid_test_support.h"
#include "tests/ui/recording_device.h"

using namespace ui_test;
using menu2::CMenu2;
using menu2::CMenu2Item;
using menu2::GridT;

namespace {

using GridMenu = GridTest;

// Even with no items the menu has one column, so a column count of 1 says nothing about content.
// The missing first cell is reported as a null pointer.
TEST_F(GridMenu, NewMenuHasOneEmptyColumn)
{
    auto menu = make_menu(0, 0, 300, 200);
    EXPECT_EQ(menu->GetColumnCount(), 1);
    EXPECT_EQ(menu->GetItem(GridT{0, 0}), nullptr);
    EXPECT_EQ(menu->GetMaxRowCount(), 0u);
    EXPECT_TRUE(menu->IsRegistered());
}

TEST_F(GridMenu, GetItemAddressesRowHeadersAndRefusesOutOfRange)
{
    auto menu = make_menu(0, 0, 300, 200);
    ASSERT_TRUE(menu->SetColumnCount(2));
    fill(*menu, 3);
    // Column -1 holds the row headers. The item appended here becomes the header of row 0 and is
    // read back at GridT{-1, 0}.
    menu->SetInsertionColumn(-1);
    menu->AppendItem(CMenu2Item(0, L"head0", any::CAny()));
    ASSERT_NE(menu->GetItem(GridT{-1, 0}), nullptr);
    EXPECT_EQ(menu->GetItem(GridT{-1, 0})->text, L"head0");
    EXPECT_EQ(menu->GetItem(GridT{1, 2})->text, L"c1r2");
    // With two columns of three rows and a single row header, these are one column too far left,
    // one too far right, the row after the last, a row header that was never added, and the column
    // header row, which GetItem does not serve.
    for (GridT out : {GridT{-2, 0}, GridT{2, 0}, GridT{0, 3}, GridT{-1, 1}, GridT{0, -1}})
        EXPECT_EQ(menu->GetItem(out), nullptr) << out.column << "," << out.row;
    EXPECT_EQ(menu->GetItemAt(-1, 5), nullptr);
    EXPECT_EQ(menu->GetMaxRowCount(), 3u);
}

// AppendItem, GetItemCount, GetInsertionRows and ClearColumn all work on the current insertion
// column, so a caller has to select the column before using them. It is -1, the row headers, when
// this test starts.
TEST_F(GridMenu, InsertionColumnChoosesWhereItemsGo)
{
    auto menu = make_menu(0, 0, 300, 200);
    menu->SetColumnCount(2);
    EXPECT_EQ(menu->GetInsertionColumn(), -1);
    menu->AppendItem(CMenu2Item(0, L"head", any::CAny()));
    menu->SetInsertionColumn(1);
    menu->AppendItem(CMenu2Item(0, L"one", any::CAny()));
    menu->AppendItem(CMenu2Item(0, L"two", any::CAny()));
    EXPECT_EQ(menu->GetItemCount(), 2);
    EXPECT_EQ(&menu->GetInsertionRows().front(), menu->GetItem(GridT{1, 0}));
    menu->SetInsertionColumn(5); // not a column: kept as it was
    EXPECT_EQ(menu->GetInsertionColumn(), 1);
    // Empties the insertion column, here column 1, and nothing else: the row header appended at
    // the start is still there when column -1 is selected again.
    menu->ClearColumn();
    EXPECT_EQ(menu->GetItemCount(), 0);
    menu->SetInsertionColumn(-1);
    EXPECT_EQ(menu->GetItemCount(), 1);
    EXPECT_EQ(menu->GetInsertionRows().front().text, L"head");
}

// A request for 0 columns succeeds but leaves one. The count may not shrink so far that the
// insertion column disappears: with insertion column 2, counts of 2 and 1 are refused and the menu
// keeps its 3, while growing to 4 is accepted.
TEST_F(GridMenu, SetColumnCountKeepsAtLeastOneAndGuardsTheInsertionColumn)
{
    auto menu = make_menu(0, 0, 300, 200);
    EXPECT_TRUE(menu->SetColumnCount(0));
    EXPECT_EQ(menu->GetColumnCount(), 1);
    ASSERT_TRUE(menu->SetColumnCount(3));
    menu->SetInsertionColumn(2);
    EXPECT_FALSE(menu->SetColumnCount(2));
    EXPECT_FALSE(menu->SetColumnCount(1));
    EXPECT_EQ(menu->GetColumnCount(), 3);
    EXPECT_TRUE(menu->SetColumnCount(4));
}

// The third colour is derived from the first by halving red, green and blue, rounding down, and
// keeping alpha. For 0x80FF4020 that is FF to 7F, 40 to 20 and 20 to 10, with alpha still 80. An
// item built without a colour gets the same third colour as a white one.
TEST_F(GridMenu, ItemColoursFromOneColour)
{
    const CMenu2Item white(0, L"a", 0xFFFFFFFFu, any::CAny());
    EXPECT_EQ(white.colours[0], 0xFFFFFFFFu);
    EXPECT_EQ(white.colours[1], 0xFFFFFFFFu);
    EXPECT_EQ(white.colours[2], 0xFF7F7F7Fu);
    const CMenu2Item faint(0, L"a", 0x80FF4020u, any::CAny());
    EXPECT_EQ(faint.colours[2], 0x807F2010u);
    const CMenu2Item plain(0, L"a", any::CAny());
    EXPECT_EQ(plain.colours[2], 0xFF7F7F7Fu);
    EXPECT_EQ(plain.revision, 1);
}

TEST_F(GridMenu, HeaderAssignmentBumpsRevisionAndDropsLayout)
{
    auto menu = make_menu(0, 0, 300, 200);
    // GridT{0, 0} is the first body cell, not the header above it, so it stays null in a menu
    // without items.
    CMenu2Item* header = menu->GetItem(GridT{0, 0});
    EXPECT_EQ(header, nullptr);
    ASSERT_TRUE(menu->SetColumnHeader(CMenu2Item(0x10000, L"Name", any::CAny(std::int32_t(4))), 0));
    // Draw once so the header gets a layout.
    menu->Draw(false);
    menu->Draw(false);
    // The menu has one column, so column 1 is refused and the call leaves no header behind.
    EXPECT_FALSE(menu->SetColumnHeader(CMenu2Item(0, L"x", any::CAny()), 1));
    EXPECT_EQ(menu->GetColumnHeader(1), nullptr);
    ASSERT_NE(menu->GetColumnHeader(0), nullptr);
    EXPECT_EQ(menu->GetColumnHeader(0)->text, L"Name");
    const CMenu2Item copy(0x10000, L"Other", any::CAny(L"text"));
    ASSERT_TRUE(menu->SetColumnHeader(copy, 0));
    // Assigning the same item again still counts as a change; the revision goes up without
    // comparing contents.
    ASSERT_TRUE(menu->SetColumnHeader(copy, 0));
    // The header is not reachable through GetItem; check through a draw hook.
    std::vector<std::wstring> headers;
    std::vector<int> revisions;
    menu->DrawItemHook = [&](CMenu2&, const CMenu2Item::SDrawParam& p) {
        if (p.row == -1) {
            headers.push_back(p.item->text);
            revisions.push_back(p.item->revision);
            // A layout made for the old text would be stale, so after an assignment the hook must
            // see the item without one.
            EXPECT_EQ(p.item->layout, nullptr);
        }
    };
    menu->Draw(false);
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0], L"Other");
    EXPECT_EQ(revisions[0], 4); // 1, then three assignments
}

TEST_F(GridMenu, ItemCopiesOwnTheirValue)
{
    any::array_t list{any::CAny(L"one"), any::CAny(std::int32_t(2))};
    CMenu2Item a(0, L"a", any::CAny(list));
    // The copy has to hold its own array. Clearing a.value on the next line would otherwise take
    // the list away from b as well.
    CMenu2Item b = a;
    a.value = any::CAny();
    ASSERT_NE(b.value.array(), nullptr);
    EXPECT_EQ(*(*b.value.array())[0].string(), L"one");
    CMenu2Item c(0, L"c", any::CAny());
    c = std::move(b);
    // Assignment raises the target's revision from the 1 of a new item to 2, even when the value
    // is moved in. The moved-from item reads 2 as well.
    EXPECT_EQ(c.revision, 2);
    EXPECT_EQ(b.revision, 2);
    EXPECT_EQ(c.value.kind(), any::KIND_ARRAY);
}

// GetItemRow gives 0 for a value that is not an integer, so 0 alone does not tell row 0 from an
// item without a row. SetItemRow replaces such a value with an unsigned integer, but keeps a
// signed one signed.
TEST_F(GridMenu, ItemRowsReadIntegerValues)
{
    CMenu2Item a(0, L"a", any::CAny(std::int32_t(7)));
    EXPECT_EQ(CMenu2::GetItemRow(a), 7);
    CMenu2Item b(0, L"b", any::CAny(L"x"));
    EXPECT_EQ(CMenu2::GetItemRow(b), 0);
    CMenu2::SetItemRow(b, 9);
    EXPECT_EQ(b.value.kind(), any::KIND_UINT);
    EXPECT_EQ(CMenu2::GetItemRow(b), 9);
    CMenu2::SetItemRow(a, 3);
    EXPECT_EQ(a.value.kind(), any::KIND_INT);
    EXPECT_EQ(CMenu2::GetItemRow(a), 3);
}

TEST_F(GridMenu, ClearEmptiesEveryColumnAndBlanksHeaders)
{
    auto menu = make_menu(0, 0, 300, 200);
    menu->SetColumnCount(2);
    fill(*menu, 4);
    menu->SetColumnHeader(CMenu2Item(0, L"H", any::CAny()), 1);
    // Clear drops the items and the header content but not the columns themselves. The column
    // header height reaches 0 once UpdateItemMetrics has measured again.
    menu->Clear();
    EXPECT_EQ(menu->GetMaxRowCount(), 0u);
    EXPECT_EQ(menu->GetColumnCount(), 2);
    menu->UpdateItemMetrics();
    EXPECT_EQ(menu->column_header_cell_h, 0.0f);
}

// The menu dies at the end of the inner scope while it still holds items. That must run
// DestroyHook once, must not report a selection through the callback given to make_menu, and must
// take the menu out of the widget registry.
TEST_F(GridMenu, DestructionCallsOnlyTheDestroyHook)
{
    int destroyed = 0, selected = 0;
    {
        auto menu = make_menu(0, 0, 300, 200, [&](CMenu2&, bool, const GridT*, bool) { ++selected; });
        menu->DestroyHook = [&](CMenu2&) { ++destroyed; };
        fill(*menu, 2);
    }
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(selected, 0);
    EXPECT_TRUE(menu2::CWidgets::GetInstance().entries.empty());
}

TEST_F(GridMenu, AdvanceReachesTheAdvanceHook)
{
    auto menu = make_menu(0, 0, 300, 200);
    double total = 0;
    menu->AdvanceHook = [&](CMenu2&, double s) { total += s; };
    // The menu is advanced through the shared registry, not by a direct call, so this also shows
    // that construction registered it there. A second call of the hook would make the total 0.5.
    menu2::CAdvancables::GetInstance().AdvanceAll(0.25);
    EXPECT_DOUBLE_EQ(total, 0.25);
}

// --- layout ----------------------------------------------------------------------------------

TEST_F(GridMenu, ThreeColumnsShareTheWidth)
{
    auto menu = make_menu(0, 0, 300, 200);
    menu->SetColumnCount(3);
    fill(*menu, 2);
    // The layout is lazy: cell and view sizes are valid after the update steps have run. Here 300
    // / 3 gives cells of 100, and the content exactly fills the view, which leaves nothing to
    // scroll sideways.
    menu->RunUpdateSteps();
    EXPECT_EQ(menu->cell_w, 100.0f);
    EXPECT_EQ(menu->view_w, 300.0f);
    EXPECT_EQ(menu->content_w, 300.0f);
    EXPECT_FALSE(menu->can_scroll_x);
}

// Row headers without a width of their own count as one more column: 300 / (2 + 1) = 100. The body
// keeps the remaining 200 pixels and begins at 100, right of the headers.
TEST_F(GridMenu, DerivedRowHeadersTakeOneCell)
{
    auto menu = make_menu(0, 0, 300, 200);
    menu->SetColumnCount(2);
    fill(*menu, 2);
    menu->SetInsertionColumn(-1);
    menu->AppendItem(CMenu2Item(0, L"first", any::CAny()));
    menu->RunUpdateSteps();
    EXPECT_EQ(menu->cell_w, 100.0f);
    EXPECT_EQ(menu->row_header_cell_w, 100.0f);
    EXPECT_EQ(menu->view_w, 200.0f);
    EXPECT_EQ(menu->visible.left, 100.0f);
}

TEST_F(GridMenu, LineHeightFollowsTheFontHeight)
{
    struct case_t {
        int height;
        float line;
    } cases[] = {{-20, 24}, {20, 24}, {21, 25}, {25, 30}};
    // The cases fit 1.2 times the font height with the fraction dropped: 21 gives 25.2, so 25. The
    // sign of the height does not matter, as -20 and 20 both give 24.
    for (const case_t& c : cases) {
        auto menu = std::make_shared<CMenu2>(0.0f, 0.0f, 300.0f, 200.0f);
        menu->SetFont(c.height, 7);
        menu->RunUpdateSteps();
        EXPECT_EQ(menu->cell_h, c.line) << c.height;
    }
    auto bare = std::make_shared<CMenu2>(0.0f, 0.0f, 300.0f, 200.0f);
    bare->RunUpdateSteps();
    EXPECT_EQ(bare->cell_h, 24.0f) << "no font";
}

TEST_F(GridMenu, SetScrollClampsThenSnapsToRows)
{
    // 11 rows of 24 = 264, view 224: the content is 40 pixels taller.
    auto menu = make_menu(0, 0, 300, 224);
    fill(*menu, 11);
    // The request is first limited to 0..40, then rounded up to whole rows for the applied value:
    // 40 / 24 is more than 1, so two rows, 48. The applied scroll may therefore exceed the largest
    // requested one, which lets the last row show in full.
    EXPECT_TRUE(menu->SetScroll(-10, 1000));
    EXPECT_EQ(menu->requested_x, 0.0f);
    EXPECT_EQ(menu->requested_y, 40.0f);
    EXPECT_EQ(menu->applied_y, 48.0f);
    menu->RunUpdateSteps();
    EXPECT_EQ(menu->origin_cell.row, 2);
    // The same request again changes nothing, and SetScroll returns false for that.
    EXPECT_FALSE(menu->SetScroll(0, 40));
}

// Three rows take 72 pixels of a 224-pixel view, so the scroll range is empty and both requests
// are limited to 0. Since the scroll was 0 before, the call reports no change.
TEST_F(GridMenu, MenuThatFitsNeverScrolls)
{
    auto menu = make_menu(0, 0, 300, 224);
    fill(*menu, 3);
    EXPECT_FALSE(menu->SetScroll(50, 50));
    EXPECT_EQ(menu->requested_y, 0.0f);
    EXPECT_EQ(menu->applied_y, 0.0f);
}

TEST_F(GridMenu, ScrollHookSeesRequestedAndApplied)
{
    auto menu = make_menu(0, 0, 300, 224);
    fill(*menu, 11);
    float seen[4] = {};
    menu->ScrollHook = [&](CMenu2&, float rx, float ry, float ax, float ay) {
        seen[0] = rx;
        seen[1] = ry;
        seen[2] = ax;
        seen[3] = ay;
    };
    menu->SetScroll(0, 13);
    // The hook gets both values: 13 as requested, and 24 as applied after rounding up to the next
    // row.
    EXPECT_EQ(seen[1], 13.0f);
    EXPECT_EQ(seen[3], 24.0f);
}

// ScrollToCell moves as little as it can. Row 12 ends at 13 * 24 = 312, so a 240-pixel view must
// start at 72 to show it at the bottom. Row 2 then lies above the view and is brought to the top,
// at 2 * 24 = 48.
TEST_F(GridMenu, ScrollToCellLeavesVisibleCellsAlone)
{
    auto menu = make_menu(0, 0, 300, 240); // ten rows visible
    fill(*menu, 40);
    menu->ScrollToCell(GridT{0, 9});
    EXPECT_EQ(menu->requested_y, 0.0f);
    menu->ScrollToCell(GridT{0, 12});
    EXPECT_EQ(menu->requested_y, 72.0f);
    menu->ScrollToCell(GridT{0, 5});
    EXPECT_EQ(menu->requested_y, 72.0f); // rows 3..12 are shown
    menu->ScrollToCell(GridT{0, 2});
    EXPECT_EQ(menu->requested_y, 48.0f);
}

TEST_F(GridMenu, CellRectsFollowTheScroll)
{
    auto menu = make_menu(100, 50, 300, 240);
    menu->SetColumnCount(3);
    fill(*menu, 40);
    menu->SetScroll(0, 48);
    menu->RunUpdateSteps();
    // Cell rectangles are in screen coordinates with the scroll taken off: x is 100 + 1 * 100, y
    // is 50 + 72 - 48 = 74.
    const menu2::FloatRect r = menu->GetCellRect(GridT{1, 3});
    EXPECT_EQ(r.left, 200.0f);
    EXPECT_EQ(r.top, 50.0f + 3 * 24 - 48);
    EXPECT_EQ(r.right - r.left, 100.0f);
    menu2::FloatRect clipped;
    // Row 0 lies wholly above the view after scrolling two rows, so there is no clipped rectangle
    // and the call returns false. Row 2 now begins exactly at the top edge, 50.
    EXPECT_FALSE(menu->GetClippedCellRect(GridT{1, 0}, clipped));
    EXPECT_TRUE(menu->GetClippedCellRect(GridT{1, 2}, clipped));
    EXPECT_EQ(clipped.top, 50.0f);
}

TEST_F(GridMenu, AutoSizeMeasuresTextsAndCentres)
{
    // FLT_MIN stands for a position or size that AutoSize has to work out.
    auto menu = make_menu(FLT_MIN, FLT_MIN, FLT_MIN, FLT_MIN);
    menu->SetColumnCount(2);
    fill(*menu, 3); // "c0r0": 4 characters of 10 pixels
    menu->SetInsertionColumn(-1);
    menu->AppendItem(CMenu2Item(0, L"header", any::CAny()));
    menu->AutoSize();
    // "header" has 6 characters of 10 pixels. No column header was set, so that height stays 0.
    EXPECT_EQ(menu->row_header_w, 60.0f);
    EXPECT_EQ(menu->column_header_h, 0.0f);
    EXPECT_EQ(menu->width(), 100.0f);         // 40 + 60 + 0.9, whole part
    EXPECT_EQ(menu->height(), 72.0f);         // 3 rows x 24
    // The menu is centred on a 1280 x 720 screen and rounded to whole pixels: 590.5 becomes 590
    // and 324.5 becomes 324.
    EXPECT_EQ(menu->x(), float(int((1280 - 100) * 0.5 + 0.5)));
    EXPECT_EQ(menu->y(), float(int((720 - 72) * 0.5 + 0.5)));
}

TEST_F(GridMenu, PageSizeComesFromTheView)
{
    auto menu = make_menu(0, 0, 300, 250);
    menu->SetColumnCount(3);
    fill(*menu, 40);
    menu->RunUpdateSteps();
    // A page counts whole rows: 250 / 24 is a little over 10, so 10.
    EXPECT_EQ(menu->GetPageSize(), (GridT{3, 10}));
    // A page size of 0 leaves that direction derived from the view, so the columns stay at 3 while
    // the rows are fixed at 4.
    menu->SetPageSize(0, 4);
    EXPECT_EQ(menu->GetPageSize(), (GridT{3, 4}));
}

TEST_F(GridMenu, DecorationsShowWhereTheContentContinues)
{
    auto menu = make_menu(0, 0, 300, 240);
    fill(*menu, 40);
    // The front group is settled by RestoreOrder, so it has to run before the check below and
    // before Prepare.
    menu2::CWidgets::GetInstance().RestoreOrder();
    ASSERT_TRUE(menu->IsInFrontGroup());
    menu->Prepare();
    EXPECT_TRUE(menu->vertical_bar_shown);
    EXPECT_FALSE(menu->horizontal_bar_shown);
    EXPECT_FALSE(menu->arrow_shown[0]);
    EXPECT_TRUE(menu->arrow_shown[2]);
    auto* bar = dynamic_cast<menu2::CScrollBarAppearance*>(menu->bars[0].appearance.get());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->length, 240.0f - 16.0f);
    // The fraction is the visible share of the content: 240 of the 40 * 24 = 960 pixels.
    EXPECT_FLOAT_EQ(bar->page_fraction, 240.0f / 960.0f);
    EXPECT_EQ(bar->position, 0);
    menu->SetScroll(0, 360);
    menu->Prepare();
    // The position runs in thousandths of the scroll range: 360 / (960 - 240) is one half, so 500.
    // 360 is also exactly 15 rows, so rounding to rows does not shift it.
    EXPECT_EQ(bar->position, 500);
    EXPECT_TRUE(menu->arrow_shown[0]);
    // The bar stands right of the menu, below the column headers.
    EXPECT_EQ(menu->bars[0].placement.x, 300.0f + 16.0f);
    EXPECT_EQ(menu->bars[0].placement.y, 8.0f);
}

// The menu stands at its top, where the upper arrow is hidden without wrapping. With vertical wrap
// there is somewhere to go in both directions, so both arrows show.
TEST_F(GridMenu, VerticalWrapShowsBothArrows)
{
    auto menu = make_menu(0, 0, 300, 240);
    fill(*menu, 40);
    menu2::CWidgets::GetInstance().RestoreOrder();
    menu->SetWrap(false, true);
    menu->Prepare();
    EXPECT_TRUE(menu->arrow_shown[0]);
    EXPECT_TRUE(menu->arrow_shown[2]);
}

// --- drawing ---------------------------------------------------------------------------------

struct drawn_cell_t {
    int column, row;
    float x, y, w, h;
};

// Makes a recording device the current one for the length of a test. The device is withdrawn
// before the base fixture is torn down, so nothing in that teardown can reach it as the current
// device.
class GridMenuDraw : public GridTest {
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        tovel::graphic::set_current_device(&device);
    }
    void TearDown() override
    {
        tovel::graphic::set_current_device(nullptr);
        GridTest::TearDown();
    }
    recording_device_t device;
};

TEST_F(GridMenuDraw, CellsRowHeadersAndColumnHeadersInOrder)
{
    // The height is five body rows plus one row for the column headers, which gives the counts of
    // 10, 5 and 2 below.
    auto menu = make_menu(10, 20, 300, 24 * 5 + 24);
    menu->SetColumnCount(2);
    fill(*menu, 20);
    menu->SetInsertionColumn(-1);
    for (int r = 0; r < 20; ++r)
        menu->AppendItem(CMenu2Item(0, L"h" + std::to_wstring(r), any::CAny()));
    menu->SetColumnHeader(CMenu2Item(0, L"A", any::CAny()), 0);
    menu->SetColumnHeader(CMenu2Item(0, L"B", any::CAny()), 1);
    menu->SetScroll(0, 3 * 24);
    std::vector<drawn_cell_t> cells;
    menu->DrawItemHook = [&](CMenu2&, const CMenu2Item::SDrawParam& p) {
        cells.push_back({p.column, p.row, p.x, p.y, p.width, p.height});
    };
    menu->Draw(false);
    ASSERT_FALSE(cells.empty());
    // Body first, column by column from the origin row.
    EXPECT_EQ(cells[0].column, 0);
    EXPECT_EQ(cells[0].row, 3);
    int body = 0, row_headers = 0, column_headers = 0;
    for (const drawn_cell_t& c : cells) {
        if (c.column == -1) {
            ++row_headers;
            if (row_headers == 1) {
                // Row headers scroll with the body, so the first one drawn belongs to row 3, while
                // its x stays at the menu's left edge.
                EXPECT_EQ(c.row, 3);
                EXPECT_EQ(c.x, 10.0f);
            }
        } else if (c.row == -1) {
            ++column_headers;
            // Column headers keep to the top edge of the menu however far the rows are scrolled.
            EXPECT_EQ(c.y, 20.0f);
        } else {
            ++body;
        }
    }
    EXPECT_EQ(body, 2 * 5);
    EXPECT_EQ(row_headers, 5);
    EXPECT_EQ(column_headers, 2);
    // The column headers come last, after the body and the row headers.
    EXPECT_EQ(cells.back().row, -1);
}

TEST_F(GridMenuDraw, BeforeDrawHookCanSuppressEverything)
{
    auto menu = make_menu(0, 0, 300, 200);
    fill(*menu, 3);
    int cells = 0, after = 0;
    menu->DrawItemHook = [&](CMenu2&, const CMenu2Item::SDrawParam&) { ++cells; };
    // Returning false ends the draw before any cell, and AfterDrawHook is skipped too. Code that
    // pairs work between the two hooks cannot count on the second one running.
    menu->BeforeDrawHook = [](CMenu2&, bool) { return false; };
    menu->AfterDrawHook = [&](CMenu2&, bool) { ++after; };
    menu->Draw(false);
    EXPECT_EQ(cells, 0);
    EXPECT_EQ(after, 0);
    menu->BeforeDrawHook = nullptr;
    menu->Draw(true);
    EXPECT_EQ(cells, 0) << "the frame pass draws no cells";
    EXPECT_EQ(after, 1);
    menu->Draw(false);
    EXPECT_EQ(cells, 3);
}

TEST_F(GridMenuDraw, DecorationFilterFollowsTheFrameScale)
{
    auto menu = make_menu(0, 0, 300, 200);
    fill(*menu, 40);
    // At scale 1 the decorations are sampled with the point filter, at scale 2 with the linear
    // one. The journal is cleared for each scale, so a filter set in the first round cannot
    // satisfy the second.
    for (float scale : {1.0f, 2.0f}) {
        menu->frame->SetScale(scale);
        menu->state_flags |= menu2::STATE_FRAME;
        device.journal.clear();
        menu->Draw(true);
        const DWORD want = scale == 1.0f ? D3DTEXF_POINT : D3DTEXF_LINEAR;
        bool seen = false;
        for (const auto& call : device.journal)
            if (call.what == "ss" && call.key == DWORD(D3DSAMP_MINFILTER) && call.value == want)
                seen = true;
        EXPECT_TRUE(seen) << scale;
    }
}

TEST_F(GridMenuDraw, CursorLeftOfTheOriginColumnIsNotDrawn)
{
    auto menu = make_menu(0, 0, 300, 200);
    menu->SetColumnCount(3);
    // Cells of 200 pixels make 600 pixels of content in a 300-pixel view, so the menu can scroll
    // sideways past the first column.
    menu->SetFixedCellSize(200, 0);
    fill(*menu, 3);
    menu2::CWidgets::GetInstance().RestoreOrder();
    auto* cursor = dynamic_cast<menu2::CStandardCursorAppearance*>(menu->cursor_appearance.get());
    ASSERT_NE(cursor, nullptr);
    auto cursor_drawn = [&] {
        menu->Prepare();
        cursor->time = 0.785398; // the pulse at full strength
        device.journal.clear();
        menu->Draw(false);
        // The cursor is recognised by its additive blending: a destination blend of ONE in the
        // journal is taken as proof that it was drawn.
        for (const auto& call : device.journal)
            if (call.what == "rs" && call.key == DWORD(D3DRS_DESTBLEND) && call.value == DWORD(D3DBLEND_ONE))
                return true;
        return false;
    };
    EXPECT_TRUE(cursor_drawn());
    menu->SetScroll(200, 0);
    // SetScroll does not update the origin cell; the next Prepare does. The cursor must be judged
    // against the new origin, column 1, since with the old one column 0 would still seem visible.
    EXPECT_EQ(menu->origin_cell.column, 0) << "not laid out yet";
    EXPECT_FALSE(cursor_drawn());
    EXPECT_EQ(menu->origin_cell.column, 1);
}

TEST_F(GridMenuDraw, DrawLeavesTheDeviceAsItFoundIt)
{
    auto menu = make_menu(0, 0, 300, 200);
    fill(*menu, 40);
    // Two states get known values in advance, so that a draw which resets states to fixed defaults
    // instead of restoring them is noticed.
    device.render[DWORD(D3DRS_ALPHAREF)] = 7;
    device.render[DWORD(D3DRS_ALPHATESTENABLE)] = FALSE;
    const auto render = device.render;
    const auto sampler = device.sampler;
    menu->Draw(true);
    menu->Draw(false);
    // States the draw touched are back; states it only read come back as the device's 0.
    for (const auto& [key, value] : device.render)
        EXPECT_EQ(value, render.count(key) ? render.at(key) : 0u) << "render state " << key;
    for (const auto& [key, value] : device.sampler)
        EXPECT_EQ(value, sampler.count(key) ? sampler.at(key) : 0u) << "sampler state " << key.second;
    EXPECT_EQ(device.scissor.right, 1280);
}

} // namespace
