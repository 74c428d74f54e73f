// The part kinds of the motion records, with their parameters in the order the data file lists
// them. What each kind prepares and emits is the business of the movement, appearance, damage and
// effect parts; until those play, a part keeps its parameters and queues nothing.
#pragma once

#include <cmath>
#include <cstdint>

#include "battle/act/motion.h"
#include "battle/act/part_hook.h"

namespace tovel::battle::act {

// A part whose commands are not played yet: it emits nothing.
class silent_part_t : public part_t {
public:
    void emit(track_cursors&, execute_context_t&, const action_t&, double, timing_t&, const motion_t&,
              bool) const override
    {
    }
    // The part's condition bits (flags AND 0x1fff0000).
    uint32_t conditions = 0;
};

// A part whose body plays: its prepare and emit are the presentation's (battle/act/part_hook.h).
struct played_part_t : silent_part_t {
    void prepare(execute_context_t& context, const action_t& action, double time, timing_t& timing) const override
    {
        prepare_part_body(*this, context, action, time, timing);
    }
    void emit(track_cursors& cursors, execute_context_t& context, const action_t& action, double time,
              timing_t& timing, const motion_t& motion, bool secondary) const override
    {
        emit_part_body(*this, cursors, context, action, time, timing, motion, secondary);
    }
};

// The actors a part acts on, from its condition bits: the user (21), targets of the second
// class (22), of the third (26 with 22) and of the first (16 with 22). A part without any of them
// acts on its kind's own default.
struct actor_choice_t {
    bool user = false, first = false, second = false, third = false;
    bool any_target() const { return first || second || third; }
    bool takes_class(int target_class) const
    {
        return target_class == 1 ? first : target_class == 2 ? second : third;
    }
};

inline actor_choice_t actor_choice(uint32_t conditions, const actor_choice_t& none)
{
    actor_choice_t c;
    c.user = (conditions & (1u << 21)) != 0;
    c.second = (conditions & (1u << 22)) != 0;
    c.third = c.second && (conditions & (1u << 26)) != 0;
    c.first = c.second && (conditions & (1u << 16)) != 0;
    return c.user || c.any_target() ? c : none;
}

// Kind 1: the user's steps toward and back from its targets, and the targets' steps.
struct step_t : played_part_t {
    float distance = 0.0f;
    float distance2 = NAN;
    double time_a = 0.1;
    double time_b = NAN;
    double end_offset = 0.25;
    int32_t end_anchor = 1;
    float spread = 0.45f;
    bool needs_prepare() const override { return true; }
    // Who steps: without a choice bit the user alone.
    actor_choice_t choice() const { return actor_choice(conditions, {true, false, false, false}); }
    // A smaller user steps toward a larger target's near edge (23); the spread is not widened
    // for large units (27); diagonal steps are shortened (28).
    bool size_fit() const { return (conditions & (1u << 23)) != 0; }
    bool keep_spread() const { return (conditions & (1u << 27)) != 0; }
    bool diagonal_fit() const { return (conditions & (1u << 28)) != 0; }
};

// Kind 2: the struck units react: they turn, play their damage motions, flinch, and fade out when
// they died. `reactions`: bit 0 damage motions, bit 1 turning, bit 3 no extra reaction of a unit
// defeated plainly; 0 only fades the dead.
struct damage_t : played_part_t {
    int32_t reactions = 3;
    int32_t motion_offset = 0;
    bool is_damage() const override { return true; }
};

// Kind 3: a sound effect; with the heavy check a heavily hit target plays the heavy-hit sound
// instead.
struct se_t : played_part_t {
    tovel::shared_u8string sound;
    float volume = 1.0f;
    bool heavy_check = false;
};

// Kind 4: a hit mark effect over the struck units (or the user's side).
struct hitmark_t : played_part_t {
    int32_t singly_id = 0;
    bool at_user() const { return (conditions & (1u << 21)) != 0; }
};

// Kind 5: an effect placed by shape; it may move the hit anchors to where the effect hits.
struct effect_t : played_part_t {
    int32_t effect_id = 0;
    int32_t shape = 0x220000f1;
    bool sets_timing = true;
    // Centred on the action's actor rectangle instead of the user's area.
    bool on_second_area() const { return (conditions & (1u << 18)) != 0; }
    // The effect follows the user's body.
    bool follow_user() const { return (conditions & (1u << 24)) != 0; }
    bool needs_prepare() const override { return sets_timing; }
};

// Kind 9: a camera shake.
struct shake_t : played_part_t {
    float amount = 0.5f;
    double time = 0.5;
};

// Kind 12: the targets warp out (mode 1) or in (mode 2).
struct warp_t : played_part_t {
    int32_t mode = 0;
};

// Kind 14: the user walks to its acting cell before the action.
struct user_move_t : played_part_t {
    int32_t end_anchor = 1;
    double end_offset = 0.0;
    float lean = 0.0f;
    bool flag = false;
    bool needs_prepare() const override { return true; }
};

// Kind 15: a voice line of the user or of a target of a unit kind.
struct voice_t : played_part_t {
    int32_t voice = 0;
    int32_t speaker = 0; // a unit kind id; 0 the user's kind
};

// Kind 16: targets blown away from the user, with the units they push along.
struct blow_t : played_part_t {
    double time_per_cell = 0.0;
    bool keep_facing = false;
    bool cube_root = false;
    float bump = 0.9f;
    double settle = 0.15;
};

// Kind 17: a singly effect on the user.
struct singly_t : played_part_t {
    int32_t singly_id = 0;
};

// Kind 18: actors fade out and in; without a choice bit the user and every target fade.
struct alpha_t : played_part_t {
    double level = 0.0;
    double duration = 0.0;
    double fade_in = 0.0;
    double fade_out = 0.0;
};

// Kind 19: the companions' flash.
struct valets_flash_t : played_part_t {
    bool is_valets_flash() const override { return true; }
};

// Kind 20: the user rushes to a point and back.
struct recipro_t : played_part_t {
    int32_t mode = 0;
    double time1 = 0.0;
    double time2 = 0.0;
    double time3 = 0.0;
    float offset_x = 0.0f;
    float offset_y = 0.0f;
};

// Kind 21: actors swell or shrink and come back (actors chosen as by `alpha_t`). A negative ramp
// is a share of the duration.
struct scale_t : played_part_t {
    float scale = 0.0f;
    double duration = 0.0;
    double ramp_in = 0.0;
    double ramp_out = 0.0;
};

// Kind 22: the camera returns to the player when the player was among the targets.
struct end_regard_t : played_part_t {};

// Kind 23: the battle music: 1 fades it out (the music number is kept), 2 stops it.
struct resume_music_t : played_part_t {
    int32_t music_mode = 0;
};

// Kind 24: the screen darkens for a while.
struct dark_t : played_part_t {
    double level = 0.5;
    double time = 0.0;
};

// Kind 25: a supporting unit's part.
struct support_t : silent_part_t {};

// Kind 26: the user plays a state's passive motion for a while.
struct passive_anime_t : played_part_t {
    int32_t state = 0;
    double time = 0.0;
};

// Kind 27: a pause of the enemies' markers.
struct pause_bogey_t : silent_part_t {
    double time = 2.2250738585072014e-308;
};

// Kind 28: the user rises out of the field.
struct rise_t : played_part_t {
    double time = 1.0;
};

// Kind 29: the user falls onto the target area and steps back to its cell.
struct fall_t : played_part_t {
    double sink_time = 1.0;
    double pause = 0.0;
    double back_time = 0.5;
    float back_value = 1.0f;
};

// Kind 30: the user is thrown along an arc.
struct toss_t : played_part_t {
    float arc1 = 1.0f;
    double arc2 = 1.0;
    double arc3 = 1.0;
    float arc4 = 0.0f;
    float arc5 = 0.0f;
};

// Kind 31: preloads the puppets of the action's preload list (the first such part takes it).
struct preload_t : played_part_t {};

} // namespace tovel::battle::act
