// The battle's side of the menus' data interface: while a battle runs, the camp's menus and
// viewers ask this object, which answers from the running battle (its player unit, companions,
// floor objects and view) and turns a menu decision into the player's action through the
// battle's main object. Result 6 tells the menus that an action started (every menu closes so
// the battle can play it), 2 a change that costs no turn, -1 that nothing was done.
//
// The interface holds the main object weakly: a menu that outlives the battle's input gets -1 or
// false from every acting operation. Bag indices are tested: one outside the bag answers -1 or
// false and touches nothing. Made per use by make_io; game thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "battle/logic/action_context.h"
#include "battle/logic/identify_items.h"
#include "camp_io/shared_io.h"

namespace tovel::battle {

class system_t;
class main_t;

namespace unit {
class player_unit_t;
class litem_t;
class ltrap_t;
} // namespace unit

// What the player wears changed: his sight is taken again and his HP panel shows the maximum the
// equipment left him (the main object, when given, notes the sight's refresh).
void refresh_player_gauges(system_t& battle, main_t* main_object);

class io_t : public data::io_t {
public:
    io_t(system_t& battle, std::weak_ptr<main_t> main);
    ~io_t() override;

    bool is_battle() const override { return true; }
    camp::underfoot_t get_underfoot() override;
    bool get_battle_flag() override;
    bool is_player_free() override;
    std::int32_t get_interface_value() override { return 0; }
    Interface::interface_t* get_interface() override;
    std::shared_ptr<const void> squeeze_youkai() override;
    camp::hp_pair_t get_hp() override;
    camp::stats_t get_player_base_stats() override;
    bool is_unit_alive(std::int32_t unit_id) override;
    bool show_caption(std::int32_t kind, const std::shared_ptr<void>& value, std::int32_t option) override;
    void refresh_player() override;
    std::vector<data::skill_list_element_t> get_master_ranges() override;
    std::vector<data::skill_list_element_t> get_valet_skills() override;
    std::pair<std::shared_ptr<const void>, std::int32_t> get_room_of_player() override;
    camp::caption_record_t get_targets(const info::skillinf_t* skill) override;
    camp::caption_record_t get_targets_of(const info::skillinf_t* skill, const info::skillinf_t* const& own) override;
    shared_wstring get_name_text(std::int32_t id, const info::skillinf_t* record) override;
    bool valet_skill_flag(std::int32_t skill_id) override;
    result_id start_action(const info::skillinf_t* skill, const state_t& state) override;
    bool can_use_skill(const info::skillinf_t* skill) override;
    result_id start_action_toward(const info::skillinf_t* skill, std::int32_t value, const state_t& state) override;
    result_id use_item(std::int32_t value, std::int32_t bag_index, const state_t& state) override;
    result_id use_skill(const info::skillinf_t* skill, const state_t& state) override;
    void appraise(data::item_t* entry) override;
    bool has_player() override;
    bool is_valet_absent(std::int32_t id) override;
    std::pair<std::shared_ptr<const void>, std::int32_t> get_floor_view() override;
    bool can_throw(std::int32_t bag_index, std::int32_t mode) override;
    bool can_throw_at(std::int32_t bag_index, std::int32_t mode) override;
    bool is_usable_item(std::int32_t bag_index) override { return is_usable_item_now(bag_index) > 0; }
    std::int32_t is_usable_item_now(std::int32_t bag_index) override;
    bool can_drop(std::int32_t bag_index, bool marked_only) override;
    bool has_free_cell(std::int32_t bag_index) override;
    result_id use_in_camp(std::int32_t bag_index, std::int32_t a, std::int32_t first, std::int32_t second) override;
    result_id use_item_on(std::int32_t bag_index, const state_t& state, std::int32_t mode) override;
    result_id drop_item(std::int32_t bag_index, bool* stay_open) override;
    result_id equip(const std::int32_t& bag_index, std::int32_t value) override;
    result_id unequip(const std::int32_t& bag_index) override;
    bool can_use_skill_record(const data::item_t* entry) override;
    bool is_marked_unit(const data::item_t* entry) override;
    bool can_pick_equip(const data::item_t* entry) override;
    bool can_pick_up(const data::item_t* entry) override;
    bool is_free_entry(std::int32_t bag_index) override;
    bool is_equippable_kind(const data::item_t* entry) override;
    bool has_target_of(const camp::floor_object_t& object) override;
    result_id use_underfoot_item(const data::item_t* entry, const callback_t& done, std::int32_t first,
                                 std::int32_t second) override;
    result_id use_underfoot_item_as(const camp::underfoot_t& underfoot, bool* stay_open, const callback_t& done,
                                    std::int32_t mode) override;
    result_id pick_up_and_equip(data::item_t entry, bool* stay_open, const callback_t& done) override;
    result_id pick_up_underfoot(const data::item_t* entry, bool* stay_open) override;
    result_id swap_with_underfoot(const camp::underfoot_t& underfoot, bool* stay_open, std::int32_t bag_index) override;
    result_id use_floor_object(const camp::floor_object_t& object) override;
    void show_notice(std::int32_t a, std::int32_t b) override;
    void gather_presentation(const shared_wstring& text) override;
    result_id hand_to_battle(const state_t& state, std::int32_t value) override;
    camp::stats_t get_unit_base_stats(std::int32_t unit_id) override;
    camp::stats_t get_passive_bonus(std::int32_t unit_id, const camp::stats_t* base) override;

