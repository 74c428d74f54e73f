/*
 * Reads, writes and logs unit quantities selected by a kind number, answers passive and trap
 * questions, and moves linked units along with their carrier. HP is written through the target's
 * snapshot, while MP, satiety and the gauge belong to the party as a whole. Writing and recording
 * are separate calls, so a change that should be both applied and logged needs both. For moves,
 * settle_linked_unit places the linked unit and report_unit_moved enters the result in the order.
 */
#include "battle/logic/effect_quantities.h"

#include <cmath>
#include <limits>

#include "battle/act/action.h"
#include "battle/act/targets.h"
#include "battle/logic/effect.h"
#include "battle/system/system.h"
#include "battle/unit/hug.h"
#include "battle/unit/lower.h"
#include "battle/unit/player.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet.h"

namespace tovel::battle::logic {

namespace {

bool battle_has_player(const unit::unit_t& u)
{
    return u.owner && u.owner->get_player() != nullptr;
}

// Cuts toward zero, so 2.9 gives 2 and -2.9 gives -2. NaN becomes 0 and values beyond the int32_t
// range stop at its limits, because a bare cast of those would be undefined.
int32_t truncated(double v)
{
    if (std::isnan(v))
        return 0;
    return int32_t(std::clamp(std::trunc(v), double(INT32_MIN), double(INT32_MAX)));
}

} // namespace

double stat_value(const unit_snapshot_t& first, const unit_snapshot_t& other, int32_t kind, double def)
{
    // Kinds 14 to 26 swap the snapshots and map onto 1 to 13, so the recursion ends after one
    // step. Kind 23, for example, becomes kind 10 of the other snapshot.
    if (kind >= 14 && kind <= 26)
        return stat_value(other, first, kind - 13, def);
    const unit::unit_t* u = first.unit;
    switch (kind) {
    case 1:
    case 2:
    case 3:
    case 4:
        return first.bonus_stats[kind - 1];
    case 5:
        return u ? u->max_hp_again() : def;
    case 6:
        return first.max_hp;
    case 7:
        return unit::party_mp_max();
    case 8:
        return unit::party_satiety_max();
    case 9:
        // Outside a battle with a player the gauge kinds, 9 and 13, answer 0 and not the default.
        return u && battle_has_player(*u) ? double(unit::party_gauge_max()) : 0.0;
    case 10:
        return u ? u->clamp_to_hp(first.max_hp) : def;
    case 11:
        return unit::party_mp();
    case 12:
        return unit::party_satiety();
    case 13:
        return u && battle_has_player(*u) ? double(unit::clamp_to_party_gauge(unit::party_gauge_raw())) : 0.0;
    case 28:
        return u ? u->level() : def;
    default:
        return def;
    }
}

// Kind 27 takes its meaning from the quantity being changed: with target kind 24 it is the party's
// maximum MP if the other unit is the player, otherwise the default. Here other is used directly,
// without the swap that stat_value makes.
double stat_value_with_max(const unit_snapshot_t& first, const unit_snapshot_t& other, int32_t kind,
                           int32_t target_kind, double def)
{
    if (kind != 27)
        return stat_value(first, other, kind, def);
    const bool player = other.unit && other.unit->is_player();
    switch (target_kind) {
    case 23:
        return other.max_hp;
    case 24:
        return player ? unit::party_mp_max() : def;
    case 25:
        return player ? unit::party_satiety_max() : def;
    case 26:
        return player ? double(unit::party_gauge_max()) : def;
    default:
        return def;
    }
}

// Kinds 24 to 26 return false even after they have written, so false must not be read as a
// failure.
bool write_quantity(unit_snapshot_t& target, int32_t kind, double value)
{
    unit::unit_t* u = target.unit;
    if (!u)
        return false;
    const bool player = u->is_player();
    switch (kind) {
    case 23:
        unit_snapshot_set_hp(target, value);
        return true;
    case 24:
        if (player)
            unit::set_party_mp(truncated(value));
        return false;
    case 25:
        if (player || dynamic_cast<const unit::valet_unit_t*>(u))
            unit::set_party_satiety(truncated(value));
        return false;
    case 26:
        if (player)
            unit::set_party_gauge(float(value));
        return false;
    default:
        return false;
    }
}

void record_hp_only(act::unit_t* subject, const unit_snapshot_t& target, double change, double old_value,
                    double new_value)
{
    if (!subject)
        return;
    act::add_hit(*subject, change, 0, old_value, new_value, target.max_hp);
    // The answer comes from the live unit and not from new_value, so it depends on what has been
    // written to the unit by the time of this call.
    subject->hp->full = target.unit && target.unit->is_hp_low();
    // A remainder below one whole point counts like zero: 0.5 sets doa as well.
    if (new_value < 1.0)
        subject->doa = 1;
}

void record_quantity_change(act::unit_t* subject, const unit_snapshot_t& target, int32_t kind, double new_value,
                            double change, double old_value, bool)
{
    if (kind == 23) {
        record_hp_only(subject, target, change, old_value, new_value);
        return;
    }
    // The panel exists on act::subject_t alone, so a null subject or a plain act::unit_t records
    // nothing for kinds 24 to 26.
    auto* s = dynamic_cast<act::subject_t*>(subject);
    if (!s || kind < 24 || kind > 26)
        return;
    if (!s->panel)
        s->panel = std::make_unique<std::array<act::panel_entry_t, 3>>();
    act::panel_entry_t& e = (*s->panel)[size_t(kind - 24)];
    // INT32_MIN marks a field as not yet written. Later changes leave first alone, so for MP going
    // from 50 to 40 and then to 25 the entry holds first 50, current 25 and fourth -25.
    if (e.first == INT32_MIN)
        e.first = truncated(old_value);
    e.current = truncated(new_value);
    const double maximum = kind == 24 ? unit::party_mp_max() : kind == 25 ? unit::party_satiety_max()
                                                                          : double(unit::party_gauge_max());
    e.maximum = truncated(maximum);
    // The sum starts from 0 and not from the marker. Each change is cut to a whole number before
    // it is added, so two changes of 1.5 add up to 2.
    e.fourth = (e.fourth == INT32_MIN ? 0 : e.fourth) + truncated(change);
}

// A table replaces the unit completely: a passive missing from it is reported absent even if the
// unit has it. With neither set the answer is false.
bool passive_query_t::has_passive(info::passive kind) const
{
    if (table)
        return table->find(int32_t(kind)) != table->end();
    return unit && unit->has_passive(kind);
}

data::passive_counts_t passive_query_t::collect_passives(info::passive kind) const
{
    if (table)
        return data::count_passives_of_kind(int32_t(kind), *table);
    return unit ? unit->collect_passives(kind) : data::passive_counts_t{};
}

bool passive_query_t::any_passive(info::passive kind, const data::passive_predicate_t& predicate) const
{
    if (table) {
        const auto [first, last] = table->equal_range(int32_t(kind));
        // The predicate is offered an entry as often as its count says, so an entry with a count
        // of 0 or without a record cannot match.
        for (auto it = first; it != last; ++it)
            for (uint32_t i = 0; i < it->second.second; ++i)
                if (it->second.first.record && predicate(*it->second.first.record))
                    return true;
        return false;
    }
    return unit && unit->any_passive(kind, predicate);
}

bool stands_on_kind5_trap(system_t& battle, const stratum::grid_rect_t& rect)
{
    if (!rect.is_single_cell())
        return false;
    const int32_t cell = system_t::cell_number(rect.x0, rect.y0);
    // Tested before the cast, which would turn a negative number into a huge index.
    if (cell < 0)
        return false;
    return battle.cell_index.any_at_if(uint32_t(cell), [](const std::shared_ptr<unit::object_t>& o) {
        return dynamic_cast<const unit::ltrap_t*>(o.get()) && o->data && o->data->trap.subkind == 5;
    });
}

// The snapshot's unit must not be null, since it is dereferenced without a test. A unit without an
// owner gets a cached no.
bool snapshot_on_kind5_trap(unit_snapshot_t& s)
{
    unit::unit_t& u = *s.unit;
    trap_cache_t& c = s.trap_cache;
    if (c.valid && c.x == u.x && c.y == u.z)
        return c.answer != 0;
    c.answer = u.owner && stands_on_kind5_trap(*u.owner, u.rect()) ? 1 : 0;
    c.x = u.x;
    c.y = u.z;
    c.valid = true;
    return c.answer != 0;
}

void settle_linked_unit(unit::unit_t& unit,
                        const std::function<void(unit::unit_t& linked, const stratum::grid_rect_t& old_rect)>& placed)
{
    // Nothing happens when the unit holds no hug, the other end is gone, or it is not a unit_t.
    auto linked = std::dynamic_pointer_cast<unit::unit_t>(unit::lock_second_end(unit.hug));
    if (!linked)
        return;
    const stratum::grid_rect_t area = unit.rect();
    int32_t x = area.x0, y = area.y0;
    if (linked->size > 1) {
        const float cx = float(linked->x) + float(linked->size) * 0.5f;
        const float cy = float(linked->z) + float(linked->size) * 0.5f;
        float best = std::numeric_limits<float>::max();
        for (int32_t yy = area.y0; yy < area.y1; ++yy)
            for (int32_t xx = area.x0; xx < area.x1; ++xx) {
                const float dx = float(xx) + 0.5f - cx, dy = float(yy) + 0.5f - cy;
                const float d = dx * dx + dy * dy;
                // The strict comparison keeps the earlier cell on a tie. A size-2 unit at (4,4)
                // has its centre at (5,5); for a carrier covering x 6 to 7 and y 4 to 5, cells
                // (6,4) and (6,5) both give 2.5, and (6,4) wins.
                if (d < best) {
                    best = d;
                    x = xx;
                    y = yy;
                }
            }
    }
    if (linked->x == x && linked->z == y)
        return;
    // Taken before move_to, which changes the rectangle that placed has to report as the old one.
    const stratum::grid_rect_t old_rect = linked->rect();
    linked->move_to(x, y);
    placed(*linked, old_rect);
}

void settle_linked_unit_with(act::action_t& order, unit::unit_t& unit)
{
    // The callback runs before settle_linked_unit returns, so capturing order and unit by
    // reference is sound.
    settle_linked_unit(unit, [&order, &unit](unit::unit_t& linked, const stratum::grid_rect_t& old_rect) {
        report_unit_moved(order, linked, old_rect);
        // The carrier's snapshots remember where the linked unit was put, so that the screen can
        // set it down there when the carrier leaves its cell.
        const uint32_t carrier = uint32_t(unit.serial);
        const stratum::grid_point_t cell{linked.x, linked.z};
        for (auto& [key, subject] : order.subjects)
            if (subject && subject->unit == carrier)
                subject->moved_units[uint32_t(linked.serial)] = cell;
        if (order.user.unit == carrier)
            order.user.moved_units[uint32_t(linked.serial)] = cell;
    });
}

// A unit the order already names gets its new rectangle in those records, possibly in several; the
// move map serves units named nowhere else.
void report_unit_moved(act::action_t& order, unit::unit_t& unit, const stratum::grid_rect_t& old_rect)
{
    const uint32_t serial = uint32_t(unit.serial);
    const stratum::grid_rect_t now = unit.rect();
    bool found = false;
    for (auto& [key, subject] : order.subjects)
        if (subject && subject->unit == serial) {
            subject->rect_after = now;
            found = true;
        }
    if (order.user.unit == serial) {
        order.user.rect_after = now;
        found = true;
    }
    if (!found) {
        // A repeated move keeps the first old rectangle and replaces the new one, so going from A
        // to B and then to C is stored as A to C.
        auto [it, fresh] = order.moves.try_emplace(serial, old_rect, now);
        if (!fresh)
            it->second.second = now;
    }
    // Done for named and unnamed units alike. shared_from_this requires that the unit is already
    // owned by a shared_ptr.
    push_pending_weak(std::static_pointer_cast<unit::unit_t>(unit.shared_from_this()));
}

} // namespace tovel::battle::logic
