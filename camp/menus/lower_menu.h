// The lower menu: the small pop-up of what lies at the player's feet over a battle, opened by
// the command menu's underfoot command. It offers what the data interface allows for that one
// thing now (use or equip, three ways of acting with it, picking it up, swapping it with a bag
// item, or a floor object's action) and the back row. In the camp every test answers false, so
// every row but back is grey.
//
// Its actions are battle actions: a started one answers 6 and the whole menu chain closes so the
// action can play. A tool that needs a target item opens its target menu instead, and the swap
// row opens the swap list. The menu holds a copy of the item; it writes nothing back itself.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "camp/core/facility.h"
#include "camp/core/node.h"

namespace tovel::camp {

class lower_menu_t : public menu_node_t {
public:
    lower_menu_t(const std::shared_ptr<node_t>& self, system_t& system, const std::vector<std::weak_ptr<node_t>>& path,
                 const underfoot_lists_t& lists);
    ~lower_menu_t() override;

    void refresh() override;
    void decide(const menu_row_t& row, const any::CAny& value, inputter::state_t& state, bool from_mouse) override;
    void on_hover(const any::CAny* value, std::vector<std::shared_ptr<void>>& attachments) override;
    void on_switch_player(std::int32_t value) override;
    std::wstring caption() const override { return title; }

    // The item lying underfoot (empty when there is none), else the first floor object.
    std::shared_ptr<data::item_t> item;
    std::optional<floor_object_t> object;
    std::shared_ptr<void> item_show[2];
    std::int32_t anchor_x, anchor_y;
    bool keep_on_switch = true;

private:
    std::int32_t act(std::int32_t id, inputter::state_t& state, bool& opened);
};

// The caption of whom an item's action reaches in mode 0 (near, row 86), 1 (far, row 87) or 2
// (throw, row 88): the mode's fixed skill with the item's own use skill, through the data
// interface. The lower menu and the belongings menu show it on those rows.
void push_mode_targets(system_t& system, io_t& io, std::vector<std::shared_ptr<void>>& attachments,
                       std::int32_t mode, const data::item_t& item);

// The lower menu over the lists beside the node; empty when nothing lies there or no menu came up.
std::shared_ptr<lower_menu_t> make_lower_menu(node_t& node, const underfoot_lists_t& lists);

} // namespace tovel::camp
