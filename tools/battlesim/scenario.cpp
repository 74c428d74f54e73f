/*
 * Turns the JSON text of a scenario into a filled scenario_t, or throws scenario_error at the
 * first value it cannot accept. read_scenario parses the text and hands the top-level members to
 * readers that check the JSON type before converting and write into one shared scenario_t. "floor"
 * and "units" are required; any other member that is absent leaves the struct's default in place.
 * The readers share small helpers for integers, required members and placed things, and pass a
 * path along so that an error names its place. A key that no reader looks for is ignored, but
 * "camera" refuses one.
 */
#include "tools/battlesim/scenario.h"

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace battlesim {

namespace {

using json = nlohmann::json;

// Ends the read with "place: reason", for example "units[2].hp: not a number". Because it never
// returns, callers can test a value and carry on below without an else, and number can end without
// a return.
[[noreturn]] void fail(const std::string& where, const std::string& what)
{
    throw scenario_error(where + ": " + what);
}

// A number, or a text such as "0x22000002".
int64_t number(const json& v, const std::string& where)
{
    // A JSON float such as 4.0 does not count as an integer, so it drops through to the failure at
    // the end.
    if (v.is_number_integer())
        return v.get<int64_t>();
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        size_t used = 0;
        try {
            // Base 0 lets the prefix choose the base: "0x22000002" gives 570425346, "12" gives 12
            // and "010" gives 8, being octal.
            long long n = std::stoll(s, &used, 0);
            // stoll stops at the first character it cannot use: "12px" gives 12 with used at 2,
            // and the length of 4 shows that text is left over. Text without digits or beyond 64
            // bits throws inside stoll and ends in the same failure.
            if (used == s.size())
                return n;
        } catch (const std::exception&) {
        }
    }
    fail(where, "not an integer");
}

int32_t int32(const json& v, const std::string& where)
{
    int64_t n = number(v, where);
    // The test is made in 64 bits before narrowing, so an outside value is refused instead of
    // wrapped. "0xFFFFFFFF" is 4294967295 and fails here, though uint32 takes it.
    if (n < INT32_MIN || n > INT32_MAX)
        fail(where, "out of the 32-bit range");
    return int32_t(n);
}

uint32_t uint32(const json& v, const std::string& where)
{
    int64_t n = number(v, where);
    // Negative values down to INT32_MIN pass, so a word may also be written signed: -1 becomes
    // 4294967295 in the cast below. 4294967296 is one too many and fails.
    if (n < INT32_MIN || n > int64_t(UINT32_MAX))
        fail(where, "out of the 32-bit range");
    return uint32_t(n);
}

// Fetches a required member. find on a value that is not an object returns end(), so a caller may
// pass any JSON value and gets the "missing" error for a wrong type too. The result refers into
// the document and is valid only while that lives; read_scenario keeps it until it returns.
const json& member(const json& o, const char* key, const std::string& where)
{
    auto it = o.find(key);
    if (it == o.end())
        fail(where, std::string("missing \"") + key + "\"");
    return *it;
}

// What every placed thing has: an object with a label, a btUnit id and a cell.
void read_placed(const json& o, const std::string& where, std::string& label, uint32_t& id, int32_t& x, int32_t& y)
{
    // read_unit, read_traps and read_items look up their optional keys without an object check of
    // their own and rely on this one.
    if (!o.is_object())
        fail(where, "not an object");
    const json& l = member(o, "label", where);
    if (!l.is_string())
        fail(where + ".label", "not text");
    label = l.get<std::string>();
    id = uint32(member(o, "id", where), where + ".id");
    const json& cell = member(o, "cell", where);
    // The size must be known before cell[0] and cell[1] are read, since indexing a const array
    // past its end is undefined.
    if (!cell.is_array() || cell.size() != 2)
        fail(where + ".cell", "not two numbers");
    x = int32(cell[0], where + ".cell");
    y = int32(cell[1], where + ".cell");
    // No floor comes near this size; a cell beyond it is a typing error.
    constexpr int32_t reach = 1 << 24;
    // Both ends are included: 16777216 passes and 16777217 fails. Negative cells pass as well;
    // nothing here compares the cell with the actual floor.
    if (x < -reach || x > reach || y < -reach || y > reach)
        fail(where + ".cell", "far outside any floor");
}

} // namespace

