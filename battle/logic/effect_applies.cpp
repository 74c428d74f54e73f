/*
 * Decides whether a skill record is worth using on a target, and which unit of a range is the best
 * candidate. The effect kind selects a test function, and small adapters bring tests with
 * differing parameters to one signature. effect_applies_to_target screens the record first and
 * then hands the selected test to the memoising call together with the caller's memo and vetoes.
 * The candidate choice is separate: it ranks units by the caller's verdict, then by facing, then
 * by distance.
 */
#include "battle/logic/effect_applies.h"

#include "battle/logic/attack_effect.h"
#include "battle/logic/combine_effect.h"
#include "battle/logic/condition_add.h"
#include "battle/logic/condition_effects.h"
#include "battle/logic/direction.h"
#include "battle/logic/effect.h"
#include "battle/logic/floor_effects.h"
#include "battle/logic/grid_geometry.h"
#include "battle/logic/item_theft.h"
#include "battle/logic/knockback_effect.h"
#include "battle/logic/memory_effects.h"
#include "battle/logic/money_theft.h"
#include "battle/logic/movement_effects.h"
#include "battle/logic/recovery_effects.h"
#include "battle/logic/reinforcements.h"
#include "battle/logic/scatter_effects.h"
#include "battle/logic/standing_effects.h"
#include "battle/logic/state_effects.h"
#include "battle/logic/trap_usage_tests.h"
#include "battle/logic/warp_effect.h"
#include "battle/unit/unit.h"

