// The passive queries of a unit over its three sources (passive map, carried conditions, the
// battle's shared passive set) and the operations that add, move, count down and remove carried
// conditions.
#include <algorithm>

#include "battle/unit/unit.h"
#include "battle/unit/unit_host.h"
#include "data/formulas.h"
#include "data/info_records.h"

namespace tovel::battle::unit {

namespace {

constexpr int32_t shared_passive_id = 0x2400002f;
constexpr int32_t step_charge_condition = 0x24000015;

// Held weakly: the units own the set through shared_passives_, and it expires with the last unit
// that keeps it. The next lookup then builds a new one.
std::weak_ptr<const shared_passive_set_t>& program_shared_set()
{
    static std::weak_ptr<const shared_passive_set_t> set;
    return set;
}

const data::passive_map_t& empty_passive_map()
{
    static const data::passive_map_t empty;
    return empty;
}

std::vector<data::condition_entry_t> entries_of(const data::condition_map_t& map)
{
    std::vector<data::condition_entry_t> out;
    out.reserve(map.size());
    for (const auto& [key, entry] : map)
        out.push_back(entry);
    return out;
}

// Runs a map edit of the game data and reports the map as it stood before, when it changed.
template <typename Edit>
condition_change_t edit_conditions(data::condition_map_t& map, Edit edit)
{
    // The copy has to be taken before the edit, which changes the map in place; it is dropped when
    // the edit reports no change.
    std::vector<data::condition_entry_t> before = entries_of(map);
    condition_change_t result;
    result.changed = edit(map).changed;
    if (result.changed)
        result.before = std::move(before);
    return result;
}

} // namespace

// Forgets only the program-wide link. Units that already keep a set go on using it, while the next
// search that reaches the shared link builds a fresh set.
void reset_shared_passive_set()
{
    program_shared_set().reset();
}

const shared_passive_set_t& unit_t::keep_shared_passive_set(std::shared_ptr<const shared_passive_set_t> set) const
{
    // The kind summary is computed first, because the move on the next line empties the pointer.
    // Both members must be replaced together, since has_passive_searched answers from either one.
    shared_kinds_ = passive_kinds_t::of(*set);
    shared_passives_ = std::move(set);
    return *shared_passives_;
}

const shared_passive_set_t& unit_t::find_shared_passive_set() const
{
    if (data && data->inert()) {
        // Units with a fixed empty condition set receive nothing.
        static const shared_passive_set_t fixed;
        // The set is a static object, so the pointer gets a deleter that does nothing.
        return keep_shared_passive_set(
            std::shared_ptr<const shared_passive_set_t>(&fixed, [](const shared_passive_set_t*) {}));
    }
    // While some unit still keeps the current set, it is shared and the host is not asked again.
    if (auto live = program_shared_set().lock())
        return keep_shared_passive_set(std::move(live));
    auto made = std::make_shared<shared_passive_set_t>();
    // The host's answer is fixed into the set here: with the passives off, an empty set is shared
    // in the same way, and a later change of the answer shows only once that set has expired or
    // been reset.
    if (unit_host().shared_passives_on(owner)) {
        auto range = tables::btPassive.equal_range(shared_passive_id);
        for (const info::passiveinf_t* r = range.first; r != range.second; ++r)
            made->emplace(r->kind, r);
    }
    program_shared_set() = made;
    return keep_shared_passive_set(std::move(made));
}

// Asks the unit's own sources first and the shared set last. With a passive map, one call checks
// the map and the conditions together; without one, the conditions are checked alone.
bool unit_t::has_passive_searched(info::passive passive_kind) const
{
    const int32_t kind = int32_t(passive_kind);
    const bool covered = passive_kinds_t::covers(kind);
    // Read in place: one query a unit's rules ask many times a turn.
    data::passive_map_ptr hold;
    const data::passive_map_t* map = passive_map_in_place(hold);
    const data::condition_map_t* conditions = condition_map();
    if (map && data::has_passive_kind(kind, *map, conditions))
        return true;
    if (!map && conditions && data::conditions_hold_kind(*conditions, kind))
        return true;
    // For a covered kind the summary made from the shared set is the final answer; other kinds
    // need a lookup in the set itself.
    if (covered)
        return shared_passive_kinds().has(kind);
    const shared_passive_set_t& shared = shared_passive_set();
    return shared.find(kind) != shared.end();
}

// Passes the shared record of this kind, if there is one, as an extra next to the unit's own
// sources. A unit without a passive map is treated as having an empty one.
passive_counts_t unit_t::collect_passives(info::passive passive_kind) const
{
    const int32_t kind = int32_t(passive_kind);
    const data::passive_map_ptr map = passive_map();
    const shared_passive_set_t& shared = shared_passive_set();
    data::passive_extra_t extra;
    if (auto it = shared.find(kind); it != shared.end())
        extra.push_back(it->second);
    return data::collect_unit_passives(kind, map ? *map : empty_passive_map(), condition_map(), &extra);
}

bool unit_t::any_passive(info::passive passive_kind, const data::passive_predicate_t& predicate) const
{
    const int32_t kind = int32_t(passive_kind);
    const data::passive_map_ptr map = passive_map();
    const shared_passive_set_t& shared = shared_passive_set();
    data::passive_extra_t extra;
    if (auto it = shared.find(kind); it != shared.end())
        extra.push_back(it->second);
    return data::test_unit_passives(kind, map ? *map : empty_passive_map(), condition_map(), &extra, predicate);
}

// Looks at carried conditions only, not at the passive map or the shared set. The map is keyed by
// passive kind, so finding an id takes a scan of the entries.
bool unit_t::has_passive_id(int32_t condition_id) const
{
    const data::condition_map_t* map = condition_map();
    if (!map)
        return false;
    return std::any_of(map->begin(), map->end(), [&](const auto& e) { return e.second.id == condition_id; });
}

std::vector<data::condition_entry_t> unit_t::copy_condition_list() const
{
    const data::condition_map_t* map = condition_map();
    return map ? entries_of(*map) : std::vector<data::condition_entry_t>{};
}

// Returns 0 without haste, or when some slowness record has a param of 0 or less, which cancels
// it. Otherwise a haste record with such a param gives 1, and haste with positive params only
// gives -1. With haste param 0 and slowness param 5 the result is 1, and check_kind28 gives 0;
// with both params 0, both functions give 0.
int32_t unit_t::check_kind27() const
{
    if (!has_passive(info::passive::haste))
        return 0;
    if (has_passive(info::passive::slowness))
        for (const auto& [r, n] : collect_passives(info::passive::slowness))
            if (r->param <= 0)
                return 0;
    for (const auto& [r, n] : collect_passives(info::passive::haste))
        if (r->param <= 0)
            return 1;
    return -1;
}

// Mirror of check_kind27 with the two kinds and the signs swapped: haste with a param of 0 or less
// cancels it, slowness with such a param gives -1, and slowness with positive params only gives 1.
int32_t unit_t::check_kind28() const
{
    if (!has_passive(info::passive::slowness))
        return 0;
    if (has_passive(info::passive::haste))
        for (const auto& [r, n] : collect_passives(info::passive::haste))
            if (r->param <= 0)
                return 0;
    for (const auto& [r, n] : collect_passives(info::passive::slowness))
        if (r->param <= 0)
            return -1;
    return 1;
}

passive_counts_t unit_t::kind86_passives(const info::skillinf_t* skill) const
{
    if (skill && skill->collects_area_boosts())
        return collect_passives(info::passive::area_boost);
    return {};
}

// Appends to out without clearing it. A record gives up to two values, param and param2, and a
// zero in either means no value.
void unit_t::collect_kind32_values(std::vector<int32_t>& out) const
{
    if (friend_exempt() || !has_passive(info::passive::display_values))
        return;
    // The predicate is used for its side effect; it answers false so that no record counts as a
    // match and ends the walk early.
    any_passive(info::passive::display_values, [&](const info::passiveinf_t& r) {
        if (r.param != 0)
            out.push_back(r.param);
        if (r.param2 != 0)
            out.push_back(r.param2);
        return false;
    });
}

std::vector<int32_t> unit_t::sorted_kind32_values() const
{
    std::vector<int32_t> values;
    collect_kind32_values(values);
    // Sorting comes first because unique drops only neighbouring duplicates: 7, 3, 7 becomes 3, 7,
    // 7 and then 3, 7.
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

// Takes the largest of each value separately, so the pair may mix two records: (0.5, 2.0) and
// (0.8, 1.5) give (0.8, 2.0).
std::pair<float, float> unit_t::kind119_values() const
{
    if (!has_passive(info::passive::display_scale))
        return {1.0f, 1.0f};
    // The maxima start at 0 rather than at the default 1, otherwise values below 1 could never
    // show.
    std::pair<float, float> out{0.0f, 0.0f};
    any_passive(info::passive::display_scale, [&](const info::passiveinf_t& r) {
        out.first = std::max(out.first, r.value);
        out.second = std::max(out.second, r.value2);
        return false;
    });
    return out;
}

std::vector<kind95_entry_t> unit_t::kind95_entries() const
{
    std::vector<kind95_entry_t> out;
    if (friend_exempt() || !has_passive(info::passive::display_entries))
        return out;
    // The scale pair is worked out once and is the same in each entry of the result.
    const auto [f0, f1] = kind119_values();
    any_passive(info::passive::display_entries, [&](const info::passiveinf_t& r) {
        if (r.param != 0)
            out.push_back({r.param, f0, f1});
        return false;
    });
    return out;
}

// Each record adds value2 times the base stat plus value, once per count. With param 2, value 5,
// value2 0.1, a base of 200 and a count of 2, out[2] grows by 2 * (20 + 5) = 50. The share is
// taken from base, not from the running sum, so bonuses do not compound. out and base must be
// different objects, since out is zeroed first.
void unit_t::passive_stat_bonus(stats_t& out, const stats_t& base) const
{
    for (double& v : out)
        v = 0.0;
    if (!has_passive(info::passive::stat_modifier))
        return;
    for (const auto& [r, n] : collect_passives(info::passive::stat_modifier)) {
        // A stat index outside the four is bad data: it adds nothing.
        const int32_t i = r->param;
        if (i < 0 || i > 3)
            continue;
        for (int32_t k = 0; k < n; ++k)
            out[i] += double(r->value2) * base[i] + double(r->value);
    }
}

// Adds the entry under the passive's kind, then merges the entries of that kind that come from the
// same condition. Entries from other conditions stay beside it. The entry stores the address of
// the passive, so the record must outlive the map.
void condition_map_insert(data::condition_map_t& map, const info::conditioninf_t* condition,
                          const info::passiveinf_t& passive, double value)
{
    data::condition_entry_t entry;
    entry.id = passive.id;
    entry.level = passive.level;
    entry.passive = &passive;
    entry.condition = condition;
    entry.value = value;
    const int32_t key = passive.kind;
    map.emplace(key, entry);

    auto range = map.equal_range(key);
    const data::condition_entry_t* best = nullptr;
    size_t same = 0;
    for (auto it = range.first; it != range.second; ++it)
        if (it->second.condition == condition) {
            ++same;
            // The strict comparison keeps the entry met first when values are equal. For values 3
            // and 5, the 5 is kept.
            if (!best || it->second.value > best->value)
                best = &it->second;
        }
    if (same < 2)
        return;
    // One condition gives each passive kind once, with its longest value.
    const data::condition_entry_t winner = *best;
    for (auto it = range.first; it != range.second;)
        it = it->second.condition == condition ? map.erase(it) : std::next(it);
    map.emplace(key, winner);
}

// Gives the unit each passive listed under the condition's id, all with the same value. An id with
// no passives changes nothing. Otherwise the result counts as changed, even when merging leaves
// the map as it was.
condition_change_t unit_t::add_condition(const info::conditioninf_t& condition, double value)
{
    auto range = tables::btPassive.equal_range(condition.id);
    if (range.first == range.second)
        return {};
    data::condition_map_t& map = condition_map_mut();
    condition_change_t result{true, entries_of(map)};
    for (const info::passiveinf_t* r = range.first; r != range.second; ++r)
        condition_map_insert(map, &condition, *r, value);
    return result;
}

// Copies the marked conditions from the source, whose own map is not edited here. Entries are
// gathered into a list before the first insert, so the loop over the source map never runs while a
// map is being edited.
condition_transfer_result_t unit_t::transfer_conditions(unit_t& source, bool take_marked_a, bool take_marked_b)
{
    std::vector<data::condition_entry_t> taken;
    if (const data::condition_map_t* from = source.condition_map())
        for (const auto& [key, e] : *from) {
            if (!e.condition || !e.passive)
                continue;
            const uint8_t marks = e.condition->condition_keep_flags;
            // Mark 0x20 goes with the first switch and 0x40 with the second; one matching pair is
            // enough.
            if (((marks & 0x20) && take_marked_a) || ((marks & 0x40) && take_marked_b))
                taken.push_back(e);
        }
    condition_transfer_result_t result;
    if (taken.empty())
        return result;
    data::condition_map_t& map = condition_map_mut();
    result.before = entries_of(map);
    result.changed = true;
    for (const data::condition_entry_t& e : taken) {
        result.ids.push_back(e.condition->id);
        condition_map_insert(map, e.condition, *e.passive, e.value);
    }
    // A condition that gives several passive kinds has several entries, and its id is reported
    // once.
    std::sort(result.ids.begin(), result.ids.end());
    result.ids.erase(std::unique(result.ids.begin(), result.ids.end()), result.ids.end());
    return result;
}

condition_change_t unit_t::clear_conditions()
{
    data::condition_map_t& map = condition_map_mut();
    if (map.empty())
        return {};
    condition_change_t result{true, entries_of(map)};
    map.clear();
    return result;
}

condition_change_t unit_t::remove_flagged_conditions()
{
    return edit_conditions(condition_map_mut(), [](data::condition_map_t& m) { return data::remove_flagged_entries(m); });
}

condition_change_t unit_t::remove_conditions_of(int32_t condition_id)
{
    return edit_conditions(condition_map_mut(),
                           [&](data::condition_map_t& m) { return data::remove_keyed_entries(m, condition_id); });
}

condition_change_t unit_t::consume_step_charge()
{
    data::condition_map_t& map = condition_map_mut();
    // Taken before the countdown because both the size test and the reported list need the earlier
    // state. Three entries that stay three report no change; three that become two report a change
    // with the three old entries.
    std::vector<data::condition_entry_t> before = entries_of(map);
    data::decrement_keyed_charges(map, step_charge_condition);
    // Counting a charge down is no change for the callers; only a removal is.
    condition_change_t result;
    result.changed = map.size() < before.size();
    if (result.changed)
        result.before = std::move(before);
    return result;
}

// Replaces this unit's conditions instead of merging them. A source with no map leaves this unit
// with none, and copying from itself does nothing.
void unit_t::copy_conditions_from(const unit_t& source)
{
    const data::condition_map_t* from = source.condition_map();
    data::condition_map_t& to = condition_map_mut();
    if (from == &to)
        return;
    if (from)
        to = *from;
    else
        to.clear();
}

} // namespace tovel::battle::unit
