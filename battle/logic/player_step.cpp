/*
 * Runs one player step and collects everything it causes as an ordered list of orders.
 * run_player_step resets the units' controllers and then runs the upkeep, which ends the player's
 * turn, moves the floor's countdowns, DP and satiety on, and gathers HP changes into a single step
 * record. Regeneration and drain go into the unit's accumulator first, and only the whole points
 * taken from it reach that record. The record is handed on once, at the end, so that turn passives
 * and drift are presented together. Satiety is compared with the value the previous step stored,
 * which is how a meal is noticed.
 */
#include "battle/logic/player_step.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <vector>

#include "battle/act/log_orders.h"
#include "battle/act/order_makers.h"
#include "battle/act/orders.h"
#include "battle/act/turn_order_makers.h"
#include "battle/logic/action_costs.h"
#include "battle/logic/controllers.h"
#include "battle/logic/experience.h"
#include "battle/logic/passive_visitors.h"
#include "battle/logic/pipeline_support.h"
#include "battle/logic/death_handler.h"
#include "battle/logic/defeat.h"
#include "battle/logic/rules_state.h"
#include "battle/logic/turn_end.h"
#include "battle/logic/turn_gates.h"
#include "battle/logic/turn_passives.h"
#include "battle/logic/valet_arrival.h"
#include "battle/system/system.h"
#include "battle/unit/names.h"
#include "battle/unit/player.h"
#include "data/battle_message.h"
#include "data/battle_record.h"
#include "data/tuning.h"
#include "data/game_state.h"

