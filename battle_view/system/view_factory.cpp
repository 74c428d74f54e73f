// The view of every battle: the 3D layer, the view implementation over the battle core and the
// facade, made when the battle is made and dropped by its teardown (the facade first).
#include <memory>
#include <string>
#include <vector>

#include "battle_view/actor/actor.h"
#include "battle/floor/floor.h"
#include "battle/floor/scenery_field.h"
#include "battle_view/hud/interface.h"
#include "battle_view/hud/view.h"
#include "battle/system/active_player.h"
#include "battle_view/system/battle_play.h"
#include "battle_view/system/view_link.h"
#include "battle/system/system.h"
#include "battle/system/system_view.h"
#include "engine/core/field_work.h"
#include "engine/core/has_3d.h"
#include "puppet/puppet.h"

namespace tovel::battle {

namespace {

struct view_holder_t {
    std::unique_ptr<Interface::implement_t> implementation;
    std::unique_ptr<Interface::interface_t> facade;
    ~view_holder_t()
    {
        facade.reset();
        implementation.reset();
    }
};

view_parts_t make_battle_view(system_t& battle)
{
    auto holder = std::make_shared<view_holder_t>();
    holder->implementation = std::make_unique<Interface::implement_t>(battle, battle.layer3d());
    holder->facade = std::make_unique<Interface::interface_t>(holder->implementation.get(), &battle);
    view_parts_t parts;
    // The battle's own commands (placed objects, the player's actor and swap, warnings) reach
    // this view.
    connect_view(battle, *holder->facade);
    parts.facade = holder->facade.get();
    parts.implementation = holder->implementation.get();
    parts.owner = std::move(holder);
    return parts;
}

// A loaded floor's scenery goes into the battle's field renderer: the environment text and the
// pieces of the floor row's environment name, laid out over the floor with the battle's seed.
// Without it the 3D layer has no field and the battle's camera looks at nothing.
void load_floor_field(system_t& battle, const std::string& name, int32_t version)
{
    core::has_3d_t* layer = battle.layer3d();
    stratum::implement_t* floor = battle.floor_view.floor;
    if (!layer || !floor)
        return;
    auto& field = layer->implementation();
    const xorshift128_t seed = battle.seed;
    field.set_field([floor, seed, &name, version](auto& scene, CFieldMap& map, std::vector<CModel*>& models) {
        core::field_work_t work(scene, map, models);
        stratum::field_scenery_loader_t loader(work);
        return floor->load_floor_env(loader, seed, version, name.c_str());
    });
    // The field's shadow pass: 1, with the extra pass of fields marked for it.
    field.shadow_pass = (floor->field_info.flags & 1) != 0 ? 5 : 1;
}

// What keeps a body's loaded resources (its model or sprite, accessories, face pictures) without
// the body itself.
void keep_puppet_resources(const puppet::implement_t& puppet, puppet::keep_alive_t& out)
{
    if (puppet.body)
        puppet.body->keep_alive(out);
    puppet.keep_accessories_alive(out);
    if (puppet.face)
        puppet.face->keep_alive(out);
}

// What every actor's body loaded (models, sprites, accessories, face pictures) stays loaded for
// the next battle; the bodies themselves go with this battle, so none of them is drawn in the next.
void collect_battle_resources(system_t& battle, std::vector<std::shared_ptr<const void>>& out)
{
    Interface::implement_t* view = battle.view_implementation;
    if (!view)
        return;
    out.reserve(out.size() + view->actors.size());
    puppet::keep_alive_t kept;
    for (const auto& [unit, actor] : view->actors)
        if (actor && actor->body && *actor->body)
            keep_puppet_resources(*actor->body->get(), kept);
    out.insert(out.end(), kept.begin(), kept.end());
    // The field's meshes too: the next battle on the same floor finds them loaded.
    if (core::has_3d_t* layer = battle.layer3d()) {
        std::vector<std::shared_ptr<void>> meshes;
        layer->implementation().backup_models(meshes);
        out.insert(out.end(), meshes.begin(), meshes.end());
    }
}

} // namespace

void install_view_maker()
{
    view_maker_t& maker = view_maker();
    maker.make_layer = [] { return std::make_shared<core::has_3d_t>(); };
    maker.make_view = make_battle_view;
    maker.attach_layer = [](system_t& battle) {
        core::has_3d_t* layer = battle.layer3d();
        if (!layer)
            return;
        // The battle's camera and perspective approach their targets at 11 per second.
        auto& scene = layer->implementation().scene;
        scene.lag_record = std::make_shared<graphic::raw_camera_t>(graphic::raw_camera_t{11, 11, 11, 11, 11, 11});
        scene.perspective_lag = std::make_shared<_FLDPERS>(_FLDPERS{11, 11, 11, 11});
        layer->attach(battle);
        if (!battle.floor_loader.finish)
            battle.floor_loader.finish = [&battle](const std::string& name, int32_t version, bool) {
                load_floor_field(battle, name, version);
            };
    };
    maker.collect_resources = collect_battle_resources;
    install_player_switch();
}

void install_player_switch()
{
    // Switching the active player: where there is no player the member is placed as one (the
    // placement chooses the cell the switch leaves unset); else it takes the player's cell and
    // direction.
    player_placement_hooks_t& placement = player_placement_hooks();
    placement.place = [](system_t& battle, int32_t id, int32_t x, int32_t y) -> std::shared_ptr<unit::unit_t> {
        const system_t::placement_result_t placed = battle.set_player(id, {x, y}, -1, false);
        return placed.ok ? placed.player : nullptr;
    };
    placement.swap = [](system_t& battle, int32_t id, int32_t mode) -> std::shared_ptr<unit::unit_t> {
        const std::shared_ptr<unit::player_unit_t> current = battle.get_player();
        if (!current)
            return nullptr;
        return battle.make_player_unit(id, {current->x, current->z}, current->dir, mode);
    };
}

} // namespace tovel::battle
