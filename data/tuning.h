// The game's tuning values by name: one accessor per btConfig and btConfigL entry that the rules,
// the HUD and the camp read, each with the one value it answers when the table lacks the entry
// (or holds an unreadable value there). Nothing outside this header reads the tables by index.
//
// Every accessor reads the table on each call (the table loads on first use and reloads after a
// game-data reset); callers that keep a value say so where they keep it. Game thread only.
#pragma once

#include <algorithm>
#include <cstdint>

#include "data/btConfig.h"

namespace tovel::tuning {

namespace detail {
inline int32_t int_at(int32_t index, int32_t def) { return config::get_int(uint32_t(index), def); }
inline double float_at(int32_t index, double def) { return config::get_float(uint32_t(index), def); }
} // namespace detail

// ---- Party: satiety, levels, money ----

// Base of the party's satiety maximum, and the cap of the party condition's capped count.
inline int32_t satiety_base() { return config::get_int(3, 1); }
// Upper bound of the party's satiety maximum.
inline int32_t satiety_bound() { return config::get_int(4, 1); }
// Highest level of the player, also for levels derived from experience.
inline int32_t player_level_cap() { return config::get_int(6, 100); }
// Highest level of a companion: entry 7, else entry 8, else 99.
inline int32_t valet_level_cap() { return config::get_int(7, config::get_int(8, 99)); }
// Highest level of level records other than the player's and summoned units'.
inline int32_t level_record_cap() { return config::get_int(8, 100); }
// The party's money never goes above this; a negative table value counts as 0.
inline int32_t money_cap() { return std::max(0, config::get_int(9, 99999999)); }
// Largest refinement level of an equipment item, up or down; a negative table value counts as 0.
inline int32_t refine_limit() { return std::max(0, config::get_int(10, 99)); }
// Top level of the level value series (the refine price table); bounds a loop, so it is clamped.
inline int32_t level_series_top() { return config::get_int_clamped(10, 99, 1, 0x7FFF); }
// Value of the level series at its top level.
inline int32_t level_series_top_value() { return config::get_int(11, 999999); }
// Each level of the series below the top: (next level's value x ratio + step) / 10, rounded down to tens.
inline double level_series_ratio() { return config::get_float(12, 1.0); }
inline int32_t level_series_step() { return config::get_int(13, 100); }

// ---- Prices ----

// Sale price multiplier of equipment kinds 7 and 8, and of every other item.
inline double equipment_sale_factor() { return config::get_float(14, 1.0); }
inline double item_sale_factor() { return config::get_float(15, 1.0); }
// Price factor per marked append slot of an item.
inline double append_price_factor() { return config::get_float(16, 1.0); }

// ---- Experience ----

// Share of a defeated unit's experience for the unit that made the kill.
inline double killer_exp_share() { return config::get_float(21, 0.5); }
// Shares otherwise: the player's, each companion's on the floor, the reserve's.
inline double player_exp_share() { return config::get_float(22, 0.5); }
inline double companion_exp_share() { return config::get_float(23, 0.5); }
inline double reserve_exp_share() { return config::get_float(24, 0.5); }
// Factor of the experience a pipeline defeat grants.
inline double defeat_exp_factor() { return config::get_float(25, 1.0); }
// Experience factors of the dungeons 0x25100008/0x25100009 and of the dungeon 0x2510000A.
inline double first_dungeons_exp_factor() { return config::get_float(167, 1.0); }
inline double third_dungeon_exp_factor() { return config::get_float(168, 1.0); }

// ---- HP, satiety and DP of units ----

// A unit's HP is low at or below this share of its maximum.
inline double low_hp_fraction() { return config::get_float(26, 0.2); }
// The HUD's HP gauge turns to the warning colour below this share; without the entry it never does.
inline double hud_hp_warning_fraction() { return config::get_float(26, 0.0); }
// The actor shows low satiety at or below this share of the party's maximum.
inline double low_satiety_share() { return config::get_float(27, 0.0); }
// An enemy's low-HP share at level 1 and at level 100 (interpolated between).
inline double enemy_low_hp_first() { return config::get_float(28, 0.1); }
inline double enemy_low_hp_last() { return config::get_float(29, 0.4); }
// DP lost at each turn's end while a DP consumer lives.
inline double dp_drain_per_turn() { return config::get_float(70, 1.0); }
// Units of the HP accumulator per whole HP.
inline int32_t hp_accumulator_unit() { return config::get_int(117, 10000); }
// HP drain per player step, as a factor of the HP base.
inline double hp_drain_factor() { return config::get_float(109, 0.05); }
// Satiety steps per player step; extra steps when the walk visited a unit; extra rate on hungry floors.
inline int32_t satiety_step() { return config::get_int(110, 20); }
inline int32_t satiety_step_with_company() { return config::get_int(111, 10); }
inline double hungry_floor_rate() { return config::get_float(112, 0.0); }
// Satiety steps that cost one point of party satiety.
inline int32_t satiety_steps_per_point() { return config::get_int(113, 200); }
// Regeneration per step: (base - level x loss per level) x factor.
inline int32_t regeneration_base() { return config::get_int(114, 200); }
inline double regeneration_loss_per_level() { return config::get_float(115, 1.0); }
inline double regeneration_factor() { return config::get_float(116, 0.5); }

// ---- Chances ----

// Chance that a stepped-on trap of kind 4 is a dud.
inline double trap_dud_chance() { return config::get_float(30, 0.0); }
// Chance that a confused unit's action goes astray.
inline double confused_action_chance() { return config::get_float(31, 0.5); }
// Chance that a confused unit's step is confused; then the chance that it stays where it is.
inline double confused_step_chance() { return config::get_float(32, 0.5); }
inline double confused_stay_chance() { return config::get_float(33, 0.5); }
// A recovery is not wanted above this share of the recovered value.
inline double recovery_wanted_below() { return config::get_float(34, 0.9); }
// Chance of a wanted recovery: from p0 to p1 as the share falls, along (1 - share)^power.
inline double recovery_curve_power() { return config::get_float(35, 1.5); }
inline double recovery_chance_p0() { return config::get_float(36, 0.0); }
inline double recovery_chance_p1() { return config::get_float(37, 1.0); }
// Chance that a new item is identified: equipment, or any other item.
inline double identify_chance(bool equipment) { return config::get_float(equipment ? 38 : 39, 0.0); }
// Chance that the player resists a condition it already carries.
inline double condition_repeat_resist_chance() { return config::get_float(40, 0.0); }
// Chance that an ordinary enemy's defeat grants its kotodama.
inline double kotodama_chance() { return config::get_float(43, 0.0); }
// Chance that an effect with the kill bit kills at once.
inline double effect_kill_chance() { return config::get_float(63, 0.0); }
// Factor of an instant-kill passive's chance on an ordered attack.
inline double ordered_kill_factor() { return config::get_float(64, 1.0); }
// Chance that appraising an item appraises the whole bag.
inline double whole_bag_appraisal_chance() { return config::get_float(76, 0.0); }
// Chance that the second floor of a branch point takes the branch.
inline double branch_chance() { return config::get_float(87, 0.5); }
// Chance that a floor of kind 2 brings mutants.
inline double mutant_floor_chance() { return config::get_float(88, 0.1); }
// Chance that a steal from an enemy holding nothing makes an item from the drop tables.
inline double steal_drop_chance() { return config::get_float(99, 0.1); }
// Chance that a new enemy carries an item.
inline double enemy_item_chance() { return config::get_float(129, 0.0); }
// Chance that an attack breaks worn items, and the weights of breaking 1, 2 or 3 of them (n = 1..3).
inline double item_break_chance() { return config::get_float(230, 0.0); }
inline double item_break_weight(int32_t n) { return detail::float_at(230 + n, 0.0); }

// ---- Damage ----

// Share of its maximum HP that a knocked-back unit loses in a collision: the player, a companion,
// another unit, a unit of the boss side.
enum class collider_t : int32_t { player = 65, companion = 66, other = 67, boss_side = 68 };
inline double collision_damage_share(collider_t who) { return detail::float_at(int32_t(who), 0.01); }
// Added to an attack's damage rate when the effect's race matches the defender's.
inline double race_match_bonus() { return config::get_float(69, 0.0); }
// Added to the damage rate, and to the damage, of a critical hit.
inline double critical_factor_bonus() { return config::get_float(159, 0.0); }
inline double critical_damage_bonus() { return config::get_float(160, 0.0); }

// ---- Rewards, turn warnings ----

// Entries of the DP rewards: of a defeat by the defeated unit's class (0-2), and of the pipeline.
// Entries of class 1 and 2 are scaled without the top factor.
constexpr int32_t defeat_dp_entry(int32_t unit_class) { return 48 + unit_class; }
constexpr int32_t pipeline_dp_entry = 51;
constexpr bool dp_entry_ignores_top(int32_t entry) { return entry == 49 || entry == 50; }
// Amount of a DP reward entry.
inline int32_t dp_reward_amount(int32_t entry) { return detail::int_at(entry, 1); }
// Factor of rewards while a top unit lives.
inline double top_reward_factor() { return config::get_float(52, 1.0); }
// Number of turn warning levels; the turns of level i, its miasma opacity and its reward factor.
inline int32_t warning_level_count() { return config::get_int(53, 0); }
inline int32_t warning_turns(int32_t level) { return detail::int_at(54 + 3 * level, 0); }
inline double miasma_opacity(int32_t level) { return detail::float_at(55 + 3 * level, 0.0); }
inline double warning_reward_factor(int32_t level) { return detail::float_at(56 + 3 * level, 1.0); }
// Weight factor of treasure candidates of unit kind 6.
inline int32_t treasure_kind6_weight() { return config::get_int(165, 1); }
// Youriki rolls per companion for a defeat.
inline int32_t youriki_rolls() { return config::get_int(199, 1); }

// ---- Units, sight and reach ----

// Sight range of companions and enemies outside rooms.
inline int32_t sight_range() { return config::get_int(98, 2); }
// An enemy notices the player within this many cells (and never beyond 5).
inline int32_t notice_distance() { return config::get_int(83, 3); }
// Size scale of a large unit: of the player's side, of the other side.
inline double large_unit_scale(bool player_side) { return config::get_float(player_side ? 119 : 120, 1.0); }
// Level offset of mutants, and the factor of the level in a unit's first stat.
inline int32_t mutant_level_offset() { return config::get_int(121, 0); }
inline double level_stat_factor() { return config::get_float(123, 1.0); }
// Skill reach of a unit: with the far flag; the starting reach; the base reach per shape; the extra reach.
inline int32_t far_reach() { return config::get_int(187, 20); }
inline int32_t start_reach() { return config::get_int(185, 10); }
inline int32_t base_reach() { return config::get_int(184, 3); }
inline int32_t extra_reach() { return config::get_int(186, 2); }

// ---- Floors ----

// Size ranges of a plain generated floor: height and width.
inline int32_t floor_height_min() { return config::get_int(90, 10); }
inline int32_t floor_height_max() { return config::get_int(92, 20); }
inline int32_t floor_width_min() { return config::get_int(89, 10); }
inline int32_t floor_width_max() { return config::get_int(91, 20); }
// Stratum positions {x, z}: of floor style 2, of style 5, and of environment preset bit k (0-4),
// whose entries answer the position before them when missing.
struct stratum_at_t {
    int32_t x, z;
};
inline stratum_at_t style2_stratum() { return {config::get_int(93, 5), config::get_int(94, 5)}; }
inline stratum_at_t style5_stratum() { return {config::get_int(95, 9), config::get_int(96, 9)}; }
inline stratum_at_t preset_stratum(int32_t k, stratum_at_t before)
{
    return {detail::int_at(239 + 2 * k, before.x), detail::int_at(240 + 2 * k, before.z)};
}
// Reserves come while the live units are fewer than this many per room.
inline double reserves_per_room() { return config::get_float(97, 1.0); }
// Floor rate adjustment: the slot (1-16, 0 for none) and the caps of plain and flagged floors.
inline int32_t floor_rate_slot() { return config::get_int(100, 0); }
inline double floor_rate_cap_plain() { return config::get_float(101, 1.0); }
inline double floor_rate_cap_flagged() { return config::get_float(102, 1.0); }
// Initial item balancing of floors 1-3: factor and offset of the tuned categories.
inline double initial_item_factor() { return config::get_float(84, 1.0); }
inline double initial_item_offset() { return config::get_float(85, 0.0); }

// ---- Items ----

// Level ramp of new item properties: the first and last floor, the level bonus at each.
inline double ramp_first_floor() { return config::get_float(104, 1.0); }
inline double ramp_last_floor() { return config::get_float(106, 99.0); }
inline double ramp_bonus_first() { return config::get_float(105, 0.0); }
inline double ramp_bonus_last() { return config::get_float(107, 0.0); }
// Decaying chance curve: value y0 at depth x0 falling to y1 at depth x1.
inline double decay_y0() { return config::get_float(126, 12.0); }
inline double decay_y1() { return config::get_float(127, 6.0); }
inline int32_t decay_x0() { return config::get_int(124, 1); }
inline int32_t decay_x1() { return config::get_int(125, 55); }
// Carried-item choice: pair k (0-7, or 0-3 of the alternative list) is a weight and a unit id;
// an id of 0 (or a missing one) leaves the pair out.
inline int32_t carried_item_pairs(bool alternative) { return alternative ? 4 : 8; }
inline double carried_item_weight(bool alternative, int32_t k)
{
    return detail::float_at((alternative ? 148 : 130) + 2 * k, 0.0);
}
inline int32_t carried_item_id(bool alternative, int32_t k)
{
    return detail::int_at((alternative ? 149 : 131) + 2 * k, 0);
}
// Trap laying: pair k is a btUnit id (0 ends the list) and its weight.
inline int32_t laid_trap_id(int32_t k) { return detail::int_at(208 + 2 * k, 0); }
inline double laid_trap_weight(int32_t k) { return detail::float_at(209 + 2 * k, 0.0); }

// ---- Companions: youkon and youriki ----

// Limit of the party's youkon pool (a stored value below 0 counts as 0).
inline int32_t youkon_pool_limit() { return config::get_int(189, 999); }
// Youkon total of a companion, over its three values.
inline int32_t valet_youkon_total() { return config::get_int(190, 50); }
// Money per youkon point raised.
inline int32_t youkon_point_price() { return config::get_int(191, 0); }
// Number of youriki ranks; youriki required for rank r (1..count) and its money cost.
inline int32_t youriki_rank_count() { return config::get_int(200, 0); }
inline int32_t youriki_rank_requirement(int32_t rank) { return detail::int_at(199 + 2 * rank, 0); }
inline int32_t youriki_rank_price(int32_t rank) { return detail::int_at(200 + 2 * rank, 0); }

// ---- Presentation ----

// Camp effect camera pitch in degrees, and the build-up effect's base size.
inline double camp_camera_pitch() { return config::get_float(71, 25.0); }
inline double buildup_effect_base_size() { return config::get_float(72, 5.0); }
// Radar: cell size, share of the screen of the whole map, largest whole-map cell size.
inline double radar_cell_size() { return config::get_float(73, 5.0); }
inline double radar_whole_fraction() { return config::get_float(74, 0.75); }
inline double radar_largest_cell_size() { return config::get_float(75, 8.0); }
// Height of a unit without an actor record, for its projectiles.
inline double default_user_height() { return config::get_float(77, 1.0); }
// Scale of a HUD puppet.
inline double hud_puppet_scale() { return config::get_float(82, 0.5); }
// DP percent base of the party gauge.
inline int32_t dp_percent_base() { return config::get_int(42, 100); }
// Volume of the sound of a defeat line.
inline double defeat_sound_volume() { return config::get_float(163, 1.0); }
// Hold animation: lift and put-down seconds, pivot height.
inline double hold_lift_seconds() { return config::get_float(235, 0.3); }
inline double hold_put_down_seconds() { return config::get_float(236, 0.3); }
inline double hold_pivot_height() { return config::get_float(237, 0.0); }
// btConfigL: x of the wide caption's first line as a share of 640, and x of the floor number.
inline float wide_caption_x_share() { return config::get_float_l(0, 0.0f); }
inline float floor_number_x() { return config::get_float_l(1, -38.0f); }

} // namespace tovel::tuning
