// Widget input translation: presses, repeats and releases of every input, the opposite pairs,
// wheel notches, the pointer event and its owner, and the long cancel.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/ui/ui_test_support.h"
#include "ui/menu2/widgets.h"

using namespace ui_test;
using menu2::CWidgets;
using menu2::InputEvent;

namespace {

// Feeds polled key, mouse and wheel state to the widget registry and checks which InputEvents
// reach a widget that records them. The fixture's frame stands in for one frame of the program: it
// polls, moves the clock, lets the registry turn changes of state into events, then stamps the
// widgets as drawn and steps the draw generation. A widget gets input only if it was drawn in the
// generation just finished, so a new one needs a frame before it hears anything. The recorder
// returns answer from OnInput, which decides whether an event goes on to other widgets and how the
// mouse cursor is set.
class input_widget_t : public menu2::CWidget, public menu2::CHasChangeMouseCursor {
public:
    input_widget_t() : CWidget(0, 0) {}
    void Draw(bool) override {}
    std::uint32_t OnInput(const InputEvent& e, std::uint32_t) override
    {
        events.push_back(e);
        return answer;
    }
    bool HasLongCancel() const override { return long_cancel; }
    CHasChangeMouseCursor* MouseCursorPart() override { return this; }
    std::vector<InputEvent> events;
    std::uint32_t answer = 0;
    bool long_cancel = false;

    // The ids with their flags above the modifiers, in order.
    std::vector<std::pair<int, std::uint32_t>> keys() const
    {
        // Pointer events are left out because they depend on the mouse, not on the keys under
        // test. The mask clears the low 16 bits, where Shift is bit 0x1, so a press made with
        // Shift held still compares equal to PRESS. A release shows as 0.
        std::vector<std::pair<int, std::uint32_t>> out;
        for (auto& e : events)
            if (e.id != menu2::INPUT_POINTER)
                out.push_back({e.id, e.flags & 0xFFFF0000u});
        return out;
    }
};

using ev = std::pair<int, std::uint32_t>;
constexpr std::uint32_t PRESS = menu2::EVENT_DOWN;
constexpr std::uint32_t REPEAT = menu2::EVENT_DOWN | menu2::EVENT_REPEAT;

class WidgetInputTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        widget = std::make_shared<input_widget_t>();
        frame(); // the widget is drawn once, so it takes input from the next frame on
    }
    void TearDown() override
    {
        // The widget goes first, while what the base class set up is still in place.
        widget.reset();
        ToolkitTest::TearDown();
    }
    // One frame: the widgets are drawn, then the input of the new poll is turned into events.
    void frame(std::initializer_list<int> keys = {}, double dt = 1.0 / 60)
    {
        // The list is the complete set of keys held in this frame; a key left out counts as
        // released.
        poll(keys);
        world_t::clock += dt;
        auto& r = CWidgets::GetInstance();
        r.Advance(dt);
        // Takes the place of a real drawing pass. It runs after Advance, so a widget made since
        // the last frame misses this frame's input and becomes eligible for the next.
        for (auto& e : r.entries)
            e.widget->pass_stamp = r.draw_generation;
        // Makes the stamps just written belong to the previous generation, which is the one the
        // next Advance checks.
        r.StepDrawGeneration();
    }
    std::shared_ptr<input_widget_t> widget;
};

// The key is already down when the new widget is made. The first frame could not deliver anyway,
// as the widget is not drawn yet; the second is the one that proves the rule. The final list holds
// a single press, so the release of the old hold was not reported either.
TEST_F(WidgetInputTest, KeysHeldWhenTheWidgetAppearedCountOnlyAfterRelease)
{
    widget.reset();
    CWidgets::GetInstance().ResetForTests();
    poll({VK_RETURN});
    widget = std::make_shared<input_widget_t>();
    frame({VK_RETURN});
    frame({VK_RETURN});
    EXPECT_TRUE(widget->keys().empty());
    frame({});
    frame({VK_RETURN});
    EXPECT_EQ(widget->keys(), (std::vector<ev>{{menu2::INPUT_DECIDE, PRESS}}));
}

TEST_F(WidgetInputTest, OppositeInputsCancelEachOther)
{
    frame({});
    frame({VK_UP, VK_DOWN});
    EXPECT_TRUE(widget->keys().empty());
    // Up was held all along, but the pair counted as neither key down. Letting go of Down
    // therefore makes Up a fresh press.
    frame({VK_UP});
    EXPECT_EQ(widget->keys(), (std::vector<ev>{{menu2::INPUT_UP, PRESS}}));
}

