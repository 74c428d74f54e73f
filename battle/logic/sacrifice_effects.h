// Four small effects: the sacrifice (kind 34) leaves the struck unit just above 1 HP and marks the
// battle when a party member was struck; the zone (35) lays a floor object on the user's cell
// unless something lies there; the step request (38) gives a thief a second move after a theft;
// the absorb (42) heals the user by what the action did to each target, with one line for the sum.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "battle/logic/effect.h"

namespace tovel::battle::logic {

// The HP a sacrificed unit keeps: the double next above 1.
constexpr double sacrifice_hp = 1.0000000000000002;

// Kind 34.
class sacrifice_t : public action_t {
public:
    using action_t::action_t;
    bool apply(act::subject_t& subject, unit_snapshot_t& target) override;
};

// Kind 35.
class add_zone_t : public action_t, public has_is_hit_t {
public:
    using action_t::action_t;
    bool apply(act::subject_t& subject, unit_snapshot_t& target) override;
    bool is_hit(unit_snapshot_t& target) override;
    // The object on the user's cells that keeps the zone away, or null.
    std::shared_ptr<unit::object_t> blocking_object() const;
};

// Kind 38.
class req_step_t : public action_t {
public:
    using action_t::action_t;
    bool apply(act::subject_t& subject, unit_snapshot_t& target) override;
};

// Kind 42.
class absorb_t : public action_t, public has_global_after_compute_t {
public:
    using action_t::action_t;
    bool apply(act::subject_t& subject, unit_snapshot_t& target) override;
    bool compute(snapshot_list_t& targets, int32_t stage) override;
    double absorbed = 0.0;
};

} // namespace tovel::battle::logic
