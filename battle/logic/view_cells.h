// A unit's cells on the floor: a range laid around the unit's rectangle (unit_range_cells) and
// the cells it sees, from its view skill toward one direction or all around. Pure reads of the
// unit, its battle's floor and the range table; game thread only.
#pragma once

#include <cstdint>

#include "battle/logic/range_table.h"

namespace tovel::battle::unit {
class unit_t;
}

namespace tovel::battle::logic {

// 1 when the unit holds a link of its own whose other end does not hold one back.
int unit_link_flag(const unit::unit_t& u);
// The record of the request at the unit's width laid around the unit; direction 8 or more, or
// all_directions, takes the union of the eight directions.
void unit_range_cells(offset_list_t& out, const range_request_t& request, const unit::unit_t& u, int variant,
                      int direction, int link_mode, bool all_directions = false);
// The unit's view request (its view skill's range and boosts) and the variant of its view skill.
range_request_t unit_view_request(const unit::unit_t& u);
int unit_view_variant(const unit::unit_t& u);
// What the unit sees toward a direction, and all around.
void unit_view_cells_toward(offset_list_t& out, const unit::unit_t& u, int direction);
void unit_view_cells(offset_list_t& out, const unit::unit_t& u);

} // namespace tovel::battle::logic
