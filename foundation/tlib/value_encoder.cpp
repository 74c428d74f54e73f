// Writer of the compact binary value encoding.
#include "foundation/tlib/value_encoder.h"

#include <cassert>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

// Appends values as type bytes and payloads to one output vector, which the top-level handle owns
// and nested handles borrow. An element therefore lands in the innermost open container, whichever
// handle writes it, and a nested handle must end before its parent is written again or finished.
// Each element starts in encoder_put_type, which may merge a waiting close, and its payload must
// follow at once. Finishing places the string pool, if used, in front of the stream.
constexpr size_t max_buffer_bytes = static_cast<size_t>(std::numeric_limits<int32_t>::max());
constexpr size_t pool_initial_capacity = 4096;

void check_growth(const std::vector<uint8_t>& v, size_t more)
{
    // Subtracting from the limit avoids a sum that could wrap; the first test keeps the
    // subtraction from going below zero.
    if (more > max_buffer_bytes || v.size() > max_buffer_bytes - more)
        throw std::length_error("encoder_t buffer limit is std::numeric_limits<int>::max().");
}

void append(std::vector<uint8_t>& v, const void* bytes, size_t count)
{
    if (count == 0) return;
    check_growth(v, count);
    const auto* p = static_cast<const uint8_t*>(bytes);
    v.insert(v.end(), p, p + count);
}

void append_byte(std::vector<uint8_t>& v, uint8_t b)
{
    check_growth(v, 1);
    v.push_back(b);
}

// The value's low bytes, little-endian, over the width of the size class (1, 2, 4 or 8 bytes).
void append_le(std::vector<uint8_t>& v, uint64_t value, uint8_t size_class)
{
    // Class 0 means no payload, and the shift below would be invalid for it. In class 2, the value
    // 300 (0x012C) becomes 2C 01.
    if (size_class == 0) return;
    const size_t width = size_t(1) << (size_class - 1);
    uint8_t bytes[8];
    for (size_t i = 0; i < width; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    append(v, bytes, width);
}

// Picks the smallest width that holds the value: 255 gives class 1, 256 gives class 2. Zero needs
// no payload, as the reader takes class 0 for zero.
uint8_t unsigned_class(uint64_t value)
{
    if (value == 0) return 0;
    if (value <= 0xFF) return 1;
    if (value <= 0xFFFF) return 2;
    if (value <= 0xFFFFFFFFull) return 3;
    return 4;
}

// The reader sign-extends, so the ranges are the signed ones: 127 fits class 1 but 128 needs class
// 2, since a single byte 0x80 would read back as -128.
uint8_t signed_class(int64_t value)
{
    if (value == 0) return 0;
    if (value >= INT8_MIN && value <= INT8_MAX) return 1;
    if (value >= INT16_MIN && value <= INT16_MAX) return 2;
    if (value >= INT32_MIN && value <= INT32_MAX) return 3;
    return 4;
}

// The handle must not have been ended or moved from; the assertion checks this only in builds that
// keep assertions.
encoder_state_t& state_of(encoder_t& handle)
{
    assert(handle.state() && "writing through an ended encoder handle");
    return *handle.state();
}

// The type byte carries the width of the length, not the length itself: a five-byte string is
// written as 17 05 and then its bytes. Empty content is the type byte alone.
void put_length_prefixed(encoder_t& handle, uint8_t type, const void* bytes, size_t count)
{
    const uint8_t size_class = unsigned_class(count);
    encoder_put_type(handle, type, size_class);
    if (size_class == 0) return;
    auto& out = state_of(handle).output;
    append_le(out, count, size_class);
    append(out, bytes, count);
}

encoder_t create_top_level(uint8_t type, bool with_pool)
{
    auto state = std::make_unique<encoder_state_t>();
    if (with_pool) state->pool = std::make_unique<string_pool_t>();
    // Taken before the move below, which empties the owning pointer.
    encoder_state_t* raw = state.get();
    encoder_t handle(std::move(state), raw, true);
    encoder_put_type(handle, type, 0);
    return handle;
}

encoder_t begin_container(encoder_t& handle, uint8_t type)
{
    encoder_put_type(handle, type, 0);
    return encoder_t(nullptr, handle.state(), true);
}

void put_utf8(encoder_t& handle, const char* text, int length)
{
    if (!text) length = 0;
    else if (length < 0) length = static_cast<int>(std::strlen(text));
    encoder_state_t& state = state_of(handle);
    if (state.pool && length > 0) {
        value_u8string_t key(reinterpret_cast<const char8_t*>(text), length);
        string_pool_t& pool = *state.pool;
        uint32_t index = 0;
        bool pooled = false;
        auto found = pool.index.find(key);
        if (found != pool.index.end()) {
            index = found->second;
            pooled = true;
        } else if (length <= 255) {
            // The index is the entry count before insertion, which equals the position the reader
            // gives the entry when it loads the pool in order.
            index = static_cast<uint32_t>(pool.index.size());
            // The leading zero tells the reader that a pool follows; a bare stream starts with a
            // nonzero array or object type.
            if (pool.bytes.empty()) {
                pool.bytes.reserve(pool_initial_capacity);
                append_byte(pool.bytes, 0x00);
            }
            // This byte cannot be zero, because empty texts skip the pool; a zero here would end
            // the pool for the reader.
            append_byte(pool.bytes, static_cast<uint8_t>(length));
            append(pool.bytes, text, static_cast<size_t>(length));
            pool.index.emplace(std::move(key), index);
            pooled = true;
        }
        if (pooled) {
            // The first pooled text has index 0 and costs one byte, 0B; index 300 is written as 2B
            // 2C 01.
            const uint8_t size_class = unsigned_class(index);
            encoder_put_type(handle, encoded_pooled, size_class);
            append_le(state.output, index, size_class);
            return;
        }
    }
    // Reached without a pool, for empty text, and for text over 255 bytes, whose length would not
    // fit the pool's length byte.
    put_length_prefixed(handle, encoded_string, text, static_cast<size_t>(length));
}

} // namespace

