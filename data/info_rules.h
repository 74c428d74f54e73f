// Small rules over the unit, skill and condition records: race numbers, item categories, storage
// expansion prices, the effect kind test, the condition mask test and the skill range class.
#pragma once

#include <cstdint>

#include "data/info_records.h"

namespace tovel::data {

// The race tag that the game's lookups use.
constexpr uint32_t race_tag = 0x00040020;

struct race_number_t {
    int32_t value; // 0 when the unit has no record under the tag
    uint32_t tag;
};
race_number_t race_number(int32_t unit_id);

// Category 1..13 of an item record, used to group items.
int32_t item_category(const info::unitinf_t& record);

// Price of the expansion step (0 when the table has no such step).
int32_t expansion_price(uint32_t steps);

// The part of an effect record that entry_kind_check reads.
struct effect_entry_view_t {
    int32_t effect_kind;
    int32_t p0, p1, p2;
};
bool entry_kind_check(const effect_entry_view_t& entry);
// The same test on a skill record's own effect: its kind and its first three parameters. True
// for an offensive effect: a target it reached turns to face its user, and a value pop-up of 0
// from it pops as a loss.
bool entry_kind_check(const info::skillinf_t& record);

// Mask bits 1-5 select state tests on the two state bytes; bit 0 asks for "any present" instead
// of "none present"; a mask without bits 1-6 passes.
bool test_condition_mask(uint8_t mask, const uint8_t state[2]);

// 2 when range_class bit 1 is set, else 1 when range_class is not 0, else 0.
int32_t skill_range_class(const info::skillinf_t& skill);

} // namespace tovel::data
