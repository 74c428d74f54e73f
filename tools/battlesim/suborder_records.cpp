/*
 * Builds sub-orders from a decision's "suborders" list and appends them to an action the decision
 * already made. attach_suborders finds the carrying action and passes each entry to read_suborder,
 * which picks a sub-order type by the text in "do" and fills its fields from the entry. Units are
 * given by label and stored by serial, through the map the caller supplies. The action is also an
 * input, since a log line takes over its serial. Errors carry the path of the entry, such as
 * "suborders[1].do".
 */
#include "tools/battlesim/suborder_records.h"

#include <memory>
#include <utility>

#include "battle/act/action.h"
#include "battle/act/suborders.h"
#include "battle/unit/unit.h"
#include "tools/battlesim/flight_records.h"
#include "tools/battlesim/view_arguments.h"

namespace battlesim {

namespace act = tovel::battle::act;
using nlohmann::json;

namespace {

// The timing point is a template parameter, so each point is a type of its own. The branch must be
// if constexpr: the type for point 0 is built with an extra leading argument, and a plain if would
// have to compile both calls for every N. The empty weak_ptr refers to no object.
template <int N> std::unique_ptr<act::suborder_t> log_at(uint64_t serial, const std::string& text)
{
    std::unique_ptr<act::show_log_t<N>> so;
    if constexpr (N == 0)
        so = std::make_unique<act::show_log_t<0>>(0, make_shared_wstring(wide(text)), std::weak_ptr<void>());
    else
        so = std::make_unique<act::show_log_t<N>>(make_shared_wstring(wide(text)), std::weak_ptr<void>());
    so->serial = serial;
    return so;
}

// Turns the run-time point into the compile-time one that log_at needs. The default stands for 8,
// so any number outside 0 to 7 would land there; read_suborder checks the range before calling.
std::unique_ptr<act::suborder_t> log_line(int32_t point, uint64_t serial, const std::string& text)
{
    switch (point) {
    case 0: return log_at<0>(serial, text);
    case 1: return log_at<1>(serial, text);
    case 2: return log_at<2>(serial, text);
    case 3: return log_at<3>(serial, text);
    case 4: return log_at<4>(serial, text);
    case 5: return log_at<5>(serial, text);
    case 6: return log_at<6>(serial, text);
    case 7: return log_at<7>(serial, text);
    default: return log_at<8>(serial, text);
    }
}

uint32_t unit_id(const std::map<std::string, unit_ptr>& units, const json& d, const std::string& where)
{
    // d is const, and indexing a const object with an absent key is undefined, hence the contains
    // test. An absent "unit" goes to unit_named as a null value, together with the path for its
    // message.
    return uint32_t(unit_named(units, d.contains("unit") ? d["unit"] : json(), where + ".unit")->serial);
}

std::unique_ptr<act::suborder_t> read_suborder(const json& d, const std::map<std::string, unit_ptr>& units,
                                               const act::action_t& action, const std::string& where)
{
    // The short-circuit order matters: "do" may only be indexed once d is known to be an object
    // that contains it.
    if (!d.is_object() || !d.contains("do") || !d["do"].is_string())
        throw scenario_error(where + ": an object with \"do\" naming the sub-order is expected");
    const std::string what = d["do"].get<std::string>();
    if (what == "log") {
        const int32_t point = argument<int32_t>(d, "point", 0, where);
        if (point < 0 || point > 8)
            throw scenario_error(where + ".point: a timing point from 0 to 8 is expected");
        // The line gets the serial of the action that will carry it.
        return log_line(point, action.serial, argument<std::string>(d, "text", "", where));
    }
    if (what == "sound") {
        auto so = std::make_unique<act::sound_so>();
        const std::string name = argument<std::string>(d, "name", "", where);
        so->name = make_shared_u8string(name.c_str(), int(name.size()));
        so->at_reaction = argument<bool>(d, "at_reaction", false, where);
        return so;
    }
    if (what == "shake") {
        auto so = std::make_unique<act::shake_so>();
        so->amplitude = argument<double>(d, "amplitude", 0.2, where);
        so->duration = argument<double>(d, "duration", 0.3, where);
        return so;
    }
    if (what == "face") {
        auto so = std::make_unique<act::change_face_so>();
        so->unit = unit_id(units, d, where);
        so->face = argument<int32_t>(d, "face", 0, where);
        return so;
    }
    if (what == "radar") {
        auto so = std::make_unique<act::touch_ladar_so>();
        // Without "cells" the sub-order is still made, with an empty list.
        const json cells = d.contains("cells") ? d["cells"] : json::array();
        if (!cells.is_array())
            throw scenario_error(where + ".cells: a list of radar cells is expected");
        for (size_t i = 0; i < cells.size(); ++i) {
            // Compared in 64 bits before narrowing, so 4294967296 is refused rather than cut down
            // to 0. Number text such as "0x10" is not taken here.
            if (!cells[i].is_number_integer() || cells[i].get<int64_t>() < 0 || cells[i].get<int64_t>() > INT32_MAX)
                throw scenario_error(where + ".cells[" + std::to_string(i) + "]: a cell number is expected");
            so->cells.push_back(cells[i].get<int32_t>());
        }
        return so;
    }
    if (what == "detect") {
        auto so = std::make_unique<act::update_detect_so>();
        so->state = argument<int32_t>(d, "state", 0, where);
        return so;
    }
    if (what == "hp") {
        auto so = std::make_unique<act::show_hp_t>();
        so->unit = unit_id(units, d, where);
        // unit_id gives only the serial, and this sub-order also needs the unit's type, so the
        // label is looked up a second time.
        const auto& unit = *unit_named(units, d["unit"], where + ".unit");
        so->flags_word = uint32_t(unit.type);
        so->hp = argument<double>(d, "hp", 0.0, where);
        so->hp_max = argument<double>(d, "max", 0.0, where);
        return so;
    }
    if (what == "mp") {
        auto so = std::make_unique<act::show_consumed_t>();
        so->unit = unit_id(units, d, where);
        so->mp = argument<int32_t>(d, "mp", 0, where);
        so->mp_max = argument<int32_t>(d, "max", 0, where);
        return so;
    }
    if (what == "dp") {
        auto so = std::make_unique<act::show_dp_t>();
        so->dp = argument<int32_t>(d, "dp", 0, where);
        return so;
    }
    if (what == "alert") {
        auto so = std::make_unique<act::show_alert_so>();
        so->on = argument<bool>(d, "on", true, where);
        return so;
    }
    if (what == "anacoustic") {
        auto so = std::make_unique<act::show_anacoustic_so>();
        so->on = argument<bool>(d, "on", true, where);
        return so;
    }
    if (what == "loss") {
        auto so = std::make_unique<act::show_loss_so>();
        // The key is "on", as for "alert" and "anacoustic", though the field it fills is named
        // flag.
        so->flag = argument<bool>(d, "on", true, where);
        return so;
    }
    if (what == "dark") {
        auto so = std::make_unique<act::show_dark_so>();
        so->level = argument<float>(d, "level", 0.5f, where);
        return so;
    }
    // Reached only when no branch matched, since each branch above returns or throws. A new kind
    // must be added before this line.
    throw scenario_error(where + ".do: unknown sub-order \"" + what + "\"");
}

} // namespace

void attach_suborders(const json& body, const std::string& where, const std::map<std::string, unit_ptr>& units,
                      act::order_list_t& orders)
{
    // Having no "suborders" is normal and leaves the orders untouched; only a present member of
    // the wrong type is an error.
    if (!body.is_object() || !body.contains("suborders"))
        return;
    const json& list = body["suborders"];
    const std::string at = where + ".suborders";
    if (!list.is_array())
        throw scenario_error(at + ": a list is expected");
    // Fetched before the loop, so even an empty list requires a carrying action.
    act::action_t& action = carrying_action(orders, at);
    // Entries go behind the sub-orders the action already has, in the order listed. They are
    // appended one by one, so if entry 2 throws, entries 0 and 1 are already on the action.
    for (size_t i = 0; i < list.size(); ++i)
        action.suborders.push_back(read_suborder(list[i], units, action, at + "[" + std::to_string(i) + "]"));
}

} // namespace battlesim
