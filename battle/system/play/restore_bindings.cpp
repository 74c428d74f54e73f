// Battle saves on the scripts' and the view's side: BTL_HasRestore and BTL_RestoreData, and the
// view's part of the snapshot (the HUD's marker set) and of the restore (the actors of the units
// and floor objects, the camera over the player, the links of units that hold one another, made
// only after both actors exist, and the player's gauges and the loss display).
#include <map>
#include <memory>
#include <set>

#include <lua.hpp>

#include "battle/actor/creators.h"
#include "battle/hud/interface.h"
#include "battle/hud/view.h"
#include "battle/system/battle_restore.h"
#include "battle/system/play/battle_play.h"
#include "battle/system/play/view_link.h"
#include "battle/system/running_battle.h"
#include "battle/system/snapshot.h"
#include "battle/system/snapshot_view.h"
#include "battle/system/system.h"
#include "battle/system/system_backup.h"
#include "battle/unit/hug.h"
#include "engine/driver/driver.h"
#include "script/bind/binding_package.h"

namespace tovel::battle {

namespace {

using Interface::node_ptr;

void present_restore(system_t& battle, bool)
{
    Interface::interface_t* f = battle.view_ref;
    if (!f)
        return;
    std::map<const unit::unit_t*, node_ptr> nodes;
    std::vector<std::pair<std::shared_ptr<unit::unit_t>, std::shared_ptr<unit::unit_t>>> pairs;
    for (const auto& [serial, u] : battle.units) {
        if (!u)
            continue;
        node_ptr node = f->get_unit_sequences()->push(make_unit_actor_command(*f, *u, 1));
        nodes[u.get()] = node;
        if (first_flag_byte(*u) & 1)
            node->push(f->set_camera_subject(Interface::UNIT_ID(u->serial)));
        if (const unit::hug_t* link = u->hug.owned.get())
            if (auto held = std::dynamic_pointer_cast<unit::unit_t>(unit::lock_end(link->second)))
                pairs.emplace_back(u, held);
    }
    // A link waits for both creation commands: it follows the holder's, behind a stopper that
    // awaits the held unit's.
    for (const auto& [holder, held] : pairs) {
        const node_ptr first = nodes[holder.get()];
        const node_ptr second = nodes[held.get()];
        if (!first || !second)
            continue;
        auto stopper = std::make_shared<driver::stopper_t>();
        stopper->awaited.push_back(second);
        first->push(stopper)->push(Interface::make_hug_at_once_command(f->view, Interface::UNIT_ID(held->serial),
                                                                       Interface::UNIT_ID(holder->serial)));
    }
    for (const auto& entry : battle.cell_index.entries())
        if (entry.object)
            f->get_unit_sequences()->push(make_object_actor_command(*f, *entry.object, 1));
    // The HUD as the battle left it: the player's gauges and the loss display.
    if (const auto player = battle.get_player())
        f->get_shared_state()->push(f->set_pc_hp(player->effective_hp(), player->max_hp(), true));
    refresh_mp_gauge(battle);
    if (battle.battle_state.loss)
        f->get_shared_state()->push(f->show_loss(true, true));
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
    static bool added = false;
    if (!added) {
        AddBindingDomain(open_restore_bindings);
        added = true;
    }
}

} // namespace tovel::battle
