// The core's frame step: time rules, skip, speed, booster sub-steps, holds, letterbox, settings
// callbacks and teardown.
#include <cmath>
#include <windows.h>

#include "engine/core/adv_host.h"
#include "input_audio/input/device_tables.h"
#include "input_audio/input/input_info.h"
#include "engine_test_support.h"

using namespace engine_test;
using tovel::core::core_t;

namespace {

// Adds a warmed-up core to the global resets of EngineTest. Tests that look at the very first step
// call make_core themselves.
class CoreStep : public EngineTest {
protected:
    // A core stepped once so that the shared state's first zero-time step is behind it.
    std::shared_ptr<test_core> started_core(CProcess& process)
    {
        // The 0.01 passed below does not count as elapsed time, because this first step runs at
        // zero. Nodes added to the returned core see full frame times from their first record on.
        auto core = make_core();
        core->step(&process, false, 0.01);
        return core;
    }
};

} // namespace

TEST_F(CoreStep, FirstStepAfterTheSharedStateIsMadeRunsWithTimeZero)
{
    CProcess process("Camp");
    auto core = make_core();
    auto rec = add_recorder(*core);
    core->step(&process, false, 0.1);
    core->step(&process, false, 0.1);
    ASSERT_EQ(rec->seen.size(), 2u);
    // Zero and the unscaled 0.1 are compared exactly: a lone top process at normal speed must get
    // its frame time unchanged.
    EXPECT_EQ(rec->seen[0].time, 0.0);
    EXPECT_EQ(rec->seen[1].time, 0.1);
    EXPECT_TRUE(rec->seen[1].input_enabled);
}

TEST_F(CoreStep, SkipInputSpeedsTimeOnlyAboveOne)
{
    CProcess process("Battle");
    auto core = started_core(process);
    auto rec = add_recorder(*core);
    // Writing 0x80 into the key table makes the key read as held until the test clears it; no poll
    // is involved.
    tovel::input::di_application().keys[VK_LCONTROL] = 0x80;

    // With a skip speed of 1 the held key changes nothing: time stays 0.02 and the core sends no
    // skip notice.
    core->speed = 1.0;
    core->step(&process, false, 0.02);
    EXPECT_DOUBLE_EQ(rec->seen.back().time, 0.02);
    EXPECT_TRUE(core->skip_changes.empty());

    // Now 0.02 * 5 = 0.1, and the core reports the change to skipping once.
    core->speed = 5.0;
    core->step(&process, false, 0.02);
    EXPECT_DOUBLE_EQ(rec->seen.back().time, 0.1);
    EXPECT_TRUE(rec->seen.back().skipping);
    ASSERT_EQ(core->skip_changes.size(), 1u);
    EXPECT_TRUE(core->skip_changes[0]);

    tovel::input::di_application().keys[VK_LCONTROL] = 0;
    core->step(&process, false, 0.02);
    EXPECT_DOUBLE_EQ(rec->seen.back().time, 0.02);
    // The second entry comes from releasing the key. The notice follows changes of the skip state,
    // not each frame spent skipping.
    ASSERT_EQ(core->skip_changes.size(), 2u);
    EXPECT_FALSE(core->skip_changes[1]);
}

TEST_F(CoreStep, LiveSkipBlockerKeepsNormalSpeed)
{
    CProcess process("Battle");
    auto core = started_core(process);
    auto rec = add_recorder(*core);
    tovel::input::di_application().keys[VK_RCONTROL] = 0x80;
    auto blocker = std::make_shared<int>(0);
    // The stack refers to the blocker weakly, so its owner lifts the block by letting the object
    // go and has nothing to unregister. After the reset below, the still held key gives 0.02 * 5 =
    // 0.1.
    tovel::weak_stack_push(core->shared_state().skip_blockers, blocker);
    core->step(&process, false, 0.02);
    EXPECT_DOUBLE_EQ(rec->seen.back().time, 0.02);
    blocker.reset();
    core->step(&process, false, 0.02);
    EXPECT_DOUBLE_EQ(rec->seen.back().time, 0.1);
}

TEST_F(CoreStep, OnlyTheTopProcessSpeedsUpOrFollowsTheGlobalSpeed)
{
    CProcess process("Battle");
    auto core = started_core(process);
    auto rec = add_recorder(*core);
    // The shared speed scales the top process without any skip key: 0.02 * 2 = 0.04.
    core->shared_state().speed = 2.0;
    core->step(&process, false, 0.02);
    EXPECT_DOUBLE_EQ(rec->seen.back().time, 0.04);

    // Constructing a second process puts it above the first. The lower one then ignores both the
    // shared speed of 2 and the held skip key, so its time is the plain 0.02 and its input is off.
    CProcess above("Script");
    tovel::input::di_application().keys[VK_LCONTROL] = 0x80;
    core->step(&process, false, 0.02);
    EXPECT_DOUBLE_EQ(rec->seen.back().time, 0.02);
    EXPECT_FALSE(rec->seen.back().top);
    EXPECT_FALSE(rec->seen.back().input_enabled);
}

