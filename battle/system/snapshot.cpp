// Writing the battle snapshot: every key in its fixed order, from the battle's own members, the
// floor conditions, the radar, the latest result, the generators, the floor descriptor, the HUD's
// markers and the records of every unit and floor object.
#include "battle/system/snapshot.h"

#include <cmath>

#include "battle/floor/floor.h"
#include "battle/system/snapshot_view.h"
#include "battle/system/system.h"
#include "data/game_data_chunk.h"
#include "data/game_state.h"
#include "data/values.h"
#include "foundation/tlib/value_format.h"

namespace tovel::battle {

namespace {

// Encodes a running battle as keyed values and provides the element readers and writers for that
// format. store_snapshot calls the section writers in a fixed order on one encoder; each puts a
// key, then its value, and closes nested arrays before going on with the outer one. Optional
// states leave their key out when unset, so absence carries meaning. attach_battle_saver connects
// this to saving: the game data gets a callback that runs store_snapshot on the battle in
// g_saved_battle, until detach_battle_saver removes it.
void put_uint64(encoder_t& out, const char* key, const Xorshift::xorshift_t<64>& generator)
{
    data::write_named_uint64(out, key, generator.state());
}

// The three elements are known only by position. The level goes through write_float_value, so its
// stored type varies: 2.0 becomes an integer, 2.5 a float.
void write_alert(encoder_t& out, const char* key, const battle_state_t::alert_t& alert)
{
    encoder_put_key(out, key);
    encoder_t a = pack_begin_array(out);
    pack_int(a, alert.value);
    write_float_value(a, alert.level);
    pack_int(a, alert.extra);
    pack_end_array(a);
}

// A std::set iterates in ascending order without duplicates, so equal sets produce the same
// sequence of elements.
void write_int_array(encoder_t& out, const char* key, const std::set<int32_t>& values)
{
    encoder_put_key(out, key);
    encoder_t a = pack_begin_array(out);
    for (int32_t v : values)
        pack_int(a, v);
    pack_end_array(a);
}

// Writes into an object that the caller opens and closes. Kind 1 adds the rank and kind 2 adds x
// and z; other kinds have only the three common keys.
void write_descriptor(encoder_t& out, const system_t::floor_descriptor_t& d)
{
    encoder_put_key(out, "type");
    pack_int(out, d.kind);
    encoder_put_key(out, "ver");
    pack_int(out, d.version);
    encoder_put_key(out, "name");
    encoder_put_string(out, d.name.c_str(), int(d.name.size()));
    if (d.kind == 1) {
        encoder_put_key(out, "rank");
        pack_int(out, d.rank);
    } else if (d.kind == 2) {
        write_short_by_key(out, "x", d.x);
        write_short_by_key(out, "z", d.z);
    }
}

} // namespace

snapshot_view_hooks_t& snapshot_view_hooks()
{
    // A function-local static is built on first use, so hooks can be installed during start-up
    // whatever the initialisation order of other globals.
    static snapshot_view_hooks_t hooks;
    return hooks;
}

std::vector<uint8_t>& pending_battle_blob()
{
    // This is a reference to the game data's own buffer, not a copy, so clearing it discards the
    // image held there.
    return data::battle_resume_image();
}

int32_t read_int_by_key(const packed_value_t& object, const char* key, int32_t def)
{
    return data::read_int_value(object.find(key), def);
}

int16_t read_short_by_key(const packed_value_t& object, const char* key, int16_t def)
{
    // The value is read as 32 bits and then narrowed, so 65535 comes back as -1.
    return int16_t(data::read_int_value(object.find(key), def));
}

std::string read_string_value(const packed_value_t* element)
{
    if (!element || !packed_value_is_string(*element))
        return {};
    const value_result_t<value_key_t> text = packed_value_to_string(*element);
    // Copies the characters by explicit length, so the result outlives the local conversion object
    // and keeps any zero characters inside the text.
    return text.ok ? std::string(text.value.data(), size_t(text.value.size())) : std::string();
}

float read_float_value(const packed_value_t* element, float def)
{
    // A missing element and a container such as an array both give the default before any
    // conversion is tried.
    if (!element || !element->is_scalar())
        return def;
    const value_result_t<double> v =
        encoded_value_to_double(element->element(), element->buffer_end(), element->pool().get());
    return v.ok ? float(v.value) : def;
}

void write_short_by_key(encoder_t& out, const char* key, int16_t value)
{
    encoder_put_key(out, key);
    if (value == 0) {
        encoder_put_type(out, encoded_int, 0);
        return;
    }
    pack_int(out, value);
}

void write_float_value(encoder_t& out, float value)
{
    // The tests make the integer cast well defined: isfinite rejects NaN and infinities, and the
    // upper bound is exclusive because 2147483648 does not fit in int32_t. Negative zero passes as
    // a whole number and is stored as plain 0.
    if (std::isfinite(value) && value == std::trunc(value) && value >= -2147483648.0f && value < 2147483648.0f)
        pack_int(out, int32_t(value));
    else
        pack_float(out, value);
}

// Uses an encoder of its own, so the result is a complete encoded value that store_snapshot can
// embed as a binary member.
std::vector<uint8_t> encode_id_set(const std::set<int32_t>& ids)
{
    encoder_t root = encoder_create_array(false);
    for (int32_t id : ids)
        pack_int(root, id);
    return encoder_finish(root);
}

namespace {

// "turn" and "general": the turn counters and the battle's general words.
void write_turns_and_general(encoder_t& out, system_t& b)
{
    encoder_put_key(out, "turn");
    {
        // Elements carry no names, so their position is the format: ex_turns, for example, must
        // stay at index 4, after the two flags. Inserting or reordering a line changes what a
        // reader gets for each later element.
        encoder_t a = pack_begin_array(out);
        pack_uint(a, uint32_t(b.pc_turns));
        pack_uint(a, uint32_t(b.en_turns));
        pack_put_bool(a, b.turn_flag_1);
        pack_put_bool(a, b.turn_flag_2);
        pack_uint(a, uint32_t(b.ex_turns));
        pack_uint(a, uint32_t(b.acknowledged_turns[0]));
        pack_uint(a, uint32_t(b.acknowledged_turns[1]));
        pack_uint(a, uint32_t(b.tw_turns));
        pack_end_array(a);
    }
    const battle_state_t& s = b.battle_state;
    encoder_put_key(out, "general");
    // Also positional, and mixed from the battle and its battle_state: switch_words[2] sits at
    // index 4 and switch_words[3] at index 9. The order here must match the restore's.
    encoder_t a = pack_begin_array(out);
    pack_uint(a, uint32_t(b.last_player_cell));
    pack_int(a, b.victory_wait);
    pack_int(a, b.general_word_2);
    pack_int(a, b.general_flag_1);
    pack_uint(a, s.switch_words[2]);
    pack_put_bool(a, b.general_flag_2);
    pack_put_bool(a, b.general_flag_3);
    pack_int(a, s.state_word_1);
    pack_put_bool(a, s.debug_used);
    pack_uint(a, s.switch_words[3]);
    pack_int(a, s.state_word_2);
    pack_uint(a, b.floor_weather);
    pack_end_array(a);
}

// The battle-wide states that exist only while something set them: the source switches, the
// alerts, the loss, the "hi" list.
void write_battle_states(encoder_t& out, system_t& b)
{
    const battle_state_t& s = b.battle_state;
    if (!s.source_switches.empty()) {
        encoder_put_key(out, "gacnd");
        encoder_t a = pack_begin_array(out);
        // Ids and masks go into two parallel arrays filled by walking the same container twice, so
        // the nth mask belongs to the nth id. Switches 3 with mask 1 and 7 with mask 4 become [[3,
        // 7], [1, 4]].
        encoder_t ids = pack_begin_array(a);
        for (const auto& [id, mask] : s.source_switches)
            pack_int(ids, id);
        pack_end_array(ids);
        encoder_t masks = pack_begin_array(a);
        for (const auto& [id, mask] : s.source_switches)
            pack_uint(masks, mask);
        pack_end_array(masks);
        pack_end_array(a);
    }
    if (s.alert)
        write_alert(out, "alert", *s.alert);
    if (s.anacoustic)
        write_alert(out, "anacoustic", *s.anacoustic);
    if (s.loss) {
        encoder_put_key(out, "loss");
        encoder_t a = pack_begin_array(out);
        pack_int(a, *s.loss);
        pack_end_array(a);
    }
    // Tests whether the list exists, not whether it has entries: an existing but empty list still
    // writes its key with an empty array, which keeps it distinct from no list.
    if (b.hi) {
        encoder_put_key(out, "hi");
        encoder_t a = pack_begin_array(out);
        for (int32_t id : *b.hi)
            pack_int(a, id);
        pack_end_array(a);
    }
}

// The radar, the latest result, the youkon lists, the darkness and the time stop.
void write_floor_states(encoder_t& out, system_t& b)
{
    const battle_state_t& s = b.battle_state;
    {
        // Without a floor the radar is an empty binary, but its key is still written, unlike the
        // optional states around it.
        const std::vector<uint8_t> radar =
            b.floor_view.floor ? b.floor_view.floor->backup_map() : std::vector<uint8_t>();
        encoder_put_key(out, "radar");
        encoder_put_binary(out, radar.data(), radar.data() + radar.size());
    }
    {
        const std::vector<uint8_t>& result = data::latest_result().blob();
        encoder_put_key(out, "result");
        encoder_put_binary(out, result.data(), result.data() + result.size());
    }
    if (!b.lyki.empty())
        write_int_array(out, "lyki", b.lyki);
    if (!b.lyriki.empty())
        write_int_array(out, "lyriki", b.lyriki);
    // Both halves of the pair are floats that become integers when whole, so a reader has to
    // accept either type.
    if (s.dkfh) {
        encoder_put_key(out, "dkfh");
        encoder_t a = pack_begin_array(out);
        write_float_value(a, s.dkfh->first);
        write_float_value(a, s.dkfh->second);
        pack_end_array(a);
    }
    if (s.stw) {
        encoder_put_key(out, "stw");
        encoder_t a = pack_begin_array(out);
        pack_int(a, *s.stw);
        pack_end_array(a);
    }
}

// The seeds and the states of the battle's generators.
void write_generators(encoder_t& out, system_t& b)
{
    {
        uint8_t bytes[16];
        const uint32_t words[4] = {b.seed.x, b.seed.y, b.seed.z, b.seed.w};
        // Shifting fixes the byte order as least significant first on any platform: a word of
        // 0x11223344 is stored as 44 33 22 11. The words follow in the order x, y, z, w.
        for (int i = 0; i < 16; ++i)
            bytes[i] = uint8_t(words[i / 4] >> (8 * (i % 4)));
        encoder_put_key(out, "seeds");
        encoder_put_binary(out, bytes, bytes + 16);
    }
    // The generators' current states are stored beside the seeds, because the seeds alone would
    // not tell how far each sequence has advanced.
    put_uint64(out, "reloc", b.generators.reloc);
    put_uint64(out, "rlocate", b.generators.rlocate);
    put_uint64(out, "ritem", b.generators.ritem);
    put_uint64(out, "rtrap", b.generators.rtrap);
    put_uint64(out, "rbomb", b.generators.rbomb);
    // Both states belong to the race table, so without one the key is left out; the main generator
    // comes first, the check generator second.
    if (b.race_table) {
        encoder_put_key(out, "renemy");
        encoder_t a = pack_begin_array(out);
        pack_uint64_value(a, b.race_table->generator.state());
        pack_uint64_value(a, b.race_table->check_generator.state());
        pack_end_array(a);
    }
    encoder_put_key(out, "racqs");
    encoder_t a = pack_begin_array(out);
    for (const auto& g : b.generators.racqs)
        pack_uint64_value(a, g.state());
    pack_end_array(a);
}

// Every unit and every lower object, each saving itself.
void write_objects(encoder_t& out, system_t& b)
{
    encoder_put_key(out, "units");
    {
        encoder_t a = pack_begin_array(out);
        for (const auto& [serial, unit] : b.units) {
            // A null unit still gets an empty object, so the array has one element for each entry
            // of the map. The loop does not write the serial itself; the object holds only what
            // the unit's save puts there.
            encoder_t o = pack_begin_object(a);
            if (unit)
                unit->save(o);
            pack_end_object(o);
        }
        pack_end_array(a);
    }
    encoder_put_key(out, "lowers");
    encoder_t a = pack_begin_array(out);
    // Follows the order of the cell index's entries, again with an empty object in place of a null
    // one.
    for (const auto& entry : b.cell_index.entries()) {
        encoder_t o = pack_begin_object(a);
        if (entry.object)
            entry.object->save(o);
        pack_end_object(o);
    }
    pack_end_array(a);
}

} // namespace

bool system_t::store_snapshot(encoder_t& out)
{
    write_turns_and_general(out, *this);
    write_battle_states(out, *this);
    write_floor_states(out, *this);
    write_generators(out, *this);
    if (floor_descriptor) {
        encoder_put_key(out, "stratum");
        encoder_t o = pack_begin_object(out);
        write_descriptor(o, *floor_descriptor);
        pack_end_object(o);
    }
    // Both the hook and a view are needed. The hook then writes the "marker" key itself, so
    // exactly one of the two branches may put it.
    if (snapshot_view_hooks().save_marker && view_ref) {
        snapshot_view_hooks().save_marker(*this, out);
    } else {
        // Without a view the battle keeps the marks it was restored with.
        const std::vector<uint8_t> marker = encode_id_set(aux_id_set ? *aux_id_set : std::set<int32_t>{});
        // The set is stored as bytes that are themselves an encoded array, so a reader has to
        // decode the binary a second time.
        encoder_put_key(out, "marker");
        encoder_put_binary(out, marker.data(), marker.data() + marker.size());
    }
    write_objects(out, *this);
    return true;
}

namespace {
// Does not own the battle. It must be cleared before the battle is destroyed, as the saver
// callback dereferences it at each save.
system_t* g_saved_battle = nullptr;
}

void attach_battle_saver(system_t& battle)
{
    pending_battle_blob().clear();
    g_saved_battle = &battle;
    // The callback captures nothing and looks the pointer up when a save is made; with no battle
    // attached it returns false and writes nothing.
    data::set_battle_saver([](encoder_t& object) { return g_saved_battle && g_saved_battle->store_snapshot(object); });
}

void detach_battle_saver(system_t& battle)
{
    pending_battle_blob().clear();
    // A newer battle may have attached itself before an older one is torn down; the older one's
    // detach must then leave the newer one's saver in place.
    if (g_saved_battle != &battle)
        return;
    g_saved_battle = nullptr;
    data::set_battle_saver(nullptr);
}

} // namespace tovel::battle
