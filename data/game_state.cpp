// The persistent game state parts: their storage, accessors and encoded layouts.
#include "data/game_state.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "data/utilities.h"
#include "data/values.h"

namespace tovel::data {

namespace {

using array_t = packed_value_t::array_t;

// Returns null both for a missing array and for an index past its end, so the decoders below can
// pass the result of root.array() straight in without checking it, and a short array from a save
// is never read out of bounds.
const packed_value_t* element(const array_t* a, size_t i)
{
    return a && i < a->size() ? &(*a)[i] : nullptr;
}

// Every array element as int (0 as null, as the persistent integers are written).
template <typename Range>
void write_ints(encoder_t& w, const Range& values)
{
    for (int32_t v : values)
        pack_int(w, v);
}

ints_part_t g_signed;
reals_part_t g_reals;
texts_part_t g_texts;
level_part_t g_player_level;
id_set_t g_party_members;
id_set_t g_active_valets;
id_set_t g_defeated_kinds;
id_set_t g_not_import;
id_map_t g_capture_attempts;
id_map_t g_valet_youriki;
id_map_t g_youriki_ranks;
id_map_t g_best_exp;
valets_part_t g_valets;
inheritance_part_t g_inheritance;
shortcuts_part_t g_shortcuts;
drop_seeds_part_t g_drop_seeds;
// The three container parts share one type and codec; the kind given at construction is what tells
// them apart.
container_part_t g_bag(item_container_t{container_kind::bag});
container_part_t g_storage(item_container_t{container_kind::storage});
container_part_t g_delivery(item_container_t{container_kind::delivery});
latest_result_part_t g_latest_result;
// Null means that no record exists. Read it through party_condition_if_exists() to keep that
// state, since party_condition() fills it in.
std::unique_ptr<party_condition_part_t> g_party_condition;

// Holds either a position in a container, which it does not own, or a private copy in cached. When
// both are present the copy wins.
struct selection_t {
    item_container_t* container = nullptr;
    int32_t index = -1;
    std::unique_ptr<item_t> cached;
} g_selection;

} // namespace

// Persistent integers.

void ints_codec::reset(std::vector<int32_t>& value) { value.clear(); }

// Appends without clearing, so value has to be empty on entry. Each element yields exactly one
// integer, even an unreadable one, because the position is the index that signed_value_at uses;
// skipping one would shift all later values.
void ints_codec::decode(std::vector<int32_t>& value, const packed_value_t& root)
{
    if (const array_t* a = root.array())
        for (const packed_value_t& e : *a)
            value.push_back(value_to_int(e, 0));
}

std::vector<uint8_t> ints_codec::encode(const std::vector<int32_t>& value)
{
    value_writer_t w;
    for (int32_t v : value) {
        // A zero is written as null and not left out, so the values after it keep their positions:
        // {5, 0, 7} becomes 5, null, 7.
        if (v == 0)
            pack_put_null(w.root());
        else
            pack_int(w.root(), v);
    }
    return w.finish();
}

ints_part_t& signed_values_part() { return g_signed; }
const std::vector<int32_t>& signed_values() { return g_signed.get(); }

int32_t signed_value_at(int32_t index)
{
    const std::vector<int32_t>& v = g_signed.get();
    // Reading beyond the end gives 0, the same as a stored 0. That is what lets set_signed_value
    // cut trailing zeros without any reader noticing.
    return index >= 0 && size_t(index) < v.size() ? v[size_t(index)] : 0;
}

void set_signed_value(int32_t index, int32_t value)
{
    // Writing the value already held stops here, before edit() marks the blob stale and before a
    // notification is sent. A negative index is ignored.
    if (index < 0 || signed_value_at(index) == value)
        return;
    std::vector<int32_t>& v = g_signed.edit();
    if (size_t(index) < v.size()) {
        v[size_t(index)] = value;
        // Trims the zeros that this write exposes at the end. With {5, 0, 7}, setting index 2 to 0
        // removes two elements and leaves {5}. The loop does nothing when the last value is not 0.
        while (!v.empty() && v.back() == 0)
            v.pop_back();
    } else {
        // value is not 0 here (a 0 beyond the end equals the current value).
        if (v.capacity() < size_t(index) + 1)
            v.reserve(size_t(index) + 10);
        // The index is at or past the end here, so this resize can only grow or keep the size.
        // With two values and index 5, it fills up to five elements with zeros and the push makes
        // the new value the sixth.
        v.resize(size_t(index), 0);
        v.push_back(value);
    }
    // Comes after the store, so whatever on_items_changed runs already reads the new value through
    // signed_value_at.
    if (index == active_player_id || index == granted_passive_id || index == granted_passive_unit)
        on_items_changed();
}

// Persistent reals and texts.

void reals_codec::reset(std::vector<double>& value) { value.clear(); }

// Works like ints_codec::decode: one output per element in order, appended to a value that must
// start out empty.
void reals_codec::decode(std::vector<double>& value, const packed_value_t& root)
{
    if (const array_t* a = root.array())
        for (const packed_value_t& e : *a)
            value.push_back(unpack_as_double(e, 0.0));
}

std::vector<uint8_t> reals_codec::encode(const std::vector<double>& value)
{
    value_writer_t w;
    for (double v : value) {
        // Negative zero also compares equal to 0.0, so it is written as null too and loses its
        // sign.
        if (v == 0.0)
            pack_put_null(w.root());
        else
            pack_double(w.root(), v);
    }
    return w.finish();
}

reals_part_t& real_values_part() { return g_reals; }
const std::vector<double>& real_values() { return g_reals.get(); }
std::vector<double>& real_values_for_write() { return g_reals.edit(); }

void texts_codec::reset(std::vector<tovel::shared_string>& value) { value.clear(); }

void texts_codec::decode(std::vector<tovel::shared_string>& value, const packed_value_t& root)
{
    if (const array_t* a = root.array())
        for (const packed_value_t& e : *a) {
            // The text is held in a local so that its pointer and size stay valid while the
            // shared_string is built from them.
            std::string text = value_to_text(e);
            value.emplace_back(text.c_str(), int(text.size()));
        }
}

std::vector<uint8_t> texts_codec::encode(const std::vector<tovel::shared_string>& value)
{
    value_writer_t w;
    for (const tovel::shared_string& t : value) {
        // Converts to UTF-8 (65001) from the thread's ANSI code page (3, CP_THREAD_ACP on
        // Windows). The length written must be that of the converted string: an accented letter of
        // one byte in a Western code page takes two in UTF-8.
        std::string utf8 = convert_code_page(65001, 3, t.c_str(), t.length());
        encoder_put_string(w.root(), utf8.c_str(), int(utf8.size()));
    }
    return w.finish();
}

texts_part_t& text_values_part() { return g_texts; }
const std::vector<tovel::shared_string>& text_values() { return g_texts.get(); }
std::vector<tovel::shared_string>& text_values_for_write() { return g_texts.edit(); }

tovel::shared_string text_value_at(int32_t index)
{
    const std::vector<tovel::shared_string>& v = g_texts.get();
    // Returns the text by value, so a later edit of the array does not invalidate what the caller
    // holds. An index out of range gives an empty text.
    return index >= 0 && size_t(index) < v.size() ? v[size_t(index)] : tovel::shared_string();
}

// Player level.

void level_codec::reset(level_record_t& value) { value = level_record_t{}; }

void level_codec::decode(level_record_t& value, const packed_value_t& root)
{
    const array_t* a = root.array();
    // The array may be null or short here; element() covers both. The fallback for the two levels
    // is 1, not 0, so a record lacking them still starts at the first level.
    value.level = read_int_value(element(a, 0), 1);
    value.best_level = read_int_value(element(a, 1), 1);
    value.exp = read_int_value(element(a, 2), 0);
}

std::vector<uint8_t> level_codec::encode(const level_record_t& value)
{
    value_writer_t w;
    pack_int(w.root(), value.level);
    pack_int(w.root(), value.best_level);
    pack_int(w.root(), value.exp);
    // A constant fourth element of the layout; decode reads only the first three.
    pack_int(w.root(), 0);
    return w.finish();
}

level_part_t& player_level_part() { return g_player_level; }
const level_record_t& player_level() { return g_player_level.get(); }
level_record_t& player_level_for_write() { return g_player_level.edit(); }

// Id sets and maps.

void id_set_codec::reset(std::set<int32_t>& value) { value.clear(); }

void id_set_codec::decode(std::set<int32_t>& value, const packed_value_t& root)
{
    if (const array_t* a = root.array())
        for (const packed_value_t& e : *a) {
            int32_t id = value_to_int(e, 0);
            // 0 is the fallback for an element that is not a number, so it cannot be told from a
            // real id 0 and both are dropped. Repeated ids collapse in the set.
            if (id != 0)
                value.insert(id);
        }
}

std::vector<uint8_t> id_set_codec::encode(const std::set<int32_t>& value)
{
    value_writer_t w;
    // A std::set iterates in ascending order, so equal sets give the same sequence whatever order
    // their ids were added in.
    write_ints(w.root(), value);
    return w.finish();
}

void id_map_codec::reset(id_map_value_t& value) { value.clear(); }

void id_map_codec::decode(id_map_value_t& value, const packed_value_t& root)
{
    const array_t* a = root.array();
    if (!a)
        return;
    // The array is flat, with keys at even positions and their values right after them. The pairs
    // 7, 2, 7, 5 leave 7 mapped to 5, because a later pair overwrites an earlier one.
    for (size_t i = 0; i < a->size(); i += 2) {
        // INT32_MIN marks an unreadable key, which leaves 0 usable as a key here, unlike in the id
        // sets. The pair is skipped whole, so the next key is still found at an even position.
        int32_t key = value_to_int((*a)[i], INT32_MIN);
        if (key == INT32_MIN)
            continue;
        // With an odd number of elements the last key has no partner, and element() returns null
        // for it instead of reading past the end.
        value[key] = read_int_value(element(a, i + 1), 0);
    }
}

std::vector<uint8_t> id_map_codec::encode(const id_map_value_t& value)
{
    value_writer_t w;
    for (const auto& [key, v] : value) {
        pack_int(w.root(), key);
        pack_int(w.root(), v);
    }
    return w.finish();
}

id_set_t& party_members() { return g_party_members; }
id_set_t& active_valets() { return g_active_valets; }
id_set_t& defeated_kinds() { return g_defeated_kinds; }
id_set_t& not_import_ids() { return g_not_import; }
id_map_t& capture_attempts() { return g_capture_attempts; }
id_map_t& valet_youriki_map() { return g_valet_youriki; }
id_map_t& youriki_rank_map() { return g_youriki_ranks; }
id_map_t& best_exp_map() { return g_best_exp; }

// Valets: seven columns.

void valets_codec::reset(valet_map_t& value) { value.clear(); }

void valets_codec::decode(valet_map_t& value, const packed_value_t& root)
{
    // The data is stored by column: column 0 holds the ids, 1 to 3 the level, best level and
    // experience, 4 to 6 youkon[1] to youkon[3]. Row i across the columns is one valet, and the id
    // column alone sets the number of rows.
    const array_t* cols = root.array();
    const array_t* ids = cols && !cols->empty() ? (*cols)[0].array() : nullptr;
    if (!ids)
        return;
    const array_t* col[7] = {};
    // A column that is absent or not an array stays null, and element() then reports each of its
    // rows as missing.
    for (size_t c = 0; c < 7; ++c)
        col[c] = c < cols->size() ? (*cols)[c].array() : nullptr;
    for (size_t i = 0; i < ids->size(); ++i) {
        int32_t id = value_to_int((*ids)[i], 0);
        if (id == 0)
            continue;
        // Creates the record with its defaults, or finds it again when an id repeats. The current
        // fields serve as fallbacks below, so a missing cell leaves the field as it was.
        valet_record_t& r = value[id];
        r.id = id;
        r.level = read_int_value(element(col[1], i), r.level);
        r.best_level = read_int_value(element(col[2], i), r.best_level);
        r.exp = read_int_value(element(col[3], i), r.exp);
        // f runs from 1, so youkon[1] comes from column 4 and youkon[3] from column 6. youkon[0]
        // has no column.
        for (int f = 1; f <= 3; ++f)
            r.youkon[f] = read_int_value(element(col[3 + f], i), r.youkon[f]);
    }
}

std::vector<uint8_t> valets_codec::encode(const valet_map_t& value)
{
    value_writer_t w;
    // Walks the whole map once for each column. The map must not change in between: the same
    // iteration order in every pass is what keeps row i on the same valet.
    for (int c = 0; c < 7; ++c) {
        encoder_t a = pack_begin_array(w.root());
        for (const auto& [id, r] : value) {
            int32_t v = c == 0 ? id : c == 1 ? r.level : c == 2 ? r.best_level : c == 3 ? r.exp : r.youkon[c - 3];
            pack_int(a, v);
        }
        pack_end_array(a);
    }
    return w.finish();
}

valets_part_t& valets() { return g_valets; }

// Inheritance map: an object keyed by the decimal id.

void inheritance_codec::reset(inheritance_map_t& value) { value.clear(); }

void inheritance_codec::decode(inheritance_map_t& value, const packed_value_t& root)
{
    const packed_value_t::object_t* o = root.object();
    if (!o)
        return;
    for (const auto& [key, member] : *o) {
        // strtol gives 0 for a key that does not begin with a number, and the test below then
        // skips the member along with a real id 0.
        int32_t id = int32_t(std::strtol(key.c_str(), nullptr, 10));
        const array_t* a = member.array();
        if (id == 0 || !a)
            continue;
        inheritance_t& r = value[id];
        r.youriki = read_int_value(element(a, 0), 0);
        r.youriki_rank = read_int_value(element(a, 1), 0);
        // The array is youriki, rank, three youkon, best experience: youkon[1] sits at position 2
        // and youkon[3] at 4, which leaves 5 for best_exp. This order differs from that of the
        // struct's fields, and encode must match it.
        for (int f = 1; f <= 3; ++f)
            r.youkon[f] = read_int_value(element(a, size_t(1 + f)), 0);
        r.youkon[0] = 0;
        r.best_exp = read_int_value(element(a, 5), 0);
    }
}

std::vector<uint8_t> inheritance_codec::encode(const inheritance_map_t& value)
{
    value_writer_t w = value_writer_t::make_object();
    for (const auto& [id, r] : value) {
        // The longest key, "-2147483648", needs 12 bytes with its terminator, so 16 are enough for
        // any id.
        char key[16];
        std::snprintf(key, sizeof key, "%d", int(id));
        // In an object each key has to be followed by exactly one value, here the array opened
        // next.
        encoder_put_key(w.root(), key);
        encoder_t a = pack_begin_array(w.root());
        pack_int(a, r.youriki);
        pack_int(a, r.youriki_rank);
        pack_int(a, r.youkon[1]);
        pack_int(a, r.youkon[2]);
        pack_int(a, r.youkon[3]);
        pack_int(a, r.best_exp);
        pack_end_array(a);
    }
    return w.finish();
}

inheritance_part_t& inheritance_map() { return g_inheritance; }

// Shortcuts: [[ten slots]].

void shortcuts_codec::reset(shortcuts_t& value) { value.fill(0); }

void shortcuts_codec::decode(shortcuts_t& value, const packed_value_t& root)
{
    const array_t* outer = root.array();
    const array_t* inner = outer && !outer->empty() ? (*outer)[0].array() : nullptr;
    if (!inner)
        return;
    // Bounded by both sizes: slots past the tenth in the data are ignored, and a shorter list
    // leaves the remaining slots as they were.
    for (size_t i = 0; i < value.size() && i < inner->size(); ++i)
        value[i] = value_to_int64_or((*inner)[i], 0);
}

std::vector<uint8_t> shortcuts_codec::encode(const shortcuts_t& value)
{
    value_writer_t w;
    // The slots go into an array of their own inside the root array, the nesting that decode
    // unwraps through outer and inner.
    encoder_t a = pack_begin_array(w.root());
    for (int64_t v : value)
        pack_int64(a, v);
    pack_end_array(a);
    return w.finish();
}

shortcuts_part_t& shortcuts() { return g_shortcuts; }

// Drop seeds.

void drop_seeds_codec::reset(drop_seeds_t& value)
{
    // This default is not a constant: each seed is drawn anew, so two resets normally give
    // different seeds.
    for (drop_seed_t& s : value) {
        uint32_t pair[2];
        seed_pair_from_global_random(pair);
        // pair[0] is the low word and pair[1] the high one. The cast before the shift is needed,
        // as shifting a 32-bit value by 32 is undefined. A pair of 1 and 2 gives
        // 0x0000000200000001.
        s.seed = (uint64_t(pair[1]) << 32) | pair[0];
        s.flag = false;
        s.counter = 0;
    }
}

void drop_seeds_codec::decode(drop_seeds_t& value, const packed_value_t& root)
{
    const array_t* a = root.array();
    for (size_t k = 0; k < 2; ++k) {
        // Each seed takes three consecutive elements: flag, counter, seed. The second one
        // therefore starts at element 3 and has its seed at element 5. Missing elements keep the
        // present values.
        drop_seed_t& s = value[k];
        if (const packed_value_t* e = element(a, 3 * k))
            s.flag = value_to_bool(*e, s.flag);
        s.counter = read_int_value(element(a, 3 * k + 1), s.counter);
        if (const packed_value_t* e = element(a, 3 * k + 2))
            if (e->is_scalar()) {
                // Read as an unsigned 64-bit number because a seed may use all its bits. If the
                // conversion fails, the seed already in place stays.
                value_result_t<uint64_t> r = encoded_value_to_uint64(e->element(), e->buffer_end(), e->pool().get());
                if (r.ok)
                    s.seed = r.value;
            }
    }
}

std::vector<uint8_t> drop_seeds_codec::encode(const drop_seeds_t& value)
{
    value_writer_t w;
    for (const drop_seed_t& s : value) {
        pack_put_bool(w.root(), s.flag);
        pack_int(w.root(), s.counter);
        // Takes the low word first and then the high word, the same split as in reset.
        w.write_uint64(uint32_t(s.seed), uint32_t(s.seed >> 32));
    }
    return w.finish();
}

drop_seeds_part_t& drop_seeds() { return g_drop_seeds; }

// Item containers.

void container_codec::reset(item_container_t& value) { value.reset(); }
// The layout of the entries belongs to these two shared functions, so a change there affects the
// bag, the storage and the delivery box alike.
void container_codec::decode(item_container_t& value, const packed_value_t& root) { decode_item_container(value, root); }
std::vector<uint8_t> container_codec::encode(const item_container_t& value) { return encode_item_container(value); }

container_part_t& bag() { return g_bag; }
container_part_t& storage() { return g_storage; }
container_part_t& delivery_box() { return g_delivery; }

// Latest result.

void latest_result_codec::reset(latest_result_t& value) { value = latest_result_t{}; }

void latest_result_codec::decode(latest_result_t& value, const packed_value_t& root)
{
    const array_t* a = root.array();
    // The fallback here is 0, whereas a reset leaves result at -1.
    value.result = read_int_value(element(a, 0), 0);
    value.value = read_int_value(element(a, 1), 0);
    value.flags = read_uint_value(element(a, 2), 0);
    const packed_value_t* b = element(a, 3);
    value.boss_alive = b ? value_to_bool(*b, false) : false;
}

std::vector<uint8_t> latest_result_codec::encode(const latest_result_t& value)
{
    value_writer_t w;
    pack_int(w.root(), value.result);
    pack_int(w.root(), value.value);
    pack_uint(w.root(), value.flags);
    pack_put_bool(w.root(), value.boss_alive);
    return w.finish();
}

latest_result_part_t& latest_result() { return g_latest_result; }

// Valet and party conditions.

void valet_condition_codec::reset(valet_condition_t& value) { value = valet_condition_t{}; }

void valet_condition_codec::decode(valet_condition_t& value, const packed_value_t& root)
{
    const array_t* a = root.array();
    // When the element is absent, hp keeps its present value, which after a reset is the largest
    // double and stands for unhurt.
    if (const packed_value_t* hp = element(a, 0))
        value.hp = unpack_as_double(*hp, value.hp);
    if (const packed_value_t* c = element(a, 1))
        if (const array_t* parts = c->array()) {
            // Stands in for each part that the array lacks, so decode_condition_map always gets
            // three values. Static, so one empty value serves all calls.
            static const packed_value_t none;
            decode_condition_map(value.conditions, parts->size() > 0 ? (*parts)[0] : none,
                                 parts->size() > 1 ? (*parts)[1] : none, parts->size() > 2 ? (*parts)[2] : none);
        }
    value.state = read_int_value(element(a, 2), 0);
}

std::vector<uint8_t> valet_condition_codec::encode(const valet_condition_t& value)
{
    value_writer_t w;
    pack_double(w.root(), value.hp);
    // The condition map gets its own nested array, so state stays at position 2 however much
    // encode_condition_map writes.
    encoder_t c = pack_begin_array(w.root());
    encode_condition_map(c, value.conditions);
    pack_end_array(c);
    pack_int(w.root(), value.state);
    return w.finish();
}

void party_condition_codec::reset(party_condition_t& value) { value = party_condition_t{}; }

void party_condition_codec::decode(party_condition_t& value, const packed_value_t& root)
{
    const array_t* a = root.array();
    // The first element is accessed directly below, so an empty array has to be ruled out along
    // with a missing one.
    if (!a || a->empty())
        return;
    // Element 0 holds the party's own values. If it is not an array they keep their defaults, and
    // the valets after it are still read.
    if (const array_t* head = (*a)[0].array()) {
        if (const packed_value_t* e = element(head, 0))
            value.hp = unpack_as_double(*e, value.hp);
        value.mp = read_int_value(element(head, 1), value.mp);
        value.satiety = read_int_value(element(head, 2), value.satiety);
        if (const packed_value_t* e = element(head, 3))
            value.gauge = float(unpack_as_double(*e, value.gauge));
        if (const packed_value_t* c = element(head, 4))
            if (const array_t* parts = c->array()) {
                static const packed_value_t none;
                decode_condition_map(value.conditions, parts->size() > 0 ? (*parts)[0] : none,
                                     parts->size() > 1 ? (*parts)[1] : none, parts->size() > 2 ? (*parts)[2] : none);
            }
    }
    // Starts at 1 because element 0 is the head. Each further element is a pair of valet id and
    // encoded condition; malformed pairs and id 0 are skipped one by one.
    for (size_t i = 1; i < a->size(); ++i) {
        const array_t* v = (*a)[i].array();
        if (!v || v->size() < 2)
            continue;
        int32_t id = value_to_int((*v)[0], 0);
        byte_range_t bytes = value_to_binary((*v)[1]);
        if (id == 0)
            continue;
        // The condition is handed over still encoded. The valet's own part runs
        // valet_condition_codec on it when it is needed, so its layout is not looked at here.
        value.valets[id].set_blob(bytes.first, bytes.end);
    }
}

std::vector<uint8_t> party_condition_codec::encode(const party_condition_t& value)
{
    value_writer_t w;
    encoder_t head = pack_begin_array(w.root());
    pack_double(head, value.hp);
    pack_int(head, value.mp);
    pack_int(head, value.satiety);
    pack_float(head, value.gauge);
    encoder_t c = pack_begin_array(head);
    encode_condition_map(c, value.conditions);
    pack_end_array(c);
    pack_end_array(head);
    for (const auto& [id, part] : value.valets) {
        encoder_t v = pack_begin_array(w.root());
        pack_int(v, id);
        // blob() is not const, since it may have to encode a valet that changed; hence the cast. A
        // changed valet reaches the party's bytes only when this encode runs again.
        const std::vector<uint8_t>& blob = const_cast<valet_condition_part_t&>(part).blob();
        encoder_put_binary(v, blob.data(), blob.data() + blob.size());
        pack_end_array(v);
    }
    return w.finish();
}

party_condition_part_t& party_condition()
{
    // The first call creates the record, after which party_condition_if_exists() no longer returns
    // null. Code that only wants to know whether one exists must not call this.
    if (!g_party_condition) {
        g_party_condition = std::make_unique<party_condition_part_t>();
        g_party_condition->reset();
    }
    return *g_party_condition;
}

party_condition_part_t* party_condition_if_exists() { return g_party_condition.get(); }

void install_party_condition(std::unique_ptr<party_condition_part_t> record)
{
    // Destroys the previous record, so references obtained earlier from party_condition() become
    // invalid. After installing null, the next call there starts a default record.
    g_party_condition = std::move(record);
}

// The scripts' selected entry.

void select_container_entry(item_container_t* container, int32_t index)
{
    // The copy has to go first: selected_container_entry() prefers it and would otherwise keep
    // returning the old item instead of the new choice.
    g_selection.cached.reset();
    // An invalid choice clears the selection and does not keep the former one. With three entries,
    // index 3 selects nothing.
    if (container && index >= 0 && size_t(index) < container->entries.size()) {
        g_selection.container = container;
        g_selection.index = index;
    } else {
        g_selection.container = nullptr;
        g_selection.index = -1;
    }
}

item_t* selected_container_entry()
{
    if (g_selection.cached)
        return g_selection.cached.get();
    // The index is checked again on each call, because the container may have shrunk since the
    // selection. It is a position, not an identity: removing an earlier entry makes it name a
    // different item.
    if (g_selection.container && g_selection.index >= 0 &&
        size_t(g_selection.index) < g_selection.container->entries.size())
        return &g_selection.container->entries[size_t(g_selection.index)];
    return nullptr;
}

// The new copy is made before the old one is freed, so item may be the currently cached entry
// itself. The container and index stay set but are hidden behind the copy.
void cache_selected_entry(const item_t& item) { g_selection.cached = std::make_unique<item_t>(item); }

void drop_selected_entry()
{
    g_selection.cached.reset();
    g_selection.container = nullptr;
    g_selection.index = -1;
}

void reset_parts_values()
{
    // Resets the parts directly and not through set_signed_value, so its call of on_items_changed
    // is not made. g_latest_result and g_party_condition are not touched here.
    g_signed.reset();
    g_reals.reset();
    g_texts.reset();
    g_bag.reset();
    g_storage.reset();
    g_delivery.reset();
    g_not_import.reset();
    g_inheritance.reset();
    // The selection refers to a position in a container whose contents were just reset, so it is
    // dropped with them, together with any cached copy.
    drop_selected_entry();
    g_shortcuts.reset();
    g_best_exp.reset();
    g_defeated_kinds.reset();
    g_valets.reset();
    g_active_valets.reset();
    g_capture_attempts.reset();
    g_valet_youriki.reset();
    g_youriki_ranks.reset();
    g_party_members.reset();
    g_player_level.reset();
    reset_passive_caches();
    g_drop_seeds.reset();
}

} // namespace tovel::data
