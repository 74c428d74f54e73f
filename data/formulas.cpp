// Game data formulas: stats, level values, prices, expansion, chances, difficulty, condition
// map edits and equipment previews.
#include "data/formulas.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/info_rules.h"
#include "data/numeric.h"
#include "data/script_hooks.h"
#include "data/tuning.h"

extern "C" {
#include <lua.h>
}

namespace tovel::data {

namespace {

// Indexed by level; entry 0 stays 0.
std::vector<int32_t> g_level_values;
bool g_level_values_built = false;
int32_t g_difficulty_value = INT_MAX;
const info::difficultyinf_t* g_difficulty = nullptr;
std::function<int32_t()> g_difficulty_reader;

// Builds a 64-bit fraction from two words, low word first: 0 then 2147483648 gives 0.5. The
// largest sums can round to 1.0, so the result is held just below it.
double canonical_from(const random_words_t& generator)
{
    double d1 = generator();
    double d2 = generator();
    double u = (d1 + d2 * 4294967296.0) / 18446744073709551616.0;
    return u < 1.0 ? u : std::nextafter(1.0, 0.0);
}

std::vector<int32_t> snapshot_of(const condition_map_t& map)
{
    std::vector<int32_t> ids;
    for (const auto& [key, c] : map)
        ids.push_back(c.id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Erases every entry the predicate accepts. The snapshot is taken just before the first erase, so
// it still lists the ids about to go; when nothing matches, the map is untouched and no snapshot
// is built.
template <typename Remove>
condition_edit_t remove_entries(condition_map_t& map, Remove remove)
{
    condition_edit_t edit;
    for (auto it = map.begin(); it != map.end();) {
        if (!remove(it->second)) {
            ++it;
            continue;
        }
        if (!edit.changed) {
            edit.snapshot = snapshot_of(map);
            edit.changed = true;
        }
        it = map.erase(it);
    }
    return edit;
}

} // namespace

// Each level from 2 up adds a share of the base, not of the grown value, plus an increment times
// that level. Base 10, rate 0.1 and increment 0.5 give 12 at level 2 and 14.5 at level 3. Levels
// below 2 return the base.
void stat_growth_at_level(int32_t level, const double (&base)[4], const double (&rates)[4],
                          const double (&increments)[4], double (&out)[4])
{
    double s[4] = {base[0], base[1], base[2], base[3]};
    for (int32_t l = 2; l <= level; ++l)
        for (int i = 0; i < 4; ++i)
            s[i] = s[i] + base[i] * rates[i] + increments[i] * l;
    std::copy(s, s + 4, out);
}

// Without bonus or relative this is plain growth. Otherwise growth and the factor on the first
// stat may use levels that differ by the mutant offset. With level 50, offset 10 and factor 0.5, a
// bonus grows to level 60 and multiplies by 1.25; relative with reverse alone grows to level 50
// and multiplies by 1.2.
void compute_level_stats(int32_t level, level_stats_options_t options, const info::unitinf_t& record, double (&out)[4])
{
    double base[4];
    for (int i = 0; i < 4; ++i)
        base[i] = record.unit.base_stats[i];
    const info::growinf_t* grow = find_grow(record.unit.grow_id);
    auto grown = [&](int32_t l) {
        // A unit without a growth record keeps its base stats at every level, but the factor at
        // the end still applies to them.
        if (!grow) {
            std::copy(base, base + 4, out);
            return;
        }
        double rates[4], inc[4];
        for (int i = 0; i < 4; ++i) {
            rates[i] = grow->rates[i];
            inc[i] = grow->increments[i];
        }
        stat_growth_at_level(l, base, rates, inc, out);
    };
    if (!options.bonus && !options.relative) {
        grown(level);
        return;
    }
    int32_t d = tuning::mutant_level_offset();
    bool shifted = options.bonus || (options.relative && !options.reverse);
    grown(shifted ? level + d : level);
    if (options.relative && options.reverse)
        level -= d;
    out[0] *= double(level) / 100.0 * tuning::level_stat_factor() + 1.0;
}

// Built on first use from the tuning values and kept until reset_level_value_table, so a change of
// tuning shows only after that reset.
const std::vector<int32_t>& level_value_table()
{
    if (!g_level_values_built) {
        g_level_values_built = true;
        int32_t top = tuning::level_series_top();
        g_level_values.assign(size_t(top) + 1, 0);
        for (int32_t l = 1; l <= top; ++l)
            g_level_values[size_t(l)] = level_value(l);
    }
    return g_level_values;
}

void reset_level_value_table()
{
    g_level_values.clear();
    g_level_values_built = false;
}

// Prices kinds 6 to 11 and gives 0 for others. Without an entry, level and appended effects are
// left out.
int32_t item_base_price(const info::unitinf_t& record, const item_t* entry)
{
    int32_t kind = record.kind;
    if (kind < 6 || kind > 11)
        return 0;
    if ((kind == 6 || kind == 10 || kind == 11) && record.item.use_code == 7) {
        // The price follows the next expansion step; an index of -1 falls back to step 0.
        int32_t index = expansion_index();
        return expansion_price(uint32_t(index < 0 ? 0 : index));
    }
    int32_t price = record.price();
    if ((kind == 7 || kind == 8) && entry && price > 0) {
        // The level value is added before rounding down to tens: 123 plus 50 gives 170. The append
        // factor multiplies that result afterwards, so swapping the two steps would change prices.
        if (entry->is_equipment() && entry->level != 0)
            price = saturate_to_int32(std::trunc((double(price) + level_value(entry->level)) / 10.0) * 10.0);
        int32_t n = append_count_marked(*entry);
        if (n > 0)
            price = saturate_to_int32(std::trunc(price * std::pow(tuning::append_price_factor(), n)));
    }
    return price;
}

int32_t item_scaled_price(const info::unitinf_t& record, const item_t* entry)
{
    int32_t p = item_base_price(record, entry);
    if (p <= 0)
        return 0;
    double m = (record.kind == 7 || record.kind == 8) ? tuning::equipment_sale_factor() : tuning::item_sale_factor();
    // Anything with a positive base price yields at least 1: 3 at a factor of 0.25 truncates to 0
    // and becomes 1.
    return std::max(1, saturate_to_int32(std::trunc(p * m)));
}

// Counts the unbroken run of set bits from bit 12: bits 12, 13 and 15 give 2. Returns -1 when the
// run reaches the end of the expansion table.
int32_t expansion_index()
{
    uint32_t v = uint32_t(signed_value_at(storage_expansion));
    int32_t n = 0;
    for (int b = 12; b <= 30 && (v >> b) & 1; ++b)
        ++n;
    return size_t(n) < tables::btExpansion.size() ? n : -1;
}

// Unlike expansion_index, counts every set bit from 12 to 30, gaps included. With first 100, third
// 20 and bits 12 and 14 the limit is 140, or 130 if second is 130. The sum is 64-bit so that it
// cannot overflow before the cap.
expansion_result_t apply_storage_expansion(uint32_t flags)
{
    storage_settings_t s = storage_settings();
    if (!s.valid)
        return {};
    int64_t limit = s.first;
    uint32_t mask = 0;
    for (int b = 12; b <= 30; ++b)
        if ((flags >> b) & 1) {
            limit += s.third;
            mask |= 1u << b;
        }
    item_container_t& st = storage().edit();
    int64_t cap = std::min<int64_t>(std::max(0, s.second), std::max<int64_t>(0, limit));
    // The limit is only ever raised; the returned mask reports the bits even when it stays as it
    // was.
    if (uint32_t(cap) > uint32_t(st.limit))
        st.limit = int32_t(cap);
    return {mask, true};
}

// The list must not be empty. Weights 1 and 3 with a draw of 0.5 give 2, which passes the first
// entry and lands in the second. The last entry catches a remainder left by rounding.
const weighted_id_t& weighted_random_pick(const random_words_t& generator, const std::vector<weighted_id_t>& list)
{
    double sum = 0.0;
    for (const weighted_id_t& e : list)
        sum += e.weight;
    double c = canonical_from(generator) * sum;
    for (const weighted_id_t& e : list) {
        if (c <= e.weight)
            return e;
        c -= e.weight;
    }
    return list.back();
}

int32_t choose_weighted_config_value(bool alternative, const random_words_t& generator)
{
    std::vector<weighted_id_t> list;
    for (int32_t k = 0; k < tuning::carried_item_pairs(alternative); ++k) {
        const int32_t v = tuning::carried_item_id(alternative, k);
        if (v == 0)
            continue;
        list.push_back({tuning::carried_item_weight(alternative, k), v});
    }
    // Returns before any draw, so the generator does not advance when no id is set.
    if (list.empty())
        return 0;
    return weighted_random_pick(generator, list).id;
}

// Chances of 0 or less and 1 or more are settled without a draw, yet still count in the streak.
bool roll_with_streak(streak_state_t& state, double p, const random_words_t& generator, streak_remap_fn remap)
{
    bool result;
    if (p <= 0.0) {
        result = false;
    } else if (p >= 1.0) {
        result = true;
    } else {
        double q = p;
        bool forced = false;
        // When remap returns true, a result can be forced without a draw, and it is then the
        // opposite of the last one: at q 0.3 a success is followed by a failure. A low q after a
        // failure, or a high q after a success, still draws.
        if (remap && remap(q, uint32_t(state.streak))) {
            if (q <= 0.45 && state.last) {
                result = false;
                forced = true;
            } else if (q >= 0.55 && !state.last) {
                result = true;
                forced = true;
            } else if (q > 0.45 && q < 0.55) {
                result = !state.last;
                forced = true;
            }
        }
        if (!forced)
            result = q > canonical_from(generator);
    }
    if (result == state.last) {
        ++state.streak;
    } else {
        state.streak = 1;
        state.last = result;
    }
    return result;
}

// The chance is 1 / y^(n + 1): with y at 2, n = 0 gives 0.5 and n = 2 gives 0.125. A negative n
// turns into a huge exponent through the unsigned cast, which leaves no chance when y is 2.
bool roll_decaying_chance(int32_t n, const random_words_t& generator, double x)
{
    double y0 = tuning::decay_y0(), y1 = tuning::decay_y1();
    double x0 = tuning::decay_x0(), x1 = tuning::decay_x1();
    double y = lerp_clamped(x, x0, x1, y0, y1);
    double p = 1.0 / std::pow(y, double(uint32_t(n)) + 1.0);
    if (p >= 1.0)
        return true;
    // Written as a negation so that a NaN also ends here as a failure.
    if (!(p > 0.0))
        return false;
    return p > canonical_from(generator);
}

int32_t difficulty_setting() { return g_difficulty_reader ? g_difficulty_reader() : 0; }

// Reads the setting on every call but looks the record up only when the setting has changed.
const info::difficultyinf_t& current_difficulty()
{
    const int32_t value = difficulty_setting();
    if (!g_difficulty || value != g_difficulty_value) {
        g_difficulty_value = value;
        g_difficulty = find_difficulty_or_default(value);
    }
    return *g_difficulty;
}

// Lets go of the record found earlier; INT_MAX makes the next call look it up again for any other
// setting.
void reset_difficulty_cache()
{
    g_difficulty_value = INT_MAX;
    g_difficulty = &default_difficulty();
}

void set_difficulty_reader(std::function<int32_t()> reader) { g_difficulty_reader = std::move(reader); }

namespace {

// A null record answers false, so every rule below is off without a record.
bool difficulty_bit(const info::difficultyinf_t* record, int bit)
{
    return record && ((record->difficulty_flags >> bit) & 1) != 0;
}

} // namespace

bool difficulty_reveals_floor(const info::difficultyinf_t* record) { return difficulty_bit(record, 0); }
bool difficulty_waives_mp_cost(const info::difficultyinf_t* record) { return difficulty_bit(record, 1); }
bool difficulty_keeps_one_hp(const info::difficultyinf_t* record) { return difficulty_bit(record, 2); }
bool difficulty_restores_valet_exp(const info::difficultyinf_t* record) { return difficulty_bit(record, 3); }
bool difficulty_softens_blows(const info::difficultyinf_t* record) { return difficulty_bit(record, 4); }
bool difficulty_fixes_levels(const info::difficultyinf_t* record) { return difficulty_bit(record, 6); }

// Setting 0 answers false before the record is looked at, whatever its flags.
bool skills_shown_free() { return difficulty_setting() != 0 && difficulty_waives_mp_cost(&current_difficulty()); }

// Entries without a passive record go too, whatever the key; the next two functions share this.
condition_edit_t remove_keyed_entries(condition_map_t& map, int32_t key)
{
    return remove_entries(map, [key](const condition_entry_t& c) { return !c.passive || c.passive->id == key; });
}

condition_edit_t remove_flagged_entries(condition_map_t& map)
{
    return remove_entries(map, [](const condition_entry_t& c) { return !c.passive || (c.passive->passive_flags & 1); });
}

condition_edit_t remove_unkept_entries(condition_map_t& map)
{
    // An entry stays only when it has both records and its condition carries keep flag 0x02.
    return remove_entries(map, [](const condition_entry_t& c) {
        return !c.passive || !c.condition || !(c.condition->condition_keep_flags & 0x02);
    });
}

// Takes one charge from each entry of the key. A lowered value counts as a change even when
// nothing is erased, so the snapshot is taken before the first edit of either sort.
condition_edit_t decrement_keyed_charges(condition_map_t& map, int32_t key)
{
    condition_edit_t edit;
    for (auto it = map.begin(); it != map.end();) {
        condition_entry_t& c = it->second;
        bool remove = !c.passive;
        bool change = remove || c.passive->id == key;
        if (change && !edit.changed) {
            edit.snapshot = snapshot_of(map);
            edit.changed = true;
        }
        if (!remove && c.passive->id == key) {
            c.value -= 1.0;
            // An entry at 0 survives and goes on the next use: 1 becomes 0 and stays, 0 becomes -1
            // and is erased. The margin keeps a value just under 0 through rounding.
            remove = c.value < -0.1;
        }
        it = remove ? map.erase(it) : std::next(it);
    }
    return edit;
}

// Moves entries with keep flag 0x40; option holds back those that also carry 0x04.
condition_transfer_t transfer_marked_entries(condition_map_t& source, condition_map_t& target, bool option)
{
    condition_transfer_t result;
    for (auto it = source.begin(); it != source.end();) {
        const condition_entry_t& c = it->second;
        bool marked = c.condition && (c.condition->condition_keep_flags & 0x40) &&
                      !(option && (c.condition->condition_keep_flags & 0x04));
        if (!marked) {
            ++it;
            continue;
        }
        // Both snapshots are taken before the first move, so they show the two maps as they were.
        if (!result.moved) {
            result.moved = true;
            result.target_snapshot = snapshot_of(target);
            result.source_snapshot = snapshot_of(source);
        }
        // The copy must precede the erase, because c refers to the entry inside source.
        target.emplace(it->first, c);
        it = source.erase(it);
    }
    return result;
}

namespace {
// Adds one item's stats, tallies its key 60 passives by record and notes its id in slot 0 to 2 for
// kinds 7 to 9. The tallies are not applied here, since their conditions need all slots filled.
void add_preview_entry(const item_t& entry, equipment_collector_t& collector)
{
    passive_map_t map = build_keyed_map(entry, 0, true);
    add_item_stats(entry, collector.totals, collector.base, &map);
    auto range = map.equal_range(60);
    for (auto it = range.first; it != range.second; ++it)
        collector.passives[it->second.first.record] += int32_t(it->second.second);
    int32_t kind = entry.record_kind();
    if (kind >= 7 && kind <= 9)
        collector.slots[kind - 7] = entry.id;
}
} // namespace

// Without a preview, counts the unit's equipment as worn. With a preview and no replace, counts it
// as if that item were taken off; with replace, the preview stands in for worn items of its kind
// and is added once at the end, whoever owns it.
void collect_equipment_passives(const item_container_t& container, int32_t unit_id, const item_t* preview,
                                bool replace, equipment_collector_t& collector)
{
    if (unit_id == 0)
        return;
    for (const item_t& e : container.entries) {
        if (!e.is_equipment() || !e.info || e.owner != unit_id)
            continue;
        // Compared by address, so preview must point into the container for a worn item to be
        // recognised.
        if (preview && &e == preview)
            continue;
        if (preview && replace && e.record_kind() == preview->record_kind())
            continue;
        add_preview_entry(e, collector);
    }
    if (preview && replace)
        add_preview_entry(*preview, collector);
}

void sum_item_stats(double (&totals)[4], const double (&base)[4], int32_t unit_id, const item_container_t& container,
                    const item_t* preview, bool replace)
{
    equipment_collector_t c;
    // The base must be in the collector before the items are, because each item's stats are worked
    // out with it.
    std::copy(base, base + 4, c.base);
    collect_equipment_passives(container, unit_id, preview, replace, c);
    for (const auto& [record, count] : c.passives) {
        const int32_t required[3] = {record->param, record->param2, record->param3};
        // Only the second stat gains here: value2 0.1, base 50, value 3 and a count of 2 add 16.
        if (check_direction3(c.slots, required))
            c.totals[1] += (double(record->value2) * c.base[1] + record->value) * double(uint32_t(count));
    }
    std::copy(c.totals, c.totals + 4, totals);
}

// For each slot a positive number demands that id, a negative one forbids it and 0 accepts
// anything. Required {101, 0, -205} passes {101, 7, 200} but not {101, 7, 205}. INT32_MIN cannot
// be negated and fails outright.
bool check_direction3(const int32_t (&actual)[3], const int32_t (&required)[3])
{
    for (int i = 0; i < 3; ++i) {
        int32_t r = required[i];
        if (r > 0 && r != actual[i])
            return false;
        if (r < 0 && (r == INT32_MIN || -r == actual[i]))
            return false;
    }
    return true;
}

// Every share is taken from the incoming stat, not the running result, so bonuses add up rather
// than compound: two shares of 0.1 on 100 give 120, not 121.
void apply_passive_stat_modifiers(const double (&stats)[4], const passive_map_t& map, double (&out)[4])
{
    double result[4] = {stats[0], stats[1], stats[2], stats[3]};
    auto range = map.equal_range(1);
    for (auto it = range.first; it != range.second; ++it) {
        const info::passiveinf_t& r = *it->second.first.record;
        // The parameter is used as an array index, so a record outside the four stats is skipped.
        if (r.param < 0 || r.param > 3)
            continue;
        result[r.param] += (double(r.value2) * stats[r.param] + r.value) * double(it->second.second);
    }
    std::copy(result, result + 4, out);
}

// The same sum as apply_passive_stat_modifiers, limited to stat 0.
double passive_modified_first_stat(double base, const passive_map_t& map)
{
    double result = base;
    auto range = map.equal_range(1);
    for (auto it = range.first; it != range.second; ++it) {
        const info::passiveinf_t& r = *it->second.first.record;
        if (r.param == 0)
            result += (double(r.value2) * base + r.value) * double(it->second.second);
    }
    return result;
}

void stats_with_passives(const double (&stats)[4], const info::unitinf_t& record,
                         const std::vector<skill_list_element_t>& skills, double (&out)[4])
{
    passive_map_ptr holder;
    ensure_valet_passives(holder, &record, skills, false);
    // With no passive map the stats pass through unchanged.
    if (!holder) {
        std::copy(stats, stats + 4, out);
        return;
    }
    apply_passive_stat_modifiers(stats, *holder, out);
}

// Gathers the skills for this level and rank and applies their passives to base; an id of 0 or
// without a unit record returns base as given.
double valet_stats_with_passives(int32_t id, int32_t level, int32_t rank, double base)
{
    std::vector<skill_list_element_t> skills = collect_master_ranges(id, level, rank);
    const info::unitinf_t* record = id != 0 ? tables::btUnit.find(id) : nullptr;
    if (!record)
        return base;
    passive_map_ptr holder;
    ensure_valet_passives(holder, record, skills, false);
    return passive_modified_first_stat(base, *holder);
}

int placeholder_two_zeros(lua_State* L)
{
    // Drops the script's arguments so that only the results are on the stack; the return value
    // tells Lua how many there are.
    lua_settop(L, 0);
    lua_pushinteger(L, 0);
    lua_pushinteger(L, 0);
    return 2;
}

int placeholder_empty_table(lua_State* L)
{
    lua_settop(L, 0);
    lua_createtable(L, 0, 0);
    return 1;
}

} // namespace tovel::data
