/*
 * Turns the bytes of a battle snapshot into JSON for printing. battle_json decodes them into a
 * value tree and goes on only if the root is an object; value_json then descends through arrays
 * and objects, and scalar_json converts the leaves. What cannot be represented becomes null, so
 * one odd member does not stop the rest. No state is kept between calls.
 */
#include "tools/statetool/battle_json.h"

#include <algorithm>
#include <string>

#include "foundation/tlib/value_format.h"
#include "foundation/tlib/value_reader.h"

namespace statetool {

namespace {

using nlohmann::ordered_json;

ordered_json scalar_json(const packed_value_t& v)
{
    // The low four bits of the first byte hold the type. An element at the end of the buffer
    // counts as type 0 and its byte is not read.
    const uint8_t type = v.element() < v.buffer_end() ? uint8_t(*v.element() & 0x0F) : 0;
    switch (type) {
    case encoded_false:
        return false;
    case encoded_true:
        return true;
    case encoded_int:
        return packed_value_to_int64(v);
    case encoded_uint:
        return packed_value_to_uint64(v);
    case encoded_float:
        return packed_value_to_double(v);
    case encoded_string:
    case encoded_pooled: {
        const value_result_t<value_key_t> text = packed_value_to_string(v);
        return text.ok ? std::string(text.value.data(), size_t(text.value.size())) : std::string();
    }
    case encoded_binary: {
        const value_binary_t b = packed_value_to_binary(v);
        static const char digits[] = "0123456789abcdef";
        std::string hex;
        // Bytes 0A FF become "0aff" with a count of 2. A failed conversion skips the loop, giving
        // a count of 0 and empty hex.
        for (const uint8_t* p = b.first; b.ok && p < b.last; ++p) {
            hex += digits[*p >> 4];
            hex += digits[*p & 15];
        }
        return ordered_json{{"bytes", hex.size() / 2}, {"hex", hex}};
    }
    default:
        return nullptr;
    }
}

ordered_json value_json(const packed_value_t& v, int depth)
{
    // Bounds the recursion: the root is depth 0, and values nested deeper than 64 print as null.
    if (depth > 64)
        return nullptr;
    if (const packed_value_t::array_t* a = v.array()) {
        ordered_json out = ordered_json::array();
        for (const packed_value_t& e : *a)
            out.push_back(value_json(e, depth + 1));
        return out;
    }
    if (const packed_value_t::object_t* o = v.object()) {
        // ordered_json keeps insertion order, so the keys are sorted first to make the output
        // independent of the container's order. The comparison is by character: "a10" comes before
        // "a2".
        std::vector<std::string> keys;
        for (const auto& [key, member] : *o)
            keys.emplace_back(key.data(), size_t(key.size()));
        std::sort(keys.begin(), keys.end());
        ordered_json out = ordered_json::object();
        for (const std::string& key : keys)
            out[key] = value_json(*v.find(key.c_str()), depth + 1);
        return out;
    }
    return v.is_scalar() ? scalar_json(v) : ordered_json(nullptr);
}

} // namespace

ordered_json battle_json(const std::vector<uint8_t>& snapshot)
{
    if (snapshot.empty())
        return nullptr;
    const uint8_t* cursor = snapshot.data();
    const packed_value_t root = decode_value(cursor, snapshot.data() + snapshot.size(), false);
    if (!root.is_object())
        return nullptr;
    return value_json(root, 0);
}

} // namespace statetool
