// The actor object: construction, placement, scale, state motions, the model lighting callback and
// the snapshot left at destruction.
#include "battle_view/actor/actor.h"

#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#include <cmath>
#include <limits>

#include "battle_view/actor/fades.h"
#include "battle/act/presentation_helpers.h"
#include "battle_view/actor/hug.h"
#include "battle/floor/grid_types.h"
#include "battle/logic/random.h"
#include "battle/logic/range_floor.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "engine/core/core.h"
#include "engine/graphic/device_link.h"
#include "foundation/platform/random.h"
#include "puppet/puppet.h"

namespace tovel::Interface {

namespace {

// Stands for a coordinate that is not given; has_nan lets the constructor recognise such a
// position.
constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();

struct facing_generator_t {
    Xorshift::xorshift_t<64> engine;
    bool seeded = false;
};

// One generator serves all actors, so each draw changes what the next actor with its own facing
// gets.
facing_generator_t& facing_generator()
{
    static facing_generator_t generator;
    return generator;
}

// Seeds the generator on the first draw, then returns a step from 0 to 12.
std::uint32_t draw_facing_step()
{
    auto& g = facing_generator();
    if (!g.seeded) {
        random_seed_t seed{};
        MakeRandomSeed(seed);
        std::uint64_t s = (std::uint64_t(seed.w1) << 32) | seed.w0;
        // A xorshift state of zero produces zero forever, so a zero seed is replaced by the
        // default state.
        if (s == 0)
            s = Xorshift::xorshift_t<64>::default_state;
        g.engine.set_state(s);
        g.seeded = true;
    }
    return battle::logic::xorshift64_below(g.engine, 13);
}

bool has_nan(const vec3& v) { return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z); }

} // namespace

// A nonzero seed makes the following facings repeatable. Zero leaves the generator unseeded, so
// the next draw takes a fresh random seed.
void reset_facing_generator(std::uint64_t seed)
{
    auto& g = facing_generator();
    g = facing_generator_t{};
    if (seed != 0) {
        g.engine.set_state(seed);
        g.seeded = true;
    }
}

// The cell's y runs along the world's z axis; the world's y is height and starts at 0.
vec3 cell_to_world(float x, float y)
{
    const auto w = static_cast<std::int32_t>(stratum::floor_grid_width);
    const auto h = static_cast<std::int32_t>(stratum::floor_grid_height);
    return {stratum::grid_axis_to_world(x, w, false), 0.0f, stratum::grid_axis_to_world(y, h, true)};
}

vec3 cell_to_world(std::int32_t x, std::int32_t y)
{
    // INT_MIN marks a missing axis and must be tested before the conversion, which would otherwise
    // give the ordinary number -2147483648.0.
    return cell_to_world(x == INT_MIN ? nan_f : float(x), y == INT_MIN ? nan_f : float(y));
}

// Returns -1 when no battle is running or its floor has no cells yet.
std::int32_t room_of_cell(std::int32_t x, std::int32_t y)
{
    auto* system = battle::running_system();
    if (!system || !system->floor_view.cells)
        return -1;
    return battle::logic::room_index_at(*system->floor_view.cells, {x, y});
}

std::shared_ptr<actor_t> make_actor(const unit_actor_init_t& init, const actor_placement_t& placement)
{
    return pre_shared::make<actor_t>(init, placement);
}

