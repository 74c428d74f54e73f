/*
 * Decides which units and floor objects are in sight and turns the changes into sub-orders of an
 * action. The refresh functions judge each object and pass the result to set_object_sighted, which
 * updates the object's sighting handle and collects hidden objects, released handles and markers
 * in a scoped_t. push_remove_objects_orders then moves the collected changes into the action and
 * compares blindness and markers with the battle's marker state. The handle carries the state
 * between calls: an object that has one is hidden, an object without one is in sight.
 */
#include "battle/logic/sighting.h"

#include "battle/act/action.h"
#include "battle/act/suborders.h"
#include "battle/logic/controllers.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/relations.h"
#include "battle/logic/rule_records.h"
#include "battle/system/system.h"
#include "battle/unit/decision_slots.h"
#include "battle/unit/enemy.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet.h"
#include "data/dungeon_record.h"

namespace tovel::battle::logic {

namespace {

// Tests the bit of value 2: a lead word of 6 passes, 5 does not.
bool run_flag_bit1()
{
    return (data::dungeon_record().ensure_decoded().lead_word & 2u) != 0;
}

int32_t object_id(const unit::object_t& o)
{
    return o.serial;
}

bool no_alert(const unit::object_t& o)
{
    return o.data && o.data->inert();
}

bool on_field(unit::object_t& o)
{
    return o.is_present();
}

grid_point_t object_cell(const unit::object_t& o)
{
    const unit::cell_pos_t* p = o.position_ref();
    // An object without a position gets (-1, -1), which is no cell of the floor.
    return p ? grid_point_t{p->x, p->z} : grid_point_t{-1, -1};
}

double concealment_value(unit::object_t& o)
{
    if (auto* valet = dynamic_cast<unit::valet_unit_t*>(&o))
        return unit::valet_concealment_value(*valet);
    return 0.0;
}

} // namespace

// Only enemies without the unsighted passive can pass. Mode 1 turns the rule off and mode 2
// applies it to any such enemy. Other modes also ask for data of kind 1 and the run flag.
bool always_sighted(const unit::object_t& object, int32_t mode)
{
    auto enemy_rule = [&object] {
        const auto* enemy = dynamic_cast<const unit::enemy_unit_t*>(&object);
        return enemy && !enemy->has_passive(info::passive::unsighted);
    };
    if (mode == 1)
        return false;
    if (mode == 2)
        return enemy_rule();
    if (object.data && object.data->kind == 1 && run_flag_bit1())
        return enemy_rule();
    return false;
}

void set_object_sighted(scoped_t& collector, unit::object_t& object, bool visible, bool remember)
{
    if (remember)
        collector.markers.insert(object_id(object));
    // Raised on each call, even when nothing about the object changed, so the next push or flush
    // sends a marker order.
    collector.markers_changed = 1;
    system_t* battle = object.owner;
    auto* as_unit = dynamic_cast<unit::unit_t*>(&object);
    // The handle check makes repeated calls harmless: an object that is already hidden is not
    // hidden twice, and one already in sight releases nothing.
    if (!visible && !object.sighting_handle) {
        object.sighting_handle = std::make_shared<int32_t>(0);
        const double value = dynamic_cast<unit::npc_unit_t*>(&object) ? concealment_value(object) : 0.0;
        collector.hidden.push_back({object.sighting_handle, value, object_id(object)});
        // An object is in at most one of the two notice sets after this: hiding it puts it in the
        // first and takes it out of the second.
        if (battle && battle->exclamation && as_unit && second_flag_byte(*as_unit) != 0 && !no_alert(object)) {
            battle->first_notice_set.insert(object_id(object));
            battle->second_notice_set.erase(object_id(object));
        }
    } else if (visible && object.sighting_handle) {
        collector.shown.push_back(std::move(object.sighting_handle));
        object.sighting_handle.reset();
        auto* enemy = dynamic_cast<unit::enemy_unit_t*>(&object);
        if (battle && battle->exclamation && enemy && second_flag_byte(*enemy) != 0 && !no_alert(object)) {
            // The erase has to run whatever the other tests say, so it stands outside the
            // condition. It clears the record of the hiding and tells whether there was one; an
            // enemy with such a record raises no new notice.
            const bool was_hidden = battle->first_notice_set.erase(object_id(object)) != 0;
            const bool disguised = enemy->has_passive_id(0x24000019);
            const bool concealed = enemy->ai && enemy->ai->hidden;
            if (!disguised && !concealed && !was_hidden) {
                battle->second_notice_set.insert(object_id(object));
                // The battle holds the notice handle weakly, so enemies noticed while it is still
                // alive share one handle. A new one is made only after the last holder has let go.
                // The same handle can thus appear several times in the shown list.
                std::shared_ptr<int32_t> handle = battle->notice_ref.lock();
                if (!handle) {
                    handle = std::make_shared<int32_t>(0);
                    battle->notice_ref = handle;
                }
                collector.shown.push_back(std::move(handle));
            }
        }
    }
}

void refresh_sightings(scoped_t& collector, system_t& battle, unit::unit_t& viewer, int32_t range,
                       const std::set<int32_t>& reference, int32_t room)
{
    const int32_t mode = run_flag_bit1() ? 2 : 1;
    const floor_cells_t& floor = rules_floor(&battle);
    auto decide = [&](unit::object_t& o, bool near) {
        // A room of -1 hides everything and marks nothing. With any other room each object counts
        // as visible, and the tests below decide only whether it gets a marker.
        const bool visible = room != -1;
        bool remember = false;
        if (visible && on_field(o))
            remember = reference.count(object_id(o)) != 0 || room_index_at(floor, object_cell(o)) == room || near ||
                       always_sighted(o, mode);
        set_object_sighted(collector, o, visible, remember);
    };
    // Collected first, so that the units stay alive and the battle's map is not being walked while
    // decide changes sightings.
    std::vector<std::shared_ptr<unit::unit_t>> units;
    for (const auto& [serial, u] : battle.units)
        if (u && !u->is_player())
            units.push_back(u);
    for (const std::shared_ptr<unit::unit_t>& u : units)
        decide(*u, unit_near_object(viewer, *u, range));
    std::vector<std::shared_ptr<unit::object_t>> objects;
    for (const auto& entry : battle.cell_index.entries())
        objects.push_back(entry.object);
    for (const std::shared_ptr<unit::object_t>& o : objects)
        if (o)
            decide(*o, unit_near_object(viewer, *o, range));
}

// Judges one object by its distance to the viewer or the always-sighted rule, not by rooms. An
// object off the field can be visible but gets no marker.
void refresh_sighting_of(scoped_t& collector, unit::unit_t& viewer, unit::object_t& object, int32_t range,
                         int32_t mode)
{
    bool visible;
    if (auto* u = dynamic_cast<unit::unit_t*>(&object))
        visible = unit_near_unit(viewer, *u, range, true);
    else
        visible = unit_near_object(viewer, object, range);
    visible = visible || always_sighted(object, mode);
    set_object_sighted(collector, object, visible, visible && on_field(object));
}

// Covers units other than the player only; unlike refresh_sightings it leaves the floor objects as
// they are.
void refresh_sightings_from(scoped_t& collector, system_t& battle, unit::unit_t& viewer, int32_t range)
{
    const int32_t mode = run_flag_bit1() ? 2 : 1;
    std::vector<std::shared_ptr<unit::unit_t>> units;
    for (const auto& [serial, u] : battle.units)
        if (u && !u->is_player())
            units.push_back(u);
    for (const std::shared_ptr<unit::unit_t>& u : units)
        refresh_sighting_of(collector, viewer, *u, range, mode);
}

// The sub-orders go in as hides, releases, blindness, markers. The hidden and shown lists are
// empty afterwards, so a second call does not send them again.
void push_remove_objects_orders(act::action_t& order, system_t& battle, scoped_t& collector, uint8_t option,
                                int32_t marker_mode, bool force_markers)
{
    if (!collector.hidden.empty()) {
        auto so = std::make_unique<act::hides_so<5>>();
        for (const scoped_t::hidden_t& h : collector.hidden)
            so->entries.emplace_back(uint32_t(h.id), h.value, std::weak_ptr<void>(h.handle.lock()));
        so->flag_a = option != 0;
        so->flag_b = false;
        so->mode = -1;
        collector.hidden.clear();
        order.suborders.push_back(std::move(so));
    }
    if (!collector.shown.empty()) {
        auto so = std::make_unique<act::discard_objects_t<4>>();
        for (std::shared_ptr<int32_t>& h : collector.shown)
            so->objects.push_back(std::move(h));
        collector.shown.clear();
        order.suborders.push_back(std::move(so));
    }
    system_t::marker_state_t& state = battle.marker_state;
    // Each change of mode is remembered, but a change to 0 adds no sub-order. Mode 1 sends blind
    // set, other values send it cleared.
    if (state.mode != marker_mode) {
        state.mode = marker_mode;
        if (marker_mode != 0) {
            auto so = std::make_unique<act::marker_blind_so>();
            so->blind = marker_mode == 1;
            order.suborders.push_back(std::move(so));
        }
    }
    // An empty set clears the memory, and force_markers does not apply to it. It is sent only if
    // markers_changed was already raised, which removes the last markers.
    if (collector.markers.empty()) {
        state.ids.clear();
    } else if (force_markers || collector.markers != state.ids) {
        collector.markers_changed = 1;
    }
    if (collector.markers_changed) {
        collector.markers_changed = 0;
        // Stored before the set is cleared, as this is what later calls compare with.
        state.ids = collector.markers;
        auto so = std::make_unique<act::marker_so>();
        for (int32_t id : collector.markers)
            so->units.insert(uint32_t(id));
        so->at_first_hit = collector.marker_option != 0;
        collector.markers.clear();
        order.suborders.push_back(std::move(so));
    }
}

} // namespace tovel::battle::logic
