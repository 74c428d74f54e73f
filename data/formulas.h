// Formulas over the game data shared by the camp, the battle rules and the units: stats at a
// level, the level value table, item prices, storage expansion, weighted and decaying chances
// from the tuning table, the current difficulty, edits of carried-condition maps and the
// equipment sums of previews. Tuning values come from btConfig with the defaults stated at each
// formula. Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "data/item_container.h"
#include "data/level.h"
#include "data/passives.h"
#include "data/weighted.h"

struct lua_State;

namespace tovel::data {

// Options of compute_level_stats.
struct level_stats_options_t {
    bool bonus = false;
    bool relative = false;
    bool reverse = false;
};
void compute_level_stats(int32_t level, level_stats_options_t options, const info::unitinf_t& record, double (&out)[4]);
void stat_growth_at_level(int32_t level, const double (&base)[4], const double (&rates)[4],
                          const double (&increments)[4], double (&out)[4]);
// Index 0 holds 0, index L the value of level L up to the top level (cached until the reset).
const std::vector<int32_t>& level_value_table();
void reset_level_value_table();

int32_t item_base_price(const info::unitinf_t& record, const item_t* entry);
int32_t item_scaled_price(const info::unitinf_t& record, const item_t* entry);
int32_t expansion_index();
struct expansion_result_t {
    uint32_t mask = 0;
    bool ok = false;
};
expansion_result_t apply_storage_expansion(uint32_t flags);

// A source of 32-bit random words (the caller's generator).
using random_words_t = std::function<uint32_t()>;
const weighted_id_t& weighted_random_pick(const random_words_t& generator, const std::vector<weighted_id_t>& list);
int32_t choose_weighted_config_value(bool alternative, const random_words_t& generator);
struct streak_state_t {
    bool last = false;
    int32_t streak = 0;
};
// remap is the engine's streak remap (may be null: no remap).
using streak_remap_fn = bool (*)(double& p, uint32_t streak);
bool roll_with_streak(streak_state_t& state, double probability, const random_words_t& generator,
                      streak_remap_fn remap);
bool roll_decaying_chance(int32_t n, const random_words_t& generator, double x);

// The difficulty record of the script value "Difficulty" (cached while the value stays).
const info::difficultyinf_t& current_difficulty();
void reset_difficulty_cache();
// The script value "Difficulty" through the installed reader (0 without one). The camp, the
// battle and the item re-rolls all read it here.
int32_t difficulty_setting();
// The script value reader current_difficulty uses (the script engine installs it).
void set_difficulty_reader(std::function<int32_t()> reader);
// The bits of a difficulty record's flag byte, each false for no record.
// Bit 0: the floor is never forgotten, traps are laid in plain sight and a battle starts with
// switch bits 0 to 6 set.
bool difficulty_reveals_floor(const info::difficultyinf_t* record);
// Bit 1: the player's skills take no MP: the battle waives the charge and the skill rows show
// cost 0.
bool difficulty_waives_mp_cost(const info::difficultyinf_t* record);
// Bit 2: party and companion HP is never stored below 1.0, and a blow leaves a unit of the party
// side at least 1 HP.
bool difficulty_keeps_one_hp(const info::difficultyinf_t* record);
// Bit 3: a companion captured again gets back the highest experience it had.
bool difficulty_restores_valet_exp(const info::difficultyinf_t* record);
// Bit 4: a blow on a unit of the party side does at most 1 damage.
bool difficulty_softens_blows(const info::difficultyinf_t* record);
// Bit 6: the levels are fixed: defeated enemies give no EXP and the console only restores.
bool difficulty_fixes_levels(const info::difficultyinf_t* record);
// Whether the skill rows show every skill free: a non-zero "Difficulty" whose record waives MP.
bool skills_shown_free();

// Carried-condition map edits: {changed, the condition ids before the first change, sorted}.
struct condition_edit_t {
    bool changed = false;
    std::vector<int32_t> snapshot;
};
condition_edit_t remove_keyed_entries(condition_map_t& map, int32_t key);
condition_edit_t remove_flagged_entries(condition_map_t& map);
condition_edit_t remove_unkept_entries(condition_map_t& map);
condition_edit_t decrement_keyed_charges(condition_map_t& map, int32_t key);
struct condition_transfer_t {
    bool moved = false;
    std::vector<int32_t> target_snapshot;
    std::vector<int32_t> source_snapshot;
};
condition_transfer_t transfer_marked_entries(condition_map_t& source, condition_map_t& target, bool option);

// Equipment previews.
struct equipment_collector_t {
    double totals[4] = {0, 0, 0, 0};
    double base[4] = {0, 0, 0, 0};
    passive_counts_t passives;
    int32_t slots[3] = {0, 0, 0};
};
void collect_equipment_passives(const item_container_t& container, int32_t unit_id, const item_t* preview,
                                bool replace, equipment_collector_t& collector);
void sum_item_stats(double (&totals)[4], const double (&base)[4], int32_t unit_id, const item_container_t& container,
                    const item_t* preview, bool replace);
bool check_direction3(const int32_t (&actual)[3], const int32_t (&required)[3]);
void apply_passive_stat_modifiers(const double (&stats)[4], const passive_map_t& map, double (&out)[4]);
double passive_modified_first_stat(double base, const passive_map_t& map);
void stats_with_passives(const double (&stats)[4], const info::unitinf_t& record,
                         const std::vector<skill_list_element_t>& skills, double (&out)[4]);
double valet_stats_with_passives(int32_t id, int32_t level, int32_t rank, double base);

// Placeholder script functions the battle system registers.
int placeholder_two_zeros(lua_State* L);
int placeholder_empty_table(lua_State* L);

} // namespace tovel::data
