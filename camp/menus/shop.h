// The shop's two lists and their quantity windows. Class names are told from the shop's side:
// `sell_menu_t` is the player's purchase (the shop sells: the stock list and the window that buys
// from it) and `buy_menu_t` the player's sale (the shop buys: the sale list over the bag and the
// window that sells from it). Both lists are paged by ten articles; every row carries a price, the
// change of the player's amount per article (negative for a purchase, positive for a sale), and
// confirming a row opens the quantity window beside it: counts from the most that can be traded
// down to 1, then the back row, or one error row when nothing can be traded.
//
// The amount is counted in the shop's currency through the camp's money viewer (0 money, 1 the
// currency item, 2 the script counter "TMP_KOTODAMA"). Sums and products are taken in 64 bits and
// the amount is kept within 0 and the money cap. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "camp/menus/item_data.h"
#include "camp/menus/submenu.h"

namespace tovel::camp {

class shop_t;

// Texts of the shop (battle text table 0).
enum shop_text : std::int32_t {
    shop_text_cap_reached = 113,
    shop_text_no_money = 114,
    shop_text_no_currency = 115,
    shop_text_no_room = 116,
    shop_text_none_held = 117,
    shop_text_buy_count = 119,
    shop_text_sell_count = 120,
    shop_text_trade_count = 123,
    shop_text_price_money = 134,
    shop_text_price_currency = 135,
    shop_text_sale_price = 136,
    shop_text_sell_one = 171,
    shop_text_storage_grown = 180,
};

// The item id -> count of the bag (an equipment entry counts 1, others their stack).
using held_counts_t = std::map<std::int32_t, std::int64_t>;
held_counts_t held_counts(const data::item_container_t& bag);

// A one-time (use kind 5) or expansion (use kind 7) article: unit kind 6, 10 or 11.
bool is_flag_article(const info::unitinf_t& record);
bool is_expansion_article(const info::unitinf_t& record);
// The record's purchase flag mask (persistent integer 17), 0x80000000 for other records.
std::uint32_t article_flag_mask(const info::unitinf_t& record);

struct stock_pair_t {
    const info::unitinf_t* record = nullptr;
    std::int32_t price = 0; // minus the purchase price
};
// The shop's articles with their prices in the shop's currency. In mode 0 it also points the
// expansion article's flag mask at the next expansion and leaves it out once the shop's limit or
// the end of "btExpansion" is reached.
std::vector<stock_pair_t> stock_pairs(shop_t& shop);
// The count a stock row shows: bought or not for one-time articles, expansions bought, else held.
std::int64_t shown_held_count(const info::unitinf_t& record, const held_counts_t& held);

// The running camp's shop facility, or null.
shop_t* shop_of(const system_t* system);

// What a quantity window offers: up to `count` articles, or the error text when nothing.
struct quantity_t {
    std::int32_t count = 0;
    std::int32_t error = 0;
    std::int32_t single_text = 0;
};
// How many of the entry's record fit the bag (flag articles: 1 until bought, then 0).
std::int64_t purchase_room(const data::item_t& entry);
quantity_t purchase_quantity(const data::item_t& entry, std::int32_t price, std::int64_t amount, std::int32_t mode);
quantity_t sale_quantity(const data::item_container_t& bag, std::int32_t index, std::int32_t price,
                         std::int64_t amount);

// Set when the last quantity window refresh built count rows (not an error row).
extern std::uint8_t quantity_ready;

class trade_menu_t : public itemlike_submenu_t {
public:
    // A row of either list: an entry with its price.
    class data_t : public item_data_t {
    public:
        data_t(system_t& system, const data::item_t& entry, std::int32_t price)
            : item_data_t(system, entry), price(price)
        {
        }
        void describe(attachments_t& attachments, std::int32_t mode) const override;
        // The same with the money preview for price x count.
        void describe_count(attachments_t& attachments, std::int32_t mode, std::int32_t count) const;
        virtual void describe_quantity(attachments_t& attachments, std::int32_t count) const = 0;

        std::int32_t price;
    };

    // What both lists share: paging by ten, the page caption, the trade row prefix.
    class plugin_t : public itemlike_plugin_t, public paged_item_plugin_t {
    public:
        std::int32_t row_count() override;
        std::wstring second_caption() override;
        std::wstring row_prefix() override { return L"{00}{00}"; }
        bool has_back_row() override { return true; }
        bool is_paged() override { return paged != 0; }
        std::int32_t current_page() override { return page; }
        std::int32_t page_count() override { return pages; }
        bool turn_page(std::int32_t step, bool clamp) override;
        void on_rebuild(bool sort_row) override { sort_row_shown = sort_row ? 1 : 0; }
        void adjust_position(float& x, float& y) override;
    };

