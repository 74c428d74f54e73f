// The widget registry: z order and groups, focus moves and notices, the delayed tooltip balloon,
// the advancables and the drawing order with and without a stencil buffer.
#include <windows.h>
#include <d3d9.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/graphic/device_link.h"
#include "tests/ui/recording_device.h"
#include "tests/ui/ui_test_support.h"
#include "ui/menu2/widgets.h"

using namespace ui_test;
using menu2::CWidget;
using menu2::CWidgets;

namespace {

// Checks the widget registry through probe widgets that write what happens to them into one shared
// log. A probe adds a line for a Draw call, a change of front group and a change of focus, in the
// order the registry makes them; tests compare those lines or read the registry's state. Tests
// that look at focus or group lines call GetFront first, so they do not depend on whether a notice
// is sent at the change or at the lookup. The drawing tests add a recording device, from which a
// probe reads the stencil reference in force. The log must outlive the widgets.
struct log_t {
    std::vector<std::string> lines;
};

class probe_widget_t : public CWidget {
public:
    probe_widget_t(log_t* log, const char* name, bool cycled = true) : CWidget(0, 0), log_(log), name_(name), cycled_(cycled) {}
    void Draw(bool frame_pass) override
    {
        // Stays 0 when no device is set, so the line can be built without one.
        DWORD ref = 0;
        if (auto* d = tovel::graphic::current_device())
            d->GetRenderState(D3DRS_STENCILREF, &ref);
        log_->lines.push_back(std::string(frame_pass ? "mark " : "draw ") + name_ + " " + std::to_string(ref));
        if (on_draw) {
            // Runs a copy, so the callback may replace or clear on_draw without destroying the
            // function that is running.
            auto f = on_draw;
            f();
        }
    }
    std::uint32_t OnInput(const menu2::InputEvent& e, std::uint32_t incoming) override
    {
        events.push_back(e);
        return answer;
    }
    void OnFrontGroupChanged(bool in_front) override
    {
        log_->lines.push_back(std::string("group ") + name_ + (in_front ? " in" : " out"));
    }
    void OnFocusChanged(bool focused) override
    {
        log_->lines.push_back(std::string("focus ") + name_ + (focused ? " on" : " off"));
    }
    bool IsFocusCycled() const override { return cycled_; }