TEST_F(CoreStep, HeldAndPausedModesAdvanceNoTime)
{
    CProcess process("Battle");
    auto core = started_core(process);
    auto rec = add_recorder(*core);

    // The second argument holds the mode: its nodes still run as running, but with no input and no
    // advance time. An inactive process, tried next, also clears the running flag.
    core->step(&process, true, 0.02);
    EXPECT_TRUE(rec->seen.back().running);
    EXPECT_FALSE(rec->seen.back().input_enabled);
    EXPECT_EQ(rec->seen.back().advance_time, 0.0);

    process.active = 0;
    core->step(&process, false, 0.02);
    EXPECT_FALSE(rec->seen.back().running);
    EXPECT_EQ(rec->seen.back().advance_time, 0.0);

    // The process is made active again first, so that the pause switch alone accounts for the
    // stopped state.
    process.active = 1;
    tovel::host::record.pause_switch = 1;
    core->step(&process, false, 0.02);
    EXPECT_FALSE(rec->seen.back().running);
}

TEST_F(CoreStep, BoosterSplitsFramesIntoSubSteps)
{
    CProcess process("Battle");
    auto core = started_core(process);
    auto rec = add_recorder(*core, 10);
    // Ten seconds outlast both cases, so the booster is still at work in each of them.
    core->boost_advance(10.0);

    // The sub-steps share the frame evenly and add up to it: 0.05 in 3 steps gives about 0.0167
    // each, and 0.01 in 2 steps gives 0.005 each.
    struct case_t {
        double frame;
        std::size_t steps;
    } cases[] = {{0.05, 3}, {0.01, 2}};
    for (const auto& c : cases) {
        rec->seen.clear();
        core->step(&process, false, c.frame);
        // The count is asserted first, since the loop below would pass without checking anything
        // if no record had been made.
        ASSERT_EQ(rec->seen.size(), c.steps) << c.frame;
        for (const auto& s : rec->seen)
            EXPECT_DOUBLE_EQ(s.advance_time, c.frame / static_cast<double>(c.steps));
    }
}

TEST_F(CoreStep, BoosterRemovesItselfWhenItsTimeIsSpent)
{
    CProcess process("Battle");
    auto core = started_core(process);
    // The boost is shorter than the 0.05 frame that follows, so a single step uses it up.
    core->boost_advance(0.03);
    // Kept weakly, so the test does not prolong the booster's life and expired() shows when the
    // core lets it go.
    std::weak_ptr<core_t::advance_booster_t> booster = core->booster();
    ASSERT_FALSE(booster.expired());
    core->step(&process, false, 0.05);
    // Held in the release-next-frame list until the next step.
    EXPECT_FALSE(booster.expired());
    // The booster has already left the core's ownership although the object is still alive; the
    // two ends come one step apart.
    EXPECT_FALSE(booster.lock()->owned());
    core->step(&process, false, 0.05);
    EXPECT_TRUE(booster.expired());
}

TEST_F(CoreStep, BoostWhileBoostingStretchesTheOneBooster)
{
    CProcess process("Battle");
    auto core = started_core(process);
    core->boost_advance(0.1);
    // A strong reference this time, so that the comparisons below are with a live object and
    // remaining() can be read directly.
    auto first = core->booster();
    ASSERT_TRUE(first);

    // A new request sets the remaining time to the longer of the two and does not add them: 0.05
    // against 0.1 leaves 0.1, 0.3 raises it to 0.3, and 0.2 then changes nothing.
    struct case_t {
        double seconds;
        double remaining;
    } cases[] = {{0.05, 0.1}, {0.3, 0.3}, {0.2, 0.3}};
    for (const auto& c : cases) {
        core->boost_advance(c.seconds);
        EXPECT_EQ(core->booster(), first) << c.seconds;
        EXPECT_DOUBLE_EQ(first->remaining(), c.remaining) << c.seconds;
    }
    // The longer time holds: the boost outlasts the first request.
    core->step(&process, false, 0.05);
    core->step(&process, false, 0.05);
    core->step(&process, false, 0.05);
    EXPECT_TRUE(first->owned());
    // Three frames of 0.05 take 0.15 from 0.3. The tolerance covers the rounding of the repeated
    // subtraction.
    EXPECT_NEAR(first->remaining(), 0.15, 1e-12);
}

