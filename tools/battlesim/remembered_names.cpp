#include "tools/battlesim/remembered_names.h"

#include <iterator>

#include "battle/act/order_print.h"
#include "battle/logic/message_effect.h"
#include "battle/unit/unit.h"
#include "data/game_state.h"
#include "data/item.h"

namespace battlesim {

namespace logic = tovel::battle::logic;

namespace {

const tovel::data::item_t& bag_entry(const nlohmann::json& d, const char* key, const std::string& where)
{
    const int32_t index = optional_int(d, key, -1, where);
    const tovel::data::item_container_t& bag = tovel::data::bag().ensure_decoded();
    if (index < 0 || size_t(index) >= bag.size())
        throw scenario_error(where + "." + key + ": no bag entry " + std::to_string(index));
    return bag.entries[size_t(index)];
}

std::string label_of(const std::map<std::string, unit_ptr>& units, int32_t key)
{
    for (const auto& [label, u] : units)
        if (u && u->serial == key)
            return label;
    return hex(uint32_t(key));
}

} // namespace

remembered_clock_t::remembered_clock_t(double now)
{
    logic::remembered_names().clear();
    logic::set_message_clock([now] { return now; });
}

remembered_clock_t::~remembered_clock_t()
{
    logic::set_message_clock(nullptr);
    logic::remembered_names().clear();
}

// "remember": {"user": label, "item": the bag index of the named item, then what the user will
// use: "use" (a bag index: that entry's item) or "skill" (an id); "age" in seconds (0), "tag" the
// text tag the name fills (the menus' item tag 2).
void remember_decision(const nlohmann::json& d, const std::string& where, const std::map<std::string, unit_ptr>& units,
                       double now, std::ostream& out)
{
    const unit_ptr user = unit_named(units, d.contains("user") ? d["user"] : nlohmann::json(), where + ".user");
    const tovel::data::item_t& named = bag_entry(d, "item", where);
    int32_t use_key = 0;
    if (d.contains("skill"))
        use_key = int32_t(id_of(d["skill"], where + ".skill"));
    else
        use_key = bag_entry(d, "use", where).id;
    const int32_t age = optional_int(d, "age", 0, where);
    const int32_t tag = optional_int(d, "tag", 2, where);
    out << "decision remember user=" << d["user"].get<std::string>() << " item=" << hex(uint32_t(named.id))
        << " use=" << hex(uint32_t(use_key)) << " age=" << age << " tag=" << tag << "\n";
    const double at = now - double(age);
    auto& names = logic::remembered_names();
    const size_t before = names.size();
    logic::set_message_clock([at] { return at; });
    logic::remember_item_name(user->serial, use_key, named);
    logic::set_message_clock([now] { return now; });
    // The menus fill the item tag; another tag is the chooser's own. The name just remembered is
    // the last of its time.
    if (names.size() > before)
        std::prev(names.upper_bound(at))->second.tag = tag;
}

void print_remembered_names(const std::map<std::string, unit_ptr>& units, double now, std::ostream& out)
{
    for (const auto& [time, e] : logic::remembered_names()) {
        out << "remembered user=" << label_of(units, e.user_key) << " use=" << hex(uint32_t(e.use_key))
            << " age=" << (now - time) << " tag=" << e.tag;
        {
            tovel::battle::act::order_printer_t printer(out);
            printer("name", e.name);
        }
        out << "\n";
    }
}

} // namespace battlesim
