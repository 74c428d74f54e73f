// Lower objects: what lies on a floor cell without a turn of its own (traps and items). They are
// battle objects with a cell; the battle system files them in the cell index (cell_index.h).
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <string>

#include "battle/unit/object.h"
#include "data/item.h"

class packed_value_t;

namespace tovel::battle::unit {

class has_lt_t {
public:
    int32_t x = 0;
    int32_t z = 0;
    int32_t* pos_x = &x;
    int32_t* pos_z = &z;
};

// What a lower object is made from.
struct lower_init_t {
    system_t* owner = nullptr;
    int32_t serial = 0;
    const info::unitinf_t* data = nullptr;
    std::shared_ptr<void> pending;
    int32_t x = 0;
    int32_t z = 0;
    // Traps.
    int32_t no = 0;
    uint8_t ext = 0;
    int32_t rem = INT_MAX;
    // Items.
    data::item_t item;
};

class lower_t : public object_t, public has_lt_t {
public:
    explicit lower_t(const lower_init_t& init);
    ~lower_t() override;
    // "unit", "race", "x", "z".
    void save(encoder_t& out) const override;
    const cell_pos_t* position_ref() const override;

private:
    mutable cell_pos_t position_{};
};

class ltrap_t : public lower_t {
public:
    static constexpr int32_t unlimited = INT_MAX;
    explicit ltrap_t(const lower_init_t& init);
    // The lower keys, then "no", "ext", "rem" when they differ from their defaults.
    void save(encoder_t& out) const override;
    // The name, followed by the remaining count in parentheses unless unlimited.
    std::wstring short_name() const override;

    uint8_t ext;
    int32_t rem;
    int32_t no;
};

// An item lying on the floor.
class litem_t : public lower_t {
public:
    explicit litem_t(const lower_init_t& init);
    // The lower keys, then "item" unless the item is empty.
    void save(encoder_t& out) const override;
    // The item's names as the item names compose them.
    std::wstring lookup_name() const override;
    std::wstring short_name() const override;
    std::wstring display_name() const override;

    data::item_t item;
};

// The creation record of a trap from its saved keys; a fresh serial from the counter.
lower_init_t restore_trap_record(system_t* owner, uint32_t& counter, const info::unitinf_t* data,
                                 const packed_value_t& saved);
// The creation record of a plain lower object or an item (read from "item") from its saved keys.
lower_init_t restore_lower_record(system_t* owner, uint32_t& counter, const info::unitinf_t* data,
                                  const packed_value_t& saved);

} // namespace tovel::battle::unit
