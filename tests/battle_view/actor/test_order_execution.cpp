// Order execution on the view: every order class alone on a fresh view until idle, and the edge
// cases of the waits, the timeline, the lights, the camera channels, the scene requests, the
// chaining of toppable orders, the movement timing and the defeat kinds.
#include "actor_test_support.h"
#include "order_rows.h"

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <utility>

#include "battle/act/action.h"
#include "battle/act/order_classes.h"
#include "battle/act/orders.h"
#include "battle/act/motion.h"
#include "battle/act/motion_parts.h"
#include "battle/act/suborders.h"
#include "battle/act/motion_table.h"
#include "battle_view/act/action_sequence.h"
#include "battle_view/act/execute.h"
#include "battle/act/presentation_random.h"
#include "battle_view/act/movement.h"
#include "battle_view/hud/tokens.h"
#include "battle_view/hud/view_services.h"
#include "battle_view/hud/waits.h"
#include "data/btText.h"
#include "data/info_records.h"
#include "tests/support/test_paths.h"
#include "tests/battle/plain_unit.h"
#include "engine/core/adv_host.h"

using namespace actor_test;
using namespace order_table;
namespace act = tovel::battle::act;

namespace {

// The fixture behind all the tests here. The view reports what it shows through service hooks,
// which SetUp points at trace_ and vars_, so a test queues orders, plays frames and then reads the
// trace. A case table inside one test calls TearDown and SetUp by hand, because the framework
// calls them once around the whole test, not once per case.
class ExecuteTest : public ActorTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the lines below use the view it provides. The token
        // count is taken after it, so tokens that a fresh view already holds belong to the
        // baseline. The leader's step kind is reached through a free function and outlives the
        // fixture, so a value left by an earlier test would change step times here unless it is
        // zeroed.
        ActorTest::SetUp();
        act::leader_step_kind() = 0;
        tokens_before_ = live_tokens();
        view_->scene_host = &adv_;
        // Both hooks capture this fixture and append to its members. A test may install further
        // hooks after SetUp, some of which capture its local variables by reference.
        view_services().trace = [this](const std::string& line) { trace_.push_back(line); };
        view_services().set_var = [this](const char* name, std::uint32_t value) { vars_[name] = value; };
    }
    void TearDown() override
    {
        // The hooks go before the base is taken down, because they point into this fixture and
        // must not be called once its parts are being dismantled.
        reset_view_services();
        ActorTest::TearDown();
    }
    // A frame with the run and input flags; the scene host serves its requests unless told not to.
    void frame(double dt = 1.0 / 60.0) { play_frame(*core_, serve_scenes_ ? &adv_ : nullptr, dt); }
    // Both sequences have to be empty. A node that waits on an object the test still holds keeps
    // this false, so such a test must let the object go before it can expect to become idle.
    bool idle() const { return view_->get_unit_sequences()->empty() && view_->get_shared_state()->empty(); }
    // A fresh view with nothing traced, for the next case of a table.
    void restart()
    {
        // trace_ is cleared after the new set-up, which also drops lines traced while the old view
        // was taken down. vars_ and serve_scenes_ are not touched by SetUp or by this method, so a
        // case that depends on them has to set them itself.
        TearDown();
        SetUp();
        trace_.clear();
    }
    // Frames until both sequences are idle; the count, or -1 after `limit`.
    int run_until_idle(int limit = 600)
    {
        // The test for idle comes before the frame, so a view with nothing queued gives 0 without
        // playing a frame. After the loop it is tested once more: with a limit of 600, a view that
        // empties in the 600th frame gives 600, not -1. Callers therefore check for a result of at
        // least 0. At the default frame length 600 frames are ten seconds.
        for (int i = 0; i < limit; ++i) {
            if (idle())
                return i;
            frame();
        }
        return idle() ? limit : -1;
    }
    // Plays one sub-order on a timeline of its own, as an action plays its sub-orders.
    template <typename Suborder>
    void play_suborder(Suborder& so)
    {
        act::timing_t timing;
        timeline_t line;
        line.facade = facade_.get();
        // The timeline hangs from an empty node that is already in the shared sequence, so what
        // the sub-order adds to it is played by later frames even though the timeline and the
        // timing are locals that end with this call. The caller has to run those frames. The
        // timing is left at its defaults.
        line.first_start = view_->get_shared_state()->push(view_->callback(std::function<void()>{}));
        line.second_start = line.first_start;
        so.execute(*facade_, line, timing);
    }
    bool traced(const std::string& prefix) const
    {
        // Searching backwards from position 0 can match nowhere but at the start of the line, so
        // this is a prefix test. A short prefix matches more than one kind of line: "log 7" is
        // also found in "log 77 ...", and "voice" in every voice line, which the tests use to show
        // that no voice was played at all.
        for (const auto& l : trace_)
            if (l.rfind(prefix, 0) == 0)
                return true;
        return false;
    }

    // Belongs to the fixture object and so survives a hand-made TearDown and SetUp, and each SetUp
    // gives it to the view again. Scene requests wait in its queue until a frame serves them or a
    // test pops them.
    tovel::core::has_adv_t adv_;
    // While this is false, frames are played without a host and requests stay queued, which lets a
    // test look at them. It must go back to true before a test runs until idle with a scene still
    // outstanding, or the wait for that scene does not end.
    bool serve_scenes_ = true;
    // Tests compare the live count with this baseline, not with zero. A higher count at the end
    // means that something still holds a token the orders took.
    std::int64_t tokens_before_ = 0;
    std::vector<std::string> trace_;
    // Reading with [] gives 0 for a name that was not set, and adds the name.
    std::map<std::string, std::uint32_t> vars_;
};

} // namespace

TEST_F(ExecuteTest, EveryOrderClassPlaysAloneUntilIdle)
{
    // Order rows and sub-order rows are joined in one list. A row carries its own factory and its
    // type, and the suborder flag chooses which of the two body registries is asked.
    auto rows = order_rows();
    for (auto& r : suborder_rows())
        rows.push_back(std::move(r));
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Every row gets its own view and its own token baseline, so a leak or a leftover node of
        // one class cannot show up under the name of the next.
        TearDown();
        SetUp();
        // The arguments are the unit's id, the id of its record and its cell: unit 10 of record 1
        // on cell (2, 3).
        add(10, 1, 2, 3);
        const bool built = r.suborder ? act::has_suborder_body(r.type) : act::has_order_body(r.type);
        const bool listed = std::find(not_built().begin(), not_built().end(), r.type) != not_built().end();
        // Exactly one of the two may hold. The check fails when a class has a body and is still on
        // the list of those not built, and also when it has neither a body nor an entry there.
        EXPECT_NE(built, listed) << "a built class is still listed, or a class without a body is not listed";
        act::order_list_t list{r.make()};
        EXPECT_NO_THROW(act::execute_orders(*facade_, list));
        // The list owns the order made for this row. It is emptied before the frames run, so the
        // playback has to live on what the view itself keeps, and a token held by the order object
        // is not counted as a leak.
        list.clear();
        EXPECT_GE(run_until_idle(), 0) << "not idle within 600 frames";
        // The tokens are counted one frame after both sequences ran empty, so one that is given up
        // in that frame does not count as kept.
        frame();
        EXPECT_EQ(live_tokens(), tokens_before_) << "a token was kept";
    }
}

// The rules' one list of classes: each has a body unless it is listed as not built yet, and each
// is a row of the table above, so it plays alone once.
TEST_F(ExecuteTest, EveryDeclaredClassHasABodyAndARow)
{
    auto rows = order_rows();
    for (auto& r : suborder_rows())
        rows.push_back(std::move(r));
    const auto& declared = act::declared_order_classes();
    for (const auto& c : declared) {
        SCOPED_TRACE(c.name);
        const bool built = c.suborder ? act::has_suborder_body(c.type) : act::has_order_body(c.type);
        const bool listed = std::find(not_built().begin(), not_built().end(), c.type) != not_built().end();
        EXPECT_NE(built, listed) << (built ? "built yet still listed as not built" : "no body");
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const row_t& r) { return r.type == c.type; }))
            << "no row plays it";
    }
    // The checks from here on run the other way, from the rows and the registered bodies back to
    // the declared list. Without them a class taken off that list could keep its row or its body
    // unnoticed.
    auto is_declared = [&](const std::type_index& type) {
        return std::any_of(declared.begin(), declared.end(), [&](const auto& c) { return c.type == type; });
    };
    for (const auto& r : rows)
        EXPECT_TRUE(is_declared(r.type)) << r.name << " is played but not in the rules' list";
    for (const auto& type : act::order_body_types())
        EXPECT_TRUE(is_declared(type)) << type.name() << " has a body but is not in the rules' list";
}

// An actor set-up that throws leaves the unit where it stood and the order list playing on.
TEST_F(ExecuteTest, AFailingActorSetUpPutsTheUnitBackAndPlaysOn)
{
    tovel::battle::unit::unit_init_t init;
    init.serial = 0x10000042;
    auto unit = std::make_shared<battle_test::plain_unit_t>(init);
    // Five fields describe the place: the cell (4, 5), its end (5, 6) and the direction 3. The
    // order asks for cell (7, 8) and direction 1, so any field that is not put back shows up as a
    // different number.
    unit->x = 4;
    unit->z = 5;
    unit->x_end = 5;
    unit->z_end = 6;
    unit->dir = 3;
    // The maker is held outside the fixture, which means TearDown does not bring it back. The old
    // one is saved here and restored straight after the orders are executed; otherwise later tests
    // would add their actors through the one that throws.
    const auto saved = act::add_actor_maker();
    act::add_actor_maker() = [](tovel::Interface::interface_t&, const act::node_ptr&,
                                tovel::battle::unit::unit_t& u) -> act::node_ptr {
        // The new cell is already written when the maker runs, which is why a failure has
        // something to undo.
        EXPECT_EQ(u.x, 7) << "the set-up sees the ordered cell";
        throw std::runtime_error("no body");
    };
    auto order = std::make_shared<act::add_unit_actor_t>();
    order->unit_ref = unit;
    order->cell_x = 7;
    order->cell_y = 8;
    order->direction = 1;
    // The log order stands behind the failing one in the same list. Its trace line shows that the
    // exception ends the one order and not the rest of the list.
    act::order_list_t list{order, std::make_shared<act::log_t>(make_shared_wstring(L"after"))};
    EXPECT_NO_THROW(act::execute_orders(*facade_, list));
    act::add_actor_maker() = saved;
    EXPECT_EQ(unit->x, 4);
    EXPECT_EQ(unit->z, 5);
    EXPECT_EQ(unit->x_end, 5);
    EXPECT_EQ(unit->z_end, 6);
    EXPECT_EQ(unit->dir, 3);
    EXPECT_GE(run_until_idle(), 0);
    EXPECT_TRUE(traced("log")) << "the order after it still plays";
}