TEST_F(WidgetInputTest, ShiftChoosesBetweenThePairedInputs)
{
    struct case_t {
        std::vector<int> keys;
        int id;
    } cases[] = {
        {{VK_LSHIFT, VK_TAB}, menu2::INPUT_PREV_MENU}, {{VK_TAB}, menu2::INPUT_NEXT_MENU},
        {{VK_RSHIFT, VK_PRIOR}, menu2::INPUT_PAGE_LEFT}, {{VK_PRIOR}, menu2::INPUT_PAGE_UP},
        {{VK_LSHIFT, VK_HOME}, menu2::INPUT_FIRST_COLUMN}, {{VK_END}, menu2::INPUT_LAST_ROW},
        {{VK_NUMPAD4}, menu2::INPUT_LEFT}, {{VK_BACK}, menu2::INPUT_CANCEL},
    };
    for (const auto& c : cases) {
        frame({});
        widget->events.clear();
        // The keys are set by hand, since frame takes only a literal list. The rest of this loop
        // repeats what frame does, with the checks placed between Advance and the stamping.
        poll();
        for (int k : c.keys)
            in().keys[k] = 0x80;
        world_t::clock += 0.01;
        CWidgets::GetInstance().Advance(0.01);
        ASSERT_FALSE(widget->keys().empty()) << c.id;
        EXPECT_EQ(widget->keys().front(), (ev{c.id, PRESS})) << c.id;
        const bool shift = c.keys.front() == VK_LSHIFT || c.keys.front() == VK_RSHIFT;
        // The modifier is reported in the flags even where it has already chosen the identifier,
        // as with Shift and Tab.
        EXPECT_EQ(widget->events.back().flags & 0x1, shift ? 1u : 0u);
        // Without this stamp the widget would count as not drawn and would miss the input of the
        // next case's first frame.
        for (auto& e : CWidgets::GetInstance().entries)
            e.widget->pass_stamp = CWidgets::GetInstance().draw_generation;
        CWidgets::GetInstance().StepDrawGeneration();
    }
}

TEST_F(WidgetInputTest, HeldKeyRepeatsAfterTheDelayThenEveryInterval)
{
    in().repeatDelay = 0.5;
    in().repeatInterval = 0.1;
    frame({});
    frame({VK_DOWN}, 0.01);
    EXPECT_EQ(widget->keys(), (std::vector<ev>{{menu2::INPUT_DOWN, PRESS}}));
    widget->events.clear();
    // 0.45 s after the press is still inside the delay of 0.5 s.
    frame({VK_DOWN}, 0.45);
    EXPECT_TRUE(widget->keys().empty());
    frame({VK_DOWN}, 0.1); // 0.55 s after the press: the first repeat
    EXPECT_EQ(widget->keys(), (std::vector<ev>{{menu2::INPUT_DOWN, REPEAT}}));
    // A late frame moves the next repeat only half way to the present.
    widget->events.clear();
    const double due = CWidgets::GetInstance().next_repeat[menu2::INPUT_DOWN];
    frame({VK_DOWN}, 0.4);
    // Four intervals fit into this frame, yet one repeat comes out: a slow frame must not release
    // a burst of moves.
    EXPECT_EQ(widget->keys().size(), 1u);
    const double now = world_t::clock;
    // With a repeat due at 0.6 and the frame at 1.0, the next is set to 0.6 + 0.4 * 0.5 + 0.1 =
    // 0.9, so part of the delay is kept and part is forgiven.
    EXPECT_NEAR(CWidgets::GetInstance().next_repeat[menu2::INPUT_DOWN], due + (now - due) * 0.5 + 0.1, 1e-9);
    widget->events.clear();
    frame({});
    EXPECT_EQ(widget->keys(), (std::vector<ev>{{menu2::INPUT_DOWN, 0}}));
}

// The wheel is set after poll, and Advance is called directly because frame would poll again. The
// draw generation does not step in between, so the stamp from the first frame keeps the widget
// eligible for all three turns.
TEST_F(WidgetInputTest, OneWheelNotchGivesOnePressAndReleaseHoweverFarItTurned)
{
    frame({});
    widget->events.clear();
    poll();
    in().mouseNow.wheel = 120;
    CWidgets::GetInstance().Advance(0.01);
    EXPECT_EQ(widget->keys(), (std::vector<ev>{{menu2::INPUT_WHEEL_UP, PRESS}, {menu2::INPUT_WHEEL_UP, 0}}));
    // The remainder is carried into the next poll, so it takes part in how the following turn is
    // counted.
    EXPECT_EQ(CWidgets::GetInstance().wheel_accumulator, -59);
    widget->events.clear();
    poll();
    // Twice the distance in the other direction still gives one press and one release.
    in().mouseNow.wheel = -240;
    CWidgets::GetInstance().Advance(0.01);
    EXPECT_EQ(widget->keys(), (std::vector<ev>{{menu2::INPUT_WHEEL_DOWN, PRESS}, {menu2::INPUT_WHEEL_DOWN, 0}}));
    // With the host's wheel setting off, a turn that would otherwise count gives no event.
    ui::host().wheel_enable = 0;
    widget->events.clear();
    poll();
    in().mouseNow.wheel = 240;
    CWidgets::GetInstance().Advance(0.01);
    EXPECT_TRUE(widget->keys().empty());
}

