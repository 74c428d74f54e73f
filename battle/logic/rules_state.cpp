/*
 * Holds the single rules state, built on first use, and puts it back to its starting values. The
 * constructor installs the default weapon throw, so a reset also drops any replaced provider.
 */
#include "battle/logic/rules_state.h"

#include "battle/logic/action_context.h"
#include "battle/logic/range_table.h"
#include "battle/logic/room_shapes.h"
#include "battle/system/bag_throw.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/player.h"

namespace tovel::battle::logic {

namespace {

// The knocked-away weapon leaves the bag as a thrown item of the player (use mode -1).
bool prepare_weapon_throw(unit::player_unit_t& player, int32_t bag_index, std::shared_ptr<unit::unit_t>& user,
                          action_context_t& context)
{
    if (!player.owner)
        return false;
    throw_request_t request;
    if (!prepare_throw(*player.owner, bag_index, -1, request))
        return false;
    // The context is built and the user set only after prepare_throw succeeds; on failure both
    // outputs stay untouched.
    context = action_context_init_item(request.item, request.throw_skill, request.effect_skill, request.counter);
    user = request.player;
    return true;
}

} // namespace

rules_state_t::rules_state_t() : prepare_bag_use(prepare_weapon_throw) {}
// Defined here because the unique_ptr member needs range_table_t complete to delete it.
rules_state_t::~rules_state_t() = default;
rules_state_t& rules_state_t::operator=(rules_state_t&&) = default;

rules_state_t& rules_state()
{
    static rules_state_t state;
    return state;
}

void reset_rules_state()
{
    rules_state() = rules_state_t();
    // The room rectangles are no member of the state, so the assignment alone would leave them.
    forget_room_rects();
}

} // namespace tovel::battle::logic
