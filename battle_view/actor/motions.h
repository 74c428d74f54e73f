// The actor motion nodes: commands that move one actor's body over several frames (ground moves,
// flights and runs with their carry-over time, launches, tosses, falls, steps out and back, hops,
// jumps onto another actor, waits and height scaling) and finish themselves when done. Most advance
// inside their puppet's own update; the falls and the wait advance in the core's container.
// Nothing advances in a step whose running flag is clear (except the wait).
//
// Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "battle_view/actor/commands.h"
#include "battle_view/hud/view.h"
#include "engine/node/nodes.h"

namespace tovel::puppet {
struct passive_t;
class locater_t;
} // namespace tovel::puppet

namespace tovel::Interface {

class warp_t;

// The yaw of a grid step: atan2(dy, dx) + pi/2, NaN for (0, 0).
float direction_to_yaw(std::int32_t dx, std::int32_t dy);
// The grid step of a facing index 0-7; (0, 0) otherwise.
void direction_step(std::uint32_t direction, std::int32_t& dx, std::int32_t& dy);
// The smoke puff of the moves (spawn-class switch set around it).
void dust_puff(const vec3& position, float size);

class sustained_move_actor_command_t : public sustained_actor_command_t {
public:
    using sustained_actor_command_t::sustained_actor_command_t;
    ~sustained_move_actor_command_t() override;
    // The node holds one token at most: taking it counts the node among the started actor's
    // moves; dropping it (at the end, or as the node goes) counts it out again.
    void take_token(actor_t& actor);
    void drop_token(actor_t* ended);
    bool token = false;
};

// A node that finds its actor while it runs: the started actor, or the unit's actor before.
template <class Base> class advancing_t : public Base, public advancer::node_t {
public:
    using Base::Base;
    bool advance(advancer::state_t& record) override;
    // One enabled step with the actor; false ends nothing by itself.
    virtual void step(actor_t& actor, double dt) = 0;
    // True for the nodes that also run in steps whose running flag is clear.
    virtual bool always() const { return false; }
};

extern template class advancing_t<sustained_actor_command_t>;
extern template class advancing_t<sustained_move_actor_command_t>;

// A move to a cell at an even or eased pace. Once started it steps its started actor while that
// actor lives, without a hold of its own: nothing a step does before its finish lets the actor go,
// and after the finish (whose follow-ups may) the step touches it no more. A step that ends the
// move finishes it without a hold of its own too: its callers hold it (the walk that advances it,
// or the attach that starts it).
class horizontal_move_t : public advancing_t<sustained_move_actor_command_t> {
public:
    horizontal_move_t(implement_t* view, UNIT_ID unit, std::int32_t cell_x, std::int32_t cell_y, double duration_,
                      double exponent_);
    bool advance(advancer::state_t& record) override;
    void on_start(actor_t& actor) override;
    void on_end(actor_t* actor) override;
    void step(actor_t& actor, double dt) override;

    std::int32_t target_cell[2];
    vec3 start{0, 0, 0};
    vec3 target{0, 0, 0};
    double elapsed = 0.0;
    double boost_time = 0.0;
    double duration = 0.0;
    double exponent = 1.0;
};

class fly_t : public horizontal_move_t {
public:
    fly_t(implement_t* view, UNIT_ID unit, std::int32_t cell_x, std::int32_t cell_y, double d);
};

class run_t : public horizontal_move_t {
public:
    run_t(implement_t* view, UNIT_ID unit, std::int32_t cell_x, std::int32_t cell_y, double seconds_per_cell);
    void on_start(actor_t& actor) override;
    void on_end(actor_t* actor) override;
    std::int32_t state = 111;
    std::shared_ptr<puppet::passive_t> passive;
};

class launch_t : public advancing_t<sustained_actor_command_t> {
public:
    launch_t(implement_t* view, UNIT_ID unit, double speed);
    void step(actor_t& actor, double dt) override;
    double elapsed = 0.0, duration = 0.0, exponent = 1.0, time_scale = 1.0;
    float start_height = 0.0f, end_height = 60.0f;
};

class toss_t : public advancing_t<sustained_actor_command_t> {
public:
    toss_t(implement_t* view, UNIT_ID unit, float h, double stretch, double duration_);
    void step(actor_t& actor, double dt) override;
    double elapsed = 0.0, duration = 0.0, stretch = 1.0;
    double a = 0.0, b = 0.0, c = 0.0, t0 = 1.0;
};

class fall_t : public advancing_t<sustained_actor_command_t> {
public:
    fall_t(implement_t* view, UNIT_ID unit, double scale, float floor);
    void step(actor_t& actor, double dt) override;
    virtual void height_changed(actor_t&, float) {}
    float floor_height = 0.0f;
    double acceleration = 9.80665, speed = 0.0, accumulated = 0.0, time_scale = 1.0;
};
class subside_t : public fall_t {
public:
    subside_t(implement_t* view, UNIT_ID unit, double scale) : fall_t(view, unit, scale, 0.0f) {}
};
class drop_t : public fall_t {
public:
    drop_t(implement_t* view, UNIT_ID unit, double scale) : fall_t(view, unit, scale, -52.5f) {}
    void height_changed(actor_t& actor, float height) override;
    void on_end(actor_t*) override { landing.reset(); }
    std::shared_ptr<int> landing;
};

class stepback_t : public advancing_t<sustained_actor_command_t> {
public:
    stepback_t(implement_t* view, UNIT_ID unit, float x, float y, float yaw, float h, double duration_);
    void step(actor_t& actor, double dt) override;
    vec3 start;
    vec3 target;
    float final_yaw;
    double duration, elapsed = 0.0;
    parabola_t hop;
};

struct return_point_t {
    float x = 0.0f, y = 0.0f;
    std::int32_t facing = -1;
};

class step_t : public advancing_t<sustained_actor_command_t> {
public:
    // origin in cell units, direction angle in radians.
    step_t(implement_t* view, UNIT_ID unit, float px, float py, float angle, std::optional<return_point_t> back,
           float h1, float h2, double t1, double t2, float distance, std::shared_ptr<warp_t> warp,
           const float* explicit_target, double stay);
    void step(actor_t& actor, double dt) override;