namespace {

// "floor": a generated floor (its btRoom key, seed and mode) or rows of cells.
void read_floor(const json& floor, scenario_t& s)
{
    // The presence of "generated" decides the kind of floor. "rows" is then not looked at, even if
    // given, and s.rows stays empty. A "floor" that is not an object has neither key and ends in
    // the missing "rows" error.
    if (auto gen = floor.find("generated"); gen != floor.end()) {
        s.generated = true;
        s.floor_key = uint32(member(*gen, "key", "floor.generated"), "floor.generated.key");
        const json& seed = member(*gen, "seed", "floor.generated");
        if (!seed.is_array() || seed.size() != 4)
            fail("floor.generated.seed", "not four words");
        s.floor_seed = {uint32(seed[0], "floor.generated.seed"), uint32(seed[1], "floor.generated.seed"),
                        uint32(seed[2], "floor.generated.seed"), uint32(seed[3], "floor.generated.seed")};
        // Without "mode" the struct's 0 stands.
        if (auto mode = gen->find("mode"); mode != gen->end())
            s.floor_mode = int32(*mode, "floor.generated.mode");
    } else {
        const json& rows = member(floor, "rows", "floor");
        if (!rows.is_array() || rows.empty())
            fail("floor.rows", "not a list of rows");
        for (const json& r : rows) {
            if (!r.is_string())
                fail("floor.rows", "a row is not text");
            // The row is stored before it is checked, which lets the checks compare back() with
            // front(). A failure throws out of read_scenario, so its caller never receives the
            // half-filled rows.
            s.rows.push_back(r.get<std::string>());
            // Every row is measured against the first: "###" followed by "##" compares 2 with 3
            // and fails. The first row is compared with itself, so only the empty test can stop a
            // blank one, under the same message.
            if (s.rows.back().size() != s.rows.front().size() || s.rows.back().empty())
                fail("floor.rows", "rows differ in width");
            for (char c : s.rows.back())
                if (c != '#' && c != '.' && !(c >= 'a' && c <= 'z'))
                    fail("floor.rows", std::string("unknown cell '") + c + "'");
        }
}
}

// One of "units": placed, with its facing, level, side, HP, view, conditions and skills.
scenario_unit_t read_unit(const json& u, const std::string& where)
{
    // Starts from the struct's defaults, so an absent key leaves for example facing 4, level 1 and
    // side "enemy".
    scenario_unit_t unit;
    read_placed(u, where, unit.label, unit.id, unit.x, unit.y);
    if (auto it = u.find("facing"); it != u.end())
        unit.facing = int32(*it, where + ".facing");
    if (auto it = u.find("level"); it != u.end())
        unit.level = int32(*it, where + ".level");
    if (auto it = u.find("side"); it != u.end()) {
        if (!it->is_string())
            fail(where + ".side", "not text");
        unit.side = it->get<std::string>();
        // The match is exact and in lower case: "Enemy" is refused.
        if (unit.side != "player" && unit.side != "valet" && unit.side != "commander" && unit.side != "enemy" &&
            unit.side != "transformed" && unit.side != "neutral")
            fail(where + ".side", "unknown side " + unit.side);
    }
    // Takes a JSON number, whole or fractional, but not number text such as "0x10", which the
    // integer fields accept. A negative value passes and keeps its meaning of full HP.
    if (auto it = u.find("hp"); it != u.end()) {
        if (!it->is_number())
            fail(where + ".hp", "not a number");
        unit.hp = it->get<double>();
    }
    if (auto it = u.find("view"); it != u.end())
        unit.view = uint32(*it, where + ".view");
    if (auto it = u.find("conditions"); it != u.end()) {
        if (!it->is_array())
            fail(where + ".conditions", "not a list");
        // A bad entry is reported under the list's name, without its index.
        for (const json& c : *it)
            unit.conditions.push_back(int32(c, where + ".conditions"));
    }
    // One duration serves the whole "conditions" list, and it is read even when that list is
    // absent.
    if (auto it = u.find("condition_turns"); it != u.end()) {
        if (!it->is_number())
            fail(where + ".condition_turns", "not a number");
        unit.condition_turns = it->get<double>();
    }
    if (auto it = u.find("skills"); it != u.end()) {
        if (!it->is_array())
            fail(where + ".skills", "not a list");
        for (const json& c : *it)
            unit.skills.push_back(int32(c, where + ".skills"));
    }
    return unit;
}

// "persistent": the persistent values the battle reads.
void read_persistent(json::const_iterator it, scenario_t& s)
{
    if (!it->is_array())
        fail("persistent", "not a list");
    // The position in the list becomes the index of the value, so there can be no gaps: to set
    // index 2, entries 0 and 1 must be written too.
    for (size_t i = 0; i < it->size(); ++i)
        s.persistent.push_back(int32((*it)[i], "persistent[" + std::to_string(i) + "]"));
}

// "xorshift128": the random stream's four words.
void read_xorshift(json::const_iterator it, scenario_t& s)
{
    // Exactly four words are needed, as they replace the default state {1, 2, 3, 4} as a whole.
    if (!it->is_array() || it->size() != 4)
        fail("xorshift128", "not four words");
    s.xorshift = {uint32((*it)[0], "xorshift128"), uint32((*it)[1], "xorshift128"), uint32((*it)[2], "xorshift128"),
                  uint32((*it)[3], "xorshift128")};
}

// "unit_seeds": whether units draw their own seeds.
void read_unit_seeds(json::const_iterator it, scenario_t& s)
{
    // Only JSON true or false is taken; 0, 1 or the text "false" is refused.
    if (!it->is_boolean())
        fail("unit_seeds", "not true or false");
    s.unit_seeds = it->get<bool>();
}

// "traps": placed traps with their level and when they show.
void read_traps(json::const_iterator it, scenario_t& s)
{
    if (!it->is_array())
        fail("traps", "not a list");
    for (size_t i = 0; i < it->size(); ++i) {
        const std::string where = "traps[" + std::to_string(i) + "]";
        const json& t = (*it)[i];
        scenario_trap_t trap;
        // Has to come before the optional keys, because it proves that t is an object and t.end()
        // is only meaningful to compare with then.
        read_placed(t, where, trap.label, trap.id, trap.x, trap.y);
        if (auto l = t.find("level"); l != t.end())
            trap.level = int32(*l, where + ".level");
        if (auto r = t.find("reveal"); r != t.end())
            trap.reveal = int32(*r, where + ".reveal");
        s.traps.push_back(std::move(trap));
    }
}

// "items": placed floor items with their count and whether they are unknown.
void read_items(json::const_iterator it, scenario_t& s)
{
    if (!it->is_array())
        fail("items", "not a list");
    for (size_t i = 0; i < it->size(); ++i) {
        const std::string where = "items[" + std::to_string(i) + "]";
        scenario_item_t item;
        read_placed((*it)[i], where, item.label, item.id, item.x, item.y);
        if (auto c = (*it)[i].find("count"); c != (*it)[i].end())
            item.count = int32(*c, where + ".count");
        // Tested after the optional read, so an absent count passes with its default of 1, while a
        // written 0 or -3 fails.
        if (item.count < 1)
            fail(where + ".count", "below 1");
        if (auto u = (*it)[i].find("unknown"); u != (*it)[i].end()) {
            if (!u->is_boolean())
                fail(where + ".unknown", "not true or false");
            item.unknown = u->get<bool>();
        }
        s.items.push_back(std::move(item));
    }
}

// "bag": the bag's entries by id and count, and whether they are unknown.
void read_bag(json::const_iterator it, scenario_t& s)
{
    if (!it->is_array())
        fail("bag", "not a list");
    for (size_t i = 0; i < it->size(); ++i) {
        const std::string where = "bag[" + std::to_string(i) + "]";
        const json& b = (*it)[i];
        // A bag entry has no label or cell, so read_placed is not used and the object check is
        // made here.
        if (!b.is_object())
            fail(where, "not an object");
        scenario_bag_entry_t entry;
        entry.id = uint32(member(b, "id", where), where + ".id");
        if (auto c = b.find("count"); c != b.end())
            entry.count = int32(*c, where + ".count");
        if (entry.count < 1)
            fail(where + ".count", "below 1");
        if (auto u = b.find("unknown"); u != b.end()) {
            if (!u->is_boolean())
                fail(where + ".unknown", "not true or false");
            entry.unknown = u->get<bool>();
        }
        s.bag.push_back(entry);
    }
}

// "stratum": the floor, depth, word and difficulty of the stratum record.
void read_stratum(json::const_iterator it, scenario_t& s)
{
    if (!it->is_object())
        fail("stratum", "not an object");
    // Records that the section was given, so that a written floor 0 can be told from no stratum at
    // all. has_difficulty does the same for a written difficulty of 0.
    s.stratum.set = true;
    s.stratum.floor = int32(member(*it, "floor", "stratum"), "stratum.floor");
    s.stratum.depth = int32(member(*it, "depth", "stratum"), "stratum.depth");
    s.stratum.word = uint32(member(*it, "word", "stratum"), "stratum.word");
    if (auto d = it->find("difficulty"); d != it->end()) {
        s.stratum.has_difficulty = true;
        s.stratum.difficulty = int32(*d, "stratum.difficulty");
    }
}

// "patches": table records changed at byte offsets ("i8" ... "u32", "f32").
void read_patches(json::const_iterator it, scenario_t& s)
{
    if (!it->is_array())
        fail("patches", "not a list");
    for (size_t i = 0; i < it->size(); ++i) {
        const std::string where = "patches[" + std::to_string(i) + "]";
        const json& p = (*it)[i];
        if (!p.is_object())
            fail(where, "not an object");
        scenario_patch_t patch;
        const json& table = member(p, "table", where);
        if (!table.is_string())
            fail(where + ".table", "not text");
        patch.table = table.get<std::string>();
        patch.id = int32(member(p, "id", where), where + ".id");
        const json& at = member(p, "at", where);
        if (!at.is_object())
            fail(where + ".at", "not an object of offsets");
        // The JSON library keeps object members sorted by key text, so the values come out in that
        // order and not as written or by offset: "16" precedes "4". "4" and "0x4" are different
        // keys and give two values at one offset.
        for (const auto& [key, v] : at.items()) {
            const std::string w = where + ".at." + key;
            scenario_patch_t::value_t value;
            size_t used = 0;
            try {
                // Base 0 again: "0x1C" and "28" both give offset 28.
                value.offset = std::stoul(key, &used, 0);
            } catch (const std::exception&) {
                used = 0;
            }
            // The whole key must be consumed: "28b" is read as 28 with used at 2 against a length
            // of 3. An empty key throws in stoul and arrives here with used at 0.
            if (used == 0 || used != key.size())
                fail(w, "the key is not a byte offset");
            if (!v.is_array() || v.size() != 2 || !v[0].is_string())
                fail(w, "[type, value] is expected");
            value.type = v[0].get<std::string>();
            // The type decides which field is filled: real for "f32", integer for the others,
            // while the other field stays zero. A user of the value must therefore look at type
            // first. ["u8", "0x1F"] stores integer 31; "f32" takes no number text.
            if (value.type == "f32") {
                if (!v[1].is_number())
                    fail(w, "not a number");
                value.real = v[1].get<double>();
            } else if (value.type == "i8" || value.type == "u8" || value.type == "i16" || value.type == "u16" ||
                       value.type == "i32" || value.type == "u32") {
                value.integer = number(v[1], w);
            } else {
                fail(w, "unknown type " + value.type);
            }
            patch.values.push_back(value);
        }
        s.patches.push_back(std::move(patch));
    }
}

// "texts": battle texts by group and id.
void read_texts(json::const_iterator it, scenario_t& s)
{
    if (!it->is_array())
        fail("texts", "not a list");
    for (size_t i = 0; i < it->size(); ++i) {
        const std::string where = "texts[" + std::to_string(i) + "]";
        const json& t = (*it)[i];
        if (!t.is_object())
            fail(where, "not an object");
        scenario_t::text_t text;
        text.group = uint32(member(t, "group", where), where + ".group");
        text.id = uint32(member(t, "id", where), where + ".id");
        const json& words = member(t, "text", where);
        if (!words.is_string())
            fail(where + ".text", "not text");
        text.text = words.get<std::string>();
        // Entries keep their listed order, and a repeated group and id pair is kept twice.
        s.texts.push_back(std::move(text));
    }
}

// "variables": script variables by name.
void read_variables(json::const_iterator it, scenario_t& s)
{
    if (!it->is_object())
        fail("variables", "not an object");
    // Variables are stored sorted by name, not as written, and of a name repeated in the JSON only
    // the last value remains.
    for (const auto& [name, value] : it->items())
        s.variables.emplace_back(name, int32(value, "variables." + name));
}

// "lua": the script chunks run on the built battle.
void read_lua(json::const_iterator it, scenario_t& s)
{
    if (!it->is_array())
        fail("lua", "not a list");
    for (size_t i = 0; i < it->size(); ++i) {
        // Only the type is checked; the chunk is not compiled here, so a Lua syntax error does not
        // show at this point.
        if (!(*it)[i].is_string())
            fail("lua[" + std::to_string(i) + "]", "not text");
        s.lua.push_back((*it)[i].get<std::string>());
    }
}

// "camera": the camera's starting values.
void read_camera(json::const_iterator it, scenario_t& s)
{
    if (!it->is_object())
        fail("camera", "not an object");
    scenario_camera_t& c = s.camera;
    // Maps each key to the address of its field in s.camera, so the loop below writes straight
    // into the scenario. A new numeric camera value needs a row here, or its key is refused.
    const std::pair<const char*, double*> reals[] = {
        {"yaw", &c.yaw},
        {"pitch", &c.pitch},
        {"distance", &c.distance},
        {"eye_distance", &c.eye_distance},
        {"saved_yaw", &c.saved_yaw},
        {"saved_pitch", &c.saved_pitch},
        {"saved_distance", &c.saved_distance},
        {"default_time", &c.default_time},
        {"display_aspect", &c.display_aspect},
        {"screen_aspect", &c.screen_aspect},
    };
    for (const auto& [key, value] : it->items()) {
        // The one boolean is handled ahead of the table, which can only point at doubles.
        if (key == "skipping") {
            if (!value.is_boolean())
                fail("camera.skipping", "not true or false");
            c.skipping = value.get<bool>();
            continue;
        }
        double* field = nullptr;
        for (const auto& r : reals)
            if (key == r.first)
                field = r.second;
        // A mistyped key such as "zoom" fails as "camera.zoom: unknown key" instead of quietly
        // leaving a default in place.
        if (!field)
            fail("camera." + key, "unknown key");
        if (!value.is_number())
            fail("camera." + key, "not a number");
        *field = value.get<double>();
    }
}

} // namespace

