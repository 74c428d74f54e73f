// Passive maps of units and the active player, condition maps, and the item side of the maps.
#include "data/passives.h"

#include <unordered_map>

#include "data/game_state.h"
#include "data/item.h"
#include "data/level.h"
#include "data/valets.h"
#include "data/values.h"

namespace tovel::data {

namespace {

int32_t g_generation = 0;
// Held by shared_ptr so that a map handed out by active_player() outlives a drop of the cache; the
// reference from active_player_in_place() does not keep it alive.
passive_map_ptr g_active_player;
std::unordered_map<int32_t, passive_map_ptr> g_unit_cache;

void add_entry(passive_map_t& map, const info::passiveinf_t& record, uint32_t multiplicity)
{
    // An equal key goes in after those already there, which keeps the order within a kind. The
    // entry points at the table row itself, so the row must outlive the map.
    map.emplace(record.kind, std::make_pair(passive_t{record.id, record.level, &record}, multiplicity));
}

// The records of a passive id, each with the multiplicity, in table order: visit(record,
// multiplicity). Nothing for a multiplicity of 0.
template <class Visit> void visit_records(int32_t passive_id, uint32_t multiplicity, Visit& visit)
{
    if (multiplicity == 0)
        return;
    auto range = tables::btPassive.equal_range(passive_id);
    for (const info::passiveinf_t* r = range.first; r != range.second; ++r)
        visit(*r, multiplicity);
}

void add_unit_record_passives(passive_map_t& map, const info::unitinf_t& unit,
                              const std::vector<skill_list_element_t>& skills)
{
    auto range = tables::btPassive.equal_range(unit.id);
    for (const info::passiveinf_t* r = range.first; r != range.second; ++r) {
        if (r->gate_skill_id == 0) {
            add_entry(map, *r, 1);
            continue;
        }
        bool has = false;
        for (const skill_list_element_t& s : skills)
            if (s.entry && s.entry->skill_id == r->gate_skill_id) {
                has = true;
                break;
            }
        // Flag 0x04 turns the gate round: without it the unit must have the skill, with it the
        // unit must lack it. For a unit that has the skill, true != false adds the record and true
        // != true leaves it out.
        bool excludes = (r->passive_flags & 0x04) != 0;
        if (has != excludes)
            add_entry(map, *r, 1);
    }
}

void build_player_passives(passive_map_t& map, int32_t unit_id)
{
    collect_passive_entries(map, 0x2C000001, 1);
    collect_passive_entries(map, unit_id, 1);
    if (signed_value_at(granted_passive_unit) == unit_id)
        collect_passive_entries(map, signed_value_at(granted_passive_id), 1);
    // Collects what equipment owned by other units grants; the loop at the end passes on kind 61
    // alone. An item owned by 20 can so give unit 10 its kind 61 records but not, by this route,
    // its kind 66 ones.
    passive_map_t shared;
    for (const item_t& item : bag().get().entries) {
        add_item_granted_passives(item, map, unit_id, false);
        add_item_append_passives(item, map, unit_id, false);
        if (item.is_equipment() && item.owner != 0 && item.owner != unit_id && item.info &&
            item.info->passives_go_to_wearer())
            add_item_granted_passives(item, shared, item.owner, false);
    }
    auto range = shared.equal_range(61);
    for (auto it = range.first; it != range.second; ++it)
        map.emplace(61, it->second);
}

// The condition map a query uses: the party's for the active player's map.
const condition_map_t* query_conditions(const passive_map_t& map, const condition_map_t* given)
{
    // The player's map is recognised by its address, so a copy of it gets only the conditions the
    // caller passes. For the map itself, a missing party condition means no conditions, even when
    // some were given.
    if (g_active_player && &map == g_active_player.get()) {
        party_condition_part_t* party = party_condition_if_exists();
        if (!party)
            return nullptr;
        return given ? given : &party->get().conditions;
    }
    return given;
}

} // namespace

int32_t item_state_generation() { return g_generation; }

void on_items_changed()
{
    g_generation = g_generation == -1 ? 1 : g_generation + 1;
    g_active_player.reset();
    g_unit_cache.clear();
    // The words are compared first, and the part is reached through ensure_decoded() instead of
    // edit(), so a notification that changes none of them leaves the saved blob valid. touch()
    // marks it stale after a real change.
    if (party_condition_part_t* party = party_condition_if_exists()) {
        party_condition_t& p = party->ensure_decoded();
        if (p.range_limit != 0 || p.kind16_flags != -1 || p.fixed_attack_id != 0) {
            p.range_limit = 0;
            p.kind16_flags = -1;
            p.fixed_attack_id = 0;
            party->touch();
        }
    }
}

void reset_passive_caches()
{
    g_active_player.reset();
    g_unit_cache.clear();
}

const passive_map_t& active_player_in_place()
{
    // The unit id is read only when the map is built. After a change of active_player_id the cache
    // must be dropped before the new player's map can appear.
    if (!g_active_player) {
        g_active_player = std::make_shared<passive_map_t>();
        build_player_passives(*g_active_player, signed_value_at(active_player_id));
    }
    return *g_active_player;
}

passive_map_ptr active_player()
{
    active_player_in_place();
    return g_active_player;
}

passive_map_ptr passives_of_unit_id(int32_t unit_id)
{
    // The active player's map comes from its own cache, because query_conditions knows it by
    // address and would not add the party's conditions for a second copy.
    if (unit_id == signed_value_at(active_player_id))
        return active_player();
    passive_map_ptr& held = g_unit_cache[unit_id];
    if (!held) {
        held = std::make_shared<passive_map_t>();
        build_player_passives(*held, unit_id);
    }
    return held;
}

passive_map_ptr ensure_shared_object(passive_map_ptr& holder, const info::unitinf_t* record,
                                     const std::vector<skill_list_element_t>& skills, bool flag)
{
    // The holder is filled once, with an empty map if the record is null. A later call with
    // another record or skill list returns the same map, so the owner must clear the holder to get
    // a new one.
    if (!holder) {
        holder = std::make_shared<passive_map_t>();
        if (record) {
            add_unit_record_passives(*holder, *record, skills);
            if (flag && !record->receives_no_shared_passives())
                collect_passive_entries(*holder, 0x24010003, 1);
        }
    }
    return holder;
}

passive_map_ptr ensure_valet_passives(passive_map_ptr& holder, const info::unitinf_t* record,
                                      const std::vector<skill_list_element_t>& skills, bool flag)
{
    // Without this return each call would add the youkon passives again, because
    // ensure_shared_object hands back a filled holder unchanged.
    if (holder)
        return holder;
    ensure_shared_object(holder, record, skills, flag);
    if (record) {
        // Points are cumulative: a field with n points gives the records of steps 1 to n. Field 2
        // with 3 points adds ids 0x2C010201, 0x2C010202 and 0x2C010203, since (256 + 2) * 256 is
        // 0x10200.
        for (int32_t field = 1; field <= 3; ++field) {
            int32_t n = valet_youkon(record->id, field);
            for (int32_t t = 1; t <= n; ++t)
                collect_passive_entries(*holder, int32_t(0x2C000000u + uint32_t((256 + field) * 256 + t)), 1);
        }
    }
    return holder;
}

void collect_passive_entries(passive_map_t& map, int32_t passive_id, uint32_t multiplicity)
{
    auto add = [&map](const info::passiveinf_t& r, uint32_t n) { add_entry(map, r, n); };
    visit_records(passive_id, multiplicity, add);
}

void encode_condition_map(encoder_t& array, const condition_map_t& map)
{
    // The three loops walk the same unchanged map, so position k means the same condition in each
    // array. The map key is not saved; decode_condition_map finds it again from id and level.
    encoder_t ids = pack_begin_array(array);
    for (const auto& [key, c] : map)
        pack_int(ids, c.id);
    pack_end_array(ids);
    encoder_t levels = pack_begin_array(array);
    for (const auto& [key, c] : map)
        pack_int(levels, c.level);
    pack_end_array(levels);
    encoder_t values = pack_begin_array(array);
    for (const auto& [key, c] : map)
        pack_double(values, c.value);
    pack_end_array(values);
}

condition_entry_t make_condition_entry(int32_t id, int32_t level, double value, int32_t* key_out)
{
    condition_entry_t entry;
    entry.id = id;
    entry.level = level;
    entry.value = value;
    int32_t key = 0;
    // The first record of the id with this exact level supplies the key. If there is none, passive
    // stays null and the key is 0, yet the entry is still returned.
    auto range = tables::btPassive.equal_range(id);
    for (const info::passiveinf_t* r = range.first; r != range.second; ++r)
        if (r->level == level) {
            entry.passive = r;
            key = r->kind;
            break;
        }
    entry.condition = tables::btCondition.find(id);
    if (key_out)
        *key_out = key;
    return entry;
}

void decode_condition_map(condition_map_t& map, const packed_value_t& ids, const packed_value_t& levels,
                          const packed_value_t& values)
{
    const packed_value_t::array_t* id_array = ids.array();
    if (!id_array)
        return;
    const packed_value_t::array_t* level_array = levels.array();
    const packed_value_t::array_t* value_array = values.array();
    // The id array sets the length: with three ids and two levels, the third condition gets level
    // 0. An id of 0 is skipped while k still advances, so later ids keep their own levels and
    // values.
    for (size_t k = 0; k < id_array->size(); ++k) {
        int32_t id = value_to_int((*id_array)[k], 0);
        if (id == 0)
            continue;
        int32_t level = level_array && k < level_array->size() ? value_to_int((*level_array)[k], 0) : 0;
        double value = value_array && k < value_array->size() ? unpack_as_double((*value_array)[k], 0.0) : 0.0;
        int32_t key = 0;
        condition_entry_t entry = make_condition_entry(id, level, value, &key);
        map.emplace(key, entry);
    }
}

bool has_passive_kind(int32_t kind, const passive_map_t& map, const condition_map_t* conditions)
{
    // Whether there is one entry of the kind: a search, not a count of them.
    if (map.find(kind) != map.end())
        return true;
    // Unlike the queries that go through query_conditions, this one does not fetch the party's
    // conditions for the player's map; the caller must pass them.
    return conditions && conditions_hold_kind(*conditions, kind);
}

bool test_unit_passives(int32_t kind, const passive_map_t& map, const condition_map_t* conditions,
                        const passive_extra_t* extra, const passive_predicate_t& predicate)
{
    conditions = query_conditions(map, conditions);
    auto range = map.equal_range(kind);
    for (auto it = range.first; it != range.second; ++it)
        for (uint32_t n = 0; n < it->second.second; ++n)
            if (predicate(*it->second.first.record))
                return true;
    if (conditions) {
        auto crange = conditions->equal_range(kind);
        for (auto it = crange.first; it != crange.second; ++it)
            if (it->second.passive && predicate(*it->second.passive))
                return true;
    }
    // Extras are not checked against kind, so the caller must put in only records that fit the
    // query.
    if (extra)
        for (const info::passiveinf_t* r : *extra)
            if (r && predicate(*r))
                return true;
    return false;
}

passive_counts_t count_passives_of_kind(int32_t kind, const passive_map_t& map)
{
    passive_counts_t out;
    auto range = map.equal_range(kind);
    for (auto it = range.first; it != range.second; ++it)
        out[it->second.first.record] += int32_t(it->second.second);
    return out;
}

passive_counts_t count_passives_with_conditions(int32_t kind, const passive_map_t& map,
                                                const condition_map_t& conditions)
{
    passive_counts_t out = count_passives_of_kind(kind, map);
    auto range = conditions.equal_range(kind);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second.passive)
            out[it->second.passive] += 1;
    return out;
}

