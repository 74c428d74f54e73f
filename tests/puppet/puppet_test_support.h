// Fixtures of the puppet tests: definition tables written as JSON, encoded as valtool encodes them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/tlib/value_encoder.h"
#include "puppet/definition.h"

namespace puppet_test {

using json = nlohmann::ordered_json;

inline void encode_json(const json& v, encoder_t& out)
{
    switch (v.type()) {
    case json::value_t::null: pack_put_null(out); break;
    case json::value_t::boolean: pack_put_bool(out, v.get<bool>()); break;
    case json::value_t::string: {
        const auto& s = v.get_ref<const std::string&>();
        encoder_put_string(out, s.c_str(), int(s.size()));
        break;
    }
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: pack_int64_value(out, v.get<int64_t>()); break;
    case json::value_t::number_float: pack_double_value(out, v.get<double>()); break;
    case json::value_t::array: {
        encoder_t inner = pack_begin_array(out);
        for (const auto& e : v) encode_json(e, inner);
        pack_end_array(inner);
        break;
    }
    case json::value_t::object: {
        encoder_t inner = pack_begin_object(out);
        for (auto it = v.begin(); it != v.end(); ++it) {
            encoder_put_key(inner, it.key().c_str(), int(it.key().size()));
            encode_json(*it, inner);
        }
        pack_end_array(inner);
        break;
    }
    default: pack_put_null(out); break;
    }
}

inline std::vector<uint8_t> encode(const json& doc)
{
    encoder_t root = doc.is_array() ? encoder_create_array(false) : encoder_create_object(false);
    if (doc.is_array()) {
        for (const auto& e : doc) encode_json(e, root);
    } else {
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            encoder_put_key(root, it.key().c_str(), int(it.key().size()));
            encode_json(*it, root);
        }
    }
    return encoder_finish(root);
}

inline std::shared_ptr<tovel::puppet::shared_t> table_of(const json& doc)
{
    auto table = std::make_shared<tovel::puppet::shared_t>();
    const std::vector<uint8_t> bytes = encode(doc);
    tovel::puppet::read_puppet_definitions(*table, bytes.data(), bytes.size());
    return table;
}

inline std::shared_ptr<tovel::puppet::shared_t> table_of(const char* text) { return table_of(json::parse(text)); }

inline tovel::puppet::wstring_t wide(const wchar_t* text) { return make_shared_wstring(text); }
inline tovel::puppet::u8string_t u8(const char* text) { return make_shared_u8string(text); }

} // namespace puppet_test
