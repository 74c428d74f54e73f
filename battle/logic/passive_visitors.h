// Visitors of passive records: the function objects that the rules hand to a passive query
// (a unit's passives of one kind, one record at a time). A visitor returns true to stop the walk
// at this record; a gathering visitor returns false every time, so that every record is seen.
// Each maker captures its state by reference; the caller keeps it alive for the walk.
//
// The record's fields by offset: p16, p20, p24, p28 (int32; INT_MIN in p20, p24, p28 means unset)
// and f32, f36, f40 (float; the value of side k is the float at 32 + 4k).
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
int32_t passive_p16(const info::passiveinf_t& r);
int32_t passive_p20(const info::passiveinf_t& r);
int32_t passive_p24(const info::passiveinf_t& r);
int32_t passive_p28(const info::passiveinf_t& r);
float passive_float(const info::passiveinf_t& r, int index); // index 0-2: f32, f36, f40
uint8_t passive_byte(const info::passiveinf_t& r, int offset);

// Kinds 106 and 104: at the first record whose p16 is id, value = p20 and flag = (p24 != 0)
// for 106, (p24 == 0) for 104; stops there.
passive_visitor_t match_param_visitor(int32_t id, int32_t& value, bool& flag, bool flag_when_set);

// Kind 25 (p16 a bit mask).
passive_visitor_t free_to_act_visitor();          // bit 1 of p16
passive_visitor_t action_allowed_visitor();       // bit 0 of the byte at 17
passive_visitor_t mask_or_visitor(int32_t& mask); // mask |= p16
// Clears in mask the bits 1, 3, 4, 5 of the low byte and 0-3 of the high byte that the record's
// bytes 16 and 17 set; with_bit1 false leaves bit 1 of the low byte alone.
passive_visitor_t passive56_mask_visitor(uint16_t& mask, bool with_bit1);

// value = max(value, f32).
passive_visitor_t max_f32_visitor(double& value);
passive_visitor_t max_f32_float_visitor(float& value);
// Appends every non-zero p16.
passive_visitor_t collect_p16_visitor(std::vector<int32_t>& out);
// Inserts every p16.
passive_visitor_t insert_p16_visitor(std::set<int32_t>& out);
// total += f32.
passive_visitor_t sum_f32_visitor(double& total);
// Kind 111: when p16 is id, total += p20.
passive_visitor_t add_p20_for_id_visitor(int32_t id, int32_t& total);
// f36 below 0 lowers minimum, otherwise raises maximum.
passive_visitor_t f36_extremes_visitor(double& minimum, double& maximum);
// The same for records with p20 unset or equal to id, and p16 1 (flags bit 0) or 3 (flags
// bit 1); other records are skipped.
passive_visitor_t f36_extremes_filtered_visitor(int32_t id, uint32_t flags, double& minimum, double& maximum);
// Kind 136: p16 != 0.
passive_visitor_t p16_set_visitor();
// Kind 134: makes sure ids holds 0x2400002B.
passive_visitor_t kind134_visitor(std::set<int32_t>& ids);
// Tests p16 == id, or p20 == id.
passive_visitor_t p16_equals_visitor(int32_t id);
passive_visitor_t p20_equals_visitor(int32_t id);
// When p20 is id, appends p16.
passive_visitor_t p16_for_p20_visitor(int32_t id, std::vector<int32_t>& out);
// When p16 is the word, it becomes p20 (stores p20 when p16 equals id with store_only).
passive_visitor_t replace_id_visitor(int32_t& word);
passive_visitor_t store_id_visitor(int32_t id, int32_t& word);
// Kind 121: for p16 == id, the first of p20, p24, p28 (INT_MIN read as 0) and f32, f36, f40 (NaN
// read as 0, others truncated) equal to value sets matched and stops.
passive_visitor_t compare_params_visitor(int32_t id, int32_t value, bool& matched);
// Kind 14: d = p24 - value, limited to p20 (nothing when p20 is negative); a positive d adds to
// value and total; minimum = min(minimum, p16).
passive_visitor_t kind14_visitor(int32_t& value, int32_t& total, int32_t& minimum);
// Kind 117: inserts p16 unless f32 < ratio <= f36.
passive_visitor_t ratio_visitor(double ratio, std::set<int32_t>& out);
// Kind 105: a = max(f32, 0) with flag bit 0, max(a, f36) with bit 1; total += a.
passive_visitor_t hit_bonus_visitor(uint8_t flags, double& total);
// Kind 3: a record of the captured id (or with p16 INT_MIN, a record whose byte 50 has bit 7)
// adds the side's value; stops when that value is 1.0 or more.
passive_visitor_t side_value_visitor(int32_t record_id, uint8_t record_byte50, int side, double& total);
// Kind 19: skipped when flag is clear and p16 is non-zero; x = the side's value (times p24 / 100
// with percent); when the chance x succeeds, total += p20 * factor / 100.
passive_visitor_t chance_bonus_visitor(xorshift32_t& engine, bool flag, bool percent, int side, double factor,
                                       double& total);

} // namespace tovel::battle::logic
