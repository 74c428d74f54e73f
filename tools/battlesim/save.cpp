#include "tools/battlesim/save.h"

#include <map>
#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>

#include "battle/system/battle_restore.h"
#include "battle/system/floor_rows.h"
#include "battle_view/system/battle_play.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "battle/unit/hug.h"
#include "battle/unit/unit.h"
#include "data/game_data_chunk.h"
#include "data/game_state.h"
#include "tools/battlesim/decision_support.h"
#include "tools/battlesim/restore_probe.h"
#include "tools/battlesim/run.h"
#include "tools/battlesim/turns.h"

namespace battlesim {

namespace {

using nlohmann::json;

std::optional<tovel::battle::battle_state_t::alert_t> alert_of(const json& d, const std::string& where)
{
    if (!d.is_array() || d.size() != 3 || !d[0].is_number_integer() || !d[1].is_number() || !d[2].is_number_integer())
        throw scenario_error(where + ": [value, level, extra] expected");
    return tovel::battle::battle_state_t::alert_t{d[0].get<int32_t>(), d[1].get<float>(), d[2].get<int32_t>()};
}

std::vector<int32_t> serials_of(const json& d, const std::map<std::string, unit_ptr>& units, const std::string& where)
{
    if (!d.is_array())
        throw scenario_error(where + ": a list of unit labels is expected");
    std::vector<int32_t> out;
    for (size_t i = 0; i < d.size(); ++i)
        out.push_back(unit_named(units, d[i], where + "[" + std::to_string(i) + "]")->serial);
    return out;
}

// The serial of the scenario's trap or item of that label, found on its cell.
int32_t object_named(const scenario_t& s, tovel::battle::system_t& b, const json& label, const std::string& where)
{
    if (!label.is_string())
        throw scenario_error(where + ": a label is expected");
    const std::string name = label.get<std::string>();
    int32_t x = -1, y = -1;
    for (const scenario_trap_t& t : s.traps)
        if (t.label == name)
            x = t.x, y = t.y;
    for (const scenario_item_t& i : s.items)
        if (i.label == name)
            x = i.x, y = i.y;
    for (const auto& e : b.cell_index.entries())
        if (e.object && e.object->position_ref() && e.object->position_ref()->x == x &&
            e.object->position_ref()->z == y)
            return e.object->serial;
    throw scenario_error(where + ": no trap or item \"" + name + "\" on the floor");
}

// The battle states a save fixture asks for, set before the turns run.
void apply_snapshot_setup(const scenario_t& scenario, const json& d, const std::map<std::string, unit_ptr>& units,
                          tovel::battle::system_t& b)
{
    const std::string where = "snapshot_setup";
    if (!d.is_object())
        throw scenario_error(where + ": an object is expected");
    tovel::battle::battle_state_t& s = b.battle_state;
    if (d.contains("weather"))
        b.floor_weather = uint32_t(optional_int(d, "weather", 0, where));
    if (d.contains("alert"))
        s.alert = alert_of(d["alert"], where + ".alert");
    if (d.contains("anacoustic"))
        s.anacoustic = alert_of(d["anacoustic"], where + ".anacoustic");
    if (d.contains("loss"))
        s.loss = optional_int(d, "loss", 1, where);
    if (d.contains("stw"))
        s.stw = optional_int(d, "stw", 1, where);
    if (d.contains("state_word"))
        s.state_word_1 = optional_int(d, "state_word", 0, where);
    if (d.contains("dkfh")) {
        const json& v = d["dkfh"];
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
            throw scenario_error(where + ".dkfh: two numbers expected");
        s.dkfh = std::pair{v[0].get<float>(), v[1].get<float>()};
    }
    if (d.contains("switches")) {
        const json& v = d["switches"];
        if (!v.is_array())
            throw scenario_error(where + ".switches: a list of [source, mask] expected");
        for (const json& e : v) {
            if (!e.is_array() || e.size() != 2 || !e[0].is_number_integer() || !e[1].is_number_integer())
                throw scenario_error(where + ".switches: a list of [source, mask] expected");
            s.source_switches.emplace_back(e[0].get<int32_t>(), e[1].get<uint32_t>());
        }
        s.recompute_switches();
    }
    if (d.contains("hi")) {
        b.hi = std::make_unique<std::deque<int32_t>>();
        for (int32_t serial : serials_of(d["hi"], units, where + ".hi"))
            b.hi->push_back(serial);
    }
    if (d.contains("lyki"))
        for (int32_t serial : serials_of(d["lyki"], units, where + ".lyki"))
            b.lyki.insert(serial);
    // The floor objects (traps and items by label) whose markers had ended, as the game's view
    // keeps them for the snapshot; a save without a view writes the battle's own marks.
    if (d.contains("markers")) {
        const json& v = d["markers"];
        if (!v.is_array())
            throw scenario_error(where + ".markers: a list of trap and item labels expected");
        b.aux_id_set = std::make_unique<std::set<int32_t>>();
        for (const json& label : v)
            b.aux_id_set->insert(object_named(scenario, b, label, where + ".markers"));
    }
    if (d.contains("race_table"))
        b.floor_spawn_table();
    if (d.contains("hug")) {
        const std::vector<int32_t> pair = serials_of(d["hug"], units, where + ".hug");
        if (pair.size() != 2)
            throw scenario_error(where + ".hug: [held, holder] expected");
        tovel::battle::unit::make_hug(*unit_named(units, d["hug"][0], where + ".hug[0]"),
                                      *unit_named(units, d["hug"][1], where + ".hug[1]"));
    }
}

} // namespace

std::vector<uint8_t> save_battle(const scenario_t& s, const std::string& json_text, int32_t turns, std::ostream& log)
{
    if (!s.generated)
        throw scenario_error("floor: a saved battle needs a generated floor");
    const json root = json::parse(json_text);
    // The floor the battle makes again on a restore: the same request from its own seed, in the
    // generation style of the floor type.
    const int32_t type =
        tovel::battle::floor_row_type(uint32_t(s.persistent.size() > 6 ? s.persistent[6] : 0));
    const int32_t style = type == 1 || type == 4 ? 2 : type == 3 ? 1 : 0;
    if (style != s.floor_mode)
        throw scenario_error("floor.generated.mode: the floor type of persistent[6] generates with mode " +
                             std::to_string(style));
    auto prepare = [&](tovel::battle::system_t& b, std::map<std::string, unit_ptr>& units) {
        b.seed = s.floor_seed;
        if (!b.load_stratum_by_rank(style, int32_t(s.floor_key), "", 0, false))
            throw scenario_error("floor.generated: the battle cannot make the floor again");
        // The scenario's units take the generators the battle gives its units from the seed it
        // has now, the floor's: the game places them once the floor is made, so the seed the
        // probe gave them before the floor's seed replaced the battle's is not theirs.
        const uint32_t words[4] = {b.seed.x, b.seed.y, b.seed.z, b.seed.w};
        for (const auto& [serial, u] : b.units)
            if (u) {
                uint32_t lo = 0, hi = 0;
                tovel::battle::unit::unit_seed_words(serial, words, lo, hi);
                u->seeds.set_state(uint64_t(hi) << 32 | lo);
            }
        if (root.contains("snapshot_setup"))
            apply_snapshot_setup(s, root["snapshot_setup"], units, b);
    };
    const std::string broken = run(s, json_text, log, 0, turns, nullptr, prepare);
    if (!broken.empty())
        throw scenario_error("the run broke an invariant: " + broken);
    std::vector<uint8_t> chunk;
    tovel::data::encode_game_data(chunk);
    return chunk;
}

bool restore_battle(const std::vector<uint8_t>& chunk, std::ostream& out, std::vector<uint8_t>* save_out,
                    bool on_view, int32_t turns)
{
    // The game's view maker and the view's side of the snapshot: every battle made from now on
    // makes its view, as in the game.
    if (on_view)
        tovel::battle::install_battle_play();
    if (!tovel::data::decode_game_data(chunk.data(), chunk.size())) {
        out << "refused: the game data do not decode\n";
        return false;
    }
    std::map<int32_t, int32_t> ids;
    tovel::battle::restore_steps_t steps;
    steps.make_battle = [] { return &tovel::battle::begin_battle(false, false); };
    steps.drop_battle = [] { tovel::battle::end_battle(); };
    const std::string why = tovel::battle::restore_pending(steps, &ids);
    if (!why.empty()) {
        out << "refused: " << why << "\n";
        return false;
    }
    tovel::battle::system_t* battle = tovel::battle::running_system();
    if (!battle) {
        out << "refused: the battle did not start\n";
        return false;
    }
    print_restored(*battle, ids, out);
    if (turns > 0) {
        // The restored battle as saved, then what its next turns do.
        if (save_out) {
            save_out->clear();
            tovel::data::encode_game_data(*save_out);
            save_out = nullptr;
        }
        std::map<std::string, unit_ptr> no_labels;
        const std::string broken = run_turns(json::object(), turns, no_labels, *battle, out, nullptr);
        const auto player = battle->get_player();
        out << "after turns player hp=" << (player ? player->hp() : 0.0)
            << " word1=" << battle->battle_state.state_word_1 << " integer25=" << tovel::data::signed_value_at(25)
            << "\n";
        if (!broken.empty()) {
            out << "invariant broken: " << broken << "\n";
            return false;
        }
    }
    if (on_view) {
        // As the restored battle starts to run, it marks the units its snapshot had marked.
        battle->mark_restored_units();
        print_restored_view(*battle, out);
    }
    if (save_out) {
        save_out->clear();
        tovel::data::encode_game_data(*save_out);
    }
    return true;
}

} // namespace battlesim
