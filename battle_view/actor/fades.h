// Timed changes of an actor: the show/hide fade nodes, the fader (a queue of fade requests, each
// lasting while its owner lives), the timed opacity change, floating and the animated scale. Each
// holds an opacity factor (a shared double the puppet multiplies in while it lives) or the
// actor's scale, moves it over time and finally releases it. All run in the battle core's
// advancer container. Game thread only.
#pragma once

#include <deque>
#include <memory>

#include "battle_view/actor/actor.h"
#include "engine/node/nodes.h"

namespace tovel::Interface {

class fade_node_t : public suicider::node_t, public suicider::has_on_suicide, public advancer::node_t {
public:
    fade_node_t(std::shared_ptr<double> level_, bool rising_) : level(std::move(level_)), rising(rising_) {}
    bool advance(advancer::state_t& record) override;
    void on_suicide(bool) override { level.reset(); }
    std::shared_ptr<double> level;
    double speed = 2.0;
    bool rising;
};
class fadein_t : public fade_node_t {
public:
    explicit fadein_t(std::shared_ptr<double> level_) : fade_node_t(std::move(level_), true) {}
};
class fadeout_t : public fade_node_t {
public:
    explicit fadeout_t(std::shared_ptr<double> level_) : fade_node_t(std::move(level_), false) {}
};

class actor_t::fader_t : public advancer::node_t {
public:
    struct request_t {
        std::weak_ptr<void> owner;
        std::int32_t mode = 0;
        bool apply = false;
        double target = 1.0;
        timing_t in{false};
        timing_t out{false};
    };

    explicit fader_t(actor_t& actor);
    bool advance(advancer::state_t& record) override;
    void push(const std::weak_ptr<void>& owner, std::int32_t mode, bool apply, const timing_t& in,
              const timing_t& out, double target);
    bool is_fading();
    // One step of dt seconds.
    void step(double dt);
    bool instant() const;
    double duration() const;

    std::weak_ptr<actor_t> actor;
    std::shared_ptr<double> level;
    std::deque<request_t> requests;
    timing_t return_timing{false};

private:
    void drop_expired_front();
};

class actor_t::floating_t : public advancer::node_t {
public:
    explicit floating_t(std::weak_ptr<actor_t> actor_) : actor(std::move(actor_)) {}
    bool advance(advancer::state_t& record) override;
    std::weak_ptr<actor_t> actor;
    double time = 0.0;
};

class actor_t::scaler_t : public advancer::node_t, public suicider::node_t {
public:
    bool advance(advancer::state_t& record) override;
    std::weak_ptr<actor_t> actor;
    float from = 1.0f, to = 1.0f;
    double elapsed = 0.0, duration = 0.0;
};

// The node of `time_alpha`: 1 to a in c seconds, a until b - d, back to 1 at b, then gone.
class time_alpha_t : public suicider::node_t, public advancer::node_t {
public:
    bool advance(advancer::state_t& record) override;
    std::shared_ptr<double> factor;
    double start = 1.0, a = 1.0, t = 0.0, b = 0.0, c = 0.0, fade_out_start = 0.0;
};

bool timing_is_instant(const timing_t& timing);

} // namespace tovel::Interface
