// The one data interface through which every camp menu, camp viewer and battle menu reaches the
// game data. Two sides answer it: the camp's `camp_io_t` (camp/core/camp_io.h, stateless, made
// each time a camp starts outside a battle) and the battle's own implementation while a battle
// runs. The same menu therefore works in both places: in the camp an item is used at once and the
// menu rebuilds its rows; over the battle field the same decision starts a player action and
// every menu closes (result 6) so the action can play.
//
// This header is all there is of the interface: it sits below the battle system, so the battle
// implements it without linking the camp. A battle-only operation answers its neutral value
// (false, 0, empty, -1) on the camp side. The records are plain values. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/item.h"
#include "data/item_container.h"
#include "data/level.h"
#include "engine/core/frame_record.h"
#include "foundation/strings/shared_string.h"

namespace tovel {
namespace Interface {
class interface_t;
}

namespace camp {

// The player's HP: current and maximum.
struct hp_pair_t {
    double current = 0.0;
    double max = 0.0;
};

// The player's level and experience. exp_needed and next_exp stay 0 at the level cap.
struct level_info_t {
    std::int32_t player_id = 0;
    std::int32_t level = 0;
    std::int32_t best_level = 0;
    std::int32_t exp = 0;
    std::int32_t next_exp = 0;   // experience at which the next level begins
    std::int32_t exp_needed = 0; // next_exp - exp, at least 1 below the cap
    std::int32_t zero = 0;
    std::uint8_t flag = 1;
};

// The four unit stats in the order of the unit records.
struct stats_t {
    double v[4] = {0, 0, 0, 0};
};

// A unit's totals, the differences an equip preview would make and one coloured text per
// equipment kind (7, 8, 9).
struct unit_status_t {
    double totals[4] = {0, 0, 0, 0};
    double deltas[4] = {0, 0, 0, 0};
    shared_wstring kind_texts[3];
    bool flag = false;
    std::uint32_t difference_colour = 0;
};

// A floor object on the player's cell, as the lower menu lists it.
struct floor_object_t {
    std::int32_t serial = 0;
    std::int32_t id = 0;
    std::int32_t kind = 0;
};

struct underfoot_t {
    data::item_t item;
    std::vector<floor_object_t> objects;
};

// A caption the battle hands to a camp menu (empty in the camp).
struct caption_record_t {
    std::shared_ptr<void> part;
    std::uint8_t flag = 0;
};

// What a taking or refining operation did.
struct counted_result_t {
    std::int32_t result = -1;
    std::int32_t count = 0;
};

class io_t {
public:
    // The answer of every acting operation and of every menu decision.
    enum result_id : std::int32_t {
        no_opinion = -2,
        refused = -1,
        stay = 0,
        rebuild = 1,
        close = 2,
        close_with_parent = 3,
        close_to_above_command = 4,
        close_to_command = 5,
        close_all = 6,
    };
    using state_t = inputter::state_t;
    using callback_t = std::function<void()>;

