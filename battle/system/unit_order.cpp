// The companions' order keys: a key is a number and a flag (keys with the flag clear come
// first). `ordered_units` holds each companion under its key folded into one word, the flag in
// the top bit, so that the map's order is the keys' order; `turn_keys` keeps {number, flag} by
// serial for the turn flow.
#include <algorithm>

#include "battle/system/system.h"

namespace tovel::battle {

namespace {

using key_t = std::pair<uint32_t, bool>;

// The number keeps its low 31 bits because the top bit carries the flag: {5, true} folds to
// 0x80000005.
uint32_t fold(key_t key)
{
    return (key.second ? 0x80000000u : 0u) | (key.first & 0x7FFFFFFFu);
}

key_t unfold(uint32_t word)
{
    return {word & 0x7FFFFFFFu, (word & 0x80000000u) != 0};
}

bool key_less(key_t a, key_t b)
{
    // A clear flag outranks the number, so {9, false} comes before {2, true}.
    return a.second != b.second ? !a.second : a.first < b.first;
}

struct keyed_unit_t {
    system_t::unit_ptr unit;
    key_t key;
};

} // namespace

// Reads `turn_keys` first and walks `ordered_units` when the serial has no entry there. A unit in
// neither gets {0, false}, which cannot be told from a stored key of that value.
std::pair<uint32_t, bool> system_t::order_key_of(const unit::unit_t& unit) const
{
    auto it = turn_keys.find(uint32_t(unit.serial));
    if (it != turn_keys.end())
        return {uint32_t(it->second.first), it->second.second != 0};
    for (const auto& [word, weak] : ordered_units)
        if (weak.lock().get() == &unit)
            return unfold(word);
    return {0, false};
}

// A companion already held keeps its stored key and the arguments are ignored; `turn_keys` is
// written again from that key.
void system_t::register_unit_keyed(const unit_ptr& unit, uint32_t number, bool flag)
{
    if (!unit)
        return;
    logic::walk_scope_t scope(walk_depth);
    key_t key{number, flag};
    bool present = false;
    for (const auto& [word, weak] : ordered_units)
        if (weak.lock() == unit) {
            present = true;
            key = unfold(word);
            break;
        }
    if (!present) {
        // A key whose holder still lives is not taken over: the newcomer goes behind the last
        // entry and takes its flag too. With {1, false} and {4, true} held, asking for {1, false}
        // gives {5, true}. An expired holder is overwritten.
        auto taken = ordered_units.find(fold(key));
        if (taken != ordered_units.end() && !taken->second.expired()) {
            const key_t greatest = unfold(ordered_units.rbegin()->first);
            key = {greatest.first + 1, greatest.second};
        }
        ordered_units[fold(key)] = unit;
    }
    turn_keys[uint32_t(unit->serial)] = {int32_t(key.first), key.second ? 1 : 0};
    if (unit->data)
        units_by_id[unit->data->id] = unit;
}

void system_t::normalize_unit_order()
{
    logic::walk_scope_t scope(walk_depth);
    std::vector<keyed_unit_t> list;
    for (const auto& [word, weak] : ordered_units)
        if (auto u = weak.lock())
            list.push_back({u, unfold(word)});
    bool unordered = false;
    for (size_t i = 1; i < list.size(); ++i)
        if (key_less(list[i].key, list[i - 1].key))
            unordered = true;
    if (unordered)
        std::stable_sort(list.begin(), list.end(),
                         [](const keyed_unit_t& a, const keyed_unit_t& b) { return key_less(a.key, b.key); });
    // Compares with the already corrected predecessor, so numbers 3, 3, 4 under one flag would
    // become 3, 4, 5.
    for (size_t i = 1; i < list.size(); ++i)
        if (!key_less(list[i - 1].key, list[i].key))
            list[i].key = {list[i - 1].key.first + 1, list[i - 1].key.second};
    // The list holds strong pointers, so the clear drops expired entries and no living companion.
    ordered_units.clear();
    for (const keyed_unit_t& e : list) {
        ordered_units[fold(e.key)] = e.unit;
        turn_keys[uint32_t(e.unit->serial)] = {int32_t(e.key.first), e.key.second ? 1 : 0};
    }
}

void system_t::reorder_valets(std::vector<unit_ptr> companions)
{
    companions.erase(std::remove(companions.begin(), companions.end(), nullptr), companions.end());
    std::vector<keyed_unit_t> list;
    for (const unit_ptr& u : companions)
        list.push_back({u, order_key_of(*u)});
    std::stable_sort(list.begin(), list.end(),
                     [](const keyed_unit_t& a, const keyed_unit_t& b) { return key_less(a.key, b.key); });
    key_t current{0, false};
    if (!ordered_units.empty())
        current = unfold(ordered_units.rbegin()->first);
    // Keys that do not come after `current` are moved behind it. With {4, false} as the greatest,
    // newcomers keyed {2, false} and {6, false} get {5, false} and {6, false}.
    for (keyed_unit_t& e : list) {
        if (!key_less(current, e.key))
            e.key = {current.first + 1, current.second};
        turn_keys.erase(uint32_t(e.unit->serial));
        register_unit_keyed(e.unit, e.key.first, e.key.second);
        // Read back, since registration may have stored another key than the one passed.
        current = order_key_of(*e.unit);
    }
    normalize_unit_order();
}

uint32_t system_t::player_serial_or_zero()
{
    const auto player = get_player();
    return player ? uint32_t(player->serial) : 0;
}

} // namespace tovel::battle
