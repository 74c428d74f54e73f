// The floor objects' points on the drawn frame.
#include "battle_view/system/object_points.h"

#include <map>

#include "battle_view/actor/actor.h"
#include "battle_view/hud/interface.h"
#include "battle_view/hud/view.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "engine/core/rendered_camera.h"
#include "foundation/log/debug_log.h"

namespace tovel::battle {

// Gathers the battle's floor objects, projects each one that has a cell position onto the screen,
// and can log those points, hide the objects' actors or aim the camera. Both the projection and
// the hiding start from floor_objects, so they walk the same list in the same order. Logging,
// hiding and aiming first look up the running battle and answer 0 or false without one.
std::vector<std::shared_ptr<unit::object_t>> floor_objects(system_t& battle)
{
    battle.cell_index.refresh();
    std::map<int32_t, std::shared_ptr<unit::object_t>> by_serial;
    // Entries that carry the same serial fold into one, the later replacing the earlier, and the
    // map then yields the objects in ascending serial order.
    for (const auto& e : battle.cell_index.entries())
        if (e.object)
            by_serial[e.object->serial] = e.object;
    std::vector<std::shared_ptr<unit::object_t>> objects;
    objects.reserve(by_serial.size());
    for (const auto& [serial, object] : by_serial)
        objects.push_back(object);
    return objects;
}

const char* object_kind(const unit::object_t& object, bool& shown)
{
    shown = true;
    if (dynamic_cast<const unit::litem_t*>(&object))
        return "item";
    if (const auto* trap = dynamic_cast<const unit::ltrap_t*>(&object)) {
        // Set before the kind is looked at, so a "stop" with a nonzero ext is reported as not
        // shown too. A trap without data stays a "trap".
        shown = trap->ext == 0;
        return object.data && object.data->kind == 12 ? "stop" : "trap";
    }
    return "object";
}

bool cell_on_screen(int32_t x, int32_t z)
{
    const graphic::rendered_camera_t& camera = graphic::rendered_camera();
    const Interface::vec3 w = Interface::cell_to_world(x, z);
    const graphic::screen_point_t q = graphic::project_point(camera, w.x, w.y, w.z);
    const graphic::viewport_t& v = camera.viewport;
    // A point that fails a test (NaN, before the first frame) is off the screen.
    return q.z >= v.min_z && q.z <= v.max_z && q.x >= float(v.x) && q.x < float(v.x + v.width) &&
           q.y >= float(v.y) && q.y < float(v.y + v.height);
}

std::vector<object_point_t> floor_object_points(system_t& battle, Interface::implement_t* view)
{
    const graphic::rendered_camera_t& camera = graphic::rendered_camera();
    std::vector<object_point_t> points;
    for (const auto& object : floor_objects(battle)) {
        const unit::cell_pos_t* p = object->position_ref();
        if (!p)
            continue;
        object_point_t point;
        point.serial = object->serial;
        point.kind = object_kind(*object, point.shown);
        point.x = p->x;
        point.z = p->z;
        // Where the actor stands (its cell's ground point without one).
        Interface::vec3 w = Interface::cell_to_world(p->x, p->z);
        if (const auto actor = view ? Interface::find_actor_by_unit(view, object->serial) : nullptr)
            if (const Interface::vec3* at = actor->position())
                w = *at;
        const graphic::screen_point_t q = graphic::project_point(camera, w.x, w.y, w.z);
        // Only the depth is tested, so a point beside the viewport still gets pixel coordinates,
        // which may be negative or larger than the frame. A point that fails keeps the default -1,
        // -1.
        point.in_front = q.z >= 0.0f && q.z <= 1.0f;
        if (point.in_front) {
            point.screen_x = int32_t(q.x);
            point.screen_y = int32_t(q.y);
        }
        points.push_back(point);
    }
    return points;
}

uint32_t log_floor_object_points()
{
    system_t* battle = running_system();
    if (!battle)
        return 0;
    const std::vector<object_point_t> points = floor_object_points(*battle, battle->view_implementation);
    for (const object_point_t& p : points)
        debug_printf("battle object 0x%08X %s cell=(%d,%d) shown=%d screen=(%d,%d)", unsigned(p.serial), p.kind,
                     int(p.x), int(p.z), p.shown ? 1 : 0, int(p.screen_x), int(p.screen_y));
    return uint32_t(points.size());
}

uint32_t hide_floor_objects(bool hidden)
{
    // The opacity factors that hide the actors; dropping them shows the actors again.
    static std::vector<std::shared_ptr<double>> factors;
    // Cleared before the early returns, so a call that shows the actors, or finds no battle or
    // view, still lets go of the old factors, and hiding twice does not pile up a second set.
    factors.clear();
    system_t* battle = running_system();
    Interface::implement_t* view = battle ? battle->view_implementation : nullptr;
    if (!hidden || !view)
        return 0;
    // Objects without an actor are passed over and not counted, so the answer can be smaller than
    // the number of floor objects.
    for (const auto& object : floor_objects(*battle))
        if (const auto actor = Interface::find_actor_by_unit(view, object->serial))
            factors.push_back(actor->add_opacity_factor(0.0));
    return uint32_t(factors.size());
}

bool look_at_floor_cell(int32_t x, int32_t z)
{
    system_t* battle = running_system();
    Interface::implement_t* view = battle ? battle->view_implementation : nullptr;
    if (!view)
        return false;
    view->look_target.reset();
    view->look_state = 0;
    view->move_look_point(Interface::cell_to_world(x, z), 0.0f);
    return true;
}

} // namespace tovel::battle
