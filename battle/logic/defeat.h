// Defeats: what follows when a unit leaves the battle (killed, removed by an effect or by the
// turn rules). on_unit_defeated settles EXP and levels, DP, the amount the unit carried, youriki,
// treasure and bonus drops, the items it had stolen, the captures, the conditions its death
// passives spread and the persistent counters, and reports each through the reward callbacks
// (battle/act/reward_callbacks.h). emit_defeat_orders runs it with the callbacks' order form and
// queues the hide order; emit_defeat_suborders runs it inside an action, as sub-orders.
// grant_defeat_rewards is the action pipeline's shorter variant. record_battle_result writes the
// latest result record once per battle when the player falls.
//
// Persistent values (money, the last defeat position, the latest result record, the defeated
// kinds) are written through their accessors, which mark them changed. Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/act/order.h"
#include "battle/act/reward_callbacks.h"
#include "battle/logic/rules_forward.h"
#include "data/info_records.h"

namespace tovel::battle::logic {

// Defeat reasons: below 3 the unit was killed (it gives EXP); 6 removes it without rewards.
constexpr int32_t defeat_removed = 6;

struct defeat_request_t {
    const info::skillinf_t* killing_record = nullptr;
    int32_t reason = 0;
    act::reward_callbacks_t callbacks;
};

void on_unit_defeated(system_t& battle, unit::unit_t& defeated, unit::unit_t* killer, const defeat_request_t& request);

// Runs on_unit_defeated with the order form and appends the dead-to-hide order of the unit.
void emit_defeat_orders(act::order_list_t& orders, system_t& battle, unit::unit_t& defeated, unit::unit_t* killer,
                        const info::skillinf_t* killing_record, int32_t reason, int32_t extra);
// Inside an action: sub-orders of the host; no hide order.
void emit_defeat_suborders(act::action_t& host, system_t& battle, unit::unit_t& defeated, unit::unit_t* killer,
                           const info::skillinf_t* killing_record, int32_t reason);
// The pipeline's variant for units that are not treasures: kind 2 and above give EXP and DP.
void grant_defeat_rewards(act::action_t& host, unit::unit_t* killer, int32_t kind, unit::unit_t& defeated);

// The sum of the unit's kind-15 values added to the accumulator.
void exp_rate_bonus(double& accumulator, const unit::unit_t& unit);
void grant_youriki(system_t& battle, unit::unit_t& defeated, int32_t flag, const act::reward_callbacks_t& callbacks);
void grant_youriki_to(system_t& battle, int32_t companion_id, unit::unit_t& defeated, int32_t flag,
                      const act::reward_callbacks_t& callbacks);
// Adds the amount the unit carries to the money (persistent integer 3), up to btConfig 9.
void collect_carried_amount(unit::unit_t& defeated, const act::reward_callbacks_t& callbacks);
// Money after adding amount: in [0, btConfig 9], computed in 64 bits; returns the increase.
int32_t add_money(int64_t amount);
// Puts the item on the floor near the unit (at the unit's cell when no cell is free).
bool drop_item_near(unit::unit_t& unit, const data::item_t& item, int32_t kind, const act::reward_callbacks_t& callbacks);
// The chance of a bonus drop from a defeated unit, by the difficulty and the battle's dungeon.
double bonus_drop_chance(const system_t& battle);
void apply_death_passives(system_t& battle, unit::unit_t& defeated, const act::reward_callbacks_t& callbacks);
// Once per battle (while the record's state is -1).
void record_battle_result(system_t& battle, unit::unit_t* killer, unit::unit_t& player, int32_t reason,
                          const info::unitinf_t* attacker);
void remember_departing_dp_unit(unit::valet_unit_t& unit);
void push_dead_to_hide_order(act::order_list_t& orders, unit::valet_unit_t& unit, int32_t extra);
void present_conditions_suborders(act::action_t& host, unit::unit_t& defeated, unit::unit_t& unit,
                                  const std::vector<const info::conditioninf_t*>& records,
                                  const std::vector<int32_t>& before, const std::vector<int32_t>& after);
void present_conditions_orders(act::order_list_t& orders, unit::unit_t& defeated, unit::unit_t& unit,
                               const std::vector<const info::conditioninf_t*>& records,
                               const std::vector<int32_t>& before, const std::vector<int32_t>& after);

} // namespace tovel::battle::logic
