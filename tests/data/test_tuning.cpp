// The named tuning values: the value each answers without a table, the entry each reads, and the
// level caps that fall back from one entry to another.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "data/level.h"
#include "data/tuning.h"
#include "tests/data/game_state_support.h"

using namespace data_test;
namespace tuning = tovel::tuning;

namespace {

class Tuning : public GameStateTest {
protected:
    std::wstring scratch_name() const override { return L"tuning"; }
};

struct named_value_t {
    const char* name;
    // The values are read as double, so whole numbers and fractions share one list and one
    // comparison. A float that binary cannot hold exactly would not match its row: 0.1f widened to
    // double is not 0.1.
    std::function<double()> read;
    double value; // without a table: the default; over the indexed table: the entry's index
};

// Fills two of the three fields, the name for the failure message and the lambda, so a row adds
// just its number. The lambda reads the value when a test calls it, not when the list is built, so
// it sees the table of that test.
#define NAMED(fn) #fn, [] { return double(tuning::fn()); }
// The arguments become part of the name, as in "identify_chance(true)", which keeps the rows of
// one function apart in the messages. The lambda captures nothing, so the arguments have to be
// constants.
#define NAMED_WITH(fn, ...) #fn "(" #__VA_ARGS__ ")", [] { return double(tuning::fn(__VA_ARGS__)); }

// A default belongs to the value, not to the entry it reads. By the second list, low_hp_fraction
// and hud_hp_warning_fraction both read entry 26, yet they answer 0.2 and 0.0 without a table.
// refine_limit and level_series_top share entry 10, and there both answer 99.
const std::vector<named_value_t> defaults{
    {NAMED(satiety_base), 1},
    {NAMED(satiety_bound), 1},
    {NAMED(player_level_cap), 100},
    {NAMED(valet_level_cap), 99},
    {NAMED(level_record_cap), 100},
    {NAMED(money_cap), 99999999},
    {NAMED(refine_limit), 99},
    {NAMED(level_series_top), 99},
    {NAMED(level_series_top_value), 999999},
    {NAMED(level_series_ratio), 1.0},
    {NAMED(level_series_step), 100},
    {NAMED(equipment_sale_factor), 1.0},
    {NAMED(item_sale_factor), 1.0},
    {NAMED(append_price_factor), 1.0},
    {NAMED(killer_exp_share), 0.5},
    {NAMED(reserve_exp_share), 0.5},
    {NAMED(low_hp_fraction), 0.2},
    {NAMED(hud_hp_warning_fraction), 0.0},
    {NAMED(enemy_low_hp_first), 0.1},
    {NAMED(enemy_low_hp_last), 0.4},
    {NAMED(hp_accumulator_unit), 10000},
    {NAMED(hp_drain_factor), 0.05},
    {NAMED(satiety_steps_per_point), 200},
    {NAMED(confused_action_chance), 0.5},
    {NAMED(recovery_wanted_below), 0.9},
    {NAMED(recovery_curve_power), 1.5},
    {NAMED_WITH(identify_chance, true), 0.0},
    {NAMED(steal_drop_chance), 0.1},
    {NAMED(mutant_floor_chance), 0.1},
    {NAMED_WITH(collision_damage_share, tuning::collider_t::boss_side), 0.01},
    {NAMED_WITH(dp_reward_amount, tuning::pipeline_dp_entry), 1},
    {NAMED_WITH(warning_reward_factor, 2), 1.0},
    {NAMED(warning_level_count), 0},
    {NAMED(youriki_rolls), 1},
    {NAMED(sight_range), 2},
    {NAMED(notice_distance), 3},
    {NAMED_WITH(large_unit_scale, false), 1.0},
    {NAMED(far_reach), 20},
    {NAMED(base_reach), 3},
    {NAMED(floor_height_min), 10},
    {NAMED(floor_width_max), 20},
    {NAMED(reserves_per_room), 1.0},
    {NAMED(floor_rate_slot), 0},
    {NAMED(ramp_last_floor), 99.0},
    {NAMED(decay_y0), 12.0},
    {NAMED(decay_x1), 55},
    {NAMED_WITH(carried_item_id, false, 0), 0},
    {NAMED(youkon_pool_limit), 999},
    {NAMED(valet_youkon_total), 50},
    {NAMED(youkon_point_price), 0},
    {NAMED(youriki_rank_count), 0},
    {NAMED(camp_camera_pitch), 25.0},
    {NAMED(buildup_effect_base_size), 5.0},
    {NAMED(radar_whole_fraction), 0.75},
    {NAMED(hud_puppet_scale), 0.5},
    {NAMED(dp_percent_base), 100},
    {NAMED(hold_lift_seconds), 0.3},
    {NAMED(floor_number_x), -38.0},
};

// Over a table whose entry i holds the integer i, each value answers the index of its entry.
const std::vector<named_value_t> indices{
    {NAMED(satiety_base), 3},
    {NAMED(satiety_bound), 4},
    {NAMED(player_level_cap), 6},
    {NAMED(valet_level_cap), 7},
    {NAMED(level_record_cap), 8},
    {NAMED(money_cap), 9},
    {NAMED(refine_limit), 10},
    {NAMED(level_series_top), 10},
    {NAMED(level_series_top_value), 11},
    {NAMED(level_series_ratio), 12},
    {NAMED(level_series_step), 13},
    {NAMED(equipment_sale_factor), 14},
    {NAMED(item_sale_factor), 15},
    {NAMED(append_price_factor), 16},
    {NAMED(killer_exp_share), 21},
    {NAMED(player_exp_share), 22},
    {NAMED(companion_exp_share), 23},
    {NAMED(reserve_exp_share), 24},
    {NAMED(defeat_exp_factor), 25},
    {NAMED(low_hp_fraction), 26},
    {NAMED(hud_hp_warning_fraction), 26},
    {NAMED(low_satiety_share), 27},
    {NAMED(enemy_low_hp_first), 28},
    {NAMED(enemy_low_hp_last), 29},
    {NAMED(trap_dud_chance), 30},
    {NAMED(confused_action_chance), 31},
    {NAMED(confused_step_chance), 32},
    {NAMED(confused_stay_chance), 33},
    {NAMED(recovery_wanted_below), 34},
    {NAMED(recovery_curve_power), 35},
    {NAMED(recovery_chance_p0), 36},
    {NAMED(recovery_chance_p1), 37},
    {NAMED_WITH(identify_chance, true), 38},
    {NAMED_WITH(identify_chance, false), 39},
    {NAMED(condition_repeat_resist_chance), 40},
    {NAMED(dp_percent_base), 42},
    {NAMED(kotodama_chance), 43},
    {NAMED_WITH(dp_reward_amount, tuning::defeat_dp_entry(0)), 48},
    {NAMED_WITH(dp_reward_amount, tuning::defeat_dp_entry(2)), 50},
    {NAMED_WITH(dp_reward_amount, tuning::pipeline_dp_entry), 51},
    {NAMED(top_reward_factor), 52},
    {NAMED(warning_level_count), 53},
    {NAMED_WITH(warning_turns, 0), 54},
    {NAMED_WITH(miasma_opacity, 0), 55},
    {NAMED_WITH(warning_reward_factor, 0), 56},
    {NAMED_WITH(warning_turns, 2), 60},
    {NAMED_WITH(miasma_opacity, 2), 61},
    {NAMED_WITH(warning_reward_factor, 2), 62},
    {NAMED(effect_kill_chance), 63},
    {NAMED(ordered_kill_factor), 64},
    {NAMED_WITH(collision_damage_share, tuning::collider_t::player), 65},
    {NAMED_WITH(collision_damage_share, tuning::collider_t::companion), 66},
    {NAMED_WITH(collision_damage_share, tuning::collider_t::other), 67},
    {NAMED_WITH(collision_damage_share, tuning::collider_t::boss_side), 68},
    {NAMED(race_match_bonus), 69},
    {NAMED(dp_drain_per_turn), 70},
    {NAMED(camp_camera_pitch), 71},
    {NAMED(buildup_effect_base_size), 72},
    {NAMED(radar_cell_size), 73},
    {NAMED(radar_whole_fraction), 74},
    {NAMED(radar_largest_cell_size), 75},
    {NAMED(whole_bag_appraisal_chance), 76},
    {NAMED(default_user_height), 77},
    {NAMED(hud_puppet_scale), 82},
    {NAMED(notice_distance), 83},
    {NAMED(initial_item_factor), 84},
    {NAMED(initial_item_offset), 85},
    {NAMED(branch_chance), 87},
    {NAMED(mutant_floor_chance), 88},
    {NAMED(floor_width_min), 89},
    {NAMED(floor_height_min), 90},
    {NAMED(floor_width_max), 91},
    {NAMED(floor_height_max), 92},
    {"style2_stratum().x", [] { return double(tuning::style2_stratum().x); }, 93},
    {"style2_stratum().z", [] { return double(tuning::style2_stratum().z); }, 94},
    {"style5_stratum().x", [] { return double(tuning::style5_stratum().x); }, 95},
    {"style5_stratum().z", [] { return double(tuning::style5_stratum().z); }, 96},
    {NAMED(reserves_per_room), 97},
    {NAMED(sight_range), 98},
    {NAMED(steal_drop_chance), 99},
    {NAMED(floor_rate_slot), 100},
    {NAMED(floor_rate_cap_plain), 101},
    {NAMED(floor_rate_cap_flagged), 102},
    {NAMED(ramp_first_floor), 104},
    {NAMED(ramp_bonus_first), 105},
    {NAMED(ramp_last_floor), 106},
    {NAMED(ramp_bonus_last), 107},
    {NAMED(hp_drain_factor), 109},
    {NAMED(satiety_step), 110},
    {NAMED(satiety_step_with_company), 111},
    {NAMED(hungry_floor_rate), 112},
    {NAMED(satiety_steps_per_point), 113},
    {NAMED(regeneration_base), 114},
    {NAMED(regeneration_loss_per_level), 115},
    {NAMED(regeneration_factor), 116},
    {NAMED(hp_accumulator_unit), 117},
    {NAMED_WITH(large_unit_scale, true), 119},
    {NAMED_WITH(large_unit_scale, false), 120},
    {NAMED(mutant_level_offset), 121},
    {NAMED(level_stat_factor), 123},
    {NAMED(decay_x0), 124},
    {NAMED(decay_x1), 125},
    {NAMED(decay_y0), 126},
    {NAMED(decay_y1), 127},
    {NAMED(enemy_item_chance), 129},
    {NAMED_WITH(carried_item_weight, false, 0), 130},
    {NAMED_WITH(carried_item_id, false, 0), 131},
    {NAMED_WITH(carried_item_id, false, 7), 145},
    {NAMED_WITH(carried_item_weight, true, 0), 148},
    {NAMED_WITH(carried_item_id, true, 3), 155},
    {NAMED(critical_factor_bonus), 159},
    {NAMED(critical_damage_bonus), 160},
    {NAMED(defeat_sound_volume), 163},
    {NAMED(treasure_kind6_weight), 165},
    {NAMED(first_dungeons_exp_factor), 167},
    {NAMED(third_dungeon_exp_factor), 168},
    {NAMED(base_reach), 184},
    {NAMED(start_reach), 185},
    {NAMED(extra_reach), 186},
    {NAMED(far_reach), 187},
    {NAMED(youkon_pool_limit), 189},
    {NAMED(valet_youkon_total), 190},
    {NAMED(youkon_point_price), 191},
    {NAMED(youriki_rolls), 199},
    {NAMED(youriki_rank_count), 200},
    {NAMED_WITH(youriki_rank_requirement, 1), 201},
    {NAMED_WITH(youriki_rank_price, 1), 202},
    {NAMED_WITH(youriki_rank_requirement, 3), 205},
    {NAMED_WITH(laid_trap_id, 0), 208},
    {NAMED_WITH(laid_trap_weight, 0), 209},
    {NAMED_WITH(laid_trap_id, 2), 212},
    {NAMED(item_break_chance), 230},
    {NAMED_WITH(item_break_weight, 1), 231},
    {NAMED_WITH(item_break_weight, 3), 233},
    {NAMED(hold_lift_seconds), 235},
    {NAMED(hold_put_down_seconds), 236},
    {NAMED(hold_pivot_height), 237},
    {"preset_stratum(0).x", [] { return double(tuning::preset_stratum(0, {9, 9}).x); }, 239},
    {"preset_stratum(4).z", [] { return double(tuning::preset_stratum(4, {9, 9}).z); }, 248},
};

#undef NAMED
#undef NAMED_WITH

} // namespace

