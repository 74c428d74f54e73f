// The sub-builders of an action's presentation: the combination of two units, the actor's travel,
// what the action sends flying (tossed units and shot effects) and the unit icons that pop up over
// the actor; and the values they are built from. All commands go onto track B of the action's
// timeline.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/motion.h"
#include "battle/act/suborders.h"
#include "battle_view/act/execute.h"
#include "battle_view/hud/waits.h"

namespace tovel::battle::act {

// ---- combination (combine.cpp)
void present_combine(combine_t& so, Interface::interface_t& facade, Interface::timeline_t& line,
                     const timing_t& timing);
// The wait between the two turns of the combining unit: t1 - 32/60 (negative ends at once).
double combine_turn_wait(const timing_t& timing);

// ---- travel and flights (travel.cpp, projectile.cpp)
// The raise-and-scale factor of a flight from one point to another: 1.125 along a row up to 1.5
// along a column.
float flight_scale_factor(float dx, float dy);
void present_travel(const travel_t& travel, Interface::interface_t& facade, Interface::timeline_t& line,
                    const timing_t& timing, uint64_t serial);

// What one tossed unit does: its flight time, apex height and scale factor (draws three random
// numbers, in this order: base, duration, height).
struct toss_values_t {
    double duration = 0.0;
    float height = 0.0f;
    float factor = 1.125f;
};
// The distance of a toss, at least 1.5 (NaN stays NaN).
float toss_distance(float origin_x, float origin_y, const stratum::grid_float_t& target);
toss_values_t toss_values(float origin_x, float origin_y, const stratum::grid_float_t& target, bool high_arc);
// The eight-way direction of an effect shot from an area's centre to a point; -1 at the centre
// itself or for a point that is not a number.
int32_t shot_direction(const grid_rect_t& origin_area, const stratum::grid_float_t& target);
void present_projectile(const projectile_t& projectile, Interface::interface_t& facade, Interface::timeline_t& line,
                        const timing_t& timing, uint64_t serial);

// ---- pop-ups (popups.cpp)
// The icons pop up one after another, 0.5 s apart, from 0.2 s (0.35 s when late).
void present_popups(const std::vector<uint32_t>& kinds, Interface::interface_t& facade, Interface::timeline_t& line,
                    const grid_rect_t& actor_rect, bool late);

} // namespace tovel::battle::act
