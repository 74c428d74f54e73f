/*
 * Builds the skill set for one level from a single pass over the deviltry table. Rows that pass
 * the level test and have a skill record are split into main and extra skills; main skills also
 * feed the highest cost and a running level mark per cost, from which the slopes are then derived.
 * The main skills are sorted last and the extras appended. Elements keep pointers into the table,
 * so a set must not outlive a reload.
 */
#include "data/deviltry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "data/numeric.h"

namespace tovel::data {
namespace {

int32_t skill_file_order(const skill_list_element_t& e)
{
    const info::skillinf_t* s = tables::btSkill.find(e.entry->skill_id);
    return s ? s->file_order : INT32_MAX;
}

} // namespace

bool skill_order_less(const skill_list_element_t& a, const skill_list_element_t& b)
{
    return skill_file_order(a) < skill_file_order(b);
}

std::unique_ptr<deviltry_skills_t> build_deviltry_skills(int32_t level)
{
    auto set = std::make_unique<deviltry_skills_t>();
    std::vector<skill_list_element_t> extra;
    std::map<int32_t, int32_t> runs; // cost -> level mark run
    int32_t run = 0;

    info::deviltryinf_t* first = tables::btDeviltry.mutable_begin();
    info::deviltryinf_t* last = first + tables::btDeviltry.size();
    for (info::deviltryinf_t* d = first; d != last; ++d) {
        // Both sides compare as unsigned, so level -1 admits every row, while a row with a
        // negative level_needed is left out at any level from 0 up.
        if (uint32_t(d->level_needed) > uint32_t(level))
            continue;
        const info::skillinf_t* skill = tables::btSkill.lower_bound(d->skill_id);
        if (skill == tables::btSkill.end() || skill->id != d->skill_id)
            continue;
        if (d->use_default_entry != 0) {
            // The loaded table is rewritten once; it stays so until the table reloads.
            d->use_default_entry = 0;
            d->entry = {d->skill_id, 0, 0x7FFF, 1.0f};
        }
        skill_list_element_t element{&d->entry, 0, true};
        if (skill->is_extra_skill()) {
            extra.push_back(element);
            continue;
        }
        set->skills.push_back(element);
        set->max_cost = std::max<int32_t>(set->max_cost, skill->cost);
        // The run rises by at least one per main skill: marks 3, 3, 5, 2 give 3, 4, 5, 6.
        run = std::max<int32_t>(d->level_mark, run + 1);
        int32_t& best = runs[skill->cost];
        best = std::max(best, run);
    }

    int32_t prev_cost = 0, prev_run = 0;
    for (const auto& [cost, value] : runs) {
        // Runs start above 0 and strictly rise, so no two costs share one and the divisor is not
        // 0. Costs 10 and 30 with runs 2 and 6 give slopes 10/2 = 5 and 20/4 = 5.
        double slope = double(cost - prev_cost) / double(value - prev_run);
        // Narrowing a slope outside the float range is undefined; it saturates to infinity,
        // which next_float_up keeps.
        float narrowed = std::isfinite(slope) && std::fabs(slope) > double(std::numeric_limits<float>::max())
                             ? std::copysign(std::numeric_limits<float>::infinity(), float(slope))
                             : float(slope);
        set->cost_slopes[cost] = next_float_up(narrowed);
        prev_cost = cost;
        prev_run = value;
    }

    std::sort(set->skills.begin(), set->skills.end(), skill_order_less);
    // Appended after the sort, so the extras keep table order.
    set->skills.insert(set->skills.end(), extra.begin(), extra.end());
    return set;
}

void replace_deviltry_skills(deviltry_holder& holder, std::unique_ptr<deviltry_skills_t> set)
{
    holder = std::move(set);
}

} // namespace tovel::data
