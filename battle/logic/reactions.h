// What a hit provokes while the pipeline walks the targets: reaction requests queued in the
// battle (a revenge strike of a unit with kind-90 passives, an alert call of units with kind-126
// passives that hear a noisy action) for the turn flow to run after the action, and what
// computer-controlled units remember of their attackers (the cells of a user on view, the cell
// and facing where a hidden attacker struck them).
//
// Game thread only. Requests hold weak references, so a reactor that dies first is skipped.
#pragma once

#include <cstdint>
#include <deque>

#include "battle/logic/rules_forward.h"

namespace tovel::battle::logic {

struct action_context_t;
struct unit_snapshot_t;

// The reactions of one target after its effects ran, and its memory of the user's cells.
void react_to_hit(act::action_t& order, const action_context_t& context, unit::unit_t& user, unit_snapshot_t& target,
                  const act::subject_t& entry, const std::deque<int32_t>& user_cells);
// A struck computer-controlled unit remembers where a hidden attacker of the other side hit it.
void remember_hidden_attacker(const action_context_t& context, unit::unit_t& user, unit_snapshot_t& target);
// The memory update: an empty memory copies the cells; otherwise each cell it already holds moves
// to the front (a cell that was first is then held twice); at most 4 are kept.
void remember_scope_cells(std::deque<int32_t>& memory, const std::deque<int32_t>& user_cells);

} // namespace tovel::battle::logic
