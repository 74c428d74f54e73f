/*
 * Chooses the decider by the unit's dynamic type, trying enemy before valet. A unit of neither
 * type returns 0, although the order serial has already advanced.
 */
#include "battle/logic/decision_dispatch.h"

#include "battle/logic/controllers.h"
#include "battle/logic/enemy_decider.h"
#include "battle/logic/rules_state.h"
#include "battle/logic/valet_decider.h"
#include "battle/unit/enemy.h"
#include "battle/unit/valet.h"

namespace tovel::battle::logic {

int32_t decide(act::order_list_t& orders, std::shared_ptr<act::action_t>& context, unit::unit_t& unit, int32_t mode,
               unit::player_unit_t& player, int32_t pass, bool may_evaluate, bool may_move, bool first_decider)
{
    // Every decision stamps its orders with a serial of its own.
    ++rules_state().order_serial;
    if (auto* enemy = dynamic_cast<unit::enemy_unit_t*>(&unit)) {
        const int32_t result = decide_enemy(orders, context, *enemy, mode, player, pass, may_evaluate, may_move);
        // A result of 0 leaves both triggers as they are, so they still hold if the unit is asked
        // again; a step (-1) and an action (positive) both use them up.
        if (result != 0) {
            ai_t& ai = get_ai(*enemy);
            ai.side_step.expire();
            ai.back_step.expire();
        }
        return result;
    }
    if (auto* valet = dynamic_cast<unit::valet_unit_t*>(&unit))
        return decide_valet(orders, context, *valet, mode, player, pass, may_evaluate, may_move, first_decider);
    return 0;
}

} // namespace tovel::battle::logic