    std::optional<return_point_t> return_point;
    vec3 start;
    vec3 target;
    vec3 return_position;
    double go_elapsed = 0.0, go_time = 0.0, back_elapsed = 0.0, back_time = 0.0, stay = 0.0;
    float go_height = 0.0f, back_height = 0.0f;
    parabola_t go_hop, back_hop;
    std::shared_ptr<warp_t> warp;
    std::shared_ptr<void> executor;
};

class move2_t : public advancing_t<sustained_actor_command_t> {
public:
    move2_t(implement_t* view, UNIT_ID unit, std::int32_t cell_x, std::int32_t cell_y, std::int32_t facing_index,
            double duration_, bool dust_, float h);
    void step(actor_t& actor, double dt) override;
    vec3 start;
    vec3 target;
    double elapsed = 0.0, duration = 0.0;
    parabola_t hop;
    bool has_hop = false, dust = false;
    double dust_timer = 0.025;
    std::int32_t facing_index = -1;
    bool face_at_start = true;
};

class recipro_t : public advancing_t<sustained_actor_command_t> {
public:
    recipro_t(implement_t* view, UNIT_ID unit, std::int32_t home_x, std::int32_t home_y, float far_x, float far_y,
              double go, double hold, double back);
    void step(actor_t& actor, double dt) override;
    vec3 start;
    double t1, t2, t3;
    vec3 far_point, home_point;
    std::int32_t phase = 0;
    double elapsed = 0.0;
};

class dynamic_t : public advancing_t<sustained_actor_command_t> {
public:
    dynamic_t(implement_t* view, UNIT_ID unit, const std::int32_t words_[3], UNIT_ID other, std::int32_t part,
              float h, double duration_);
    ~dynamic_t() override;
    void on_start(actor_t& actor) override;
    void step(actor_t& actor, double dt) override;
    std::int32_t words[3];
    std::weak_ptr<actor_t> other;
    std::unique_ptr<puppet::locater_t> other_locater;
    std::unique_ptr<puppet::locater_t> own_locater;
    double elapsed = 0.0, duration = 0.0;
    float hop_height = 0.0f;
    vec3 start;
    vec3 target;
    vec3 offset{0, 0, 0};
    parabola_t hop;

private:
    void refit();
};

class unit_wait_t : public advancing_t<sustained_actor_command_t> {
public:
    unit_wait_t(implement_t* view, UNIT_ID unit, std::weak_ptr<void> watched_);
    bool advance(advancer::state_t& record) override;
    void step(actor_t&, double) override {}
    std::weak_ptr<void> watched;
};

class hiscale_t : public advancing_t<sustained_actor_command_t> {
public:
    hiscale_t(implement_t* view, UNIT_ID unit, std::weak_ptr<void> watched_, float height, float scale_);
    void step(actor_t& actor, double dt) override;
    std::weak_ptr<void> watched;
    float root_height, scale;
};

} // namespace tovel::Interface
