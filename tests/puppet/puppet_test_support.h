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

#include <map>
#include <sstream>

#include "puppet/puppet.h"

namespace puppet_test {

inline std::string text(const tovel::puppet::u8string_t& s)
{
    return std::string(reinterpret_cast<const char*>(s.c_str()), size_t(s.length()));
}

// A body that knows some motions by length and writes down what it is asked.
class recording_body_t : public tovel::puppet::holder_t {
public:
    std::map<std::string, double> lengths;
    std::vector<std::string> log;
    std::uint32_t rate = 0;
    int updates = 0;
    double updated = 0.0;
    std::vector<double> steps;
    int places = 0;
    std::uint32_t placed_colour = 0;
    float placed_position[3] = {0, 0, 0};
    float placed_scale[2] = {0, 0};
    std::map<std::string, std::shared_ptr<int>> parts; // body parts a locater can follow

    void keep_alive(tovel::puppet::keep_alive_t&) override {}
    double motion_length(const tovel::puppet::u8string_t& name) override
    {
        auto it = lengths.find(text(name));
        return it == lengths.end() ? 0.0 : it->second;
    }
    double animation_length(const tovel::puppet::u8string_t& name) override { return motion_length(name); }
    bool known(const tovel::puppet::u8string_t& name) const { return lengths.count(text(name)) != 0; }
    bool play(const tovel::puppet::u8string_t& name, double blend, bool random_start) override
    {
        log.push_back("play " + text(name) + (random_start ? " random" : ""));
        if (!known(name))
            return false;
        playing = true;
        return true;
    }
    bool play_from(const tovel::puppet::u8string_t& name, double, double start) override
    {
        std::ostringstream s;
        s << "from " << text(name) << " " << start;
        log.push_back(s.str());
        if (!known(name)) {
            stop();
            return false;
        }
        playing = true;
        return true;
    }
    bool play_times(const tovel::puppet::u8string_t& name, double, double start, std::int32_t count) override
    {
        std::ostringstream s;
        s << "times " << text(name) << " " << start << " x" << count;
        log.push_back(s.str());
        if (!known(name))
            return false;
        playing = true;
        return true;
    }
    void stop() override
    {
        log.push_back("stop");
        playing = false;
    }
    std::uint32_t step_rate() const override { return rate; }
    void update(double step) override
    {
        ++updates;
        updated += step;
        steps.push_back(step);
    }
    void place(const tovel::core::render_context_t*, const float p[3], float sx, float sy, float, float, float,
               std::uint32_t colour) override
    {
        ++places;
        placed_colour = colour;
        std::copy(p, p + 3, placed_position);
        placed_scale[0] = sx;
        placed_scale[1] = sy;
    }
    void draw(const tovel::core::render_context_t&, std::uint32_t, tovel::puppet::render_param_t&) override {}
    std::unique_ptr<tovel::puppet::locater_t> make_locater(const std::shared_ptr<tovel::puppet::implement_t>& puppet,
                                                           const char* frame) override;

    // The log since the last call.
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
};

// A locater at a fixed point while its puppet lives.
class point_locater_t : public tovel::puppet::locater_t {
public:
    point_locater_t(std::weak_ptr<void> owner_, const float p[3]) : owner(std::move(owner_))
    {
        std::copy(p, p + 3, point);
    }
    const tovel::graphic::matrix_t* matrix() override { return nullptr; }
    const float* position() override
    {
        static const float zero[3] = {0, 0, 0};
        if (owner.expired())
            return zero;
        std::copy(point, point + 3, out);
        return out;
    }
    const float* direction() override
    {
        static const float forward[3] = {0, 0, -1};
        return forward;
    }
    const float* scale() override
    {
        static const float one[3] = {1, 1, 1};
        return one;
    }
    const float* rotation() override
    {
        static const float none[4] = {0, 0, 0, 1};
        return none;
    }
    const float* translation() override { return position(); }
    bool decompose(float s[3], float r[4], float t[3]) override
    {
        s[0] = s[1] = s[2] = 1;
        r[0] = r[1] = r[2] = 0;
        r[3] = 1;
        std::copy(position(), position() + 3, t);
        return !owner.expired();
    }
    std::unique_ptr<tovel::puppet::locater_t> clone() const override
    {
        return std::make_unique<point_locater_t>(owner, point);
    }
    std::weak_ptr<void> owner;
    float point[3];
    float out[3];
};

inline std::unique_ptr<tovel::puppet::locater_t>
recording_body_t::make_locater(const std::shared_ptr<tovel::puppet::implement_t>& puppet, const char* frame)
{
    auto it = parts.find(frame);
    if (it == parts.end())
        return nullptr;
    const float p[3] = {float(*it->second), 1.0f, 0.0f};
    return std::make_unique<point_locater_t>(std::weak_ptr<void>(puppet), p);
}

// A puppet of a recording body over a definition table of JSON text (kind 'M', name "HERO").
struct fixture_t {
    std::shared_ptr<tovel::puppet::shared_t> table;
    recording_body_t* body = nullptr;
    std::unique_ptr<tovel::puppet::puppet_t> handle;

    explicit fixture_t(const char* definitions, std::map<std::string, double> lengths = {}, std::uint32_t rate = 0,
                       bool default_passives = true, tovel::core::has_3d_t* layer3d = nullptr)
    {
        table = table_of(definitions);
        tovel::puppet::prime_definition_cache(table);
        auto made = std::make_unique<recording_body_t>();
        made->lengths = std::move(lengths);
        made->rate = rate;
        body = made.get();
        handle = std::make_unique<tovel::puppet::puppet_t>(layer3d, 'M', wide(L"HERO"), 1.0f, std::move(made),
                                                           default_passives, true);
    }
    tovel::puppet::implement_t& puppet() { return *handle->raw; }
};

} // namespace puppet_test
