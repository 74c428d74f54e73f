// The battle system's actor commands and view hooks.
#include "battle_view/system/view_link.h"

#include <algorithm>
#include <iterator>
#include <map>

#include "battle_view/actor/creators.h"
#include "battle/floor/grid_types.h"
#include "battle_view/hud/cockpit.h"
#include "battle_view/hud/hud.h"
#include "battle_view/hud/interface.h"
#include "battle_view/hud/waits.h"
#include "battle_view/act/execute.h"
#include "battle/logic/action_context.h"
#include "battle/logic/cell_entry.h"
#include "battle/logic/condition_changes.h"
#include "battle/logic/controllers.h"
#include "engine/driver/driver.h"
#include "battle/system/actor_records.h"
#include "battle/system/landing.h"
#include "battle_view/system/battle_io.h"
#include "battle_view/system/fill_view.h"
#include "battle_view/system/object_points.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/object.h"
#include "battle/unit/player.h"
#include "battle/unit/unit_host.h"
#include "battle/unit/valet.h"
#include "data/formulas.h"
#include "data/dungeon.h"
#include "data/info_records.h"
#include "data/game_state.h"
#include "foundation/strings/shared_string.h"

namespace tovel::battle {

namespace {

using Interface::node_ptr;


// A trap that can be concealed shows or hides by its concealed flag, unless the battle's
// difficulty shows every trap (bit 0 of its flags); null for anything else.
node_ptr concealment_command(Interface::interface_t& facade, const unit::object_t& object)
{
    const auto* trap = dynamic_cast<const unit::ltrap_t*>(&object);
    if (!trap || !object.data || !object.data->concealed_trap())
        return nullptr;
    const system_t* battle = running_system();
    if (battle && data::difficulty_reveals_floor(battle->difficulty))
        return nullptr;
    return Interface::make_fade_in_out_command(facade.view, object.serial, trap->ext == 0, true);
}

// The centre of a unit's cell.
void cell_centre(const unit::unit_t& unit, float out[2])
{
    out[0] = float(unit.x) + 0.5f;
    out[1] = float(unit.z) + 0.5f;
}

// The condition icons and auras a unit's actor shows for what it carries.
node_ptr unit_conditions_command(Interface::interface_t& facade, const unit::unit_t& unit)
{
    std::vector<Interface::aura_entry_t> auras;
    for (const unit::kind95_entry_t& e : unit.kind95_entries())
        auras.push_back({e.param, e.first, e.second});
    return Interface::make_conditions_command(facade.view, Interface::UNIT_ID(unit.serial), unit.sorted_kind32_values(),
                                              std::move(auras));
}

// The player's markers of the conditions that show one (0x24000011, 0x24000012 and 0x24000035):
// the change from the list without them to the list with their markers, played on the view.
node_ptr player_condition_markers(Interface::interface_t& facade, unit::player_unit_t& player)
{
    static constexpr std::pair<int32_t, int32_t> marked[] = {
        {0x24000011, 0x24800001}, {0x24000012, 0x24800002}, {0x24000035, 0x24800003}};
    const logic::condition_list_t carried = logic::condition_ids(player);
    logic::condition_list_t without, with = carried;
    for (const int32_t id : carried)
        if (std::none_of(std::begin(marked), std::end(marked), [id](const auto& m) { return m.first == id; }))
            without.push_back(id);
    if (without.size() == carried.size())
        return nullptr;
    for (const auto& [condition, marker] : marked)
        if (std::binary_search(carried.begin(), carried.end(), condition))
            with.push_back(marker);
    std::sort(with.begin(), with.end());
    with.erase(std::unique(with.begin(), with.end()), with.end());
    act::order_list_t orders;
    logic::emit_condition_change_orders_ex(orders, player, without, with, {}, nullptr, 0, 0);
    if (orders.empty())
        return nullptr;
    Interface::interface_t* f = &facade;
    return facade.invoke([f, orders] { act::execute_orders(*f, orders); });
}

} // namespace

std::shared_ptr<Interface::unit_actor_init_t> make_actor_init(const actor_record_t& r)
{
    auto init = std::make_shared<Interface::unit_actor_init_t>();
    init->unit = r.serial;
    // The unit marker (1 for units, 0 for floor objects) orders the actor's footer.
    init->footer_order = r.unit_marker;
    init->info_id = r.model_id;
    init->marker_kind = r.actor_kind;
    init->size_cells = r.row_word > 0 ? r.row_word : 1;
    // Every actor casts the full shadow its "btActor" record sizes (a size of 0 casts none).
    init->shadow_value = 100.0;
    // The second scale is a size (a shrinking ability's factor, up to 10), not an opacity: both
    // scales make the body's size.
    init->scale = r.first_scale * r.second_scale;
    init->aura = {r.aura_kind, r.aura_values[0], r.aura_values[1]};
    init->cell[0] = r.x;
    init->cell[1] = r.y;
    init->facing_index = uint32_t(r.direction);
    // The row's flag (byte 70 bit 3) makes the body without its body option.
    init->turn_option = r.row_flag;
    // What the player's sight makes of the unit: seen actors' auras run ahead with a restore.
    init->prerun = r.sight_flag;
    return init;
}

Interface::valet_spec_t valet_cockpit_spec(const system_t& battle, const unit::valet_unit_t& companion)
{
    Interface::valet_spec_t spec;
    spec.value = companion.data_id();
    spec.flag = unit::valet_record(companion).level;
    const auto [number, devil] = battle.order_key_of(companion);
    spec.layout[1] = int32_t(number);
    spec.layout[2] = devil ? 1 : 0;
    spec.unit = Interface::UNIT_ID(companion.serial);
    spec.hp = companion.effective_hp();
    spec.max_hp = companion.max_hp();
    return spec;
}

node_ptr queue_unit_followups(Interface::interface_t& facade, const node_ptr& node, unit::unit_t& unit, int32_t mode)
{
    Interface::implement_t* view = facade.view;
    const Interface::UNIT_ID id(unit.serial);
    node_ptr last = node;
    // A companion set up with the battle gets its panel here; one restored gets it from the
    // restore, after the placement's panel refresh, and one arriving in play from its arrival.
    if (mode == 0 && unit.owner)
        if (const auto* companion = dynamic_cast<const unit::valet_unit_t*>(&unit))
            last = last->push(facade.add_valet_cockpit(valet_cockpit_spec(*unit.owner, *companion), {}));
    if (!unit.sorted_kind32_values().empty() || !unit.kind95_entries().empty())
        last = last->push(unit_conditions_command(facade, unit));
    // The proximity aura of a unit inside the tracked area; an unknown presence is found now.
    logic::log_t& controller = logic::get_controller(unit);
    bool inside = controller.area_presence > 0;
    if (controller.area_presence == 0)
        inside = logic::test_area_presence(unit, controller, unit.has_passive(info::passive::proximity_aura)).inside;
    if (inside) {
        const std::pair<float, float> values = unit.kind119_values();
        last = last->push(Interface::make_aura_command(view, id, {2, values.first, values.second}, true));
    }
    // The footer: the name beneath the unit, then its gauge (the name again for units whose body
    // shows texts only, else the HP number and gauge).
    const std::wstring name = unit.display_name();
    if (!name.empty())
        last = last->push(facade.set_footer_text(id, make_shared_wstring(name)));
    last = last->push(
        facade.set_footer_value(id, make_shared_wstring(name), unit.is_hp_low() ? 1 : 0, unit.hp(), unit.max_hp()));
    for (const auto& [slot, record] : actor_record_ids(unit))
        last = last->push(facade.set_actor_accessory(id, uint32_t(slot), record));
    // A unit of the other side made in play shows as the player's sight allows.
    if (!unit.is_player() && second_flag_byte(unit) != 0)
        last = queue_sight_followups(facade, last, unit.owner, mode);
    return last;
}

node_ptr queue_sight_followups(Interface::interface_t& facade, const node_ptr& node, system_t* battle, int32_t mode)
{
    if (mode != 2 || !battle || !node)
        return node;
    const auto player = battle->get_player();
    if (!player)
        return node;
    act::order_list_t orders;
    logic::refresh_player_sight(orders, *player);
    if (orders.empty())
        return node;
    return node->push(facade.invoke([f = &facade, orders] { act::execute_orders(*f, orders); }));
}

node_ptr make_unit_actor_command(Interface::interface_t& facade, unit::unit_t& unit, int32_t mode)
{
    node_ptr node = facade.add_actor(make_actor_init(make_unit_actor_record(unit)));
    if (!node)
        return facade.view->wait_time(0.0);
    queue_unit_followups(facade, node, unit, mode);
    return node;
}

node_ptr make_object_actor_command(Interface::interface_t& facade, const unit::object_t& object, int32_t mode)
{
    const actor_record_t record = make_object_actor_record(object);
    node_ptr node = facade.add_actor(make_actor_init(record));
    if (!node)
        return facade.view->wait_time(0.0);
    // Behind the creation: the show or hide of a trap that can be concealed, the footer with the
    // name, and in play what the player's sight makes of the new object.
    node_ptr last = node;
    if (node_ptr concealment = concealment_command(facade, object))
        last = last->push(concealment);
    if (const std::wstring name = object.display_name(); !name.empty())
        last = last->push(facade.set_footer_text(record.serial, make_shared_wstring(name)));
    queue_sight_followups(facade, last, object.owner, mode);
    return node;
}

void relocate_unit(Interface::interface_t& facade, const node_ptr& node, const unit::object_t& object,
                   const std::shared_ptr<void>& watched, double delay)
{
    if (!node)
        return;
    Interface::implement_t* view = facade.view;
    node_ptr lift = node->push(Interface::make_set_height_command(view, object.serial, 2.0f));
    node_ptr last = facade.get_shared_state()->push(view->wait_watch(std::weak_ptr<void>(lift)));
    last = last->push(view->wait_watch(std::weak_ptr<void>(watched)));
    last = last->push(view->wait_time(delay));
    last->push(Interface::make_subside_command(view, object.serial, 1.0));
}

void link_restored_actors(Interface::interface_t& facade, int32_t holder, int32_t held, const node_ptr& holder_node,
                          const node_ptr& held_node)
{
    node_ptr link = Interface::make_hug_at_once_command(facade.view, held, holder);
    if (holder_node && held_node) {
        auto stopper = std::make_shared<driver::stopper_t>();
        stopper->awaited.push_back(held_node);
        holder_node->push(stopper)->push(link);
    } else if (holder_node || held_node) {
        (holder_node ? holder_node : held_node)->push(link);
    } else {
        facade.get_unit_sequences()->push(link);
    }
}

void finish_player_placement(system_t& battle, Interface::interface_t& facade, const unit::player_unit_t& player)
{
    Interface::interface_t* f = &facade;
    Interface::implement_t* view = f->view;
    const unit::party_status_max_t most = unit::party_status_max(player);
    Interface::party_status_t current{player.effective_hp(), unit::party_mp(), unit::party_satiety(),
                                      unit::party_gauge_raw()};
    const Interface::party_status_t maximum{most.hp, most.mp, most.satiety, most.gauge};
    // The MP point the start of the battle gave back shows as it comes in.
    const bool restored = battle.mp_restored_flag;
    battle.mp_restored_flag = false;
    const int32_t true_mp = current.mp;
    if (restored)
        current.mp = true_mp - 1;
    const int32_t row = player.data ? player.data->id : 0;
    const int32_t level = data::player_level().level;
    const int32_t floor = int32_t(battle.floor_info.number_and_type & 0xFFFF);
    f->get_shared_state()->push(f->invoke([view, row, level, current, maximum, floor] {
        if (view->cockpit)
            view->cockpit->setup_panels(row, level, current, maximum, floor);
    }));
    f->get_shared_state()->push(view->set_marker_state(int32_t(battle.battle_state.switch_words[0])));
    f->get_shared_state()->push(Interface::make_radar_update_command(view, true));
    if (restored)
        f->get_shared_state()
            ->push(view->wait_time(0.25))
            ->push(view->set_mp(true_mp, maximum.mp, false))
            ->push(view->flash_mp(current.mp))
            ->push(view->play_se(L"sc299", 1.0f));
    refresh_party_gauge(battle, facade);
}

void refresh_party_gauge(system_t& battle, Interface::interface_t& facade)
{
    if (data::dungeon_globals().maze_flag)
        return;
    if (battle.get_player()) {
        const int32_t gauge = int32_t(unit::party_gauge_raw());
        facade.get_shared_state()
            ->push(facade.view->update_dp_values(gauge, true))
            ->push(facade.relayout_valets(true, true));
    } else if (!data::valets().get().empty()) {
        facade.get_shared_state()->push(facade.relayout_valets(true, true));
    }
}

void connect_rules_view_hooks(system_t& battle, Interface::interface_t& facade)
{
    Interface::interface_t* f = &facade;
    battle.view_hooks.is_actor_fading = [f](uint32_t serial) { return f->is_actor_fading(Interface::UNIT_ID(serial)); };
    system_t* host = &battle;
    battle.view_hooks.refresh_player_gauges = [host] { refresh_player_gauges(*host, host->main_ref.lock().get()); };
    battle.view_hooks.cell_on_screen = [](int32_t x, int32_t z) { return cell_on_screen(x, z); };
    battle.view_hooks.fade_out_actor = [f](uint32_t serial, const std::shared_ptr<int32_t>& owner) {
        f->get_shared_state()->push(f->fade_actor(Interface::UNIT_ID(serial), std::weak_ptr<void>(owner),
                                                  Interface::timing_t{false}, Interface::timing_t{false}, -1, 0.0));
    };
}

void connect_object_actors(system_t& battle, Interface::interface_t& facade)
{
    Interface::interface_t* f = &facade;
    // The creation commands still to play, by object serial: a landing waits for its actor.
    auto made = std::make_shared<std::map<int32_t, std::weak_ptr<driver::node_t>>>();
    system_t* owner = &battle;
    battle.placement_hooks.object_added = [f, made, owner](const std::shared_ptr<unit::object_t>& object,
                                                           const actor_callback_t& callback) {
        std::erase_if(*made, [](const auto& e) { return e.second.expired(); });
        const int32_t mode = owner->setup_token != nullptr ? 0 : 2;
        node_ptr creation = f->get_unit_sequences()->push(make_object_actor_command(*f, *object, mode));
        (*made)[object->serial] = creation;
        // A laid object is faded out at once and comes back when the action that laid it lets
        // its counter go.
        follow_new_actor(*f, creation, object->serial, callback, true);
    };
    set_relocation_hook(battle, [f, made](const std::shared_ptr<unit::object_t>& object,
                                          const std::shared_ptr<void>& watched, double wait) {
        node_ptr creation;
        if (const auto found = made->find(object->serial); found != made->end())
            creation = found->second.lock();
        if (!creation)
            creation = f->get_unit_sequences()->push(node_ptr());
        relocate_unit(*f, creation, *object, watched, wait);
    });
}

node_ptr follow_new_actor(Interface::interface_t& facade, const node_ptr& creation, int32_t serial,
                          const actor_callback_t& callback, bool gradual)
{
    if (!creation || !callback)
        return creation;
    const Interface::UNIT_ID id(serial);
    node_ptr last =
        creation->push(Interface::make_timed_color_fade_command(facade.view, id, std::weak_ptr<void>(callback), gradual));
    return last->push(Interface::make_weak_actor_command(facade.view, id, callback));
}

void connect_unit_actors(system_t& battle, Interface::interface_t& facade)
{
    Interface::interface_t* f = &facade;
    system_t* owner = &battle;
    battle.placement_hooks.unit_added = [owner, f](const std::shared_ptr<unit::unit_t>& unit,
                                                   const actor_callback_t& callback, bool fade) {
        const bool setting_up = owner->setup_token != nullptr;
        driver::container_t* into = !setting_up && callback ? f->get_shared_state() : f->get_unit_sequences();
        node_ptr creation = into->push(make_unit_actor_command(*f, *unit, setting_up ? 0 : 2));
        follow_new_actor(*f, creation, unit->serial, callback, fade);
    };
}

void connect_view(system_t& battle, Interface::interface_t& facade)
{
    Interface::interface_t* f = &facade;
    std::weak_ptr<bool> alive = facade.view->alive;
    Interface::implement_t* view = facade.view;
    unit::actor_attacher() = [alive, view](int32_t serial, const std::shared_ptr<void>& item) {
        const auto live = alive.lock();
        if (!live || !*live)
            return false;
        auto actor = Interface::find_actor_by_unit(view, serial);
        if (!actor)
            return false;
        actor->attachments.push_back(item);
        return true;
    };
    connect_fill_view(battle, facade);
    connect_rules_view_hooks(battle, facade);
    connect_object_actors(battle, facade);
    system_t* owner = &battle;
    battle.placement_hooks.first_placement = [owner, f](const std::shared_ptr<unit::player_unit_t>& player) {
        if (player)
            finish_player_placement(*owner, *f, *player);
    };
    connect_unit_actors(battle, facade);
    battle.placement_hooks.disguised = [f](unit::unit_t& unit, int32_t body, const tovel::shared_wstring& name) {
        const Interface::UNIT_ID id(unit.serial);
        node_ptr last = f->get_unit_sequences()->gather_all();
        // Marker kind 3: the actor shows as the kind it passes for, as a disguise taken in play does.
        last = last->push(Interface::make_body_command(f->view, id, body, 1.0f, 1.0f, 3));
        last->push(Interface::make_footer_text_command(f->view, id, name));
    };
    // A party member's settled conditions show once its actor is made.
    battle.placement_hooks.conditions_settled = [f](unit::unit_t& unit, const system_t::condition_settlement_t& settled) {
        node_ptr last = f->get_unit_sequences()->gather_all();
        if (settled.look_changed) {
            const logic::actor_shape_t shape = logic::actor_shape_for_conditions(unit, false, false);
            last = last->push(Interface::make_body_command(f->view, Interface::UNIT_ID(unit.serial), shape.shape_id,
                                                           shape.scale_b, shape.scale_a, 0));
        }
        if (settled.conditions_changed)
            last->push(unit_conditions_command(*f, unit));
    };
    battle.warning_hooks.log = [f](const std::wstring& line) {
        f->get_shared_state()->push(f->log(0, make_shared_wstring(line)));
    };
    battle.warning_hooks.miasma = [f](int32_t level, bool quiet) {
        f->get_shared_state()->push(f->view->show_miasma(level, quiet));
    };
    battle.placement_hooks.player_made = [f](const std::shared_ptr<unit::player_unit_t>& player, int32_t mode,
                                             const std::vector<system_t::unit_ptr>& retired,
                                             const system_t::player_link_t& link) {
        Interface::implement_t* view = f->view;
        const Interface::UNIT_ID id(player->serial);
        node_ptr a = f->get_unit_sequences()->push(make_unit_actor_command(*f, *player, mode == 1 ? 2 : 0));
        float centre[2];
        cell_centre(*player, centre);
        // The switch: both actors swap while the hold token lives; the old one goes 1/6 s after.
        std::shared_ptr<int32_t> hold;
        node_ptr w;
        if (mode == 1) {
            hold = std::make_shared<int32_t>(1);
            w = f->get_shared_state()->push(view->wait_watch(std::shared_ptr<void>(hold)));
        }
        // The view follows the new player, and the HP panel shows its face.
        a->push(f->set_camera_subject(id));
        a->push(view->set_pc_face(player->data ? player->data->id : 0));
        // The unit the old player held stays in the new one's hold, or is let go.
        if (link.held != 0)
            a->push(Interface::make_hug_at_once_command(view, Interface::UNIT_ID(link.held),
                                                        Interface::UNIT_ID(link.holder)));
        if (link.released != 0)
            a->push(Interface::make_end_hug_command(view, Interface::UNIT_ID(link.released)));
        if (node_ptr markers = player_condition_markers(*f, *player))
            a->push(markers);
        if (mode == 1) {
            a->push(f->swap(player->serial, true, centre, w, 1.0 / 6.0));
            for (const auto& old : retired) {
                w->push(view->wait_time(1.0 / 6.0))->push(f->remove_actor(old->serial));
                a->push(f->swap(old->serial, false, centre, w, 1.0 / 6.0 + 0.05));
            }
        } else {
            for (const auto& old : retired)
                a->push(f->remove_actor(old->serial));
        }
        const double most = player->max_hp();
        a->push(f->set_pc_hp(player->clamp_to_hp(most), most, true));
        a->push(f->set_tp(id, unit::party_satiety(), unit::party_satiety_max(), false));
        // What the new player sees, once the swap has let its hold go.
        node_ptr before_sight = a;
        if (mode == 1)
            before_sight = a->push(view->callback(std::shared_ptr<void>(hold)));
        std::weak_ptr<unit::player_unit_t> seer = player;
        before_sight->push(f->invoke([f, seer] {
            const auto p = seer.lock();
            if (!p)
                return;
            act::order_list_t orders;
            logic::refresh_player_sight(orders, *p);
            if (!orders.empty())
                act::execute_orders(*f, orders);
        }));
    };
}

void disconnect_view(system_t& battle)
{
    battle.placement_hooks = {};
    battle.warning_hooks = {};
    battle.view_hooks = {};
    set_relocation_hook(battle, nullptr);
    battle.fill_view = nullptr;
    battle.camera_state = nullptr;
    battle.death_motion_length = nullptr;
}

} // namespace tovel::battle
