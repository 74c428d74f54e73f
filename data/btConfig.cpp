/*
 * Answers index-based reads of two tuning tables with typed values. An accessor such as get_int
 * asks the table for an entry, which loads the file on first use, and then converts the stored
 * variant, falling back to the caller's default. Loading turns the decoded elements into variants
 * in file order and afterwards checks the marker positions. Whether a table counts as loaded
 * depends solely on values_ being set, so a failed load leaves an empty table that is not tried
 * again until unload drops it.
 */
#include "data/btConfig.h"

#include <cmath>
#include <limits>
#include <string>

#include "data/file_loading.h"
#include "data/report.h"
#include "foundation/tlib/tdlDeserialize.h"
#include "foundation/tlib/value_text.h"

namespace tovel::config {
namespace {

using detail::base_configinf_t;

constexpr const char* source = "battle\\btConfig";

// The line argument is the number printed in the log. Callers pass a constant, so it does not
// follow the position of the call in the code.
void report_text(int line, const char* text)
{
    std::wostream& s = data::begin_report(source, line);
    for (const char* c = text; *c; ++c)
        s.put(wchar_t(static_cast<unsigned char>(*c)));
    data::end_report(s);
}

// The limits are tested before the cast because casting an out-of-range double to an integer is
// undefined behaviour. Between them the cast drops the fraction: 2.9 gives 2 and -2.9 gives -2. A
// NaN fails both tests and would reach the cast, so callers must filter it out first.
template <typename T>
T saturate_to_int(double d)
{
    if (d >= double(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    if (d <= double(std::numeric_limits<T>::lowest()))
        return std::numeric_limits<T>::lowest();
    return T(d);
}

int32_t to_int_or_throw(const base_configinf_t& v)
{
    switch (v.index()) {
    case 1: return std::get<int32_t>(v);
    // The bits are kept rather than saturated: 4294967295 reads as -1.
    case 2: return int32_t(std::get<uint32_t>(v));
    case 3: {
        float f = std::get<float>(v);
        return std::isnan(f) ? 0 : saturate_to_int<int32_t>(f);
    }
    case 4: {
        double d = std::get<double>(v);
        return std::isnan(d) ? 0 : saturate_to_int<int32_t>(d);
    }
    case 5: return std::get<bool>(v) ? 1 : 0;
    default: throw detail::monostate_exception();
    }
}

double to_double_or_throw(const base_configinf_t& v)
{
    switch (v.index()) {
    case 1: return std::get<int32_t>(v);
    case 2: return std::get<uint32_t>(v);
    case 3: return std::get<float>(v);
    case 4: return std::get<double>(v);
    case 5: return std::get<bool>(v) ? 1.0 : 0.0;
    default: throw detail::monostate_exception();
    }
}

// A double beyond the float range must not reach the cast, whose result would be undefined. A NaN
// passes both tests and stays a NaN.
float narrow_to_float(double d)
{
    if (d > double(std::numeric_limits<float>::max()))
        return std::numeric_limits<float>::infinity();
    if (d < -double(std::numeric_limits<float>::max()))
        return -std::numeric_limits<float>::infinity();
    return float(d);
}

// The three readers share their failure report: line 121 for a standard exception, 123 else.
template <typename T, typename F>
T read_or_default(T def, F convert)
{
    try {
        return convert();
    } catch (const std::exception& e) {
        report_text(121, e.what());
    } catch (...) {
        report_text(123, "exception.");
    }
    return def;
}

// An element that cannot be converted is logged and becomes an empty value. It is not dropped,
// because that would shift the index of the entries after it.
base_configinf_t convert_element(const packed_value_t& e, uint32_t index)
{
    if (e.is_scalar() && e.element() < e.buffer_end()) {
        const uint8_t* el = e.element();
        const uint8_t* end = e.buffer_end();
        const value_pool_t* pool = e.pool().get();
        switch (*el & 0x0F) {
        case 2: return false;
        case 3: return true;
        case 4: {
            value_result_t<int64_t> r = encoded_value_to_int64(el, end, pool);
            // A marker stored as the signed number 4276862703 becomes the int32 -18104593 here;
            // config_value_to_uint later restores the same 32 bits, so it still matches.
            if (r.ok)
                return int32_t(uint32_t(uint64_t(r.value))); // low 32 bits
            break;
        }
        case 5: {
            value_result_t<uint64_t> r = encoded_value_to_uint64(el, end, pool);
            if (r.ok)
                return uint32_t(r.value);
            break;
        }
        case 6: {
            value_result_t<double> r = encoded_value_to_double(el, end, pool);
            if (r.ok) {
                double d = r.value;
                // A double is stored as a float only when the round trip loses nothing: 0.5
                // becomes a float, while 0.1 stays a double. The range test must come before
                // float(d), which is undefined for larger finite values. A NaN stays a double.
                if (!std::isnan(d) && (std::isinf(d) || std::fabs(d) <= double(std::numeric_limits<float>::max())) &&
                    double(float(d)) == d)
                    return float(d);
                return d;
            }
            break;
        }
        default:
            break;
        }
    }
    std::wostream& s = data::begin_report(source, 213);
    s << L"unknown config type. " << index << L':';
    packed_value_to_text(e, s);
    data::end_report(s);
    return std::monostate{};
}

} // namespace

table_t::table_t(const wchar_t* file_name, std::vector<uint32_t> marker_entries)
    : file_name_(file_name), markers_(std::move(marker_entries))
{
}

void table_t::ensure_loaded()
{
    if (values_)
        return;
    load();
    check_markers();
}

// The pointer refers into values_, so it is valid only until unload.
const base_configinf_t* table_t::entry(uint32_t index)
{
    ensure_loaded();
    return index < values_->size() ? &(*values_)[index] : nullptr;
}

size_t table_t::size()
{
    ensure_loaded();
    return values_->size();
}

void table_t::unload()
{
    values_.reset();
}

void table_t::load()
{
    auto values = std::make_unique<std::vector<base_configinf_t>>();
    const encoded_load_request_t request{file_name_, decode_option_ != 0, require_content_ != 0};
    try {
        size_t size = 0;
        void* block = data::load_localized_file(data::data_table_path(file_name_).c_str(), size);
        loaded_value_t loaded;
        if (block) {
            loaded = decode_encoded_image(request, block, uint32_t(size));
        } else if (request.required) {
            throw make_formatted_exception(L"can't load. %s", file_name_);
        }
        const packed_value_t::array_t* array = loaded.value.array();
        if (!array)
            throw std::runtime_error("not array");
        values->reserve(array->size());
        uint32_t index = 0;
        for (const packed_value_t& e : *array)
            values->push_back(convert_element(e, index++));
    } catch (const std::exception& e) {
        log_deserialize_error(request, e);
        values->clear();
    } catch (...) {
        log_deserialize_error(request, std::runtime_error("unknown."));
        values->clear();
    }
    // Reached after a failure too, with an empty vector. A non-null values_ is what stops
    // ensure_loaded from reading the file again on each access, and check_markers dereferences it
    // right after.
    values_ = std::move(values);
}

// A mismatch is only logged and the values stay in use. An empty entry at a marker position gives
// two log lines, the exception's text and then the mismatch, because match is still false after
// the catch.
void table_t::check_markers()
{
    for (size_t k = 0; k < markers_.size(); ++k) {
        const uint32_t id = markers_[k];
        const base_configinf_t* v = id < values_->size() ? &(*values_)[id] : nullptr;
        if (!v) {
            std::wostream& s = data::begin_report(source, 237);
            s << L"mismatch config id. #" << id << L" checker" << k;
            data::end_report(s);
            continue;
        }
        bool match = false;
        try {
            match = config_value_to_uint(*v) == config_marker;
        } catch (const std::exception& e) {
            report_text(106, e.what());
        } catch (...) {
            report_text(108, "exception.");
        }
        if (!match) {
            std::wostream& s = data::begin_report(source, 235);
            s << L"mismatch config id. #" << id << L" checker" << k << L" is ";
            print_config_value(s, *v);
            data::end_report(s);
        }
    }
}

table_t& btConfig()
{
    static table_t table(L"btConfig", {86, 103, 108, 118, 128, 146, 156, 162, 166, 183, 188, 195, 207, 226, 229, 234,
                                       238, 249, 292});
    return table;
}

table_t& btConfigL()
{
    static table_t table(L"btConfigL", {2});
    return table;
}

void ensure_config_l_loaded()
{
    btConfigL().ensure_loaded();
}

void unload_config()
{
    btConfig().unload();
}

int32_t value_to_int(const base_configinf_t& value, int32_t def)
{
    return read_or_default(def, [&] { return to_int_or_throw(value); });
}

// A stored float is returned as it is. Other types go through double, which holds 32-bit integers
// exactly, so rounding happens once: 16777217 gives 16777216.
float value_to_float(const base_configinf_t& value, float def)
{
    return read_or_default(def, [&] {
        return value.index() == 3 ? std::get<float>(value) : narrow_to_float(to_double_or_throw(value));
    });
}

double value_to_double(const base_configinf_t& value, double def)
{
    return read_or_default(def, [&] { return to_double_or_throw(value); });
}

// Negative input depends on the stored type: an int32 of -1 keeps its bits and gives 4294967295,
// while a float of -1.0 saturates to 0.
uint32_t config_value_to_uint(const base_configinf_t& value)
{
    switch (value.index()) {
    case 2: return std::get<uint32_t>(value);
    case 3: {
        float f = std::get<float>(value);
        return std::isnan(f) ? 0 : saturate_to_int<uint32_t>(std::trunc(f));
    }
    case 4: {
        double d = std::get<double>(value);
        return std::isnan(d) ? 0 : saturate_to_int<uint32_t>(std::trunc(d));
    }
    default: return uint32_t(to_int_or_throw(value));
    }
}

void print_config_value(std::wostream& out, const base_configinf_t& value)
{
    switch (value.index()) {
    case 1: out << std::get<int32_t>(value); break;
    case 2: out << std::get<uint32_t>(value); break;
    case 3: out << std::get<float>(value); break;
    case 4: out << std::get<double>(value); break;
    case 5: out << std::get<bool>(value); break;
    default: {
        // An empty value prints as the text of the error reading it would raise.
        detail::monostate_exception e;
        const char* text = e.what();
        out << L'{';
        for (const char* c = text; *c; ++c)
            out.put(wchar_t(static_cast<unsigned char>(*c)));
        out << L'}';
        break;
    }
    }
}

// An index past the end gives the default silently, whereas an empty entry also writes a log line
// through value_to_int.
int32_t get_int(uint32_t index, int32_t def)
{
    const base_configinf_t* v = btConfig().entry(index);
    return v ? value_to_int(*v, def) : def;
}

double get_float(uint32_t index, double def)
{
    const base_configinf_t* v = btConfig().entry(index);
    return v ? value_to_double(*v, def) : def;
}

int32_t get_int_l(uint32_t index, int32_t def)
{
    const base_configinf_t* v = btConfigL().entry(index);
    return v ? value_to_int(*v, def) : def;
}

float get_float_l(uint32_t index, float def)
{
    const base_configinf_t* v = btConfigL().entry(index);
    return v ? value_to_float(*v, def) : def;
}

// The default goes through the same test, so a def outside the bounds is logged and clamped as
// well. With bounds 1 and 10, a stored 50 gives 10 and a stored -3 gives 1.
int32_t get_int_clamped(uint32_t index, int32_t def, int32_t lo, int32_t hi)
{
    int32_t v = get_int(index, def);
    if (v < lo || v > hi) {
        std::wostream& s = data::begin_report(source, 300);
        s << L"config value out of range. #" << index << L" is " << v << L" kept in [" << lo << L", " << hi << L"]";
        data::end_report(s);
        v = v < lo ? lo : hi;
    }
    return v;
}

} // namespace tovel::config
