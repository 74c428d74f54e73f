// The statetool JSON of the game data: the parts set from JSON through the game's own setters,
// and every part printed back (shared by statetool and camptool).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/dungeon.h"
#include "data/dungeon_record.h"
#include "data/file_loading.h"
#include "data/game_data_chunk.h"
#include "data/game_state.h"
#include "data/values.h"
#include "tools/statetool/state_json.h"

namespace {

using nlohmann::ordered_json;
using namespace tovel::data;

// Text is read with base 0, so "0x10" is 16 and "010" is 8. The unsigned parse is needed for
// 64-bit values with the top bit set, which a signed one would clamp; the cast keeps their bits.
// Fractions are cut toward zero, and null, arrays and objects throw.
int64_t number(const ordered_json& v)
{
    if (v.is_string())
        return int64_t(std::strtoull(v.get<std::string>().c_str(), nullptr, 0));
    if (v.is_boolean())
        return v.get<bool>() ? 1 : 0;
    if (v.is_number_integer())
        return v.get<int64_t>();
    if (v.is_number())
        return int64_t(v.get<double>());
    throw std::runtime_error("a number expected: " + v.dump());
}

// Keeps the low 32 bits, so an id printed as "0xffffffff" comes back as -1.
int32_t i32(const ordered_json& v) { return int32_t(number(v)); }

// The default applies only when the key is absent; a key present with null throws. Integer fields
// go through number() and so accept text, while a bool field demands a JSON true or false.
template <typename T>
T get_or(const ordered_json& o, const char* key, T def)
{
    if (!o.is_object() || !o.contains(key))
        return def;
    if constexpr (std::is_same_v<T, bool>)
        return o[key].get<bool>();
    else if constexpr (std::is_floating_point_v<T>)
        return o[key].get<T>();
    else
        return T(number(o[key]));
}

// Printed as text because many JSON readers hold numbers as doubles, which are exact only up to
// 2^53. number() reads this form back bit for bit.
std::string hex64(uint64_t v)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(v));
    return text;
}

// Going through unsigned prints a negative id as its 32-bit pattern, which i32 turns back into the
// same id.
std::string id_text(int32_t id)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", unsigned(id));
    return text;
}

// Items.

item_t item_from(const ordered_json& j)
{
    // The id, record and flags are filled in before is_equipment() is asked, because its answer
    // decides which of the remaining fields are read. An id of 0 gets no record lookup.
    item_t item;
    item.id = i32(j.at("id"));
    item.info = item.id ? tovel::tables::btUnit.find(item.id) : nullptr;
    item.flags = uint32_t(number(j.value("flags", ordered_json(0))));
    if (item.is_equipment()) {
        item.owner = get_or<int32_t>(j, "owner", 0);
        item.level = get_or<int32_t>(j, "level", 0);
        // At most two entries are used: further ones are ignored, and missing ones keep the value
        // a new item_t has.
        if (j.contains("appends"))
            for (size_t s = 0; s < 2 && s < j["appends"].size(); ++s)
                item.appends[s] = i32(j["appends"][s]);
    } else {
        item.count = get_or<int32_t>(j, "count", 1);
        item.rot = get_or<float>(j, "rot", 0.0f);
    }
    return item;
}

// Writes the same split as item_from, so only the fields that belong to the item's kind appear and
// the output can be fed back in.
ordered_json item_json(const item_t& item)
{
    ordered_json j;
    j["id"] = id_text(item.id);
    j["flags"] = item.flags;
    if (item.is_equipment()) {
        j["owner"] = item.owner;
        j["level"] = item.level;
        j["appends"] = {item.appends[0], item.appends[1]};
    } else {
        j["count"] = item.count;
        j["rot"] = item.rot;
    }
    return j;
}

// The entries are replaced as a whole, not merged. A missing "limit" keeps the one the container
// already has, and missing "entries" leave it empty.
void container_from(container_part_t& part, const ordered_json& j)
{
    item_container_t& c = part.edit();
    c.entries.clear();
    c.limit = get_or<int32_t>(j, "limit", c.limit);
    for (const ordered_json& e : j.value("entries", ordered_json::array()))
        c.entries.push_back(item_from(e));
}

