// Node containers: order, walks that survive self-removal and pushes, the shared change
// counters, the input walk and the weak stack.
#include <string>

#include "engine/node/bone_nodes.h"
#include "engine/node/containers.h"
#include "engine_test_support.h"

using namespace engine_test;

namespace {

// Checks the node containers with small nodes that append their name to a shared string, so one
// comparison shows which nodes were called and in what order. The tests keep the nodes alive
// themselves, in locals, a vector or an owner set, and then push them into a container and walk
// it. Changes made during a walk or between walks show which effects appear at once and which
// wait. The bone node tests instead pass in a parent context and compare the contexts that the
// children receive.
struct drawn_t : tovel::draw::node_t {
    std::string name;
    std::string* log;
    drawn_t(std::string n, std::int32_t o, float sub, std::string* l) : name(std::move(n)), log(l)
    {
        order = o;
        sub_order = sub;
    }
    void draw(tovel::draw::context_t&) override { *log += name; }
};

struct stepper_t : tovel::advancer::node_t, tovel::suicider::node_t {
    std::string name;
    std::string* log;
    // Runs inside the walk after the name is logged, so a node that removes itself still shows up
    // for that visit.
    std::function<void(stepper_t&)> action;
    bool advance(tovel::advancer::state_t&) override
    {
        *log += name;
        if (action)
            action(*this);
        return true;
    }
};

using NodeContainers = EngineTest;

} // namespace

TEST_F(NodeContainers, DrawOrderIsOrderThenDescendingSubOrderThenPushOrder)
{
    std::string log;
    tovel::draw::container_t c;
    std::vector<std::shared_ptr<drawn_t>> keep = {
        std::make_shared<drawn_t>("a", 5, 1.0f, &log), std::make_shared<drawn_t>("b", 5, 2.0f, &log),
        std::make_shared<drawn_t>("c", -1, 0.0f, &log), std::make_shared<drawn_t>("d", 5, 1.0f, &log),
        std::make_shared<drawn_t>("e", 5, 2.0f, &log),
    };
    for (auto& n : keep)
        c.push(n);
    auto context = tovel::draw::context_t{};
    c.draw_all(context);
    // Order -1 puts c first. Among those of order 5, b and e with sub order 2 come before a and d
    // with 1, and equal pairs stay in push order: c, b, e, a, d.
    EXPECT_EQ(log, "cbead");

    log.clear();
    // Both bounds are inclusive: 0 to 5 still draws the nodes of order 5, and the range ending at
    // -1 below still draws c.
    c.draw_range(context, 0, 5);
    EXPECT_EQ(log, "bead");
    log.clear();
    c.draw_range(context, INT32_MIN, -1);
    EXPECT_EQ(log, "c");
}

TEST_F(NodeContainers, NodeThatRemovesItselfLeavesInTheSameWalk)
{
    std::string log;
    tovel::suicider::owner_t owned;
    tovel::advancer::container_t c;
    for (const char* name : {"a", "b", "c"}) {
        auto n = std::make_shared<stepper_t>();
        n->name = name;
        n->log = &log;
        if (std::string(name) == "b")
            n->action = [](stepper_t& self) { self.suicide(); };
        c.push(n);
        // suicide() works by leaving the owner, so a node that was never added to one could not
        // remove itself.
        tovel::suicider::add_to_owner(owned, n);
    }
    tovel::advancer::state_t record;
    c.advance_all(record);
    // The removal of b in mid-walk must not make the walk skip its neighbour c.
    EXPECT_EQ(log, "abc");
    // The container has already shrunk when the walk returns; it does not wait for the next one.
    EXPECT_EQ(c.size(), 2u);
    EXPECT_EQ(owned.size(), 2u);
    log.clear();
    c.advance_all(record);
    EXPECT_EQ(log, "ac");
}

