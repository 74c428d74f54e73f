// Item values: creation, appraisal, comparisons, appends and the encoded form.
#include "data/item.h"

#include <climits>
#include <cmath>

#include "data/values.h"

namespace tovel::data {

// Builds item values from table records and answers what containers and name code ask of them:
// appraisal, sameness, ordering and wearability. The equipment bit in flags decides which payload
// counts, owner, level and appends or count and rot. normalised_flags feeds is_same_kind,
// item_equals and item_less, while compare_item_entries works on the raw flag word. encode_item
// and decode_item are a pair, so field order and presence marks must change in both together.
item_t::item_t(const info::unitinf_t* record, uint8_t appraisal_mode)
    : id(record ? record->id : 0), info(record)
{
    if (record && record->is_equipment())
        flags = item_equipment;
    if (id != 0) {
        if (appraisal_mode == 1)
            flags |= item_unidentified;
        else if (appraisal_mode >= 2)
            flags |= item_identified;
    }
    if (!is_equipment())
        count = 1;
}

int32_t stack_limit(const info::unitinf_t* record)
{
    if (!record)
        return 1;
    return record->item.stack_limit < 1 ? 1 : record->item.stack_limit;
}

// Flags are compared as stored, so an item in appraisal state 0 and one carrying 0x10 are
// different entries here even where is_same_kind matches them. Owner and appends take no part.
int compare_item_entries(const item_t& a, const item_t& b)
{
    if (a.id != b.id)
        return a.id < b.id ? -1 : 1;
    if (a.flags != b.flags)
        return a.flags < b.flags ? -1 : 1;
    if (a.flags & item_equipment) {
        if (a.level != b.level)
            return a.level < b.level ? -1 : 1;
        return 0;
    }
    if (a.count != b.count)
        return a.count < b.count ? -1 : 1;
    const bool na = std::isnan(a.rot), nb = std::isnan(b.rot);
    if (na || nb)
        return na == nb ? 0 : (na ? 1 : -1);
    return a.rot < b.rot ? -1 : (b.rot < a.rot ? 1 : 0);
}

bool is_identified(const item_t& item)
{
    if (item.id == 0)
        return false;
    // A stored state wins over the record: 0x08 fails the comparison, 0x10 and 0x18 pass it. State
    // 0 falls through to the record, and without a record the item counts as unidentified.
    uint32_t state = item.flags & item_appraisal_mask;
    if (state)
        return state >= item_identified;
    return item.info && item.info->identified_by_default();
}

uint32_t normalised_flags(const item_t& item)
{
    uint32_t f = item.flags;
    // With a record identified by default, 0x43 gains 0x10 to become 0x53, and clearing the marks
    // 0x46 leaves 0x11, equal to an item stored as 0x11.
    if ((f & item_appraisal_mask) == 0)
        f |= (item.info && item.info->identified_by_default()) ? item_identified : item_unidentified;
    return f & ~uint32_t(0x46);
}

// Owner, count and rot are left out, so stacks that differ in size or rot still match and can
// merge. The lock and mark bits do count, because normalised_flags keeps them, and appends compare
// slot by slot: {1, 3} and {3, 1} differ.
bool is_same_kind(const item_t& a, const item_t& b)
{
    if (a.id != b.id || normalised_flags(a) != normalised_flags(b))
        return false;
    if (a.is_equipment() != b.is_equipment())
        return false;
    if (a.is_equipment())
        return a.level == b.level && a.appends[0] == b.appends[0] && a.appends[1] == b.appends[1];
    return true;
}

bool item_equals(const item_t& a, const item_t& b)
{
    if (!is_same_kind(a, b))
        return false;
    if (a.is_equipment())
        return a.owner == b.owner;
    return a.count == b.count && a.rot == b.rot;
}

bool item_less(const item_t& a, const item_t& b)
{
    if (a.id != b.id)
        return a.id < b.id;
    uint32_t fa = normalised_flags(a), fb = normalised_flags(b);
    if (fa != fb)
        return fa < fb;
    if (a.is_equipment() != b.is_equipment())
        return !a.is_equipment();
    if (!a.is_equipment()) {
        if (a.count != b.count)
            return a.count < b.count;
        return a.rot < b.rot;
    }
    if (a.level != b.level)
        return a.level < b.level;
    if (a.appends[0] != b.appends[0])
        return a.appends[0] < b.appends[0];
    if (a.appends[1] != b.appends[1])
        return a.appends[1] < b.appends[1];
    return a.owner < b.owner;
}

bool is_stackable(const item_t& item)
{
    return !item.is_equipment() && is_identified(item);
}

int32_t append_slots(const item_t& item)
{
    return item.info && item.info->has_two_append_slots() ? 2 : 1;
}

int32_t append_count(const item_t& item)
{
    if (!item.is_equipment())
        return 0;
    int32_t n = 0;
    for (int32_t s = 0; s < 2; ++s)
        if (item.appends[s] > 0)
            ++n;
    return n;
}

int32_t append_count_marked(const item_t& item)
{
    return append_count(item) + (item.is_equipment() && (item.flags & item_mark) ? 1 : 0);
}

bool has_append(const item_t& item, int32_t append_number)
{
    // An empty slot holds 0, so a query for 0 would match it without this test.
    if (!item.is_equipment() || append_number <= 0)
        return false;
    return item.appends[0] == append_number || item.appends[1] == append_number;
}

int32_t use_value(const item_t& item)
{
    if (item.info && item.info->is_plain_item() && item.info->item.use_code != 0)
        return item.info->item.use_value;
    return INT32_MIN;
}

int32_t equip_check(const item_t& item, int32_t unit_id)
{
    if (unit_id == 0)
        return 8;
    if (item.id == 0 || !item.info || !item.is_equipment())
        return 1;
    // Kind 7 alone looks the unit up; kinds 8 and 9 fit whatever non-zero unit id is given.
    switch (item.info->kind) {
    case 7: {
        const info::unitinf_t* unit = tables::btUnit.find(unit_id);
        if (!unit)
            return 8;
        return (unit->unit.weapon_types & item.info->weapon_type()) ? 0 : 7;
    }
    case 8:
    case 9:
        return 0;
    default:
        return 7;
    }
}

void encode_item(encoder_t& array, const item_t& item)
{
    pack_int(array, item.id);
    if (item.is_equipment()) {
        // 0xB9 drops the presence marks from the low byte, and each is set again from its field,
        // so stale marks never reach the output. Flags 0x11 with owner 5, level 0 and no appends
        // become 0x13, and the array holds id, 0x13, 5.
        uint32_t low = item.flags & 0xB9;
        if (item.owner != 0)
            low |= 0x02;
        if (item.level != 0)
            low |= 0x04;
        if (item.appends[0] != 0 || item.appends[1] != 0)
            low |= 0x40;
        pack_uint(array, (item.flags & ~uint32_t(0xFF)) | low);
        if (low & 0x02)
            pack_int(array, item.owner);
        if (low & 0x04)
            pack_int(array, item.level);
        if (low & 0x40) {
            pack_int(array, item.appends[0]);
            pack_int(array, item.appends[1]);
        }
        return;
    }
    pack_uint(array, item.flags);
    pack_int(array, item.count);
    if (item.rot != 0.0f) {
        // A whole number inside the int32 range is written as an integer (2.0 as 2); 2.5, NaN and
        // infinities stay floats. The tests must come before the cast, which is undefined for
        // values int32_t cannot hold.
        if (std::isfinite(item.rot) && std::trunc(item.rot) == item.rot && std::fabs(item.rot) < 2147483648.0f)
            pack_int(array, int32_t(item.rot));
        else
            pack_float(array, item.rot);
    }
}

item_t decode_item(const packed_value_t& value)
{
    item_t item;
    const packed_value_t::array_t* a = value.array();
    if (!a)
        return item;
    auto at = [&](size_t i) -> const packed_value_t* { return i < a->size() ? &(*a)[i] : nullptr; };
    item.id = read_int_value(at(0), 0);
    item.info = item.id ? tables::btUnit.find(item.id) : nullptr;
    uint32_t flags = read_uint_value(at(1), 0);
    // Advances only past fields whose mark is set: with marks 0x44 the level is at index 2 and the
    // appends at 3 and 4.
    size_t next = 2;
    if (flags & item_equipment) {
        if (flags & 0x02)
            item.owner = read_int_value(at(next++), 0);
        if (flags & 0x04)
            item.level = read_int_value(at(next++), 0);
        if (flags & 0x40) {
            item.appends[0] = read_int_value(at(next++), 0);
            item.appends[1] = read_int_value(at(next++), 0);
        }
        item.flags = flags & ~uint32_t(0x46);
    } else {
        item.flags = flags;
        // Plain items carry count and rot at fixed places. The rot is read as a double because
        // encode_item may have written either an integer or a float.
        item.count = read_int_value(at(2), 0);
        const packed_value_t* rot = at(3);
        item.rot = rot ? float(unpack_as_double(*rot, 0.0)) : 0.0f;
    }
    return item;
}

} // namespace tovel::data