// Receives its own shared pointer, so self can be handed on while construction is still under way.
// The order matters: size and offset come before the position, and the body comes before facing,
// shadow and auras, which act on it.
actor_t::actor_t(const std::shared_ptr<actor_t>& self, const unit_actor_init_t& init, const actor_placement_t& placement)
    : enable_pre_shared_from_this<actor_t>(self)
{
    turn_option = placement.turn_option != 0;
    shadow_value = init.shadow_value;
    view = placement.view;
    if (view)
        residue_map = view->residue;
    size_cells = init.size_cells;
    const float n = float(size_cells - 1);
    // Shifts the display point from the first cell to the middle of a unit of several cells, at 5
    // world units per cell. Size 1 gives no shift; size 3 gives n = 2 and a shift of +5 in x and
    // -5 in z.
    center_offset = {n * 5.0f * 0.5f, 0.0f, n * -5.0f * 0.5f};
    update_display_position();

    visible = init.visible;
    footer_order = init.footer_order;
    aura_params[0] = init.aura.p0;
    aura_params[1] = init.aura.p1;
    info_id = init.info_id;
    record = placement.record;
    unit = init.unit;
    base_scale_ = body_scale = init.scale;
    scale_base = body_scale_ratio = 1.0f;
    light_index = -1;
    const std::uint32_t flags = record ? record->flags : 0u;
    marker.initial_kind = init.marker_kind;
    // The flag replaces the kind, while initial_kind keeps the one asked for. Ended is worked out
    // from the result, so an initial kind of 13 overridden to 3 does not count as ended.
    marker.kind = (flags & actor_flag_marker3) ? 3 : init.marker_kind;
    marker.ended = marker.kind == 13;
    marker.unit = unit;
    marker.self = self;

    prerun = (flags & actor_flag_no_prerun) ? false : placement.prerun != 0;
    if (record) {
        actor_body_t made = make_actor_body(view ? view->layer3d : nullptr, *record, prerun, init.scale, init.opacity,
                                            turn_option, true);
        body = std::move(made.puppet);
        initial_opacity = std::move(made.opacity);
    }
    // From here on body is not null, but it may hold no implementation, so p still has to be
    // tested.
    if (!body)
        body = std::make_shared<puppet::puppet_t>();
    puppet::implement_t* p = body->get();

    if (flags & actor_flag_own_facing) {
        const std::uint32_t k = draw_facing_step();
        // The steps are 10 degrees wide around 270 degrees: k = 0 gives 210, k = 6 gives 270 and k
        // = 12 gives 330, all in radians.
        base_facing = float(std::int32_t(k) - 6) * 0.17453292f + 4.712389f;
    }
    if (p && record) {
        const std::string start = record_start_motion(*record);
        if (!start.empty()) {
            u8string_t name = make_shared_u8string(start.c_str(), int(start.size()));
            battle::act::upper_case_copy(name);
            // The handle is stored in kept, which the destructor empties, so the start motion's
            // handle lasts as long as the actor.
            kept.push_back(p->add_passive(name, {-1, false}, nullptr,
                                          static_cast<std::int32_t>(0x80007FFFu), true, false));
        }
    }
    // One NaN component rejects the whole position. Otherwise the display point is worked out
    // again, now that there is a body to receive it.
    if (!has_nan(placement.position)) {
        field_position = placement.position;
        update_display_position();
    }
    if (p) {
        // A placement facing is added to the base facing; without one, the body is touched only if
        // a base facing was drawn.
        if (!std::isnan(placement.facing))
            p->body->facing = base_facing + placement.facing;
        else if (base_facing != 0.0f)
            p->body->facing = base_facing;
        if (record) {
            p->offset[0] = 0.0f;
            p->offset[1] = record->offset_height * init.scale;
            p->offset[2] = record->offset_depth;
            p->set_pull(record->camera_pull, 1.0f);
        }
        p->place_c = 0.01f;
        if (body->get()->kind == 'M' || body->get()->kind == 'm')
            install_model_callback();
        apply_shadow();
        facing = p->body->facing;
        facing_bias = p->body->facing_bias;
        p->body->set_fog_fade(true);
    }
    if (init.aura.kind != 0)
        set_aura(init.aura, true);
    // The parameters are copied once, so the three flag auras get the same values whatever
    // set_aura does to the members. They are applied after the initial aura, in the order 1, 3, 4.
    const aura_entry_t by_flag{0, aura_params[0], aura_params[1]};
    if (flags & actor_flag_aura1)
        set_aura({1, by_flag.p0, by_flag.p1}, true);
    if (flags & actor_flag_aura3)
        set_aura({3, by_flag.p0, by_flag.p1}, true);
    if (flags & actor_flag_aura4)
        set_aura({4, by_flag.p0, by_flag.p1}, true);
    if (view)
        set_floating((flags & actor_flag_floating) != 0);
    set_marker_cell(placement.cell_x, placement.cell_y);
}

