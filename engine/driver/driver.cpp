// Attaching, driving and finishing driver nodes, and the joins over their follow-up trees.
#include "engine/driver/driver.h"
#include "engine/driver/describe.h"

#include <string>
#include <typeinfo>
#include <unordered_set>

#include "engine/driver/remembered_cast.h"
#include "foundation/log/debug_log.h"

namespace tovel::driver {

namespace {

// Pushing null yields a dummy, so callers of push always get a node back that they can chain
// further steps on.
node_ptr or_dummy(node_ptr node)
{
    if (!node)
        node = make_node<dummy_t>();
    return node;
}

// Depth first through follow_ups from each start node, each node once; a node matches when the
// predicate (or "all") accepts it or an ancestor matched; matching leaves are collected.
struct leaf_walk_t {
    const predicate_t* predicate;
    std::unordered_set<node_t*> visited;
    std::vector<node_ptr> leaves;

    // A node reached by several paths is handled on the first arrival only. That keeps a join
    // shared by several leaves from being collected twice and ends the walk if follow-ups form a
    // ring.
    void visit(const node_ptr& node, bool ancestor_matched)
    {
        if (!node || !visited.insert(node.get()).second)
            return;
        // Once an ancestor has matched, the predicate is no longer asked further down that path; a
        // null predicate accepts every node.
        const bool matched = ancestor_matched || !predicate || (*predicate)(*node);
        bool has_follow_up = false;
        // A copy: a predicate may push follow-ups.
        const auto ups = node->follow_ups;
        for (const auto& up : ups) {
            if (up) {
                has_follow_up = true;
                visit(up, matched);
            }
        }
        // Null follow-ups do not count, so a node with nothing else behind it is a leaf. A
        // follow-up already visited does count.
        if (matched && !has_follow_up)
            leaves.push_back(node);
    }
};

node_ptr make_join(const std::vector<node_ptr>& leaves)
{
    auto join = make_node<stopper_t>();
    // All leaves are listed before the join is pushed to any of them. Pushing to a finished leaf
    // attaches the join at once and runs its test, which would pass too early on a partial list.
    for (const auto& leaf : leaves)
        join->awaited.push_back(leaf);
    // The join hangs behind every leaf, and the first leaf to finish starts it. Later leaves offer
    // it again, which attach ignores because the node is already attached.
    for (const auto& leaf : leaves)
        leaf->push(node_ptr(join));
    return join;
}

std::vector<node_ptr> leaves_of(const std::vector<node_ptr>& starts, const predicate_t* predicate)
{
    leaf_walk_t walk{predicate, {}, {}};
    for (const auto& start : starts)
        walk.visit(start, false);
    return std::move(walk.leaves);
}

std::vector<node_ptr> live_nodes(detail::container_t& impl)
{
    std::vector<node_ptr> starts;
    for (const auto& entry : impl.nodes.entries()) {
        if (entry)
            starts.push_back(entry);
    }
    return starts;
}

// With no matching leaf, collect pushes a dummy and returns a join that waits for it, while gather
// returns the dummy itself. Either way the caller gets a node to push on.
template <class Target> node_ptr collect(Target& target, std::vector<node_ptr> leaves)
{
    if (leaves.empty())
        leaves.push_back(target.push(node_ptr(make_node<dummy_t>())));
    return make_join(leaves);
}

template <class Target> node_ptr gather(Target& target, std::vector<node_ptr> leaves)
{
    if (leaves.empty())
        return target.push(node_ptr());
    return make_join(leaves);
}

} // namespace

// ---- node_t ----

node_ptr node_t::push(node_ptr&& node)
{
    node_ptr n = or_dummy(std::move(node));
    // Before the finish the node is queued and starts when this one ends. Afterwards it goes
    // straight into the container, and if the container is gone it is returned without being
    // started.
    if (!finished) {
        follow_ups.push_back(n);
    } else if (auto c = container.lock()) {
        c->attach(n);
    }
    return n;
}

node_ptr node_t::push(const node_ptr& node) { return push(node_ptr(node)); }

node_ptr node_t::collect_if(const predicate_t& predicate)
{
    // The walk starts at this node, so a matching node without follow-ups is its own leaf and the
    // join goes directly behind it.
    return collect(*this, leaves_of({shared_from_this()}, &predicate));
}
node_ptr node_t::gather_if(const predicate_t& predicate)
{
    return gather(*this, leaves_of({shared_from_this()}, &predicate));
}
node_ptr node_t::collect_all() { return collect(*this, leaves_of({shared_from_this()}, nullptr)); }
node_ptr node_t::gather_all() { return gather(*this, leaves_of({shared_from_this()}, nullptr)); }

void node_t::finish()
{
    // Leaving the container's list may drop the last other reference, so this one keeps the node
    // alive until the finish is complete.
    const node_ptr keep = shared_from_this();
    finish_impl(false);
}

void node_t::finish_impl(bool drive_now)
{
    // The container is locked once for the whole finish. What the node's own finish calls may
    // let the container's other holders go: held here alone, it goes as it would have gone.
    std::shared_ptr<detail::container_t> c = container.lock();
    // A use count of 1 means only this function still holds the container; it is let go here, and
    // the lock then yields null. Callers stop on null, so no follow-up is attached to a container
    // nobody else keeps.
    const auto live_container = [&]() -> detail::container_t* {
        if (c && c.use_count() == 1)
            c.reset();
        if (!c)
            c = container.lock();
        return c.get();
    };
    if (!finished) {
        // The flag is set before any callback, so a second finish does not run on_finish again and
        // a push made from on_finish attaches at once instead of joining the queue.
        finished = 1;
        if (c) {
            if (driven) {
                auto& entries = c->drivers.entries();
                for (auto it = entries.begin(); it != entries.end();) {
                    auto live = it->lock();
                    if (live && live.get() == drive_part) {
                        // A node is attached once, so it has this one entry. Emptied while a
                        // walk runs; that walk drops it.
                        if (c->drivers.nesting() == 0)
                            entries.erase(it);
                        else
                            it->reset();
                        break;
                    }
                    ++it;
                }
            }
            // The one entry of this node; nodes finish mostly in the order they started, so it
            // is found near the front. It goes at once while no walk of the list runs (emptied
            // entries are dropped below).
            auto& entries = c->nodes.entries();
            for (auto it = entries.begin(); it != entries.end(); ++it) {
                if (it->get() == this) {
                    if (c->nodes.nesting() == 0)
                        entries.erase(it);
                    else
                        it->reset();
                    break;
                }
            }
        }
        on_finish();
    }
    // Most nodes have no follow-ups.
    while (!follow_ups.empty()) {
        detail::container_t* held = live_container();
        if (!held)
            break;
        // The list is taken out before the loop because attaching runs callbacks that may touch
        // follow_ups.
        auto ups = std::move(follow_ups);
        follow_ups.clear();
        for (const auto& up : ups) {
            if (!up)
                continue;
            held->attach(up);
            // Dummies and joins drive their follow-ups in the same call, so a chain of dummies
            // passes in one step: the first starts and drives the second, which does the same for
            // the third. A plain finish leaves them to the container's walk.
            if (drive_now) {
                if (has_on_drive_t* driven = up->drive_part)
                    driven->on_drive();
            }
        }
    }
    // This only raises a flag; advance calls on_empty later, outside the finish of a node.
    if (detail::container_t* held = live_container(); held && held->empty())
        held->became_empty = 1;
}

bool dummy_t::on_drive()
{
    const node_ptr keep = shared_from_this();
    finish_impl(true);
    return true;
}

// An entry counts as done when its node no longer exists, not when it is marked finished, so a
// leaf someone still holds keeps the join waiting. Entries are popped from the back until a live
// one is met; order does not matter since all must go.
bool stopper_t::test()
{
    while (!awaited.empty()) {
        auto live = awaited.back().lock();
        if (live && live.get() != this)
            break;
        awaited.pop_back();
    }
    if (!awaited.empty())
        return false;
    const node_ptr keep = shared_from_this();
    finish_impl(true);
    return true;
}

// Testing here lets a join whose leaves are already gone finish without waiting for a drive. A
// leaf that starts the join from its own finish() is still alive at this point, so the join then
// waits for a later test.
void stopper_t::on_attach() { test(); }
bool stopper_t::on_drive() { return test(); }

// ---- container_t ----

container_t::container_t() : impl_(std::make_shared<detail::container_t>()) { impl_->handle = this; }

// The advancer list is given the inner container, not this handle, so the two can have different
// lifetimes.
container_t::container_t(advancer::container_t& advancers) : container_t() { advancers.push(impl_); }

// The inner container may outlive the handle, so its back pointer is cleared; attach and advance
// check it before using the handle's callbacks.
container_t::~container_t() { impl_->handle = nullptr; }

node_ptr container_t::push(node_ptr&& node)
{
    node_ptr n = or_dummy(std::move(node));
    impl_->attach(n);
    return n;
}

node_ptr container_t::push(const node_ptr& node) { return push(node_ptr(node)); }

node_ptr container_t::collect_if(const predicate_t& predicate)
{
    return collect(*this, leaves_of(live_nodes(*impl_), &predicate));
}
node_ptr container_t::gather_if(const predicate_t& predicate)
{
    return gather(*this, leaves_of(live_nodes(*impl_), &predicate));
}
node_ptr container_t::collect_all() { return collect(*this, leaves_of(live_nodes(*impl_), nullptr)); }
node_ptr container_t::gather_all() { return gather(*this, leaves_of(live_nodes(*impl_), nullptr)); }

bool container_t::drive_once(double seconds)
{
    advancer::state_t record;
    record.time = record.advance_time = seconds;
    record.window_active = record.top = record.running = record.input_enabled = 1;
    // A step may destroy the handle while it runs, so the inner container is held here and the
    // result is read from it rather than from the member.
    const auto keep = impl_;
    keep->advance(record);
    return !keep->empty();
}

bool container_t::empty() const { return impl_->empty(); }

// ---- detail::container_t ----

namespace detail {

bool container_t::advance(advancer::state_t&)
{
    const auto keep = shared_from_this();
    drivers.for_each([](has_on_drive_t& node) { node.on_drive(); });
    if (became_empty) {
        // The flag is cleared before the action runs, so an action that adds steps and finishes
        // them can raise it again for a later call.
        became_empty = 0;
        // Emptiness is tested again because a step may have been pushed after the flag went up. In
        // that case the action is skipped until the container runs empty once more.
        if (handle && handle->on_empty && empty()) {
            // A copy: the action may replace or clear on_empty, or drop the handle.
            auto action = handle->on_empty;
            action();
        }
    }
    return true;
}

void container_t::attach(const node_ptr& node)
{
    // The attached mark is not taken back here, so a node starts once and in one container. Joins
    // queued behind several leaves depend on this.
    if (!node || node->attached)
        return;
    node->attached = 1;
    node->container = weak_from_this();
    if (!node->kinds_known) {
        const auto [driven, advancer_part, draw_part, render_part] =
            remembered_casts<has_on_drive_t, advancer::node_t, draw::node_t, render::node_t>(node.get());
        node->drive_part = driven;
        node->advancer_part = advancer_part;
        node->draw_part = draw_part;
        node->render_part = render_part;
        node->kinds_known = 1;
    }
    if (node->drive_part) {
        node->driven = 1;
        // This pointer shares ownership with the node but points at its driven part, so it expires
        // together with the node.
        drivers.append(std::shared_ptr<has_on_drive_t>(node, node->drive_part));
    }
    // The node is in both lists before the callbacks run, because on_attach may finish it on the
    // spot and finish_impl has to find its entries to remove them.
    nodes.append(node);
    if (handle && handle->on_start)
        handle->on_start(*node);
    node->on_attach();
}

bool container_t::empty_past_front()
{
    auto& entries = nodes.entries();
    // While a walk of the list runs, its entries may not be removed, so they are only looked at.
    if (nodes.nesting() != 0) {
        for (const auto& e : entries) {
            if (e)
                return false;
        }
        return true;
    }
    // Outside a walk the emptied entries at the front are dropped: with null, null, A two are
    // popped, and A then makes the answer false.
    while (!entries.empty() && !entries.front())
        entries.pop_front();
    for (const auto& e : entries) {
        if (e)
            return false;
    }
    return true;
}

} // namespace detail
// ---- description ----

namespace {

step_teller_t& teller()
{
    static step_teller_t installed = nullptr;
    return installed;
}

} // namespace

void set_step_teller(step_teller_t told) { teller() = told; }

std::string type_name(const node_t& node)
{
    // typeid on a reference to a polymorphic object gives the type it was made as, not node_t.
    return readable_type_name(typeid(node));
}

namespace {

std::string node_line(const node_t& node)
{
    // A join with two steps behind it reads as its type name followed by " started, 2 follow-ups",
    // and the teller's words come after a semicolon when it has any.
    const std::string said = teller() ? teller()(node) : std::string();
    return type_name(node) + (node.is_attached() ? " started" : " waiting") + (node.is_finished() ? " finished" : "") +
           ", " + std::to_string(node.follow_ups.size()) + " follow-ups" + (said.empty() ? "" : "; " + said);
}

// Whether `target` lies in the follow-up tree below `node` (each node visited once).
bool leads_to(const node_t& node, const node_t* target, std::unordered_set<const node_t*>& visited)
{
    for (const auto& up : node.follow_ups) {
        if (!up || !visited.insert(up.get()).second)
            continue;
        if (up.get() == target || leads_to(*up, target, visited))
            return true;
    }
    return false;
}

// The started step of the container whose follow-ups lead to a step that has not started.
const node_t* started_before(const container_t& container, const node_t* target)
{
    // The visited set is shared by all the searches: a branch that did not lead to the target from
    // one started step need not be searched again from the next.
    std::unordered_set<const node_t*> visited;
    for (const auto& entry : container.implementation()->nodes.entries()) {
        if (entry && entry.get() != target && leads_to(*entry, target, visited))
            return entry.get();
    }
    return nullptr;
}

// The steps queued behind `node`, each below the step it follows with what it waits on, two spaces
// deeper a level; every step once, and no more than `lines` lines in all.
void describe_follow_ups(const node_t& node, int depth, std::string& out, std::unordered_set<const node_t*>& seen,
                         int& lines)
{
    constexpr int kMostDepth = 24;
    for (const auto& up : node.follow_ups) {
        if (!up || !seen.insert(up.get()).second)
            continue;
        // The line budget is passed by reference, so all branches draw on the same count. Reaching
        // it or the depth limit prints one closing line here and leaves the rest of this node's
        // follow-ups out.
        if (lines <= 0 || depth > kMostDepth) {
            out += std::string(std::size_t(depth) * 2, ' ') + "then more steps\n";
            return;
        }
        --lines;
        out += std::string(std::size_t(depth) * 2, ' ') + "then " + node_line(*up) + "\n";
        describe_follow_ups(*up, depth + 1, out, seen, lines);
    }
}

} // namespace

std::string describe_step(const node_t& node)
{
    return node_line(node);
}

std::string describe_waiting(const container_t& container)
{
    std::string out;
    std::unordered_set<const node_t*> seen;
    // Only follow-up lines use up this budget; lines for started steps and for awaited ones do
    // not.
    int lines = 400;
    for (const auto& entry : container.implementation()->nodes.entries()) {
        if (!entry)
            continue;
        out += node_line(*entry) + "\n";
        seen.insert(entry.get());
        describe_follow_ups(*entry, 1, out, seen, lines);
        if (const auto* join = dynamic_cast<const stopper_t*>(entry.get())) {
            for (const auto& weak : join->awaited) {
                const node_ptr awaited = weak.lock();
                // Nodes that are gone and the join itself are passed over, just as in
                // stopper_t::test, so what is listed is what really holds the join back.
                if (!awaited || awaited.get() == entry.get())
                    continue;
                out += "  awaits " + node_line(*awaited) + "\n";
                // An awaited step that has not started cannot finish yet, so the log also names
                // the started step whose follow-ups lead to it.
                if (!awaited->is_attached()) {
                    const node_t* before = started_before(container, awaited.get());
                    out += before ? "    behind " + node_line(*before) + "\n" : "    behind no step of this sequence\n";
                }
            }
        }
    }
    return out;
}

} // namespace tovel::driver
