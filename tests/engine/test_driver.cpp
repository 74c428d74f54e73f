// Driver chains: attach, drive, finish once, follow-ups, joins and the empty notice.
#include "engine/driver/driver.h"
#include "engine/driver/describe.h"
#include "engine/driver/remembered_cast.h"
#include "engine_test_support.h"

#include <atomic>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

using namespace engine_test;
using tovel::driver::node_ptr;

namespace {

// A driven step that counts its drives and finishes when told to.
struct step_t : tovel::driver::node_t, tovel::driver::has_on_drive_t {
    int drives = 0;
    int finishes = 0;
    int finish_at = -1;
    bool on_drive() override
    {
        ++drives;
        if (drives == finish_at)
            finish();
        return true;
    }
    void on_finish() override { ++finishes; }
};

using Driver = EngineTest;

} // namespace

TEST_F(Driver, ChainOfDummiesCompletesInOneFrame)
{
    tovel::driver::container_t c;
    auto first = c.push(node_ptr());
    first->push(node_ptr())->push(node_ptr());
    EXPECT_FALSE(c.drive_once(0.016));
    EXPECT_TRUE(c.empty());
}

TEST_F(Driver, FinishRunsOnFinishOnceAndStartsFollowUps)
{
    tovel::driver::container_t c;
    auto a = std::make_shared<step_t>();
    auto b = std::make_shared<step_t>();
    c.push(a);
    a->push(b);
    EXPECT_FALSE(b->is_attached());
    a->finish();
    a->finish();
    EXPECT_EQ(a->finishes, 1);
    EXPECT_TRUE(b->is_attached());
    c.drive_once(0.016);
    EXPECT_EQ(a->drives, 0);
    EXPECT_EQ(b->drives, 1);
}

// A step whose finish lets its sequence go (the sequence's owner drops it at the step's end): the
// steps queued behind it start nowhere, while a sequence that lives on starts them.
TEST_F(Driver, AFinishThatLetsItsContainerGoStartsNoFollowUps)
{
    struct dropper_t : step_t {
        std::unique_ptr<tovel::driver::container_t>* owner = nullptr;
        void on_finish() override
        {
            step_t::on_finish();
            if (owner)
                owner->reset();
        }
    };
    for (const bool drops : {false, true}) {
        auto c = std::make_unique<tovel::driver::container_t>();
        auto a = std::make_shared<dropper_t>();
        auto b = std::make_shared<step_t>();
        if (drops)
            a->owner = &c;
        c->push(a);
        a->push(b);
        a->finish();
        EXPECT_EQ(a->finishes, 1) << drops;
        EXPECT_EQ(c == nullptr, drops);
        EXPECT_EQ(b->is_attached(), !drops) << drops;
    }
}

TEST_F(Driver, PushIntoAFinishedNodeAttachesAtOnce)
{
    tovel::driver::container_t c;
    auto a = std::make_shared<step_t>();
    c.push(a);
    a->finish();
    auto late = std::make_shared<step_t>();
    a->push(late);
    EXPECT_TRUE(late->is_attached());
}

TEST_F(Driver, EmptyNoticeComesAtTheNextDriveNotDuringTheFinish)
{
    tovel::driver::container_t c;
    int notices = 0;
    c.on_empty = [&] { ++notices; };
    auto a = std::make_shared<step_t>();
    c.push(a);
    a->finish();
    EXPECT_EQ(notices, 0);
    c.drive_once(0.016);
    EXPECT_EQ(notices, 1);
    c.drive_once(0.016);
    EXPECT_EQ(notices, 1);
}

