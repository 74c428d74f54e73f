// Motion lookups, anchor times and the choice of part lists of an action.
#include "battle/act/motion.h"

#include <algorithm>

#include "battle/act/action.h"
#include "battle/act/motion_table.h"

namespace tovel::battle::act {

namespace {

// Earlier entries win wherever several group bits are set, so the order of this list decides which
// anchor resolve_time starts from.
constexpr int32_t group_order[] = {0x100, 0x200, 0x400, 0x800, 0x1000};

double anchor_of(const timing_t& timing, int32_t group)
{
    switch (group) {
    case 0x100: return 0.0;
    case 0x200: return timing.t0;
    case 0x400: return timing.t1;
    case 0x800: return timing.t6;
    case 0x1000: return timing.t2;
    default: return timing.t3;
    }
}

} // namespace

double timing_point_time(const timing_t& timing, int32_t point)
{
    switch (point) {
    case 1: return timing.t0;
    case 2: return timing.t5;
    case 3: return timing.t1;
    case 4: return timing.t6;
    case 5: return timing.t2;
    case 6: return timing.t3;
    case 7: return timing.t8;
    case 8: return timing.t8 + 1.0 / 30.0;
    default: return 0.0;
    }
}

// Both halves go through uint32_t: a negative kind_id would otherwise sign-extend over the action
// half. Action 5 with kind 2 gives 0x0000000500000002.
motion_key_t motion_key(int32_t action_id, int32_t kind_id)
{
    return (motion_key_t(uint32_t(action_id)) << 32) | uint32_t(kind_id);
}

// An entry for the exact kind wins, then the action's entry under kind 0; null when neither
// exists. The pointer refers into the loaded table, so the caller does not own it.
const motion_t* find_motion(int32_t action_id, int32_t kind_id)
{
    const motion_table_t& table = load_bt_motion();
    if (kind_id != 0) {
        auto found = table.find(motion_key(action_id, kind_id));
        if (found != table.end())
            return &found->second;
    }
    auto generic = table.find(motion_key(action_id, 0));
    return generic != table.end() ? &generic->second : nullptr;
}

// The search restarts at the front of group_order, so it can return a group before current;
// resolve_time passes the first set group and therefore gets a later one, or 0 if there is none.
int32_t next_group(uint32_t flags, int32_t current)
{
    for (const int32_t g : group_order)
        if ((flags & uint32_t(g)) != 0 && g != current)
            return g;
    return 0;
}

// With t0 = 0.4, t1 = 1.0 and time 0.5, group 0x200 gives 0.4 + 0.5 = 0.9, while 0x600 gives 0.4 +
// 0.6 * 0.5 = 0.7. Without a known group bit the time is an offset from t3. Bits beyond the first
// two set are ignored.
double resolve_time(const timing_t& timing, int32_t group, double time)
{
    int32_t first = 0;
    for (const int32_t g : group_order)
        if ((uint32_t(group) & uint32_t(g)) != 0) {
            first = g;
            break;
        }
    const double a1 = anchor_of(timing, first);
    if (first == 0)
        return a1 + time;
    const int32_t second = next_group(uint32_t(group), first);
    if (second == 0)
        return a1 + time;
    // Two groups: the time is the fraction of the way from the first anchor to the second.
    const double a2 = anchor_of(timing, second);
    return a1 + (a2 - a1) * time;
}

// Returns three maps: the common one, one chosen by hits and one by movement. They point into
// motion, which must outlive the result. The action's other_hit_targets must be filled beforehand,
// as an empty list selects parts_unlisted.
std::vector<const part_map*> chosen_part_maps(const motion_t& motion, const action_t& action)
{
    std::vector<const part_map*> maps{&motion.parts_always};
    if (action.hit_count >= 2)
        maps.push_back(&motion.parts_multi);
    else if (action.other_hit_targets.empty())
        maps.push_back(&motion.parts_unlisted);
    else
        maps.push_back(&motion.parts_listed);
    const auto& user = action.user;
    // Only the x0 and y0 corner is compared, so a rectangle that merely changes size does not
    // count as moved.
    const bool moved = user.is_displaced() || user.rect_before.x0 != user.rect_after.x0 ||
                       user.rect_before.y0 != user.rect_after.y0;
    maps.push_back(moved ? &motion.parts_moved : &motion.parts_unmoved);
    return maps;
}

void apply_motion_header(const motion_t& motion, const action_t& action, timing_t& timing)
{
    // Resolved before t3 changes, because a header without a group is measured from t3 itself.
    const double th = resolve_time(timing, motion.header_group, motion.header_time);
    if (!(th > timing.t3))
        return;
    timing.t3 = th;
    const uint32_t conditioned = motion.header_flags & (list_multi | list_unlisted | list_listed);
    // The condition guards only t2 and t8: when it is not met, t3 has already been extended and
    // stays so.
    if (conditioned != 0) {
        const bool met = action.hit_count >= 2 &&
                         ((motion.header_flags & list_multi) != 0 ||
                          (!action.other_hit_targets.empty() &&
                           (motion.header_flags & (list_unlisted | list_listed)) != 0));
        if (!met)
            return;
    }
    timing.t2 = std::max(timing.t2, th);
    timing.t8 = std::max(timing.t8, th);
}

} // namespace tovel::battle::act