// Leaves the hug first, then records the snapshot while the body still exists, because width,
// height, scale and pull are read from it. Only then are the motions, the render callback and the
// effects let go.
actor_t::~actor_t()
{
    if (auto h = hug.lock())
        h->release(true);
    if (auto map = residue_map.lock()) {
        // An entry already stored for this unit is kept, so the first snapshot wins.
        if (map->find(unit) == map->end()) {
            residuum_t snapshot;
            snapshot.record = record;
            snapshot.display = display_position;
            snapshot.field = field_position;
            const float* f = scale_factors();
            snapshot.factors[0] = f[0];
            snapshot.factors[1] = f[1];
            snapshot.width_ = width();
            snapshot.height_ = height();
            snapshot.base_scale_ = base_scale_;
            snapshot.pull_ = camera_pull();
            map->emplace(unit, snapshot);
        }
    }
    // Releases the motions from the back, the newest first.
    while (!kept.empty())
        kept.pop_back();
    // The body is shared and may outlive the actor, so its callback is cleared here.
    if (body && *body)
        body->get()->set_render_callback({});
    fader.reset();
    floating.reset();
}

void actor_t::apply_shadow()
{
    puppet::implement_t* p = body ? body->get() : nullptr;
    if (!p || !record)
        return;
    // The negative depth offsets the record depth that the constructor put into the puppet's own
    // offset.
    const float offset[3] = {0.0f, 0.0f, -record->offset_depth};
    p->set_shadow(record->shadow_size, offset, static_cast<float>(shadow_value), record->shadow_param);
}

void actor_t::install_model_callback()
{
    // The actor owns the body and the body holds the callback, so a strong pointer here would form
    // a cycle and the actor would never be destroyed.
    std::weak_ptr<actor_t> weak = weak_from_this();
    body->get()->set_render_callback([weak](const puppet::render_callback_param_t& param) {
        auto* model = dynamic_cast<const puppet::model_render_callback_param_t*>(&param);
        auto self = weak.lock();
        if (!model || !self || !self->view)
            return false;
        IDirect3DDevice9* device = graphic::current_device();
        // The callback runs in pairs around a model's drawing. The begin call turns the dark light
        // off and swaps the ambient colour, and the end call puts both back from the values saved
        // in the actor.
        if (model->begin) {
            const light_state_t light = self->view->dark_light_state();
            if (!light.on || !device)
                return false;
            BOOL enabled = FALSE;
            self->light_was_on = SUCCEEDED(device->GetLightEnable(DWORD(light.index), &enabled)) && enabled;
            if (self->light_was_on) {
                // The index is remembered so that the end call turns on the same light even if the
                // view's light state has changed in between.
                self->light_index = light.index;
                device->LightEnable(DWORD(light.index), FALSE);
            }
            DWORD ambient = 0;
            // Stays false when the colour could not be read or already matches, and the end call
            // then leaves it alone.
            self->ambient_changed = SUCCEEDED(device->GetRenderState(D3DRS_AMBIENT, &ambient)) && ambient != light.ambient;
            self->saved_ambient = ambient;
            if (self->ambient_changed)
                device->SetRenderState(D3DRS_AMBIENT, light.ambient);
        } else if (device) {
            if (self->ambient_changed) {
                // The flag is cleared before restoring, so a second end call without a begin
                // changes nothing.
                self->ambient_changed = false;
                device->SetRenderState(D3DRS_AMBIENT, self->saved_ambient);
            }
            if (self->light_was_on) {
                self->light_was_on = false;
                device->LightEnable(DWORD(self->light_index), TRUE);
            }
        }
        return false;
    });
}

const float* actor_t::scale_factors() const
{
    static const float none[2] = {1.0f, 1.0f};
    return body && *body ? body->get()->scale_factor : none;
}

