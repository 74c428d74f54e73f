// Condition changes and their presentation. When the set of conditions a unit carries changes,
// apply_condition_changes compares the sorted id lists before and after and turns the difference
// into consequences on the unit (a transformation or disguise switches its data record and
// rescales its HP; a hug partner is let go) and into presentation, which it hands to a table of
// callbacks without building anything itself. Two front ends fill the table: inside an action
// (emit_condition_change_orders) the callbacks append sub-orders to the action order; outside
// one (emit_condition_change_orders_ex) they append stand-alone orders to an order list. Both run
// the same rules. Nothing is kept between calls. Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <vector>

#include "battle/act/order.h"
#include "battle/logic/action_context.h"
#include "foundation/strings/shared_string.h"

namespace tovel::info {
struct unitinf_t;
}

namespace tovel::battle::unit {
class unit_t;
class object_t;
} // namespace tovel::battle::unit

namespace tovel::battle::act {
struct action_t;
struct aura_entry_t;

// The footer under an actor: no text and HP NaN mean "not given".
struct footer_value_t {
    tovel::shared_wstring text;
    double hp = std::numeric_limits<double>::quiet_NaN();
    double max_hp = 0.0;
    int32_t low_hp = 0;
};
} // namespace tovel::battle::act

namespace tovel::battle::logic {

// The moment of a log line: 0 the ordinary moment, 2 the end text of condition 0x24000015.
using CL_TIMING = int32_t;
using condition_list_t = std::vector<int32_t>;
using suppression_set_t = std::set<int32_t>;

// The actor's look for a set of conditions.
struct actor_shape_t {
    float scale_a = 1.0f; // shrinking
    float scale_b = 1.0f; // the large-actor scale
    int32_t shape_id = 0;
};

// The presentation callbacks, in the order the rules take them.
struct condition_sinks_t {
    std::function<void(const tovel::shared_wstring& text, CL_TIMING timing, bool flag)> log;
    std::function<void(bool)> spare;
    std::function<void(int32_t shape_id, float scale_b, float scale_a, bool large, bool quiet, int32_t marker,
                       const act::footer_value_t& footer)>
        shape;
    // Condition 0x24000006 came or went.
    std::function<void(bool present)> turned;
    // The unit held through condition 0x24000007 (ended: the hold is over).
    std::function<void(unit::unit_t& partner, bool ended)> partner;
    std::function<void(bool on)> proximity_aura;
    // Asked when condition 0x24000028 ended: true when the unit was taken off the field.
    std::function<bool()> may_remove;
    std::function<void(const tovel::shared_wstring& text)> line;
    std::function<void(int32_t face)> face;
    std::function<void(int32_t passive, bool on)> passive_icon;
    std::function<void(bool disguised)> disguise;
};

void apply_condition_changes(unit::unit_t& unit, const condition_list_t& before, const condition_list_t& after,
                             const suppression_set_t& suppressed, uint8_t variant, int32_t end_mode,
                             const condition_sinks_t& sinks);

// Inside an action: sub-orders of the order; lines of timing 0 take the default timing.
void emit_condition_change_orders(act::action_t& order, unit::unit_t& unit, const condition_list_t& before,
                                  const condition_list_t& after, const suppression_set_t& suppressed, uint8_t variant,
                                  CL_TIMING default_timing);
// The pipeline's form for one target: marks the snapshot's conditions changed, variant 0.
void emit_target_condition_change_orders(act::action_t& order, unit_snapshot_t& target, const condition_list_t& before,
                                         const condition_list_t& after, const suppression_set_t& suppressed,
                                         CL_TIMING default_timing);
// Outside an action: orders appended to the list; the viewer (may be empty) decides the targets
// of log lines that only the viewer's side sees.
void emit_condition_change_orders_ex(act::order_list_t& orders, unit::unit_t& unit, const condition_list_t& before,
                                     const condition_list_t& after, const suppression_set_t& suppressed,
                                     const std::shared_ptr<unit::unit_t>& viewer, uint8_t variant, int32_t end_mode);

// A category-2 battle text with "<unit>" filled with the unit's coloured name.
tovel::shared_wstring text_with_unit(uint32_t text_id, const unit::unit_t& unit);

// The end text of a condition, with the unit's coloured name; empty for ids without one.
struct condition_end_text_t {
    tovel::shared_wstring text;
    CL_TIMING timing = 0;
    bool log_flag = false;
};
condition_end_text_t condition_end_text(const unit::unit_t& unit, int32_t id, uint8_t variant);

struct display_changes_t {
    std::vector<std::pair<int32_t, bool>> passives; // (passive icon kind, on)
    int32_t face = -1;
};
display_changes_t condition_display_changes(const unit::unit_t& unit, const condition_list_t& before,
                                            const condition_list_t& after);

actor_shape_t actor_shape_for_conditions(const unit::unit_t& unit, bool shrunk, bool disguised);

struct disguise_t {
    tovel::shared_wstring name;
    int32_t marker = 0;
    const info::unitinf_t* record = nullptr;
};
// The kind an enemy disguises as (its controller's pick); one choice per unit for the rest of the
// battle.
disguise_t disguise_appearance(unit::unit_t& enemy);
// Forgets the disguise choices made so far: each new battle does.
void forget_disguise_choices();

// Takes condition 0x24000019 off the unit and presents the change; false when it had none.
bool drop_disguise(act::order_list_t& orders, unit::unit_t& unit, const std::shared_ptr<unit::unit_t>& viewer);
// drop_disguise when the other unit's area touches the unit's.
bool drop_disguise_when_adjacent(act::order_list_t& orders, unit::unit_t& unit, const unit::unit_t& other,
                                 const std::shared_ptr<unit::unit_t>& viewer);

// When a unit leaves: the hug condition (0x24000007) of its linked partner and then its own is
// released and the change presented, as orders of a list or as sub-orders of an action. (The
// reveal of a computer-controlled unit that follows comes with the turn flow's decision slots.)
void collect_unit_and_partner_then_step(act::order_list_t& orders, unit::unit_t& unit,
                                        const std::shared_ptr<unit::unit_t>& viewer);
void apply_to_unit_and_partner(act::action_t& order, unit::unit_t& unit);

// The unit's kind-95 values as aura entries of a condition display.
std::vector<act::aura_entry_t> aura_entries(const unit::unit_t& unit);
// A condition display sub-order of the unit: its sorted condition values and its auras, with the
// order's flag byte. When the unit is the order's acting unit, the order's record of it carries the
// same values and its conditions-changed byte, so the action shows them as it starts.
void push_actor_condition_so(act::action_t& order, const unit::unit_t& unit, bool flag = false);

} // namespace tovel::battle::logic
