// The battle view facade: what the battle system and the presentation ask of the view. Its actor
// methods make actor commands (battle_view/actor/creators.h) and push nothing; the caller pushes the
// node into a sequence. The queries measure units through the actor table.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "battle_view/actor/creators.h"
#include "battle_view/actor/projectiles.h"
#include "battle_view/actor/singly.h"
#include "battle/floor/grid_types.h"
#include "battle_view/hud/cockpit.h"
#include "battle_view/hud/view.h"
#include "puppet/definition.h"

namespace tovel::Interface {

// A field light as a light command asks for it: a point light (type 1), a spot light (2) or a
// directional light (3). NaN in a point light's position stands for 0.
struct light_spec_t {
    std::int32_t type = 1;
    float diffuse[4] = {0, 0, 0, 0};
    float specular[4] = {0, 0, 0, 0};
    float ambient[4] = {0, 0, 0, 0};
    float position[3] = {0, 0, 0};
    float direction[3] = {0, 0, 0};
    float range = 0.0f;
    float falloff = 0.0f;
    float attenuation[3] = {0, 0, 0};
    float theta = 0.0f;
    float phi = 0.0f;
};

class interface_t : public noncopyable {
public:
    // The facade of a view: the view learns its facade here.
    interface_t(implement_t* view_, core::core_t* core_);
    ~interface_t();

    implement_t* view;
    core::core_t* core;

    // ---- sequences (battle_view/hud/facade_commands.cpp)
    driver::container_t* get_unit_sequences() const { return view->get_unit_sequences(); }
    driver::container_t* get_shared_state() const { return view->get_shared_state(); }
    // Calls `function` once, as soon as the unit sequences have nothing left to run; already
    // registered with the core. An empty function only removes the node then.
    std::shared_ptr<void> wait_drive(std::function<void()> function);
    node_ptr wait_watch(const std::shared_ptr<void>& watched);
    node_ptr odd(const std::shared_ptr<void>& watched);
    // A command that calls the function when it runs.
    node_ptr invoke(std::function<void()> function);

    // ---- HUD commands: each acts on the cockpit when it runs
    node_ptr log(std::uint64_t serial, basic_string_t<wchar_t> text);
    // Logs nothing when `skip` exists and is set when the command runs.
    node_ptr log_unless(std::shared_ptr<bool> skip, std::uint64_t serial, basic_string_t<wchar_t> text,
                        std::weak_ptr<void> owner);
    node_ptr set_pc_hp(double current, double maximum, bool immediate);
    node_ptr set_pc_level(std::int32_t level);
    // TP value q when q < p, else max(p, 0); the actor's low-TP state follows p.
    node_ptr set_tp(UNIT_ID unit, std::int32_t p, std::int32_t q, bool flag);
    node_ptr add_valet_cockpit(valet_spec_t spec, std::weak_ptr<void> owner);
    node_ptr set_valet_hp(UNIT_ID unit, double current, double maximum, bool immediate);
    node_ptr set_valet_hp_by_character(std::int32_t character, double current, double maximum, bool immediate);
    node_ptr show_caption(basic_string_t<wchar_t> text, std::weak_ptr<void> owner, bool wide);
    node_ptr show_scope(std::int32_t kind, std::weak_ptr<void> owner, bool at_once);
    node_ptr show_loss(bool show, bool immediate);
    node_ptr relayout_valets(bool request, bool immediate);
    // Hands the field-wide actor state to a new actor at once (not a command).
    void apply_field_state(actor_t& actor);

    // ---- camera, light, sound and scene commands (battle_view/hud/camera_light.cpp, scene_commands.cpp)
    node_ptr set_camera_subject(UNIT_ID unit);
    node_ptr look_at_unit(UNIT_ID unit);
    // A grid point (NaN stays NaN: nothing) at a height (NaN: 0).
    node_ptr look_at_grid_point(float x, float y, float height);
    // The world centre of the rectangle, raised by the offset when it is a number.
    node_ptr look_at_cell(const stratum::grid_rect_t& rect, float height_offset);
    // A light that lives while `target` does, fading in and out over the given seconds.
    node_ptr light(std::shared_ptr<void> target, const light_spec_t& light, double fade_in, double fade_out);
    node_ptr play_se(basic_string_t<char> name, float volume);
    // Queues the scene `label` with its hooks on the scene host.
    node_ptr request_scene(std::string label, std::function<void()> before, std::function<void()> after);
    // Pushes the node onto the core's weak node stack unless "BtlSkipEnable" is set.
    node_ptr stack_on_core(std::weak_ptr<void> node);