// Steps that finish in another order than they started each leave only their own place: the
// others are still driven, held and found by a join, and the container is empty after the last.
TEST_F(Driver, StepsFinishingOutOfOrderLeaveOnlyTheirOwnPlaces)
{
    const std::vector<std::vector<int>> orders = {{1, 0, 2}, {2, 1, 0}, {0, 2, 1}, {1, 2, 0}};
    for (const auto& order : orders) {
        SCOPED_TRACE(::testing::PrintToString(order));
        tovel::driver::container_t c;
        std::vector<std::shared_ptr<step_t>> steps;
        for (int i = 0; i < 3; ++i)
            steps.push_back(std::make_shared<step_t>());
        for (const auto& s : steps)
            c.push(s);
        std::vector<bool> done(3, false);
        for (int which : order) {
            steps[std::size_t(which)]->finish();
            done[std::size_t(which)] = true;
            std::vector<int> before;
            for (const auto& s : steps)
                before.push_back(s->drives);
            c.drive_once(0.016);
            int held = 0;
            for (const auto& entry : c.implementation()->nodes.entries())
                held += entry ? 1 : 0;
            int live = 0;
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(steps[std::size_t(i)]->drives, before[std::size_t(i)] + (done[std::size_t(i)] ? 0 : 1)) << i;
                live += done[std::size_t(i)] ? 0 : 1;
            }
            EXPECT_EQ(held, live);
            EXPECT_EQ(c.empty(), live == 0);
        }
        for (const auto& s : steps)
            EXPECT_EQ(s->finishes, 1);
    }
}

TEST_F(Driver, GatherAllOnAnEmptyContainerGivesADummyAndCollectAllWaitsForIt)
{
    tovel::driver::container_t c;
    std::weak_ptr<tovel::driver::node_t> dummy = c.gather_all();
    ASSERT_FALSE(dummy.expired());
    EXPECT_NE(dynamic_cast<tovel::driver::dummy_t*>(dummy.lock().get()), nullptr);
    auto join = c.collect_all();
    EXPECT_NE(dynamic_cast<tovel::driver::stopper_t*>(join.get()), nullptr);
    EXPECT_FALSE(join->is_finished());
    c.drive_once(0.016);
    EXPECT_TRUE(dummy.expired());
    // The join was attached while the dummy, the walk's last entry, was driven.
    c.drive_once(0.016);
    EXPECT_TRUE(join->is_finished());
}

TEST_F(Driver, JoinWaitsForEveryMatchingLeaf)
{
    tovel::driver::container_t c;
    auto a = std::make_shared<step_t>();
    auto b = std::make_shared<step_t>();
    a->finish_at = 1;
    b->finish_at = 3;
    c.push(a);
    c.push(b);
    auto join = c.collect_all();
    auto after = std::make_shared<step_t>();
    join->push(after);
    a.reset();
    b.reset();
    c.drive_once(0.016);
    EXPECT_FALSE(join->is_finished());
    c.drive_once(0.016);
    c.drive_once(0.016);
    EXPECT_TRUE(join->is_finished());
    EXPECT_TRUE(after->is_attached());
}

TEST_F(Driver, StopperWhoseAwaitedNodesAreGoneFinishesWhenAttached)
{
    tovel::driver::container_t c;
    auto stopper = std::make_shared<tovel::driver::stopper_t>();
    {
        auto gone = std::make_shared<step_t>();
        stopper->awaited.push_back(gone);
    }
    c.push(stopper);
    EXPECT_TRUE(stopper->is_finished());
}

TEST_F(Driver, CollectIfFollowsThePredicateDownTheTree)
{
    tovel::driver::container_t c;
    auto root = std::make_shared<step_t>();
    auto marked = std::make_shared<step_t>();
    auto leaf = std::make_shared<step_t>();
    auto other = std::make_shared<step_t>();
    c.push(root);
    c.push(other);
    root->push(marked);
    marked->push(leaf);
    auto join = c.collect_if([&](tovel::driver::node_t& n) { return &n == marked.get(); });
    auto* stopper = dynamic_cast<tovel::driver::stopper_t*>(join.get());
    ASSERT_NE(stopper, nullptr);
    ASSERT_EQ(stopper->awaited.size(), 1u);
    EXPECT_EQ(stopper->awaited[0].lock(), leaf);
}

