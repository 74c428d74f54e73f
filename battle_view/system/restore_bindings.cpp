// Battle saves on the scripts' and the view's side: BTL_HasRestore and BTL_RestoreData, and the
// view's part of the snapshot (the HUD's marker set) and of the restore (the actors of the units
// and floor objects, the camera over the player, the links of units that hold one another, made
// only after both actors exist, the hidden units faded out, the companions' panels, the time
// stop, the player's subject, face, conditions, gauges and panels, and the loss and darkness
// displays).
#include <map>
#include <memory>
#include <set>

#include <lua.hpp>

#include "battle_view/act/execute.h"
#include "battle_view/actor/creators.h"
#include "battle_view/hud/interface.h"
#include "battle_view/hud/field_commands.h"
#include "battle_view/hud/hud.h"
#include "battle_view/hud/view.h"
#include "battle/logic/turn_end.h"
#include "battle/system/battle_restore.h"
#include "battle_view/system/battle_play.h"
#include "battle_view/system/time_stop.h"
#include "battle_view/system/view_link.h"
#include "battle/system/running_battle.h"
#include "battle/system/snapshot.h"
#include "battle/system/snapshot_view.h"
#include "battle/system/system.h"
#include "battle/system/system_backup.h"
#include "battle/unit/hug.h"
#include "battle/unit/npc.h"
#include "battle/unit/player.h"
#include "battle/unit/valet.h"
#include "data/game_state.h"
#include "engine/driver/driver.h"
#include "script/bind/binding_package.h"

