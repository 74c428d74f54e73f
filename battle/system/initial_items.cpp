// The floor's items: a total and its split over twelve item categories from the item floor row,
// balanced by weight, two bonus items by chance, the fixed items of the depth, then draws from
// the difficulty's drop table by category quota.
#include <algorithm>
#include <climits>
#include <cmath>

#include "battle/logic/random.h"
#include "battle/logic/rule_streams.h"
#include "battle/system/fill_fields.h"
#include "battle/system/fill_items.h"
#include "battle/system/floor_rows.h"
#include "battle/system/system.h"
#include "engine/random/streak_remap.h"
#include "data/drops.h"
#include "data/formulas.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "data/info_rules.h"
#include "data/item_rolls.h"
#include "data/tuning.h"

namespace tovel::battle {

// Fills a floor with items in stages that share one cell list. item_quotas turns the item floor
// row into a count for each category; add_initial_items then places the bonus items, the fixed
// items of the depth and finally the drop table draws. Fixed items use up quota, bonus items do
// not. place_new_item finds the cell and builds each item, and most choices draw from the ritem
// generator, so the order of the steps affects the results.
const int32_t bonus_a_ids[8] = {0x6300001, 0x6300002, 0x6300003, 0x6300004,
                                0x6300005, 0x6300006, 0x6300007, 0x6300008};
const int32_t bonus_b_ids[2] = {0x620000A, 0x620000B};

bool roll_damped_chance(data::drop_seed_t& state, double chance)
{
    logic::xorshift64_t engine(state.seed);
    data::streak_state_t streak{state.flag, state.counter};
    const bool hit = data::roll_with_streak(streak, chance, [&engine] { return engine(); }, &streak_remap);
    // Seed, flag and counter all go back into the state; without that the next roll would repeat
    // the same number and forget the streak.
    state.seed = engine.state();
    state.flag = streak.last;
    state.counter = streak.streak;
    return hit;
}

namespace {

// A category's weight is its maximum times factor plus offset. The defaults leave the maximum
// unchanged.
struct coefficient_t {
    double factor = 1.0;
    double offset = 0.0;
};

// The tuned coefficients of categories 1-5 and 7 come from btConfig 84 and 85.
coefficient_t coefficient(int32_t category, bool tuned)
{
    if (!tuned || !((category >= 1 && category <= 5) || category == 7))
        return {};
    return {tuning::initial_item_factor(), tuning::initial_item_offset()};
}

struct category_count_t {
    int32_t category;
    int32_t min;
    int32_t max;
    int32_t count;
};

// A draw over positive weights; -1 when none is positive.
int32_t draw_index(logic::xorshift64_t& generator, const std::vector<double>& weights)
{
    logic::weighted_list_t list;
    // Each entry keeps its index in the full list, because skipped weights shift the positions:
    // {0, 2, 0, 5} can yield 1 or 3.
    for (size_t i = 0; i < weights.size(); ++i)
        if (weights[i] > 0.0)
            list.entries.push_back({weights[i], int(i)});
    if (list.entries.empty())
        return -1;
    list.total = logic::sum_weights(list.entries.data(), list.entries.data() + list.entries.size(), 0.0);
    return logic::weighted_pick_xorshift64(generator, list);
}

} // namespace

data::item_generators_t battle_item_generators(system_t& battle)
{
    data::item_generators_t g;
    for (size_t i = 0; i < 4; ++i) {
        // The functions point at the battle's own generators, so draws advance the battle's
        // streams, and the battle must outlive the returned object.
        Xorshift::xorshift_t<64>* generator = &battle.generators.racqs[i];
        g.g[i] = [generator] { return (*generator)(); };
    }
    return g;
}

data::item_t new_floor_item(system_t& battle, const info::unitinf_t& record, const info::floorinf_t* floor)
{
    data::item_t item(&record, 0);
    data::item_generators_t generators = battle_item_generators(battle);
    data::setup_new_item_default(item, floor, generators, battle.difficulty ? battle.difficulty->id : 0);
    return item;
}

std::vector<int32_t> system_t::item_quotas(const info::floorinf_t& row, bool use_maximum)
{
    // Slot 0 holds the total, slots 1 to 12 the categories, and slot 13 stays 0. An empty vector
    // tells the caller that the floor gets no items.
    std::vector<int32_t> quotas(14, 0);
    if (use_maximum) {
        quotas[0] = std::max<int32_t>(0, std::max(floor_sbyte(row, 44), floor_sbyte(row, 45)));
        for (int32_t k = 1; k <= 12; ++k) {
            // Each category has a pair of bytes, minimum then maximum, from byte 46 on: category 3
            // uses bytes 50 and 51.
            const size_t at = 46 + size_t(k - 1) * 2;
            quotas[size_t(k)] = std::max<int32_t>(0, std::max(floor_sbyte(row, at), floor_sbyte(row, at + 1)));
        }
        return quotas;
    }
    const int8_t tmin = floor_sbyte(row, 44), tmax = floor_sbyte(row, 45);
    int32_t total = tmin < tmax ? logic::uniform_int_xorshift64(generators.ritem, tmin, tmax) : tmin;
    total = std::max(total, 0);
    if (total == 0)
        return {};
    std::vector<category_count_t> listed;
    int32_t sum = 0;
    for (int32_t k = 1; k <= 12; ++k) {
        const size_t at = 46 + size_t(k - 1) * 2;
        const int8_t min = floor_sbyte(row, at), max = floor_sbyte(row, at + 1);
        // A category with a negative minimum, a maximum below 1 or reversed bounds is left out;
        // the others start at their minimum.
        if (min >= 0 && max >= 1 && min <= max) {
            listed.push_back({k, min, max, min});
            sum += min;
        }
    }
    if (listed.empty())
        return {};
    const uint32_t word = floor_info.number_and_type;
    const int32_t number = int32_t(word & 0xFFFF);
    const bool tuned = floor_row_type(word) == 0 && number >= 1 && number <= 3;
    const double config_85 = tuning::initial_item_offset();
    // Adds one item at a time until the total is met. A category at its maximum weighs 0, and once
    // all are full the draw returns -1 and the sum stays below the total.
    while (sum < total) {
        std::vector<double> weights;
        for (const category_count_t& c : listed) {
            const coefficient_t k = coefficient(c.category, tuned);
            weights.push_back(c.count < c.max ? double(c.max) * k.factor + k.offset : 0.0);
        }
        const int32_t i = draw_index(generators.ritem, weights);
        if (i < 0)
            break;
        ++listed[size_t(i)].count;
        ++sum;
    }
    // Runs only when the minimums alone exceed the total: minimums 3 and 2 with a total of 4 give
    // one round. The loop also ends when no weight is positive.
    for (int32_t rounds = sum - total; sum > total && rounds > 0; --rounds) {
        std::vector<double> weights;
        for (const category_count_t& c : listed) {
            const coefficient_t k = coefficient(c.category, tuned);
            // A factor of 0 or less gives no weight rather than a division by it.
            weights.push_back(k.factor > 0.0 ? (double(c.count - c.min) + config_85 - k.offset) / k.factor : 0.0);
        }
        const int32_t i = draw_index(generators.ritem, weights);
        if (i < 0)
            break;
        --listed[size_t(i)].count;
        --sum;
    }
    for (const category_count_t& c : listed) {
        quotas[size_t(c.category)] = c.count;
        // The total is rebuilt from the final counts, so it can differ from the number drawn at
        // the start.
        quotas[0] += c.count;
    }
    return quotas;
}

std::shared_ptr<unit::litem_t> system_t::place_new_item(const info::unitinf_t& record, const std::vector<int32_t>& list)
{
    stratum::grid_point_t cell{INT_MIN, INT_MIN};
    int32_t direction = 4;
    // The cell comes first, so an item with no place to go makes no draws for its properties.
    if (!choose_placement_cell(record, cell, direction, list, 0.0))
        return nullptr;
    return add_item(record, cell, 0, new_floor_item(*this, record, item_floor_record()));
}

bool system_t::add_initial_items(bool use_maximum)
{
    const info::floorinf_t* row = item_floor_record();
    if (!row)
        return false;
    std::vector<int32_t> quotas = item_quotas(*row, use_maximum);
    // Empty quotas skip everything below, the bonus and fixed items included.
    if (quotas.empty())
        return false;
    const std::vector<int32_t> list = make_placement_filter(1, false, false, true, nullptr);
    bool placed = false;
    auto place = [&](const info::unitinf_t* record) {
        if (record && place_new_item(*record, list)) {
            placed = true;
            return true;
        }
        return false;
    };
    const int32_t variant = floor_variant(row);
    // Four floats per bonus, one for each variant: variant 2 reads bytes 148 and 164. The variant
    // is that of the item floor row, which may differ from the current floor's.
    const double chance_a = difficulty_float(difficulty, 140 + size_t(variant) * 4);
    const double chance_b = difficulty_float(difficulty, 156 + size_t(variant) * 4);
    // Each bonus has its own stored seed and streak, and a chance of 0 or less leaves them
    // untouched.
    if (chance_a > 0.0 && roll_damped_chance(data::drop_seeds().edit()[0], chance_a))
        place(tables::btUnit.find(bonus_a_ids[logic::xorshift64_below(generators.ritem, 8)]));
    if (chance_b > 0.0 && roll_damped_chance(data::drop_seeds().edit()[1], chance_b))
        place(tables::btUnit.find(bonus_b_ids[logic::xorshift64_below(generators.ritem, 2)]));

    const int32_t difficulty_id = difficulty ? difficulty->id : 0;
    for (int32_t id : data::list_fixed_items(floor_info.depth, difficulty_id)) {
        const info::unitinf_t* record = tables::btUnit.find(id);
        // place returns true only for a non-null record, which is what allows the dereference
        // below. A fixed item that found no cell costs no quota.
        if (place(record)) {
            const int32_t category = data::item_category(*record);
            if (category >= 0 && category <= 13 && quotas[size_t(category)] >= 1)
                --quotas[size_t(category)];
        }
    }
    const data::drop_candidates_t drops = data::collect_drop_entries(floor_info.depth, difficulty_id);
    if (drops.entries.empty())
        return placed;
    if (use_maximum) {
        for (const data::weighted_id_t& e : drops.entries) {
            const info::unitinf_t* record = tables::btUnit.find(e.id);
            // The quota acts as a yes or no here and is not lowered, so a quota of 1 lets every
            // listed drop of that category try for a place.
            if (record && quotas[size_t(std::clamp(data::item_category(*record), 0, 13))] > 0)
                place(record);
        }
        return placed;
    }
    std::vector<std::vector<std::pair<double, const info::unitinf_t*>>> by_category(14);
    for (const data::weighted_id_t& e : drops.entries)
        if (const info::unitinf_t* record = tables::btUnit.find(e.id))
            by_category[size_t(std::clamp(data::item_category(*record), 0, 13))].push_back({e.weight, record});
    // Starts at 1 because slot 0 is the total, not a category.
    for (size_t category = 1; category <= 13; ++category) {
        const auto& table = by_category[category];
        // Entries stay in the table after a draw, so one item can come up several times. A draw
        // that finds no cell still counts towards the quota.
        for (int32_t n = 0; n < quotas[category] && !table.empty(); ++n) {
            std::vector<double> weights;
            for (const auto& e : table)
                weights.push_back(e.first);
            const int32_t i = draw_index(generators.ritem, weights);
            if (i >= 0)
                place(table[size_t(i)].second);
        }
    }
    return placed;
}

} // namespace tovel::battle
