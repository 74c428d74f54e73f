// The battle's lifecycle: making the battle process, running it, its first step, the release,
// and the body's visible and active switches; the initialised step.
#include <algorithm>
#include <climits>
#include <memory>
#include <set>

#include "battle/act/order.h"
#include "battle_view/act/execute.h"
#include "battle_view/hud/guide.h"
#include "battle_view/hud/interface.h"
#include "battle/logic/cell_entry.h"
#include "battle/logic/rules_state.h"
#include "battle_view/hud/view.h"
#include "battle_view/system/battle_play.h"
#include "battle_view/system/main_object.h"
#include "battle/system/running_battle.h"
#include "battle/system/script_services.h"
#include "battle/system/system.h"
#include "battle/system/system_backup.h"
#include "data/dungeon.h"
#include "data/dungeon_record.h"
#include "data/game_state.h"
#include "engine/process/mode_process.h"

namespace tovel::battle {

namespace {

using body_t = process::stepping::process_t::body_t;

body_t* battle_body()
{
    return static_cast<body_t*>(process::stepping::battle_owner().body);
}

int32_t persistent(size_t index)
{
    const auto& values = data::signed_values();
    return index < values.size() ? values[index] : 0;
}

// The start of a battle may give back one point of the party's MP; true when it did.
bool restore_one_mp()
{
    const int32_t cap = persistent(14);
    const int32_t top = std::max(cap, 0);
    auto& condition = data::party_condition();
    const int32_t current = std::clamp(condition.get().mp, 0, top);
    bool restored = false;
    if (current < std::max(1, cap)) {
        const int32_t mp = current + 1;
        condition.edit().mp = mp;
        restored = std::clamp(mp, 0, top) > current;
    }
    data::dungeon_record().touch();
    return restored;
}

} // namespace

bool initialize(bool first_flag, bool restore_mp)
{
    release_battle();
    // A guide a scene left on screen does not stay over the battle.
    Interface::reset_operation_guide();
    const bool mp_flag = restore_mp && restore_one_mp();
    return create_battle(first_flag, mp_flag);
}

bool run()
{
    body_t* body = battle_body();
    if (!body)
        return false;
    // Raised to the top; started only the first time (the running byte stays set).
    process::stepping::battle_owner().run();
    begin(dynamic_cast<system_t*>(body->core_ptr));
    return true;
}

void begin(system_t* battle)
{
    if (!battle)
        return;
    battle->on_initialized();
    battle->run_token.reset();
    // Keys held from the scene before do not reach the battle: input is refused for a moment.
    battle->hold_input();

    std::shared_ptr<unit::unit_t> player;
    for (const auto& [serial, unit] : battle->units)
        if (unit && unit->is_player()) {
            player = unit;
            break;
        }
    Interface::interface_t* facade = battle->view_ref;
    if (facade) {
        if (!player) {
            facade->wait_drive({});
        } else {
            Interface::implement_t& view = *facade->view;
            auto owner = std::make_shared<int32_t>(0);
            const int32_t floor_id = data::signed_values().size() > 7 ? persistent(7) : 0;
            const shared_wstring name = floor_name(floor_id);
            // The camera starts on the player and follows him.
            view.get_shared_state()->push(facade->look_at_unit(Interface::UNIT_ID(player->serial)));
            view.get_shared_state()
                ->gather_all()
                ->push(facade->show_caption(name, std::weak_ptr<void>(owner), false))
                ->push(view.wait_time(3.0))
                ->push(view.callback(std::shared_ptr<void>(owner)));
            if (battle->battle_state.alert)
                view.get_shared_state()->push(view.show_alert(true));
            if (battle->battle_state.anacoustic)
                view.get_shared_state()->push(view.show_anacoustic(true));
            // The radar comes up in the mode the player left it in (0, never chosen, shows mode 2).
            show_radar_mode(*battle, data::signed_values().size() > 5 ? persistent(5) : 0);
            std::weak_ptr<unit::unit_t> weak_player = player;
            std::weak_ptr<core::core_t> weak_battle = battle->weak_from_this();
            facade->wait_drive([weak_battle, weak_player] {
                auto core = weak_battle.lock();
                auto* b = dynamic_cast<system_t*>(core.get());
                if (!b || weak_player.expired() || !b->main_ref.expired())
                    return;
                b->main_ref = main_t::make(*b);
                mark_battle_changed();
            });
        }
    } else if (player && battle->main_ref.expired()) {
        // Without a view the main object is made at once.
        battle->main_ref = main_t::make(*battle);
        mark_battle_changed();
    }
    battle->begun_flag = true;
}

void clear_backup()
{
    release_battle();
    Interface::reset_operation_guide();
    clear_resource_backup(script_state());
    data::set_dungeon_globals(0, 0, 0, false);
}

void set_visible(bool visible)
{
    if (body_t* body = battle_body())
        body->visible = visible ? 1 : 0;
}

void set_active(bool active, bool keep)
{
    body_t* body = battle_body();
    if (!body)
        return;
    if (active) {
        body->step_mode = 1;
        body->step_flag = 0;
        body->active = 1;
        return;
    }
    body->step_mode = keep ? 0 : -1;
    body->step_flag = body->step_mode == -1 ? 1 : 0;
    body->active = body->step_mode == -1 ? 1 : 0;
}

void change_party_mp(int32_t amount)
{
    const int32_t top = std::max(persistent(14), 0);
    auto& condition = data::party_condition();
    const int64_t mp = int64_t(condition.get().mp) + amount;
    condition.edit().mp = int32_t(std::clamp<int64_t>(mp, 0, top));
}

void refresh_mp_gauge(system_t& battle)
{
    if (!battle.get_player() || !battle.view_ref)
        return;
    const int32_t cap = persistent(14);
    const int32_t mp = data::party_condition().get().mp;
    const int32_t shown = cap < mp ? cap : mp < 0 ? 0 : mp;
    Interface::implement_t& view = *battle.view_ref->view;
    view.get_shared_state()->gather_all()->push(view.set_mp(shown, cap, false));
}

void system_t::mark_restored_units()
{
    if (!view_ref || !aux_id_set)
        return;
    std::set<Interface::UNIT_ID> marked;
    for (const int32_t serial : *aux_id_set)
        marked.insert(Interface::UNIT_ID(serial));
    view_ref->view->refresh_markers(marked, (data::dungeon_record().get().floor_flags & 1) != 0);
}

void system_t::on_initialized()
{
    if (setup_token) {
        setup_token.reset();
        auto player = get_player();
        if (player && view_ref)
            view_ref->get_shared_state()->push(view_ref->set_camera_subject(Interface::UNIT_ID(player->serial)));
        if (player) {
            mark_restored_units();
            // The player steps onto its own cell and the radar takes what it detects; what that
            // shows plays at once.
            ++logic::rules_state().order_serial;
            act::order_list_t orders;
            logic::refresh_player_cell(orders, *player);
            if (!orders.empty() && view_ref)
                act::execute_orders(*view_ref, orders);
        }
    }
    aux_byte = true;
}

} // namespace tovel::battle
