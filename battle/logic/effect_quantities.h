// Operations the effect classes share: numeric quantities of a unit read, written and recorded
// through its snapshot (HP, the party's MP, satiety and DP, the stats), answers about passive
// abilities from a unit or a prepared table, the cached test whether a target stands on a kind-5
// trap, and the report of a unit that an action moved. Game thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "battle/floor/grid_types.h"
#include "battle/logic/action_context.h"
#include "data/passives.h"

namespace tovel::battle {
class system_t;
}

namespace tovel::battle::act {
struct action_t;
struct unit_t;
struct subject_t;
} // namespace tovel::battle::act

namespace tovel::battle::logic {

// Quantity kinds: 1-4 stats, 5 live maximum HP, 6 the snapshot's maximum HP, 7-9 the party's
// maximum MP, satiety and DP, 10 current HP, 11-13 the party's MP, satiety and DP, 14-26 kinds
// 1-13 of the other snapshot, 28 level; anything else the default.
double stat_value(const unit_snapshot_t& first, const unit_snapshot_t& other, int32_t kind, double def);
// Kind 27 with a target kind gives that kind's maximum.
double stat_value_with_max(const unit_snapshot_t& first, const unit_snapshot_t& other, int32_t kind,
                           int32_t target_kind, double def);
// 23 the target's HP; 24, 25, 26 the party's MP, satiety and DP for the player (25 also for a
// companion). True for kind 23 only.
bool write_quantity(unit_snapshot_t& target, int32_t kind, double value);
void record_quantity_change(act::unit_t* subject, const unit_snapshot_t& target, int32_t kind, double new_value,
                            double change, double old_value, bool done);
void record_hp_only(act::unit_t* subject, const unit_snapshot_t& target, double change, double old_value,
                    double new_value);

// Answers from a prepared table when one is set, else from the unit.
struct passive_query_t {
    const data::passive_map_t* table = nullptr;
    const unit::unit_t* unit = nullptr;

    explicit passive_query_t(const unit::unit_t* u) : unit(u) {}
    bool has_passive(info::passive kind) const;
    data::passive_counts_t collect_passives(info::passive kind) const;
    bool any_passive(info::passive kind, const data::passive_predicate_t& predicate) const;
};

// A one-cell rectangle on a trap of type 5 (the kind that protects its cell).
bool stands_on_kind5_trap(system_t& battle, const stratum::grid_rect_t& rect);
// The same, cached in the snapshot while its unit keeps its top-left cell.
bool snapshot_on_kind5_trap(unit_snapshot_t& snapshot);

// Moves the unit's linked unit (the second end of the hug the unit holds) onto the unit: a
// one-cell unit to the unit's top-left cell, a larger one to the cell of the unit's rectangle
// nearest to its own centre (first in row order); when its cell changed, placed is told with
// the linked unit and its old rectangle.
void settle_linked_unit(unit::unit_t& unit,
                        const std::function<void(unit::unit_t& linked, const stratum::grid_rect_t& old_rect)>& placed);
// The same, reporting the move to the order.
void settle_linked_unit_with(act::action_t& order, unit::unit_t& unit);

// Writes the unit's new rectangle into the order's subjects and user record that name it, or
// keeps the move in the order's move map; the unit goes on the pending list.
void report_unit_moved(act::action_t& order, unit::unit_t& unit, const stratum::grid_rect_t& old_rect);

} // namespace tovel::battle::logic
