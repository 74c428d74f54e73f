/*
 * Turns a unit's place, width and skill request into floor cells. The two view functions read the
 * view skill off the unit and hand its request and variant to unit_range_cells, which finds the
 * record, gathers its offsets and lays them on the unit's floor. Nothing is stored between calls,
 * so each result follows the unit's present rectangle.
 */
#include "battle/logic/view_cells.h"

#include "battle/logic/range_floor.h"
#include "battle/logic/range_reach.h"
#include "battle/logic/rule_records.h"
#include "battle/unit/hug.h"
#include "battle/unit/unit.h"

namespace tovel::battle::logic {

int unit_link_flag(const unit::unit_t& u)
{
    return u.hug.owned && u.hug.second.expired() ? 1 : 0;
}

void unit_range_cells(offset_list_t& out, const range_request_t& request, const unit::unit_t& u, int variant,
                      int direction, int link_mode, bool all_directions)
{
    const stratum::grid_rect_t rect = unit_rect(u);
    // The record is looked up by x1 - x0; the 64-bit subtraction cannot overflow before it is
    // narrowed.
    const rangeinf_t* record = find_range_offsets(request, int32_t(int64_t(rect.x1) - rect.x0));
    offset_list_t offsets;
    if (all_directions)
        range_offsets_all_directions(offsets, record, variant);
    else
        range_offsets_sorted(offsets, record, variant, direction);
    const int flag = unit_link_flag(u);
    // The cell of the unit this one clings to joins the shape while that link holds.
    stratum::grid_point_t linked{};
    // Stays null unless both tests below pass. It points into this frame, so it is good only for
    // the call that follows.
    const stratum::grid_point_t* linked_cell = nullptr;
    if (flag == 1 && link_mode == 1)
        if (auto other = std::dynamic_pointer_cast<unit::unit_t>(unit::lock_second_end(u.hug));
            other && !other->hug.second.expired()) {
            linked = {other->x, other->z};
            linked_cell = &linked;
        }
    lay_range_on_floor(out, offsets, record, unit_floor(u), rect, flag, linked_cell);
}

range_request_t unit_view_request(const unit::unit_t& u)
{
    unit::unit_t::attack_summary_t view = u.attack_summary();
    range_request_t request;
    request.id = uint32_t(view.skill_id);
    request.boosts = std::move(view.area_boosts);
    request.flag = view.mark;
    return request;
}

int unit_view_variant(const unit::unit_t& u)
{
    return range_variant_for(u.attack_record().skill, {u.friendly_side(), u.hostile_side()});
}

void unit_view_cells_toward(offset_list_t& out, const unit::unit_t& u, int direction)
{
    unit_range_cells(out, unit_view_request(u), u, unit_view_variant(u), direction, 1);
}

void unit_view_cells(offset_list_t& out, const unit::unit_t& u)
{
    // The direction 0 is only a filler: with all_directions set, unit_range_cells does not read
    // it.
    unit_range_cells(out, unit_view_request(u), u, unit_view_variant(u), 0, 1, true);
}

} // namespace tovel::battle::logic
