// The build-up effect and the camp's effect layer. When a camp menu raises a companion's values
// it plays one effect: a white full-screen flash, and either three effect sounds (over a battle)
// or two glowing pillars near the lower right corner of the screen (in the camp). The camp draws
// such effects through one node, `effects_t`, which updates and draws the global effect objects
// under the camp's fixed 3D view while its countdown runs, stays in one-second extensions while
// any effect is alive and removes itself when none is left. There is at most one live node.
//
// Every device state, transform and viewport the layer changes is put back before it returns.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/node/nodes.h"

namespace tovel::camp {

class system_t;

// Marks the menus that play the build-up effect.
class buildup_effect_t {
public:
    virtual ~buildup_effect_t() = default;
};

class effects_t : public advancer::node_t, public draw::node_t, public suicider::node_t {
public:
    effects_t();
    bool advance(advancer::state_t& record) override;
    void prepare(draw::context_t&) override {}
    void draw(draw::context_t& context) override;

    // Seconds left to update and draw.
    double countdown = 0.0;
};

// Makes sure the single `effects_t` exists in the system's core and runs for at least `seconds`
// (a running one keeps the larger of its time left and `seconds`).
std::shared_ptr<effects_t> ensure_camp_effects(system_t& system, double seconds);
// The live effect layer, or empty.
std::shared_ptr<effects_t> camp_effects();

// Runs fn under the camp's fixed 3D view: the camera of `camp_effect_camera`, a vertical field of
// view of pi / 16, the screen's aspect ratio and the full-screen viewport; everything is put back
// afterwards. Nothing happens for an empty fn.
void draw_in_camp_view(const std::function<void()>& fn);

struct camp_camera_t {
    float eye[3];
    float at[3];
};
// The camera from the default camera record: its look-at point, the camp camera's tuned pitch
// (degrees, 25 when missing), the record's distance (longer on screens narrower than 16:9).
camp_camera_t compute_camp_effect_camera(double aspect);
// Computed once a run.
const camp_camera_t& camp_effect_camera();
// 0.4 x the effect's tuned base size (5 when missing): 2.0 by default.
float compute_buildup_effect_size();

// The flash, then the sounds (battle) or the pillars (camp).
void play_buildup_effect(system_t& system);

// Drivers and tests see where the pillars would rise instead of making them (null: make them).
using pillar_observer_t = std::function<void(const float* position, float size, std::uint32_t colour)>;
void set_pillar_observer(pillar_observer_t observer);

} // namespace tovel::camp
