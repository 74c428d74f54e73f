/*
 * Decides which units receive a condition, gives or removes it, and queues the orders that show
 * the change. For effects that roll, control runs from can_receive to lands, which calls the
 * class's own chance_test and may go on to a resistance roll; what gets through reaches
 * give_condition by way of give_records or give_condition_simple. The rolls draw from shared rule
 * streams, so adding, dropping or reordering one shifts the results of later draws. The effects
 * also share each snapshot's conditions_changed mark, set when a unit's conditions change and
 * cleared when its icons are refreshed.
 */
#include "battle/logic/condition_effects.h"

#include <algorithm>
#include <cmath>

#include "battle/act/action.h"
#include "battle/act/log_orders.h"
#include "battle/act/suborders.h"
#include "battle/logic/condition_add.h"
#include "battle/logic/condition_changes.h"
#include "battle/logic/condition_records.h"
#include "battle/logic/passive_visitors.h"
#include "battle/logic/rule_streams.h"
#include "battle/system/system.h"
#include "battle/unit/names.h"
#include "battle/unit/npc.h"
#include "data/battle_message.h"
#include "data/btText.h"
#include "data/formulas.h"
#include "data/item.h"
#include "data/passives.h"
#include "data/tuning.h"

namespace tovel::battle::logic {

namespace cid = condition_id;

namespace {

// Hit points can be fractional, so a unit left with 0.5 already counts as down: the threshold is
// 1, not 0.
bool unusable_target(const unit::unit_t& t)
{
    return t.hp() < 1.0 || (t.data && t.data->inert());
}

// Compares only whether friendly_side is zero, not its value: sides 1 and 2 count as the same
// party, while 0 and 1 do not.
bool same_party_side(const unit::unit_t& a, const unit::unit_t& b)
{
    return (a.friendly_side() == 0) == (b.friendly_side() == 0);
}

// Bit 1 wins over the other bits: a hostile_side of 3 gives 2, a value of 1 or 4 gives 1, and 0
// gives 0. The result picks the per-side value of a passive entry.
int32_t side_of(const unit::unit_t& u)
{
    const uint8_t h = u.hostile_side();
    return (h & 2) ? 2 : (h ? 1 : 0);
}

bool linked(const unit::unit_t& u)
{
    return u.hug.owned != nullptr || !u.hug.second.expired();
}

// A passive entry of kinds 2, 3 or 100 that names the condition (or any condition of the
// immunity class, byte 50 bit 7).
bool passive_matches(const info::passiveinf_t& p, const info::conditioninf_t& c)
{
    return p.param == c.id || (p.param == INT32_MIN && (condition_byte(c, 50) & 0x80));
}

// The user's kind-100 multipliers that apply to the condition, each entry once.
std::vector<float> power_multipliers(const unit::unit_t& user, const info::conditioninf_t& c)
{
    std::vector<float> out;
    if (!user.has_passive(info::passive::condition_power))
        return out;
    // Zero values are left out because lands divides by each multiplier.
    for (const auto& [p, count] : user.collect_passives(info::passive::condition_power))
        if (passive_matches(*p, c) && p->value != 0.0f)
            out.push_back(p->value);
    return out;
}

// 0 when the rate lands (r > u), -1 otherwise; rates of 1 or more and 0 or less need no draw.
int32_t roll_rate(double r, const unit_snapshot_t& target)
{
    // Every chance test marks the record changed, drawn or not.
    load_rule_engine(rule_stream::condition_hit);
    if (r >= 1.0)
        return 0;
    if (r <= 0.0)
        return -1;
    // A target with side_flag set draws from the second stream, so its rolls do not shift those of
    // unflagged targets.
    const double u = rule_canonical(target.side_flag ? rule_stream::condition_hit_second : rule_stream::condition_hit);
    return r > u ? 0 : -1;
}

// Id 0 stands for no condition and gives null without a lookup. Callers pass the null on to
// can_receive, which refuses it, or test for it themselves.
const info::conditioninf_t* condition_record(int32_t id)
{
    return id ? tables::btCondition.find(id) : nullptr;
}

tovel::shared_wstring category1_text(int32_t id)
{
    return data::battle_text_wide(data::get_battle_text(1, uint32_t(id)));
}

} // namespace

// ---- the shared tests ----

int32_t base_add_condition_t::chance_test(unit_snapshot_t&, const info::conditioninf_t&)
{
    return 0;
}

bool base_add_condition_t::can_receive(unit_snapshot_t& target, const info::conditioninf_t* c)
{
    unit::unit_t& t = *target.unit;
    if (!c || t.hp() < 1.0)
        return false;
    // Worn equipment is decided before the inert test, so for this condition equipment_can_wear
    // has the last word even on an inert unit.
    if (c->id == cid::equipment_wear)
        return equipment_can_wear(t);
    if (t.data && t.data->inert())
        return false;
    // Byte 50 bit 2 bars the condition from units whose friendly_side has bit 1 set. Byte 52 bit
    // 1, tested next, marks the conditions that the condition_immunity passive blocks.
    if ((condition_byte(*c, 50) & 0x04) && (t.friendly_side() & 0x02))
        return false;
    if ((condition_byte(*c, 52) & 0x02) && t.has_passive(info::passive::condition_immunity))
        return false;
    // A hug needs both partners free, so the user's own link is tested along with the target's.
    if (c->id == cid::hug && (linked(t) || linked(*user->unit)))
        return false;
    return true;
}

// Runs its tests in order and stops at the first that decides, so a refusal by passive or by
// repeat makes no chance draw. With direct set only chance_test counts, and its 0 is then already
// a success.
bool base_add_condition_t::lands(unit_snapshot_t& target, const info::conditioninf_t& c, bool direct)
{
    unit::unit_t& t = *target.unit;
    if (direct)
        return chance_test(target, c) >= 0;
    double resistance = 0.0;
    // The visitor fills resistance with the value for the target's side as it walks; if the walk
    // returns true, the condition fails without any roll.
    if (t.any_passive(info::passive::condition_resistance,
                      side_value_visitor(c.id, c.condition_keep_flags, side_of(t), resistance)))
        return false;
    // A player who already carries a condition with one of these flags gets an extra roll to shrug
    // off the repeat. Worn equipment is exempt.
    if (t.is_player() &&
        ((condition_byte(c, 51) & 0x01) || (condition_byte(c, 50) & 0x88)) && c.id != cid::equipment_wear &&
        t.has_passive_id(c.id) &&
        rule_roll_pair(rule_stream::condition_hit, tuning::condition_repeat_resist_chance(), target.side_flag != 0))
        return false;
    const int32_t h = chance_test(target, c);
    if (h > 0)
        return true;
    if (h < 0)
        return false;
    // Each multiplier takes its share from the starting resistance, not from what the previous one
    // left. From 0.6, one multiplier of 2 takes off 0.6 * 1 / 2 and leaves 0.3; two of them leave
    // 0.
    if (resistance > 0.0) {
        const double t0 = resistance;
        for (float w : power_multipliers(*user->unit, c))
            resistance -= t0 * double(w - 1.0f) / double(w);
    }
    return !rule_roll_pair(rule_stream::condition_hit, resistance, target.side_flag != 0);
}

// ---- condition_t ----

condition_t::condition_t(act::action_t& order, unit_snapshot_t& user, effect_shared_t* shared,
                         action_context_t& data, const info::skillinf_t* effect, const info::skillinf_t* lead_effect)
    : base_add_condition_t(order, user, shared, data, effect, lead_effect)
{
}

int32_t condition_t::chance_test(unit_snapshot_t& target, const info::conditioninf_t& c)
{
    const float near_rate = effect->near_chance();
    const float far_rate = effect->far_chance();
    double rate;
    // NaN means that a rate is not set. With neither set the condition goes straight to the
    // resistance roll, and with only the near rate set that rate holds at any distance.
    if (std::isnan(far_rate)) {
        if (std::isnan(near_rate))
            return 0;
        rate = near_rate;
    } else {
        const stratum::grid_rect_t u = user->unit->rect();
        const stratum::grid_rect_t t = target.unit->rect();
        // Near means overlapping or adjacent, diagonals included. For a user with x0 = 5 and x1 =
        // 6 the test accepts 4, 5 and 6, so a one-cell target at x = 7 is far.
        auto within = [](int32_t v, int32_t lo, int32_t hi) { return lo - 1 <= v && v <= hi; };
        const bool near = (within(t.x0, u.x0, u.x1) || within(t.x1 - 1, u.x0, u.x1)) &&
                          (within(t.y0, u.y0, u.y1) || within(t.y1 - 1, u.y0, u.y1));
        rate = near ? near_rate : far_rate;
    }
    // A rate of 100 or more skips the resistance roll as well. A rate from 1 up to 100 is sure to
    // pass roll_rate but can still be resisted.
    if (rate >= 100.0)
        return 1;
    // Bonuses add up on the base rate instead of compounding: 0.4 with multipliers 1.5 and 1.25
    // becomes 0.4 + 0.2 + 0.1 = 0.7.
    double r = rate;
    for (float w : power_multipliers(*user->unit, c))
        r += double(w - 1.0f) * rate;
    return roll_rate(r, target);
}

bool condition_t::is_hit_memo(unit_snapshot_t& target, const info::conditioninf_t* c)
{
    if (!can_receive(target, c))
        return false;
    // The memo keeps is_hit and a later give_to in agreement: a second roll could contradict the
    // first and would use up another draw. can_receive runs before it on every call, so a unit
    // that has gone down since is still refused.
    const int32_t key = target.unit->serial;
    if (auto it = miss_memo.find(key); it != miss_memo.end())
        return it->second == 0;
    const bool miss = !lands(target, *c, false);
    miss_memo[key] = miss ? 1 : 0;
    return !miss;
}

bool condition_t::is_hit(unit_snapshot_t& target)
{
    const info::conditioninf_t* c = condition_record(effect->condition_id());
    // A reflecting target counts as hit without a roll if it can receive the condition; give_to
    // then rolls against the user instead.
    if (c && condition_int(*c, 16) != 0 && reflect_test(target) != 0)
        return can_receive(target, c);
    return is_hit_memo(target, c);
}

bool condition_t::apply(act::subject_t& subject, unit_snapshot_t& target)
{
    // hit_state serves both as the gate and as the result. Past the gate it is at least 2, so the
    // miss branch, which raises only a 0, leaves it alone.
    return give_to(subject, subject.hit_state, target, subject.hit_state >= 2, {});
}

// Gives the condition to the target or, if the target reflects it, gives up to two conditions back
// to the user. A miss raises result from 0 to 1 and keeps any higher value. Without a hit, or on
// an unusable target, nothing is rolled or announced.
bool condition_t::give_to(act::subject_t& subject, int32_t& result, unit_snapshot_t& target, bool hit,
                          const std::function<void()>& on_reflected)
{
    unit::unit_t& t = *target.unit;
    if (!hit || unusable_target(t))
        return false;
    const info::conditioninf_t* c = condition_record(effect->condition_id());
    std::vector<const info::conditioninf_t*> reflected;
    // The ints at offsets 16 and 20 name the conditions sent back. An id of 0 or one without a
    // record is skipped, and if neither yields a record the condition is handled as not reflected.
    if (c && condition_int(*c, 16) != 0 && reflect_test(target) != 0)
        for (size_t offset : {16u, 20u})
            if (const int32_t id = condition_int(*c, offset))
                if (const info::conditioninf_t* r = id == c->id ? c : condition_record(id))
                    reflected.push_back(r);
    const give_context_t context{*this, on_reflected};
    if (reflected.empty()) {
        if (!is_hit_memo(target, c)) {
            if (result == 0)
                result = 1;
            return false;
        }
        // c cannot be null here, since is_hit_memo refuses a null record through can_receive.
        return give_records(context, &subject, target, *user, {c}, nullptr);
    }
    std::vector<const info::conditioninf_t*> kept;
    // Whatever comes back must still land on the user, so it passes the same tests with the user
    // as target.
    for (const info::conditioninf_t* r : reflected)
        if (is_hit_memo(*user, r))
            kept.push_back(r);
    // The reflection is announced even when nothing lands on the user; otherwise give_records
    // announces it.
    if (kept.empty()) {
        announce_condition_reflection(context, subject, target);
        return false;
    }
    // The roles are swapped: the user receives, the target gives, and the target's subject is
    // passed along for the announcement.
    return give_records(context, &order->user, *user, target, kept, &subject);
}

// ---- giving records ----

bool give_records(const give_context_t& context, act::unit_t* receiver_record, unit_snapshot_t& receiver,
                  unit_snapshot_t& giver, const std::vector<const info::conditioninf_t*>& records,
                  act::subject_t* reflected_from)
{
    action_t& e = context.effect;
    unit::unit_t& v = *receiver.unit;
    // Only the first record is looked at, so one call adds at most one trigger however many
    // records it gives.
    if (!records.empty() && receiver_record &&
        (e.effect->tests_hit() || e.data->call_mark != 0) && (condition_byte(*records[0], 51) & 1) &&
        !e.effect->no_cue() && v.data && v.data->voiced() && (e.order->voice_flags & 1))
        receiver_record->trigger_types.push_back(12);

    bool handled = false;
    for (const info::conditioninf_t* c : records) {
        const int32_t side = condition_side(v, *c);
        int32_t duration = e.effect->condition_duration(size_t(side));
        const float spread = e.effect->duration_spread();
        // An unset duration is left alone, since adding to the marker would turn it into an
        // ordinary number. The spread is truncated, so 2.9 gives n = 2, and it is capped before
        // the cast because a float beyond the int range cannot be converted. The sum is made in 64
        // bits and clamped so that it cannot wrap.
        if (duration != duration_unset && !std::isnan(spread) && spread >= 1.0f) {
            const int32_t n = spread >= 2147483647.0f ? INT32_MAX : int32_t(spread);
            duration = int32_t(std::clamp<int64_t>(
                int64_t(duration) + rule_uniform_int(rule_stream::condition_duration, 0, n), INT32_MIN, INT32_MAX));
        }
        int32_t bonus = 0;
        if (giver.unit->has_passive(info::passive::duration_bonus))
            giver.unit->any_passive(info::passive::duration_bonus, add_param2_for_id_visitor(e.effect->id, bonus));

        tovel::shared_wstring text;
        const int32_t source_id = e.data->subject_id;
        const int32_t text_id = std::isnan(e.effect->condition_text_number()) ? 0 : int32_t(e.effect->condition_text_number());
        // The effect's own line needs both a source and a text number; without either, text stays
        // empty.
        if (source_id != 0 && text_id != 0) {
            data::battle_message_t m = data::expand_text_tags(uint32_t(text_id), 0);
            unit::tagged_name(m, v);
            // The top byte of the source id tells its kind: 0x03000010 gives 3, so the name fills
            // the item tag. Kinds not listed below leave the source tag as it is.
            const uint32_t top = uint32_t(source_id) >> 24;
            const tovel::shared_wstring name = category1_text(source_id);
            if (top == 0)
                data::replace_unit_tag_by_side(m, uint32_t(source_id));
            else if (top == 1)
                data::replace_text_tag(m, data::tag_trap, name.c_str(), L"[40ff40]");
            else if (top >= 2 && top <= 8)
                data::replace_text_tag(m, data::tag_item, name.c_str(), L"[ffff40]");
            else if (top == 16 || top == 18)
                data::replace_text_tag(m, data::tag_skill, name.c_str(), L"[ff80ff]");
            text = make_shared_wstring(m.text);
        }
        // Announced before the condition is given, so that the log tells of the reflection first.
        // With two records this runs twice, but the log line appears once.
        if (reflected_from)
            announce_condition_reflection(context, *reflected_from, giver);
        give_condition(e, receiver_record, receiver, *c, e.effect->condition_table(), duration, bonus, true, text, {});
        // Tells that a record was handed to give_condition, not that the condition was added.
        handled = true;
    }
    return handled;
}

void announce_condition_reflection(const give_context_t& context, act::subject_t& subject,
                                   unit_snapshot_t& reflecting)
{
    action_t& e = context.effect;
    subject.reflected = true;
    const stratum::grid_rect_t r = reflecting.unit->rect();
    // The set remembers the unit together with its rectangle, so a unit that reflects again from
    // the same place adds no second line, while one that has moved does.
    const bool fresh =
        e.order->reflections.insert({uint32_t(reflecting.unit->serial), std::make_tuple(r.x0, r.y0, r.x1, r.y1)})
            .second;
    if (fresh) {
        // Text 198 takes the skill's name; 199 is used when the effect has no name text.
        const bool named = data::get_battle_text(1, uint32_t(e.effect->id)) != nullptr;
        data::battle_message_t m = data::expand_text_tags(named ? 198 : 199, 0);
        if (named)
            data::replace_skill_tag(m, uint32_t(e.effect->id));
        unit::tagged_name(m, *reflecting.unit);
        act::push_show_log_copy<4>(*e.order, make_shared_wstring(m.text));
    }
    // Called on every reflection, whether or not a line was logged.
    if (context.on_reflected)
        context.on_reflected();
}

void refresh_condition_icons(act::action_t& order, unit_snapshot_t& s)
{
    // The icon order covers the changes made so far, so the mark is cleared to show that no
    // refresh is owed.
    s.changes.conditions_changed = false;
    push_actor_condition_so(order, *s.unit);
}

// ---- inflict_t ----

int32_t inflict_t::chance_test(unit_snapshot_t& target, const info::conditioninf_t&)
{
    // Reads the entry in current, which callers must set before lands; with none set the rate is 0
    // and the condition fails.
    const double rate = current ? passive_side_value(*current, side_of(*target.unit)) : 0.0;
    if (rate >= 100.0)
        return 1;
    return roll_rate(rate, target);
}

bool inflict_t::apply(act::subject_t& subject, unit_snapshot_t& target)
{
    unit::unit_t& t = *target.unit;
    if (subject.hit_state < 2 || unusable_target(t) || data->call_mark != 0)
        return false;
    bool any = false;
    // A thrown or used weapon or plain item inflicts its own kind-2 passives.
    const data::item_t* item = lead_effect && data->item_copy ? data->item_copy.get() : nullptr;
    const bool from_item = item && (item->record_kind() == 6 || item->record_kind() == 7);
    const int32_t user_id = user->unit->data ? user->unit->data->id : 0;
    const data::passive_counts_t passives =
        from_item ? data::item_passives_of_kind(*item, info::passive::hit_condition, user_id, true)
                  : user->unit->collect_passives(info::passive::hit_condition);
    for (const auto& [p, count] : passives) {
        current = p;
        const info::conditioninf_t* c = condition_record(p->param);
        if (!can_receive(target, c))
            continue;
        // Reflected conditions are dropped here, not sent back to the user.
        if (condition_int(*c, 16) != 0 && reflect_test(target) != 0)
            continue;
        // Each copy of the passive is one more try, ending at the first success. At a rate of 0.5,
        // three copies all fail their chance roll 1 time in 8, and the condition is given once at
        // most.
        for (int32_t i = 0; i < count; ++i) {
            if (lands(target, *c, false)) {
                give_condition_simple(*this, &subject, target, *c, duration_unset, p->param2, true);
                any = true;
                break;
            }
        }
    }
    if (any && effect->condition_id() != 0)
        target.changes.conditions_changed = true;
    return any;
}

bool inflict_t::compute(snapshot_list_t&)
{
    if (!user->unit->has_passive(info::passive::self_condition))
        return true;
    // Unlike apply, this makes a single try per entry, whatever its count.
    for (const auto& [p, count] : user->unit->collect_passives(info::passive::self_condition)) {
        const info::conditioninf_t* c = condition_record(p->param);
        if (!can_receive(*user, c))
            continue;
        current = p;
        if (lands(*user, *c, false)) {
            give_condition_simple(*this, &order->user, *user, *c, duration_unset, 0, false);
            user->changes.conditions_changed = true;
        }
    }
    return true;
}

// ---- greed_t ----

bool greed_t::apply(act::subject_t& subject, unit_snapshot_t& target)
{
    unit::unit_t& t = *target.unit;
    if (subject.hit_state < 2 || unusable_target(t) || data->call_mark != 0 || !t.has_passive(info::passive::greed_target))
        return false;
    std::vector<weighted_entry_t> choices;
    std::vector<const info::conditioninf_t*> records;
    // Slots without a record are dropped before the draw, so with one of the three missing the
    // choice is between the other two.
    for (size_t i = 0; i < 3; ++i)
        if (const info::conditioninf_t* c = condition_record(effect->greed_condition(i))) {
            choices.push_back({0.0, int(records.size())});
            records.push_back(c);
        }
    if (records.empty())
        return false;
    // The engine is loaded, advanced by the shuffle and stored back; without the store the next
    // draw from this stream would repeat the same numbers.
    xorshift32_t engine = load_rule_engine(rule_stream::condition_duration);
    shuffle_xorshift32(engine, choices);
    store_rule_engine(rule_stream::condition_duration, engine);
    // value is an index into records, so the front of the shuffled list names the chosen one. It
    // is given without can_receive or a chance roll.
    give_condition_simple(*this, &subject, target, *records[size_t(choices.front().value)], effect->greed_duration(), 0,
                          true);
    target.changes.conditions_changed = true;
    return true;
}

// ---- reactions after the action ----

void react_to_marked_conditions(action_t& e, unit_snapshot_t& s)
{
    unit::unit_t& u = *s.unit;
    // Leaves before a subject is looked up, so a unit with nothing to react to adds none to the
    // action.
    if (s.lowest_marked_id == 0 || !u.has_passive(info::passive::marked_condition_reaction))
        return;
    act::subject_t& subject = e.find_or_add_subject(u);
    data::battle_message_t m = data::expand_text_tags(s.marked_count > 1 ? 218 : 217, 0);
    unit::tagged_name(m, u);
    data::replace_text_tag(m, data::tag_str, category1_text(s.lowest_marked_id).c_str(), nullptr);
    tovel::shared_wstring text = make_shared_wstring(m.text);
    bool added = false;
    std::vector<const info::passiveinf_t*> passives;
    // Returning false keeps the walk going, so every entry is collected. They are given only after
    // the walk ends, because give_condition may change the unit's conditions.
    u.any_passive(info::passive::marked_condition_reaction, [&](const info::passiveinf_t& p) {
        passives.push_back(&p);
        return false;
    });
    for (const info::passiveinf_t* p : passives) {
        const info::conditioninf_t* c = condition_record(p->param);
        if (!c)
            continue;
        const give_result r = give_condition(e, &subject, s, *c, p->param2, duration_unset, 0, true, {}, text);
        // The message goes with each attempt until one adds its condition, and is then emptied so
        // that later ones do not repeat it.
        if (r.added && !added) {
            added = true;
            text = {};
        }
    }
    if (added)
        refresh_condition_icons(*e.order, s);
}

bool bad_condition_t::compute(snapshot_list_t& targets, int32_t)
{
    react_to_marked_conditions(*this, *user);
    for (size_t i = 0; i < targets.size(); ++i)
        if (targets[i] && targets[i]->unit)
            react_to_marked_conditions(*this, *targets[i]);
    return true;
}

bool hug_condition_t::compute(snapshot_list_t&, int32_t)
{
    unit::unit_t& u = *user->unit;
    if (!user->hug_started || !u.has_passive(info::passive::hug_reaction))
        return true;
    act::subject_t& subject = find_or_add_subject(u);
    std::vector<const info::passiveinf_t*> passives;
    u.any_passive(info::passive::hug_reaction, [&](const info::passiveinf_t& p) {
        passives.push_back(&p);
        return false;
    });
    bool added = false;
    for (const info::passiveinf_t* p : passives) {
        const info::conditioninf_t* c = condition_record(p->param);
        if (!c)
            continue;
        if (give_condition(*this, &subject, *user, *c, p->param2, duration_unset, 0, true, {}, {}).added) {
            // Raises an untouched subject to 2, the lowest state the effects here treat as a hit;
            // a state already set is kept.
            if (subject.hit_state == 0)
                subject.hit_state = 2;
            added = true;
        }
    }
    if (added)
        refresh_condition_icons(*order, *user);
    return true;
}

// ---- icons, copies and removal ----

bool balloon_t::apply(act::subject_t&, unit_snapshot_t& target)
{
    refresh_condition_icons(*order, target);
    if (effect->balloon_adds_user())
        refresh_condition_icons(*order, *user);
    return true;
}

int32_t ai_test_copy_conditions(unit::unit_t& actor, unit::unit_t& target)
{
    const data::condition_map_t* map = actor.condition_map();
    if (!map)
        return 2;
    // Byte 51 holds separate copy permissions: bit 5 for a target on the actor's side, bit 6 for
    // one on the other. One permitted condition that the target lacks is enough to act.
    const uint8_t bit = same_party_side(actor, target) ? 0x20 : 0x40;
    for (const auto& [key, e] : *map)
        if (e.condition && e.passive && (condition_byte(*e.condition, 51) & bit) && !target.has_passive_id(e.id))
            return 0;
    return 2;
}

bool copy_conditions_t::apply(act::subject_t& subject, unit_snapshot_t& target)
{
    unit::unit_t& t = *target.unit;
    if (subject.hit_state < 2 || unusable_target(t) || data->call_mark != 0 || &t == user->unit)
        return false;
    // Exactly one of the two flags passed to the transfer is true, chosen by whether the units
    // share a side.
    const bool same = same_party_side(t, *user->unit);
    const unit::condition_transfer_result_t r = t.transfer_conditions(*user->unit, same, !same);
    if (r.changed) {
        std::vector<int32_t> before;
        for (const data::condition_entry_t& e : r.before)
            before.push_back(e.id);
        // Ids held before the copy are sorted and made unique, the form that a binary search such
        // as list_has needs.
        std::sort(before.begin(), before.end());
        before.erase(std::unique(before.begin(), before.end()), before.end());
        for (int32_t id : r.ids)
            if (const info::conditioninf_t* c = condition_record(id))
                present_added_condition(*order, user->unit, &subject, target, *c, before, true);
    }
    return true;
}

// INT32_MIN stands for any condition whose passive has flag bit 0 set; other ids are looked up
// exactly. refresh_remove reads the id the same way, so the two must change together.
bool carries_condition(const unit::unit_t& unit, const info::skillinf_t& effect)
{
    const int32_t id = effect.condition_id();
    if (id != INT32_MIN)
        return unit.has_passive_id(id);
    if (const data::condition_map_t* map = unit.condition_map())
        for (const auto& [key, e] : *map)
            if (e.passive && (e.passive->passive_flags & 1))
                return true;
    return false;
}

int32_t ai_test_refresh(unit::unit_t&, unit::unit_t& target, const info::skillinf_t& effect)
{
    // Effects that clear whole sides are turned down here; this answers only for those aimed at a
    // target.
    return !effect.refreshes_own_side() && !effect.refreshes_other_side() && !target.foe_exempt() &&
                   carries_condition(target, effect)
               ? 0
               : 2;
}

void refresh_remove(action_t& e, unit_snapshot_t& s, bool show_icons)
{
    const int32_t id = e.effect->condition_id();
    data::condition_map_t& map = s.unit->condition_map_mut();
    const data::condition_edit_t edit =
        id == INT32_MIN ? data::remove_flagged_entries(map) : data::remove_keyed_entries(map, id);
    if (!edit.changed)
        return;
    s.changes.conditions_changed = true;
    // The ids are read after the edit while edit.snapshot keeps the entries from before it, so the
    // orders can be worked out from the difference.
    emit_condition_change_orders(*e.order, *s.unit, edit.snapshot, condition_ids(*s.unit), {}, 0, 0);
    if (show_icons)
        refresh_condition_icons(*e.order, s);
}

bool refresh_t::apply(act::subject_t& subject, unit_snapshot_t& target)
{
    // Side-wide effects do nothing per target; compute handles them once, after the action.
    if (effect->refreshes_own_side() || effect->refreshes_other_side() || subject.hit_state < 2 ||
        unusable_target(*target.unit))
        return false;
    refresh_remove(*this, target, false);
    return true;
}

bool refresh_t::compute(snapshot_list_t& targets, int32_t)
{
    const bool own = effect->refreshes_own_side();
    const bool other = effect->refreshes_other_side();
    if ((!own && !other) || !system)
        return true;
    // The units are copied out first, which keeps each one alive and leaves the loop below
    // independent of changes to the system's own container.
    std::vector<std::shared_ptr<unit::unit_t>> units;
    for (const auto& [serial, u] : system->units)
        if (u)
            units.push_back(u);
    for (const std::shared_ptr<unit::unit_t>& u : units) {
        if (unusable_target(*u) || !carries_condition(*u, *effect))
            continue;
        // With both flags set nobody is filtered out. With one set, only units on that side of the
        // user stay.
        if (own != other && (same_party_side(*u, *user->unit) ? !own : !other))
            continue;
        snapshot_ptr s;
        // A unit that is already a target keeps its snapshot, so its changes gather in one place;
        // others get a new one, appended to targets.
        for (const snapshot_ptr& t : targets)
            if (t && t->unit && t->unit->serial == u->serial)
                s = t;
        if (!s) {
            s = make_unit_snapshot(u);
            targets.push_back(s);
        }
        refresh_remove(*this, *s, true);
    }
    return true;
}

} // namespace tovel::battle::logic