namespace tovel::battle::logic {

step_hp_record_t new_step_hp_record()
{
    return step_hp_record_t{};
}

int32_t accumulate_hp_drain(unit::unit_t& unit, double hp_base, double factor)
{
    // The minus sign makes this a loss, cut toward zero: a tuning factor of 0.25, base 100 and
    // factor 2 give -50000 accumulator units.
    const int32_t amount = int32_t(std::trunc(tuning::hp_drain_factor() * hp_base * -1000.0 * factor));
    signed_accumulate(unit.general, amount);
    return amount;
}

void accumulate_regeneration(unit::unit_t& unit, double hp_base)
{
    // The base shrinks as the level rises and can go below zero at high levels; the max with 0
    // further down keeps regeneration from becoming a drain.
    const double base = (double(tuning::regeneration_base()) - double(unit.level()) * tuning::regeneration_loss_per_level()) *
                        tuning::regeneration_factor();
    // Bonuses add up instead of multiplying: passives of 0.5 and 0.25 give 1.75. Values of zero or
    // less are ignored.
    double bonus = 1.0;
    for (const auto& [passive, count] : unit.collect_passives(info::passive::regeneration_bonus))
        if (passive && passive->value > 0.0f)
            bonus += double(passive->value);
    signed_accumulate(unit.general, int32_t(std::trunc(std::max(0.0, base) * hp_base * bonus)));
}

namespace {

void push_line(act::order_list_t& orders, const unit::unit_t& unit, uint32_t text)
{
    data::battle_message_t m = data::expand_text_tags(text, 0);
    unit::tagged_name(m, unit);
    // A text that expands to nothing leaves no empty line in the log.
    if (m.text.empty())
        return;
    auto line = act::make_log_order(unit, make_shared_wstring(m.text));
    line->serial = order_serial();
    orders.push_back(line);
}

// The unit's voice lines of one action type, as its record offers them, in a speak order;
// nothing when it offers none.
void push_action_voices(act::order_list_t& orders, unit::unit_t& unit, int32_t type)
{
    const unit::action_list_t offered = unit.actions(type);
    if (offered.empty())
        return;
    auto speak = std::make_shared<act::speak_t>();
    act::set_subjects(*speak, uint32_t(unit.serial), 0);
    speak->voices = std::make_shared<std::vector<act::voice_entry_t>>();
    for (const unit::action_entry_t& a : offered)
        speak->voices->push_back({uint32_t(a.id), a.zero, a.type});
    orders.push_back(speak);
}

bool battle_decided()
{
    // Any result other than -1 counts as decided, and the upkeep then does nothing at all.
    return data::latest_result().ensure_decoded().result != -1;
}

} // namespace

bool apply_step_hp_change(act::order_list_t& orders, unit::unit_t& unit, step_hp_record_t& record,
                          const std::shared_ptr<unit::unit_t>& viewer)
{
    (void)viewer;
    // NaN means that nobody has fixed a base for this step yet, so the maximum HP serves.
    if (std::isnan(record.hp_base))
        record.hp_base = unit.max_hp();
    const double current = std::min(unit.clamp_to_hp(unit.hp()), record.hp_base);
    double next = current + double(record.change);
    system_t* battle = unit.owner;
    // On a no-death floor a friendly unit stops at 1 HP, and the change is rewritten to match:
    // from 5 HP a change of -9 becomes -4. At exactly 1 HP it becomes 0 and the HP isn't written.
    if (battle && battle->turn_floor.no_death && unit.friendly_side() != 0 && next < 1.0) {
        next = 1.0;
        record.change = 1 - int32_t(current);
    }
    const uint32_t id = uint32_t(unit.serial);
    if (record.change != 0) {
        unit.set_hp_raw(next, true, record.hp_base);
    }
    // A gain at full HP changes nothing to show.
    if (record.change != 0 && unit.effective_hp() != current)
        act::push_change_hp(orders, unit, nullptr,
                            act::hp_ex(current, unit.effective_hp(), unit.max_hp(), unit.effective_hp() - current,
                                       unit.is_hp_low(), 0),
                            false, 0.0);
    // Popups start after both time terms and follow each other by 0.25: with terms 0.5 and 0.25,
    // two values show at 0.75 and 1.0.
    double delay = record.time_terms[0] + record.time_terms[1];
    // A fading actor of a unit still standing pops no numbers: it is on its way out.
    const bool fading = battle && battle->view_hooks.is_actor_fading && battle->view_hooks.is_actor_fading(id);
    const std::vector<int32_t> no_values;
    // A unit that has dropped below 1 HP gets its popups even while its actor fades.
    for (const int32_t v : fading && unit.hp() >= 1.0 ? no_values : record.extra_values) {
        act::push_pop_hp(orders, unit, nullptr,
                         act::hp_ex(current, unit.effective_hp(), unit.max_hp(), double(v), v <= 0, 0), false,
                         delay);
        delay += 0.25;
    }
    // HP is fractional, and anything below 1 is a fall, so 0.5 HP doesn't keep a unit standing.
    // The test also runs when the change was 0.
    if (unit.hp() >= 1.0)
        return false;
    // The unit is still read below, so the caller must hold it by more than its map entry.
    if (battle)
        battle->remove_unit(id);
    // The line depends on who fell: 110 for the friendly side, 146 for an inert unit, 111 for
    // others. A unit whose record fixes its HP at one falls without a line.
    if (!unit.data || !unit.data->hp_fixed_at_one())
        push_line(orders, unit,
                  unit.friendly_side() != 0 ? 110u : (unit.data && unit.data->inert()) ? 146u : 111u);
    // Last words, when the unit has any.
    if (unit.data && unit.data->voiced())
        push_action_voices(orders, unit, 16);
    auto dead = std::make_shared<act::dead_anime_t>();
    act::set_subjects(*dead, id, 0);
    dead->target = id;
    // The fall waits for the first time term only, so it can begin before the popups do.
    dead->delay = record.time_terms[0];
    orders.push_back(dead);
    // A boss falling to the step takes its followers with it when it was the last one.
    if (battle && (second_flag_byte(unit) & 0x02))
        resolve_commander_death_in_turn(orders, unit, record.time_terms[0]);
    return true;
}

namespace {

// One step of a timed floor state; at its end the state goes and the end is shown.
template <class Show>
void count_down_state(unit::player_unit_t& player, act::order_list_t& orders, std::optional<int32_t>& count,
                      uint32_t text)
{
    // An unset count is left alone. A count of 3 passes two steps silently and ends on the third;
    // a count of 1 ends on the next step.
    if (!count || --*count > 0)
        return;
    count.reset();
    push_line(orders, player, text);
    auto show = std::make_shared<Show>();
    act::set_subjects(*show, uint32_t(player.serial), 0);
    orders.push_back(show);
}

} // namespace

void count_down_time_stop(unit::player_unit_t& player, act::order_list_t& orders)
{
    if (player.owner)
        count_down_state<act::restore_the_world_t>(player, orders, player.owner->battle_state.stw, 246);
}

void count_down_loss(unit::player_unit_t& player, act::order_list_t& orders)
{
    if (player.owner)
        count_down_state<act::show_loss_t>(player, orders, player.owner->battle_state.loss, 202);
}

void run_periodic_spawner(unit::player_unit_t& player, act::order_list_t& orders,
                          const std::shared_ptr<unit::unit_t>& viewer)
{
    // Spawns when the stored turn is reached, then stores the next one. The first due call with
    // nothing stored only sets that turn.
    system_t* battle = player.owner;
    if (!battle)
        return;
    // The next spawn turn is kept with the run (count_e); 0 while none is set.
    if (!player.has_passive(info::passive::periodic_spawn)) {
        // Reading before editing keeps a step without the passive from marking the run record as
        // changed for nothing.
        if (data::dungeon_record().get().count_e != 0)
            data::dungeon_record().edit().count_e = 0;
        return;
    }
    const int32_t next = data::dungeon_record().get().count_e;
    if (battle->turn_count < next)
        return;
    int32_t present = count_kind4_objects(*battle);
    int32_t count = 0;
    // The largest value stands for "no interval found", so that a shorter interval can replace it;
    // if it is still there after the visit, 1 is used.
    int32_t interval = 0x7fffffff;
    // Every lure the player holds calls its amount, as far as the floor's cap leaves room.
    player.any_passive(info::passive::periodic_spawn, kind14_visitor(present, count, interval));
    if (interval == 0x7fffffff)
        interval = 1;
    // The first time round only sets the turn: a lure starts calling once it has been carried.
    if (count > 0 && next != 0) {
        // The spawn call and the order share this handle, so it is moved into the order only after
        // the call has used it.
        auto handle = std::make_shared<int32_t>(0);
        battle->spawn_floor_units(count, handle);
        auto held = std::make_shared<act::discard_t>();
        act::set_subjects(*held, uint32_t(viewer ? viewer->serial : player.serial), 0);
        held->entries.push_back(std::move(handle));
        orders.push_back(held);
    }
    // The sum is made in 64 bits and capped, so a huge interval can't wrap to a negative turn.
    // Turn 40 with interval 15 stores 55, and the max with 1 puts the next turn after this one
    // even for an interval of 0.
    data::dungeon_record().edit().count_e =
        int32_t(std::min<int64_t>(INT32_MAX, int64_t(battle->turn_count) + std::max(1, interval)));
}

namespace {

// The live units of the field, the player among them.
std::vector<std::shared_ptr<unit::unit_t>> live_units(const system_t& battle)
{
    std::vector<std::shared_ptr<unit::unit_t>> live;
    // Entries whose unit is already gone fail to lock and are skipped. The returned pointers keep
    // the others alive while the caller works through them.
    for (const auto& [id, weak] : battle.units_by_id)
        if (auto u = weak.lock(); u && u->hp() >= 1.0)
            live.push_back(std::move(u));
    return live;
}

// The satiety step of one player step, and the fall of the party's satiety it adds up to.
void hunger_step(unit::player_unit_t& player, act::order_list_t& orders, system_t& battle)
{
    const system_t::turn_floor_t& floor = battle.turn_floor;
    int32_t step = tuning::satiety_step();
    // Each passive works on the step left by the one before, and its param is a lower limit: step
    // 10, value -3 and count 2 would give 4, but a param of 5 holds it at 5. With such limits the
    // order of the passives can matter.
    const auto add_passives = [&step](unit::unit_t& u) {
        for (const auto& [passive, count] : u.collect_passives(info::passive::hunger_rate))
            if (passive)
                step = std::max(passive->param, step + int32_t(passive->value * float(count)));
    };
    // Every live unit of the field weighs on the walk, and a field with anyone on it adds more.
    const std::vector<std::shared_ptr<unit::unit_t>> live = live_units(battle);
    for (const auto& u : live)
        add_passives(*u);
    if (!live.empty())
        step += tuning::satiety_step_with_company();
    add_passives(player);
    // Both floor effects apply in turn, each cut to a whole number: step 10 at a rate of 0.5
    // becomes 15, and a factor of -0.5 then makes it 7. The minimum step is enforced only when one
    // of them is active.
    if (floor.hunger_rate)
        step = std::max(floor.min_hunger_step, int32_t(std::trunc(double(step) * (1.0 + tuning::hungry_floor_rate()))));
    if (floor.hunger_factor != 0.0)
        step = std::max(floor.min_hunger_step, int32_t(std::trunc((floor.hunger_factor + 1.0) * double(step))));
    battle.satiety_steps += step;
    if (battle.satiety_steps < tuning::satiety_steps_per_point())
        return;
    // The surplus is dropped, not carried over, so one step costs at most one point: with 100
    // steps per point, 95 plus 20 starts again at 0, not 15.
    battle.satiety_steps = 0;
    const int32_t before = unit::party_satiety();
    unit::set_party_satiety(before - 1);
    // Read back after the write, so the order and the voice event use the value actually stored.
    const int32_t after = unit::party_satiety();
    auto tp = std::make_shared<act::change_tp_t>();
    act::set_subjects(*tp, uint32_t(player.serial), 0);
    tp->target = uint32_t(player.serial);
    tp->first = after;
    tp->second = unit::party_satiety_max();
    orders.push_back(tp);
    // The player says so when the party grows hungry (20, 10) or starves (0).
    if (const int32_t event = satiety_event(before, after))
        push_action_voices(orders, player, event);
}

} // namespace

void player_step_upkeep(unit::player_unit_t& player, act::order_list_t& orders,
                        const std::shared_ptr<unit::unit_t>& viewer)
{
    if (battle_decided())
        return;
    system_t* battle = player.owner;
    log_t& controller = get_controller(player);
    // Read before it is set: an upkeep that finds the flag clear skips both the DP display and the
    // satiety and HP drift.
    const bool stepped = controller.upkeep_stepped;
    controller.upkeep_stepped = true;
    finish_unit_turn(player, orders, viewer, false);
    count_down_time_stop(player, orders);
    count_down_loss(player, orders);
    run_periodic_spawner(player, orders, viewer);
    bool dp_changed = false;
    if (battle) {
        const dp_drain_t drained = drain_dp(*battle);
        if (drained.changed) {
            push_change_dp_order(orders, drained.dp, &player);
            dp_changed = true;
        }
        // Out of DP: the companions that live on it leave the field.
        std::vector<std::shared_ptr<unit::unit_t>> leaving;
        // Serials without a unit in the map are passed over.
        for (const int32_t serial : drained.consumers)
            if (auto it = battle->units.find(uint32_t(serial)); it != battle->units.end() && it->second)
                leaving.push_back(it->second);
        take_units_off(orders, uint32_t(player.serial), leaving, viewer);
    }
    // The turn passives write into this record first, and the drift below adds to it.
    step_hp_record_t record = new_step_hp_record();
    apply_turn_passive_values(player, orders, viewer, record, 3, false);
    // Every later step shows the DP where it stands, unless the drain just showed it.
    if (battle && stepped && !dp_changed && !live_units(*battle).empty())
        push_change_dp_order(orders, shown_dp(), &player);
    bool skip_drift = false;
    // A negative word is a one-time signal: it becomes 1, the satiety count restarts and this step
    // has no drift. Being non-zero, it also cancels HP gains further down, in this same step too.
    if (battle && battle->battle_state.state_word_1 < 0) {
        battle->battle_state.state_word_1 = 1;
        data::set_signed_value(25, 1);
        battle->satiety_steps = 0;
        skip_drift = true;
    }
    if (!skip_drift && battle && stepped && !player.has_passive(info::passive::no_step_upkeep) && player.hp() >= 1.0) {
        if (std::isnan(record.hp_base))
            record.hp_base = player.max_hp();
        const int32_t count = unit::party_satiety();
        data::battle_record_t& session = data::battle_record();
        // 0x7FFFFFFF means no earlier satiety is known, so the first comparison can't pass for a
        // meal.
        const bool grew = session.last_satiety != 0x7FFFFFFF && count > session.last_satiety;
        const bool draining = battle->drain_switch && battle->battle_mode != 2;
        // Drain counts 2 and starving adds 1, so a starving player in a draining battle loses at
        // factor 3.
        double factor = draining ? 2.0 : 0.0;
        if (count <= 0) {
            if (!grew) {
                battle->satiety_steps = 0;
                factor += 1.0;
            }
        } else if (grew) {
            // After a meal the count towards the next lost point starts afresh, and this step
            // costs no satiety.
            battle->satiety_steps = 0;
        } else if (!battle->turn_floor.no_hunger && !battle->waives(system_t::waive_satiety_cost)) {
            hunger_step(player, orders, *battle);
        }
        // Read again because hunger_step may have taken a point. If 10 were kept after a fall to
        // 9, eating one point back would not show as growth.
        session.last_satiety = unit::party_satiety();
        // Uses the satiety after the walk, while the starving factor used the value before it: the
        // step from 1 to 0 neither regenerates nor starves.
        if (unit::party_satiety() > 0 && !draining)
            accumulate_regeneration(player, record.hp_base);
        if (factor > 0.0)
            accumulate_hp_drain(player, record.hp_base, factor);
        // Takes whole points only; a smaller remainder stays in the accumulator for later steps.
        const int32_t n = player.take_general_units();
        if (n != 0) {
            // On such a floor a drift loss of 4 lowers the change by 1 only. Gains, and a loss of
            // exactly 1, take the other branch unaltered.
            if (battle->turn_floor.one_hp_loss && n < -1)
                record.change -= 1;
            else
                record.change += n;
            if (n < 0) {
                // A reason already set by the turn passives stands; the drift names its own only
                // when there is none.
                if (record.change_kind == -1)
                    record.change_kind = 4;
                record.extra_values.push_back(n);
            }
        }
    }
    if (record.change == 0 && record.extra_values.empty())
        return;
    // Blocks the net gain only. Popup values already collected stay, which is why the emptiness
    // test is repeated after it.
    if (record.change > 0 && ((battle && battle->battle_state.state_word_1 != 0) || player.has_passive(info::passive::regeneration_block)))
        record.change = 0;
    if (record.change == 0 && record.extra_values.empty())
        return;
    present_defeat_after_conditions(orders, player, record, viewer);
}

act::order_list_t run_player_step(system_t& battle)
{
    act::order_list_t orders;
    ++rules_state().order_serial;
    // The resets come before the upkeep, so they can't wipe what it records in the controllers.
    for (const auto& [serial, u] : battle.units)
        if (u)
            get_controller(*u).reset_turn();
    // A new round: the companions' and the enemies' turn steps are due again.
    battle.turn_flag_1 = true;
    battle.turn_flag_2 = true;
    // This pointer holds the player through the whole step, even if the upkeep takes it out of the
    // unit map.
    if (const auto player = battle.get_player()) {
        log_t& controller = get_controller(*player);
        // A non-zero phase skips the entire upkeep for this step. check_kind28 decides whether the
        // phase returns to 0, which lets the next step run it again.
        if (controller.rest_phase == 0)
            player_step_upkeep(*player, orders, nullptr);
        else if (player->check_kind28() != 0)
            controller.rest_phase = 0;
    }
    // Set on every step, also when there is no player or the upkeep was skipped.
    battle.step_flags[0] = battle.step_flags[1] = true;
    return orders;
}

} // namespace tovel::battle::logic
