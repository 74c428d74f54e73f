// Actor commands: the driver nodes that the view facade hands out and a command sequence plays.
// A command holds its unit id and the view, never the actor strongly: it looks the actor up when
// its sequence reaches it. A moment command acts and finishes in that frame (the next command
// starts in the same frame); a sustained command registers for advancing and finishes itself when
// its work is done. A command whose unit has no actor does nothing and finishes.
//
// The two predicates find the running commands of given units in a driver container. Game thread
// only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle_view/actor/command_args.h"
#include "battle_view/hud/view.h"
#include "engine/driver/driver.h"

namespace tovel::Interface {

class actor_t;

class command_t : public driver::node_t {
public:
    explicit command_t(implement_t* view_) : view(view_) {}
    implement_t* view;
    // What the command was asked to do, for testers' logs (command_args.h); nothing acts on it.
    std::string args;
};

class moment_command_t : public command_t {
public:
    using command_t::command_t;
    void on_attach() override;
    virtual void act() = 0;
};

class callback_t : public moment_command_t {
public:
    callback_t(implement_t* view_, std::function<void()> action_) : moment_command_t(view_), action(std::move(action_)) {}
    void act() override;
    std::function<void()> action;
};

class has_actor_t {
public:
    explicit has_actor_t(UNIT_ID unit_) : unit(unit_) {}
    virtual ~has_actor_t() = default;
    UNIT_ID unit;
};

class has_actors_t {
public:
    virtual ~has_actors_t() = default;
    std::vector<UNIT_ID> units; // sorted ascending
};

class moment_actor_command_t : public moment_command_t, public has_actor_t {
public:
    moment_actor_command_t(implement_t* view_, UNIT_ID unit_) : moment_command_t(view_), has_actor_t(unit_) {}
    void act() override;
    virtual void act_on_actor(actor_t& actor) = 0;
};

class actor_callback_t : public moment_actor_command_t {
public:
    actor_callback_t(implement_t* view_, UNIT_ID unit_, std::function<void(actor_t&)> action_)
        : moment_actor_command_t(view_, unit_), action(std::move(action_))
    {
    }
    // Writes the trace line, if any, whether or not the unit has an actor, then acts.
    void act() override;
    void act_on_actor(actor_t& actor) override;
    std::function<void(actor_t&)> action;
    std::string trace_line;
};

// A command that runs `action` on the unit's actor, and one that runs it on the field.
inline std::shared_ptr<driver::node_t> on_actor(implement_t* view, UNIT_ID unit, std::function<void(actor_t&)> action)
{
    return driver::make_node<actor_callback_t>(view, unit, std::move(action));
}
inline std::shared_ptr<driver::node_t> on_field(implement_t* view, std::function<void()> action)
{
    return driver::make_node<callback_t>(view, std::move(action));
}
// The same, with the command's own arguments written down (command_args.h).
std::shared_ptr<driver::node_t> on_actor(implement_t* view, UNIT_ID unit, const command_args_t& args,
                                         std::function<void(actor_t&)> action);
std::shared_ptr<driver::node_t> on_field(implement_t* view, const command_args_t& args, std::function<void()> action);

class sustained_command_t : public command_t {
public:
    using command_t::command_t;
};

class sustained_actor_command_t : public sustained_command_t, public has_actor_t {
public:
    sustained_actor_command_t(implement_t* view_, UNIT_ID unit_, bool with_puppet)
        : sustained_command_t(view_), has_actor_t(unit_), advance_with_puppet(with_puppet)
    {
    }
    void on_attach() override;
    void on_finish() override;
    virtual void on_start(actor_t&) {}
    virtual void on_end(actor_t*) {}
    // The started actor (locked), else the actor of the unit when the node has not started.
    std::shared_ptr<actor_t> current_actor() { return started ? actor.lock() : find_actor_by_unit(view, unit); }

    std::weak_ptr<actor_t> actor;
    // The same actor, for the node's end while `actor` has not expired.
    actor_t* started_actor = nullptr;
    bool advance_with_puppet;
    bool started = false;
};

// Matches the running commands of one unit (and every wait node of the view).
struct is_actor_t {
    UNIT_ID unit;
    bool operator()(const driver::node_t& node) const;
};
// Matches the running commands of any unit of a sorted list.
struct is_actors_t {
    std::shared_ptr<const std::vector<UNIT_ID>> owned;
    const std::vector<UNIT_ID>* borrowed = nullptr;
    bool operator()(const driver::node_t& node) const;
    const std::vector<UNIT_ID>& list() const { return borrowed ? *borrowed : *owned; }
};

} // namespace tovel::Interface
