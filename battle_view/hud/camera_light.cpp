// The camera commands (look targets, look points, the orbit channels, shakes) and the field
// lights that live while their owners do, fading in and out in the 3D layer's light slots.
#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include "battle_view/actor/actor.h"
#include "battle/floor/grid_types.h"
#include "battle_view/hud/field_commands.h"
#include "battle_view/hud/interface.h"
#include "engine/core/core.h"
#include "engine/core/has_3d.h"

namespace tovel::Interface {

namespace {
// Stands for "not given" in the camera commands. It must be tested with isnan, since NaN compares
// unequal even to itself.
constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();
} // namespace

// A light in one slot of the 3D layer: fades in while its target lives, fades out once the
// target is gone, then frees the slot. The view detaches it from the layer when it goes.
class light_node_t : public advancer::node_t, public suicider::node_t {
public:
    // Covers a node that goes without finishing its fade-out. After detach_lights the layer is
    // null and this does nothing.
    ~light_node_t() override { free_slot(); }

    // Setting the slot to -1 makes a second call harmless: by then the slot may belong to another
    // light, which must not be switched off.
    void free_slot()
    {
        if (layer && slot >= 0) {
            layer->scene.env.lightEnable[slot] = 0;
            slot = -1;
        }
    }

    // Sets a colour to a fraction of another: red 0.8 at 0.25 gives 0.2. An all-zero source leaves
    // the output as it was, which works because the output is already black or equal to the source
    // in both fades.
    static void scale(D3DCOLORVALUE& out, const D3DCOLORVALUE& from, float f)
    {
        if (from.r == 0 && from.g == 0 && from.b == 0 && from.a == 0)
            return;
        out = {from.r * f, from.g * f, from.b * f, from.a * f};
    }

    // Sends the current state to the slot. A point light's coordinate that is NaN goes out as 0;
    // the change is made on a copy, so the stored position keeps its NaN. Needs a layer and a slot
    // that isn't freed.
    void write()
    {
        D3DLIGHT9 shown = current;
        if (requested.Type == D3DLIGHT_POINT) {
            if (std::isnan(requested.Position.x))
                shown.Position.x = 0;
            if (std::isnan(requested.Position.y))
                shown.Position.y = 0;
            if (std::isnan(requested.Position.z))
                shown.Position.z = 0;
        }
        layer->set_light(slot, shown);
    }

    // Runs the phases: -1 fades in, 0 is steady, 1 fades out. An expired target can't come back,
    // so the phase moves forward only.
    bool advance(advancer::state_t& record) override
    {
        // Tested before the running flag, so that a detached light leaves even while time stands
        // still.
        if (!layer) {
            suicide();
            return true;
        }
        if (!record.running || slot < 0)
            return true;
        const bool live = !target.expired();
        if (live) {
            if (phase == -1) {
                elapsed += record.advance_time;
                // The division is reached just when fade_in is above elapsed, so it can't be by
                // zero. With a fade_in of 2 and 0.5 elapsed the light shows a quarter of its
                // colours.
                if (elapsed < fade_in) {
                    const float f = float(elapsed / fade_in);
                    scale(current.Diffuse, requested.Diffuse, f);
                    scale(current.Specular, requested.Specular, f);
                    scale(current.Ambient, requested.Ambient, f);
                } else {
                    phase = 0;
                    // Copies the request whole, so the steady light has the exact colours and not
                    // the last fraction.
                    current = requested;
                }
            }
        } else {
            // Runs once, on the first step after the target is gone. The fade-out starts from the
            // brightness reached so far: a light lost at a quarter of its fade-in falls from that
            // quarter, without a jump to full.
            if (phase != 1) {
                requested = current;
                elapsed = 0.0;
                phase = 1;
            }
            elapsed += record.advance_time;
            // A fade_out of zero ends here in the same step, before the division below. The slot
            // is free for another light at once, even if the node itself lives a little longer.
            if (elapsed >= fade_out) {
                free_slot();
                suicide();
                return true;
            }
            const float f = float(1.0 - elapsed / fade_out);
            scale(current.Diffuse, requested.Diffuse, f);
            scale(current.Specular, requested.Specular, f);
            scale(current.Ambient, requested.Ambient, f);
        }
        write();
        return true;
    }

