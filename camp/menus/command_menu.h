// The command menu: the first menu of a command facility (the camp, a shop, the refinery, the
// storage, the delivery counter, the barn), a column of the facility's commands. Confirming one
// opens its list (belongings), ends a camp that a script opened ("Result" 1 save, 2 load), opens
// the save or load menu, or asks whether to return to the title. Result codes 4 and 5 of menus
// above stop at it. Every refresh asks the facility again, so commands follow the game data.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "camp/core/facility.h"
#include "camp/core/node.h"

namespace tovel::camp {

class command_menu_t : public menu_node_t {
public:
    command_menu_t(const std::shared_ptr<node_t>& self, system_t& system, const std::vector<std::weak_ptr<node_t>>& path);
    ~command_menu_t() override;

    void refresh() override;
    void decide(const menu_row_t& row, const any::CAny& value, inputter::state_t& state, bool from_mouse) override;
    void on_hover(const any::CAny* value, std::vector<std::shared_ptr<void>>& attachments) override;
    bool is_command_menu() const override { return true; }
    std::wstring caption() const override { return L"commands"; }

    command_facilitator_t* facility;
    std::shared_ptr<void> balloon_show;

private:
    void open_lower_menu(inputter::state_t& state);
    void load(inputter::state_t& state);
    void save(inputter::state_t& state);
    void ask_title(inputter::state_t& state);
    // A camp opened by a script ends with this result instead of opening a menu.
    bool end_camp_with(std::int32_t result, inputter::state_t& state);
};

// The command menu's rows: the facility's commands through add_command_row.
void command_row_builder(command_menu_t& menu, menu_node_t::rows_t& rows);
// One command row of the menu: over a battle an enabled back command (43) is the menu's close
// button (value 43) and a disabled one is left out; otherwise the label, the id (minus the id when
// disabled) and the colour (grey when disabled).
void add_command_row(menu_node_t& menu, menu_node_t::rows_t& rows, bool in_battle, std::int32_t text_id, bool enabled,
                     std::uint32_t colour);
// The title answer's yes during a battle: the battle's interrupt save (unless its saving is
// disabled) and the battle-started byte cleared; nothing more without a battle.
void leave_battle_for_title();
// Calls the script function "return_title" (else posts the restart command 41036). A driver may
// observe the call instead.
void return_to_title();
void set_return_title_observer(std::function<void()> observer);

} // namespace tovel::camp
