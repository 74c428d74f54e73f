// Levels and experience: the thresholds of "btLevel", the level record of the player and the
// valets and the only operations that change it (they keep the experience inside the band of
// the current level and report how the level changed), the growth and master lookups and the
// master ranges that give a unit its skills.
#pragma once

#include <cstdint>
#include <vector>

#include "data/info_records.h"

namespace tovel::data {

struct level_record_t {
    int32_t level = 1;
    int32_t best_level = 1;
    int32_t exp = 0;
};

// change: 2 a new best level, 1 the level rose, -1 the level fell, 0 no change.
struct level_change_t {
    int32_t change = 0;
    int32_t from = 0;
    int32_t to = 0;
};

#pragma pack(push, 1)
// Element of the skill lists built from master and deviltry entries: 9 bytes, packed.
struct skill_list_element_t {
    const info::master_entry_t* entry;
    int32_t value;
    bool enabled;
};
#pragma pack(pop)

// Experience at which level begins: 0 below level 1, INT32_MAX past the table.
int32_t level_exp_threshold(int32_t level);
// The level cap of a level record category: 0 the player, 2 summoned units (no cap), others.
int32_t level_cap(int32_t category);
// Clamps exp into the band of the current level (after resetting it when reset_exp is 1).
void normalise_level_exp(level_record_t& record, int32_t reset_exp);
level_change_t set_capped_level(level_record_t& record, int32_t cap, int32_t new_level, int32_t renormalise);
level_change_t set_level_from_exp(level_record_t& record, int32_t experience, int32_t cap);

const info::growinf_t* find_grow(int32_t id);
const info::masterinf_t* find_master(int32_t id);

// The master entries of a unit that apply at level or rank, in entry order.
std::vector<skill_list_element_t> collect_master_ranges(int32_t id, int32_t level, int32_t rank);

} // namespace tovel::data

namespace tovel::data {

// The level-indexed value series of the tuning table (its top level, top value, ratio and step):
// 0 at level 0 and below, the cap at the top level and above, and each level below derived from
// the one above it.
int32_t level_value(int32_t level);

} // namespace tovel::data
