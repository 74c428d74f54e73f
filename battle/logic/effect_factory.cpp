/*
 * Turns an effect record into a newly allocated effect object by looking its kind up in a sorted
 * table of builder functions. make_action and effect_kind_has_class share that lookup, while the
 * three other constructors name their class outright and skip it. The builders have one common
 * signature, so a class is represented by a plain function pointer. The state kept here is a map
 * of fixed records, filled on the first request for a kind and not emptied afterwards.
 */
#include "battle/logic/effect_factory.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <cmath>
#include <cstring>
#include <map>

#include "battle/logic/state_effects.h"
#include "battle/logic/attack_effect.h"
#include "battle/logic/capture_effects.h"
#include "battle/logic/combine_effect.h"
#include "battle/logic/condition_effects.h"
#include "battle/logic/effect_nothing.h"
#include "battle/logic/floor_effects.h"
#include "battle/logic/follow_up_effects.h"
#include "battle/logic/item_drops.h"
#include "battle/logic/knockback_effect.h"
#include "battle/logic/item_theft.h"
#include "battle/logic/item_transform.h"
#include "battle/logic/memory_effects.h"
#include "battle/logic/message_effect.h"
#include "battle/logic/money_theft.h"
#include "battle/logic/movement_effects.h"
#include "battle/logic/recovery_effects.h"
#include "battle/logic/reinforcements.h"
#include "battle/logic/relocation_effect.h"
#include "battle/logic/removal_effects.h"
#include "battle/logic/reserve_effects.h"
#include "battle/logic/sacrifice_effects.h"
#include "battle/logic/scatter_effects.h"
#include "battle/logic/standing_effects.h"
#include "battle/logic/summon_effects.h"
#include "battle/logic/trap_laying.h"
#include "battle/logic/warp_effect.h"

