// Projectile appearances: what a unit's action sends across the field, described by a "btEffect"
// record. Building the command turns the user and the targets into path segments (one a target,
// from the user's side to the target's); running it launches one appearance a segment: an effect
// of the effect engine that flies by itself between the segment's ends, an item, ball or weapon
// puppet that flies along an arc (`fly_appearance_t`, `fly_puppet_t`, `fly_temari_t`, which goes
// out straight and comes back), or the white screen flash. Exactly one launch a command is heard:
// the others are launched muted and primed.
//
// The flying objects belong to the battle core (its owned list and advancer container) and end
// themselves when their flight is over; each one's puppet goes with it.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "battle_view/actor/effect_tables.h"
#include "battle/floor/grid_types.h"
#include "battle_view/hud/view.h"
#include "effect_engine/spawn_request.h"
#include "engine/driver/driver.h"
#include "engine/node/nodes.h"
#include "puppet/forward.h"

namespace tovel::Interface {

using stratum::grid_float_t;
using stratum::grid_point_t;
using stratum::grid_rect_t;

struct effect_timing_t {
    double t[4] = {0, 0, 0, 0};
};

// What the presentation tells of the acting unit.
struct effect_user_t {
    grid_rect_t area;
    std::int32_t data_id = 0;
    std::uint16_t flags = 0;
};

using segment_t = std::pair<vec3, vec3>;
using segments_t = std::vector<segment_t>;
using trajectory_t = std::function<segments_t()>;
// Changes the user-side end of every segment (for example to a part of the user's body).
using adjust_t = std::function<void(vec3&)>;

// How long the flight of a record takes from the user's area to a target point; zeros without a
// record. With flag bit 0 the first time is per cell and joins the others.
effect_timing_t effect_timing(std::int32_t id, const grid_rect_t* user_area, const grid_float_t* target);

// The segments of a record for the user and the targets (the list the flags choose).
segments_t effect_segments(const effectinf_t& record, const effect_user_t& user, std::uint32_t direction,
                           const std::vector<const grid_float_t*>& targets, const std::vector<const grid_float_t*>& second,
                           const std::vector<grid_point_t>& cells);

// The command of a record; empty (does nothing) without a record.
std::shared_ptr<driver::node_t> make_effect_command(interface_t* facade, std::int32_t id, const effect_user_t* user,
                                                    std::uint32_t direction,
                                                    const std::vector<const grid_float_t*>& targets,
                                                    const std::vector<const grid_float_t*>& second,
                                                    const std::vector<grid_point_t>& cells, adjust_t adjust);
std::shared_ptr<driver::node_t> make_timed_effect_command(interface_t* facade, std::int32_t id,
                                                          const effect_user_t* user, std::uint32_t direction,
                                                          const std::vector<const grid_float_t*>& targets,
                                                          const std::vector<const grid_float_t*>& second,
                                                          const std::vector<grid_point_t>& cells,
                                                          const effect_timing_t* timing, adjust_t adjust);
std::shared_ptr<driver::node_t> make_effect_launch_command(interface_t* facade, const effectinf_t* record,
                                                           const effect_user_t& user, std::uint32_t direction,
                                                           trajectory_t provider, const effect_timing_t& timing);

// Moves `point` 0.5 nearer the camera's eye (never nearer than 5) and scales `scale` alike.
void pull_toward_camera(float point[3], float& scale);

// ---- the flying objects

class fly_parabola_t : public suicider::node_t, public advancer::node_t {
public:
    fly_parabola_t(core::core_t* core, const EffectSpawnRequest& request);
    bool advance(advancer::state_t& record) override;
    virtual void place(const vec3& point, double t) = 0;
    // Hands the node to the core (advancer container and owned list).
    void start(const std::shared_ptr<fly_parabola_t>& self);

    vec3 position{0, 0, 0}; // where the flight starts
    vec3 source{0, 0, 0};   // where it ends
    float yaw = 0.0f;
    double duration = 0.0;
    parabola_t arc;
    double elapsed = 0.0;
    core::core_t* core = nullptr;
};

class fly_puppet_t : public fly_parabola_t {
public:
    fly_puppet_t(core::core_t* core, core::has_3d_t* layer3d, const EffectSpawnRequest& request, char kind,
                 const wchar_t* name, const char8_t* passive_name);
    ~fly_puppet_t() override;
    void place(const vec3& point, double t) override;
    virtual void show(puppet::puppet_t& body, const vec3& point, double t);

    std::shared_ptr<puppet::puppet_t> puppet;
    std::shared_ptr<puppet::passive_t> passive;
};

// The thrown item: it swells to 1.25 at mid-flight.
class fly_appearance_t final : public fly_puppet_t {
public:
    fly_appearance_t(core::core_t* core, core::has_3d_t* layer3d, const EffectSpawnRequest& request);
    void show(puppet::puppet_t& body, const vec3& point, double t) override;
    parabola_t pulse;
};

// The weapon that flies out straight and comes back along the arc in 1.5 times the time.
class fly_temari_t final : public suicider::node_t, public advancer::node_t {
public:
    fly_temari_t(core::core_t* core, core::has_3d_t* layer3d, const EffectSpawnRequest& request,
                 std::uint16_t user_flags);
    bool advance(advancer::state_t& record) override;
    void start(const std::shared_ptr<fly_temari_t>& self);

    vec3 position{0, 0, 0}, source{0, 0, 0};
    float yaw = 0.0f;
    double duration = 0.0;
    parabola_t arc;
    double elapsed = 0.0;
    std::shared_ptr<puppet::puppet_t> puppet;
    bool outbound = true;
    core::core_t* core = nullptr;
};

} // namespace tovel::Interface
