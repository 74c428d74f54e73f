/*
 * Turns the "flights" of a decision body into a travel and a projectile hung on an action.
 * attach_flights picks the first action of the order list, and the two readers take the starting
 * place from that action's user, so the decision must have filled the list before. The small
 * readers at the top check one value each and throw scenario_error with the place they were
 * handed.
 */
#include "tools/battlesim/flight_records.h"

#include <memory>

#include "battle/act/action.h"
#include "battle/act/flights.h"
#include "battle/unit/unit.h"

namespace battlesim {

namespace act = tovel::battle::act;
using nlohmann::json;

namespace {

tovel::stratum::grid_point_t cell_of(const json& body, const char* key, const std::string& where)
{
    // Indexing a const object by a missing key is not allowed, so null stands in; it fails the
    // array test and gets the same error as a malformed cell.
    const json& v = body.contains(key) ? body[key] : json();
    if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() || !v[1].is_number_integer())
        throw scenario_error(where + "." + key + ": a cell [x, y] is expected");
    return {v[0].get<int32_t>(), v[1].get<int32_t>()};
}

// Only a missing key gives the fallback; an explicit null is not a number and throws.
double number_of(const json& body, const char* key, double fallback, const std::string& where)
{
    if (!body.contains(key))
        return fallback;
    if (!body[key].is_number())
        throw scenario_error(where + "." + key + ": a number is expected");
    return body[key].get<double>();
}

tovel::shared_wstring text_of(const json& body, const std::string& where)
{
    if (!body.contains("log"))
        return {};
    if (!body["log"].is_string())
        throw scenario_error(where + ".log: a text is expected");
    const std::string text = body["log"].get<std::string>();
    std::wstring wide;
    for (const char c : text) {
        // Each byte is widened on its own, which is right for ASCII alone. Without the cast a
        // signed char such as 0xC3 would be negative and slip past the test.
        if (static_cast<unsigned char>(c) >= 0x80)
            throw scenario_error(where + ".log: plain ASCII is expected");
        wide.push_back(wchar_t(c));
    }
    return make_shared_wstring(wide);
}

std::shared_ptr<act::travel_t> read_travel(const json& body, const act::action_t& action, const std::string& where)
{
    if (!body.is_object())
        throw scenario_error(where + ": an object is expected");
    auto t = std::make_shared<act::travel_t>();
    t->unit = action.user.unit;
    // The travel starts from the first corner of the user's area, while read_projectile starts
    // from its middle.
    t->from = {action.user.rect_before.x0, action.user.rect_before.y0};
    t->to = cell_of(body, "to", where);
    t->final = body.contains("final") ? cell_of(body, "final", where) : t->to;
    t->distance = float(number_of(body, "distance", 1.0, where));
    t->height = float(number_of(body, "height", 0.0, where));
    t->time_factor = float(number_of(body, "time_factor", 0.0, where));
    t->arc = number_of(body, "arc", 1.0, where);
    t->effect = optional_int(body, "effect", 0, where);
    // value() would throw the library's own error on a wrong type, so the type is tested first to
    // name the place.
    if (body.contains("jump") && !body["jump"].is_boolean())
        throw scenario_error(where + ".jump: true or false is expected");
    t->jump = body.value("jump", false);
    t->log_text = text_of(body, where);
    return t;
}

std::shared_ptr<act::projectile_t> read_projectile(const json& list, const std::map<std::string, unit_ptr>& units,
                                                   const act::action_t& action, const std::string& where)
{
    if (!list.is_array())
        throw scenario_error(where + ": a list is expected");
    auto p = std::make_shared<act::projectile_t>();
    p->origin_area = action.user.rect_before;
    // The middle of the two corners: x0 = 4 and x1 = 5 give 4.5.
    p->origin_x = float(p->origin_area.x0 + p->origin_area.x1) * 0.5f;
    p->origin_y = float(p->origin_area.y0 + p->origin_area.y1) * 0.5f;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string at = where + "[" + std::to_string(i) + "]";
        const json& e = list[i];
        // The two answers are equal when both keys are there or neither is, so this one comparison
        // demands exactly one of them.
        if (!e.is_object() || e.contains("unit") == e.contains("effect"))
            throw scenario_error(at + ": an entry with a \"unit\" or an \"effect\" is expected");
        act::projectile_entry entry;
        if (e.contains("unit")) {
            entry.unit = uint32_t(unit_named(units, e["unit"], at + ".unit")->serial);
        } else {
            auto effect = std::make_shared<act::projectile_effect>();
            effect->effect_id = int32_t(id_of(e["effect"], at + ".effect"));
            effect->kind_id = optional_int(e, "kind", 0, at);
            effect->flags = uint32_t(optional_int(e, "flags", 0, at));
            entry.effect = effect;
            // Set for effects only; a unit entry keeps the default payload_kind and is known by
            // its serial.
            entry.payload_kind = 1;
        }
        entry.target = cell_of(e, "target", at);
        entry.outcome = optional_int(e, "outcome", 0, at);
        entry.start = optional_int(e, "start", 1, at);
        entry.high_arc = optional_int(e, "high_arc", 0, at);
        entry.log_text = text_of(e, at);
        p->entries.push_back(std::move(entry));
    }
    return p;
}

} // namespace

act::action_t& carrying_action(const act::order_list_t& orders, const std::string& at)
{
    // Orders of other kinds are passed over. The reference points into an order held by the list,
    // so it must not outlive that order.
    for (const auto& o : orders)
        if (auto* action = dynamic_cast<act::action_t*>(o.get()))
            return *action;
    throw scenario_error(at + ": the decision made no action to carry them");
}

void attach_flights(const json& body, const std::string& where, const std::map<std::string, unit_ptr>& units,
                    act::order_list_t& orders)
{
    if (!body.is_object() || !body.contains("flights"))
        return;
    const json& f = body["flights"];
    const std::string at = where + ".flights";
    if (!f.is_object())
        throw scenario_error(at + ": an object is expected");
    // Looked up before the two keys are read, so even an empty "flights" object throws when the
    // decision made no action. Either key may be left out, and the action then keeps what it had
    // there.
    act::action_t* action = &carrying_action(orders, at);
    if (f.contains("travel"))
        action->travel = read_travel(f["travel"], *action, at + ".travel");
    if (f.contains("projectile"))
        action->projectile = read_projectile(f["projectile"], units, *action, at + ".projectile");
}

} // namespace battlesim
