/*
 * Builds callbacks that look at one passive record at a time and leave their findings in the
 * caller's variables. Ids and flags are captured by value but results by reference, so those
 * variables must outlive the visitor and hold a sensible starting value before the first record.
 * Searches answer true on a record that matches; accumulators answer false and fold the record
 * into what is already there, and side_value_visitor does both. The records' three floats are read
 * through passive_side_value, single bytes through passive_byte.
 */
#include "battle/logic/passive_visitors.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "data/info_records.h"
#include "data/numeric.h"

namespace tovel::battle::logic {

namespace {

// Unset parameters read as 0, floats as their truncated value (NaN as 0).
int32_t param_value(int32_t v)
{
    return v == INT32_MIN ? 0 : v;
}

int32_t float_value(float f)
{
    return data::saturate_to_int32(f);
}

} // namespace


float passive_side_value(const info::passiveinf_t& r, int side)
{
    // Out-of-range sides are clamped, so -1 reads value and 7 reads value3.
    const int s = std::clamp(side, 0, 2);
    return s == 0 ? r.value : s == 1 ? r.value2 : r.value3;
}

// Reads the record's raw memory, so the offsets used below depend on the field layout of
// passiveinf_t: moving a field changes which byte they hit. The offset must lie inside the record.
uint8_t passive_byte(const info::passiveinf_t& r, int offset)
{
    return reinterpret_cast<const uint8_t*>(&r)[offset];
}

passive_visitor_t match_param_visitor(int32_t id, int32_t& value, bool& flag, bool flag_when_set)
{
    return [id, &value, &flag, flag_when_set](const info::passiveinf_t& r) {
        if (r.param != id)
            return false;
        value = r.param2;
        // With flag_when_set false the sense is inverted: a param3 of 5 gives false, 0 gives true.
        // Without a match both outputs keep their old contents.
        flag = (r.param3 != 0) == flag_when_set;
        return true;
    };
}

passive_visitor_t free_to_act_visitor()
{
    return [](const info::passiveinf_t& r) { return (r.param & 2) != 0; };
}

passive_visitor_t action_allowed_visitor()
{
    return [](const info::passiveinf_t& r) { return (passive_byte(r, 17) & 1) != 0; };
}

passive_visitor_t mask_or_visitor(int32_t& mask)
{
    return [&mask](const info::passiveinf_t& r) {
        mask |= r.param;
        return false;
    };
}

passive_visitor_t passive56_mask_visitor(uint16_t& mask, bool with_bit1)
{
    return [&mask, with_bit1](const info::passiveinf_t& r) {
        const uint8_t low = passive_byte(r, 16), high = passive_byte(r, 17);
        // Bits 3 to 5 of the low byte can be cleared, and bit 1 too when with_bit1 is set; the
        // high byte contributes its lower four bits as mask bits 8 to 11. For example low 0xFF and
        // high 0x03 without bit 1 clear 0x0338, turning 0xFFFF into 0xFCC7.
        uint16_t clear_low = low & (with_bit1 ? 0x3A : 0x38);
        uint16_t clear_high = uint16_t((high & 0x0F) << 8);
        mask = uint16_t(mask & ~(clear_low | clear_high));
        return false;
    };
}

passive_visitor_t max_value_visitor(double& value)
{
    return [&value](const info::passiveinf_t& r) {
        // The running value stays the first argument: std::max then keeps it when the record's
        // value is NaN.
        value = std::max(value, double(passive_side_value(r, 0)));
        return false;
    };
}

passive_visitor_t max_value_float_visitor(float& value)
{
    return [&value](const info::passiveinf_t& r) {
        value = std::max(value, passive_side_value(r, 0));
        return false;
    };
}

passive_visitor_t collect_param_visitor(std::vector<int32_t>& out)
{
    return [&out](const info::passiveinf_t& r) {
        // Zero is skipped here while duplicates and visiting order are kept; insert_param_visitor
        // does the opposite.
        if (r.param != 0)
            out.push_back(r.param);
        return false;
    };
}

passive_visitor_t insert_param_visitor(std::set<int32_t>& out)
{
    return [&out](const info::passiveinf_t& r) {
        out.insert(r.param);
        return false;
    };
}

passive_visitor_t sum_value_visitor(double& total)
{
    return [&total](const info::passiveinf_t& r) {
        total += passive_side_value(r, 0);
        return false;
    };
}

passive_visitor_t add_param2_for_id_visitor(int32_t id, int32_t& total)
{
    return [id, &total](const info::passiveinf_t& r) {
        // Added as unsigned so that an overflow wraps instead of being undefined behaviour.
        if (r.param == id)
            total = int32_t(uint32_t(total) + uint32_t(r.param2));
        return false;
    };
}

namespace {

// Negative values compete for the minimum, the rest for the maximum. A NaN fails the first test
// and then loses inside std::max, so it changes neither.
void value2_extremes(const info::passiveinf_t& r, double& minimum, double& maximum)
{
    const double f = passive_side_value(r, 1);
    if (f < 0)
        minimum = std::min(minimum, f);
    else
        maximum = std::max(maximum, f);
}

} // namespace

passive_visitor_t value2_extremes_visitor(double& minimum, double& maximum)
{
    return [&minimum, &maximum](const info::passiveinf_t& r) {
        value2_extremes(r, minimum, maximum);
        return false;
    };
}

passive_visitor_t value2_extremes_filtered_visitor(int32_t id, uint32_t flags, double& minimum, double& maximum)
{
    return [id, flags, &minimum, &maximum](const info::passiveinf_t& r) {
        const int32_t param2 = r.param2, param = r.param;
        // An unset param2 applies to every id.
        if (param2 != INT32_MIN && param2 != id)
            return false;
        // Param 1 needs flag bit 0 and param 3 needs bit 1; records with another param are
        // ignored.
        if (!((param == 1 && (flags & 1)) || (param == 3 && (flags & 2))))
            return false;
        value2_extremes(r, minimum, maximum);
        return false;
    };
}

passive_visitor_t param_set_visitor()
{
    return [](const info::passiveinf_t& r) { return r.param != 0; };
}

passive_visitor_t kind134_visitor(std::set<int32_t>& ids)
{
    return [&ids](const info::passiveinf_t&) {
        // The same id as called_condition in npc_act.cpp, which a companion that answered a call
        // carries. The record's own fields play no part.
        ids.insert(0x2400002B);
        return false;
    };
}

passive_visitor_t param_equals_visitor(int32_t id)
{
    return [id](const info::passiveinf_t& r) { return r.param == id; };
}

passive_visitor_t param2_equals_visitor(int32_t id)
{
    return [id](const info::passiveinf_t& r) { return r.param2 == id; };
}

passive_visitor_t param_for_param2_visitor(int32_t id, std::vector<int32_t>& out)
{
    return [id, &out](const info::passiveinf_t& r) {
        if (r.param2 == id)
            out.push_back(r.param);
        return false;
    };
}

// Compares with the current word, unlike store_id_visitor, whose id is fixed. If visiting goes on
// after a match, replacements chain: 5 to 7, then 7 to 9.
passive_visitor_t replace_id_visitor(int32_t& word)
{
    return [&word](const info::passiveinf_t& r) {
        if (word != r.param)
            return false;
        word = r.param2;
        return true;
    };
}

passive_visitor_t store_id_visitor(int32_t id, int32_t& word)
{
    return [id, &word](const info::passiveinf_t& r) {
        if (r.param != id)
            return false;
        word = r.param2;
        return true;
    };
}

passive_visitor_t compare_params_visitor(int32_t id, int32_t value, bool& matched)
{
    return [id, value, &matched](const info::passiveinf_t& r) {
        if (r.param != id)
            return false;
        // Unset parameters count as 0, so a value of 0 matches them, and a float of 2.9 matches 2.
        const int32_t params[6] = {param_value(r.param2), param_value(r.param3),
                                   param_value(r.param4), float_value(passive_side_value(r, 0)),
                                   float_value(passive_side_value(r, 1)), float_value(passive_side_value(r, 2))};
        for (int32_t p : params)
            if (p == value) {
                // Set on a match and never cleared, so the caller starts it at false.
                matched = true;
                return true;
            }
        return false;
    };
}

// Raises value towards param3 by at most param2 and adds the gain to total. From value 30, a
// record with param2 20 and param3 100 gives 50; a next one with param2 20 and param3 60 gives 60,
// for a total gain of 30. The result depends on the order of the records.
passive_visitor_t kind14_visitor(int32_t& value, int32_t& total, int32_t& minimum)
{
    return [&value, &total, &minimum](const info::passiveinf_t& r) {
        const int32_t param2 = r.param2;
        if (param2 >= 0) {
            // Widened to 64 bits because the difference of two int32 values may not fit in one.
            int64_t d = int64_t(r.param3) - value;
            if (d >= param2)
                d = param2;
            if (d > 0) {
                value = int32_t(std::min<int64_t>(int64_t(value) + d, INT32_MAX));
                total = int32_t(std::min<int64_t>(int64_t(total) + d, INT32_MAX));
            }
        }
        // Taken even from records whose negative param2 skips the raise.
        minimum = std::min(minimum, r.param);
        return false;
    };
}

passive_visitor_t ratio_visitor(double ratio, std::set<int32_t>& out)
{
    return [ratio, &out](const info::passiveinf_t& r) {
        // Ratios above value and up to value2 are left out: with 0.25 and 0.5, a ratio of 0.25
        // inserts the param, 0.5 does not and 0.6 does. A NaN bound never triggers.
        if (ratio <= passive_side_value(r, 0) || ratio > passive_side_value(r, 1))
            out.insert(r.param);
        return false;
    };
}

passive_visitor_t hit_bonus_visitor(uint8_t flags, double& total)
{
    return [flags, &total](const info::passiveinf_t& r) {
        double a = 0.0;
        // An unset (NaN) value adds nothing.
        if ((flags & 1) && passive_side_value(r, 0) > 0.0f)
            a = passive_side_value(r, 0);
        if (flags & 2)
            a = std::max(a, double(passive_side_value(r, 1)));
        total += a;
        return false;
    };
}

passive_visitor_t side_value_visitor(int32_t record_id, uint8_t keep_flags, int side, double& total)
{
    return [record_id, keep_flags, side, &total](const info::passiveinf_t& r) {
        const int32_t param = r.param;
        // Bit 0x80 of keep_flags also admits records whose param is unset, whatever record_id is.
        const bool match = param == record_id || (param == INT32_MIN && (keep_flags & 0x80));
        if (!match)
            return false;
        const double v = passive_side_value(r, side);
        total += v;
        // Judges this record's value alone, not the running total.
        return v >= 1.0;
    };
}

passive_visitor_t chance_bonus_visitor(xorshift32_t& engine, bool flag, bool percent, int side, double factor,
                                       double& total)
{
    return [&engine, flag, percent, side, factor, &total](const info::passiveinf_t& r) {
        // Records refused here take no draw from the engine, so changing this filter or the
        // visiting order shifts later random results.
        if (!flag && r.param != 0)
            return false;
        double x = passive_side_value(r, side);
        // Here param3 scales the chance: 50 with a side value of 0.5 gives 0.25.
        if (percent)
            x = r.param3 * x / 100.0;
        if (bernoulli_xorshift32(engine, x))
            total += r.param2 * factor / 100.0;
        return false;
    };
}

} // namespace tovel::battle::logic
