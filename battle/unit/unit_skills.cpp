// A unit's fighting profile, derived and cached: its skill list by level range, its plain attack
// (from a kind-94 passive or its master record), and its four stats from its record, growth
// curve, level, passives and equipment.
#include <algorithm>
#include <limits>

#include "battle/logic/range_reach.h"
#include "battle/logic/target_sets.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_host.h"
#include "data/formulas.h"
#include "data/info_records.h"
#include "data/tuning.h"
#include "data/valets.h"

namespace tovel::battle::unit {

namespace {

constexpr int32_t replaced_attack_skill = 0x10000001;
// A unit whose attack id has no skill record reports two different ids: this one is stored as
// linked_id in its attack record, while the next one is what attack_view hands out.
constexpr int32_t no_attack_link = 0x22000001;
constexpr int32_t no_attack_view = 0x220000F1;

// Counts a skill list request in the nesting depth for its lifetime.
class depth_scope_t {
public:
    // The depth is read before it is raised, so only the scope that finds 0 is outermost. The
    // destructor lowers it again on an early return or an exception too.
    explicit depth_scope_t(int32_t& depth) : depth_(depth), outermost_(depth == 0) { ++depth_; }
    ~depth_scope_t() { --depth_; }
    depth_scope_t(const depth_scope_t&) = delete;
    depth_scope_t& operator=(const depth_scope_t&) = delete;
    bool outermost() const { return outermost_; }

private:
    int32_t& depth_;
    bool outermost_;
};

bool list_has_skill(const std::vector<data::skill_list_element_t>& list, int32_t skill_id)
{
    return std::any_of(list.begin(), list.end(),
                       [&](const data::skill_list_element_t& e) { return e.entry && e.entry->skill_id == skill_id; });
}

} // namespace

const skill_list_t& unit_t::skill_list() const
{
    depth_scope_t scope(skill_depth_);
    // A request made while another is being built is answered from the inner cache, which never
    // carries the attack replacement.
    skill_cache_t& cache = scope.outermost() ? skill_cache_outer_ : skill_cache_inner_;
    // Only the outermost request asks for the passive. Looking passives up can itself ask for the
    // skill list, and that nested request takes flag 0 here instead of asking again, which ends
    // the recursion.
    const int32_t f = scope.outermost() && has_passive(info::passive::attack_replacement) ? 1 : 0;
    // A change of the flag drops the list, and with it the object behind any reference an earlier
    // call returned.
    if (cache.flag != f) {
        cache.flag = f;
        cache.list.reset();
    }
    if (cache.list)
        return *cache.list;

    std::vector<data::skill_list_element_t> entries =
        data::collect_master_ranges(data_id(), reference_level(), youriki_rank());

    // Only the first match is swapped. The new id goes into a copy, so the master entry itself
    // stays unchanged; the list keeps a pointer to that copy, so it must live in the cache beside
    // the list.
    if (f == 1) {
        for (data::skill_list_element_t& e : entries) {
            const info::skillinf_t* skill = tables::btSkill.find(e.entry->skill_id);
            if (e.entry->skill_id == replaced_attack_skill || (skill && skill->is_special())) {
                cache.replacement = *e.entry;
                cache.replacement.skill_id = attack_record().skill_id;
                e.entry = &cache.replacement;
                break;
            }
        }
    }

    // A skill goes when the list also holds one that supersedes it.
    for (size_t i = 0; i < entries.size();) {
        // This pass sees the swapped id. After an erase i stays put, because the next entry has
        // moved into its place. Removed skills no longer count: in the order A, B, C, where B
        // supersedes A and C supersedes B, both A and B go; in the order B, A, C only B goes.
        auto range = tables::btRemover.equal_range(entries[i].entry->skill_id);
        bool superseded = false;
        for (const info::removerinf_t* r = range.first; r != range.second && !superseded; ++r)
            superseded = list_has_skill(entries, r->superseding_id);
        if (superseded)
            entries.erase(entries.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }

    // Added after the removal pass, so this skill neither removes another nor is removed. Rank 2
    // adds 0x10080001, rank 3 adds 0x10080002 and other ranks add nothing. The cache owns the
    // entry because the list holds only a pointer.
    if ((hostile_side() & 0x02) && !(data && data->no_stage_extra_skills())) {
        const int32_t rank = unit_host().stage_rank(owner);
        const int32_t extra = rank == 2 ? 0x10080001 : rank == 3 ? 0x10080002 : 0;
        if (extra != 0) {
            cache.extra = std::make_unique<info::master_entry_t>(info::master_entry_t{extra, 0, 32767, 100.0f});
            entries.push_back({cache.extra.get(), 0, true});
        }
    }

    auto list = std::make_unique<skill_list_t>();
    list->entries = std::move(entries);
    // The reach is worked out from the final ids, after the swap, the removals and the extra
    // skill.
    if (data) {
        std::vector<int32_t> ids;
        ids.reserve(list->entries.size());
        for (const data::skill_list_element_t& e : list->entries)
            ids.push_back(e.entry->skill_id);
        list->reach = logic::unit_strike_reach(ids, *data, {friendly_side(), hostile_side()});
    }
    cache.list = std::move(list);
    return *cache.list;
}

const attack_record_t& unit_t::attack_record() const
{
    const int32_t p = has_passive(info::passive::attack_replacement) ? 1 : 0;
    if (p != has_attack_passive_) {
        has_attack_passive_ = p;
        attack_record_.reset();
    }
    if (attack_record_)
        return *attack_record_;

    int32_t id = 0;
    // The first passive with a non-zero param wins. If none has one, the id stays 0 and the master
    // record is searched, just as for a unit without the passive.
    if (p == 1)
        for (const auto& [r, n] : collect_passives(info::passive::attack_replacement))
            if (r->param != 0) {
                id = r->param;
                break;
            }
    if (id == 0 && data_id() != 0) {
        const info::masterinf_t* m = data::find_master(data_id());
        // An empty first entry rules out the whole master record, while later empty entries are
        // merely skipped.
        if (m && m->entries[0].skill_id != 0) {
            // The level ranges are half-open: with ranges 1 to 10 and 10 to 20, best level 9 takes
            // the first and 10 the second.
            const int32_t best = best_level();
            for (const info::master_entry_t& e : m->entries)
                if (e.skill_id != 0 && e.from <= best && best < e.to) {
                    id = e.skill_id;
                    break;
                }
        }
    }
    // A record is made even when no skill was found, so a failed search is cached as well.
    auto record = std::make_unique<attack_record_t>();
    record->skill_id = id;
    record->skill = tables::btSkill.find(id);
    record->linked_id = record->skill ? record->skill->linked_id : no_attack_link;
    attack_record_ = std::move(record);
    return *attack_record_;
}

passive_counts_t unit_t::attack_kind86() const
{
    const attack_record_t& r = attack_record();
    const info::skillinf_t* skill = r.skill ? r.skill : tables::btSkill.find(r.skill_id);
    return skill ? kind86_passives(skill) : passive_counts_t{};
}

void unit_t::attack_view(attack_view_t& out, int32_t& second) const
{
    out.area_boosts = attack_kind86();
    out.mark = 0;
    out.plain = 1;
    if (const info::skillinf_t* s = attack_record().skill) {
        out.flag = s->refines_targets();
        out.skill_id = s->linked_id;
        second = s->second_id;
    } else {
        out.flag = true;
        out.skill_id = no_attack_view;
        second = 0;
    }
}

void unit_t::attack_view_copy(attack_view_t& out) const
{
    int32_t second = 0;
    attack_view(out, second);
}

unit_t::attack_summary_t unit_t::attack_summary() const
{
    attack_view_t view;
    attack_view_copy(view);
    return {view.skill_id, std::move(view.area_boosts), view.mark};
}

void unit_t::base_stats(stats_t& out) const
{
    const int32_t level_now = level();
    // The whole type word is part of the key, so a change of any flag recomputes the stats, though
    // only 0x0C, 0x400 and 0x800 are turned into options.
    if (level_now != stats_key_level_ || type != stats_key_type_) {
        if (base_data) {
            data::level_stats_options_t options;
            options.bonus = (type & 0x0C) != 0;
            options.relative = (type & 0x400) != 0;
            options.reverse = (type & 0x800) != 0;
            data::compute_level_stats(level_now, options, *base_data, base_stats_);
        } else {
            std::fill(std::begin(base_stats_), std::end(base_stats_), 0.0);
        }
        stats_key_level_ = level_now;
        stats_key_type_ = type;
    }
    std::copy(std::begin(base_stats_), std::end(base_stats_), out);
}

void unit_t::compute_stats(stats_t& out) const
{
    logic::double4_t base{};
    logic::double4_t bonus{};
    base_stats(base.v);
    // Passives and equipment are both handed the base stats, so neither builds on what the other
    // added.
    passive_stat_bonus(bonus.v, base.v);
    std::copy_n(logic::add_double4(base, bonus).v, 4, out);
    add_equipment_stats(out, base.v);
    out[0] = std::max(out[0], 1.0);
}

// Picks a value by level, then weights it by the share of HP left. Units listed as valets skip the
// level step and start from high.
double level_hp_scaled_value(const info::unitinf_t& unit, const level_hp_params_t& params, int32_t level, double hp,
                             double max_hp)
{
    const double t = tuning::low_hp_fraction();
    const double d = std::max(1.0 - t, std::numeric_limits<double>::min());
    const double r = std::clamp(hp / std::max(1.0, max_hp), 0.0, 1.0);
    const double low = params.low;
    const double high = params.high;
    double v = high;
    if (!data::get_valet(unit.id)) {
        if (low == high) {
            v = low;
        } else {
            // Level 1 gives low and top_level gives high: with low 10, high 20 and top_level 99,
            // level 50 gives 49 / 98 = 0.5, so 15. A top_level of 1 would divide by zero and takes
            // high instead. The clamp holds levels outside the range, and its min and max allow
            // for low being above high.
            const double factor = params.top_level == 1 ? 1.0 : double(level - 1) / double(params.top_level - 1);
            v = std::clamp(low + (high - low) * factor, std::min(low, high), std::max(low, high));
        }
    }
    // With t 0.25, HP 62.5 of 100, at_threshold 1 and at_full 2, the weight is 1 + 1 * 0.375 /
    // 0.75 = 1.5. At or below the threshold v is returned unweighted.
    if (t < r) {
        const double at_full = params.at_full;
        const double at_threshold = params.at_threshold;
        double w = at_threshold;
        if (at_full != at_threshold)
            w = std::clamp(at_threshold + (at_full - at_threshold) * (r - t) / d, std::min(at_full, at_threshold),
                           std::max(at_full, at_threshold));
        return w * v;
    }
    return v;
}

} // namespace tovel::battle::unit
