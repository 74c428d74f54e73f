/*
 * Plays a battle scenario and writes a text log of what happened, returning the name of a broken
 * invariant or an empty string when they hold. run() probes the scenario, binds labels to units,
 * connects a presenter if there is one, and then either hands over to run_turns or walks the
 * decision list. Each listed decision passes through run_decision, which lets make_decision pick a
 * handler by its JSON key, gathers the orders in one list, prints them, plays them and checks the
 * invariants. The handlers share the label map, the battle and the rules state's order serial,
 * which must be raised before an action makes its orders. Malformed input throws scenario_error,
 * while a broken rule comes back as text.
 */
#include "tools/battlesim/run.h"

#include "tools/battlesim/present.h"
#include "tools/battlesim/view_decisions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <climits>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "battle/act/action.h"
#include "battle/act/order_print.h"
#include "battle/act/orders.h"
#include "battle/act/suborders.h"
#include "battle/act/unit_order_makers.h"
#include "battle/logic/action_context.h"
#include "battle/logic/action_flights.h"
#include "battle/logic/action_entry.h"
#include "battle/logic/action_run.h"
#include "battle/logic/cell_entry.h"
#include "battle/logic/controllers.h"
#include "battle/logic/step_tests.h"
#include "battle/logic/defeat.h"
#include "battle/logic/effect_factory.h"
#include "battle/logic/movement_effects.h"
#include "battle/logic/pipeline.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/rules_state.h"
#include "battle/logic/turn_end.h"
#include "battle/logic/valet_arrival.h"
#include "battle/system/landing.h"
#include "battle/logic/player_step.h"
#include "battle/system/battle_state.h"
#include "battle/unit/player.h"
#include "battle_view/system/view_link.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "battle/unit/enemy.h"
#include "battle/unit/hug.h"
#include "battle/unit/lower.h"
#include "battle/unit/npc.h"
#include "battle/unit/unit.h"
#include "data/dungeon_record.h"
#include "data/game_state.h"
#include "data/valets.h"
#include "tools/battlesim/decision_support.h"
#include "tools/battlesim/flight_records.h"
#include "tools/battlesim/suborder_records.h"
#include "tools/battlesim/npc_decisions.h"
#include "tools/battlesim/order_decisions.h"
#include "tools/battlesim/rounds.h"
#include "tools/battlesim/probe.h"
#include "tools/battlesim/remembered_names.h"
#include "tools/battlesim/run_holdings.h"
#include "tools/battlesim/turns.h"

namespace battlesim {

using json = nlohmann::json;
namespace logic = tovel::battle::logic;
namespace act = tovel::battle::act;

// Ids and serials print with a fixed width of eight upper-case digits, so 255 becomes 0x000000FF
// and logs compare line by line. The ten characters and the terminator fit the buffer.
std::string hex(uint32_t v)
{
    char b[16];
    std::snprintf(b, sizeof b, "0x%08X", v);
    return b;
}

// Gives an empty string for a unit that is no NPC, has no ai or has no draws, so the result can be
// appended to a line without a test. Otherwise the text starts with a space, as in "
// draws=[0x00000005:1 0x00000007:0]", where 1 marks a banned id.
std::string passive_draws_text(const tovel::battle::unit::unit_t& unit)
{
    const auto* npc = dynamic_cast<const tovel::battle::unit::npc_unit_t*>(&unit);
    if (!npc || !npc->ai || npc->ai->passive_draws.empty())
        return {};
    std::string out = " draws=[";
    bool first = true;
    for (const auto& [id, banned] : npc->ai->passive_draws) {
        out += (first ? "" : " ") + hex(uint32_t(id)) + ":" + (banned ? "1" : "0");
        first = false;
    }
    return out + "]";
}

namespace {

// Seventeen significant digits are enough to tell any two different doubles apart, so a tiny drift
// in a value shows up in the log. The price is that 0.1 prints as 0.10000000000000001.
std::string real(double v)
{
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}

} // namespace

// Takes an unsigned JSON number or a string holding a whole number. A missing key reaches this as
// JSON null and a negative number is not unsigned, so both fall through to the throw, which names
// the place in the scenario.
uint32_t id_of(const json& v, const std::string& where)
{
    if (v.is_number_unsigned())
        return v.get<uint32_t>();
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        size_t used = 0;
        try {
            // Base 0 lets the prefix choose: "0x10" is 16, "010" is 8 and "10" is 10. The count of
            // characters used must match the length, so "12ab" (2 of 4) is refused. Parse errors
            // are swallowed below to end in the same scenario_error.
            const unsigned long long n = std::stoull(s, &used, 0);
            if (used == s.size() && n <= 0xFFFFFFFFull)
                return uint32_t(n);
        } catch (const std::exception&) {
        }
    }
    throw scenario_error(where + ": not an id");
}

// Binds labels by position alone: the first scenario unit gets the battle unit with the lowest
// serial, and so on upwards. This holds only while the battle has exactly the scenario's units in
// their order, so it must run before anything adds or removes one. A repeated label ends up on the
// later unit.
std::map<std::string, unit_ptr> units_by_label(const scenario_t& s, tovel::battle::system_t& battle)
{
    std::map<std::string, unit_ptr> out;
    auto it = battle.units.begin();
    for (const scenario_unit_t& su : s.units) {
        // With fewer battle units than scenario units, the rest get no label, and unit_named
        // throws when a decision names one of them.
        if (it == battle.units.end())
            break;
        out[su.label] = it->second;
        ++it;
    }
    return out;
}

// Throws rather than return null, so callers use the result without a test. A label whose pointer
// is empty counts as unknown.
unit_ptr unit_named(const std::map<std::string, unit_ptr>& units, const json& v, const std::string& where)
{
    if (!v.is_string())
        throw scenario_error(where + ": a unit label is expected");
    auto it = units.find(v.get<std::string>());
    if (it == units.end() || !it->second)
        throw scenario_error(where + ": no unit \"" + v.get<std::string>() + "\"");
    return it->second;
}

