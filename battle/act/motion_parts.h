// The part kinds of the motion records, with their parameters in the order the data file lists
// them. What each kind prepares and emits is the business of the movement, appearance, damage and
// effect parts; until those play, a part keeps its parameters and queues nothing.
#pragma once

#include <cmath>
#include <cstdint>

#include "battle/act/motion.h"
#include "battle/act/part_hooks.h"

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

// Kind 1: the user's steps toward and back from its targets.
struct step_t : silent_part_t {
    float distance = 0.0f;
    float distance2 = NAN;
    double time_a = 0.1;
    double time_b = NAN;
    double end_offset = 0.25;
    int32_t end_anchor = 1;
    float spread = 0.45f;
    bool needs_prepare() const override { return true; }
};

// Kind 2: the struck units react: they turn, play their damage motions, flinch, and fade out when
// they died. `reactions`: bit 0 damage motions, bit 1 turning, bit 3 no extra reaction of a unit
// defeated plainly; 0 only fades the dead.
struct damage_t : silent_part_t {
    int32_t reactions = 3;
    int32_t motion_offset = 0;
    bool is_damage() const override { return true; }
    TOVEL_HOOKED_EMIT(damage_t)
};

// Kind 3: a sound effect; with the heavy check a heavily hit target plays the heavy-hit sound
// instead.
struct se_t : silent_part_t {
    tovel::shared_u8string sound;
    float volume = 1.0f;
    bool heavy_check = false;
    TOVEL_HOOKED_EMIT(se_t)
};

// Kind 4: a hit mark effect over the struck units (or the user's side).
struct hitmark_t : silent_part_t {
    int32_t singly_id = 0;
    bool at_user() const { return (conditions & (1u << 21)) != 0; }
    TOVEL_HOOKED_EMIT(hitmark_t)
};

// Kind 5: an effect placed by shape; it may move the hit anchors to where the effect hits.
struct effect_t : silent_part_t {
    int32_t effect_id = 0;
    int32_t shape = 0x220000f1;
    bool sets_timing = true;
    // Centred on the action's actor rectangle instead of the user's area.
    bool on_second_area() const { return (conditions & (1u << 18)) != 0; }
    // The effect follows the user's body.
    bool follow_user() const { return (conditions & (1u << 24)) != 0; }
    bool needs_prepare() const override { return sets_timing; }
    TOVEL_HOOKED_PREPARE(effect_t)
    TOVEL_HOOKED_EMIT(effect_t)
};

// Kind 9: a camera shake.
struct shake_t : silent_part_t {
    float amplitude = 0.5f;
    double duration = 0.5;
};

// Kind 12: a warp of the user.
struct warp_t : silent_part_t {
    int32_t mode = 0;
};

// Kind 14: the user's two-phase move.
struct user_move_t : silent_part_t {
    int32_t end_anchor = 1;
    double end_offset = 0.0;
    float lean = 0.0f;
    bool flag = false;
    bool needs_prepare() const override { return true; }
};

// Kind 15: a voice line of the user or of a target of a unit kind.
struct voice_t : silent_part_t {
    int32_t voice = 0;
    int32_t speaker = 0; // a unit kind id; 0 the user's kind
    TOVEL_HOOKED_EMIT(voice_t)
};

// Kind 16: targets blown away from the user.
struct blow_t : silent_part_t {
    double time_per_cell = 0.0;
    bool keep_facing = false;
    bool cube_root = false;
    float bump = 0.9f;
    double settle = 0.15;
};

// Kind 17: a singly effect on the user.
struct singly_t : silent_part_t {
    int32_t singly_id = 0;
    TOVEL_HOOKED_EMIT(singly_t)
};

// Kind 18: an opacity ramp.
struct alpha_t : silent_part_t {
    double values[4] = {0.0, 0.0, 0.0, 0.0};
};

// Kind 19: the companions' flash.
struct valets_flash_t : silent_part_t {
    bool is_valets_flash() const override { return true; }
};

// Kind 20: there and back again.
struct recipro_t : silent_part_t {
    int32_t mode = 0;
    double time1 = 0.0;
    double time2 = 0.0;
    double time3 = 0.0;
    float offset_x = 0.0f;
    float offset_y = 0.0f;
};

// Kind 21: a scale ramp.
struct scale_t : silent_part_t {
    float scale = 0.0f;
    double times[3] = {0.0, 0.0, 0.0};
};

// Kind 22: the camera returns to the player when the player was among the targets.
struct end_regard_t : silent_part_t {
    TOVEL_HOOKED_EMIT(end_regard_t)
};

// Kind 23: the battle music: 1 fades it out (the music number is kept), 2 stops it.
struct resume_music_t : silent_part_t {
    int32_t music_mode = 0;
    TOVEL_HOOKED_EMIT(resume_music_t)
};

// Kind 24: a darkening.
struct dark_t : silent_part_t {
    double level = 0.5;
    double time = 0.0;
};

// Kind 25: a supporting unit's part.
struct support_t : silent_part_t {};

// Kind 26: a passive animation.
struct passive_anime_t : silent_part_t {
    int32_t state = 0;
    double time = 0.0;
};

// Kind 27: a pause of the enemies' markers.
struct pause_bogey_t : silent_part_t {
    double time = 2.2250738585072014e-308;
};

// Kind 28: the user rises.
struct rise_t : silent_part_t {
    double time = 1.0;
};

// Kind 29: the user falls.
struct fall_t : silent_part_t {
    double time = 1.0;
    double delay = 0.0;
    double settle = 0.5;
    float height = 1.0f;
};

// Kind 30: a toss.
struct toss_t : silent_part_t {
    float height = 1.0f;
    double stretch = 1.0;
    double duration = 1.0;
    float offset_x = 0.0f;
    float offset_y = 0.0f;
};

// Kind 31: preloads the puppets of the action's preload list (the first such part takes it).
struct preload_t : silent_part_t {
    TOVEL_HOOKED_EMIT(preload_t)
};

} // namespace tovel::battle::act
