// In-place actor effects: after-images trailing behind an actor while an owner lives (`blur_t`), a
// half-turn swing with an opacity change (`swap_t`), the death fade that takes the actor off the
// field (`dead_t`), and the warp that leaves a shrinking ghost behind and grows the actor at its
// destination (`warp_t` with its executor, whose destruction warps back). Also the fast-forward of
// the field's effects. Game thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "battle_view/actor/motions.h"
#include "puppet/puppet.h"

namespace tovel::Interface {

class blur_t : public advancing_t<sustained_actor_command_t> {
public:
    class fadeout_t;
    blur_t(implement_t* view, UNIT_ID unit, std::weak_ptr<void> owner_);
    void step(actor_t& actor, double dt) override;
    std::weak_ptr<void> owner;
    double interval = 0.025;
    double countdown = 2.2250738585072014e-308;
};

class blur_t::fadeout_t : public advancer::node_t, public suicider::node_t {
public:
    explicit fadeout_t(std::shared_ptr<puppet::puppet_t> clone_);
    bool advance(advancer::state_t& record) override;
    void apply(double x);
    std::shared_ptr<puppet::puppet_t> clone;
    std::shared_ptr<double> opacity;
    std::shared_ptr<puppet::rgba_t> colour;
    double elapsed = 0.0, fade_time = 0.3;
};

class swap_t : public sustained_command_t, public advancer::node_t {
public:
    swap_t(implement_t* view, UNIT_ID unit_, bool appear, const float centre[2], const float point[2],
           std::weak_ptr<driver::node_t> wait_for_, double duration_);
    void on_attach() override;
    bool advance(advancer::state_t& record) override;
    std::weak_ptr<driver::node_t> wait_for;
    std::weak_ptr<actor_t> actor;
    UNIT_ID unit;
    float radius;
    float point[2], centre[2];
    double elapsed = 0.0, duration;
    double from, to;
    std::shared_ptr<double> opacity;
    float start_angle, end_angle, angle;
    bool needs_actor = true;
};

class dead_t : public advancing_t<sustained_actor_command_t> {
public:
    dead_t(implement_t* view, UNIT_ID unit, bool instant_);
    void on_start(actor_t& actor) override;
    void step(actor_t& actor, double dt) override;
    std::shared_ptr<double> opacity;
    bool instant;
};

// The warp description the presentation makes: origin and destination cells with facings.
struct warp_description_t {
    std::int32_t word = 0;
    std::int32_t origin[2] = {0, 0};
    std::int32_t origin_facing = 0;
    std::int32_t destination[2] = {0, 0};
    std::int32_t destination_facing = 0;
};

class warp_t {
public:
    class executor_t;
    // The running executor for the actor, started when none runs; empty for another unit's actor.
    std::shared_ptr<executor_t> execute(actor_t& actor);

    void* owner = nullptr;
    UNIT_ID unit = 0;
    std::shared_ptr<const warp_description_t> description;
    std::weak_ptr<executor_t> executor;
    bool return_at_end = true;
};

class warp_t::executor_t : public pre_shared::enable_pre_shared_from_this<executor_t> {
public:
    class scale_down_t;
    class scale_up_t;
    executor_t(const std::shared_ptr<executor_t>& self, std::shared_ptr<const warp_description_t> description_,
               actor_t& actor_, bool return_flag);
    virtual ~executor_t();
    // Warps to the target and hands back the ghost left behind (null when none was made).
    std::shared_ptr<puppet::puppet_t> perform(actor_t& actor, const vec3& target, std::int32_t facing, float k);

    std::weak_ptr<actor_t> actor;
    std::shared_ptr<const warp_description_t> description;
    std::weak_ptr<scale_up_t> scale_up;
    std::shared_ptr<void> ghost_request;
    bool return_at_end = true;
    // Expires with the view: no return warp then.
    std::weak_ptr<bool> view_alive;
};

class warp_t::executor_t::scale_down_t : public suicider::node_t, public advancer::node_t {
public:
    bool advance(advancer::state_t& record) override;
    std::shared_ptr<puppet::puppet_t> ghost;
    double elapsed = 0.0, duration = 0.2;
    float s0 = 1.0f, end = 0.0f;
    float factors[2] = {1, 1};
};

class warp_t::executor_t::scale_up_t : public suicider::node_t, public suicider::has_on_suicide,
                                       public advancer::node_t {
public:
    bool advance(advancer::state_t& record) override;
    void on_suicide(bool) override;
    std::weak_ptr<actor_t> actor;
    double elapsed = 0.0, duration = 0.2;
    float from = 0.0f, to = 1.0f, current = 0.0f;
    std::shared_ptr<float> factor;
};

std::shared_ptr<warp_t::executor_t> make_warp_executor(std::shared_ptr<const warp_description_t> description,
                                                       actor_t& actor, bool return_flag);

// Runs the field's effects one second ahead (30 rounds of 1/30 s), the pre-run auras first.
void fast_forward_effects();

} // namespace tovel::Interface
