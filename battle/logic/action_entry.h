// The entry points of a unit's action: the thin layer in front of run_action (action_run.h) that
// resets the per-action state (the planned moves, the player's affected serials), stamps the
// order serial, runs an action once or twice, re-marks the presentation of a repeated attack,
// and tells the caller whether the user moved. Also the modifiers rolled before an action
// (pre_roll: the target option and a confused user's random facing), the weapon-flick test and
// the count of thrown items that break.
//
// Game thread only. The engines drawn here are streams of the saved dungeon record, so a
// reloaded game repeats the same rolls.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "battle/act/order.h"
#include "battle/floor/grid_types.h"
#include "battle/logic/rules_forward.h"

namespace tovel::battle::logic {

struct action_context_t;
struct unit_snapshot_t;
using snapshot_ptr = std::shared_ptr<unit_snapshot_t>;

// The flags of one pipeline run, copied into the action's order.
enum action_run_flags : uint8_t {
    announce = 1u << 0,  // the run writes the line that announces the action
    final_run = 1u << 1, // the last run of the action
    repeated = 1u << 2,  // the action runs twice
};

// The first of two runs charges nothing and consumes nothing.
inline bool is_first_of_two(uint8_t flags)
{
    return (flags & announce) && (flags & repeated);
}

struct action_modifiers_t {
    uint8_t target_option = 0; // the user has a kind-132 passive
    uint8_t random_facing = 0; // a kind-26 passive fired: the user faces a random direction
};

// The walk a walk effect planned, handed back to whoever started the action (the battle's main
// object walks it step by step): the steps to walk, the active flag (0: no walk was planned),
// the walker's last cell (the steps count from there), and the companions that make way on the
// walk, each by serial with the cell it ends on.
struct auto_walk_t {
    int32_t steps = 0;
    uint8_t active = 0;
    int32_t last_x = INT_MIN, last_y = INT_MIN;
    std::map<int32_t, stratum::grid_point_t> moves;
};

// The chance that a confused user acts in a random direction: btConfig 31, 0.5 when the table
// has 31 entries or fewer.
double confusion_chance();
// The two modifier bytes for the user's next action. A player-controlled user gets {0, 0}
// unless the action record (not an item) has byte 84 bit 7 or byte 80 bit 6. The confusion
// draw happens only for a chance strictly between 0 and 1.
action_modifiers_t pre_roll(unit::unit_t& user, const action_context_t& context);

// How many of n thrown items break: btConfig 230 decides whether anything breaks, the weights
// 231 to 233 how many (1 to 3, at most n). The stored engine advances one step for n > 0.
int32_t broken_item_count(int32_t n);

// Clears the pending player plan, raises both plan counters and empties the unit plans and the
// player's affected serials (the player of the battle).
void reset_action_state(system_t& battle);
// The same for the acting unit: its affected serials when it is the player.
void reset_action_plans(unit::unit_t& user);

// Runs the action once, or twice for a record with byte 82 bit 7. -1 when the user's position
// changed, 1 when the (last relevant) run did something, else 0. A null modifiers pointer lets
// the pipeline roll its own. flick_out, when given, receives the weapon-flick outcome of an action
// that runs once (1: the weapon is knocked away); a split action never flicks.
int32_t execute_action(act::order_list_t& orders, unit::unit_t& user, action_context_t& context,
                       const action_modifiers_t* modifiers, std::set<int32_t>* consumed_out, bool confused,
                       auto_walk_t* walk_out = nullptr, int32_t* flick_out = nullptr);
// Resets the per-action state for the user, then execute_action without modifiers.
int32_t start_action(act::order_list_t& orders, unit::unit_t& user, action_context_t& context,
                     std::set<int32_t>* consumed_out, bool confused, auto_walk_t* walk_out = nullptr,
                     int32_t* flick_out = nullptr);
// A floor object's action on a unit: a fresh context around the record on behalf of the source.
int32_t start_record_action(act::order_list_t& orders, unit::unit_t& user, int32_t source_serial,
                            const info::unitinf_t* source_record, const info::skillinf_t* record, bool resolve_hits,
                            auto_walk_t* walk_out = nullptr);

// Re-marks a repeated plain attack's order (id 0x23000001) when the run appended exactly that
// one order: 0x23020000/1 with display byte 85 bit 0 and byte 86 bit 3, else 0x23020002/3.
bool mark_repeat_presentation(act::order_list_t& orders, const unit::unit_t& user, size_t count_before,
                              bool first_run);

// Whether the battle takes the bag entry of the player's equipped item for the weapon's flight
// (the battle's throw test of an entry marked for throwing, asked on the user's battle). The
// battle's data interface installs it (install_battle_io); unset, no entry is taken.
using equipped_entry_query_t = std::function<bool(const unit::unit_t& user, int32_t bag_index)>;
equipped_entry_query_t& equipped_entry_query();

// 1 when the player's weapon is knocked away by a target that evaded (note 209) and holds a
// kind-102 passive that fires, and the battle takes the equipped item's bag entry; else 0.
int32_t flick_weapon_test(const act::action_t& order, const action_context_t& context, const unit::unit_t& user,
                          const std::vector<snapshot_ptr>& targets);
// Throws the player's equipped weapon backwards; true when the throw acted.
bool throw_flicked_weapon(act::order_list_t& orders, unit::player_unit_t& player);

} // namespace tovel::battle::logic
