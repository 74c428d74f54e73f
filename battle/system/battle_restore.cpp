// The battle restore: the snapshot's keys read back in a fixed order with the defaults of a new
// battle, the floor loaded again from its descriptor, the units and floor objects re-created under
// new serials and every saved id translated. Everything that can refuse the snapshot runs before
// the game data are touched.
#include "battle/system/battle_restore.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <set>

#include "battle/floor/floor.h"
#include "battle/logic/range_floor.h"
#include "battle/system/floor_rows.h"
#include "battle/system/race_table.h"
#include "battle/system/snapshot.h"
#include "battle/system/snapshot_view.h"
#include "battle/system/system.h"
#include "battle/unit/restore.h"
#include "battle/unit/unit_save.h"
#include "battle/unit/valet.h"
#include "data/battle_record.h"
#include "data/dungeon_record.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "data/report.h"
#include "data/values.h"
#include "foundation/tlib/value_format.h"

namespace tovel::battle {

namespace {

using array_t = packed_value_t::array_t;
using id_map_t = std::map<int32_t, int32_t>;

// The low four bits of the first encoded byte, which hold the type. A container or an empty buffer
// gives 0, so nothing past the buffer is read.
uint8_t type_byte(const packed_value_t& v)
{
    return v.is_scalar() && v.element() < v.buffer_end() ? uint8_t(*v.element() & 0x0F) : 0;
}

// An array member; anything else counts as absent.
const array_t* array_of(const packed_value_t& snapshot, const char* key)
{
    return data::find_array_member(snapshot, key);
}

// Null past the end, so arrays shorter than expected can still be read by position.
const packed_value_t* at(const array_t& a, size_t i)
{
    return i < a.size() ? &a[i] : nullptr;
}

int32_t int_at(const array_t& a, size_t i, int32_t def)
{
    return data::read_int_value(at(a, i), def);
}

uint32_t uint_at(const array_t& a, size_t i, uint32_t def)
{
    return data::read_uint_value(at(a, i), def);
}

bool bool_at(const array_t& a, size_t i, bool def)
{
    const packed_value_t* v = at(a, i);
    return v ? data::value_to_bool(*v, def) : def;
}

// A generator member: a number replaces the state, anything else leaves it.
void read_generator(const packed_value_t& snapshot, const char* key, Xorshift::xorshift_t<64>& generator)
{
    int64_t v = 0;
    if (data::read_int64_member(v, snapshot, key))
        generator.set_state(uint64_t(v));
}

// The array form of read_generator: a missing element, or one that is no number, leaves the
// generator with the state it already has.
void read_generator_at(const array_t& a, size_t i, Xorshift::xorshift_t<64>& generator)
{
    int64_t v = 0;
    if (const packed_value_t* e = at(a, i); e && data::value_to_int64(v, *e))
        generator.set_state(uint64_t(v));
}

// An absent or empty array gives nullopt, which read_conditions takes as "leave the battle's
// record alone". A short array is filled up: [5] becomes value 5, level 1.0, extra 0.
std::optional<battle_state_t::alert_t> read_alert(const packed_value_t& snapshot, const char* key)
{
    const array_t* a = array_of(snapshot, key);
    if (!a || a->empty())
        return std::nullopt;
    return battle_state_t::alert_t{int_at(*a, 0, 1), read_float_value(at(*a, 1), 1.0f), int_at(*a, 2, 0)};
}

void read_turn(system_t& b, const packed_value_t& snapshot)
{
    // Without a "turn" array the empty one stands in, so each field below is still assigned and
    // gets its default.
    static const array_t none;
    const array_t* found = array_of(snapshot, "turn");
    const array_t& a = found ? *found : none;
    b.pc_turns = int_at(a, 0, 1);
    b.en_turns = int_at(a, 1, 1);
    b.turn_flag_1 = bool_at(a, 2, true);
    b.turn_flag_2 = bool_at(a, 3, true);
    b.ex_turns = int_at(a, 4, 0);
    b.acknowledged_turns[0] = int_at(a, 5, 0);
    b.acknowledged_turns[1] = int_at(a, 6, 0);
    b.tw_turns = int_at(a, 7, 0);
    // Not saved but derived: it holds while the second turn counter is still 1, which is also that
    // counter's default.
    b.first_round_wake = b.en_turns == 1;
}

void read_general(system_t& b, const packed_value_t& snapshot)
{
    static const array_t none;
    const array_t* found = array_of(snapshot, "general");
    const array_t& a = found ? *found : none;
    battle_state_t& s = b.battle_state;
    // The default 0xFFFFFFFF turns into -1, meaning no cell. A saved cell is not yet checked here,
    // as the floor is unknown; restore_data does that once the floor is loaded.
    b.last_player_cell = int32_t(uint_at(a, 0, 0xFFFFFFFFu));
    b.victory_wait = int_at(a, 1, 0);
    b.general_word_2 = int_at(a, 2, 0);
    b.general_flag_1 = bool_at(a, 3, false) ? 1 : 0;
    // Words 2 and 3 are stored without updating the union in word 0. read_conditions has to run
    // afterwards, since it ends with recompute_switches.
    s.switch_words[2] = uint_at(a, 4, 0);
    b.general_flag_2 = bool_at(a, 5, false);
    b.general_flag_3 = bool_at(a, 6, false);
    const packed_value_t* word = at(a, 7);
    const uint8_t t = word ? type_byte(*word) : 0;
    // This element may be saved as a boolean or as a number: false gives 0, true gives 1, and a
    // number such as -1 is kept as it is.
    s.state_word_1 = t == encoded_false ? 0 : t == encoded_true ? 1 : data::read_int_value(word, 0);
    s.debug_used = bool_at(a, 8, false);
    s.switch_words[3] = uint_at(a, 9, 0);
    s.state_word_2 = int_at(a, 10, 0);
    b.floor_weather = uint_at(a, 11, 0);
}

void read_conditions(system_t& b, const packed_value_t& snapshot)
{
    battle_state_t& s = b.battle_state;
    if (const array_t* g = array_of(snapshot, "gacnd")) {
        const array_t* ids = g->size() > 0 ? (*g)[0].array() : nullptr;
        const array_t* masks = g->size() > 1 ? (*g)[1].array() : nullptr;
        // Element 0 holds the turn counts and element 1 the masks, matched by position up to the
        // shorter of the two: three counts with two masks make two entries. The entries are
        // appended, so the list must be empty on entry.
        const size_t n = ids && masks ? std::min(ids->size(), masks->size()) : 0;
        for (size_t i = 0; i < n; ++i)
            s.source_switches.emplace_back(data::value_to_int((*ids)[i], 0), data::value_to_uint((*masks)[i], 0));
    }
    if (auto alert = read_alert(snapshot, "alert"))
        s.alert = alert;
    if (auto anacoustic = read_alert(snapshot, "anacoustic"))
        s.anacoustic = anacoustic;
    // For "loss" and "stw" the existence of the value is itself the state. An empty array
    // therefore sets nothing, while a non-empty one sets the value, 1 if its element is
    // unreadable.
    if (const array_t* a = array_of(snapshot, "loss"); a && !a->empty())
        s.loss = int_at(*a, 0, 1);
    if (const array_t* a = array_of(snapshot, "stw"); a && !a->empty())
        s.stw = int_at(*a, 0, 1);
    // Has to come last, after the words from read_general and the masks above. Words 1 and 4 are
    // not read from the snapshot and enter the union as the battle already holds them.
    s.recompute_switches();
}

void read_id_lists(system_t& b, const packed_value_t& snapshot)
{
    // The ids queued here are still the saved ones. restore_data translates them once every object
    // has its new serial.
    if (const array_t* a = array_of(snapshot, "hi"); a && !a->empty()) {
        auto queue = std::make_unique<std::deque<int32_t>>();
        for (const packed_value_t& v : *a)
            if (const int32_t id = data::value_to_int(v, 0); id != 0)
                queue->push_back(id);
        // A list of nothing but zeros ends as null, not as an empty queue, so a non-null queue
        // holds at least one id at this point.
        b.hi = queue->empty() ? nullptr : std::move(queue);
    }
    for (auto [key, set] : {std::pair{"lyki", &b.lyki}, std::pair{"lyriki", &b.lyriki}})
        if (const array_t* a = array_of(snapshot, key))
            for (const packed_value_t& v : *a)
                if (const int32_t id = data::value_to_int(v, 0); id != 0)
                    set->insert(id);
    if (const array_t* a = array_of(snapshot, "dkfh"); a && !a->empty()) {
        const float first = read_float_value(at(*a, 0), 0.0f);
        // A single saved level serves both sides: [0.5] gives the pair 0.5 and 0.5.
        b.battle_state.dkfh = std::pair{first, read_float_value(at(*a, 1), first)};
    }
}

// The master seed is read before the generators because the race table may be built from it
// further down. Members that are absent leave the states the new battle started with.
void read_seeds(system_t& b, const packed_value_t& snapshot)
{
    if (uint32_t w[4] = {0, 0, 0, 0}; data::read_seeds_member(w, snapshot))
        b.seed = {w[0], w[1], w[2], w[3]};
    battle_generators_t& g = b.generators;
    read_generator(snapshot, "reloc", g.reloc);
    read_generator(snapshot, "rlocate", g.rlocate);
    read_generator(snapshot, "ritem", g.ritem);
    read_generator(snapshot, "rtrap", g.rtrap);
    read_generator(snapshot, "rbomb", g.rbomb);
    if (const array_t* a = array_of(snapshot, "renemy")) {
        // The table is made on demand, only to have somewhere to put the two saved states. They
        // then replace the ones it was constructed with.
        if (!b.race_table)
            b.race_table = std::make_unique<race_table_t>(b.seed, 1);
        read_generator_at(*a, 0, b.race_table->generator);
        read_generator_at(*a, 1, b.race_table->check_generator);
    }
    if (const array_t* a = array_of(snapshot, "racqs"))
        for (size_t i = 0; i < 4; ++i)
            read_generator_at(*a, i, g.racqs[i]);
}

// These values come from the game data, not from the snapshot. This must run before load_floor,
// which picks the floor style from number_and_type.
void refresh_floor_info(system_t& b)
{
    b.floor_info.number_and_type = uint32_t(data::signed_value_at(6));
    b.floor_info.floor_id = data::signed_value_at(7);
    b.floor_info.depth = data::signed_value_at(18);
    // Bit 29 set means not loaded: 0x20000006 gives false, 0x00000006 gives true.
    b.floor_loaded_flag = (b.floor_info.number_and_type & (1u << 29)) == 0;
    // Records cached under the earlier floor info must not answer for the new one.
    for (auto& cache : b.floor_record_cache)
        cache = {};
}

// The floor descriptor of the snapshot; kind 0 when there is none.
system_t::floor_descriptor_t read_descriptor(const packed_value_t& snapshot)
{
    system_t::floor_descriptor_t d;
    const packed_value_t* o = snapshot.find("stratum");
    if (!o || !o->is_object())
        return d;
    d.kind = read_int_by_key(*o, "type", 0);
    d.version = read_int_by_key(*o, "ver", 0);
    d.name = read_string_value(o->find("name"));
    // Only the fields of the descriptor's own kind are read; the others keep the defaults of the
    // struct.
    if (d.kind == 1) {
        d.rank = read_int_by_key(*o, "rank", 0);
    } else if (d.kind == 2) {
        d.x = read_short_by_key(*o, "x", 0);
        d.z = read_short_by_key(*o, "z", 0);
    }
    return d;
}

// False also covers a descriptor of any other kind. Whether that matters is up to restore_data,
// which refuses only if there are objects that need the floor.
bool load_floor(system_t& b, const system_t::floor_descriptor_t& d)
{
    if (d.kind == 1) {
        const int32_t type = floor_row_type(b.floor_info.number_and_type);
        // The style follows the floor type: 1 and 4 give 2, 3 gives 1, and the rest give 0.
        const int32_t style = type == 1 || type == 4 ? 2 : type == 3 ? 1 : 0;
        return b.load_stratum_by_rank(style, d.rank, d.name, d.version, true);
    }
    if (d.kind == 2)
        return b.load_stratum_at(d.x, d.z, d.name, d.version, true);
    return false;
}

// A missing array counts as 0, so a snapshot without the key and one with an empty array are
// treated alike.
size_t record_count(const packed_value_t& snapshot, const char* key)
{
    const array_t* a = array_of(snapshot, key);
    return a ? a->size() : 0;
}

// Where a live unit stands: every cell it covers is on the grid and passable.
std::string placement_fault(const system_t& b, const unit::unit_t& u)
{
    const logic::floor_cells_t* cells = b.floor_view.cells;
    if (!cells)
        return "a unit has no floor to stand on";
    // A size below 1 is taken as 1, so at least the unit's own cell is checked.
    const int32_t size = u.size >= 1 ? u.size : 1;
    for (int32_t dz = 0; dz < size; ++dz)
        for (int32_t dx = 0; dx < size; ++dx) {
            // The unit's cell is the low corner of its square: size 2 at (4,7) covers (4,7),
            // (5,7), (4,8) and (5,8). The unit's z becomes the grid's y.
            const stratum::grid_point_t p{u.x + dx, u.z + dz};
            // The bounds test applies to dead units as well and must come before cell(p) is asked.
            // Only the passability test below is limited to live units.
            if (cells->index_of(p) < 0)
                return "a unit stands outside the floor at (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
            if (is_alive(u) && !cells->cell(p).passable)
                return "a live unit stands on a cell it may not stand on at (" + std::to_string(p.x) + "," +
                       std::to_string(p.y) + ")";
        }
    return {};
}

// Holds the new objects, each paired with its saved serial, until the whole snapshot is accepted.
// On a refusal they go away with this struct without having entered the battle.
struct made_t {
    std::vector<std::pair<int32_t, std::shared_ptr<unit::unit_t>>> units;
    std::vector<std::pair<int32_t, std::shared_ptr<unit::lower_t>>> lowers;
};

// The records of one array made by their loader (the counter gives the new serials), each with the
// serial it was saved under; a made object the check refuses stops the walk with its why. False
// when the loader refused a record (it logged why).
template <typename Object, typename Load, typename Check>
bool make_records(const packed_value_t& snapshot, const char* key, Load load, Check check,
                  std::vector<std::pair<int32_t, std::shared_ptr<Object>>>& out, std::string& why)
{
    if (const array_t* a = array_of(snapshot, key))
        for (const packed_value_t& record : *a) {
            std::shared_ptr<Object> made = load(tables::btUnit.find(unit::read_saved_race(record, 0)), record);
            // Here why stays empty, so the reason text alone does not reveal this refusal.
            // restore_data finds it by comparing counts.
            if (!made)
                return false;
            why = check(*made);
            if (!why.empty())
                return false;
            out.emplace_back(unit::read_saved_serial(record, 0), std::move(made));
        }
    return true;
}

// Every unit and floor object of the snapshot, made but not yet entered into the battle; empty
// why on success (a record its loader refused leaves fewer made than saved).
std::string make_objects(system_t& b, const packed_value_t& snapshot, made_t& made)
{
    // The loaders work on this unsigned copy of the battle's counter, which is written back below
    // even if a record was refused.
    uint32_t counter = uint32_t(b.serial_counter);
    std::string why;
    const auto unit_loader = [&](const info::unitinf_t* record, const packed_value_t& saved) {
        return unit::restore_unit(&b, counter, record, saved);
    };
    const auto lower_loader = [&](const info::unitinf_t* record, const packed_value_t& saved) {
        return unit::restore_lower(&b, counter, record, saved);
    };
    // The floor objects are tried only when every unit was made and placed. They have no placement
    // check of their own.
    if (make_records<unit::unit_t>(snapshot, "units", unit_loader,
                                   [&](const unit::unit_t& u) { return placement_fault(b, u); }, made.units, why))
        make_records<unit::lower_t>(snapshot, "lowers", lower_loader, [](const unit::lower_t&) { return std::string(); },
                                    made.lowers, why);
    b.serial_counter = int32_t(counter);
    return why;
}

// If two records were saved under the same id, the later one wins: references to that id then lead
// to its new serial.
void enter_pair(id_map_t& old_to_new, id_map_t& new_to_old, int32_t old_id, int32_t new_id)
{
    old_to_new[old_id] = new_id;
    new_to_old[new_id] = old_id;
}

// The marker ids of the snapshot (an encoded ascending id array); none when damaged.
std::set<int32_t> snapshot_marker_ids(const packed_value_t& snapshot)
{
    std::set<int32_t> ids;
    const data::byte_range_t bytes = data::find_binary_member(snapshot, "marker");
    if (!bytes.first)
        return ids;
    const uint8_t* cursor = bytes.first;
    const packed_value_t value = decode_value(cursor, bytes.end, false);
    if (const array_t* a = value.array())
        for (const packed_value_t& v : *a)
            if (value_result_t<int32_t> id = data::read_optional_int(v); id.ok)
                ids.insert(id.value);
    return ids;
}

// Walks the encoded containers as the decoder does and tells whether the top-level container is
// closed exactly at the end (a cut value or a length past the end leaves it open) and how deep
// containers nest.
struct walk_t {
    bool complete = false;
    size_t depth = 0;
};

// Keeps its own stack of open containers, so decode_snapshot knows the depth before it decodes
// anything. The root alone is depth 1, and an array inside the root object makes 2.
walk_t walk_encoding(const uint8_t* cursor, const uint8_t* end)
{
    walk_t w;
    // The string pool precedes the value, and the walk starts behind it. If nothing is left after
    // the pool, the default result stands: not complete.
    read_string_pool(cursor, end);
    if (!cursor || cursor >= end)
        return w;
    std::vector<bool> stack; // true: an object
    while (cursor < end) {
        const uint8_t b = *cursor;
        if (b & encoded_close_flag) {
            if (stack.empty())
                return w;
            stack.pop_back();
            // The root has just been closed. Its closing item must end exactly at the end of the
            // bytes, so trailing bytes make the snapshot incomplete.
            if (stack.empty()) {
                skip_encoded_value(cursor, end);
                w.complete = cursor == end;
                return w;
            }
            // A flagged byte whose low four bits are 0 is only a close and takes one byte. Any
            // other flagged byte also begins the next item of the enclosing container, so it falls
            // through to be read as one.
            if ((b & 0x0F) == 0) {
                ++cursor;
                continue;
            }
        }
        // Inside an object a key precedes each value, so the key is skipped before the type is
        // looked at.
        if (!stack.empty() && stack.back()) {
            skip_encoded_value(cursor, end);
            if (cursor >= end)
                return w;
            // A close flag right after the key is left to the top of the loop, which pops the
            // container.
            if (*cursor & encoded_close_flag)
                continue;
        }
        const uint8_t type = *cursor & 0x0F;
        if (type == encoded_array || type == encoded_object) {
            stack.push_back(type == encoded_object);
            w.depth = std::max(w.depth, stack.size());
        } else if (stack.empty()) {
            return w;
        }
        // For a container this passes only its head; its members are met in the following rounds.
        skip_encoded_value(cursor, end);
    }
    return w;
}

// The last refusal, for the caller's answer.
std::string& refusal()
{
    // One string for the whole process. restore_pending clears it before restore_data runs and
    // reads it after a refusal.
    static std::string why;
    return why;
}

} // namespace

void log_snapshot_refusal(const std::string& why)
{
    // Kept as well as logged, because restore_data returns only a bool and restore_pending needs
    // the text for its caller.
    refusal() = why;
    std::wostream& s = data::begin_report("battle\\btSystem", __LINE__);
    s << L"saved battle refused: " << data::to_wide(why.c_str());
    data::end_report(s);
}

std::string decode_snapshot(const std::vector<uint8_t>& bytes, packed_value_t& root)
{
    // Emptied first, so a refusal never leaves the caller with a value from an earlier decode.
    root = packed_value_t();
    if (bytes.size() > snapshot_byte_limit)
        return "the snapshot is larger than " + std::to_string(snapshot_byte_limit) + " bytes";
    const uint8_t* cursor = bytes.data();
    const uint8_t* end = cursor + bytes.size();
    // An empty vector may have a null data pointer, so it is not walked and counts as incomplete.
    const walk_t check = bytes.empty() ? walk_t{} : walk_encoding(cursor, end);
    if (!check.complete)
        return "the snapshot does not decode";
    if (check.depth > snapshot_depth_limit)
        return "the snapshot nests deeper than " + std::to_string(snapshot_depth_limit) + " levels";
    packed_value_t value = decode_value(cursor, end, false);
    // The walk also accepts an array as root, so the object test is still needed here.
    if (!value.is_object())
        return "the snapshot is not an object";
    root = std::move(value);
    return {};
}

// On the pending path this runs twice: in restore_pending before a battle is made, and again in
// restore_data, which can also be called directly.
std::string snapshot_fault(const packed_value_t& snapshot)
{
    if (!snapshot.is_object())
        return "the snapshot is not an object";
    for (const char* key : {"units", "lowers"}) {
        // The limit itself is allowed: 65536 records pass, 65537 are refused.
        if (record_count(snapshot, key) > snapshot_record_limit)
            return std::string("too many records in \"") + key + "\"";
        if (const array_t* a = array_of(snapshot, key))
            for (const packed_value_t& record : *a)
                if (!record.is_object())
                    return std::string("an element of \"") + key + "\" is not an object";
    }
    // A snapshot without a usable descriptor is still accepted as long as it has no units and no
    // floor objects.
    const int32_t kind = read_descriptor(snapshot).kind;
    if ((record_count(snapshot, "units") > 0 || record_count(snapshot, "lowers") > 0) && kind != 1 && kind != 2)
        return "units without a floor to stand on";
    return {};
}

bool restore_data(system_t& b, const packed_value_t& snapshot, id_map_t* id_map)
{
    if (std::string why = snapshot_fault(snapshot); !why.empty()) {
        log_snapshot_refusal(why);
        return false;
    }
    // The battle's own state first: nothing here touches the game data.
    b.floor_descriptor.reset();
    id_map_t old_to_new, new_to_old;
    // The order matters: the general words go before the conditions that build their union, and
    // the seeds and floor info before the floor that is made from them.
    read_turn(b, snapshot);
    read_general(b, snapshot);
    read_conditions(b, snapshot);
    read_id_lists(b, snapshot);
    read_seeds(b, snapshot);
    refresh_floor_info(b);
    const system_t::floor_descriptor_t descriptor = read_descriptor(snapshot);
    // The load is attempted for every snapshot, but its failure refuses only one that has objects
    // to place. Without any, the restore goes on with no floor.
    if (!load_floor(b, descriptor) && (descriptor.kind == 1 || descriptor.kind == 2) &&
        (record_count(snapshot, "units") > 0 || record_count(snapshot, "lowers") > 0)) {
        log_snapshot_refusal("the floor of the snapshot cannot be made");
        return false;
    }
    // The saved cell of the player's last cell check is a cell of this floor, or none.
    {
        const logic::floor_cells_t* cells = b.floor_view.cells;
        const int64_t count = cells ? int64_t(cells->width()) * cells->height() : 0;
        // On a 40 by 30 floor the cells are 0 to 1199, so a saved 1200 becomes -1. Without a floor
        // the count is 0 and any saved cell becomes -1.
        if (b.last_player_cell < -1 || b.last_player_cell >= count)
            b.last_player_cell = -1;
    }
    made_t made;
    // Needs the loaded floor, since placement_fault tests each unit against its cells.
    if (std::string why = make_objects(b, snapshot, made); !why.empty()) {
        log_snapshot_refusal(why);
        return false;
    }
    // Catches what a loader refused without a reason in why: of five saved units with the third
    // refused, two were made, and 2 differs from 5.
    if (made.units.size() != record_count(snapshot, "units") || made.lowers.size() != record_count(snapshot, "lowers")) {
        refusal() = "a unit or floor-object record is refused"; // its loader logged why
        return false;
    }

    // Accepted: from here on the game data change with the battle.
    data::set_signed_value(25, b.battle_state.state_word_1 != 0 ? 1 : 0);
    {
        const data::byte_range_t result = data::find_binary_member(snapshot, "result");
        data::latest_result().set_blob(result.first, result.end);
    }
    if (snapshot_view_hooks().take_marker && b.view_ref)
        snapshot_view_hooks().take_marker(b, snapshot);
    // Still saved ids; they are translated further down, when the map is complete.
    const std::set<int32_t> markers = snapshot_marker_ids(snapshot);
    if (b.floor_view.floor) {
        const data::byte_range_t radar = data::find_binary_member(snapshot, "radar");
        b.floor_view.floor->restore_map(radar.first, size_t(radar.end - radar.first));
    }
    std::vector<system_t::unit_ptr> companions;
    for (auto& [old_id, u] : made.units) {
        // Both loops must fill the map before anything is relinked, because a unit may refer to
        // one that comes later or to a floor object.
        enter_pair(old_to_new, new_to_old, old_id, u->serial);
        if (auto player = std::dynamic_pointer_cast<unit::player_unit_t>(u))
            b.player_cache = player;
        else if (std::dynamic_pointer_cast<unit::valet_unit_t>(u))
            companions.push_back(u);
        b.add_unit(u);
        // A top unit counts for the battle's scaled amounts again.
        if (second_flag_byte(*u) & 0x02)
            b.add_top_unit(u);
    }
    // Companions were collected in their saved order and are handed over together, after all units
    // are in the battle.
    b.reorder_valets(companions);
    for (auto& [old_id, l] : made.lowers) {
        enter_pair(old_to_new, new_to_old, old_id, l->serial);
        b.cell_index.add(l);
    }
    b.cell_index.bump_version();
    b.drop_unit_cells();
    b.drop_object_cells();
    if (data::battle_record_t* record = data::battle_record_if_exists())
        for (auto& [key, reserve] : record->reserves)
            if (reserve)
                reserve->renumber(old_to_new);
    // Saved ids inside the objects are replaced only now that old_to_new covers units and floor
    // objects alike.
    for (const auto& [serial, u] : b.units)
        if (u)
            u->relink(old_to_new);
    for (const auto& entry : b.cell_index.entries())
        if (entry.object)
            entry.object->relink(old_to_new);
    auto marked = std::make_unique<std::set<int32_t>>();
    // A marker whose object did not come back is dropped, whereas the queue below keeps its place
    // with a 0. With only 7 mapped, to 30, markers 7 and 9 become just 30, and a queue of 7, 9
    // becomes 30, 0.
    for (int32_t id : markers)
        if (auto it = old_to_new.find(id); it != old_to_new.end())
            marked->insert(it->second);
    b.aux_id_set = std::move(marked);
    if (b.hi)
        for (int32_t& id : *b.hi) {
            auto it = old_to_new.find(id);
            id = it != old_to_new.end() ? it->second : 0;
        }
    b.preload_floor_races();
    // Remembered before the flag is cleared, since the view hook below still needs to know.
    const bool placement = b.no_first_flag;
    if (placement) {
        b.no_first_flag = false;
        b.mp_restored_flag = false;
    }
    if (snapshot_view_hooks().present_restore && b.view_ref)
        snapshot_view_hooks().present_restore(b, record_count(snapshot, "stw") > 0, placement);
    b.warning_seen_turns = b.ex_turns;
    b.warning_announced = 0;
    b.check_turn_warnings(true);
    // The floor's reveal flags on the radar and the markers, as a new floor has them.
    if (data::dungeon_record_t* dungeon = data::dungeon_record_if_exists())
        b.apply_floor_radar(dungeon->get().floor_flags);
    // Moved out last, because the steps above still use the map. On a refusal the caller's map is
    // left untouched.
    if (id_map)
        *id_map = std::move(old_to_new);
    return true;
}

std::string restore_pending(const restore_steps_t& steps, id_map_t* old_to_new)
{
    std::vector<uint8_t> bytes;
    // The swap empties the pending buffer before anything can fail, so a refused save is not tried
    // again. The bytes are declared ahead of root and outlive it, as root points into them.
    bytes.swap(pending_battle_blob());
    // The only failure that does not call drop_battle: with nothing to restore, a running battle
    // stays.
    if (bytes.empty())
        return "no saved battle";
    packed_value_t root;
    std::string why = decode_snapshot(bytes, root);
    if (why.empty())
        why = snapshot_fault(root);
    // No new battle exists yet at this point, so drop_battle here concerns one that was already
    // running.
    if (!why.empty()) {
        log_snapshot_refusal(why);
        if (steps.drop_battle)
            steps.drop_battle();
        return why;
    }
    system_t* battle = steps.make_battle ? steps.make_battle() : nullptr;
    if (!battle) {
        log_snapshot_refusal("the battle could not be made");
        if (steps.drop_battle)
            steps.drop_battle();
        return "the battle could not be made";
    }
    // Cleared so that the answer below cannot repeat the reason of an earlier refusal.
    refusal().clear();
    if (!restore_data(*battle, root, old_to_new)) {
        if (steps.drop_battle)
            steps.drop_battle();
        return refusal().empty() ? std::string("the snapshot is refused") : refusal();
    }
    return {};
}

} // namespace tovel::battle
