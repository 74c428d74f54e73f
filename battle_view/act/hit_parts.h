// The damage and hit parts of a motion record: the struck units' reactions (`damage_t`), the hit
// marks (`hitmark_t`) and the camera's return to the player (`end_regard_t`), and the values they
// are built from. All commands go onto track B.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/motion_parts.h"

namespace tovel::battle::act {

// The indexed damage motion: 11 + offset, limited to 11..111 (no overflow at the ends).
int32_t damage_motion_index(int32_t motion_offset);
// How long a struck unit keeps its damage motion: max(t2 - the part's time, 0.5).
double damage_base_delay(const timing_t& timing, double time);
// The flinch of a target hit by the second list: max(0.625, e - t1), e = t8 + offset when the
// offset is a number, else t2.
double flinch_duration(const timing_t& timing, double time_offset);
// The wait before a pushed-along unit reacts: its start time + 1/15 s.
double pileup_reaction_wait(double start);
// The start of a pushed-along unit's move, as the knock-back's prepare left it.
double pileup_start(const pileup_t& element);

// One singly command of a hit mark: the effect at these units and rectangles.
struct hitmark_group_t {
    int32_t singly_id = 0;
    bool single = false; // the one-target form (played from the user's area at one unit)
    std::vector<uint32_t> units;
    std::vector<grid_rect_t> rects;
};
// The commands a hit mark plays for the action, in order; none for singly id 0.
std::vector<hitmark_group_t> hitmark_groups(const hitmark_t& part, const action_t& action);

// The subject part the rules made for a target's unit (its direction, displacement, pile-up chain
// and flag bytes), or null.
subject_t* target_subject(const action_t& action, const unit_t& target);

// The first target that is the player's unit, or null.
const unit_t* regard_target(const action_t& action);

} // namespace tovel::battle::act

namespace tovel::battle::act {

// ---- the effect and sound parts (effect_parts.cpp)

// The anchors an effect moves when it sets the timing, from its timing record e0..e3 and the
// part's time t: t1 = e1 + t; t2 = t + |e2| for a negative e2, else t + e2 + 0.5; t3 = max(t3,
// e3 + t); t8 = max(t8, t3).
void apply_effect_timing(const double e[4], double time, timing_t& timing);

// Where an effect part plays: with `at_once` the effect needs no points; otherwise at these points.
struct effect_points_t {
    bool at_once = false;
    std::vector<stratum::grid_float_t> points;
};
effect_points_t effect_points(const effect_t& part, const action_t& action);

// The sound a sound part plays for the action: the heavy-hit sound when it checks for one and a
// target was hit heavily, else its own (empty name: none).
struct chosen_sound_t {
    std::string name;
    float volume = 1.0f;
};
chosen_sound_t chosen_sound(const se_t& part, const action_t& action);

// The unit kind that speaks a voice part, or 0 when the voice is skipped.
int32_t voice_speaker(const voice_t& part, const action_t& action);

} // namespace tovel::battle::act