passive_counts_t collect_unit_passives(int32_t kind, const passive_map_t& map, const condition_map_t* conditions,
                                       const passive_extra_t* extra)
{
    conditions = query_conditions(map, conditions);
    passive_counts_t out = conditions ? count_passives_with_conditions(kind, map, *conditions)
                                      : count_passives_of_kind(kind, map);
    if (extra)
        for (const info::passiveinf_t* r : *extra)
            if (r)
                out[r] += 1;
    return out;
}

// Items.

namespace {

uint32_t append_kind_mark(const item_t& item)
{
    switch (item.record_kind()) {
    case 7:
        return 0x800000;
    case 8:
        return 0x400000;
    default:
        return 0;
    }
}

// Passive id bases of append numbers 1-9 (append 2 has none).
constexpr uint32_t append_bases[10] = {0,          0x24010002, 0xFFFFFFFF, 0x24000001, 0x24000002,
                                       0x24000003, 0x24000004, 0x24000006, 0x24000005, 0x24000008};
static_assert(sizeof(append_bases) / sizeof(append_bases[0]) == 10);

// The records an item gives, as granted and by its appends, each with its multiplicity and in
// the order its map takes them: visit(record, multiplicity).
template <class Visit> void visit_item_granted_passives(const item_t& item, int32_t unit_id, bool all, Visit& visit)
{
    if (!item.info)
        return;
    if (item.info->grants_by_possession()) {
        // This path ignores the owner and serves whatever unit is asked about. A stack of 5 gives
        // each record multiplicity 5, a count below 1 is taken as 1, and equipment counts once.
        uint32_t n = item.is_equipment() ? 1 : uint32_t(item.count < 1 ? 1 : item.count);
        visit_records(item.id, n, visit);
        return;
    }
    if (!item.is_equipment())
        return;
    // A unit other than the owner gets only the records with flag 0x02, and only from shareable
    // equipment that has an owner. With all set, ownership plays no part.
    if (!all && unit_id != item.owner) {
        if (item.owner == 0 || !item.info->shareable())
            return;
        auto range = tables::btPassive.equal_range(item.id);
        for (const info::passiveinf_t* r = range.first; r != range.second; ++r)
            if (r->passive_flags & 0x02)
                visit(*r, 1u);
        return;
    }
    visit_records(item.id, 1, visit);
}

template <class Visit> void visit_item_append_passives(const item_t& item, int32_t unit_id, bool all, Visit& visit)
{
    // Appends reach the owner alone unless all is set; the sharing of granted records does not
    // extend to them.
    if (!item.info || !item.is_equipment() || !(all || unit_id == item.owner))
        return;
    uint32_t mark = append_kind_mark(item);
    if (!mark)
        return;
    if (item.flags & item_mark)
        visit_records(int32_t(mark | 0x24010001u), 1, visit);
    int32_t slots = append_slots(item);
    // Going by append number turns equal appends into one visit with their count. On a kind 7
    // item, slots 5, 1, 5 visit 0x24810002 once for append 1, then 0x24800003 with multiplicity 2
    // for append 5.
    for (int32_t a = 1; a <= 9; ++a) {
        uint32_t n = 0;
        for (int32_t s = 0; s < slots; ++s)
            if (item.appends[s] == a)
                ++n;
        if (n > 0 && append_bases[a] != 0xFFFFFFFFu)
            visit_records(int32_t(mark | append_bases[a]), n, visit);
    }
}

} // namespace