    trade_menu_t(const std::shared_ptr<node_t>& self, system_t& system, const std::vector<std::weak_ptr<node_t>>& path,
                 std::unique_ptr<itemlike_data_t> row);

    bool is_modal() override { return false; }
    std::int32_t on_input_id(std::int32_t input_id, bool repeat, bool from_mouse) override;
    void on_hover(const any::CAny* value, attachments_t& attachments) override;
    // The window scrolls to its cursor (the count of 1 stands below the most).
    void on_menu_built() override;
    std::wstring caption() const override { return L"quantity"; }

    // Opens the window with count rows (or the error row) at the anchor.
    // The purchase window's rows stand 20 apart, the sale window's 25.
    void open_quantity(const quantity_t& quantity, std::int32_t format_id, std::int32_t row_height);

    const data_t* trade_row;
    struct {
        std::int32_t x, y;
    } anchor;
    std::int32_t largest = 0;
};

class sell_menu_t : public trade_menu_t {
public:
    class data_t : public trade_menu_t::data_t {
    public:
        using trade_menu_t::data_t::data_t;
        bool is_enabled() const override { return price < 0; }
        void balloon_text(attachments_t& attachments) const override { describe(attachments, 1); }
        std::int32_t confirm(itemlike_menu_t& menu, inputter::state_t& state) const override;
        std::unique_ptr<itemlike_data_t> clone() const override;
        void describe_quantity(attachments_t& attachments, std::int32_t count) const override
        {
            describe_count(attachments, 1, count);
        }
    };
    // A stock row: shows the count the player holds beside the price.
    class data_ex : public data_t {
    public:
        data_ex(system_t& system, const data::item_t& entry, std::int32_t price, std::shared_ptr<const held_counts_t> held)
            : data_t(system, entry, price), held(std::move(held))
        {
        }
        std::wstring right_text() const override;
        std::shared_ptr<const held_counts_t> held;
    };
    // The stock list.
    class plugin_t : public trade_menu_t::plugin_t {
    public:
        plugin_t(system_t& system, std::int32_t fallback_mode);
        std::int32_t width() override { return 462; }
        std::wstring caption() override;
        std::wstring header_right() override;
        void add_rows(itemlike_menu_t& menu, menu_node_t::rows_t& rows) override;
        std::int32_t shop_mode;
    };

    using trade_menu_t::trade_menu_t;
    void refresh() override;
    void decide(const menu_row_t& row, const any::CAny& value, inputter::state_t& state, bool from_mouse) override;
};

class buy_menu_t : public trade_menu_t {
public:
    class data_t : public trade_menu_t::data_t {
    public:
        data_t(system_t& system, const data::item_t& entry, std::int32_t price, const data::item_container_t* container,
               std::int32_t index)
            : trade_menu_t::data_t(system, entry, price), place{container, index}
        {
        }
        const holding_t* holding() const override { return &place; }
        std::wstring right_text() const override;
        bool is_enabled() const override { return price > 0; }
        void balloon_text(attachments_t& attachments) const override { describe(attachments, 3); }
        std::int32_t confirm(itemlike_menu_t& menu, inputter::state_t& state) const override;
        std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }
        void describe_quantity(attachments_t& attachments, std::int32_t count) const override
        {
            describe_count(attachments, 3, count);
        }
        holding_t place;
    };
    // The sale list over the bag; the bag can be sorted from it.
    class plugin_t : public trade_menu_t::plugin_t, public organizable_t {
    public:
        explicit plugin_t(system_t& system);
        std::int32_t width() override { return 399; }
        std::wstring caption() override;
        std::wstring header_right() override;
        void add_rows(itemlike_menu_t& menu, menu_node_t::rows_t& rows) override;
        std::int32_t map_row(std::int32_t index) override;
        data::item_container_t* sortable_container() override;
        void sort() override;
    };

    using trade_menu_t::trade_menu_t;
    void refresh() override;
    void decide(const menu_row_t& row, const any::CAny& value, inputter::state_t& state, bool from_mouse) override;
};

// Open the stock list (commands 45 and 53) or the sale list (command 46) beside the node.
std::shared_ptr<itemlike_menu_t> open_stock_list(node_t& node, inputter::state_t& state);
std::shared_ptr<itemlike_menu_t> open_sale_list(node_t& node, inputter::state_t& state);

// The factories of the quantity windows (after their refresh); empty when none could be made.
std::shared_ptr<sell_menu_t> make_purchase_window(system_t& system, menu_node_t& parent, const sell_menu_t::data_t& row);
std::shared_ptr<buy_menu_t> make_sale_window(system_t& system, menu_node_t& parent, const buy_menu_t::data_t& row);

} // namespace tovel::camp
