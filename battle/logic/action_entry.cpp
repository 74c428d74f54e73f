/*
 * Wraps run_action with the bookkeeping that belongs around a whole action. The start functions
 * forget the last action's plans and then call execute_action, which notes where the units stand,
 * runs the record once or twice, gives the units that moved their cell entry step and condenses
 * the outcome to -1, 0 or 1. Random decisions load an engine from its saved stream, draw, and
 * store it again, so the number of draws made is part of the saved state. The weapon flick has two
 * halves: a test made while the action's targets are still known, and a throw that runs as an
 * action of its own.
 */
#include "battle/logic/action_entry.h"

#include <cmath>

#include "battle/act/action.h"
#include "battle/floor/grid_types.h"
#include "battle/logic/action_context.h"
#include "battle/logic/action_run.h"
#include "battle/logic/cell_entry.h"
#include "battle/logic/controllers.h"
#include "battle/logic/effect.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/relations.h"
#include "battle/logic/rule_streams.h"
#include "battle/logic/rules_state.h"
#include "battle/logic/turn_support.h"
#include "battle/system/system.h"
#include "battle/unit/player.h"
#include "battle/unit/unit.h"
#include "data/battle_record.h"
#include "data/game_state.h"
#include "data/item_container.h"
#include "data/passives.h"
#include "data/tuning.h"