void add_item_granted_passives(const item_t& item, passive_map_t& map, int32_t unit_id, bool all)
{
    auto add = [&map](const info::passiveinf_t& r, uint32_t n) { add_entry(map, r, n); };
    visit_item_granted_passives(item, unit_id, all, add);
}

void add_item_append_passives(const item_t& item, passive_map_t& map, int32_t unit_id, bool all)
{
    auto add = [&map](const info::passiveinf_t& r, uint32_t n) { add_entry(map, r, n); };
    visit_item_append_passives(item, unit_id, all, add);
}

passive_map_t build_keyed_map(const item_t& item, int32_t unit_id, bool all)
{
    passive_map_t map;
    // Granted records go in before appends. item_stat_contributions walks in the same order, so
    // change both together or sums of doubles may differ.
    add_item_granted_passives(item, map, unit_id, all);
    add_item_append_passives(item, map, unit_id, all);
    return map;
}

bool int_hash_contains(int32_t kind, const passive_map_t& map) { return map.count(kind) != 0; }

passive_counts_t item_passives_of_kind(const item_t& item, info::passive kind, int32_t unit_id, bool all)
{
    return count_passives_of_kind(int32_t(kind), build_keyed_map(item, unit_id, all));
}

bool is_item_passive_kind(int32_t kind)
{
    switch (kind) {
    case 2: case 3: case 22: case 23: case 32: case 50: case 55: case 56: case 62: case 63: case 95:
        return true;
    default:
        return false;
    }
}

