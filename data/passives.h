// Passive maps and condition maps: the passive abilities that reach a unit from its own record,
// its items, its conditions, a valet's youkon and a few fixed ids, gathered per passive kind;
// the caches of the active player's map and of other units' maps; and the change notification
// (on_items_changed) that drops those caches when items or party data change.
//
// Maps are ordered by kind (entries of one kind keep their insertion order), so every walk and
// every sum over them comes out the same on every build. Game thread only; the battle and the
// menus hold global_lock around code that reaches the caches.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "data/info_records.h"
#include "foundation/tlib/value_encoder.h"
#include "foundation/tlib/value_reader.h"

namespace tovel::data {

struct item_t;
struct skill_list_element_t;

// One passive record as a map holds it.
struct passive_t {
    int32_t id = 0;    // the btPassive id it was found under
    int32_t level = 0; // the record's level
    const info::passiveinf_t* record = nullptr;
};
// Passive kind -> {passive, multiplicity}.
using passive_map_t = std::multimap<int32_t, std::pair<passive_t, uint32_t>>;
using passive_map_ptr = std::shared_ptr<passive_map_t>;

// One carried condition; the key of the map is the kind of the matched passive record (0 none).
struct condition_entry_t {
    int32_t id = 0;
    int32_t level = 0;
    const info::passiveinf_t* passive = nullptr;
    const info::conditioninf_t* condition = nullptr;
    double value = 0.0;
};
using condition_map_t = std::multimap<int32_t, condition_entry_t>;

// Passive record -> multiplicity, ordered by the record's place in the table.
using passive_counts_t = std::map<const info::passiveinf_t*, int32_t>;
// Extra passive records a caller adds to a query (null elements are skipped).
using passive_extra_t = std::vector<const info::passiveinf_t*>;
using passive_predicate_t = std::function<bool(const info::passiveinf_t&)>;

// Advances on every change notification; never returns to 0 once advanced (-1 goes to 1).
int32_t item_state_generation();
// The change notification: advances the generation, drops the active player's map and the
// per-unit cache, and clears the party's item-derived cached words.
void on_items_changed();

// The active player's map (unit id in persistent integer 0), built on first use.
passive_map_ptr active_player();
// The same map read where it is kept (made on first use), for a query that reads it and changes
// nothing: valid until the player's passives are made again.
const passive_map_t& active_player_in_place();
// The map of a unit id: the active player's, else the per-unit cache, built on first use.
passive_map_ptr passives_of_unit_id(int32_t unit_id);
// A unit's own map, built on first use from its record and skill list (flag: also the passives
// of 0x24010003 unless the record's share flags say no).
passive_map_ptr ensure_shared_object(passive_map_ptr& holder, const info::unitinf_t* record,
                                     const std::vector<skill_list_element_t>& skills, bool flag);
// The same with the passives of a valet's youkon points (fields 1-3).
passive_map_ptr ensure_valet_passives(passive_map_ptr& holder, const info::unitinf_t* record,
                                      const std::vector<skill_list_element_t>& skills, bool flag);

// Adds every btPassive record of the id with the multiplicity (0 adds nothing).
void collect_passive_entries(passive_map_t& map, int32_t passive_id, uint32_t multiplicity);

// Saved form of a condition map: three parallel arrays of ids, levels and values.
void encode_condition_map(encoder_t& array, const condition_map_t& map);
void decode_condition_map(condition_map_t& map, const packed_value_t& ids, const packed_value_t& levels,
                          const packed_value_t& values);
// One carried condition as the map holds it (records looked up by id and level).
condition_entry_t make_condition_entry(int32_t id, int32_t level, double value, int32_t* key_out);

bool has_passive_kind(int32_t kind, const passive_map_t& map, const condition_map_t* conditions);
// Whether the carried conditions hold an entry of the kind: a kind below the first key or above
// the last is answered without a search.
inline bool conditions_hold_kind(const condition_map_t& conditions, int32_t kind)
{
    return !conditions.empty() && kind >= conditions.begin()->first && kind <= conditions.rbegin()->first &&
           conditions.find(kind) != conditions.end();
}
bool test_unit_passives(int32_t kind, const passive_map_t& map, const condition_map_t* conditions,
                        const passive_extra_t* extra, const passive_predicate_t& predicate);
passive_counts_t collect_unit_passives(int32_t kind, const passive_map_t& map, const condition_map_t* conditions,
                                       const passive_extra_t* extra);
// Summed multiplicities of the map's entries of the kind (the item views call it as
// int_hash_sum_by_subkey as well).
passive_counts_t count_passives_of_kind(int32_t kind, const passive_map_t& map);
inline passive_counts_t int_hash_sum_by_subkey(int32_t kind, const passive_map_t& map)
{
    return count_passives_of_kind(kind, map);
}
passive_counts_t count_passives_with_conditions(int32_t kind, const passive_map_t& map,
                                                const condition_map_t& conditions);

// Items (the item side of the player's map).
void add_item_granted_passives(const item_t& item, passive_map_t& map, int32_t unit_id, bool all);
void add_item_append_passives(const item_t& item, passive_map_t& map, int32_t unit_id, bool all);
passive_map_t build_keyed_map(const item_t& item, int32_t unit_id, bool all);
bool int_hash_contains(int32_t kind, const passive_map_t& map);
passive_counts_t item_passives_of_kind(const item_t& item, info::passive kind, int32_t unit_id, bool all);
bool is_item_passive_kind(int32_t kind);
bool item_excludes_mark(const item_t& item);
void item_stat_contributions(const item_t& item, double& base, double (&stats)[4], double& passive_sum,
                             double& level_sum, const double (&multipliers)[4], const passive_map_t* map);
void add_item_stats(const item_t& item, double (&stats)[4], const double (&multipliers)[4], const passive_map_t* map);
// {level sum, passive sum, main-stat bonus, base sum}; zeros for kinds other than 6-8.
void item_stat_breakdown(const item_t& item, const double (&multipliers)[4], double (&out)[4]);

// Drops the caches of this unit (the reset of all game data).
void reset_passive_caches();

} // namespace tovel::data
