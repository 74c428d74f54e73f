// Widget menus without a device: rows, values, captions and headers; queued inputs, results
// and posted commands; picture buttons from synthetic mouse input; the layout under a transform.
#include <cfloat>
#include <climits>
#include <cmath>
#include <vector>

#include "engine/core/frame_record.h"
#include "engine/graphic/shared_values.h"
#include "input_audio/input/device_tables.h"
#include "tests/ui/grid_test_support.h"
#include "tests/ui/widget/widget_test_support.h"
#include "ui/widget/frame_backdrop.h"
#include "ui/widget/menu.h"

using namespace tovel::widget;
using namespace tovel::widget::menu;
using menu2::CMenu2Item;

namespace {

const float nan_f = std::numeric_limits<float>::quiet_NaN();

std::wstring text_at(menu_t& m, int column, int row)
{
    const CMenu2Item* item = m.grid().GetItemAt(column, row);
    return item ? item->text : L"<none>";
}

class WidgetMenu : public ui_test::GridTest {
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        set_default_glow_colour(0);
        reset_frame_backdrop_switch();
        record.accept_input = 1;
        record.cursor = &cursor;
        record.press_owner = &press_owner;
    }
    std::shared_ptr<menu_t> make(bool two_columns, int rows = -1, align_t align = {-1, -1})
    {
        auto m = menu_t::create(0, 20, two_columns, vector2_t{100, 100}, nan_f, rows, align);
        m->self_ref = m;
        return m;
    }
    // A fresh input record for one input step.
    bool step(menu_t& m)
    {
        record.accept_input = 1;
        return m.input(record);
    }
    void lay_out(menu_t& m, float scale = 1.0f)
    {
        tovel::draw::context_t c = widget_test::plain_context();
        if (scale != 1.0f) {
            auto matrix = std::make_shared<tovel::graphic::matrix_t>();
            *matrix = tovel::graphic::matrix_t{{{scale, 0, 0, 0}, {0, scale, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
            c.base = matrix;
        }
        m.prepare(c);
    }
    tovel::inputter::state_t record;
    tovel::input_info::input_inf_t::cursor_t cursor;
    std::weak_ptr<tovel::inputter::node_t> press_owner;
};

} // namespace

TEST_F(WidgetMenu, RowsCarryTextsFlagsAndValues)
{
    auto m = menu_t::create(0, 20, true, vector2_t{nan_f, nan_f}, nan_f, -1, align_t{0, 0});
    EXPECT_EQ(m->position(), (vector2_t{640, 360}));
    m->add_item(L"T", any::CAny(std::int32_t(50)));
    m->add_row(1, L"R", any::CAny(std::int32_t(60)));
    m->add_pair(L"L", L"V", any::CAny(std::int32_t(70)));
    m->add_number_row(L"N", any::CAny(std::int32_t(80)));
    m->add_caption(L"C");
    m->add_row(2, L"a`b", any::CAny(std::int32_t(90)), 0xFFFFFFFF, menu2::ITEM_HAS_BACKQUOTE);
    m->add_row(2, L"plain", any::CAny(std::int32_t(91)), 0xFFFFFFFF, menu2::ITEM_HAS_BACKQUOTE);

    EXPECT_EQ(text_at(*m, 0, 0), L"  T  ");
    EXPECT_TRUE(m->grid().GetItemAt(0, 0)->flags & menu2::ITEM_ALIGN_CENTRE);
    EXPECT_EQ(text_at(*m, 0, 1), L"  R");
    EXPECT_TRUE(m->grid().GetItemAt(0, 1)->flags & menu2::ITEM_ALIGN_RIGHT);
    EXPECT_EQ(text_at(*m, 0, 2), L"  L");
    EXPECT_EQ(text_at(*m, 1, 2), L"V  ");
    EXPECT_TRUE(m->grid().GetItemAt(1, 2)->flags & menu2::ITEM_ALIGN_RIGHT);
    EXPECT_EQ(text_at(*m, 1, 3), L"-1  ");
    ASSERT_EQ(m->item_count(), 6); // the caption is a header, not a row
    EXPECT_TRUE(m->grid().GetItemAt(0, 4)->flags & menu2::ITEM_HAS_BACKQUOTE);
    EXPECT_FALSE(m->grid().GetItemAt(0, 5)->flags & menu2::ITEM_HAS_BACKQUOTE);
    ASSERT_NE(m->grid().GetColumnHeader(0), nullptr);
    EXPECT_EQ(m->grid().GetColumnHeader(0)->text, L"  C  ");
    EXPECT_EQ(m->grid().GetColumnHeader(0)->flags, 0x1001Au);
    const int expected[] = {50, 60, 70, 80, 90, 91};
    for (int r = 0; r < 6; ++r) {
        ASSERT_NE(m->value_of_row(r), nullptr) << r;
        EXPECT_EQ(m->value_of_row(r)->as_int(), expected[r]);
    }
    EXPECT_EQ(m->value_of_row(6), nullptr);
    EXPECT_EQ(m->value_of_item(nullptr), nullptr);
    // Rows, their value items and the visit that stops.
    int visited = 0;
    m->for_each_row([&](any::CAny& value, CMenu2Item&, CMenu2Item* second) {
        EXPECT_NE(second, nullptr);
        return ++visited < 3 && value.as_int() != 0;
    });
    EXPECT_EQ(visited, 3);
}

TEST_F(WidgetMenu, GlowsIconSheetsAndVisibleRow)
{
    set_default_glow_colour(0xFF000000u);
    auto m = make(false);
    for (int i = 0; i < 10; ++i)
        m->add_item(L"row", any::CAny(std::int32_t(i)));
    EXPECT_EQ(m->grid().GetItemAt(0, 3)->glow, 0xFF000000u);
    const int revision = m->grid().GetItemAt(0, 3)->revision;
    blacken_glows(m->grid());
    EXPECT_EQ(m->grid().GetItemAt(0, 3)->revision, revision);

    const int layout = m->layout_revision;
    m->set_icon_image(L"icons");
    m->set_icon_image(L"icons");
    EXPECT_EQ(m->layout_revision, layout + 1);

    m->tracked_row = -1;
    EXPECT_EQ(m->get_visible_row(), 11);
}

// The cursor announced again goes to the grid menu's cursor hook, with the cursor as it is; a
// menu without the hook announces nothing.
TEST_F(WidgetMenu, NotifyCursorAnnouncesTheCursorThroughTheGridsHook)
{
    auto m = make(true);
    for (int i = 0; i < 5; ++i)
        m->add_pair(L"row", L"v", any::CAny(std::int32_t(i)));
    m->grid().SetCursor(menu2::GridT{0, 3}, false);
    std::vector<std::int32_t> announced;
    m->grid().CursorChangedHook = [&](menu2::CMenu2&, menu2::GridT at) { announced.push_back(at.row); };
    m->notify_cursor();
    EXPECT_EQ(announced, std::vector<std::int32_t>{3});
    m->grid().CursorChangedHook = nullptr;
    m->notify_cursor();
    EXPECT_EQ(announced.size(), 1u);
}

TEST_F(WidgetMenu, ValueColumnTurnsSidewaysInputsIntoPages)
{
    struct case_t {
        menu2::Input_ID in, out;
    };
    const case_t cases[] = {{menu2::INPUT_LEFT, menu2::INPUT_PAGE_UP},       {menu2::INPUT_PAGE_LEFT, menu2::INPUT_PAGE_UP},
                            {menu2::INPUT_RIGHT, menu2::INPUT_PAGE_DOWN},    {menu2::INPUT_PAGE_RIGHT, menu2::INPUT_PAGE_DOWN},
                            {menu2::INPUT_FIRST_COLUMN, menu2::INPUT_FIRST_ROW}, {menu2::INPUT_LAST_COLUMN, menu2::INPUT_LAST_ROW},
                            {menu2::INPUT_DOWN, menu2::INPUT_NONE}};
    for (const case_t& c : cases)
        EXPECT_EQ(filter_value_column_input(c.in, false), c.out) << c.in;
    EXPECT_EQ(filter_value_column_input(menu2::INPUT_LEFT, true), menu2::INPUT_NONE);
    // The cursor never stays in the label column.
    auto m = make(true);
    for (int i = 0; i < 3; ++i)
        m->add_pair(L"l", L"v", any::CAny(std::int32_t(i)));
    lay_out(*m);
    EXPECT_EQ(m->grid().GetCursor().column, 1);
    m->grid().SetCursor(menu2::GridT{0, 2}, true);
    EXPECT_EQ(m->grid().GetCursor(), (menu2::GridT{1, 2}));
}

TEST_F(WidgetMenu, GridInputsWaitForTheOwnersInputStep)
{
    auto m = make(false);
    for (int i = 0; i < 4; ++i)
        m->add_item(L"row", any::CAny(std::int32_t(100 + i)));
    lay_out(*m);
    menu2::CMenu2& g = m->grid();
    std::vector<int> decided;
    m->decide_hook = [&](tovel::inputter::state_t&, CMenu2Item*& item, any::CAny*& value, bool&) {
        ASSERT_NE(item, nullptr);
        ASSERT_NE(value, nullptr);
        decided.push_back(value->as_int());
    };
    // Generated inputs are carried out at once; others wait.
    EXPECT_EQ(g.InputOverrideHook(g, menu2::INPUT_DOWN, false, true, true), menu2::INPUT_NONE);
    EXPECT_TRUE(m->input_queue().empty());
    EXPECT_EQ(g.InputOverrideHook(g, menu2::INPUT_DOWN, false, false, false), menu2::Input_ID(-1));
    EXPECT_EQ(g.InputOverrideHook(g, menu2::INPUT_DECIDE, false, false, false), menu2::Input_ID(-1));
    EXPECT_EQ(m->input_queue().size(), 2u);
    EXPECT_EQ(g.GetCursor().row, 0);
    EXPECT_TRUE(step(*m));
    EXPECT_EQ(record.accept_input, 0);
    EXPECT_EQ(g.GetCursor().row, 1);
    EXPECT_EQ(decided, (std::vector<int>{101}));

    // A pad decide while a trigger is held is dropped; the keyboard's is queued.
    auto& s = ::input::GetInputState();
    s.hasXInput = true;
    s.xinput.flags = 1u << 16;
    s.pad.rgbButtons[0] = 0x80;
    EXPECT_EQ(g.InputOverrideHook(g, menu2::INPUT_DECIDE, false, false, false), menu2::Input_ID(-1));
    EXPECT_TRUE(m->input_queue().empty());
    EXPECT_EQ(g.InputOverrideHook(g, menu2::INPUT_DECIDE, false, true, false), menu2::Input_ID(-1));
    EXPECT_EQ(m->input_queue().size(), 1u);
    s.hasXInput = false;
    s.xinput.flags = 0;
    s.pad.rgbButtons[0] = 0;

    // A consumed pass empties the queues.
    record.accept_input = 0;
    m->input(record);
    EXPECT_TRUE(m->input_queue().empty());
}

TEST_F(WidgetMenu, PostedDecideMovesTheCursorFirst)
{
    auto m = make(false);
    for (int i = 0; i < 8; ++i)
        m->add_item(L"row", any::CAny(std::int32_t(200 + i)));
    lay_out(*m);
    m->grid().SetCursor(menu2::GridT{0, 5}, true);
    std::vector<int> decided;
    m->decide_hook = [&](tovel::inputter::state_t&, CMenu2Item*&, any::CAny*& value, bool&) {
        decided.push_back(value ? value->as_int() : -1);
    };
    m->post_decide();
    step(*m); // stores the row
    EXPECT_EQ(m->tracked_row, 0);
    lay_out(*m); // moves the cursor
    EXPECT_EQ(m->grid().GetCursor().row, 0);
    step(*m); // hands the decide to the grid menu's queue
    EXPECT_TRUE(decided.empty());
    step(*m);
    EXPECT_EQ(decided, (std::vector<int>{200}));
}

namespace {

// A button placed at (10, 10)-(30, 30) with its pictures loaded by hand.
std::unique_ptr<aux_button_t> placed(std::unique_ptr<aux_button_t::traits_t> traits)
{
    aux_button_t::picture_t pictures[3];
    for (auto& p : pictures) {
        p.image_id = 1;
        p.record = imageinf_t{};
    }
    auto b = std::make_unique<aux_button_t>(std::move(traits), any::CAny(std::int32_t(7)), pictures, nullptr);
    b->current = &b->pictures[0];
    b->hit = rect_t{10, 10, 30, 30};
    return b;
}

} // namespace

class PictureButton : public WidgetMenu {
protected:
    void SetUp() override
    {
        WidgetMenu::SetUp();
        ::input::GetInputState().repeatDelay = 0.5;
        ::input::GetInputState().repeatInterval = 0.1;
    }
    // One poll: the pointer at (x, y), mouse button 0 down or up; then the button's input step.
    bool frame(aux_button_t& b, float x, float y, bool down, double dt = 0.0)
    {
        ui_test::world_t::clock += dt;
        auto& s = ::input::GetInputState();
        s.mousePrev = s.mouseNow;
        s.mouseNow.buttons[0] = down ? 0x80 : 0;
        cursor.x = x;
        cursor.y = y;
        record.accept_input = 1;
        fired_now = false;
        b.input(node, record, action, true);
        return fired_now;
    }
    std::shared_ptr<tovel::inputter::node_t> node;
    bool fired_now = false;
    std::vector<bool> repeats;
    aux_button_t::action_t action = [this](tovel::inputter::state_t&, CMenu2Item*&, any::CAny*& value, bool& repeat,
                                           bool&) {
        fired_now = true;
        repeats.push_back(repeat);
        EXPECT_EQ(value->as_int(), 7);
        return true;
    };
};

TEST_F(PictureButton, RepeatableButtonFiresOnAShortClickOrRepeatsWhileHeld)
{
    std::weak_ptr<aux_button_t::repeatable_traits_t::storage_t> kept;
    auto b = placed(std::make_unique<menu_t::right_traits_t>(kept));
    EXPECT_FALSE(frame(*b, 20, 20, false));
    EXPECT_EQ(b->state, 1);
    EXPECT_FALSE(frame(*b, 20, 20, true, 0.1)); // press
    EXPECT_EQ(b->state, 2);
    EXPECT_TRUE(frame(*b, 20, 20, false, 0.1)); // short click: fires on release
    EXPECT_EQ(repeats, (std::vector<bool>{false}));

    repeats.clear();
    frame(*b, 20, 20, true, 0.1);
    EXPECT_FALSE(frame(*b, 20, 20, true, 0.3));
    EXPECT_TRUE(frame(*b, 20, 20, true, 0.3));  // past the delay
    EXPECT_FALSE(frame(*b, 20, 20, true, 0.05));
    EXPECT_TRUE(frame(*b, 20, 20, true, 0.1));  // past the interval
    EXPECT_FALSE(frame(*b, 20, 20, false, 0.01)); // the release after repeats does not fire
    EXPECT_EQ(repeats, (std::vector<bool>{false, true}));
}

TEST_F(PictureButton, MovingOffThePressedButtonCancelsTheClick)
{
    auto b = placed(std::make_unique<menu_t::close_traits_t>());
    frame(*b, 20, 20, false);
    frame(*b, 20, 20, true);
    EXPECT_FALSE(frame(*b, 50, 50, true));
    EXPECT_EQ(b->state, 3);
    EXPECT_FALSE(frame(*b, 50, 50, false));
    EXPECT_EQ(b->state, 0);
    // Pressed and released over it: the close button fires.
    frame(*b, 20, 20, true);
    EXPECT_TRUE(frame(*b, 20, 20, false));
}

TEST_F(WidgetMenu, CloseButtonCancelsWithItsValue)
{
    auto m = make(false);
    m->add_item(L"row", any::CAny(std::int32_t(1)));
    // A menu nobody owns cannot take picture buttons.
    menu_t loose(std::shared_ptr<menu_t>(), 0, 20, false, vector2_t{0, 0}, nan_f, -1, align_t{0, 0});
    EXPECT_THROW(loose.add_close_button(any::CAny(std::int32_t(1))), std::bad_weak_ptr);
    m->add_close_button(any::CAny(std::int32_t(99)));
    ASSERT_NE(m->aux_button(0), nullptr);
    int cancelled = 0;
    bool mouse = false;
    m->cancel_hook = [&](tovel::inputter::state_t&, CMenu2Item*&, any::CAny*& value, bool& from_mouse) {
        cancelled = value ? value->as_int() : -1;
        mouse = from_mouse;
    };
    aux_button_t& b = *m->aux_button(0);
    b.current = &b.pictures[0];
    b.hit = rect_t{0, 0, 10, 10};
    auto& s = ::input::GetInputState();
    cursor.x = cursor.y = 5;
    s.mouseNow.buttons[0] = 0x80;
    step(*m);
    s.mousePrev = s.mouseNow;
    s.mouseNow.buttons[0] = 0;
    step(*m);
    EXPECT_EQ(cancelled, 99);
    EXPECT_TRUE(mouse);
}

TEST_F(WidgetMenu, LayoutFollowsTheTransform)
{
    auto m = make(false, -1);
    for (int i = 0; i < 12; ++i)
        m->add_item(L"row", any::CAny(std::int32_t(i)));
    lay_out(*m, 0.5f);
    EXPECT_EQ(m->current_pixel_height(), 10);
    const float S = float(120 * 10 / 100);
    EXPECT_EQ(m->grid().height(), 12 * S);
    lay_out(*m, 0.01f);
    EXPECT_EQ(m->current_pixel_height(), 1);

    auto captioned = make(false, 3);
    for (int i = 0; i < 5; ++i)
        captioned->add_item(L"row", any::CAny(std::int32_t(i)));
    captioned->add_caption(L"cap");
    lay_out(*captioned);
    EXPECT_EQ(captioned->grid().height(), 4.0f * 24);

    auto single = make(false, 1);
    single->add_item(L"one", any::CAny(std::int32_t(0)));
    lay_out(*single);
    EXPECT_FALSE(single->grid().show_scroll_bars);

    auto right = make(false, 2, align_t{1, 2});
    right->add_item(L"a", any::CAny(std::int32_t(0)));
    right->add_item(L"b", any::CAny(std::int32_t(1)));
    lay_out(*right);
    EXPECT_EQ(right->grid().x() + right->grid().width(), 100.0f);
    EXPECT_EQ(right->grid().y() + right->grid().height(), 100.0f);

    // Two columns of measured width: each column half of the widest label + gap + value
    // (glyphs 10 pixels wide, gap of half the pixel height).
    auto pairs = make(true, -1);
    pairs->add_pair(L"Gold", L"120", any::CAny(std::int32_t(0)));   // 60 + 10 + 50
    pairs->add_pair(L"Level", L"7", any::CAny(std::int32_t(1)));    // 70 + 10 + 30
    lay_out(*pairs);
    EXPECT_EQ(pairs->grid().fixed_cell_w, 60.0f);

    m->scroll_target = 37.4f;
    lay_out(*m);
    EXPECT_TRUE(std::isnan(m->scroll_target));
    EXPECT_EQ(m->scroll_mode, 0);
}

// The scroll a menu reports: the pending target while one is set, else the grid's requested
// vertical scroll.
TEST_F(WidgetMenu, ScrollIsThePendingTargetElseTheGridsRequestedScroll)
{
    auto m = make(false, 3);
    for (int i = 0; i < 12; ++i)
        m->add_item(L"row", any::CAny(std::int32_t(i)));
    lay_out(*m);
    EXPECT_EQ(m->get_scroll(), 0.0f);
    m->grid().SetScroll(0, 24);
    float x = 0, y = 0;
    m->grid().GetScroll(x, y);
    EXPECT_EQ(y, 24.0f);
    EXPECT_EQ(m->get_scroll(), 24.0f);
    m->scroll_target = 37.5f;
    EXPECT_EQ(m->get_scroll(), 37.5f);
}
