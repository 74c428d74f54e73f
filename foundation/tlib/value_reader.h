// Reader of the compact binary value encoding (see value_encoder.h for the bytes).
//
// decode_value turns a buffer into a tree of packed_value_t holders: arrays and objects become
// owned containers, scalars are not copied but point at their element inside the buffer and are
// converted on demand. The buffer must therefore outlive the tree. Every holder of one tree
// shares the buffer's string pool. A decoded tree is read-only and may be read from several
// threads; decoding one tree is single-threaded.
//
// Conversions never read past the buffer end: a payload that does not fit gives {0, false}.
// Deep nesting is safe: decoding, copying, destroying and printing use no recursion.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/tlib/value_string.h"

using value_pool_t = std::vector<value_u8string_t>;
using value_pool_ptr = std::shared_ptr<const value_pool_t>;

template <class T>
struct value_result_t {
    T value{};
    bool ok = false;
};

struct value_binary_t {
    const uint8_t* first = nullptr;
    const uint8_t* last = nullptr;
    bool ok = false;
};

class packed_value_t {
public:
    enum class kind_t : uint8_t { empty, array, object, scalar };
    using array_t = std::vector<packed_value_t>;
    // Keys are in the thread code page; iteration order is unspecified.
    using object_t = std::unordered_map<value_key_t, packed_value_t, value_key_hasher, value_key_equal>;

    packed_value_t() = default;
    // A scalar: the element's type byte inside a buffer that ends at `end`.
    packed_value_t(const uint8_t* element, const uint8_t* end, value_pool_ptr pool);
    // An empty array or object.
    packed_value_t(kind_t container_kind, value_pool_ptr pool);
    packed_value_t(const packed_value_t& other);
    packed_value_t(packed_value_t&& other) noexcept;
    packed_value_t& operator=(const packed_value_t& other);
    packed_value_t& operator=(packed_value_t&& other) noexcept;
    ~packed_value_t();

    kind_t kind() const { return kind_; }
    bool is_empty() const { return kind_ == kind_t::empty; }
    bool is_array() const { return kind_ == kind_t::array; }
    bool is_object() const { return kind_ == kind_t::object; }
    bool is_scalar() const { return kind_ == kind_t::scalar; }

    const array_t* array() const { return kind_ == kind_t::array ? payload_.array : nullptr; }
    array_t* array() { return kind_ == kind_t::array ? payload_.array : nullptr; }
    const object_t* object() const { return kind_ == kind_t::object ? payload_.object : nullptr; }
    object_t* object() { return kind_ == kind_t::object ? payload_.object : nullptr; }
    // The scalar's element and the end of its buffer; null for containers.
    const uint8_t* element() const { return kind_ == kind_t::scalar ? payload_.element : nullptr; }
    const uint8_t* buffer_end() const { return kind_ == kind_t::scalar ? end_ : nullptr; }
    const value_pool_ptr& pool() const { return pool_; }

    // The member of an object under a key in the thread code page; null when absent or not an object.
    const packed_value_t* find(const char* key) const;

private:
    void release() noexcept;

    kind_t kind_ = kind_t::empty;
    union payload_t {
        array_t* array;
        object_t* object;
        const uint8_t* element;
    } payload_{nullptr};
    const uint8_t* end_ = nullptr;
    value_pool_ptr pool_;
};

// Deep copy: containers are copied, scalars keep pointing into the same buffer, the pool is shared.
packed_value_t value_copy(const packed_value_t& value);

// Reads the optional string pool at the cursor and moves the cursor past it.
value_pool_ptr read_string_pool(const uint8_t*& cursor, const uint8_t* end);
// Moves the cursor past one element (a container's start byte only), never beyond `end`.
void skip_encoded_value(const uint8_t*& cursor, const uint8_t* end);
// Decodes the first top-level container at the cursor (after an optional pool) and leaves the
// cursor where decoding stopped. Anything but a container at the top gives the empty holder.
// With lowercase_keys object keys are lower-cased; when two keys meet, the first one wins.
packed_value_t decode_value(const uint8_t*& cursor, const uint8_t* end, bool lowercase_keys);

// Element conversions. Integers keep their low bits; floats truncate toward zero and fail when the
// result does not fit the target (also NaN and infinities). Texts are parsed as decimal numbers.
// `raw` makes encoded_value_to_uint read the stored length of a string or binary element.
value_result_t<bool> encoded_value_to_bool(const uint8_t* element, const uint8_t* end, const value_pool_t* pool);
value_result_t<int32_t> encoded_value_to_int(const uint8_t* element, const uint8_t* end, const value_pool_t* pool);
value_result_t<uint32_t> encoded_value_to_uint(const uint8_t* element, const uint8_t* end, const value_pool_t* pool, bool raw = false);
value_result_t<uint16_t> encoded_value_to_ushort(const uint8_t* element, const uint8_t* end, const value_pool_t* pool);
value_result_t<int64_t> encoded_value_to_int64(const uint8_t* element, const uint8_t* end, const value_pool_t* pool);
value_result_t<uint64_t> encoded_value_to_uint64(const uint8_t* element, const uint8_t* end, const value_pool_t* pool);
value_result_t<float> encoded_value_to_float(const uint8_t* element, const uint8_t* end, const value_pool_t* pool);
value_result_t<double> encoded_value_to_double(const uint8_t* element, const uint8_t* end, const value_pool_t* pool);
value_binary_t encoded_value_to_binary(const uint8_t* element, const uint8_t* end);

// Holder conversions: the element conversions applied to a scalar; 0 for anything else.
bool packed_value_is_string(const packed_value_t& value);
value_binary_t packed_value_to_binary(const packed_value_t& value);
int64_t packed_value_to_int64(const packed_value_t& value);
uint64_t packed_value_to_uint64(const packed_value_t& value);
double packed_value_to_double(const packed_value_t& value);
// The element's text in the thread code page or in UTF-16; {null, false} for a non-scalar.
value_result_t<value_key_t> packed_value_to_string(const packed_value_t& value);
value_result_t<value_wstring_t> packed_value_to_wstring(const packed_value_t& value);
value_wstring_t packed_value_wstring(const packed_value_t& value);
