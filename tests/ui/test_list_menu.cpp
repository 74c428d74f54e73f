// The list menu: layout, rows, activation and the frame's input from synthetic keys, pad, mouse
// and wheel, with the callback codes the owner receives.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "tests/ui/ui_test_support.h"
#include "ui/legacy/menu.h"
#include "ui/legacy/menu_keys.h"

using namespace ui_test;

namespace {

// Logs what a menu reports to its owner. The menu's user value is the recorder's address, and the
// two code fields let a test refuse a step or delete the menu from inside a callback.
struct recorder_t {
    // Menus that outlive their recorder (they go in the fixture's tear-down) stop reporting.
    ~recorder_t()
    {
        // Recorders are locals of the test body and die before the fixture's tear-down. Deleting a
        // menu there sends the destroy code, which would write through a dead pointer if the
        // callback stayed.
        for (CMenu* m : CMenu::List())
            if (m->user == reinterpret_cast<std::intptr_t>(this))
                m->callback = nullptr;
    }
    std::vector<std::pair<int, std::intptr_t>> calls;
    int refuse_code = -1;     // answer 1 to this code
    int delete_on_code = -1;  // delete the menu when this code arrives
    std::vector<int> codes() const
    {
        std::vector<int> c;
        for (auto& p : calls)
            c.push_back(p.first);
        return c;
    }
    // Finds a code with its argument anywhere in the log; tests that care about order compare
    // codes() instead.
    bool got(int code, std::intptr_t arg) const
    {
        for (auto& p : calls)
            if (p.first == code && p.second == arg)
                return true;
        return false;
    }
    void clear() { calls.clear(); }
};

std::int32_t record(CMenu* menu, std::int32_t code, std::intptr_t arg, std::intptr_t user)
{
    auto* r = reinterpret_cast<recorder_t*>(user);
    r->calls.push_back({code, arg});
    if (code == r->delete_on_code) {
        // Disarmed before the delete, because deleting calls this function again with at least the
        // destroy code. A repeat of the armed code would otherwise delete the menu twice.
        r->delete_on_code = -1;
        delete menu;
        // The menu no longer exists here, so nothing after the delete may touch it. The recorder
        // belongs to the test and stays valid.
        return 1;
    }
    return code == r->refuse_code ? 1 : 0;
}

class ListMenuTest : public ToolkitTest {
protected:
    // A menu of n one-line rows, 30 pixels high, active, with the input guard off.
    CMenu* make_menu(recorder_t& r, int n, std::uint32_t flags = 0, std::int32_t height = MENU_UNSET)
    {
        // The guard ignores input until held keys are released. Turning it off lets the first poll
        // and step of a test count.
        CMenu* m = CMenu::Create(new CMenu, 100, 30, record, reinterpret_cast<std::intptr_t>(&r), flags | MENU_NO_GUARD);
        m->height = height;
        for (int i = 0; i < n; ++i) {
            CMenuItem item;
            item.text = L"Row " + std::to_wstring(i);
            m->AddItem(item);
        }
        m->SetActive();
        // Forgets the codes from creation and activation. This clears the new menu's recorder
        // only: a menu that lost the activation keeps its codes in its own recorder.
        r.clear();
        return m;
    }
    // Runs one frame for all menus on the input that poll() and the test prepared.
    void step(double dt = 1.0 / 60) { CMenu::UpdateAll(dt); }
};

TEST_F(ListMenuTest, EmptyMenuWithoutPicturesIsCentredWithNoInsets)
{
    CMenu* m = CMenu::Create(new CMenu, MENU_UNSET, 30, nullptr, 0, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->left_inset + m->top_inset + m->right_inset + m->bottom_inset, 0);
    // With no position given the menu goes to the middle of the 1280 by 720 screen. It has no
    // rows, so the content has no size and all edges meet there.
    EXPECT_EQ(m->content_rect.left, 640);
    EXPECT_EQ(m->content_rect.top, 360);
    EXPECT_EQ(m->content_rect.right, 640);
    EXPECT_EQ(m->content_rect.bottom, 360);
    EXPECT_TRUE(m->flags & MENU_POINTER_UPDATE);
}

TEST_F(ListMenuTest, MultiLineRowRaisesTheRowHeightForLaterRows)
{
    recorder_t r;
    CMenu* m = make_menu(r, 1);
    // The formula used below would give (1 + 0.8) x 20 = 36 for one line, so it applies only to
    // rows with more lines.
    EXPECT_EQ(m->row_height, 30) << "a one-line row keeps the row height";
    CMenuItem three;
    three.text = L"a\nb\nc";
    m->AddItem(three);
    EXPECT_EQ(m->row_height, 76) << "(3 + 0.8) x 20";
    EXPECT_EQ(m->line_count, 3);
    CMenuItem later;
    later.text = L"later";
    m->AddItem(later);
    // The rectangle is relative to the row itself: its bottom is the row's height, not its place
    // in the list. The one-line third row inherits 76.
    EXPECT_EQ(m->items[2]->rect.bottom, 76);
    // The first row keeps its 30 although the menu's row height has grown since.
    EXPECT_EQ(m->content_height, 30 + 76 + 76);
    // The widest texts are "Row 0" and "later", five characters of 10 pixels.
    EXPECT_EQ(m->content_width, 50);
}

TEST_F(ListMenuTest, InsetsComeFromThePicturesOrTheFrameMetrics)
{
    world_t::pictures[L"frame0"] = {64, 64};
    world_t::pictures[L"frame1"] = {16, 64};
    world_t::pictures[L"frame2"] = {64, 12};
    world_t::pictures[L"frame3"] = {16, 16};
    world_t::pictures[L"frame4"] = {32, 32};
    CMenu* m = CMenu::Create(new CMenu, 100, 30, nullptr, 0, 0);
    // The pictures are found by the base name with a digit added. Left is half the width of
    // frame1, 16 / 2 = 8, and top half the height of frame2, 12 / 2 = 6. The bottom is 6 too,
    // although half of frame3's height would be 8.
    m->SetFrame(L"bmp\\frame.png");
    EXPECT_EQ(m->left_inset, 8);
    EXPECT_EQ(m->right_inset, 8);
    EXPECT_EQ(m->top_inset, 6);
    EXPECT_EQ(m->bottom_inset, 6);

    // Without the corner picture the right and bottom insets are 0.
    world_t::pictures.erase(L"frame3");
    // Calling it again looks all the pictures up afresh and recomputes the insets, while the other
    // slots stay filled.
    m->SetFrame(L"bmp\\frame.png");
    EXPECT_EQ(m->left_inset, 8);
    EXPECT_EQ(m->right_inset, 0);
    EXPECT_EQ(m->frame[3], nullptr) << "a missing picture leaves its slot empty";
    EXPECT_NE(m->frame[4], nullptr);
}

TEST_F(ListMenuTest, DefaultFrameIsTakenOnlyAsACompleteSet)
{
    for (int i = 0; i < 5; ++i)
        world_t::pictures[L"frame" + std::to_wstring(i)] = {32, 32};
    // All five pictures exist, so new menus get the set, with a left inset of 32 / 2 = 16.
    CMenu::SetDefaultFrame(L"bmp\\frame.png");
    CMenu* full = CMenu::Create(new CMenu, 100, 30, nullptr, 0, 0);
    EXPECT_NE(full->frame[2], nullptr);
    EXPECT_EQ(full->left_inset, 16);

    world_t::pictures.erase(L"frame2");
    // One missing picture drops the whole default set, including the four that exist. SetFrame on
    // a single menu, in contrast, just leaves that slot empty.
    CMenu::SetDefaultFrame(L"bmp\\frame.png");
    CMenu* partial = CMenu::Create(new CMenu, 100, 30, nullptr, 0, 0);
    for (auto& f : partial->frame)
        EXPECT_EQ(f, nullptr);
    EXPECT_NE(full->frame[2], nullptr) << "menus made before keep their pictures";
}

TEST_F(ListMenuTest, MenuWiderThanTheScreenStartsAtTheLeftInset)
{
    world_t::pictures[L"frame1"] = {20, 20};
    CMenu* m = CMenu::Create(new CMenu, 100, 30, nullptr, 0, 0);
    m->SetFrame(L"frame.png");
    m->width = 1400;
    // Fields changed by hand take effect with Layout(). Centring would put the left edge at (1280
    // - 1400) / 2 = -60; it is held at the inset of 20 / 2 = 10 instead.
    m->Layout();
    EXPECT_EQ(m->content_rect.left, 10);
}

TEST_F(ListMenuTest, CreateRefusedByCodeZeroDeletesTheMenu)
{
    recorder_t r;
    r.refuse_code = MENUCB_CREATED;
    // Create owns the menu from the call on: after a refusal it deletes it, sending the destroy
    // code, and returns null. The caller must not delete it again.
    EXPECT_EQ(CMenu::Create(new CMenu, 100, 30, record, reinterpret_cast<std::intptr_t>(&r), 0), nullptr);
    EXPECT_TRUE(CMenu::List().empty());
    EXPECT_EQ(r.codes(), (std::vector<int>{MENUCB_CREATED, MENUCB_DESTROY}));
    EXPECT_EQ(CMenu::Create(nullptr, 0, 30, nullptr, 0, 0), nullptr);
}

TEST_F(ListMenuTest, GetItemOutsideTheRowsIsNull)
{
    recorder_t r;
    CMenu* m = make_menu(r, 2);
    EXPECT_EQ(m->GetItem(2), nullptr);
    // An index of -1 is not out of range: it gives the first row here, where the selection has not
    // moved.
    EXPECT_EQ(m->GetItem(-1), m->items[0].get());
    RECT rect;
    // A return of 0 means there is no such row; rect is uninitialised at this point and must not
    // be read.
    EXPECT_EQ(m->GetItemRect(&rect, 5), 0);
    ASSERT_EQ(m->GetItemRect(&rect, 1), 1);
    EXPECT_EQ(rect.top, m->content_rect.top + 30);
}

TEST_F(ListMenuTest, ActivationSendsLoseAndGainCodes)
{
    recorder_t a, b;
    CMenu* first = make_menu(a, 2);
    // Creating the second menu takes the activation from the first, which is told the new menu's
    // address and then a selection of -1.
    CMenu* second = make_menu(b, 2);
    EXPECT_TRUE(a.got(MENUCB_LOSE_ACTIVE, reinterpret_cast<std::intptr_t>(second)));
    EXPECT_TRUE(a.got(MENUCB_SELECT, -1));
    first->SetActive();
    // The exact list holds because make_menu cleared this recorder after the menu's own
    // activation.
    EXPECT_EQ(b.codes(), (std::vector<int>{MENUCB_LOSE_ACTIVE, MENUCB_SELECT}));
    EXPECT_EQ(a.codes().back(), MENUCB_SELECT);
    EXPECT_TRUE(a.got(MENUCB_GAIN_ACTIVE, 0));
}

TEST_F(ListMenuTest, DestroyingTheActiveMenuActivatesTheNewestEligibleOne)
{
    recorder_t r1, r2, r3, r4;
    CMenu* older = make_menu(r1, 1);
    // Locked and empty menus are both newer than the first one but cannot take the activation.
    CMenu* locked = make_menu(r2, 1, MENU_LOCKED);
    CMenu* empty = make_menu(r3, 0);
    CMenu* active = make_menu(r4, 1);
    (void)locked;
    (void)empty;
    delete active;
    EXPECT_EQ(CMenu::GetActive(), older);
    // Two menus remain, the locked and the empty one. Neither is eligible, so no menu is active.
    delete older;
    EXPECT_EQ(CMenu::GetActive(), nullptr);
}

// The count outside drivers wait on: a menu counts the first frame it takes the keys as the
// active menu, not again when the keys come back to it.
TEST_F(ListMenuTest, AMenuCountsOnceWhenItFirstTakesTheKeys)
{
    recorder_t a, b;
    // The count runs on across tests, so differences from this start are compared.
    const std::uint32_t start = ListMenusGivenKeys();
    CMenu* first = make_menu(a, 2);
    EXPECT_EQ(ListMenusGivenKeys(), start) << "not before a frame";
    step();
    // The second frame of the same active menu adds nothing.
    step();
    EXPECT_EQ(ListMenusGivenKeys(), start + 1);
    CMenu* second = make_menu(b, 2);
    step();
    EXPECT_EQ(ListMenusGivenKeys(), start + 2);
    delete second;
    EXPECT_EQ(CMenu::GetActive(), first);
    step();
    EXPECT_EQ(ListMenusGivenKeys(), start + 2) << "the keys back to the first menu";
}

TEST_F(ListMenuTest, AllHiddenOnAnEmptyListAndWhenEveryMenuIsHidden)
{
    // An empty list counts as all hidden, so callers need no separate check for no menus.
    EXPECT_TRUE(CMenu::IsAllHidden());
    recorder_t r;
    CMenu* m = make_menu(r, 1);
    EXPECT_FALSE(CMenu::IsAllHidden());
    m->flags |= MENU_HIDDEN;
    EXPECT_TRUE(CMenu::IsAllHidden());
}

TEST_F(ListMenuTest, HeldReturnDecidesOnceAndHeldDownRepeats)
{
    recorder_t r;
    CMenu* m = make_menu(r, 10);
    poll({VK_RETURN});
    step();
    // Return is still down in this poll, so it is a held key and not a new press.
    poll({VK_RETURN});
    step();
    int decides = 0;
    for (auto& c : r.calls)
        decides += c.first == MENUCB_DECIDE;
    EXPECT_EQ(decides, 1);

    // Steps of 0.01 s make the times easy to follow. The first step and the 45 after it end at
    // 0.46 s, before the delay of 0.5. Ten more reach 0.56 for one repeat, and another ten reach
    // 0.66 for the next at 0.6.
    in().repeatDelay = 0.5;
    in().repeatInterval = 0.1;
    poll({VK_DOWN});
    step(0.01);
    EXPECT_EQ(m->selection, 1);
    for (int i = 0; i < 45; ++i) {
        // Each poll gives the full set of keys held, so Down must be named every time to stay
        // pressed.
        poll({VK_DOWN});
        step(0.01);
    }
    EXPECT_EQ(m->selection, 1) << "no repeat before the delay";
    for (int i = 0; i < 10; ++i) {
        poll({VK_DOWN});
        step(0.01);
    }
    EXPECT_EQ(m->selection, 2) << "the first repeat after the delay";
    for (int i = 0; i < 10; ++i) {
        poll({VK_DOWN});
        step(0.01);
    }
    EXPECT_EQ(m->selection, 3) << "then one every interval";
}

TEST_F(ListMenuTest, CallbackCodesOfOneDownPressInOrder)
{
    recorder_t r;
    make_menu(r, 3);
    poll({VK_DOWN});
    step();
    // The owner hears of the key first, then of the new row, and the frame code closes the update.
    EXPECT_EQ(r.codes(), (std::vector<int>{MENUCB_DOWN, MENUCB_SELECT, MENUCB_FRAME}));
    EXPECT_TRUE(r.got(MENUCB_SELECT, 1));
}

TEST_F(ListMenuTest, KeyThatMadeTheMenuIsIgnoredUntilReleased)
{
    recorder_t r;
    poll({VK_RETURN});
    // Made while Return is held and without MENU_NO_GUARD, so the menu starts guarded.
    CMenu* m = CMenu::Create(new CMenu, 100, 30, record, reinterpret_cast<std::intptr_t>(&r), 0);
    CMenuItem item;
    item.text = L"x";
    m->AddItem(item);
    m->AddItem(item);
    m->SetActive();
    r.clear();
    poll({VK_DOWN}); // Return released, Down held: still guarded (a key counts)
    step();
    EXPECT_EQ(m->selection, 0);
    // A frame with no key held lifts the guard. Without it the next Down would still be ignored.
    poll({});
    step();
    poll({VK_DOWN});
    step();
    EXPECT_EQ(m->selection, 1);
}

TEST_F(ListMenuTest, WrapAndClampAtTheEnds)
{
    recorder_t r;
    CMenu* wrapping = make_menu(r, 3, MENU_WRAP);
    poll({VK_UP});
    step();
    EXPECT_EQ(wrapping->selection, 2);
    CMenu::ResetAll();

    recorder_t r2;
    // A height of 60 shows two of the three 30-pixel rows, and a scroll of 30 hides the first. The
    // selection is already on row 0, so Up can only bring the view back.
    CMenu* plain = make_menu(r2, 3, 0, 60);
    plain->scroll = 30;
    poll({VK_UP});
    step();
    EXPECT_EQ(plain->selection, 0);
    EXPECT_EQ(plain->scroll, 0) << "a cursor that cannot move scrolls by one row";
}

TEST_F(ListMenuTest, SkippedRowsArePassedAndAllSkippedReturnsToStart)
{
    recorder_t r;
    CMenu* m = make_menu(r, 3);
    m->items[1]->flags |= MENUITEM_SKIP;
    m->MoveCursor(1);
    // Moving down from row 0 passes the skipped row 1, and moving up from row 2 passes it again.
    EXPECT_EQ(m->selection, 2);
    m->MoveCursor(-1);
    EXPECT_EQ(m->selection, 0);
    for (auto& it : m->items)
        it->flags |= MENUITEM_SKIP;
    m->selection = 1;
    // With every row skipped the search comes round to its start and stops, instead of looping for
    // ever.
    m->MoveCursor(1);
    EXPECT_EQ(m->selection, 1);
    m->flags |= MENU_LOCKED;
    // A locked menu refuses the move and returns 0.
    EXPECT_EQ(m->MoveCursor(1), 0);
}

TEST_F(ListMenuTest, ClicksDecideTheSelectedRowOrReportOutsideOnModalMenus)
{
    recorder_t r;
    CMenu* m = make_menu(r, 3, MENU_MODAL);
    RECT row;
    m->GetItemRect(&row, 0);
    set_pointer(row.left + 5, row.top + 5);
    poll();
    // The button is written by hand after poll(), so that step() sees it up in the last frame and
    // down in this one.
    in().mouseNow.buttons[0] = 0x80;
    step();
    EXPECT_TRUE(r.got(MENUCB_DECIDE, 0));
    r.clear();
    // A frame with the button released is needed here, or the next press would count as held and
    // decide nothing.
    poll();
    in().mouseNow.buttons[0] = 0;
    step();
    // This point is outside the menu. A modal menu reports such a click as a decision with row -1.
    set_pointer(5, 5);
    poll();
    in().mouseNow.buttons[0] = 0x80;
    step();
    EXPECT_TRUE(r.got(MENUCB_DECIDE, -1));
    poll();
    in().mouseNow.buttons[0] = 0;
    in().mouseNow.buttons[1] = 0x80;
    r.clear();
    step();
    // The pointer is still outside, yet the argument is the selected row 0: cancelling does not
    // depend on where the pointer is.
    EXPECT_TRUE(r.got(MENUCB_CANCEL, 0)) << "the right button cancels";
}

TEST_F(ListMenuTest, OneWheelNotchMovesOneRowTowardsTheFirst)
{
    recorder_t r;
    CMenu* m = make_menu(r, 5);
    m->selection = 2;
    EXPECT_EQ(m->wheel_accumulator, 59);
    poll();
    // One notch away from the user is positive and moves towards the first row, here from 2 to 1,
    // with -1 as the callback's argument. The accumulator ends at -59, not at its starting 59.
    in().mouseNow.wheel = 120;
    step();
    EXPECT_TRUE(r.got(MENUCB_WHEEL, -1));
    EXPECT_EQ(m->selection, 1);
    EXPECT_EQ(m->wheel_accumulator, -59);
}

TEST_F(ListMenuTest, ThumbDragToTheBottomScrollsTheHiddenRowAndMovesTheSelection)
{
    recorder_t r;
    // Two rows of 30 pixels in a view of 30 leave 60 - 30 = 30 to scroll.
    CMenu* m = make_menu(r, 2, 0, 30);
    // The thumb is placed by hand, as nothing is drawn here that could place it. The first frame
    // grabs it.
    m->thumb_rect = RECT{m->content_rect.right, m->frame_rect.top, m->content_rect.right + 10, m->frame_rect.top + 10};
    set_pointer(m->thumb_rect.left + 2, m->thumb_rect.top + 2);
    poll();
    in().mouseNow.buttons[0] = 0x80;
    step();
    // The button stays down while the pointer goes far below the frame. The scroll stops at its
    // limit of 30.
    set_pointer(m->thumb_rect.left + 2, m->frame_rect.bottom + 50);
    poll();
    step();
    EXPECT_EQ(m->scroll, 30);
    // Row 0 has left the view, so the selection moves to the row that is visible.
    EXPECT_EQ(m->selection, 1);
}

TEST_F(ListMenuTest, ZeroRowHeightOrTrackNeverDivides)
{
    recorder_t r;
    // Row height and view height are both 0, so a page counted in rows would divide by zero.
    CMenu* m = CMenu::Create(new CMenu, 100, 0, record, reinterpret_cast<std::intptr_t>(&r), MENU_NO_GUARD);
    CMenuItem item;
    item.text = L"x";
    m->AddItem(item);
    m->AddItem(item);
    m->height = 0;
    m->SetActive();
    // The thumb fills its whole frame. The track length, and with it the divisor of a drag, is 0.
    m->thumb_rect = m->frame_rect; // no track left
    set_pointer(m->thumb_rect.left, m->thumb_rect.top);
    poll({VK_NEXT});
    in().mouseNow.buttons[0] = 0x80;
    step();
    poll({VK_NEXT});
    step();
    // Getting this far is the check, since an integer division by zero would end the program.
    SUCCEED();
}

TEST_F(ListMenuTest, PadStickAndButtonsNavigate)
{
    world_t::pad = true;
    recorder_t r;
    CMenu* m = make_menu(r, 3);
    poll();
    // The stick pushed down moves one row, like the Down key.
    in().pad.dirY = 1000;
    step();
    EXPECT_EQ(m->selection, 1);
    poll();
    // The stick goes back to the middle in the same frame, or it would still ask for a move while
    // button 0 decides.
    in().pad.dirY = 0;
    in().pad.rgbButtons[0] = 0x80;
    step();
    EXPECT_TRUE(r.got(MENUCB_DECIDE, 1));
    poll();
    in().pad.rgbButtons[0] = 0;
    step();
    poll();
    // Button 2 cancels, and the argument is the row the stick had selected.
    in().pad.rgbButtons[2] = 0x80;
    step();
    EXPECT_TRUE(r.got(MENUCB_CANCEL, 1));
}

TEST_F(ListMenuTest, CallbackDeletingItsOwnMenuEndsTheUpdate)
{
    recorder_t r;
    CMenu* m = make_menu(r, 3);
    recorder_t other;
    CMenu* behind = make_menu(other, 1);
    // Creating the second menu took the activation, so it is handed back, and the codes from that
    // are cleared.
    m->SetActive();
    r.clear();
    r.delete_on_code = MENUCB_DECIDE;
    poll({VK_RETURN});
    step();
    // The pointer is dangling by now, so Exists can only compare it with the list, not follow it.
    EXPECT_FALSE(CMenu::Exists(m));
    EXPECT_EQ(CMenu::GetActive(), behind);
    // No frame code follows the destroy code: the update must stop once a callback has deleted the
    // menu.
    EXPECT_EQ(r.codes(), (std::vector<int>{MENUCB_DECIDE, MENUCB_DESTROY}));

    // Deleted from the selection notice in the middle of a move.
    recorder_t r2;
    CMenu* n = make_menu(r2, 3);
    // This notice comes from within the cursor's move, so both the move and the update around it
    // have to notice that the menu is gone.
    r2.delete_on_code = MENUCB_SELECT;
    poll({VK_DOWN});
    step();
    EXPECT_FALSE(CMenu::Exists(n));
}

TEST_F(ListMenuTest, HiddenActiveMenuStillTakesKeys)
{
    recorder_t r;
    // Hiding does not take the keys away: the cursor still moves while the menu is the active one.
    CMenu* m = make_menu(r, 3, MENU_HIDDEN);
    poll({VK_DOWN});
    step();
    EXPECT_EQ(m->selection, 1);
}

TEST_F(ListMenuTest, PointerOverARowSelectsItAndActivatesItsMenu)
{
    recorder_t a, b;
    CMenu* left = make_menu(a, 3);
    left->x = 100;
    left->Layout();
    CMenu* right = make_menu(b, 3);
    right->x = 600;
    right->Layout();
    left->SetActive();
    a.clear();
    b.clear();
    RECT row;
    right->GetItemRect(&row, 2);
    set_pointer(row.left + 3, row.top + 3);
    // The message parameters are 0 because the position comes from the pointer set above, not from
    // the message.
    CMenu::OnWindowMessage(WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(CMenu::GetActive(), right);
    EXPECT_EQ(right->selection, 2);
    // The argument packs y into the high 16 bits and x into the low ones: a pointer at (603, 400)
    // gives 400 << 16 | 603.
    EXPECT_TRUE(b.got(MENUCB_POINTER_FRAME, std::intptr_t((row.top + 3) << 16 | (row.left + 3))));
    EXPECT_TRUE(a.got(MENUCB_SELECT, -1));

    // A modal active menu keeps the activation.
    right->flags |= MENU_MODAL;
    // The row belongs to the other menu, which would be activated if the active one were not
    // modal.
    left->GetItemRect(&row, 1);
    set_pointer(row.left + 3, row.top + 3);
    CMenu::OnMouseMove();
    EXPECT_EQ(CMenu::GetActive(), right);
}

// The system sends mouse-move messages when nothing moved (a window shown under the pointer, the
// pointer put on the cursor's row): a menu opened under a resting pointer keeps the row the keys
// chose, and the row under the pointer is picked once the pointer really moves.
TEST_F(ListMenuTest, OnlyARealPointerMovePicksTheRowUnderIt)
{
    recorder_t r;
    set_pointer(0, 0);
    // A throwaway menu shows where row 2 will lie, since a menu made the same way gets the same
    // layout.
    CMenu* probe = make_menu(r, 3);
    RECT row;
    probe->GetItemRect(&row, 2);
    delete probe;
    // The pointer rests on that spot before the real menu is made, so the menu starts with it as
    // the last known position.
    set_pointer(row.left + 3, row.top + 3);
    CMenu* m = make_menu(r, 3);
    m->SetActive();
    poll({VK_DOWN});
    step();
    ASSERT_EQ(m->selection, 1);
    CMenu::OnWindowMessage(WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(m->selection, 1) << "a move message with the pointer where the menu found it";
    // One pixel inside the same row is enough to count as a move.
    set_pointer(row.left + 4, row.top + 3);
    CMenu::OnWindowMessage(WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(m->selection, 2) << "a real move";
}

TEST_F(ListMenuTest, HoverBalloonShowsAfterTheCountdownForARowWithBalloonText)
{
    // The time is in milliseconds: 100 is ten steps of 0.01 s. The first step is too early, and
    // the twelve that follow pass the end of the countdown.
    ui::host().balloon_time = 100;
    recorder_t r;
    CMenu* m = make_menu(r, 2);
    m->items[1]->balloon = L"help/text";
    poll({VK_DOWN});
    step(0.01);
    EXPECT_TRUE(BalloonList().empty());
    for (int i = 0; i < 12; ++i) {
        poll();
        step(0.01);
    }
    ASSERT_EQ(BalloonList().size(), 1u);
    // The text went through the balloon's line breaking, so its slash is now a new line.
    EXPECT_EQ(BalloonList()[0]->body, L"help\ntext");
    // An inert menu loses its balloon in the next frame, although the row is still selected.
    m->flags |= MENU_INERT;
    poll();
    step(0.01);
    EXPECT_TRUE(BalloonList().empty());
}

} // namespace