TEST_F(CoreStep, TimedHoldGoesOneStepAfterItsTimeRunsOut)
{
    CProcess process("Camp");
    auto core = make_core();
    auto object = std::make_shared<int>(7);
    std::weak_ptr<int> watch = object;
    // The object is moved in, so the core has the only strong reference and the weak one shows the
    // exact step of its release: alive after three steps of 0.04, gone after the fourth.
    core->hold_for(0.1, std::move(object));
    for (int i = 0; i < 3; ++i) {
        core->step(&process, false, 0.04);
        EXPECT_FALSE(watch.expired()) << i;
    }
    core->step(&process, false, 0.04);
    EXPECT_TRUE(watch.expired());
}

TEST_F(CoreStep, ReleaseNextFrameLastsUntilTheNextStepOrDraw)
{
    CProcess process("Camp");
    auto core = make_core();
    core->step(&process, false, 0.01);
    auto object = std::make_shared<int>(1);
    std::weak_ptr<int> watch = object;
    core->release_next_frame(std::move(object));
    EXPECT_FALSE(watch.expired());
    // The draw alone ends the hold; no step runs between the hand-over and this call.
    core->draw_frame(&process);
    EXPECT_TRUE(watch.expired());
}

TEST_F(CoreStep, InputHoldRefusesInputForAQuarterSecond)
{
    CProcess process("Camp");
    auto core = started_core(process);
    bool accepted = false;
    auto rec = add_recorder(*core);
    auto& di = tovel::input::di_application();
    core->hold_input();
    // Each step needs a poll of its own before it, or input would be refused for lack of fresh
    // data and the test could not tell that from the hold.
    di.Poll(7);
    core->step(&process, false, 0.1);
    // Copies the record's accept flag out on each input call. Nodes are called even in a frame
    // that refuses input, which is how the flag returns to false in the last check.
    struct probe_t : tovel::inputter::node_t {
        bool* out;
        bool input(tovel::inputter::state_t& r) override
        {
            *out = r.accept_input != 0;
            return true;
        }
    };
    auto probe = std::make_shared<probe_t>();
    probe->out = &accepted;
    core->input_nodes().push(probe);
    // 0.25 s of hold: the steps ending at 0.1, 0.2 and 0.3 s still refuse.
    for (int i = 0; i < 2; ++i) {
        di.Poll(7);
        core->step(&process, false, 0.1);
        EXPECT_FALSE(accepted) << i;
    }
    di.Poll(7);
    core->step(&process, false, 0.1);
    EXPECT_TRUE(accepted);
    // Without a fresh poll the frame takes no input.
    core->step(&process, false, 0.1);
    EXPECT_FALSE(accepted);
}

TEST_F(CoreStep, NodeDroppingTheLastReferenceOfItsCoreFromItsOwnAdvance)
{
    CProcess process("Camp");
    auto core = make_core();
    std::weak_ptr<test_core> watch = core;
    auto rec = add_recorder(*core);
    std::shared_ptr<test_core>* holder = &core;
    // The action drops the test's only strong reference while the core is in the middle of its
    // step, so the step has to keep the core alive until it returns. rec keeps the node, and with
    // it the running action, alive.
    rec->action = [holder](tovel::advancer::state_t&) { holder->reset(); };
    test_core* raw = core.get();
    // Called through the raw pointer because core becomes null during the call. Once the step
    // returns, raw dangles and only the weak reference may be asked.
    raw->step(&process, false, 0.01);
    EXPECT_TRUE(watch.expired());
}

// The rectangles are left, top, right, bottom in a 1280 by 720 picture. An area from 40 to 1240
// leaves a bar from 0 to 40 and one from 1240 to 1280; a full area leaves two empty bars.
TEST(CoreLetterbox, BarsFollowTheGameArea)
{
    struct case_t {
        tovel::host::int_rect_t area;
        tovel::core::letterbox_t::rect_t a, b;
    } cases[] = {
        {{0, 0, 1280, 720}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {{40, 0, 1240, 720}, {0, 0, 40, 720}, {1240, 0, 1280, 720}},
        {{0, 30, 1280, 690}, {0, 0, 1280, 30}, {0, 690, 1280, 720}},
    };
    for (const auto& c : cases) {
        // This test has no fixture, so it resets the globals itself, before each case and once at
        // the end.
        reset_globals();
        // The area must be set before the core is made, because the bars are read right after
        // construction with no step in between.
        tovel::host::record.game_area = c.area;
        auto core = make_core();
        tovel::core::letterbox_t* box = nullptr;
        for (auto& node : core->owned())
            if (auto* l = dynamic_cast<tovel::core::letterbox_t*>(node.get()))
                box = l;
        ASSERT_NE(box, nullptr);
        // One below the largest signed 32-bit value, which leaves a single order value above the
        // bars.
        EXPECT_EQ(box->order, 0x7ffffffe);
        const tovel::core::letterbox_t::rect_t* want[2] = {&c.a, &c.b};
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(box->bars[i].left, want[i]->left);
            EXPECT_EQ(box->bars[i].top, want[i]->top);
            EXPECT_EQ(box->bars[i].right, want[i]->right);
            EXPECT_EQ(box->bars[i].bottom, want[i]->bottom);
        }
    }
    reset_globals();
}