// Builds one action order by hand and runs the skill's effects on exactly the named targets,
// without going through start_action or run_action as act_decision does. The order joins the list
// at the very end, so an exception on the way leaves the list as it was.
void apply_skill(const json& d, const std::string& where, const std::map<std::string, unit_ptr>& units,
                 act::order_list_t& orders, std::ostream& out)
{
    // A missing key is passed on as JSON null, so the helper reports it with its path, such as
    // "decisions[0].apply.skill: not an id". The other handlers read their required keys the same
    // way.
    const uint32_t skill_id = id_of(d.contains("skill") ? d["skill"] : json(), where + ".skill");
    const tovel::info::skillinf_t* skill = tovel::tables::btSkill.find(int32_t(skill_id));
    if (!skill)
        throw scenario_error(where + ".skill: no btSkill record " + hex(skill_id));
    const unit_ptr user = unit_named(units, d.contains("user") ? d["user"] : json(), where + ".user");
    std::vector<unit_ptr> target_units;
    if (!d.contains("targets") || !d["targets"].is_array())
        throw scenario_error(where + ".targets: a list of unit labels is expected");
    for (size_t i = 0; i < d["targets"].size(); ++i)
        target_units.push_back(unit_named(units, d["targets"][i], where + ".targets[" + std::to_string(i) + "]"));
    // "source": the btUnit id of a source object (a trap) on whose behalf the user acts.
    const tovel::info::unitinf_t* source = nullptr;
    if (d.contains("source")) {
        const uint32_t source_id = id_of(d["source"], where + ".source");
        source = tovel::tables::btUnit.find(int32_t(source_id));
        // A hit counts only when the record carries the very id that was asked for.
        if (!source || uint32_t(source->id) != source_id)
            throw scenario_error(where + ".source: no btUnit record " + hex(source_id));
    }
    out << "decision apply skill=" << hex(skill_id) << " user=" << d["user"].get<std::string>() << " targets=[";
    for (size_t i = 0; i < target_units.size(); ++i)
        out << (i ? " " : "") << d["targets"][i].get<std::string>();
    out << "]";
    if (source)
        out << " source=" << hex(uint32_t(source->id));
    out << "\n";

    auto order = std::make_shared<act::action_t>();
    order->system = user->owner;
    // run_decision has already raised the counter for this decision, so the order takes the
    // current value and passes the serial check made afterwards.
    order->serial = logic::order_serial();
    act::snapshot_unit(order->user, *user);
    // The order carries the skill's record as the game's orders do: the presentation reads it.
    order->record = *skill;
    // The user's snapshot is taken before the effects are made and is handed to them. The planned
    // walk is read back from this same object after they have run.
    logic::unit_snapshot_t user_snapshot;
    logic::unit_snapshot_init(user_snapshot, user);
    logic::action_context_t context = logic::action_context_init(skill, 0, nullptr, 0);
    context.subject_id = skill->id;
    context.origin = source;
    // "item": the bag entry the action names (by index).
    if (d.contains("item")) {
        if (!d["item"].is_number_integer())
            throw scenario_error(where + ".item: a bag index is expected");
        const int32_t index = d["item"].get<int32_t>();
        const tovel::data::item_container_t& bag = tovel::data::bag().ensure_decoded();
        if (index < 0 || size_t(index) >= bag.size())
            throw scenario_error(where + ".item: no bag entry " + std::to_string(index));
        // The id and the index are set together from one entry, so they agree about which item is
        // meant.
        context.named_item_id = bag.entries[size_t(index)].id;
        context.named_item_index = index;
    }
    logic::effect_shared_t shared;

    // The effect objects as the game's pipeline makes them; the targets are the scenario's.
    const std::vector<const tovel::info::skillinf_t*> rows = logic::effect_records_of(*skill);
    // Snapshots keep the order of the scenario's list, and a label listed twice gives two
    // snapshots. The effects, the protocol and the capture step all work on this one list.
    logic::snapshot_list_t targets;
    for (const unit_ptr& t : target_units)
        targets.push_back(logic::make_unit_snapshot(t));
    // Only a skill whose effect kind is 1 passes its own record as the throw record; others pass
    // null.
    const tovel::info::skillinf_t* throw_record = logic::effect_kind(*skill) == 1 ? skill : nullptr;
    logic::effect_list_t effects =
        logic::make_action_effects(*order, *user, user_snapshot, shared, context, rows, throw_record, targets);
    logic::run_effect_protocol(*order, effects, targets);
    // As the pipeline does after the effects: captured enemies leave and their companions join.
    if (user->owner)
        logic::settle_captures(*user->owner, *order, targets);
    // And what the effects threw or knocked onto the floor flies as the pipeline hands it on.
    logic::hand_projectile(*order);
    // A walk is only planned here; the plan shows what the battle would walk.
    if (const std::shared_ptr<logic::move_plan_t>& plan = user_snapshot.move_plan) {
        out << "move plan steps=" << plan->steps << " origin=(" << plan->origin_x << "," << plan->origin_y
            << ") displaced=[";
        bool first = true;
        for (int32_t serial : plan->displaced) {
            out << (first ? "" : " ") << hex(uint32_t(serial));
            first = false;
        }
        out << "]\n";
    }
    orders.push_back(order);
}