bool item_excludes_mark(const item_t& item)
{
    passive_map_t map = build_keyed_map(item, 0, true);
    auto range = map.equal_range(3);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second.first.record->param == 0x24000014)
            return true;
    return false;
}

// The outputs are added to and never cleared here, so the caller sets their starting values. Kinds
// outside 6 to 9 leave them untouched.
void item_stat_contributions(const item_t& item, double& base, double (&stats)[4], double& passive_sum,
                             double& level_sum, const double (&multipliers)[4], const passive_map_t* given)
{
    const info::unitinf_t* r = item.info;
    if (!r || r->kind < 6 || r->kind > 9)
        return;
    if (r->kind <= 8)
        base += r->item.bonus_base;
    float acc[4] = {0, 0, 0, 0};
    for (int s = 0; s < 4; ++s) {
        // Slot s has four selector bits: 8 marks it used, 4 scales its value by the stat's
        // multiplier, and the low two pick the stat. Selector 0xD9 adds bonus_values[0] to stat 1
        // for nibble 9, then bonus_values[1] * multipliers[1] to stat 1 for nibble 0xD.
        uint32_t nibble = (uint32_t(r->item.bonus_selector) >> (4 * s)) & 0xF;
        if (!(nibble & 0x8))
            continue;
        int stat = int(nibble & 0x3);
        float v = r->item.bonus_values[s];
        // The multiplier is narrowed and the slots are summed in float before they reach the
        // double stats; working in double could change the result.
        if (nibble & 0x4)
            v *= float(multipliers[stat]);
        acc[stat] += v;
    }
    for (int i = 0; i < 4; ++i)
        stats[i] += acc[i];
    if (!item.is_equipment() || (r->kind != 7 && r->kind != 8))
        return;
    const int32_t kind = r->kind == 7 ? 66 : 67;
    auto add = [&](const info::passiveinf_t& p, uint32_t multiplicity) {
        if (p.kind != kind)
            return;
        // Added copy by copy, since a multiplication could round differently.
        for (uint32_t n = 0; n < multiplicity; ++n)
            passive_sum += r->kind == 7 ? p.value : p.value2;
    };
    // A given map is summed as it stands: whatever it holds of the kind is counted for this item.
    if (given) {
        auto range = given->equal_range(kind);
        for (auto it = range.first; it != range.second; ++it)
            add(*it->second.first.record, it->second.second);
    } else {
        // The item's own records, walked in the order its map would hold them (a sum of doubles
        // depends on its order), without building the map: the camp's item order asks this of
        // every piece of equipment it sorts.
        visit_item_granted_passives(item, 0, true, add);
        visit_item_append_passives(item, 0, true, add);
    }
    if (item.level != 0)
        level_sum += item.level;
}

