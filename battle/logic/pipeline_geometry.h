// Small questions the action pipeline asks about units, cells and passives: how far an area lies
// from a unit, which way a hit unit turns, which area a unit really occupies, which cell a thrown
// object aims at, which passive values apply to the action, which conditions end when the party
// acts, and which cells a struck unit remembers of its attacker.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "battle/floor/grid_types.h"
#include "battle/logic/rules_forward.h"
#include "data/info_records.h"

namespace tovel::battle::logic {

struct action_context_t;
struct unit_snapshot_t;

// Squared distance between the rectangle's centre and the unit's area centre (no root).
float area_centre_distance2(const unit::unit_t& unit, const stratum::grid_rect_t& rect);
float area_centre_distance2_rects(const stratum::grid_rect_t& a, const stratum::grid_rect_t& b);
// The area of the object the unit's link reaches, else the unit's own.
stratum::grid_rect_t unit_reference_area(const unit::unit_t& unit);
// The direction the hit target turns to face the user, -1 for none (the user itself).
int32_t facing_toward_user(const unit_snapshot_t& target, const unit::unit_t& user);
// The cell of the chosen area a thrown object aims at, as floats (NaN for unset coordinates).
stratum::grid_float_t choose_aim_cell(const act::action_t& order, stratum::grid_point_t p, stratum::grid_float_t q,
                                      const unit::unit_t& user);
bool aim_cell_less(stratum::grid_point_t p, stratum::grid_float_t q, stratum::grid_point_t a, stratum::grid_point_t b);
// Word 4 of the user's passives of the kind whose word 5 names the display record: mode 1
// always, mode 0 when the user has such a passive, any other mode none.
std::vector<int32_t> passive_values_for_record(const unit_snapshot_t& user, const info::skillinf_t& display,
                                               int32_t mode, info::passive kind);
bool any_id_missing(const std::vector<int32_t>& ids, const unit_snapshot_t& target);
bool none_of_ids_present(const std::vector<int32_t>& ids, const unit_snapshot_t& target);
// The user's cells (indices, -1 off the grid, rows first) when the display record has byte 84
// bit 5 and the user is on view; else none.
std::deque<int32_t> user_cells_for_memory(const info::skillinf_t& display, const unit::unit_t& user);
// Ends the kind-160 conditions of the unit that the action does not admit.
void lift_kind160_conditions(const action_context_t& context, act::action_t& order, unit_snapshot_t& target);

} // namespace tovel::battle::logic