encoder_t::encoder_t(encoder_t&& other) noexcept
    : owned_(std::move(other.owned_)), state_(other.state_), open_(other.open_)
{
    // The emptied source writes no second close when it is destroyed.
    other.state_ = nullptr;
    other.open_ = false;
}

encoder_t& encoder_t::operator=(encoder_t&& other) noexcept
{
    if (this != &other) {
        end();
        owned_ = std::move(other.owned_);
        state_ = other.state_;
        open_ = other.open_;
        other.state_ = nullptr;
        other.open_ = false;
    }
    return *this;
}

encoder_t::~encoder_t()
{
    // A destructor must not throw: a close that cannot grow the buffer leaves the stream unclosed,
    // which a reader takes as complete as far as it goes.
    try {
        end();
    } catch (...) {
    }
}

void encoder_t::close()
{
    // Makes repeated closing harmless, so finishing a handle and later destroying it writes one
    // close byte.
    if (!open_ || !state_) return;
    // Always a byte of its own: the pending close may already hold the parent's last element.
    append_byte(state_->output, encoded_close_flag);
    state_->pending_close = true;
    open_ = false;
}

void encoder_t::end()
{
    // The close byte goes into the state, so this must come before the owner frees it.
    close();
    owned_.reset();
    state_ = nullptr;
    open_ = false;
}

encoder_t encoder_create_array(bool with_pool) { return create_top_level(encoded_array, with_pool); }
encoder_t encoder_create_object(bool with_pool) { return create_top_level(encoded_object, with_pool); }

void encoder_put_type(encoder_t& handle, uint8_t type, uint8_t size_class)
{
    encoder_state_t& state = state_of(handle);
    if (state.pending_close) {
        // The bare close is the last output byte and is overwritten in place: a close followed by
        // the signed integer 5 becomes 94 05 instead of 80 14 05. After two closes in a row, only
        // the second is merged.
        state.output.back() = static_cast<uint8_t>(encoded_close_flag | (size_class << 4) | type);
        state.pending_close = false;
    } else {
        // The mask keeps bit 7 clear, since the reader would take it for a close.
        append_byte(state.output, static_cast<uint8_t>(((size_class << 4) & 0x7F) | (type & 0x0F)));
    }
}

void pack_put_null(encoder_t& handle) { encoder_put_type(handle, encoded_null, 0); }

void pack_put_bool(encoder_t& handle, bool value)
{
    encoder_put_type(handle, value ? encoded_true : encoded_false, 0);
}

