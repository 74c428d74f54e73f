// Experience, levels and DP: what a defeated unit is worth, how its EXP is shared among the
// player, the companions on the floor and the reserve companions, how levels follow, and the
// party's DP gauge (its gain rate by the current DP, its cap, its drain at the end of a turn).
// The presenters report level changes, new skills and DP as orders or as sub-orders of an
// action. The rules write the player's level record, the companion list, the best-EXP map and
// the party condition record only through their accessors, which mark them changed. Game thread
// only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "battle/act/order.h"
#include "battle/floor/grid_types.h"
#include "battle/logic/rules_forward.h"
#include "data/level.h"

namespace tovel::battle::logic {

using exp_callback_t = std::function<void(unit::unit_t& gainer, unit::unit_t& defeated, int32_t amount)>;
using level_callback_t = std::function<void(unit::unit_t& gainer, unit::unit_t& defeated,
                                            const data::level_change_t& result, int32_t level_before, bool first)>;

// One defeat's sharing: the defeated unit and whether the next level report is the first.
struct gain_context_t {
    unit::unit_t* defeated = nullptr;
    bool first_report = true;
};

// The EXP defeating the unit is worth (0 in a difficulty without EXP).
double enemy_exp_value(const unit::unit_t& unit);
// Shares exp (times the difficulty's rate) among the party.
void distribute_exp(system_t& battle, unit::unit_t* killer, unit::unit_t& defeated, const exp_callback_t& exp_cb,
                    const level_callback_t& level_cb, double exp);
void player_gain_exp(gain_context_t& context, unit::player_unit_t& player, int32_t amount,
                     const exp_callback_t& exp_cb, const level_callback_t& level_cb);
void companion_gain_exp(gain_context_t& context, unit::unit_t& companion, int32_t amount,
                        const exp_callback_t& exp_cb, const level_callback_t& level_cb);

// A DP change: the deviltry skills it made usable, the DP now (truncated, in [0, cap]) and
// whether anything changed.
struct dp_result_t {
    std::vector<int32_t> skills;
    int32_t dp = 0;
    bool changed = false;
};
// The DP cap and the gain rate at a DP value (the deviltry skills at level 99).
float dp_cap();
// The party's DP as the gauge shows it: within [0, cap], truncated.
int32_t shown_dp();
float dp_rate(float current);
dp_result_t add_dp(unit::player_unit_t& player, int32_t amount);
// The end-of-turn drain while a DP consumer is on the floor; the consumers are listed in
// `skills`' place by serial when the DP fell below 1.
struct dp_drain_t : dp_result_t {
    std::vector<int32_t> consumers;
};
dp_drain_t drain_dp(system_t& battle);

void push_change_dp_order(act::order_list_t& orders, int32_t dp, const unit::unit_t* unit);
// add_dp on the battle's player, shown as sub-orders of the host.
void show_dp_gain(act::action_t& host, int32_t amount);
// add_dp on the battle's player, shown as orders.
void change_dp_with_log(act::order_list_t& orders, const unit::unit_t* unit, int32_t amount);

// Lines of a level change, and the rectangles (by unit serial) that get the level-up effect.
struct levelup_lines_t {
    std::vector<tovel::shared_wstring> lines;
    std::map<uint32_t, stratum::grid_rect_t> rects;
};
levelup_lines_t levelup_messages(const data::level_change_t& result, const unit::unit_t& unit, int32_t level_before);
std::vector<tovel::shared_wstring> new_skill_messages(const unit::unit_t& unit, int32_t old_level, int32_t new_level);
// The level display of a unit as it stands now (level, HP, maximum, low-HP footer).
void push_show_levelup(act::action_t& host, const unit::unit_t& unit, int32_t marks, bool with_sound);
void push_levelup_suborders(act::action_t& host, const unit::unit_t& unit, const data::level_change_t& result,
                            int32_t level_before, bool with_sound);
void push_levelup_orders(act::order_list_t& orders, const unit::unit_t& unit, const data::level_change_t& result,
                         int32_t level_before);

} // namespace tovel::battle::logic