namespace {

// The floor objects by serial.
std::set<int32_t> object_serials(tovel::battle::system_t& battle)
{
    // Taken before an effect runs, so that print_arrivals can tell a newly laid trap from one that
    // was already on the floor.
    std::set<int32_t> out;
    for (const auto& e : battle.cell_index.entries())
        if (e.object)
            out.insert(e.object->serial);
    return out;
}

// The units an applied effect brought onto the field or took off it, and the traps it laid.
void print_arrivals(const std::map<uint32_t, unit_ptr>& before, const std::set<int32_t>& objects_before,
                    tovel::battle::system_t& battle, std::ostream& out)
{
    // Only traps are looked at, and one without a position is passed over. A trap counts as laid
    // when its serial was not on the floor before the effect.
    for (const auto& e : battle.cell_index.entries()) {
        auto* trap = dynamic_cast<const tovel::battle::unit::ltrap_t*>(e.object.get());
        const tovel::battle::unit::cell_pos_t* p = trap ? trap->position_ref() : nullptr;
        if (trap && p && !objects_before.count(trap->serial))
            out << "laid " << hex(uint32_t(trap->serial)) << " id=" << hex(uint32_t(trap->data_id())) << " cell=("
                << p->x << "," << p->z << ") hidden=" << int(trap->ext) << "\n";
    }
    // The map from before holds its own unit pointers, so a unit that is gone from the battle can
    // still be asked for its id here.
    for (const auto& [serial, u] : before)
        if (!battle.units.count(serial))
            out << "left " << hex(serial) << " id=" << hex(uint32_t(u->data_id())) << "\n";
    for (const auto& [serial, u] : battle.units)
        if (u && !before.count(serial))
            out << "arrived " << hex(serial) << " id=" << hex(uint32_t(u->data_id())) << " side=" << hex(u->type & 0xFFFF)
                << " rect=(" << u->x << "," << u->z << ")-(" << u->x_end << "," << u->z_end << ") facing=" << u->dir
                << " level=" << u->level() << " hp=" << real(u->effective_hp()) << "/" << real(u->max_hp()) << "\n";
}

// The bag's entries as (id, count) pairs, to tell what an action changed.
std::map<int32_t, int32_t> bag_counts()
{
    // Counts are summed by id, so stacks of 3 and 4 of the same item read as 7, and shifting items
    // between stacks is no change. Entries with id 0 are left out.
    std::map<int32_t, int32_t> out;
    for (const tovel::data::item_t& e : tovel::data::bag().ensure_decoded().entries)
        if (e.id != 0)
            out[e.id] += e.stack_count();
    return out;
}

} // namespace

// The fallback covers only an absent key. A key that is present with null, 2.5 or a string throws,
// so a typing slip in a scenario does not quietly become the default.
int32_t optional_int(const json& d, const char* key, int32_t fallback, const std::string& where)
{
    if (!d.contains(key))
        return fallback;
    if (!d[key].is_number_integer())
        throw scenario_error(where + "." + key + ": an integer is expected");
    return d[key].get<int32_t>();
}