TEST_F(WidgetInputTest, StillPointerSendsNothingExceptOnceAfterAReset)
{
    set_pointer(50, 60);
    frame({});
    widget->events.clear();
    frame({});
    EXPECT_TRUE(widget->events.empty());
    // Asks for the pointer event once more although the mouse has not moved, as is needed when
    // what lies under it may have changed. EVENT_RESENT lets a widget tell this from a real move.
    CWidgets::GetInstance().reevaluate_pointer = true;
    frame({});
    ASSERT_EQ(widget->events.size(), 1u);
    EXPECT_EQ(widget->events[0].id, menu2::INPUT_POINTER);
    EXPECT_EQ(widget->events[0].flags & menu2::EVENT_RESENT, menu2::EVENT_RESENT);
    EXPECT_EQ(widget->events[0].x, 50);
    // One pixel is enough for a real move, and the event must no longer carry the resent mark.
    set_pointer(51, 60);
    widget->events.clear();
    frame({});
    ASSERT_EQ(widget->events.size(), 1u);
    EXPECT_EQ(widget->events[0].flags & menu2::EVENT_RESENT, 0u);
}

// The pointer moves by a pixel before each frame because a still one sends no event and the widget
// would not be asked. Its answer INPUT_POINTER_OVER makes it the owner of the pointer, and the
// hook hears true; when it answers 0 the hook hears false once.
TEST_F(WidgetInputTest, PointerOverAWidgetAsksItsCursorPart)
{
    std::vector<bool> hook_calls;
    widget->cursor_hook = [&](bool over) {
        hook_calls.push_back(over);
        return true;
    };
    widget->answer = menu2::INPUT_POINTER_OVER;
    set_pointer(10, 10);
    frame({});
    EXPECT_EQ(hook_calls, (std::vector<bool>{true}));
    widget->answer = 0;
    set_pointer(11, 10);
    world_t::cursor_shapes.clear();
    frame({});
    EXPECT_EQ(hook_calls, (std::vector<bool>{true, false}));

    // Without a hook the registry sets the shapes itself.
    widget->cursor_hook = nullptr;
    widget->answer = menu2::INPUT_POINTER_OVER;
    set_pointer(12, 10);
    world_t::cursor_shapes.clear();
    frame({});
    // Only the last shape counts, since a frame may set more than one.
    EXPECT_EQ(world_t::cursor_shapes.back(), 2);
    widget->answer = 0;
    set_pointer(13, 10);
    frame({});
    EXPECT_EQ(world_t::cursor_shapes.back(), 1);
}

TEST_F(WidgetInputTest, ConsumedEventGoesToNoFurtherWidget)
{
    auto front = std::make_shared<input_widget_t>();
    // Gets the newer widget drawn, so that both can take input. The newer one is asked first, and
    // its INPUT_CONSUMED ends the round; with an answer of 0 the older widget would see the key as
    // well.
    frame({});
    front->answer = menu2::INPUT_CONSUMED;
    widget->events.clear();
    frame({VK_RETURN});
    EXPECT_EQ(front->keys().size(), 1u);
    EXPECT_TRUE(widget->keys().empty());
}

TEST_F(WidgetInputTest, WidgetNotDrawnLastFrameGetsNothing)
{
    frame({});
    widget->events.clear();
    poll({VK_RETURN});
    // Undoes the stamp of the frame before. The key and the widget are otherwise as in a normal
    // press, so the stamp is the one thing that holds the event back.
    widget->pass_stamp = 0;
    CWidgets::GetInstance().Advance(0.01);
    EXPECT_TRUE(widget->events.empty());
}