    // Not owned. detach_lights sets it to null, and the node then removes itself at its next
    // advance.
    core::has_3d_t::implement_t* layer = nullptr;
    std::int32_t slot = -1;
    // Weak, so the light follows its owner's life without prolonging it.
    std::weak_ptr<void> target;
    // The full-strength light during the fade-in and the steady phase; during the fade-out, the
    // state the fade began from.
    D3DLIGHT9 requested{};
    // What the slot shows now, apart from the NaN coordinates that write replaces.
    D3DLIGHT9 current{};
    double fade_in = 0.0;
    double fade_out = 0.0;
    // Time spent in the running fade; it starts again from zero for the fade-out.
    double elapsed = 0.0;
    std::int32_t phase = -1;
};

namespace {

// The lights each view started, by view.
std::map<const implement_t*, std::vector<std::weak_ptr<light_node_t>>>& view_lights()
{
    // The view's address is just a key and the lights are held weakly. detach_lights must drop the
    // entry when the view goes, or a later view at the same address would inherit it.
    static std::map<const implement_t*, std::vector<std::weak_ptr<light_node_t>>> lights;
    return lights;
}

D3DLIGHT9 to_light(const light_spec_t& s)
{
    // Starts from zeros, then copies the spec field by field. The type is cast without a check, so
    // the spec must already hold a D3DLIGHTTYPE number.
    D3DLIGHT9 l{};
    l.Type = static_cast<D3DLIGHTTYPE>(s.type);
    l.Diffuse = {s.diffuse[0], s.diffuse[1], s.diffuse[2], s.diffuse[3]};
    l.Specular = {s.specular[0], s.specular[1], s.specular[2], s.specular[3]};
    l.Ambient = {s.ambient[0], s.ambient[1], s.ambient[2], s.ambient[3]};
    l.Position = {s.position[0], s.position[1], s.position[2]};
    l.Direction = {s.direction[0], s.direction[1], s.direction[2]};
    l.Range = s.range;
    l.Falloff = s.falloff;
    l.Attenuation0 = s.attenuation[0];
    l.Attenuation1 = s.attenuation[1];
    l.Attenuation2 = s.attenuation[2];
    l.Theta = s.theta;
    l.Phi = s.phi;
    return l;
}

} // namespace

// Builds a command; the slot is looked for when the command runs. The callback holds the target
// strongly, so the light can't begin to fade out while the callback's own copy of the target
// exists, even if all other holders have let go.
node_ptr interface_t::light(std::shared_ptr<void> target, const light_spec_t& spec, double fade_in, double fade_out)
{
    implement_t* v = view;
    return with_args(std::make_shared<callback_t>(
                         v,
                         [v, target, spec, fade_in, fade_out]() {
                             if (!target || !v->layer3d || !v->core)
                                 return;
                             auto& layer = v->layer3d->implementation();
                             const int slot = layer.find_free_light();
                             if (slot < 0)
                                 return; // every slot in use: the light is dropped
                             auto node = std::make_shared<light_node_t>();
                             node->layer = &layer;
                             node->slot = slot;
                             node->target = target;
                             node->requested = to_light(spec);
                             node->current = node->requested;
                             node->fade_in = fade_in;
                             node->fade_out = fade_out;
                             // With a fade-in the light starts black and keeps its position, range
                             // and the rest. Without one it starts in the steady phase at full
                             // colours.
                             if (fade_in > 0.0) {
                                 node->current.Diffuse = {0, 0, 0, 0};
                                 node->current.Specular = {0, 0, 0, 0};
                                 node->current.Ambient = {0, 0, 0, 0};
                             } else {
                                 node->phase = 0;
                             }
                             // The slot gets its data before it is switched on, so it can't show
                             // what an earlier light left there.
                             node->write();
                             layer.scene.env.lightEnable[slot] = 1;
                             auto& lights = view_lights()[v];
                             // Lights that have ended are cleared out when the next one starts,
                             // which keeps the list from growing through a long battle.
                             std::erase_if(lights, [](const auto& l) { return l.expired(); });
                             // The view's list is weak and the local pointer ends with this
                             // callback, so from here the core's lists keep the node alive.
                             lights.push_back(node);
                             v->core->advance_nodes().push(std::shared_ptr<advancer::node_t>(node));
                             suicider::add_to_owner(v->core->owned(), std::shared_ptr<suicider::node_t>(node));
                         }),
                     arg_list("light", "target fade_in fade_out", target, fade_in, fade_out));
}

// Cuts a view's lights loose from its 3D layer. It must run while the layer still exists, since
// the nodes hold it by a raw pointer and may outlive it. A view that started no lights has no
// entry, and nothing happens.
void detach_lights(implement_t* view)
{
    auto& all = view_lights();
    const auto found = all.find(view);
    if (found == all.end())
        return;
    for (const auto& l : found->second) {
        if (auto node = l.lock()) {
            // The slot goes first, because freeing it needs the layer pointer that the next line
            // clears.
            node->free_slot();
            node->layer = nullptr;
        }
    }
    all.erase(found);
}

// The unit is looked up when the command runs, so it may appear after the command is built. If it
// isn't found, the previous subject stays.
node_ptr interface_t::set_camera_subject(UNIT_ID unit)
{
    implement_t* v = view;
    return with_args(std::make_shared<callback_t>(v,
                                                  [v, unit]() {
                                                      if (auto actor = find_actor_by_unit(v, unit))
                                                          v->camera_subject = actor;
                                                  }),
                     arg_list("set_camera_subject", "unit", unit_arg(unit)));
}

node_ptr interface_t::look_at_unit(UNIT_ID unit)
{
    implement_t* v = view;
    return with_args(std::make_shared<callback_t>(v, [v, unit]() { v->look_at_unit(unit); }),
                     arg_list("look_at_unit", "unit", unit_arg(unit)));
}

// Turns grid coordinates into world ones, five units to a cell with the origin in the middle. The
// grid's y runs against the world's z. On a grid 10 wide and 8 high, the point (7, 2) gives x = (7
// - 5) * 5 = 10 and z = (8 - 1 - 2 - 4) * 5 = 5. A height not given is 0, and the NaN speed picks
// the layer's default.
node_ptr interface_t::look_at_grid_point(float x, float y, float height)
{
    const float w = float(stratum::floor_grid_width), h = float(stratum::floor_grid_height);
    const float wx = (x - w / 2.0f) * 5.0f;
    const float wz = (h - 1.0f - y - h / 2.0f) * 5.0f;
    return view->look_at(wx, std::isnan(height) ? 0.0f : height, wz, nan_f);
}

node_ptr interface_t::look_at_cell(const stratum::grid_rect_t& rect, float height_offset)
{
    // Aims at the centre of the rectangle. The conversion is the same as in look_at_grid_point,
    // and the two must change together.
    const auto centre = stratum::grid_cell_centre(rect);
    const float w = float(stratum::floor_grid_width), h = float(stratum::floor_grid_height);
    const float wx = (centre.x - w / 2.0f) * 5.0f;
    const float wz = (h - 1.0f - centre.y - h / 2.0f) * 5.0f;
    return view->look_at(wx, std::isnan(height_offset) ? 0.0f : height_offset, wz, nan_f);
}

// A unit without an actor drops the target held so far, so the camera doesn't go on following the
// previous unit.
void implement_t::look_at_unit(UNIT_ID unit)
{
    if (!find_actor_by_unit(this, unit)) {
        look_target.reset();
        look_state = 0;
        return;
    }
    set_look_target(unit);
}

// Moves the point the camera looks at. A NaN speed leaves the choice to the layer's default; a
// given one, zero included, applies to all three axes. Callers check the point for NaN themselves,
// as look_at does.
void implement_t::move_look_point(const vec3& point, float speed)
{
    if (!layer3d)
        return;
    auto& layer = layer3d->implementation();
    const float p[3] = {point.x, point.y, point.z};
    if (std::isnan(speed))
        layer.set_camera_target_default(p);
    else
        layer.set_camera_target_all(p, speed);
}

// Clears the same two fields as look_at_unit does for a missing unit, when the command's turn
// comes.
std::shared_ptr<driver::node_t> implement_t::release_look_target()
{
    return with_args(std::make_shared<callback_t>(this,
                                                  [this]() {
                                                      look_target.reset();
                                                      look_state = 0;
                                                  }),
                     arg_list("release_look_target", ""));
}

std::shared_ptr<driver::node_t> implement_t::snap_camera()
{
    return with_args(std::make_shared<callback_t>(this,
                                                  [this]() {
                                                      // A live look target that is free to be followed
                                                      // wins over the camera subject. Otherwise the look
                                                      // point goes to the subject's displayed position
                                                      // with speed 0, and with no living subject the
                                                      // camera stays as it is.
                                                      if (!look_target.expired() && look_target_free()) {
                                                          follow_look_target();
                                                          return;
                                                      }
                                                      if (auto subject = camera_subject.lock())
                                                          move_look_point(subject->display_position, 0.0f);
                                                  }),
                     arg_list("snap_camera", ""));
}

std::shared_ptr<driver::node_t> implement_t::look_at(float x, float y, float z, float speed)
{
    return with_args(std::make_shared<callback_t>(this,
                                                  [this, x, y, z, speed]() {
                                                      // One missing coordinate cancels the whole move; the
                                                      // others are not applied by themselves.
                                                      if (std::isnan(x) || std::isnan(y) || std::isnan(z))
                                                          return;
                                                      move_look_point(vec3{x, y, z}, speed);
                                                  }),
                     arg_list("look_at", "x y z speed", x, y, z, speed));
}

std::shared_ptr<driver::node_t> implement_t::shake_camera(float value, double time)
{
    return with_args(std::make_shared<callback_t>(this,
                                                  [this, value, time]() {
                                                      // The layer is checked when the command runs, so a
                                                      // view without a 3D scene just skips the shake.
                                                      if (layer3d)
                                                          layer3d->implementation().add_fade(value, time);
                                                  }),
                     arg_list("shake_camera", "value time", value, time));
}

namespace {

// One orbit or lens channel: 0 axis, 1 angle, 2 distance, 3 field of view, 4 aspect.
void set_channel(implement_t& view, int channel, float value, float speed)
{
    // A value marks the channel as overridden; NaN gives an overridden channel back to the scene's
    // loaded default, and leaves it alone otherwise. After set_fov(50) a first set_fov(NaN)
    // restores the default, and a second one does nothing, speed included. The mark changes even
    // when there is no 3D layer.
    bool& overridden = view.camera_overrides[channel];
    if (!std::isnan(value)) {
        overridden = true;
    } else if (overridden) {
        overridden = false;
    } else {
        return;
    }
    if (!view.layer3d)
        return;
    auto& scene = view.layer3d->implementation().scene;
    const auto& defaults = scene.env_loaded;
    float* target = nullptr;
    float* lag = nullptr;
    switch (channel) {
    case 0:
        // Must come before the address is taken: the call may put a fresh copy in place of a
        // shared record, and the write has to land in that copy. The same holds for the other two
        // orbit channels.
        graphic::cow_camera(scene.target_camera);
        target = &scene.target_camera->yaw;
        lag = &scene.lag_record->yaw;
        if (std::isnan(value))
            value = defaults.camera.yaw;
        break;
    case 1:
        graphic::cow_camera(scene.target_camera);
        target = &scene.target_camera->pitch;
        lag = &scene.lag_record->pitch;
        if (std::isnan(value))
            value = defaults.camera.pitch;
        break;
    case 2:
        graphic::cow_camera(scene.target_camera);
        target = &scene.target_camera->distance;
        lag = &scene.lag_record->distance;
        if (std::isnan(value))
            value = defaults.camera.distance;
        break;
    // Channels 3 and 4 keep their target and speed apart from the camera records, so this case
    // does all its work itself and returns.
    default: {
        // The lens: field of view and aspect of the projection the 3D layer eases towards.
        const int i = channel - 3;
        if (std::isnan(value))
            value = i == 0 ? defaults.perspective.fov : defaults.perspective.aspect;
        if (std::isnan(speed))
            speed = defaults.perspectiveSmoothing[i];
        // The lens is copied, changed and swapped in, so anyone holding the old one sees no
        // change. The copy also keeps the other value: setting the field of view leaves the aspect
        // as it was.
        auto lens = std::make_shared<_FLDPERS>(*scene.target_perspective);
        (i == 0 ? lens->fov : lens->aspect) = value;
        scene.target_perspective = std::move(lens);
        scene.env.perspectiveSmoothing[i] = speed;
        return;
    }
    }
    *target = value;
    // A speed not given is the channel's default, not whatever the last command left.
    if (std::isnan(speed))
        speed = defaults.cameraSmoothing[3 + channel];
    // The call may replace the lag record, so the address found in the switch could belong to the
    // old one. It is looked up again afterwards, before the speed is written.
    graphic::cow_camera(scene.lag_record);
    lag = channel == 0 ? &scene.lag_record->yaw : channel == 1 ? &scene.lag_record->pitch : &scene.lag_record->distance;
    *lag = speed;
}

} // namespace

// This and the next four share set_channel's rule: a NaN value returns the channel to its default,
// and a NaN speed means the default speed.
void implement_t::set_axis(float value, float speed) { set_channel(*this, 0, value, speed); }
void implement_t::set_angle(float value, float speed) { set_channel(*this, 1, value, speed); }
void implement_t::set_distance(float value, float speed) { set_channel(*this, 2, value, speed); }
void implement_t::set_fov(float value, float speed) { set_channel(*this, 3, value, speed); }
void implement_t::set_aspect(float value, float speed) { set_channel(*this, 4, value, speed); }

// One glide for all three axes. NaN is passed on as three NaNs, which the other overload reads as
// "keep the current lag".
void implement_t::set_orbit(float axis, float angle, float distance, float glide)
{
    if (std::isnan(glide)) {
        set_orbit(axis, angle, distance, vec3{nan_f, nan_f, nan_f});
        return;
    }
    set_orbit(axis, angle, distance, vec3{glide, glide, glide});
}

// Moves the whole orbit in one call to the layer. Any NaN among axis, angle and distance cancels
// it, unlike the single channels, where NaN means the default. It doesn't touch the override
// marks, so a later set_axis(NaN) won't undo it unless set_axis had set the axis before.
void implement_t::set_orbit(float axis, float angle, float distance, const vec3& glide)
{
    if (std::isnan(axis) || std::isnan(angle) || std::isnan(distance) || !layer3d)
        return;
    auto& layer = layer3d->implementation();
    const auto& scene = layer.scene;
    float g[3] = {glide.x, glide.y, glide.z};
    const bool all_nan = std::isnan(g[0]) && std::isnan(g[1]) && std::isnan(g[2]);
    // With no glide given at all, the target's present lag on x, y and z is used again, so the
    // move keeps the speeds already in force.
    if (all_nan) {
        g[0] = scene.lag_record->x;
        g[1] = scene.lag_record->y;
        g[2] = scene.lag_record->z;
    } else if (std::isnan(g[0]) || std::isnan(g[1]) || std::isnan(g[2])) {
        const auto& home = scene.env_loaded.camera;
        const graphic::vec3_t o = graphic::orbit_vector(home.yaw, home.pitch, -home.distance);
        const float eye[3] = {home.x + o.x, home.y + o.y, home.z + o.z};
        for (int i = 0; i < 3; ++i)
            if (std::isnan(g[i]))
                g[i] = eye[i];
    }
    layer.move_camera(axis, angle, distance, g);
}

std::shared_ptr<driver::node_t> implement_t::look_at_point(const vec3& point, const vec3& speeds)
{
    return with_args(std::make_shared<callback_t>(this,
                                                  [this, point, speeds]() {
                                                      // The point must be complete, but each speed may be
                                                      // missing by itself.
                                                      if (std::isnan(point.x) || std::isnan(point.y) ||
                                                          std::isnan(point.z) || !layer3d)
                                                          return;
                                                      auto& layer = layer3d->implementation();
                                                      const float p[3] = {point.x, point.y, point.z};
                                                      const float given[3] = {speeds.x, speeds.y, speeds.z};
                                                      // Read when the command runs, so a missing speed is
                                                      // the one in force then and not the loaded default.
                                                      // Speeds of (0.5, NaN, NaN) over a lag of (1, 2, 3)
                                                      // give (0.5, 2, 3).
                                                      const float home[3] = {layer.scene.lag_record->x,
                                                                             layer.scene.lag_record->y,
                                                                             layer.scene.lag_record->z};
                                                      float s[3];
                                                      for (int i = 0; i < 3; ++i)
                                                          s[i] = std::isnan(given[i]) ? home[i] : given[i];
                                                      layer.set_camera_target(p, s);
                                                  }),
                     arg_list("look_at_point", "x y z speed_x speed_y speed_z", point.x, point.y, point.z, speeds.x,
                              speeds.y, speeds.z));
}

// Sets the three channels one by one, so each may be NaN without stopping the others: with just an
// angle given, the angle changes, and axis and distance return to their defaults if they were
// overridden.
std::shared_ptr<driver::node_t> implement_t::orbit_to(float axis, float angle, float distance, float speed)
{
    return with_args(std::make_shared<callback_t>(this,
                                                  [this, axis, angle, distance, speed]() {
                                                      set_axis(axis, speed);
                                                      set_angle(angle, speed);
                                                      set_distance(distance, speed);
                                                  }),
                     arg_list("orbit_to", "axis angle distance speed", axis, angle, distance, speed));
}

// The same with a speed for each channel, packed as x for the axis, y for the angle and z for the
// distance. A NaN among them falls back to that channel's default speed.
std::shared_ptr<driver::node_t> implement_t::orbit_to(float axis, float angle, float distance, const vec3& speeds)
{
    return with_args(std::make_shared<callback_t>(this,
                                                  [this, axis, angle, distance, speeds]() {
                                                      set_axis(axis, speeds.x);
                                                      set_angle(angle, speeds.y);
                                                      set_distance(distance, speeds.z);
                                                  }),
                     arg_list("orbit_to", "axis angle distance speed_axis speed_angle speed_distance", axis, angle,
                              distance, speeds.x, speeds.y, speeds.z));
}

// Goes through set_orbit and not the channels: all three values are needed, and one NaN makes the
// command do nothing.
std::shared_ptr<driver::node_t> implement_t::orbit_direct(float axis, float angle, float distance, float glide)
{
    return with_args(std::make_shared<callback_t>(
                         this, [this, axis, angle, distance, glide]() { set_orbit(axis, angle, distance, glide); }),
                     arg_list("orbit_direct", "axis angle distance glide", axis, angle, distance, glide));
}

// Here the glide is given per world axis x, y and z, not per channel as in orbit_to.
std::shared_ptr<driver::node_t> implement_t::orbit_direct(float axis, float angle, float distance, const vec3& glide)
{
    return with_args(std::make_shared<callback_t>(
                         this, [this, axis, angle, distance, glide]() { set_orbit(axis, angle, distance, glide); }),
                     arg_list("orbit_direct", "axis angle distance glide_x glide_y glide_z", axis, angle, distance,
                              glide.x, glide.y, glide.z));
}

// Both lens values go through their channels, so a NaN aspect gives an overridden aspect back to
// the default.
std::shared_ptr<driver::node_t> implement_t::lens_to(float fov, float aspect, float speed)
{
    return with_args(std::make_shared<callback_t>(this,
                                                  [this, fov, aspect, speed]() {
                                                      set_fov(fov, speed);
                                                      set_aspect(aspect, speed);
                                                  }),
                     arg_list("lens_to", "fov aspect speed", fov, aspect, speed));
}

// Leaves the aspect and its override untouched, which passing NaN to the three-value form would
// not.
std::shared_ptr<driver::node_t> implement_t::lens_to(float fov, float speed)
{
    return with_args(std::make_shared<callback_t>(this, [this, fov, speed]() { set_fov(fov, speed); }),
                     arg_list("lens_to", "fov speed", fov, speed));
}

std::shared_ptr<driver::node_t> implement_t::clear_actor_marks()
{
    return with_args(std::make_shared<callback_t>(this,
                                                  [this]() {
                                                      // Visits the actors present when the command runs;
                                                      // an entry may hold no actor and is skipped.
                                                      for (auto& [unit, actor] : actors)
                                                          if (actor) {
                                                              // The flag is cleared before the update, so that the
                                                              // update works from the new state.
                                                              actor->marker.in_set = false;
                                                              actor->marker.update(this);
                                                          }
                                                  }),
                     arg_list("clear_actor_marks", ""));
}

} // namespace tovel::Interface
