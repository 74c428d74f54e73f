// The menus that choose a skill's target over a battle: the summoning list (the companions of
// the valet list; the chosen one is summoned) and the food list of the food-to-sweets skill (the
// bag; a food item is the target). In the camp every row is grey: the camp's data interface lets
// no skill be used. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "camp/menus/item_data.h"
#include "camp/menus/tool_target.h"

namespace tovel::camp {

constexpr std::int32_t summon_skill_id = 0x1000002C;
constexpr std::int32_t food_to_sweets_skill_id = 0x100000A1;

class summon2_menu_t {
public:
    class data_t : public itemlike_data_t {
    public:
        data_t(system_t& system, std::int32_t valet_id, const info::skillinf_t* skill)
            : system(&system), valet_id(valet_id), skill(skill)
        {
        }
        std::pair<std::int32_t, std::int32_t> key() const override;
        std::wstring name() const override;
        std::wstring right_text() const override;
        bool is_enabled() const override;
        std::uint32_t color(bool enabled) const override;
        void describe(attachments_t&, std::int32_t) const override {}
        void balloon_text(attachments_t& attachments) const override;
        std::int32_t confirm(itemlike_menu_t& menu, inputter::state_t& state) const override;
        std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }

        system_t* system;
        std::int32_t valet_id;
        // Null when the player may not use the skill now.
        const info::skillinf_t* skill;
    };
    class plugin_t : public itemlike_plugin_t {
    public:
        plugin_t(system_t& system, std::int32_t skill_id);
        ~plugin_t() override;
        // Keeps the battle's automatic radar alive while the menu is open.
        void hold_radar();
        float place_x(float left, float, float) override { return left + 68.0f; }
        void after_build(itemlike_menu_t& menu, const position_restorer_t::store_t& store) override;
        std::wstring caption() override;
        std::wstring second_caption() override;
        void add_rows(itemlike_menu_t& menu, menu_node_t::rows_t& rows) override;
        bool has_back_row() override { return true; }
        bool rebuild_on_switch(node_t&) override { return true; }

        std::int32_t skill_id;
        const info::skillinf_t* skill;
        std::shared_ptr<const void> radar;
    };
};

class food2sweets_menu_t {
public:
    class data_t : public belongings_item_data_t {
    public:
        data_t(system_t& system, std::int32_t index, const info::skillinf_t* skill)
            : belongings_item_data_t(system, index), skill(skill)
        {
        }
        bool is_enabled() const override;
        bool is_registrable() const override { return false; }
        void balloon_text(attachments_t& attachments) const override { describe(attachments, 1); }
        std::int32_t confirm(itemlike_menu_t& menu, inputter::state_t& state) const override;
        std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }
        const info::skillinf_t* skill;
    };
    class plugin_t : public bag_target_plugin_t {
    public:
        plugin_t(system_t& system, std::int32_t skill_id);
        float place_x(float left, float, float) override { return left + 68.0f; }
        std::wstring caption() override;
        std::unique_ptr<itemlike_data_t> make_row(std::int32_t index) override;

        std::int32_t skill_id;
        const info::skillinf_t* skill;
    };
};

// The summoning list for the skill beside the node (its radar held while it is open).
std::shared_ptr<itemlike_menu_t> open_summon2_menu(node_t& node, inputter::state_t& state, std::int32_t skill_id);
// The food list of the food-to-sweets skill beside the node.
std::shared_ptr<itemlike_menu_t> open_food2sweets_menu(node_t& node, inputter::state_t& state, std::int32_t skill_id);

} // namespace tovel::camp
