#include "battle/logic/valet_decider.h"

#include "battle/logic/controllers.h"
#include "battle/logic/permissions.h"
#include "battle/logic/skill_action.h"
#include "battle/logic/step_routines.h"
#include "battle/logic/warp_link.h"
#include "battle/unit/player.h"
#include "battle/unit/valet.h"

namespace tovel::battle::logic {

int32_t decide_valet(act::order_list_t& orders, std::shared_ptr<act::action_t>& context, unit::valet_unit_t& unit,
                     int32_t mode, unit::player_unit_t& player, int32_t pass, bool may_evaluate, bool may_move,
                     bool first_decider)
{
    (void)first_decider;
    get_ai(unit);
    if (may_evaluate && pass >= 1) {
        warpable_t link;
        const int32_t acted = try_skill_action(orders, context, unit, player, mode, link, false, nullptr, 2, {});
        if (acted != 0)
            return acted;
    }
    if (!may_move || pass < 2 || !unit_free_to_act(unit))
        return 0;
    return step_toward_rect(orders, unit, mode, 1, 0, player.rect()) ? -1 : 0;
}

} // namespace tovel::battle::logic