TEST_F(CoreStep, SettingsCallbackOfAReleasedTokenNeverRuns)
{
    auto core = make_core();
    int kept_runs = 0, dropped_runs = 0;
    // The returned token keeps the callback registered, so it has to be stored; dropping it is how
    // a caller unregisters.
    auto kept = core->add_settings_callback([&] { ++kept_runs; });
    auto dropped = core->add_settings_callback([&] { ++dropped_runs; });
    // An empty function still gets a token, and the message below must pass over it without
    // calling it.
    auto empty = core->add_settings_callback({});
    EXPECT_NE(empty, nullptr);
    dropped.reset();
    core->on_window_message(nullptr, tovel::host::settings_applied_message, 0, 0);
    EXPECT_EQ(kept_runs, 1);
    EXPECT_EQ(dropped_runs, 0);
}

TEST_F(CoreStep, ActivationMessagesDriveTheSharedWindowState)
{
    auto core = make_core();
    auto& shared = core->shared_state();
    // The WM_ACTIVATE parameter is 0 for a window losing activation and 1 for one gaining it.
    core->on_window_message(nullptr, WM_ACTIVATE, 0, 0);
    EXPECT_EQ(shared.window_active, 0);
    EXPECT_EQ(shared.just_deactivated, 1);
    core->on_window_message(nullptr, WM_ACTIVATE, 1, 0);
    EXPECT_EQ(shared.window_active, 1);
    // Coming back holds input for a quarter second, so the click or key that activated the window
    // does not act in the game at once.
    EXPECT_DOUBLE_EQ(shared.input_hold, 0.25);
}

namespace {
// Logs its id when it is torn down, negated if its owner did not do it. With generations left it
// also leaves a spawner behind, so that teardown itself creates more nodes.
struct teardown_node_t : tovel::suicider::node_t, tovel::suicider::has_on_suicide {
    std::vector<int>* log = nullptr;
    int id = 0;
    tovel::core::core_t* core = nullptr;
    int generations = 0;
    void on_suicide(bool by_owner) override;
};

// Released with the core's keep-alive lists; its release makes the next generation's node.
struct spawner_t {
    std::vector<int>* log;
    int id;
    tovel::core::core_t* core;
    int generations;
    ~spawner_t()
    {
        // This runs while the core is being torn down and adds to its owned list, so the plain
        // core pointer must still be valid whenever the keep-alive lists are emptied.
        auto next = std::make_shared<teardown_node_t>();
        next->log = log;
        next->id = id;
        next->core = core;
        next->generations = generations;
        tovel::suicider::add_to_owner(core->owned(), next);
    }
};

// Defined down here because it creates a spawner_t, which must be a complete type by then.
void teardown_node_t::on_suicide(bool by_owner)
{
    log->push_back(by_owner ? id : -id);
    // The child gets id + 100 and one generation less, so the chain ends when the count reaches
    // zero.
    if (generations > 0 && core)
        core->release_next_frame(std::shared_ptr<spawner_t>(new spawner_t{log, id + 100, core, generations - 1}));
}
} // namespace

TEST_F(CoreStep, TeardownCallsOwnedNodesFromLastToFirst)
{
    std::vector<int> log;
    {
        // The inner block destroys the core. The log is declared outside it because the nodes
        // write to it during that destruction.
        auto core = make_core();
        for (int id = 1; id <= 3; ++id) {
            auto node = std::make_shared<teardown_node_t>();
            node->log = &log;
            node->id = id;
            tovel::suicider::add_to_owner(core->owned(), node);
        }
    }
    EXPECT_EQ(log, (std::vector<int>{3, 2, 1}));
}