namespace tovel::battle::logic {

namespace {

// The units that moved since the snapshot, and the units the action added (their old cell is the
// one they stand on), in serial order: each takes its cell entry step.
std::vector<moved_unit_t> units_to_step(unit_position_snapshot_t& snapshot)
{
    std::vector<moved_unit_t> out;
    for (const auto& [serial, entry] : collect_moved_units(snapshot).units)
        out.push_back({entry.first, entry.second});
    return out;
}

// The display record of an order: the copy it keeps.
const info::skillinf_t& order_record(const act::action_t& order)
{
    return order.record;
}

} // namespace

double confusion_chance()
{
    return tuning::confused_action_chance();
}

action_modifiers_t pre_roll(unit::unit_t& user, const action_context_t& context)
{
    action_modifiers_t m;
    if (user.is_player()) {
        if (!context.record || context.second_record)
            return m;
        // The player is rolled for only on these two kinds of record; for the others the function
        // returns before the confusion stream is touched.
        if (!context.record->is_special() && !context.record->aims_nowhere())
            return m;
    }
    if (user.has_passive(info::passive::confusion)) {
        // The record is marked changed whether or not a draw follows.
        xorshift32_t engine = load_rule_engine(rule_stream::confusion);
        const double p = confusion_chance();
        // A chance of 1 or more is certain and takes no draw, and 0 takes none either, so the
        // stream moves on only for a real gamble. With 0.5, a draw of 0.3 turns the user and one
        // of 0.7 does not.
        if (p >= 1.0)
            m.random_facing = 1;
        else if (p > 0.0)
            m.random_facing = p > xorshift32_canonical(engine) ? 1 : 0;
        store_rule_engine(rule_stream::confusion, engine);
    }
    m.target_option = user.has_passive(info::passive::target_option) ? 1 : 0;
    return m;
}

int32_t broken_item_count(int32_t n)
{
    if (n <= 0)
        return 0;
    xorshift32_t stored = load_rule_engine(rule_stream::weapon_break);
    // Two copies of one engine: the stored one moves on by a single step, the working one draws as
    // often as the decisions below need. The saved stream therefore advances equally whether
    // nothing breaks or a weight is picked as well.
    xorshift32_t engine = stored;
    xorshift32_discard(stored, 1);
    store_rule_engine(rule_stream::weapon_break, stored);
    if (!bernoulli_xorshift32(engine, tuning::item_break_chance()))
        return 0;
    if (n == 1)
        return 1;
    std::vector<weighted_entry_t> table;
    // A weight of zero is left out of the table, so its count can't be picked. With all three at
    // zero the break still happens and takes one item.
    for (int i = 0; i < 3; ++i) {
        const double w = tuning::item_break_weight(i + 1);
        if (w != 0.0)
            table.push_back({w, i + 1});
    }
    if (table.empty())
        return 1;
    const int pick = weighted_pick_xorshift32_sum(engine, table);
    // The pick can exceed the stack: with n = 2 a pick of 3 gives 2.
    return pick < n ? pick : n;
}

namespace {

// The planned moves of the last action are forgotten: both plan counters rise (a companion that
// answered the old plan sees a new one), the player's plan stops waiting and the others' empty.
void reset_plans()
{
    data::battle_record().begin_action();
}

} // namespace

void reset_action_state(system_t& battle)
{
    reset_plans();
    if (auto player = battle.get_player())
        player->action_hits.clear();
}

void reset_action_plans(unit::unit_t& user)
{
    reset_plans();
    if (auto* player = dynamic_cast<unit::player_unit_t*>(&user))
        player->action_hits.clear();
}

// Only an order that still carries the plain attack's motion is changed, so a motion set by an
// override stays. The step is added to the base: a pair shows 0x23020000 then 0x23020001, or
// 0x23020002 then 0x23020003.
bool mark_repeat_presentation(act::order_list_t& orders, const unit::unit_t& user, size_t count_before,
                              bool first_run)
{
    if (orders.size() != count_before + 1)
        return false;
    auto* order = dynamic_cast<act::action_t*>(orders.back().get());
    if (!order || order->user.unit != uint32_t(user.serial) || order->motion_id != 0x23000001u)
        return false;
    const info::skillinf_t& display = order_record(*order);
    const uint32_t step = first_run ? 0u : 1u;
    if (display.announced_as_use() && display.repeat_variant())
        order->motion_id = 0x23020000u + step;
    else
        order->motion_id = 0x23020002u + step;
    return true;
}

int32_t execute_action(act::order_list_t& orders, unit::unit_t& user, action_context_t& context,
                       const action_modifiers_t* modifiers, std::set<int32_t>* consumed_out, bool confused,
                       auto_walk_t* walk_out, int32_t* flick_out)
{
    context.running = true;
    // Raised once, before the first run, so both runs of a split action share one serial.
    ++rules_state().order_serial;
    // Hidden units count as targets while the player's action holds a kind-3 context.
    std::shared_ptr<relation_context_t> scope;
    // The scope is held until the function returns, so it covers both runs and the cell entry
    // steps after them.
    if (user.is_player() && context.record)
        scope = push_relation_context_any();
    // Position and snapshot have to be taken before the first run; they are what the moved units
    // and the -1 result are measured against.
    const int32_t x0 = user.x, y0 = user.z;
    unit_position_snapshot_t snapshot;
    if (user.owner)
        snapshot = take_position_snapshot(*user.owner);

    run_options_t options;
    options.commit_empty = 1;
    options.consumed_out = consumed_out;
    options.walk_out = walk_out;
    std::shared_ptr<act::action_t> order;
    int32_t result = 0;
    if (context.record && context.record->strikes_twice()) {
        const size_t before_first = orders.size();
        const int32_t first =
            run_action(orders, order, user, confused, context, modifiers, announce | repeated, options);
        result = first;
        if (first != 0) {
            const bool remarked = mark_repeat_presentation(orders, user, before_first, true);
            // The second run needs a first that did something, a user with at least 1 HP left and
            // a latest result that is still -1.
            if (user.hp() >= 1.0 && data::latest_result().ensure_decoded().result == -1) {
                action_modifiers_t again = pre_roll(user, context);
                // The target option is rolled anew, but the user is not turned again: the second
                // strike goes the way the first one left it facing.
                again.random_facing = 0;
                const size_t before_second = orders.size();
                std::shared_ptr<act::action_t> second_order;
                const int32_t second = run_action(orders, second_order, user, confused, context, &again,
                                                  final_run | repeated, options);
                // A second run that did nothing doesn't erase the first one's result.
                if (second != 0)
                    result = second;
                if (second_order)
                    order = second_order;
                // The second order is re-marked only if the first was, so a second step is not
                // shown without its first.
                if (remarked)
                    mark_repeat_presentation(orders, user, before_second, false);
            }
        }
    } else {
        options.flick_out = flick_out;
        result = run_action(orders, order, user, confused, context, modifiers, announce | final_run, options);
    }

    const std::vector<moved_unit_t> moved = units_to_step(snapshot);
    if (!moved.empty()) {
        // The player's own action looks at its room at once, also when it moved only others.
        const bool check_room = user.is_player();
        // When the action's order is the last in the list, the entry steps are attached to it. If
        // other orders follow it, the steps are appended behind them, which keeps the entries
        // after everything the action queued.
        if (order && !orders.empty() && orders.back() == order)
            step_units_onto_cells_b(*order, moved, check_room);
        else
            step_units_onto_cells(orders, moved, check_room);
    }
    // Tested after the entry steps, so a move they cause counts too. A changed position outranks
    // the result: a run that returned 0 but left the user elsewhere gives -1.
    if (user.x != x0 || user.z != y0)
        return -1;
    return result != 0 ? 1 : 0;
}

int32_t start_action(act::order_list_t& orders, unit::unit_t& user, action_context_t& context,
                     std::set<int32_t>* consumed_out, bool confused, auto_walk_t* walk_out, int32_t* flick_out)
{
    reset_action_plans(user);
    return execute_action(orders, user, context, nullptr, consumed_out, confused, walk_out, flick_out);
}

int32_t start_record_action(act::order_list_t& orders, unit::unit_t& user, int32_t source_serial,
                            const info::unitinf_t* source_record, const info::skillinf_t* record, bool resolve_hits,
                            auto_walk_t* walk_out)
{
    action_context_t context;
    context.record = record;
    context.selection = INT_MIN;
    context.source_serial = source_serial;
    context.origin = source_record;
    // With a source given and this false, run_targets exempts the targets from the effects and
    // shows them as unaffected.
    context.resolve_hits = resolve_hits;
    reset_action_plans(user);
    return execute_action(orders, user, context, nullptr, nullptr, false, walk_out);
}

equipped_entry_query_t& equipped_entry_query()
{
    static equipped_entry_query_t query;
    return query;
}

int32_t flick_weapon_test(const act::action_t& order, const action_context_t& context, const unit::unit_t& user,
                          const std::vector<snapshot_ptr>& targets)
{
    // The tests that need no random number come first, so the flick stream is drawn from only when
    // everything else allows a flick. Copied items and actions on behalf of a source never flick.
    if (!user.is_player() || context.item_copy || context.origin || context.source_serial != 0)
        return 0;
    if (user.hp() < 1.0 || user.has_passive(info::passive::belongings_guard))
        return 0;
    const info::skillinf_t* display = context.second_record ? context.second_record : context.record;
    if (!display)
        display = &order.record;
    if (!display->flicks_weapon())
        return 0;
    data::item_container_t& bag = data::bag().ensure_decoded();
    const data::item_t* weapon = bag.find_equipment_of(user.data_id());
    if (!weapon || weapon == bag.end() || !weapon->info)
        return 0;
    const equipped_entry_query_t& accepts = equipped_entry_query();
    // The battle is asked with the weapon's position in the bag, which is its distance from the
    // first entry.
    if (!accepts || !accepts(user, int32_t(weapon - bag.begin())))
        return 0;
    for (const snapshot_ptr& t : targets) {
        if (!t || !t->unit || !t->changes.evaded_by_reaction)
            continue;
        for (const auto& [entry, times] : t->unit->collect_passives(info::passive::weapon_flick)) {
            // A passive held several times gets that many tries and the first success ends the
            // test. Two tries at 0.5 succeed in 0.75 of the cases.
            for (int32_t i = 0; i < times; ++i) {
                const double p = entry->value;
                if (p >= 1.0)
                    return 1;
                if (p > 0.0 && rule_canonical(rule_stream::flick) < p)
                    return 1;
            }
        }
    }
    return 0;
}

bool throw_flicked_weapon(act::order_list_t& orders, unit::player_unit_t& player)
{
    data::item_container_t& bag = data::bag().ensure_decoded();
    const data::item_t* weapon = bag.find_equipment_of(player.data_id());
    if (!weapon || weapon == bag.end())
        return false;
    const int32_t index = int32_t(weapon - bag.begin());
    const int32_t facing = player.dir;
    // Four of the eight directions are half a turn. The player has to face backwards before the
    // use is prepared and run, and the old facing is put back on both ways out.
    player.dir = stratum::rotate_dir(uint32_t(facing), 4);
    ++rules_state().order_serial;
    std::shared_ptr<unit::unit_t> user;
    action_context_t context;
    const auto& prepare = rules_state().prepare_bag_use;
    if (!prepare || !prepare(player, index, user, context) || !user) {
        player.dir = facing;
        return false;
    }
    std::shared_ptr<act::action_t> order;
    const int32_t result = run_action(orders, order, *user, false, context, nullptr, announce | final_run);
    player.dir = facing;
    return result != 0;
}

} // namespace tovel::battle::logic
