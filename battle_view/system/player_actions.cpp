// The player's actions and the turn they start: every one resets the rules' per-action state, lets
// the rules make the orders, plays them on the battle's view, marks the battle changed and leaves
// the main object in its after-action state for the phase steps.
//
// The turn flow runs the whole turn at once (the player, the companions, the enemies); a turn that
// ran raises both turn counters, so that the battle is not ready until the phase steps settled it.
#include <memory>
#include <string>
#include <utility>

#include "battle/act/orders.h"
#include "battle_view/act/execute.h"
#include "battle_view/hud/interface.h"
#include "battle/logic/action_context.h"
#include "battle/logic/action_entry.h"
#include "battle/logic/cell_entry.h"
#include "battle/logic/controllers.h"
#include "battle/logic/permissions.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/rules_state.h"
#include "battle/logic/step_tests.h"
#include "battle/logic/turn_flow.h"
#include "battle_view/system/main_object.h"
#include "battle/system/script_services.h"
#include "battle/system/system.h"
#include "battle/unit/player.h"
#include "camp_io/io.h"
#include "data/game_state.h"
#include "foundation/log/debug_log.h"

namespace tovel::battle {

namespace {

// The commands the player's controller remembers for a turn without an action record.
constexpr int32_t walk_action_id = 0x10000081;
constexpr int32_t wait_action_id = 0x10000082;

void present(system_t& battle, const act::order_list_t& orders)
{
    if (battle.view_ref && !orders.empty())
        act::execute_orders(*battle.view_ref, orders);
}

void turn_ran(system_t& battle)
{
    ++battle.pc_turns;
    // A step onto a trap or a stop: the others take their turn once the phase steps have
    // treated what lies there.
    if (!std::exchange(battle.turn_cut_by_objects, false))
        ++battle.en_turns;
}

void speed_up(system_t& battle)
{
    battle.boost_advance(0.1);
}

// Before an action: the menu key's latch and the rules' per-action state.
void prepare(main_t& main)
{
    main.repeat_latch = false;
    logic::reset_action_state(*main.system);
}

// After an action: the battle changed, the orders play, the phase steps take over.
void after_action(main_t& main, const act::order_list_t& orders, inputter::state_t& record, int32_t mode)
{
    mark_battle_changed();
    if (main.trace_orders)
        main.trace_orders(orders);
    present(*main.system, orders);
    main.phase_mode = mode;
    main.step_phase = 0;
    main.consume_click(record, false);
    speed_up(*main.system);
}

} // namespace

bool player_walk(act::order_list_t& orders, unit::player_unit_t& player, int32_t direction)
{
    logic::pc_t& pc = logic::get_pc(player);
    pc.last_action_id = walk_action_id;
    pc.last_action_record = nullptr;
    const auto self = std::static_pointer_cast<unit::unit_t>(std::static_pointer_cast<unit::player_unit_t>(
        std::shared_ptr<unit::object_t>(player.shared_from_this())));
    return logic::move_unit(self, orders, direction);
}

bool player_keep_flag(unit::player_unit_t& player)
{
    return logic::player_pending_flag(player);
}

void main_t::start_player_action(const std::shared_ptr<unit::player_unit_t>& player, inputter::state_t& record,
                                 logic::action_context_t& context)
{
    const info::skillinf_t* action = context.record;
    // The leader swap names the other leader when the menus named none.
    if (action && (uint32_t(action->id) >> 24) == 0x14 && context.reaction_flag == 0 &&
        data::party_members().get().size() >= 2) {
        const int32_t id = player->data_id();
        context.reaction_flag = id == 10 ? 20 : id == 20 ? 10 : 0;
    }
    const bool direct = action && action->starts_on_field();
    if (!direct || context.second_record) {
        act::order_list_t orders;
        run_action(orders, player, player_keep_flag(*player), record, context);
        return;
    }
    const int32_t from_x = player->x, from_y = player->z;
    act::order_list_t orders;
    logic::auto_walk_t walk;
    logic::start_action(orders, *player, context, nullptr, false, &walk);
    if (orders.empty())
        return;
    mark_battle_dirty(true, false, false);
    present(*system, orders);
    phase_mode = 4;
    step_phase = 0;
    consume_click(record, false);
    if (action->walks_on_after_use() && !walk.active) {
        walk.active = 1;
        walk.steps = 0;
        walk.last_x = from_x;
        walk.last_y = from_y;
    }
    if (walk.active) {
        auto_walk = std::make_unique<logic::auto_walk_t>(std::move(walk));
        note("auto-walk starts, " + std::to_string(auto_walk->steps) + " steps");
    } else if (logic::unit_action_block_reason(*player) != 0) {
        ++system->pc_turns;
    }
}

void main_t::run_action(act::order_list_t& out, const std::shared_ptr<unit::player_unit_t>& player, bool keep,
                        inputter::state_t& record, logic::action_context_t& context)
{
    prepare(*this);
    out.clear();
    logic::run_turn_with_context(out, player, keep, context);
    turn_ran(*system);
    after_action(*this, out, record, 4);
}

void main_t::run_special_action(act::order_list_t& out, const std::shared_ptr<unit::player_unit_t>& player, bool keep,
                                inputter::state_t& record)
{
    prepare(*this);
    out.clear();
    logic::run_turn_with_default_skill(out, player, keep);
    turn_ran(*system);
    after_action(*this, out, record, 3);
}

void main_t::use_special_skill(const std::shared_ptr<unit::player_unit_t>& player, bool keep,
                               inputter::state_t& record)
{
    act::order_list_t orders;
    run_special_action(orders, player, keep, record);
}

void main_t::advance_turn(act::order_list_t& out, const std::shared_ptr<unit::player_unit_t>& player, bool keep,
                          inputter::state_t& record, int32_t direction)
{
    prepare(*this);
    ++logic::rules_state().order_serial;
    out.clear();
    const std::shared_ptr<unit::player_unit_t> p = player;
    logic::run_turn(out, player,
                    [p, direction](act::order_list_t& list, std::shared_ptr<act::action_t>&, int32_t&) {
                        // A direction of 9 or more runs the turn without moving the player.
                        return direction <= 8 && player_walk(list, *p, direction);
                    },
                    keep, false);
    turn_ran(*system);
    after_action(*this, out, record, 1);
}

void main_t::run_still_turn(act::order_list_t& out, const std::shared_ptr<unit::player_unit_t>& player, bool keep,
                            inputter::state_t& record, int32_t direction, bool run)
{
    prepare(*this);
    ++logic::rules_state().order_serial;
    out.clear();
    const std::shared_ptr<unit::player_unit_t> p = player;
    logic::run_turn(out, player,
                    [p, direction, run](act::order_list_t& list, std::shared_ptr<act::action_t>&, int32_t&) {
                        if (p->pc) {
                            p->pc->last_action_id = wait_action_id;
                            p->pc->last_action_record = nullptr;
                        }
                        auto still = std::make_shared<act::still_t>();
                        still->target = uint32_t(p->serial);
                        still->direction = direction;
                        still->run = run;
                        list.push_back(still);
                        return true;
                    },
                    keep, false);
    turn_ran(*system);
    after_action(*this, out, record, 2);
}

void main_t::run_turn_with_target(act::order_list_t& out, const std::shared_ptr<unit::player_unit_t>& player,
                                  bool keep, inputter::state_t& record, int32_t direction)
{
    prepare(*this);
    ++logic::rules_state().order_serial;
    out.clear();
    if (direction >= 0 && direction <= 7)
        player->dir = direction;
    logic::run_turn(out, player,
                    [](act::order_list_t&, std::shared_ptr<act::action_t>&, int32_t&) { return false; }, keep, false);
    turn_ran(*system);
    after_action(*this, out, record, 2);
}

void main_t::run_player_action(inputter::state_t& record)
{
    prepare(*this);
    auto player = system->get_player();
    act::order_list_t orders;
    bool batch = false;
    while (player && !system->follow_ups.empty()) {
        const system_t::follow_up_t entry = system->follow_ups.front();
        system->follow_ups.pop_front();
        batch = batch || entry.first != 0;
        note("follow-up " + id_text(entry.record ? entry.record->id : 0) +
             (system->follow_ups.empty() ? " with the turn" : ""));
        logic::action_context_t context = logic::action_context_init(entry.record, 0, nullptr, 1);
        if (system->follow_ups.empty()) {
            // The last of the batch is the player's step: the turn follows.
            logic::run_turn_with_context(orders, player, player_keep_flag(*player), context);
            turn_ran(*system);
        } else {
            // An action of its own without a turn: it starts as every action does, with the last
            // action's plans forgotten.
            logic::start_action(orders, *player, context, nullptr, false);
        }
    }
    if (batch)
        mark_battle_dirty(false, false, false);
    present(*system, orders);
    phase_mode = 4;
    step_phase = 0;
    consume_click(record, false);
    speed_up(*system);
}

void main_t::open_battle_menu(inputter::state_t& record)
{
    repeat_latch = false;
    open_camp_menu(record, 1, 0);
}

bool main_t::open_camp_menu(inputter::state_t& record, int32_t kind, int32_t index)
{
    // The camp's facility opener answers the menus over the battle through the battle's data
    // interface; a program without the camp opens nothing.
    const auto open = camp::battle_hooks().open_camp_facility;
    if (!open) {
        if (!menu_missing_logged)
            debug_printf("battle: no camp menus are installed; the menu and shortcut keys open nothing");
        menu_missing_logged = true;
        return false;
    }
    // The camp's menus take the keys while they live: held among the open menus, the battle
    // latches none of them (the key that confirms an action there is no attack here afterwards)
    // and stays busy until the camp closes.
    return open_modal_from_click(record, open(kind, index));
}

} // namespace tovel::battle