namespace tovel::battle::logic {

namespace {

// Gives unrelated classes one function signature, which is what lets them be stored side by side
// in the table. T needs a constructor that takes order, user, shared, context, the record's
// address and the lead record in that order.
template <typename T>
effect_ptr build(act::action_t& order, unit_snapshot_t& user, effect_shared_t* shared, action_context_t& context,
                 const info::skillinf_t& effect, const info::skillinf_t* lead_effect)
{
    // The record goes in by address, so the object is given the caller's own record and not a copy
    // made here.
    return std::make_unique<T>(order, user, shared, context, &effect, lead_effect);
}

using builder_t = effect_ptr (*)(act::action_t&, unit_snapshot_t&, effect_shared_t*, action_context_t&,
                                 const info::skillinf_t&, const info::skillinf_t*);

// One row of the table: kind is the search key and build the function instantiated for its class.
struct kind_builder_t {
    int32_t kind;
    builder_t build;
};

// The class of each kind, in kind order; kinds missing here have no class and build nothing.
constexpr kind_builder_t kind_builders[] = {
    {2, &build<attack_t>},
    {3, &build<repair_t>},
    {4, &build<condition_t>},
    {5, &build<refresh_t>},
    {6, &build<balloon_t>},
    {7, &build<warp_t>},
    {8, &build<level_t>},
    {9, &build<curse_t>},
    {11, &build<capture_t>},
    {12, &build<summon_t>},
    {13, &build<call_t>},
    {14, &build<refine_t>},
    {15, &build<append_t>},
    {16, &build<detector_t>},
    {17, &build<retreat_t>},
    {18, &build<cremation_t>},
    {19, &build<remove_t>},
    {20, &build<dash_t>},
    {21, &build<knockback_t>},
    {22, &build<combine_t>},
    {23, &build<oust_t>},
    {24, &build<mutant_t>},
    {25, &build<rev_log_t>},
    {26, &build<down_mtg_t>},
    {27, &build<forget_map_t>},
    {28, &build<inflict_t>},
    {29, &build<forget_item_t>},
    {30, &build<hit_t>},
    {31, &build<alert_t>},
    {32, &build<drop_items_t>},
    {34, &build<sacrifice_t>},
    {35, &build<add_zone_t>},
    {36, &build<appraise_t>},
    {37, &build<steal_t>},
    {38, &build<req_step_t>},
    {41, &build<e_summon_t>},
    {42, &build<absorb_t>},
    {45, &build<take_bomb_t>},
    {47, &build<greed_t>},
    {49, &build<swap_t>},
    {51, &build<walk_t>},
    {52, &build<dealert_t>},
    {55, &build<repos_valet_t>},
    {56, &build<loss_t>},
    {58, &build<add_tp_t>},
    {59, &build<add_trap_t>},
    {61, &build<copy_conditions_t>},
    {62, &build<take_t>},
    {63, &build<add_trap_fr_t>},
    {65, &build<usage_rate_t>},
    {66, &build<add_trap_ex_t>},
    {67, &build<jamming_t>},
    {68, &build<drop_equip_t>},
    {69, &build<message_t>},
    {70, &build<unequip_t>},
    {71, &build<r_summon_t>},
    {72, &build<dark_kfh_t>},
    {73, &build<y_summon_t>},
    {75, &build<s_summon_t>},
    {76, &build<the_world_t>},
    {77, &build<z_summon_t>},
    {78, &build<sweets_t>},
    {79, &build<decurse_t>},
    {80, &build<append_vital_t>},
    {81, &build<anacoustic_t>},
    {82, &build<deanacoustic_t>},
    {83, &build<reset_hunger_t>},
    {84, &build<handover_t>},
    {86, &build<ensuite_t>},
    {87, &build<reserve_t<1>>},
    {88, &build<reserve_t<2>>},
    {89, &build<reserve_t<3>>},
    {90, &build<add_trap_eff_t>},
    {91, &build<nothing_t>},
    {93, &build<scatter_foot_t>},
};
// A row added or lost by accident stops the build here; a deliberate change has to update the
// number too. Only the count is checked, so the ascending order that the search in builder_of
// needs has to be kept by hand.
static_assert(std::size(kind_builders) == 75);

// Null stands for a kind without a row. Kind 10, for example, lands on the row of kind 11, the
// keys differ, and the result is null.
builder_t builder_of(int32_t kind)
{
    // The binary search finds the first row whose kind is not below the wanted one, so it can stop
    // on a larger kind when there is a gap.
    const auto it = std::lower_bound(std::begin(kind_builders), std::end(kind_builders), kind,
                                     [](const kind_builder_t& k, int32_t wanted) { return k.kind < wanted; });
    // The end test comes first: for a kind above 93 the search returns the end, and reading a kind
    // there would run off the table.
    return it != std::end(kind_builders) && it->kind == kind ? it->build : nullptr;
}

} // namespace

// Uses the same lookup as make_action, so the two cannot disagree. Kinds 60 and 64 have no row and
// answer false, although the constructors below serve them.
bool effect_kind_has_class(int32_t kind)
{
    return builder_of(kind) != nullptr;
}

// A kind without a class is an ordinary outcome and not an error, so the caller has to test the
// owner before using it.
effect_ptr make_action(act::action_t& order, unit_snapshot_t& user, effect_shared_t* shared,
                       action_context_t& context, const info::skillinf_t& effect, const info::skillinf_t* lead_effect)
{
    const builder_t builder = builder_of(effect_kind(effect));
    return builder ? builder(order, user, shared, context, effect, lead_effect) : nullptr;
}

// The record's kind is not looked at, so passing a fitting record is up to the caller. Unlike
// make_action, this does not give an empty owner.
effect_ptr make_bad_condition(act::action_t& order, unit_snapshot_t& user, effect_shared_t* shared,
                              action_context_t& context, const info::skillinf_t& effect,
                              const info::skillinf_t* lead_effect)
{
    return build<bad_condition_t>(order, user, shared, context, effect, lead_effect);
}

// Goes straight to hug_condition_t in the same way, with no lookup and no check of the kind.
effect_ptr make_hug_condition(act::action_t& order, unit_snapshot_t& user, effect_shared_t* shared,
                              action_context_t& context, const info::skillinf_t& effect,
                              const info::skillinf_t* lead_effect)
{
    return build<hug_condition_t>(order, user, shared, context, effect, lead_effect);
}

effect_ptr make_auto_capture(act::action_t& order, unit_snapshot_t& user, effect_shared_t* shared,
                             action_context_t& context, const info::skillinf_t& effect,
                             const info::skillinf_t* lead_effect, uint8_t flag)
{
    // Made here and not through build, because build returns the general effect_ptr and flag is
    // reached through the concrete type.
    auto made = std::make_unique<auto_capture_t>(order, user, shared, context, &effect, lead_effect);
    // The flag is no constructor argument, so it is set before the object leaves this function.
    made->flag = flag;
    return made;
}

// The reference stays good after later calls, since a std::map does not move its elements on
// insertion and nothing here erases one. Asking twice for a kind gives the same address, which
// matters where records are keyed by pointer, as in effect_memos_t.
const info::skillinf_t& synthetic_effect_record(int32_t kind)
{
    // The lookup and the insertion take no lock, so calls have to stay on one thread.
    static std::map<int32_t, info::skillinf_t> records;
    auto it = records.find(kind);
    if (it == records.end()) {
        // Every field zero but the kind, the four integer parameters unset, the four values NaN
        // and the aim at foes; its empty target filter accepts every target.
        info::skillinf_t r{};
        r.effect_kind = kind;
        r.effect_param = r.effect_param2 = r.effect_param3 = r.effect_param4 = INT_MIN;
        // NaN equals nothing, itself included, so a reader has to detect it with isnan and not
        // with a comparison.
        r.effect_value = r.effect_value2 = r.effect_value3 = r.effect_value4 = std::nanf("");
        r.range_flags = 0x20;
        it = records.emplace(kind, r).first;
    }
    return it->second;
}

} // namespace tovel::battle::logic