TEST_F(Driver, ContainerInACoreIsDrivenByTheAdvanceWalk)
{
    CProcess process("Battle");
    auto core = make_core();
    tovel::driver::container_t c(core->advance_nodes());
    auto a = std::make_shared<step_t>();
    c.push(a);
    core->step(&process, false, 0.016);
    core->step(&process, false, 0.016);
    EXPECT_EQ(a->drives, 2);
}

TEST_F(Driver, TheDescriptionOfWaitingStepsNamesAJoinsStepsThatAreStillHeld)
{
    tovel::driver::container_t c;
    EXPECT_EQ(tovel::driver::describe_waiting(c), "");
    auto running = std::make_shared<step_t>();
    c.push(running);
    // A step that finished but is still held elsewhere keeps the join waiting.
    auto held = std::make_shared<step_t>();
    c.push(held);
    held->finish();
    auto join = std::make_shared<tovel::driver::stopper_t>();
    join->awaited.push_back(held);
    c.push(join);
    c.drive_once(0.016);
    ASSERT_FALSE(join->is_finished());
    const std::string text = tovel::driver::describe_waiting(c);
    EXPECT_NE(text.find("step_t started, 0 follow-ups\n"), std::string::npos) << text;
    EXPECT_NE(text.find("stopper_t started, 0 follow-ups\n  awaits "), std::string::npos) << text;
    EXPECT_NE(text.find("step_t started finished, 0 follow-ups\n"), std::string::npos) << text;
    held.reset();
    c.drive_once(0.016);
    EXPECT_TRUE(join->is_finished());
    EXPECT_EQ(tovel::driver::describe_waiting(c).find("stopper_t"), std::string::npos);
}

// A step of which the sequence's teller says what it waits on.
struct described_step_t : step_t {
};

std::string tell_described(const tovel::driver::node_t& node)
{
    return dynamic_cast<const described_step_t*>(&node) ? "the time left" : "";
}

