// Battle tuning tables btConfig and btConfigL: arrays of scalars addressed by index (level caps,
// limits, costs, chances, weights, display settings). A table loads on first use, checks its
// marker entries (0xFEEBBEEF between groups of related entries, so a shifted table is reported),
// and answers every read with a typed conversion and the caller's default.
//
// Errors are single log lines "battle\btConfig(<line>): error: <message>". A table that cannot be
// loaded is empty: every read answers its default. Runs on the game thread; no locking.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <ostream>
#include <variant>
#include <vector>

namespace tovel::config {

namespace detail {

// Alternatives in stored order: 0 empty, 1 int32, 2 uint32, 3 float, 4 double, 5 bool.
using base_configinf_t = std::variant<std::monostate, int32_t, uint32_t, float, double, bool>;

// Raised when an empty value is read.
struct monostate_exception : std::exception {
    const char* what() const noexcept override { return "btConfig irregular value"; }
};

} // namespace detail

// The marker that stands between groups of entries.
constexpr uint32_t config_marker = 0xFEEBBEEF;

class table_t {
public:
    table_t(const wchar_t* file_name, std::vector<uint32_t> marker_entries);

    // Loads the file on first use and checks the markers; later calls do nothing.
    void ensure_loaded();
    // The entry, or null when index is past the end.
    const detail::base_configinf_t* entry(uint32_t index);
    size_t size();
    // Frees the values so that the next read loads the file again.
    void unload();

    const wchar_t* file_name() const { return file_name_; }

private:
    void load();
    void check_markers();

    const wchar_t* file_name_;
    uint8_t decode_option_ = 0;
    uint8_t require_content_ = 0;
    std::vector<uint32_t> markers_;
    std::unique_ptr<std::vector<detail::base_configinf_t>> values_;
};

table_t& btConfig();
table_t& btConfigL();
void ensure_config_l_loaded();
// Unloads btConfig (the game-data reset does this); btConfigL stays.
void unload_config();

// Conversions; an empty value logs line 121 ("btConfig irregular value") and gives the default.
// Float and double values outside the int range saturate; doubles outside the float range
// become infinities.
int32_t value_to_int(const detail::base_configinf_t& value, int32_t def);
float value_to_float(const detail::base_configinf_t& value, float def);
double value_to_double(const detail::base_configinf_t& value, double def);
// Throws monostate_exception for an empty value (the marker check catches it).
uint32_t config_value_to_uint(const detail::base_configinf_t& value);
void print_config_value(std::wostream& out, const detail::base_configinf_t& value);

// btConfig entry index converted, or the default when it is missing or empty. get_float answers
// in double precision: a stored 0.1 reads as the double 0.1, floats are widened, integers exact.
int32_t get_int(uint32_t index, int32_t def);
double get_float(uint32_t index, double def);
// The same over btConfigL.
int32_t get_int_l(uint32_t index, int32_t def);
float get_float_l(uint32_t index, float def);

// A tuning value used as a size or bound: get_int clamped to [lo, hi], with a log line when the
// stored value lies outside.
int32_t get_int_clamped(uint32_t index, int32_t def, int32_t lo, int32_t hi);

} // namespace tovel::config
