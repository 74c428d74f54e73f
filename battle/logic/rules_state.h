// The battle rules' program-wide state in one object: the running order serial that stamps every
// presentation order, the loaded range table, and the providers through which the rules ask the
// rest of the game (the party's active companions). reset_rules_state puts all of it back to the
// state of a fresh program; the game-data reset and the tests call it.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "battle/logic/random.h"

namespace tovel::battle::unit {
class unit_t;
class player_unit_t;
} // namespace tovel::battle::unit

namespace tovel::battle::logic {

class range_table_t;
struct action_context_t;
struct relation_context_t;
struct unit_snapshot_t;

struct rules_state_t {
    rules_state_t();
    ~rules_state_t();
    rules_state_t& operator=(rules_state_t&&);

    // Advanced at each turn entry, decision and action step; copied into every order made.
    uint64_t order_serial = 0;
    // "btRange", loaded on the first lookup.
    std::unique_ptr<range_table_t> ranges;
    // How many companions are active in the party (the range lookups of flag 16 ask).
    std::function<int32_t()> active_companion_count;
    // The step behaviours' generators by key, made on first use (step_behaviours.h).
    std::map<int32_t, xorshift64_t> step_generators;
    // The relation contexts pushed by the running rules, newest last (relations.h).
    std::vector<std::weak_ptr<relation_context_t>> relation_contexts;
    // How deep run_action is nested through hand-overs and follow-ups.
    int32_t action_depth = 0;
    // Prepares the throw of the player's knocked-away weapon from its bag entry: fills the user
    // and the context and answers whether the entry may leave the bag. The default takes the
    // item out of the bag as a flying item at the player's cell; tests may replace it.
    std::function<bool(unit::player_unit_t& player, int32_t bag_index, std::shared_ptr<unit::unit_t>& user,
                       action_context_t& context)>
        prepare_bag_use;
    // Asked for every target after the effects ran on it, before its replacements are carried
    // out: a scripted battle (and the simulator) may ask that the hit unit turn into, divide into
    // or burst into other units. Unset: only the effects ask.
    std::function<void(unit_snapshot_t& target)> replacement_requests;
    // The cell indices the dungeon run keeps for the stored-cells range; the run record does
    // not hold them yet, so they live here for the battle.
    std::vector<int32_t> stored_cells;
    // Units whose placement or conditions an action changed; the turn flow releases them after
    // the action.
    std::vector<std::weak_ptr<unit::unit_t>> pending_units;
    // Raised by every capture that changed the companion list (the companions' skills follow).
    int32_t companion_changes = 0;
    // The floor's set-up flag and no-summon flag, as the floor's script set-up leaves them;
    // captures need the first, and the second changes their texts and stops the automatic one.
    bool floor_set_up = true;
    bool floor_no_summon = false;
    // The stamp of the deciders' choice memories (weighted_choice.h).
    int32_t choice_stamp = 0;
};

rules_state_t& rules_state();
void reset_rules_state();

// The floor's script set-up sets both flags; the reset of the game state clears them.
inline void set_floor_set_up(bool on)
{
    rules_state().floor_set_up = on;
}
inline void set_floor_no_summon(bool on)
{
    rules_state().floor_no_summon = on;
}

// The current order serial.
inline uint64_t order_serial()
{
    return rules_state().order_serial;
}

} // namespace tovel::battle::logic
