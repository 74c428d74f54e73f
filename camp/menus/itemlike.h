// The item-like menu framework: almost every camp list is one `itemlike_menu_t` whose rows come
// from a plugin. The plugin decides the caption, width, rows, paging and sorting and what leaving
// answers; each data row carries an `itemlike_data_t` that names and colours itself, describes
// itself when the cursor rests on it and acts when it is confirmed. The menu adds the fixed rows
// around the plugin's: a header, the sort row (id 51), the empty-list row (id 132) and the back
// row (id 43).
//
// Row values: an int id for the fixed rows, or a row body (`row_value_t`) holding either a text
// id with its enabled flag or a shared row data object with its enabled flag.
//
// Every decision ends in handle_result (camp/core/node.h); the plugin's `on_leave` may replace an
// answer that closes the menu. Main thread only.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "camp/core/node.h"
#include "data/item_container.h"

namespace tovel::camp {

class itemlike_menu_t;
using attachments_t = std::vector<std::shared_ptr<void>>;

// Fixed row ids (battle text table 0).
constexpr std::int32_t back_row_id = 43;
constexpr std::int32_t sort_row_id = 51;
constexpr std::int32_t empty_row_id = 132;

class itemlike_data_t {
public:
    virtual ~itemlike_data_t() = default;
    virtual std::pair<std::int32_t, std::int32_t> key() const = 0;
    virtual std::wstring name() const = 0;
    virtual std::wstring right_text() const = 0;
    virtual bool is_enabled() const = 0;
    virtual bool wide_row() const { return false; }
    virtual bool is_registrable() const { return false; }
    virtual std::uint32_t color(bool enabled) const { return enabled ? 0xFFFFFFFFu : 0xFF808080u; }
    virtual void describe(attachments_t& attachments, std::int32_t mode) const = 0;
    virtual void balloon_text(attachments_t& attachments) const = 0;
    virtual void describe_mode(std::int32_t&) const {}
    virtual std::int32_t confirm(itemlike_menu_t& menu, inputter::state_t& state) const = 0;
    virtual std::unique_ptr<itemlike_data_t> clone() const = 0;
};

// The body a data or text row keeps in its dynamic value (copies share the row data).
class row_value_t : public any::CBody {
public:
    std::shared_ptr<const itemlike_data_t> data;
    std::int32_t text_id = 0;
    bool enabled = true;
    std::unique_ptr<any::CBody> Clone() const override { return std::make_unique<row_value_t>(*this); }
};
const row_value_t* row_value(const any::CAny& value);
// A row id: kinds 2 and 3 (else 0).
std::int32_t row_id(const any::CAny& value);
bool is_row_id(const any::CAny& value);

class itemlike_plugin_t {
public:
    virtual ~itemlike_plugin_t() = default;
    virtual float place_x(float left, float width, float gap) { return left + width + gap; }
    virtual std::int32_t row_count() { return 15; }
    virtual std::int32_t width() { return 337; }
    virtual void adjust_position(float&, float&) {}
    virtual void after_build(itemlike_menu_t&, const position_restorer_t::store_t&) {}
    virtual void on_menu_built(itemlike_menu_t&) {}
    virtual std::wstring caption() = 0;
    virtual std::wstring second_caption() { return {}; }
    virtual std::wstring header_left() { return {}; }
    virtual std::wstring header_right() { return {}; }
    virtual std::wstring row_prefix() { return {}; }
    virtual std::int32_t empty_text_id() { return empty_row_id; }
    virtual void add_rows(itemlike_menu_t& menu, menu_node_t::rows_t& rows) = 0;
    virtual std::int32_t initial_cursor() { return -1; }
    virtual bool has_back_row() { return false; }
    virtual bool alt_cursor_style() { return false; }
    virtual bool digit_confirm() { return false; }
    virtual bool is_modal() { return true; }
    virtual bool rebuild_on_switch(node_t&) { return false; }
    virtual bool digit_register() { return false; }
    virtual bool uses_balloon() { return true; }
    virtual bool is_battle();
    virtual bool is_paged() { return false; }
    virtual std::int32_t current_page() { return 0; }
    virtual std::int32_t page_count() { return 1; }
    virtual bool turn_page(std::int32_t, bool) { return false; }
    virtual void on_rebuild(bool) {}
    virtual std::int32_t map_row(std::int32_t value) { return value; }
    virtual std::int32_t sort_row_mode() { return 0; }
    // Enabled: no opinion (-2); disabled: "se003" and stay.
    virtual std::int32_t confirm_text_row(std::int32_t text_id, bool enabled, inputter::state_t& state,
                                          itemlike_menu_t& menu);
    virtual std::int32_t on_leave(inputter::state_t&) { return io_t::no_opinion; }