// In world units: a record width of 2 with a scale of 1.5 and a ratio of 1 gives 2 * 5 * 1.5 = 15.
// A missing or NaN width gives a plain 5, with no scale applied.
float actor_t::width() const
{
    if (!record || std::isnan(record->width))
        return 5.0f;
    return record->width * 5.0f * scale_factors()[0] * body_scale_ratio;
}

// Unlike the width, the record height is not multiplied by 5; a missing or NaN height gives an
// unscaled 1.
float actor_t::height() const
{
    if (!record || std::isnan(record->height))
        return 1.0f;
    return record->height * scale_factors()[1] * body_scale_ratio;
}

float actor_t::camera_pull() const { return body && *body ? body->get()->pull : 0.0f; }

namespace {

// Whether a hug holds the actor. Most actors are in none, which takes no lock to tell.
bool held_in_hug(const actor_t& actor)
{
    if (actor.hug.expired())
        return false;
    const auto h = actor.hug.lock();
    // The hug may be holding a different actor, so being linked to one is not enough.
    return h && h->held == &actor;
}

// The display point from the field point; the body goes there unless a hug holds the actor. Every
// move's step places its actor, so this runs inline in the placing.
inline void place_display(actor_t& actor)
{
    const vec3& f = actor.field_position;
    const vec3& c = actor.center_offset;
    actor.display_position = {f.x + c.x, f.y + c.y, f.z + c.z};
    // For a held actor only the display point is updated; its body's base position is left alone.
    if (!held_in_hug(actor) && actor.body && *actor.body) {
        puppet::implement_t* p = actor.body->get();
        p->base_position[0] = actor.display_position.x;
        p->base_position[1] = actor.display_position.y;
        p->base_position[2] = actor.display_position.z;
    }
}

} // namespace

// Moves the field point and then places the display. A change in height also fades the body, so
// callers need not handle opacity for high positions.
void actor_t::set_position(const vec3& p)
{
    if (p.x == field_position.x && p.y == field_position.y && p.z == field_position.z)
        return;
    if (!(p.y == field_position.y)) {
        // Opacity falls from height 10 to 30: y = 10 gives 1, y = 20 gives 0.5 and y = 30 gives 0,
        // and anything higher is clamped to 0. At 10 or below the fade handle is dropped.
        const double s = 1.0 - ((double(p.y) - 10.0) / 20.0) * 1.0;
        if (s >= 1.0) {
            height_fade.reset();
        } else if (body && *body) {
            if (!height_fade)
                height_fade = body->get()->push_opacity(1.0);
            *height_fade = std::max(s, 0.0);
        }
    }
    field_position = p;
    place_display(*this);
}

void actor_t::update_display_position() { place_display(*this); }

bool actor_t::is_held() const { return held_in_hug(*this); }

// The actor keeps only a weak reference, so the factor counts while the caller holds the returned
// pointer. Writing to it or dropping it shows only at the next update_scale. A value of 1 cannot
// change the product, so it skips the update.
std::shared_ptr<float> actor_t::add_scale_factor(float value)
{
    auto factor = std::make_shared<float>(value);
    scale_factors_.push_back(factor);
    if (value != 1.0f)
        update_scale();
    return factor;
}

// Multiplies the base by each live factor and erases the expired ones on the way: base 1 with
// factors 1.5 and 0.5 gives 0.75, written to both axes.
void actor_t::update_scale()
{
    float product = scale_base;
    for (auto it = scale_factors_.begin(); it != scale_factors_.end();) {
        auto live = it->lock();
        if (!live) {
            it = scale_factors_.erase(it);
            continue;
        }
        product *= *live;
        ++it;
    }
    if (body && *body) {
        body->get()->scale_factor[0] = product;
        body->get()->scale_factor[1] = product;
    }
}

// Starts a timed change of the base scale, carried out by a node in the core's advance list.
// Without a view or core the request is dropped.
void actor_t::scale(float target, double duration)
{
    if (!view || !view->core)
        return;
    auto node = std::make_shared<scaler_t>();
    // Held weakly, so a running scale does not keep the actor alive.
    node->actor = weak_from_this();
    node->from = body && *body ? body->get()->scale_factor[1] : 1.0f;
    node->to = target;
    node->duration = duration;
    view->core->advance_nodes().push(std::shared_ptr<advancer::node_t>(node));
    core::own(view->core->owned(), node);
}

