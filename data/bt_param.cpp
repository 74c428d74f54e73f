// The btParam parameter table and its weighted id lists.
#include "data/bt_param.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "data/file_loading.h"
#include "data/values.h"
#include "foundation/tlib/value_text.h"

namespace tovel::data {

namespace {

// entries points into root, and root's scalars point into buffer, so the three must live and go
// together. A copy would have two owners free the same buffer.
struct table_t {
    void* buffer = nullptr;
    packed_value_t root;
    std::map<int32_t, const packed_value_t*> entries;
    ~table_t() { free_loaded_file(buffer); }
};

std::unique_ptr<table_t> g_table;

// Where a member's first number or text sits in the file. The decoded object forgets the order
// of its members, but their scalars still point into the loaded file, whose bytes keep it. A member
// without any scalar (an empty array) has no place and sorts last; it weighs nothing anyway.
const uint8_t* first_stored_byte(const packed_value_t& value)
{
    std::vector<const packed_value_t*> pending{&value};
    const uint8_t* first = nullptr;
    // std::less orders pointers totally even where the built-in comparison leaves the result
    // unspecified.
    std::less<const uint8_t*> before;
    // Walks the whole value with an explicit stack. The order of the visits does not matter
    // because only the lowest address is kept.
    while (!pending.empty()) {
        const packed_value_t* v = pending.back();
        pending.pop_back();
        if (const uint8_t* element = v->element()) {
            if (!first || before(element, first))
                first = element;
        } else if (const packed_value_t::array_t* a = v->array()) {
            for (const packed_value_t& e : *a)
                pending.push_back(&e);
        } else if (const packed_value_t::object_t* o = v->object()) {
            for (const auto& member : *o)
                pending.push_back(&member.second);
        }
    }
    return first;
}

bool stored_before(const packed_value_t& a, const packed_value_t& b)
{
    const uint8_t* pa = first_stored_byte(a);
    const uint8_t* pb = first_stored_byte(b);
    // A member with a place sorts before one without. Two without a place compare as equal, which
    // keeps this a valid ordering for the sort.
    if (!pa || !pb)
        return pa && !pb;
    return std::less<const uint8_t*>()(pa, pb);
}

// Stands in for a missing record, so find_bt_param can return a reference and its callers need no
// null test.
const packed_value_t& empty_param()
{
    static const packed_value_t empty(packed_value_t::kind_t::object, nullptr);
    return empty;
}

// Booleans and texts do not count as numbers, so the param readers pass over them or answer the
// default.
bool is_numeric(const packed_value_t& v)
{
    if (!v.is_scalar() || v.element() >= v.buffer_end())
        return false;
    uint8_t type = *v.element() & 0x0F;
    return type == 4 || type == 5 || type == 6;
}

std::string key_text(const value_key_t& key) { return std::string(key.c_str(), size_t(key.length())); }

void load()
{
    auto table = std::make_unique<table_t>();
    size_t size = 0;
    table->buffer = load_localized_file(data_table_path(L"btParam").c_str(), size);
    if (table->buffer) {
        const uint8_t* first = static_cast<const uint8_t*>(table->buffer);
        const uint8_t* cursor = first;
        table->root = decode_value(cursor, first + size, false);
        if (const packed_value_t::object_t* o = table->root.object())
            for (const auto& [key, value] : *o) {
                if (!value.is_object())
                    continue;
                int32_t id = int32_t(std::strtol(key.c_str(), nullptr, 10));
                // strtol gives 0 for a key that is not a number, so this drops such keys along
                // with a literal "0". When two keys parse to the same id, emplace keeps the first
                // one met.
                if (id != 0)
                    table->entries.emplace(id, &value);
            }
    }
    // Installed even when the file is missing or has another root type, so the load is not
    // repeated on each lookup.
    g_table = std::move(table);
}

} // namespace

// The reference to a found record is valid until release_bt_param, which frees the table; the next
// call then loads it again.
const packed_value_t& find_bt_param(int32_t id)
{
    if (!g_table)
        load();
    auto it = g_table->entries.find(id);
    return it != g_table->entries.end() ? *it->second : empty_param();
}

void release_bt_param() { g_table.reset(); }

// A single number serves for whatever index is asked. In an array, the search runs forward from
// index to the next number, and an index past the end takes the last element. For [3, "x", 7],
// index 0 gives 3, while 1 and 5 both give 7. If the last element is not a number, an index past
// the end gives the default without looking back.
double param_number_at(const packed_value_t& object, const char* name, double def, uint32_t index)
{
    const packed_value_t* m = object.find(name);
    if (!m)
        return def;
    if (const packed_value_t::array_t* a = m->array()) {
        if (index < a->size()) {
            for (size_t i = index; i < a->size(); ++i)
                if (is_numeric((*a)[i]))
                    return unpack_as_double((*a)[i], def);
            return def;
        }
        if (!a->empty() && is_numeric(a->back()))
            return unpack_as_double(a->back(), def);
        return def;
    }
    if (is_numeric(*m))
        return unpack_as_double(*m, def);
    return def;
}

double param_number(const packed_value_t& object, const char* name, double def)
{
    return param_number_at(object, name, def, 0);
}

// Picks one object of the "deliverable" array by the same rule as param_number_at: the first
// object at or after index, or the last element when index is past the end. Its keys are weights
// and its values are one id or an array of ids. Without a usable object the list is empty.
weighted_id_list_t deliverable_list(const packed_value_t& object, uint32_t index, bool split)
{
    weighted_id_list_t list;
    const packed_value_t* m = object.find("deliverable");
    const packed_value_t::array_t* a = m ? m->array() : nullptr;
    if (!a)
        return list;
    const packed_value_t* chosen = nullptr;
    if (index < a->size()) {
        for (size_t i = index; i < a->size() && !chosen; ++i)
            if ((*a)[i].is_object())
                chosen = &(*a)[i];
    } else if (!a->empty() && a->back().is_object()) {
        chosen = &a->back();
    }
    if (!chosen)
        return list;
    // Members in the order they are stored: a draw over the list must follow the file, so "10"
    // stored before "2" is tried first.
    std::vector<std::pair<std::string, const packed_value_t*>> members;
    for (const auto& [key, value] : *chosen->object())
        members.emplace_back(key_text(key), &value);
    // Members without a place compare as equal, and the stable sort leaves them in the order the
    // decoded object gave.
    std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) {
        return stored_before(*a.second, *b.second);
    });
    for (const auto& [key, value] : members) {
        // A weight is a whole decimal number; a malformed key ("1.5x", "") counts as no weight.
        char* end = nullptr;
        const double weight_read = std::strtod(key.c_str(), &end);
        // Written as a negated comparison so that a NaN is rejected together with zero and
        // negative weights.
        if (key.empty() || end != key.c_str() + key.size() || !(weight_read > 0.0))
            continue;
        double weight = weight_read;
        if (const packed_value_t::array_t* ids = value->array(); ids && !ids->empty()) {
            // For key "30" with ids [101, 102, 103], split gives each id 10, otherwise each gets
            // the full 30. The divisor counts zero ids too: [101, 0, 103] gives two entries of 10,
            // and the share of the skipped id is not handed to the others.
            if (split)
                weight /= double(ids->size());
            for (const packed_value_t& e : *ids) {
                int32_t id = value_to_int(e, 0);
                if (id != 0)
                    list.add(weight, id);
            }
        } else {
            int32_t id = value_to_int(*value, 0);
            if (id != 0)
                list.add(weight, id);
        }
    }
    return list;
}

// Ids are taken unsplit, so each one carries the full weight of its key. An id that btUnit does
// not know is left out.
weighted_unit_list_t resolve_unit_entries(const packed_value_t& object, uint32_t index)
{
    weighted_unit_list_t out;
    for (const weighted_id_t& e : deliverable_list(object, index, false).entries)
        if (const info::unitinf_t* u = tables::btUnit.find(e.id)) {
            out.entries.push_back({e.weight, u});
            // Summed over the resolved units only, so that the total matches the entries. With
            // weights 30 and 70, where the second id is unknown, the total is 30.
            out.total += e.weight;
        }
    return out;
}

} // namespace tovel::data
