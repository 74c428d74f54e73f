// The camp's configuration: the hub (command 69) that opens the key configuration, the battle
// options, the system menu (window command 41020) and leaves the camp; and the battle options menu,
// which toggles four battle settings on the spot, stores each change in the registry at once and
// explains each option in the balloon. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "camp/core/node.h"

namespace tovel::camp {

enum config_text : std::int32_t {
    config_text_keys = 63,
    config_text_options = 68,
    config_text_menu = 69,
    config_text_skip = 70,
    config_text_visible = 71,
    config_text_exclamation = 72,
    config_text_leave = 74,
    config_text_system = 82,
    config_text_sort_header = 179,
};

// The window command that opens the system menu.
constexpr std::int32_t system_menu_command = 41020;

class config_menu_t : public menu_node_t {
public:
    config_menu_t(const std::shared_ptr<node_t>& self, system_t& system, const std::vector<std::weak_ptr<node_t>>& path);
    ~config_menu_t() override;

    void refresh() override;
    void decide(const menu_row_t& row, const any::CAny& value, inputter::state_t& state, bool from_mouse) override;
    void on_hover(const any::CAny* value, std::vector<std::shared_ptr<void>>& attachments) override;
    std::wstring caption() const override { return L"config"; }

    std::shared_ptr<void> balloon_show;
    std::pair<float, float> position;

private:
    void leave(inputter::state_t& state, bool from_mouse);
};

class any_config_menu_t : public menu_node_t {
public:
    any_config_menu_t(const std::shared_ptr<node_t>& self, system_t& system,
                      const std::vector<std::weak_ptr<node_t>>& path);
    ~any_config_menu_t() override;

    void refresh() override;
    void decide(const menu_row_t& row, const any::CAny& value, inputter::state_t& state, bool from_mouse) override;
    void on_hover(const any::CAny* value, std::vector<std::shared_ptr<void>>& attachments) override;
    std::wstring caption() const override { return L"battle options"; }

    std::shared_ptr<void> balloon_show;
    std::pair<float, float> position;
    std::shared_ptr<void> settings_token;
};

// "%s{00} %s" with "{00}" first when indented; when on, a further part "`{20}" ("`{00}{20}"
// when indented).
std::wstring option_row_text(const std::wstring& label, bool on, bool indented);
// The balloon body of a toggle option's help text: "{00}", then the text with every run of line
// breaks as "/{00}".
std::wstring option_help_body(const std::wstring& text);
// The balloon body of organise mode 0-3 from the mode help text: the mode's description (the rest
// of the line after a run of tabs), then, except for mode 2, the closing note (the last line).
std::wstring sort_mode_help_body(const std::wstring& help, std::int32_t mode);

// Opens the configuration menu beside the node; false when none was made.
bool open_config_menu(node_t& node, inputter::state_t& state);
std::shared_ptr<config_menu_t> make_config_menu(system_t& system, node_t* parent);
std::shared_ptr<any_config_menu_t> make_any_config_menu(system_t& system, node_t* parent);

// Shared by the configuration screens: the grid menu's top-left corner (unset: centred); a child
// opened from the menu's cursor row (the row keeps the opened colour and "se001" plays; none:
// "se003"); a made node that has no grid menu where it needs one is removed (false).
void place_menu_at(menu_node_t& menu, const std::pair<float, float>& position);
void opened_child(menu_node_t& menu, bool made, const position_restorer_t::store_t& kept, inputter::state_t& state);
bool keep_made_node(const std::shared_ptr<menu_node_t>& made);
bool camp_in_battle(const system_t& system);

// Posts a command to the main window; a driver may observe it instead.
void post_window_command(std::int32_t command);
void set_window_command_observer(std::function<void(std::int32_t)> observer);

} // namespace tovel::camp
