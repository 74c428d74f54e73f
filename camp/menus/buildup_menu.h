// The barn's build-up: a companion's (valet's) level raised for money. The list shows the valets
// with their levels (grey at the level cap); confirming one opens the amount menu beside it, one
// row per number of levels the money pays for (the cheapest at the bottom) and back. Deciding an
// amount pays, raises the level, plays the build-up effect and reports the change. While the list
// is open the valet descriptions name the price of the next level. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "camp/core/buildup_effect.h"
#include "camp/menus/submenu.h"
#include "camp/menus/valet_list.h"

namespace tovel::camp {

enum buildup_text : std::int32_t {
    buildup_text_list = 54,
    buildup_text_money_short = 114,
    buildup_text_levels = 122,
    buildup_text_level_column = 149,
    buildup_text_at_cap = 167,
};

class buildup_menu_t;

class buildup_list_t {
public:
    class data_t : public base_valets_menu_t::data_t {
    public:
        data_t(system_t& system, std::weak_ptr<node_t> owner, std::int32_t valet_id)
            : base_valets_menu_t::data_t(system, std::move(owner), valet_id, 1), valet(valet_id)
        {
        }
        std::wstring right_text() const override;
        bool is_enabled() const override { return true; }
        std::uint32_t color(bool enabled) const override;
        // The description and the money less the price of one level.
        void describe_valet(attachments_t& attachments, bool viewer) const override;
        std::int32_t confirm(itemlike_menu_t& menu, inputter::state_t& state) const override;
        std::unique_ptr<itemlike_data_t> clone() const override;

        std::int32_t valet;
    };

    class plugin_t : public base_valets_menu_t::plugin_t {
    public:
        explicit plugin_t(system_t& system);
        std::wstring caption() override;
        std::wstring second_caption() override;
        bool has_back_row() override { return true; }
        std::unique_ptr<itemlike_data_t> make_valet_row(std::int32_t valet_id) override;

        // Registered in buildup_preview_flags while the list lives.
        std::shared_ptr<bool> preview_flag;
    };
};

class buildup_menu_t : public itemlike_submenu_t, public buildup_effect_t {
public:
    buildup_menu_t(const std::shared_ptr<node_t>& self, system_t& system, const std::vector<std::weak_ptr<node_t>>& path,
                   const buildup_list_t::data_t& row);
    ~buildup_menu_t() override;

    bool is_modal() override { return false; }
    void refresh() override;
    std::int32_t on_input_id(std::int32_t input_id, bool repeat, bool from_mouse) override;
    void decide(const menu_row_t& row, const any::CAny& value, inputter::state_t& state, bool from_mouse) override;
    void on_hover(const any::CAny* value, attachments_t& attachments) override;
    std::wstring caption() const override { return L"build up"; }

    attachments_t held_previews;
    // Element k: the money k more levels cost (element 0 is 0).
    std::vector<std::int32_t> costs;
    struct {
        std::int32_t x, y;
    } anchor;
    buildup_list_t::data_t* valet_row;
    std::shared_ptr<void> valet_part;
};

// Opens the build-up list beside the node (its preview flag registered).
std::shared_ptr<itemlike_menu_t> open_buildup_list(node_t& node, inputter::state_t& state);
// Opens the amount menu for a list row: true (the list keeps its cursor, the input is taken) when
// it was made.
bool open_buildup_submenu(itemlike_menu_t& list, inputter::state_t& state, const buildup_list_t::data_t& row);
// The newest amount menu while it lives; whether its last build offered amounts.
std::shared_ptr<buildup_menu_t> current_buildup_menu();
bool buildup_amount_rows();

} // namespace tovel::camp
