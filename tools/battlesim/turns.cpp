/*
 * Plays a scripted battle turn by turn and stops at the first broken invariant. The setup is
 * applied once; then each turn resets the action state, runs one player decision, appends the
 * orders of the player's step, and prints, presents and checks the result. One order list carries
 * a turn's work through all these stages, while a turn_state_t carries the figures compared
 * between turns. Script entries are checked only when their turn comes, so a bad one throws after
 * the earlier turns have run and been printed.
 */
#include "tools/battlesim/turns.h"

#include <cstdio>

#include <algorithm>
#include <climits>
#include <set>

#include "battle/act/action.h"
#include "battle/act/order_print.h"
#include "battle/act/orders.h"
#include "battle/logic/action_context.h"
#include "battle/logic/action_entry.h"
#include "battle/logic/cell_entry.h"
#include "battle/logic/controllers.h"
#include "battle/logic/npc_act.h"
#include "battle/logic/player_step.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/rules_state.h"
#include "battle/logic/skill_action.h"
#include "battle/logic/step_routines.h"
#include "battle/logic/step_tests.h"
#include "battle/logic/turn_flow.h"
#include "battle/logic/warp_link.h"
#include "battle/system/system.h"
#include "battle/unit/npc.h"
#include "battle/unit/player.h"
#include "battle/unit/unit.h"
#include "battle_view/system/main_object.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "tools/battlesim/decision_support.h"
#include "tools/battlesim/flight_records.h"
#include "tools/battlesim/present.h"
#include "tools/battlesim/run.h"