TEST_F(Tuning, WithoutATableEveryValueAnswersItsDefault)
{
    // A table left by an earlier test in the same process would answer instead of the defaults.
    tovel::config::btConfigL().unload(); // the game data reset keeps it
    // EXPECT lets the loop go on after a mismatch, so one run names each value that is off.
    for (const named_value_t& v : defaults)
        EXPECT_DOUBLE_EQ(v.read(), v.value) << v.name;
    EXPECT_EQ(tuning::wide_caption_x_share(), 0.0f);
}

// The numbers come back just as the table holds them: mutant_floor_chance answers 88. The chances
// are therefore neither scaled nor limited to 1 when they are read.
TEST_F(Tuning, EveryValueReadsItsOwnEntry)
{
    // The entries 0 to 249 all differ, so a value that read its neighbour's entry would answer a
    // wrong number. The highest entry in the list is 248; a row beyond 249 needs a longer table,
    // or its value would find no entry.
    std::map<int, int32_t> table;
    for (int i = 0; i < 250; ++i)
        table[i] = i;
    write_config(table);
    // Grouped values step through the table. Warning level i reads 54 + 3i, 55 + 3i and 56 + 3i,
    // so level 2 reads 60 to 62. Carried item i has its weight at 130 + 2i and its id at 131 + 2i,
    // which gives 145 for item 7; with true the pairs start at 148, so the id of item 3 is at 155.
    // Youriki ranks count from 1: the requirement of rank n is at 201 + 2(n - 1), 205 for rank 3.
    // Preset bit 4 has its z at 240 + 2 * 4 = 248.
    for (const named_value_t& v : indices)
        EXPECT_DOUBLE_EQ(v.read(), v.value) << v.name;
}