    std::vector<menu2::InputEvent> events;
    std::uint32_t answer = 0;
    std::function<void()> on_draw;

private:
    log_t* log_;
    // Kept as a plain pointer; the tests pass string literals, which live long enough.
    const char* name_;
    bool cycled_;
};

class RegistryTest : public ToolkitTest {
protected:
    CWidgets& reg() { return CWidgets::GetInstance(); }
    std::shared_ptr<probe_widget_t> make(const char* name, bool cycled = true)
    {
        return std::make_shared<probe_widget_t>(&log, name, cycled);
    }
    // The drawing lines of the log, in order.
    std::vector<std::string> drawn() const
    {
        std::vector<std::string> out;
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test. Focus and group lines drop out.
        for (auto& l : log.lines)
            if (l.rfind("draw ", 0) == 0 || l.rfind("mark ", 0) == 0)
                out.push_back(l);
        return out;
    }
    bool has(const std::string& line) const
    {
        return std::find(log.lines.begin(), log.lines.end(), line) != log.lines.end();
    }
    log_t log;
};

// Being in the front group and having the focus are separate: both widgets share z 1 and are in
// the group, while only the newest is the front. When it dies the focus falls to the other, and no
// "off" line is expected from the dead one.
TEST_F(RegistryTest, NewWidgetsShareTheFrontKeyAndTheNewestHasTheFocus)
{
    auto a = make("a");
    auto b = make("b");
    EXPECT_EQ(a->GetZ(), 1u);
    EXPECT_EQ(b->GetZ(), 1u);
    EXPECT_EQ(reg().GetFront(), b.get());
    EXPECT_TRUE(b->IsFront());
    EXPECT_TRUE(a->IsInFrontGroup());
    EXPECT_TRUE(has("focus b on"));
    log.lines.clear();
    b.reset();
    EXPECT_EQ(reg().GetFront(), a.get());
    EXPECT_EQ(log.lines, (std::vector<std::string>{"focus a on"}));
}

TEST_F(RegistryTest, BringToFrontMovesTheOldFrontGroupBehind)
{
    auto a = make("a");
    auto b = make("b");
    reg().GetFront();
    log.lines.clear();
    reg().BringToFront(a.get());
    EXPECT_EQ(reg().GetFront(), a.get());
    EXPECT_GT(a->GetZ(), b->GetZ());
    EXPECT_TRUE(has("group b out"));
    // b has left the front group but still leads its own, so a widget behind can be first among
    // its equals.
    EXPECT_TRUE(reg().IsFrontOfGroup(b.get()));
    // Joining gives b the group of a, which is in front, so b is told that it is in again.
    reg().JoinGroup(b.get(), a.get());
    reg().GetFront();
    EXPECT_TRUE(has("group b in"));
    reg().RaiseGroup(b.get());
    EXPECT_EQ(reg().GetFront(), b.get());
    // Raising one member must lift the others with it; if b rose alone, the two would end up with
    // different z and the group would be split.
    EXPECT_EQ(a->GetZ(), b->GetZ()) << "the whole group moves";
}

TEST_F(RegistryTest, MoveToGroupFrontRefusesAWidgetWithoutInput)
{
    auto a = make("a");
    auto b = make("b");
    a->SetInputEnabled(false);
    reg().RequestBalloon(L"tip", 10, 10, {});
    // The order of effects matters: the balloon is dropped before or despite the refusal, so a
    // caller cannot take false to mean that nothing changed.
    EXPECT_FALSE(reg().MoveToGroupFront(a.get()));
    EXPECT_EQ(reg().GetFront(), b.get());
    EXPECT_EQ(reg().balloon_request, nullptr) << "the balloon is dropped all the same";
    EXPECT_FALSE(a->BringForward());
    a->SetInputEnabled(true);
    EXPECT_TRUE(reg().MoveToGroupFront(a.get()));
    EXPECT_EQ(reg().GetFront(), a.get());
}

// Eight widgets are made and only the 3rd, 5th and 8th take part in the cycle. From 5 the next is
// 8, skipping 6 and 7; from 8 it wraps to 3; from 3 the previous wraps back to 8. Although w8 has
// become the front by then, the cycle still follows the serials.
TEST_F(RegistryTest, FocusCyclesByCreationOrderWithinTheFrontGroup)
{
    std::vector<std::shared_ptr<probe_widget_t>> all;
    for (int i = 1; i <= 8; ++i)
        all.push_back(make("w", i == 3 || i == 5 || i == 8));
    CWidget* w3 = all[2].get();
    CWidget* w5 = all[4].get();
    CWidget* w8 = all[7].get();
    ASSERT_EQ(w3->serial() + 2, w5->serial());
    EXPECT_EQ(reg().FocusNext(w5), w8);
    EXPECT_EQ(reg().GetFront(), w8);
    EXPECT_EQ(reg().FocusNext(w8), w3);
    EXPECT_EQ(reg().FocusPrev(w3), w8);
}

TEST_F(RegistryTest, SerialsStartAgainOnceNothingIsAlive)
{
    auto a = make("a");
    auto b = make("b");
    a.reset();
    b.reset();
    auto c = make("c");
    EXPECT_EQ(c->serial(), 1);
}

TEST_F(RegistryTest, BalloonShowsAfterItsDelayAndAnyChangeDropsIt)
{
    ui::host().balloon_time = 500;
    auto a = make("a");
    std::uint32_t id = reg().RequestBalloon(L"tip/two", 100, 200, {7, 2, true});
    ASSERT_NE(id, 0u);
    // The delay of 500 is in milliseconds while Advance takes seconds: 0.3 is too early, and 0.3 +
    // 0.25 = 0.55 is past it.
    reg().Advance(0.3);
    EXPECT_EQ(reg().shown_balloon, nullptr);
    reg().Advance(0.25);
    ASSERT_NE(reg().shown_balloon, nullptr);
    EXPECT_EQ(reg().shown_balloon_id, id);
    // The slash in the requested text becomes a line break.
    EXPECT_EQ(reg().shown_balloon->body, L"tip\ntwo");
    EXPECT_TRUE(reg().shown_balloon->flags & BALLOON_TAIL_DOWN);
    EXPECT_TRUE(reg().shown_balloon->flags & BALLOON_HIDDEN) << "the registry draws it, not the balloon list";
    auto b = make("b");
    reg().Advance(0.01);
    EXPECT_EQ(reg().shown_balloon, nullptr) << "a new widget drops the balloon";

    reg().RequestBalloon(L"tip", 100, 200, {});
    reg().Advance(0.3);
    auto c = make("c");
    // 0.6 s have passed since the request, more than the delay, so the balloon would be showing
    // had the new widget not dropped it.
    reg().Advance(0.3);
    EXPECT_EQ(reg().shown_balloon, nullptr) << "a change during the delay drops the request";

    ui::host().balloon_enable = 0;
    // 0 is the id that means no balloon was accepted.
    EXPECT_EQ(reg().RequestBalloon(L"tip", 1, 1, {}), 0u);
    EXPECT_EQ(reg().RequestBalloon(nullptr, 1, 1, {}), 0u);
}

TEST_F(RegistryTest, BalloonRequestWithdrawsItsOwnBalloonOnly)
{
    ui::host().balloon_time = 0;
    auto a = make("a");
    menu2::CBalloonRequest mine;
    mine.id = reg().RequestBalloon(L"mine", 5, 5, {});
    mine.column = 2;
    mine.row = 3;
    menu2::CBalloonRequest stale;
    // An id the registry does not know. Withdrawing it must leave the pending balloon of another
    // owner alone, which lets a widget withdraw late without harm.
    stale.id = mine.id + 100;
    stale.Withdraw();
    EXPECT_NE(reg().balloon_request, nullptr);
    mine.Withdraw();
    EXPECT_EQ(reg().balloon_request, nullptr);
    EXPECT_EQ(mine.id, 0u);

    mine.id = reg().RequestBalloon(L"mine", 5, 5, {});
    // With a delay of 0 one pass is enough to turn the request into a shown balloon, so the
    // withdrawal is now tried on that state too.
    reg().Advance(0.01);
    ASSERT_NE(reg().shown_balloon, nullptr);
    // Besides withdrawing the balloon, Reset forgets the cell it belonged to, leaving column -1
    // and row 0.
    mine.Reset();
    EXPECT_EQ(reg().shown_balloon, nullptr);
    EXPECT_EQ(mine.column, -1);
    EXPECT_EQ(mine.row, 0);
}

struct counting_advancable_t : menu2::CAdvancable {
    int count = 0;
    std::function<void()> then;
    void Advance(double) override
    {
        ++count;
        if (then) {
            // The callback is moved aside and cleared before it runs, so it fires once and may set
            // a new one from inside.
            auto f = then;
            then = nullptr;
            f();
        }
    }
};

// A second registration of the same object and a null pointer are refused with false. The list
// grows in the middle of the pass: the added object still gets its turn in it, and the earlier
// ones must not run twice.
TEST_F(RegistryTest, AdvancablesRunOncePerPassEvenWhenOneRegistersAnother)
{
    auto& list = menu2::CAdvancables::GetInstance();
    counting_advancable_t first, second, added;
    EXPECT_TRUE(list.Register(&first));
    EXPECT_FALSE(list.Register(&first));
    EXPECT_FALSE(list.Register(nullptr));
    list.Register(&second);
    second.then = [&] { list.Register(&added); };
    list.AdvanceAll(0.1);
    EXPECT_EQ(first.count, 1);
    EXPECT_EQ(second.count, 1);
    EXPECT_EQ(added.count, 1);
}

class RegistryDrawTest : public RegistryTest {
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        tovel::graphic::set_current_device(&device);
    }
    void TearDown() override
    {
        // Probe and device are global settings, so both are cleared before the base class tears
        // down and before the fixture's device is destroyed.
        menu2::SetStencilProbe(nullptr);
        tovel::graphic::set_current_device(nullptr);
        RegistryTest::TearDown();
    }
    void frame()
    {
        reg().Draw();
        reg().StepDrawGeneration();
    }
    recording_device_t device;
};

