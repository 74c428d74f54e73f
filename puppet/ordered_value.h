// A decoded value of the compact encoding that keeps objects in file order (the shared reader
// hashes object keys, which loses the order the definitions are merged in). Scalars point into
// the buffer, which must outlive the tree. Private to the puppet reader.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "foundation/tlib/value_reader.h"

namespace tovel::puppet::detail {

struct ordered_value_t {
    enum class kind_t : std::uint8_t { empty, array, object, scalar } kind = kind_t::empty;
    // Scalars: the element, the buffer end and the string pool.
    const std::uint8_t* element = nullptr;
    const std::uint8_t* end = nullptr;
    const value_pool_t* pool = nullptr;
    std::vector<ordered_value_t> elements;
    std::vector<std::pair<value_u8string_t, ordered_value_t>> members; // keys as UTF-8

    bool is_array() const { return kind == kind_t::array; }
    bool is_object() const { return kind == kind_t::object; }
    bool is_scalar() const { return kind == kind_t::scalar; }
    bool is_text() const;
    // Integers and floats.
    bool is_number() const;
    bool is_null() const;
};

struct ordered_document_t {
    value_pool_ptr pool;
    ordered_value_t root;
};

// Decodes the first top-level container; a malformed buffer gives a root that is not an object.
// No recursion: any nesting depth is safe.
ordered_document_t decode_ordered(const std::uint8_t* data, std::size_t size);

// Number reads that refuse texts, booleans, null and containers.
std::optional<std::int32_t> read_int(const ordered_value_t& v);
std::optional<std::uint32_t> read_uint(const ordered_value_t& v);
std::optional<float> read_float(const ordered_value_t& v);
std::optional<double> read_double(const ordered_value_t& v);
// A boolean of the false/true types, numbers (non-zero is true) and non-empty texts.
std::optional<bool> read_bool(const ordered_value_t& v);
// Any scalar as text (numbers in decimal); nothing for containers.
std::optional<value_u8string_t> read_text(const ordered_value_t& v);
// Only text elements.
std::optional<value_u8string_t> read_text_only(const ordered_value_t& v);

} // namespace tovel::puppet::detail
