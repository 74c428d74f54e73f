/*
 * Carries out effects on a unit's conditions, level and equipment, and answers the deciders' tests
 * for takeover and curse. The apply methods alter a unit or the bag only once the subject's
 * hit_state is 2 or more; they then push log lines and other orders to the running action. The
 * takeover and level hit tests end in the miss memo, so repeated questions about one target agree.
 * The compute methods make no hit test and work on the acting unit or the battle. A curse is the
 * locked flag on a bag item, and a wearer's items are those whose owner equals its data_id.
 */
#include "battle/logic/standing_effects.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/log_orders.h"
#include "battle/logic/action_context.h"
#include "battle/logic/condition_changes.h"
#include "battle/logic/experience.h"
#include "battle/logic/hit_tests.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/rule_streams.h"
#include "battle/system/system.h"
#include "battle/unit/names.h"
#include "battle/unit/unit.h"
#include "data/battle_message.h"
#include "data/btText.h"
#include "data/formulas.h"
#include "data/game_state.h"
#include "data/item_container.h"

namespace tovel::battle::logic {

namespace {

// These are message ids for expand_text_tags; the unit or item name is filled in afterwards by the
// function that logs the line.
constexpr uint32_t text_level_up = 3;
constexpr uint32_t text_level_down = 4;
constexpr uint32_t text_item_cursed = 86;
constexpr uint32_t text_unit_cursed = 87;
constexpr uint32_t text_item_lifted = 88;
constexpr uint32_t text_unit_lifted = 89;
constexpr uint32_t text_taken_by_foe = 141;
constexpr uint32_t text_taken_by_party = 142;
constexpr uint32_t text_nothing_cursed = 150;
constexpr uint32_t text_lift_failed = 151;
// Pushed to the subject's trigger_types after a successful curse, and only when the action's
// call_mark is not 0.
constexpr int32_t trigger_called_curse = 13;

// A condition that can be taken over (and one a companion cannot take).
constexpr uint8_t transferable = 0x40;
// Tested in the same byte as transferable: a condition with flags 0x44 can be taken by other users
// but not by a companion.
constexpr uint8_t not_for_companions = 0x04;

bool is_companion(const unit::unit_t& u)
{
    return (first_flag_byte(u) & 0x02) != 0;
}

// A unit without a record counts as not exempt.
bool record_exempt(const unit::unit_t& u)
{
    return u.data && u.data->inert();
}

// Both bits must be set, so a locked item that is not equipment does not count as cursed.
bool is_cursed(const data::item_t& item)
{
    return (item.flags & (data::item_equipment | data::item_locked)) == (data::item_equipment | data::item_locked);
}

bool worn(const data::item_t& item)
{
    return item.is_equipment() && item.owner != 0;
}

// The first answer of a target is stored: a target found once is found again in this action.
bool memo_hit(has_is_hit_t& memo, const unit::unit_t& target)
{
    // try_emplace leaves an existing entry alone, so a value already stored for this serial
    // decides; a fresh entry starts at 0, which reads as a hit.
    const auto [it, fresh] = memo.miss_memo.try_emplace(target.serial, 0);
    return it->second == 0;
}

void push_line(act::action_t& order, data::battle_message_t& m)
{
    tovel::shared_wstring line = make_shared_wstring(m.text);
    // A text that expands to nothing adds no order.
    if (!line.empty())
        act::push_show_log<4>(order, line);
}

void log_unit_line(act::action_t& order, uint32_t text, const unit::unit_t& unit)
{
    data::battle_message_t m = data::expand_text_tags(text, 0);
    unit::tagged_name(m, unit);
    push_line(order, m);
}

void log_item_line(act::action_t& order, uint32_t text, const data::item_t& item)
{
    data::battle_message_t m = data::expand_text_tags(text, 0);
    data::replace_item_tag(m, item);
    push_line(order, m);
}

// Indices of the bag's worn equipment that the filter accepts: the wearer's own when there are
// any, else anybody's.
template <typename Filter>
std::vector<size_t> worn_candidates(const data::item_container_t& bag, int32_t wearer, Filter filter)
{
    // Both lists hold positions in bag.entries, so they are valid only while the bag's order and
    // size stay the same.
    std::vector<size_t> own;
    std::vector<size_t> any;
    for (size_t i = 0; i < bag.entries.size(); ++i) {
        const data::item_t& item = bag.entries[i];
        if (!worn(item) || !filter(item))
            continue;
        any.push_back(i);
        if (item.owner == wearer)
            own.push_back(i);
    }
    return own.empty() ? any : own;
}

// Needs a non-empty list, which both callers check first. Three candidates give the bounds 0 and
// 2. A single candidate still makes the call to the item-pick stream.
size_t pick_candidate(const std::vector<size_t>& candidates)
{
    const int last = int(candidates.size()) - 1;
    return candidates[size_t(rule_uniform_int(rule_stream::item_pick, 0, last))];
}

} // namespace

// ---- takeover ----

bool oust_possible(const unit::unit_t& user, const unit::unit_t& target)
{
    if (unit_is_protected(target))
        return false;
    const data::condition_map_t* list = target.condition_map();
    if (!list)
        return false;
    const bool companion = is_companion(user);
    // One suitable entry is enough. Entries without a condition record are passed over.
    return std::any_of(list->begin(), list->end(), [companion](const auto& entry) {
        const info::conditioninf_t* c = entry.second.condition;
        return c && (c->condition_keep_flags & transferable) &&
               !(companion && (c->condition_keep_flags & not_for_companions));
    });
}

// Asks the plain possibility without touching a memo, so a decider's question leaves no trace in
// the action.
int32_t ai_test_oust(unit::unit_t& user, unit::unit_t& target)
{
    return oust_possible(user, target) ? 0 : 2;
}

bool oust_t::is_hit(unit_snapshot_t& target)
{
    // The possibility is tested before the memo, so a target with nothing to take misses without
    // an entry being made for it.
    if (!target.unit || !user->unit || !oust_possible(*user->unit, *target.unit))
        return false;
    return memo_hit(*this, *target.unit);
}

bool oust_t::apply(act::subject_t& subject, unit_snapshot_t& target)
{
    if (!target.unit || !user->unit || unit_snapshot_dead(target))
        return false;
    // With hit_state below 2 the hit test is skipped and makes no memo entry. A state of 0 is
    // raised to 1 in either case, while 1 and higher values stay as they are.
    if (subject.hit_state < 2 || !is_hit(target)) {
        if (subject.hit_state == 0)
            subject.hit_state = 1;
        return false;
    }
    unit::unit_t& taker = *user->unit;
    unit::unit_t& victim = *target.unit;
    // A unit cannot take over from itself: the effect counts as done, and both sides of the
    // transfer are kept from being the same map.
    if (&victim == &taker)
        return true;
    // In this call the victim is the source and the taker is the target. The returned
    // target_snapshot is therefore the taker's earlier list, and source_snapshot the victim's.
    const data::condition_transfer_t moved =
        data::transfer_marked_entries(victim.condition_map_mut(), taker.condition_map_mut(), is_companion(taker));
    if (!moved.moved)
        return true;
    // Read after the transfer, to be compared with the snapshots from before it.
    const condition_list_t taker_now = condition_ids(taker);
    const condition_list_t victim_now = condition_ids(victim);
    suppression_set_t shown;
    for (int32_t id : taker_now) {
        // Ids the taker already had get no takeover line. If it held 4 and 9 and now holds 4, 7
        // and 9, only 7 goes on. The binary search needs the snapshot in ascending order.
        if (std::binary_search(moved.target_snapshot.begin(), moved.target_snapshot.end(), id))
            continue;
        const tovel::shared_wstring& name = data::battle_text_wide(data::get_battle_text(1, uint32_t(id)));
        // A nameless condition gets no line and stays out of shown.
        if (name.empty())
            continue;
        // Any bit in the taker's first flag byte selects the party's wording, not just the
        // companion bit.
        data::battle_message_t m = data::expand_text_tags(first_flag_byte(taker) ? text_taken_by_party : text_taken_by_foe, 0);
        unit::tagged_name(m, victim);
        data::replace_text_tag(m, data::tag_str, name.c_str(), nullptr);
        const tovel::shared_wstring line = make_shared_wstring(m.text);
        if (!line.empty())
            act::push_show_log_copy<4>(*order, line);
        // The id is recorded even when its line came out empty; both condition change calls below
        // receive this set.
        shown.insert(id);
    }
    user->changes.conditions_changed = true;
    target.changes.conditions_changed = true;
    // Both units have changed, so each gets its own comparison of list before and list after.
    emit_condition_change_orders(*order, taker, moved.target_snapshot, taker_now, shown, 0, 0);
    emit_condition_change_orders(*order, victim, moved.source_snapshot, victim_now, shown, 0, 0);
    return true;
}

// ---- level ----

int32_t level_delta_for(const info::skillinf_t& effect, const unit::unit_t& target)
{
    // Turns the side bits into an index for the record: side 0 gives 0, side 1 gives 1, and sides
    // 2 and 3 both give 2, because bit 0x02 is tested first.
    const uint8_t side = target.hostile_side();
    return effect.level_change(side == 0 ? 0 : (side & 0x02) ? 2 : 1);
}

level_change_result_t change_level(int32_t delta, unit::unit_t& unit)
{
    // Maximum and current HP must be read before set_level, since the gain is measured against
    // them.
    const double max_before = unit.max_hp_again();
    const double hp = unit.effective_hp();
    // Added in 64 bits so that a large delta cannot overflow, then held between 1 and INT32_MAX.
    // Level 3 with delta -5 gives -2 and becomes 1.
    const int64_t wanted = std::max<int64_t>(1, int64_t(unit.level()) + delta);
    const data::level_change_t made = unit.set_level(int32_t(std::min<int64_t>(wanted, INT32_MAX)));
    if (made.change == 0)
        return {};
    // Each maximum is rounded down before subtracting: from 100.6 to 112.3 the gain is 112 - 100 =
    // 12. A maximum that fell or kept its whole part leaves the HP unwritten here.
    const double gain = std::floor(unit.max_hp_again()) - std::floor(max_before);
    if (gain >= 1.0)
        unit.set_hp(hp + gain, false);
    data::battle_message_t m = data::expand_text_tags(made.change > 0 ? text_level_up : text_level_down, 0);
    unit::tagged_name(m, unit);
    return {make_shared_wstring(m.text), made.change, true};
}

bool level_t::is_hit(unit_snapshot_t& target)
{
    if (!target.unit)
        return false;
    const unit::unit_t& t = *target.unit;
    // Exempt units and the player are refused here and again in apply, because apply does not call
    // this test.
    if (record_exempt(t) || t.is_player())
        return false;
    const int32_t delta = level_delta_for(*effect, t);
    if (delta == 0)
        return false;
    // A unit already at the limit in the wanted direction misses, and no memo entry is made for
    // it.
    if (delta > 0 && t.level() >= t.max_level())
        return false;
    if (delta < 0 && t.level() <= 1)
        return false;
    return memo_hit(*this, t);
}

bool level_t::apply(act::subject_t& subject, unit_snapshot_t& target)
{
    if (subject.hit_state < 2 || !target.unit)
        return false;
    unit::unit_t& t = *target.unit;
    if (t.hp() < 1.0 || record_exempt(t) || t.is_player())
        return false;
    // The amount is worked out afresh from the target's side. A level that did not move still
    // returns true, but pushes no orders.
    level_change_result_t r = change_level(level_delta_for(*effect, t), t);
    if (!r.done)
        return true;
    // The level display goes into the order ahead of the log line.
    push_show_levelup(*order, t, -1, true);
    if (!r.text.empty())
        act::push_show_log_copy<8>(*order, r.text);
    return true;
}

// ---- curse ----

bool curse_t::is_hit(unit_snapshot_t& target)
{
    // The object is passed twice because it serves both as the action and as the holder of the
    // miss memo; 0 means no miss.
    return target.unit && curse_miss_test(*this, *this, target) == 0;
}

bool curse_t::apply(act::subject_t& subject, unit_snapshot_t& target)
{
    if (!target.unit || !user->unit)
        return false;
    const bool curse = effect->curses();
    // A chance of NaN selects the form that treats the target's whole equipment. Any other number
    // selects the form that draws one worn item from the bag.
    if (std::isnan(effect->effect_chance()))
        return curse_target(subject, target, curse);
    return curse ? curse_one(subject, target) : lift_one(subject, target);
}

bool curse_t::curse_target(act::subject_t& subject, unit_snapshot_t& target, bool curse)
{
    if (subject.hit_state < 2 || !is_hit(target))
        return false;
    const int32_t wearer = target.unit->data_id();
    // Touches each piece the target wears, whatever its flag was. The line below names the unit,
    // not the items, and is logged once.
    for (data::item_t& item : data::bag().edit().entries) {
        if (!item.is_equipment() || item.owner != wearer)
            continue;
        if (curse)
            item.flags |= data::item_locked;
        else
            item.flags &= ~data::item_locked;
    }
    log_unit_line(*order, curse ? text_unit_cursed : text_unit_lifted, *target.unit);
    if (curse && data->call_mark != 0)
        subject.trigger_types.push_back(trigger_called_curse);
    return true;
}

bool curse_t::curse_one(act::subject_t& subject, unit_snapshot_t& target)
{
    // The preferred wearer is the acting unit, not the target. If it wears nothing uncursed,
    // everybody's worn uncursed pieces are candidates; the target matters for the hit test.
    const std::vector<size_t> candidates = worn_candidates(
        data::bag().ensure_decoded(), user->unit->data_id(), [](const data::item_t& item) { return !is_cursed(item); });
    if (candidates.empty())
        return false;
    // The pick is spent even when the curse then misses.
    const size_t picked = pick_candidate(candidates);
    if (subject.hit_state < 2 || !is_hit(target))
        return false;
    // The pick is an index, looked up again in the writable list, so nothing between pick and use
    // may add or remove bag entries.
    data::item_t& item = data::bag().edit().entries[picked];
    item.flags |= data::item_locked;
    log_item_line(*order, text_item_cursed, item);
    if (data->call_mark != 0)
        subject.trigger_types.push_back(trigger_called_curse);
    return true;
}

bool curse_t::lift_one(act::subject_t& subject, unit_snapshot_t& target)
{
    const std::vector<size_t> candidates =
        worn_candidates(data::bag().ensure_decoded(), user->unit->data_id(), is_cursed);
    // With nothing to lift the player is told so, and neither the draw nor the hit test takes
    // place.
    if (candidates.empty()) {
        data::battle_message_t m = data::expand_text_tags(text_nothing_cursed, 0);
        push_line(*order, m);
        return false;
    }
    // Drawn before the hit test because the failure line also names the item. A miss thus uses up
    // a draw too, and reads the bag without taking it for writing.
    const size_t picked = pick_candidate(candidates);
    if (subject.hit_state < 2 || !is_hit(target)) {
        log_item_line(*order, text_lift_failed, data::bag().ensure_decoded().entries[picked]);
        return false;
    }
    data::item_t& item = data::bag().edit().entries[picked];
    item.flags &= ~data::item_locked;
    log_item_line(*order, text_item_lifted, item);
    return true;
}

int32_t ai_test_curse(unit::unit_t&, unit::unit_t& target, const info::skillinf_t& effect)
{
    // Lifting is accepted for the player without looking at the bag; cursing needs at least one
    // worn piece that is still uncursed.
    if (target.is_player()) {
        if (!effect.curses())
            return 0;
        const int32_t wearer = target.data_id();
        for (const data::item_t& item : data::bag().ensure_decoded().entries)
            if (item.is_equipment() && item.owner == wearer && !is_cursed(item))
                return 0;
        return 2;
    }
    // For targets other than the player, companions are refused and the rest accepted, whether the
    // effect curses or lifts.
    return is_companion(target) ? 2 : 0;
}

// ---- decurse and hunger ----

bool decurse_t::compute(snapshot_list_t&)
{
    if (!user || !user->unit)
        return false;
    const unit::unit_t& wearer = *user->unit;
    const int32_t kind = effect->decurse_kind();
    data::item_container_t& bag = data::bag().edit();
    // INT_MIN means no particular kind: the wearer's whole equipment is unlocked under one line
    // naming the unit, even if none of it was cursed.
    if (kind == INT_MIN) {
        for (data::item_t& item : bag.entries)
            if (item.is_equipment() && item.owner == wearer.data_id())
                item.flags &= ~data::item_locked;
        log_unit_line(*order, text_unit_lifted, wearer);
        return true;
    }
    for (data::item_t& item : bag.entries) {
        // With a kind given, only cursed pieces of that kind worn by the acting unit are lifted,
        // with one line apiece; finding none still returns true.
        if (!is_cursed(item) || item.record_kind() != kind || item.owner != wearer.data_id())
            continue;
        item.flags &= ~data::item_locked;
        log_item_line(*order, text_item_lifted, item);
    }
    return true;
}

bool reset_hunger_t::compute(snapshot_list_t&)
{
    if (!system)
        return false;
    // Needs only the battle; neither the user nor the targets are looked at.
    system->satiety_steps = 0;
    return true;
}

} // namespace tovel::battle::logic