TEST_F(NodeContainers, PushDuringAWalkIsVisitedUnlessPushedByTheLastNode)
{
    std::string log;
    tovel::suicider::owner_t owned;
    tovel::advancer::container_t c;
    auto make = [&](const char* name) {
        auto n = std::make_shared<stepper_t>();
        n->name = name;
        n->log = &log;
        // The local pointer ends with this helper, so the owner set is what keeps a node made
        // inside an action alive.
        tovel::suicider::add_to_owner(owned, n);
        return n;
    };
    auto a = make("a");
    auto b = make("b");
    a->action = [&](stepper_t& self) {
        self.action = nullptr;
        c.push(make("x"));
    };
    b->action = [&](stepper_t& self) {
        self.action = nullptr;
    };
    c.push(a);
    c.push(b);
    tovel::advancer::state_t record;
    c.advance_all(record);
    // a pushes x while b is still ahead, so the walk goes on to x in the same pass.
    EXPECT_EQ(log, "abx");

    log.clear();
    tovel::advancer::container_t last;
    auto only = make("o");
    only->action = [&](stepper_t& self) {
        self.action = nullptr;
        last.push(make("y"));
    };
    last.push(only);
    last.advance_all(record);
    // o is the last node when it pushes y, so this walk ends without y. The next walk reaches it
    // and logs oy.
    EXPECT_EQ(log, "o");
    log.clear();
    last.advance_all(record);
    EXPECT_EQ(log, "oy");
}

TEST_F(NodeContainers, APushIntoOneDrawContainerMakesEveryDrawContainerResort)
{
    std::string log;
    tovel::draw::container_t first, second;
    auto p = std::make_shared<drawn_t>("p", 1, 1.0f, &log);
    auto q = std::make_shared<drawn_t>("q", 2, 1.0f, &log);
    second.push(p);
    second.push(q);
    tovel::draw::context_t context;
    // The first draw sorts the container; later draws reuse that order until some push marks it as
    // stale.
    second.draw_all(context);
    EXPECT_EQ(log, "pq");

    // Without a push the stored order stands.
    p->order = 3;
    log.clear();
    second.draw_all(context);
    EXPECT_EQ(log, "pq");

    auto other = std::make_shared<drawn_t>("z", 0, 1.0f, &log);
    // Nothing touches the second container here. The push into the first is enough to make its
    // next draw sort again, and p, now of order 3, falls behind q of order 2.
    first.push(other);
    log.clear();
    second.draw_all(context);
    EXPECT_EQ(log, "qp");
}

TEST_F(NodeContainers, InputWalkCallsTheFocusFirstWithItsOwnerReference)
{
    struct taker_t : tovel::inputter::node_t {
        std::string name;
        std::string* log;
        bool owner_is_self = false;
        bool input(tovel::inputter::state_t& r) override
        {
            *log += name;
            // The record is shared by the whole walk, so its owner reference has to be set anew
            // before each node is called.
            owner_is_self = r.owner_ref.lock().get() == this;
            // Every taker returns true and all three are still called, so this result does not end
            // the walk.
            return true;
        }
    };
    std::string log;
    tovel::inputter::container_t c;
    std::vector<std::shared_ptr<taker_t>> nodes;
    for (int i = 0; i < 3; ++i) {
        auto n = std::make_shared<taker_t>();
        n->name = std::string(1, static_cast<char>('a' + i));
        n->log = &log;
        n->priority = i;
        c.push(n);
        nodes.push_back(n);
    }
    c.focus = nodes[2];
    tovel::inputter::state_t record;
    c.dispatch_input(record);
    // The focus c goes first although its priority is 2, and it is not called again when the walk
    // gets to its own place; a and b follow.
    EXPECT_EQ(log, "cab");
    for (auto& n : nodes)
        EXPECT_TRUE(n->owner_is_self);
    // The reference is cleared after the walk, so the record does not go on pointing at the last
    // node.
    EXPECT_TRUE(record.owner_ref.expired());
}

TEST_F(NodeContainers, SuicideWithoutOwnerChangesNothing)
{
    auto n = std::make_shared<stepper_t>();
    // Without an owner there is nothing to leave, and the call reports that with false.
    EXPECT_FALSE(n->suicide());
    tovel::suicider::owner_t first, second;
    tovel::suicider::add_to_owner(first, n);
    // A node has one owner at a time: adding it to the second set takes it out of the first and
    // redirects its owner pointer.
    tovel::suicider::add_to_owner(second, n);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second.size(), 1u);
    EXPECT_EQ(n->owner, &second);
}

