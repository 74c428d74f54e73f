// The view's actor table: finding, adding and removing actors, the informers of departed units,
// and the camera's look target with its lead ahead of a moving actor.
#include <cmath>
#include <limits>
#include <utility>

#include "battle_view/actor/actor.h"
#include "battle/floor/grid_types.h"
#include "battle_view/hud/interface.h"
#include "engine/core/has_3d.h"
#include "engine/core/rendered_camera.h"
#include "puppet/puppet.h"

namespace tovel::Interface {

namespace {

// A place answers for one unit at a time, so whatever unit it held before is overwritten, and
// readers must compare place.unit first. The actor is held weakly, so being remembered never keeps
// it alive.
void remember(implement_t& view, UNIT_ID unit, const std::shared_ptr<actor_t>& actor)
{
    implement_t::recent_t& place = view.recent_place(unit);
    place.unit = unit;
    place.actor = actor;
}

float distance(const vec3& a, const float b[3])
{
    const float dx = a.x - b[0], dy = a.y - b[1], dz = a.z - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The result is read as three floats in a row starting at camera.x. Without a 3D layer it points
// at a static origin, so callers can measure a distance without a null test.
const float* camera_look_point(implement_t& view)
{
    static const float none[3] = {0, 0, 0};
    if (!view.layer3d)
        return none;
    const auto& camera = view.layer3d->implementation().scene.env.camera;
    return &camera.x;
}

} // namespace

namespace {

// The map's actor of a unit that its place does not answer for, remembered there. Out of line:
// the answer from the place, which most lookups get, then costs no more than its own steps.
[[gnu::noinline]] std::shared_ptr<actor_t> find_in_map(implement_t& view, UNIT_ID unit)
{
    auto it = view.actors.lower_bound(unit);
    // A miss is not remembered, so asking again for an unknown unit searches the map again.
    if (it == view.actors.end() || it->first != unit)
        return nullptr;
    remember(view, unit, it->second);
    return it->second;
}

} // namespace

std::shared_ptr<actor_t> find_actor_by_unit(implement_t* view, UNIT_ID unit)
{
    if (!view || unit == 0)
        return nullptr;
    implement_t::recent_t& place = view->recent_place(unit);
    // Both tests are needed: the place may belong to another unit, or its actor may have died
    // since. Either way the map decides.
    if (place.unit == unit)
        if (auto live = place.actor.lock())
            return live;
    return find_in_map(*view, unit);
}

// Returns null, leaving the table as it was, for a missing init, unit 0, an unknown info id or an
// init that is not a unit's. Unit 0 must stay out because it marks an empty place.
std::shared_ptr<actor_t> implement_t::add_actor(const std::shared_ptr<actor_init_t>& init)
{
    if (!init || init->unit == 0)
        return nullptr;
    const actorinf_t* record = find_actorinf(init->info_id);
    auto* unit_init = dynamic_cast<const unit_actor_init_t*>(init.get());
    if (!record || !unit_init)
        return nullptr;
    actor_placement_t placement;
    placement.view = this;
    placement.record = record;
    placement.cell_x = unit_init->cell[0];
    placement.cell_y = unit_init->cell[1];
    // The index counts eighths of a full turn: 2 gives 2 * 6.2831855 * 0.125, about 1.5708, a
    // quarter turn. An index of 8 or more yields NaN instead of an angle.
    placement.facing = unit_init->facing_index < 8 ? float(unit_init->facing_index) * 6.2831855f * 0.125f
                                                   : std::numeric_limits<float>::quiet_NaN();
    placement.position = cell_to_world(unit_init->cell[0], unit_init->cell[1]);
    placement.turn_option = unit_init->turn_option;
    placement.prerun = unit_init->prerun;
    auto actor = make_actor(*unit_init, placement);
    // An actor made while the world is stopped stops with it.
    if (facade && actor)
        facade->apply_field_state(*actor);
    register_prerun_actor(actor);
    ++actors_changed;
    // An earlier actor of the same unit is replaced. The place must be rewritten too, or it could
    // go on answering with the old actor while something else still holds it.
    actors[init->unit] = actor;
    remember(*this, init->unit, actor);
    return actor;
}

void implement_t::erase_actor(UNIT_ID unit)
{
    if (unit == 0)
        return;
    auto it = actors.find(unit);
    if (it != actors.end()) {
        // Moving the pointer out keeps the actor alive past the erase. Other holders may keep it
        // longer still, so it gets a zero opacity factor, stored in the actor itself so that the
        // factor lasts with it.
        auto actor = std::move(it->second);
        actors.erase(it);
        if (actor)
            actor->kept.push_back(actor->add_opacity_factor(0.0));
    }
    // Without this, lookups would still find the erased actor through its place while another
    // holder keeps it alive.
    recent_t& place = recent_place(unit);
    if (place.unit == unit) {
        place.unit = 0;
        place.actor.reset();
    }
    remove_valet(unit, 0);
}

// The returned pointer owns nothing: the local hold on the actor ends at the return, so the
// pointer is good only while the table or the residue keeps its entry.
action_informer_t* implement_t::find_informer(UNIT_ID unit)
{
    if (unit == 0)
        return nullptr;
    if (auto actor = find_actor_by_unit(this, unit))
        return actor.get();
    auto it = residue->find(unit);
    return it == residue->end() ? nullptr : &it->second;
}

void implement_t::set_look_target(UNIT_ID unit)
{
    auto actor = find_actor_by_unit(this, unit);
    if (!actor) {
        look_target.reset();
        return;
    }
    const bool same = look_target.lock() == actor;
    // Only a change of target drops the lead; naming the same actor again keeps the running one.
    if (!same) {
        look_target = actor;
        last_target_position = actor->display_position;
        lead_offset = {0, 0, 0};
        lead_active = false;
    }
    if (same && look_state > 0)
        return;
    // 1 means the camera is on the target and stays locked to it, -1 that it is still approaching,
    // and 0, set by follow_look_target under a hold, that this must be judged anew.
    look_state = distance(actor->display_position, camera_look_point(*this)) < 0.001f ? 1 : -1;
}

bool implement_t::look_target_free()
{
    if (look_target.expired())
        return false;
    // Only the end of the list is trimmed. An expired hold below a live one stays until that one
    // expires, which does not change the answer.
    while (!look_holds.empty() && look_holds.back().expired())
        look_holds.pop_back();
    return look_holds.empty();
}

std::pair<float, float> implement_t::look_target_screen_offset() const
{
    // The temporary from lock() lives until the call has returned, so the raw pointer stays valid
    // throughout it.
    return screen_offset_of(look_target.lock().get());
}

std::pair<float, float> implement_t::screen_offset_of(const actor_t* actor) const
{
    if (!actor || !layer3d)
        return {0.0f, 0.0f};
    const float* at = &layer3d->implementation().scene.env.camera.x;
    const vec3& p = actor->display_position;
    if (p.x == at[0] && p.y == at[1] && p.z == at[2])
        return {0.0f, 0.0f};
    const auto& camera = graphic::rendered_camera();
    const auto sa = graphic::project_point(camera, p.x, p.y, p.z);
    const auto sb = graphic::project_point(camera, at[0], at[1], at[2]);
    return {sa.x - sb.x, sa.y - sb.y};
}

void implement_t::follow_look_target()
{
    auto actor = look_target.lock();
    if (!actor || !layer3d)
        return;
    while (!look_holds.empty() && look_holds.back().expired())
        look_holds.pop_back();
    if (!look_holds.empty()) {
        // Once the last hold is gone, state 0 makes the next call compare the distance again, as
        // the camera may have been moved meanwhile.
        look_state = 0;
        return;
    }
    auto& layer = layer3d->implementation();
    const float* at = &layer.scene.env.camera.x;
    if (look_state == 0)
        look_state = distance(actor->display_position, at) < 0.001f ? 1 : -1;
    vec3 p = actor->display_position;
    if (actor_is_moving(*actor)) {
        const vec3& d = actor->display_position;
        const float dx = d.x - last_target_position.x, dz = d.z - last_target_position.z;
        if (dx != 0.0f || dz != 0.0f) {
            // Only the direction of the step counts, not its length: dx = 1, dz = 0 gives the
            // angle 0 plus a quarter turn, 1.5707964, and the lead is built from that and 2.5.
            lead_offset = graphic::orbit_vector(std::atan2(-dz, dx) + 1.5707964f, 0.0f, 2.5f);
            last_target_position = d;
            lead_active = true;
        } else if (d.y != last_target_position.y) {
            // A move in height only (a floating unit's bob) has no direction: the lead stays.
            last_target_position = d;
        }
        if (lead_active) {
            p.x += lead_offset.x;
            p.y += lead_offset.y;
            p.z += lead_offset.z;
        }
    } else if (lead_active) {
        // Taking the position again here makes the next move measure its direction from where the
        // actor stopped.
        lead_active = false;
        lead_offset = {0, 0, 0};
        last_target_position = actor->display_position;
    }
    // A locked camera goes straight to the actor with zero lag factors; the lead in p serves only
    // the approach below.
    if (look_state >= 1) {
        const float point[3] = {actor->display_position.x, actor->display_position.y, actor->display_position.z};
        layer.set_camera_target_all(point, 0.0f);
        return;
    }
    const float target[3] = {p.x, p.y, p.z};
    if (p.x == at[0] && p.y == at[1] && p.z == at[2])
        return;
    const float d = distance(p, at);
    if (d < 0.001f) {
        layer.set_camera_target_all(target, 0.0f);
    } else if (d >= 5.0f) {
        layer.set_camera_target_default(target);
    } else {
        // The lag factors shrink with the distance: d = 1.25 gives sqrt(0.25) = 0.5. Near 5 the
        // factor approaches 1, and from 0.3125 down it stays at 0.25.
        const float k = std::max(std::sqrt(d / 5.0f), 0.25f);
        const float factors[3] = {layer.scene.lag_record->x * k, layer.scene.lag_record->y * k,
                                  layer.scene.lag_record->z * k};
        layer.set_camera_target(target, factors);
    }
}

} // namespace tovel::Interface
