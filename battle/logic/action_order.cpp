/*
 * Builds action orders as records of the moment an action starts, holding a copy of the action
 * record and of the user's state. run_action begins with make_action_order and fills in the rest
 * as it goes; make_shown_action_order completes the order itself, since no run follows it.
 */
#include "battle/logic/action_order.h"

#include "battle/act/action.h"
#include "battle/act/unit_order_makers.h"
#include "battle/logic/effect.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/rules_state.h"
#include "battle/system/system.h"
#include "battle/unit/player.h"

namespace tovel::battle::logic {

namespace {

constexpr uint32_t ordinary_action_motion = 0x23000001;

} // namespace

player_record_t player_record_of(system_t* battle)
{
    player_record_t r;
    if (auto player = battle ? battle->get_player() : nullptr) {
        r.serial = uint32_t(player->serial);
        r.rect = unit_rect(*player);
    }
    return r;
}

std::shared_ptr<act::action_t> make_action_order(unit::unit_t& user, int32_t value, uint8_t flag,
                                                 const info::skillinf_t& record)
{
    auto order = std::make_shared<act::action_t>();
    order->system = user.owner;
    const player_record_t player = player_record_of(user.owner);
    order->player_id = player.serial;
    order->player_rect = player.rect;
    order->serial = order_serial();
    order->record = record;
    order->param = value;
    order->voice_flags = flag;
    act::snapshot_unit(order->user, user);
    // Only a starting value: a run replaces it with the record's presentation, and a shown action
    // sets its own.
    order->motion_id = ordinary_action_motion;
    order->actor_rect = unit_rect(user);

    // A concealing side's action starts hidden while the player carries a kind-29 passive.
    const bool concealing_side =
        (user.is_player()) || (user.hostile_side() & 0x02) || record.conceals_user();
    // Both the side and the record must allow concealment; without a battle there is no player to
    // ask and the order keeps its default visibility.
    if (concealing_side && record.starts_hidden() && user.owner)
        if (auto p = user.owner->get_player(); p && p->has_passive(info::passive::unlimited_range))
            order->visibility[1] = 0;
    // The battle's list shares ownership, so the order lives on when its creator lets go.
    if (record.registered_action() && user.owner)
        user.owner->registered_actions.push_back(order);
    return order;
}

int32_t presentation_id_of(const info::skillinf_t& record)
{
    const int32_t id = record.presentation_id;
    return uint32_t(id) == 0x23FFFFFFu ? record.id : id;
}

std::shared_ptr<act::action_t> make_shown_action_order(unit::unit_t& user, const info::skillinf_t& record)
{
    std::shared_ptr<act::action_t> order = make_action_order(user, 0, 0, record);
    order->run_flags = 3; // announced and final: shown as one whole action
    // A presentation word of 0 would leave nothing to play, so the record's id stands in.
    const int32_t shown = presentation_id_of(record);
    order->motion_id = uint32_t(shown != 0 ? shown : record.id);
    order_subject(*order, user).hit_state = 2;
    return order;
}

} // namespace tovel::battle::logic
