// Throwing a bag entry: the throw skill of a use mode, the effect skill a thrown item carries and
// the preparation that takes one item out of the bag as a flying item unit at the player's cell.
// The weapon a hit knocks out of the player's hands is thrown through the same preparation with
// use mode -1.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "data/info_records.h"

namespace tovel::battle {

class system_t;

namespace unit {
class player_unit_t;
class litem_t;
} // namespace unit

// The throw skill of a use mode (-1 the knocked-away weapon, 0 to 2 the menus' modes); null for
// any other mode or a missing record.
const info::skillinf_t* throw_skill_for_mode(int32_t use_mode);
// The skill a thrown item acts with, chosen by its kind and subtype (the kind-128 form when the
// player has a kind-128 passive and that record exists); the default record when none fits.
const info::skillinf_t* throw_effect_skill(int32_t item_id, const unit::player_unit_t* player);

struct throw_request_t {
    std::shared_ptr<unit::player_unit_t> player;
    std::shared_ptr<unit::litem_t> item;
    const info::skillinf_t* throw_skill = nullptr;
    const info::skillinf_t* effect_skill = nullptr;
    std::shared_ptr<int32_t> counter;
};

// Takes one item of bag entry `index` out of the bag as a flying item at the player's cell.
// False, with the bag untouched, when the mode has no throw skill, there is no player, the entry
// may not leave the bag, its record is missing or not throwable, or the item cannot be placed.
bool prepare_throw(system_t& battle, int32_t index, int32_t use_mode, throw_request_t& request);

} // namespace tovel::battle