// Time is added only while the state is running. From 1 to 2 over 0.5, an elapsed 0.125 gives f =
// 0.25 and a scale of 1.25. A duration of 0 skips the interpolation and reaches the target on the
// first running step.
bool actor_t::scaler_t::advance(advancer::state_t& record)
{
    if (!record.running)
        return true;
    auto a = actor.lock();
    if (!a)
        return true;
    elapsed += record.advance_time;
    if (elapsed < duration) {
        const double f = duration == 0.0 ? 1.0 : elapsed / duration;
        const float value = from == to ? from : float(double(from) + double(to - from) * f);
        if (a->scale_base != value) {
            a->scale_base = value;
            a->update_scale();
        }
        return true;
    }
    // The last step writes the exact target, so no rounding from the interpolation remains.
    if (a->scale_base != to) {
        a->scale_base = to;
        a->update_scale();
    }
    suicide();
    return true;
}

std::shared_ptr<double> actor_t::add_opacity_factor(double value)
{
    // Without a body the caller still gets a valid pointer to write to, but it affects nothing.
    if (!body || !*body)
        return std::make_shared<double>(value);
    return body->get()->push_opacity(value);
}

// The yaw is always remembered, but the body turns only if it has no facing of its own and no hug
// holds it.
void actor_t::turn_to(float yaw)
{
    facing = yaw;
    const bool own = record && (record->flags & actor_flag_own_facing);
    if (!own && !is_held() && body && *body)
        body->get()->body->facing = yaw + base_facing;
}

actor_t::placement_snapshot_t actor_t::snapshot_placement() const
{
    placement_snapshot_t s;
    s.position = field_position;
    s.center_offset = center_offset;
    const float record_scale = record ? record->scale : 1.0f;
    if (body && *body) {
        // Dividing by the record's scale leaves only the scaling added on top of it.
        s.scale_ratio[0] = body->get()->scale[0] / record_scale;
        s.scale_ratio[1] = body->get()->scale[1] / record_scale;
        s.relative_facing = body->get()->body->displayed_facing() - base_facing;
    }
    // In these cases turn_to leaves the body unturned, so the remembered yaw is used in place of
    // the displayed one.
    if ((record && (record->flags & actor_flag_own_facing)) || is_held())
        s.relative_facing = facing;
    return s;
}

// Each state owns one motion handle. Switching off erases it; switching on again keeps the motion
// already running unless restart is set.
void actor_t::set_state_motion(std::int32_t state, bool on, bool restart)
{
    if (!on) {
        if (state_motions)
            state_motions->erase(state);
        return;
    }
    if (!state_motions)
        state_motions = std::make_unique<std::unordered_map<std::int32_t, std::shared_ptr<puppet::passive_t>>>();
    auto& handle = (*state_motions)[state];
    // Dropping the old handle makes the test below start the motion anew.
    if (restart)
        handle.reset();
    if (!handle) {
        pending_motions.clear();
        const actor_state_motion_t entry = actor_state_motion_name(std::uint32_t(state));
        // Without a body the handle stays empty in the map, so a later call for the same state
        // tries again.
        if (body && *body)
            handle = body->get()->add_passive(entry.name, {entry.face, entry.forced}, nullptr, state, true, false);
    }
}

graphic::matrix_holder_t make_scale_matrix(float sx, float sy)
{
    // The common unscaled case uses the identity matrix and allocates nothing.
    if (sx == 1.0f && sy == 1.0f)
        return graphic::identity_matrix();
    auto m = std::make_shared<graphic::matrix_t>();
    D3DXMatrixScaling(reinterpret_cast<D3DXMATRIX*>(m.get()), sx, sy, 1.0f);
    return m;
}

bool actor_is_moving(actor_t& actor) { return actor.move_tokens > 0; }

} // namespace tovel::Interface
