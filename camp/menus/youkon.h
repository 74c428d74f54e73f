// The youkon menus of the barn. Every companion (valet) has youkon values 1-3, points the player
// assigns out of the party's pool (persistent integer 4) and can take back. The youkon list shows
// the valets with their assigned totals; confirming one opens its sub-menu beside the list with
// three rows: assign (opens the distribute menu), release (takes every assigned point back into
// the pool after a question; the pool never rises above the youkon limit, the excess is lost) and
// back. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "camp/menus/valet_list.h"

namespace tovel::camp {

// Row values of the sub-menu (battle text table 0).
enum youkon_text : std::int32_t {
    youkon_text_list = 56,
    youkon_text_release = 58,
    youkon_text_assign = 59,
    youkon_text_assigned = 150,
    youkon_text_release_question = 154,
    youkon_text_none_assigned = 158,
};

class youkon_menu_t {
public:
    class data_t : public base_valets_menu_t::data_t {
    public:
        data_t(system_t& system, std::weak_ptr<node_t> owner, std::int32_t valet_id)
            : base_valets_menu_t::data_t(system, std::move(owner), valet_id, 2)
        {
        }
        // The valet's assigned total.
        std::wstring right_text() const override;
        bool is_enabled() const override { return true; }
        void describe_valet(attachments_t& attachments, bool viewer) const override;
        std::int32_t confirm(itemlike_menu_t& menu, inputter::state_t& state) const override;
        std::unique_ptr<itemlike_data_t> clone() const override;
    };

    class plugin_t : public base_valets_menu_t::plugin_t {
    public:
        explicit plugin_t(system_t& system);
        std::wstring caption() override;
        std::wstring second_caption() override;
        bool has_back_row() override { return true; }
        std::unique_ptr<itemlike_data_t> make_valet_row(std::int32_t valet_id) override;

        // Keeps the list's race marked on the barn's youkon viewer.
        std::shared_ptr<void> race_mark;
    };
};

class youkon_sub_menu_t : public menu_node_t {
public:
    youkon_sub_menu_t(const std::shared_ptr<node_t>& self, system_t& system,
                      const std::vector<std::weak_ptr<node_t>>& path, std::int32_t valet_id);
    ~youkon_sub_menu_t() override;

    void refresh() override;
    void decide(const menu_row_t& row, const any::CAny& value, inputter::state_t& state, bool from_mouse) override;
    void on_hover(const any::CAny* value, attachments_t& attachments) override;
    std::wstring caption() const override { return L"youkon"; }

    std::int32_t valet_id;
    struct {
        std::int32_t x, y;
    } anchor;
};

// Opens the youkon list beside the node.
std::shared_ptr<itemlike_menu_t> open_youkon_list(node_t& node, inputter::state_t& state);
// The sub-menu of a valet beside the list (after its first build); empty when none was made.
std::shared_ptr<youkon_sub_menu_t> make_youkon_sub_menu(system_t& system, menu_node_t& parent, std::int32_t valet_id);
// Takes every assigned point of the valet back into the pool (within the youkon limit).
void release_youkon(std::int32_t valet_id);

} // namespace tovel::camp
