// The refinery: a list of the bag, and for a confirmed entry a small menu of how many steps to
// raise its refine value ("+N"), each with its total price previewed in the money viewer.
// Confirming a step count asks the data interface to refine, pays for the steps it applied
// (never more, and never below 0 money), marks the refinery's `refined` byte, flashes the screen
// white and plays two sounds.
//
// Prices come from the refine cost table (element k the price of raising a value from k - 1 to
// k) and are summed in 64 bits. Only steps that keep the value within [0, limit] are offered.
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "camp/menus/item_data.h"
#include "camp/menus/submenu.h"

namespace tovel::camp {

// One offer: the refine value the step starts from and minus the total price up to it.
struct refine_option_t {
    std::int32_t level = 0;
    std::int32_t cost = 0;
};
using refine_options_t = std::map<std::int32_t, refine_option_t>;

// The offers for an entry with money m (key = number of steps); false when the value is at the
// top of the table (or the table is empty). With first_free the first step is offered even when
// it costs more than m.
bool refine_options(refine_options_t& options, const data::item_t& entry, std::int64_t money, bool first_free);

class refine_menu_t : public itemlike_submenu_t {
public:
    class data_t : public belongings_item_data_t {
    public:
        using belongings_item_data_t::belongings_item_data_t;
        bool is_enabled() const override { return true; }
        std::uint32_t color(bool enabled) const override;
        void describe(attachments_t& attachments, std::int32_t mode) const override;
        void balloon_text(attachments_t& attachments) const override { describe(attachments, 1); }
        std::int32_t confirm(itemlike_menu_t& menu, inputter::state_t& state) const override;
        std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }
    };
    // The refinery's list: the bag under "Refine count/limit".
    class plugin_t : public packed_itemlike_plugin_t {
    public:
        explicit plugin_t(system_t& system);
        bool has_back_row() override { return true; }
        std::unique_ptr<itemlike_data_t> make_row(std::int32_t index) override;

        // The active player's record in the status viewer, kept while the list is open (empty
        // without a status viewer, persistent integers or a unit record of the player).
        std::shared_ptr<void> player_status;
    };

    // row: the confirmed list row (a refine data_t; anything else throws). x, y: beside the list's
    // cursor row, INT_MIN when unset.
    refine_menu_t(const std::shared_ptr<node_t>& self, system_t& system, const std::vector<std::weak_ptr<node_t>>& path,
                  std::unique_ptr<itemlike_data_t> row, std::int32_t x, std::int32_t y);
    ~refine_menu_t() override;

    bool is_modal() override { return false; }
    void refresh() override;
    std::int32_t on_input_id(std::int32_t input_id, bool repeat, bool from_mouse) override;
    void decide(const menu_row_t& row, const any::CAny& value, inputter::state_t& state, bool from_mouse) override;
    void on_hover(const any::CAny* value, attachments_t& attachments) override;
    std::wstring caption() const override { return title; }

    const data_t& entry_row() const { return *static_cast<const data_t*>(row.get()); }
    std::int32_t bag_index() const { return entry_row().place.index; }

    refine_options_t options;
    std::shared_ptr<void> item_card;
    std::int32_t position_x, position_y;
    // The message shown instead of step rows (0: the steps are shown).
    std::int32_t message = 0;
};

// False while a refine menu builds its rows, true after it built step rows.
bool& refine_options_shown();

// The active player's status entry the refinery's list keeps: mode 3 (as the player stands) for
// a player whose record carries bit 6 at its share flags, else mode 1. Empty without a status
// viewer, persistent integers or a unit record of the player.
std::shared_ptr<void> refine_player_status(system_t& system);

// Opens the refinery's list beside the node.
std::shared_ptr<itemlike_menu_t> open_refine_list(node_t& node, inputter::state_t& state);

} // namespace tovel::camp
