// Item container operations: admission, stacking, removal, transfers, merging and equipment.
#include "data/item_container.h"

#include <algorithm>
#include <set>

#include "data/passives.h"
#include "data/values.h"

namespace tovel::data {

namespace {

// Room left in an entry of the same kind (equipment counts as a full stack of 1).
int32_t stack_room(const item_t& entry)
{
    // Can be zero or negative when a stack is at or over its limit (limit 99, count 100 gives -1),
    // so callers must test for a positive result before using it.
    return stack_limit(entry.info) - entry.stack_count();
}

// Takes one unit from an entry: a stack shrinks, anything else is erased (an equipped,
// unlocked item loses its owner first). True when the entry still exists.
bool take_one_unit(item_container_t& c, item_t* entry, bool force)
{
    // Only a plain stack of two or more shrinks. With force, or at the last unit, control falls
    // through to the erase below.
    if (!force && !entry->is_equipment() && entry->count > 1) {
        --entry->count;
        return true;
    }
    // The owner is cleared and the change sent while the entry is still in the vector; after the
    // erase the pointer would no longer name this item.
    if (entry->is_equipment() && entry->owner != 0 && !entry->is_locked_on_owner()) {
        entry->owner = 0;
        on_items_changed();
    }
    c.entries.erase(c.entries.begin() + (entry - c.begin()));
    return false;
}

} // namespace

bool item_container_t::contains(const item_t* entry) const
{
    // Tests the address alone and never reads through the pointer, so it can run before an entry
    // is dereferenced. end() is not an element.
    return entry >= begin() && entry < end();
}

void item_container_t::reset()
{
    entries.clear();
    limit = container_reset_limit(kind_);
}

void reset_item_container(item_container_t& container)
{
    container.reset();
}

item_t* item_container_t::append_copy(const item_t& item)
{
    // Only the payload chosen by the equipment bit is carried over; the other half keeps its
    // defaults, so equipment is stored with count 0 and a plain item with owner 0.
    item_t copy;
    copy.id = item.id;
    copy.info = item.info;
    copy.flags = item.flags;
    if (item.is_equipment()) {
        copy.owner = item.owner;
        copy.level = item.level;
        copy.appends[0] = item.appends[0];
        copy.appends[1] = item.appends[1];
    } else {
        copy.count = item.count;
        copy.rot = item.rot;
    }
    entries.push_back(copy);
    return &entries.back();
}

int32_t item_container_t::can_add(const item_t& item) const
{
    if (item.id == 0)
        return 1;
    if (item.info) {
        // An item that has a record must agree with it, both in id and in being equipment or
        // plain. An item without a record skips these tests.
        if (item.info->id != item.id)
            return 1;
        if (item.is_equipment() ? !item.info->is_equipment() : !item.info->is_plain_item())
            return 1;
    }
    if (!item.is_equipment() && item.count <= 0)
        return 1;
    // A free entry is enough whatever the count, so stacks are not looked at. The limit -1 turns
    // into 4294967295 here and is never reached.
    if (uint32_t(entries.size()) < uint32_t(limit))
        return 0;
    if (item.is_equipment() || !is_identified(item))
        return 5;
    // With no free entry, the whole count has to fit into existing stacks. For 5 units, a stack
    // limit of 99 and stacks of 98 and 96, the room is 1 + 3, one unit is left over and the answer
    // is 5.
    int32_t remaining = item.count;
    for (const item_t& e : entries) {
        if (!is_same_kind(e, item))
            continue;
        int32_t take = std::min(stack_room(e), remaining);
        if (take > 0) {
            remaining -= take;
            if (remaining <= 0)
                return 0;
        }
    }
    return 5;
}

// Fills matching stacks from the front and appends what is left: adding 10 units to a stack of 95
// with limit 99 puts 4 there and 6 in a new entry. The result points to the entry that took the
// last units. A stack that grows keeps its own rot.
item_t* item_container_t::add_or_stack(const item_t& item)
{
    item_t copy = item;
    if (is_stackable(copy)) {
        for (item_t& e : entries) {
            if (!is_same_kind(e, copy))
                continue;
            int32_t room = stack_room(e);
            if (room <= 0)
                continue;
            int32_t take = std::min(room, copy.count);
            e.count += take;
            copy.count -= take;
            if (copy.count <= 0)
                return &e;
        }
    }
    return append_copy(copy);
}

int32_t item_container_t::can_erase(const item_t* entry) const
{
    if (!contains(entry))
        return 4;
    return entry->is_locked_on_owner() ? 9 : 0;
}

bool item_container_t::remove_one(item_t* entry, bool force)
{
    return take_one_unit(*this, entry, force);
}

int32_t item_container_t::check_transfer(item_container_t& source, const item_t* entry) const
{
    if (&source == this)
        return 6;
    // The entry is read only once source.contains has confirmed it. A null or foreign pointer
    // skips this block and gets code 4 from can_erase, which also has to pass before the copy
    // below dereferences it.
    if (entry && source.contains(entry) && entry->is_equipment()) {
        int32_t code = source.can_unequip(entry);
        if (code != 0)
            return code;
    }
    int32_t code = source.can_erase(entry);
    if (code != 0)
        return code;
    item_t copy = *entry;
    // Asks about a single unit, since that is what add_entry moves per step, so 0 does not promise
    // that the whole stack fits. A count of 0 or less stays as it is and can_add rejects it.
    if (!copy.is_equipment())
        copy.count = std::min(copy.count, 1);
    return can_add(copy);
}

void item_container_t::add_entry(add_result_t& result, item_container_t& source, item_t* entry, bool all)
{
    item_t copy = *entry;
    if (copy.is_equipment()) {
        // The moved copy must arrive unworn. take_one_unit clears the owner on the source entry
        // itself.
        if (copy.owner != 0) {
            copy.owner = 0;
            on_items_changed();
        }
    } else {
        copy.count = std::min(copy.count, 1);
    }
    result = {true, entry};
    // An index is kept because the entry may be erased from the source. The loop goes on only
    // while the entry remains, so the index still names the same stack on the next round.
    size_t index = size_t(entry - source.begin());
    // The first unit moves without a test, which is why check_transfer must have returned 0. Later
    // units are tested one by one: moving 3 units into a full container whose only matching stack
    // has room for 1 stops after the first, with remains true and 2 units left behind.
    for (;;) {
        bool remains = take_one_unit(source, source.begin() + index, false);
        result.remains = remains;
        result.target = add_or_stack(copy);
        if (!remains || !all || can_add(copy) != 0)
            break;
    }
}

bool item_container_t::move_all(item_container_t& source, int32_t& moved)
{
    moved = 0;
    size_t index = 0;
    while (index < source.entries.size()) {
        item_t* entry = source.begin() + index;
        if (check_transfer(source, entry) != 0) {
            ++index;
            continue;
        }
        size_t before = source.entries.size();
        add_result_t result;
        add_entry(result, source, entry, true);
        // The index stays put after a move. If the entry was erased, the next one has slid into
        // its place; if units remain, the next check_transfer refuses them and the index advances.
        // A stack that moves whole counts as one step, however many units it held.
        if (result.remains || source.entries.size() < before)
            ++moved;
        else
            ++index;
    }
    return source.entries.empty();
}

bool item_container_t::can_move_all(const item_container_t& source, int32_t& moved) const
{
    // The copies keep kind and limit, so the trial run meets the same admission rules as the real
    // one.
    item_container_t from = source;
    item_container_t to = *this;
    return to.move_all(from, moved);
}

item_t* item_container_t::find_preferred(int32_t id, int32_t level, int32_t owner)
{
    if (id == 0)
        return end();
    const info::unitinf_t* record = tables::btUnit.find(id);
    if (record && record->is_equipment()) {
        item_t* best[3] = {nullptr, nullptr, nullptr};
        int32_t score[3] = {0, 0, 0};
        for (item_t& e : entries) {
            if (e.id != id || !is_identified(e))
                continue;
            int32_t e_level = e.is_equipment() ? e.level : 0;
            if (e_level != level)
                continue;
            // Candidates share the requested level, so appends and the mark decide: level 3 with
            // two appends and the mark scores 6, with one append 4. On a tie the earlier entry
            // stays.
            int32_t s = append_count(e) + e_level + ((e.flags & item_mark) ? 1 : 0);
            int32_t wearer = e.wearer();
            // Group 0 is worn by the requested owner, 1 is unworn, 2 is worn by someone else. A
            // lower group wins whatever the scores. With owner 0, group 0 stays empty.
            int group = wearer == owner && wearer != 0 ? 0 : wearer == 0 ? 1 : 2;
            if (!best[group] || s > score[group]) {
                best[group] = &e;
                score[group] = s;
            }
        }
        for (item_t* b : best)
            if (b)
                return b;
        return end();
    }
    // For other items level and owner are ignored and the smallest identified stack is taken, the
    // first one on a tie, so small remainders are used up before larger stacks.
    item_t* best = nullptr;
    for (item_t& e : entries) {
        if (e.id != id || !is_identified(e))
            continue;
        if (!best || e.stack_count() < best->stack_count())
            best = &e;
    }
    return best ? best : end();
}

void item_container_t::merge_stacks()
{
    // Ids whose search for a donor came up empty, so that restarts from the front do not repeat
    // that search.
    std::set<int32_t> finished;
    size_t p = 0;
    while (p < entries.size()) {
        item_t& entry = entries[p];
        bool candidate = entry.info && is_stackable(entry) && !entry.is_locked_on_owner() &&
                         entry.count < stack_limit(entry.info) && !finished.count(entry.id);
        if (!candidate) {
            ++p;
            continue;
        }
        size_t q = entries.size();
        bool found = false;
        // Runs from the last entry down to p + 1, so an entry never donates to itself and the rear
        // stacks empty first. With limit 10, stacks of 8, 5 and 4 become 10, 5 and 2, then 10 and
        // 7.
        while (q-- > p + 1) {
            if (is_same_kind(entries[q], entry) && !entries[q].is_locked_on_owner()) {
                found = true;
                break;
            }
        }
        if (!found) {
            finished.insert(entry.id);
            ++p;
            continue;
        }
        ++entry.count;
        take_one_unit(*this, &entries[q], false);
        // The donor may have been erased and the positions behind it shifted, so the scan starts
        // over.
        p = 0;
    }
}

int32_t item_container_t::can_equip(const item_t& item, const item_t* entry, int32_t unit_id) const
{
    int32_t code = equip_check(item, unit_id);
    if (code != 0)
        return code;
    if (item.is_locked_on_owner())
        return 9;
    int32_t kind = item.record_kind();
    // A locked item of the same kind on this unit blocks the change. An unlocked one does not,
    // because equip takes it off. The entry being equipped is skipped.
    for (const item_t& e : entries) {
        if (&e == entry)
            continue;
        if (e.record_kind() == kind && e.is_locked_on_owner() && e.owner == unit_id)
            return 9;
    }
    return 0;
}

// Makes none of the can_equip tests itself. Equipping on the current wearer returns 1 at once and
// leaves flags and other entries alone.
int32_t item_container_t::equip(item_t* entry, int32_t unit_id, bool with_effects, const std::function<bool()>& lock_guard)
{
    if (entry->wearer() == unit_id)
        return 1;
    int32_t kind = entry->record_kind();
    // A unit wears one item per kind, so the unlocked one it has on comes off before the new owner
    // is set; run later, this loop would also strip the new item.
    for (item_t& p : entries) {
        if (p.info && p.info->kind == kind && p.is_equipment() && p.owner != 0 && p.owner == unit_id &&
            !p.is_locked_on_owner()) {
            p.owner = 0;
            on_items_changed();
        }
    }
    entry->owner = unit_id;
    if (!with_effects) {
        entry->flags &= ~item_locked;
        on_items_changed();
        return 1;
    }
    if (entry->id != 0)
        entry->flags = (entry->flags & ~item_unidentified) | item_identified;
    bool locks = (entry->info && entry->info->locks_when_worn()) || (entry->flags & item_locked);
    // The lock is set and announced before lock_guard is asked, so the guard already sees the item
    // locked. Without a guard the lock stays. The entry is written again afterwards, so the guard
    // must not add or erase entries here.
    if (locks) {
        entry->flags |= item_locked;
        on_items_changed();
        if (!lock_guard || !lock_guard())
            return 2;
        entry->flags &= ~item_locked;
        on_items_changed();
        return 1;
    }
    entry->flags &= ~item_locked;
    on_items_changed();
    return 1;
}

int32_t item_container_t::can_unequip(const item_t* entry) const
{
    if (!contains(entry))
        return 4;
    if (!entry->is_equipment())
        return 7;
    return entry->is_locked_on_owner() ? 9 : 0;
}

// Does not look at the lock; can_unequip is the test that reports it as 9.
void item_container_t::unequip(item_t* entry)
{
    if (entry->is_equipment() && entry->owner != 0) {
        entry->owner = 0;
        on_items_changed();
    }
}

namespace {
item_t* find_worn_of_kind(item_container_t& c, int32_t unit_id, int32_t kind)
{
    // Unworn equipment has owner 0, so a search for unit 0 would return a piece nobody wears. A
    // failed search gives end(), not null.
    if (unit_id == 0)
        return c.end();
    for (item_t& e : c.entries)
        if (e.record_kind() == kind && e.is_equipment() && e.owner == unit_id)
            return &e;
    return c.end();
}
} // namespace

item_t* item_container_t::find_equipment_of(int32_t unit_id) { return find_worn_of_kind(*this, unit_id, 7); }
item_t* item_container_t::find_armour_of(int32_t unit_id) { return find_worn_of_kind(*this, unit_id, 8); }

item_t* item_container_t::find_worn(int32_t unit_id, int32_t slot)
{
    switch (slot) {
    case 0:
        return find_equipment_of(unit_id);
    case 1:
        return find_armour_of(unit_id);
    case 2:
        return find_worn_of_kind(*this, unit_id, 9);
    default:
        return end();
    }
}

std::vector<uint8_t> encode_item_container(const item_container_t& container)
{
    value_writer_t w;
    // The limit -1 is written as 4294967295 and becomes -1 again through the cast in
    // decode_item_container.
    pack_uint(w.root(), uint32_t(container.limit));
    for (const item_t& e : container.entries) {
        if (e.id == 0)
            continue;
        encoder_t a = pack_begin_array(w.root());
        encode_item(a, e);
        pack_end_array(a);
    }
    return w.finish();
}

void decode_item_container(item_container_t& container, const packed_value_t& root)
{
    container.reset();
    const packed_value_t::array_t* a = root.array();
    if (!a)
        return;
    size_t i = 0;
    // A leading scalar is the limit. If the first element is an array instead, it is read as an
    // entry and the limit from reset stays.
    if (!a->empty() && (*a)[0].is_scalar()) {
        container.limit = int32_t(value_to_uint((*a)[0], 0));
        i = 1;
    }
    // Elements that are not arrays are skipped. Entries go in without can_add, so a saved
    // container comes back whole even if it holds more than its limit.
    for (; i < a->size(); ++i)
        if ((*a)[i].is_array())
            container.entries.push_back(decode_item((*a)[i]));
    if (container.kind() == container_kind::delivery)
        container.limit = -1;
}

} // namespace tovel::data
