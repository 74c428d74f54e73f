#include "battle/logic/effect_factory.h"

#include <climits>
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

template <typename T>
effect_ptr build(act::action_t& order, unit_snapshot_t& user, effect_shared_t* shared, action_context_t& context,
                 const info::skillinf_t& effect, const info::skillinf_t* lead_effect)
{
    return std::make_unique<T>(order, user, shared, context, &effect, lead_effect);
}

using builder_t = effect_ptr (*)(act::action_t&, unit_snapshot_t&, effect_shared_t*, action_context_t&,
                                 const info::skillinf_t&, const info::skillinf_t*);

// The class of each kind; kinds missing here have no class and build nothing.
builder_t builder_of(int32_t kind)
{
    switch (kind) {
    case 2:
        return &build<attack_t>;
    case 3:
        return &build<repair_t>;
    case 4:
        return &build<condition_t>;
    case 5:
        return &build<refresh_t>;
    case 6:
        return &build<balloon_t>;
    case 7:
        return &build<warp_t>;
    case 8:
        return &build<level_t>;
    case 9:
        return &build<curse_t>;
    case 11:
        return &build<capture_t>;
    case 12:
        return &build<summon_t>;
    case 13:
        return &build<call_t>;
    case 14:
        return &build<refine_t>;
    case 15:
        return &build<append_t>;
    case 16:
        return &build<detector_t>;
    case 17:
        return &build<retreat_t>;
    case 18:
        return &build<cremation_t>;
    case 19:
        return &build<remove_t>;
    case 20:
        return &build<dash_t>;
    case 21:
        return &build<knockback_t>;
    case 22:
        return &build<combine_t>;
    case 23:
        return &build<oust_t>;
    case 24:
        return &build<mutant_t>;
    case 25:
        return &build<rev_log_t>;
    case 26:
        return &build<down_mtg_t>;
    case 27:
        return &build<forget_map_t>;
    case 28:
        return &build<inflict_t>;
    case 29:
        return &build<forget_item_t>;
    case 30:
        return &build<hit_t>;
    case 31:
        return &build<alert_t>;
    case 32:
        return &build<drop_items_t>;
    case 34:
        return &build<sacrifice_t>;
    case 35:
        return &build<add_zone_t>;
    case 36:
        return &build<appraise_t>;
    case 37:
        return &build<steal_t>;
    case 38:
        return &build<req_step_t>;
    case 41:
        return &build<e_summon_t>;
    case 42:
        return &build<absorb_t>;
    case 45:
        return &build<take_bomb_t>;
    case 47:
        return &build<greed_t>;
    case 49:
        return &build<swap_t>;
    case 51:
        return &build<walk_t>;
    case 52:
        return &build<dealert_t>;
    case 55:
        return &build<repos_valet_t>;
    case 56:
        return &build<loss_t>;
    case 58:
        return &build<add_tp_t>;
    case 59:
        return &build<add_trap_t>;
    case 61:
        return &build<copy_conditions_t>;
    case 62:
        return &build<take_t>;
    case 63:
        return &build<add_trap_fr_t>;
    case 65:
        return &build<usage_rate_t>;
    case 66:
        return &build<add_trap_ex_t>;
    case 67:
        return &build<jamming_t>;
    case 68:
        return &build<drop_equip_t>;
    case 69:
        return &build<message_t>;
    case 70:
        return &build<unequip_t>;
    case 71:
        return &build<r_summon_t>;
    case 72:
        return &build<dark_kfh_t>;
    case 73:
        return &build<y_summon_t>;
    case 75:
        return &build<s_summon_t>;
    case 77:
        return &build<z_summon_t>;
    case 76:
        return &build<the_world_t>;
    case 78:
        return &build<sweets_t>;
    case 79:
        return &build<decurse_t>;
    case 80:
        return &build<append_vital_t>;
    case 81:
        return &build<anacoustic_t>;
    case 82:
        return &build<deanacoustic_t>;
    case 83:
        return &build<reset_hunger_t>;
    case 84:
        return &build<handover_t>;
    case 86:
        return &build<ensuite_t>;
    case 87:
        return &build<reserve_t<1>>;
    case 88:
        return &build<reserve_t<2>>;
    case 89:
        return &build<reserve_t<3>>;
    case 90:
        return &build<add_trap_eff_t>;
    case 91:
        return &build<nothing_t>;
    case 93:
        return &build<scatter_foot_t>;
    default:
        return nullptr;
    }
}

} // namespace

bool effect_kind_has_class(int32_t kind)
{
    return builder_of(kind) != nullptr;
}

effect_ptr make_action(act::action_t& order, unit_snapshot_t& user, effect_shared_t* shared,
                       action_context_t& context, const info::skillinf_t& effect, const info::skillinf_t* lead_effect)
{
    const builder_t builder = builder_of(effect_kind(effect));
    return builder ? builder(order, user, shared, context, effect, lead_effect) : nullptr;
}

effect_ptr make_bad_condition(act::action_t& order, unit_snapshot_t& user, effect_shared_t* shared,
                              action_context_t& context, const info::skillinf_t& effect,
                              const info::skillinf_t* lead_effect)
{
    return build<bad_condition_t>(order, user, shared, context, effect, lead_effect);
}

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
    auto made = std::make_unique<auto_capture_t>(order, user, shared, context, &effect, lead_effect);
    made->flag = flag;
    return made;
}

const info::skillinf_t& synthetic_effect_record(int32_t kind)
{
    static std::map<int32_t, info::skillinf_t> records;
    auto it = records.find(kind);
    if (it == records.end()) {
        info::skillinf_t r{};
        auto* bytes = reinterpret_cast<uint8_t*>(&r);
        std::memcpy(bytes + 28, &kind, sizeof kind);
        for (size_t i = 0; i < 4; ++i) {
            const int32_t unset = INT_MIN;
            std::memcpy(bytes + 32 + 4 * i, &unset, sizeof unset);
            const float nan = std::nanf("");
            std::memcpy(bytes + 48 + 4 * i, &nan, sizeof nan);
        }
        bytes[84] = 0x20;
        it = records.emplace(kind, r).first;
    }
    return it->second;
}

} // namespace tovel::battle::logic