TEST_F(ExecuteTest, EmptyListQueuesNothing)
{
    act::execute_orders(*facade_, {});
    // A list may contain a null order. It is passed over just like an empty list, and the view is
    // idle without a single frame.
    act::execute_orders(*facade_, {nullptr});
    EXPECT_TRUE(idle());
}

TEST_F(ExecuteTest, WaitTimeZeroFinishesAtItsFirstRunningFrame)
{
    auto wait = view_->wait_time(0.0);
    bool after = false;
    // The callback is hung on the wait before the wait is queued. It has to run in the same frame
    // that ends the wait, which the last two checks read together.
    wait->push(view_->callback([&] { after = true; }));
    view_->get_shared_state()->push(wait);
    EXPECT_FALSE(wait->is_finished());
    // Time alone does not end the wait. A frame that is not running leaves it unfinished even
    // though its length is zero.
    step(1.0 / 60, false); // a frame that does not run
    EXPECT_FALSE(wait->is_finished());
    frame();
    EXPECT_TRUE(wait->is_finished());
    EXPECT_TRUE(after);
}

TEST_F(ExecuteTest, WaitsWatchOverAnEmptyListFinishesAtOnce)
{
    // With nothing to watch there is nothing to wait for, so the first frame ends the node.
    // Otherwise an action without watched objects would block the sequence.
    auto wait = view_->waits_watch({});
    view_->get_shared_state()->push(wait);
    frame();
    EXPECT_TRUE(wait->is_finished());
}

TEST_F(ExecuteTest, WaitDriveRunsOnceWhenTheUnitSequencesAreIdle)
{
    int calls = 0;
    auto held = std::make_shared<int>(0);
    // The node keeps the unit sequences busy for as long as `held` lives. It must watch the object
    // without owning it: if it took a share, the reset further down would not free the object and
    // the drive would not run.
    view_->get_unit_sequences()->push(view_->wait_watch(std::shared_ptr<void>(held)));
    auto node = facade_->wait_drive([&] { ++calls; });
    // The returned handle is dropped at once, so the waiting function has to be kept alive by the
    // view and not by its caller.
    node.reset();
    frame();
    EXPECT_EQ(calls, 0);
    held.reset();
    // More frames than the call needs are played, so that a function which ran again on a later
    // idle frame would raise the count above 1.
    for (int i = 0; i < 4; ++i)
        frame();
    EXPECT_EQ(calls, 1);
    // An empty function only removes the node.
    facade_->wait_drive({});
    frame();
}

TEST_F(ExecuteTest, TimelineReusesTheNodeOfATimeUntilItAdvances)
{
    timeline_t line;
    line.facade = facade_.get();
    line.first_start = view_->get_shared_state()->push(view_->callback(std::function<void()>{}));
    line.second_start = line.first_start;
    // Nodes are looked up by their exact time. Two requests for 0.5 share a node, 0.25 gets
    // another, and after the timeline has advanced 0.5 yields a new one, so what is placed later
    // does not join a moment of the earlier stretch.
    auto a = line.node_at(0.5);
    EXPECT_EQ(line.node_at(0.5), a);
    EXPECT_NE(line.node_at(0.25), a);
    line.advance(1.0);
    EXPECT_NE(line.node_at(0.5), a);
}

TEST_F(ExecuteTest, LogUnlessSetLateLogsNothing)
{
    // The flag is shared with the node and is still false when the node is made. It is set before
    // the node is queued, so the empty trace shows that the flag is read when the node plays. The
    // second line appears without a frame: a node pushed on the idle shared sequence plays at
    // once.
    auto skip = std::make_shared<bool>(false);
    auto node = facade_->log_unless(skip, 7, make_shared_wstring(L"hit"), {});
    *skip = true;
    view_->get_shared_state()->push(node);
    EXPECT_FALSE(traced("log"));
    view_->get_shared_state()->push(facade_->log(8, make_shared_wstring(L"hit")));
    EXPECT_TRUE(traced("log 8"));
}

TEST_F(ExecuteTest, MpIsClampedToZeroAndItsMaximum)
{
    // The first argument is the value and the second its maximum. 12 of 10 becomes 10 of 10. With
    // a maximum of -3 the maximum is raised to 0 first, and the value 5 then comes down to it,
    // giving 0 of 0.
    view_->get_shared_state()->push(view_->set_mp(12, 10, false));
    view_->get_shared_state()->push(view_->set_mp(5, -3, false));
    ASSERT_EQ(trace_.size(), 2u);
    EXPECT_EQ(trace_[0], "mp 10 10");
    EXPECT_EQ(trace_[1], "mp 0 0");
}

TEST_F(ExecuteTest, TwoSceneRequestsHoldTheSceneWaitUntilBothLeft)
{
    // With serving off the requests stay where the test can count them, and popping them by hand
    // takes the place of the scenes ending. The wait is tied to the queue being empty, not to one
    // request: after the first pop one is left and the wait still holds.
    serve_scenes_ = false;
    auto shared = view_->get_shared_state();
    shared->push(facade_->request_scene("kill", {}, {}));
    shared->push(facade_->request_scene("seize", {}, {}));
    auto wait = shared->push(view_->wait_adv());
    ASSERT_EQ(adv_.requests.size(), 2u);
    EXPECT_EQ(adv_.requests[0].argument, "kill");
    EXPECT_EQ(adv_.requests[1].argument, "seize");
    frame();
    EXPECT_FALSE(wait->is_finished());
    adv_.requests.pop_front();
    frame();
    EXPECT_FALSE(wait->is_finished());
    adv_.requests.pop_front();
    frame();
    EXPECT_TRUE(wait->is_finished());
}

TEST_F(ExecuteTest, StackOnCoreFollowsTheSkipSetting)
{
    auto token = std::make_shared<int>(0);
    bool skip = true;
    // The hook reads the local variable on each call, so flipping `skip` changes the setting
    // between the two pushes. With skipping on, the token is not added to the blockers; with it
    // off, it is.
    view_services().skip_enabled = [&] { return skip; };
    view_->get_shared_state()->push(facade_->stack_on_core(token));
    EXPECT_TRUE(core_->shared_state().skip_blockers.empty());
    skip = false;
    view_->get_shared_state()->push(facade_->stack_on_core(token));
    EXPECT_EQ(core_->shared_state().skip_blockers.size(), 1u);
}

TEST_F(ExecuteTest, LightsFadeInAndOutAndANinthGetsNoSlot)
{
    auto& layer = layer_.implementation();
    // All slots are switched off first, so that the first light is certain to take slot 0, the one
    // the checks below read.
    for (auto& e : layer.scene.env.lightEnable)
        e = 0;
    light_spec_t spec;
    spec.diffuse[0] = 1.0f;
    auto target = std::make_shared<int>(0);
    // The light fades in over 1.0 s and out over 0.5 s. It is switched on at once but starts at
    // brightness 0, and four frames of 0.25 s then bring it up by a quarter each.
    view_->get_shared_state()->push(facade_->light(target, spec, 1.0, 0.5));
    ASSERT_EQ(layer.scene.env.lightEnable[0], 1);
    EXPECT_FLOAT_EQ(layer.scene.env.lights[0].Diffuse.r, 0.0f);
    const float expected[] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (const float e : expected) {
        frame(0.25);
        EXPECT_FLOAT_EQ(layer.scene.env.lights[0].Diffuse.r, e);
    }
    // The light lasts as long as its target. With the target gone, half of the 0.5 s fade-out
    // brings 1.0 down to 0.5, and the second half ends the light and frees its slot.
    target.reset();
    frame(0.25);
    EXPECT_FLOAT_EQ(layer.scene.env.lights[0].Diffuse.r, 0.5f);
    frame(0.25);
    EXPECT_EQ(layer.scene.env.lightEnable[0], 0);

    // The owners are collected because a light whose owner has died fades out and gives its slot
    // back. With all nine alive, the first eight fill slots 0 to 7 and the ninth has to be turned
    // down without harming the others.
    std::vector<std::shared_ptr<int>> owners;
    for (int i = 0; i < 9; ++i) {
        owners.push_back(std::make_shared<int>(i));
        view_->get_shared_state()->push(facade_->light(owners.back(), spec, 0.0, 0.0));
    }
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(layer.scene.env.lightEnable[i], 1);
    EXPECT_FLOAT_EQ(layer.scene.env.lights[0].Diffuse.r, 1.0f); // no fade-in: full at once
}

TEST_F(ExecuteTest, AxisNaNRestoresTheDefaultOnce)
{
    auto& scene = layer_.implementation().scene;
    // The loaded scene's yaw is the default to which the camera returns. It differs from 2.0 and
    // 3.0 below, so each value read tells where it came from.
    scene.env_loaded.camera.yaw = 0.5f;
    view_->set_axis(2.0f, std::nanf(""));
    EXPECT_TRUE(view_->camera_overrides[0]);
    EXPECT_FLOAT_EQ(scene.target_camera->yaw, 2.0f);
    // NaN stands for no value. Because an override is active for this channel, NaN clears it and
    // writes the loaded 0.5 back.
    view_->set_axis(std::nanf(""), std::nanf(""));
    EXPECT_FALSE(view_->camera_overrides[0]);
    EXPECT_FLOAT_EQ(scene.target_camera->yaw, 0.5f);
    tovel::graphic::cow_camera(scene.target_camera);
    scene.target_camera->yaw = 3.0f;
    // No override is active any more, so NaN changes nothing here. If it wrote the default on
    // every call, the 3.0 set directly on the camera would be lost.
    view_->set_axis(std::nanf(""), std::nanf(""));
    EXPECT_FLOAT_EQ(scene.target_camera->yaw, 3.0f);
}

TEST_F(ExecuteTest, ALookBlockerKeepsTheCamera)
{
    auto a = add(10, 2, 2, 5);
    auto& layer = layer_.implementation();
    // The camera is put far from the unit's cell, so that any turn towards the unit would visibly
    // change the target's x.
    layer.scene.env.camera.x = 50.0f;
    // The blocker is a local that lives through both frames. While it is held, the request to look
    // at unit 10 must leave the target camera alone.
    auto blocker = std::make_shared<int>(0);
    view_->look_holds.push_back(blocker);
    view_->get_shared_state()->push(facade_->look_at_unit(10));
    const float before = layer.scene.target_camera->x;
    frame();
    frame();
    EXPECT_FLOAT_EQ(layer.scene.target_camera->x, before);
}

