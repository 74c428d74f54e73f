// Puppet bodies: what a puppet actually shows on the 3D field. A body is a model, a sprite or an
// effect; the puppet drives it only through these operations and never asks which kind it holds.
// A kind that cannot do something answers false, 0 or null and carries on.
//
// A body is made once (by the body maker or a sprite clone), owned by its puppet alone and
// destroyed with it. Main thread only.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/render_context.h"
#include "foundation/memory/pre_shared.h"
#include "puppet/definition.h"
#include "puppet/locater.h"

class CModel;

namespace tovel::advancer {
class node_t;
class container_t;
} // namespace tovel::advancer
namespace tovel::driver {
class node_t;
} // namespace tovel::driver

namespace tovel::puppet {

class implement_t;

// The puppet's render parameters as the bodies and the sprite's late pass read them.
class check_invert_t {
public:
    virtual ~check_invert_t() = default;
    virtual bool check_invert() = 0;
};
struct placement_t {
    float position[3] = {0, 0, 0};
    float scale_x = 1.0f;
    float scale_y = 1.0f;
};
class render_param_t : public virtual check_invert_t {
public:
    virtual bool has_param() const = 0;
    virtual void get_param(placement_t& out) const = 0;
};

// Tokens that switch off the scene lights while a model body is drawn: while one lives, every
// enabled light is turned off for the body's passes and on again after them.
struct light_disabler_t {
    std::vector<std::weak_ptr<void>> tokens;
    // Runs before (on true) and after (on false) a pass; `saved` keeps the indices turned off.
    void apply(bool on, std::vector<std::int32_t>& saved);
};
// The light indices turned off by the bodies' last blocking (one list for the program).
std::vector<std::int32_t>& saved_light_list();

// Nodes attached to a body so they advance in step with it (the actor commands that move it); on
// the body's end the live ones are handed to `owner` and go on by themselves. An entry is the
// command's own weak count, of the type the command keeps it in, so that joining takes no lock,
// and the command's advancer part.
struct attached_node_t {
    std::weak_ptr<driver::node_t> keep;
    advancer::node_t* node = nullptr;
};
struct attached_nodes_t {
    std::vector<attached_node_t> nodes;
    advancer::container_t* owner = nullptr;
};

using keep_alive_t = std::vector<std::shared_ptr<void>>;

class holder_t : public noncopyable {
public:
    holder_t() = default;
    virtual ~holder_t();

    virtual void keep_alive(keep_alive_t& out) = 0;
    virtual void snap_facing() {}
    virtual float displayed_facing() const { return facing; }
    virtual bool drawn_late() const { return false; }
    virtual void set_drawn_late(bool) {}
    virtual std::unique_ptr<holder_t> clone() const { return nullptr; }
    virtual std::unique_ptr<locater_t> make_locater(const std::shared_ptr<implement_t>&, const char*) { return nullptr; }
    virtual void update_mesh_alpha(CModel*) {}
    // The model a model body shows (faces are built on it); null for other bodies.
    virtual CModel* body_model() const { return nullptr; }
    virtual void add_light_blocker(const std::weak_ptr<void>&) {}
    virtual void block_lights(bool) {}
    virtual std::shared_ptr<light_disabler_t> light_disabler() { return nullptr; }
    virtual void set_fog_fade(bool) {}
    virtual bool fog_fade() const { return true; }
    virtual double motion_length(const u8string_t& name) = 0;
    virtual double animation_length(const u8string_t& name) = 0;
    virtual bool play(const u8string_t& name, double blend, bool random_start) = 0;
    virtual bool play_from(const u8string_t& name, double blend, double start) = 0;
    virtual bool play_times(const u8string_t& name, double blend, double start, std::int32_t count) = 0;
    virtual void stop() = 0;
    // Sub-steps a second the puppet advances the body with (0: once a frame).
    virtual std::uint32_t step_rate() const { return 0; }
    virtual void update(double step) = 0;
    // state is null outside a render pass.
    virtual void place(const core::render_context_t* state, const float position[3], float scale_x, float scale_y,
                       float place_a, float place_b, float place_c, std::uint32_t colour) = 0;
    virtual void draw(const core::render_context_t& state, std::uint32_t alpha, render_param_t& param) = 0;

    bool playing = false;
    // Sprite bodies: the direction image sets of the current motion and the one shown.
    std::int32_t direction_scheme = 0;
    std::int32_t direction_digit = -1;
    bool raw_mirror = false;
    u8string_t motion_name;
    float last_bias = std::numeric_limits<float>::max();
    float last_facing = std::numeric_limits<float>::max();
    std::unique_ptr<attached_nodes_t> attached_nodes;
    // The direction the body faces (radians), written by the actor code.
    float facing = 0.0f;
    // Added to the facing when a sprite picks its direction image (+-1 degree by side).
    float facing_bias = 0.017453292f;
    bool mirror = false;
};

// A body that shows nothing: unknown kinds and sprites that failed to load.
class empty_body_t : public holder_t {
public:
    void keep_alive(keep_alive_t&) override {}
    double motion_length(const u8string_t&) override { return 0.0; }
    double animation_length(const u8string_t&) override { return 0.0; }
    bool play(const u8string_t&, double, bool) override { return false; }
    bool play_from(const u8string_t&, double, double) override
    {
        stop();
        return false;
    }
    bool play_times(const u8string_t&, double, double, std::int32_t) override { return false; }
    void stop() override { playing = false; }
    void update(double) override {}
    void place(const core::render_context_t*, const float*, float, float, float, float, float, std::uint32_t) override {}
    void draw(const core::render_context_t&, std::uint32_t, render_param_t&) override {}
};

// (start, count) of a run of a body motion against its period: whole periods of the start are
// taken off the count; a start at or beyond the largest double means the end; a period that is
// not positive and finite starts at 0. The count never goes below 0.
void normalise_run(double& start, std::int32_t& count, double period);
// The largest double below which starts are real times.
constexpr double huge_time = std::numeric_limits<double>::max();

} // namespace tovel::puppet