namespace battlesim {

namespace logic = tovel::battle::logic;
namespace act = tovel::battle::act;

namespace {

// Only zero against non-zero counts: sides 0 and 2 are foes, sides 1 and 2 are not.
bool foes(const tovel::battle::unit::unit_t& a, const tovel::battle::unit::unit_t& b)
{
    return (a.hostile_side() != 0) != (b.hostile_side() != 0);
}

// The nearest living foe by Chebyshev distance, the lowest serial on a tie.
unit_ptr nearest_foe(const tovel::battle::unit::unit_t& unit)
{
    unit_ptr best;
    int32_t best_d = INT_MAX;
    // Without an owner there is no unit map to search, and the result is null, as it is when no
    // foe qualifies.
    if (!unit.owner)
        return best;
    for (const auto& [serial, u] : unit.owner->units) {
        // Below 1 hp counts as dead, the same threshold check_turn uses. Units without data are
        // dropped before their kind is read, and kind 4 is never chosen.
        if (!u || u.get() == &unit || u->hp() < 1.0 || !foes(unit, *u) || u->data == nullptr || u->data->kind == 4)
            continue;
        // The larger of the two axis distances: 3 cells in x and 5 in z make 5.
        const int32_t d = std::max(std::abs(u->x - unit.x), std::abs(u->z - unit.z));
        // The strict comparison keeps the first unit met at a distance, so the tie rule rests on
        // the map being walked in ascending serial.
        if (d < best_d) {
            best_d = d;
            best = u;
        }
    }
    return best;
}

// Returns 1 when the unit did something and -1 when it found no foe or could neither use a skill
// nor step. The skill is tried first; the step is only the fallback.
int32_t simple_decide(const logic::npc_decision_t& d)
{
    const unit_ptr focus = nearest_foe(d.unit);
    if (!focus)
        return -1;
    logic::warpable_t link;
    std::shared_ptr<act::action_t> action;
    // The mode handed on is capped at 2, so a decision in mode 3 tries its skills as mode 2 does.
    if (logic::try_skill_action(d.orders, action, d.unit, *focus, std::min(d.mode, 2), link, false, nullptr, 2, {}) != 0) {
        // The attempt may succeed without handing back an action, and then the earlier latest
        // action stays.
        if (action)
            d.latest_action = action;
        return 1;
    }
    // Whether the step did anything is read from its traces, a changed cell or an added order, so
    // both are noted before it runs.
    const size_t before = d.orders.size();
    const int32_t x = d.unit.x, z = d.unit.z;
    logic::step_toward_rect(d.orders, d.unit, 0, 0, 0, focus->rect());
    return (d.unit.x != x || d.unit.z != z || d.orders.size() != before) ? 1 : -1;
}

// What check_turn remembers from one turn to the next. The starting values are the lowest of their
// types, so the first turn cannot fail the comparison of counters.
struct turn_state_t {
    uint64_t serial = 0;
    int32_t turn_count = INT_MIN;
    int32_t action_count = INT_MIN;
    // The longest duration for each pair of unit serial and condition id at the last checked turn.
    std::map<std::pair<uint32_t, int32_t>, double> durations;
};

// Gathers the conditions of all units into one map. Units without a condition map add nothing.
std::map<std::pair<uint32_t, int32_t>, double> condition_durations(tovel::battle::system_t& battle)
{
    std::map<std::pair<uint32_t, int32_t>, double> out;
    for (const auto& [serial, u] : battle.units)
        if (u)
            if (const tovel::data::condition_map_t* map = u->condition_map())
                for (const auto& [key, e] : *map) {
                    // One condition id can occur several times on a unit, and the longest entry
                    // stands for it: 3 and 5 are kept as 5.
                    auto [it, fresh] = out.try_emplace({serial, e.id}, e.value);
                    if (!fresh)
                        it->second = std::max(it->second, e.value);
                }
    return out;
}

// The invariants every turn keeps; empty while they hold.
std::string check_turn(tovel::battle::system_t& battle, turn_state_t& state, const act::order_list_t& orders)
{
    // The first broken rule is returned at once, so later rules are not tested in that turn.
    for (const auto& [serial, u] : battle.units)
        if (u && u->hp() < 1.0)
            return "no dead unit left in the unit map at a turn's end";
    const uint64_t serial = logic::order_serial();
    // Equal values pass, as a turn need not raise each counter.
    if (serial < state.serial || battle.turn_count < state.turn_count || battle.action_count < state.action_count)
        return "the order serial and the turn counters never fall";
    state.serial = serial;
    state.turn_count = battle.turn_count;
    state.action_count = battle.action_count;
    // Units an action reached may have been given a condition again.
    std::set<uint32_t> reached;
    // Only actions list subjects; other kinds of order fail the cast and are passed over.
    for (const auto& o : orders)
        if (auto* a = dynamic_cast<act::action_t*>(o.get()))
            for (const auto& [s, subject] : a->subjects)
                reached.insert(s);
    const auto now = condition_durations(battle);
    for (const auto& [key, value] : now) {
        const auto it = state.durations.find(key);
        // A pair absent last turn is a new condition and passes at any duration. If it stood at 4
        // last turn and is 6 now, it fails unless an action reached that unit this turn.
        if (it != state.durations.end() && value > it->second && !reached.count(key.first))
            return "a condition's remaining duration never rises unless it is given again";
    }
    // The map is replaced, not merged, so an expired condition is forgotten and counts as new if
    // it comes back.
    state.durations = now;
    return {};
}

// Applies the setup sections in a fixed order, whatever their order in the scenario. An absent
// section leaves the battle's own value alone, and a bad one throws after the sections before it
// have taken effect.
void set_up_turns(const nlohmann::json& d, tovel::battle::system_t& battle, std::ostream& out)
{
    if (!d.is_object())
        throw scenario_error("turn_setup: an object is expected");
    if (d.contains("satiety")) {
        const int32_t satiety = optional_int(d, "satiety", 0, "turn_setup");
        if (satiety < 0)
            throw scenario_error("turn_setup.satiety: 0 or more expected");
        tovel::battle::unit::set_party_satiety(satiety);
        // The value is read back from the party, so the log shows what was really set.
        out << "setup satiety=" << tovel::battle::unit::party_satiety() << "\n";
    }
    if (d.contains("time_stop")) {
        const int32_t count = optional_int(d, "time_stop", 0, "turn_setup");
        if (count < 1)
            throw scenario_error("turn_setup.time_stop: 1 or more expected");
        battle.battle_state.stw = count;
        out << "setup time_stop=" << count << "\n";
    }
    if (d.contains("spawn")) {
        const nlohmann::json& s = d["spawn"];
        const std::string where = "turn_setup.spawn";
        if (!s.is_object())
            throw scenario_error(where + ": an object is expected");
        const int32_t period = optional_int(s, "period", 0, where);
        // The upper bound defaults to the lower one, so "low": 3 alone gives the range 3 to 3.
        const int32_t low = optional_int(s, "low", 0, where), high = optional_int(s, "high", low, where);
        // The bounds are tested before the narrowing casts below, which would otherwise quietly
        // turn a low of 300 into 44.
        if (period < -32768 || period > 32767 || low < -128 || low > 127 || high < -128 || high > 127)
            throw scenario_error(where + ": period fits 16 bits, low and high 8 bits");
        battle.turn_floor.has_spawn_record = true;
        battle.turn_floor.spawn_period = int16_t(period);
        battle.turn_floor.spawn_low = int8_t(low);
        battle.turn_floor.spawn_high = int8_t(high);
        out << "setup spawn period=" << period << " low=" << low << " high=" << high;
        // "kinds": the unit ids the floor spawns, of equal weight.
        if (s.contains("kinds")) {
            if (!s["kinds"].is_array())
                throw scenario_error(where + ".kinds: a list of unit ids is expected");
            tovel::battle::race_table_t& table = battle.floor_spawn_table();
            // The listed kinds replace the floor's own entries; without "kinds" the table is left
            // as it is.
            table.entries.clear();
            for (size_t i = 0; i < s["kinds"].size(); ++i) {
                const uint32_t id = id_of(s["kinds"][i], where + ".kinds[" + std::to_string(i) + "]");
                // An id is looked up before it enters the table, so no entry names a unit kind
                // that has no record.
                if (!tovel::tables::btUnit.find(int32_t(id)))
                    throw scenario_error(where + ".kinds[" + std::to_string(i) + "]: no btUnit record " + hex(id));
                table.entries.push_back({1.0, int32_t(id)});
                out << " kind=" << hex(id);
            }
            // Runs once, after the last entry is in; entries added later would need it again.
            table.prepare();
        }
        out << "\n";
    }
    if (d.contains("drain")) {
        if (!d["drain"].is_boolean())
            throw scenario_error("turn_setup.drain: true or false expected");
        battle.drain_switch = d["drain"].get<bool>();
        out << "setup drain=" << battle.drain_switch << "\n";
    }
}

} // namespace

// Fills the decider slot only when it is empty, so a decider installed earlier keeps its place and
// repeated calls change nothing.
void install_simple_decider()
{
    if (!logic::npc_decider())
        logic::npc_decider() = simple_decide;
}

// Returns the text of the first broken invariant. An empty result also covers a run that ended
// early because the player was gone or the battle was over. Entries of units are dropped along the
// way once their unit has left the battle.
std::string run_turns(const nlohmann::json& root, int32_t turns, std::map<std::string, unit_ptr>& units,
                      tovel::battle::system_t& battle, std::ostream& out, presenter_t* presenter)
{
    const nlohmann::json script = root.contains("script") ? root["script"] : nlohmann::json::array();
    if (!script.is_array())
        throw scenario_error("script: a list is expected");
    if (root.contains("turn_setup"))
        set_up_turns(root["turn_setup"], battle, out);
    // "generators": after every turn each computer unit's skill-roll generators (rng[2], rng[3]),
    // as the next value each would draw.
    const bool show_generators = root.contains("turn_setup") && root["turn_setup"].is_object() &&
                                 root["turn_setup"].value("generators", false);
    install_simple_decider();
    // Each turn here is a command of the player's, which the battle takes only while it is ready
    // for one: the decision slots find the battle idle, as the main object answers then.
    if (!battle.idle_check)
        battle.idle_check = [] { return true; };
    // Lives for the whole run, since the checks compare each turn with the one before.
    turn_state_t state;
    for (int32_t k = 1; k <= turns; ++k) {
        out << "== turn " << k << "\n";
        // Fetched anew each turn, because the player may have left the battle in the last one.
        const auto player = battle.get_player();
        if (!player) {
            out << "no player\n";
            break;
        }
        // Turns count from 1 and the script from 0, so turn 3 reads script[2].
        const std::string where = "script[" + std::to_string(k - 1) + "]";
        // Once the script runs out the player waits.
        const nlohmann::json d = size_t(k - 1) < script.size() ? script[size_t(k - 1)]
                                                               : nlohmann::json{{"wait", nlohmann::json::object()}};
        // Exactly one key is required, so the first key below is surely the decision's kind.
        if (!d.is_object() || d.size() != 1)
            throw scenario_error(where + ": one decision kind is expected");
        act::order_list_t orders;
        const std::string kind = d.begin().key();
        const nlohmann::json& body = d.begin().value();
        // The rooms the floor map reveals in the turn and in the player's step after it.
        const auto* map = dynamic_cast<const logic::grid_floor_t*>(battle.floor_view.cells);
        // Starts with the rooms already revealed, so that only new ones are reported. On a floor
        // that is not a grid_floor_t the pointer is null and nothing is printed.
        std::set<int32_t> revealed = map ? map->revealed_rooms : std::set<int32_t>{};
        auto print_revealed = [&](const char* when) {
            if (!map)
                return;
            // Printing a room also adds it to the known set, so the second call in a turn reports
            // only what the player's step revealed.
            for (int32_t room : map->revealed_rooms)
                if (revealed.insert(room).second)
                    out << "map revealed room " << room << " " << when << "\n";
        };
        // Every command of the player's starts as the main object starts it: the last action's
        // plans and struck units are forgotten, also when the player only waits or steps.
        logic::reset_action_state(battle);
        // A hasty player's every other turn is kept, as the battle's main object keeps it.
        const bool keep = tovel::battle::player_keep_flag(*player);
        if (kind == "wait") {
            out << "decision wait\n";
            // An empty context names no skill record, which makes the turn a wait.
            logic::action_context_t none;
            logic::run_turn_with_context(orders, player, keep, none);
        } else if (kind == "step") {
            const int32_t direction = optional_int(body, "direction", -1, where + ".step");
            if (direction < 0 || direction > 7)
                throw scenario_error(where + ".step.direction: 0 to 7 expected");
            out << "decision step direction=" << direction << "\n";
            // This branch raises the order serial itself before its turn runs.
            ++logic::rules_state().order_serial;
            // The walk gets its own copy of the pointer, which keeps the unit alive for as long as
            // the callback exists.
            const unit_ptr p = player;
            logic::run_turn(orders, player,
                            [p, direction](act::order_list_t& list, std::shared_ptr<act::action_t>&, int32_t&) {
                                // The walk needs the player's own unit type; for any other unit
                                // the callback reports false and nothing moves.
                                auto* walker = dynamic_cast<tovel::battle::unit::player_unit_t*>(p.get());
                                return walker && tovel::battle::player_walk(list, *walker, direction);
                            },
                            keep, false);
        } else if (kind == "skill") {
            const uint32_t id = id_of(body.contains("skill") ? body["skill"] : nlohmann::json(), where + ".skill");
            const tovel::info::skillinf_t* skill = tovel::tables::btSkill.find(int32_t(id));
            if (!skill)
                throw scenario_error(where + ".skill: no btSkill record " + hex(id));
            // Without a direction the skill goes the way the player already faces.
            const int32_t direction = optional_int(body, "direction", player->dir, where + ".skill");
            if (direction < 0 || direction > 7)
                throw scenario_error(where + ".skill.direction: 0 to 7 expected");
            out << "decision skill=" << hex(id) << " direction=" << direction << "\n";
            // The player is turned before the turn runs, so the skill starts from the new facing.
            player->dir = direction;
            logic::action_context_t context;
            context.record = skill;
            logic::run_turn_with_context(orders, player, keep, context);
            // Comes after the turn, because it works on the orders that the turn has just filled.
            attach_flights(body, where + ".skill", units, orders);
        } else if (kind == "apply") {
            // A skill's effects run on the named targets (as the "apply" decision runs them), then
            // the player's turn goes on as a wait.
            ++logic::rules_state().order_serial;
            // The effects go into the same order list ahead of the wait, so their subjects count
            // as reached when the conditions are checked.
            apply_skill(body, where + ".apply", units, orders, out);
            logic::action_context_t none;
            logic::run_turn_with_context(orders, player, keep, none);
        } else {
            throw scenario_error(where + ": unknown decision \"" + kind + "\"");
        }
        print_revealed("in the turn");
        // The step's orders join the turn's, so printing, playing and checking treat both as one
        // sequence.
        act::order_list_t step = logic::run_player_step(battle);
        orders.insert(orders.end(), step.begin(), step.end());
        print_revealed("in the player's step");
        {
            act::order_printer_t printer(out, 1);
            act::print_orders(printer, orders);
        }
        out << "turn count=" << battle.turn_count << " actions=" << battle.action_count
            << " serial=" << logic::order_serial() << "\n";
        // What the computer units' controllers have drawn for their chance bans so far.
        for (const auto& [serial, u] : battle.units)
            if (const std::string draws = u ? passive_draws_text(*u) : std::string(); !draws.empty())
                out << "controller " << hex(serial) << draws << "\n";
        if (show_generators)
            for (const auto& [serial, u] : battle.units)
                if (const auto* npc = dynamic_cast<const tovel::battle::unit::npc_unit_t*>(u.get()); npc && npc->ai) {
                    // The values are drawn from copies, so showing them does not advance the
                    // unit's own generators or change later turns.
                    logic::xorshift64_t rng2 = npc->ai->rng[2], rng3 = npc->ai->rng[3];
                    // The text needs 45 bytes at most: two labels of 6, two numbers of 16 digits
                    // and the terminator.
                    char text[64];
                    std::snprintf(text, sizeof text, " rng2=%016llx rng3=%016llx", (unsigned long long)rng2(),
                                  (unsigned long long)rng3());
                    out << "generators " << hex(serial) << text << "\n";
                }
        // The play call stands before the flag, so with a presenter the turn is played whether or
        // not a busy view may end the run.
        const bool busy = presenter && !presenter->play(orders, out) && presenter->busy_breaks_run;
        // Forgets named units that are no longer in the battle, so later decisions cannot act on
        // them by name. Entries that are already null stay.
        std::erase_if(units, [&](const auto& e) { return e.second && !battle.units.count(uint32_t(e.second->serial)); });
        // A busy view is reported in place of the turn's checks, which are then not run.
        const std::string broken = busy ? std::string(view_busy_invariant) : check_turn(battle, state, orders);
        orders.clear();
        if (!broken.empty())
            return broken;
        // Any result but -1 means that the battle is decided. This is read after the checks, so
        // the last turn is checked too.
        if (tovel::data::latest_result().ensure_decoded().result != -1) {
            out << "the battle ended\n";
            break;
        }
    }
    return {};
}

} // namespace battlesim
