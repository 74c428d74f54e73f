// Texts of encoded elements and the debugging print of decoded trees.
#include "foundation/tlib/value_text.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/tlib/value_element_local.h"
#include "foundation/tlib/value_format.h"

namespace {

// Callers with a literal leave the length out and pass -1 on to the string constructor; callers
// whose bytes carry no terminator, such as texts inside the buffer, must give it.
value_u8string_t u8(const char* text, int length = -1)
{
    return value_u8string_t(reinterpret_cast<const char8_t*>(text), length);
}

value_text_t word(const char* text, bool ok) { return {u8(text), ok}; }

// snprintf returns the length the full text would have had, not what it stored, so a longer result
// is cut to the 63 characters that fit before the terminator. The longest 64-bit integer needs 20.
template <class... A>
value_u8string_t formatted(const char* format, A... args)
{
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    if (n <= 0) return {};
    return u8(buffer, n < static_cast<int>(sizeof buffer) ? n : static_cast<int>(sizeof buffer) - 1);
}

value_text_t integer_text(const element_header_t& h, bool is_signed)
{
    // Size class 0 carries no payload: the value zero is encoded by the header alone, so this
    // succeeds before payload_fits is looked at.
    if (h.size_class == 0) return word("0", true);
    if (h.size_class > 4) return {};
    if (!h.payload_fits) return word("0", false);
    if (is_signed) {
        const int64_t v = read_le_signed(h.payload, h.width);
        if (h.size_class == 4) return {formatted("%lld", static_cast<long long>(v)), true};
        return {formatted("%d", static_cast<int>(v)), true};
    }
    const uint64_t v = read_le(h.payload, h.width);
    if (h.size_class == 4) return {formatted("%llu", static_cast<unsigned long long>(v)), true};
    return {formatted("%u", static_cast<unsigned>(v)), true};
}

value_text_t float_text(const element_header_t& h)
{
    if (h.size_class == 0) return word("0", true);
    if ((h.size_class != 3 && h.size_class != 4) || !h.payload_fits) return {};
    // Class 3 is a 4-byte float and class 4 an 8-byte double. The bits are assembled as an integer
    // and then copied, because the payload may be unaligned in the buffer. Widening to double is
    // exact: bits 0x3FC00000 give 1.5 and print as "1.5".
    double v;
    if (h.size_class == 3) {
        const uint32_t bits = static_cast<uint32_t>(read_le(h.payload, 4));
        float f;
        std::memcpy(&f, &bits, sizeof f);
        v = f;
    } else {
        const uint64_t bits = read_le(h.payload, 8);
        std::memcpy(&v, &bits, sizeof v);
    }
    // "%g" is the default floating format of a stream: six significant digits.
    return {formatted("%g", v), true};
}

value_text_t string_text(const element_header_t& h, const uint8_t* end)
{
    if (h.size_class == 0) return {value_u8string_t(), true};
    if (h.size_class > 4 || !h.payload_fits) return {};
    const uint64_t length = read_le(h.payload, h.width);
    const uint8_t* text = h.payload + h.width;
    // Compares with the bytes left instead of adding the length to the pointer, which a huge
    // stored length could overflow. A stored length of 5 with 3 bytes left fails.
    if (length > static_cast<uint64_t>(end - text)) return {};
    return {u8(reinterpret_cast<const char*>(text), static_cast<int>(length)), true};
}

value_text_t pooled_text(const element_header_t& h, const value_pool_t* pool)
{
    if (h.size_class > 3 || !h.payload_fits || !pool) return {};
    // Class 0 has no payload and means index 0. The index must stay below the pool size: a pool of
    // 3 texts accepts 0 to 2.
    const uint64_t index = h.size_class ? read_le(h.payload, h.width) : 0;
    if (index >= pool->size()) return {};
    return {(*pool)[static_cast<size_t>(index)], true};
}

// The raw flag makes the conversion read the length field, so no pool is needed. A failed read
// also gives 0 and looks the same as an empty binary.
uint64_t stored_length(const uint8_t* element, const uint8_t* end)
{
    const auto length = encoded_value_to_uint(element, end, nullptr, true);
    return length.ok ? length.value : 0;
}

void write_scalar(const packed_value_t& value, std::wostream& out)
{
    element_header_t h;
    // An unreadable header is treated as encoded_none, so the print goes on with "(unknown)"
    // instead of stopping.
    if (!read_element_header(value.element(), value.buffer_end(), h)) h.type = encoded_none;
    switch (h.type) {
    case encoded_none: out << L"(unknown)"; break;
    case encoded_null: out << L"null"; break;
    case encoded_false: out << L"false"; break;
    case encoded_true: out << L"true"; break;
    case encoded_int: out << static_cast<long long>(packed_value_to_int64(value)); break;
    case encoded_uint: out << static_cast<unsigned long long>(packed_value_to_uint64(value)); break;
    // Written with the stream's current precision and flags, so it matches the "%g" of float_text
    // only while the stream has its defaults.
    case encoded_float: out << packed_value_to_double(value); break;
    case encoded_string:
    case encoded_pooled: {
        // Pooled texts too go straight from UTF-8 to UTF-16: a detour through the thread code
        // page would turn every character it lacks into '?'.
        value_text_t text = encoded_value_to_string(value.element(), value.buffer_end(), value.pool().get());
        out << L'"' << utf8_to_wstring(reinterpret_cast<const char*>(text.text.c_str()), text.text.length()) << L'"';
        break;
    }
    // A scalar holder has just a pointer to the element and no decoded children, so a container
    // byte gets a placeholder.
    case encoded_array: out << L"(array?)"; break;
    case encoded_object: out << L"(object?)"; break;
    case encoded_binary: out << L"(binary:" << stored_length(value.element(), value.buffer_end()) << L')'; break;
    default: out << L"(error)"; break;
    }
}

} // namespace

