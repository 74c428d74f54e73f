// One item the player owns or that lies on a floor: a plain value, copied freely; containers
// hold items contiguously (data/item_container.h).
//
// flags: bit 0 equipment; bits 1, 2, 6 presence marks of the encoded form (never compared);
// bits 3-4 appraisal state (0 the record decides, 0x08 unidentified, 0x10 identified); bit 5
// locked (with bit 0 and an owner the item stays on its wearer); bit 9 a mark that counts as an
// append. Equipment uses owner, level and appends; other items count and rot.
#pragma once

#include <cstdint>

#include "data/info_records.h"
#include "foundation/tlib/value_encoder.h"
#include "foundation/tlib/value_reader.h"

namespace tovel::data {

constexpr uint32_t item_equipment = 0x01;
constexpr uint32_t item_unidentified = 0x08;
constexpr uint32_t item_identified = 0x10;
constexpr uint32_t item_appraisal_mask = 0x18;
constexpr uint32_t item_locked = 0x20;
constexpr uint32_t item_mark = 0x200;

struct item_t {
    int32_t id = 0;
    const info::unitinf_t* info = nullptr;
    uint32_t flags = 0;
    // Equipment.
    int32_t owner = 0;
    int32_t level = 0;
    int32_t appends[2] = {0, 0};
    // Other items.
    int32_t count = 0;
    float rot = 0.0f;

    item_t() = default;
    // A new item of the record (may be null): mode 0 no appraisal state, 1 unidentified, 2 or
    // more identified (only for a non-zero id). Equipment for record kinds 7-9, else count 1.
    item_t(const info::unitinf_t* record, uint8_t appraisal_mode);

    bool is_equipment() const { return (flags & item_equipment) != 0; }
    // Worn and locked on its wearer.
    bool is_locked_on_owner() const { return (flags & 0x21) == 0x21 && owner != 0; }
    // The record's kind, 0 without a record.
    int32_t record_kind() const { return info ? info->kind : 0; }
    // The current wearer (0 for other items).
    int32_t wearer() const { return is_equipment() ? owner : 0; }
    // Stack size; equipment counts as 1.
    int32_t stack_count() const { return is_equipment() ? 1 : count; }
};

// Stack limit of an item record: at least 1 (no record: 1).
int32_t stack_limit(const info::unitinf_t* record);

// The total order of item entries that ordered sets of entries keep: the id (signed), the flag
// word (unsigned), then for equipment its level, for other items the count and the rot (a NaN
// rot after every number, two NaNs equal). -1, 0 or 1.
int compare_item_entries(const item_t& a, const item_t& b);
struct item_entry_less {
    bool operator()(const item_t& a, const item_t& b) const { return compare_item_entries(a, b) < 0; }
};

bool is_identified(const item_t& item);
// The flag word with a decided appraisal state and the encoded-form marks cleared.
uint32_t normalised_flags(const item_t& item);
bool is_same_kind(const item_t& a, const item_t& b);
bool item_equals(const item_t& a, const item_t& b);
// A strict order: id, normalised flags, plain before equipment, then count and rot, or level,
// appends and owner.
bool item_less(const item_t& a, const item_t& b);
bool is_stackable(const item_t& item);

int32_t append_count(const item_t& item);
int32_t append_count_marked(const item_t& item);
bool has_append(const item_t& item, int32_t append_number);
// The use value of a usable plain item, else INT32_MIN.
int32_t use_value(const item_t& item);
// The number of append slots of the item's record (1, or 2 with item flag bit 3).
int32_t append_slots(const item_t& item);

// Equip test of an item for a unit: 8 no unit, 1 not equippable, 7 the unit cannot wear it.
int32_t equip_check(const item_t& item, int32_t unit_id);

// The encoded form of one item, written into an open array (the caller opens and closes it).
void encode_item(encoder_t& array, const item_t& item);
// An item from its encoded array (the btUnit record looked up by id); missing fields are 0.
item_t decode_item(const packed_value_t& array);

} // namespace tovel::data