TEST_F(RegistryDrawTest, WithoutStencilEveryWidgetDrawsOnceBackToFront)
{
    // This depth format has no stencil bits, so there is no marking pass and the order of drawing
    // alone puts the front widget on top.
    menu2::SetStencilProbe([] { return int(D3DFMT_D24X8); });
    auto back = make("back");
    auto front = make("front");
    reg().BringToFront(front.get());
    log.lines.clear();
    frame();
    EXPECT_EQ(drawn(), (std::vector<std::string>{"draw back 0", "draw front 0"}));
}

TEST_F(RegistryDrawTest, OneBitStencilMarksTheFrontGroupAndClipsTheRest)
{
    // One stencil bit can tell just two values apart: the front group marks with 1 and what lies
    // behind with 0. The marks of both widgets come before the first real drawing, and the mask is
    // 1 to match the single bit.
    menu2::SetStencilProbe([] { return int(D3DFMT_D15S1); });
    auto back = make("back");
    auto front = make("front");
    reg().BringToFront(front.get());
    log.lines.clear();
    frame();
    EXPECT_EQ(drawn(), (std::vector<std::string>{"mark back 0", "mark front 1", "draw back 0", "draw front 0"}));
    EXPECT_EQ(reg().stencil_mask, 1u);
}

TEST_F(RegistryDrawTest, MinimumZKeepsLowerWidgetsUndrawnAndWithoutInput)
{
    menu2::SetStencilProbe([] { return 0; });
    auto low = make("low");
    auto high = make("high");
    reg().BringToFront(high.get());
    // The limit includes its own value, as high, whose z equals it, is still drawn.
    reg().minimum_z = high->GetZ();
    log.lines.clear();
    frame();
    EXPECT_EQ(drawn(), (std::vector<std::string>{"draw high 0"}));
    // The frame has stepped the generation, so a widget drawn in it would carry the previous one.
    // The lower widget lacks that stamp and therefore gets no input either.
    EXPECT_NE(low->pass_stamp, reg().previous_draw_generation);
}

// The registry's list grows while it is being drawn. The new widget must appear in the same pass,
// after its maker, and the maker must not be drawn a second time.
TEST_F(RegistryDrawTest, WidgetMadeDuringDrawingIsDrawnInTheSameFrame)
{
    menu2::SetStencilProbe([] { return 0; });
    auto a = make("a");
    std::shared_ptr<probe_widget_t> made;
    a->on_draw = [&] {
        // Keeps the widget from being made again if the callback runs in a later pass.
        if (!made)
            made = make("made");
    };
    log.lines.clear();
    frame();
    EXPECT_EQ(drawn(), (std::vector<std::string>{"draw a 0", "draw made 0"}));
}

} // namespace
