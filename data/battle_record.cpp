// The battle record: its lifetime, its inline saved form and the choice operations.
#include "data/battle_record.h"

#include "data/values.h"

namespace tovel::data {

namespace {

using array_t = packed_value_t::array_t;

// Keeps the one battle record, counts its actions and choices, and converts it to and from a
// packed array. The accessors below share this pointer: battle_record creates the record on
// demand, while install and destroy replace or free it, which ends any reference handed out
// before. The saved form has no field names, so write_battle_record and read_battle_record must
// agree on the ten positions, 0 to 9. The reader takes missing elements and falls back to
// defaults.
std::unique_ptr<battle_record_t> g_record;

// An index past the end gives null instead of failing, which lets the reader accept arrays shorter
// than the writer makes.
const packed_value_t* element(const array_t* a, size_t i)
{
    return a && i < a->size() ? &(*a)[i] : nullptr;
}

std::unique_ptr<reserve_t<0>> make_reserve(int32_t kind)
{
    switch (kind) {
    case 1:
        return std::make_unique<reserve_t<1>>();
    case 2:
        return std::make_unique<reserve_t<2>>();
    case 3:
        return std::make_unique<reserve_t<3>>();
    // Kind 0, the reader's state before it has met a kind number, ends here and yields no record.
    default:
        return nullptr;
    }
}

} // namespace

void reserve_t<0>::renumber(const std::map<int32_t, int32_t>& map)
{
    // Looks up once and does not follow chains: with 10 to 20 and 20 to 30 in the map, a value of
    // 10 becomes 20. Only the first value is renumbered, and one without a mapping stays.
    auto it = map.find(values[0]);
    if (it != map.end())
        values[0] = it->second;
}

void reserve_t<0>::write(encoder_t& array) const
{
    for (int32_t v : values)
        pack_int(array, v);
}

void reserve_t<2>::write(encoder_t& array) const
{
    // The common values come first because the reader expects them at positions 0 to 2 and the
    // extra at position 3.
    reserve_t<0>::write(array);
    pack_int(array, extra);
}

void reserve_t<3>::write(encoder_t& array) const
{
    reserve_t<0>::write(array);
    pack_int(array, extra[0]);
    pack_int(array, extra[1]);
}

void battle_record_t::begin_action()
{
    // An action advances both counters, while record_choice advances only the step counter: one
    // action with two choices adds 3 steps and 1 action. The last id and value carry over into the
    // new action.
    ++step_counter;
    ++action_counter;
    recorded = false;
    choices.clear();
}

battle_record_t& battle_record()
{
    if (!g_record)
        g_record = std::make_unique<battle_record_t>();
    return *g_record;
}

// Does not create a record, so callers can test whether one exists.
battle_record_t* battle_record_if_exists() { return g_record.get(); }
void install_battle_record(std::unique_ptr<battle_record_t> record) { g_record = std::move(record); }
void destroy_battle_record() { g_record.reset(); }

void write_battle_record(encoder_t& parent, const battle_record_t& r)
{
    encoder_t a = pack_begin_array(parent);
    pack_int(a, r.last_satiety);
    if (r.pairs.empty()) {
        // An empty list is written as null rather than left out, so the fields after it keep their
        // positions.
        pack_put_null(a);
    } else {
        encoder_t p = pack_begin_array(a);
        // The leading number is the width of one group in the flat list: the pairs (5, 7) and (6,
        // 8) become [2, 5, 7, 6, 8].
        pack_int(p, 2);
        for (const auto& [x, y] : r.pairs) {
            pack_int(p, x);
            pack_uint(p, y);
        }
        pack_end_array(p);
    }
    pack_put_bool(a, r.recorded);
    pack_int(a, r.step_counter);
    pack_uint(a, r.last_id);
    pack_int(a, r.last_value);
    if (r.queue.empty()) {
        pack_put_null(a);
    } else {
        encoder_t q = pack_begin_array(a);
        for (uint32_t v : r.queue)
            pack_uint(q, v);
        pack_end_array(q);
    }
    pack_int(a, r.action_counter);
    if (r.choices.empty()) {
        pack_put_null(a);
    } else {
        encoder_t c = pack_begin_array(a);
        for (const auto& [key, p] : r.choices) {
            encoder_t e = pack_begin_array(c);
            pack_int(e, key);
            pack_uint(e, p.first);
            pack_int(e, p.second);
            pack_end_array(e);
        }
        pack_end_array(c);
    }
    if (r.reserves.empty()) {
        pack_put_null(a);
    } else {
        encoder_t list = pack_begin_array(a);
        // A kind number is written only when it changes, and the records after it belong to that
        // kind: two of kind 1 and one of kind 3 give [1, [..], [..], 3, [..]]. Starting from 0
        // makes the first record's kind differ and so be written.
        int32_t previous = 0;
        for (const auto& [kind, record] : r.reserves) {
            if (kind != previous) {
                pack_int(list, kind);
                previous = kind;
            }
            encoder_t e = pack_begin_array(list);
            record->write(e);
            pack_end_array(e);
        }
        pack_end_array(list);
    }
    pack_end_array(a);
}

std::unique_ptr<battle_record_t> read_battle_record(const packed_value_t& value)
{
    auto r = std::make_unique<battle_record_t>();
    const array_t* a = value.array();
    // A value that is not an array gives a freshly initialised record, never null.
    if (!a)
        return r;
    r->last_satiety = read_int_value(element(a, 0), r->last_satiety);
    if (const packed_value_t* e = element(a, 1))
        if (const array_t* p = e->array()) {
            int32_t width = p->empty() ? 0 : value_to_int((*p)[0], 0);
            // The step follows the stored width, so groups wider than 2 are read by their first
            // two numbers and the rest is skipped. A width below 2 drops the whole list, which
            // also keeps the step from being 0.
            if (width >= 2)
                for (size_t i = 1; i < p->size(); i += size_t(width)) {
                    int32_t x = value_to_int((*p)[i], 0);
                    uint32_t y = read_uint_value(element(p, i + 1), 0xFFFFFFFFu);
                    // A group with x of 0 or y of 0xFFFFFFFF is left out; these are also the
                    // fallbacks for unreadable numbers.
                    if (x != 0 && y != 0xFFFFFFFFu)
                        r->pairs.emplace_back(x, y);
                }
        }
    if (const packed_value_t* e = element(a, 2))
        r->recorded = value_to_bool(*e, false);
    r->step_counter = read_int_value(element(a, 3), 0);
    r->last_id = read_uint_value(element(a, 4), 0xFFFFFFFFu);
    r->last_value = read_int_value(element(a, 5), -1);
    if (const packed_value_t* e = element(a, 6))
        if (const array_t* q = e->array())
            for (const packed_value_t& v : *q) {
                uint32_t x = value_to_uint(v, 0xFFFFFFFFu);
                if (x != 0xFFFFFFFFu)
                    r->queue.push_back(x);
            }
    r->action_counter = read_int_value(element(a, 7), 0);
    if (const packed_value_t* e = element(a, 8))
        if (const array_t* c = e->array())
            for (const packed_value_t& v : *c) {
                const array_t* t = v.array();
                int32_t key = t && !t->empty() ? value_to_int((*t)[0], 0) : 0;
                // Entries that are not arrays, are empty or have key 0 are skipped before the map
                // is touched, so they leave no blank choice behind.
                if (key == 0)
                    continue;
                choice_pair_t& p = r->choices[key];
                // Each fallback is the value already in the map, so a short entry keeps the
                // defaults, or what an earlier entry with the same key set.
                p.first = read_uint_value(element(t, 1), p.first);
                p.second = read_int_value(element(t, 2), p.second);
            }
    if (const packed_value_t* e = element(a, 9))
        if (const array_t* list = e->array()) {
            int32_t kind = 0;
            for (const packed_value_t& v : *list) {
                // A bare number sets the kind for the arrays that follow. One outside 1 to 3 is
                // ignored, and the previous kind stays in force.
                if (v.is_scalar()) {
                    int32_t k = value_to_int(v, 0);
                    if (k >= 1 && k <= 3)
                        kind = k;
                    continue;
                }
                const array_t* fields = v.array();
                std::unique_ptr<reserve_t<0>> record = fields ? make_reserve(kind) : nullptr;
                if (!record)
                    continue;
                for (size_t i = 0; i < 3; ++i)
                    record->values[i] = read_int_value(element(fields, i), 0);
                // The casts here and below are valid because make_reserve built the record from
                // this same kind.
                if (kind == 2)
                    static_cast<reserve_t<2>&>(*record).extra = read_int_value(element(fields, 3), 0);
                if (kind == 3) {
                    auto& r3 = static_cast<reserve_t<3>&>(*record);
                    // Missing extras of kind 3 become -1, whereas the extra of kind 2 becomes 0.
                    r3.extra[0] = read_int_value(element(fields, 3), -1);
                    r3.extra[1] = read_int_value(element(fields, 4), -1);
                }
                r->reserves.emplace(kind, std::move(record));
            }
        }
    return r;
}

int32_t record_choice(battle_record_t& record, uint32_t id, int32_t value)
{
    record.last_id = id;
    record.last_value = value;
    record.recorded = true;
    ++record.step_counter;
    // Hands the value back so the caller can record and use it in one expression.
    return value;
}

void set_choice_entry(std::map<int32_t, choice_pair_t>& table, int32_t key, uint32_t first, int32_t second)
{
    // Replaces both halves of an existing entry.
    table[key] = choice_pair_t{first, second};
}

choice_pair_t* find_choice_entry(std::map<int32_t, choice_pair_t>& table, int32_t key)
{
    // Uses find because the index operator would insert an empty entry, which would then be saved
    // with the record. The pointer holds until that entry is erased, as by begin_action clearing
    // the choices.
    auto it = table.find(key);
    return it != table.end() ? &it->second : nullptr;
}

} // namespace tovel::data
