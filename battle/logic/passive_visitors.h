// Visitors of passive records: the function objects that the rules hand to a passive query
// (a unit's passives of one kind, one record at a time). A visitor returns true to stop the walk
// at this record; a gathering visitor returns false every time, so that every record is seen.
// Each maker captures its state by reference; the caller keeps it alive for the walk.
//
// The record's integer parameters are param .. param4 (INT_MIN in param2 .. param4 means unset),
// its floats value, value2, value3 (the value of side k is passive_side_value(r, k)).
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "battle/logic/random.h"

namespace tovel::info {
struct passiveinf_t;
}

namespace tovel::battle::logic {

using passive_visitor_t = std::function<bool(const info::passiveinf_t&)>;

// Field readers.
// The value for side 0, 1 or 2: value, value2 or value3 (the side is clamped to 0-2).
float passive_side_value(const info::passiveinf_t& r, int side);
uint8_t passive_byte(const info::passiveinf_t& r, int offset);

// Kinds 106 and 104: at the first record whose param is id, value = param2 and flag = (param3 != 0)
// for 106, (param3 == 0) for 104; stops there.
passive_visitor_t match_param_visitor(int32_t id, int32_t& value, bool& flag, bool flag_when_set);

// Kind 25 (param a bit mask).
passive_visitor_t free_to_act_visitor();          // bit 1 of param
passive_visitor_t action_allowed_visitor();       // bit 0 of the byte at 17
passive_visitor_t mask_or_visitor(int32_t& mask); // mask |= param
// Clears in mask the bits 1, 3, 4, 5 of the low byte and 0-3 of the high byte that the record's
// bytes 16 and 17 set; with_bit1 false leaves bit 1 of the low byte alone.
passive_visitor_t passive56_mask_visitor(uint16_t& mask, bool with_bit1);

// value = max(value, value).
passive_visitor_t max_value_visitor(double& value);
passive_visitor_t max_value_float_visitor(float& value);
// Appends every non-zero param.
passive_visitor_t collect_param_visitor(std::vector<int32_t>& out);
// Inserts every param.
passive_visitor_t insert_param_visitor(std::set<int32_t>& out);
// total += value.
passive_visitor_t sum_value_visitor(double& total);
// Kind 111: when param is id, total += param2.
passive_visitor_t add_param2_for_id_visitor(int32_t id, int32_t& total);
// value2 below 0 lowers minimum, otherwise raises maximum.
passive_visitor_t value2_extremes_visitor(double& minimum, double& maximum);
// The same for records with param2 unset or equal to id, and param 1 (flags bit 0) or 3 (flags
// bit 1); other records are skipped.
passive_visitor_t value2_extremes_filtered_visitor(int32_t id, uint32_t flags, double& minimum, double& maximum);
// Kind 136: param != 0.
passive_visitor_t param_set_visitor();
// Kind 134: makes sure ids holds 0x2400002B.
passive_visitor_t kind134_visitor(std::set<int32_t>& ids);
// Tests param == id, or param2 == id.
passive_visitor_t param_equals_visitor(int32_t id);
passive_visitor_t param2_equals_visitor(int32_t id);
// When param2 is id, appends param.
passive_visitor_t param_for_param2_visitor(int32_t id, std::vector<int32_t>& out);
// When param is the word, it becomes param2 (stores param2 when param equals id with store_only).
passive_visitor_t replace_id_visitor(int32_t& word);
passive_visitor_t store_id_visitor(int32_t id, int32_t& word);
// Kind 121: for param == id, the first of param2, param3, param4 (INT_MIN read as 0) and value, value2, value3 (NaN
// read as 0, others truncated) equal to value sets matched and stops.
passive_visitor_t compare_params_visitor(int32_t id, int32_t value, bool& matched);
// Kind 14: d = param3 - value, limited to param2 (nothing when param2 is negative); a positive d adds to
// value and total; minimum = min(minimum, param).
passive_visitor_t kind14_visitor(int32_t& value, int32_t& total, int32_t& minimum);
// Kind 117: inserts param unless value < ratio <= value2.
passive_visitor_t ratio_visitor(double ratio, std::set<int32_t>& out);
// Kind 105: a = max(value, 0) with flag bit 0, max(a, value2) with bit 1; total += a.
passive_visitor_t hit_bonus_visitor(uint8_t flags, double& total);
// Kind 3: a record of the captured id (or with param INT_MIN, a condition whose keep flags have bit 7)
// adds the side's value; stops when that value is 1.0 or more.
passive_visitor_t side_value_visitor(int32_t record_id, uint8_t keep_flags, int side, double& total);
// Kind 19: skipped when flag is clear and param is non-zero; x = the side's value (times param3 / 100
// with percent); when the chance x succeeds, total += param2 * factor / 100.
passive_visitor_t chance_bonus_visitor(xorshift32_t& engine, bool flag, bool percent, int side, double factor,
                                       double& total);

} // namespace tovel::battle::logic
