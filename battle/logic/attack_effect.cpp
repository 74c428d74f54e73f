/*
 * Carries one attack row from hit test to aftermath. perform tests the hit, obtains the damage
 * from compute_attack_damage and packs it into a hit_t; apply_attack_damage then writes the HP,
 * logs the result and runs the follow-ups: cures, satiety drain, counter, HP drain and conditions.
 * A reflected hit takes the same path with user and target swapped. The steps talk through the
 * snapshots' changes, the order and the controllers' counters, so their sequence matters. Random
 * tests draw from the dungeon record's streams, and an added, dropped or moved draw shifts every
 * later result of that stream.
 */
#include "battle/logic/attack_effect.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

#include "battle/act/action.h"
#include "battle/act/log_orders.h"
#include "battle/act/suborders.h"
#include "battle/logic/condition_changes.h"
#include "battle/logic/condition_effects.h"
#include "battle/logic/controllers.h"
#include "battle/logic/hit_tests.h"
#include "battle/logic/pipeline.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/rule_streams.h"
#include "battle/logic/unit_passive_visitors.h"
#include "battle/system/system.h"
#include "battle/unit/hug.h"
#include "battle/unit/names.h"
#include "battle/unit/npc.h"
#include "battle/unit/player.h"
#include "battle/unit/unit.h"
#include "data/battle_message.h"
#include "data/btConfig.h"
#include "data/btText.h"
#include "data/dungeon_record.h"
#include "data/formulas.h"
#include "data/game_state.h"
#include "data/item_container.h"