// Widening to 64 bits costs no space, because the class depends on the value: -1 is still written
// as 14 FF.
void pack_int(encoder_t& handle, int32_t value) { pack_int64_value(handle, value); }
void pack_uint(encoder_t& handle, uint32_t value) { pack_uint64_value(handle, value); }

void pack_int64_value(encoder_t& handle, int64_t value)
{
    const uint8_t size_class = signed_class(value);
    encoder_put_type(handle, encoded_int, size_class);
    // The unsigned cast keeps the two's complement bytes, so -300 is written as 24 D4 FE.
    append_le(state_of(handle).output, static_cast<uint64_t>(value), size_class);
}

void pack_uint64_value(encoder_t& handle, uint64_t value)
{
    const uint8_t size_class = unsigned_class(value);
    encoder_put_type(handle, encoded_uint, size_class);
    append_le(state_of(handle).output, value, size_class);
}

// Negative zero also compares equal to zero and loses its sign; a NaN does not, so its bits are
// stored.
uint8_t float_size_class(float value) { return value == 0.0f ? 0 : 3; }

void pack_float(encoder_t& handle, float value)
{
    const uint8_t size_class = float_size_class(value);
    encoder_put_type(handle, encoded_float, size_class);
    if (size_class == 0) return;
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    append_le(state_of(handle).output, bits, 3);
}

void pack_double_value(encoder_t& handle, double value)
{
    // The value is not narrowed even where a float would hold it exactly: 0.5 takes nine bytes
    // with its type byte.
    const uint8_t size_class = value == 0.0 ? 0 : 4;
    encoder_put_type(handle, encoded_float, size_class);
    if (size_class == 0) return;
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    append_le(state_of(handle).output, bits, 4);
}

void encoder_put_string(encoder_t& handle, const char* text, int length) { put_utf8(handle, text, length); }

void encoder_put_string(encoder_t& handle, const char8_t* text, int length)
{
    put_utf8(handle, reinterpret_cast<const char*>(text), length);
}

void encoder_put_binary(encoder_t& handle, const uint8_t* first, const uint8_t* last)
{
    // A null or reversed range counts as empty, which avoids a negative difference turning into a
    // huge count.
    const size_t count = (first && last > first) ? static_cast<size_t>(last - first) : 0;
    put_length_prefixed(handle, encoded_binary, first, count);
}

encoder_t pack_begin_array(encoder_t& handle) { return begin_container(handle, encoded_array); }
encoder_t pack_begin_object(encoder_t& handle) { return begin_container(handle, encoded_object); }

void pack_end_array(encoder_t& handle) { handle.end(); }

// Adds the finished encoding behind whatever the caller already has in the vector. An object with
// pooled key "id" and value 5 comes out as 00 02 69 64 00 09 0B 14 05 80: pool, its ending zero,
// then the stream.
void encoder_finish_append(encoder_t& handle, std::vector<uint8_t>& out)
{
    handle.close();
    encoder_state_t& state = state_of(handle);
    const bool has_pool = state.pool && !state.pool->bytes.empty();
    // A pool that received no text is left out. With an empty target as well, the stream's buffer
    // is moved instead of copied.
    if (!has_pool && out.empty()) {
        out = std::move(state.output);
        state.output = {};
    } else {
        if (has_pool) {
            append(out, state.pool->bytes.data(), state.pool->bytes.size());
            append_byte(out, 0x00);
        }
        append(out, state.output.data(), state.output.size());
        state.output.clear();
    }
    // Bytes and index are cleared together, because new indices are counted from the index map.
    if (state.pool) {
        state.pool->bytes.clear();
        state.pool->index.clear();
    }
    // The closing byte has left the output, so no later type byte may try to overwrite it.
    state.pending_close = false;
}

std::vector<uint8_t> encoder_finish(encoder_t& handle)
{
    std::vector<uint8_t> out;
    encoder_finish_append(handle, out);
    return out;
}

void encoder_reserve(encoder_t& handle, int64_t bytes)
{
    if (bytes < 0 || static_cast<uint64_t>(bytes) > max_buffer_bytes)
        throw std::length_error("encoder_t buffer limit is std::numeric_limits<int>::max().");
    // Reserves room for the stream only; the pool grows separately.
    state_of(handle).output.reserve(static_cast<size_t>(bytes));
}
