/*
 * Carries one action from its record to a filled order. run_action creates the order, settles the
 * facing and the announcement, resolves the areas in range and picks one; if it holds units or the
 * action is committed, the units are sorted, snapshotted and led through the effect protocol, and
 * finish_run closes the run. The stages share one run_t, and each reads what earlier ones left
 * there, so their order is fixed. The lambdas of run_targets hook the pipeline's own rules into
 * the protocol: reach, immunity, messages, reactions, changes of form, deaths and defeats.
 */
#include "battle/logic/action_run.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <deque>
#include <optional>

#include "battle/act/action.h"
#include "battle/act/log_orders.h"
#include "battle/act/order_makers.h"
#include "battle/act/suborders.h"
#include "battle/act/unit_order_makers.h"
#include "battle/logic/action_context.h"
#include "battle/logic/action_flights.h"
#include "battle/logic/action_order.h"
#include "battle/logic/action_run_local.h"
#include "battle/logic/unit_orderings.h"
#include "battle/logic/action_costs.h"
#include "battle/logic/candidate_filters.h"
#include "battle/logic/condition_changes.h"
#include "battle/logic/controllers.h"
#include "battle/logic/death_handler.h"
#include "battle/logic/defeat.h"
#include "battle/logic/direction.h"
#include "battle/logic/effect.h"
#include "battle/logic/effect_factory.h"
#include "battle/logic/grid_geometry.h"
#include "battle/logic/identify_items.h"
#include "battle/logic/movement_effects.h"
#include "battle/logic/passive_visitors.h"
#include "battle/logic/pipeline_support.h"
#include "battle/logic/pipeline.h"
#include "battle/logic/pipeline_geometry.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/reactions.h"
#include "battle/logic/replacements.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/rule_streams.h"
#include "battle/logic/rules_state.h"
#include "battle/logic/step_tests.h"
#include "battle/logic/targeting.h"
#include "battle/logic/valet_arrival.h"
#include "battle/logic/warping.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/names.h"
#include "battle/unit/npc.h"
#include "battle/unit/player.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet.h"
#include "data/battle_message.h"
#include "data/btText.h"
#include "data/info_rules.h"
#include "data/passives.h"
#include "foundation/log/debug_log.h"

