/*
 * Registers conditions on units and puts the outcome into the running action as log lines, trigger
 * values and sub-orders. give_condition drives the sequence: add_condition_to_unit settles the
 * duration, changes the unit and returns the ids held before a successful add; the snapshots and
 * the controller are then marked, and present_added_condition sets the earlier ids against the
 * current ones to decide what to show. Equipment wear leaves this path early and lowers weapon
 * levels instead. condition_possible is asked beforehand and registers nothing.
 */
#include "battle/logic/condition_add.h"

#include <algorithm>
#include <set>

#include "battle/act/action.h"
#include "battle/act/log_orders.h"
#include "battle/act/suborders.h"
#include "battle/logic/condition_changes.h"
#include "battle/logic/condition_records.h"
#include "battle/logic/controllers.h"
#include "battle/logic/effect.h"
#include "battle/logic/effect_quantities.h"
#include "battle/logic/passive_visitors.h"
#include "battle/logic/rule_streams.h"
#include "battle/system/system.h"
#include "battle/unit/hug.h"
#include "battle/unit/npc.h"
#include "battle/unit/player.h"
#include "battle/unit/valet.h"
#include "data/battle_message.h"
#include "data/dungeon_record.h"
#include "data/formulas.h"
#include "data/game_state.h"
#include "data/item_container.h"
#include "data/tuning.h"