// The flag tells a real text from a description: containers, binaries and unknown types return
// something to show but with ok false, while null succeeds as "null". A 12-byte binary gives
// "binary(size:12)" and false.
value_text_t encoded_value_to_string(const uint8_t* element, const uint8_t* end, const value_pool_t* pool)
{
    element_header_t h;
    if (!read_element_header(element, end, h)) return {};
    switch (h.type) {
    case encoded_null: return word("null", true);
    case encoded_false: return word("false", true);
    case encoded_true: return word("true", true);
    case encoded_int: return integer_text(h, true);
    case encoded_uint: return integer_text(h, false);
    case encoded_float: return float_text(h);
    case encoded_string: return string_text(h, end);
    case encoded_array: return word("(array?)", false);
    case encoded_object: return word("(object?)", false);
    case encoded_binary: {
        std::string text = "binary(size:" + std::to_string(stored_length(element, end)) + ")";
        return {u8(text.c_str(), static_cast<int>(text.size())), false};
    }
    case encoded_pooled: return pooled_text(h, pool);
    default: return word("unknown", false);
    }
}

// An object whose member a holds the array 1, 2 prints as {"a":[1,2]}. Frames point into the tree,
// so it must not change during the print.
void packed_value_to_text(const packed_value_t& value, std::wostream& out)
{
    // Containers being printed, innermost last; no recursion, so any depth prints.
    struct frame_t {
        const packed_value_t* value;
        // The next element of an array; for an object just the number of members begun, which
        // decides the comma.
        size_t index;
        packed_value_t::object_t::const_iterator member;
    };
    std::vector<frame_t> open;
    // Writes a leaf completely, but for a container only the opening bracket before pushing a
    // frame; the loop below writes the children and the closing bracket.
    auto visit = [&](const packed_value_t& v) {
        switch (v.kind()) {
        case packed_value_t::kind_t::empty: out << L"(empty)"; break;
        case packed_value_t::kind_t::array:
            // A null container must not be pushed: the loop tells arrays from objects by a
            // non-null array() and would dereference the missing one.
            if (!v.array()) {
                out << L"[array?]";
            } else {
                out << L'[';
                open.push_back({&v, 0, {}});
            }
            break;
        case packed_value_t::kind_t::object:
            if (!v.object()) {
                out << L"{object?}";
            } else {
                out << L'{';
                open.push_back({&v, 0, v.object()->begin()});
            }
            break;
        case packed_value_t::kind_t::scalar: write_scalar(v, out); break;
        }
    };
    visit(value);
    while (!open.empty()) {
        frame_t& top = open.back();
        if (const auto* elements = top.value->array()) {
            if (top.index == elements->size()) {
                out << L']';
                open.pop_back();
                continue;
            }
            if (top.index > 0) out << L',';
            // The index moves on before the visit, since a push may reallocate the frames and
            // leave `top` dangling.
            const packed_value_t& child = (*elements)[top.index++];
            visit(child); // may grow `open`: `top` is not used after this
        } else {
            const auto* members = top.value->object();
            if (top.member == members->end()) {
                out << L'}';
                open.pop_back();
                continue;
            }
            out << (top.index++ == 0 ? L"\"" : L",\"");
            // The iterator also advances first. `entry` refers to the map's own node, not to the
            // frame, so it stays valid for the visit.
            const auto& entry = *top.member++;
            out << narrow_to_wstring(entry.first.c_str(), entry.first.length()) << L"\":";
            visit(entry.second);
        }
    }
}