namespace {

// "act": a unit's action through the action entry point: a skill (in a direction, aimed at a
// preferred target), or a bag item used or thrown with its use record.
void act_decision(const json& d, const std::string& where, const std::map<std::string, unit_ptr>& units,
                  tovel::battle::system_t& battle, act::order_list_t& orders, std::ostream& out, std::string& broken)
{
    // The checks and the item set-up come first, then the state before the action is recorded,
    // then the action runs, and the log is made by comparing. Keep the recording after the set-up
    // and before the action, or the differences shown would not be the action's.
    const unit_ptr user = unit_named(units, d.contains("user") ? d["user"] : json(), where + ".user");
    const uint32_t skill_id = id_of(d.contains("skill") ? d["skill"] : json(), where + ".skill");
    const tovel::info::skillinf_t* skill = tovel::tables::btSkill.find(int32_t(skill_id));
    if (!skill)
        throw scenario_error(where + ".skill: no btSkill record " + hex(skill_id));
    // Without a direction the user acts the way it already faces.
    const int32_t direction = optional_int(d, "direction", user->dir, where);
    if (direction < 0 || direction > 7)
        throw scenario_error(where + ".direction: 0 to 7 expected");
    // The context is given no direction here, so the facing has to be set on the unit itself
    // before the action starts.
    user->dir = direction;
    logic::action_context_t context;
    context.record = skill;
    // Holds until a use or a throw puts a bag index here. Zero would not do as a starting value,
    // because it is the index of the first entry.
    context.selection = INT_MIN;
    std::string what = "skill";
    if (d.contains("target") && !d["target"].is_null())
        context.target = unit_named(units, d["target"], where + ".target");
    const bool use = d.contains("use"), thrown = d.contains("throw");
    if (use || thrown) {
        // The fallback of -1 is outside the bag, so a value that is not a real index ends in the
        // error below.
        const int32_t index = optional_int(d, use ? "use" : "throw", -1, where);
        tovel::data::item_container_t& bag = tovel::data::bag().edit();
        if (index < 0 || size_t(index) >= bag.size())
            throw scenario_error(where + (use ? ".use" : ".throw") + ": no bag entry " + std::to_string(index));
        const tovel::data::item_t& entry = bag.entries[size_t(index)];
        context.selection = index;
        context.subject_id = entry.id;
        // A copy of its own keeps the item as it was when chosen, whatever the action then does to
        // the bag entry.
        context.item_copy = std::make_shared<tovel::data::item_t>(entry);
        if (thrown) {
            // The thrown item is an object on the user's cell while it flies.
            tovel::data::item_t one = entry;
            // One piece flies whatever the stack holds: throwing from a stack of 5 puts an item
            // with count 1 on the floor. The bag entry is not reduced here; that is left to the
            // action and checked against the reported ids at the end.
            one.count = 1;
            if (entry.info)
                if (auto item = battle.add_item(*entry.info, {user->x, user->z}, 0, one))
                    context.user = item;
        } else {
            // A used item has no object on the floor, so its use record goes into the context a
            // second time instead.
            context.second_record = skill;
        }
        what = use ? "use" : "throw";
    }
    if (d.contains("direct") && !d["direct"].is_boolean())
        throw scenario_error(where + ".direct: true or false is expected");
    out << "decision act " << what << "=" << hex(skill_id) << " user=" << d["user"].get<std::string>()
        << " direction=" << direction << (d.value("direct", false) ? " direct" : "") << "\n";
    // Both records must be taken before the action runs: the bag counts for the check on consumed
    // items, the holdings for the wider check after it.
    const std::map<int32_t, int32_t> bag_before = bag_counts();
    const holdings_before_t had = holdings_before(battle);
    // Rectangles are copied as values because units move in place; a saved pointer would show the
    // new position on both sides of the comparison.
    std::map<uint32_t, tovel::stratum::grid_rect_t> before;
    for (const auto& [serial, u] : battle.units)
        if (u)
            before[serial] = u->rect();
    // "divide" / "burst": the named target gives way to the listed units when the action
    // reaches it (a burst's units keep half their HP).
    for (const char* key : {"divide", "burst"}) {
        if (!d.contains(key))
            continue;
        const json& q = d[key];
        const std::string at = where + "." + key;
        const unit_ptr hit = unit_named(units, q.contains("target") ? q["target"] : json(), at + ".target");
        std::vector<const tovel::info::unitinf_t*> into;
        if (!q.contains("into") || !q["into"].is_array())
            throw scenario_error(at + ".into: a list of unit ids is expected");
        for (size_t i = 0; i < q["into"].size(); ++i) {
            const uint32_t id = id_of(q["into"][i], at + ".into[" + std::to_string(i) + "]");
            const tovel::info::unitinf_t* record = tovel::tables::btUnit.find(int32_t(id));
            if (!record || uint32_t(record->id) != id)
                throw scenario_error(at + ".into[" + std::to_string(i) + "]: no btUnit record " + hex(id));
            into.push_back(record);
        }
        const bool burst = std::string(key) == "burst";
        // The handler is called later, while the action runs, so it captures the target, the list
        // and the flag by value; the loop's variables are gone by then. There is one slot for it,
        // so if both keys are given the burst, which comes second, is the one that stays.
        logic::rules_state().replacement_requests = [hit, into, burst](logic::unit_snapshot_t& t) {
            // The handler may be offered the snapshot of any unit, so it leaves all but the named
            // target alone.
            if (t.unit != hit.get())
                return;
            if (burst) {
                logic::burst_request_t q;
                q.units = into;
                q.hp_factor = 0.5;
                t.changes.burst_request = q;
            } else {
                t.changes.divide_into = into;
            }
        };
        out << "request " << key << " target=" << q["target"].get<std::string>() << " parts=" << into.size() << "\n";
    }
    std::set<int32_t> consumed;
    // "direct": true runs the action as a unit's decider runs it (straight through the pipeline,
    // outside the entry point), so a struck commander may counter.
    int32_t result = 0;
    if (d.contains("direct") && d["direct"].get<bool>()) {
        std::shared_ptr<act::action_t> order;
        logic::run_options_t options;
        options.consumed_out = &consumed;
        // This path goes around start_action, so the counter is raised here. If the serial was 7
        // before the decision, run_decision made it 8 and this makes it 9, which still lies in the
        // range that run_decision accepts.
        ++logic::rules_state().order_serial;
        result = logic::run_action(orders, order, *user, false, context, nullptr, logic::announce | logic::final_run,
                                   options);
    } else {
        result = logic::start_action(orders, *user, context, &consumed, false);
    }
    // Takes the handler out again, so that it cannot change a later decision's snapshots and no
    // longer holds on to the target.
    logic::rules_state().replacement_requests = nullptr;
    out << "result " << result << "\n";
    // Only units present both before and after are compared, so arrivals and departures do not
    // show as moves. The first corner of the rectangle decides: a unit that merely turns on its
    // cell gives no line.
    for (const auto& [serial, u] : battle.units) {
        if (!u || !before.count(serial))
            continue;
        const tovel::stratum::grid_rect_t& b = before[serial];
        if (b.x0 != u->x || b.y0 != u->z)
            out << "moved " << hex(serial) << " (" << b.x0 << "," << b.y0 << ")->(" << u->x << "," << u->z << ")\n";
    }
    // The queue does not keep its units alive. One that has gone in the meantime cannot be locked
    // and prints as serial 0x00000000.
    for (const tovel::battle::reaction_request_t& r : battle.reaction_queue) {
        auto reactor = r.reactor.lock();
        auto other = r.other.lock();
        out << "reaction code=" << r.code << " reactor=" << hex(reactor ? uint32_t(reactor->serial) : 0u)
            << " other=" << hex(other ? uint32_t(other->serial) : 0u)
            << " skill=" << hex(r.skill ? uint32_t(r.skill->id) : 0u) << "\n";
    }
    // The requests are logged but not answered here. Left in the queue, they would show up again
    // under the next act decision.
    battle.reaction_queue.clear();
    // The bag changes only by the consumed ids the orders report.
    std::map<int32_t, int32_t> reported;
    // Only action orders that carry a list of consumed items count, and an id listed twice counts
    // as two pieces.
    for (const auto& o : orders)
        if (auto* a = dynamic_cast<act::action_t*>(o.get()); a && a->consumed_items)
            for (int32_t id : *a->consumed_items)
                ++reported[id];
    std::map<int32_t, int32_t> bag_after = bag_counts();
    // Adding the reported items back must give the old bag. With 3 before and one used, 2 + 1 = 3
    // holds. When the last piece goes, the id is missing from the new counts, so it starts at 0
    // and 0 + 1 = 1 matches again. A loss without a report, or a report without a loss, breaks the
    // rule.
    for (const auto& [id, n] : reported)
        bag_after[id] += n;
    std::erase_if(bag_after, [](const auto& e) { return e.second == 0; });
    // The bag check comes first, and the wider holdings check is made only when the bag balances.
    if (bag_after != bag_before)
        broken = "the bag changes only by the consumed items the orders report";
    else
        broken = holdings_invariant(had, battle, orders);
}

// "step": the unit steps one cell in a direction as the game's walk steps it (its move order,
// then the cell entry rules: cell memories, room scope and sightings).
void step_decision(const json& d, const std::string& where, const std::map<std::string, unit_ptr>& units,
                   act::order_list_t& orders, std::ostream& out)
{
    const unit_ptr unit = unit_named(units, d.contains("unit") ? d["unit"] : json(), where + ".unit");
    // The fallback of -1 fails the range test, which makes the direction a required key here,
    // unlike in act_decision.
    const int32_t direction = optional_int(d, "direction", -1, where);
    if (direction < 0 || direction > 7)
        throw scenario_error(where + ".direction: 0 to 7 expected");
    out << "decision step unit=" << d["unit"].get<std::string>() << " direction=" << direction << "\n";
    // A step makes its order outside the action entry point, so the counter is raised here, as in
    // the direct path of act_decision.
    ++logic::rules_state().order_serial;
    // A refused step is a normal result, not an error: the log says so and the run goes on.
    if (!logic::move_unit(unit, orders, direction)) {
        out << "blocked\n";
        return;
    }
    out << "stepped to (" << unit->x << "," << unit->z << ")\n";
}

// "end_turn": the unit's turn ends: its standing conditions come back, its conditions count down
// (the player's turn end also ages traps and floor effects) and what changed is shown.
void end_turn(const json& d, const std::string& where, const std::map<std::string, unit_ptr>& units,
              act::order_list_t& orders, std::ostream& out)
{
    const unit_ptr unit = unit_named(units, d.contains("unit") ? d["unit"] : json(), where + ".unit");
    out << "decision end_turn unit=" << d["unit"].get<std::string>() << "\n";
    logic::finish_unit_turn(*unit, orders, nullptr, false);
    // The counts belong to the battle system, so a unit without an owner gives no line.
    if (unit->owner)
        out << "turn count=" << unit->owner->turn_count << " stopped=" << unit->owner->stopped_turn_count << "\n";
}

// "upkeep": the player's step ends as in the battle: its turn's end, then the time stop and the
// loss count down, the DP drains and the satiety is paid.
void upkeep_decision(const json& d, const std::string& where, const std::map<std::string, unit_ptr>& units,
                     act::order_list_t& orders, std::ostream& out)
{
    const unit_ptr unit = unit_named(units, d.contains("unit") ? d["unit"] : json(), where + ".unit");
    // The upkeep works on the player's own type, so any other unit is refused before anything is
    // logged or changed.
    auto* player = dynamic_cast<tovel::battle::unit::player_unit_t*>(unit.get());
    if (!player)
        throw scenario_error(where + ".unit: the player is expected");
    out << "decision upkeep unit=" << d["unit"].get<std::string>() << "\n";
    logic::player_step_upkeep(*player, orders, nullptr);
    // The time stop is an optional value; "none" in the log means that none is set, which is not
    // the same as 0.
    if (unit->owner)
        out << "time stop " << (unit->owner->battle_state.stw ? std::to_string(*unit->owner->battle_state.stw) : "none")
            << "\n";
}

// "defeat": the unit leaves the battle through the defeat handler's order form (a fallen player
// also writes the battle's result record).
void defeat_unit(const json& d, const std::string& where, const std::map<std::string, unit_ptr>& units,
                 tovel::battle::system_t& battle, act::order_list_t& orders, std::ostream& out)
{
    const unit_ptr unit = unit_named(units, d.contains("unit") ? d["unit"] : json(), where + ".unit");
    // Absent and null both mean that nobody is credited with the defeat.
    unit_ptr killer;
    if (d.contains("killer") && !d["killer"].is_null())
        killer = unit_named(units, d["killer"], where + ".killer");
    int32_t reason = 0;
    if (d.contains("reason")) {
        if (!d["reason"].is_number_integer())
            throw scenario_error(where + ".reason: an integer is expected");
        reason = d["reason"].get<int32_t>();
    }
    out << "decision defeat unit=" << d["unit"].get<std::string>()
        << " killer=" << (killer ? d["killer"].get<std::string>() : std::string("none")) << " reason=" << reason
        << "\n";
    // Only the player's fall is written as the battle's result. It is recorded first, ahead of the
    // orders through which the unit leaves the battle.
    if (unit == battle.get_player())
        logic::record_battle_result(battle, killer.get(), *unit, reason, nullptr);
    // The floor's items are noted before the defeat, so that the loop at the end can tell drops
    // from items that already lay there.
    const item_places_t before = item_places(battle);
    logic::emit_defeat_orders(orders, battle, *unit, killer.get(), nullptr, reason, 0);
    // What the defeat left on the floor (its drops), in the cell index's order.
    for (const auto& entry : battle.cell_index.entries()) {
        const auto* item = dynamic_cast<const tovel::battle::unit::litem_t*>(entry.object.get());
        if (item && item->item.id != 0 && !before.floor.count(uint32_t(item->serial)))
            out << "dropped " << hex(uint32_t(item->item.id)) << " at (" << item->x << "," << item->z
                << ") count=" << item->item.stack_count() << "\n";
    }
}

// The HP invariant of one unit: empty while it holds, else its name.
std::string hp_invariant(const tovel::battle::unit::unit_t& u, const std::string& label)
{
    // NaN has its own test, ahead of the range. Every comparison with NaN is false, so the range
    // test below would let it pass.
    if (std::isnan(u.hp()) || std::isnan(u.max_hp()))
        return "HP not NaN: " + label;
    // Both ends are allowed: 0 and exactly the maximum hold, while 120.5 of 120 breaks the rule.
    if (u.effective_hp() < 0.0 || u.effective_hp() > u.max_hp())
        return "effective HP in [0, max]: " + label;
    return {};
}

// What the turn log ends with: every unit's values, and the invariants they keep.
std::string digest(const std::map<std::string, unit_ptr>& labels, tovel::battle::system_t& battle,
                   std::ostream& out)
{
    std::string broken;
    // The label map is turned around because the loop below follows the battle's own order by
    // serial and has to find the label from it.
    std::map<uint32_t, std::string> label_of;
    for (const auto& [label, u] : labels)
        label_of[uint32_t(u->serial)] = label;
    for (const auto& [serial, u] : battle.units) {
        // Units without a label are neither printed nor checked in the digest.
        if (!u || !label_of.count(serial))
            continue;
        std::vector<int32_t> conditions;
        std::vector<std::pair<int32_t, double>> durations;
        if (const tovel::data::condition_map_t* map = u->condition_map())
            for (const auto& [key, e] : *map) {
                conditions.push_back(e.id);
                durations.emplace_back(e.id, e.value);
            }
        // Sorting makes the line independent of the order in which the map is walked, and it puts
        // equal pairs side by side, which std::unique needs. So (7,1), (5,2), (5,2) becomes (5,2),
        // (7,1). Two entries with the same id but different values both stay.
        std::sort(durations.begin(), durations.end());
        durations.erase(std::unique(durations.begin(), durations.end()), durations.end());
        out << "unit " << hex(serial) << " " << label_of[serial] << " rect=(" << u->x << "," << u->z << ")-("
            << u->x_end << "," << u->z_end << ") facing=" << u->dir << " hp=" << real(u->effective_hp()) << "/"
            << real(u->max_hp()) << " conditions=[";
        for (size_t i = 0; i < durations.size(); ++i)
            out << (i ? " " : "") << hex(uint32_t(durations[i].first)) << ":" << real(durations[i].second);
        out << "]";
        if (u->hug.owned)
            out << " holds=" << hex(uint32_t(u->hug.owned->second_serial));
        if (auto* enemy = dynamic_cast<tovel::battle::unit::enemy_unit_t*>(u.get())) {
            std::string held;
            // The search serves as a loop: the callback collects its text and answers false, so no
            // entry counts as a match and the next one is tried.
            enemy->any_state_id([&](const tovel::data::item_t& e) {
                held += (held.empty() ? "" : " ") + hex(uint32_t(e.id)) + "x" + std::to_string(e.stack_count());
                return false;
            });
            const tovel::battle::unit::enemy_state_t& st = enemy->state_record();
            if (!held.empty())
                out << " held=[" << held << "]";
            if (st.stock_set)
                out << " money=" << st.stock;
        }
        out << "\n";
        // The first failing unit is the one named, but the loop goes on, so the log still shows
        // the values of the units after it.
        if (broken.empty())
            broken = hp_invariant(*u, label_of[serial]);
    }
    const tovel::data::dungeon_run_t& record = tovel::data::dungeon_record().get();
    out << "streams";
    for (uint32_t w : record.streams)
        out << " " << hex(w);
    out << "\n";
    const tovel::data::level_record_t& level = tovel::data::player_level();
    out << "party level=" << level.level << " best=" << level.best_level << " exp=" << level.exp
        << " dp=" << real(tovel::battle::unit::party_gauge_raw()) << " satiety=" << tovel::battle::unit::party_satiety_raw()
        << " money=" << tovel::data::signed_value_at(3) << " fall=(" << tovel::data::signed_value_at(19) << ","
        << tovel::data::signed_value_at(20) << ") facing=" << tovel::data::signed_value_at(21)
        << " defeat_mark=" << battle.defeat_mark << "\n";
    for (const auto& [id, v] : tovel::data::valets().ensure_decoded())
        out << "valet " << hex(uint32_t(id)) << " level=" << v.level << " best=" << v.best_level << " exp=" << v.exp
            << "\n";
    const tovel::data::latest_result_t& result = tovel::data::latest_result().ensure_decoded();
    out << "result state=" << result.result << " killer=" << hex(uint32_t(result.value)) << " flags=" << hex(result.flags)
        << " boss_alive=" << result.boss_alive << "\n";
    return broken;
}

} // namespace

