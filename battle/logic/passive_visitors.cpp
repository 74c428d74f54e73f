#include "battle/logic/passive_visitors.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "data/info_records.h"
#include "data/numeric.h"

namespace tovel::battle::logic {

namespace {

int32_t word_at(const info::passiveinf_t& r, int offset)
{
    int32_t v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&r) + offset, sizeof v);
    return v;
}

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

int32_t passive_p16(const info::passiveinf_t& r) { return word_at(r, 16); }
int32_t passive_p20(const info::passiveinf_t& r) { return word_at(r, 20); }
int32_t passive_p24(const info::passiveinf_t& r) { return word_at(r, 24); }
int32_t passive_p28(const info::passiveinf_t& r) { return word_at(r, 28); }

float passive_float(const info::passiveinf_t& r, int index)
{
    float f;
    std::memcpy(&f, reinterpret_cast<const uint8_t*>(&r) + 32 + 4 * std::clamp(index, 0, 2), sizeof f);
    return f;
}

uint8_t passive_byte(const info::passiveinf_t& r, int offset)
{
    return reinterpret_cast<const uint8_t*>(&r)[offset];
}

passive_visitor_t match_param_visitor(int32_t id, int32_t& value, bool& flag, bool flag_when_set)
{
    return [id, &value, &flag, flag_when_set](const info::passiveinf_t& r) {
        if (passive_p16(r) != id)
            return false;
        value = passive_p20(r);
        flag = (passive_p24(r) != 0) == flag_when_set;
        return true;
    };
}

passive_visitor_t free_to_act_visitor()
{
    return [](const info::passiveinf_t& r) { return (passive_p16(r) & 2) != 0; };
}

passive_visitor_t action_allowed_visitor()
{
    return [](const info::passiveinf_t& r) { return (passive_byte(r, 17) & 1) != 0; };
}

passive_visitor_t mask_or_visitor(int32_t& mask)
{
    return [&mask](const info::passiveinf_t& r) {
        mask |= passive_p16(r);
        return false;
    };
}

passive_visitor_t passive56_mask_visitor(uint16_t& mask, bool with_bit1)
{
    return [&mask, with_bit1](const info::passiveinf_t& r) {
        const uint8_t low = passive_byte(r, 16), high = passive_byte(r, 17);
        uint16_t clear_low = low & (with_bit1 ? 0x3A : 0x38);
        uint16_t clear_high = uint16_t((high & 0x0F) << 8);
        mask = uint16_t(mask & ~(clear_low | clear_high));
        return false;
    };
}

passive_visitor_t max_f32_visitor(double& value)
{
    return [&value](const info::passiveinf_t& r) {
        value = std::max(value, double(passive_float(r, 0)));
        return false;
    };
}

passive_visitor_t max_f32_float_visitor(float& value)
{
    return [&value](const info::passiveinf_t& r) {
        value = std::max(value, passive_float(r, 0));
        return false;
    };
}

passive_visitor_t collect_p16_visitor(std::vector<int32_t>& out)
{
    return [&out](const info::passiveinf_t& r) {
        if (passive_p16(r) != 0)
            out.push_back(passive_p16(r));
        return false;
    };
}

passive_visitor_t insert_p16_visitor(std::set<int32_t>& out)
{
    return [&out](const info::passiveinf_t& r) {
        out.insert(passive_p16(r));
        return false;
    };
}

passive_visitor_t sum_f32_visitor(double& total)
{
    return [&total](const info::passiveinf_t& r) {
        total += passive_float(r, 0);
        return false;
    };
}

passive_visitor_t add_p20_for_id_visitor(int32_t id, int32_t& total)
{
    return [id, &total](const info::passiveinf_t& r) {
        if (passive_p16(r) == id)
            total = int32_t(uint32_t(total) + uint32_t(passive_p20(r)));
        return false;
    };
}

namespace {

void f36_extremes(const info::passiveinf_t& r, double& minimum, double& maximum)
{
    const double f = passive_float(r, 1);
    if (f < 0)
        minimum = std::min(minimum, f);
    else
        maximum = std::max(maximum, f);
}

} // namespace

passive_visitor_t f36_extremes_visitor(double& minimum, double& maximum)
{
    return [&minimum, &maximum](const info::passiveinf_t& r) {
        f36_extremes(r, minimum, maximum);
        return false;
    };
}

passive_visitor_t f36_extremes_filtered_visitor(int32_t id, uint32_t flags, double& minimum, double& maximum)
{
    return [id, flags, &minimum, &maximum](const info::passiveinf_t& r) {
        const int32_t p20 = passive_p20(r), p16 = passive_p16(r);
        if (p20 != INT32_MIN && p20 != id)
            return false;
        if (!((p16 == 1 && (flags & 1)) || (p16 == 3 && (flags & 2))))
            return false;
        f36_extremes(r, minimum, maximum);
        return false;
    };
}