namespace {
// The stat an item adds its sums to: 1 for kind 6 and weapons (3 with form bit 4), 2 for armour.
int main_stat(const info::unitinf_t* r)
{
    if (!r)
        return -1;
    if (r->kind == 6)
        return 1;
    if (r->kind == 7)
        return (r->item.stack_limit & 0x10) ? 3 : 1;
    if (r->kind == 8)
        return 2;
    return -1;
}
} // namespace

void add_item_stats(const item_t& item, double (&stats)[4], const double (&multipliers)[4], const passive_map_t* map)
{
    int stat = main_stat(item.info);
    double scratch = 0.0;
    // target refers into stats, so the sums land on top of the bonuses the call below adds. With
    // base 12, passives 3 and level 2, a kind 8 item puts 17 more on stats[2].
    double& target = stat >= 0 ? stats[stat] : scratch;
    double base = 0.0, psum = 0.0, lsum = 0.0;
    item_stat_contributions(item, base, stats, psum, lsum, multipliers, map);
    target += base + psum + lsum;
}

void item_stat_breakdown(const item_t& item, const double (&multipliers)[4], double (&out)[4])
{
    out[0] = out[1] = out[2] = out[3] = 0.0;
    int stat = main_stat(item.info);
    if (!item.info || item.info->kind < 6 || item.info->kind > 8 || stat < 0)
        return;
    double stats[4] = {0, 0, 0, 0};
    double base = 0.0, psum = 0.0, lsum = 0.0;
    item_stat_contributions(item, base, stats, psum, lsum, multipliers, nullptr);
    out[0] = lsum;
    out[1] = psum;
    // Only the bonus to the main stat is reported; bonuses to the other three stats are left out.
    out[2] = stats[stat];
    out[3] = base;
}

} // namespace tovel::data