    // Set by the menu that owns the plugin.
    system_t* system = nullptr;
    itemlike_menu_t* menu = nullptr;
};

// The sorting side of a plugin.
class organizable_t {
public:
    virtual ~organizable_t() = default;
    virtual std::uint8_t sort_mode() { return 0; }
    virtual data::item_container_t* sortable_container() = 0;
    // Sorts the container for the active player with the player's base stats; every sortable
    // list says how (most through sort_container).
    virtual void sort() = 0;
};

// The paging side of a plugin.
class paged_item_plugin_t {
public:
    std::int32_t page = 0;
    std::int32_t pages = 1;
    std::uint8_t paged = 1;
    std::uint8_t sort_row_shown = 1;
};

// A plugin over an item container, paged by 10 entries, sortable.
class packed_itemlike_plugin_t : public itemlike_plugin_t, public organizable_t, public paged_item_plugin_t {
public:
    packed_itemlike_plugin_t(system_t& system, data::item_container_t* container, std::int32_t caption_id);

    void on_rebuild(bool sort_row) override { sort_row_shown = sort_row ? 1 : 0; }
    std::int32_t row_count() override;
    bool is_paged() override { return paged != 0; }
    std::int32_t current_page() override { return page; }
    std::int32_t page_count() override { return pages; }
    bool turn_page(std::int32_t step, bool clamp) override;
    std::wstring caption() override;
    std::wstring second_caption() override;
    void add_rows(itemlike_menu_t& menu, menu_node_t::rows_t& rows) override;
    std::int32_t map_row(std::int32_t index) override;
    data::item_container_t* sortable_container() override;
    void sort() override;

    // The row data of the container's entry at index.
    virtual std::unique_ptr<itemlike_data_t> make_row(std::int32_t index) = 0;

    data::item_container_t* container;
    std::int32_t caption_id;
};

// The shared paging of paged plugins: the rows a page shows (10 articles, the sort row, the back
// row outside battles) and the turn of a page (wrapping unless clamped; the menu rebuilds).
std::int32_t paged_row_count(itemlike_plugin_t& plugin, const paged_item_plugin_t& paging);
bool turn_paged(paged_item_plugin_t& paging, itemlike_menu_t* menu, std::int32_t step, bool clamp);
// Sorts a container for the active player with the player's base stats and marks it stale.
void sort_container(system_t* system, data::item_container_t* target);

// The sort setting "BtlSortMode" (0 no sort row, 1 none in battle, 2 shown, 3 sort at once); 2
// when unset. Tests install their own reader.
std::int32_t sort_setting();
void set_sort_setting_reader(std::function<std::int32_t()> reader);

class itemlike_menu_t : public menu_node_t {
public:
    using confirm_t = std::function<std::int32_t(itemlike_menu_t&, const itemlike_data_t&, inputter::state_t&, bool)>;

    itemlike_menu_t(const std::shared_ptr<node_t>& self, system_t& system, const std::vector<std::weak_ptr<node_t>>& path,
                    std::unique_ptr<itemlike_plugin_t> plugin, confirm_t confirm);
    ~itemlike_menu_t() override;

