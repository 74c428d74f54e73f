// The effects that make the party lose things: drop_items_t (kind 32) knocks bag items onto free
// cells around a struck party member (some break); drop_equip_t (kind 68) knocks the worn
// equipment of the first struck party member onto the floor, next to it or scattered; unequip_t
// (kind 70) only takes worn equipment off. drop_or_unequip_t holds the equipment hit test the
// last two share.
//
// Nothing is lost: a bag item without a landing cell, or one the battle does not place, stays in
// the bag and does not count as dropped; a number of 0 or less drops nothing. Scattering needs the
// acting unit's controller generator; without a computer controller the pieces land near. Objects
// live for one action. Game thread only.
#pragma once

#include "battle/logic/effect.h"

namespace tovel::battle::logic {

class drop_items_t : public action_t {
public:
    using action_t::action_t;
    bool apply(act::subject_t& subject, unit_snapshot_t& target) override;
};

class drop_or_unequip_t : public action_t, public has_is_hit_t {
public:
    using action_t::action_t;
    bool is_hit(unit_snapshot_t& target) override;
};

class drop_equip_t : public drop_or_unequip_t, public has_global_before_compute_t {
public:
    using drop_or_unequip_t::drop_or_unequip_t;
    bool compute(snapshot_list_t& targets) override;
};

class unequip_t : public drop_or_unequip_t {
public:
    using drop_or_unequip_t::drop_or_unequip_t;
    bool apply(act::subject_t& subject, unit_snapshot_t& target) override;
};

} // namespace tovel::battle::logic
