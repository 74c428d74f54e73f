// The skill lists: the player's own skills, the skills the companions (valets) lend in battle,
// and the fixed set of skills that move companions. Using a skill is a battle action: the data
// interface answers it over a battle, and in the camp it refuses every one, so there the rows are
// grey (the summoning skill, which opens its own list, excepted). Two of the player's skills open
// a target list instead of acting at once. Every row can be registered as a shortcut. Main
// thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "camp/menus/itemlike.h"
#include "data/level.h"

namespace tovel::info {
struct skillinf_t;
}

namespace tovel::camp {

enum skill_text : std::int32_t {
    skill_text_skills = 37,
    skill_text_valet_skills = 38,
    skill_text_reposition = 60,
    skill_text_cost = 129,
    skill_text_fixed = 138,
    skill_text_all_mp = 170,
};

// Skills registered under one shared key (their record's range flag bit 7).
constexpr std::int32_t generic_skill_key = 0x10000001;

// The player's cost of a skill: " %s %d" with the prefix and the cost (0 when free), or text 170
// alone for a cost that takes every MP.
std::wstring skill_cost_text(const std::wstring& prefix, const info::skillinf_t& record, bool free_cost);
// A companion skill's cost: text 138 alone for a fixed one, else " %s %3d%s" with the percentage
// and "%", else empty.
std::wstring valet_skill_cost_text(const std::wstring& prefix, const info::skillinf_t& record);
// Whether the skill is registered under the shared key.
bool uses_generic_key(const info::skillinf_t* record);
// Whether the skill moves companions.
bool is_reposition_skill(const info::skillinf_t* record);

// What the three lists share: a cursor row handed in once, their size, the back row and the
// registration of rows as shortcuts.
class skill_list_plugin_t : public itemlike_plugin_t {
public:
    skill_list_plugin_t(system_t& system, std::int32_t initial_row);
    std::int32_t row_count() override { return -1; }
    std::int32_t width() override { return -1; }
    std::int32_t initial_cursor() override;
    bool has_back_row() override { return true; }
    bool digit_register() override { return true; }

    std::int32_t initial_row;
};

class skill_menu_t {
public:
    class data_t : public itemlike_data_t {
    public:
        data_t(system_t& system, std::int32_t skill_id);
        std::pair<std::int32_t, std::int32_t> key() const override;
        std::wstring name() const override;
        std::wstring right_text() const override;
        bool is_enabled() const override;
        bool is_registrable() const override { return true; }
        void describe(attachments_t&, std::int32_t) const override {}
        void balloon_text(attachments_t& attachments) const override;
        std::int32_t confirm(itemlike_menu_t& menu, inputter::state_t& state) const override;
        std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }

        system_t* system;
        std::int32_t skill;
        const info::skillinf_t* record;
        bool free_cost;
        bool is_summon;
    };

    class plugin_t : public skill_list_plugin_t {
    public:
        explicit plugin_t(system_t& system, std::int32_t initial_row = -1) : skill_list_plugin_t(system, initial_row) {}
        std::int32_t row_count() override;
        std::wstring caption() override;
        std::wstring second_caption() override;
        void add_rows(itemlike_menu_t& menu, menu_node_t::rows_t& rows) override;
        bool rebuild_on_switch(node_t&) override { return true; }

        // The player's skills as first shown for each active player.
        const std::vector<data::skill_list_element_t>& skills();

        std::map<std::int32_t, std::vector<data::skill_list_element_t>> skill_cache;
    };
};

class devil_menu_t {
public:
    class data_t : public itemlike_data_t {
    public:
        data_t(system_t& system, std::int32_t skill_id, bool usable);
        std::pair<std::int32_t, std::int32_t> key() const override { return {skill, 0}; }
        std::wstring name() const override;
        std::wstring right_text() const override;
        bool is_enabled() const override;
        bool is_registrable() const override { return true; }
        void describe(attachments_t&, std::int32_t) const override {}
        void balloon_text(attachments_t& attachments) const override;
        std::int32_t confirm(itemlike_menu_t& menu, inputter::state_t& state) const override;
        std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }

        system_t* system;
        std::int32_t skill;
        const info::skillinf_t* record;
        bool usable;
    };

    class plugin_t : public skill_list_plugin_t {
    public:
        explicit plugin_t(system_t& system, std::int32_t initial_row = -1) : skill_list_plugin_t(system, initial_row) {}
        std::wstring caption() override;
        std::wstring second_caption() override;
        void add_rows(itemlike_menu_t& menu, menu_node_t::rows_t& rows) override;
        bool rebuild_on_switch(node_t&) override { return true; }
    };
};

class repos_menu_t {
public:
    class data_t : public itemlike_data_t {
    public:
        data_t(system_t& system, std::int32_t skill_id);
        std::pair<std::int32_t, std::int32_t> key() const override { return {skill, 0}; }
        std::wstring name() const override;
        std::wstring right_text() const override { return {}; }
        bool is_enabled() const override;
        bool is_registrable() const override { return true; }
        void describe(attachments_t&, std::int32_t) const override {}
        void balloon_text(attachments_t& attachments) const override;
        std::int32_t confirm(itemlike_menu_t& menu, inputter::state_t& state) const override;
        std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }

        system_t* system;
        std::int32_t skill;
        const info::skillinf_t* record;
    };

    class plugin_t : public skill_list_plugin_t {
    public:
        explicit plugin_t(system_t& system, std::int32_t initial_row = -1) : skill_list_plugin_t(system, initial_row) {}
        std::wstring caption() override;
        void add_rows(itemlike_menu_t& menu, menu_node_t::rows_t& rows) override;
    };
};

// The cursor row handed to a list, once: answers it and leaves -1.
std::int32_t take_initial_row(std::int32_t& initial_row);

// Opens the skill, companion-skill or repositioning list beside the node.
std::shared_ptr<itemlike_menu_t> open_skill_list(node_t& node, inputter::state_t& state, std::int32_t command);

} // namespace tovel::camp