TEST_F(WidgetInputTest, LongCancelHoldsBackTapsAndFiresHoldsOnce)
{
    // Long cancel takes two consents: the shared holder switched on here and the widget's own
    // HasLongCancel. Escape then yields a press without a matching release event, in both the tap
    // and the hold.
    std::shared_ptr<menu2::CWidget::CLongCancel> holder;
    menu2::SetLongCancel(holder, true);
    widget->long_cancel = true;
    frame({});
    widget->events.clear();

    // A tap: nothing while held, the cancel press at the release.
    frame({VK_ESCAPE}, 0.1);
    EXPECT_TRUE(widget->keys().empty());
    frame({}, 0.01);
    EXPECT_EQ(widget->keys(), (std::vector<ev>{{menu2::INPUT_CANCEL, PRESS}}));

    // A hold: the press at half a second, nothing at the release.
    widget->events.clear();
    frame({VK_ESCAPE}, 0.1);
    // Counted from the frame that first saw the key, this is 0.3 s of holding; the next frame
    // makes it 0.55 s and crosses the half second.
    frame({VK_ESCAPE}, 0.3);
    EXPECT_TRUE(widget->keys().empty());
    frame({VK_ESCAPE}, 0.25);
    EXPECT_EQ(widget->keys(), (std::vector<ev>{{menu2::INPUT_CANCEL, PRESS}}));
    widget->events.clear();
    // Called while Escape is still down, so it has to silence the rest of this hold, including its
    // release.
    menu2::DisarmLongCancel();
    frame({VK_ESCAPE}, 0.3);
    frame({}, 0.01);
    EXPECT_TRUE(widget->keys().empty()) << "disarmed: no more presses, and the release is silent";
    menu2::SetLongCancel(holder, false);
    EXPECT_EQ(menu2::CWidget::GetLongCancel(), nullptr);
}

// The count outside drivers wait on: a newly made widget taking the keys counts once; the keys
// going back to an older widget, a widget that takes no input, or nothing at all do not count.
TEST_F(WidgetInputTest, OnlyANewlyMadeWidgetTakingTheKeysCounts)
{
    auto& r = CWidgets::GetInstance();
    frame({});
    // Read after a frame, so whatever the fixture's widget added to the count is already in it and
    // the checks below measure differences.
    const std::uint32_t start = r.fresh_front_count;
    frame({});
    EXPECT_EQ(r.fresh_front_count, start) << "the same widget again";

    auto shown = std::make_shared<input_widget_t>();
    r.BringToFront(shown.get());
    frame({});
    EXPECT_EQ(r.fresh_front_count, start) << "not drawn yet: no keys reach it";
    frame({});
    EXPECT_EQ(r.fresh_front_count, start + 1) << "a new menu in front";

    auto silent = std::make_shared<input_widget_t>();
    silent->SetInputEnabled(false);
    r.BringToFront(silent.get());
    frame({});
    EXPECT_EQ(r.fresh_front_count, start + 1) << "a front widget that takes no keys";

    silent.reset();
    // Both newer widgets are gone, so the keys return to the fixture's widget. It is older than
    // the last one counted and must not count again.
    shown.reset();
    frame({});
    EXPECT_EQ(r.fresh_front_count, start + 1) << "the keys back to the older widget";

    auto next = std::make_shared<input_widget_t>();
    r.BringToFront(next.get());
    // The first frame only gets the widget drawn, the second gives it the keys and counts it, and
    // the third must add nothing.
    frame({});
    frame({});
    frame({});
    EXPECT_EQ(r.fresh_front_count, start + 2) << "one count however long it stays in front";
}

// Serials start again from 1 once nothing holds one. A menu that replaces the last one between
// two frames gets serials below the old front's and still counts.
TEST_F(WidgetInputTest, AMenuReplacingTheLastOneBetweenFramesCounts)
{
    auto& r = CWidgets::GetInstance();
    std::vector<std::shared_ptr<input_widget_t>> old;
    // Raises the serials well above 1. If the fixture's widget holds 1, these take 2 to 6, the old
    // front has 6 and its successor starts again at 1.
    for (int i = 0; i < 5; ++i)
        old.push_back(std::make_shared<input_widget_t>());
    r.BringToFront(old.back().get());
    frame({});
    frame({});
    const std::uint32_t start = r.fresh_front_count;
    const std::int32_t old_front = old.back()->serial();

    old.clear();
    // This one has to go too, since a single living widget would keep the serials running on. No
    // frame runs while the registry is empty, so it never gets to see an empty front.
    widget.reset();
    auto next = std::make_shared<input_widget_t>();
    r.BringToFront(next.get());
    ASSERT_LT(next->serial(), old_front) << "the serials started again";
    frame({});
    frame({});
    EXPECT_EQ(r.fresh_front_count, start + 1);
}

} // namespace
