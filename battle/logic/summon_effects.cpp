/*
 * Carries out the three companion summons for one action, reporting failure as false. Each compute
 * clears the targets, works out which companions leave or come, and hands the field work to
 * withdraw_units and summon_valet. Random choices run on a private copy from companion_draws, so
 * the stored stream moves the same distance however many numbers a use consumes. In s_summon_t the
 * order of steps matters: settle the id, test the floor and the place, register the level,
 * withdraw, then summon.
 */
#include "battle/logic/summon_effects.h"

#include <algorithm>
#include <climits>

#include "battle/act/action.h"
#include "battle/act/log_orders.h"
#include "battle/logic/condition_add.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/rule_streams.h"
#include "battle/logic/rules_state.h"
#include "battle/logic/target_sets.h"
#include "battle/logic/valet_arrival.h"
#include "battle/system/system.h"
#include "battle/unit/hug.h"
#include "battle/unit/valet.h"
#include "data/battle_message.h"
#include "data/bt_param.h"
#include "data/dungeon_record.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "data/valets.h"

namespace tovel::battle::logic {

namespace {

// Null for 0, for -1 and when the row found carries another id, so a non-null result vouches for
// exactly the id asked.
const info::unitinf_t* unit_record(int32_t id)
{
    const info::unitinf_t* r = id != 0 && id != -1 ? tables::btUnit.find(id) : nullptr;
    return r && r->id == id ? r : nullptr;
}

const info::conditioninf_t* condition_of(int32_t id)
{
    const info::conditioninf_t* c = id != 0 ? tables::btCondition.find(id) : nullptr;
    return c && c->id == id ? c : nullptr;
}

// The no-summon floor refuses with text 241 naming the companion.
bool refused_by_floor(act::action_t& order, int32_t id)
{
    if (!rules_state().floor_no_summon)
        return false;
    data::battle_message_t m = data::expand_text_tags(241, 0);
    data::replace_unit_tag_by_side(m, uint32_t(id));
    tovel::shared_wstring line = make_shared_wstring(m.text);
    act::push_show_log<5>(order, line);
    return true;
}

// Whether the companion of the id can join once the listed companions have left: a player, a
// btUnit record, and no live unit of the id other than those leaving.
bool can_join_after(system_t& battle, int32_t id, const unit_list_t& leaving)
{
    if (!unit_record(id) || !battle.get_player())
        return false;
    // A unit of the id already on the field is no obstacle when it is one of those leaving; the
    // comparison is by object, not by id.
    auto present = battle.unit_by_id(id, true);
    return !present || std::find(leaving.begin(), leaving.end(), present) != leaving.end();
}

// The id drawn from the skill's btParam list: kinds that consume DP or are in the party's list,
// those not yet in the battle first; -1 when nothing qualifies.
int32_t draw_listed_id(system_t& battle, int32_t record_id)
{
    const data::weighted_unit_list_t all = data::resolve_unit_entries(data::find_bt_param(record_id & ~0x800000), 0);
    std::vector<weighted_entry_t> usable;
    for (const data::weighted_unit_t& e : all.entries)
        if (e.unit && (e.unit->consumes_dp() || data::is_valet(e.unit->id)))
            usable.push_back({e.weight, e.unit->id});
    std::vector<weighted_entry_t> absent;
    for (const weighted_entry_t& e : usable)
        if (!battle.has_unit(e.value, false))
            absent.push_back(e);
    // When every usable companion is already on the field the draw falls back to them, and
    // can_join_after then accepts one that is among those leaving.
    const std::vector<weighted_entry_t>& chosen = absent.empty() ? usable : absent;
    if (chosen.empty())
        return -1;
    // The total must match the weights drawn from: 5, 3 and 2 total 10, but with the 2 filtered
    // out the sum is taken again as 8. Equal sizes prove that nothing was dropped.
    const double total = chosen.size() == all.entries.size()
                             ? all.total
                             : sum_weights(chosen.data(), chosen.data() + chosen.size(), 0.0);
    // Taken only once there is something to draw, so an empty list leaves the stored stream where
    // it was.
    xorshift32_t draws = companion_draws();
    return weighted_pick_xorshift32_total(draws, chosen, total);
}

void shuffle_ids(xorshift32_t& engine, std::vector<int32_t>& ids)
{
    // Element i swaps with one at 0 to i, so three ids take two draws, below 2 and below 3, and a
    // list of one takes none.
    for (size_t i = 1; i < ids.size(); ++i) {
        const uint32_t j = xorshift32_below(engine, uint32_t(i + 1));
        if (j != i)
            std::swap(ids[i], ids[j]);
    }
}

} // namespace

xorshift32_t companion_draws()
{
    xorshift32_t copy = load_rule_engine(rule_stream::companion_summon);
    xorshift32_t stored = copy;
    // The copy returned has not been stepped, so its first number comes from the state that was
    // stored; the next use starts one step later.
    stored();
    store_rule_engine(rule_stream::companion_summon, stored);
    return copy;
}

// A result of -1 does not undo the registration: add_valet has already run, and only the level
// record is left alone.
int32_t set_valet_level_record(int32_t id, const data::level_record_t& level)
{
    const data::valet_join_t join = data::add_valet(id, INT32_MAX);
    if (!join.record)
        return 0;
    const info::unitinf_t* r = unit_record(join.record->id);
    if (!r || !r->takes_summoned_level())
        return -1;
    data::assign_valet_level(*join.record, level);
    return 1;
}

data::level_record_t summoned_valet_level(const action_t& effect, const unit::unit_t& anchor)
{
    if (effect.effect->arrival_from_player() && effect.system && effect.system->get_player())
        return data::player_level();
    if (const auto* valet = dynamic_cast<const unit::valet_unit_t*>(&anchor))
        return unit::valet_record(*valet);
    if (anchor.is_player())
        return data::player_level();
    data::level_record_t r;
    data::set_capped_level(r, 0x7FFF, anchor.level(), 0);
    return r;
}

void register_summoned_valet(int32_t id, const action_t& effect, const unit::unit_t& anchor)
{
    set_valet_level_record(id, summoned_valet_level(effect, anchor));
}

bool summon_t::compute(snapshot_list_t& targets)
{
    targets.clear();
    const int32_t id = data->value;
    if (!system || !user->unit || refused_by_floor(*order, id))
        return false;
    unit_list_t companions = system->find_units(false);
    withdraw_units(*system, *order, companions, false);
    const stratum::grid_rect_t centre = user->unit->rect();
    unit::valet_unit_t* made = summon_valet(*system, *order, targets, id, 0, &centre, nullptr, 0, 0, nullptr);
    if (!made)
        return false;
    order->area_rect = made->rect();
    return true;
}

bool s_summon_t::compute(snapshot_list_t& targets)
{
    targets.clear();
    if (!system || !user->unit)
        return false;
    unit_list_t companions = system->find_units(false);
    unit_list_t dismissed = companions;
    // With at least one DP-consuming companion up, the use is a dismissal: only those leave, the
    // targets stay empty and the result is still true.
    keep_live_kind134_units(dismissed);
    if (!dismissed.empty()) {
        withdraw_units(*system, *order, dismissed, false);
        return true;
    }
    const int32_t record_id = effect->id;
    // -1 asks for a draw. If the draw also yields -1, the zero test lets it by and can_join_after
    // at the latest turns it away, since unit_record rejects -1.
    int32_t id = effect->summoned_unit_id();
    if (id == -1)
        id = draw_listed_id(*system, record_id);
    if (id == 0)
        return false;
    if (refused_by_floor(*order, id))
        return false;
    // Nobody leaves for a companion that could not take their place.
    if (!can_join_after(*system, id, companions))
        return false;
    // The front companion supplies the level source, the preferred cell and the name id, all read
    // before withdraw_units sends it away. Without companions the user is the level source and no
    // cell is preferred.
    const unit::unit_t& anchor = companions.empty() ? *user->unit : *companions.front();
    stratum::grid_point_t preferred{INT_MIN, INT_MIN};
    int32_t source_name = 0;
    if (!companions.empty()) {
        const std::shared_ptr<unit::hug_t> link = unit::lock_link(anchor);
        preferred = link && unit::lock_link_first(anchor) ? unit::hug_anchor(*link)
                                                          : stratum::grid_point_t{anchor.x, anchor.z};
        source_name = anchor.data ? anchor.data->id : 0;
    }
    register_summoned_valet(id, *this, anchor);
    withdraw_units(*system, *order, companions, true);
    const stratum::grid_rect_t centre = user->unit->rect();
    snapshot_ptr snapshot;
    unit::valet_unit_t* made =
        summon_valet(*system, *order, targets, id, record_id, &centre, companions.empty() ? nullptr : &preferred,
                     effect->arrival_from_player() ? 2 : 1, source_name, &snapshot);
    if (!made)
        return false;
    if (const info::conditioninf_t* c = condition_of(effect->summon_condition_id())) {
        const condition_add_result r = add_condition_to_unit(*made, *made, *c, 0, duration_unset, 0);
        present_added_condition(*order, nullptr, nullptr, *snapshot, *c, r.before, true);
    }
    order->area_rect = made->rect();
    return true;
}

bool r_summon_t::compute(snapshot_list_t& targets)
{
    targets.clear();
    if (!system || !user->unit)
        return false;
    std::vector<int32_t> candidates;
    for (const auto& [id, record] : data::valets().ensure_decoded())
        if (!record.flag && !system->has_unit(id, false))
            candidates.push_back(id);
    // Stepped before the empty test, so a use that finds nobody still moves the stored stream.
    xorshift32_t draws = companion_draws();
    if (candidates.empty())
        return false;
    shuffle_ids(draws, candidates);
    const int32_t condition_id = effect->summon_condition_id();
    const info::conditioninf_t* condition = condition_id != 0 ? condition_of(condition_id) : nullptr;
    // Set before the first attempt, so it stays set even if no companion can be placed.
    data::dungeon_record().edit().summon_mark = true;
    const stratum::grid_rect_t centre = user->unit->rect();
    const int32_t wanted = effect->summon_count();
    int32_t count = 0;
    // A companion that cannot be placed is used up without counting: with 2 wanted and 4
    // candidates, one failure means three are popped. One arrival is enough for true.
    while (count < wanted && !candidates.empty()) {
        const int32_t id = candidates.back();
        candidates.pop_back();
        unit::valet_unit_t* made =
            summon_valet(*system, *order, targets, id, effect->id, &centre, nullptr, 0, 1, nullptr);
        if (!made)
            continue;
        if (condition)
            add_condition_to_unit(*made, *made, *condition, 0, effect->summon_condition_duration(), 0);
        ++count;
    }
    return count > 0;
}

} // namespace tovel::battle::logic
