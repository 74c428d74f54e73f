// Scope flushes: after a room check outside an action, the pending sighting record (scoped_t)
// becomes stand-alone orders of the list: actors to hide, view handles to release, the marker
// blindness and the marker set, in that order. The battle's marker state remembers the last
// blindness and marker set, so unchanged ones are not sent again. Also the corridor scope order
// and the waited discard order of an NPC's move.
//
// Game thread only. The pending record is left empty.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "battle/act/order.h"

namespace tovel::battle::act {
struct scope_t;
struct waited_discard_t;
} // namespace tovel::battle::act

namespace tovel::battle::logic {

struct scoped_t;

// The battle's remembered blindness (0 none, 1 blinded, 2 clear) and marker set.
struct marker_memory_t {
    int32_t& blind;
    std::set<int32_t>& ids;
};

// Hides, discard, blindness and markers; every order names the subjects (unit 0). Hides, the
// blindness and the markers pile when mode is set; the discard always piles.
void flush_scoped_orders(scoped_t& pending, act::order_list_t& out, const std::vector<uint32_t>& subjects, bool mode,
                         int32_t blind_state, bool force_marker, marker_memory_t memory);
// The same with the unit's id on every order and no subjects.
void flush_scoped_orders_for_unit(act::order_list_t& out, scoped_t& pending, uint32_t unit, bool mode,
                                  int32_t blind_state, bool force_marker, marker_memory_t memory);
// After an NPC's move: no blindness order (the remembered one becomes 0), no forced markers, and
// the discard piles only with the mode (without it, it waits).
void flush_scoped_orders_npc(act::order_list_t& out, scoped_t& pending, uint32_t unit, bool mode,
                             marker_memory_t memory);
// A scope order for the unit: flag set, it runs at once (no wait).
std::shared_ptr<act::scope_t> make_scope_order(uint32_t unit, int32_t radius, const std::shared_ptr<int32_t>& token,
                                               bool flag);
void push_scope_order(act::order_list_t& out, uint32_t unit, int32_t radius, const std::shared_ptr<int32_t>& token,
                      bool flag);
// A discard of one entry after a wait in seconds, for the unit.
std::shared_ptr<act::waited_discard_t> make_waited_discard(uint32_t unit, std::shared_ptr<void> entry, double wait);

} // namespace tovel::battle::logic