    virtual ~io_t() = default;
    virtual bool is_battle() const { return false; }
    virtual underfoot_t get_underfoot() = 0;
    virtual bool get_battle_flag() { return false; }
    virtual bool is_player_free() { return true; }
    virtual std::int32_t get_interface_value() { return 0; }
    virtual Interface::interface_t* get_interface() { return nullptr; }
    virtual std::shared_ptr<const void> squeeze_youkai() { return {}; }
    virtual double get_speed_factor() { return 1.0; }
    virtual hp_pair_t get_hp() = 0;
    virtual level_info_t get_level_info() = 0;
    virtual stats_t get_player_base_stats() = 0;
    virtual unit_status_t get_unit_status(std::int32_t unit_id, const data::item_t* entry, bool flag,
                                          std::uint32_t difference_colour) = 0;
    virtual unit_status_t get_player_status(const data::item_t* entry, bool flag, std::uint32_t difference_colour) = 0;
    virtual unit_status_t get_player_status_plain() { return get_player_status(nullptr, true, 0); }
    virtual bool is_unit_alive(std::int32_t unit_id) = 0;
    // A caption over the menu: the camp hands `value` (a caption part) to its captions panel; the
    // battle shows battle text `kind` (table 0) while `value`, the owner, lives, and `option`
    // non-zero drops the captions of the menus before. False without a panel or an owner.
    virtual bool show_caption(std::int32_t kind, const std::shared_ptr<void>& value, std::int32_t option) = 0;
    virtual void refresh_player() {}
    virtual std::vector<data::skill_list_element_t> get_master_ranges() = 0;
    virtual std::vector<data::skill_list_element_t> get_valet_skills() = 0;
    virtual std::pair<std::shared_ptr<const void>, std::int32_t> get_room_of_player() = 0;
    virtual caption_record_t get_targets(const info::skillinf_t* skill) = 0;
    virtual caption_record_t get_targets_of(const info::skillinf_t* skill, const info::skillinf_t* const& second) = 0;
    // A skill's description: its second text; over a battle a companion's skill (kind 75) that a
    // companion present carries tells its fourth text instead.
    virtual shared_wstring get_name_text(std::int32_t id, const info::skillinf_t* record) = 0;
    virtual bool valet_skill_flag(std::int32_t value) = 0;
    virtual result_id start_action(const info::skillinf_t* skill, const state_t& state) = 0;
    virtual bool can_use_skill(const info::skillinf_t* skill) = 0;
    virtual result_id start_action_toward(const info::skillinf_t* skill, std::int32_t argument,
                                          const state_t& state) = 0;
    virtual result_id use_item(std::int32_t value, std::int32_t bag_index, const state_t& state) = 0;
    virtual result_id use_skill(const info::skillinf_t* skill, const state_t& state) = 0;
    virtual void appraise(data::item_t* entry) = 0;
    virtual bool can_add_to_bag(const data::item_t* entry) = 0;
    virtual result_id add_to_bag(const data::item_t* entry) = 0;
    virtual counted_result_t take_from(data::item_container_t* container, std::int32_t index, std::int32_t count) = 0;
    virtual bool can_refine(data::item_container_t* container, std::int32_t index, std::int32_t delta) = 0;
    virtual counted_result_t refine(data::item_container_t* container, std::int32_t index, std::int32_t delta) = 0;
    virtual bool can_transfer(data::item_container_t* to, data::item_container_t* from, std::int32_t index) = 0;
    virtual result_id transfer(data::item_container_t* to, data::item_container_t* from, std::int32_t index,
                               std::int32_t count) = 0;
    virtual bool has_player() = 0;
    virtual bool is_valet_absent(std::int32_t id) = 0;
    virtual std::pair<std::shared_ptr<const void>, std::int32_t> get_floor_view() = 0;
    virtual bool can_throw(std::int32_t bag_index, std::int32_t mode) = 0;
    virtual bool can_throw_at(std::int32_t bag_index, std::int32_t mode) = 0;
    virtual bool is_usable_item(std::int32_t bag_index) = 0;
    virtual std::int32_t is_usable_item_now(std::int32_t bag_index) { return is_usable_item(bag_index) ? 1 : 0; }
    virtual bool can_drop(std::int32_t bag_index, bool strict) = 0;
    virtual bool has_free_cell(std::int32_t bag_index) = 0;
    virtual bool can_equip(const std::int32_t& bag_index, bool lenient) = 0;
    virtual bool can_unequip(const std::int32_t& bag_index, bool lenient) = 0;
    virtual result_id use_in_camp(std::int32_t bag_index, std::int32_t a, std::int32_t b, std::int32_t c) = 0;
    virtual result_id use_item_on(std::int32_t bag_index, const state_t& state, std::int32_t mode) = 0;
    virtual result_id drop_item(std::int32_t bag_index, bool* stay_open) = 0;
    virtual result_id equip(const std::int32_t& bag_index, std::int32_t value) = 0;
    virtual result_id unequip(const std::int32_t& bag_index) = 0;
    virtual bool can_use_skill_record(const data::item_t* entry) = 0;
    virtual bool is_marked_unit(const data::item_t* entry) = 0;
    virtual bool can_pick_equip(const data::item_t* entry) = 0;
    virtual bool can_pick_up(const data::item_t* entry) = 0;
    virtual bool is_free_entry(std::int32_t bag_index) = 0;
    virtual bool is_equippable_kind(const data::item_t* entry) = 0;
    virtual bool has_target_of(const floor_object_t& object) = 0;
    virtual result_id use_underfoot_item(const data::item_t* entry, const callback_t& done, std::int32_t before,
                                         std::int32_t target) = 0;
    virtual result_id use_underfoot_item_as(const underfoot_t& underfoot, bool* stay_open, const callback_t& done,
                                            std::int32_t mode) = 0;
    virtual result_id pick_up_and_equip(data::item_t entry, bool* stay_open, const callback_t& done) = 0;
    virtual result_id pick_up_underfoot(const data::item_t* entry, bool* stay_open) = 0;
    virtual result_id swap_with_underfoot(const underfoot_t& underfoot, bool* stay_open, std::int32_t bag_index) = 0;
    virtual result_id use_floor_object(const floor_object_t& object) = 0;
    virtual void show_notice(std::int32_t a, std::int32_t b) = 0;
    // A battle-log line behind what the battle presents now; nothing in the camp.
    virtual void gather_presentation(const shared_wstring& text) = 0;
    virtual result_id hand_to_battle(const state_t& state, std::int32_t value) = 0;
    // A unit's base stats at the player's level and the stat bonuses of its passives (the unit
    // status above adds them).
    virtual stats_t get_unit_base_stats(std::int32_t unit_id) = 0;
    virtual stats_t get_passive_bonus(std::int32_t unit_id, const stats_t* base) = 0;
};

using io_ptr = std::shared_ptr<io_t>;

// What the battle reaches of the camp without linking it: the camp installs both at start-up.
// open_camp_facility (kind, index) answers the camp that runs afterwards (empty when none): the
// battle holds it as one of its open menus, so that it takes no keys of its own while the camp's
// menus do; notify_switch_player tells the running camp's listeners that the active player
// changed.
struct battle_hooks_t {
    std::shared_ptr<void> (*open_camp_facility)(std::int32_t kind, std::int32_t index) = nullptr;
    void (*notify_switch_player)(std::int32_t value) = nullptr;
};
inline battle_hooks_t& battle_hooks()
{
    static battle_hooks_t hooks;
    return hooks;
}

// The battle's maker of its side of the interface (`tovel::battle::make_io`), installed by the
// battle system at start-up; empty while no battle runs or while none is installed.
using make_battle_io_t = io_ptr (*)();
inline make_battle_io_t& battle_io_maker()
{
    static make_battle_io_t maker = nullptr;
    return maker;
}
inline io_ptr make_battle_io()
{
    auto maker = battle_io_maker();
    return maker ? maker() : io_ptr{};
}

// The battle's step after an action chosen in a camp menu was accepted (the lower menu calls it
// with (true, false, false) after every io action that did not refuse): when the battle state
// allows it, the battle takes its automatic save; with the first flag false it only marks a
// pending state. The battle system installs it at start-up (set_after_menu_action) and removes it
// at shutdown (an empty function); nothing runs while none is installed. The step may close or
// destroy camp menus, so callers keep themselves alive across the call.
using after_menu_action_t = std::function<void(bool accepted, bool second, bool third)>;
inline after_menu_action_t& after_menu_action_slot()
{
    static after_menu_action_t step;
    return step;
}
inline void set_after_menu_action(after_menu_action_t step) { after_menu_action_slot() = std::move(step); }
// Runs the installed step (a copy, so the step may replace itself); false when none is installed.
inline bool run_after_menu_action(bool accepted, bool second, bool third)
{
    const after_menu_action_t step = after_menu_action_slot();
    if (!step)
        return false;
    step(accepted, second, third);
    return true;
}

// The battle's store of the item tag a tool's battle messages show: (unit id, tool id, the bag
// entry whose display name the messages show in the item colour). The transfer menu registers the
// moved entry for the active player before the tool acts over a battle. The battle system installs
// it at start-up (set_tool_item_tag); nothing is stored while none is installed.
using tool_item_tag_t = std::function<void(std::int32_t unit_id, std::int32_t tool_id, const data::item_t& entry)>;
inline tool_item_tag_t& tool_item_tag_slot()
{
    static tool_item_tag_t store;
    return store;
}
inline void set_tool_item_tag(tool_item_tag_t store) { tool_item_tag_slot() = std::move(store); }
// Hands the entry to the installed store (a copy runs); false when none is installed.
inline bool store_tool_item_tag(std::int32_t unit_id, std::int32_t tool_id, const data::item_t& entry)
{
    const tool_item_tag_t store = tool_item_tag_slot();
    if (!store)
        return false;
    store(unit_id, tool_id, entry);
    return true;
}

} // namespace camp
} // namespace tovel