ordered_json container_json(container_part_t& part)
{
    const item_container_t& c = part.get();
    ordered_json entries = ordered_json::array();
    for (const item_t& e : c.entries)
        entries.push_back(item_json(e));
    return {{"limit", c.limit}, {"entries", entries}};
}

// Conditions: [[id, level, value], ...].
void conditions_from(condition_map_t& map, const ordered_json& j)
{
    map.clear();
    for (const ordered_json& c : j) {
        int32_t key = 0;
        // make_condition_entry also hands back the map key, so the key is derived from the entry
        // and never appears in the JSON.
        condition_entry_t e = make_condition_entry(i32(c.at(0)), i32(c.at(1)), c.at(2).get<double>(), &key);
        map.emplace(key, e);
    }
}

ordered_json conditions_json(const condition_map_t& map)
{
    ordered_json out = ordered_json::array();
    for (const auto& [key, c] : map)
        out.push_back({c.id, c.level, c.value});
    return out;
}

// Replaces the whole set, so an empty array empties it.
void ids_from(id_set_t& part, const ordered_json& j)
{
    auto& s = part.edit();
    s.clear();
    for (const ordered_json& v : j)
        s.insert(i32(v));
}

// These ids print as plain decimal numbers, unlike item ids; i32 accepts both forms on the way
// back.
ordered_json ids_json(id_set_t& part)
{
    ordered_json out = ordered_json::array();
    for (int32_t id : part.get())
        out.push_back(id);
    return out;
}

void pairs_from(id_map_t& part, const ordered_json& j)
{
    auto& m = part.edit();
    m.clear();
    // Assignment through the index means the last pair wins: [[5,1],[5,2]] leaves 5 mapped to 2.
    for (const ordered_json& p : j)
        m[i32(p.at(0))] = i32(p.at(1));
}

ordered_json pairs_json(id_map_t& part)
{
    ordered_json out = ordered_json::array();
    for (const auto& [k, v] : part.get())
        out.push_back({k, v});
    return out;
}

