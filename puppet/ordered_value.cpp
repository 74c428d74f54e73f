/*
 * Turns an encoded buffer into a tree whose object members stay in file order, and reads typed
 * values out of its scalars. decode_ordered loads the string pool, then walks the buffer once with
 * a stack of open containers. Scalars are not decoded on the way: each keeps a pointer to its
 * element, and the read functions convert it on demand, giving nullopt for a type they refuse or a
 * failed conversion. The tree therefore needs both the buffer and the document's pool for as long
 * as it is read.
 */
#include "puppet/ordered_value.h"

#include "foundation/tlib/value_format.h"
#include "foundation/tlib/value_text.h"

namespace tovel::puppet::detail {

namespace {

std::uint8_t element_type(const ordered_value_t& v)
{
    if (!v.is_scalar() || !v.element || v.element >= v.end)
        return encoded_none;
    // The low four bits hold the type. They are masked because the same byte can carry the close
    // flag of the container before it.
    return *v.element & 0x0F;
}

bool numeric(const ordered_value_t& v)
{
    const std::uint8_t t = element_type(v);
    return t == encoded_int || t == encoded_uint || t == encoded_float;
}

} // namespace

bool ordered_value_t::is_text() const
{
    const std::uint8_t t = element_type(*this);
    return t == encoded_string || t == encoded_pooled;
}

bool ordered_value_t::is_number() const { return numeric(*this); }

bool ordered_value_t::is_null() const { return element_type(*this) == encoded_null; }

ordered_document_t decode_ordered(const std::uint8_t* data, std::size_t size)
{
    using kind_t = ordered_value_t::kind_t;
    ordered_document_t doc;
    if (!data || size == 0)
        return doc;
    const std::uint8_t* cursor = data;
    const std::uint8_t* end = data + size;
    doc.pool = read_string_pool(cursor, end);
    const value_pool_t* pool = doc.pool.get();
    if (!cursor || cursor >= end)
        return doc;

    // Open containers, innermost last. A child is only appended to the innermost container, so
    // the addresses of the outer ones stay put while it is open.
    std::vector<ordered_value_t*> stack;
    value_u8string_t key;
    bool have_root = false;
    while (cursor < end) {
        const std::uint8_t b = *cursor;
        // One flagged byte closes one container. If its low bits are 0 it does nothing else and is
        // stepped over; otherwise the same byte also begins the next element, which belongs to the
        // container now on top. Closing the root ends the walk, and whatever follows is ignored.
        if (b & encoded_close_flag) {
            if (stack.empty())
                break;
            stack.pop_back();
            if (stack.empty())
                break;
            if ((b & 0x0F) == 0) {
                ++cursor;
                continue;
            }
        }
        ordered_value_t* current = stack.empty() ? nullptr : stack.back();
        // Inside an object each round reads a key and then its value. The key is converted to text
        // whatever its scalar type.
        if (current && current->is_object()) {
            key = encoded_value_to_string(cursor, end, pool).text;
            skip_encoded_value(cursor, end);
            if (cursor >= end)
                break;
            // A key directly followed by a close has no value.
            if (*cursor & encoded_close_flag)
                continue;
        }
        const std::uint8_t type = *cursor & 0x0F;
        ordered_value_t value;
        if (type == encoded_array || type == encoded_object) {
            value.kind = type == encoded_array ? kind_t::array : kind_t::object;
        } else {
            value.kind = kind_t::scalar;
            value.element = cursor;
            // This is the end of the buffer, not of the element; it bounds the later conversion.
            value.end = end;
            value.pool = pool;
        }
        ordered_value_t* placed = nullptr;
        if (!current) {
            // A scalar at the top level ends the walk and leaves the root empty.
            if (have_root || value.kind == kind_t::scalar)
                break;
            doc.root = std::move(value);
            have_root = true;
            placed = &doc.root;
        } else if (current->is_object()) {
            // Members are appended without a search, so a repeated key stays as a second member in
            // its place.
            current->members.emplace_back(std::move(key), std::move(value));
            placed = &current->members.back().second;
        } else {
            current->elements.push_back(std::move(value));
            placed = &current->elements.back();
        }
        key = value_u8string_t();
        if (placed->kind != kind_t::scalar)
            stack.push_back(placed);
        // For a container the loop relies on this moving past the header alone, since the children
        // are read by the following rounds.
        skip_encoded_value(cursor, end);
    }
    return doc;
}

std::optional<std::int32_t> read_int(const ordered_value_t& v)
{
    // The type is checked before the conversion, so a text that looks like a number is refused as
    // well.
    if (!numeric(v))
        return std::nullopt;
    const auto r = encoded_value_to_int(v.element, v.end, v.pool);
    if (!r.ok)
        return std::nullopt;
    return r.value;
}

std::optional<std::uint32_t> read_uint(const ordered_value_t& v)
{
    if (!numeric(v))
        return std::nullopt;
    const auto r = encoded_value_to_uint(v.element, v.end, v.pool);
    if (!r.ok)
        return std::nullopt;
    return r.value;
}

std::optional<float> read_float(const ordered_value_t& v)
{
    if (!numeric(v))
        return std::nullopt;
    const auto r = encoded_value_to_float(v.element, v.end, v.pool);
    if (!r.ok)
        return std::nullopt;
    return r.value;
}

std::optional<double> read_double(const ordered_value_t& v)
{
    if (!numeric(v))
        return std::nullopt;
    const auto r = encoded_value_to_double(v.element, v.end, v.pool);
    if (!r.ok)
        return std::nullopt;
    return r.value;
}

std::optional<bool> read_bool(const ordered_value_t& v)
{
    if (!v.is_scalar())
        return std::nullopt;
    const auto r = encoded_value_to_bool(v.element, v.end, v.pool);
    if (!r.ok)
        return std::nullopt;
    return r.value;
}

std::optional<value_u8string_t> read_text(const ordered_value_t& v)
{
    if (!v.is_scalar())
        return std::nullopt;
    value_text_t t = encoded_value_to_string(v.element, v.end, v.pool);
    if (!t.ok)
        return std::nullopt;
    return std::move(t.text);
}

std::optional<value_u8string_t> read_text_only(const ordered_value_t& v)
{
    if (!v.is_text())
        return std::nullopt;
    value_text_t t = encoded_value_to_string(v.element, v.end, v.pool);
    if (!t.ok)
        return std::nullopt;
    return std::move(t.text);
}

} // namespace tovel::puppet::detail