namespace {

// The presenting view answers the rules as the game's view does (fading actors, fades; placed
// objects' actors and their landing once a view decision asks for them). A fade the rules ask
// for while they run starts on the view's next frame: it is held in held_fades and pushed when the
// decision's list plays, so the log shows it among the list's commands; units the rules spawn get
// their actors as on the game's view, held like the fades.
void connect_presenter(tovel::battle::system_t& battle, presenter_t& presenter,
                       std::vector<std::function<void()>>& held_fades)
{
    // The two connect calls install the plain hooks, and the wrappers below are built around them.
    // The wrapping must come after the connecting, or there would be nothing to call later.
    presenter.start();
    tovel::battle::connect_rules_view_hooks(battle, presenter.facade());
    tovel::battle::connect_unit_actors(battle, presenter.facade());
    // The installed hook is copied out before it is replaced. A wrapper that looked the hook up
    // when called would find itself and queue itself again.
    auto added = battle.placement_hooks.unit_added;
    // The wrapper refers to the vector that run() owns, so it must not stay installed after run()
    // returns; hooks_guard there removes it. The arguments are captured by value because they
    // arrive as references and are needed only later, when the list plays.
    battle.placement_hooks.unit_added = [&held_fades, added](const unit_ptr& unit,
                                                            const tovel::battle::actor_callback_t& callback, bool fade) {
        held_fades.push_back([added, unit, callback, fade] { added(unit, callback, fade); });
    };
    auto fade = battle.view_hooks.fade_out_actor;
    battle.view_hooks.fade_out_actor = [&held_fades, fade](uint32_t serial, const std::shared_ptr<int32_t>& owner) {
        held_fades.push_back([fade, serial, owner] { fade(serial, owner); });
    };
}

// What every decision of a run reads and writes.
struct decision_run_t {
    // This is run()'s own map, not a copy. When apply_decision drops a unit that left the field,
    // later decisions that name its label get an error.
    std::map<std::string, unit_ptr>& units;
    tovel::battle::system_t& battle;
    std::ostream& out;
    // Null when the run has no view.
    presenter_t* presenter;
    // The scenario's clock, set once in run() and the same for all decisions.
    double now;
};

// "apply": the skill's effect records run on the named targets; the items and money the effect
// moves must be accounted for by its orders.
void apply_decision(const json& d, const std::string& where, decision_run_t& r, act::order_list_t& orders,
                    std::string& broken)
{
    // The three records must be taken before apply_skill changes the field. The unit map is a full
    // copy, which keeps departed units readable for print_arrivals.
    const holdings_before_t had = holdings_before(r.battle);
    const std::map<uint32_t, unit_ptr> present = r.battle.units;
    const std::set<int32_t> objects = object_serials(r.battle);
    apply_skill(d, where, r.units, orders, r.out);
    print_arrivals(present, objects, r.battle, r.out);
    // A unit the effect took off the field is let go, as the battle lets it go.
    std::erase_if(r.units, [&](const auto& e) { return e.second && !r.battle.units.count(uint32_t(e.second->serial)); });
    broken = holdings_invariant(had, r.battle, orders);
}

// One decision by its kind (its only key), its orders appended to orders.
void make_decision(const json& d, const std::string& where, decision_run_t& r, act::order_list_t& orders,
                   std::string& broken)
{
    // run_decision has made sure that there is exactly one key, so the order of the tests does not
    // matter. Only apply and act can report a broken invariant through the string; the other kinds
    // rely on the checks made after each decision.
    auto& units = r.units;
    auto& out = r.out;
    if (d.contains("apply"))
        apply_decision(d["apply"], where + ".apply", r, orders, broken);
    else if (d.contains("act"))
        act_decision(d["act"], where + ".act", units, r.battle, orders, out, broken);
    else if (d.contains("step"))
        step_decision(d["step"], where + ".step", units, orders, out);
    else if (d.contains("npc_skill"))
        npc_skill_decision(d["npc_skill"], where + ".npc_skill", units, orders, out);
    else if (d.contains("npc_step"))
        npc_step_decision(d["npc_step"], where + ".npc_step", units, orders, out);
    else if (d.contains("round"))
        round_decision(d["round"], where + ".round", units, r.battle, orders, out);
    else if (d.contains("end_turn"))
        end_turn(d["end_turn"], where + ".end_turn", units, orders, out);
    else if (d.contains("upkeep"))
        upkeep_decision(d["upkeep"], where + ".upkeep", units, orders, out);
    else if (d.contains("defeat"))
        defeat_unit(d["defeat"], where + ".defeat", units, r.battle, orders, out);
    else if (d.contains("grow"))
        grow_decision(d["grow"], where + ".grow", units, r.battle, orders, out);
    else if (d.contains("order"))
        order_decision(d["order"], where + ".order", units, orders, out);
    else if (d.contains("remember"))
        remember_decision(d["remember"], where + ".remember", units, r.now, out);
    else if (d.contains("view") && r.presenter)
        r.presenter->view(d["view"], where + ".view", out);
    else if (d.contains("view")) {
        // A scenario with view decisions also runs without a presenter: the request is read and
        // logged, and nothing is played.
        view_decision_frames(d["view"], where + ".view");
        out << "view " << d["view"]["do"].get<std::string>() << " (no view)\n";
    }
    else
        throw scenario_error(where + ": unknown decision \"" + d.begin().key() + "\"");
}

// The tokens the orders hold, which playing the list must release (the null presenter too).
std::vector<std::weak_ptr<void>> tokens_of(const act::order_list_t& orders)
{
    // Weak pointers watch the tokens without keeping them alive; strong ones would make the
    // release check fail each time. The list must be gathered before the orders are moved into the
    // presenter.
    std::vector<std::weak_ptr<void>> tokens;
    for (const auto& o : orders) {
        // Discard orders stand in the list themselves, while the other tokens sit inside an
        // action's suborders or its throws. That is why this test comes before orders that are not
        // actions are skipped.
        if (auto* discard = dynamic_cast<act::discard_t*>(o.get()))
            for (const auto& t : discard->entries)
                tokens.push_back(t);
        auto* a = dynamic_cast<act::action_t*>(o.get());
        if (!a)
            continue;
        for (const auto& so : a->suborders) {
            if (auto* e = dynamic_cast<act::erase_actors_t*>(so.get()); e && e->keep)
                tokens.push_back(e->keep);
            if (auto* d = dynamic_cast<act::discard_object_t<2>*>(so.get()))
                tokens.push_back(d->object);
            if (auto* d = dynamic_cast<act::discard_object_t<3>*>(so.get()))
                tokens.push_back(d->object);
            if (auto* d = dynamic_cast<act::discard_object_t<4>*>(so.get()))
                tokens.push_back(d->object);
            // The first thing an actor order holds is its token (a sighting handle after it
            // lives as long as the unit stays hidden).
            if (auto* add = dynamic_cast<act::add_actor_t*>(so.get()); add && !add->held.empty())
                tokens.push_back(add->held.front());
        }
        // Each thrown entry has a token of its own, apart from those of the suborders.
        if (a->throws)
            for (const auto& t : a->throws->entries)
                tokens.push_back(t.own_token);
    }
    return tokens;
}

// Decision i of the run: made, its orders printed and played, then the invariants every decision
// keeps. Returns the first broken invariant, or empty.
std::string run_decision(const json& d, size_t i, decision_run_t& r, heap_noise_t* noise,
                         const std::function<void()>& push_held_fades)
{
    std::ostream& out = r.out;
    // The path counts from 0, as the JSON list does, while the log's heading counts from 1:
    // "decisions[0]" is "decision 1".
    const std::string where = "decisions[" + std::to_string(i) + "]";
    if (!d.is_object() || d.size() != 1)
        throw scenario_error(where + ": one decision kind is expected");
    out << "-- decision " << (i + 1) << "\n";
    if (noise)
        noise->stir();
    // The last serial used so far marks the lower limit for this decision. With 41 here the
    // counter becomes 42, so an order made now carries 42 or, if a handler raises the counter
    // further, a higher number up to its final value.
    const uint64_t before = logic::order_serial();
    out << "serial before=" << before << "\n";
    logic::rules_state().order_serial = before + 1;
    act::order_list_t orders;
    std::string broken;
    // Null when the floor's cells are of another type; the report on revealed rooms is then left
    // out.
    const auto* map = dynamic_cast<const logic::grid_floor_t*>(r.battle.floor_view.cells);
    // A copy, because the rules add to the map's own set while the decision runs.
    const std::set<int32_t> revealed = map ? map->revealed_rooms : std::set<int32_t>{};
    make_decision(d, where, r, orders, broken);
    // Flights and suborders named in the decision are attached after it has made its orders and
    // before the list is printed, so the log shows them too.
    attach_flights(d.begin().value(), where + "." + d.begin().key(), r.units, orders);
    attach_suborders(d.begin().value(), where + "." + d.begin().key(), r.units, orders);
    {
        // Printing has to come before playing, because the presenter takes the orders over by
        // move.
        act::order_printer_t printer(out, 1);
        act::print_orders(printer, orders);
    }
    // The item names still waiting for their action.
    print_remembered_names(r.units, r.now, out);
    // Rooms the floor map revealed in this decision.
    if (map)
        for (int32_t room : map->revealed_rooms)
            if (!revealed.count(room))
                out << "map revealed room " << room << "\n";
    out << "serial after=" << logic::order_serial() << "\n";
    // Serials rise: every order carries a serial of this decision.
    for (const auto& o : orders)
        if (auto* a = dynamic_cast<act::action_t*>(o.get()); a && (a->serial <= before || a->serial > logic::order_serial()))
            broken = "order serials rise";
    // This is the last moment at which the orders can still be read in full.
    const std::vector<std::weak_ptr<void>> tokens = tokens_of(orders);
    // The order of the tests matters: play() runs whenever there is a presenter, and only then is
    // it asked whether a view that is still busy should count as a broken invariant. With the flag
    // tested first, the list would go unplayed whenever the flag is off.
    if (r.presenter && !r.presenter->play(std::move(orders), out, push_held_fades) && r.presenter->busy_breaks_run)
        broken = view_busy_invariant;
    // Without a presenter nothing has taken the orders, and clearing the list is what lets go of
    // them. Any token still alive after this is held by something outside the list.
    orders.clear();
    for (const std::weak_ptr<void>& t : tokens)
        if (!t.expired())
            broken = "every token is released after the list is played";
    // If several checks failed, the string names the one tested last. The HP of the units is
    // looked at only when all the others held.
    if (!broken.empty())
        return broken;
    // The invariant holds after every decision, not only at the end.
    for (const auto& [label, u] : r.units) {
        const std::string hp = u ? hp_invariant(*u, label) : std::string();
        if (!hp.empty())
            return hp;
    }
    return {};
}

// The turn log's end: the digest and whether the invariants hold.
std::string print_digest(const std::map<std::string, unit_ptr>& units, tovel::battle::system_t& battle,
                         std::ostream& out)
{
    // The digest prints its values whether or not a rule is broken; the verdict follows as the
    // last line and is also returned.
    out << "-- digest\n";
    const std::string broken = digest(units, battle, out);
    out << (broken.empty() ? "invariants hold\n" : "invariant broken: " + broken + "\n");
    return broken;
}

} // namespace