namespace tovel::battle {

namespace {

using Interface::node_ptr;

void present_restore(system_t& battle, bool stw, bool placement)
{
    Interface::interface_t* f = battle.view_ref;
    if (!f)
        return;
    Interface::implement_t* view = f->view;
    std::map<const unit::unit_t*, node_ptr> nodes;
    std::vector<std::pair<std::shared_ptr<unit::unit_t>, std::shared_ptr<unit::unit_t>>> pairs;
    std::vector<Interface::valet_spec_t> companions;
    for (const auto& [serial, u] : battle.units) {
        if (!u)
            continue;
        node_ptr node = f->get_unit_sequences()->push(make_unit_actor_command(*f, *u, 1));
        nodes[u.get()] = node;
        // A hidden unit's actor fades out while the unit holds its sighting handle.
        if (u->hide_test() && dynamic_cast<unit::npc_unit_t*>(u.get())) {
            if (!u->sighting_handle)
                u->sighting_handle = std::make_shared<int32_t>(u->serial);
            const double time = second_flag_byte(*u) != 0 ? 0.0 : 0.5;
            node->push(Interface::make_fade_command(view, Interface::UNIT_ID(u->serial), u->sighting_handle,
                                                    Interface::timing_t{false}, Interface::timing_t{false}, -1, time));
        }
        if (const auto* companion = dynamic_cast<const unit::valet_unit_t*>(u.get()))
            companions.push_back(valet_cockpit_spec(battle, *companion));
        // The view keeps the player's actor as its player actor.
        if (u->is_player())
            node->push(f->set_camera_subject(Interface::UNIT_ID(u->serial)));
        if (const unit::hug_t* link = u->hug.owned.get())
            if (auto held = std::dynamic_pointer_cast<unit::unit_t>(unit::lock_end(link->second)))
                pairs.emplace_back(u, held);
        // A top unit's death motion counts for the battle's dead time once its actor exists.
        if (second_flag_byte(*u) & 0x02) {
            std::weak_ptr<unit::unit_t> weak = u;
            system_t* owner = &battle;
            node->push(f->invoke([owner, weak] {
                if (auto top = weak.lock())
                    owner->note_dead_time(*top);
            }));
        }
    }
    // A link waits for both creation commands.
    for (const auto& [holder, held] : pairs)
        if (battle.units.count(uint32_t(holder->serial)) && battle.units.count(uint32_t(held->serial)))
            link_restored_actors(*f, holder->serial, held->serial, nodes[holder.get()], nodes[held.get()]);
    for (const auto& entry : battle.cell_index.entries())
        if (entry.object)
            f->get_unit_sequences()->push(make_object_actor_command(*f, *entry.object, 1));
    // The time stop holds every actor still, those made later too.
    if (stw)
        f->get_shared_state()->push(
            Interface::make_field_state_command(f->view, [b = &battle, v = f->view](std::shared_ptr<void>& state) {
                if (v->core)
                    keep_while_time_stopped(*b, *v->core, state);
            }));
    const auto player = battle.get_player();
    if (player) {
        f->get_shared_state()->push(f->set_tp(Interface::UNIT_ID(player->serial), unit::party_satiety(),
                                              unit::party_satiety_max(), false));
        f->get_shared_state()->push(Interface::make_face_command(view, Interface::UNIT_ID(player->serial), 0));
        act::order_list_t orders;
        logic::refresh_actor_conditions(orders, *player, nullptr);
        act::execute_orders(*f, orders);
        f->get_shared_state()->push(f->set_pc_hp(player->effective_hp(), player->max_hp(), true));
    }
    refresh_mp_gauge(battle);
    if (placement) {
        if (player)
            finish_player_placement(battle, *f, *player);
        else
            refresh_party_gauge(battle, *f);
        if (battle.battle_state.loss)
            f->get_shared_state()->push(f->show_loss(true, true));
        if (const auto& dark = battle.battle_state.dkfh) {
            const float level = dark->second > dark->first ? dark->second : dark->first;
            f->get_shared_state()->push(view->set_darkness(1, level));
        }
    }
    // The companions' panels: the new view has none and no arrival adds them again.
    for (const Interface::valet_spec_t& spec : companions)
        f->get_shared_state()->push(f->add_valet_cockpit(spec, {}));
    // Once the restored actors stand with their auras, the field's effects run ahead a second.
    f->get_unit_sequences()->gather_all()->push(view->callback([view] { view->fast_forward(); }));
}

int bind_has_restore(lua_State* L)
{
    CheckScriptArgs(L, "BTL_HasRestore", {});
    lua_pushboolean(L, pending_battle_blob().empty() ? 0 : 1);
    return 1;
}

int bind_restore_data(lua_State* L)
{
    CheckScriptArgs(L, "BTL_RestoreData", {});
    restore_steps_t steps;
    steps.make_battle = [] { return initialize(false, false) ? running_system() : nullptr; };
    steps.drop_battle = [] {
        release_battle();
        clear_resource_backup(script_state());
    };
    lua_pushboolean(L, restore_pending(steps).empty() ? 1 : 0);
    return 1;
}

const ScriptFunction restore_functions[] = {
    {"BTL_HasRestore", bind_has_restore},
    {"BTL_RestoreData", bind_restore_data},
};

void open_restore_bindings(lua_State* L)
{
    RegisterBindingFunctions(L, restore_functions);
}

} // namespace

void install_battle_restore()
{
    snapshot_view_hooks_t& hooks = snapshot_view_hooks();
    hooks.save_marker = [](system_t& battle, encoder_t& snapshot) {
        if (battle.view_ref && battle.view_ref->view)
            battle.view_ref->view->save_marker_state(snapshot);
    };
    hooks.take_marker = [](system_t& battle, const packed_value_t& snapshot) {
        if (battle.view_ref && battle.view_ref->view)
            battle.view_ref->view->take_marker_state(snapshot);
    };
    hooks.present_restore = present_restore;
    hooks.preload_puppets = [](system_t& battle, const std::vector<int32_t>& ids) {
        if (battle.view_ref && battle.view_ref->view)
            battle.view_ref->view->preload_actor_puppets(ids);
    };
    static bool added = false;
    if (!added) {
        AddBindingDomain(open_restore_bindings);
        added = true;
    }
}

} // namespace tovel::battle
