/*
 * Works out the EXP a defeated unit is worth, hands it to the player, the companions in battle and
 * the reserve valets, keeps the party's DP gauge, and builds the log lines and effects that
 * announce both. distribute_exp splits one value into three shares and passes them through
 * player_gain_exp and companion_gain_exp, which share one gain_context_t and report through
 * callbacks. DP gains go through add_dp, whose result show_dp_gain puts into an action and
 * change_dp_with_log into an order list. The level-up builders read the unit's present state, so
 * they must run after the change, with the old level noted beforehand.
 */
#include "battle/logic/experience.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "battle/act/action.h"
#include "battle/act/log_orders.h"
#include "battle/act/order_makers.h"
#include "battle/act/suborders.h"
#include "battle/act/unit_order_makers.h"
#include "battle/act/turn_order_makers.h"
#include "battle/logic/battle_walks.h"
#include "battle/logic/permissions.h"
#include "battle/logic/random.h"
#include "battle/logic/rule_records.h"
#include "battle/system/system.h"
#include "battle/unit/enemy.h"
#include "battle/unit/names.h"
#include "battle/unit/player.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet.h"
#include "data/level.h"
#include "data/battle_message.h"
#include "data/tuning.h"
#include "data/deviltry.h"
#include "data/formulas.h"
#include "data/game_state.h"
#include "data/valets.h"

