// Menus opened for one row of a list (quantity and action menus): the submenu owns a clone of the
// row that opened it. The "ex" form dispatches integer row ids to `decide_id`; a result of 0 or
// more counts as a change of the game data, and an unhandled one shows the id's refusal notice
// (list text 3 of battle text table 0). Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "camp/menus/itemlike.h"

namespace tovel::camp {

class itemlike_submenu_t : public menu_node_t {
public:
    itemlike_submenu_t(const std::shared_ptr<node_t>& self, system_t& system,
                       const std::vector<std::weak_ptr<node_t>>& path, std::unique_ptr<itemlike_data_t> row)
        : menu_node_t(self, system, path), row(std::move(row))
    {
    }
    std::unique_ptr<itemlike_data_t> row;
};

class itemlike_submenu_ex : public itemlike_submenu_t {
public:
    using itemlike_submenu_t::itemlike_submenu_t;
    void decide(const menu_row_t& row, const any::CAny& value, inputter::state_t& state, bool from_mouse) override;
    void on_hover(const any::CAny* value, attachments_t& attachments) override;
    virtual std::int32_t decide_id(std::int32_t id, inputter::state_t& state, bool from_mouse) = 0;
    virtual void on_hover_id(std::int32_t, attachments_t&) {}
};

// Where a menu opened for the parent's cursor row stands: beside the parent (its right edge less
// 7), one row of 20 below the shown cursor row, rounded half to even; {INT_MIN, INT_MIN} without a
// placed parent menu.
std::pair<std::int32_t, std::int32_t> anchor_below_cursor(const node_t& node);
// Left and right as the amount menus take them: steps of the page (10 and 9), else 0.
std::int32_t amount_page_keys(std::int32_t input_id);
// The hover of an amount menu's back row (a bool value): the money viewer without a change and,
// on the back row itself, its help. False for other values.
bool hover_amount_back(system_t& system, const any::CAny& value, attachments_t& attachments);

// Raised by every submenu decision that answered 0 or more; the battle reads and clears it.
bool& data_changed_flag();

} // namespace tovel::camp
