// The view's waiting nodes: a sequence step that takes time instead of acting once. Each lives in
// the core's advancer list from its start to its finish and looks at the frame's run flags: the
// time and watch waits count on running frames, the scene wait on frames with input enabled.
//
// `odd_t` behaves exactly like `wait_watch_t`; the unit gathers take it as concerning every unit,
// so a sequence held by it holds every unit's next command.
//
// The timeline places an action's commands at times of its two tracks, one wait per time.
//
// Game thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "battle_view/actor/commands.h"
#include "engine/node/nodes.h"

namespace tovel::Interface {

class interface_t;

// A command that is advanced by the core from its start to its finish.
class waiting_command_t : public sustained_command_t, public advancer::node_t {
public:
    using sustained_command_t::sustained_command_t;
    void on_attach() override;
    bool advance(advancer::state_t& record) override;
    // One frame of the wait; true when it is over.
    virtual bool over(advancer::state_t& record) = 0;
};

class wait_time_t : public waiting_command_t {
public:
    wait_time_t(implement_t* view_, double seconds) : waiting_command_t(view_), remaining(seconds) {}
    bool over(advancer::state_t& record) override;
    double remaining;
};

class wait_watch_t : public waiting_command_t {
public:
    wait_watch_t(implement_t* view_, std::weak_ptr<void> watched_)
        : waiting_command_t(view_), watched(std::move(watched_))
    {
    }
    bool over(advancer::state_t& record) override;
    std::weak_ptr<void> watched;
};

class odd_t : public wait_watch_t {
public:
    using wait_watch_t::wait_watch_t;
};

// An odd wait that ends once a driver node has finished (or is gone).
class wait_finish_t : public odd_t {
public:
    wait_finish_t(implement_t* view_, std::weak_ptr<driver::node_t> node_)
        : odd_t(view_, std::weak_ptr<void>()), node(std::move(node_))
    {
        args = arg_list("wait_finish", "node", node).text;
    }
    bool over(advancer::state_t& record) override;
    std::weak_ptr<driver::node_t> node;
    // Run once, when the wait is over.
    std::function<void()> then;
};

class waits_watch_t : public waiting_command_t {
public:
    waits_watch_t(implement_t* view_, std::vector<std::weak_ptr<const void>> watched_)
        : waiting_command_t(view_), watched(std::move(watched_))
    {
    }
    bool over(advancer::state_t& record) override;
    std::vector<std::weak_ptr<const void>> watched;
};

class wait_adv_t : public waiting_command_t {
public:
    using waiting_command_t::waiting_command_t;
    bool over(advancer::state_t& record) override;
};

// The two tracks of an action: every caller asking for the same time of the first track chains
// behind the same wait.
struct timeline_t {
    std::map<double, std::shared_ptr<driver::node_t>> first;
    interface_t* facade = nullptr;
    std::shared_ptr<driver::node_t> first_start;
    std::map<double, std::shared_ptr<driver::node_t>> second;
    std::int32_t unused = 0;
    std::shared_ptr<driver::node_t> second_start;

    std::shared_ptr<driver::node_t> node_at(double time);
    // Both start nodes move on by `time`; the maps start afresh.
    void advance(double time);
    // A watch in the shared sequence that ends once `node`'s chain has reached this point.
    std::shared_ptr<driver::node_t> join_shared(const std::shared_ptr<driver::node_t>& node);
};

} // namespace tovel::Interface