// Starts from reset data, so a part whose key is missing keeps its reset value. A bad value throws
// halfway and leaves the earlier parts set; statetool encodes only after this has returned, so no
// chunk is written then. Keys and field names must match those of print_state, or a printed state
// would silently lose that part when read back.
void make_state(const ordered_json& j)
{
    reset_game_data();
    if (j.contains("inf")) {
        const ordered_json& inf = j["inf"];
        // The four values are set together, so a field left out of "inf" becomes 0 or false.
        set_dungeon_globals(get_or<int32_t>(inf, "kind", 0), get_or<int32_t>(inf, "stage", 0),
                            get_or<int32_t>(inf, "number", 0), get_or<bool>(inf, "flag", false));
    }
    if (j.contains("ivalue")) {
        // Clearing first keeps old values beyond the JSON's length from surviving; the position in
        // the array is the value's index.
        signed_values_part().edit().clear();
        for (size_t i = 0; i < j["ivalue"].size(); ++i)
            set_signed_value(int32_t(i), i32(j["ivalue"][i]));
    }
    if (j.contains("fvalue")) {
        std::vector<double>& v = real_values_for_write();
        v.clear();
        // Read directly as a double, so unlike the integer parts these entries must be JSON
        // numbers and not text.
        for (const ordered_json& x : j["fvalue"])
            v.push_back(x.get<double>());
    }
    if (j.contains("svalue")) {
        std::vector<tovel::shared_string>& v = text_values_for_write();
        v.clear();
        for (const ordered_json& x : j["svalue"]) {
            std::string utf8 = x.get<std::string>();
            // The target code page comes first and the source second: JSON text is UTF-8 (65001)
            // and the game's text is held in code page 3. print_state swaps the two.
            std::string narrow = convert_code_page(3, 65001, utf8.c_str(), int(utf8.size()));
            v.emplace_back(narrow.c_str(), int(narrow.size()));
        }
    }
    if (j.contains("pc")) {
        level_record_t& pc = player_level_for_write();
        // A "pc" object that omits fields sets level 1, best level 1 and no experience.
        pc.level = get_or<int32_t>(j["pc"], "level", 1);
        pc.best_level = get_or<int32_t>(j["pc"], "best_level", 1);
        pc.exp = get_or<int32_t>(j["pc"], "exp", 0);
    }
    // Pairs each JSON key with the accessor of its part. The accessor is called only when the key
    // is present, so other parts are not opened for editing. A new id set needs a row here and a
    // matching line in print_state.
    const struct {
        const char* key;
        id_set_t& (*part)();
    } sets[] = {{"exist", party_members}, {"avalet", active_valets}, {"kill", defeated_kinds}, {"notimport", not_import_ids}};
    for (const auto& s : sets)
        if (j.contains(s.key))
            ids_from(s.part(), j[s.key]);
    const struct {
        const char* key;
        id_map_t& (*part)();
    } maps[] = {{"cvalet", capture_attempts}, {"vyriki", valet_youriki_map}, {"ryriki", youriki_rank_map}, {"bexp", best_exp_map}};
    for (const auto& m : maps)
        if (j.contains(m.key))
            pairs_from(m.part(), j[m.key]);
    if (j.contains("dvalet")) {
        valet_map_t& v = valets().edit();
        v.clear();
        for (const ordered_json& x : j["dvalet"]) {
            valet_record_t r;
            r.id = i32(x.at("id"));
            r.level = get_or<int32_t>(x, "level", 1);
            r.best_level = get_or<int32_t>(x, "best_level", 1);
            r.exp = get_or<int32_t>(x, "exp", 0);
            // Index 0 is skipped and print_state writes a 0 there, so the list has to carry a
            // leading placeholder. [0,5,6,7] sets entries 1 to 3 to 5, 6 and 7, while [5,6,7]
            // would drop the 5 and set only entries 1 and 2.
            for (size_t f = 1; f < 4 && x.contains("youkon") && f < x["youkon"].size(); ++f)
                r.youkon[f] = i32(x["youkon"][f]);
            // The map key is taken from the record's own id, so the two agree. A repeated id
            // replaces the earlier record completely.
            v[r.id] = r;
        }
    }
    if (j.contains("build")) {
        inheritance_map_t& m = inheritance_map().edit();
        m.clear();
        for (const ordered_json& x : j["build"]) {
            // Edits the entry in place, so a repeated id differs from "dvalet": the three numbers
            // are overwritten, but youkon values set earlier stay unless the later object gives
            // them.
            inheritance_t& r = m[i32(x.at("id"))];
            r.best_exp = get_or<int32_t>(x, "best_exp", 0);
            r.youriki = get_or<int32_t>(x, "youriki", 0);
            r.youriki_rank = get_or<int32_t>(x, "youriki_rank", 0);
            for (size_t f = 1; f < 4 && x.contains("youkon") && f < x["youkon"].size(); ++f)
                r.youkon[f] = i32(x["youkon"][f]);
        }
    }
    if (j.contains("shortcut")) {
        shortcuts_t& s = shortcuts().edit();
        // Every slot is written: those beyond the array's end become 0, and surplus array entries
        // are ignored.
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = i < j["shortcut"].size() ? number(j["shortcut"][i]) : 0;
    }
    if (j.contains("rdrp")) {
        drop_seeds_t& d = drop_seeds().edit();
        for (size_t k = 0; k < 2 && k < j["rdrp"].size(); ++k) {
            const ordered_json& x = j["rdrp"][k];
            // A seed such as "0xffffffffffffffff" passes through number() as -1, and the cast back
            // restores all 64 bits. Unlike the other two fields, the seed is required.
            d[k].seed = uint64_t(number(x.at("seed")));
            d[k].flag = get_or<bool>(x, "flag", false);
            d[k].counter = get_or<int32_t>(x, "counter", 0);
        }
    }
    if (j.contains("items"))
        container_from(bag(), j["items"]);
    // The spelling "strage" is the key itself and is used again when printing, so both places have
    // to change together.
    if (j.contains("strage"))
        container_from(storage(), j["strage"]);
    if (j.contains("delivery"))
        container_from(delivery_box(), j["delivery"]);
    if (j.contains("result")) {
        latest_result_t& r = latest_result().edit();
        // A missing result becomes -1, while the other fields fall back to 0 or false.
        r.result = get_or<int32_t>(j["result"], "result", -1);
        r.value = get_or<int32_t>(j["result"], "value", 0);
        r.flags = uint32_t(get_or<int64_t>(j["result"], "flags", 0));
        r.boss_alive = get_or<bool>(j["result"], "boss_alive", false);
    }
    if (j.contains("status")) {
        const ordered_json& s = j["status"];
        party_condition_t& p = party_condition().edit();
        // Here the defaults are the record's current values, so an omitted field is left alone.
        // The conditions differ: without a list they are cleared.
        p.hp = get_or<double>(s, "hp", p.hp);
        p.mp = get_or<int32_t>(s, "mp", p.mp);
        p.satiety = get_or<int32_t>(s, "satiety", p.satiety);
        p.gauge = get_or<float>(s, "gauge", p.gauge);
        conditions_from(p.conditions, s.value("conditions", ordered_json::array()));
        for (const ordered_json& v : s.value("valets", ordered_json::array())) {
            // Finds or creates the entry for this id and edits it in place. A missing hp keeps the
            // entry's own value, whereas a missing state is set to 0.
            valet_condition_t& c = p.valets[i32(v.at("id"))].edit();
            c.hp = get_or<double>(v, "hp", c.hp);
            c.state = get_or<int32_t>(v, "state", 0);
            conditions_from(c.conditions, v.value("conditions", ordered_json::array()));
        }
    }
    if (j.contains("dungeon")) {
        const ordered_json& d = j["dungeon"];
        dungeon_run_t& r = dungeon_record().edit();
        if (d.contains("streams"))
            for (size_t i = 0; i < r.streams.size() && i < d["streams"].size(); ++i)
                r.streams[i] = uint32_t(number(d["streams"][i]));
        r.music_no = get_or<int32_t>(d, "music_no", 0);
        r.floor_flags = uint32_t(get_or<int64_t>(d, "floor_flags", 0));
        r.satiety_bonus = get_or<int32_t>(d, "satiety_bonus", 0);
        kind_states_t& k = r.kind_states.edit();
        // Each row is [id, state, forced], the order print_state writes. Both values are cut to 8
        // bits, so 256 would become 0. Rows are added to the map without clearing it, and a
        // repeated id takes the last row.
        for (const ordered_json& x : d.value("kind_states", ordered_json::array()))
            k[i32(x.at(0))] = kind_state_t{uint8_t(number(x.at(1))), uint8_t(number(x.at(2)))};
    }
}

