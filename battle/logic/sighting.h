// Sighting: which units (all but the player) and floor objects are shown and which are remembered
// as marked. A refresh walks the battle's units and objects into a collector (scoped_t); the
// collector then becomes sub-orders of the running action: actors to hide, handles to release so
// that actors show again, the marker blindness and the marker set. An object holds a sighting
// handle while it is hidden; showing it hands the handle to the presentation. Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "battle/logic/rules_forward.h"

namespace tovel::battle::logic {

// One refresh's collected changes.
struct scoped_t {
    struct hidden_t {
        std::weak_ptr<int32_t> handle;
        double value = 0.0;
        int32_t id = 0;
    };
    std::vector<std::shared_ptr<int32_t>> shown;
    std::set<int32_t> markers;
    uint8_t markers_changed = 0;
    uint8_t marker_option = 0;
    std::vector<hidden_t> hidden;
};

void set_object_sighted(scoped_t& collector, unit::object_t& object, bool visible, bool remember);
// Mode 1 never; mode 2 enemies without a kind-85 passive; other modes as 2 for kind-1 records
// while the dungeon run's flag byte has bit 1.
bool always_sighted(const unit::object_t& object, int32_t mode);
// Room -1 hides every unit but the player and every floor object, remembering none.
void refresh_sightings(scoped_t& collector, system_t& battle, unit::unit_t& viewer, int32_t range,
                       const std::set<int32_t>& reference, int32_t room);
void refresh_sighting_of(scoped_t& collector, unit::unit_t& viewer, unit::object_t& object, int32_t range,
                         int32_t mode);
void refresh_sightings_from(scoped_t& collector, system_t& battle, unit::unit_t& viewer, int32_t range);
void push_remove_objects_orders(act::action_t& order, system_t& battle, scoped_t& collector, uint8_t option,
                                int32_t marker_mode, bool force_markers);

} // namespace tovel::battle::logic
