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

const uint8_t* bytes_of(const void* record)
{
    return static_cast<const uint8_t*>(record);
}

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
    const uint8_t flags = bytes_of(skill)[80];
    if (flags & 4)
        return 0;
    if (flags & 8)
        return 1;
    return (sides.side0 & 1) || (sides.side1 & 2) ? 0 : 1;
}

int32_t unit_strike_reach(const std::vector<int32_t>& skill_ids, const info::unitinf_t& unit, const unit_sides_t& sides)
{
    const uint8_t* u = bytes_of(&unit);
    if (u[75] & 2)
        return tuning::far_reach();
    int32_t r = tuning::start_reach();
    std::set<std::tuple<int32_t, int, bool>> shapes;
    for (int32_t id : skill_ids) {
        const info::skillinf_t* skill = tables::btSkill.find(id);
        if (!skill)
            continue;
        const bool any_side = (bytes_of(skill)[84] & 0x20) != 0;
        if (sides.side1 != 0 && !any_side)
            continue;
        int32_t base;
        std::memcpy(&base, bytes_of(skill) + 12, sizeof base);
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
            const int64_t far = std::max(std::llabs(int64_t(o.x)), std::llabs(int64_t(o.y)));
            r = int32_t(std::min<int64_t>(std::max<int64_t>(r, far), INT32_MAX));
        }
    }
    if (u[72] & 8)
        r = clamped_add(r, tuning::extra_reach());
    return r;
}

} // namespace tovel::battle::logic
