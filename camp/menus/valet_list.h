// The rows of the camp's companion (valet) lists: the youkon list, the youriki list and the
// build-up list share one row class and one way of filling the list: one row per listed valet in
// the order of the valets' unit records, with the valet's name, its level and its description in
// the balloon viewer. Each list derives its own row and plugin and changes what it needs.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "camp/menus/itemlike.h"

namespace tovel::camp {

class valetslike_menu_t {
public:
    // The abstract row of the valet menus.
    class data_t : public itemlike_data_t {};
};

class base_valets_menu_t {
public:
    class data_t : public valetslike_menu_t::data_t {
    public:
        data_t(system_t& system, std::weak_ptr<node_t> owner, std::int32_t valet_id, std::int32_t style)
            : system(&system), owner(std::move(owner)), initial_id(valet_id), valet_id(valet_id), style(style)
        {
        }
        ~data_t() override;

        std::pair<std::int32_t, std::int32_t> key() const override { return {valet_id, 0}; }
        std::wstring name() const override;
        // The valet's level; empty for id 0 or a valet that is not in the list.
        std::wstring right_text() const override;
        void describe(attachments_t& attachments, std::int32_t mode) const override;
        void balloon_text(attachments_t& attachments) const override { describe(attachments, 0); }
        // The valet description part (valet id, style) when there is a viewer.
        virtual void describe_valet(attachments_t& attachments, bool viewer) const;

        system_t* system;
        mutable std::vector<std::shared_ptr<void>> parts;
        std::weak_ptr<node_t> owner;
        std::int32_t initial_id;
        std::int32_t valet_id;
        std::int32_t style;
    };

    class plugin_t : public itemlike_plugin_t {
    public:
        void add_rows(itemlike_menu_t& menu, menu_node_t::rows_t& rows) override;
        std::int32_t empty_text_id() override { return 133; }
        void adjust_position(float& x, float& y) override;
        // The list's own row for the valet.
        virtual std::unique_ptr<itemlike_data_t> make_valet_row(std::int32_t valet_id) = 0;
    };
};

// The valets the lists show, in order: those whose flag byte is 0, by their unit record's order
// field (no record: last), equal orders by valet id.
std::vector<std::int32_t> listed_valets();

} // namespace tovel::camp
