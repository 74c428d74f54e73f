// The delivery counter: the list of items waiting for the player. Confirming an entry moves it
// into the bag as a withdraw row does; the command row at the top moves every delivery that the
// storage accepts into the storage at once, in list order, after a question. What does not fit
// stays listed and the closing notice says so. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "camp/menus/storage_menus.h"

namespace tovel::camp {

constexpr std::int32_t all_to_storage_id = 52;

// The delivery list's state: nothing waits, or the storage is full and takes none of it.
struct delivery_state_t {
    bool empty = false;
    bool blocked = false;
};
delivery_state_t delivery_state();

class delivery_menu_t {
public:
    class data_t : public withdraw_menu_t::data_t {
    public:
        using withdraw_menu_t::data_t::data_t;
        std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }
    };
    class plugin_t : public packed_itemlike_plugin_t {
    public:
        explicit plugin_t(system_t& system);
        std::int32_t row_count() override { return packed_itemlike_plugin_t::row_count() + 1; }
        std::int32_t width() override { return 374; }
        std::wstring caption() override;
        std::wstring header_left() override;
        void add_rows(itemlike_menu_t& menu, menu_node_t::rows_t& rows) override;
        std::int32_t confirm_text_row(std::int32_t text_id, bool enabled, inputter::state_t& state,
                                      itemlike_menu_t& menu) override;
        bool has_back_row() override { return true; }
        bool alt_cursor_style() override { return true; }
        std::unique_ptr<itemlike_data_t> make_row(std::int32_t index) override;
    };
};

// Moves every delivery the storage accepts into the storage; true when the list ended empty.
bool move_deliveries_to_storage();

} // namespace tovel::camp
