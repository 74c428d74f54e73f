// What a hit provokes while the pipeline walks the targets: reaction requests queued in the
// battle (a revenge strike of a unit with kind-90 passives, a counter skill of a struck
// commander with kind-140 passives, an alert call of units with kind-126 passives that hear a
// noisy action) for the turn flow to run after the action, and what
// computer-controlled units remember of their attackers (the cells of a user on view, the cell
// and facing where a hidden attacker struck them).
//
// Game thread only. Requests hold weak references, so a reactor that dies first is skipped.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <utility>
#include <vector>

#include "battle/act/orders.h"
#include "battle/logic/rules_forward.h"

namespace tovel::battle::logic {

struct action_context_t;
struct unit_snapshot_t;

// Codes of the queued reactions.
constexpr int32_t reaction_revenge = 0;
constexpr int32_t reaction_counter = 123;
constexpr int32_t reaction_alert = 237;

// A unit's alert table: by alert level (0 the player in the unit's room or within the player's
// reach, 1 elsewhere in a room, 2 no room or no player), the response skills by id with the
// farthest distance any entry gives them.
using alert_table_t = std::map<int32_t, std::map<int32_t, std::pair<const info::skillinf_t*, int32_t>>>;
// Adds one kind-126 entry: up to three skill ids (INT_MIN ends the list) under the entry's
// 16-bit level (byte 28), each answering up to its 16-bit distance (byte 30).
void collect_alert_responses(alert_table_t& table, const info::passiveinf_t& entry);
alert_table_t alert_table_of(const unit::unit_t& unit);
// The side word of a kind-140 entry (its int32 at byte 28): a mask of the side codes it answers,
// bit 0 the player (code 0), bit 1 other units (code 1), bit 2 commanders (code 2); 0 answers
// every side.
int32_t counter_side_mask(const info::passiveinf_t& entry);
// The kind-140 entries that may counter a provoker of the side code (0 the player, 1 others,
// 2 a commander): those that name a skill and whose side word accepts the code, in the unit's
// order.
std::vector<const info::passiveinf_t*> counter_entries(const unit::unit_t& unit, int32_t side);
// Orders shuffled counter entries by side: those meant for the side code before those that
// answer every side, each group keeping its order.
void order_counters_by_side(std::vector<const info::passiveinf_t*>& entries, int32_t side);
// The unit's own narrowing of its kind-140 entries: an entry counts for the unit when it names a
// skill (its first parameter is not 0).
bool counter_entry_fits_unit(const unit::unit_t& unit, const info::passiveinf_t& entry);
// The skill record of the id when the unit may use it now (unit_can_use_skill), else null. The
// level is the entry's second parameter; no rule of the battle narrows a counter by it.
const info::skillinf_t* can_use_skill(const unit::unit_t& unit, int32_t skill_id, int32_t level);

// What a countering unit's conditions show: the sorted condition values and the auras its actor
// carries. changed is set when there is something to show (the unit keeps no record of what its
// actor showed last, so a non-empty display counts as a change).
struct condition_state_t {
    bool changed = false;
    std::vector<int32_t> values;
    std::vector<act::aura_entry_t> auras;
};
condition_state_t condition_state(const unit::unit_t& unit);
// The plain presentation of a unit's conditions: a condition display sub-order of the order.
void emit_condition_presentation(act::action_t& order, const unit::unit_t& unit, const condition_state_t& state);

// The reactions of one target after its effects ran, and its memory of the user's cells.
void react_to_hit(act::action_t& order, const action_context_t& context, unit::unit_t& user, unit_snapshot_t& target,
                  const act::subject_t& entry, const std::deque<int32_t>& user_cells);
// A struck computer-controlled unit remembers where a hidden attacker of the other side hit it.
void remember_hidden_attacker(const action_context_t& context, unit::unit_t& user, unit_snapshot_t& target);
// The memory update: an empty memory copies the cells; otherwise each cell it already holds moves
// to the front (a cell that was first is then held twice); at most 4 are kept.
void remember_scope_cells(std::deque<int32_t>& memory, const std::deque<int32_t>& user_cells);

} // namespace tovel::battle::logic