scenario_t read_scenario(const std::string& text)
{
    json doc;
    try {
        // The library reports bad text with its own exception type; turning it into scenario_error
        // leaves callers one type to catch for malformed input.
        doc = json::parse(text);
    } catch (const json::exception& e) {
        fail("scenario", e.what());
    }
    if (!doc.is_object())
        fail("scenario", "not an object");
    scenario_t s;

    // The readers fill separate fields and none reads what another wrote, so their order only
    // decides which error is reported when several members are bad.
    read_floor(member(doc, "floor", "scenario"), s);

    if (auto it = doc.find("persistent"); it != doc.end())
        read_persistent(it, s);
    if (auto it = doc.find("xorshift128"); it != doc.end())
        read_xorshift(it, s);
    if (auto it = doc.find("clock"); it != doc.end())
        s.clock = uint32(*it, "clock");
    if (auto it = doc.find("unit_seeds"); it != doc.end())
        read_unit_seeds(it, s);

    // The list must be present but may be empty, unlike "rows".
    const json& units = member(doc, "units", "scenario");
    if (!units.is_array())
        fail("units", "not a list");
    for (size_t i = 0; i < units.size(); ++i)
        s.units.push_back(read_unit(units[i], "units[" + std::to_string(i) + "]"));

    if (auto it = doc.find("traps"); it != doc.end())
        read_traps(it, s);
    if (auto it = doc.find("items"); it != doc.end())
        read_items(it, s);
    if (auto it = doc.find("bag"); it != doc.end())
        read_bag(it, s);
    if (auto it = doc.find("stratum"); it != doc.end())
        read_stratum(it, s);
    if (auto it = doc.find("patches"); it != doc.end())
        read_patches(it, s);
    if (auto it = doc.find("texts"); it != doc.end())
        read_texts(it, s);
    if (auto it = doc.find("variables"); it != doc.end())
        read_variables(it, s);
    if (auto it = doc.find("lua"); it != doc.end())
        read_lua(it, s);
    if (auto it = doc.find("camera"); it != doc.end())
        read_camera(it, s);
    return s;
}

} // namespace battlesim