// The scenario gives the units and the clock, while the JSON text gives the decisions and the turn
// count, so both must describe the same scenario. An empty result means that the checks held.
std::string run(const scenario_t& s, const std::string& json_text, std::ostream& out, uint32_t heap_noise_seed,
                int32_t turns, presenter_t* presenter, const prepare_t& prepare)
{
    // A seed of 0 means no noise, and run_decision then gets a null pointer.
    std::unique_ptr<heap_noise_t> noise = heap_noise_seed ? std::make_unique<heap_noise_t>(heap_noise_seed) : nullptr;
    // The probe has to come first, because the running battle is looked up only after it. If it
    // reports something, the run ends here with that text and without a digest.
    const std::string probed = probe(s, out);
    if (!probed.empty())
        return probed;
    const json root = json::parse(json_text);
    tovel::battle::system_t* battle = tovel::battle::running_system();
    if (!battle)
        throw scenario_error("the battle did not start");
    std::map<std::string, unit_ptr> units = units_by_label(s, *battle);
    // Runs after the labels are bound, since a unit added or removed earlier would shift the
    // binding by position.
    if (prepare)
        prepare(*battle, units);
    // The battle system lives on after run() returns, while the hooks refer to the presenter and
    // to a local vector. The destructor takes them out on every way out, a thrown scenario_error
    // included, and asks for the running system afresh in case the battle has ended by then.
    struct hooks_guard_t {
        ~hooks_guard_t()
        {
            if (tovel::battle::system_t* b = tovel::battle::running_system()) {
                b->view_hooks = {};
                b->placement_hooks.object_added = nullptr;
                b->placement_hooks.unit_added = nullptr;
                tovel::battle::set_relocation_hook(*b, nullptr);
            }
        }
    } hooks_guard;
    std::vector<std::function<void()>> held_fades;
    if (presenter)
        connect_presenter(*battle, *presenter, held_fades);
    // Plays the held calls in the order in which the rules made them and empties the list, so that
    // each runs once and not again with the next decision.
    const std::function<void()> push_held_fades = [&held_fades] {
        for (const auto& f : held_fades)
            f();
        held_fades.clear();
    };
    // A positive count from the caller wins over the one in the scenario.
    if (turns <= 0 && root.contains("turns")) {
        // The count is read as 64 bits for the range test, so a huge number is refused rather than
        // cut down to one that happens to fit 32 bits.
        if (!root["turns"].is_number_integer() || root["turns"].get<int64_t>() < 1 || root["turns"].get<int64_t>() > 100000)
            throw scenario_error("turns: a count from 1 to 100000 is expected");
        turns = root["turns"].get<int32_t>();
    }
    // Either this branch or the decision loop below runs, not both. The presenter and its hooks
    // are already connected at this point.
    if (turns > 0) {
        const std::string broken = run_turns(root, turns, units, *battle, out, presenter);
        if (!broken.empty()) {
            out << "invariant broken: " << broken << "\n";
            return broken;
        }
        return print_digest(units, *battle, out);
    }
    const json decisions = root.contains("decisions") ? root["decisions"] : json::array();
    if (!decisions.is_array())
        throw scenario_error("decisions: a list is expected");
    // Holds references to the locals above, so a label dropped in one decision is also missing
    // from the next ones and from the digest.
    decision_run_t r{units, *battle, out, presenter, double(s.clock)};
    // A named object, so that it lasts through the whole loop and the digest. It gets the same
    // time that the decisions use.
    const remembered_clock_t names_clock(r.now);
    for (size_t i = 0; i < decisions.size(); ++i) {
        const std::string broken = run_decision(decisions[i], i, r, noise.get(), push_held_fades);
        // The run stops at the first decision that breaks a rule, since what follows would build
        // on a broken state. No digest is printed then, so the log ends with this line.
        if (!broken.empty()) {
            out << "invariant broken: " << broken << "\n";
            return broken;
        }
    }
    return print_digest(units, *battle, out);
}

} // namespace battlesim