namespace tovel::battle::logic {

using namespace action_run_local;

namespace {

bool rects_equal(const grid_rect_t& a, const grid_rect_t& b)
{
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

// The upper edges are exclusive, so rectangles that only touch don't overlap: spans 2 to 3 and 3
// to 4 fail at 3 < 3.
bool rects_overlap_(const grid_rect_t& a, const grid_rect_t& b)
{
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// A refuge is a floor trap whose data has subkind 5; an object without data doesn't count.
bool cell_holds_refuge(system_t& battle, const grid_rect_t& r)
{
    return battle.cell_index.any_in_area_if(r, [](const std::shared_ptr<unit::object_t>& o) {
        return dynamic_cast<unit::ltrap_t*>(o.get()) && o->data && o->data->trap.subkind == 5;
    });
}

// The refuge rules ask this first: a unit larger than one cell neither shelters in a refuge nor is
// bound by one.
bool single_cell(const unit::unit_t& u)
{
    const grid_rect_t r = u.rect();
    return r.x1 - r.x0 == 1 && r.y1 - r.y0 == 1;
}

// Carries the condition when the passive table has entries of its id.
void carry_condition(unit::unit_t& u, int32_t id)
{
    int32_t key = 0;
    const data::condition_entry_t entry = data::make_condition_entry(id, 0, 0.0, &key);
    if (!entry.passive)
        return;
    u.condition_map_mut().insert({key, entry});
    u.invalidate_cache();
}

// A name id in the context outranks the acting unit's own name, so an action can be announced in
// another unit's name.
void name_user(data::battle_message_t& m, const unit::unit_t& user, const action_context_t& context)
{
    if (context.user_name_id != 0)
        data::replace_unit_tag_by_side(m, uint32_t(context.user_name_id));
    else
        unit::tagged_name(m, user);
}

// The announce line; a skill that names no line here may ask for message 161 once the action
// reaches a target (line_on_targets).
void announce_line(act::action_t& order, const unit::unit_t& user, const action_context_t& context,
                   const info::skillinf_t& display, bool& line_on_targets, bool& throw_line)
{
    // The cases below are tried in order and the first that fits decides, so moving one changes
    // which line appears. A text given by the context beats them all.
    const info::skillinf_t* record = context.record ? context.record : &display;
    if (context.text_id > 0) {
        data::battle_message_t m = data::expand_text_tags(uint32_t(context.text_id), 0);
        name_user(m, user, context);
        data::replace_skill_tag(m, uint32_t(display.id));
        log_line(order, finish(m));
        return;
    }
    // A throw writes nothing here; the flag leaves its line to a later step of the run.
    if (effect_kind(*record) == 1) {
        throw_line = true;
        return;
    }
    uint32_t text = 0;
    bool name_only = false;
    if (context.name_variant == 1) {
        text = 121;
        name_only = true;
    } else if (display.is_special()) {
        text = 122;
        // A record without a battle text of its own is not announced, so this test must come
        // before those that put the skill's name into a line.
        name_only = true;
    } else if (!data::get_battle_text(1, uint32_t(display.id))) {
        return;
    } else if (display.no_announce_line()) {
        line_on_targets = true;
        // Writing is put off because the areas are not resolved yet; run_action writes the line
        // once a live unit is among the units reached.
        return;
    } else if ((uint32_t(record->id) >> 24) == 0x14 && context.user_name_id != 0) {
        // The top byte of the id selects this case: 0x14000012 shifted right by 24 gives 0x14. The
        // line holds two names, so the second is first expanded in a small message of its own and
        // then inserted as plain text.
        data::battle_message_t m = data::expand_text_tags(266, 0);
        unit::tagged_name(m, user);
        data::battle_message_t name{L"<unit>", 0};
        data::replace_unit_tag(name, uint32_t(context.user_name_id), nullptr);
        data::replace_text_tag(m, data::tag_str, name.text.c_str(), nullptr);
        data::replace_skill_tag(m, uint32_t(display.id));
        log_line(order, finish(m));
        return;
    } else if (display.announced_as_cast()) {
        text = 125;
    } else if (display.registered_action()) {
        text = any_friendly(user) ? 180 : 181;
    } else if (display.announced_as_use()) {
        text = 123;
    } else if (display.is_item_use()) {
        text = 124;
    } else {
        return;
    }
    data::battle_message_t m = data::expand_text_tags(text, 0);
    if (name_only) {
        name_user(m, user, context);
    } else {
        unit::tagged_name(m, user);
        data::replace_skill_tag(m, uint32_t(display.id));
    }
    log_line(order, finish(m));
}

// The first passive of the kind whose first parameter equals id gives its second one.
bool replace_by_passive(const unit::unit_t& user, info::passive kind, uint32_t& id)
{
    // The visitor works on a copy, so without a match the caller's id is left as it was.
    int32_t word = int32_t(id);
    if (!user.any_passive(kind, store_id_visitor(int32_t(id), word)))
        return false;
    id = uint32_t(word);
    return true;
}

// Picks the one area the action takes. The preferred unit decides first, then the distance from
// the user.
chosen_area_t choose_area(const std::vector<target_area_t>& areas_in, unit::unit_t& user, const unit_ptr& preferred)
{
    chosen_area_t out;
    // Without any area the user's own cell is returned and chosen stays false, which tells it
    // apart from a real choice.
    if (areas_in.empty()) {
        out.rect = user.rect();
        return out;
    }
    // A lone empty area is taken as it is, which gives an action without targets its place.
    if (areas_in.size() == 1 && areas_in[0].units.empty()) {
        out.chosen = true;
        out.rect = areas_in[0].rect;
        out.cells = areas_in[0].cells;
        return out;
    }
    std::optional<target_area_t> best;
    if (preferred) {
        const grid_rect_t p = preferred->rect();
        std::vector<target_area_t> candidates;
        for (const target_area_t& a : areas_in)
            if (!a.units.empty() && rects_overlap_(a.rect, p))
                candidates.push_back(a);
        // No area with units touches the preferred unit, so the areas lying in the same one of
        // eight directions as that unit are taken instead, also empty ones. If that finds none
        // either, the choice falls through to distance.
        if (candidates.empty()) {
            const grid_rect_t u = user.rect();
            const auto uc = stratum::grid_cell_centre(u);
            const auto pc = stratum::grid_cell_centre(p);
            const int want = dir8_from_vector(pc.x - uc.x, pc.y - uc.y);
            for (const target_area_t& a : areas_in) {
                const auto ac = stratum::grid_cell_centre(a.rect);
                if (dir8_from_vector(ac.x - uc.x, ac.y - uc.y) == want)
                    candidates.push_back(a);
            }
        }
        if (!candidates.empty())
            best = *largest_target_area(candidates);
    }
    if (!best) {
        std::vector<target_area_t> areas = areas_in;
        // Companions and the other side pass over areas that hold only units no rule acts on,
        // when another area holds one it does.
        if ((first_flag_byte(user) & 0x02) || second_flag_byte(user) != 0) {
            const bool some_only_inert = std::any_of(areas.begin(), areas.end(), [](const target_area_t& a) {
                return !a.units.empty() && std::none_of(a.units.begin(), a.units.end(), area_unit_live);
            });
            // Both conditions are needed: if no area held a live unit, filtering would leave
            // nothing to choose from.
            if (some_only_inert && first_area_with_live_unit(areas) != areas.end())
                keep_areas_with_live_unit(areas);
        }
        float best_d = 0.0f;
        for (const target_area_t& a : areas) {
            const float d = area_centre_distance2(user, a.rect);
            // The comparison is strict, so of two equally near areas the earlier one wins.
            // Distances are squared, which doesn't change their order.
            if (!best || d < best_d) {
                best = a;
                best_d = d;
            }
        }
    }
    if (!best)
        best = areas_in.front();
    out.chosen = true;
    out.rect = best->rect;
    out.cells = best->cells;
    out.units = best->units;
    return out;
}

} // namespace

effect_list_t make_action_effects(act::action_t& order, unit::unit_t& user, unit_snapshot_t& user_snapshot,
                                  effect_shared_t& shared, action_context_t& context,
                                  const std::vector<const info::skillinf_t*>& records,
                                  const info::skillinf_t* throw_record, snapshot_list_t& targets)
{
    effect_list_t effects;
    // Lifted before the effects are made, so they are built for a user already without these
    // conditions.
    if (user.has_passive(info::passive::condition_lift))
        lift_kind160_conditions(context, order, user_snapshot);
    // Chooses which attack flag lets a record inflict: bit 1 for a user of the second category on
    // a special record, bit 0 otherwise. A throw or an action with an origin uses bit 0.
    const bool alt_inflict = user.data && user.data->inflicts_by_second_category() && context.record &&
                             context.record->is_special() && !throw_record && !context.origin;
    bool attack_seen = false, inflict = false;
    for (const info::skillinf_t* rec : records) {
        effect_ptr e = make_action(order, user_snapshot, &shared, context, *rec, throw_record);
        if (!e)
            continue;
        if (effect_kind(*rec) == 2) {
            attack_seen = true;
            const uint8_t f = rec->attack_flags(0);
            if (alt_inflict ? (f & 0x02) : (f & 0x01))
                inflict = true;
        }
        effects.push_back(std::move(e));
    }
    auto add = [&](effect_ptr e) {
        if (e)
            effects.push_back(std::move(e));
    };
    // The records only set a flag, so the extra effect is added once, however many attacks ask for
    // it. A record whose effect could not be made doesn't count.
    if (inflict)
        add(make_action(order, user_snapshot, &shared, context, synthetic_effect_record(28), throw_record));
    // One holder is enough, be it the user or a target; the effect is then made once for the whole
    // action.
    bool reacts_to_marks = user.has_passive(info::passive::marked_condition_reaction);
    for (const snapshot_ptr& t : targets)
        reacts_to_marks =
            reacts_to_marks || (t && t->unit && t->unit->has_passive(info::passive::marked_condition_reaction));
    if (reacts_to_marks)
        add(make_bad_condition(order, user_snapshot, &shared, context, synthetic_effect_record(60),
                               throw_record));
    if (user.has_passive(info::passive::hug_reaction))
        add(make_hug_condition(order, user_snapshot, &shared, context, synthetic_effect_record(64),
                               throw_record));
    // The last argument is 1 only for the player with an attack among the effects; other friendly
    // users still get the effect, with 0.
    if (any_friendly(user) && !throw_record)
        add(make_auto_capture(order, user_snapshot, &shared, context, synthetic_effect_record(74), throw_record,
                              attack_seen && user.is_player() ? 1 : 0));
    // Reorders the caller's list, so it has to happen before the protocol walks it. The partition
    // is stable and keeps the order by distance within each side; one matching effect is enough.
    for (const effect_ptr& e : effects) {
        if (effect_kind(*e->effect) == 2 && (e->effect->attack_flags(1) & 0x10)) {
            stable_partition_by_side(targets);
            break;
        }
    }
    return effects;
}

namespace {

// Stage 2: the effect objects; their before-compute hooks run first in the protocol.
void build_effects(run_t& r, const std::vector<const info::skillinf_t*>& records)
{
    // The snapshot must be filled before the effects are made, since they are handed a reference
    // to it.
    unit_snapshot_init(r.user_snapshot, r.user_ref);
    r.effects = make_action_effects(r.order, r.user, r.user_snapshot, r.shared, r.context, records,
                                    is_throw(r) ? r.context.record : nullptr, r.targets);
}

bool immune_to_action(const unit::unit_t& u, int32_t action_id)
{
    return u.any_passive(info::passive::action_immunity, param_equals_visitor(action_id));
}

// The user's own entry is found first, also when the user is a target. The result is null for a
// unit the order has no entry for.
act::unit_t* entry_by_serial(act::action_t& order, uint32_t serial)
{
    if (order.user.unit == serial)
        return &order.user;
    auto it = order.subjects.find(serial);
    return it == order.subjects.end() ? nullptr : it->second.get();
}

act::unit_t* entry_of_unit(act::action_t& order, const unit::unit_t& u)
{
    return entry_by_serial(order, uint32_t(u.serial));
}

// Turns the live unit and the order's entry together so that rules and presentation agree. A
// negative direction means there is none to turn to, and both stay.
void turn_to_user(act::unit_t& entry, unit_snapshot_t& t, unit::unit_t& user)
{
    const int32_t d = facing_toward_user(t, user);
    if (d < 0)
        return;
    t.unit->dir = d;
    entry.facing = d;
}

// Stage 3, one target after the effects performed on it: the messages, the reactions, the
// conditions it carries now, the changes of its form, and its death or defeat.
void settle_target(run_t& r, const death_handler_t& handler, const std::deque<int32_t>& memory_cells,
                   bool has_source, bool performed, act::subject_t& entry, unit_snapshot_t& t)
{
    if (r.user_snapshot.changes.second_strike)
        r.result = 2;
    // A hit state below 2 is a target that was not hit; a throw may name it as missed.
    if (is_throw(r) && r.display->logs_throw_misses() && entry.hit_state < 2) {
        data::battle_message_t m = data::expand_text_tags(191, 0);
        unit::tagged_name(m, *t.unit);
        data::replace_skill_tag(m, uint32_t(r.display->id));
        log_line(r.order, finish(m));
    }
    // The player's own list of affected units. It grows from target to target and across both runs
    // of a split action, and is cleared when a new action starts.
    if (performed && r.display->notes_affected())
        if (auto* p = dynamic_cast<unit::player_unit_t*>(&r.user))
            p->action_hits.insert(t.unit->serial);
    // The source's action counts as without effect only if this target can't be affected by it and
    // none of the effects reaches any source.
    if (has_source && !t.changes.source_affectable && first_effect_reaching_any_source(r.effects) == r.effects.end()) {
        r.order.outcome = 1;
        entry.hit_state = 1;
        entry.shown_unaffected = true;
    }
    react_to_hit(r.order, r.context, r.user, t, entry, memory_cells);
    // A unit that already carries the condition is left alone. The ids before and after are
    // compared, so the orders show just what was added.
    if (t.changes.pending_condition && !t.unit->has_passive_id(0x24000015)) {
        const condition_list_t before = condition_ids(*t.unit);
        carry_condition(*t.unit, 0x24000015);
        emit_condition_change_orders(r.order, *t.unit, before, condition_ids(*t.unit), {}, 0, CL_TIMING(0));
        t.changes.conditions_changed = true;
    }
    if (const auto& scripted = rules_state().replacement_requests)
        scripted(t);
    // The changes of form come before the condition display and the death test, so both see the
    // unit as it is afterwards.
    transform_hit_unit(r.order, entry, t);
    divide_hit_unit(r.order, entry, t);
    burst_hit_unit(r.order, entry, t);
    if (t.changes.conditions_changed) {
        push_actor_condition_so(r.order, *t.unit);
        t.changes.conditions_changed = false;
    }
    // The user's flag is shared by all targets; clearing it keeps one change from being shown
    // again at the next target.
    if (r.user_snapshot.changes.conditions_changed) {
        push_actor_condition_so(r.order, r.user);
        r.user_snapshot.changes.conditions_changed = false;
    }
    remember_hidden_attacker(r.context, r.user, t);
    // An evader faces its attacker, unless an effect already turned it: a facing of -1 means not
    // turned yet. Actions that strike twice leave it as it stands.
    if ((t.changes.evaded_by_reaction || t.changes.evaded_by_chance) && !r.display->strikes_twice() &&
        !r.display->no_turn_to_face() && entry.facing == -1)
        turn_to_user(entry, t, r.user);
    // Remembers the target at which the user's own death mark first appeared; run_targets passes
    // it to the death handler for the user.
    if (r.order.user.doa != 0 && !r.first_target)
        r.first_target = t.unit_ref;
    const bool died =
        handler(r.order, entry, entry.doa, entry.dead_reason, &r.user, *t.unit, has_source, t.changes.killer);
    // Death goes before defeat, so a unit is never handled as both.
    if (!died && entry.defeat_value > 0 && r.battle) {
        // Commanders are only collected here. What their fall brings about waits until every
        // target is settled.
        if (second_flag_byte(*t.unit) & 0x02)
            r.defeats.fallen_commanders.insert(t.unit->serial);
        // Holds the unit past its removal from the battle, because the reward step still reads it.
        const unit_ptr keep = t.unit_ref;
        r.battle->remove_unit(uint32_t(t.unit->serial));
        // Rewards come from npc units; a companion that is defeated leaves without giving any.
        if (dynamic_cast<unit::npc_unit_t*>(t.unit) && !dynamic_cast<unit::valet_unit_t*>(t.unit))
            grant_defeat_rewards(r.order, &r.user, entry.defeat_value, *t.unit);
    }
}

// Friendly units beyond the targets lose their kind-160 conditions too.
void lift_friends_beyond_targets(run_t& r)
{
    if (!r.user.has_passive(info::passive::condition_lift) || !any_friendly(r.user) || !r.battle)
        return;
    // The friends are gathered first, so the lifting walks a list of its own and not the battle's
    // container.
    std::vector<unit_ptr> friends;
    for (const auto& [serial, u] : r.battle->units)
        if (u && any_friendly(*u) && u.get() != &r.user)
            friends.push_back(u);
    for (const unit_ptr& u : friends) {
        // A friend that is already a target keeps its one snapshot; a second would split the
        // changes noted for that unit. The others are added to the targets, so the hooks that
        // follow see them too.
        auto it = std::find_if(r.targets.begin(), r.targets.end(),
                               [&](const snapshot_ptr& t) { return t && t->unit == u.get(); });
        if (it != r.targets.end()) {
            lift_kind160_conditions(r.context, r.order, **it);
        } else {
            r.targets.push_back(make_unit_snapshot(u));
            lift_kind160_conditions(r.context, r.order, *r.targets.back());
        }
    }
}

// After an after-compute hook: the deaths it caused, and those of the units pushed along.
void check_deaths_after_hook(run_t& r, const death_handler_t& handler, bool has_source)
{
    for (const snapshot_ptr& t : r.targets) {
        if (!t || !t->unit)
            continue;
        // A target may have no entry, as a friend added late can. The user's own entry is passed
        // over because its death is handled once, at the end of run_targets.
        act::unit_t* entry = entry_of_unit(r.order, *t->unit);
        if (!entry || entry == &r.order.user)
            continue;
        handler(r.order, *entry, entry->doa, entry->dead_reason, &r.user, *t->unit, has_source, t->changes.killer);
        // The units pushed along by this one are tested again, in chain order.
        if (auto* subject = dynamic_cast<act::subject_t*>(entry))
            for (const act::pileup_t* node = subject->pileup.get(); node; node = node->pileup.get())
                recheck_entry_death(r.defeats, r.context, r.order, &r.user, has_source,
                                    entry_by_serial(r.order, node->unit));
    }
}

// Stage 3: the targets through the effect protocol with the pipeline's own steps, then the
// user's own death and what follows the action.
void run_targets(run_t& r)
{
    // The handler records into r.defeats, so run_on_units must have set the battle and the display
    // record there before.
    const death_handler_t handler = make_death_handler(r.context, r.defeats);
    const bool has_source = r.context.origin != nullptr || r.context.source_serial != 0;
    const int32_t action_id = r.context.record ? r.context.record->id : r.display->id;
    // Read once the before-compute hooks have run: they may change the user's passives.
    struct target_lists_t {
        std::deque<int32_t> memory_cells;
        std::vector<int32_t> required;
        std::vector<int32_t> excluded;
    };
    std::optional<target_lists_t> lists;
    bool performed = false;

    // The hooks share the locals above by reference, so they are only valid while this function
    // runs. before_target has to be called first for each target: it fills the lists that exempt
    // reads and resets performed.
    protocol_options_t steps;
    steps.before_target = [&](unit_snapshot_t& t) {
        if (!lists)
            lists = target_lists_t{user_cells_for_memory(*r.display, r.user),
                                   passive_values_for_record(r.user_snapshot, *r.display, r.options.require_mode,
                                                             info::passive::target_requires_ids),
                                   passive_values_for_record(r.user_snapshot, *r.display, r.options.exclude_mode,
                                                             info::passive::target_excludes_ids)};
        // From inside a refuge the user reaches only units on exactly its own rectangle. From
        // outside, a unit of one cell standing in a refuge can't be reached.
        if (r.user_in_refuge)
            t.changes.out_of_reach = !rects_equal(t.unit->rect(), r.user.rect());
        else
            t.changes.out_of_reach = single_cell(*t.unit) && r.battle && cell_holds_refuge(*r.battle, t.unit->rect());
        performed = false;
    };
    // Returning true spares the target the effects. A source that doesn't resolve hits exempts
    // every target before the other tests are asked.
    steps.exempt = [&](act::subject_t& entry, unit_snapshot_t& t) {
        if (has_source && !r.context.resolve_hits) {
            entry.shown_unaffected = true;
            return true;
        }
        return t.changes.out_of_reach || any_id_missing(lists->required, t) || none_of_ids_present(lists->excluded, t);
    };
    // Without effects there is nothing to walk through, and a unit immune to this very action id
    // skips them as well.
    steps.skip_walk = [&](unit_snapshot_t& t) { return r.effects.empty() || immune_to_action(*t.unit, action_id); };
    steps.after_walk = [&](act::subject_t&, unit_snapshot_t& t) {
        if (t.changes.evaded_by_reaction || t.changes.evaded_by_chance) {
            data::battle_message_t m = data::expand_text_tags(t.changes.evaded_by_reaction ? 209 : 210, 0);
            unit::tagged_name(m, *t.unit);
            log_line(r.order, finish(m));
        }
    };
    steps.after_perform = [&](act::subject_t& entry, unit_snapshot_t& t, action_t& e, bool acted) {
        performed = true;
        // Only the first effect that acted turns the target; after it the facing is no longer -1.
        if (acted && entry.facing == -1 && data::entry_kind_check(*e.effect))
            turn_to_user(entry, t, r.user);
    };
    steps.after_target = [&](act::subject_t& entry, unit_snapshot_t& t) {
        settle_target(r, handler, lists->memory_cells, has_source, performed, entry, t);
    };
    steps.before_after_compute = [&](snapshot_list_t&) { lift_friends_beyond_targets(r); };
    steps.after_hook = [&](snapshot_list_t&) { check_deaths_after_hook(r, handler, has_source); };
    r.phase = run_effect_protocol(r.order, r.effects, r.targets, steps);

    if (r.user_snapshot.changes.conditions_changed) {
        push_actor_condition_so(r.order, r.user);
        r.user_snapshot.changes.conditions_changed = false;
    }
    // The user's death comes after all targets, so an action that also kills its user still
    // reaches everyone in its area.
    handler(r.order, r.order.user, r.order.user.doa, r.order.user.dead_reason, r.first_target.get(), r.user, false,
            r.user_snapshot.changes.killer);
    // The unit held responsible for the user's fall is shown after the action.
    if (r.order.user.dead_reason == dead_by_killer && r.user_snapshot.changes.killer)
        if (entry_by_serial(r.order, uint32_t(r.user_snapshot.changes.killer->serial)))
            r.order.follow_ups.push_back(uint32_t(r.user_snapshot.changes.killer->serial));
    if (r.context.on_done)
        r.context.on_done(r.order.outcome);
    // Asked after the protocol, because the test reads which targets evaded.
    if (r.options.flick_out && r.display && r.display->flicks_weapon())
        *r.options.flick_out = flick_weapon_test(r.order, r.context, r.user, r.targets);
    // Last, because the set of fallen commanders is complete only now.
    if (!r.defeats.fallen_commanders.empty())
        resolve_commander_defeats(r.order, r.user, r.defeats.fallen_commanders, handler);
}

// The order's record of the user, the presentation and the warp; whether the user stands in a
// refuge.
void record_user_in_order(run_t& r, const info::skillinf_t& presentation, bool confused)
{
    act::action_t& order = r.order;
    unit::unit_t& user = r.user;
    // Taken again: a random facing has just turned the user.
    act::snapshot_unit(order.user, user);
    order.user.value_a = confused ? 1 : 0;
    order.user.value_b = r.options.user_mark == 1 ? 1 : 0;
    order.record = *r.display;
    order.run_flags = r.flags;
    order.from_source = r.context.origin != nullptr || r.context.source_serial != 0;
    order.param = r.context.order_extra;
    // The motion is settled in three steps: the presentation's id, then an override matched
    // against the presentation record, then the hug form. The hug form is matched against the
    // motion chosen so far, so both replacements can apply in turn.
    order.motion_id = uint32_t(presentation_id_of(presentation));
    if (r.options.warping)
        order.warp = warp_record_of(*r.options.warping, uint32_t(user.serial));
    if (user.has_passive(info::passive::motion_override)) {
        // Matched against the presentation record's own id.
        uint32_t id = uint32_t(presentation.id);
        if (replace_by_passive(user, info::passive::motion_override, id))
            order.motion_id = id;
    }
    // A unit held by a hug shows the kind-169 form of its presentation.
    if (!user.hug.second.expired() && user.has_passive(info::passive::hug_motion_override))
        replace_by_passive(user, info::passive::hug_motion_override, order.motion_id);
    if (r.battle && single_cell(user))
        r.user_in_refuge = cell_holds_refuge(*r.battle, user.rect());
}

// The areas the action may take: the fixed target's, or those the range resolves.
std::vector<target_area_t> action_areas(run_t& r, const action_modifiers_t& m)
{
    unit::unit_t& user = r.user;
    const action_context_t& context = r.context;
    // The range as the display record names it: the random ranges draw a new seed each use.
    uint32_t range_id = uint32_t(skill_area_id(*r.display));
    range_request_t request;
    bool refine = r.display->refines_targets();
    // The player's fixed attack shows its own range: the view replaces the range id and gives
    // the resolution flag and the request that go with it.
    if (context.record && context.record->is_special() && user.is_player() && user.has_fixed_attack()) {
        // The view is given the range id and may change it, so it must be asked before the range
        // is seeded below.
        unit::attack_view_t view;
        int32_t viewed = int32_t(range_id);
        user.attack_view(view, viewed);
        range_id = uint32_t(viewed);
        refine = view.flag;
        request.id = uint32_t(view.skill_id);
        request.boosts = std::move(view.area_boosts);
        request.flag = view.mark;
    }
    seeded_range_t area = seeded_range_for_skill(range_id, user);
    const uint32_t rid = area.id;
    // A committed action runs even when it reaches no unit. Everything that comes through
    // execute_action is committed, since it sets commit_empty to 1.
    r.committed = r.committed || r.options.commit_empty == 1 || rid == 0x220000F6u || rid == 0x220000F7u ||
                  rid == 0x220000FDu || r.options.warping != nullptr;

    std::vector<target_area_t> areas;
    // A fixed target skips the range: the area is the user's own rectangle, with that unit as its
    // single occupant wherever it stands.
    if (r.options.fixed_target) {
        areas.emplace_back(user.rect(), std::vector<unit_ref_t>{r.options.fixed_target});
        r.order.target_fixed = true;
    } else if (r.battle) {
        action_targets_t found;
        resolve_action_targets(found, context.record ? *context.record : *r.display, request, refine, user, user.dir,
                               r.committed, m.target_option != 0, false, area);
        areas = std::move(found.areas);
    }
    // A thrown item comes down within the area's rectangle. If none of an area's units lies under
    // it, the units are dropped but the area stays as a place to land.
    if (is_throw(r))
        for (target_area_t& a : areas) {
            const bool any = std::any_of(a.units.begin(), a.units.end(),
                                         [&](const unit_ptr& u) { return u && rects_overlap_(u->rect(), a.rect); });
            if (!any)
                a.units.clear();
        }
    return areas;
}

// The units of the chosen area the action reaches; a throw keeps those under its area.
std::vector<unit_ptr> area_units(const run_t& r)
{
    std::vector<unit_ptr> units = r.area.units;
    if (!is_throw(r))
        return units;
    // If the narrowing leaves nobody, the area's full list is kept. A thrower in a refuge passes
    // over units on its own rectangle.
    std::vector<unit_ptr> narrowed;
    for (const unit_ptr& u : units)
        if (u && rects_overlap_(u->rect(), r.area.rect) && !(r.user_in_refuge && rects_equal(u->rect(), r.user.rect())))
            narrowed.push_back(u);
    if (!narrowed.empty())
        units = std::move(narrowed);
    return units;
}

// The targets in order of distance from the user, the floor object the action discards, then
// the effects and the targets' stage.
void run_on_units(run_t& r, std::vector<unit_ptr> units, const std::vector<const info::skillinf_t*>& records)
{
    act::action_t& order = r.order;
    // The object waiting to be discarded is moved into the order, so it goes with this action and
    // can't be discarded again by the next one.
    if (r.battle && r.battle->pending_discard) {
        if (r.display->is_special()) {
            auto so = std::make_unique<act::discard_object_t<2>>();
            so->object = std::move(r.battle->pending_discard);
            order.suborders.push_back(std::move(so));
        } else {
            auto so = std::make_unique<act::discard_object_t<3>>();
            so->object = std::move(r.battle->pending_discard);
            order.suborders.push_back(std::move(so));
        }
        r.battle->pending_discard.reset();
    }
    const grid_rect_t ur = r.user.rect();
    // Units at equal distance keep the order in which the area listed them. Squared distances of
    // 4, 1 and 1 for units A, B and C give B, C, A.
    std::stable_sort(units.begin(), units.end(), [&](const unit_ptr& a, const unit_ptr& b) {
        return area_centre_distance2_rects(a->rect(), ur) < area_centre_distance2_rects(b->rect(), ur);
    });
    // Reversing the sorted list gives farthest first and swaps ties too: B, C, A becomes A, C, B.
    if (r.display->reverses_targets())
        std::reverse(units.begin(), units.end());
    // The snapshots are taken in target order, before the effects are built, since these read the
    // target list.
    for (const unit_ptr& u : units)
        r.targets.push_back(make_unit_snapshot(u));
    r.defeats.battle = r.battle;
    r.defeats.display_record = r.display;
    build_effects(r, records);
    run_targets(r);
}

} // namespace

int32_t run_action(act::order_list_t& orders, std::shared_ptr<act::action_t>& action_order, unit::unit_t& user,
                   bool confused, action_context_t& context, const action_modifiers_t* modifiers, uint8_t flags,
                   const run_options_t& options)
{
    rules_state_t& rs = rules_state();
    // An action can set off further ones. At the depth limit the innermost is skipped with 0 and
    // the caller's order pointer is left untouched; the message is logged only once per program
    // run.
    if (rs.action_depth >= max_action_depth) {
        static bool logged = false;
        if (!logged) {
            logged = true;
            log_printf_utf8("run_action: nested %d deep, the action is skipped", int(rs.action_depth));
        }
        return 0;
    }
    // Counts the nesting down again on every way out, including the early return without a record.
    struct depth_t {
        int32_t& d;
        explicit depth_t(int32_t& v) : d(v) { ++d; }
        ~depth_t() { --d; }
    } depth(rs.action_depth);

    // The order records the battle, the player, the record and the user from the start.
    const info::skillinf_t* display = context.second_record ? context.second_record : context.record;
    auto order = display ? make_action_order(user, context.order_extra, 0, *display) : std::make_shared<act::action_t>();
    // Handed out before the first return below, so the caller holds an order even if the action
    // turns out to have no record.
    action_order = order;
    run_t r{orders, order, *order, user, std::dynamic_pointer_cast<unit::unit_t>(user.weak_from_this().lock()), context,
            options, flags};
    r.battle = user.owner;
    r.x0 = user.x;
    r.y0 = user.z;
    r.player = r.battle ? r.battle->get_player() : nullptr;
    r.is_player = user.is_player();
    r.is_companion = !r.is_player && (first_flag_byte(user) & 0x02);
    r.display = display;
    if (!r.display)
        return 0;
    const info::skillinf_t& presentation = context.presentation_record ? *context.presentation_record : *r.display;
    // The target is held weakly by the context; if it is gone by now, the area is chosen without a
    // preference.
    unit_ptr preferred = std::dynamic_pointer_cast<unit::unit_t>(context.target.lock());

    action_modifiers_t m = modifiers ? *modifiers : pre_roll(user, context);
    if (m.random_facing) {
        // Seven values cover the seven directions other than the current one. Facing 3, a draw of
        // 3 becomes 7 and the others stand; facing 7, no draw matches and 0 to 6 are used as
        // drawn.
        int d = rule_uniform_int(rule_stream::facing, 0, 6);
        if (d == user.dir)
            d = 7;
        user.dir = d;
        confused = true;
        // A user turned at random acts even into empty space, and its intended target no longer
        // steers the choice of area.
        r.committed = true;
        preferred.reset();
    }
    // Has to follow the turn, so the order shows the new facing, and precede action_areas and
    // area_units, which use the refuge flag set here.
    record_user_in_order(r, presentation, confused);

    bool line_on_targets = false;
    // The second run of a split action lacks the announce flag, so the line appears once; a text
    // id of -1 silences it altogether.
    if ((flags & announce) && context.text_id != -1)
        announce_line(*order, user, context, *r.display, line_on_targets, r.throw_line);

    std::vector<target_area_t> areas = action_areas(r, m);
    const std::vector<const info::skillinf_t*> records = effect_records_of(*r.display);
    r.area = choose_area(areas, user, preferred);
    // Stored before the units are narrowed: the order shows the whole chosen area, also when it is
    // empty.
    order->area_rect = r.area.rect;
    order->area_cells = r.area.cells;
    std::vector<unit_ptr> units = area_units(r);
    if (line_on_targets && std::any_of(units.begin(), units.end(), area_unit_live)) {
        data::battle_message_t msg = data::expand_text_tags(161, 0);
        unit::tagged_name(msg, user);
        log_line(*order, finish(msg));
    }
    const bool valid_targets = !units.empty();
    // Tells the player's unit whether the action found anyone, also when a committed action goes
    // on without targets.
    if (auto* player = r.is_player ? dynamic_cast<unit::player_unit_t*>(&user) : nullptr)
        get_pc(*player).had_targets = valid_targets;
    // With no units and no commitment the effects are skipped, yet finish_run still closes the run
    // and gives its result.
    if (valid_targets || r.committed)
        run_on_units(r, std::move(units), records);
    return finish_run(r);
}

} // namespace tovel::battle::logic
