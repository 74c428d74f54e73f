// The belongings list (the bag as an item-like list, paged by ten, sortable) and the action menu
// that confirming one of its entries opens beside it: use, equip or unequip in the camp; over a
// battle three ways of using, putting the item down and the image back row.
//
// The action menu remembers, per active player, whether it offered equip or unequip, so the
// hover shows the matching status preview; switching the active player rebuilds it when it
// offered either. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "camp/menus/item_data.h"
#include "camp/menus/submenu.h"

namespace tovel::camp {

class belongings_menu_t : public itemlike_submenu_ex {
public:
    // The list's rows.
    class data_t : public belongings_item_data_t {
    public:
        using belongings_item_data_t::belongings_item_data_t;
        bool is_enabled() const override { return true; }
        void balloon_text(attachments_t& attachments) const override { describe(attachments, 3); }
        std::int32_t confirm(itemlike_menu_t& menu, inputter::state_t& state) const override;
        std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }
    };
    // The list: the bag under the caption of the command that opened it (34 or 35).
    class plugin_t : public packed_itemlike_plugin_t {
    public:
        plugin_t(system_t& system, std::int32_t caption_id);
        bool has_back_row() override { return true; }
        std::unique_ptr<itemlike_data_t> make_row(std::int32_t index) override;
    };

    belongings_menu_t(const std::shared_ptr<node_t>& self, system_t& system,
                      const std::vector<std::weak_ptr<node_t>>& path, std::unique_ptr<itemlike_data_t> row,
                      std::int32_t cursor_row, std::int32_t x, std::int32_t y);
    ~belongings_menu_t() override;

    void refresh() override;
    std::int32_t decide_id(std::int32_t id, inputter::state_t& state, bool from_mouse) override;
    void on_hover_id(std::int32_t id, attachments_t& attachments) override;
    void on_switch_player(std::int32_t value) override;
    std::wstring caption() const override { return title; }

    const data_t& entry_row() const { return *static_cast<const data_t*>(row.get()); }
    std::int32_t bag_index() const { return entry_row().place.index; }

    std::unordered_map<std::int32_t, bool> pending_equip;
    std::int32_t cursor_row;
    std::int32_t position_x, position_y;
    std::shared_ptr<void> item_card;
    bool keep_on_switch = true;
    // The {command, enabled} pairs of the last build.
    std::vector<std::pair<std::int32_t, bool>> commands;
};

// Opens the belongings list for command 34 or 35 beside the node.
std::shared_ptr<itemlike_menu_t> open_belongings(node_t& node, inputter::state_t& state, std::int32_t command);
// The action menu's shift up for n commands with the list cursor on its visible row.
std::int32_t action_menu_shift(std::int32_t commands, std::int32_t cursor_row);

} // namespace tovel::camp
