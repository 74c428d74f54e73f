/*
 * Construction writes the target edge straight into the warped unit, and restore, called early or
 * by the destructor, writes the return position through the same place function. Restore drops its
 * weak reference last, so a second call finds no unit and does nothing. The record function only
 * copies the two edges and never touches the unit.
 */
#include "battle/logic/warping.h"

#include <cmath>

#include "battle/act/action.h"

#include "battle/logic/direction.h"
#include "battle/system/system.h"
#include "battle/unit/hug.h"
#include "battle/unit/unit.h"

namespace tovel::battle::logic {

warping_t::warping_t(const warp_edge_t& from, const warp_edge_t& to, const std::shared_ptr<unit::unit_t>& located,
                     const std::shared_ptr<unit::unit_t>& warped)
{
    first = from;
    second = to;
    located_unit = located;
    warped_unit = warped;
    place(second);
}

warping_t::~warping_t()
{
    restore();
}

void warping_t::place(const warp_edge_t& edge)
{
    auto u = warped_unit.lock();
    if (!u)
        return;
    u->x = edge.x;
    u->z = edge.y;
    u->x_end = edge.x + u->size;
    u->z_end = edge.y + u->size;
    u->dir = edge.facing;
}

void warping_t::restore()
{
    auto u = warped_unit.lock();
    if (u) {
        const unit::hug_t* hug = u->hug.owned.get();
        // This shared pointer keeps the hugged object alive while the raw pointer from the cast
        // below is in use.
        std::shared_ptr<unit::object_t> hugged = hug ? hug->second.lock() : nullptr;
        auto* hugged_unit = dynamic_cast<unit::unit_t*>(hugged.get());
        if (hugged_unit) {
            const stratum::grid_rect_t r = hugged_unit->rect();
            // An unset coordinate becomes NaN, so the difference below is NaN too instead of a
            // huge false distance. A negative direction falls back to the original facing.
            const float px = first.x == INT_MIN ? NAN : float(first.x);
            const float py = first.y == INT_MIN ? NAN : float(first.y);
            const stratum::grid_float_t c = stratum::grid_cell_centre(r);
            int d = dir8_from_vector(c.x - px, c.y - py);
            if (d < 0)
                d = first.facing;
            // The unit lands on the hugged unit's x0, y0 corner, facing along the line from its
            // old position to that unit's centre.
            place({r.x0, r.y0, d});
        } else if (auto held = u->hug.second.lock()) {
            place({held->x, held->z, first.facing});
        } else {
            place(first);
        }
    }
    warped_unit.reset();
}

std::shared_ptr<const act::warp_record_t> warp_record_of(const warping_t& warping, uint32_t unit)
{
    auto record = std::make_shared<act::warp_record_t>();
    record->unit = unit;
    record->from = {warping.first.x, warping.first.y};
    record->from_facing = warping.first.facing;
    record->to = {warping.second.x, warping.second.y};
    record->to_facing = warping.second.facing;
    return record;
}

} // namespace tovel::battle::logic