// The companions' cap falls back to the cap of other level records and then to 99, one level
// below the player's and the other records' 100; summoned units have none.
TEST_F(Tuning, LevelCapsFallBackFromEntryToEntry)
{
    struct case_t {
        std::map<int, int32_t> table;
        int32_t player, valet, other;
    };
    // Entry 6 is the player's cap, 7 the valets' and 8 that of the other records. With only {8,
    // 50} the valets take 50 too, while the player keeps 100. With only {7, 60} nothing passes the
    // other way: the other records stay at 100. The third case sets all three, and each keeps its
    // own.
    const case_t cases[] = {
        {{}, 100, 99, 100},
        {{{8, 50}}, 100, 50, 50},
        {{{6, 70}, {7, 60}, {8, 50}}, 70, 60, 50},
        {{{7, 60}}, 100, 60, 100},
    };
    for (const case_t& c : cases) {
        // Each write has to replace the whole table. The last case expects 100 for the other
        // records, which would fail if entry 8 were still there from the case before.
        write_config(c.table);
        EXPECT_EQ(tuning::player_level_cap(), c.player);
        EXPECT_EQ(tovel::data::level_cap(0), c.player);
        EXPECT_EQ(tuning::valet_level_cap(), c.valet);
        // Kind 1 follows entry 8 and not the valets' cap: in the third case it answers 50 while
        // valet_level_cap answers 60.
        EXPECT_EQ(tovel::data::level_cap(1), c.other);
        // 0x7FFF is 32767, and it is the same in all four cases because no entry of the table
        // bears on it.
        EXPECT_EQ(tovel::data::level_cap(2), 0x7FFF);
    }
}

