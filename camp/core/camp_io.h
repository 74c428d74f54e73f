// The camp's side of the data interface: answers every question of the camp menus from the
// persistent game data (party condition, player level, bag, storage, delivery box, tables).
// Battle-only questions get their neutral answers and battle actions are refused (-1).
// Stateless: a new one is made each time a camp starts outside a battle. Main thread only.
//
// Also here: the small lookups the camp, the key configuration and the battle share (the skill
// record by id, the virtual-key fold, a key's press edge, an entry's key).
#pragma once

#include <cstdint>
#include <utility>

#include "camp_io/shared_io.h"

namespace tovel::camp {

class camp_io_t : public data::io_t {
public:
    underfoot_t get_underfoot() override { return {}; }
    hp_pair_t get_hp() override;
    stats_t get_player_base_stats() override;
    bool is_unit_alive(std::int32_t) override { return false; }
    bool show_caption(std::int32_t kind, const std::shared_ptr<void>& value, std::int32_t option) override;
    std::vector<data::skill_list_element_t> get_master_ranges() override;
    std::vector<data::skill_list_element_t> get_valet_skills() override { return {}; }
    std::pair<std::shared_ptr<const void>, std::int32_t> get_room_of_player() override { return {}; }
    caption_record_t get_targets(const info::skillinf_t*) override { return {}; }
    caption_record_t get_targets_of(const info::skillinf_t*, const info::skillinf_t* const&) override { return {}; }
    shared_wstring get_name_text(std::int32_t id, const info::skillinf_t* record) override;
    bool valet_skill_flag(std::int32_t) override { return false; }
    result_id start_action(const info::skillinf_t*, const state_t&) override { return refused; }
    bool can_use_skill(const info::skillinf_t*) override { return false; }
    result_id start_action_toward(const info::skillinf_t*, std::int32_t, const state_t&) override
    {
        return refused;
    }
    result_id use_item(std::int32_t, std::int32_t, const state_t&) override { return refused; }
    result_id use_skill(const info::skillinf_t*, const state_t&) override { return refused; }
    void appraise(data::item_t*) override {}
    bool has_player() override { return false; }
    bool is_valet_absent(std::int32_t) override { return false; }
    std::pair<std::shared_ptr<const void>, std::int32_t> get_floor_view() override { return {}; }
    bool can_throw(std::int32_t, std::int32_t) override { return false; }
    bool can_throw_at(std::int32_t, std::int32_t) override { return false; }
    bool is_usable_item(std::int32_t bag_index) override;
    bool can_drop(std::int32_t, bool) override { return false; }
    bool has_free_cell(std::int32_t) override { return false; }
    result_id use_in_camp(std::int32_t bag_index, std::int32_t, std::int32_t, std::int32_t) override;
    result_id use_item_on(std::int32_t, const state_t&, std::int32_t) override { return refused; }
    result_id drop_item(std::int32_t, bool*) override { return refused; }
    result_id equip(const std::int32_t& bag_index, std::int32_t) override;
    result_id unequip(const std::int32_t& bag_index) override;
    bool can_use_skill_record(const data::item_t*) override { return false; }
    bool is_marked_unit(const data::item_t*) override { return false; }
    bool can_pick_equip(const data::item_t*) override { return false; }
    bool can_pick_up(const data::item_t*) override { return false; }
    bool is_free_entry(std::int32_t) override { return false; }
    bool is_equippable_kind(const data::item_t*) override { return false; }
    bool has_target_of(const floor_object_t&) override { return false; }
    result_id use_underfoot_item(const data::item_t*, const callback_t&, std::int32_t, std::int32_t) override
    {
        return refused;
    }
    result_id use_underfoot_item_as(const underfoot_t&, bool*, const callback_t&, std::int32_t) override
    {
        return refused;
    }
    result_id pick_up_and_equip(data::item_t, bool*, const callback_t&) override { return refused; }
    result_id pick_up_underfoot(const data::item_t*, bool*) override { return refused; }
    result_id swap_with_underfoot(const underfoot_t&, bool*, std::int32_t) override { return refused; }
    result_id use_floor_object(const floor_object_t&) override { return refused; }
    void show_notice(std::int32_t, std::int32_t) override {}
    void gather_presentation(const shared_wstring&) override {}
    result_id hand_to_battle(const state_t&, std::int32_t) override { return refused; }
    stats_t get_unit_base_stats(std::int32_t unit_id) override;
    stats_t get_passive_bonus(std::int32_t unit_id, const stats_t* base) override;
};

// The btSkill record with exactly that id, or null.
const info::skillinf_t* find_skill(std::int32_t id);
// Bit 7 of the key's current byte set and of its previous byte clear (keys 0-127).
bool key_just_pressed(const std::uint8_t* current, const std::uint8_t* previous, std::int32_t key);
// {id, the held value for a payload entry, else 0}.
std::pair<std::int32_t, std::int32_t> entry_key(const data::item_t& entry);

} // namespace tovel::camp
