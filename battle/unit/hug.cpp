/*
 * Ties two units with one link record, works out where the second one stands from it, and finds a
 * free cell near a unit. The first unit's holder owns the link and the second's watches it, so
 * releasing the owner's pointer ends the tie for both. Position questions go through hug_anchor(),
 * which end_hug() must ask before it lets the link go. The cell search is independent of the link.
 */
#include "battle/floor/grid_types.h"
#include "battle/unit/hug.h"

#include <algorithm>
#include <cmath>

#include "battle/logic/direction.h"
#include "battle/logic/trig.h"
#include "battle/unit/unit_host.h"

namespace tovel::battle::unit {

namespace {

void clear_links(unit_t& u)
{
    // Once nobody else holds the link, the former partner's weak pointer expires without that unit
    // being touched.
    u.hug.owned.reset();
    u.hug.second.reset();
}

} // namespace

std::shared_ptr<hug_t> make_hug(unit_t& s, unit_t& f)
{
    clear_links(s);
    clear_links(f);
    auto link = std::make_shared<hug_t>();
    link->first_serial = f.serial;
    link->first = f.weak_from_this();
    link->second_serial = s.serial;
    link->second = s.weak_from_this();
    // Equal current and previous cells mean "not moved yet", which makes hug_anchor() return the
    // anchor stored just below.
    link->x = link->prev_x = f.x;
    link->z = link->prev_z = f.z;
    const stratum::grid_rect_t area = effective_rect(s);
    link->anchor_x = area.x0;
    link->anchor_z = area.y0;
    const stratum::grid_float_t cf = stratum::grid_cell_centre(f.rect());
    const stratum::grid_float_t cs = stratum::grid_cell_centre(area);
    const float dx = cs.x - cf.x, dy = cs.y - cf.y;
    link->dir = 0;
    // Centres within 0.1 of each other give no usable direction, so dir stays 0. An answer outside
    // 0 to 7 is also turned into 0, so dir_offset() gets a valid direction.
    if (dx * dx + dy * dy > 0.01f) {
        const int32_t d = logic::dir8_from_vector(dx, dy);
        link->dir = d < 0 || d >= 8 ? 0 : d;
    }
    f.hug.owned = link;
    s.hug.second = link;
    return link;
}

std::pair<std::shared_ptr<hug_t>, int32_t> make_hug_facing(unit_t& s, unit_t& f)
{
    auto link = make_hug(s, f);
    // Four steps of eight turn the direction round, from the second end back to the first.
    const int32_t facing = stratum::rotate_dir(uint32_t(link->dir), 4);
    return {link, facing};
}

void restore_hug(unit_t& s, unit_t& f)
{
    if (!f.hug.owned) {
        make_hug_facing(s, f);
        return;
    }
    // A copy by value, because make_hug() resets f's holder and may destroy the old link. Serials
    // and end pointers are not copied back: the fresh link has them from the live units.
    const hug_t kept = *f.hug.owned;
    auto link = make_hug(s, f);
    link->x = kept.x;
    link->z = kept.z;
    link->prev_x = kept.prev_x;
    link->prev_z = kept.prev_z;
    link->anchor_x = kept.anchor_x;
    link->anchor_z = kept.anchor_z;
    link->dir = kept.dir;
}

std::optional<hug_end_t> end_hug(hug_holder_t& holder)
{
    if (!holder.owned)
        return std::nullopt;
    // This local pointer keeps the link alive after the holder is reset. The holder is emptied
    // even when the second end has gone and nothing is returned; the first end in the result may
    // be null.
    std::shared_ptr<hug_t> link = holder.owned;
    std::shared_ptr<object_t> b = link->second.lock();
    std::shared_ptr<object_t> a = link->first.lock();
    const stratum::grid_point_t anchor = hug_anchor(*link);
    holder.owned.reset();
    if (!b)
        return std::nullopt;
    if (auto* second = dynamic_cast<unit_t*>(b.get()))
        second->hug.second.reset();
    return hug_end_t{anchor, a, b};
}

stratum::grid_point_t hug_anchor(const hug_t& link)
{
    if (link.x == link.prev_x && link.z == link.prev_z)
        return {link.anchor_x, link.anchor_z};
    // Once the first end has moved, the anchor is one step along dir from its current cell: at (5,
    // 5) with an offset of (1, 0) it is (6, 5).
    const stratum::grid_point_t step = stratum::dir_offset(uint32_t(link.dir));
    return {link.x + step.x, link.z + step.y};
}

stratum::grid_rect_t hug_area(const hug_t& link)
{
    const stratum::grid_point_t a = hug_anchor(link);
    // The second unit's size is laid at the anchor, with exclusive ends: a 2 by 2 unit at (6, 5)
    // covers up to (8, 7). If it has gone, a single cell is used.
    if (auto second = link.second.lock())
        if (auto* u = dynamic_cast<unit_t*>(second.get()))
            return {a.x, a.y, a.x + (u->x_end - u->x), a.y + (u->z_end - u->z)};
    return {a.x, a.y, a.x + 1, a.y + 1};
}

stratum::grid_rect_t effective_rect(unit_t& u)
{
    // Expired holders are removed from the back until a live one turns up, so this call can
    // shorten u.refs. The holder gives the corner, u the size.
    while (!u.refs.empty()) {
        if (auto live = u.refs.back().lock())
            return {live->x, live->z, live->x + (u.x_end - u.x), live->z + (u.z_end - u.z)};
        u.refs.pop_back();
    }
    return u.rect();
}

std::shared_ptr<hug_t> lock_link(const unit_t& u)
{
    return u.hug.second.lock();
}

std::shared_ptr<object_t> lock_link_first(const unit_t& u)
{
    auto link = lock_link(u);
    return link ? link->first.lock() : nullptr;
}

std::shared_ptr<object_t> lock_end(const std::weak_ptr<object_t>& end)
{
    return end.lock();
}

std::shared_ptr<object_t> lock_first_end(const hug_holder_t& holder)
{
    return holder.owned ? holder.owned->first.lock() : nullptr;
}

std::shared_ptr<object_t> lock_second_end(const hug_holder_t& holder)
{
    return holder.owned ? holder.owned->second.lock() : nullptr;
}

drop_cell_t find_drop_cell(unit_t& u, stratum::grid_point_t wanted, unit_t& reference)
{
    unit_host_t& host = unit_host();
    const info::unitinf_t* record = u.data;
    if (host.cell_enterable(u.owner, wanted, record))
        return {wanted, true};

    // Aim one degree past the wanted cell as seen from the reference, so that ties between cells
    // at equal distances fall the same way every time.
    const stratum::grid_rect_t r = reference.rect();
    const stratum::grid_float_t c = stratum::grid_cell_centre(r);
    // INT32_MIN becomes NaN, which makes every distance NaN; no candidate then compares as nearer
    // and the stable sort keeps the row by row order.
    const float wx = wanted.x == INT32_MIN ? NAN : float(wanted.x);
    const float wz = wanted.y == INT32_MIN ? NAN : float(wanted.y);
    const float vx = wx - c.x, vz = wz - c.y;
    float tx = wx, tz = wz;
    if (vx != 0.0f || vz != 0.0f) {
        // For a wanted cell 3 along x from the centre, the aim lies 3.1 out and about 0.05 towards
        // higher z, so of two mirrored cells the one with higher z wins.
        const double length = std::sqrt(double(vx) * vx + double(vz) * vz) + 0.1;
        const double angle = logic::exact_atan2(vz, vx) + 0.017453292;
        tx = float(c.x + length * logic::exact_cos(angle));
        tz = float(c.y + length * logic::exact_sin(angle));
    }

    // Rings are tried from the inside out, so an enterable cell on a nearer ring beats one further
    // out that lies closer to the aim. Around a single cell, ring 1 has 8 cells and ring 2 has 16.
    for (int32_t k = 1; k <= 8; ++k) {
        struct candidate_t {
            stratum::grid_point_t cell;
            float distance;
        };
        std::vector<candidate_t> ring;
        for (int32_t z = r.y0 - k; z <= r.y1 - 1 + k; ++z)
            for (int32_t x = r.x0 - k; x <= r.x1 - 1 + k; ++x) {
                const bool border = z == r.y0 - k || z == r.y1 - 1 + k || x == r.x0 - k || x == r.x1 - 1 + k;
                if (!border)
                    continue;
                const float dx = float(x) - tx, dz = float(z) - tz;
                ring.push_back({{x, z}, dx * dx + dz * dz});
            }
        std::stable_sort(ring.begin(), ring.end(),
                         [](const candidate_t& a, const candidate_t& b) { return a.distance < b.distance; });
        for (const candidate_t& cell : ring)
            if (host.cell_enterable(u.owner, cell.cell, record))
                return {cell.cell, true};
    }
    return {wanted, false};
}

} // namespace tovel::battle::unit
