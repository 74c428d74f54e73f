// The shortcuts menu: the ten shortcut slots in slot order, each carrying out its registered item
// or skill in one step (use, equip, unequip, a target list of a tool, a floor action, or the skill
// through the skill lists' own rows). The command menu opens it, and a battle's shortcut input
// opens it for one slot through the shortcut facility; number keys decide the row of their slot.
// With another active player than unit 10 every row is empty. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "camp/menus/item_data.h"
#include "camp/menus/shortcuts.h"
#include "data/game_state.h"

namespace tovel::camp {

enum shortcuts_menu_text : std::int32_t {
    shortcuts_text_menu = 50,
    shortcuts_text_cost = 129,
};

class shortcuts_menu_t {
public:
    // The rows' shared base.
    class common_data_t {
    public:
        virtual ~common_data_t() = default;
    };

    // A slot without anything the menu can show.
    class empty_data_t : public itemlike_data_t, public common_data_t {
    public:
        empty_data_t(system_t& system, std::int32_t number) : system(&system), number(number) {}
        std::pair<std::int32_t, std::int32_t> key() const override { return {0, 0}; }
        std::wstring name() const override;
        std::wstring right_text() const override { return {}; }
        bool is_enabled() const override { return false; }
        void describe(attachments_t&, std::int32_t) const override {}
        void balloon_text(attachments_t&) const override {}
        std::int32_t confirm(itemlike_menu_t&, inputter::state_t&) const override { return io_t::refused; }
        std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<empty_data_t>(*this); }

        system_t* system;
        std::int32_t number;
    };

    // A registered item the bag does not hold.
    class devoid_data_t : public item_data_t, public common_data_t {
    public:
        devoid_data_t(system_t& system, const data::item_t& entry, std::int32_t number)
            : item_data_t(system, entry), number(number)
        {
        }
        std::wstring name() const override;
        std::wstring right_text() const override { return {}; }
        bool is_enabled() const override { return false; }
        void balloon_text(attachments_t& attachments) const override;
        std::int32_t confirm(itemlike_menu_t&, inputter::state_t&) const override { return io_t::refused; }
        std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<devoid_data_t>(*this); }

        std::int32_t number;
    };

    // A registered item held in the bag. Its action (computed on first need) decides what a
    // confirmation does: 1 nothing, 2/4/11 a target list, 3 refused, 5 use, 6 equip, 7 unequip,
    // 8/9/10 a floor action.
    class have_data_t : public item_data_t, public common_data_t {
    public:
        have_data_t(system_t& system, const data::item_t& entry, std::int32_t index, std::int32_t number)
            : item_data_t(system, entry), place{&data::bag().get(), index}, number(number)
        {
        }
        const holding_t* holding() const override { return &place; }
        std::wstring name() const override;
        std::wstring right_text() const override;
        bool is_enabled() const override { return action() != 1; }
        void balloon_text(attachments_t& attachments) const override;
        std::int32_t confirm(itemlike_menu_t& menu, inputter::state_t& state) const override;
        std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<have_data_t>(*this); }

        std::int32_t action() const;

        holding_t place;
        std::int32_t number;
        mutable std::int32_t computed = 0;
    };

    // A registered skill over the skill lists' own row.
    class skill_data_t : public itemlike_data_t, public common_data_t {
    public:
        // Which cost the right column shows.
        enum class cost_t { player, companion, none };

        skill_data_t(std::unique_ptr<itemlike_data_t> wrapped, std::int32_t number, bool usable,
                     const info::skillinf_t* record, std::int32_t skill_id, cost_t cost);
        skill_data_t(const skill_data_t& other);
        std::pair<std::int32_t, std::int32_t> key() const override { return wrapped->key(); }
        std::wstring name() const override;
        std::wstring right_text() const override;
        bool is_enabled() const override { return usable && wrapped->is_enabled(); }
        bool is_registrable() const override { return wrapped->is_registrable(); }
        void describe(attachments_t& attachments, std::int32_t mode) const override { wrapped->describe(attachments, mode); }
        void balloon_text(attachments_t& attachments) const override { wrapped->balloon_text(attachments); }
        std::int32_t confirm(itemlike_menu_t& menu, inputter::state_t& state) const override
        {
            return wrapped->confirm(menu, state);
        }
        std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<skill_data_t>(*this); }

        std::unique_ptr<itemlike_data_t> wrapped;
        std::int32_t number;
        bool usable;
        const info::skillinf_t* record;
        std::int32_t skill_id;
        cost_t cost;
    };

    class plugin_t : public itemlike_plugin_t {
    public:
        plugin_t(system_t& system, std::int32_t initial_row);
        std::int32_t row_count() override { return -1; }
        std::int32_t width() override { return -1; }
        void adjust_position(float& x, float& y) override;
        std::wstring caption() override;
        std::wstring second_caption() override;
        void add_rows(itemlike_menu_t& menu, menu_node_t::rows_t& rows) override;
        std::int32_t initial_cursor() override;
        bool has_back_row() override { return true; }
        bool digit_confirm() override { return true; }
        bool rebuild_on_switch(node_t&) override { return true; }
        bool uses_balloon() override { return false; }

        std::int32_t initial_row;
    };
};

// The rows of the ten slots, in slot order.
void add_shortcut_rows(system_t& system, menu_node_t::rows_t& rows);
// Opens the shortcuts menu beside the node (initial row 0).
std::shared_ptr<itemlike_menu_t> open_shortcuts_menu(node_t& node, inputter::state_t& state);

} // namespace tovel::camp