TEST_F(ExecuteTest, PiledOrdersChainAndUnitSetsRecordUnderEveryUnit)
{
    add(10, 1, 2, 3);
    add(20, 1, 4, 3);
    // These orders are executed directly and not through execute_orders, so the test has to
    // register the bodies itself before the first call.
    act::install_order_bodies();
    act::execute_context_t context(facade_.get());
    auto first = std::make_shared<act::marker_t>();
    first->unit = 10;
    // An order that names further units is recorded under each of them with one and the same node,
    // so a later piled order for either unit continues from the same place.
    first->more_units = {20};
    first->pile = true;
    first->wait = false;
    first->execute(context);
    ASSERT_TRUE(context.nodes.count(10));
    ASSERT_TRUE(context.nodes.count(20));
    EXPECT_EQ(context.nodes[10], context.nodes[20]);
    auto second = std::make_shared<act::marker_t>();
    second->unit = 20;
    second->pile = true;
    second->wait = false;
    // Unit 20 already has a node from the first order. The second order chains behind it and
    // leaves its own node as the unit's latest, and its first_run flag ends up false.
    const auto before = context.nodes[20];
    second->execute(context);
    EXPECT_NE(context.nodes[20], before);
    EXPECT_FALSE(second->first_run);
    // An empty discard takes no part.
    auto empty = std::make_shared<act::discard_t>();
    empty->unit = 30;
    empty->pile = true;
    empty->execute(context);
    EXPECT_FALSE(context.nodes.count(30));
}

TEST_F(ExecuteTest, StepTimes)
{
    const double root2 = std::sqrt(2.0);
    // The arguments are a given time (NaN for none), whether the step is diagonal, whether it is
    // the leader's, and a pace number. A leader's call also stores its step kind, which the
    // followers' calls read, so the order of these lines matters.
    act::leader_step_kind() = 0;
    EXPECT_EQ(act::step_time(NAN, false, true, 0), 0.25);
    EXPECT_EQ(act::step_time(NAN, true, true, 0), 0.25);
    // After a diagonal leader step.
    EXPECT_EQ(act::step_time(NAN, false, false, 0), 0.25 * root2 * 0.9999);
    // The diagonal leader step above still counts for both followers. A straight step is stretched
    // by the root of 2, to about 0.3535 s, and a diagonal one is not. Once the kind is zeroed, a
    // straight step drops to 0.249975 s.
    EXPECT_EQ(act::step_time(NAN, true, false, 0), 0.25 * 0.9999);
    act::leader_step_kind() = 0;
    EXPECT_EQ(act::step_time(NAN, false, false, 0), 0.25 * 0.9999);
    // Paces 2 and 1 scale the default 0.25 s, to about 0.0808 s and to 0.1225 s. A given time is
    // treated differently: 0.5 s for a diagonal step is divided by the root of 2, and pace 2 has
    // no effect on it.
    EXPECT_EQ(act::step_time(NAN, false, true, 2), 0.25 * 0.3233333333333333);
    EXPECT_EQ(act::step_time(NAN, false, true, 1), 0.25 * 0.49);
    EXPECT_EQ(act::step_time(0.5, true, true, 2), 0.5 / root2);
    // The three values fit one rule: half the length, but at least 0.375 s and no longer than the
    // length itself. Half of 0.6 is 0.3 and is raised to 0.375, half of 1.0 stays 0.5, and 0.3 is
    // shorter than the minimum and is held in full.
    EXPECT_DOUBLE_EQ(act::still_hold(0.6), 0.375);
    EXPECT_DOUBLE_EQ(act::still_hold(1.0), 0.5);
    EXPECT_DOUBLE_EQ(act::still_hold(0.3), 0.3);
    // The end-of-turn order with its reset flag resets the leader's step.
    act::leader_step_kind() = 1;
    auto end = std::make_shared<act::turnend_t>();
    // The same order object is executed twice. Without its flag the stored kind stays 1, and with
    // the flag it becomes 0, so ending a turn does not by itself forget the leader's step.
    act::execute_orders(*facade_, {end});
    EXPECT_EQ(act::leader_step_kind(), 1);
    end->reset_step = true;
    act::execute_orders(*facade_, {end});
    EXPECT_EQ(act::leader_step_kind(), 0);
}

TEST_F(ExecuteTest, StillHoldsTheSharedSequenceForHalfItsRun)
{
    // The run motion is given a length of 1 s, so the hold is 0.5 s, which is 30 frames of 1/60 s.
    // The accepted range of 29 to 34 leaves room for the frames in which the nodes start and are
    // removed.
    lengths_["RUN2"] = 1.0;
    add(10, 1, 2, 3);
    auto still = std::make_shared<act::still_t>();
    still->target = 10;
    still->run = true;
    act::execute_orders(*facade_, {still});
    const int frames = run_until_idle();
    EXPECT_GE(frames, 29);
    EXPECT_LE(frames, 34);
}