namespace tovel::battle::logic {

namespace {

// b counts from the lowest bit, 0 to 7; a higher index reads 0.
bool bit(uint8_t byte, int b)
{
    return ((byte >> b) & 1) != 0;
}

unit::npc_unit_t* as_npc(unit::unit_t* u)
{
    return dynamic_cast<unit::npc_unit_t*>(u);
}

// Null for players and for an npc without an ai. The rules on down_count, hits_taken and
// hit_by_sides pass over such units, so callers must test the result.
ai_t* controller_of(unit::unit_t* u)
{
    return as_npc(u) && u->ai ? u->ai.get() : nullptr;
}

// Whether the unit's record says so (no unit or record: no).
bool record_says(const unit::unit_t* u, bool (info::unitinf_t::*flag)() const)
{
    return u && u->data && (u->data->*flag)();
}

// Goes through edit() because the roll advances the stream kept in the run record; use the stream
// that belongs to the rule.
bool roll_on(rule_stream stream, double p)
{
    return data::roll_chance(data::dungeon_record().edit().streams[size_t(stream)], p);
}

} // namespace

// The text is expanded first, since the unit name and the number are filled into tags that must
// already be in the message. The number is printed as given, so callers pass an absolute value
// when the text itself tells loss from gain.
tovel::shared_wstring unit_number_text(uint32_t text_id, const unit::unit_t& unit, int64_t number)
{
    data::battle_message_t m = data::expand_text_tags(text_id, 0);
    unit::tagged_name(m, unit);
    wchar_t buffer[64];
    data::format_wide_64(buffer, L"%lld", static_cast<long long>(number));
    data::replace_text_tag(m, data::tag_num, buffer, nullptr);
    return make_shared_wstring(m.text);
}

attack_t::attack_t(act::action_t& order_, unit_snapshot_t& user_, effect_shared_t* shared_, action_context_t& data_,
                   const info::skillinf_t* effect_, const info::skillinf_t* lead_effect_)
    : action_t(order_, user_, shared_, data_, effect_, lead_effect_)
{
}

// The unit record's never_physical outranks the row's flag. The drains go by this result, while
// counter_strike reads the raw flag, so a never_physical user can still be countered.
bool attack_t::physical() const
{
    if (record_says(user->unit, &info::unitinf_t::never_physical))
        return false;
    return bit(effect->attack_flags(0), 0);
}

void attack_t::log_line(const tovel::shared_wstring& text)
{
    act::push_show_log_copy<4>(*order, text);
}

// Sets missed but doesn't clear it on a hit; perform reads the mark afterwards to flag the whole
// order.
bool attack_t::is_hit(unit_snapshot_t& target)
{
    const bool hit = attack_miss_test(*this, *this, target) == 0;
    if (!hit)
        target.changes.missed = true;
    return hit;
}

// Decides whether the row is critical and moves the critical stream on. A row with an origin is
// never critical, and a lead row only if its user has the lead_critical passive.
bool attack_t::critical_test(unit_snapshot_t& defender, bool special)
{
    if (data->origin)
        return false;
    unit::unit_t* u = user->unit;
    if (!u || (lead_effect && !u->has_passive(info::passive::lead_critical)))
        return false;
    double p = critical_chance(*effect, *u, defender, special);
    // The lowest cap wins: a chance of 0.5 under caps of 0.25 and 0.4 becomes 0.25. A NaN value
    // means no cap from that record and must be skipped before std::min.
    if (p > 0.0 && defender.unit && defender.unit->has_passive(info::passive::critical_cap))
        for (const auto& [record, count] : defender.unit->collect_passives(info::passive::critical_cap)) {
            const float cap = record->value;
            if (!std::isnan(cap))
                p = std::min(p, double(cap));
        }
    const bool phys = !record_says(u, &info::unitinf_t::never_physical) && bit(effect->attack_flags(0), 0);
    // Only a row that isn't physical leaves here without touching the stream. A physical row with
    // chance 0 goes on, so it still uses up the discard below.
    if (!phys && p <= 0.0)
        return false;
    xorshift32_t engine = load_rule_engine(rule_stream::critical);
    // Rows that aren't special throw one draw away even when the outcome is already certain.
    // Skipping it for chances of 0 or 1 would change the later critical rolls of the run.
    if (!effect->is_special())
        xorshift32_discard(engine, 1);
    bool hit = false;
    if (p >= 1.0)
        hit = true;
    else if (p > 0.0)
        hit = p > xorshift32_canonical(engine);
    store_rule_engine(rule_stream::critical, engine);
    return hit;
}

// Returns false when nothing was applied: a miss, or a target that is already down. Otherwise it
// returns what apply_attack_damage gives.
bool attack_t::perform(act::subject_t& subject, unit_snapshot_t& target, snapshot_list_t& targets)
{
    // A hit_state below 2 short-circuits the hit test, so is_hit isn't called then. The missed
    // mark may also stem from an earlier test of this snapshot.
    if (subject.hit_state < 2 || !is_hit(target)) {
        if (target.changes.missed)
            order->missed = true;
        return false;
    }
    unit::unit_t* t = target.unit;
    // A unit whose HP is held at one and whose down_count is running takes nothing from others;
    // its own rows still reach it.
    if (record_says(t, &info::unitinf_t::hp_fixed_at_one) && t != user->unit)
        if (ai_t* ai = controller_of(t); ai && ai->down_count != 0)
            return false;

    // Both HP values are read before any damage is written, because a reflected hit is subtracted
    // from the user's HP instead of the target's.
    const double hp_user = stat_value(*user, target, 10, 0.0);
    const double hp_target = stat_value(target, *user, 10, 0.0);
    double total = 0.0;
    bool special = false;
    passive_query_t query(user->unit);
    const bool reflected = reflect_test(target) != 0;
    bool cooperative_done = false;
    // With this flag the damage comes from the units standing around the target: each listed unit
    // with the flag bit set adds its own computed damage.
    if (bit(effect->attack_flags(1), 4)) {
        for (const snapshot_ptr& partner : targets) {
            if (!partner || !partner->unit || partner->unit == t || !bit(first_flag_byte(*partner->unit), 1))
                continue;
            const int32_t dx = std::abs(partner->unit->x - t->x);
            const int32_t dy = std::abs(partner->unit->z - t->z);
            // Diagonals count and the distance must be exactly 1. For a target at (5,5), a partner
            // at (6,6) gives max(1,1) = 1 and joins, while one at (7,5) gives 2 and doesn't.
            if (std::max(dx, dy) != 1)
                continue;
            passive_query_t partner_query(partner->unit);
            attack_inputs_t in;
            in.attacker = partner.get();
            in.attacker_query = &partner_query;
            in.defender = &target;
            in.effect = effect;
            in.lead = lead_effect;
            in.item = data->item_copy.get();
            in.source = data->origin;
            in.reflected = reflected;
            in.hp = hp_target;
            total += compute_attack_damage(in).damage;
            cooperative_done = true;
        }
    }
    attack_outcome_t outcome;
    // The user's own damage is computed only if no partner joined in. Only this call passes the
    // subject and the effect object; the partners' inputs leave both null.
    if (!cooperative_done) {
        attack_inputs_t in;
        in.order_flag = (order->voice_flags & 0x04) != 0;
        in.attacker = user;
        in.attacker_query = &query;
        in.defender = &target;
        in.effect = effect;
        in.lead = lead_effect;
        in.item = data->item_copy.get();
        in.source = data->origin;
        in.effect_object = this;
        in.subject = &subject;
        in.reflected = reflected;
        in.hp = hp_target;
        outcome = compute_attack_damage(in);
        total = outcome.damage;
        special = outcome.special;
        if (outcome.kill && bit(effect->attack_flags(1), 7) && data->item_copy) {
            data::battle_message_t m = data::expand_text_tags(190, 0);
            unit::tagged_name(m, *t);
            data::replace_item_tag(m, *data->item_copy);
            log_line(make_shared_wstring(m.text));
        }
    }
    // Counted before the damage is applied, so repeated_damage_conditions sees this hit included.
    // The count goes to the unit aimed at, even if the damage is reflected, and stays at INT_MAX
    // instead of overflowing.
    if (total > 0.0)
        if (ai_t* ai = controller_of(t))
            ai->hits_taken = ai->hits_taken == INT_MAX ? INT_MAX : ai->hits_taken + 1;

    // Must be filled after the computation, which may write the subject's kill byte.
    hit_t hit;
    hit.damage = total;
    hit.special = special;
    hit.kill = subject.kill;
    hit.critical = subject.hit_state >= 3;
    hit.order_flag = (order->voice_flags & 0x04) != 0;
    if (!reflected) {
        hit.subject = &subject;
        hit.victim = &target;
        hit.source = user;
        hit.query = &query;
        hit.hp = hp_target;
        return apply_attack_damage(hit);
    }
    // The roles swap here: the user becomes the victim, the target the source with its own
    // passives, and the order's user entry takes the place of the subject. The damage and the
    // critical mark stay those of the original attack.
    subject.reflected = true;
    passive_query_t target_query(t);
    hit.subject = &order->user;
    hit.victim = user;
    hit.source = &target;
    hit.query = &target_query;
    hit.hp = hp_user;
    hit.reflected = true;
    return apply_attack_damage(hit);
}

// Applies the damage to the victim, then logs and runs the follow-ups, which rely on the HP
// already being written. Negative damage raises HP and skips the steps that need damage above 0.
bool attack_t::apply_attack_damage(const hit_t& hit)
{
    act::unit_t& s = *hit.subject;
    unit_snapshot_t& v = *hit.victim;
    unit_snapshot_t& q = *hit.source;
    unit::unit_t* vu = v.unit;
    const double d = hit.damage;
    v.changes.damage += d;
    double remaining = hit.hp - d;
    bool spared = false;
    if (record_says(vu, &info::unitinf_t::hp_fixed_at_one) && remaining < 1.0) {
        // Such a unit can bring itself down: the hit is marked deadly and the function ends before
        // any HP is written or logged.
        if (q.unit == vu) {
            s.doa = 1;
            return true;
        }
        remaining = 1.0;
        spared = true;
        if (vu->owner)
            vu->owner->spared_serials.push_back(vu->serial);
        if (ai_t* ai = controller_of(vu)) {
            int32_t down = 1;
            // The victim's count is one above its attacker's, or 1 if the attacker has no
            // controller. An attacker at 2 gives 3; a victim already at 5 drops to 3, one at 2
            // stays at 2, since the smaller count is kept.
            if (ai_t* qa = controller_of(q.unit))
                down = std::max(1, qa->down_count + 1);
            ai->down_count = ai->down_count != 0 ? std::min(ai->down_count, down) : down;
        }
    }
    write_quantity(v, 23, remaining);
    record_quantity_change(&s, v, 23, remaining, -d, hit.hp, spared);
    if (remaining < 1.0)
        s.doa = 1;
    if (d > 0.0)
        if (ai_t* ai = controller_of(vu))
            ai->hit_by_sides |= q.unit->type;

    if (hit.reflected) {
        const stratum::grid_rect_t r = q.unit->rect();
        // The set lets the reflection line appear once per order for a given unit and rectangle,
        // however many hits that unit throws back.
        if (order->reflections.insert({uint32_t(q.unit->serial), std::make_tuple(r.x0, r.y0, r.x1, r.y1)}).second) {
            const bool named = data::get_battle_text(1, uint32_t(order->record.id)) != nullptr;
            data::battle_message_t m = data::expand_text_tags(named ? 198 : 199, 0);
            if (named)
                data::replace_skill_tag(m, uint32_t(order->record.id));
            unit::tagged_name(m, *q.unit);
            log_line(make_shared_wstring(m.text));
        }
    }

    // Only a hit between two inert units goes without number lines; one inert side alone doesn't
    // silence it.
    if (!(record_says(q.unit, &info::unitinf_t::inert) && record_says(vu, &info::unitinf_t::inert))) {
        // Truncation also bounds the value: huge or NaN damage becomes 2147483648, which makes the
        // casts to int64_t below well defined.
        const double shown = truncate_damage(d);
        uint32_t text = 0;
        if (hit.kill)
            text = 12;
        else {
            if (hit.critical)
                log_line(unit_number_text(13, *vu, int64_t(std::fabs(shown))));
            text = shown > 0.0 ? 16 : 14;
        }
        log_line(unit_number_text(text, *vu, int64_t(std::fabs(shown))));
        v.changes.shown = true;
    }
    // Messages left on the snapshot by the computation follow the damage line, and are cleared so
    // that a second hit on the same snapshot doesn't repeat them.
    for (tovel::shared_wstring& line : v.changes.messages)
        log_line(line);
    v.changes.messages.clear();

    if (d > 0.0 && record_says(vu, &info::unitinf_t::voiced) && !effect->no_cue()) {
        v.changes.reacted = true;
        if ((order->voice_flags & 1) != 0)
            s.trigger_types.push_back(12);
        if (vu->hp() >= 1.0) {
            const double copy = v.max_hp;
            // Fires only when this hit crosses the mark. With a maximum of 50, going from 12 to 10
            // HP is 24 to 20 percent and triggers; from 10 to 8 it doesn't, as the unit was
            // already at 20. Whole percents are compared, so 20.9 counts as 20.
            if (copy > 0.0 && std::trunc(remaining / copy * 100.0) <= 20.0 && std::trunc(hit.hp / copy * 100.0) >= 21.0)
                s.trigger_types.push_back(15);
        } else {
            // The two sides differ when exactly one of the first flag bytes is zero; this picks
            // between the two triggers for a victim below 1 HP.
            const bool across = (first_flag_byte(*q.unit) != 0) != (first_flag_byte(*vu) != 0);
            s.trigger_types.push_back(across ? 17 : 16);
        }
    }
    cure_by_damage(hit);
    // Attacks that gather damage from partners skip the drains and the counter. Otherwise the
    // counter comes before drain_hp, which reads the user's HP anew and so starts from the value
    // the counter left.
    if (!bit(effect->attack_flags(1), 4)) {
        drain_satiety(hit);
        if (dynamic_cast<act::subject_t*>(hit.subject))
            counter_strike(hit);
        drain_hp(hit);
    }
    if (d > 0.0 && vu->hp() >= 1.0 && vu->has_passive(info::passive::low_hp_condition)) {
        const double r = vu->hp() / v.max_hp;
        // The first record that fits wins. At 15 of 60 HP the ratio is 0.25, so a record value of
        // 0.25 or more applies, provided its condition exists in the table.
        for (const auto& [record, count] : vu->collect_passives(info::passive::low_hp_condition))
            if (record->value >= r && tables::btCondition.find(passive_int(*record, 16))) {
                v.changes.pending_condition_id = passive_int(*record, 16);
                break;
            }
    }
    low_hp_conditions(hit);
    repeated_damage_conditions(hit);
    return true;
}

void attack_t::drain_satiety(const hit_t& hit)
{
    unit_snapshot_t& v = *hit.victim;
    // The test against the user's own unit also rules out reflected hits, where the victim is the
    // user.
    if (!physical() || data->origin || hit.damage <= 0.0 || v.unit == user->unit || !hit.query->has_passive(info::passive::satiety_drain) ||
        v.unit->has_passive(info::passive::satiety_drain_guard) || !v.unit->is_player())
        return;
    int64_t amount = 0;
    // Each copy of a passive rolls on its own: two copies worth 5 drain 0, 5 or 10.
    for (const auto& [record, count] : hit.query->collect_passives(info::passive::satiety_drain))
        for (int32_t i = 0; i < count; ++i)
            if (roll_on(rule_stream::counter, record->value))
                amount += passive_int(*record, 16);
    if (amount <= 0)
        return;
    const int32_t old = unit::party_satiety();
    // The subtraction is done in 64 bits and held at INT_MIN, so a large sum can't wrap round to a
    // positive value.
    const int32_t now = int32_t(std::max<int64_t>(INT_MIN, old - amount));
    write_quantity(v, 25, now);
    record_quantity_change(hit.subject, v, 25, now, -double(amount), old, false);
    log_line(unit_number_text(11, *v.unit, amount));
    if (record_says(v.unit, &info::unitinf_t::voiced)) {
        // Only crossing a mark triggers: 12 to 9 passes 10 and pushes 33, 9 to 7 pushes nothing,
        // and 12 to -3 pushes 34 alone.
        if (now <= 0 && old > 0)
            hit.subject->trigger_types.push_back(34);
        else if ((now <= 10 && old > 10) || (now <= 20 && old > 20))
            hit.subject->trigger_types.push_back(33);
    }
}

void attack_t::drain_hp(const hit_t& hit)
{
    unit_snapshot_t& v = *hit.victim;
    unit::unit_t* attacker = user->unit;
    if (!physical() || data->origin || !attacker || attacker->hp() < 1.0 ||
        record_says(v.unit, &info::unitinf_t::inert) || hit.damage <= 0.0 || v.unit == attacker || !hit.query->has_passive(info::passive::hp_drain))
        return;
    const int32_t side = bit(second_flag_byte(*v.unit), 2) ? 2 : v.side;
    // The engine is a working copy until it is stored back. Any other draw from the counter stream
    // in between would be overwritten.
    xorshift32_t engine = load_rule_engine(rule_stream::counter);
    if (!effect->is_special())
        xorshift32_discard(engine, 1);
    double amount = 0.0;
    hit.query->any_passive(info::passive::hp_drain,
                           chance_bonus_visitor(engine, hit.special, hit.order_flag, side, hit.damage, amount));
    store_rule_engine(rule_stream::counter, engine);
    // Written as a negation so that a NaN amount also ends here.
    if (!(amount > 0.0))
        return;
    // Whole points with a floor of one: 7.9 gives 7 and 0.4 gives 1.
    amount = std::max(1.0, std::floor(amount));
    const double before = stat_value(*user, v, 10, 0.0);
    write_quantity(*user, 23, before + amount);
    record_quantity_change(&order->user, *user, 23, before + amount, amount, before, false);
    log_line(unit_number_text(16, *attacker, int64_t(amount)));
}

void attack_t::cure_by_damage(const hit_t& hit)
{
    logic::cure_by_damage(*order, *hit.victim->unit, hit.victim, bit(effect->attack_flags(2), 4), 0);
}

// Works with or without a snapshot; without one the side comes from the unit itself. Returns true
// if the condition list changed or a hug was released.
bool cure_by_damage(act::action_t& order, unit::unit_t& victim, unit_snapshot_t* snapshot, bool keep_sleep,
                    int32_t default_timing)
{
    const int side = snapshot ? snapshot->side : unit_side(victim);
    bool changed = false;
    const data::condition_map_t* map = victim.condition_map();
    // Records are grouped by condition, so several passives against the same one are tried in turn
    // until one succeeds. Records with counts 2 and 1 give up to three rolls.
    std::map<int32_t, std::vector<std::pair<double, int32_t>>> chances;
    if (map && !map->empty())
        for (const auto& [record, count] : victim.collect_passives(info::passive::damage_cure)) {
            const int32_t id = passive_int(*record, 16);
            if (id == 0x24000002 && keep_sleep)
                continue;
            chances[id].emplace_back(passive_side_value(*record, side), count);
        }
    // The loop runs over its own copy of the ids, since conditions are removed from the unit
    // inside it.
    for (const int32_t id : chances.empty() ? condition_list_t{} : condition_ids(victim)) {
        auto it = chances.find(id);
        if (it == chances.end())
            continue;
        bool cured = false;
        for (const auto& [p, count] : it->second)
            for (int32_t i = 0; i < count && !cured; ++i)
                cured = rule_roll_pair(rule_stream::cure, p, side != 0);
        if (!cured)
            continue;
        const condition_list_t before = condition_ids(victim);
        victim.remove_conditions_of(id);
        const condition_list_t after = condition_ids(victim);
        // If the removal left the list as it was, no orders are sent and it doesn't count as a
        // change.
        if (before == after)
            continue;
        changed = true;
        if (snapshot)
            emit_target_condition_change_orders(order, *snapshot, before, after, {}, default_timing);
        else
            emit_condition_change_orders(order, victim, before, after, {}, 0, default_timing);
    }

    // A hug that the damaged unit is in ends when the partner's kind-73 passives allow it.
    std::shared_ptr<unit::object_t> other;
    // The victim may own the link or be at its other end, so both ways are tried. If neither end
    // can be locked, other stays null, and so does partner after the cast.
    if (victim.hug.owned)
        other = unit::lock_end(victim.hug.owned->second);
    else if (std::shared_ptr<unit::hug_t> link = unit::lock_link(victim))
        other = unit::lock_end(link->first);
    auto* partner = dynamic_cast<unit::unit_t*>(other.get());
    if (!partner || !partner->has_passive(info::passive::hug_release))
        return changed;
    bool released = false;
    // The passives are the partner's, but the side that selects the chance is the victim's. One
    // success is enough and ends the rolling.
    for (const auto& [record, count] : partner->collect_passives(info::passive::hug_release)) {
        const double p = passive_side_value(*record, side);
        for (int32_t i = 0; i < count && !released; ++i)
            released = rule_roll_pair(rule_stream::cure, p, side != 0);
        if (released)
            break;
    }
    if (released)
        apply_to_unit_and_partner(order, victim);
    return changed || released;
}

// Answers a physical hit with the victim's counter skills. The damage is written to the user
// directly and not through apply_attack_damage, so a counter can't set off another counter or a
// drain.
void attack_t::counter_strike(const hit_t& hit)
{
    unit_snapshot_t& v = *hit.victim;
    unit::unit_t* u = user->unit;
    if (!bit(effect->attack_flags(0), 0) || bit(effect->attack_flags(1), 1) || lead_effect || data->origin || !u || !v.unit->has_passive(info::passive::counter_strike))
        return;
    if (ai_t* ai = controller_of(u); ai && ai->down_count >= 1)
        return;
    double dealt = 0.0;
    for (const auto& [record, count] : v.unit->collect_passives(info::passive::counter_strike)) {
        // Race 0 matches every user; any other value must equal the user's race, read without the
        // passive's override.
        const int32_t race = passive_int(*record, 20);
        if (race != 0 && race != unit_race(*u, false))
            continue;
        // With byte 30 at zero the record answers only while the counters so far total less than
        // the hit. After a hit of 40 and a counter of 45 it is skipped, while a record with the
        // byte set still strikes.
        if (reinterpret_cast<const uint8_t*>(record)[30] == 0 && !(dealt < hit.damage))
            continue;
        const info::skillinf_t* skill = tables::btSkill.find(passive_int(*record, 16));
        if (!skill)
            continue;
        const tovel::shared_wstring text = text_with_unit(uint32_t(passive_int(*record, 24)), *v.unit);
        log_line(text);
        for (const info::skillinf_t* row : effect_records_of(*skill)) {
            if (effect_kind(*row) == 2) {
                passive_query_t counter_query(v.unit);
                attack_inputs_t in;
                // The roles are turned round: the victim attacks with its own passives and the
                // user defends. No subject or effect object is passed.
                in.attacker = &v;
                in.attacker_query = &counter_query;
                in.defender = user;
                in.effect = row;
                in.hp = stat_value(*user, v, 10, 0.0);
                const double damage = compute_attack_damage(in).damage;
                dealt += damage;
                const double before = in.hp;
                write_quantity(*user, 23, before - damage);
                record_quantity_change(&order->user, *user, 23, before - damage, -damage, before, false);
                if (ai_t* ai = controller_of(u))
                    ai->hit_by_sides |= v.unit->type;
                const double shown = truncate_damage(damage);
                log_line(unit_number_text(shown > 0.0 ? 16 : 14, *u, int64_t(std::fabs(shown))));
            } else if (effect_kind(*row) == 4) {
                condition_t condition(*order, v, shared, *data, row, nullptr);
                act::subject_t& user_subject = find_or_add_subject(*u);
                int32_t result = 2;
                bool told = false;
                // told limits the line to one per row, however often the callback is called. It is
                // captured by reference, so the callback mustn't be kept beyond this block.
                condition.give_to(user_subject, result, *user, true, [this, text, &told] {
                    if (!told)
                        log_line(text);
                    told = true;
                });
            }
        }
    }
}

void attack_t::low_hp_conditions(const hit_t& hit)
{
    unit_snapshot_t& v = *hit.victim;
    unit::unit_t& vu = *v.unit;
    const bool kinds = bit(effect->attack_flags(0), 0) || skill_aims_freely(*effect);
    if (hit.damage <= 0.0 || !kinds || vu.hp() < 1.0 || !vu.has_passive(info::passive::wound_condition) || bit(second_flag_byte(vu), 2) ||
        (first_flag_byte(vu) & 0x0C) != 0)
        return;
    const double r = std::max(0.0, v.max_hp / vu.hp());
    for (const auto& [record, count] : vu.collect_passives(info::passive::wound_condition)) {
        const double threshold = record->value;
        if (r < threshold && tables::btCondition.find(passive_int(*record, 16))) {
            v.changes.low_hp_ratio = r / threshold;
            v.changes.low_hp_entry = record;
            hit.subject->trigger_types.push_back(passive_int(*record, 16));
            hit.subject->trigger_types.push_back(passive_int(*record, 16));
            return;
        }
    }
}

// Rolls for conditions that grow likelier with the number of damaging hits taken. Applies only to
// a player's attack on a living unit with a controller, since the controller holds the count.
void attack_t::repeated_damage_conditions(const hit_t& hit)
{
    unit_snapshot_t& v = *hit.victim;
    unit::unit_t& vu = *v.unit;
    ai_t* ai = controller_of(&vu);
    if (hit.damage <= 0.0 || !user->unit || !user->unit->is_player() || vu.hp() < 1.0 ||
        !vu.has_passive(info::passive::damage_count_condition) || !ai)
        return;
    const int32_t n = ai->hits_taken;
    for (const auto& [record, count] : vu.collect_passives(info::passive::damage_count_condition)) {
        const int32_t a = passive_int(*record, 28);
        if (a > n)
            continue;
        const float b = record->value;
        // Places the count between the record's two bounds. With a = 2, b = 6 and 3 hits, f is
        // 0.25, and chances of 0.25 and 0.75 give 0.375. Equal bounds would divide by zero, so f
        // is then 1 and the second chance holds.
        const double f = double(b) == double(a) ? 1.0 : (n - a) / (double(b) - a);
        const float c0 = record->value2, c1 = record->value3;
        const double chance = c0 == c1 ? double(c0) : double(c0) + (double(c1) - c0) * f;
        xorshift32_t engine = load_rule_engine(rule_stream::counter);
        const bool success = bernoulli_xorshift32(engine, chance);
        store_rule_engine(rule_stream::counter, engine);
        if (success)
            for (size_t o : {16u, 20u, 24u})
                if (tables::btCondition.find(passive_int(*record, o)))
                    v.changes.planned_conditions.push_back(passive_int(*record, o));
        // The count starts over only once a condition is planned; after a failed roll it is kept
        // and the next record gets its turn.
        if (!v.changes.planned_conditions.empty()) {
            ai->hits_taken = 0;
            break;
        }
    }
}

// Queues one suborder for the user and returns true if a passive fits what the user wears;
// otherwise it returns false and queues nothing. Lead rows are left out.
bool attack_t::compute(snapshot_list_t&)
{
    unit::unit_t* u = user->unit;
    if (lead_effect || !u || !(u->has_passive(info::passive::fixed_attack) || u->has_passive(info::passive::extra_attack)))
        return false;
    // One slot for each of the record kinds 7 to 9, holding the item id. Slots stay 0 for empty
    // places and for units that aren't players.
    int32_t worn[3] = {0, 0, 0};
    if (u->is_player()) {
        const data::item_container_t& bag = data::bag().ensure_decoded();
        for (const data::item_t& item : bag.entries)
            if (item.is_equipment() && item.owner == u->data_id() && item.record_kind() >= 7 && item.record_kind() <= 9)
                worn[item.record_kind() - 7] = item.id;
    }
    for (info::passive kind : {info::passive::fixed_attack, info::passive::extra_attack}) {
        for (const auto& [record, count] : u->collect_passives(kind)) {
            const float value = record->value;
            // NaN is turned into 0 before the cast, which would otherwise be undefined, and 0
            // means the record has nothing to play. Fractions are dropped: 120.7 becomes 120.
            const int32_t v = std::isnan(value) ? 0 : int32_t(value);
            const int32_t required[3] = {passive_int(*record, 16), passive_int(*record, 20), passive_int(*record, 24)};
            if (v == 0 || !data::check_direction3(worn, required))
                continue;
            // The sign selects the kind of suborder and the size its effect: 120 makes a singly_so
            // with effect 120, -35 an effect_so with effect 35. Both begin and end at the user's
            // own rectangle.
            if (v > 0) {
                auto so = std::make_unique<act::singly_so>();
                so->effect = v;
                so->first_unit = so->second_unit = uint32_t(u->serial);
                so->first_rect = so->second_rect = u->rect();
                order->suborders.push_back(std::move(so));
            } else {
                auto so = std::make_unique<act::effect_so>();
                so->effect = -v;
                so->first_unit = so->second_unit = uint32_t(u->serial);
                so->first_rect = so->second_rect = u->rect();
                order->suborders.push_back(std::move(so));
            }
            // The first fitting record ends the search, and fixed_attack is tried before
            // extra_attack, so at most one suborder is queued per call.
            return true;
        }
    }
    return false;
}

// Gives 1 in two cases, else 0: a flagged unit facing a target with the condition that keep_sleep
// protects in cure_by_damage, unless the row's flag lifts this; and a freely aimed row whose user
// still has a live hug link.
int32_t ai_test_attack(unit::unit_t& a, unit::unit_t& b, const info::skillinf_t& effect)
{
    if (bit(first_flag_byte(a), 1) && !bit(effect.attack_flags(2), 3) && carries_condition_id(b, 0x24000002))
        return 1;
    if (skill_aims_freely(effect) && !a.hug.second.expired())
        return 1;
    return 0;
}

} // namespace tovel::battle::logic