namespace tovel::battle::logic {

namespace cid = condition_id;

namespace {

// Narrows without wrapping, so a no-limit duration of 0x7fffffff plus 5 stays 0x7fffffff instead
// of turning negative.
int32_t saturate(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Whether the target is of the source's kind (for the duration adjustment).
bool same_kind(const unit::unit_t& source, const unit::unit_t& target)
{
    // The source decides which test is used, so swapping the arguments can change the answer.
    if (source.is_player())
        return target.is_player();
    if (source.friendly_side() & 2)
        return (target.friendly_side() & 2) != 0;
    return target.hostile_side() != 0;
}

// A unit's class for the reaction mark: the player, a companion, any other.
int32_t unit_class(const unit::unit_t& unit)
{
    if (unit.is_player())
        return 0;
    return (unit.friendly_side() & 2) ? 1 : 2;
}

bool same_party_side(const unit::unit_t& a, const unit::unit_t& b)
{
    // Only zero against nonzero matters: friendly sides 1 and 2 count as the same side.
    return (a.friendly_side() == 0) == (b.friendly_side() == 0);
}

// The rows of the added-condition texts: base text, and whether a trigger code or the flag
// comes with it.
struct text_row_t {
    int32_t id;
    // Shown when the target already held the condition; the next number is the line for a new one.
    // Condition 0x24000001 shows 26 when first gained and 25 when renewed.
    uint32_t text;
    char kind; // 't' trigger, 'f' flag, 'p' plain
    // Used by 't' rows only; the others hold 0.
    int32_t code;
};
constexpr text_row_t text_rows[] = {
    {0x24000001, 25, 't', 18},  {0x24000002, 28, 't', 19},  {0x24000003, 31, 't', 20},
    {0x24000004, 34, 't', 21},  {0x24000005, 37, 'p', 0},   {0x24000006, 40, 't', 23},
    {0x24000007, 157, 'p', 0},  {0x24000008, 43, 't', 25},  {0x24000009, 46, 'f', 0},
    {0x2400000a, 51, 'f', 0},   {0x2400000b, 60, 'p', 0},   {0x2400000c, 54, 'f', 0},
    {0x2400000d, 62, 'p', 0},   {0x2400000e, 57, 'f', 0},   {0x2400000f, 64, 'p', 0},
    {0x24000010, 66, 'p', 0},   {0x24000011, 77, 'p', 0},   {0x24000015, 48, 'f', 0},
    {0x24000017, 60, 'p', 0},   {0x24000018, 64, 'p', 0},   {0x2400001a, 174, 'f', 0},
    {0x2400001b, 69, 'f', 0},   {0x2400001f, 192, 'p', 0},  {0x24000021, 195, 'f', 0},
    {0x24000022, 80, 'p', 0},   {0x24000023, 230, 'f', 0},  {0x24000032, 271, 'p', 0},
    {0x24000035, 277, 'f', 0},  {0x24000036, 280, 'f', 0},
};
// Adding or dropping a row stops the build until this count is changed too. A condition without a
// row gets an empty text from condition_text.
static_assert(std::size(text_rows) == 29);

// The worn weapons (item kind 7) of the unit that equipment wear can still lower.
std::vector<size_t> wearable_weapons(const data::item_container_t& bag, const unit::unit_t& unit)
{
    std::vector<size_t> out;
    if (!unit.data)
        return out;
    // The limit is mirrored below zero: with a limit of 10, a weapon at -9 can drop once more and
    // one at -10 is left out.
    const int32_t floor = -tuning::refine_limit();
    for (size_t i = 0; i < bag.entries.size(); ++i) {
        const data::item_t& item = bag.entries[i];
        // Indices are collected rather than pointers so that the const list can be used on the
        // editable bag. They hold as long as no entry is added, removed or moved in between.
        if (item.is_equipment() && item.record_kind() == 7 && item.owner == unit.data->id && item.level > floor)
            out.push_back(i);
    }
    return out;
}

} // namespace

bool equipment_can_wear(const unit::unit_t& unit)
{
    if (!unit.is_player())
        return false;
    // Asks for the same list that give_condition wears down, so a yes means at least one weapon
    // would lose a level.
    return !wearable_weapons(data::bag().get(), unit).empty();
}

int32_t condition_side(const unit::unit_t& unit, const info::conditioninf_t& condition)
{
    const uint8_t hostile = unit.hostile_side();
    // Bit 2 wins over the rest: a hostile side of 3 gives 2, a hostile side of 1 gives 1, and 0
    // stays 0.
    int32_t side = (hostile & 2) ? 2 : (hostile ? 1 : 0);
    // The floor's kind sits in bits 16 to 23 of the packed number: 0x0003000C reads as kind 3. The
    // override touches side 1 only.
    if (side == 1 && (condition_byte(condition, 51) & 2) && unit.owner &&
        ((unit.owner->floor_info.number_and_type >> 16) & 0xFF) == 3)
        side = 2;
    return side;
}

std::pair<int32_t, int32_t> condition_duration_range(const info::conditioninf_t& condition, int32_t table,
                                                     int32_t side)
{
    // From byte 24 the record holds two tables of three sides, each side a minimum and a maximum
    // short. Table 1, side 2 gives 24 + 12 + 8 = 44, with the minimum at 44 and the maximum at 46.
    // A table number other than 1 reads the first table, and the clamp keeps the side inside its
    // table.
    const size_t at = 24 + 12 * size_t(table == 1 ? 1 : 0) + 4 * size_t(std::clamp(side, 0, 2));
    auto read = [&](size_t offset) {
        const int16_t v = condition_short(condition, offset);
        return v >= 0x7fff ? duration_no_limit : int32_t(v);
    };
    return {read(at), read(at + 2)};
}

int32_t adjust_condition_duration(int32_t duration, int32_t bonus, const unit::unit_t& source,
                                  const unit::unit_t& target, const info::conditioninf_t& condition)
{
    // This bit fixes the duration completely: bonus, adjustment and doubling are all skipped.
    if (condition_byte(condition, 50) & 0x20)
        return duration;
    int64_t d = duration;
    // A duration of zero or less takes neither bonus nor adjustment. The bonus cannot push a
    // positive one below 1: 3 with a bonus of -5 becomes 1. The adjustment follows that floor and
    // is a signed byte, so 0xFE means -2 and turns a 1 into -1.
    if (d >= 1) {
        if (bonus != 0)
            d = std::max<int64_t>(1, d + bonus);
        const int8_t adjustment = int8_t(condition_byte(condition, same_kind(source, target) ? 48 : 49));
        d = int64_t(saturate(d)) + adjustment;
    }
    // Doubling comes after the other steps, so 3 with an adjustment of 2 becomes 10. A no-limit
    // duration doubles past the range and saturates back to no limit.
    if (condition.id == cid::doubled && !target.is_player())
        d = int64_t(saturate(d)) * 2;
    return saturate(d);
}

condition_add_result add_condition_to_unit(unit::unit_t& source, unit::unit_t& target,
                                           const info::conditioninf_t& condition, int32_t table, int32_t duration,
                                           int32_t bonus)
{
    // The run remembers who poisoned or squeezed the player, for the lines of the losses to come.
    if (target.is_player() && (condition.id == cid::held_down || condition.id == cid::hug)) {
        // Written before the add, so the source is recorded even when the condition does not take.
        data::dungeon_run_t& run = data::dungeon_record().edit();
        const int32_t id = source.data_id();
        (condition.id == cid::held_down ? run.count_a : run.count_c) = id;
        (condition.id == cid::held_down ? run.count_b : run.count_d) = source.type;
    }
    int32_t d = duration;
    // Any other value, zero included, is used as given. Equal bounds return lo without a draw, so
    // a fixed duration does not advance the condition_duration stream.
    if (d == duration_unset) {
        const auto [lo, hi] = condition_duration_range(condition, table, condition_side(target, condition));
        d = lo < hi ? rule_uniform_int(rule_stream::condition_duration, lo, hi) : lo;
    }
    d = adjust_condition_duration(d, bonus, source, target, condition);

    condition_add_result result;
    const unit::condition_change_t change = target.add_condition(condition, double(d));
    // The result returned here keeps its defaults: nothing added, no earlier ids and a hug
    // direction of -1.
    if (!change.changed)
        return result;
    result.added = true;
    result.before = condition_ids(change.before);

    data::condition_map_t& map = target.condition_map_mut();
    // Bytes 4, 8 and 12 of the record name conditions this one cancels, with 0 for an empty slot.
    // This runs only after a successful add, so a refused condition cancels nothing.
    for (size_t offset : {4u, 8u, 12u})
        if (const int32_t cancelled = condition_int(condition, offset))
            data::remove_keyed_entries(map, cancelled);
    if ((condition_byte(condition, 50) & 0x10) && target.has_passive(info::passive::condition_immunity))
        data::remove_keyed_entries(map, INT32_MIN);
    if (condition_byte(condition, 51) & 0x04)
        data::remove_keyed_entries(map, cid::disguise);

    // Read after the removals above, so the comparisons below see what the unit really ends up
    // holding.
    const std::vector<int32_t> now = condition_ids(target);
    if (condition.id == cid::turned && list_has(result.before, cid::turned) != list_has(now, cid::turned))
        push_pending_weak(std::static_pointer_cast<unit::unit_t>(target.shared_from_this()));
    // Only a newly gained hug sets up the link. Renewing one leaves hug_direction at -1, and
    // give_condition then starts no second hug.
    if (condition.id == cid::hug && !list_has(result.before, cid::hug) && list_has(now, cid::hug))
        result.hug_direction = unit::make_hug_facing(source, target).second;
    return result;
}

condition_text_result condition_text(const unit::unit_t& target, const info::conditioninf_t& condition,
                                     bool always_trigger, bool present_now, bool was_before)
{
    if (!present_now)
        return {};
    for (const text_row_t& row : text_rows) {
        if (row.id != condition.id)
            continue;
        condition_text_result r;
        r.text = text_with_unit(was_before ? row.text : row.text + 1, target);
        // A renewed condition gives code 0, meaning no trigger, unless the caller asks for the
        // trigger every time.
        if (row.kind == 't')
            r.code = (always_trigger || !was_before) ? row.code : 0;
        r.flag = row.kind == 'f';
        return r;
    }
    return {};
}

void present_added_condition(act::action_t& order, const unit::unit_t* actor, act::unit_t* subject,
                             unit_snapshot_t& target, const info::conditioninf_t& condition,
                             const std::vector<int32_t>& before, bool always_trigger)
{
    unit::unit_t& t = *target.unit;
    const std::vector<int32_t> now = condition_ids(t);
    const bool present = list_has(now, condition.id);
    const bool was = list_has(before, condition.id);
    if (condition.id == cid::turned && present && !was) {
        // Gives each of the seven other directions the same chance. For a unit facing 3, a draw of
        // 3 becomes 7, which leaves 0, 1, 2, 4, 5, 6 and 7; for a unit facing 7 no draw matches
        // and 0 to 6 stand.
        int32_t r = rule_uniform_int(rule_stream::condition_facing, 0, 6);
        if (r == t.dir)
            r = 7;
        t.dir = r;
        if (subject)
            subject->facing = r;
    }
    // Collects the ids the log line already accounts for, the new condition and those it cancels,
    // and hands them to emit_condition_change_orders. With no text the set stays empty.
    suppression_set_t suppressed;
    if (present) {
        const condition_text_result text = condition_text(t, condition, always_trigger, present, was);
        if (text.text.length() > 0) {
            act::push_show_log_copy<4>(order, text.text);
            suppressed.insert(condition.id);
            for (size_t offset : {4u, 8u, 12u})
                if (const int32_t cancelled = condition_int(condition, offset))
                    suppressed.insert(cancelled);
        }
        if ((text.code != 0 || text.flag) && subject && t.data && t.data->voiced()) {
            int32_t value = text.code;
            // Flag rows carry code 0. It becomes 39 when another unit gave the condition and both
            // agree on having a friendly side or on having a hostile side; otherwise 0 is pushed
            // as it is.
            if (text.flag && actor && actor != &t &&
                (same_party_side(*actor, t) || ((actor->hostile_side() == 0) == (t.hostile_side() == 0))))
                value = 39;
            subject->condition_triggers.push_back(value);
        }
    }
    target.changes.conditions_changed = true;
    emit_condition_change_orders(order, t, before, now, suppressed, 0, 0);
}

give_result give_condition(action_t& effect, act::unit_t* subject, unit_snapshot_t& target,
                           const info::conditioninf_t& condition, int32_t table, int32_t duration, int32_t bonus,
                           bool always_trigger, const tovel::shared_wstring& first_text,
                           const tovel::shared_wstring& second_text)
{
    unit_snapshot_t& user = *effect.user;
    unit::unit_t& t = *target.unit;
    if (condition.id == cid::equipment_wear) {
        // Wears the player's weapons down instead of registering a condition.
        bool lowered = false;
        if (t.is_player()) {
            data::item_container_t& bag = data::bag().edit();
            // The list is complete before the loop starts, so each weapon loses exactly one level
            // per give and none passes the floor.
            for (size_t i : wearable_weapons(bag, t)) {
                data::item_t& item = bag.entries[i];
                // The line is built while the item still has its old level.
                data::battle_message_t m = data::expand_text_tags(85, 0);
                data::replace_item_tag(m, item);
                act::push_show_log_copy<4>(*effect.order, make_shared_wstring(m.text));
                --item.level;
                t.invalidate_cache();
                lowered = true;
            }
        }
        if (lowered)
            target.condition_given = 1;
        // Counts as handled even when the target is not the player or has no weapon left to wear
        // down; only the second value tells whether something was lowered.
        return {true, lowered};
    }
    const condition_add_result r = add_condition_to_unit(*user.unit, t, condition, table, duration, bonus);
    if (r.added) {
        if (condition.id == cid::hug)
            user.hug_started = 1;
        if (condition_byte(condition, 51) & 0x10) {
            // Zero means no marked condition yet. Adding 0x24000009 and then 0x24000004 leaves
            // 0x24000004 here and a count of 2.
            if (target.lowest_marked_id == 0 || target.lowest_marked_id > condition.id)
                target.lowest_marked_id = condition.id;
            ++target.marked_count;
        }
        if (condition_byte(condition, 52) & 0x02)
            target.special_condition = 1;
    }
    // A computer unit's controller hears of two conditions the unit holds now and did not hold
    // before the give: a doubled one starts its wait afresh, and a reaction mark given by a unit
    // of its own class keeps it from its side's extra pass this turn.
    if (auto* npc = dynamic_cast<unit::npc_unit_t*>(&t)) {
        // The binary search needs the earlier ids in ascending order.
        const bool fresh = !std::binary_search(r.before.begin(), r.before.end(), condition.id) &&
                           t.has_passive_id(condition.id);
        if (fresh && condition.id == cid::doubled)
            get_ai(*npc).wait_counter = 0;
        else if (fresh && condition.id == cid::reaction_mark && unit_class(*user.unit) == unit_class(t))
            get_ai(*npc).extra_pass_blocked = true;
    }
    // The first text appears whether or not the condition took, the second only after a successful
    // add. Both are pushed ahead of the condition's own line from present_added_condition.
    if (first_text.length() > 0)
        act::push_show_log_copy<4>(*effect.order, first_text);
    if (r.added && second_text.length() > 0)
        act::push_show_log_copy<4>(*effect.order, second_text);
    // Only a newly made hug link gives a direction. The user turns first, so the facing and
    // rectangle written to the order below belong to the new pose.
    if (r.hug_direction != -1) {
        user.unit->dir = r.hug_direction;
        if (effect.order->subjects.count(uint32_t(t.serial)))
            settle_linked_unit_with(*effect.order, t);
        else
            effect.order->user.rect_after = user.unit->rect();
        if (effect.order->user.facing != user.unit->dir)
            effect.order->user.facing = user.unit->dir;
        // Queued before present_added_condition adds its sub-orders, so the hug begins ahead of
        // the condition changes in the list.
        auto hug = std::make_unique<act::begin_hug_so>();
        hug->unit = uint32_t(user.unit->serial);
        hug->other = uint32_t(t.serial);
        effect.order->suborders.push_back(std::move(hug));
    }
    present_added_condition(*effect.order, user.unit, subject, target, condition, r.before, always_trigger);
    if (r.added)
        target.condition_given = 1;
    return {true, r.added};
}

bool give_condition_simple(action_t& effect, act::unit_t* subject, unit_snapshot_t& target,
                           const info::conditioninf_t& condition, int32_t duration, int32_t bonus,
                           bool always_trigger)
{
    // Uses the first duration table and no extra texts. give_condition reports handled on both of
    // its paths, so this result does not tell whether the condition took; target.condition_given
    // does.
    return give_condition(effect, subject, target, condition, 0, duration, bonus, always_trigger, {}, {}).handled;
}

bool condition_possible(unit::unit_t& actor, unit::unit_t& target, const info::skillinf_t& effect)
{
    if (target.foe_exempt())
        return false;
    const int32_t id = effect.condition_id();
    // A party unit gives condition 0x24000002 to a foe only when no living unit follows it in the
    // party's turn order.
    if ((actor.friendly_side() & 2) && target.hostile_side() != 0 && id == 0x24000002 && actor.owner) {
        // The player asks for the first unit in the order, a valet for the one after its own key.
        // For other actors next stays null, and that, like finding the actor itself, lets the test
        // go on.
        std::shared_ptr<unit::unit_t> next;
        if (actor.is_player() && dynamic_cast<unit::player_unit_t*>(&actor))
            next = actor.owner->first_unit(true);
        else if (dynamic_cast<unit::valet_unit_t*>(&actor))
            next = actor.owner->next_unit(uint32_t(actor.owner->turn_order_key(actor).first), true);
        if (next && next.get() != &actor)
            return false;
    }
    // A condition the target already holds is not worth trying, although give_condition itself can
    // renew one.
    if (target.has_passive_id(id))
        return false;
    const info::conditioninf_t* record = tables::btCondition.find(id);
    // Resistance is weighed only between units of the same party side. An entry counts if it names
    // this condition, or holds INT32_MIN while bit 0x80 of byte 50 is set. Only a full value
    // refuses: 0.5 leaves the condition possible, 1.0 rules it out.
    if (record && same_party_side(actor, target)) {
        const uint8_t hostile = target.hostile_side();
        const int32_t side = (hostile & 2) ? 2 : (hostile ? 1 : 0);
        for (const auto& [p, count] : target.collect_passives(info::passive::condition_resistance)) {
            const bool matches = p->param == id || (p->param == INT32_MIN && (condition_byte(*record, 50) & 0x80));
            if (matches && passive_side_value(*p, side) >= 1.0f)
                return false;
        }
    }
    return true;
}

int32_t ai_test_condition(unit::unit_t& actor, unit::unit_t& target, const info::skillinf_t& effect)
{
    return condition_possible(actor, target, effect) ? 0 : 2;
}

} // namespace tovel::battle::logic