    bool is_modal() override { return plugin->is_modal(); }
    float place_x(float left, float width, float gap) override { return plugin->place_x(left, width, gap); }
    void refresh() override;
    std::int32_t on_input_id(std::int32_t input_id, bool repeat, bool from_mouse) override;
    void decide(const menu_row_t& row, const any::CAny& value, inputter::state_t& state, bool from_mouse) override;
    void cancel(inputter::state_t& state, bool from_mouse) override;
    void on_hover(const any::CAny* value, attachments_t& attachments) override;
    void on_switch_player(std::int32_t value) override;
    void on_menu_built() override;
    // A shortcut input: registers the cursor row into the slot (plugins that register) or
    // decides the slot's row (plugins that confirm by number).
    bool on_shortcut(std::int32_t slot, inputter::state_t& state) override;
    std::wstring caption() const override { return title; }

    // Turns the plugin's page (paged plugins); true when the page changed.
    bool turn_page(std::int32_t step, bool clamp);

    std::unique_ptr<itemlike_plugin_t> plugin;
    std::shared_ptr<void> balloon_hold;
    confirm_t on_confirm;
    float x = 0.0f, y = 133.0f;
    std::uint8_t sort_byte = 1;
    std::uint8_t page_turned = 0;
    // What the last build showed (drivers and tests).
    bool sort_row_shown = false;
    bool header_shown = false;
    bool page_buttons = false;
    std::int32_t cursor_style = 18;
};

// Opens an item-like menu over the plugin beside the node: "se001" and the input consumed when it
// opened, else "se003". The new menu, or empty.
std::shared_ptr<itemlike_menu_t> open_submenu(node_t& node, inputter::state_t& state,
                                              std::unique_ptr<itemlike_plugin_t> plugin,
                                              itemlike_menu_t::confirm_t confirm);
// What a list row's confirm answers after it tried to open a window beside the list: nothing
// made plays "se003" and refuses; otherwise the list keeps its cursor row (the window's anchor),
// the input is consumed, the list's cursor takes the open-submenu colour, `sound` plays and the
// list stays.
std::int32_t opened_beside(itemlike_menu_t& menu, inputter::state_t& state, bool made, const wchar_t* sound);
// Where a menu opened beside the node stands: {place_x (left, width, -7), 133}; {INT_MIN,
// INT_MIN} without one.
std::pair<float, float> anchor_position(const node_t* node);
// The row of a menu's cursor counted from its first shown row, so a scrolled list anchors what
// opens for a row beside the row the player sees; the cursor row while no grid menu is built.
std::int32_t visible_cursor_row(const menu_node_t& node);
// Where a menu opened for the list's cursor row stands: beside the list, `rows_down` rows of 20
// below the shown cursor row's top; {INT_MIN, INT_MIN} when the list has no place.
std::pair<std::int32_t, std::int32_t> row_anchor(const itemlike_menu_t& list, std::int32_t rows_down);
// Keeps a menu opened for the list's cursor row: false, and the menu removed, when none was made
// or the toolkit made no grid menu for it; else the list keeps its cursor and the input is taken.
bool keep_row_submenu(itemlike_menu_t& list, const std::shared_ptr<menu_node_t>& made, inputter::state_t& state);
// A caption that is one fixed battle text (table 0, id); empty when the text is missing.
std::wstring fixed_caption(std::int32_t text_id);
// The active player's unit id (persistent integer 0).
std::int32_t active_player_id();
// One data row: its name, right text, colour, enabled flag and the shared data as its value.
void add_data_row(menu_node_t::rows_t& rows, std::unique_ptr<itemlike_data_t> data);
// A caption record's part into the attachments (and the balloon viewer's bokeh when flagged).
void push_caption(system_t& system, attachments_t& attachments, const caption_record_t& caption);
// v rounded to the nearest integer, halves to even.
std::int32_t round_half_even(double v);
// A list's x: round-half-even((1280 - width) x 0.5 - 50.0).
float list_x(std::int32_t width);
// Resynchronises the key table and drops waiting key and mouse messages before a decision acts.
void settle_input();
// Ctrl is held, or was when the last decision settled the keys (as many as possible).
bool ctrl_held();

} // namespace tovel::camp
