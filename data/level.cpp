/*
 * Converts between experience and level through the thresholds of btLevel and selects the master
 * entries a unit qualifies for. set_level_from_exp stores the experience, finds its level and
 * passes it to set_capped_level, which applies the cap and reports the change. That in turn calls
 * normalise_level_exp when the level moves or the caller asks for it. All changing state is in the
 * caller's record.
 */
#include "data/level.h"

#include <algorithm>
#include <climits>

namespace tovel::data {

int32_t level_exp_threshold(int32_t level)
{
    if (level < 1)
        return 0;
    if (uint32_t(level) >= tables::btLevel.size())
        return INT32_MAX;
    return tables::btLevel[size_t(level)].exp_threshold;
}

void normalise_level_exp(level_record_t& record, int32_t reset_exp)
{
    if (reset_exp == 1)
        record.exp = 0;
    int32_t lo = level_exp_threshold(record.level);
    // level + 1 past INT32_MAX would overflow; such a level is past any table anyway.
    int32_t hi = record.level == INT32_MAX ? INT32_MAX - 1 : level_exp_threshold(record.level + 1) - 1;
    // Past the table lo is INT32_MAX and hi one less; std::clamp needs ordered bounds, so the top
    // is raised to lo.
    int32_t top = std::max(lo, hi);
    record.exp = std::clamp(record.exp, lo, top);
    record.best_level = std::max(record.best_level, record.level);
}

level_change_t set_capped_level(level_record_t& record, int32_t cap, int32_t new_level, int32_t renormalise)
{
    const int32_t old_level = record.level, old_best = record.best_level;
    if (cap <= 0) {
        record.level = 1;
        record.exp = 0;
    } else {
        int32_t l = std::min(new_level, cap);
        if (l != record.level) {
            record.level = l;
            normalise_level_exp(record, renormalise);
        } else if (renormalise != 0) {
            normalise_level_exp(record, renormalise);
        }
    }
    // Compares with the best level saved on entry, because normalise_level_exp may already have
    // raised the one in the record.
    if (old_best < record.level) {
        record.best_level = record.level;
        return {2, old_best, record.level};
    }
    if (old_level < record.level)
        return {1, old_best, record.best_level};
    if (old_level > record.level)
        return {-1, old_best, record.best_level};
    return {};
}

level_change_t set_level_from_exp(level_record_t& record, int32_t experience, int32_t cap)
{
    record.exp = std::max(experience, 0);
    const info::levelinf_t* first = tables::btLevel.begin();
    const info::levelinf_t* last = tables::btLevel.end();
    // Needs ascending thresholds. With 0, 0, 100, 250 for rows 0 to 3, experience 120 stops at row
    // 3, giving level 2.
    const info::levelinf_t* above = std::upper_bound(
        first, last, record.exp, [](int32_t e, const info::levelinf_t& r) { return e < r.exp_threshold; });
    int32_t l = std::max<int32_t>(int32_t(above - first) - 1, 1);
    return set_capped_level(record, cap, l, 0);
}

const info::growinf_t* find_grow(int32_t id)
{
    return tables::btGrow.find(id);
}

const info::masterinf_t* find_master(int32_t id)
{
    return tables::btMaster.find(id);
}

std::vector<skill_list_element_t> collect_master_ranges(int32_t id, int32_t level, int32_t rank)
{
    std::vector<skill_list_element_t> out;
    if (id == 0)
        return out;
    const info::masterinf_t* m = find_master(id);
    if (!m)
        return out;
    out.reserve(10);
    for (const info::master_entry_t& e : m->entries) {
        if (e.skill_id == 0)
            continue;
        // An entry with from 0x7FFF goes by rank, and its to is the lowest rank. Otherwise from 5
        // and to 10 cover levels 5 to 9.
        int32_t limit = e.from == 0x7FFF ? e.to : 0x7FFF;
        if ((e.from <= level && level < e.to) || limit <= rank)
            out.push_back({&e, 0, true});
    }
    return out;
}

} // namespace tovel::data
