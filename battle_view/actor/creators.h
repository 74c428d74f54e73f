// The creators of the actor commands: each takes the view, the unit when the command concerns one,
// and the command's values; it captures the values in a new node and hands the node back without
// pushing it anywhere (see commands.h for how a sequence plays it). The view facade calls these;
// the presentation and the battle system may call them directly.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "battle_view/actor/actor.h"
#include "battle_view/actor/commands.h"
#include "battle_view/actor/motions.h"
#include "battle_view/actor/voices.h"

namespace tovel::Interface {

class warp_t;
using node_ptr = std::shared_ptr<driver::node_t>;

// ---- field commands
node_ptr make_add_actor_command(implement_t* view, std::shared_ptr<actor_init_t> init);
node_ptr make_remove_actor_command(implement_t* view, UNIT_ID unit);
node_ptr make_preload_command(implement_t* view, std::vector<std::int32_t> ids);
node_ptr make_accessory_command(implement_t* view, UNIT_ID unit, std::uint32_t slot, std::int32_t info_id);

// ---- actor commands
node_ptr make_keep_with_actor_command(implement_t* view, UNIT_ID unit, std::shared_ptr<void> object);
node_ptr make_fade_in_out_command(implement_t* view, UNIT_ID unit, bool show, bool instant);
node_ptr make_body_command(implement_t* view, UNIT_ID unit, std::int32_t info_id, float scale, float opacity,
                           std::int32_t marker_kind);
node_ptr make_scale_command(implement_t* view, UNIT_ID unit, float target, double time);
node_ptr make_dust_command(implement_t* view, UNIT_ID unit, std::int32_t size);
node_ptr make_time_alpha_command(implement_t* view, UNIT_ID unit, double a, double b, double c, double d);
node_ptr make_swap_command(implement_t* view, UNIT_ID unit, bool appear, const float point[2],
                           std::weak_ptr<driver::node_t> wait_for, double duration);
node_ptr make_hug_by_command(implement_t* view, UNIT_ID unit, UNIT_ID holder, bool skip_lift);
node_ptr make_end_hug_command(implement_t* view, UNIT_ID unit);
node_ptr make_hug_at_once_command(implement_t* view, UNIT_ID unit, UNIT_ID holder);
node_ptr make_unfade_command(implement_t* view, UNIT_ID unit, std::weak_ptr<void> owner, timing_t in, timing_t out,
                             std::int32_t mode);
node_ptr make_fade_command(implement_t* view, UNIT_ID unit, std::weak_ptr<void> owner, timing_t in, timing_t out,
                           std::int32_t mode, double target);
// The fade a new actor gets from whoever put its unit or object on the floor: hidden at once
// while the owner lives; once the owner is gone it comes back over the fader's length when
// gradual is set, else at once. Nothing when the owner is gone before the command runs.
node_ptr make_timed_color_fade_command(implement_t* view, UNIT_ID unit, std::weak_ptr<void> owner, bool gradual);
// Runs the callable on the unit's actor when the command is reached. It is held weakly: one gone
// by then, like an empty one or a missing actor, runs nothing.
node_ptr make_weak_actor_command(implement_t* view, UNIT_ID unit, std::weak_ptr<std::function<void()>> callable);
node_ptr make_state_passive_command(implement_t* view, UNIT_ID unit, std::int32_t state, bool on, bool restart);
node_ptr make_direction_command(implement_t* view, UNIT_ID unit, std::uint32_t direction, bool bias, bool snap);
node_ptr make_warp_command(implement_t* view, UNIT_ID unit, std::shared_ptr<warp_t> warp,
                           std::shared_ptr<driver::node_t> wait_for);
// When run on the actor, asks the producer for a node for it; a produced node starts in the shared
// sequence once `token` is gone (a wait on it, then the node). A null producer gives an empty node.
using actor_node_producer_t = std::function<node_ptr(implement_t* view, actor_t& actor)>;
node_ptr make_deferred_actor_command(implement_t* view, UNIT_ID unit, actor_node_producer_t producer,
                                     std::weak_ptr<void> token);
// The producer of an actor's warp: the warp starts on the actor (see warp_t) and the produced node
// holds it, so that the actor warps back when the node runs.
actor_node_producer_t warp_producer(std::shared_ptr<warp_t> warp);
node_ptr make_place_command(implement_t* view, UNIT_ID unit, float x, float y, float height);
node_ptr make_place_on_cell_command(implement_t* view, UNIT_ID unit, std::int32_t x, std::int32_t y, float height);
node_ptr make_move_to_cell_command(implement_t* view, UNIT_ID unit, std::int32_t x, std::int32_t y);
node_ptr make_set_height_command(implement_t* view, UNIT_ID unit, float height);
node_ptr make_motion_command(implement_t* view, UNIT_ID unit, u8string_t name, std::int32_t face, bool forced,
                             bool marker, double min_length, std::shared_ptr<void> keep);
node_ptr make_stop_motion_command(implement_t* view, UNIT_ID unit);
node_ptr make_state_motion_command(implement_t* view, UNIT_ID unit, std::int32_t state, std::weak_ptr<void> owner,
                                   std::shared_ptr<void> keep, bool allow_duplicate);
node_ptr make_face_command(implement_t* view, UNIT_ID unit, std::int32_t face);

// ---- decoration commands (decoration_commands.cpp)
node_ptr make_aura_command(implement_t* view, UNIT_ID unit, aura_entry_t entry, bool on);
node_ptr make_conditions_command(implement_t* view, UNIT_ID unit, std::vector<std::int32_t> ids,
                                 std::vector<aura_entry_t> auras);
node_ptr make_footer_text_command(implement_t* view, UNIT_ID unit, basic_string_t<wchar_t> text);
node_ptr make_footer_number_command(implement_t* view, UNIT_ID unit, double value, double maximum, std::int32_t mode);
// The text for units whose record shows texts only (flag 0x10), else the number.
node_ptr make_footer_value_command(implement_t* view, UNIT_ID unit, basic_string_t<wchar_t> text, std::int32_t mode,
                                   double value, double maximum);
// Gauge footers (marker kinds 12 and 13) keep their gauge hidden while `owner` lives.
node_ptr make_footer_hold_command(implement_t* view, std::weak_ptr<void> owner);
node_ptr make_marker_hold_command(bool hold);
node_ptr make_marker_blocker_command(implement_t* view, UNIT_ID unit, std::weak_ptr<void> blocker);
// The HUD draws no marker for the unit while `owner` lives.
node_ptr make_marker_hide_command(implement_t* view, UNIT_ID unit, std::weak_ptr<void> owner);
node_ptr make_update_markers_command(implement_t* view, std::shared_ptr<const std::set<UNIT_ID>> units);
node_ptr make_reset_markers_command(implement_t* view, std::shared_ptr<const std::set<UNIT_ID>> units);
node_ptr make_radar_update_command(implement_t* view, bool keep_revealed);
// A unit's voice line (variant 0) and lists of lines, with their follow-ups (battle_view/actor/voices.h).
node_ptr make_speak_command(implement_t* view, std::int32_t speaker, std::int32_t line, follow_ups_t follow);
node_ptr make_speak_lines_command(implement_t* view, std::vector<voice_line_t> entries, follow_ups_t follow);

// ---- motion commands
node_ptr make_fly_command(implement_t* view, UNIT_ID unit, std::int32_t x, std::int32_t y, double duration);
node_ptr make_run_command(implement_t* view, UNIT_ID unit, std::int32_t x, std::int32_t y, double seconds_per_cell);
node_ptr make_blur_command(implement_t* view, UNIT_ID unit, std::weak_ptr<void> owner);
node_ptr make_toss_command(implement_t* view, UNIT_ID unit, float h, double stretch, double duration);
node_ptr make_hiscale_command(implement_t* view, UNIT_ID unit, std::weak_ptr<void> watched, float height, float scale);
node_ptr make_launch_command(implement_t* view, UNIT_ID unit, double speed);
node_ptr make_subside_command(implement_t* view, UNIT_ID unit, double time_scale);
node_ptr make_drop_command(implement_t* view, UNIT_ID unit, double time_scale);
node_ptr make_step_back_command(implement_t* view, UNIT_ID unit, float x, float y, std::uint32_t direction, float h,
                                double duration);
// A step from an origin cell along a facing index by a distance (odd indices step sqrt(2) further),
// or to an explicit target point (cell units) when one is given.
struct step_args_t {
    std::int32_t origin[2] = {0, 0};
    std::uint32_t facing = 0;
    std::optional<return_point_t> back;
    float go_height = 0.0f;
    float back_height = std::numeric_limits<float>::quiet_NaN();
    double go_time = 0.1;
    double back_time = 0.1;
    double stay = 0.0;
    float distance = 1.0f;
    std::optional<std::pair<float, float>> target;
};
node_ptr make_step_with_return_command(implement_t* view, UNIT_ID unit, const step_args_t& args,
                                       std::shared_ptr<warp_t> warp);
node_ptr make_step_command(implement_t* view, UNIT_ID unit, const step_args_t& args, std::shared_ptr<warp_t> warp);
node_ptr make_step_no_warp_command(implement_t* view, UNIT_ID unit, const step_args_t& args);
node_ptr make_move2_command(implement_t* view, UNIT_ID unit, std::int32_t x, std::int32_t y, std::int32_t facing,
                            double duration, bool dust, float hop);
node_ptr make_recipro_command(implement_t* view, UNIT_ID unit, std::int32_t home_x, std::int32_t home_y, float far_x,
                              float far_y, double go, double hold, double back);
node_ptr make_dynamic_command(implement_t* view, UNIT_ID unit, const std::int32_t words[3], UNIT_ID other,
                              std::int32_t part, float hop, double duration);
node_ptr make_unit_wait_command(implement_t* view, UNIT_ID unit, std::weak_ptr<void> watched);
node_ptr make_dead_command(implement_t* view, UNIT_ID unit, bool instant);

// The burst of dust at a point: eight smoke bursts around it and the sound "sc113".
void dust_burst(const vec3& position, std::int32_t size);
// Gauss-Jordan elimination without pivoting of a 3 x 4 system stored column by column; the last
// column holds the solution afterwards.
void solve_toss_parabola(double m[12]);

} // namespace tovel::Interface