namespace tovel::battle::logic {

namespace {

const info::difficultyinf_t& difficulty_of(const system_t* battle)
{
    return battle && battle->difficulty ? *battle->difficulty : data::current_difficulty();
}

// The dungeon serial of the battle's floor record (0 without one).
int32_t battle_dungeon(const system_t* battle)
{
    if (!battle)
        return 0;
    const info::floorinf_t* floor = tables::btFloorMarovel.find(battle->floor_info.floor_id);
    return floor ? floor->serial : 0;
}

// The share of base for one ratio entry: 0 when not positive, else at least 1.
int32_t share_of(double ratio, double base)
{
    const double v = ratio * base;
    // The negated test also sends a NaN product to 0.
    if (!(v > 0.0))
        return 0;
    // The limit is applied before the cast, because converting a larger double to int32_t is
    // undefined. A product of 0.4 gives 1, and 7.9 gives 7.
    return int32_t(std::max(1.0, std::min(std::trunc(v), double(INT32_MAX))));
}

// Adds in 64 bits and clamps, so a large gain sticks at the int32_t limit instead of overflowing.
int32_t add_capped(int32_t a, int64_t b)
{
    return int32_t(std::clamp<int64_t>(int64_t(a) + b, INT32_MIN, INT32_MAX));
}

// After a change, a best level that reached the cap from below keeps the EXP inside the band of
// the level reached.
void settle_at_cap(data::level_record_t& record, int32_t best_before, int32_t cap)
{
    if (best_before < cap && record.best_level >= cap)
        data::normalise_level_exp(record, 0);
}

// base_data wins over data when both are set. The result can be null, which enemy_exp_value takes
// as a base EXP of 0 with no halving.
const info::unitinf_t* construction_record(const unit::unit_t& u)
{
    return u.base_data ? u.base_data : u.data;
}

tovel::shared_wstring skill_line(uint32_t text_id, int32_t skill_id)
{
    data::battle_message_t m = data::expand_text_tags(text_id, 0);
    data::replace_skill_tag(m, uint32_t(skill_id));
    return make_shared_wstring(m.text);
}

// The rest of a gain that changed a level: the cap settles, the report, the first flag cleared.
void report_level_change(gain_context_t& context, unit::unit_t& gainer, data::level_record_t& record,
                         const data::level_change_t& change, int32_t before, int32_t best_before, int32_t cap,
                         const level_callback_t& level_cb)
{
    if (change.change == 0)
        return;
    // Settling comes before the callback, so a report that reads the record sees its final EXP.
    settle_at_cap(record, best_before, cap);
    if (level_cb && context.defeated)
        level_cb(gainer, *context.defeated, change, before, context.first_report);
    // Cleared even when no callback ran: the flag marks the first level change of the
    // distribution, not the first report made.
    context.first_report = false;
}

} // namespace

// Lowers the unit's level by a floor-dependent offset, then scales base_exp with the difference
// and adds a btLevel value. Level 30 with offset 10, base_exp 50 and a table value of 200 gives 20
// * 50 * 0.04 + 50 + 200 = 290; an exp_halving of 1 makes that 145.
double enemy_exp_value(const unit::unit_t& unit)
{
    const info::difficultyinf_t& d = difficulty_of(unit.owner);
    if (data::difficulty_fixes_levels(&d))
        return 0.0;
    const auto* enemy = dynamic_cast<const unit::enemy_unit_t*>(&unit);
    const int32_t level = enemy ? enemy->state_record().level : unit.level();
    const uint32_t floor_number = unit.owner ? unit.owner->floor_info.number_and_type & 0xFFFF : 0;
    // Two band tables sit in the difficulty record, chosen by a unit flag. A band takes four
    // bytes: a 16-bit upper floor bound, then a 16-bit offset. The first bound not below the floor
    // wins, so bands must ascend: with (5, 2) and (10, 8), floor 7 takes offset 8. A bound of 0
    // ends the list, and a floor past the last band keeps offset 0.
    const size_t table = (second_flag_byte(unit) & 0x02) != 0 ? 52 : 28;
    int32_t offset = 0;
    for (size_t i = 0; i < 6; ++i) {
        const int16_t bound = record_at<int16_t>(d, table + 4 * i);
        if (bound == 0)
            break;
        if (int32_t(bound) >= int32_t(floor_number)) {
            offset = record_at<int16_t>(d, table + 4 * i + 2);
            break;
        }
    }
    const int64_t diff = int64_t(level) - offset;
    const info::unitinf_t* record = construction_record(unit);
    double h = record ? record->unit.base_exp : 0.0;
    if (std::isnan(h))
        h = 0.0;
    double v;
    if (diff <= 1) {
        v = std::fabs(h) + 1.0;
    } else {
        double b = 0.0;
        if (tables::btLevel.size() > 0) {
            // diff is at least 2 here, so the index cannot be negative; differences beyond the
            // table use its last row.
            const int64_t last = int64_t(tables::btLevel.size()) - 1;
            b = tables::btLevel[size_t(std::min(diff, last))].base_value;
        }
        v = std::ceil(double(diff) * h * 0.04 + h + b);
    }
    const int8_t s = record ? record->unit.exp_halving : 0;
    if (s > 0)
        v = v / std::ldexp(1.0, s);
    // A negative base_exp can pull the formula below zero, so such units are raised to at least 1
    // and rounded down, after the halving.
    if (h < 0.0)
        v = std::floor(std::max(v, 1.0));
    // The dungeon factors come last, so the result may carry a fraction; distribute_exp truncates
    // when it forms the shares.
    const int32_t dungeon = battle_dungeon(unit.owner);
    if (dungeon == 0x25100008 || dungeon == 0x25100009)
        v *= tuning::first_dungeons_exp_factor();
    else if (dungeon == 0x2510000A)
        v *= tuning::third_dungeon_exp_factor();
    return v;
}

void player_gain_exp(gain_context_t& context, unit::player_unit_t& player, int32_t amount,
                     const exp_callback_t& exp_cb, const level_callback_t& level_cb)
{
    if (amount < 1)
        return;
    // Runs before the cap test, so a player already at the cap still has the EXP reported although
    // none is added.
    if (exp_cb && context.defeated)
        exp_cb(player, *context.defeated, amount);
    const int32_t cap = data::level_cap(0);
    if (player.level() >= cap)
        return;
    // Both levels must be read before gain_exp changes them: one goes to the report, the other
    // tells settle_at_cap whether the cap was just reached.
    const int32_t before = player.level();
    const int32_t best_before = player.best_level();
    const data::level_change_t change = player.gain_exp(amount);
    report_level_change(context, player, data::player_level_for_write(), change, before, best_before, cap, level_cb);
}

void companion_gain_exp(gain_context_t& context, unit::unit_t& companion, int32_t amount,
                        const exp_callback_t& exp_cb, const level_callback_t& level_cb)
{
    if (amount < 1)
        return;
    if (exp_cb && context.defeated)
        exp_cb(companion, *context.defeated, amount);
    data::valet_record_t* record = data::find_valet(companion.data_id());
    const int32_t cap = data::valet_max_level();
    if (!record || record->level >= cap)
        return;
    const int32_t before = record->level;
    const int32_t best_before = record->best_level;
    const data::level_change_t change = data::set_level_from_exp(*record, add_capped(record->exp, amount), cap);
    // distribute_exp reads the best EXP back to limit what a reserve valet gains.
    data::record_valet_best_exp(*record);
    // Cached values are dropped before the report, so the callback does not read figures of the
    // old level.
    if (change.change == 2)
        companion.invalidate_cache();
    report_level_change(context, companion, *record, change, before, best_before, cap, level_cb);
}

void distribute_exp(system_t& battle, unit::unit_t* killer, unit::unit_t& defeated, const exp_callback_t& exp_cb,
                    const level_callback_t& level_cb, double exp)
{
    const double base = exp * record_at<float>(difficulty_of(&battle), 20);
    // Stops on zero, negative and NaN, which includes the 0 that enemy_exp_value gives when the
    // difficulty fixes levels.
    if (!(base > 0.0))
        return;
    gain_context_t context;
    context.defeated = &defeated;
    int32_t player_share, companion_share, reserve_share;
    // These flags on the defeated unit give all three groups the full amount, whoever made the
    // kill.
    if ((second_flag_byte(defeated) & 0x06) != 0) {
        player_share = companion_share = reserve_share = std::max(1, int32_t(std::min(std::trunc(base), 2147483647.0)));
    } else {
        // The side that made the kill gets the killer share in place of its usual one; with no
        // killer both keep their usual shares. With base 101, a killer share of 0.5 and a
        // companion share of 0.3, a kill by the player gives 50 to the player and 30 to a
        // companion.
        const uint8_t killer_side = killer ? first_flag_byte(*killer) : 0;
        const double own = tuning::killer_exp_share();
        player_share = share_of((killer_side & 1) ? own : tuning::player_exp_share(), base);
        companion_share = share_of((killer_side & 2) ? own : tuning::companion_exp_share(), base);
        reserve_share = share_of(tuning::reserve_exp_share(), base);
    }
    std::shared_ptr<unit::player_unit_t> player = battle.get_player();
    // A player below 1 HP gets nothing. The player goes first, so a level change here takes the
    // first report ahead of the valets.
    if (player && player->hp() >= 1.0)
        player_gain_exp(context, *player, player_share, exp_cb, level_cb);

    // The ids are copied out first, because the loop below changes valet records and runs
    // callbacks.
    std::vector<int32_t> ids;
    for (const auto& [id, record] : data::valets().ensure_decoded())
        if (record.flag == 0)
            ids.push_back(id);
    const int32_t cap = data::valet_max_level();
    for (int32_t id : ids) {
        if (system_t::unit_ptr unit = battle.unit_by_id(id, true)) {
            companion_gain_exp(context, *unit, companion_share, exp_cb, level_cb);
            continue;
        }
        data::valet_record_t* record = data::find_valet(id);
        if (!record || record->level >= cap)
            continue;
        const auto& best_map = data::best_exp_map().ensure_decoded();
        const auto found = best_map.find(id);
        const int64_t best = found == best_map.end() ? 0 : found->second;
        // A reserve valet behind its best EXP catches up faster. With EXP 100, best 120, reserve
        // share 10 and companion share 50, the target is min(130, 150), a gain of 30; once EXP
        // equals the best, the gain is only 10. The outer max grants 1 even when the target is not
        // above the present EXP.
        const int64_t gain = std::max<int64_t>(
            1, std::min(best + reserve_share, int64_t(record->exp) + companion_share) - record->exp);
        const int32_t best_before = record->best_level;
        const data::level_change_t change = data::set_level_from_exp(*record, add_capped(record->exp, gain), cap);
        // Reserve valets make no report, yet their level change still uses up the first-report
        // flag.
        if (change.change != 0)
            context.first_report = false;
        settle_at_cap(*record, best_before, cap);
    }
}

// ---- DP ----

float dp_cap()
{
    const auto table = data::build_deviltry_skills(99);
    return table ? float(table->max_cost) : 0.0f;
}

// DP gained per point at the given gauge. The slope used is the one under the first key above the
// truncated gauge: with keys 100 and 300, a gauge of 99.9 uses the slope at 100, a gauge of 100
// uses the one at 300, and so does 350, being past the end.
float dp_rate(float current)
{
    const auto table = data::build_deviltry_skills(99);
    if (!table || table->cost_slopes.empty())
        return 0.0f;
    // The upper limit is the largest float below 2^31, so the cast cannot overflow; NaN counts as
    // 0.
    const int32_t key = std::isnan(current) ? 0 : int32_t(std::clamp(current, -2147483648.0f, 2147483520.0f));
    const auto it = table->cost_slopes.upper_bound(key);
    return it != table->cost_slopes.end() ? it->second : table->cost_slopes.rbegin()->second;
}

namespace {

int32_t truncated_dp(float dp, float cap)
{
    // A negative cap counts as 0 to keep the clamp bounds in order. The fraction is dropped, so a
    // gauge of 12.9 shows 12.
    const float v = clamp_float(std::isnan(dp) ? 0.0f : dp, 0.0f, std::max(cap, 0.0f));
    return int32_t(std::min(v, 2147483520.0f));
}

} // namespace

int32_t shown_dp()
{
    return truncated_dp(unit::party_gauge_raw(), dp_cap());
}

// Raises the gauge and lists the skills this made usable. The rate at the starting gauge applies
// to the whole amount, even across a slope boundary: 20 points at rate 2 from 90 give 130, or 120
// if that is the cap.
dp_result_t add_dp(unit::player_unit_t& player, int32_t amount)
{
    const float cap = dp_cap();
    const float current = unit::party_gauge_raw();
    float next = float(amount) * dp_rate(current) + std::max(current, 0.0f);
    next = std::min(next, cap);
    dp_result_t result;
    // Typically a gauge already at the cap; changed stays unset and the callers then show nothing.
    if (next == current) {
        player.dp_busy = 0;
        return result;
    }
    // The skills not yet usable must be collected before the gauge is written, since the test
    // after the write picks the new ones from this list. If dp_busy is already set, the existing
    // list is used as it stands.
    if (!player.dp_busy) {
        player.dp_busy = 1;
        player.dp_pending.clear();
        for (const info::deviltryinf_t& d : tables::btDeviltry)
            if (const info::skillinf_t* skill = tables::btSkill.find(d.skill_id))
                if (skill->id == d.skill_id && !unit_can_use_dp_skill(player, *skill, true))
                    player.dp_pending.push_back(skill);
    }
    unit::set_party_gauge(next);
    for (const info::skillinf_t* skill : player.dp_pending)
        if (unit_can_use_dp_skill(player, *skill, true))
            result.skills.push_back(skill->id);
    result.dp = truncated_dp(next, cap);
    result.changed = true;
    player.dp_busy = 0;
    return result;
}

// Takes the per-turn drain, but only while a live unit of the kind the walk looks for exists.
// changed is set even if the gauge was already at 0, so it means that the drain applied, not that
// the value moved.
dp_drain_t drain_dp(system_t& battle)
{
    dp_drain_t result;
    if (!any_live_kind134_unit(battle.every_unit_map(), battle.every_unit_walk_depth))
        return result;
    const float cap = dp_cap();
    const float current = unit::party_gauge_raw();
    const float next = clamp_float(current - float(tuning::dp_drain_per_turn()), 0.0f, std::max(cap, 0.0f));
    if (next != current)
        unit::set_party_gauge(next);
    result.dp = truncated_dp(next, cap);
    result.changed = true;
    // Below 1 the shown DP is 0, so the units living on it are listed: 10.5 less a drain of 10
    // leaves 0.5 and fills the list.
    if (next < 1.0f) {
        std::vector<std::shared_ptr<unit::unit_t>> consumers;
        collect_live_kind134_units(battle.every_unit_map(), battle.every_unit_walk_depth, consumers);
        for (const auto& unit : consumers)
            result.consumers.push_back(unit->serial);
    }
    return result;
}

void push_change_dp_order(act::order_list_t& orders, int32_t dp, const unit::unit_t* unit)
{
    auto order = std::make_shared<act::change_dp_t>();
    order->dp = std::max(dp, 0);
    // Without a unit to attach to, the order is marked as not waiting.
    if (unit)
        order->unit = uint32_t(unit->serial);
    else
        order->wait = false;
    orders.push_back(order);
}

// Adds the DP at once and queues only its display on the host; without a player neither happens.
void show_dp_gain(act::action_t& host, int32_t amount)
{
    system_t* battle = const_cast<system_t*>(host.system);
    std::shared_ptr<unit::player_unit_t> player = battle ? battle->get_player() : nullptr;
    if (!player)
        return;
    const dp_result_t r = add_dp(*player, amount);
    if (!r.changed)
        return;
    auto so = std::make_unique<act::show_dp_t>();
    so->dp = std::max(r.dp, 0);
    host.suborders.push_back(std::move(so));
    for (int32_t id : r.skills) {
        tovel::shared_wstring line = skill_line(145, id);
        act::push_show_log<7>(host, line);
    }
}

void change_dp_with_log(act::order_list_t& orders, const unit::unit_t* unit, int32_t amount)
{
    system_t* battle = unit ? unit->owner : nullptr;
    std::shared_ptr<unit::player_unit_t> player = battle ? battle->get_player() : nullptr;
    if (!player)
        return;
    const dp_result_t r = add_dp(*player, amount);
    if (!r.changed)
        return;
    // The gauge order goes ahead of the lines naming the skills it unlocked.
    push_change_dp_order(orders, r.dp, unit);
    for (int32_t id : r.skills)
        orders.push_back(std::shared_ptr<act::order_t>(act::make_act_log_order(skill_line(145, id))));
}

// ---- level-up presentation ----

std::vector<tovel::shared_wstring> new_skill_messages(const unit::unit_t& unit, int32_t old_level, int32_t new_level)
{
    std::vector<tovel::shared_wstring> out;
    std::set<int32_t> known;
    for (const data::skill_list_element_t& e : data::collect_master_ranges(unit.data_id(), old_level, 0))
        if (e.entry)
            known.insert(e.entry->skill_id);
    // Inserting into the same set drops both skills known at the old level and repeats within the
    // new list: known {1, 2} and new {1, 2, 5, 5} give one line, for 5.
    for (const data::skill_list_element_t& e : data::collect_master_ranges(unit.data_id(), new_level, 0))
        if (e.entry && known.insert(e.entry->skill_id).second)
            out.push_back(skill_line(5, e.entry->skill_id));
    return out;
}

levelup_lines_t levelup_messages(const data::level_change_t& result, const unit::unit_t& unit, int32_t level_before)
{
    levelup_lines_t out;
    if (result.change == 0)
        return out;
    data::battle_message_t m = data::expand_text_tags(result.change > 0 ? 3 : 4, 0);
    unit::tagged_name(m, unit);
    out.lines.push_back(make_shared_wstring(m.text));
    std::vector<tovel::shared_wstring> skills;
    // The player's skill range comes from the change record, while a companion's runs from
    // level_before to the level the unit has now.
    const uint8_t side = first_flag_byte(unit);
    if ((side & 1) != 0 && result.change >= 2 && result.from < result.to)
        skills = new_skill_messages(unit, result.from, result.to);
    else if ((side & 2) != 0 && unit.level() > level_before)
        skills = new_skill_messages(unit, level_before, unit.level());
    if (!skills.empty()) {
        out.lines.insert(out.lines.end(), skills.begin(), skills.end());
        // The rect is stored only when skills were learned, so the extra effect is tied to new
        // skills and not to the level change alone.
        out.rects[uint32_t(unit.serial)] = unit.rect();
    }
    return out;
}

void push_show_levelup(act::action_t& host, const unit::unit_t& unit, int32_t marks, bool with_sound)
{
    auto so = std::make_unique<act::show_levelup_t>();
    so->flags = first_flag_byte(unit);
    so->unit = uint32_t(unit.serial);
    so->rect = unit.rect();
    so->level = unit.level();
    so->hp = unit.effective_hp();
    so->hp_max = unit.max_hp();
    so->footer_flag = unit.is_hp_low() ? 1 : 0;
    so->marks = marks;
    so->with_sound = with_sound;
    host.suborders.push_back(std::move(so));
}

void push_levelup_suborders(act::action_t& host, const unit::unit_t& unit, const data::level_change_t& result,
                            int32_t level_before, bool with_sound)
{
    // Pushed even for a change of 0, in which case no lines or effects follow.
    push_show_levelup(host, unit, result.change, with_sound);
    levelup_lines_t lines = levelup_messages(result, unit, level_before);
    for (tovel::shared_wstring& line : lines.lines)
        act::push_show_log<8>(host, line);
    for (const auto& [serial, rect] : lines.rects) {
        auto effect = std::make_unique<act::singly_so>();
        effect->effect = 345;
        // Both ends of the effect are the same unit, so it plays on the spot.
        effect->first_unit = effect->second_unit = serial;
        effect->first_rect = effect->second_rect = rect;
        effect->offset = 0.1;
        host.suborders.push_back(std::move(effect));
    }
}

// The order-list counterpart of push_levelup_suborders, in the same sequence: level figures, log
// lines, then the new-skill effect.
void push_levelup_orders(act::order_list_t& orders, const unit::unit_t& unit, const data::level_change_t& result,
                         int32_t level_before)
{
    orders.push_back(act::make_change_lv_order(unit, nullptr, unit.level(), unit.effective_hp(), unit.max_hp(),
                                               result.change, unit.is_hp_low() ? 1 : 0, false));
    const levelup_lines_t lines = levelup_messages(result, unit, level_before);
    for (const tovel::shared_wstring& line : lines.lines)
        orders.push_back(act::make_log_order(unit, line));
    for (const auto& [serial, rect] : lines.rects)
        orders.push_back(std::shared_ptr<act::order_t>(act::make_unit_singly_od(serial, 345, int32_t(serial), rect, 0.0)));
}

} // namespace tovel::battle::logic
