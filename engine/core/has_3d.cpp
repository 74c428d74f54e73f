// The 3D layer of a core: camera smoothing, glides and shakes, the field and its pass points, the
// render layers and the debug lines.
#include "engine/core/has_3d.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "engine/core/core.h"
#include "engine/core/rendered_camera.h"
#include "engine/graphic/blend.h"
#include "engine/graphic/device_link.h"
#include "engine/graphic/guards.h"
#include "engine/host/host.h"
#include "engine/process/process.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/error_text.h"
#include "graphics/d3d_app.h"
#include "graphics/effect_host.h"
#include "graphics/field/field_map.h"
#include "graphics/field/field_model.h"
#include "graphics/field/field_scene.h"
#include "graphics/field/field_switches.h"
#include "graphics/mesh/d3d_object.h"

namespace tovel::core {

namespace {

// The update mask of the layer's own pass while a script process sits on top of its core: every
// effect but the script's own, which the script process steps itself.
constexpr std::uint32_t kLayerMaskUnderScript = 0x7fffffffu;
// The update mask while an owner holds the effects to the field actors' class.
constexpr std::uint32_t kLayerMaskActors = 2;

// Smoothing lags are counted in frames of this length.
constexpr double kFrameUnit = 1.0 / 60.0;
constexpr float kDegrees = 57.29578f;

const EffectHostOps* effect_ops() { return GetEffectHostOps(); }

// Each call must be matched by end_effect_context(), with the updates or draws of effects in
// between. Both do nothing while there is no effect host or it lacks the function.
void begin_effect_context()
{
    if (const EffectHostOps* ops = effect_ops(); ops && ops->begin)
        ops->begin();
}

void end_effect_context()
{
    if (const EffectHostOps* ops = effect_ops(); ops && ops->end)
        ops->end();
}

// One update pass: under a mask (the spawn flag set, so that what the pass spawns joins the
// actors' class), or with no mask given with the engine's mask as it is.
void update_effects(double dt, std::optional<std::uint32_t> mask)
{
    const EffectHostOps* ops = effect_ops();
    if (ops == nullptr)
        return;
    // No mask is not the same as a mask of zero: it takes the other entry point, which leaves the
    // engine's own mask in force.
    if (!mask) {
        if (ops->update_as_is)
            ops->update_as_is(dt);
        return;
    }
    if (ops->update)
        ops->update(dt, *mask, true);
}

void draw_effect_group(int group)
{
    if (const EffectHostOps* ops = effect_ops(); ops && ops->draw)
        ops->draw(group, -1);
}

// Whether the core's frames run under a script process: the list's top is "Script" and is not
// the core's own process.
bool script_on_top(const core_t* core)
{
    if (core == nullptr || core->process() == nullptr)
        return false;
    const CProcess* top = GetTopProcess();
    return top != nullptr && top != core->process() && top->name() == "Script";
}

graphic::raw_camera_t to_raw(const SFieldCamera& c)
{
    return {c.x, c.y, c.z, c.yaw, c.pitch, c.distance};
}

int pass_trampoline(int stage, std::uint32_t pass_flags, CFieldMap*)
{
    // The field map calls a plain function, so the layer is found through the callback data. With
    // no layer set the answer is 1, the same as field_pass() gives.
    auto* layer = static_cast<has_3d_t::implement_t*>(field_state().callback_data);
    return layer != nullptr ? layer->field_pass(stage, pass_flags) : 1;
}

// The eye of a camera: target + orbit(yaw, pitch, -distance).
void eye_of(const SFieldCamera& c, float eye[3])
{
    const graphic::vec3_t o = graphic::orbit_vector(c.yaw, c.pitch, -c.distance);
    eye[0] = c.x + o.x;
    eye[1] = c.y + o.y;
    eye[2] = c.z + o.z;
}

} // namespace

// Closes part of the gap to the target, scaled to the time passed, and does not overshoot. From 0
// to 10 with a lag of 3, one frame of 1/60 s moves a quarter of the way, to 2.5; a step twice as
// long moves 0.4 of it, to 4.
float approach(float value, float target, float lag, double dt)
{
    // Tested before the time, so a lag of 1 or less jumps to the target even in a step of no time.
    if (lag <= 1.0f)
        return target;
    if (dt <= 0.0)
        return value;
    return static_cast<float>(value + (target - value) / (1.0 + lag / (dt / kFrameUnit)));
}

// Widens the field of view on screens narrower than 16:9. A 4:3 screen gives 1.333 to the power
// 0.895, about 1.29; wider screens and an aspect that is zero, negative or NaN give 1.
float field_of_view_factor(double aspect)
{
    const double wide = 1.7777777777777777;
    if (!(aspect > 0.0) || aspect >= wide)
        return 1.0f;
    return static_cast<float>(std::pow(wide / aspect, static_cast<double>(0.895f)));
}

// Feeds each 16-bit unit in as two bytes, low byte first. An empty text returns the starting
// value.
std::uint32_t fnv1a_utf16(const std::wstring& text)
{
    std::uint32_t hash = 0x811c9dc5u;
    for (wchar_t c : text) {
        const std::uint16_t unit = static_cast<std::uint16_t>(c);
        for (int shift = 0; shift < 16; shift += 8) {
            hash ^= (unit >> shift) & 0xFFu;
            hash *= 16777619u;
        }
    }
    return hash;
}

// ---- has_3d_t ----

has_3d_t::has_3d_t() : implementation_(std::make_shared<implement_t>()) {}

has_3d_t::~has_3d_t() = default;

void has_3d_t::attach(core_t& core)
{
    // One object serves as advancer node, input node and, where the core has a debug display,
    // supplier of its text. The core is kept as a plain pointer, which advance() later uses to
    // look for a script on top.
    implement_t& layer = *implementation_;
    layer.core = &core;
    core.advance_nodes().push(implementation_);
    core.input_nodes().push(implementation_);
    if (core.node_state().debug != nullptr)
        core.node_state().debug->add_supplier(std::static_pointer_cast<debugdraw::supplier_t>(implementation_));
}

// ---- implement_t ----

has_3d_t::implement_t::implement_t()
{
    advancer::node_t::priority = 0x7ffffffe;
    inputter::node_t::priority = static_cast<std::int32_t>(0x80000001u);
    // These two are shared by all layers and are not deleted. A target must therefore go through
    // cow_camera() before it is written, as the methods below do; a direct write could change the
    // zero camera of every other layer.
    static const graphic::camera_holder_t zero_camera(new graphic::raw_camera_t{}, smart_ptr::no_deleter_t{});
    static const graphic::perspective_holder_t zero_perspective(new _FLDPERS{}, smart_ptr::no_deleter_t{});
    scene.target_camera = zero_camera;
    // Lags of 1 make approach() jump, so the default smoothing moves the camera at once until
    // other lags are put here.
    scene.lag_record = std::make_shared<graphic::raw_camera_t>(graphic::raw_camera_t{1, 1, 1, 1, 1, 1});
    scene.target_perspective = zero_perspective;
    scene.perspective_lag = std::make_shared<_FLDPERS>(_FLDPERS{1, 1, 1, 1});
    int w = 0, h = 0;
    if (graphic::back_buffer_size(w, h) && w > 0 && h > 0) {
        width = w;
        height = h;
    }
}

has_3d_t::implement_t::~implement_t()
{
    // Only the one who set the freeze lifts it. Inside an outer freeze the layers stay frozen, and
    // the outer owner updates them once at its end.
    const bool outermost = !field_layer_freeze;
    field_layer_freeze = true;
    for (CModel* model : models)
        if (model != nullptr) {
            // The hook data points at this layer, and a model may live on through another
            // reference, so the hooks must go before the layer does.
            model->drawHook = nullptr;
            model->drawHookData = nullptr;
        }
    if (const EffectHostOps* ops = effect_ops(); ops && ops->release_all)
        ops->release_all();
    for (CModel* model : models)
        if (model != nullptr)
            model->Release();
    models.clear();
    if (outermost) {
        field_layer_freeze = false;
        UpdateFieldLayers();
    }
    // Another layer may have set its own callback since; that one has to stay.
    if (field_state().callback_data == this)
        CFieldMap::SetPassCallback(nullptr, nullptr);
    if (field_map != nullptr) {
        field_map->Release();
        field_map = nullptr;
    }
}

// Replaces the whole field: drops the old models and map, runs the loader on a new map, then takes
// the loaded environment over as the live one. The swap happens even if the loader fails or is
// empty; the result only reports it.
bool has_3d_t::implement_t::set_field(const loader_t& loader)
{
    const bool outermost = !field_layer_freeze;
    field_layer_freeze = true;
    for (CModel* model : models)
        if (model != nullptr) {
            // Unhooked before the release, since something else may still hold the model. New
            // models have no inversion hook until begin_inversion() is called again.
            model->drawHook = nullptr;
            model->drawHookData = nullptr;
            model->Release();
        }
    models.clear();
    CFieldMap* fresh = new CFieldMap();
    if (field_map != nullptr)
        field_map->Release();
    field_map = fresh;
    const bool ok = loader ? loader(scene, *field_map, models) : false;
    const double aspect = host::record.screen_aspect;
    // Applied before the copies below, so that the live environment and the perspective target
    // both get the widened angle. Otherwise the smoothing would pull the view back.
    scene.env_loaded.perspective.fov *= field_of_view_factor(aspect);
    scene.env = scene.env_loaded;
    // The targets start at the new field's own values; old ones would draw the view towards the
    // previous field's camera.
    scene.target_camera = std::make_shared<graphic::raw_camera_t>(to_raw(scene.env.camera));
    scene.target_perspective = std::make_shared<_FLDPERS>(
        _FLDPERS{scene.env.perspective.fov, scene.env.perspective.aspect, scene.env.perspective.zNear,
                 scene.env.perspective.zFar});
    // The loop below reads every entry without a test, so empty entries from the loader must be
    // gone first.
    std::erase(models, nullptr);
    // Scenery pieces without animations stand still; asking them to play their first set would
    // only fail (and say so) once for every piece of the field.
    for (CModel* model : models) {
        if (model->mesh == nullptr || !model->mesh->HasAnimation())
            continue;
        const HRESULT hr = model->mesh->SetAnimation(0, 0.0);
        if (FAILED(hr))
            debug_wprintf(L"%S: %S \"%s:%S\"", "D3DObject::SetAnimation", GetHResultText(hr),
                          model->mesh->name.empty() ? L"(no name)" : model->mesh->name.c_str(), "(NULL)");
    }
    CFieldMap::SetPassCallback(pass_trampoline, this);
    if (outermost) {
        field_layer_freeze = false;
        UpdateFieldLayers();
    }
    return ok;
}

// Ends a glide by making its angles and distance the target's, then hands out the target for
// writing. With no glide under way it only makes the target writable.
graphic::raw_camera_t& has_3d_t::implement_t::commit_camera()
{
    graphic::cow_camera(scene.target_camera);
    if (scene.pending_move) {
        scene.target_camera->yaw = scene.pending_move->yaw;
        scene.target_camera->pitch = scene.pending_move->pitch;
        scene.target_camera->distance = scene.pending_move->distance;
        scene.pending_move.reset();
    }
    return *scene.target_camera;
}

// Moves the point looked at and sets the lags of its three axes. The lags of yaw, pitch and
// distance, entries 3 to 5, stay as they are, and so does the end position of a glide in progress.
void has_3d_t::implement_t::set_camera_target(const float point[3], const float factors[3])
{
    graphic::cow_camera(scene.target_camera);
    scene.target_camera->x = point[0];
    scene.target_camera->y = point[1];
    scene.target_camera->z = point[2];
    for (int i = 0; i < 3; ++i)
        scene.env.cameraSmoothing[i] = factors[i];
}

void has_3d_t::implement_t::set_camera_target_all(const float point[3], float factor)
{
    const float factors[3] = {factor, factor, factor};
    set_camera_target(point, factors);
}

void has_3d_t::implement_t::set_camera_target_default(const float point[3])
{
    const float factors[3] = {scene.lag_record->x, scene.lag_record->y, scene.lag_record->z};
    set_camera_target(point, factors);
}

// Starts a glide in which the eye itself travels to its new place, each axis with its own lag,
// while update_scene() derives the angles from it. A call during a glide overwrites the goal, and
// the eye goes on from where it is.
void has_3d_t::implement_t::move_camera(float yaw, float pitch, float distance, const float glide[3])
{
    graphic::cow_camera(scene.target_camera);
    graphic::raw_camera_t& t = *scene.target_camera;
    t.yaw = yaw;
    t.pitch = pitch;
    t.distance = distance;
    if (!scene.pending_move)
        scene.pending_move = std::make_unique<move_t>();
    move_t& m = *scene.pending_move;
    m.yaw = yaw;
    m.pitch = pitch;
    m.distance = distance;
    // The goal is worked out from the target point as it stands now, so the point has to be set
    // before the move.
    const graphic::vec3_t o = graphic::orbit_vector(yaw, pitch, -distance);
    m.eye[0] = t.x + o.x;
    m.eye[1] = t.y + o.y;
    m.eye[2] = t.z + o.z;
    for (int i = 0; i < 3; ++i)
        m.glide[i] = glide[i];
}

// Only looks: the slot counts as free until its enable entry is set, so two calls in a row can
// return the same index. With all eight in use the result is -1.
int has_3d_t::implement_t::find_free_light() const
{
    for (int i = 0; i < 8; ++i)
        if (scene.env.lightEnable[i] == 0)
            return i;
    return -1;
}

bool has_3d_t::implement_t::set_light(int index, const D3DLIGHT9& light)
{
    if (index < 0 || index > 7)
        return false;
    // Stores the light's values alone; whether the slot is lit depends on its enable entry, which
    // is not touched here.
    scene.env.lights[index] = light;
    return true;
}

void has_3d_t::implement_t::add_fade(float value, double duration)
{
    // Fades run side by side and are not added up: update_scene() takes the largest as the camera
    // shake.
    scene.fades.push_back({value, value, 0.0, duration});
}

void has_3d_t::implement_t::update_scene(double dt)
{
    SFieldSetting& env = scene.env;
    SFieldCamera& live = env.camera;
    const graphic::raw_camera_t& target = *scene.target_camera;
    auto approach_camera = [&]() {
        float* values[] = {&live.x, &live.y, &live.z, &live.yaw, &live.pitch, &live.distance};
        const float targets[] = {target.x, target.y, target.z, target.yaw, target.pitch, target.distance};
        for (int i = 0; i < 6; ++i)
            *values[i] = approach(*values[i], targets[i], env.cameraSmoothing[i], dt);
    };
    if (!scene.pending_move) {
        approach_camera();
    } else {
        // The eye is taken before the camera is smoothed, because the smoothing moves the point
        // and the angles it is computed from. The glide has to go on from where the eye last
        // stood.
        float eye[3];
        eye_of(live, eye);
        approach_camera();
        const move_t& m = *scene.pending_move;
        bool moving = false;
        for (int axis : {0, 2, 1}) {
            eye[axis] = approach(eye[axis], m.eye[axis], m.glide[axis], dt);
            // The distance is tested after the move, and one axis more than 0.01 away keeps the
            // whole glide running.
            moving = moving || std::fabs(eye[axis] - m.eye[axis]) > 0.01f;
        }
        if (!moving) {
            // Snaps to the exact end. The copy must come before commit_camera(), which frees the
            // record that m refers to.
            std::memcpy(eye, m.eye, sizeof eye);
            commit_camera();
        }
        // Overrides the smoothed angles with those that look from the eye to the point. With the
        // point at the origin and the eye at (0, 3, -4), the distance is 5, the yaw 0 and the
        // pitch asin(0.6), about 0.64 radians.
        const float v[3] = {live.x - eye[0], live.y - eye[1], live.z - eye[2]};
        live.distance = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        live.yaw = std::atan2(v[0], v[2]);
        // Rounding can push the quotient slightly past 1, where asin gives NaN, hence the clamp.
        // An eye exactly on the point has no direction and gets a pitch of 0.
        live.pitch = live.distance > 0.0f ? std::asin(std::clamp(-v[1] / live.distance, -1.0f, 1.0f)) : 0.0f;
    }
    const _FLDPERS& p = *scene.target_perspective;
    SmoothFieldPerspective(env, dt, kFrameUnit, SFieldPerspective{p.fov, p.aspect, p.z_near, p.z_far});
    // Once the list is empty the shake value is left alone, so one set by other means stays. The
    // step that drops the last fade still enters here and writes 0, which ends its shake.
    if (!scene.fades.empty()) {
        float largest = 0.0f;
        for (std::size_t i = 0; i < scene.fades.size();) {
            fade_t& f = scene.fades[i];
            f.elapsed += dt;
            if (f.elapsed >= f.duration) {
                scene.fades.erase(scene.fades.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            const double t = f.duration == 0.0 ? 1.0 : f.elapsed / f.duration;
            // Falls in a straight line to zero: a start of 2 over 0.5 s stands at 1.6 after 0.1 s.
            f.value = static_cast<float>(f.start + (0.0 - f.start) * t);
            largest = std::max(largest, f.value);
            ++i;
        }
        env.cameraShake = largest;
    }
}

void has_3d_t::implement_t::seed_shake(const xorshift128_t& seed)
{
    // A xorshift generator whose state is all zero returns zero for ever, so such a seed is
    // replaced by fixed non-zero words.
    const bool zero = (seed.x | seed.y | seed.z | seed.w) == 0;
    shake_state_ = zero ? xorshift128_t{123456789u, 362436069u, 521288629u, 88675123u} : seed;
    shake_seeded_ = true;
}

void has_3d_t::implement_t::apply_camera()
{
    SFieldSetting& env = scene.env;
    if (env.cameraShake != 0.0f) {
        // Seeded at the first shake unless seed_shake() came earlier, which makes the shake
        // repeatable.
        if (!shake_seeded_) {
            random_seed_t seed{};
            MakeRandomSeed(seed);
            shake_state_ = {seed.w0, seed.w1, seed.w2, seed.w3};
            shake_seeded_ = true;
        }
        // The layer's own state stands in for the global one during the call and is swapped back
        // after it. The shake so neither uses up nor depends on random numbers drawn elsewhere.
        std::swap(xorshift128_state, shake_state_);
        ApplyFieldCamera(env);
        std::swap(xorshift128_state, shake_state_);
    } else {
        ApplyFieldCamera(env);
    }
    D3D_SetPerspective(env.perspective.fov, env.perspective.aspect, env.perspective.zNear, env.perspective.zFar);
    graphic::apply_world_transform(graphic::identity_matrix());
    if (IDirect3DDevice9* device = graphic::current_device())
        device->SetViewport(graphic::default_viewport().get());
    D3D_UpdateScreenTransform();
}

bool has_3d_t::implement_t::advance(advancer::state_t& record)
{
    // In a paused step advance_time is 0, so the plain frame time is used and the camera and
    // effects keep moving. In a step that is held but not paused the time is 0.
    const double dt = record.paused ? record.time : record.advance_time;
    update_scene(dt);
    apply_camera();
    // While an owner lives, the field map stands still and only the actors' class of effects is
    // stepped. The layer resumes by itself when the owner is gone.
    if (!effects_owner.expired()) {
        begin_effect_context();
        update_effects(dt, kLayerMaskActors);
    } else {
        if (field_map != nullptr)
            CFieldMap::Advance(field_map, dt);
        begin_effect_context();
        if (script_on_top(core))
            update_effects(dt, kLayerMaskUnderScript);
        else
            update_effects(dt, std::nullopt);
    }
    end_effect_context();
    return true;
}

const wchar_t* has_3d_t::implement_t::supply_text(int line)
{
    // Gives one line of debug text per index and null past the last. The text lives in a member,
    // so a returned pointer holds until the same line is asked for again.
    const SFieldSetting& env = scene.env;
    wchar_t buffer[512];
    if (line == 0) {
        float eye[3];
        eye_of(env.camera, eye);
        std::swprintf(buffer, 512, L"At(%f,%f,%f)  Axis:%f Angle:%f Dis:%f  Orth(%f,%f,%f)", env.camera.x,
                      env.camera.y, env.camera.z, env.camera.yaw * kDegrees, env.camera.pitch * kDegrees,
                      env.camera.distance, eye[0], eye[1], eye[2]);
        camera_line_ = buffer;
        return camera_line_.c_str();
    }
    if (line == 1) {
        std::swprintf(buffer, 512, L"Fov:%f Aspect:%f Near:%f Far:%f", env.perspective.fov * kDegrees,
                      env.perspective.aspect, env.perspective.zNear, env.perspective.zFar);
        perspective_line_ = buffer;
        return perspective_line_.c_str();
    }
    return nullptr;
}

void has_3d_t::implement_t::draw_render_layer(std::int32_t layer)
{
    context.layer = layer;
    draw::context_t draw_context = draw::make_context();
    // Farthest first: figures seen through blended pixels draw behind the nearer ones.
    // The node says itself whether it draws in the layer (a cast to the one-layer kind, asked of
    // every node for every layer, went through the type names).
    static std::uint32_t walks = 0;
    // Gives each walk its own number. Zero is kept for no walk in progress, so the counter steps
    // over it when it wraps round.
    context.walk = ++walks != 0 ? walks : ++walks;
    context.node = 0;
    render_nodes.draw_all(draw_context, [this, layer](render::node_t& node) {
        if (!node.draws_in_layer(layer))
            return false;
        // Counts only the nodes that draw in this layer, so the first of them sees 1.
        ++context.node;
        return true;
    });
    context.walk = 0;
}

void has_3d_t::implement_t::layer_pass(int preset, std::int32_t layer, int group)
{
    // Blend and world transform are set anew for every layer, so that it does not inherit what the
    // previous nodes or effects left behind.
    graphic::apply_blend_ex(*graphic::raw_blend_ex_preset(preset));
    graphic::apply_world_transform(graphic::identity_matrix());
    draw_render_layer(layer);
    draw_effect_group(group);
}

// Called by the field map at each stage of its rendering, it puts the layers between the parts of
// the field. The guards in each case restore the device state before the field goes on.
int has_3d_t::implement_t::field_pass(int stage, std::uint32_t pass_flags)
{
    // The layer draws in the main pass only.
    if (pass_flags != 0)
        return 1;
    graphic::world_transform_guard_t world;
    switch (stage) {
    case 1:
    case 5: {
        // The map reports both stages, but only the one chosen by shadow_pass draws; otherwise the
        // scene layer would be drawn twice in a frame.
        if (stage != shadow_pass)
            break;
        graphic::render_state_guard_t blend_on(D3DRS_ALPHABLENDENABLE, TRUE);
        if (!round_shadows.empty()) {
            context.layer = 0;
            draw_round_shadows(round_shadows, context);
        }
        graphic::blend_guard_t blend;
        graphic::apply_blend_preset(1);
        // Blending is on for the round shadows, off for the layer's nodes and effects, and on
        // again for the callback.
        if (IDirect3DDevice9* device = graphic::current_device())
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        graphic::apply_world_transform(graphic::identity_matrix());
        draw_render_layer(1);
        draw_effect_group(0);
        if (IDirect3DDevice9* device = graphic::current_device())
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        if (layer_callback)
            layer_callback(LAYER_SCENE);
        break;
    }
    case 6: {
        graphic::blend_ex_guard_t blend;
        graphic::apply_blend_ex(*graphic::raw_blend_ex_preset(5));
        draw_render_layer(2);
        break;
    }
    case 9:
    case 13:
    case 14: {
        graphic::blend_ex_guard_t blend;
        if (stage == 9)
            layer_pass(1, 4, 2);
        else if (stage == 13)
            layer_pass(2, 5, 5);
        else
            layer_pass(3, 3, 6);
        break;
    }
    case 15: {
        graphic::blend_guard_t blend;
        graphic::apply_blend_preset(1);
        draw_render_layer(6);
        draw_render_layer(7);
        break;
    }
    default:
        break;
    }
    return 1;
}

// Applies camera, lights and fog, prepares the nodes, then draws through the field map's stages
// or, without a map, in a fixed order of its own. Both functions are called without a test, so
// neither may be empty. The guards declared here put the device state back at the end.
void has_3d_t::draw(const std::function<void()>& prepare, const std::function<void(LAYER)>& per_layer)
{
    implement_t& layer = *implementation_;
    graphic::draw3d_state_guard_t state3d;
    graphic::blend_ex_guard_t blend_block;
    layer.apply_camera();
    SFieldSetting& env = layer.scene.env;
    ApplyFieldLights(env);
    ApplyFieldAmbient(env);
    IDirect3DDevice9* device = graphic::current_device();
    if (device != nullptr)
        device->SetRenderState(D3DRS_SPECULARENABLE, env.specularEnable != 0);
    ApplyFieldFog(env);
    // Taken after the camera has been applied and before the nodes are prepared, since they work
    // from this copy.
    graphic::capture_rendered_camera();
    ++layer.frame;
    layer.context = {&graphic::rendered_camera(), 0, layer.frame, 0, 0};
    layer.render_nodes.prepare_all(graphic::rendered_camera());
    prepare();
    const DWORD mip = host::record.mipmap_enabled ? D3DTEXF_LINEAR : D3DTEXF_NONE;
    graphic::sampler_state_guard_t mip0(0u, D3DSAMP_MIPFILTER, mip);
    graphic::sampler_state_guard_t mip1(1u, D3DSAMP_MIPFILTER, mip);
    graphic::render_state_guard_t fog_guard(D3DRS_FOGENABLE);
    DWORD fog = FALSE;
    // Reads back what the fog setup really left on the device; without a device the fog counts as
    // off.
    if (device != nullptr)
        device->GetRenderState(D3DRS_FOGENABLE, &fog);
    layer.context.fog_on = fog ? 1 : 0;
    begin_effect_context();
    if (layer.field_map != nullptr) {
        // field_pass() calls this when the scene stage comes, so it must be set before the frame
        // is rendered.
        layer.layer_callback = per_layer;
        // Set again for every draw, because another layer may have taken the callback since
        // set_field().
        CFieldMap::SetPassCallback(pass_trampoline, &layer);
        const RECT rect{0, 0, layer.width, layer.height};
        CFieldMap::RenderFrame(nullptr, &env, &rect, layer.field_map);
    } else {
        {
            // The inner block ends these guards before layer 1, so that the states set for layer 0
            // do not reach the later layers.
            graphic::world_transform_guard_t world;
            graphic::blend_guard_t blend;
            graphic::guard_stack_t states;
            states.push<graphic::render_state_guard_t>(D3DRS_ALPHABLENDENABLE, TRUE);
            states.push<graphic::render_state_guard_t>(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
            states.push<graphic::render_state_guard_t>(D3DRS_ZENABLE, TRUE);
            states.push<graphic::render_state_guard_t>(D3DRS_ZWRITEENABLE, FALSE);
            states.push<graphic::render_state_guard_t>(D3DRS_ALPHATESTENABLE, FALSE);
            states.push<graphic::render_state_guard_t>(D3DRS_FOGENABLE, fog);
            layer.draw_render_layer(0);
        }
        if (device != nullptr)
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        // Without a field no stages arrive, so the layers follow here in the order 1, scene
        // callback, 2, 3, 4, 5, 6, 7, with the blend presets and effect groups that field_pass()
        // uses.
        layer.layer_pass(1, 1, 0);
        if (device != nullptr)
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        per_layer(LAYER_SCENE);
        graphic::apply_blend_ex(*graphic::raw_blend_ex_preset(5));
        graphic::apply_world_transform(graphic::identity_matrix());
        layer.draw_render_layer(2);
        layer.layer_pass(3, 3, 6);
        layer.layer_pass(1, 4, 2);
        layer.layer_pass(2, 5, 5);
        graphic::apply_blend_ex(*graphic::raw_blend_ex_preset(1));
        graphic::apply_world_transform(graphic::identity_matrix());
        layer.draw_render_layer(6);
        layer.draw_render_layer(7);
    }
    per_layer(LAYER_OVERLAY);
    {
        // The last effect group lies over the finished picture: no depth test, fog or lighting,
        // and plain alpha blending.
        graphic::guard_stack_t states;
        states.push<graphic::render_state_guard_t>(D3DRS_ALPHATESTENABLE, FALSE);
        states.push<graphic::render_state_guard_t>(D3DRS_ALPHABLENDENABLE, TRUE);
        states.push<graphic::render_state_guard_t>(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        states.push<graphic::render_state_guard_t>(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        states.push<graphic::render_state_guard_t>(D3DRS_FOGENABLE, FALSE);
        states.push<graphic::render_state_guard_t>(D3DRS_LIGHTING, FALSE);
        states.push<graphic::render_state_guard_t>(D3DRS_SPECULARENABLE, FALSE);
        states.push<graphic::render_state_guard_t>(D3DRS_ZENABLE, FALSE);
        states.push<graphic::render_state_guard_t>(D3DRS_ZWRITEENABLE, FALSE);
        graphic::apply_world_transform(graphic::identity_matrix());
        draw_effect_group(8);
    }
    end_effect_context();
}

int has_3d_t::implement_t::invert_model_callback(CModel*, int active, int blend, int, std::uint32_t, void*,
                                                 void* hook_data)
{
    auto* layer = static_cast<implement_t*>(hook_data);
    auto state = layer != nullptr ? layer->invert.lock() : nullptr;
    if (!state)
        return 0;
    // The old inversion must end before a new one starts. Assignment alone would build the new
    // object first, while the old one was still in force.
    state->running.reset();
    const bool inverted_kind = blend == 1 || blend == 2 || blend == 3 || (blend >= 8 && blend <= 11);
    if (active != 0 && inverted_kind)
        state->running = std::make_unique<graphic::auto_invert_texture01_t>();
    return 0;
}

std::shared_ptr<invert_state_t> has_3d_t::implement_t::begin_inversion()
{
    // The layer holds the state only weakly: inversion lasts as long as a caller keeps the
    // returned pointer. After that the hooks stay on the models but do nothing. A call while it
    // lives returns the same state.
    auto state = invert.lock();
    if (!state)
        invert = state = std::make_shared<invert_state_t>();
    // A model that already has a hook keeps it and is left out of the inversion.
    for (CModel* model : models)
        if (model != nullptr && model->drawHook == nullptr) {
            model->drawHook = &invert_model_callback;
            model->drawHookData = this;
        }
    return state;
}

// Adds one entry that holds a reference to each differently named mesh, so the meshes outlive the
// models until the caller drops it. Of several meshes with the same name only the first is kept.
void has_3d_t::implement_t::backup_models(std::vector<std::shared_ptr<void>>& keep_alive) const
{
    struct hash_t {
        std::size_t operator()(const std::wstring& s) const { return fnv1a_utf16(s); }
    };
    using map_t = std::unordered_map<std::wstring, std::shared_ptr<D3DObject>, hash_t>;
    auto map = std::make_shared<map_t>(8);
    map->max_load_factor(1.0f);
    for (CModel* model : models) {
        if (model == nullptr || model->mesh == nullptr || map->count(model->mesh->name) != 0)
            continue;
        // Pairs with the Release in the deleter below, so the map has its own reference and takes
        // none from the model.
        model->mesh->AddRef();
        (*map)[model->mesh->name] = std::shared_ptr<D3DObject>(model->mesh, [](D3DObject* o) { o->Release(); });
    }
    keep_alive.push_back(map);
}

} // namespace tovel::core
