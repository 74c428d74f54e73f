// What one unit action carries through the rules: the action context (which record acts, who
// acts, on what, and the fields the action pipeline fills in), and the unit snapshot that the
// effect classes keep of every unit they touch (the unit, its side, its stats when the action
// began and what the effects accumulated on it during the action).
//
// A context lives on its starter's stack for one action and is handed on by reference. A
// snapshot lives as long as the effect objects of its action and keeps its unit alive. Game
// thread only.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "battle/floor/grid_types.h"
#include "data/info_records.h"
#include "data/bt_param.h"
#include "foundation/strings/shared_string.h"

namespace tovel::data {
struct item_t;
struct condition_entry_t;
} // namespace tovel::data

namespace tovel::battle::unit {
class object_t;
class unit_t;
class litem_t;
} // namespace tovel::battle::unit

namespace tovel::battle::logic {

struct move_plan_t;

struct action_context_t {
    // The acting record, and the item's own record for an item action.
    const info::skillinf_t* record = nullptr;
    const info::skillinf_t* second_record = nullptr;
    // The pipeline's working word and list.
    int32_t pipeline_word = 0;
    std::vector<int32_t> pipeline_list;
    // The id of what acts or is used (0 unset), and that object.
    int32_t subject_id = 0;
    std::weak_ptr<unit::object_t> user;
    int32_t selection = INT_MIN;
    std::shared_ptr<data::item_t> item_copy;
    int32_t pipeline_word_2 = 0;
    // Non-zero for an action that a call (a follow-up effect) made: its attacks always hit and
    // are never turned back.
    int32_t call_mark = 0;
    uint8_t flag = 0;
    int32_t reaction_flag = 0;
    uint16_t start_word = 1;
    int32_t pipeline_word_3 = 0;
    std::weak_ptr<unit::object_t> target;
    std::shared_ptr<void> pipeline_shared;
    std::shared_ptr<void> moved;
    // The summon effect reads it as the unit id of the companion to call.
    int32_t value = 0;
    // The item the action names and its place in the bag (filled by the pipeline).
    int32_t named_item_id = 0;
    int32_t named_item_index = 0;
    // Told the action's outcome when the action ends.
    std::function<void(int32_t)> on_done;
    int32_t reaction_value = 0;
    // The btUnit record that stands for an attacker that is not a unit (a trap, the floor), or
    // null: its stats replace the user's and its attacks miss the user's passive rules.
    const info::unitinf_t* origin = nullptr;
    // The serial of the floor object the action runs for (0 none).
    int32_t source_serial = 0;
    // False: every target of a source object's action is passed over.
    bool resolve_hits = true;
    // Set by execute_action for the whole action.
    bool running = false;
    // 0 the default announce line, -1 none, else that battle text.
    int32_t text_id = 0;
    // 1 announces with battle text 121.
    uint8_t name_variant = 0;
    // When set, the announce line names this id instead of the user.
    int32_t user_name_id = 0;
    // When set, its presentation id stands for the display record's.
    const info::skillinf_t* presentation_record = nullptr;
    int32_t order_extra = 0;
    // Records made for this action alone (a copy that shows another presentation); the record
    // pointers above may point into them.
    std::vector<std::shared_ptr<const info::skillinf_t>> owned_records;
};

// The general form: an empty target gives an empty (not expired) target reference.
action_context_t action_context_init(const info::skillinf_t* record, int32_t value,
                                     const std::shared_ptr<unit::object_t>& target, uint8_t flag);
// A caller's own record: its first word becomes the subject id.
action_context_t action_context_init_plain(const info::skillinf_t* record, int32_t selection, int32_t value);
// An action of a held object (the holder's item-entry id is the subject id).
// An item lying on the floor (or held) that is used: its record and the item's own record, a
// copy of the holder's item, and the caller's pointer moved in.
action_context_t action_context_init_item(const std::shared_ptr<unit::litem_t>& holder,
                                          const info::skillinf_t* record, const info::skillinf_t* second_record,
                                          std::shared_ptr<void> moved);
action_context_t action_context_init_held(const std::shared_ptr<unit::object_t>& holder, int32_t holder_item_id,
                                          const info::skillinf_t* record, int32_t value);

// The cached answer whether the unit stands on a kind-5 trap, for one top-left cell.
struct trap_cache_t {
    uint8_t answer = 0;
    int32_t x = 0;
    int32_t y = 0;
    bool valid = false;
};

// A burst of a hit unit: the units it releases, their HP factor (below 1.0 scales their maximum
// HP) and the record that caused it (its word at byte 20 numbers the sound cue, 0 none).
struct burst_request_t {
    std::vector<const info::unitinf_t*> units;
    double hp_factor = 1.0;
    const info::unitinf_t* source = nullptr;
};

// What the effects accumulate on a unit during one action; the pipeline reads it afterwards.
struct snapshot_changes_t {
    double damage = 0.0;
    // The two marker bytes (a snapshot is "marked" when either is set).
    uint8_t marker_a = 0;
    uint8_t marker_b = 0;
    bool conditions_changed = false;
    bool out_of_reach = false;
    // Log notes: the unit evaded by a reaction (text 209) or by chance (text 210).
    bool evaded_by_reaction = false;
    bool evaded_by_chance = false;
    // Condition 0x24000015 waits to be added.
    bool pending_condition = false;
    // Replacements of the hit unit that effects ask for: the unit it turns into, the units it
    // divides into, the group it bursts into (empty: none).
    const info::unitinf_t* transform_into = nullptr;
    std::optional<std::vector<const info::unitinf_t*>> divide_into;
    std::optional<burst_request_t> burst_request;
    bool second_strike = false;
    bool source_affectable = false;
    // The unit held responsible when this one dies.
    std::shared_ptr<unit::unit_t> killer;
    // Serials of consumed items (the user's snapshot).
    std::set<int32_t> consumed;
    // An effect changed one of the unit's gauges.
    bool affected = false;
    // A theft of this action handed the unit's item or money over.
    bool item_taken = false;
    bool money_taken = false;
    // An attack missed the unit; the unit reacted to damage; its damage line was shown.
    bool missed = false;
    bool reacted = false;
    bool shown = false;
    // The attack hit test asked the unit's reaction.
    bool reaction_checked = false;
    // Lines the attack rules leave for the action's log (race immunity texts).
    std::vector<tovel::shared_wstring> messages;
    // The condition a kind-81 passive asks for after damage (0 none).
    int32_t pending_condition_id = 0;
    // The low-HP condition plan: its ratio to the threshold and the passive entry (null none).
    double low_hp_ratio = 0.0;
    const info::passiveinf_t* low_hp_entry = nullptr;
    // Conditions planned after repeated damage, with their factor.
    std::vector<int32_t> planned_conditions;
    double planned_factor = 1.0;
};

struct unit_snapshot_t {
    std::shared_ptr<unit::unit_t> unit_ref;
    double max_hp = 0.0;
    trap_cache_t trap_cache;
    int32_t word = 0;
    unit::unit_t* unit = nullptr;
    // 1 when the unit's second flag byte is non-zero.
    int32_t side_flag = 0;
    // 2 with bit 1 of the second flag byte, 1 with any other bit, 0 without.
    int32_t side = 0;
    double base_stats[4] = {0, 0, 0, 0};
    double bonus_stats[4] = {0, 0, 0, 0};
    double adjusted_stats[4] = {0, 0, 0, 0};
    snapshot_changes_t changes;
    // A condition effect gave the unit a condition.
    uint8_t condition_given = 0;
    uint8_t hp_low = 0;
    // Marked or concealed, and not held by a link.
    uint8_t free_flag = 0;
    uint8_t hug_started = 0;
    uint8_t special_condition = 0;
    // The lowest marked condition id given during the action and how many were given.
    int32_t lowest_marked_id = 0;
    int32_t marked_count = 0;
    // The pipeline keeps every effect off the unit.
    uint8_t excluded = 0;
    // The walk a walk effect planned for the unit (a new plan replaces the old one).
    std::shared_ptr<move_plan_t> move_plan;
};

using snapshot_ptr = std::shared_ptr<unit_snapshot_t>;
using snapshot_list_t = std::vector<snapshot_ptr>;

void unit_snapshot_init(unit_snapshot_t& snapshot, const std::shared_ptr<unit::unit_t>& unit);
snapshot_ptr make_unit_snapshot(const std::shared_ptr<unit::unit_t>& unit);
bool unit_snapshot_marked(const unit_snapshot_t& snapshot);
// Sets the raw HP against the snapshot's maximum; a reported change rereads the maximum.
void unit_snapshot_set_hp(unit_snapshot_t& snapshot, double value);
bool unit_snapshot_dead(const unit_snapshot_t& snapshot);
// The current HP, at most the snapshot's maximum (0 below 1 HP).
double unit_snapshot_hp(const unit_snapshot_t& snapshot);

// The sum of the values of the unit's passives of the kind; a passive whose word at byte 20
// names a carried condition, or whose word at byte 16 names a condition the unit lacks, counts
// nothing.
double passive_sum(const unit::unit_t& unit, info::passive kind);
// The target list of presentation orders about one unit.
std::vector<int32_t> unit_id_list(const unit::unit_t& unit);
// The sorted, distinct ids of the conditions the unit carries, or of a list of condition entries.
std::vector<int32_t> condition_ids(const unit::unit_t& unit);
std::vector<int32_t> condition_ids(const std::vector<data::condition_entry_t>& entries);
// Whether the unit carries the condition id.
bool carries_condition_id(const unit::unit_t& unit, int32_t id);
// Whether the unit carries a condition whose btCondition record has bit b of the byte.
bool carries_flagged_condition(const unit::unit_t& unit, size_t byte, int b);

// The units of a btParam entry (id with bit 23 cleared) without those of unit id exclude_id.
std::vector<data::weighted_unit_t> bt_param_units(int32_t param_id, int32_t exclude_id);

} // namespace tovel::battle::logic
