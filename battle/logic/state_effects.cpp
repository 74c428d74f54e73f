/*
 * Starts, renews and ends states that belong to the whole battle, and tells the deciders whether
 * doing so is worthwhile. The compute methods read turns, level and text from the effect's record,
 * write system->battle_state, and push a sub-order that shows the change, in most cases followed
 * by a log line. Alert and anacoustic share their code, with a traits record supplying the state's
 * holder, its texts and its sub-order. The applies functions read the same state without changing
 * it. The anacoustic effects also refresh the units' passives once the state has been written.
 */
#include "battle/logic/state_effects.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/log_orders.h"
#include "battle/act/suborders.h"
#include "battle/logic/action_context.h"
#include "battle/logic/condition_changes.h"
#include "battle/logic/effect_memo.h"
#include "battle/logic/grid_geometry.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/names.h"
#include "battle/unit/unit.h"
#include "data/battle_message.h"

namespace tovel::battle::logic {

namespace {

// Returns the optional itself by reference, so that callers can test, fill and reset the state
// through one function pointer.
std::optional<battle_state_t::alert_t>& alert_holder(system_t& battle)
{
    return battle.battle_state.alert;
}

std::optional<battle_state_t::alert_t>& anacoustic_holder(system_t& battle)
{
    return battle.battle_state.anacoustic;
}

void show_alert(act::action_t& order, bool on)
{
    auto so = std::make_unique<act::show_alert_so>();
    so->on = on;
    order.suborders.push_back(std::move(so));
}

void show_anacoustic(act::action_t& order, bool on)
{
    auto so = std::make_unique<act::show_anacoustic_so>();
    so->on = on;
    order.suborders.push_back(std::move(so));
}

// The cue of a source object (a trap) that acts for the player: the player's entry hears it.
constexpr int32_t cue_player_source = 13;

void cue_player_source_action(act::action_t& order, const action_context_t& context, const unit_snapshot_t* user)
{
    // Both conditions are needed: the action has an origin, and its user is the player. The cue
    // goes to the order's user entry, not to a target's.
    if (context.origin && user && user->unit && user->unit->is_player())
        order.user.trigger_types.push_back(cue_player_source);
}

tovel::shared_wstring battle_text(uint32_t id)
{
    return make_shared_wstring(data::expand_text_tags(id, 0).text);
}

bool in_refuge(const unit::unit_t& u)
{
    const stratum::grid_rect_t r = u.rect();
    // A unit must cover exactly one cell: x0 = 4 and x1 = 5 pass, while x1 = 6 does not. A unit
    // without a battle is in no refuge.
    if (!u.owner || r.x1 - r.x0 != 1 || r.y1 - r.y0 != 1)
        return false;
    return u.owner->cell_index.any_in_area_if(r, [](const std::shared_ptr<unit::object_t>& o) {
        return dynamic_cast<unit::ltrap_t*>(o.get()) && o->data && o->data->trap.subkind == 5;
    });
}

int32_t switch_on_applies(const alert_like_traits_t& traits, unit::unit_t& user, unit::unit_t& candidate)
{
    if (user.owner && traits.state_holder(*user.owner))
        return applies;
    // The comparison works as an exclusive or: with both in a refuge, or neither, the reach test
    // below decides.
    if (in_refuge(user) != in_refuge(candidate))
        return applies;
    return state_effect_reaches(user, candidate) ? applies_marked : applies;
}

int32_t switch_off_applies(const alert_like_traits_t& traits, unit::unit_t& user)
{
    // A user outside the friendly side gets no mark for ending the state, even while it runs.
    if (user.friendly_side() == 0)
        return applies;
    return user.owner && traits.state_holder(*user.owner) ? applies_marked : applies;
}

// A text naming the acting unit.
tovel::shared_wstring text_naming(uint32_t id, const unit_snapshot_t* user)
{
    data::battle_message_t m = data::expand_text_tags(id, 0);
    if (user && user->unit)
        unit::tagged_name(m, *user->unit);
    return make_shared_wstring(m.text);
}

// A longer state keeps its turns; a new one starts with the effect's.
bool renew_turns(std::optional<int32_t>& holder, int32_t turns)
{
    // With 5 turns left, an effect of 3 leaves 5 and an effect of 8 makes it 8. The result tells
    // the caller whether to use the renewed or the started text.
    if (holder) {
        *holder = std::max(*holder, turns);
        return true;
    }
    holder = turns;
    return false;
}

} // namespace

bool dark_kfh_t::compute(snapshot_list_t&)
{
    // Unlike loss and alert, darkness refuses an action with an origin even when resolve_hits is
    // set.
    if (data->origin || !system)
        return false;
    auto& dark = system->battle_state.dkfh;
    // Both sides start at 0, so the side that has not acted cannot raise the level shown.
    if (!dark)
        dark = std::pair<float, float>{0.0f, 0.0f};
    // The new value replaces this side's old one, even when it is lower. first belongs to the
    // friendly side; second takes the rest, including an action without a user unit.
    const float value = effect->state_value();
    const bool friendly = user && user->unit && user->unit->friendly_side() != 0;
    (friendly ? dark->first : dark->second) = value;
    auto so = std::make_unique<act::show_dark_so>();
    // With 0.3 for the friendly side and 0.5 for the other, 0.5 is shown; lowering the second to
    // 0.2 then shows 0.3.
    so->level = dark->second > dark->first ? dark->second : dark->first;
    so->key = 1;
    order->suborders.push_back(std::move(so));
    return true;
}

bool the_world_t::compute(snapshot_list_t&)
{
    if (data->origin || !system)
        return false;
    // The state is written before the text is chosen, because renew_turns reports whether time had
    // already been stopped.
    const bool renewed = renew_turns(system->battle_state.stw, effect->state_turns());
    tovel::shared_wstring text = text_naming(renewed ? 244 : 245, user);
    auto so = std::make_unique<act::the_world_so>();
    so->system = system;
    order->suborders.push_back(std::move(so));
    if (!text.empty())
        act::push_show_log_copy<4>(*order, text);
    return true;
}

bool loss_t::compute(snapshot_list_t&)
{
    // An action with an origin, such as a trap's, passes only when it resolves hits.
    if ((data->origin && !data->resolve_hits) || !system)
        return false;
    const bool renewed = renew_turns(system->battle_state.loss, effect->state_turns());
    tovel::shared_wstring text = text_naming(renewed ? 200 : 201, user);
    auto so = std::make_unique<act::show_loss_so>();
    so->flag = true;
    order->suborders.push_back(std::move(so));
    if (!text.empty())
        act::push_show_log_copy<4>(*order, text);
    cue_player_source_action(*order, *data, user);
    return true;
}

int32_t loss_applies(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t&, int32_t)
{
    // A running loss is tested first, so renewing it earns no mark however close the candidate
    // stands.
    if (user.owner && user.owner->battle_state.loss)
        return applies;
    return state_effect_reaches(user, candidate) ? applies_marked : applies;
}

bool state_effect_reaches(const unit::unit_t& user, const unit::unit_t& candidate)
{
    if (user.friendly_side() != 0 || candidate.foe_exempt() || candidate.hostile_side() != 0)
        return false;
    // Bit 0x02 of the hostile side skips the distance test: sides 2 and 3 reach at once, while
    // side 1 must be adjacent.
    if (user.hostile_side() & 0x02)
        return true;
    return rect_adjacent(user.rect(), candidate.rect());
}

int32_t alert_applies(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t&, int32_t)
{
    return switch_on_applies(alert_traits(), user, candidate);
}

int32_t anacoustic_applies(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t&, int32_t)
{
    return switch_on_applies(anacoustic_traits(), user, candidate);
}

int32_t dealert_applies(unit::unit_t& user, unit::unit_t&, const info::skillinf_t&, int32_t)
{
    return switch_off_applies(alert_traits(), user);
}

int32_t deanacoustic_applies(unit::unit_t& user, unit::unit_t&, const info::skillinf_t&, int32_t)
{
    return switch_off_applies(anacoustic_traits(), user);
}

const alert_like_traits_t& alert_traits()
{
    // The fields go by position: on kind, off kind, then started, renewed and ended text. The
    // started id is the higher of the first two, 148 against 147. Being static, the record
    // outlives the effects that keep a pointer to it.
    static const alert_like_traits_t traits{31, 52, 148, 147, 149, alert_holder, show_alert};
    return traits;
}

const alert_like_traits_t& anacoustic_traits()
{
    static const alert_like_traits_t traits{81, 82, 262, 261, 263, anacoustic_holder, show_anacoustic};
    return traits;
}

void refresh_all_passives(system_t& battle, act::action_t& order)
{
    // The shared set is reset before the units are touched, so that none of them is shown from the
    // old set.
    unit::reset_shared_passive_set();
    // The units are gathered first, so the second loop does not walk battle.units and the shared
    // pointers keep them alive while orders are pushed.
    std::vector<std::shared_ptr<unit::unit_t>> units;
    for (const auto& [serial, u] : battle.units)
        if (u)
            units.push_back(u);
    for (const auto& u : units) {
        u->invalidate_cache();
        push_actor_condition_so(order, *u);
    }
}

bool alert_like_t::compute(snapshot_list_t&)
{
    if (data->origin && !data->resolve_hits)
        return false;
    if (!system)
        return false;
    tovel::shared_wstring text;
    const int32_t text_id = effect->state_text_id();
    // A text id in the record replaces both the started and the renewed text; INT_MIN leaves the
    // choice to the traits.
    if (text_id != INT_MIN)
        text = battle_text(uint32_t(text_id));
    std::optional<battle_state_t::alert_t>& holder = traits->state_holder(*system);
    const int32_t turns = effect->state_turns();
    const float value = effect->state_value();
    const int32_t extra = effect->state_extra();
    if (holder) {
        // Only the turns keep the larger value; level and extra are overwritten. A state with 5
        // turns at level 0.5, met by 3 turns at 0.2, goes on for 5 turns at 0.2.
        holder->value = std::max(holder->value, turns);
        holder->level = value;
        holder->extra = extra;
        if (text_id == INT_MIN)
            text = battle_text(traits->renewed_text);
    } else {
        holder = battle_state_t::alert_t{turns, value, extra};
        if (text_id == INT_MIN)
            text = battle_text(traits->started_text);
    }
    traits->push_show(*order, true);
    if (!text.empty())
        act::push_show_log_copy<4>(*order, text);
    cue_player_source_action(*order, *data, user);
    return true;
}

bool dealert_like_t::compute(snapshot_list_t&)
{
    if (!system)
        return false;
    std::optional<battle_state_t::alert_t>& holder = traits->state_holder(*system);
    // With no state running there is nothing to show, and the effect reports that it did not act.
    if (!holder)
        return false;
    holder.reset();
    traits->push_show(*order, false);
    return true;
}

bool anacoustic_t::compute(snapshot_list_t& targets)
{
    // The state must be written before the refresh, so that the passives are rebuilt with it in
    // force. The refresh runs whatever compute returned, provided there is a battle.
    const bool acted = alert_like_t::compute(targets);
    if (system)
        refresh_all_passives(*system, *order);
    return acted;
}

bool deanacoustic_t::compute(snapshot_list_t& targets)
{
    // The state is cleared first, so the rebuilt passives no longer see it. The refresh also runs
    // when there was nothing to end.
    const bool acted = dealert_like_t::compute(targets);
    if (system)
        refresh_all_passives(*system, *order);
    return acted;
}

} // namespace tovel::battle::logic
