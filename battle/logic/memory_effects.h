// Effects that make units or the party forget, and the plain hit: a hit enemy's movement memory
// is turned inside out (kind 25); the party forgets the floor, once per action: the radar, what
// detection had shown and the traps it had revealed (27); the party forgets what it knew of some
// appraised items in the bag (29); the plain hit (30) always hits and changes nothing itself. Also the deciders' tests
// of the item-forgetting kind and of the item-dropping kind (32).
//
// Game thread only.
#pragma once

#include <cstdint>

#include "battle/logic/effect.h"

namespace tovel::data {
struct item_t;
}

namespace tovel::battle::logic {

// A bag entry whose identification can be forgotten: identified, not worn, with a record that
// does not keep it known.
bool item_forgettable(const data::item_t& item);

// The deciders' tests (applies_marked 0, applies 2).
int32_t forget_item_applies(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                            int32_t option);
int32_t drop_items_applies(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                           int32_t option);

// Kind 25.
class rev_log_t : public action_t {
public:
    using action_t::action_t;
    bool apply(act::subject_t& subject, unit_snapshot_t& target) override;
};

// Kind 27. A floor whose difficulty record keeps the map known cannot be forgotten. A trap that
// sets the effect off stays revealed itself.
class forget_map_t : public action_t, public has_global_before_compute_t {
public:
    using action_t::action_t;
    bool compute(snapshot_list_t& targets) override;
};

// Kind 29.
class forget_item_t : public action_t {
public:
    using action_t::action_t;
    bool apply(act::subject_t& subject, unit_snapshot_t& target) override;
};

// Kind 30.
class hit_t : public action_t, public has_is_hit_t {
public:
    using action_t::action_t;
    bool apply(act::subject_t& subject, unit_snapshot_t& target) override;
    bool is_hit(unit_snapshot_t& target) override;
};

} // namespace tovel::battle::logic
