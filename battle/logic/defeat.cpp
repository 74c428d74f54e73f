/*
 * Pays out what a defeat is worth and records how the battle ended for the player.
 * on_unit_defeated holds the rules for rewards and reports through callbacks; emit_defeat_orders
 * and emit_defeat_suborders supply callbacks that write stand-alone orders or sub-orders of an
 * action, so both paths share one set of rules. grant_defeat_rewards is a separate, smaller payout
 * for a defeat inside an action. Money, youriki, the battle result and the departure record go
 * straight into the saved game data, while captures and dropped items go into the battle. The last
 * functions show the conditions that a fallen unit leaves on others.
 */
#include "battle/logic/defeat.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <set>

#include "battle/act/action.h"
#include "battle/act/log_orders.h"
#include "battle/act/order_makers.h"
#include "battle/act/orders.h"
#include "battle/act/suborders.h"
#include "battle/act/turn_order_makers.h"
#include "battle/logic/condition_add.h"
#include "battle/logic/condition_changes.h"
#include "battle/logic/controllers.h"
#include "battle/logic/darkness.h"
#include "battle/logic/effect.h"
#include "battle/logic/experience.h"
#include "battle/logic/grid_geometry.h"
#include "battle/logic/passive_visitors.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/rule_streams.h"
#include "battle/logic/rules_state.h"
#include "battle/logic/step_tests.h"
#include "battle/system/system.h"
#include "battle/unit/enemy.h"
#include "battle/unit/lower.h"
#include "battle/unit/names.h"
#include "battle/unit/player.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_class.h"
#include "battle/unit/valet.h"
#include "data/battle_message.h"
#include "data/drops.h"
#include "data/dungeon_record.h"
#include "data/formulas.h"
#include "data/game_state.h"
#include "data/item.h"
#include "data/tuning.h"
#include "data/valets.h"