namespace tovel::battle::logic {

namespace {

using record_t = info::skillinf_t;

// Adapters from the effect classes' own test signatures to the deciders' one.
template <int32_t (*Test)(unit::unit_t&, unit::unit_t&, const record_t&)>
int32_t with_record(unit::unit_t& user, unit::unit_t& target, const record_t& record, int32_t)
{
    // The test is a template argument, so each adapter is an ordinary function whose address fits
    // test_ptr; the trailing integer is dropped.
    return Test(user, target, record);
}
template <int32_t (*Test)(unit::unit_t&, unit::unit_t&)>
int32_t units_only(unit::unit_t& user, unit::unit_t& target, const record_t&, int32_t)
{
    return Test(user, target);
}
template <int32_t (*Test)(unit::unit_t&, unit::unit_t*, const record_t&)>
int32_t target_pointer(unit::unit_t& user, unit::unit_t& target, const record_t& record, int32_t)
{
    return Test(user, &target, record);
}
int32_t detector_test(unit::unit_t& user, unit::unit_t&, const record_t& record, int32_t)
{
    // The target plays no part here: the answer depends on the user and the record alone.
    return detector_ai_test(user, record);
}
int32_t always_marked(unit::unit_t&, unit::unit_t&, const record_t&, int32_t)
{
    return applies_marked;
}

using test_ptr = int32_t (*)(unit::unit_t&, unit::unit_t&, const record_t&, int32_t);

// Maps an effect kind to its test; null means the kind has none, and both callers check for that
// before using the result.
test_ptr test_of(int32_t kind)
{
    switch (kind) {
    case 2:
        return &with_record<ai_test_attack>;
    case 3:
        return &with_record<ai_test_repair>;
    case 4:
        return &with_record<ai_test_condition>;
    case 5:
        return &with_record<ai_test_refresh>;
    case 7:
        return &units_only<ai_test_warp>;
    case 9:
        return &with_record<ai_test_curse>;
    case 16:
        return &detector_test;
    case 21:
        return &with_record<knockback_ai_test>;
    case 22:
        return &combine_applies;
    case 23:
        return &units_only<ai_test_oust>;
    case 29:
        return &forget_item_applies;
    case 31:
        return &alert_applies;
    case 32:
        return &drop_items_applies;
    case 37:
        return &ai_test_steal;
    case 41:
        return &target_pointer<ai_test_e_summon>;
    case 45:
        return &target_pointer<ai_test_take_bomb>;
    case 49:
        return &units_only<swap_ai_test>;
    case 52:
        return &dealert_applies;
    case 56:
        return &loss_applies;
    case 59:
        return &add_trap_applies;
    case 61:
        return &units_only<ai_test_copy_conditions>;
    case 62:
        return &with_record<ai_test_take>;
    case 63:
        return &always_marked;
    case 65:
        return &usage_rate_applies;
    case 73:
        return &target_pointer<ai_test_y_summon>;
    case 77:
        return &target_pointer<ai_test_z_summon>;
    case 81:
        return &anacoustic_applies;
    case 82:
        return &deanacoustic_applies;
    case 93:
        return &target_pointer<ai_test_scatter_foot>;
    default:
        return nullptr;
    }
}

} // namespace

effect_test_fn effect_class_applies(int32_t kind)
{
    if (test_ptr test = test_of(kind))
        return test;
    // A kind without a test gives an empty result, so callers must check it before calling it.
    return {};
}

bool effect_considered(const info::skillinf_t& record)
{
    return record.tests_hit() && !record.not_decided_by_ai();
}

bool effect_applies_to_target(unit::unit_t& user, effect_candidate_t& target, const info::skillinf_t& record,
                              effect_memo_t& memo, std::set<int32_t>* vetoes)
{
    if (!effect_considered(record))
        return false;
    const int32_t kind = effect_kind(record);
    // The bounds equal the lowest and highest cases in test_of. A test added for a kind above 93
    // would be found by effect_class_applies but rejected here unless this range grows too.
    if (kind < 2 || kind > 93)
        return false;
    const test_ptr test = test_of(kind);
    if (!test)
        return false;
    return memo_effect_applies(user, target, record, memo, test, vetoes);
}

// Scans once and returns an iterator to the best unit, or last for an empty range. A null entry
// does not stop the scan, but the result can point at one, for instance when every entry is null.
unit_ref_iterator pick_best_candidate_unit(unit_ref_iterator first, unit_ref_iterator last,
                                           const candidate_criteria_t& criteria)
{
    if (first == last)
        return last;
    struct key_t {
        bool verdict;
        bool facing;
        int distance;
    };
    auto key_of = [&](const std::shared_ptr<unit::unit_t>& u) {
        // The starting key is the worst possible one, so a null entry cannot displace a unit
        // already chosen.
        key_t k{false, false, INT_MAX};
        if (!u)
            return k;
        // Without a verdict function every unit gets false here, which leaves the choice to facing
        // and distance.
        k.verdict = criteria.verdict && criteria.verdict(u);
        const stratum::grid_float_t c = stratum::grid_cell_centre(u->rect());
        // A unit centred exactly on the origin has direction -1. The check on criteria.direction
        // keeps that from counting as facing when the criteria carry -1 as well.
        k.facing = dir8_from_vector(c.x - criteria.origin_x, c.y - criteria.origin_y) == criteria.direction &&
                   criteria.direction >= 0;
        k.distance = rect_distance(criteria.reference, u->rect());
        return k;
    };
    // Distance matters only when verdict and facing are equal: a unit with a true verdict at
    // distance 9 goes before one with a false verdict at distance 1.
    auto before = [](const key_t& a, const key_t& b) {
        if (a.verdict != b.verdict)
            return a.verdict;
        if (a.facing != b.facing)
            return a.facing;
        return a.distance < b.distance;
    };
    unit_ref_iterator best = first;
    key_t best_key = key_of(*first);
    for (unit_ref_iterator it = first + 1; it != last; ++it) {
        const key_t k = key_of(*it);
        // The comparison is strict, so among equal keys the earliest unit in the range stays
        // chosen and the result depends on the range's order.
        if (before(k, best_key)) {
            best = it;
            best_key = k;
        }
    }
    return best;
}

} // namespace tovel::battle::logic
