#include "battle/logic/action_flights.h"

#include <utility>

#include "battle/floor/grid_types.h"

namespace tovel::battle::logic {

namespace {

act::projectile_entry tossed_unit(uint32_t unit, stratum::grid_point_t cell, int32_t outcome, int32_t start)
{
    act::projectile_entry e;
    e.unit = unit;
    e.payload_kind = 0;
    e.start = start;
    e.target = cell;
    e.outcome = outcome;
    return e;
}

// The landing a thrown item shows: on its cell it stays (thud); one that hit a target or found no
// cell is gone (thud); one that broke crashes and is gone.
int32_t thrown_outcome(int32_t code)
{
    return code == 0 ? 0 : code == 3 ? 1 : 5;
}

bool same_area(const stratum::grid_rect_t& a, const stratum::grid_rect_t& b)
{
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

} // namespace

void hand_projectile(act::action_t& order, std::shared_ptr<void> thrown_keep)
{
    if (order.projectile || (!order.throw_record && !order.throws && !order.drops))
        return;
    auto p = std::make_shared<act::projectile_t>();
    // Everything the acting unit throws starts from its centre; knocked items from the struck unit.
    const bool from_user = order.throw_record || order.throws;
    if (order.throws) {
        p->origin_x = order.throws->origin[0];
        p->origin_y = order.throws->origin[1];
        p->origin_area = order.throws->origin_area;
    } else if (order.throw_record) {
        const stratum::grid_float_t centre = stratum::grid_cell_centre(order.user.rect_before);
        p->origin_x = centre.x;
        p->origin_y = centre.y;
        p->origin_area = order.user.rect_before;
    } else {
        p->origin_x = order.drops->origin[0];
        p->origin_y = order.drops->origin[1];
        p->origin_area = order.drops->origin_area;
    }
    if (const act::action_t::throw_record_t* r = order.throw_record.get()) {
        act::projectile_entry e =
            tossed_unit(r->item, r->code == 0 ? r->landing : r->target, thrown_outcome(r->code), 2);
        e.keep = std::move(thrown_keep);
        p->entries.push_back(std::move(e));
    }
    if (order.throws)
        for (const act::action_t::throw_entry_t& t : order.throws->entries) {
            if (t.kind == 1) {
                // A bomb: its actor is set up at the first hit, then it is tossed to its cell.
                act::projectile_entry e = tossed_unit(t.unit, t.cell, 0, 1);
                e.watched = t.shared_token;
                e.keep = t.own_token;
                p->entries.push_back(std::move(e));
            } else if (t.look) {
                auto effect = std::make_shared<act::projectile_effect>();
                effect->flags = t.look->group;
                effect->kind_id = t.look->race_id;
                effect->effect_id = t.look->effect_id;
                act::projectile_entry e;
                e.effect = std::move(effect);
                e.payload_kind = 1;
                e.start = 1;
                e.target = t.cell;
                e.outcome = t.mode;
                e.watched = t.shared_token;
                e.keep = t.own_token;
                p->entries.push_back(std::move(e));
            }
        }
    if (order.drops && (!from_user || same_area(order.drops->origin_area, p->origin_area)))
        for (const act::action_t::item_drop_t& d : order.drops->items) {
            act::projectile_entry e = tossed_unit(d.object, d.cell, d.result == 1 ? 1 : d.result == 2 ? 2 : 0, 1);
            e.keep = d.counter;
            e.log_text = d.text;
            p->entries.push_back(std::move(e));
        }
    if (!p->entries.empty())
        order.projectile = std::move(p);
}

} // namespace tovel::battle::logic
