// The build-up effect, the camp's effect layer and its fixed 3D view.
#include "camp/core/buildup_effect.h"

#include <d3d9.h>
#include <d3dx9.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "camp/core/camp_sound.h"
#include "camp/core/solid_flash.h"
#include "camp/core/system.h"
#include "data/tuning.h"
#include "effect_engine/draw_context.h"
#include "effect_engine/effect.h"
#include "effect/visual/light_fade.h"
#include "effect/visual2/upper.h"
#include "engine/graphic/blend.h"
#include "engine/graphic/device_link.h"
#include "engine/graphic/guards.h"
#include "engine/graphic/shared_values.h"
#include "engine/host/host.h"
#include "graphics/d3d_app.h"

namespace tovel::camp {

namespace {

constexpr float camp_view_fov = 0.19634955f; // pi / 16
constexpr double degrees = 0.017453292;
constexpr std::int32_t effect_draw_key = 0x7FFF8015;

// Held weakly, so this record never keeps the layer alive once its owners let go of it.
std::weak_ptr<effects_t>& live_effects()
{
    static std::weak_ptr<effects_t> live;
    return live;
}

pillar_observer_t& pillar_observer()
{
    static pillar_observer_t observer;
    return observer;
}

// Draws one effect group with a blend preset under the shared world matrix.
void draw_group(int group, int preset)
{
    // A preset that isn't there leaves the blend of the group before in force.
    if (const auto& blend = graphic::raw_blend_ex_preset(preset))
        graphic::apply_blend_ex(*blend);
    graphic::apply_world_transform(graphic::identity_matrix());
    DrawEffects(group, -1);
}

void draw_camp_effect_groups()
{
    IDirect3DDevice9* device = graphic::current_device();
    // The guards must stand before the first state change below, because they put back what they
    // found when they were made.
    graphic::draw3d_state_guard_t guard;
    // The states this pass sets, each put back whatever the 3D guard keeps.
    graphic::guard_stack_t states;
    for (const D3DRENDERSTATETYPE state : {D3DRS_FOGENABLE, D3DRS_LIGHTING, D3DRS_SPECULARENABLE, D3DRS_ALPHAREF,
                                           D3DRS_ALPHABLENDENABLE, D3DRS_ZENABLE, D3DRS_ZWRITEENABLE})
        states.push<graphic::render_state_guard_t>(state);
    // The blend is captured before the groups apply their presets and is put back by hand at the
    // end, while the guards are still in place.
    graphic::blend_ex_holder_t captured;
    const bool have_blend = graphic::capture_blend_ex(captured);
    if (device) {
        device->SetRenderState(D3DRS_FOGENABLE, FALSE);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
        device->SetRenderState(D3DRS_ALPHAREF, 8);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    }
    EffectDrawContext().Begin();
    ApplyEffectLights();
    if (device) {
        device->SetRenderState(D3DRS_ZENABLE, TRUE);
        device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    }
    // Group 0 goes first, with depth test and depth writes on. The later groups run without
    // either, so their call order (6, 2, 5) decides which of them lies on top.
    draw_group(0, 1);
    if (device) {
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    }
    draw_group(6, 3);
    draw_group(2, 1);
    draw_group(5, 2);
    EffectDrawContext().End();
    if (have_blend && captured)
        graphic::apply_blend_ex(*captured);
}

} // namespace

// ---- the layer ----

effects_t::effects_t() { order = effect_draw_key; }

// Time is taken off only while the record is running, but the effects are updated as long as the
// countdown is above zero. When it runs out with effects still alive it is set to 1.0, and this
// repeats until a check finds none; that step itself updates nothing. The return value is true on
// every path, and the node leaves through suicide().
bool effects_t::advance(advancer::state_t& record)
{
    if (record.running)
        countdown -= record.advance_time;
    if (countdown > 0.0) {
        EffectDrawContext().Begin();
        ApplyEffectLights();
        UpdateEffects(record.advance_time);
        if (EffectDrawContext().active)
            EffectDrawContext().End();
        return true;
    }
    if (LiveEffectCount() > 0) {
        countdown = 1.0;
        return true;
    }
    suicide();
    return true;
}

void effects_t::draw(draw::context_t&)
{
    if (countdown > 0.0)
        draw_in_camp_view(draw_camp_effect_groups);
}

std::shared_ptr<effects_t> camp_effects()
{
    // A node that something still points to but that is no longer owned counts as gone, so that
    // ensure_camp_effects makes a new one instead of extending it.
    auto live = live_effects().lock();
    return live && live->owned() ? live : nullptr;
}

std::shared_ptr<effects_t> ensure_camp_effects(system_t& system, double seconds)
{
    std::shared_ptr<effects_t> node = camp_effects();
    if (!node) {
        // The one object is entered three times, through its three bases: to be advanced, to be
        // drawn and to be owned by the system. It is then recorded as the live layer; without that
        // record the next call would make a second one beside it.
        node = std::make_shared<effects_t>();
        system.advance_nodes().push(std::static_pointer_cast<advancer::node_t>(node));
        system.draw_nodes().push(std::static_pointer_cast<draw::node_t>(node));
        core::own(system.owned(), std::static_pointer_cast<suicider::node_t>(node));
        live_effects() = node;
        system.effects_used = 1;
    }
    // A new node starts at 0.0 and so takes the full time asked for. With 4.0 seconds left a
    // request for 10.0 gives 10.0, and with 12.0 left it changes nothing.
    node->countdown = std::max(node->countdown, seconds);
    return node;
}

// ---- the fixed view ----

camp_camera_t compute_camp_effect_camera(double aspect)
{
    const graphic::raw_camera_t& record = *graphic::default_camera();
    const float pitch = float(tuning::camp_camera_pitch() * degrees);
    double distance = record.distance;
    // The vertical field of view is fixed, so a narrower screen would cut off the sides; moving
    // the eye back keeps the same width in sight. At 4:3 the factor is 1.778 / 1.333, about 1.33.
    // An aspect of zero or less leaves the distance alone, which also avoids dividing by zero.
    if (aspect < 16.0 / 9.0 && aspect > 0.0)
        distance *= (16.0 / 9.0) / aspect;
    const graphic::vec3_t offset = graphic::orbit_vector(record.yaw, pitch, -float(distance));
    camp_camera_t camera{};
    camera.at[0] = record.x;
    camera.at[1] = record.y;
    camera.at[2] = record.z;
    camera.eye[0] = record.x + offset.x;
    camera.eye[1] = record.y + offset.y;
    camera.eye[2] = record.z + offset.z;
    return camera;
}

const camp_camera_t& camp_effect_camera()
{
    // Worked out at the first call, so the host's screen aspect must be known by then. A later
    // change of aspect reaches the perspective in draw_in_camp_view but not this camera.
    static const camp_camera_t camera = compute_camp_effect_camera(host::record.screen_aspect);
    return camera;
}

float compute_buildup_effect_size() { return float(0.4 * tuning::buildup_effect_base_size()); }

void draw_in_camp_view(const std::function<void()>& fn)
{
    if (!fn)
        return;
    // Restored in the reverse order: world, view, projection, viewport.
    graphic::viewport_guard_t viewport;
    graphic::transform_guard_t projection(D3DTS_PROJECTION);
    graphic::transform_guard_t view(D3DTS_VIEW);
    graphic::world_transform_guard_t world;
    const camp_camera_t& camera = camp_effect_camera();
    D3D_SetLookAt(D3DXVECTOR3(camera.eye[0], camera.eye[1], camera.eye[2]),
                  D3DXVECTOR3(camera.at[0], camera.at[1], camera.at[2]), D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    const _FLDPERS& settings = *graphic::default_perspective();
    D3D_SetPerspective(camp_view_fov, float(host::record.screen_aspect), settings.z_near, settings.z_far);
    D3D_SetViewport(*graphic::default_viewport());
    D3D_UpdateScreenTransform();
    fn();
}

// ---- the effect ----

namespace {

// The world point under the screen point near the lower right corner, at the depth of the
// world origin, with the transforms in use (the program's defaults where one cannot be read).
void pillar_point(float out[3])
{
    // The matrices start as the program's defaults and each is replaced only if the device gives
    // its own, so a failed read or a missing device still leaves a full set to calculate with.
    IDirect3DDevice9* device = graphic::current_device();
    D3DVIEWPORT9 viewport = *graphic::default_viewport();
    D3DMATRIX projection, view, world;
    std::memcpy(&projection, graphic::default_projection_matrix().get(), sizeof(D3DMATRIX));
    std::memcpy(&view, graphic::default_view_matrix().get(), sizeof(D3DMATRIX));
    std::memcpy(&world, graphic::identity_matrix().get(), sizeof(D3DMATRIX));
    if (device) {
        D3DVIEWPORT9 v;
        D3DMATRIX m;
        if (SUCCEEDED(device->GetViewport(&v)))
            viewport = v;
        if (SUCCEEDED(device->GetTransform(D3DTS_PROJECTION, &m)))
            projection = m;
        if (SUCCEEDED(device->GetTransform(D3DTS_VIEW, &m)))
            view = m;
        if (SUCCEEDED(device->GetTransform(D3DTS_WORLD, &m)))
            world = m;
    }
    const D3DXMATRIX p(projection), v(view), w(world);
    D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f), projected;
    // The origin is projected only for its depth: projected.z goes into the screen point, and
    // unprojecting that gives a world point just as deep but at the wanted place on the screen.
    D3DXVec3Project(&projected, &origin, &viewport, &p, &v, &w);
    // The position is given in unscaled screen units. At scale 1.5 with the game area starting at
    // (0, 0), it becomes (1776, 1026).
    const float s = float(host::record.display_scale);
    const D3DXVECTOR3 screen(1184.0f * s + float(host::record.game_area.left),
                             684.0f * s + float(host::record.game_area.top), projected.z);
    D3DXVECTOR3 point;
    D3DXVec3Unproject(&point, &screen, &viewport, &p, &v, &w);
    out[0] = point.x;
    out[1] = point.y;
    out[2] = point.z;
}

void raise_pillar(const float* position, float size, std::uint32_t colour)
{
    // An installed observer takes the pillar's place, so no effect object is made.
    if (pillar_observer()) {
        pillar_observer()(position, size, colour);
        return;
    }
    // The pillar registers itself with the effect engine, which owns it from then on.
    new efEffect::CUpper(position, size, colour, 1.0f, true, 5);
}

} // namespace

void set_pillar_observer(pillar_observer_t observer) { pillar_observer() = std::move(observer); }

void play_buildup_effect(system_t& system)
{
    make_solid_flash(system);
    // Without an io object the system is treated as not being in a battle and gets the pillars.
    if (system.io_raw && system.io_raw->is_battle()) {
        for (const wchar_t* name : {L"ef064", L"ef109", L"ef802"})
            play_camp_sound(name);
        return;
    }
    static const float size = compute_buildup_effect_size();
    // The layer is what updates and draws the pillars in the camp, so it has to be there and
    // running; ten seconds is the least it gets.
    ensure_camp_effects(system, 10.0);
    // Nothing is drawn here. The view is set up because pillar_point reads the transforms from the
    // device, and the pillars must be placed under the same view the layer later draws them with.
    draw_in_camp_view([] {
        float point[3];
        pillar_point(point);
        // Both pillars share one point and size and differ in a single colour byte, 0x32 against
        // 0x50.
        raise_pillar(point, size, 0xC8C83232u);
        raise_pillar(point, size, 0xC8C85032u);
    });
}

} // namespace tovel::camp