// A preset bit whose entries are missing keeps the position that the bits before it chose.
TEST_F(Tuning, APresetPositionWithoutEntriesKeepsTheOneBefore)
{
    write_config({{239, 3}, {240, 4}});
    // The start differs from both entries, so 3 and 4 can only have come from the table.
    tuning::stratum_at_t at{9, 9};
    at = tuning::preset_stratum(0, at);
    EXPECT_EQ(at.x, 3);
    EXPECT_EQ(at.z, 4);
    // Bit 1 would read entries 241 and 242, which are missing. The position passed in is the
    // fallback, so callers have to hand the result of one bit on to the next; passing {9, 9} again
    // would lose the 3 and 4.
    at = tuning::preset_stratum(1, at);
    EXPECT_EQ(at.x, 3);
    EXPECT_EQ(at.z, 4);
}

// The money cap and the refining limit bound clamps in the shop, the refinery and the battle:
// a negative table value counts as 0, so no clamp gets an upper bound below its lower one.
TEST_F(Tuning, ANegativeMoneyCapOrRefineLimitCountsAsZero)
{
    write_config({{9, -5}, {10, -3}});
    EXPECT_EQ(tuning::money_cap(), 0);
    EXPECT_EQ(tuning::refine_limit(), 0);
    // An entry that holds 0 is not the same as a missing one: the money cap is 0 here and not its
    // default 99999999. The 1 passes unchanged, so only values below 0 are altered.
    write_config({{9, 0}, {10, 1}});
    EXPECT_EQ(tuning::money_cap(), 0);
    EXPECT_EQ(tuning::refine_limit(), 1);
}
