/*
 * Builds the contexts that actions start from and the snapshots their effects write to, and
 * answers questions about a unit's conditions and passives. Each context builder begins with the
 * defaults and fills in what its form of action needs. A snapshot stores the unit's maximum HP and
 * stats once, while the HP helpers go back to the live unit and measure it against the stored
 * maximum. Those helpers therefore need a snapshot that was made from a real unit.
 */
#include "battle/logic/action_context.h"

#include <algorithm>

#include "battle/logic/target_sets.h"
#include "battle/logic/unit_passive_visitors.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"
#include "data/item.h"

namespace tovel::battle::logic {

action_context_t action_context_init(const info::skillinf_t* record, int32_t value,
                                     const std::shared_ptr<unit::object_t>& target, uint8_t flag)
{
    action_context_t c;
    c.record = record;
    c.value = value;
    if (target)
        c.target = target;
    c.flag = flag;
    return c;
}

action_context_t action_context_init_plain(const info::skillinf_t* record, int32_t selection, int32_t value)
{
    action_context_t c;
    c.record = record;
    // Without a record the subject id stays at 0, the unset value.
    c.subject_id = record ? record->id : 0;
    c.selection = selection;
    c.value = value;
    return c;
}

action_context_t action_context_init_item(const std::shared_ptr<unit::litem_t>& holder,
                                          const info::skillinf_t* record, const info::skillinf_t* second_record,
                                          std::shared_ptr<void> moved)
{
    action_context_t c;
    c.record = record;
    c.second_record = second_record;
    // The item is copied, so the context keeps its data even if the holder's item changes later.
    // Without a holder the id stays 0 and both the user and the copy stay empty.
    if (holder) {
        c.subject_id = holder->item.id;
        c.user = holder;
        c.item_copy = std::make_shared<data::item_t>(holder->item);
    }
    c.moved = std::move(moved);
    return c;
}

action_context_t action_context_init_held(const std::shared_ptr<unit::object_t>& holder, int32_t holder_item_id,
                                          const info::skillinf_t* record, int32_t value)
{
    action_context_t c;
    c.record = record;
    c.subject_id = holder_item_id;
    if (holder)
        c.user = holder;
    c.value = value;
    return c;
}

void unit_snapshot_init(unit_snapshot_t& s, const std::shared_ptr<unit::unit_t>& unit)
{
    // Clears everything a reused snapshot gathered before. For a null unit it stays in this
    // default state, with a null `unit`.
    s = unit_snapshot_t{};
    s.unit_ref = unit;
    // A shortcut to the same unit; `unit_ref` keeps it valid.
    s.unit = unit.get();
    if (!unit)
        return;
    s.max_hp = unit->max_hp();
    s.side_flag = unit->hostile_side() ? 1 : 0;
    s.side = unit_side(*unit);
    double4_t base{};
    double4_t bonus{};
    unit->base_stats(base.v);
    // The order matters: the passive bonus is worked out from the base stats, and the equipment
    // stats further down read the copy already stored in the snapshot.
    unit->passive_stat_bonus(bonus.v, base.v);
    std::copy_n(base.v, 4, s.base_stats);
    // Stores the total and not the bonus alone: a base of 10 with a bonus of 2.5 is kept as 12.5.
    std::copy_n(add_double4(base, bonus).v, 4, s.bonus_stats);
    unit->equipment_stats(s.adjusted_stats, s.base_stats);
    s.hp_low = unit->is_hp_low() ? 1 : 0;
    // A link that was not set reports expired as well, so a unit without one counts as not held.
    s.free_flag = ((unit->hidden || unit->hide_test()) && unit->hug.second.expired()) ? 1 : 0;
}

snapshot_ptr make_unit_snapshot(const std::shared_ptr<unit::unit_t>& unit)
{
    auto s = std::make_shared<unit_snapshot_t>();
    unit_snapshot_init(*s, unit);
    return s;
}

bool unit_snapshot_marked(const unit_snapshot_t& s)
{
    return s.changes.marker_a != 0 || s.changes.marker_b != 0;
}

void unit_snapshot_set_hp(unit_snapshot_t& s, double value)
{
    if (s.unit->set_hp_raw(value, false, s.max_hp))
        s.max_hp = s.unit->max_hp();
}

bool unit_snapshot_dead(const unit_snapshot_t& s)
{
    // HP is fractional: a unit with 0.5 left is dead, one with exactly 1.0 is not.
    return s.unit->hp() < 1.0;
}

double unit_snapshot_hp(const unit_snapshot_t& s)
{
    return s.unit->clamp_to_hp(s.max_hp);
}

std::vector<int32_t> condition_ids(const std::vector<data::condition_entry_t>& entries)
{
    std::vector<int32_t> ids;
    for (const data::condition_entry_t& entry : entries)
        ids.push_back(entry.id);
    // unique() drops only neighbouring duplicates, so the sort has to come first: 7, 3, 7 becomes
    // 3, 7, 7 and then 3, 7.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

std::vector<int32_t> condition_ids(const unit::unit_t& unit)
{
    std::vector<data::condition_entry_t> entries;
    // A unit without a condition map gives an empty list.
    if (const data::condition_map_t* map = unit.condition_map())
        for (const auto& [key, entry] : *map)
            entries.push_back(entry);
    return condition_ids(entries);
}

bool carries_flagged_condition(const unit::unit_t& unit, size_t byte, int b)
{
    const data::condition_map_t* map = unit.condition_map();
    if (!map)
        return false;
    for (const auto& [key, entry] : *map) {
        // The entry's own record is preferred, with the table lookup by id as the fallback; an
        // entry that has neither is passed over.
        const info::conditioninf_t* c = entry.condition ? entry.condition : tables::btCondition.find(entry.id);
        // `byte` is an offset into the raw record and must lie inside it, and `b` runs from 0 to
        // 7. A byte of 0x04 matches for b = 2.
        if (c && (reinterpret_cast<const uint8_t*>(c)[byte] >> b) & 1)
            return true;
    }
    return false;
}

bool carries_condition_id(const unit::unit_t& unit, int32_t id)
{
    return unit.has_passive_id(id);
}

double passive_sum(const unit::unit_t& unit, info::passive kind)
{
    double sum = 0.0;
    // The visitor adds each counted value into `sum` by reference; the call's own result is not
    // used.
    unit.any_passive(kind, passive_sum_visitor(unit, sum));
    return sum;
}

std::vector<int32_t> unit_id_list(const unit::unit_t& unit)
{
    return {unit.serial};
}

std::vector<data::weighted_unit_t> bt_param_units(int32_t param_id, int32_t exclude_id)
{
    // Clearing bit 23 makes 0x800005 and 5 name the same entry.
    const packed_value_t& entry = data::find_bt_param(param_id & ~0x800000);
    std::vector<data::weighted_unit_t> out;
    for (const data::weighted_unit_t& u : data::resolve_unit_entries(entry, 0).entries)
        if (!u.unit || u.unit->id != exclude_id)
            out.push_back(u);
    return out;
}

} // namespace tovel::battle::logic
