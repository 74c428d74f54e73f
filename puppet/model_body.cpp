// The model body: an X-file model loaded through the field renderer, animated by named animation
// sets, turning smoothly towards its facing and drawn by the field renderer in its passes.
#include "puppet/model_body.h"

#include <windows.h>
#include <d3dx9.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <map>

#include "engine/graphic/device_link.h"
#include "engine/graphic/guards.h"
#include "engine/graphic/shared_values.h"
#include "foundation/files/folders.h"
#include "graphics/field/field_map.h"
#include "graphics/field/field_model.h"
#include "graphics/field/field_setting.h"
#include "graphics/field/material_extend.h"
#include "graphics/mesh/d3d_object.h"
#include "graphics/texture.h"
#include "puppet/puppet.h"
#include "puppet/sprite_body.h"

namespace tovel::puppet {

namespace {

constexpr float pi = 3.14159265f;
constexpr float two_pi = 6.28318531f;

// Keyed by mesh because bodies that share a cached mesh also share its materials' alpha. The cell
// records the value last written to that mesh and lives as long as a body holds it.
std::map<D3DObject*, std::weak_ptr<std::int32_t>>& alpha_cells()
{
    static std::map<D3DObject*, std::weak_ptr<std::int32_t>> cells;
    return cells;
}

float wrap_positive(float a)
{
    // fmod keeps the sign of its input, so a negative rest is lifted by one turn: -1.571 becomes
    // 4.712.
    a = std::fmod(a, two_pi);
    return a < 0.0f ? a + two_pi : a;
}

// The signed shortest difference from `from` to `to`, in [-pi, pi).
float shortest(float from, float to)
{
    // From 350 to 10 degrees the plain difference is -340; it lies below -180, so a full turn is
    // added and the result is +20.
    float d = wrap_positive(to) - wrap_positive(from);
    if (d >= pi)
        d -= two_pi;
    else if (d < -pi)
        d += two_pi;
    return d;
}

const D3DXMATRIX& identity()
{
    static D3DXMATRIX m(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return m;
}

// Reads the frame's combined matrix afresh on each call and returns pointers into its own buffers,
// valid until the next call that fills the same buffer. The frame is not owned; the weak owner
// decides whether it may still be read.
class model_locater_t : public locater_t {
public:
    model_locater_t(std::weak_ptr<void> owner_, D3DFrame* frame_) : owner(std::move(owner_)), frame(frame_) {}

    const graphic::matrix_t* matrix() override
    {
        // Without an owner or a frame the identity is used, so position() gives the origin and
        // direction() gives (0, 0, -1).
        const D3DXMATRIX& m = owner.lock() && frame ? frame->combined : identity();
        return reinterpret_cast<const graphic::matrix_t*>(&m);
    }
    const float* position() override
    {
        const D3DXVECTOR3 zero(0, 0, 0);
        D3DXVec3TransformCoord(reinterpret_cast<D3DXVECTOR3*>(position_out), &zero,
                               reinterpret_cast<const D3DXMATRIX*>(matrix()));
        return position_out;
    }
    const float* direction() override
    {
        // The normal transform leaves out the translation but keeps the scale, so the result of a
        // scaled frame is not of unit length.
        const D3DXVECTOR3 forward(0, 0, -1);
        D3DXVec3TransformNormal(reinterpret_cast<D3DXVECTOR3*>(direction_out), &forward,
                                reinterpret_cast<const D3DXMATRIX*>(matrix()));
        return direction_out;
    }
    const float* scale() override
    {
        // Each of the three getters refills all three buffers, so pointers obtained earlier from
        // the other two see the new values as well.
        decompose(scale_out, rotation_out, translation_out);
        return scale_out;
    }
    const float* rotation() override
    {
        decompose(scale_out, rotation_out, translation_out);
        return rotation_out;
    }
    const float* translation() override
    {
        decompose(scale_out, rotation_out, translation_out);
        return translation_out;
    }
    bool decompose(float s[3], float r[4], float t[3]) override
    {
        if (owner.lock() && frame &&
            SUCCEEDED(D3DXMatrixDecompose(reinterpret_cast<D3DXVECTOR3*>(s), reinterpret_cast<D3DXQUATERNION*>(r),
                                          reinterpret_cast<D3DXVECTOR3*>(t), &frame->combined)))
            return true;
        // All ten outputs are set on failure too, so callers that ignore the result still get unit
        // scale, no rotation and no offset.
        s[0] = s[1] = s[2] = 1.0f;
        r[0] = r[1] = r[2] = 0.0f;
        r[3] = 1.0f;
        t[0] = t[1] = t[2] = 0.0f;
        return false;
    }
    std::unique_ptr<locater_t> clone() const override
    {
        auto copy = std::make_unique<model_locater_t>(owner, frame);
        std::memcpy(copy->position_out, position_out, sizeof position_out);
        std::memcpy(copy->direction_out, direction_out, sizeof direction_out);
        std::memcpy(copy->scale_out, scale_out, sizeof scale_out);
        std::memcpy(copy->rotation_out, rotation_out, sizeof rotation_out);
        std::memcpy(copy->translation_out, translation_out, sizeof translation_out);
        return copy;
    }

    std::weak_ptr<void> owner;
    D3DFrame* frame = nullptr;
    float position_out[3] = {0, 0, 0};
    float direction_out[3] = {0, 0, -1};
    float scale_out[3] = {1, 1, 1};
    float rotation_out[4] = {0, 0, 0, 1};
    float translation_out[3] = {0, 0, 0};
};

// Owns one count on a CModel and drives it without drawing it. update() moves time and facing,
// place() sets the world matrix, draw() merely switches the shown flag, and the field renderer
// comes back through draw_hook. Loading may fail, so model can be null and the methods check for
// it.
class model_t : public holder_t {
public:
    model_t(const wstring_t& name, bool turn, std::int32_t load_mode_, implement_t* puppet)
        : load_mode(load_mode_), turn_rate(turn ? 10.0f : 5.0f)
    {
        model = load_puppet_model(name, load_mode == 1, 0x110);
        if (model && puppet) {
            // The model keeps a plain pointer to the puppet here, which is why the destructor has
            // to clear both hook fields.
            model->drawHook = &model_t::draw_hook;
            model->drawHookData = puppet;
        }
    }
    ~model_t() override
    {
        if (model) {
            // A cached model outlives its body: it must neither call back nor stay drawn for it.
            model->drawHook = nullptr;
            model->drawHookData = nullptr;
            model->flags &= static_cast<std::uint8_t>(~(MODEL_SHOWN | MODEL_ANIMATED));
            if (model->mesh)
                model->mesh->SetEventCallback(nullptr, nullptr);
        }
        if (alpha_cell && model && model->mesh) {
            // The own reference has to go first, or the cell would never count as expired below.
            // The map entry is erased when no other body shares the cell. This must happen before
            // Release, because the mesh pointer is the key.
            alpha_cell.reset();
            auto& cells = alpha_cells();
            auto it = cells.find(model->mesh);
            if (it != cells.end() && it->second.expired())
                cells.erase(it);
        }
        lights.reset();
        if (model)
            model->Release();
    }

    static int draw_hook(CModel* m, int active, int blend, int layer, std::uint32_t pass_mask, void*, void* data)
    {
        auto* puppet = static_cast<implement_t*>(data);
        if (!puppet)
            return 0;
        // The names change on the way: blend arrives as the stage, layer as word_a and pass_mask
        // as word_b.
        return puppet->render_callback_hook(m, active != 0, blend, static_cast<std::uint32_t>(layer), pass_mask) ? 1
                                                                                                                  : 0;
    }

    void keep_alive(keep_alive_t& out) override
    {
        if (!model)
            return;
        model->AddRef();
        // Each entry holds its own count and gives it back through the deleter, so the model can
        // outlast this body for as long as the list needs it.
        out.push_back(std::shared_ptr<void>(model, [](void* m) { static_cast<CModel*>(m)->Release(); }));
    }
    // NaN marks the angle as unset; the next update() or place() then takes the facing directly
    // instead of turning towards it.
    void snap_facing() override { turn_angle = std::numeric_limits<float>::quiet_NaN(); }
    CModel* body_model() const override { return model; }
    float displayed_facing() const override { return displayed_yaw; }
    std::unique_ptr<locater_t> make_locater(const std::shared_ptr<implement_t>& puppet, const char* frame) override
    {
        if (!model)
            return nullptr;
        return make_frame_locater(std::weak_ptr<void>(puppet), model, u8string_t(frame));
    }
    void update_mesh_alpha(CModel* m) override
    {
        if (!m || !m->mesh)
            return;
        if (!alpha_cell) {
            auto& cell = alpha_cells()[m->mesh];
            alpha_cell = cell.lock();
            if (!alpha_cell) {
                // -1 equals no alpha, since place() yields 0 to 255, so the first comparison
                // always writes.
                alpha_cell = std::make_shared<std::int32_t>(-1);
                cell = alpha_cell;
            }
        }
        // The comparison is with what the mesh holds, not with what this body last wanted. If two
        // bodies share a mesh at 255 and 128, each writes its value again after the other was
        // drawn, while repeated calls for one body write nothing.
        if (*alpha_cell != alpha) {
            *alpha_cell = alpha;
            m->mesh->ForEachMeshContainer(&SetAlphaCallback, reinterpret_cast<void*>(static_cast<intptr_t>(alpha)));
            m->Advance(0.0, nullptr);
        }
    }
    void add_light_blocker(const std::weak_ptr<void>& token) override { light_disabler()->tokens.push_back(token); }
    void block_lights(bool on) override
    {
        // Without a disabler no blocker was ever added to this body, and the device's lights are
        // left alone.
        if (lights)
            lights->apply(on, saved_light_list());
    }
    std::shared_ptr<light_disabler_t> light_disabler() override
    {
        if (!lights)
            lights = std::make_shared<light_disabler_t>();
        return lights;
    }

    // The index is set to -1 before any return, so callers can take a negative index as "no such
    // animation" whatever the period says.
    double period_of(const u8string_t& name, int* index) const
    {
        *index = -1;
        if (!model || !model->mesh)
            return 0.0;
        *index = model->mesh->FindAnimation(reinterpret_cast<const char*>(name.c_str()));
        return model->mesh->GetAnimationPeriod(*index);
    }
    double motion_length(const u8string_t& name) override
    {
        int index;
        return model ? period_of(name, &index) : 0.0;
    }
    double animation_length(const u8string_t& name) override { return motion_length(name); }

    static void loop_end(D3DObject*, const char*, const MeshEventData* data, void* user)
    {
        // Calls that carry event data are ignored; a call without data counts as the end of a run.
        // With a count of 3 the first two ends leave 2 and 1, and the third stops the motion.
        if (data)
            return;
        auto* self = static_cast<model_t*>(user);
        if (--self->loops_left <= 0)
            self->stop();
    }
    static void play_end(D3DObject*, const char*, const MeshEventData* data, void* user)
    {
        if (!data)
            static_cast<model_t*>(user)->stop();
    }

    // Common end of the play methods, which must pass a valid index and have checked the model.
    // Callback and play mode are set before the animation, and a failure goes through stop(), so
    // no callback to this body is left registered.
    bool start(int index, D3DObject::EventCallback callback, int mode, double blend, double advance)
    {
        playing = true;
        model->mesh->SetEventCallback(callback, callback ? this : nullptr);
        model->mesh->SetPlayMode(mode);
        if (FAILED(model->mesh->SetAnimation(index, blend))) {
            stop();
            return false;
        }
        current_animation = index;
        model->flags |= MODEL_ANIMATED;
        // An advance of 0 is raised to the smallest normal positive double, so the model receives
        // a positive step even when a motion starts at its beginning. The animated flag is up just
        // for the body's own Advance calls.
        model->Advance(std::max(advance, DBL_MIN), nullptr);
        model->flags &= static_cast<std::uint8_t>(~MODEL_ANIMATED);
        return true;
    }
    // NaN means no blend time was given and takes the limit. It needs its own test because
    // std::min would hand the NaN on. With a limit of 0.25, 0.4 becomes 0.25 and 0.1 stays.
    static double limit_blend(double blend, double limit) { return std::isnan(blend) ? limit : std::min(blend, limit); }

    bool play(const u8string_t& name, double blend, bool) override
    {
        int index;
        period_of(name, &index);
        // An unknown name leaves the current motion running, unlike play_from(), which stops it.
        if (!model || index < 0)
            return false;
        return start(index, nullptr, 0, limit_blend(blend, 0.25), 0.0);
    }
    bool play_from(const u8string_t& name, double blend, double start_time) override
    {
        int index;
        const double period = period_of(name, &index);
        if (!model || index < 0) {
            stop();
            return false;
        }
        double advance;
        // A period that is zero, negative or not finite cannot serve as a divisor for fmod, so
        // play starts at 0.
        if (!(period > 0.0) || !std::isfinite(period))
            advance = 0.0;
        else if (start_time >= huge_time || std::isnan(start_time))
            advance = period;
        else
            advance = std::fmod(start_time, period);
        return start(index, nullptr, 0, limit_blend(blend, 0.25), advance);
    }
    bool play_times(const u8string_t& name, double blend, double start_time, std::int32_t count) override
    {
        int index;
        const double period = period_of(name, &index);
        if (!model || index < 0)
            return false;
        normalise_run(start_time, count, period);
        const bool loops = count > 0 && start_time < period;
        // When the motion goes straight to its end, the blend may not last longer than the motion
        // itself: a period of 0.1 limits it to 0.1.
        const double limit = loops ? 0.25 : std::min(period, 0.25);
        if (loops) {
            // Set before start(), which registers loop_end and then advances, so a run ending
            // during that advance finds the right count.
            loops_left = count;
            return start(index, &model_t::loop_end, 0, limit_blend(blend, limit), start_time);
        }
        // With no run left the motion is put at its end at once. nextafter gives the smallest
        // double above the period, so the advance goes strictly past the end.
        return start(index, &model_t::play_end, 1, limit_blend(blend, limit), std::nextafter(period, HUGE_VAL));
    }
    // Also called from the two end callbacks; it removes the callback, so an end is handled once.
    // The pose is left as it is.
    void stop() override
    {
        if (model && model->mesh) {
            model->mesh->SetEventCallback(nullptr, nullptr);
            model->mesh->SetPlayMode(1);
            model->flags &= static_cast<std::uint8_t>(~MODEL_ANIMATED);
        }
        playing = false;
    }
    std::uint32_t step_rate() const override { return 60; }
    void update(double step) override
    {
        if (model) {
            model->flags |= MODEL_ANIMATED;
            // A stopped body still calls Advance, with a step of 0, so its pose stands still.
            model->Advance(playing ? step : 0.0, nullptr);
            model->flags &= static_cast<std::uint8_t>(~MODEL_ANIMATED);
        }
        turn_towards(turn_angle, facing, step, turn_rate);
        displayed_yaw = turn_angle;
    }
    void place(const core::render_context_t*, const float p[3], float sx, float sy, float tilt, float pivot, float,
               std::uint32_t colour) override
    {
        // Taken before any early return, so a change of colour alone still reaches
        // update_mesh_alpha() although the matrix is not rebuilt.
        alpha = static_cast<std::int32_t>(colour >> 24);
        if (!model)
            return;
        // The first placement, or the one after snap_facing(), shows the facing at once. It also
        // keeps NaN out of the matrix.
        if (std::isnan(turn_angle))
            turn_angle = displayed_yaw = facing;
        const float inputs[8] = {p[0], p[1], p[2], sx, sy, turn_angle, tilt, pivot};
        bool same = true;
        for (int i = 0; i < 8; ++i)
            same = same && inputs[i] == cache[i];
        // All eight inputs of the matrix are compared; anything new that influences it must be
        // added to this array and to cache, or a change would go unnoticed.
        if (same)
            return;
        std::memcpy(cache, inputs, sizeof cache);
        D3DXMATRIX w, m;
        // Depth takes the horizontal scale, so the model keeps its proportions between x and z.
        // The matrices that follow apply in the order they are multiplied: scale, rotation,
        // position.
        D3DXMatrixScaling(&w, sx, sy, sx);
        // The half turn makes a facing of 0 point the model's local -z, which the locaters use as
        // forward, along +z.
        const float yaw = turn_angle + pi;
        if (tilt == 0.0f) {
            D3DXMatrixRotationYawPitchRoll(&m, yaw, 0.0f, 0.0f);
            D3DXMatrixMultiply(&w, &w, &m);
        } else {
            // The tilt turns about the height -h. With pivot -0.5 and sy 2, h is -1: the point at
            // height 1 moves to the origin, stays there during the rotation and is moved back. A
            // NaN pivot tilts about the model's origin.
            const float h = std::isnan(pivot) ? 0.0f : pivot * sy;
            D3DXMatrixTranslation(&m, 0.0f, h, 0.0f);
            D3DXMatrixMultiply(&w, &w, &m);
            D3DXMatrixRotationYawPitchRoll(&m, yaw, tilt, 0.0f);
            D3DXMatrixMultiply(&w, &w, &m);
            D3DXMatrixTranslation(&m, 0.0f, -h, 0.0f);
            D3DXMatrixMultiply(&w, &w, &m);
        }
        D3DXMatrixTranslation(&m, p[0], p[1], p[2]);
        D3DXMatrixMultiply(&w, &w, &m);
        model->SetWorldMatrix(w);
        model->Advance(0.0, nullptr);
        ++world_builds;
    }
    void draw(const core::render_context_t& state, std::uint32_t a, render_param_t&) override
    {
        // The field draws the model: here the device is left alone.
        pass_sprite_states_on(state);
        if (!model)
            return;
        if (a != 0)
            model->flags |= MODEL_SHOWN;
        else
            model->flags &= static_cast<std::uint8_t>(~MODEL_SHOWN);
    }

    CModel* model = nullptr;
    std::int32_t load_mode = 0;
    // Runs still to play; read by loop_end alone and set by play_times() for looping motions.
    std::int32_t loops_left = 0;
    std::int32_t current_animation = -1;
    float cache[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    // The angle shown now, which follows facing; NaN until the first update or placement.
    float turn_angle = std::numeric_limits<float>::quiet_NaN();
    float displayed_yaw = 0.0f;
    float turn_rate = 5.0f;
    std::int32_t alpha = 255;
    std::shared_ptr<std::int32_t> alpha_cell;
    std::shared_ptr<light_disabler_t> lights;
    int world_builds = 0;
};

} // namespace

CModel* load_puppet_model(const wstring_t& name, bool second_mode, std::uint32_t load_flags)
{
    if (graphic::current_device() == nullptr || name.empty())
        return nullptr;
    // The mip level count is a global of the mesh loader. It is changed for this load and put back
    // at the end, so nothing between here and there may return early.
    const UINT saved_levels = D3D_TextureMipLevels;
    D3D_TextureMipLevels = D3D_MipMapSetting ? 3u : 1u;
    std::shared_ptr<load_accelerator_storage_t> storage = current_load_accelerator();
    CFieldMap* map = nullptr;
    if (storage) {
        storage->in_use = true;
        // The map is counted, so the shared pointer gives it back with Release instead of delete.
        // Later loads through the same storage reuse it.
        if (!storage->field_map)
            storage->field_map = std::shared_ptr<void>(new CFieldMap, [](void* m) { static_cast<CFieldMap*>(m)->Release(); });
        map = static_cast<CFieldMap*>(storage->field_map.get());
    } else {
        map = new CFieldMap;
    }
    const std::wstring path = CreateFileName(FolderTable::read, kReadMesh, name.c_str());
    std::unique_ptr<CXFileExtend> extension(path.empty() ? nullptr : LoadMaterialExtensionFor(path.c_str()));
    CModel* loaded = path.empty() ? nullptr
                                  : map->Load(path.c_str(), extension.get(), nullptr, nullptr, second_mode ? 1 : 0,
                                              load_flags);
    CModel* model = nullptr;
    if (loaded) {
        // The caller's count is taken before the map is emptied or released below, which gives up
        // the map's own count and could otherwise destroy the model.
        loaded->AddRef();
        loaded->flags &= static_cast<std::uint8_t>(~(MODEL_SHOWN | MODEL_ANIMATED));
        model = loaded;
    }
    if (storage) {
        storage->in_use = false;
        // A shared map is handed back without name and model, so the next load starts from an
        // empty one and the storage does not keep this model alive.
        map->name.clear();
        if (map->model) {
            map->model->Release();
            map->model = nullptr;
        }
    } else {
        map->Release();
    }
    D3D_TextureMipLevels = saved_levels;
    return model;
}

std::unique_ptr<locater_t> make_frame_locater(std::weak_ptr<void> owner, CModel* model, const u8string_t& frame)
{
    if (!model || !model->mesh || frame.empty())
        return nullptr;
    D3DFrame* found = D3DObject::FindFrame(model->mesh->root, reinterpret_cast<const char*>(frame.c_str()));
    if (!found)
        return nullptr;
    // The locater keeps a bare pointer into the model's frame tree, so owner must be something
    // that keeps the model alive, such as the puppet or the accessory.
    return std::make_unique<model_locater_t>(std::move(owner), found);
}

std::unique_ptr<holder_t> make_model_body(const wstring_t& name, bool turn, std::int32_t load_mode,
                                          implement_t* puppet)
{
    // A body is returned even when the model could not be loaded; body_model() is null then.
    return std::make_unique<model_t>(name, turn, load_mode, puppet);
}

void reset_alpha_cells() { alpha_cells().clear(); }

void turn_towards(float& turn_angle, float facing, double step, float rate)
{
    // NaN has to be caught here, as it would otherwise pass through the sum below and stay for
    // good.
    if (std::isnan(turn_angle) || turn_angle == facing) {
        turn_angle = facing;
        return;
    }
    // At rate 5 and a step of 1/60 second, one twelfth of the remaining way is covered: 90 degrees
    // left gives 7.5 in this step and less in the next, so the turn slows as it nears the facing.
    turn_angle += shortest(turn_angle, facing) * static_cast<float>(step) * rate;
    if (std::fabs(shortest(turn_angle, facing)) < 0.0017453292f)
        turn_angle = facing;
}

void light_disabler_t::apply(bool on, std::vector<std::int32_t>& saved)
{
    IDirect3DDevice9* device = graphic::current_device();
    if (device)
        for (std::int32_t index : saved)
            device->LightEnable(static_cast<DWORD>(index), TRUE);
    saved.clear();
    if (!on)
        return;
    // Expired tokens are taken from the end until a live one is met. One live token is enough to
    // block; expired ones beneath it stay until it has gone.
    while (!tokens.empty() && tokens.back().expired())
        tokens.pop_back();
    if (tokens.empty() || !device)
        return;
    for (DWORD i = 0; i < 64; ++i) {
        BOOL enabled = FALSE;
        const HRESULT hr = device->GetLightEnable(i, &enabled);
        // The first index the device refuses as invalid ends the scan; other failures skip just
        // that index.
        if (hr == D3DERR_INVALIDCALL)
            break;
        if (FAILED(hr))
            continue;
        if (enabled) {
            // Only lights found switched on are noted, so restoring does not enable one that was
            // off before.
            saved.push_back(static_cast<std::int32_t>(i));
            device->LightEnable(i, FALSE);
        }
    }
}

// One list for all bodies, matching the one device: whichever body is called next restores what
// the previous one switched off.
std::vector<std::int32_t>& saved_light_list()
{
    static std::vector<std::int32_t> list;
    return list;
}

} // namespace tovel::puppet

namespace tovel::puppet {

bool implement_t::render_callback_hook(CModel* model, bool begin, std::int32_t stage, std::uint32_t word_a,
                                       std::uint32_t word_b)
{
    // Runs before the owner check, so lights blocked at the beginning of a stage are restored at
    // its end even if the puppet has no owner by then.
    body->block_lights(begin);
    if (model)
        body->update_mesh_alpha(model);
    if (!owner)
        return false;
    // A guard made at the beginning of a stage lasts until the next call, normally the end of that
    // stage, which drops it here.
    invert_guard.reset();
    if (render_callback) {
        model_render_callback_param_t param;
        param.owner = owner;
        param.begin = begin;
        param.stage = stage;
        param.word_a = word_a;
        param.word_b = word_b;
        // A callback that returns true takes the stage over: no inversion is set up, and the true
        // goes back through draw_hook to the renderer as 1.
        if (render_callback(param))
            return true;
    }
    // Inversion applies to stages 1 to 3 and 8 to 11, and just at their beginning. Stage 2 with
    // check_invert() true creates the guard; stage 5 does not.
    const bool inverted_stage = (stage >= 1 && stage <= 3) || (stage >= 8 && stage <= 11);
    if (begin && inverted_stage && check_invert())
        invert_guard = std::make_shared<graphic::auto_invert_texture01_t>();
    return false;
}

} // namespace tovel::puppet