TEST_F(ExecuteTest, DefeatKindsSetTheSceneAndItsResult)
{
    struct case_t {
        std::int32_t kind;
        bool result_flag;
        const char* label;
        std::uint32_t result;
    };
    // Only kind 0 asks for the "kill" scene, and there the flag decides the result. The other
    // kinds ask for "seize" and bring their own result: 1 for kinds 1 and 4, 0 for kinds 2, 3, 5
    // and 6. Kinds 2 and 6 carry a true flag and still give 0, so the flag has no say there.
    const case_t cases[] = {{0, true, "kill", 1}, {0, false, "kill", 0}, {1, false, "seize", 1},
                            {2, true, "seize", 0}, {3, false, "seize", 0}, {4, false, "seize", 1},
                            {5, false, "seize", 0}, {6, true, "seize", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        TearDown();
        SetUp();
        // The request must stay in the queue to be looked at, so the host does not serve it yet.
        // This is set again in each case because the end of the case turns serving back on.
        serve_scenes_ = false;
        add(10, 1, 2, 3);
        auto order = std::make_shared<act::dead_to_hide_t>();
        order->unit = 10;
        order->target = 10;
        order->kind_id = 77;
        order->kind = c.kind;
        order->result_flag = c.result_flag;
        act::execute_orders(*facade_, {order});
        // The request may take a few frames to appear. The loop stops as soon as it is there and
        // gives up after three frames, and the check that follows then reports it.
        for (int i = 0; i < 3 && adv_.requests.empty(); ++i)
            frame();
        ASSERT_EQ(adv_.requests.size(), 1u);
        EXPECT_EQ(adv_.requests[0].argument, c.label);
        // The scene's variables are written by its start function and not when it is requested, so
        // the test calls that function itself before reading them. BtlParam receives the fallen
        // unit's kind id, 77.
        adv_.requests[0].start();
        EXPECT_EQ(vars_["BtlParam"], 77u);
        EXPECT_EQ(vars_["BtlResult"], c.result);
        serve_scenes_ = true;
        EXPECT_GE(run_until_idle(), 0);
        EXPECT_EQ(live_tokens(), tokens_before_);
    }
}

TEST_F(ExecuteTest, DefeatWithoutRequestOrMotionQueuesNoScene)
{
    add(10, 1, 2, 3);
    auto order = std::make_shared<act::dead_to_hide_t>();
    order->unit = 10;
    order->target = 10;
    // The unit still falls and the sequences still run out. The flag suppresses the scene request
    // alone.
    order->no_request = true;
    act::execute_orders(*facade_, {order});
    EXPECT_GE(run_until_idle(), 0);
    EXPECT_TRUE(adv_.requests.empty());
    auto bare = std::make_shared<act::dead_to_hide_t>();
    bare->target = 10;
    // The second way to get no scene: an order that names a target but no acting unit, and whose
    // motion is turned off.
    bare->no_motion = true;
    act::execute_orders(*facade_, {bare});
    EXPECT_GE(run_until_idle(), 0);
    EXPECT_TRUE(adv_.requests.empty());
}

// When the last commander falls every enemy plays its death at the action's finish (full) or
// just leaves (not full); an item burnt by the action pops its icon over the cell.
TEST_F(ExecuteTest, EnemiesFallWithTheLastCommanderAndBurntItemsPopTheirIcons)
{
    add(10, 1, 2, 3);
    add(11, 1, 4, 5);
    add(12, 1, 6, 7);
    auto a = action_of(10);
    auto full = std::make_unique<act::dead_to_hide_like_so>();
    full->unit = 11;
    // This flag is the one difference between the two sub-orders. Unit 12 leaves it unset and goes
    // without playing a death.
    full->full = true;
    a->suborders.push_back(std::move(full));
    auto bare = std::make_unique<act::dead_to_hide_like_so>();
    bare->unit = 12;
    a->suborders.push_back(std::move(bare));
    auto burnt = std::make_unique<act::burn_item_t<3>>();
    burnt->flag = 1;
    burnt->cell = {4, 5};
    burnt->item_kind = 9;
    a->suborders.push_back(std::move(burnt));
    act::execute_orders(*facade_, {a});
    EXPECT_GE(run_until_idle(), 0);
    // The numbers of the trace line are the item kind 9, the cell (4, 5) and the curve. Both
    // fallen units must be gone from the view whichever way they left, so the lookups below expect
    // no actor for either.
    EXPECT_TRUE(traced("pop_image 9 4 5 2")) << "the burnt item's icon, risen with curve 2";
    EXPECT_FALSE(tovel::Interface::find_actor_by_unit(view_.get(), 11));
    EXPECT_FALSE(tovel::Interface::find_actor_by_unit(view_.get(), 12));
    EXPECT_EQ(live_tokens(), tokens_before_);
}

TEST_F(ExecuteTest, ALongListOfLogOrdersPlays)
{
    act::order_list_t list;
    for (int i = 0; i < 2000; ++i)
        list.push_back(std::make_shared<act::log_t>(make_shared_wstring(L"line")));
    // At one line a frame, 2000 lines need more than the default limit of 600 frames, which is why
    // the wait below allows 2100. The exact count at the end shows that no line was dropped or
    // played twice.
    act::execute_orders(*facade_, list);
    // Lines without units follow everything the unit sequences run: one a frame.
    EXPECT_GE(run_until_idle(2100), 0);
    EXPECT_EQ(trace_.size(), 2000u);
}

TEST_F(ExecuteTest, RadarTouchSkipsCellsOffTheFloor)
{
    std::vector<std::pair<int, int>> marked;
    view_services().mark_radar_cell = [&](std::int32_t x, std::int32_t y) { marked.push_back({x, y}); };
    // The numbers are cell indices on a floor ten cells wide: 13 is column 3 of row 1, and 99 is
    // the last cell, (9, 9). -1 and 100 lie just outside both ends and are skipped, while the
    // order of the others is kept.
    view_->get_shared_state()->push(view_->touch_radar({0, 13, -1, 100, 99}));
    EXPECT_EQ(marked, (std::vector<std::pair<int, int>>{{0, 0}, {3, 1}, {9, 9}}));
    marked.clear();
    // A floor without cells has no width to divide an index by. Even index 0 is off such a floor,
    // so nothing may be marked.
    tovel::stratum::set_floor_grid_size(0, 0);
    view_->get_shared_state()->push(view_->touch_radar({0, 1}));
    EXPECT_TRUE(marked.empty());
}

TEST_F(ExecuteTest, OrdersOfDifferentUnitsWaitOnlyForTheirOwnUnits)
{
    add(10, 1, 2, 3);
    add(20, 1, 4, 3);
    auto held = std::make_shared<int>(0);
    // Unit 10 is busy in the shared sequence (where orders of container kind 0 look) until `held`
    // goes.
    view_->get_shared_state()->push(facade_->unit_wait(10, held));
    auto first = std::make_shared<act::change_dp_t>();
    first->unit = 10;
    first->dp = 1;
    auto second = std::make_shared<act::change_dp_t>();
    second->unit = 20;
    second->dp = 2;
    // Unit 10's order comes first in the list but is held up, and unit 20's order must overtake
    // it. The list order binds orders of the same unit, not orders of different units.
    act::execute_orders(*facade_, {first, second});
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_FALSE(traced("dp 1"));
    EXPECT_TRUE(traced("dp 2"));
    // Dropping the object ends the wait on unit 10, and its order, which was delayed and not lost,
    // now plays.
    held.reset();
    EXPECT_GE(run_until_idle(), 0);
    EXPECT_TRUE(traced("dp 1"));
}

// ---- the action sequence

// The index of the first trace line starting with the prefix, or -1.
int trace_index(const std::vector<std::string>& trace, const std::string& prefix)
{
    for (std::size_t i = 0; i < trace.size(); ++i)
        if (trace[i].rfind(prefix, 0) == 0)
            return int(i);
    return -1;
}

// Costs go at t0 and the new HP at t8 (both the origin for a motion without timing).
TEST_F(ExecuteTest, AnItemOnACompanionShowsItsCostsAndTheNewHp)
{
    add(10, 1, 2, 3);
    add(20, 1, 4, 3);
    auto a = action_of(10);
    a->serial = 42;
    auto cost = std::make_unique<act::show_consumed_t>();
    cost->unit = 10;
    cost->mp = 4;
    cost->mp_max = 10;
    a->suborders.push_back(std::move(cost));
    auto hp = std::make_unique<act::show_hp_t>();
    hp->unit = 20;
    // This value sends the new HP to the companion's panel, so the trace shows a valet_hp line
    // with the unit, the HP and its maximum.
    hp->flags_word = 2; // a valet
    hp->hp = 30;
    hp->hp_max = 40;
    a->suborders.push_back(std::move(hp));
    a->suborders.push_back(nullptr); // skipped
    act::execute_orders(*facade_, {a});
    EXPECT_GE(run_until_idle(), 0);
    const int mp = trace_index(trace_, "mp 4 10");
    const int valet = trace_index(trace_, "valet_hp 20 30.000000 40.000000");
    EXPECT_GE(mp, 0);
    EXPECT_GE(valet, 0);
    EXPECT_EQ(live_tokens(), tokens_before_);
}

TEST_F(ExecuteTest, ADefeatedTargetGetsItsLogLineAndTheTokensAreReleased)
{
    add(10, 1, 2, 3);
    add(20, 1, 4, 3);
    auto a = action_of(10);
    a->serial = 77;
    a->hit_count = 2;
    act::unit_t target;
    target.unit = 20;
    target.rect_before = target.rect_after = cell_rect(4, 3);
    target.hits = 2;
    target.doa = 1;
    act::add_hit(target, -30, 0, 30, 0, 30);
    act::add_hit(target, -5, 0, 0, 0, 30);
    a->targets.push_back(target);
    act::execute_orders(*facade_, {a});
    // execute_orders writes these lists into the action itself, so they can be read before any
    // frame is played. The target was hit twice and fell, so it appears in both.
    EXPECT_EQ(a->multi_hit_targets.size(), 1u);
    ASSERT_EQ(a->defeats.size(), 1u);
    EXPECT_FALSE(a->defeats[0].late);
    EXPECT_GE(run_until_idle(), 0);
    // The log line carries the action's serial as its number.
    EXPECT_TRUE(traced("log 77"));
    frame();
    EXPECT_EQ(live_tokens(), tokens_before_);
}

// The defeat lines of the demo's texts: a unit of a kind that breaks (146), one defeated by
// another unit (249, the fallen unit named first and its defeater after), one gone for good (111)
// and one that crumbles (112); the kind 1011 also plays the defeat sound named by text 322.
TEST_F(ExecuteTest, DefeatLinesOfTheDemoTexts)
{
    // The record is static so that the pointer to it in the table and in the targets stays valid
    // for the whole test. It is all zero except for one bit, set by byte offset, which marks a
    // kind that breaks. If the layout of the record changes, this offset has to follow.
    static tovel::info::unitinf_t breaking{};
    reinterpret_cast<unsigned char*>(&breaking)[0x46] |= 0x02;
    struct row_t {
        const char* name;
        std::uint32_t kind_id;
        const void* kind_record;
        std::int32_t cause;
        const char* line;
        bool sound;
    } rows[] = {
        {"a kind that breaks", 0x11000001, &breaking, 2, "log 77 \"[ff8000]Slime[] breaks down.\"", false},
        {"defeated by another unit", 0x11000001, nullptr, 2,
         "log 77 \"[ff8000]Slime[] is beaten by [ff8000]Ruu[].\"", false},
        {"gone for good", 0x11000002, nullptr, 3, "log 77 \"[ff8000]Goblin[] is gone for good.\"", false},
        {"crumbling", 0x11000002, nullptr, 0, "log 77 \"[ff8000]Goblin[] crumbles away.\"", false},
        {"the kind with a defeat sound", 1011, nullptr, 0, "log 77 \"", true},
    };
    for (const row_t& r : rows) {
        SCOPED_TRACE(r.name);
        restart();
        add(10, 1, 2, 3);
        add(20, 1, 4, 3);
        // The actors stand; the texts come from the demo's tables.
        tovel::data::set_data_folder(marovel::test::build_path(L"demo") + L"\\data");
        // Texts that were already read have to be dropped after the folder changes, or the lines
        // would still come from the earlier tables.
        tovel::data::reset_battle_texts();
        auto a = action_of(10);
        a->serial = 77;
        a->user.kind_id = 0x10000001;
        act::unit_t target;
        target.unit = 20;
        target.kind_id = r.kind_id;
        target.kind_record = r.kind_record;
        target.rect_before = target.rect_after = cell_rect(4, 3);
        target.doa = 1;
        target.dead_reason = r.cause;
        act::add_hit(target, -30, 0, 30, 0, 30);
        a->targets.push_back(target);
        act::execute_orders(*facade_, {a});
        EXPECT_GE(run_until_idle(), 0);
        EXPECT_TRUE(traced(r.line));
        // The comparison works both ways: the sound must be heard for kind 1011 and must be absent
        // in all the other rows.
        EXPECT_EQ(traced("se sc113"), r.sound);
    }
    // The demo's texts are dropped again, so that later tests do not find them loaded.
    tovel::data::reset_battle_texts();
}

TEST_F(ExecuteTest, ThePlayerFallingPlaysItsDeathOnItsOwnTrack)
{
    add(10, 1, 2, 3);
    add(20, 1, 4, 3);
    auto a = action_of(20);
    a->serial = 5;
    act::unit_t player;
    player.unit = 10;
    // This flag marks the player. The HP change then goes to the player's own display, traced as
    // pc_hp with 0 of 20, and the death is traced as a state motion of unit 10.
    player.flags = 1;
    player.rect_before = player.rect_after = cell_rect(2, 3);
    player.doa = 1;
    player.hp = std::make_shared<act::hp_ex>(10, 0, 20, -10, false, 0);
    a->targets.push_back(player);
    act::execute_orders(*facade_, {a});
    ASSERT_EQ(a->defeats.size(), 1u);
    EXPECT_GE(run_until_idle(), 0);
    EXPECT_TRUE(traced("log 5"));
    EXPECT_TRUE(traced("pc_hp 0.000000 20.000000"));
    EXPECT_TRUE(traced("state_motion 10 7")) << "the player's DEAD state";
}

// An acting unit whose conditions changed shows its new icons and auras once its action starts.
TEST_F(ExecuteTest, TheUsersChangedConditionsBringTheirAuras)
{
    auto actor = add(20, 1, 4, 3);
    auto a = action_of(20);
    a->user.conditions_changed = true;
    a->user.condition_ids = {1};
    // An entry gives the aura's kind and then its two sizes. The kind is also the index under
    // which the actor keeps the aura.
    a->user.auras = {{2, 0.5f, 3.0f}};
    act::execute_orders(*facade_, {a});
    EXPECT_GE(run_until_idle(), 0);
    // Executing the action clears the flag on the action itself, so the same change is not shown a
    // second time.
    EXPECT_FALSE(a->user.conditions_changed) << "taken once";
    ASSERT_TRUE(actor->auras[2]) << "the aura of kind 2 is on";
    EXPECT_FLOAT_EQ(actor->auras[2]->p0, 0.5f);
    EXPECT_FLOAT_EQ(actor->auras[2]->p1, 3.0f);
}

// The rules keep every unit an action reached in the action's map: those are its targets too.
TEST_F(ExecuteTest, UnitsOfTheRulesMapAreTheActionsTargets)
{
    add(10, 1, 2, 3);
    add(20, 1, 4, 3);
    add(30, 1, 5, 3);
    auto a = action_of(10);
    act::unit_t listed;
    listed.unit = 20;
    listed.rect_before = listed.rect_after = cell_rect(4, 3);
    a->targets.push_back(listed);
    // Unit 20 is both in the list and in the map, unit 30 just in the map. The cell is worked out
    // from the id: 20 gives column 4 and 30 gives column 5, where the two actors stand.
    for (const std::uint32_t unit : {20u, 30u}) {
        auto s = std::make_shared<act::subject_t>();
        s->unit = unit;
        s->hits = 2;
        s->rect_before = s->rect_after = cell_rect(int(unit / 10) + 2, 3);
        a->subjects[unit] = s;
    }
    act::execute_orders(*facade_, {a});
    // The listed unit appears once, as the map's entry.
    ASSERT_EQ(a->multi_hit_targets.size(), 2u);
    // The pointers are compared, not the unit ids, because a copy made from the list would have
    // the right id but not the data of the map's entry.
    EXPECT_EQ(a->multi_hit_targets[0], a->subjects[20].get());
    EXPECT_EQ(a->multi_hit_targets[1], a->subjects[30].get());
    EXPECT_GE(run_until_idle(), 0);
    EXPECT_EQ(live_tokens(), tokens_before_);
}

// A unit of the map that nothing reached: the miss mark over it and its voice of group 14 (40
// with its voice flag), as the sides, the no-mark byte and `always_speak` decide.
TEST_F(ExecuteTest, AMissShowsTheMarkAndTheVoiceOfTheMissedUnit)
{
    struct case_t {
        const char* name;
        std::uint32_t user_flags;
        bool no_mark, always_speak, voice_flag, silenced;
        bool mark;
        const char* voice; // null: no voice
    };
    // The mark depends on the no-mark byte alone. The voice needs the mark and a player as the
    // acting unit, or an action that always speaks, which overrides both conditions. A silenced
    // unit keeps its mark but says nothing.
    const case_t cases[] = {
        {"the player misses an enemy", 1, false, false, false, false, true, "voice 285212674:14:14"},
        {"an enemy misses an enemy", 0, false, false, false, false, true, nullptr},
        {"an enemy misses an enemy, always speaking", 0, false, true, false, false, true, "voice 285212674:14:14"},
        {"voice flag: group 40", 1, false, false, true, false, true, "voice 285212674:40:40"},
        {"no mark, not always speaking", 1, true, false, false, false, false, nullptr},
        {"no mark, always speaking", 1, true, true, false, false, false, "voice 285212674:14:14"},
        {"a silenced unit", 1, false, false, false, true, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        add(10, 1, 2, 3);
        add(20, 1, 4, 3);
        // Whether the action always speaks is fixed when it is constructed, so the action is built
        // here and its user is filled in by hand.
        auto a = std::make_shared<act::action_t>(c.always_speak);
        a->user.unit = 10;
        a->user.flags = c.user_flags;
        a->user.rect_before = a->user.rect_after = a->actor_rect = cell_rect(2, 3);
        auto s = std::make_shared<act::subject_t>();
        s->unit = 20;
        // The voice lines name the unit by this kind id in decimal: 0x11000002 is 285212674. The
        // group follows, 14 or 40.
        s->kind_id = 0x11000002;
        s->flags = 256;
        s->no_mark = c.no_mark;
        s->voice_flag = c.voice_flag;
        s->carries_passive = c.silenced;
        s->rect_before = s->rect_after = cell_rect(4, 3);
        a->subjects[20] = s;
        act::execute_orders(*facade_, {a});
        EXPECT_GE(run_until_idle(), 0);
        EXPECT_EQ(traced("mark 20"), c.mark);
        // The bare prefix is found in any voice line, so a row without a voice fails on every
        // voice and not just on an unexpected group. The exact line is checked separately.
        EXPECT_EQ(traced("voice"), c.voice != nullptr);
        if (c.voice) {
            EXPECT_TRUE(traced(c.voice));
        }
        EXPECT_EQ(live_tokens(), tokens_before_);
    }
}

TEST_F(ExecuteTest, TwoActionsOfOneGroupShareTheirSegment)
{
    add(10, 1, 2, 3);
    act::execute_context_t context(facade_.get());
    // The third argument is the action's group. Two actions of group 5 in a row get the same
    // segment, group 6 opens another, and an action with 0, which means no group, does not join
    // the one before it.
    const auto first = context.begin_action(10, {}, 5, false);
    const auto second = context.begin_action(10, {}, 5, false);
    EXPECT_EQ(first, second);
    const auto other = context.begin_action(10, {}, 6, false);
    EXPECT_NE(other, second);
    const auto ungrouped = context.begin_action(10, {}, 0, false);
    EXPECT_NE(ungrouped, other);
    // The context was built by hand, so the test has to close it itself before the frames can play
    // the segments out.
    context.finish();
    EXPECT_GE(run_until_idle(), 0);
}

TEST_F(ExecuteTest, SubordersOfOneMomentShareItsNodeAndTimingPointsPlaceThem)
{
    timeline_t line;
    line.facade = facade_.get();
    line.first_start = view_->get_shared_state()->push(view_->callback(std::function<void()>{}));
    line.second_start = line.first_start;
    act::install_order_bodies();
    act::timing_t timing;
    timing.t1 = 0.25;
    timing.t2 = 0.5;
    timing.t8 = 1.0;
    // Both lines fall on the same moment and must share one node, which is why the map holds a
    // single entry after two sub-orders.
    act::show_log_t<7> a(make_shared_wstring(L"a"), {});
    act::show_log_t<7> b(make_shared_wstring(L"b"), {});
    a.execute(*facade_, line, timing);
    b.execute(*facade_, line, timing);
    EXPECT_EQ(line.first.size(), 1u);
    act::show_log_t<8> late(make_shared_wstring(L"c"), {});
    late.execute(*facade_, line, timing);
    // Kind 8 is placed a thirtieth of a second after t8, at 1.0 + 1/30. The times are map keys and
    // are compared exactly, so the test has to build them with the same arithmetic as the code
    // under test.
    EXPECT_EQ(line.first.count(1.0 + 1.0 / 30.0), 1u);
    // The next-after moments sit just below their anchors, on nodes of their own.
    act::touch_ladar_so radar;
    radar.execute(*facade_, line, timing);
    // The largest double below 0.5 is a key of its own that sorts just before 0.5, so this node
    // comes ahead of whatever is placed at t2 itself.
    EXPECT_EQ(line.first.count(std::nextafter(0.5, 0.0)), 1u);
    act::update_detect_so detect;
    detect.execute(*facade_, line, timing);
    EXPECT_EQ(line.first.count(std::nextafter(0.25, 0.0)), 1u);
    act::hide_marker_t gone; // its object is gone: nothing
    gone.execute(*facade_, line, timing);
    // The four moments are the shared log lines, the late line, and the two just below t2 and t1.
    // The marker whose object is gone must not add a fifth.
    EXPECT_EQ(line.first.size(), 4u);
    EXPECT_GE(run_until_idle(), 0);
    // The log lines in the order they were shown, whatever kind number they print.
    auto log_line = [&](const std::string& text) {
        for (std::size_t i = 0; i < trace_.size(); ++i)
            if (trace_[i].rfind("log ", 0) == 0 && trace_[i].size() >= text.size() &&
                trace_[i].compare(trace_[i].size() - text.size(), text.size(), text) == 0)
                return int(i);
        return -1;
    };
    const int first = log_line("\"a\"");
    const int second = log_line("\"b\"");
    ASSERT_GE(first, 0);
    // Sub-orders that share a node play in the order in which they were added, with nothing
    // between them.
    EXPECT_EQ(second, first + 1);
}

TEST_F(ExecuteTest, EachSuborderTakesTheNodeOfItsMoment)
{
    act::install_order_bodies();
    act::timing_t timing;
    // All the times differ, so the moment at which a sub-order lands tells which of them it used.
    // If two were equal, a sub-order tied to the wrong one would still pass.
    timing.t0 = 0.1;
    timing.t1 = 0.3;
    timing.t2 = 0.5;
    timing.t3 = 0.7;
    timing.t5 = 0.05;
    timing.t6 = 0.6;
    timing.t8 = 0.9;
    auto held = std::make_shared<int>(0);
    struct case_t {
        const char* name;
        std::function<std::unique_ptr<act::suborder_t>()> make;
        double moment;
    };
    // Wraps a lambda that returns a concrete sub-order in one that returns the base pointer the
    // table stores. The lambda is copied, so what it captures must be copyable; the hide marker
    // row shares `held` for that reason.
    auto made = [](auto fill) {
        return [fill]() -> std::unique_ptr<act::suborder_t> { return fill(); };
    };
    const std::vector<case_t> cases{
        {"shake lead 0.5", made([] {
             // The lead is a share of the duration: half of 0.4 s is 0.2 s, so the shake begins
             // 0.2 s before t1, at 0.3 - 0.2.
             auto so = std::make_unique<act::shake_so>();
             so->duration = 0.4;
             so->lead = 0.5;
             return so;
         }),
         0.3 - 0.2},
        {"shake at reaction", made([] {
             auto so = std::make_unique<act::shake_so>();
             so->at_reaction = true;
             return so;
         }),
         0.6},
        {"singly at finish", made([] {
             auto so = std::make_unique<act::singly_so>();
             so->at_finish = true;
             // The offset is added to the finish, which gives 0.9 + 0.25, or 1.15.
             so->offset = 0.25;
             return so;
         }),
         0.9 + 0.25},
        {"effect", made([] { return std::make_unique<act::effect_so>(); }), 0.3},
        {"sound at first hit", made([] { return std::make_unique<act::sound_so>(); }), 0.3},
        {"footer", made([] { return std::make_unique<act::footer_so>(); }), 0.9},
        {"erase at reaction", made([] {
             auto so = std::make_unique<act::erase_actor_t>();
             so->at_reaction = true;
             return so;
         }),
         0.6},
        {"condition at finish", made([] {
             auto so = std::make_unique<act::actor_condition_so>();
             so->at_finish = true;
             return so;
         }),
         0.9},
        {"condition at end", made([] {
             auto so = std::make_unique<act::actor_condition_so>();
             so->at_end = true;
             return so;
         }),
         0.7},
        {"face", made([] { return std::make_unique<act::change_face_so>(); }), 0.7},
        {"aura", made([] { return std::make_unique<act::change_aura_so>(); }), 0.6},
        {"modify at origin", made([] {
             auto so = std::make_unique<act::modify_actor_s>();
             so->at_origin = true;
             return so;
         }),
         0.0},
        {"scope", made([] { return std::make_unique<act::scope_so>(); }), 0.6},
        {"marker at first hit", made([] {
             auto so = std::make_unique<act::marker_so>();
             so->at_first_hit = true;
             return so;
         }),
         0.3},
        {"reset marker", made([] { return std::make_unique<act::reset_marker_t>(); }), 0.3},
        {"update marker now", made([] { return std::make_unique<act::update_marker_t>(); }), 0.3},
        {"update marker late", made([] {
             auto so = std::make_unique<act::update_marker_t>();
             // A delay does not shift the moment by its own length, which would give 0.3 + 0.5. It
             // moves the sub-order to t8, at 0.9.
             so->delay = 0.5;
             return so;
         }),
         0.9},
        {"hide marker", made([held] {
             auto so = std::make_unique<act::hide_marker_t>();
             // The object has to be alive here. A hide marker whose object has gone places
             // nothing, and the check for a non-empty timeline would fail.
             so->object = held;
             return so;
         }),
         0.3 - 0.1},
        {"consumed", made([] { return std::make_unique<act::show_consumed_t>(); }), 0.1},
        {"hp at origin", made([] {
             auto so = std::make_unique<act::show_hp_t>();
             so->at_origin = true;
             return so;
         }),
         0.0},
        {"hp at finish", made([] { return std::make_unique<act::show_hp_t>(); }), 0.9},
        {"dp", made([] { return std::make_unique<act::show_dp_t>(); }), 0.9},
        {"levelup", made([] { return std::make_unique<act::show_levelup_t>(); }), 0.9},
        {"valet panel", made([] { return std::make_unique<act::add_valet_cockpit_so>(); }), 0.6},
        {"alert", made([] { return std::make_unique<act::show_alert_so>(); }), 0.3},
        {"dark", made([] { return std::make_unique<act::show_dark_so>(); }), 0.3},
        {"the world", made([] { return std::make_unique<act::the_world_so>(); }), 0.7},
        {"log 2", made([] { return std::make_unique<act::show_log_t<2>>(make_shared_wstring(L"x"), std::weak_ptr<void>()); }),
         0.05},
        {"hides 5", made([] { return std::make_unique<act::hides_so<5>>(); }), 0.5}, // at t2, with nothing to fade
        {"dash", made([] {
             auto so = std::make_unique<act::dash_actor_t>();
             so->unit = so->actor_unit = 10;
             so->cell = {4, 3};
             return so;
         }),
         0.7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a timeline of its own, so the earliest entry is sure to come from this
        // row's sub-order.
        timeline_t line;
        line.facade = facade_.get();
        line.first_start = view_->get_shared_state()->push(view_->callback(std::function<void()>{}));
        line.second_start = line.first_start;
        auto so = c.make();
        so->execute(*facade_, line, timing);
        // Stops the test if nothing was placed, since the next line reads the first entry of the
        // map.
        ASSERT_FALSE(line.first.empty());
        EXPECT_DOUBLE_EQ(line.first.begin()->first, c.moment);
    }
    // A hug with a negative first hit acts at the origin.
    timing.t1 = -0.2;
    timeline_t line;
    line.facade = facade_.get();
    line.first_start = view_->get_shared_state()->push(view_->callback(std::function<void()>{}));
    act::begin_hug_so hug;
    hug.execute(*facade_, line, timing);
    EXPECT_EQ(line.first.count(0.0), 1u);
    EXPECT_GE(run_until_idle(), 0);
}

// A unit that dashed or was pushed stands on its new cell, facing its direction, when the action's
// motion ends; the camera goes there only for the player.
TEST_F(ExecuteTest, ADashPlacesTheUnitOnItsNewCellAndTheCameraFollowsOnlyThePlayer)
{
    act::install_order_bodies();
    act::timing_t timing;
    // The motion ends at 0.2 s. One frame of 1/60 s is well before that, so the first check after
    // the frame must still find the unit away from its new cell.
    timing.t3 = 0.2;
    for (const bool player : {false, true}) {
        SCOPED_TRACE(player ? "the player" : "another unit");
        restart();
        auto actor = add(10, 1, 2, 3);
        // A second unit already stands on the cell the first one will reach. Its position is the
        // expected value, which spares the test from working out world coordinates.
        const auto there = add(20, 1, 6, 3);
        view_->set_look_target(10);
        timeline_t line;
        line.facade = facade_.get();
        line.first_start = view_->get_shared_state()->push(view_->callback(std::function<void()>{}));
        line.second_start = line.first_start;
        act::dash_actor_t so;
        so.unit = so.actor_unit = 10;
        so.cell = {6, 3};
        so.direction = 2;
        so.follow_camera = player;
        so.execute(*facade_, line, timing);
        frame();
        EXPECT_NE(actor->display_position.x, there->display_position.x) << "not before the motion ends";
        EXPECT_GE(run_until_idle(), 0);
        EXPECT_FLOAT_EQ(actor->display_position.x, there->display_position.x);
        EXPECT_FLOAT_EQ(actor->display_position.z, there->display_position.z);
        // The camera follows unit 10 in both cases to begin with. It must let the unit go for the
        // player's dash and keep following it for any other unit.
        EXPECT_EQ(view_->look_target.expired(), player) << "the camera leaves the unit for its new cell";
    }
}

// A transformation gives the unit the body of its new record, as an order and as a sub-order.
TEST_F(ExecuteTest, ATransformationChangesTheBody)
{
    act::install_order_bodies();
    for (const bool suborder : {false, true}) {
        SCOPED_TRACE(suborder ? "sub-order" : "order");
        restart();
        auto actor = add(10, 1, 2, 3);
        // Makes sure the body starts as record 1, so that the 2 at the end can come from nothing
        // but the transformation.
        ASSERT_EQ(actor->info_id, 1);
        if (suborder) {
            act::timing_t timing;
            timeline_t line;
            line.facade = facade_.get();
            line.first_start = view_->get_shared_state()->push(view_->callback(std::function<void()>{}));
            line.second_start = line.first_start;
            act::modify_actor_s so;
            so.unit = 10;
            // Despite its name, this field carries the new record's number: 2 is what the actor's
            // info_id has to read afterwards.
            so.animation = 2;
            so.animation_a = 1.0f;
            so.animation_b = 1.0f;
            so.at_origin = true;
            so.execute(*facade_, line, timing);
        } else {
            auto order = std::make_shared<act::modify_actor_t>();
            order->target = 10;
            order->rect = cell_rect(2, 3);
            order->no_effects = true;
            order->animation = 2;
            order->animation_a = 1.0f;
            order->animation_b = 1.0f;
            act::order_list_t list{order};
            act::execute_orders(*facade_, list);
        }
        EXPECT_GE(run_until_idle(), 0);
        EXPECT_EQ(actor->info_id, 2);
    }
}

// A unit that comes in hidden from the player's sight keeps its actor faded out while its sighting
// handle lives; once the handle is gone before the order plays, the actor shows.
TEST_F(ExecuteTest, AUnitArrivingUnseenStaysFadedWhileItsSightingHandleLives)
{
    act::install_order_bodies();
    for (const bool hidden : {true, false}) {
        SCOPED_TRACE(hidden ? "unseen" : "seen");
        restart();
        auto actor = add(20, 2, 2, 3);
        auto handle = std::make_shared<int>(0);
        act::add_actor_t so;
        so.a = 20;
        so.d = 0;
        // The sub-order watches the handle and does not own it. The object still exists when the
        // test resets the handle below, and the actor must show all the same.
        so.fade_owner = handle;
        if (!hidden)
            handle.reset();
        play_suborder(so);
        // The view becomes idle although the actor is still faded out, so the fade itself does not
        // occupy either sequence.
        EXPECT_GE(run_until_idle(), 0);
        EXPECT_DOUBLE_EQ(opacity_of(*actor), hidden ? 0.0 : 1.0);
        if (hidden) {
            handle.reset();
            // Sixty frames are one second, enough for the actor to be fully visible again after
            // its handle has gone.
            for (int i = 0; i < 60; ++i)
                frame();
            EXPECT_DOUBLE_EQ(opacity_of(*actor), 1.0) << "the fade ends with its owner";
        }
    }
}

// A unit that arrives during an action shows its auras at once, at the sizes its sub-order
// carries, not at size 0 until its next condition refresh.
TEST_F(ExecuteTest, AnArrivingUnitShowsItsAurasAtTheirSizes)
{
    act::install_order_bodies();
    auto actor = add(20, 2, 2, 3);
    act::add_actor_t so;
    so.a = 20;
    so.d = 0;
    so.list_b = {{7, 0.7f, 1.5f}};
    play_suborder(so);
    EXPECT_GE(run_until_idle(), 0);
    // Looked at as soon as the arrival has played, with no order in between that would refresh the
    // unit's conditions.
    ASSERT_TRUE(actor->auras[7]) << "the aura of kind 7 is on";
    EXPECT_FLOAT_EQ(actor->auras[7]->p0, 0.7f);
    EXPECT_FLOAT_EQ(actor->auras[7]->p1, 1.5f);
}

// ---- motion parts, travel, flights and pop-ups inside an action

namespace {

// An action of unit 10 on unit 11 (hit twice and dead, with a subject part that pushed unit 13
// along) and unit 12 (the player, hit by the second list).
std::shared_ptr<act::action_t> struck_action()
{
    auto a = action_of(10);
    a->hit_count = 2;
    act::unit_t first;
    first.unit = 11;
    first.rect_before = cell_rect(3, 2);
    first.rect_after = cell_rect(4, 2);
    first.hits = 2;
    first.dead = true;
    first.doa = 1;
    a->targets.push_back(first);
    act::unit_t second;
    second.unit = 12;
    second.rect_before = second.rect_after = cell_rect(3, 4);
    second.second_hits = 1;
    second.flags = 1; // the player: the camera returns to it
    a->targets.push_back(second);
    // Unit 11 is both in the target list and in the action's map, and the map's entry is the one
    // presented. A test that needs unit 11 dead or alive therefore has to set that in both places.
    // Unit 13 is no target of its own: it is reached through this entry's pileup.
    auto subject = std::make_shared<act::subject_t>();
    subject->unit = 11;
    subject->index = 2;
    subject->pileup = std::make_shared<act::pileup_t>();
    subject->pileup->unit = 13;
    subject->pileup->index = 2;
    subject->pileup->displacement = std::make_unique<act::displacement_t>();
    subject->pileup->displacement->unit = 13;
    subject->pileup->displacement->start_offset = 0.4;
    a->subjects[11] = subject;
    a->preloads = std::make_unique<std::vector<int32_t>>(std::vector<int32_t>{1});
    return a;
}

} // namespace

TEST_F(ExecuteTest, EveryPartKindPlaysAloneInAnAction)
{
    // The motion table outlives the fixture, so it is emptied before the test and again at its
    // end. The motions registered below would otherwise be found by other tests.
    act::reset_motion_table();
    int played = 0;
    for (int32_t kind = 1; kind <= 31; ++kind) {
        act::motion_t m;
        // The factory reports whether a kind has a part. Kinds without one are skipped and not
        // counted.
        if (!act::make_part(m.parts_always, kind, 0x100, act::parameter_range{}, m, 0.1))
            continue;
        // Every kind gets a motion id of its own, from 0x23000101 for kind 1 to 0x2300011f for
        // kind 31. The action finds the motion again through the same id.
        const int32_t id = 0x23000100 + kind;
        act::load_bt_motion()[act::motion_key(id, 0)] = std::move(m);
        SCOPED_TRACE(kind);
        TearDown();
        SetUp();
        for (uint32_t unit : {10u, 11u, 12u, 13u})
            add(unit, 1, 1 + int(unit) % 4, 2);
        auto a = struck_action();
        a->motion_id = uint32_t(id);
        EXPECT_NO_THROW(act::execute_orders(*facade_, {a}));
        // The test gives up its share of the action before the frames run, so the parts may rely
        // just on what the view keeps, and the token count is not raised by the test's own copy.
        a.reset();
        EXPECT_GE(run_until_idle(), 0) << "not idle within 600 frames";
        frame();
        EXPECT_EQ(live_tokens(), tokens_before_) << "a token was kept";
        ++played;
    }
    // Guards against a factory that quietly stops making a kind, which the skip above would hide.
    // Of the 31 numbers tried, six have no part. The count has to be raised when a new kind is
    // added.
    EXPECT_EQ(played, 25); // every kind the factory makes
    act::reset_motion_table();
}

TEST_F(ExecuteTest, ATravelDelaysTheStrikeAndLandsOrLeaves)
{
    act::reset_motion_table();
    act::motion_t travel_record;
    travel_record.name = make_shared_u8string("RUN");
    act::load_bt_motion()[act::motion_key(0x23000003, 0)] = travel_record;
    act::load_bt_motion()[act::motion_key(0x23000008, 0)] = travel_record;
    std::vector<act::timing_t> seen;
    // The observer receives the final timing of each action while the orders are being executed.
    // It captures the local vector, so it must be removed before this test returns.
    act::timing_observer() = [&](const act::action_t&, const act::timing_t& t) { seen.push_back(t); };
    struct row_t {
        const char* name;
        float distance;
        float height;
        double arc;
        int32_t effect;
        bool jump;
        tovel::stratum::grid_point_t to;
        double delay;
    } rows[] = {
        {"a jump of one cell along a row that stays without settling", 1.0f, 2.0f, 1.0, 0, true, {3, 2}, 0.17},
        {"carried along a column, landing with a sound", 9.0f, 0.0f, 0.0, 3, false, {1, 6}, 4.0 * 0.25 + 0.17},
        {"a leap that leaves", 2.0f, 2.0f, 0.5, 5, false, {4, 5}, 0.25 + 0.17},
    };
    for (const row_t& r : rows) {
        SCOPED_TRACE(r.name);
        TearDown();
        SetUp();
        seen.clear();
        add(10, 1, 1, 2);
        auto a = action_of(10);
        auto travel = std::make_shared<act::travel_t>();
        travel->unit = 10;
        travel->distance = r.distance;
        travel->from = {1, 2};
        travel->to = r.to;
        travel->final = r.to;
        travel->keep = std::make_shared<int>(1);
        travel->height = r.height;
        travel->time_factor = 0.25f;
        travel->arc = r.arc;
        travel->effect = r.effect;
        travel->jump = r.jump;
        travel->log_text = make_shared_wstring(L"flew");
        a->travel = travel;
        a->serial = 31;
        act::execute_orders(*facade_, {a});
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_NEAR(seen[0].t10, r.delay, 1e-6);
        // The travel's time is added to the start of the action, and the first hit falls on that
        // same moment, so the strike waits until the unit has travelled.
        EXPECT_DOUBLE_EQ(seen[0].t0, seen[0].t5 + seen[0].t10);
        EXPECT_DOUBLE_EQ(seen[0].t1, seen[0].t0);
        // The action and the local pointer both own the travel record, and with it the object it
        // keeps. Both have to go before the tokens are counted.
        a.reset();
        travel.reset();
        EXPECT_GE(run_until_idle(), 0);
        EXPECT_TRUE(traced("log 31"));
        frame();
        EXPECT_EQ(live_tokens(), tokens_before_);
    }
    act::timing_observer() = nullptr;
    act::reset_motion_table();
}

// An action whose unit acts from a warped place: the actor warps there as the action starts and
// back once the action has played; warp actions in a row are numbered, any other action starts
// the count again.
TEST_F(ExecuteTest, AWarpedActionWarpsOutAndBackAndNumbersWarpsInARow)
{
    auto actor = add(10, 1, 2, 3);
    add(20, 1, 6, 3);
    // A count other than 0, so that the reset by the action without a warp can be seen.
    act::warp_counter() = 7;
    auto warped = [] {
        auto a = action_of(10);
        a->user.rect_before = a->user.rect_after = a->actor_rect = cell_rect(2, 3);
        auto w = std::make_shared<act::warp_record_t>();
        w->unit = 10;
        w->from = {2, 3};
        w->from_facing = 2;
        w->to = {5, 3};
        w->to_facing = 2;
        a->warp = w;
        return a;
    };
    auto plain = action_of(20);
    act::execute_orders(*facade_, {plain});
    EXPECT_EQ(act::warp_counter(), 0) << "an action without a warp starts the count again";
    auto first = warped();
    auto second = warped();
    // The two warps are numbered 0 and 1 while the orders are being executed, before any frame,
    // and the counter is left at 2 for the next warp in the row.
    act::execute_orders(*facade_, {first, second});
    EXPECT_EQ(first->warp->sequence, 0);
    EXPECT_EQ(second->warp->sequence, 1);
    EXPECT_EQ(act::warp_counter(), 2);
    ASSERT_TRUE(first->warp->played);
    EXPECT_NE(first->warp->played, second->warp->played) << "each action warps on its own";
    const vec3 start = actor->field_position;
    const vec3 there = cell_to_world(5, 3);
    bool arrived = false;
    // The actor is at the warped place for just part of the sequence, so its position is checked
    // after every frame. At the end it stands at its start again and would no longer show that it
    // had been away.
    for (int i = 0; i < 600 && !idle(); ++i) {
        frame();
        arrived = arrived || (actor->field_position.x == there.x && actor->field_position.z == there.z);
    }
    EXPECT_TRUE(idle());
    EXPECT_TRUE(arrived) << "the actor stood where the warp put it";
    EXPECT_FLOAT_EQ(actor->field_position.x, start.x) << "and is back where it stood";
    EXPECT_FLOAT_EQ(actor->field_position.z, start.z);
    first.reset();
    second.reset();
    frame();
    EXPECT_EQ(live_tokens(), tokens_before_);
}

TEST_F(ExecuteTest, FlightsOfEveryOutcomeAndPopUpsPlayUntilIdle)
{
    // A fixed seed makes the random parts of the presentation the same on every run.
    act::seed_presentation_random(7);
    for (uint32_t unit : {10u, 20u, 21u, 22u, 23u, 24u, 25u})
        add(unit, 1, 2, 2);
    auto a = action_of(10);
    a->serial = 41;
    auto flights = std::make_shared<act::projectile_t>();
    flights->origin_x = 2.5f;
    flights->origin_y = 2.5f;
    flights->origin_area = cell_rect(2, 2);
    const int32_t outcomes[] = {0, 1, 2, 3, 5};
    for (size_t i = 0; i < 5; ++i) {
        act::projectile_entry e;
        e.unit = uint32_t(20 + i);
        // The start number runs 0, 1, 2, 0, 1 and the arc alternates, so the five outcomes are
        // flown with a mix of both.
        e.start = int32_t(i % 3);
        e.high_arc = int32_t(i % 2);
        e.keep = std::make_shared<int>(2);
        e.target = {int32_t(i), 5};
        e.outcome = outcomes[i];
        e.log_text = make_shared_wstring(L"landed");
        flights->entries.push_back(e);
    }
    // A unit without a target, whose watched object is already gone.
    act::projectile_entry lifted;
    lifted.unit = 25;
    lifted.watched = std::make_shared<int>(3);
    flights->entries.push_back(lifted);
    // Effects shot at a cell and at the origin's centre, and an effect entry without a record.
    for (tovel::stratum::grid_point_t target : {tovel::stratum::grid_point_t{4, 4}, tovel::stratum::grid_point_t{2, 2}}) {
        act::projectile_entry shot;
        shot.payload_kind = 1;
        shot.effect = std::make_shared<act::projectile_effect>(act::projectile_effect{0, 1, 1});
        shot.target = target;
        shot.outcome = 3;
        flights->entries.push_back(shot);
    }
    act::projectile_entry empty;
    empty.payload_kind = 1;
    flights->entries.push_back(empty);
    a->projectile = flights;
    // Each number gives an icon line of its own, including 999999, so an icon kind of any size
    // must not stop the sequence.
    a->popup_kinds = std::make_shared<std::vector<uint32_t>>(std::vector<uint32_t>{1, 999999});
    act::execute_orders(*facade_, {a});
    a.reset();
    flights.reset();
    EXPECT_GE(run_until_idle(), 0);
    EXPECT_TRUE(traced("log 41"));
    EXPECT_TRUE(traced("pop_image 1 1 2 1"));
    EXPECT_TRUE(traced("pop_image 999999 1 2 1"));
    frame();
    EXPECT_EQ(live_tokens(), tokens_before_);
}

TEST_F(ExecuteTest, AnEffectMovesTheAnchorsOnlyWhenItSetsTheTiming)
{
    act::install_order_bodies();
    act::execute_context_t context(facade_.get());
    auto a = action_of(10);
    act::timing_t start;
    start.t1 = 0.3;
    start.t2 = 0.6;
    start.t3 = 1.0;
    start.t8 = 1.2;
    for (const bool sets : {false, true}) {
        SCOPED_TRACE(sets);
        act::motion_t m;
        auto effect = std::make_shared<act::effect_t>();
        effect->sets_timing = sets;
        effect->effect_id = 999999; // no record: all its times are 0
        m.parts_always[0x100][0.25].push_back(effect);
        // The effect is put straight into the part map, so the motion's own flag has to be set to
        // match. It tells whether the motion has a part that wants a say in the timing.
        m.has_prepare = effect->needs_prepare();
        // The timing is changed in place, so each case starts from a fresh copy.
        act::timing_t t = start;
        act::prepare_motion(m, context, *a, t);
        // The effect stands at 0.25. When it sets the timing, t1 moves there from 0.3 and t2 goes
        // to 0.75, half a second later. The other two times stay as they were in both cases.
        EXPECT_DOUBLE_EQ(t.t1, sets ? 0.25 : 0.3);
        EXPECT_DOUBLE_EQ(t.t2, sets ? 0.75 : 0.6);
        EXPECT_DOUBLE_EQ(t.t3, 1.0);
        EXPECT_DOUBLE_EQ(t.t8, 1.2);
    }
}

TEST_F(ExecuteTest, ACombinationWithAKeptObjectRemovesThePairASixtiethLater)
{
    int frames[2] = {0, 0};
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept);
        TearDown();
        SetUp();
        add(10, 1, 1, 2);
        add(11, 1, 3, 2);
        auto a = action_of(10);
        auto so = std::make_unique<act::combine_t>();
        so->unit = 10;
        so->partner = 11;
        auto keep = std::make_shared<int>(5);
        std::weak_ptr<int> watched = keep;
        // The sub-order becomes the sole owner in the second case. In the first, the reset below
        // destroys the object at once. The weak pointer then shows that the action has let go of
        // it by the time the pair is gone.
        if (kept)
            so->keep = std::move(keep);
        keep.reset();
        a->suborders.push_back(std::move(so));
        act::execute_orders(*facade_, {a});
        a.reset();
        int n = 0;
        // Frames of 1/240 s: the removal with a kept object comes about four frames later.
        while (tovel::Interface::find_actor_by_unit(view_.get(), 10) && n < 600) {
            frame(1.0 / 240.0);
            ++n;
        }
        EXPECT_FALSE(tovel::Interface::find_actor_by_unit(view_.get(), 11));
        EXPECT_TRUE(watched.expired()); // given up at the join
        frames[kept] = n;
        EXPECT_GE(run_until_idle(), 0);
    }
    // A sixtieth of a second is four frames of 1/240 s. One frame either way is allowed for
    // rounding.
    EXPECT_GE(frames[1], frames[0] + 3);
    EXPECT_LE(frames[1], frames[0] + 5);
}

TEST_F(ExecuteTest, ADamagePartWithoutReactionsOnlyFadesTheDead)
{
    act::install_order_bodies();
    add(11, 1, 3, 2);
    for (const bool dead : {false, true}) {
        SCOPED_TRACE(dead);
        auto a = struck_action();
        // Unit 11 stands in the list and in the map: the map's entry is the one presented.
        a->targets[0].dead = dead;
        a->subjects[11]->dead = dead;
        act::damage_t part;
        part.reactions = 0;
        act::motion_t m;
        act::timing_t t;
        t.t1 = 0.5;
        t.t2 = 0.6;
        t.t3 = 1.0;
        // The part hangs what it adds on the node given as cursor. Both tracks start from this one
        // wait, so counting its follow-ups counts all that the part added there.
        auto node = view_->get_shared_state()->push(view_->wait_time(0.1));
        act::track_cursors cursors{node, node};
        {
            // The context lives just for the call, so the nodes must not depend on it when they
            // are played later.
            act::execute_context_t context(facade_.get());
            part.emit(cursors, context, *a, 0.0, t, m, false);
        }
        // The dead unit's fade and the release of its fade token.
        EXPECT_EQ(node->follow_ups.size(), dead ? 2u : 0u);
        EXPECT_GE(run_until_idle(), 0);
        frame();
        EXPECT_EQ(live_tokens(), tokens_before_);
    }
}

// A unit pushed along by a target speaks its own lines (the two situation words of its chain
// element), as a target of that kind would: not when its kind is silent or it carries the silencing
// condition, and a line excluded by another is dropped. Lines 12 and 13 wait for the element's own
// moment of the push.
TEST_F(ExecuteTest, AUnitPushedAlongSpeaksItsOwnLines)
{
    // The bit set here, in the same byte as the breaking bit used above, marks a kind that speaks.
    // The silent record leaves it clear. Both are static because the pileup keeps a bare pointer
    // to the record.
    static tovel::info::unitinf_t speaking{};
    reinterpret_cast<unsigned char*>(&speaking)[0x46] |= 0x20;
    static tovel::info::unitinf_t silent{};
    // Unit 10 acts on unit 20, which pushes unit 30 (kind 0x11000003) along; the action is played.
    const auto push_along = [this](const void* kind_record, bool silenced, std::int32_t first, std::int32_t second,
                                   double start, std::uint8_t voice_flags) {
        // Also empties the trace, so a voice from the case before cannot be taken for one of this
        // case.
        restart();
        add(10, 1, 2, 3);
        add(20, 1, 4, 3);
        add(30, 1, 5, 3);
        auto a = action_of(10);
        a->voice_flags = voice_flags;
        auto s = std::make_shared<act::subject_t>();
        s->unit = 20;
        s->hits = 1;
        s->rect_before = s->rect_after = cell_rect(4, 3);
        s->pileup = std::make_shared<act::pileup_t>();
        act::pileup_t& p = *s->pileup;
        p.unit = 30;
        p.kind_id = 0x11000003;
        p.kind_record = kind_record;
        p.carries_passive = silenced;
        p.words[1] = first;
        p.words[2] = second;
        p.start = start;
        p.rect_before = p.rect_after = cell_rect(5, 3);
        a->subjects[20] = s;
        act::execute_orders(*facade_, {a});
    };
    struct case_t {
        const char* name;
        const void* kind_record;
        bool silenced;
        std::int32_t first, second;
        std::vector<std::string> spoken, unspoken;
    };
    const case_t cases[] = {
        {"a speaking kind", &speaking, false, 5, 0, {"voice 285212675:0:5"}, {}},
        {"two lines", &speaking, false, 7, 3, {"voice 285212675:0:3", "voice 285212675:0:7"}, {}},
        {"15 drops 16", &speaking, false, 16, 15, {"voice 285212675:0:15"}, {"voice 285212675:0:16"}},
        {"a silent kind", &silent, false, 5, 0, {}, {"voice"}},
        {"no kind record", nullptr, false, 5, 0, {}, {"voice"}},
        {"a silenced unit", &speaking, true, 5, 0, {}, {"voice"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        push_along(c.kind_record, c.silenced, c.first, c.second, 0.0, 0);
        EXPECT_GE(run_until_idle(), 0);
        for (const auto& line : c.spoken)
            EXPECT_TRUE(traced(line)) << line;
        for (const auto& line : c.unspoken)
            EXPECT_FALSE(traced(line)) << line;
        EXPECT_EQ(live_tokens(), tokens_before_);
    }
    // Line 12 of an element pushed half a second into the action comes half a second later.
    std::vector<int> frames;
    for (const double start : {0.0, 0.5}) {
        push_along(&speaking, false, 12, 0, start, 1);
        int at = -1;
        // The trace is searched before each frame, so the number kept is the count of frames
        // played when the line appeared. -1 means that it did not come within 600 frames.
        for (int i = 0; i < 600 && at < 0; ++i) {
            if (traced("voice 285212675:0:12"))
                at = i;
            else
                frame();
        }
        ASSERT_GE(at, 0) << "line 12 at start " << start;
        frames.push_back(at);
        EXPECT_GE(run_until_idle(), 0);
    }
    // Half a second is 30 frames. The two runs are compared with each other, so any lead time that
    // both share drops out.
    EXPECT_NEAR(frames[1] - frames[0], 30, 2);
}

// A shared object handed to a unit's actor lives beside the actor; an empty one, or one for a unit
// without an actor, is handed to nobody.
TEST_F(ExecuteTest, AnObjectAttachedToAnActorLivesBesideIt)
{
    auto actor = add(20, 1, 4, 3);
    auto kept = std::make_shared<int>(7);
    std::weak_ptr<int> watch = kept;
    auto stray = std::make_shared<int>(8);
    std::weak_ptr<int> stray_watch = stray;
    // The pointer is moved into the node, which leaves the test with a weak one. If the object is
    // still alive at the end, the actor is what holds it.
    view_->get_shared_state()->push(view_->attach_to_actor(20, std::move(kept)));
    view_->get_shared_state()->push(view_->attach_to_actor(20, nullptr));
    view_->get_shared_state()->push(view_->attach_to_actor(99, std::move(stray)));
    EXPECT_GE(run_until_idle(), 0);
    // One entry out of three calls: the empty pointer must not be stored, and the object for unit
    // 99 must be destroyed together with its node.
    ASSERT_EQ(actor->attachments.size(), 1u);
    EXPECT_FALSE(watch.expired()) << "the actor keeps it";
    EXPECT_TRUE(stray_watch.expired()) << "no actor of unit 99 keeps it";
}

// An enemy's level-up: the camera leaves what it followed for the unit's cell, the held object
// lives until the sequence has played, and the camera then takes the look unit, unless that is -1;
// without a look unit nothing moves the camera.
TEST_F(ExecuteTest, AnEnemysLevelUpLooksAtItsCellAndThenAtTheLookUnit)
{
    act::install_order_bodies();
    struct case_t {
        std::int32_t look_unit;
        bool looks_at_cell;
        UNIT_ID followed_after; // 0: nothing followed
    } cases[] = {{0, false, 20}, {-1, true, 0}, {10, true, 10}, {20, true, 20}};
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.look_unit);
        restart();
        const auto enemy = add(10, 1, 6, 3);
        const auto other = add(20, 1, 2, 3);
        // The camera follows unit 20 before the order plays. This is what the row with look unit 0
        // must still find afterwards.
        view_->set_look_target(20);
        auto& scene = layer_.implementation().scene;
        auto order = std::make_unique<act::change_lv_t>();
        order->target = 10;
        order->look_unit = c.look_unit;
        order->rect = cell_rect(6, 3);
        auto held = std::make_shared<int>(2);
        const std::weak_ptr<int> watched = held;
        // The object moves into the order, and the list is emptied after execution. From then on
        // just the queued sequence can keep it alive, which the check in the middle of the
        // sequence relies on.
        order->held = std::move(held);
        act::order_list_t list;
        list.push_back(std::move(order));
        act::execute_orders(*facade_, list);
        list.clear();
        // Ten frames are a sixth of a second: far enough for the camera to have been sent to the
        // cell, and early enough for the sequence to be still playing.
        for (int i = 0; i < 10; ++i)
            frame();
        const auto cell = tovel::stratum::grid_to_world(cell_rect(6, 3));
        if (c.looks_at_cell) {
            EXPECT_TRUE(view_->look_target.expired()) << "the camera let go what it followed";
            EXPECT_FLOAT_EQ(scene.target_camera->x, cell.x);
            EXPECT_FLOAT_EQ(scene.target_camera->z, cell.z);
            EXPECT_FALSE(watched.expired()) << "held while the sequence plays";
        }
        EXPECT_GE(run_until_idle(), 0);
        frame();
        EXPECT_TRUE(watched.expired());
        // Compared as the actor itself. Look unit 10 is the unit that levelled up, so the camera
        // may well end on the same unit whose cell it has just shown.
        const auto followed = view_->look_target.lock();
        if (c.followed_after == 0)
            EXPECT_FALSE(followed);
        else
            EXPECT_EQ(followed, c.followed_after == 10 ? enemy : other);
    }
}
