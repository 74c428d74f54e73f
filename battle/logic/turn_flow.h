// One whole turn of the battle, from one player decision to the next: the player's action and
// the first reaction it provoked, the phases of the companions and the enemies (hasty units get a
// second pass), the extra turns that cell entries asked for, and the end of the turn (new enemies,
// the floor modifiers' countdown, the reserved entries' countdown, the turn counters and a
// turn-end order). The battle plays the returned orders in order.
//
// A phase row stays current while its pass over the candidates makes orders or lets a unit act;
// a unit acts at most once a turn, and the passes of one turn are capped (max_phase_passes) so
// that a turn always ends. Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "battle/act/order.h"
#include "battle/logic/rules_forward.h"

namespace tovel::battle::logic {

// Whether the battle holds a prompt the player is still working through (a planned walk under
// way): while it does, a turn runs the player's step alone, with no phase row, and counts
// nothing. The battle's main object answers it while it lives; without an answer there is none.
using pending_prompt_query_t = std::function<bool(const system_t& battle)>;
pending_prompt_query_t& pending_prompt_query();
bool has_pending_prompt(const system_t& battle);

// The player's chosen action: (orders, latest action out, weapon-flick out) -> whether it acted.
using act_callback_t =
    std::function<bool(act::order_list_t& orders, std::shared_ptr<act::action_t>& latest, int32_t& flick)>;

// The phase rows: {operation, side}; side 0 companions, 1 hasty companions, 2 enemies, 3 hasty
// enemies; operation 4 prepares the hasty units of its side. The last row is the terminal row.
struct phase_row_t {
    int32_t operation;
    int32_t side;
};
constexpr int32_t phase_row_count = 12;
extern const phase_row_t phase_rows[phase_row_count];

// How many passes over phase rows one turn makes at most.
constexpr int32_t max_phase_passes = 200;

// The counters of a turn, run once when the turn ends (also when it unwinds): the action count,
// the player's pending command cleared when the turn counts, and the turn-end order.
struct turn_scope_t {
    system_t& battle;
    act::order_list_t& orders;
    bool count_action = true;
    bool count_turn = true;
    bool finished = false;

    // Makes room in the order list for the units' orders and clears the player's pending
    // command: a command of an earlier call that did not count is not this turn's.
    turn_scope_t(system_t& battle, act::order_list_t& orders);
    ~turn_scope_t();
    void finish();
    void clear_pending_command();
};

// One turn for the acting unit (the player's unit in the game). keep_turn runs the terminal row
// only; resume skips the player's action and offers only the units that have not acted.
act::order_list_t& run_turn(act::order_list_t& orders, const std::shared_ptr<unit::unit_t>& acting,
                            const act_callback_t& act, bool keep_turn, bool resume);

struct action_context_t;

// The entry points: a turn with the player's chosen action (a split action runs in two halves),
// or with its unit's default skill. Each stamps the order serial first.
act::order_list_t& run_turn_with_context(act::order_list_t& orders, const std::shared_ptr<unit::unit_t>& player,
                                         bool keep_turn, action_context_t& context);
act::order_list_t& run_turn_with_default_skill(act::order_list_t& orders, const std::shared_ptr<unit::unit_t>& player,
                                               bool keep_turn);

} // namespace tovel::battle::logic
