// Item containers: the bag, the storage and the delivery box (and the camp's temporary ones).
// Entries keep the order the menus show: new entries go to the end and an erased entry closes
// its gap. limit is the number of entries the container may hold, compared unsigned (-1 = no
// limit).
//
// Result codes of the tests: 0 allowed, 1 not valid for a container (or not equippable), 2 done
// and locked on the wearer (equip), 4 not an entry of this container, 5 full, 6 same container,
// 7 not equipment / cannot wear it, 8 no unit, 9 locked equipment in the way.
//
// Every operation that takes the owner off an equipped item sends on_items_changed, so the
// passive caches follow. No operation locks: callers that can meet a running battle hold
// global_lock. Entry pointers are invalidated by any operation that adds or erases entries.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "data/item.h"
#include "data/script_hooks.h"

namespace tovel::data {

class item_container_t {
public:
    using entries_t = std::vector<item_t>;

    item_container_t() = default;
    explicit item_container_t(container_kind kind) : kind_(kind) {}

    entries_t entries;
    int32_t limit = -1;

    container_kind kind() const { return kind_; }
    size_t size() const { return entries.size(); }
    item_t* begin() { return entries.data(); }
    item_t* end() { return entries.data() + entries.size(); }
    const item_t* begin() const { return entries.data(); }
    const item_t* end() const { return entries.data() + entries.size(); }
    // True when the pointer is an element of this container.
    bool contains(const item_t* entry) const;

    // Empties the container and sets the limit its kind gets (the bag and the storage ask the
    // script; others -1).
    void reset();
    // Appends a copy (the payload the flags say).
    item_t* append_copy(const item_t& item);

    int32_t can_add(const item_t& item) const;
    // Merges into stacks of the same kind, appends the rest; no admission test.
    item_t* add_or_stack(const item_t& item);
    int32_t can_erase(const item_t* entry) const;
    // Takes one unit (force: the whole entry); true when the entry still exists.
    bool remove_one(item_t* entry, bool force);
    int32_t check_transfer(item_container_t& source, const item_t* entry) const;

    struct add_result_t {
        bool remains = false;
        item_t* target = nullptr;
    };
    // Moves one unit of entry from source (all: as many as fit). The caller tests first.
    void add_entry(add_result_t& result, item_container_t& source, item_t* entry, bool all);
    // Moves every movable entry; moved counts the move steps; true when source ended empty.
    bool move_all(item_container_t& source, int32_t& moved);
    // The dry run of move_all on copies.
    bool can_move_all(const item_container_t& source, int32_t& moved) const;
    // The preferred entry for an item id, or end().
    item_t* find_preferred(int32_t id, int32_t level, int32_t owner);
    // Fills partial stacks from later entries of the same kind, one unit at a time.
    void merge_stacks();

    // Equipment.
    int32_t can_equip(const item_t& item, const item_t* entry, int32_t unit_id) const;
    // Returns 1 done, 2 done and locked. With effects the item becomes identified and a record
    // that locks when worn locks it unless lock_guard answers true.
    int32_t equip(item_t* entry, int32_t unit_id, bool with_effects, const std::function<bool()>& lock_guard);
    int32_t can_unequip(const item_t* entry) const;
    void unequip(item_t* entry);
    item_t* find_equipment_of(int32_t unit_id);
    item_t* find_armour_of(int32_t unit_id);
    // slot 0 weapon, 1 armour, 2 accessory; end() for any other slot.
    item_t* find_worn(int32_t unit_id, int32_t slot);

private:
    container_kind kind_ = container_kind::other;
};

// Empties a container and sets its limit (the reset of the containers).
void reset_item_container(item_container_t& container);

// Encoded form: [limit, one array per entry with a non-zero id].
std::vector<uint8_t> encode_item_container(const item_container_t& container);
// Resets the container first (its kind's limit), then reads the saved limit and entries; the
// delivery box keeps the limit -1.
void decode_item_container(item_container_t& container, const packed_value_t& root);

} // namespace tovel::data
