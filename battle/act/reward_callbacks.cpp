/*
 * Builds the sets of callbacks through which reward results become visible: log lines, level-ups,
 * item drops, conditions, darkness. One set adds sub-orders to a single action, another appends
 * separate orders to a list, and a smaller third one serves a defeat step inside an action. The
 * lambdas hold references to the action, list or unit they were made with, so those must outlive
 * the callbacks.
 */
#include "battle/act/reward_callbacks.h"

#include "battle/act/action.h"
#include "battle/act/log_orders.h"
#include "battle/act/order_makers.h"
#include "battle/act/orders.h"
#include "battle/act/suborders.h"
#include "battle/act/unit_order_makers.h"
#include "battle/act/turn_order_makers.h"
#include "battle/logic/condition_changes.h"
#include "battle/logic/darkness.h"
#include "battle/logic/defeat.h"
#include "battle/logic/experience.h"
#include "battle/logic/rules_state.h"
#include "battle/system/landing.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/names.h"
#include "battle/unit/player.h"
#include "data/battle_message.h"

namespace tovel::battle::act {

// Fills a message in two steps, first the name and then the number. With a unit its name is used
// and race is ignored, so callers pass 0; without one, race selects the side text.
tovel::shared_wstring count_text(uint32_t text_id, const unit::unit_t* u, int32_t race, int32_t n)
{
    data::battle_message_t m = data::expand_text_tags(text_id, 0);
    if (u)
        unit::tagged_name(m, *u);
    else
        data::replace_unit_tag_by_side(m, uint32_t(race));
    // Ample room: the longest int32_t, -2147483648, takes 11 characters and a terminator.
    wchar_t number[64];
    data::format_wide_64(number, L"%d", n);
    data::replace_text_tag(m, data::tag_num, number, nullptr);
    return make_shared_wstring(m.text);
}

namespace {

void push_line(action_t& order, const tovel::shared_wstring& text)
{
    // The argument is const, so push_show_log gets a local copy to work on.
    tovel::shared_wstring taken = text;
    push_show_log<8>(order, taken);
}

// The item lands a tenth of a second after the object is released.
void relocate_dropped(const std::shared_ptr<unit::litem_t>& item, const std::shared_ptr<void>& object)
{
    // Without an item or an owner nothing is moved; the callers still queue the discard of the
    // object.
    if (item && item->owner)
        relocate_unit(*item->owner, item, object, 0.1);
}

} // namespace

item_drop_callback_t make_item_drop_suborder(action_t& order)
{
    return [&order](unit::unit_t&, const std::shared_ptr<unit::litem_t>& item, std::shared_ptr<void> object) {
        // Must come before the object is moved into the sub-order, because the move leaves this
        // pointer empty.
        relocate_dropped(item, object);
        auto so = std::make_unique<discard_object_t<7>>();
        so->object = std::move(object);
        order.suborders.push_back(std::move(so));
    };
}

// captured, when given, supplies the serial in place of the dropping unit: with captured 7 and u 9
// the discard order carries 7. It is read when the drop happens, so it must still exist then.
item_drop_callback_t make_item_drop_order(order_list_t& orders, const unit::unit_t* captured)
{
    return [&orders, captured](unit::unit_t& u, const std::shared_ptr<unit::litem_t>& item,
                               std::shared_ptr<void> object) {
        relocate_dropped(item, object);
        const uint32_t serial = uint32_t(captured ? captured->serial : u.serial);
        orders.push_back(std::shared_ptr<order_t>(make_discard_order(serial, std::move(object))));
    };
}

reward_callbacks_t make_reward_suborder_callbacks(action_t& order, unit::unit_t& captured, bool flag)
{
    reward_callbacks_t c;
    c.named_count = [&order](unit::unit_t& a, unit::unit_t&, int32_t n) {
        // A count of 0 leaves no line in the log; the other two count callbacks keep the same
        // rule.
        if (n != 0)
            push_line(order, count_text(20, &a, 0, n));
    };
    c.race_count = [&order](int32_t race, unit::unit_t&, int32_t n) {
        if (n != 0)
            push_line(order, count_text(203, nullptr, race, n));
    };
    c.unit_count = [&order](unit::unit_t& u, int32_t n) {
        if (n != 0)
            push_line(order, count_text(224, &u, 0, n));
    };
    c.points = [&order](int32_t n) { logic::show_dp_gain(order, n); };
    c.companion_turn = [&order](int32_t race, int32_t a, int32_t b) {
        // Only a is tested: with a = 0 no sub-order is made, whatever b holds.
        if (a != 0)
            order.suborders.push_back(std::make_unique<show_valet_turn_t>(race, a, b));
    };
    c.level_result = [&order, flag](unit::unit_t& u, unit::unit_t&, const data::level_change_t& change,
                                    int32_t before, bool) { logic::push_levelup_suborders(order, u, change, before, flag); };
    c.item_drop = make_item_drop_suborder(order);
    c.conditions = [&order](unit::unit_t& u, unit::unit_t& other, std::vector<const info::conditioninf_t*> records,
                            std::vector<int32_t> before, std::vector<int32_t> after) {
        logic::present_conditions_suborders(order, u, other, records, before, after);
    };
    c.darkness = [&order, &captured] {
        // The owner is looked up when the callback runs, so a unit without one at that moment
        // shows no darkness change.
        if (captured.owner)
            logic::push_show_dark_so(*captured.owner, order, &captured, false);
    };
    return c;
}

reward_callbacks_t make_defeat_order_callbacks(order_list_t& orders, unit::unit_t& captured, system_t* battle)
{
    reward_callbacks_t c;
    // Each line becomes an order of its own with a new serial. The callbacks below copy this
    // lambda because it is a local, while the list and unit it refers to belong to the caller.
    auto line = [&orders, &captured](const tovel::shared_wstring& text) {
        auto order = make_log_order(captured, text);
        order->serial = logic::order_serial();
        orders.push_back(order);
    };
    c.named_count = [line](unit::unit_t& a, unit::unit_t&, int32_t n) {
        if (n != 0)
            line(count_text(20, &a, 0, n));
    };
    c.race_count = [line](int32_t race, unit::unit_t&, int32_t n) {
        if (n != 0)
            line(count_text(203, nullptr, race, n));
    };
    c.unit_count = [line](unit::unit_t& u, int32_t n) {
        if (n != 0)
            line(count_text(224, &u, 0, n));
    };
    c.points = [&orders, battle](int32_t n) {
        // Without a battle or a player there is nobody to credit, so the points are dropped and no
        // line is logged.
        if (!battle || !battle->get_player())
            return;
        logic::change_dp_with_log(orders, battle->get_player().get(), n);
    };
    c.companion_turn = [&orders, &captured](int32_t race, int32_t a, int32_t b) {
        if (a != 0)
            orders.push_back(make_change_valet_turn_order(uint32_t(captured.serial), 0, race, a, b));
    };
    c.level_result = [&orders](unit::unit_t& u, unit::unit_t&, const data::level_change_t& change, int32_t before,
                               bool) { logic::push_levelup_orders(orders, u, change, before); };
    // Passing null means each discard order carries the serial of the unit that drops the item,
    // not that of the captured one.
    c.item_drop = make_item_drop_order(orders, nullptr);
    c.conditions = [&orders](unit::unit_t& u, unit::unit_t& other, std::vector<const info::conditioninf_t*> records,
                             std::vector<int32_t> before, std::vector<int32_t> after) {
        logic::present_conditions_orders(orders, u, other, records, before, after);
    };
    c.darkness = [&orders, &captured, battle] {
        // battle may be null here too, and then no darkness order is made.
        if (battle)
            logic::push_show_dark_order(*battle, orders, &captured, false);
    };
    return c;
}

// Sets only the three counts and the level result; the other callbacks keep their default value.
// The counts are not tested for 0, so a zero also gives a line.
reward_callbacks_t make_defeat_step_callbacks(action_t& order, unit::unit_t&)
{
    reward_callbacks_t c;
    c.named_count = [&order](unit::unit_t& a, unit::unit_t& b, int32_t n) {
        // For the player the line uses text 182 and names the other unit, b; for anyone else it
        // uses text 20 and names a itself.
        if (a.is_player())
            push_line(order, count_text(182, &b, 0, n));
        else
            push_line(order, count_text(20, &a, 0, n));
    };
    c.race_count = [&order](int32_t race, unit::unit_t&, int32_t n) {
        push_line(order, count_text(203, nullptr, race, n));
    };
    c.unit_count = [&order](unit::unit_t& u, int32_t n) { push_line(order, count_text(224, &u, 0, n)); };
    c.level_result = [&order](unit::unit_t& u, unit::unit_t&, const data::level_change_t& change, int32_t before,
                              bool) { logic::push_levelup_suborders(order, u, change, before, false); };
    return c;
}

} // namespace tovel::battle::act