namespace tovel::battle::logic {

namespace {

bool bit(uint8_t byte, int b)
{
    return ((byte >> b) & 1) != 0;
}

// Prefers the record the unit was built with, so a unit whose current data differs is still judged
// and counted by its base record. The result can be null.
const info::unitinf_t* construction_record(const unit::unit_t& u)
{
    return u.base_data ? u.base_data : u.data;
}

// Whether the record the unit was built with says so (none: no).
bool record_says(const unit::unit_t& u, bool (info::unitinf_t::*flag)() const)
{
    const info::unitinf_t* r = construction_record(u);
    return r && (r->*flag)();
}

int32_t record_id(const unit::unit_t& u)
{
    const info::unitinf_t* r = construction_record(u);
    return r ? r->id : 0;
}

// A unit with bit 2 of its second flag byte, or bits 2-3 of its first.
bool allied_kind(const unit::unit_t& u)
{
    return bit(second_flag_byte(u), 2) || (first_flag_byte(u) & 0x0C) != 0;
}

// A battle without a difficulty of its own falls back to the current one of the game data.
const info::difficultyinf_t& difficulty_of(const system_t& battle)
{
    return battle.difficulty ? *battle.difficulty : data::current_difficulty();
}

// An unknown floor gives 0, which matches none of the special dungeons and so leads to the default
// chance.
int32_t battle_dungeon(const system_t& battle)
{
    const info::floorinf_t* floor = tables::btFloorMarovel.find(battle.floor_info.floor_id);
    return floor ? floor->serial : 0;
}

} // namespace

// The bonus-drop chance of the difficulty for the battle's dungeon: four floats from byte 172
// (the default, then dungeons 0x25100008, 0x25100009 and 0x2510000A).
double bonus_drop_chance(const system_t& battle)
{
    const int32_t dungeon = battle_dungeon(battle);
    size_t index = 0;
    if (dungeon == 0x25100008)
        index = 1;
    else if (dungeon == 0x25100009)
        index = 2;
    else if (dungeon == 0x2510000A)
        index = 3;
    // Dungeon 0x2510000A has index 3, so its float is read at byte 172 + 12 = 184.
    return record_at<float>(difficulty_of(battle), 172 + 4 * index);
}

namespace {

unit::unit_t* player_of(system_t& battle)
{
    return battle.get_player().get();
}

// Draws one treasure from the drop entries for this depth and difficulty, keeping only records
// marked as treasure candidates, and drops it near the defeated unit as kind 4.
void roll_treasure(system_t& battle, unit::unit_t& defeated, const act::reward_callbacks_t& callbacks)
{
    const int32_t difficulty = battle.difficulty ? battle.difficulty->id : 0;
    const data::drop_candidates_t candidates = data::collect_drop_entries(battle.floor_info.depth, difficulty);
    std::vector<weighted_entry_t> entries;
    const int32_t scale = tuning::treasure_kind6_weight();
    for (const data::weighted_id_t& c : candidates.entries) {
        const info::unitinf_t* record = tables::btUnit.find(c.id);
        if (!record || !record->treasure_candidate())
            continue;
        // With a scale of 3, a kind 6 record of weight 10 enters the draw with 30, while other
        // kinds keep their 10.
        entries.push_back({record->kind == 6 ? c.weight * scale : c.weight, c.id});
    }
    // Returns before the engine is loaded, so a floor without candidates does not advance the
    // random stream.
    if (entries.empty())
        return;
    xorshift32_t engine = load_rule_engine(rule_stream::drop_items);
    const int id = weighted_pick_xorshift32_sum(engine, entries);
    // The advanced state must be stored back, or the next roll would load the old state and repeat
    // the same numbers.
    store_rule_engine(rule_stream::drop_items, engine);
    const info::unitinf_t* record = tables::btUnit.find(id);
    if (!record)
        return;
    drop_item_near(defeated, data::item_t(record, 0), 4, callbacks);
}

// The items the unit had stolen, dropped near it (kind 5).
void drop_stolen_items(unit::unit_t& defeated, const act::reward_callbacks_t& callbacks)
{
    auto* enemy = dynamic_cast<unit::enemy_unit_t*>(&defeated);
    if (!enemy)
        return;
    std::deque<data::item_t> stolen;
    enemy->clear_state_ids(stolen);
    for (const data::item_t& item : stolen)
        if (item.id != 0)
            drop_item_near(defeated, item, 5, callbacks);
}

// The youkon a defeat gives (its chance by the floor's capture row) as copies of the cell in the
// capture queue (a count above 0).
void queue_capture_cells(system_t& battle, bool f, bool second, int32_t cell)
{
    // The answer selects the amount, and 0 means nothing was won. An amount of 3 queues the same
    // cell three times; an amount of 0 or less queues nothing.
    const int32_t answer = battle.youkon_chance(f, second ? 1 : 0);
    if (answer == 0)
        return;
    const int32_t n = battle.youkon_amount(answer);
    for (int32_t i = 0; i < n; ++i)
        battle.capture_cells.push_back(cell);
}

} // namespace

// Adds to the accumulator instead of replacing it, so a caller can sum the bonuses of several
// units in one variable.
void exp_rate_bonus(double& accumulator, const unit::unit_t& unit)
{
    unit.any_passive(info::passive::exp_bonus, sum_value_visitor(accumulator));
}

// Returns the change that really took place, not the requested amount. With a cap of 999 and 990
// in the purse, adding 20 stores 999 and returns 9. The sum is made in 64 bits so that it cannot
// overflow before the clamp.
int32_t add_money(int64_t amount)
{
    const int64_t cap = tuning::money_cap();
    const int64_t old = std::max<int64_t>(0, data::signed_value_at(3));
    const int64_t now = std::clamp<int64_t>(old + amount, 0, std::max<int64_t>(cap, 0));
    // Compares with the raw stored value rather than old, so a negative purse is written back as
    // at least 0 even when the amount is 0.
    if (now != data::signed_value_at(3))
        data::set_signed_value(3, int32_t(now));
    return int32_t(now - old);
}

void collect_carried_amount(unit::unit_t& defeated, const act::reward_callbacks_t& callbacks)
{
    auto* enemy = dynamic_cast<unit::enemy_unit_t*>(&defeated);
    const int32_t carried = enemy ? enemy->take_all_stock() : 0;
    if (carried <= 0)
        return;
    const int32_t gained = add_money(carried);
    // With the purse already at its cap nothing is gained, and no gain is presented.
    if (gained > 0 && callbacks.unit_count)
        callbacks.unit_count(defeated, gained);
}

void grant_youriki_to(system_t& battle, int32_t companion_id, unit::unit_t& defeated, int32_t flag,
                      const act::reward_callbacks_t& callbacks)
{
    // Read once, on the first call, and kept for the rest of the run; a later change of the tuning
    // value has no effect here.
    static const int32_t rolls = tuning::youriki_rolls();
    int32_t total = 0;
    for (int32_t i = 0; i < rolls; ++i) {
        // The battle keeps no youriki amounts: a normal or a special answer gives one each.
        const int32_t answer = battle.youriki_chance(companion_id, defeated, flag);
        if (answer == 1 || answer == 2)
            total += 1;
    }
    // With three rolls answering 1, 0 and 2 the total is 2. A total of 0 ends here without a
    // presentation or a write.
    if (total < 1)
        return;
    if (callbacks.race_count)
        callbacks.race_count(companion_id, defeated, total);
    data::set_valet_youriki(companion_id, data::valet_youriki(companion_id), data::valet_youriki(companion_id) + total);
}

// A commander rewards the recorded valets whether active or not, apart from those whose unit
// record earns none; any other unit rewards just the active ones. A valet id without a unit record
// is still included for a commander.
void grant_youriki(system_t& battle, unit::unit_t& defeated, int32_t flag, const act::reward_callbacks_t& callbacks)
{
    const bool commander = bit(second_flag_byte(defeated), 1);
    const std::set<int32_t> active = data::active_valets().ensure_decoded();
    if (!commander && active.empty())
        return;
    if (commander) {
        // The ids are gathered first because grant_youriki_to writes valet data, which must not
        // change under the walk over the same records.
        std::vector<int32_t> ids;
        for (const auto& [id, record] : data::valets().ensure_decoded()) {
            const info::unitinf_t* unit_record = tables::btUnit.find(id);
            if (!unit_record || !unit_record->earns_no_youriki())
                ids.push_back(id);
        }
        for (int32_t id : ids)
            grant_youriki_to(battle, id, defeated, flag, callbacks);
    } else {
        for (int32_t id : active)
            grant_youriki_to(battle, id, defeated, flag, callbacks);
    }
}

// Places the item on a cell found by spiralling out from the unit and returns whether it was
// placed. A unit without a battle, an item without a record or a refused placement gives false,
// and no callback is run.
bool drop_item_near(unit::unit_t& unit, const data::item_t& item, int32_t kind, const act::reward_callbacks_t& callbacks)
{
    system_t* battle = unit.owner;
    if (!battle || !item.info)
        return false;
    // A record size of 0 or less is searched as one cell.
    const int32_t size = std::max(1, item.info->size);
    const stratum::grid_point_t origin{unit.x, unit.z};
    const cell_search_t found = nearest_passable_neighbour(
        origin, unit.dir, [](int i, int d) { return spiral_offset(i, d); },
        [&](stratum::grid_point_t c) {
            return cell_enterable(*battle, c, item.info->id, size, item.info->kind, false, nullptr);
        },
        0, nullptr);
    const std::shared_ptr<unit::litem_t> placed = battle->add_item(*item.info, found.point, kind, item);
    if (!placed)
        return false;
    // The item lands once the presentation releases this object.
    if (callbacks.item_drop)
        callbacks.item_drop(unit, placed, std::make_shared<int32_t>(0));
    return true;
}

void apply_death_passives(system_t& battle, unit::unit_t& defeated, const act::reward_callbacks_t& callbacks)
{
    if (!defeated.has_passive(info::passive::death_conditions))
        return;
    // Collects what one receiver got from all the passives, so that it is presented once with the
    // full list instead of once per condition.
    struct given_t {
        std::shared_ptr<unit::unit_t> unit;
        std::vector<int32_t> before;
        std::vector<const info::conditioninf_t*> records;
    };
    std::map<int32_t, given_t> given; // by unit serial
    for (const auto& [record, count] : defeated.collect_passives(info::passive::death_conditions)) {
        const int32_t unit_id = record->param;
        const info::conditioninf_t* condition = tables::btCondition.find(record->param2);
        if (!condition)
            continue;
        // Receivers are listed before any condition is added, which keeps the changes out of the
        // walk over the battle's units.
        std::vector<std::shared_ptr<unit::unit_t>> receivers;
        for (const auto& [serial, u] : battle.units)
            if (u && record_id(*u) == unit_id)
                receivers.push_back(u);
        for (const std::shared_ptr<unit::unit_t>& u : receivers) {
            const condition_add_result r = add_condition_to_unit(defeated, *u, *condition, 0, INT_MIN, 0);
            if (!r.added)
                continue;
            auto [it, fresh] = given.try_emplace(u->serial);
            // The state before is kept from the first successful add only. If a unit had condition
            // 5 and gets 7, then 9, the second add would already list 7 as present; keeping the
            // first list lets both appear as new.
            if (fresh) {
                it->second.unit = u;
                it->second.before = r.before;
            }
            it->second.records.push_back(condition);
        }
    }
    for (auto& [serial, g] : given) {
        // Sorting by id puts equal conditions side by side, which std::unique needs; two passives
        // that give the same condition then show it once.
        std::sort(g.records.begin(), g.records.end(),
                  [](const info::conditioninf_t* a, const info::conditioninf_t* b) { return a->id < b->id; });
        g.records.erase(std::unique(g.records.begin(), g.records.end(),
                                    [](const info::conditioninf_t* a, const info::conditioninf_t* b) {
                                        return a->id == b->id;
                                    }),
                        g.records.end());
        if (callbacks.conditions)
            callbacks.conditions(defeated, *g.unit, g.records, g.before, condition_ids(*g.unit));
    }
}

// The order of the steps matters: the darkness report comes before the early return so that inert
// units give it too, and the death passives come last, outside the reason test, so that they also
// work for a removed unit. Missing callbacks for darkness and points are skipped.
void on_unit_defeated(system_t& battle, unit::unit_t& defeated, unit::unit_t* killer, const defeat_request_t& request)
{
    const act::reward_callbacks_t& cb = request.callbacks;
    const int32_t reason = request.reason;
    defeated.post_to_actor();
    if (defeated.has_passive(info::passive::darkness) && cb.darkness)
        cb.darkness();

    // An inert unit can leave a treasure but nothing else: no experience, captures or death
    // passives.
    if (record_says(defeated, &info::unitinf_t::inert)) {
        if (reason != defeat_removed && !record_says(defeated, &info::unitinf_t::hp_fixed_at_one))
            roll_treasure(battle, defeated, cb);
        return;
    }

    // The kind sits in bits 16 to 23: a value of 0x00050003 gives floor kind 5, for which any
    // defeated unit that is not inert stores its place.
    const uint32_t floor_kind = (battle.floor_info.number_and_type >> 16) & 0xFF;
    if ((bit(second_flag_byte(defeated), 1) && !record_says(defeated, &info::unitinf_t::not_a_commander)) ||
        floor_kind == 5) {
        const stratum::grid_point_t c = unit_centre_cell(defeated);
        // The stored cell lies two less than the centre on both axes: a centre of (10, 7) is kept
        // as 8 and 5, followed by the direction.
        data::set_signed_value(19, c.x - 2);
        data::set_signed_value(20, c.y - 2);
        data::set_signed_value(21, defeated.dir);
    }

    if (reason != defeat_removed) {
        // Units with the commander bit neither set the defeat mark nor enter the defeated kinds.
        if (!bit(second_flag_byte(defeated), 1)) {
            battle.defeat_mark = true;
            data::defeated_kinds().edit().insert(record_id(defeated));
        }
        // Reasons 0 and 2 pass, so ordinary kills pay experience, youriki and money; forced deaths
        // (5) and units taken off the floor (6) do not.
        if (reason < 3) {
            double exp = enemy_exp_value(defeated);
            if (exp > 0.0) {
                double bonus = 0.0;
                if (unit::unit_t* player = player_of(battle))
                    exp_rate_bonus(bonus, *player);
                for (const auto& [serial, u] : battle.units)
                    if (u && bit(first_flag_byte(*u), 1))
                        exp_rate_bonus(bonus, *u);
                // Bonuses are added together before they are applied: 100 experience with 0.5 from
                // the player and 0.25 from a companion becomes 175, not 187.5.
                exp *= 1.0 + bonus;
            }
            distribute_exp(battle, killer, defeated, cb.named_count, cb.level_result, exp);
            // Youriki needs a killer with a friendly flag, while experience and carried money are
            // handed out even without a killer.
            if (killer && first_flag_byte(*killer) != 0)
                grant_youriki(battle, defeated, 0, cb);
            collect_carried_amount(defeated, cb);
        }

        // Points need a hostile unit, and a killing record may forbid them. Unlike youriki they
        // are also paid when there is no killer; only a killer without a friendly flag blocks
        // them.
        const bool record_allows = !request.killing_record || !request.killing_record->no_dp_reward();
        if (record_allows && second_flag_byte(defeated) != 0 && (!killer || first_flag_byte(*killer) != 0) &&
            !record_says(defeated, &info::unitinf_t::hp_fixed_at_one) &&
            !record_says(defeated, &info::unitinf_t::inert)) {
            int32_t unit_class = 0;
            // The allied kind is tested first, so a special unit that is also of that kind uses
            // entry 1, not 2.
            if (allied_kind(defeated))
                unit_class = 1;
            else if (battle.is_special_unit(defeated))
                unit_class = 2;
            const int32_t amount = battle.roll_reward(tuning::defeat_dp_entry(unit_class));
            if (amount != 0 && cb.points)
                cb.points(amount);
        }

        drop_stolen_items(defeated, cb);

        // A unit without an ai record counts as not kept. The flag holds back captures and the
        // bonus drop, not the stolen items above.
        const bool keep = defeated.ai && defeated.ai->keep_on_defeat;
        if (!keep) {
            if (bit(second_flag_byte(defeated), 0) || allied_kind(defeated)) {
                const bool f = allied_kind(defeated);
                const int32_t cell = party_centre_cell_number(&battle, defeated);
                // The kotodama the defeat grants, else the youkon.
                const int32_t first = int32_t(battle.kotodama_reward(record_id(defeated), f));
                // A kotodama replaces the youkon, so one defeat never queues both.
                if (first != 0) {
                    battle.capture_results.push_back({first, cell});
                } else {
                    queue_capture_cells(battle, f, false, cell);
                }
            }
            if (!record_says(defeated, &info::unitinf_t::no_bonus_drop) && bit(second_flag_byte(defeated), 2)) {
                const double chance = bonus_drop_chance(battle);
                // The chance and the choice of the item draw from the same battle generator, in
                // that order; swapping them or adding a draw would shift the random results that
                // follow.
                if (bernoulli_xorshift64(*battle.default_generator, chance)) {
                    Xorshift::xorshift_t<64>& generator = *battle.default_generator;
                    const int32_t id = data::choose_weighted_config_value(
                        allied_kind(defeated), [&generator]() { return generator(); });
                    if (const info::unitinf_t* record = tables::btUnit.find(id))
                        drop_item_near(defeated, data::item_t(record, 0), 4, cb);
                }
            }
        }
    }
    apply_death_passives(battle, defeated, cb);
}

void emit_defeat_orders(act::order_list_t& orders, system_t& battle, unit::unit_t& defeated, unit::unit_t* killer,
                        const info::skillinf_t* killing_record, int32_t reason, int32_t extra)
{
    defeat_request_t request;
    request.killing_record = killing_record;
    request.reason = reason;
    request.callbacks = act::make_defeat_order_callbacks(orders, defeated, &battle);
    bool dark = false;
    // Replaces the darkness callback with one that just sets a local flag. The reference is good
    // because the request does not live longer than this function.
    request.callbacks.darkness = [&dark] { dark = true; };
    on_unit_defeated(battle, defeated, killer, request);
    // The hide order is built after the rewards have run, because it depends on the flag they set,
    // and it is queued behind the reward orders.
    auto hide = std::make_shared<act::dead_to_hide_t>();
    const bool targeted = dark || reason == defeat_removed;
    if (targeted)
        hide->unit = uint32_t(defeated.serial);
    hide->wait = targeted;
    hide->target = uint32_t(defeated.serial);
    hide->kind_id = uint32_t(record_id(defeated));
    hide->rect = defeated.rect();
    hide->no_request = first_flag_byte(defeated) != 0;
    hide->result_flag = bit(second_flag_byte(defeated), 2);
    hide->no_motion = false;
    hide->kind = extra;
    orders.push_back(hide);
}

// Runs the same rules as emit_defeat_orders but adds no hide order itself, so the caller has to
// see to the unit's disappearance.
void emit_defeat_suborders(act::action_t& host, system_t& battle, unit::unit_t& defeated, unit::unit_t* killer,
                           const info::skillinf_t* killing_record, int32_t reason)
{
    defeat_request_t request;
    request.killing_record = killing_record;
    request.reason = reason;
    request.callbacks = act::make_reward_suborder_callbacks(host, defeated, false);
    on_unit_defeated(battle, defeated, killer, request);
}

// Works without the experience bonuses and death passives of on_unit_defeated. Stolen items drop
// whatever the kind and the killer; youkon, youriki and money need a killer with a friendly flag.
void grant_defeat_rewards(act::action_t& host, unit::unit_t* killer, int32_t kind, unit::unit_t& defeated)
{
    system_t* battle = defeated.owner;
    if (!battle || record_says(defeated, &info::unitinf_t::inert))
        return;
    battle->defeat_mark = true;
    act::reward_callbacks_t cb = act::make_defeat_step_callbacks(host, defeated);
    // Lower kinds give neither experience nor points. Points further need a hostile unit and at
    // least one active valet.
    if (kind >= 2) {
        const double exp = enemy_exp_value(defeated) * tuning::defeat_exp_factor();
        distribute_exp(*battle, killer, defeated, cb.named_count, cb.level_result, exp);
        if (second_flag_byte(defeated) != 0 && !data::active_valets().ensure_decoded().empty()) {
            const int32_t amount = battle->roll_reward(tuning::pipeline_dp_entry);
            if (amount >= 1)
                show_dp_gain(host, amount);
        }
    }
    if (killer && first_flag_byte(*killer) != 0) {
        const bool f = allied_kind(defeated);
        const int32_t cell = party_centre_cell_number(battle, defeated);
        // Passing true asks for the second youkon chance, where on_unit_defeated uses the first.
        queue_capture_cells(*battle, f, true, cell);
        grant_youriki(*battle, defeated, 1, cb);
        collect_carried_amount(defeated, cb);
    }
    act::reward_callbacks_t drops = act::make_reward_suborder_callbacks(host, defeated, false);
    drop_stolen_items(defeated, drops);
}

void record_battle_result(system_t& battle, unit::unit_t* killer, unit::unit_t& player, int32_t reason,
                          const info::unitinf_t* attacker)
{
    player.post_to_actor();
    // A stored result other than -1 is final: the first cause of defeat stands, and later calls in
    // the same battle leave it alone.
    if (data::latest_result().ensure_decoded().result != -1)
        return;
    data::latest_result_t& r = data::latest_result().edit();
    bool boss_alive = false;
    for (const auto& [serial, u] : battle.units)
        if (u && bit(second_flag_byte(*u), 1) && u->hp() >= 1.0)
            boss_alive = true;
    r.boss_alive = boss_alive;
    r.flags = 0;
    r.result = 3;
    uint32_t extra = battle.battle_state.state_word_2 != 0 ? 2u : 0u;
    uint32_t cause = 0;
    int32_t id = 0;
    // Packs the two flag bytes into cause. The lowest two bits of the first keep their place,
    // while bits 0, 2 and 1 of the second become 0x04, 0x08 and 0x10. A first byte of 0 and a
    // second of 0x03 give 0x14.
    auto side_bits = [&cause](uint8_t first, uint8_t second) {
        cause |= first & 0x03u;
        if (bit(second, 0))
            cause |= 0x04;
        if (bit(second, 2))
            cause |= 0x08;
        if (bit(second, 1))
            cause |= 0x10;
    };
    // A killing unit takes precedence over a bare attacker record. With only a record, the player
    // is recognised by an equal record id, since there is no unit to compare; with neither, the
    // defeat counts as the player's own (0x40).
    if (killer) {
        if (killer == &player)
            cause |= 0x40;
        side_bits(first_flag_byte(*killer), second_flag_byte(*killer));
        id = record_id(*killer);
    } else if (attacker) {
        const info::unitinf_t* own = construction_record(player);
        if (own && attacker->id == own->id)
            cause |= 0x40;
        side_bits(attacker->friendly_side(), attacker->hostile_side());
        id = attacker->id;
    } else {
        cause |= 0x40;
    }
    // These ids are not reported as a killer: the value becomes 0 and the defeat is marked as the
    // player's own.
    if (id == 10 || id == 20 || id == 30) {
        cause |= 0x40;
        id = 0;
    }
    // Must follow the steps above, because reasons 1, 4 and 5 take back the 0x40 that they may
    // have set, while reason 3 sets it whoever the killer is.
    switch (reason) {
    case 1:
        cause = (cause | 0x20) & ~0x40u;
        break;
    case 3:
        cause |= 0x40;
        break;
    case 4:
        cause = (cause | 0x80) & ~0x40u;
        break;
    case 5:
        extra |= 1;
        cause &= ~0x40u;
        break;
    default:
        break;
    }
    r.value = id;
    // The extra bits lie above the cause byte: cause 0x14 with reason 5 and a nonzero state word
    // gives extra 3 and flags 0x314.
    r.flags = cause | (extra << 8);
}

void remember_departing_dp_unit(unit::valet_unit_t& unit)
{
    if (unit.has_passive(info::passive::dp_consumer)) {
        // Keeps place, direction, level, best level, experience and both ids of the valet. The
        // order of the eight numbers is the layout of the block, so a reader must use the same
        // one; a later departure overwrites the earlier.
        const data::level_record_t& v = unit::valet_record(unit);
        data::dungeon_record().edit().extra_block =
            std::array<int32_t, 8>{unit.x, unit.z, unit.dir, v.level, v.best_level, v.exp, record_id(unit),
                                   unit.data_id()};
    }
    unit.post_to_actor();
}

void push_dead_to_hide_order(act::order_list_t& orders, unit::valet_unit_t& unit, int32_t extra)
{
    const bool dark = unit.has_passive(info::passive::darkness);
    remember_departing_dp_unit(unit);
    auto hide = std::make_shared<act::dead_to_hide_t>();
    hide->unit = uint32_t(unit.serial);
    hide->target = uint32_t(unit.serial);
    hide->kind_id = uint32_t(record_id(unit));
    hide->rect = unit.rect();
    hide->no_request = first_flag_byte(unit) != 0;
    hide->result_flag = bit(second_flag_byte(unit), 2);
    hide->kind = extra;
    orders.push_back(hide);
    // The check counts the units still listed in the battle. While this unit is among them its
    // side stays dark, so it has to be taken out before this call for its own darkness to end.
    if (dark && unit.owner)
        push_show_dark_order(*unit.owner, orders, &unit, false);
}

namespace {

std::vector<tovel::shared_wstring> condition_lines(unit::unit_t& unit,
                                                   const std::vector<const info::conditioninf_t*>& records,
                                                   const std::vector<int32_t>& before,
                                                   const std::vector<int32_t>& after)
{
    std::vector<tovel::shared_wstring> lines;
    // The heading line comes first and is kept even when none of the conditions has a text of its
    // own.
    lines.push_back(text_with_unit(234, unit));
    for (const info::conditioninf_t* c : records) {
        // Both lists are searched so that the text can tell a condition newly gained from one that
        // was there already or did not stay.
        const bool now = std::find(after.begin(), after.end(), c->id) != after.end();
        const bool was = std::find(before.begin(), before.end(), c->id) != before.end();
        condition_text_result t = condition_text(unit, *c, true, now, was);
        if (t.text.length() > 0)
            lines.push_back(t.text);
    }
    return lines;
}

} // namespace

void present_conditions_suborders(act::action_t& host, unit::unit_t&, unit::unit_t& unit,
                                  const std::vector<const info::conditioninf_t*>& records,
                                  const std::vector<int32_t>& before, const std::vector<int32_t>& after)
{
    for (tovel::shared_wstring& line : condition_lines(unit, records, before, after))
        act::push_show_log<8>(host, line);
    auto so = std::make_unique<act::actor_condition_so>();
    so->unit = uint32_t(unit.serial);
    // Sends the unit's whole current state rather than the difference, so conditions it had before
    // are listed as well.
    so->conditions = unit.sorted_kind32_values();
    so->auras = aura_entries(unit);
    host.suborders.push_back(std::move(so));
}

void present_conditions_orders(act::order_list_t& orders, unit::unit_t& defeated, unit::unit_t& unit,
                               const std::vector<const info::conditioninf_t*>& records,
                               const std::vector<int32_t>& before, const std::vector<int32_t>& after)
{
    // The log lines are tied to the defeated unit, while the condition order that follows names
    // the unit that received the conditions.
    for (const tovel::shared_wstring& line : condition_lines(unit, records, before, after))
        orders.push_back(act::make_log_order(defeated, line));
    std::vector<int32_t> conditions = unit.sorted_kind32_values();
    std::vector<act::aura_entry_t> auras = aura_entries(unit);
    orders.push_back(std::shared_ptr<act::order_t>(
        act::make_actor_condition_order(uint32_t(unit.serial), 0, conditions, auras)));
}

} // namespace tovel::battle::logic