TEST_F(NodeContainers, WeakStackIgnoresExpiredPointersAndFindsLiveOnes)
{
    tovel::weak_stack_t stack;
    auto live = std::make_shared<int>(1);
    std::weak_ptr<int> expired;
    {
        auto gone = std::make_shared<int>(2);
        expired = gone;
        tovel::weak_stack_push(stack, gone);
    }
    // The entry still counts although its object is gone, because expiry alone does not shrink the
    // stack.
    EXPECT_EQ(stack.size(), 1u);
    // A pointer that has already expired is not stored, so the size stays 1.
    tovel::weak_stack_push(stack, expired);
    EXPECT_EQ(stack.size(), 1u);
    // The query also changes the stack: it drops dead entries while looking for a live one, which
    // is why the stack is empty afterwards.
    EXPECT_FALSE(tovel::weak_stack_has_live(stack));
    EXPECT_TRUE(stack.empty());
    tovel::weak_stack_push(stack, live);
    EXPECT_TRUE(tovel::weak_stack_has_live(stack));
}

namespace {

// A bone node whose children are a log of the contexts they got.
struct boned_t : tovel::draw::has_bone_t {
    using has_bone_t::has_bone_t;
    // Kept apart because prepare and draw each build their own child context, and both must come
    // out the same.
    std::vector<tovel::draw::context_t> prepared, drawn;
    void prepare_children(tovel::draw::context_t& child, tovel::draw::context_t&) override { prepared.push_back(child); }
    void draw_children(tovel::draw::context_t& child, tovel::draw::context_t&) override { drawn.push_back(child); }
};

TEST(BoneNodes, ChildrenGetTheBoneAfterTheParentTheirBlendAndTheScalesMultiplied)
{
    tovel::draw::context_t parent;
    parent.base = tovel::graphic::translation_matrix(1.0f, 2.0f);
    parent.blend = 4;
    parent.scale = 0.5;
    boned_t node(7, 0.25f);
    // Two members are called order. The one in node_t is the draw position given to the
    // constructor; the bone node's own hides it and selects the blend, so the base one needs its
    // qualified name.
    EXPECT_EQ(node.tovel::draw::node_t::order, 7) << "the id is the node's draw order";
    EXPECT_EQ(node.sub_order, 0.25f);
    EXPECT_EQ(node.order, -1);
    EXPECT_EQ(node.scale, 1.0);
    node.bone = tovel::graphic::translation_matrix(10.0f, 5.0f);
    node.scale = 0.5;
    node.prepare(parent);
    node.draw(parent);
    ASSERT_EQ(node.prepared.size(), 1u);
    ASSERT_EQ(node.drawn.size(), 1u);
    for (const auto& child : {node.prepared[0], node.drawn[0]}) {
        EXPECT_EQ(child.blend, 4) << "order -1 inherits the parent's";
        EXPECT_EQ(child.parent_blend, 4);
        EXPECT_EQ(child.scale, 0.25) << "the scales multiply";
        // The two translations add up: 10 + 1 = 11 across and 5 + 2 = 7 down the second axis.
        EXPECT_EQ(child.base->m[3][0], 11.0f);
        EXPECT_EQ(child.base->m[3][1], 7.0f);
    }
    EXPECT_EQ(parent.scale, 0.5) << "the parent's context stays";
    node.order = 2;
    // An order other than -1 replaces the inherited blend, so the child gets 2 and not the
    // parent's 4.
    EXPECT_EQ(node.child_context(parent).blend, 2);
}

TEST(BoneNodes, AChildrenNodePreparesAndDrawsItsContainerUnderItsContext)
{
    std::string log;
    tovel::draw::has_children_t node(1, 0.0f);
    auto first = std::make_shared<drawn_t>("a", 1, 1.0f, &log);
    auto second = std::make_shared<drawn_t>("b", 0, 1.0f, &log);
    node.children.push(first);
    node.children.push(second);
    tovel::draw::context_t parent;
    parent.base = tovel::graphic::identity_matrix();
    node.prepare(parent);
    node.draw(parent);
    // b has order 0 and a has 1, so b is drawn first although it was pushed second. Each name
    // appears once because these nodes log only in draw, not in prepare.
    EXPECT_EQ(log, "ba") << "in the children's order";
}

} // namespace
