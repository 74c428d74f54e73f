// The typed layer that the game data puts on the compact binary value encoding: element readers
// with a caller-supplied default (never throwing, never allocating), member lookups on decoded
// objects, writers that pick the smallest size class, and the few conversions around stored
// texts (code pages) that the scripts and the error reports use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/tlib/value_encoder.h"
#include "foundation/tlib/value_reader.h"

namespace tovel::data {

// Readers: an element that is not a convertible scalar, or whose payload is cut short, gives the
// default. Integers keep their low bits; floats truncate toward zero (out of range: the default).
int32_t value_to_int(const packed_value_t& v, const int32_t& def);
int32_t read_int_value(const packed_value_t* v, const int32_t& def);
uint32_t value_to_uint(const packed_value_t& v, const uint32_t& def);
uint32_t read_uint_value(const packed_value_t* v, const uint32_t& def);
int64_t value_to_int64_or(const packed_value_t& v, const int64_t& def);
double unpack_as_double(const packed_value_t& v, const double& def);
bool value_to_bool(const packed_value_t& v, const bool& def);
value_result_t<int32_t> read_optional_int(const packed_value_t& v);
value_result_t<uint32_t> read_optional_uint(const packed_value_t& v);
// True and the value written when the element converts; false and out unchanged otherwise.
bool value_to_int64(int64_t& out, const packed_value_t& v);

// {first, end} of a binary scalar (an empty binary and every other element give {null, null}).
struct byte_range_t {
    const uint8_t* first = nullptr;
    const uint8_t* end = nullptr;
};
byte_range_t value_to_binary(const packed_value_t& v);
// The element as text in the thread's ANSI code page; empty when it does not render.
std::string value_to_text(const packed_value_t& v);

// Member lookups on a decoded object (the key in the thread code page).
const packed_value_t::array_t* find_array_member(const packed_value_t& object, const char* key);
byte_range_t find_binary_member(const packed_value_t& object, const char* key);
const packed_value_t* find_string_member(const packed_value_t& object, const char* key);
// The 16-byte "seeds" member into dest (may be null): true only when it is exactly 16 bytes.
bool read_seeds_member(void* dest, const packed_value_t& object);
bool read_int64_member(int64_t& out, const packed_value_t& object, const char* key);

// Writers, each appending one element to the handle's container.
void pack_int64(encoder_t& w, int64_t value);
void pack_uint64(encoder_t& w, uint64_t value);
// Integral doubles as integers, NaN, infinities and float-exact values as 4-byte floats, the
// rest as 8-byte doubles.
void pack_double(encoder_t& w, double value);
// A pooled text (the key inside an object) followed by the value.
void write_named_uint64(encoder_t& w, const char* key, uint64_t value);

// A writer that owns its output: an array root (or an object root through make_object).
class value_writer_t {
public:
    value_writer_t() : root_(encoder_create_array(true)) {}
    static value_writer_t make_object() { return value_writer_t(encoder_create_object(true)); }

    encoder_t& root() { return root_; }
    void write_uint64(uint32_t low, uint32_t high) { pack_uint64(root_, (uint64_t(high) << 32) | low); }
    std::vector<uint8_t> finish() { return encoder_finish(root_); }

private:
    explicit value_writer_t(encoder_t root) : root_(std::move(root)) {}
    encoder_t root_;
};

// Converts between code pages (UTF-8 65001 and the thread's ANSI code page 3 in this program);
// length -1 measures the text, null is the empty text. The result lies in a work buffer (copy it
// at once); a failed conversion gives the static empty text, never a partial one.
const char* convert_code_page(uint32_t to, uint32_t from, const char* text, int length);
// A narrow text of the thread's ANSI code page as UTF-16; null gives the empty string.
std::wstring to_wide(const char* text);

// The count rule of an effect record.
struct count_rule_t {
    int32_t mode;
    int32_t count;
    int32_t reserved[3];
    float ratio;
};
static_assert(sizeof(count_rule_t) == 24);
// mode 0: count (at least 1); mode 1: ceil(level_value(level) x ratio) in single precision (at
// least 1); any other mode: 0.
int32_t scaled_count(const count_rule_t& rule, int32_t level);

} // namespace tovel::data
