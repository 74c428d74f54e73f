/*
 * Measures how far a unit can strike by gathering the distinct shapes of its usable skills and
 * taking the largest cell distance found in any of them. range_variant_for supplies the variant
 * with which each shape is looked up, so the side flags influence both which skills count and how
 * they are read. Far-reaching units and some base ids return early, before any shape is expanded.
 */
#include "battle/logic/range_reach.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <tuple>

#include "battle/logic/range_table.h"
#include "data/info_records.h"
#include "data/tuning.h"

namespace tovel::battle::logic {

namespace {

// Base ids whose skills reach as far as the tuning allows.
bool reaches_everywhere(int32_t base)
{
    switch (uint32_t(base)) {
    case 0x220000F0: case 0x220000F5: case 0x220000F6: case 0x220000F7: case 0x220000F8:
    case 0x220000F9: case 0x220000FA: case 0x220000FC: case 0x220000FD:
        return true;
    default:
        return false;
    }
}

} // namespace

int range_variant_for(const info::skillinf_t* skill, const unit_sides_t& sides)
{
    if (!skill)
        return 0;
    if (skill->full_shape())
        return 0;
    if (skill->straight_lines_only())
        return 1;
    // The two tests join before the choice: side1 = 3 has bit 1 and gives 0, while side0 = 0 with
    // side1 = 1 gives 1.
    return (sides.side0 & 1) || (sides.side1 & 2) ? 0 : 1;
}

int32_t unit_strike_reach(const std::vector<int32_t>& skill_ids, const info::unitinf_t& unit, const unit_sides_t& sides)
{
    if (unit.reaches_far())
        return tuning::far_reach();
    int32_t r = tuning::start_reach();
    std::set<std::tuple<int32_t, int, bool>> shapes;
    for (int32_t id : skill_ids) {
        const info::skillinf_t* skill = tables::btSkill.find(id);
        if (!skill)
            continue;
        const bool any_side = skill->aims_at_foes();
        if (sides.side1 != 0 && !any_side)
            continue;
        const int32_t base = skill->linked_id;
        // r still holds the start reach here, so one such skill settles the result without the
        // base or extra reach.
        if (reaches_everywhere(base))
            return r;
        if (uint32_t(base) == 0x22FFFFFF)
            continue;
        shapes.insert({base, range_variant_for(skill, sides), any_side});
    }
    r = tuning::base_reach();
    const int32_t volume = unit.size;
    for (const auto& [base, variant, any_side] : shapes) {
        range_request_t request;
        request.id = uint32_t(base);
        offset_list_t offsets;
        range_offsets_all_directions(offsets, find_range_offsets(request, volume), variant);
        for (const auto& o : offsets) {
            // Distance is the larger of the two axes, so (-3, 2) counts as 3. Widening first gives
            // INT_MIN a magnitude.
            const int64_t far = std::max(std::llabs(int64_t(o.x)), std::llabs(int64_t(o.y)));
            r = int32_t(std::min<int64_t>(std::max<int64_t>(r, far), INT32_MAX));
        }
    }
    if (unit.has_extra_reach())
        r = clamped_add(r, tuning::extra_reach());
    return r;
}

} // namespace tovel::battle::logic
