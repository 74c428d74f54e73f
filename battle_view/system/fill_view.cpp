// Plain commands of the battle turned into the facade's commands.
#include "battle_view/system/fill_view.h"

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "battle_view/actor/actor_info.h"
#include "battle_view/actor/creators.h"
#include "battle_view/hud/field_commands.h"
#include "battle_view/hud/interface.h"
#include "battle/system/actor_records.h"
#include "battle/system/system.h"
#include "battle/unit/unit.h"
#include "engine/core/core.h"
#include "engine/core/has_3d.h"
#include "engine/host/host.h"
#include "foundation/strings/shared_string.h"

namespace tovel::battle {

namespace {

using Interface::node_ptr;

// A value the command does not carry reads as NaN, which keeps it apart from a given 0. Commands
// may therefore be shorter than the positions read below, and the NaN travels on to the view's
// setters.
float value_at(const system_t::fill_command_t& c, size_t i)
{
    return i < c.values.size() ? float(c.values[i]) : std::nanf("");
}

// The times a command carries from index `at` on: one time for every axis, or three.
Interface::vec3 times_at(const system_t::fill_command_t& c, size_t at, bool three)
{
    // With three set, the times are the values at, at + 1 and at + 2: look_at_timed passes 4 and
    // so reads values 4, 5 and 6. Without it the first time serves every axis.
    const float first = value_at(c, at);
    if (!three)
        return Interface::vec3{first, first, first};
    return Interface::vec3{first, value_at(c, at + 1), value_at(c, at + 2)};
}

// Values are read by position, so each branch fixes the layout its sender must follow. An unknown
// name gives null, which the caller drops.
node_ptr make_command(Interface::interface_t& f, const system_t::fill_command_t& c)
{
    Interface::implement_t* view = f.view;
    const std::string& n = c.name;
    if (n == "release_look_target")
        return view->release_look_target();
    if (n == "light") {
        Interface::light_spec_t spec;
        // The layout is 14 values: type at 0, diffuse at 1 to 4, position at 5 to 7, range at 8,
        // attenuation at 9 to 11, and two more at 12 and 13 passed on beside the record.
        spec.type = int32_t(value_at(c, 0));
        for (size_t i = 0; i < 4; ++i)
            spec.diffuse[i] = value_at(c, 1 + i);
        for (size_t i = 0; i < 3; ++i)
            spec.position[i] = value_at(c, 5 + i);
        spec.range = value_at(c, 8);
        for (size_t i = 0; i < 3; ++i)
            spec.attenuation[i] = value_at(c, 9 + i);
        return f.light(std::shared_ptr<void>(c.owner), spec, value_at(c, 12), value_at(c, 13));
    }
    if (n == "callback")
        return view->callback(std::shared_ptr<void>(c.owner));
    // Both look forms take the point from values 0 to 2 and their time from 4 on; value 3 is not
    // read.
    if (n == "look_at")
        return view->look_at(value_at(c, 0), value_at(c, 1), value_at(c, 2), value_at(c, 4));
    if (n == "look_at_timed")
        return view->look_at_point(Interface::vec3{value_at(c, 0), value_at(c, 1), value_at(c, 2)},
                                   times_at(c, 4, true));
    if (n == "set_field_of_view")
        return view->lens_to(value_at(c, 0), value_at(c, 1));
    if (n == "set_projection")
        return view->lens_to(value_at(c, 0), value_at(c, 1), value_at(c, 2));
    // The set forms drive each orbit channel on its own; the tweens glide the eye as one.
    if (n == "set_orbit")
        return view->orbit_to(value_at(c, 0), value_at(c, 1), value_at(c, 2), value_at(c, 3));
    if (n == "set_orbit_timed")
        return view->orbit_to(value_at(c, 0), value_at(c, 1), value_at(c, 2), times_at(c, 3, true));
    if (n == "tween_orbit")
        return view->orbit_direct(value_at(c, 0), value_at(c, 1), value_at(c, 2), value_at(c, 3));
    if (n == "tween_orbit_timed")
        return view->orbit_direct(value_at(c, 0), value_at(c, 1), value_at(c, 2), times_at(c, 3, true));
    if (n == "log_line")
        return f.log(uint64_t(value_at(c, 0)), make_shared_wstring(c.text));
    if (n == "wait_time")
        return view->wait_time(value_at(c, 0));
    // Each character of the text is cast to a single char, so a sound name has to be plain ASCII
    // to arrive intact.
    if (n == "play_se")
        return f.play_se(shared_string(std::string(c.text.begin(), c.text.end()).c_str()), value_at(c, 0));
    // The first value is converted directly because value_at goes through float, whose 24
    // significant bits would turn 0x10000051 into 0x10000060. An empty list gives 0 here, not NaN.
    if (n == "show_kotodama_popup")
        return view->pop_result_kind(uint32_t(c.values.empty() ? 0 : c.values[0]), int32_t(value_at(c, 1)),
                                     int32_t(value_at(c, 2)));
    if (n == "show_youkon_popup")
        return view->pop_result_image(int32_t(value_at(c, 1)), int32_t(value_at(c, 2)));
    // The set drops repeated ids, and a command without values asks for an update with an empty
    // set.
    if (n == "update_markers") {
        std::set<Interface::UNIT_ID> units;
        for (double v : c.values)
            units.insert(Interface::UNIT_ID(v));
        return f.update_markers(units);
    }
    if (n == "footer_text")
        return Interface::make_footer_text_command(
            view, Interface::UNIT_ID(c.values.empty() ? 0u : uint32_t(c.values[0])), make_shared_wstring(c.text));
    if (n == "reveal_radar")
        return Interface::make_radar_update_command(view, true);
    return nullptr;
}

} // namespace

// The skip state and the aspect ratios are filled in before the layer is checked, so they are
// valid even without one; the camera fields then keep their defaults.
system_t::camera_state_t read_camera_state(const Interface::implement_t& view)
{
    system_t::camera_state_t state;
    state.skipping = core::is_skip_requested();
    state.display_aspect = host::record.display_aspect;
    state.screen_aspect = host::record.screen_aspect;
    if (!view.layer3d)
        return state;
    const core::has_3d_t::implement_t& layer = view.layer3d->implementation();
    const auto& scene = layer.scene;
    // The orbit the camera is heading for: where the player's turns and the last look left it.
    if (scene.target_camera) {
        state.yaw = scene.target_camera->yaw;
        state.pitch = scene.target_camera->pitch;
        state.distance = scene.target_camera->distance;
    }
    // The live camera's eye-to-target distance, as drawn this frame.
    state.eye_distance = scene.env.camera.distance;
    // The field's own camera: what a changed orbit goes back to.
    state.saved_yaw = scene.env_loaded.camera.yaw;
    state.saved_pitch = scene.env_loaded.camera.pitch;
    state.saved_distance = scene.env_loaded.camera.distance;
    // The default time comes from the lag record's distance entry; without a record the field
    // keeps its initial value.
    if (scene.lag_record)
        state.default_time = scene.lag_record->distance;
    return state;
}

// The three callbacks stored in the battle capture the facade as a plain pointer. The facade must
// stay alive for as long as the battle may call them.
void connect_fill_view(system_t& battle, Interface::interface_t& facade)
{
    Interface::interface_t* f = &facade;
    battle.fill_view = [f](const system_t::fill_command_t& command) {
        node_ptr node = make_command(*f, command);
        if (!node)
            return;
        // Container 1 is the unit sequences; every other number falls to the shared sequence.
        driver::container_t* container = command.container == 1 ? f->get_unit_sequences() : f->get_shared_state();
        // With after_queued the node goes onto what gather_all returns instead of straight onto
        // the container.
        if (command.after_queued)
            container->gather_all()->push(node);
        else
            container->push(node);
    };
    // The view is dereferenced on each call, so the facade must have one whenever the camera state
    // is asked for.
    battle.camera_state = [f] { return read_camera_state(*f->view); };
    // Asked when the unit's actor is only queued: the death motion of the body it will have.
    battle.death_motion_length = [f](const unit::unit_t& unit) {
        // The model id comes from a record built out of the unit itself, so the length can be
        // found before the actor exists.
        return f->puppet_motion_length(make_unit_actor_record(unit).model_id, Interface::actor_state_motion_name(7).name);
    };
}

} // namespace tovel::battle