    // ---- actor commands
    node_ptr add_actor(std::shared_ptr<actor_init_t> init);
    node_ptr remove_actor(UNIT_ID unit);
    node_ptr set_actor_accessory(UNIT_ID unit, std::uint32_t slot, std::int32_t info_id);
    node_ptr fly(UNIT_ID unit, std::int32_t x, std::int32_t y, double duration);
    node_ptr run(UNIT_ID unit, std::int32_t x, std::int32_t y, double seconds_per_cell);
    node_ptr toss(UNIT_ID unit, float h, double stretch, double duration);
    node_ptr step_back(UNIT_ID unit, float x, float y, std::uint32_t direction, float hop, double duration);
    node_ptr step(UNIT_ID unit, const step_args_t& args, std::shared_ptr<warp_t> warp);
    node_ptr move2(UNIT_ID unit, std::int32_t x, std::int32_t y, std::int32_t facing, double duration, bool dust,
                   float hop);
    node_ptr recipro(UNIT_ID unit, std::int32_t home_x, std::int32_t home_y, float far_x, float far_y, double go,
                     double hold, double back);
    node_ptr dynamic(UNIT_ID unit, const std::int32_t words[3], UNIT_ID other, std::int32_t part, float hop,
                     double duration);
    node_ptr unit_wait(UNIT_ID unit, std::weak_ptr<void> watched);
    // Voice lines: no unit; what follows a line comes from `follow`.
    node_ptr speak(std::int32_t speaker, std::int32_t line, follow_ups_t follow);
    node_ptr speak_lines(std::vector<voice_line_t> entries, follow_ups_t follow);
    node_ptr keep_with_actor(UNIT_ID unit, std::shared_ptr<void> object);
    node_ptr set_conditions(UNIT_ID unit, std::vector<std::int32_t> ids, std::vector<aura_entry_t> auras);
    node_ptr set_footer_text(UNIT_ID unit, basic_string_t<wchar_t> text);
    node_ptr set_footer_number(UNIT_ID unit, double value, double maximum, std::int32_t mode);
    // The text for units whose record shows texts only, else the number.
    node_ptr set_footer_value(UNIT_ID unit, basic_string_t<wchar_t> text, std::int32_t mode, double value,
                              double maximum);
    node_ptr time_alpha(UNIT_ID unit, double a, double b, double c, double d);
    node_ptr set_state_motion(UNIT_ID unit, std::int32_t state, bool on, bool restart);
    node_ptr swap(UNIT_ID unit, bool appear, const float point[2], std::weak_ptr<driver::node_t> wait_for,
                  double duration);
    // Markers of every actor (no unit): the units of the set are the ones marked.
    node_ptr update_markers(const std::set<UNIT_ID>& units);
    node_ptr reset_markers(const std::set<UNIT_ID>& units);
    node_ptr end_hug(UNIT_ID unit);
    node_ptr unfade_actor(UNIT_ID unit, std::weak_ptr<void> owner, timing_t in, timing_t out, std::int32_t mode);
    node_ptr fade_actor(UNIT_ID unit, std::weak_ptr<void> owner, timing_t in, timing_t out, std::int32_t mode,
                        double target);
    node_ptr set_actor_direction(UNIT_ID unit, std::uint32_t direction, bool bias, bool snap);
    node_ptr warp(UNIT_ID unit, std::shared_ptr<warp_t> description, std::shared_ptr<driver::node_t> wait_for);
    node_ptr move_to_cell(UNIT_ID unit, std::int32_t x, std::int32_t y);
    node_ptr play_motion(UNIT_ID unit, u8string_t name, bool marker, std::shared_ptr<void> keep, std::int32_t face,
                         bool forced, double min_length);
    node_ptr play_motion(UNIT_ID unit, std::uint32_t state, double min_length, std::shared_ptr<void> keep);
    node_ptr play_state_motion(UNIT_ID unit, std::uint32_t state, std::weak_ptr<void> owner, std::shared_ptr<void> keep,
                               bool allow_duplicate);
    node_ptr dead(UNIT_ID unit, bool instant);

    // ---- side-shows (battle_view/actor/popups.cpp)
    // The singly record's effect at one unit (its area given), placed by the unit's volume.
    node_ptr play_singly_effect(std::int32_t singly_id, const grid_rect_t* origin, UNIT_ID unit,
                                const grid_rect_t* area);
    // Pop-ups above the centre of the target rectangle, raised by the unit's height.
    node_ptr pop_levelup(const grid_rect_t& target, UNIT_ID unit, bool sound);
    node_ptr pop_number(const grid_rect_t& target, UNIT_ID unit, double value, bool negative);
    node_ptr pop_subject(const grid_rect_t& target, UNIT_ID unit, float height_offset);
    // The number between the centres of two rectangles, at the unit's height.
    node_ptr pop_number_between(const grid_rect_t& target, const grid_rect_t& other, UNIT_ID unit, double value,
                                bool negative);

    // The projectile command of a "btEffect" record (battle_view/actor/projectiles.h), timed by the
    // record, or by the caller.
    node_ptr make_effect_command(std::int32_t id, const effect_user_t* user, std::uint32_t direction,
                                 const std::vector<const grid_float_t*>& targets,
                                 const std::vector<const grid_float_t*>& second,
                                 const std::vector<grid_point_t>& cells, adjust_t adjust);
    node_ptr make_timed_effect_command(std::int32_t id, const effect_user_t* user, std::uint32_t direction,
                                       const std::vector<const grid_float_t*>& targets,
                                       const std::vector<const grid_float_t*>& second,
                                       const std::vector<grid_point_t>& cells, const effect_timing_t* timing,
                                       adjust_t adjust);

    // ---- queries
    bool is_actor_fading(UNIT_ID unit);
    bool is_actor_flagged(UNIT_ID unit);
    // {width, height + extra}; {0, 0} without an actor.
    std::pair<float, float> get_actor_volume(UNIT_ID unit, float extra_height);
    double motion_length(UNIT_ID unit, const u8string_t& name);
    double state_motion_length(UNIT_ID unit, std::uint32_t state);
    // The timing of a motion on the unit's body, or zeros; always a copy.
    puppet::played_timing_t motion_timing(UNIT_ID unit, const u8string_t& name);
    puppet::played_timing_t puppet_motion_timing(std::int32_t info_id, const u8string_t& name);
    // The length of a motion of the body of an actor record, loaded for the question (no actor
    // needs to stand yet); 0 without the body or the motion.
    double puppet_motion_length(std::int32_t info_id, const u8string_t& name);
    // One node standing for the pending commands of the units in driver container 0 or 1.
    node_ptr gather_actor_commands(int which, UNIT_ID unit);
    node_ptr gather_actor_commands(int which, const std::vector<UNIT_ID>& units);
};

} // namespace tovel::Interface