TEST_F(Driver, TheDescriptionNamesTheStartedStepAJoinsUnstartedStepWaitsBehind)
{
    tovel::driver::container_t c;
    auto running = std::make_shared<described_step_t>();
    c.push(running);
    // Not started: it follows the running step, two steps down.
    auto between = std::make_shared<step_t>();
    running->push(between);
    auto last = std::make_shared<step_t>();
    between->push(last);
    auto join = std::make_shared<tovel::driver::stopper_t>();
    join->awaited.push_back(last);
    c.push(join);
    // A second join awaits a step that follows nothing the container holds.
    auto loose = std::make_shared<step_t>();
    auto loose_join = std::make_shared<tovel::driver::stopper_t>();
    loose_join->awaited.push_back(loose);
    c.push(loose_join);
    c.drive_once(0.016);
    tovel::driver::set_step_teller(&tell_described);
    const std::string text = tovel::driver::describe_waiting(c);
    tovel::driver::set_step_teller(nullptr);
    EXPECT_NE(text.find("described_step_t started, 1 follow-ups; the time left\n"), std::string::npos) << text;
    EXPECT_NE(text.find("step_t waiting, 0 follow-ups\n    behind described_step_t started, 1 follow-ups; the time left\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("    behind no step of this sequence\n"), std::string::npos) << text;
    // The steps queued behind the running one, each below the step it follows.
    const std::string step = tovel::driver::type_name(*between);
    EXPECT_NE(text.find("described_step_t started, 1 follow-ups; the time left\n  then " + step + " waiting, 1 follow-ups\n    then " +
                        step + " waiting, 0 follow-ups\n"),
              std::string::npos)
        << text;
}

namespace {

// Classes whose casts land at different places: a second base before the cast's target, and a
// class holding two node subobjects (each cast from its own).
struct facet_t {
    virtual ~facet_t() = default;
    int facet_value = 7;
};
struct faceted_step_t : facet_t, step_t {};
struct twin_t : tovel::driver::node_t {};
struct twins_t : facet_t, twin_t, step_t {};

// More node classes than a cast's table holds, every third one also marked (a second base the
// cast looks for), and a mark no other test casts to, so these classes fill its table alone.
struct mark_t {
    virtual ~mark_t() = default;
    int mark_value = 0;
};
template <int N>
struct numbered_node_t : tovel::driver::node_t {};
template <int N>
struct marked_node_t : numbered_node_t<N>, mark_t {};
template <int N>
using numbered_t = std::conditional_t<N % 3 == 0, marked_node_t<N>, numbered_node_t<N>>;

template <int... N>
std::vector<std::shared_ptr<tovel::driver::node_t>> numbered_nodes(std::integer_sequence<int, N...>)
{
    return {std::make_shared<numbered_t<N>>()...};
}

} // namespace

// A remembered cast answers as a dynamic_cast does for each class, however often a class is met
// and in whatever order, from either of two subobjects of one object, and for an empty pointer.
TEST_F(Driver, RememberedCastsAnswerAsDynamicCasts)
{
    using tovel::driver::has_on_drive_t;
    using tovel::driver::node_t;
    using tovel::driver::remembered_cast;
    using tovel::driver::remembered_pointer_cast;
    auto plain = std::make_shared<node_t>();
    auto step = std::make_shared<step_t>();
    auto faceted = std::make_shared<faceted_step_t>();
    auto twins = std::make_unique<twins_t>(); // two shared-from-this bases: owned plainly
    const std::vector<node_t*> nodes = {plain.get(), step.get(), faceted.get(), static_cast<twin_t*>(twins.get()),
                                        static_cast<step_t*>(twins.get())};
    for (int round = 0; round < 3; ++round)
        for (node_t* n : nodes) {
            SCOPED_TRACE(round);
            EXPECT_EQ(remembered_cast<has_on_drive_t>(n), dynamic_cast<has_on_drive_t*>(n));
            EXPECT_EQ(remembered_cast<facet_t>(n), dynamic_cast<facet_t*>(n));
            EXPECT_EQ(remembered_cast<step_t>(n), dynamic_cast<step_t*>(n));
            const node_t* c = n;
            EXPECT_EQ(remembered_cast<const facet_t>(c), dynamic_cast<const facet_t*>(c));
        }
    // A second object of a class reads the remembered place on its own address.
    auto other = std::make_shared<faceted_step_t>();
    other->facet_value = 11;
    EXPECT_EQ(remembered_cast<facet_t>(static_cast<node_t*>(other.get()))->facet_value, 11);
    EXPECT_EQ(remembered_cast<facet_t>(static_cast<node_t*>(nullptr)), nullptr);
    const std::shared_ptr<node_t> held = other;
    const std::shared_ptr<has_on_drive_t> driven = remembered_pointer_cast<has_on_drive_t>(held);
    EXPECT_EQ(driven.get(), static_cast<has_on_drive_t*>(other.get()));
    EXPECT_EQ(driven.use_count(), held.use_count());
    EXPECT_EQ(remembered_pointer_cast<has_on_drive_t>(std::shared_ptr<node_t>(plain)), nullptr);
}

// The cast's table is shared by threads that cast at once, and a class met once the table is
// full is still cast rightly: every answer, on every thread and in every round, is the
// dynamic_cast's.
TEST_F(Driver, RememberedCastsAnswerRightlyFromManyThreadsAndPastAFullTable)
{
    using tovel::driver::node_t;
    using tovel::driver::remembered_cast;
    const auto nodes = numbered_nodes(std::make_integer_sequence<int, 90>{});
    std::atomic<int> wrong{0}, marked{0};
    auto cast_all = [&](int start) {
        for (int round = 0; round < 3; ++round)
            for (std::size_t i = 0; i < nodes.size(); ++i) {
                node_t* n = nodes[(i + std::size_t(start)) % nodes.size()].get();
                mark_t* cast = remembered_cast<mark_t>(n);
                if (cast != dynamic_cast<mark_t*>(n))
                    ++wrong;
                if (cast)
                    ++marked;
            }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(cast_all, t * 23);
    for (std::thread& t : threads)
        t.join();
    cast_all(0);
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(marked.load(), 5 * 3 * 30); // five walks of three rounds over the 30 marked classes
}

namespace {

// A driven step that also advances in a core's walk, its driven part behind two other bases.
struct advancing_step_t : facet_t, tovel::advancer::node_t, step_t {
    bool advance(tovel::advancer::state_t&) override { return true; }
};

template <class T> void expect_parts_of_class(const std::shared_ptr<T>& made)
{
    using namespace tovel;
    driver::node_t* n = made.get();
    EXPECT_EQ(n->drive_part, dynamic_cast<driver::has_on_drive_t*>(n));
    EXPECT_EQ(n->advancer_part, dynamic_cast<advancer::node_t*>(n));
    EXPECT_EQ(n->draw_part, dynamic_cast<draw::node_t*>(n));
    EXPECT_EQ(n->render_part, dynamic_cast<render::node_t*>(n));
}

} // namespace

// A node made with its parts known (make_node) has the parts a run-time cast finds, before and
// after its attach, and runs in its container as a node whose attach looked them up: a driven
// one is driven each frame, finishes once and leaves the drivers' list; a plain one is not driven.
TEST_F(Driver, ANodeMadeWithItsPartsRunsAsOneAttachedByCast)
{
    using tovel::driver::make_node;
    const auto plain = make_node<tovel::driver::node_t>();
    const auto step = make_node<step_t>();
    const auto faceted = make_node<faceted_step_t>();
    const auto advancing = make_node<advancing_step_t>();
    expect_parts_of_class(plain);
    expect_parts_of_class(step);
    expect_parts_of_class(faceted);
    expect_parts_of_class(advancing);
    EXPECT_NE(advancing->advancer_part, nullptr);
    EXPECT_NE(advancing->drive_part, nullptr);

    // Beside each made node, the same class made plainly: both run alike.
    tovel::driver::container_t c;
    const auto cast_step = std::make_shared<faceted_step_t>();
    std::vector<std::shared_ptr<step_t>> steps = {step, faceted, advancing, cast_step};
    int finish_at = 2;
    for (const auto& s : steps) {
        s->finish_at = finish_at++;
        c.push(s);
    }
    c.push(plain);
    expect_parts_of_class(advancing);
    expect_parts_of_class(cast_step);
    EXPECT_EQ(plain->driven, 0);
    EXPECT_EQ(c.implementation()->drivers.entries().size(), 4u);
    for (int frame = 0; frame < 6; ++frame)
        c.drive_once(0.016);
    for (const auto& s : steps) {
        EXPECT_EQ(s->driven, 1);
        EXPECT_EQ(s->drives, s->finish_at);
        EXPECT_EQ(s->finishes, 1);
        EXPECT_TRUE(s->is_finished());
    }
    EXPECT_TRUE(c.implementation()->drivers.entries().empty());
    plain->finish();
    EXPECT_TRUE(c.empty());
}

// The container's emptiness counts live entries alone: steps that finish while a walk of its
// list runs leave emptied places there, which answer as no step, and a live step behind an
// emptied place still counts.
TEST_F(Driver, PlacesEmptiedUnderAWalkCountAsNoStep)
{
    tovel::driver::container_t c;
    std::vector<std::shared_ptr<step_t>> steps;
    for (int i = 0; i < 3; ++i) {
        steps.push_back(std::make_shared<step_t>());
        c.push(steps.back());
    }
    std::vector<bool> answers;
    auto& nodes = c.implementation()->nodes;
    nodes.for_each([&](tovel::driver::node_t& n) {
        n.finish();
        answers.push_back(c.empty());
    });
    EXPECT_EQ(answers, (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(c.empty());
    EXPECT_TRUE(nodes.entries().empty());
    for (const auto& s : steps)
        EXPECT_EQ(s->finishes, 1);
}
