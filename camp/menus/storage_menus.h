// The storage's lists, which move items between the player's containers one row at a time: the
// entrust list (the bag; a confirmed entry goes into the storage), the withdraw list (the
// storage, or the delivery list; a confirmed entry goes into the bag), and the swap list that the
// lower menu opens over a battle (the bag; a confirmed entry is exchanged with the item under
// the player). One article moves per confirmation, with Ctrl as many of the stack as fit.
//
// Nothing is lost: a move into a full container is refused before anything changes, and the
// data interface leaves both containers as they were. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "camp/menus/item_data.h"

namespace tovel::camp {

// Moves one article (with Ctrl the whole stack, as far as it fits) of the row's entry from its
// container into `to`: "se001" and the data interface's answer, or "se003" and -1.
std::int32_t move_row_entry(const item_data_t& row, data::item_container_t* to);

// The entrust and withdraw lists share their plugin: the source container listed under a fixed
// caption, the destination's "count/limit" as the left header, a back row and the alternate
// cursor.
class move_list_plugin_t : public packed_itemlike_plugin_t {
public:
    // from: the listed container; to: where a confirmed entry goes; caption_id and count_id:
    // battle texts of the caption and of the destination's count header.
    move_list_plugin_t(system_t& system, data::item_container_t* from, data::item_container_t* to,
                       std::int32_t caption_id, std::int32_t count_id);
    std::wstring caption() override;
    std::wstring header_left() override;
    bool has_back_row() override { return true; }
    bool alt_cursor_style() override { return true; }

    data::item_container_t* destination;
    std::int32_t count_id;
};

class entrust_menu_t {
public:
    class data_t : public belongings_item_data_t {
    public:
        using belongings_item_data_t::belongings_item_data_t;
        bool is_enabled() const override { return true; }
        void balloon_text(attachments_t& attachments) const override { describe(attachments, 3); }
        std::int32_t confirm(itemlike_menu_t& menu, inputter::state_t& state) const override;
        std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }
    };
    // The bag, into the storage.
    class plugin_t : public move_list_plugin_t {
    public:
        explicit plugin_t(system_t& system);
        bool digit_register() override { return true; }
        std::unique_ptr<itemlike_data_t> make_row(std::int32_t index) override;
    };
};

class withdraw_menu_t {
public:
    class data_t : public packed_items_item_data_t {
    public:
        data_t(system_t& system, data::item_container_t* container, std::int32_t index);
        bool is_enabled() const override { return true; }
        void balloon_text(attachments_t& attachments) const override { describe(attachments, 1); }
        std::int32_t confirm(itemlike_menu_t& menu, inputter::state_t& state) const override;
        std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }
    };
    // The storage, into the bag.
    class plugin_t : public move_list_plugin_t {
    public:
        explicit plugin_t(system_t& system);
        std::unique_ptr<itemlike_data_t> make_row(std::int32_t index) override;
    };
};

class swap_menu_t {
public:
    class data_t : public belongings_item_data_t {
    public:
        data_t(system_t& system, std::int32_t index, std::shared_ptr<const underfoot_t> underfoot);
        bool is_enabled() const override;
        void balloon_text(attachments_t& attachments) const override { describe(attachments, 3); }
        std::int32_t confirm(itemlike_menu_t& menu, inputter::state_t& state) const override;
        std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }
        std::shared_ptr<const underfoot_t> underfoot;
    };
    // title: the underfoot item's name; underfoot: what lies under the player.
    class plugin_t : public packed_itemlike_plugin_t {
    public:
        plugin_t(system_t& system, std::wstring title, std::shared_ptr<const underfoot_t> underfoot);
        std::wstring caption() override { return title; }
        bool has_back_row() override { return true; }
        bool rebuild_on_switch(node_t&) override { return true; }
        bool digit_register() override { return true; }
        std::unique_ptr<itemlike_data_t> make_row(std::int32_t index) override;
        std::wstring title;
        std::shared_ptr<const underfoot_t> underfoot;
    };
};

// The framework's confirm: the row's own.
std::int32_t confirm_row(itemlike_menu_t& menu, const itemlike_data_t& data, inputter::state_t& state, bool);

} // namespace tovel::camp