    // Whether the player's character (unit 10) keeps its equipment from locking on when worn: it
    // has the equipment-guard passive; while it is the player unit, the unit's passives count
    // (those gained in the battle too), else its stored ones and those of what it wears.
    bool player_guards_equipment();
    // Equips the bag entry on the player with that guard: the equip result, -1 outside the bag.
    std::int32_t equip_from_bag(std::int32_t bag_index);
    // A companion of the battle has the skill in its list, and the skill is a companion's (kind 75).
    bool carried_by_companion(std::int32_t skill_id);
    // The floor item in the player's area equal to the item, else the first of its kind; null.
    std::shared_ptr<unit::litem_t> find_item_underfoot(const data::item_t& item);
    // The first visible trap in the player's area whose record has the id; null.
    std::shared_ptr<unit::ltrap_t> find_trap_underfoot(std::int32_t record_id);
    // Picks the floor item up into the bag: 2 picked, -1 not. quiet drops the log lines;
    // bag_index receives the bag index of the picked entry (-1 none).
    std::int32_t pick_up(const data::item_t& item, bool quiet, std::int32_t* bag_index);
    // The use of the floor item as the player's action with the value: none without a player, the
    // floor item or its skill, or when the player may not use that skill now.
    std::optional<logic::action_context_t> floor_use(const data::item_t* entry, std::int32_t value);
    // The target groups of a throw of the bag entry in the use mode; none when the entry may not
    // leave the bag or no skill throws it.
    struct throw_reach_t;
    std::optional<throw_reach_t> throw_reach(std::int32_t bag_index, std::int32_t mode);
    // What an item used from a menu tells after its action: the items an appraisal tool made
    // known by id (the first of an id kept), whether its roll made the whole bag known, and the
    // two items of a change.
    struct item_use_note_t {
        std::map<std::int32_t, data::item_t> appraised;
        bool whole_bag = false;
        bool change = false;
        data::item_t from, to;
    };
    // The steps before a menu's item use by the item's use code: an appraisal tool (1) makes the
    // chosen item b known and, on the roll of btConfig 76, every item of the bag; a change tool
    // (3) names a and b. Equipment takes no step.
    // When the roll made the whole bag known, the context's shown record (the second record when
    // set, else the first) becomes a copy the context owns that presents the bag's appraisal.
    item_use_note_t item_use_steps(const data::item_t& used, const data::item_t* a, const data::item_t* b,
                                   logic::action_context_t* context = nullptr);
    // Queues the note's log lines behind the action.
    void tell_item_use(const item_use_note_t& note);
    // The item use of a menu: its steps, the player's action, the steps' log lines, then the
    // floor's and the enemies' items of the appraised ids show their new names.
    void launch_item_action(const std::shared_ptr<unit::player_unit_t>& player, main_t& main_object,
                            const data::item_t& used, logic::action_context_t& context, const data::item_t* a,
                            const data::item_t* b);
    // The floor's items whose id the test accepts become known and show their new names in their
    // footers; so do the enemies' items of those ids.
    void relabel_floor_items(main_t& main_object, const logic::item_id_test_t& accept);
    // Every bag entry that needs appraisal becomes appraised and known for the dungeon run.
    void appraise_whole_bag();
    // Tells an equip in the battle log (text 131 more when it locked on: result 2, and the notice
    // text when it differs from the notice before), appraises what it makes known and takes the
    // player's turn.
    void present_equip(main_t& main_object, const data::item_t& item, std::int32_t result, std::int32_t notice);
    // The battle text a kind-58 (else kind-59) passive of the player names, 0 none: the first
    // passive of the kind with a text whose conditions on the items unit 10 wears hold (per
    // equipment kind 7, 8, 9: 0 none, an id that must be worn, minus an id that must not).
    std::int32_t equip_notice_text();
    std::int32_t notice_text_of_kind(std::int32_t kind);

    system_t* const system;
    const std::weak_ptr<main_t> main;
    // The radar handle squeeze_youkai made last, while some menu holds it.
    std::weak_ptr<const void> radar_cache;
    // The captions of the menus opened with this interface, the newest last; an entry goes when
    // its owner has gone (looked at by the next caption).
    struct caption_t {
        shared_wstring text;
        std::weak_ptr<void> owner;
    };
    std::vector<caption_t> caption_stack;
};

// A battle interface for the running battle when its main object exists; empty otherwise.
std::shared_ptr<camp::io_t> make_io();
// Installs make_io as the camp's maker of the battle interface.
void install_battle_io();
// The rules' test of the equipped item's bag entry before a weapon is knocked away asks this
// battle's data interface (system_t::can_throw_marked); install_battle_io installs it too.
void install_bag_acceptance();

} // namespace tovel::battle
