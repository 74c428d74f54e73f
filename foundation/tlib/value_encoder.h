// Writer of the compact binary value encoding: the program's self-describing format for saves,
// game-state parts and data files. A value is one top-level array or object whose elements follow
// as type bytes with little-endian payloads; the close of a container is merged into the type byte
// of the element after it. With a string pool every short string is stored once, in front of the
// stream, and referenced by its index.
//
// Usage: encoder_t root = encoder_create_object(true); encoder_put_key(root, "id"); pack_int(root,
// 5); ... std::vector<uint8_t> bytes = encoder_finish(root);
// Nested containers are written through the handles pack_begin_array/pack_begin_object return;
// they close on pack_end_array or when the handle is destroyed. Handles are single-threaded.
#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "foundation/tlib/value_format.h"
#include "foundation/tlib/value_string.h"


// Pool of the strings written so far: each text once, indexed in order of first use.
struct string_pool_t {
    std::unordered_map<value_u8string_t, uint32_t, value_string_hasher, value_string_equal> index;
    std::vector<uint8_t> bytes; // leading 0x00, then length byte + text per entry; no ending 0x00
};

struct encoder_state_t {
    std::unique_ptr<string_pool_t> pool; // null when the encoding has no pool
    std::vector<uint8_t> output;
    bool pending_close = false; // the last output byte is a close the next type byte may absorb
};

class encoder_t {
public:
    encoder_t() = default;
    encoder_t(encoder_t&& other) noexcept;
    encoder_t& operator=(encoder_t&& other) noexcept;
    encoder_t(const encoder_t&) = delete;
    encoder_t& operator=(const encoder_t&) = delete;
    // Closes the container when it is still open.
    ~encoder_t();

    bool is_open() const { return open_; }
    encoder_state_t* state() const { return state_; }

    // Internal: used by the element writers.
    encoder_t(std::unique_ptr<encoder_state_t> owned, encoder_state_t* state, bool open)
        : owned_(std::move(owned)), state_(state), open_(open) {}
    void close();
    void end();

private:
    std::unique_ptr<encoder_state_t> owned_; // only the top-level handle owns its state
    encoder_state_t* state_ = nullptr;
    bool open_ = false;
};

// Top-level handles: a new encoding whose root is an array or an object.
encoder_t encoder_create_array(bool with_pool);
encoder_t encoder_create_object(bool with_pool);

void encoder_put_type(encoder_t& handle, uint8_t type, uint8_t size_class);
void pack_put_null(encoder_t& handle);
void pack_put_bool(encoder_t& handle, bool value);
void pack_int(encoder_t& handle, int32_t value);
void pack_uint(encoder_t& handle, uint32_t value);
// Wider forms with the same smallest-class rule, up to 8 bytes.
void pack_int64_value(encoder_t& handle, int64_t value);
void pack_uint64_value(encoder_t& handle, uint64_t value);
uint8_t float_size_class(float value);
void pack_float(encoder_t& handle, float value);
// An 8-byte IEEE double element (class 4); 0.0 is written without payload.
void pack_double_value(encoder_t& handle, double value);
// length -1 measures the text to its terminator; a null text is the empty text.
void encoder_put_string(encoder_t& handle, const char* text, int length = -1);
void encoder_put_string(encoder_t& handle, const char8_t* text, int length = -1);
inline void encoder_put_key(encoder_t& handle, const char* text, int length = -1) { encoder_put_string(handle, text, length); }
void encoder_put_binary(encoder_t& handle, const uint8_t* first, const uint8_t* last);

encoder_t pack_begin_array(encoder_t& handle);
encoder_t pack_begin_object(encoder_t& handle);
// Closes the container of the handle (when open) and ends the handle.
void pack_end_array(encoder_t& handle);
inline void pack_end_object(encoder_t& handle) { pack_end_array(handle); }

// Closes the handle's container and hands out pool + 0x00 + stream (or the stream alone when no
// string went into the pool). The handle writes nothing afterwards.
std::vector<uint8_t> encoder_finish(encoder_t& handle);
void encoder_finish_append(encoder_t& handle, std::vector<uint8_t>& out);
void encoder_reserve(encoder_t& handle, int64_t bytes);