// The result is an ordered_json, so the order of these statements is the order of the keys in the
// output. Everything is gathered from the current game data, which the caller must have loaded or
// set beforehand.
ordered_json print_state()
{
    ordered_json j;
    const dungeon_globals_t& g = dungeon_globals();
    // The flag is compared with 0 to give a JSON boolean, the only form make_state accepts for it.
    j["inf"] = {{"kind", g.dungeon_kind}, {"stage", g.maze_rank}, {"number", g.floor_argument}, {"flag", g.maze_flag != 0}};
    j["ivalue"] = signed_values();
    j["fvalue"] = real_values();
    ordered_json texts = ordered_json::array();
    for (const tovel::shared_string& t : text_values())
        texts.push_back(std::string(convert_code_page(65001, 3, t.c_str(), t.length())));
    j["svalue"] = texts;
    j["pc"] = {{"level", player_level().level}, {"best_level", player_level().best_level}, {"exp", player_level().exp}};
    j["exist"] = ids_json(party_members());
    ordered_json valet_list = ordered_json::array();
    for (const auto& [id, r] : valets().get())
        valet_list.push_back({{"id", id}, {"level", r.level}, {"best_level", r.best_level}, {"exp", r.exp},
                              {"youkon", {0, r.youkon[1], r.youkon[2], r.youkon[3]}}});
    j["dvalet"] = valet_list;
    j["avalet"] = ids_json(active_valets());
    j["cvalet"] = pairs_json(capture_attempts());
    j["vyriki"] = pairs_json(valet_youriki_map());
    j["ryriki"] = pairs_json(youriki_rank_map());
    ordered_json seeds = ordered_json::array();
    for (const drop_seed_t& d : drop_seeds().get())
        seeds.push_back({{"seed", hex64(d.seed)}, {"flag", d.flag}, {"counter", d.counter}});
    j["rdrp"] = seeds;
    j["items"] = container_json(bag());
    j["strage"] = container_json(storage());
    j["delivery"] = container_json(delivery_box());
    j["notimport"] = ids_json(not_import_ids());
    ordered_json build = ordered_json::array();
    for (const auto& [id, r] : inheritance_map().get())
        build.push_back({{"id", id}, {"best_exp", r.best_exp}, {"youriki", r.youriki}, {"youriki_rank", r.youriki_rank},
                         {"youkon", {0, r.youkon[1], r.youkon[2], r.youkon[3]}}});
    j["build"] = build;
    ordered_json slots = ordered_json::array();
    for (int64_t s : shortcuts().get())
        slots.push_back(s);
    j["shortcut"] = slots;
    j["kill"] = ids_json(defeated_kinds());
    j["bexp"] = pairs_json(best_exp_map());
    // Asks for the record without assuming there is one: a null pointer leaves "status" out, and
    // make_state then does not touch that part. The dungeon record below follows the same pattern.
    if (party_condition_part_t* part = party_condition_if_exists()) {
        const party_condition_t& p = part->get();
        ordered_json valet_conditions = ordered_json::array();
        for (const auto& [id, c] : p.valets) {
            // The entry is reached through a const record, and the cast is there to call get() on
            // it; the value is then only read.
            const valet_condition_t& v = const_cast<valet_condition_part_t&>(c).get();
            valet_conditions.push_back({{"id", id}, {"hp", v.hp}, {"state", v.state}, {"conditions", conditions_json(v.conditions)}});
        }
        j["status"] = {{"hp", p.hp}, {"mp", p.mp}, {"satiety", p.satiety}, {"gauge", p.gauge},
                       {"conditions", conditions_json(p.conditions)}, {"valets", valet_conditions}};
    }
    if (dungeon_record_t* d = dungeon_record_if_exists()) {
        const dungeon_run_t& r = d->get();
        ordered_json kinds = ordered_json::array();
        for (const auto& [id, s] : const_cast<kind_states_part_t&>(r.kind_states).get())
            kinds.push_back({id, s.state, s.forced});
        ordered_json streams = ordered_json::array();
        for (uint32_t s : r.streams)
            streams.push_back(s);
        j["dungeon"] = {{"streams", streams}, {"music_no", r.music_no}, {"floor_flags", r.floor_flags},
                        {"satiety_bonus", r.satiety_bonus}, {"kind_states", kinds}};
    }
    const latest_result_t& r = latest_result().get();
    j["result"] = {{"result", r.result}, {"value", r.value}, {"flags", r.flags}, {"boss_alive", r.boss_alive}};
    return j;
}

} // namespace

namespace statetool {

// The parts set here are the game's shared data, not a returned object, so each call discards what
// an earlier call or a decoded chunk had set.
void make_state_json(const nlohmann::ordered_json& j) { make_state(j); }
nlohmann::ordered_json print_state_json() { return print_state(); }

} // namespace statetool