passive_visitor_t p16_set_visitor()
{
    return [](const info::passiveinf_t& r) { return passive_p16(r) != 0; };
}

passive_visitor_t kind134_visitor(std::set<int32_t>& ids)
{
    return [&ids](const info::passiveinf_t&) {
        ids.insert(0x2400002B);
        return false;
    };
}

passive_visitor_t p16_equals_visitor(int32_t id)
{
    return [id](const info::passiveinf_t& r) { return passive_p16(r) == id; };
}

passive_visitor_t p20_equals_visitor(int32_t id)
{
    return [id](const info::passiveinf_t& r) { return passive_p20(r) == id; };
}

passive_visitor_t p16_for_p20_visitor(int32_t id, std::vector<int32_t>& out)
{
    return [id, &out](const info::passiveinf_t& r) {
        if (passive_p20(r) == id)
            out.push_back(passive_p16(r));
        return false;
    };
}

passive_visitor_t replace_id_visitor(int32_t& word)
{
    return [&word](const info::passiveinf_t& r) {
        if (word != passive_p16(r))
            return false;
        word = passive_p20(r);
        return true;
    };
}

passive_visitor_t store_id_visitor(int32_t id, int32_t& word)
{
    return [id, &word](const info::passiveinf_t& r) {
        if (passive_p16(r) != id)
            return false;
        word = passive_p20(r);
        return true;
    };
}

passive_visitor_t compare_params_visitor(int32_t id, int32_t value, bool& matched)
{
    return [id, value, &matched](const info::passiveinf_t& r) {
        if (passive_p16(r) != id)
            return false;
        const int32_t params[6] = {param_value(passive_p20(r)), param_value(passive_p24(r)),
                                   param_value(passive_p28(r)), float_value(passive_float(r, 0)),
                                   float_value(passive_float(r, 1)), float_value(passive_float(r, 2))};
        for (int32_t p : params)
            if (p == value) {
                matched = true;
                return true;
            }
        return false;
    };
}

passive_visitor_t kind14_visitor(int32_t& value, int32_t& total, int32_t& minimum)
{
    return [&value, &total, &minimum](const info::passiveinf_t& r) {
        const int32_t p20 = passive_p20(r);
        if (p20 >= 0) {
            int64_t d = int64_t(passive_p24(r)) - value;
            if (d >= p20)
                d = p20;
            if (d > 0) {
                value = int32_t(std::min<int64_t>(int64_t(value) + d, INT32_MAX));
                total = int32_t(std::min<int64_t>(int64_t(total) + d, INT32_MAX));
            }
        }
        minimum = std::min(minimum, passive_p16(r));
        return false;
    };
}

passive_visitor_t ratio_visitor(double ratio, std::set<int32_t>& out)
{
    return [ratio, &out](const info::passiveinf_t& r) {
        if (ratio <= passive_float(r, 0) || ratio > passive_float(r, 1))
            out.insert(passive_p16(r));
        return false;
    };
}

passive_visitor_t hit_bonus_visitor(uint8_t flags, double& total)
{
    return [flags, &total](const info::passiveinf_t& r) {
        double a = 0.0;
        if (flags & 1)
            a = std::max(double(passive_float(r, 0)), 0.0);
        if (flags & 2)
            a = std::max(a, double(passive_float(r, 1)));
        total += a;
        return false;
    };
}

passive_visitor_t side_value_visitor(int32_t record_id, uint8_t record_byte50, int side, double& total)
{
    return [record_id, record_byte50, side, &total](const info::passiveinf_t& r) {
        const int32_t p16 = passive_p16(r);
        const bool match = p16 == record_id || (p16 == INT32_MIN && (record_byte50 & 0x80));
        if (!match)
            return false;
        const double v = passive_float(r, side);
        total += v;
        return v >= 1.0;
    };
}

passive_visitor_t chance_bonus_visitor(xorshift32_t& engine, bool flag, bool percent, int side, double factor,
                                       double& total)
{
    return [&engine, flag, percent, side, factor, &total](const info::passiveinf_t& r) {
        if (!flag && passive_p16(r) != 0)
            return false;
        double x = passive_float(r, side);
        if (percent)
            x = passive_p24(r) * x / 100.0;
        if (bernoulli_xorshift32(engine, x))
            total += passive_p20(r) * factor / 100.0;
        return false;
    };
}

} // namespace tovel::battle::logic
