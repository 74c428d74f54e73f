// Fixture helpers of the battle tests: encoded data files written from JSON text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/tlib/value_encoder.h"

namespace battle_test {

// Writes one value into w and calls itself for nested ones. A container gets its own encoder,
// opened from its parent and closed before the parent takes the next value.
inline void encode_json(encoder_t& w, const nlohmann::ordered_json& j)
{
    if (j.is_object()) {
        encoder_t o = pack_begin_object(w);
        for (auto it = j.begin(); it != j.end(); ++it) {
            encoder_put_key(o, it.key().c_str());
            encode_json(o, it.value());
        }
        pack_end_object(o);
    } else if (j.is_array()) {
        encoder_t a = pack_begin_array(w);
        for (const auto& e : j)
            encode_json(a, e);
        pack_end_array(a);
    } else if (j.is_number_unsigned()) {
        // Tested before the signed case because is_number_integer is also true for unsigned
        // numbers: 7 is parsed as unsigned and goes here, -7 goes to the signed branch.
        pack_uint64_value(w, j.get<uint64_t>());
    } else if (j.is_number_integer()) {
        pack_int64_value(w, j.get<int64_t>());
    } else if (j.is_number_float()) {
        pack_double_value(w, j.get<double>());
    } else if (j.is_string()) {
        encoder_put_string(w, j.get<std::string>().c_str());
    } else if (j.is_boolean()) {
        pack_put_bool(w, j.get<bool>());
    } else {
        pack_put_null(w);
    }
}

// The encoded image of a JSON object or array text.
inline std::vector<uint8_t> encode_json_text(const std::string& text)
{
    // The ordered type keeps keys as the text has them, so {"b":1,"a":2} is encoded with b first.
    // Malformed text throws.
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(text);
    encoder_t root = j.is_object() ? encoder_create_object(true) : encoder_create_array(true);
    for (auto it = j.begin(); it != j.end(); ++it) {
        // Array iterators have no key, and key() throws on them.
        if (j.is_object())
            encoder_put_key(root, it.key().c_str());
        encode_json(root, it.value());
    }
    return encoder_finish(root);
}

} // namespace battle_test