TEST_F(CoreStep, TeardownRoundsCatchNodesMadeWhileTearingDown)
{
    std::vector<int> log;
    std::weak_ptr<test_core> watch;
    {
        auto core = make_core();
        watch = core;
        auto node = std::make_shared<teardown_node_t>();
        node->log = &log;
        node->id = 1;
        node->core = core.get();
        // Four generations after the first node give five entries, 1 to 401. Each node appears
        // only after the previous one was torn down, so a single pass over the owned list would
        // miss the later ones.
        node->generations = 4;
        tovel::suicider::add_to_owner(core->owned(), node);
    }
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(log, (std::vector<int>{1, 101, 201, 301, 401}));
}

TEST_F(CoreStep, SkipInputFollowsTheActiveKeyBinding)
{
    auto& di = tovel::input::di_application();
    // The pad button is counted from 1, so 3 means rgbButtons[2]. The stack stores the address of
    // this local, which must therefore be off the stack before the test ends.
    tovel::input::key_binding_t binding{VK_SHIFT, 3};
    tovel::input::key_binding_stack().push_back(&binding);
    di.keys[VK_LCONTROL] = 0x80;
    // A pushed binding replaces the default keys, so left control no longer skips. The bound
    // VK_SHIFT is satisfied by the left shift key.
    EXPECT_FALSE(tovel::core::is_skip_input_down());
    di.keys[VK_LSHIFT] = 0x80;
    EXPECT_TRUE(tovel::core::is_skip_input_down());
    di.keys[VK_LSHIFT] = 0;
    di.pad.rgbButtons[2] = 0x80;
    EXPECT_TRUE(tovel::core::is_skip_input_down());
    // With no binding the defaults return. The bound button and left control are released too, so
    // that pad button index 1 alone gives the last answer.
    tovel::input::key_binding_stack().clear();
    di.pad.rgbButtons[2] = 0;
    di.pad.rgbButtons[1] = 0x80;
    di.keys[VK_LCONTROL] = 0;
    EXPECT_TRUE(tovel::core::is_skip_input_down());
}

TEST_F(CoreStep, RepassRunsAnExtraPassWithTheTiniestTime)
{
    CProcess process("Battle");
    auto core = started_core(process);
    auto rec = add_recorder(*core);
    int repasses = 1;
    test_core* raw = core.get();
    // Only the first call asks for another pass; asking every time would keep the step repeating.
    // The extra pass gets tiny_time in place of the 0.02, so the frame's time is not counted
    // twice.
    rec->action = [&](tovel::advancer::state_t&) {
        if (repasses-- > 0)
            raw->set_repass();
    };
    core->step(&process, false, 0.02);
    ASSERT_EQ(rec->seen.size(), 2u);
    EXPECT_DOUBLE_EQ(rec->seen[0].time, 0.02);
    EXPECT_EQ(rec->seen[1].time, tovel::core::tiny_time);
    EXPECT_EQ(rec->seen[1].advance_time, tovel::core::tiny_time);
}

// Every pass of a step first turns the input layer's tables into the core's logical input, and the
// nodes find it in their record: a held arrow is the keys' direction up; each core keeps its own.
TEST_F(CoreStep, EveryPassReadsTheLogicalInputBeforeItsNodes)
{
    // reset_globals does not call this, so the key sets are put back here before the arrow key is
    // read through them.
    tovel::input_info::ResetKeySets();
    auto& s = ::input::GetInputState();
    CProcess process("Battle");
    auto core = started_core(process);
    auto rec = add_recorder(*core);
    std::vector<std::int32_t> seen;
    rec->action = [&](tovel::advancer::state_t& r) {
        // -9 marks a record that does not point at this core's own input, so it cannot be mistaken
        // for the 0 that means up.
        seen.push_back(r.logical == &core->logical_input() ? r.logical->keys.dir8 : -9);
    };
    const std::int32_t frames_before = core->logical_input().frame_count;
    // 38 is the virtual key code of the up arrow. The test writes the current and previous tables
    // by hand, so the second step sees a key that was down before and is up now.
    s.keys[38] = 0x80;
    core->step(&process, false, 0.02);
    s.keys[38] = 0;
    s.prevKeys[38] = 0x80;
    core->step(&process, false, 0.02);
    s.prevKeys[38] = 0;
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], 0) << "up, read in this very pass";
    EXPECT_EQ(core->logical_input().keys.state, -1) << "released";
    // Compared with the count taken earlier, because the warm-up step has already counted frames.
    EXPECT_EQ(core->logical_input().frame_count, frames_before + 2);
    auto other = make_core();
    EXPECT_EQ(other->logical_input().frame_count, 1) << "a core of its own";
}
