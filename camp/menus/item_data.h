// Rows over item entries: `item_data_t` names an entry with its icon and count and describes it
// (targets caption, status preview, item card); `holding_t` tells where the row's entry lives
// (container and index), so a bag row can ask the data interface about its own bag entry.
// Rows copy their entry: a rebuild makes new rows from the container. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "camp/menus/itemlike.h"
#include "data/item.h"

namespace tovel::camp {

class item_data_t : public itemlike_data_t {
public:
    struct holding_t {
        const data::item_container_t* container = nullptr;
        std::int32_t index = -1;
    };

    item_data_t(system_t& system, const data::item_t& entry) : system(&system), entry(entry) {}

    std::pair<std::int32_t, std::int32_t> key() const override;
    std::wstring name() const override;
    std::wstring right_text() const override;
    bool is_registrable() const override;
    void describe(attachments_t& attachments, std::int32_t mode) const override;

    // Where the entry lives (null for a row over a copy).
    virtual const holding_t* holding() const { return nullptr; }
    // The row names the bag.
    bool is_bag_row() const;

    system_t* system;
    data::item_t entry;
};

// A row over an entry of a container.
class packed_items_item_data_t : public item_data_t {
public:
    packed_items_item_data_t(system_t& system, const data::item_t& entry, const data::item_container_t* container,
                             std::int32_t index)
        : item_data_t(system, entry), place{container, index}
    {
    }
    const holding_t* holding() const override { return &place; }
    holding_t place;
};

// A row over a bag entry.
class belongings_item_data_t : public packed_items_item_data_t {
public:
    belongings_item_data_t(system_t& system, std::int32_t bag_index);
};

// The full item description of a row (targets caption, refine and status previews, the item card)
// into the attachments, for the caller's mode (1 equip preview, 2 unequip preview, 3 as the entry
// stands, -n a refine raise by n).
void describe_item(const item_data_t& row, attachments_t& attachments, std::int32_t mode);

} // namespace tovel::camp
