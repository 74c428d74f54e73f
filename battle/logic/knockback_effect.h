// The knockback effect (kind 21): after the targets were hit, each one is pushed away from the
// acting unit; a pushed unit that runs into another pushable unit hands the rest of its steps on
// (the one in front moves first), units that could not move further take collision damage, and
// the chain of units that piled up is recorded for the presentation. Units already defeated by
// the same action still take part as bodies while the push lasts.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "battle/floor/grid_types.h"
#include "battle/logic/effect.h"

namespace tovel::battle::act {
struct displacement_t;
struct pileup_t;
} // namespace tovel::battle::act

namespace tovel::battle::logic {

using revive_set_t = std::vector<std::shared_ptr<unit::unit_t>>;

// What one push did: rectangles before the first move (by serial), the units that moved (by
// serial, in the order they first moved) and what stopped each stopped unit (0 a wall).
struct push_record_t {
    std::map<int32_t, stratum::grid_rect_t> old_rects;
    std::vector<int32_t> moved;
    std::map<int32_t, int32_t> collisions;
    bool moved_any = false;
};

// Lets the revive set's units (defeated earlier in the action) take part in a push at 1 HP and
// on the battle's unit map; puts back their HP and the map when it ends.
class push_revive_guard {
public:
    push_revive_guard(system_t& battle, const revive_set_t& revive);
    ~push_revive_guard();
    push_revive_guard(const push_revive_guard&) = delete;
    push_revive_guard& operator=(const push_revive_guard&) = delete;

private:
    system_t& battle_;
    std::vector<std::pair<std::shared_ptr<unit::unit_t>, double>> hp_;
    std::vector<uint32_t> entered_;
};

// Pushes the unit away from the pusher by the record's steps; the direction (-1 when the two
// centres coincide).
int32_t knockback_push(unit::unit_t& pusher, unit::unit_t& pushed, const info::skillinf_t& record,
                       push_record_t& push, const revive_set_t& revive);

// The deciders' test of kind 21: 1 when a companion's knockback would carry a unit out of the
// player's reach while the player needs it there, else 0. The trial push is undone.
int32_t knockback_ai_test(unit::unit_t& user, unit::unit_t& target, const info::skillinf_t& record);

// The collision damage of a unit by its side: max HP times the battle's ratio (kind-7 passives
// scale it), rounded half to even, at least 1.
int32_t collision_damage_amount(const unit::unit_t& unit);

class knockback_t : public action_t, public has_global_after_compute_t {
public:
    using action_t::action_t;
    bool compute(snapshot_list_t& targets, int32_t stage) override;
    void knock_target(act::subject_t& subject, unit_snapshot_t& target, revive_set_t& revive);

private:
    std::unique_ptr<act::displacement_t> collision_damage(unit::unit_t& x, act::subject_t& subject,
                                                          act::pileup_t* slot, const stratum::grid_rect_t& rect,
                                                          int32_t back, bool is_target, revive_set_t& revive);
};

} // namespace tovel::battle::logic
