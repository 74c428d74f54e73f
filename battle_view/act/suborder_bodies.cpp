// The sub-orders of an action: each takes the shared track's node at its moment of the action
// and queues its commands there. Timed sub-orders name their moment by a timing point; the others
// pick one of the anchor times themselves.
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <typeindex>
#include <unordered_map>

#include "battle/act/motion.h"
#include "battle_view/act/bodies.h"
#include "battle_view/act/defeat.h"
#include "battle_view/act/flight_bodies.h"
#include "battle/act/suborders.h"
#include "battle_view/actor/creators.h"
#include "battle_view/hud/field_commands.h"
#include "battle_view/hud/waits.h"
#include "battle_view/system/time_stop.h"
#include "battle/system/system.h"
#include "foundation/log/debug_log.h"

namespace tovel::battle::act {

namespace {

using Interface::interface_t;
using Interface::timeline_t;
using Interface::UNIT_ID;

using suborder_run_t = std::function<void(suborder_t&, interface_t&, timeline_t&, const timing_t&)>;

// Declared ahead of its definition because the templates below register through it.
std::unordered_map<std::type_index, suborder_run_t>& suborder_bodies();

// Registers a body under the class named by its parameter. The downcast holds because run_suborder
// picks the entry by the object's exact class. Assignment replaces an earlier entry of the same
// class, whereas the emplace in add_logs and add_family keeps the first.
template <class S> void add(void (*body)(S&, interface_t&, timeline_t&, const timing_t&))
{
    suborder_bodies()[std::type_index(typeid(S))] = [body](suborder_t& s, interface_t& facade, timeline_t& line,
                                                           const timing_t& timing) {
        body(static_cast<S&>(s), facade, line, timing);
    };
}

// The one place where a timing point number is turned into a node; the sub-orders that carry a
// timing_point go through it.
node_ptr node_of_point(timeline_t& line, const timing_t& timing, int32_t point)
{
    return line.node_at(timing_point_time(timing, point));
}

// ---- timed sub-orders

// An item burning on the floor: its icon pops over the cell (curve 2 when the flag is set).
template <int N> void burn_item(burn_item_t<N>& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    node_of_point(line, timing, so.timing_point)
        ->push(facade.view->pop_image(int32_t(so.item_kind), so.cell.x, so.cell.y, so.flag ? 2 : 1, 0));
}

void show_log(show_log_t<0>& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    node_ptr node = node_of_point(line, timing, so.timing_point);
    std::shared_ptr<bool> skip;
    // Without the extra flag the pointer stays empty and log_unless gets no condition.
    if (so.extra) {
        // The skip flag is read when the line is due, not when it is queued.
        skip = std::make_shared<bool>(false);
        node = node->push(facade.invoke([skip, flag = so.extra] { *skip = *flag != 0; }));
    }
    // Hung under the node that reads the flag, so that skip has its value before the log command
    // looks at it. As a sibling it would lose that order.
    node->push(facade.log_unless(skip, so.serial, so.text, so.source));
}

// Shared by shows and hides: the owner is the last element of the entry, whatever the entry's
// length. An entry whose owner has expired is dropped. The owner is reset before make runs, so
// make has to use the locked pointer it is given, and running the same sub-order again queues
// nothing.
template <class Entry, class Make>
void fade_entries(show_hide_so<Entry>& so, const node_ptr& node, Make make)
{
    for (auto& entry : so.entries) {
        std::weak_ptr<void>& owner = std::get<std::tuple_size_v<Entry> - 1>(entry);
        std::shared_ptr<void> locked = owner.lock();
        if (!locked)
            continue;
        owner.reset();
        node->push(make(entry, locked));
    }
}

// The entries hang side by side from one node, so they start together, each fade tied to its own
// owner.
void shows(show_hide_so<shows_entry_t>& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    fade_entries(so, node_of_point(line, timing, so.timing_point), [&](const shows_entry_t& e, const auto& owner) {
        return Interface::make_unfade_command(facade.view, UNIT_ID(e.first), owner, Interface::timing_t{so.flag_a},
                                              Interface::timing_t{so.flag_b}, so.mode);
    });
}

// Works as shows does, with the opposite command and one more value for each unit, the entry's
// second element.
void hides(show_hide_so<hides_entry_t>& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    fade_entries(so, node_of_point(line, timing, so.timing_point), [&](const hides_entry_t& e, const auto& owner) {
        return Interface::make_fade_command(facade.view, UNIT_ID(std::get<0>(e)), owner,
                                            Interface::timing_t{so.flag_a}, Interface::timing_t{so.flag_b}, so.mode,
                                            std::get<1>(e));
    });
}

// The object moves into the callback, so the track and no longer the sub-order keeps it until the
// timing point is reached.
template <int N> void discard_object(discard_object_t<N>& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    node_of_point(line, timing, so.timing_point)->push(facade.view->callback(std::move(so.object)));
}

template <int N>
void discard_objects(discard_objects_t<N>& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    auto objects = std::move(so.objects);
    // A moved-from container has no guaranteed content; clearing it leaves the sub-order with an
    // empty list for certain.
    so.objects.clear();
    node_of_point(line, timing, so.timing_point)->push(facade.view->callback(std::move(objects)));
}

// ---- effect, sound and camera sub-orders

void shake(shake_so& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    // The lead is a share of the duration by which the shake starts early. With t1 at 1.0, a
    // duration of 0.4 and a lead of 0.5, it starts at 0.8, so its middle falls on t1.
    const double moment = (so.at_reaction ? timing.t6 : timing.t1) - so.lead * so.duration;
    line.node_at(moment)->push(facade.view->shake_camera(float(so.amplitude), so.duration));
}

void singly(singly_so& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    // The offset is counted from t8 or t1: with at_finish set, t8 at 2.0 and an offset of 0.25,
    // the effect plays at 2.25.
    const double moment = (so.at_finish ? timing.t8 : timing.t1) + so.offset;
    line.node_at(moment)->push(
        facade.play_singly_effect(so.effect, &so.first_rect, UNIT_ID(so.second_unit), &so.second_rect));
}

// The table matches exact classes, so this class needs its own entry even though it plays just as
// singly does.
void flash_unit(flash_unit_so& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    singly(so, facade, line, timing);
}

void effect(effect_so& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    const double moment = (so.at_finish ? timing.t8 : timing.t1) + so.offset;
    // The effect has one place: the centre of the rectangle serves as both point lists, and the
    // cell that centre falls in is the one target cell.
    const stratum::grid_float_t centre = stratum::grid_cell_centre(so.first_rect);
    const std::vector<const stratum::grid_float_t*> points{&centre};
    const std::vector<stratum::grid_point_t> cells{stratum::float_to_grid_point(centre.x, centre.y)};
    Interface::effect_user_t user;
    user.area = so.first_rect;
    user.data_id = std::int32_t(so.kind_id);
    user.flags = std::uint16_t(so.flags);
    line.node_at(moment)->push(
        facade.make_effect_command(so.effect, &user, std::uint32_t(so.direction), points, points, cells, {}));
}

void sound(sound_so& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    // The name is read as plain char bytes with no conversion. An empty text replaces a null
    // pointer, because the string is built from what this returns.
    const char* text = reinterpret_cast<const char*>(so.name.c_str());
    line.node_at(so.at_reaction ? timing.t6 : timing.t1)
        ->push(facade.play_se(basic_string_t<char>(text ? text : ""), so.volume));
}

void footer(footer_so& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    line.node_at(timing.t8)->push(facade.set_footer_text(UNIT_ID(so.unit), so.text));
}

// ---- actor sub-orders

void add_actor(add_actor_t& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    auto& view = *facade.view;
    // Everything below hangs from this node or from one that replaces it. Where a case moves node
    // on, the fade, footer and conditions after the switch are delayed with it.
    node_ptr node = line.node_at(timing.t1);
    const UNIT_ID unit = UNIT_ID(so.a);
    const stratum::grid_rect_t rect = ordered_rect(so);
    // Moves so.held into the callback, so it can be used once; a second call would have nothing
    // left to hand over. No case calls it twice.
    auto release = [&] { return view.callback(std::move(so.held)); };
    // The value d picks how the unit arrives: 1 drops it from height 10, 2 and 3 play an effect
    // first, 5 plays its entry motion, and the rest just set it up, with a fade on top for 4.
    switch (so.d) {
    case 1:
        // The set-up is queued first because the height, subside and effect commands address the
        // unit it brings in.
        set_up_actor_as_ordered(so, facade, node);
        node->push(Interface::make_set_height_command(&view, unit, 10.0f))
            ->push(release())
            ->push(Interface::make_subside_command(&view, unit, 1.0))
            ->push(facade.play_singly_effect(41, nullptr, unit, &rect));
        break;
    case 2:
    case 3:
        node->push(facade.play_singly_effect(so.d == 2 ? 35 : 32, nullptr, unit, &rect))->push(release());
        // The actor comes 0.2 s after the effect has started. Because node now stands behind the
        // wait, the footer and conditions below wait as well and do not address a unit that is not
        // there yet.
        node = node->push(view.wait_time(0.2));
        set_up_actor_as_ordered(so, facade, node);
        break;
    case 5:
        set_up_actor_as_ordered(so, facade, node);
        node->push(facade.play_motion(unit, make_shared_u8string("ENTRY"), true, nullptr, 5, false, 0.0));
        break;
    default: {
        node->push(release());
        set_up_actor_as_ordered(so, facade, node);
        // The fade gets a token of its own, and the callback behind the one-second wait holds that
        // token until then.
        if (so.d == 4) {
            auto token = Interface::make_token();
            node->push(Interface::make_fade_command(&view, unit, token, Interface::timing_t{true},
                                                    Interface::timing_t{false}, -1, 0.0));
            node->push(view.wait_time(1.0))->push(view.callback(std::shared_ptr<void>(std::move(token))));
        }
        break;
    }
    }
    // A unit that came in hidden from the player's sight stays faded out while it is hidden.
    if (std::shared_ptr<void> owner = so.fade_owner.lock())
        node->push(facade.fade_actor(unit, owner, Interface::timing_t{true}, Interface::timing_t{false}, -1, 0.0));
    // The rules and the presentation have separate aura types; the three values are carried over
    // one by one in the same order.
    std::vector<Interface::aura_entry_t> auras;
    for (const act::aura_entry_t& entry : so.list_b) {
        Interface::aura_entry_t a;
        a.kind = entry.a;
        a.p0 = entry.b;
        a.p1 = entry.c;
        auras.push_back(a);
    }
    // Queued last, after the set-up in each case, since both commands need the unit to exist.
    node->push(facade.set_footer_number(unit, so.b, so.c, 0))
        ->push(facade.set_conditions(unit, so.list_a, std::move(auras)));
}

void erase_actor(erase_actor_t& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    auto& view = *facade.view;
    const UNIT_ID unit = UNIT_ID(so.unit);
    node_ptr node = line.node_at(so.at_reaction ? timing.t6 : timing.t1);
    // Written as a negation so that NaN, like zero and negative times, takes the branch that
    // removes the unit at once.
    if (!(so.fade_time > 0.0)) {
        node->push(facade.remove_actor(unit));
        return;
    }
    auto token = Interface::make_token();
    // One chain, in this order: start the fade, wait it out, remove the actor, let the token go.
    // The token goes last so that the fade keeps its owner for as long as the actor is there;
    // released earlier, it could end the fade with the unit still standing.
    node->push(Interface::make_fade_command(&view, unit, token, Interface::timing_t{false}, Interface::timing_t{false},
                                            -1, 0.0))
        ->push(view.wait_time(so.fade_time))
        ->push(facade.remove_actor(unit))
        ->push(view.callback(std::shared_ptr<void>(std::move(token))));
}

void erase_actors(erase_actors_t& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    auto& view = *facade.view;
    node_ptr node = line.node_at(so.at_reaction ? timing.t6 : timing.t1);
    // The callback takes over keep, and the removals are hung behind it. Without a keep they start
    // straight from the node.
    if (so.keep)
        node = node->push(view.callback(std::move(so.keep)));
    for (const uint32_t u : so.units) {
        const UNIT_ID unit = UNIT_ID(u);
        // With smoke the dust command comes before the removal in the same chain, because it still
        // refers to the unit. The units are separate branches, so none waits for another.
        if (so.smoke != 0)
            node->push(Interface::make_dust_command(&view, unit, so.smoke))->push(facade.remove_actor(unit));
        else
            node->push(facade.remove_actor(unit));
    }
}

void hide_actor(hide_actor_t& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    auto& view = *facade.view;
    const UNIT_ID unit = UNIT_ID(so.unit);
    node_ptr node = line.node_at(timing.t1);
    // With keep set, a new token is made, stored in the sub-order and tied to the actor. Otherwise
    // the fade below uses the token the sub-order already carries. The keep command is queued
    // ahead of the fade that shares its token.
    if (so.keep) {
        so.token = Interface::make_token();
        node->push(Interface::make_keep_with_actor_command(&view, unit, so.token));
    }
    node->push(Interface::make_fade_command(&view, unit, so.token, Interface::timing_t{so.channel_a},
                                            Interface::timing_t{so.channel_c}, -1, 0.0));
}

void modify_actor(modify_actor_s& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    auto& view = *facade.view;
    const UNIT_ID unit = UNIT_ID(so.unit);
    // At the origin the change lands at time 0, ahead of the action's own timing; otherwise at t1.
    // The footer is chained behind the body change.
    node_ptr node = line.node_at(so.at_origin ? 0.0 : timing.t1)
                        ->push(Interface::make_body_command(&view, unit, so.animation, so.animation_a,
                                                            so.animation_b, so.animation_value));
    // The footer shows either a number or a text: a text that is not empty takes the place of the
    // numbers.
    if (so.text.empty())
        node->push(facade.set_footer_number(unit, so.number, so.second_number, so.footer_kind));
    else
        node->push(facade.set_footer_text(unit, so.text));
}

void ignite_actor(ignite_actor_t& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    auto& view = *facade.view;
    node_ptr node = line.node_at(timing.t1);
    node->push(Interface::make_fade_in_out_command(&view, UNIT_ID(so.unit), so.fade_in, false));
    // The sound belongs to the fade-in, 0.1 s after it begins; with fade_in off it is not played
    // even if with_sound is set.
    if (so.with_sound && so.fade_in)
        node->push(view.wait_time(0.1))->push(view.play_se(L"sb050", 1.0f));
}

void set_pasive(set_pasive_so& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    line.node_at(timing.t1)->push(facade.set_state_motion(UNIT_ID(so.unit), so.passive_kind, so.flag_a, so.flag_b));
}

void actor_condition(actor_condition_so& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    // The finish flag wins if both flags are set: t8 for at_finish, t3 for at_end, t6 with
    // neither.
    const double moment = so.at_finish ? timing.t8 : so.at_end ? timing.t3 : timing.t6;
    line.node_at(moment)->push(facade.set_conditions(UNIT_ID(so.unit), so.conditions, auras_of(so.auras)));
}

void change_aura(change_aura_so& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    // Packed into an entry so that aura_of does the conversion for the view.
    const aura_entry_t entry{so.aura_kind, so.parameters[0], so.parameters[1]};
    line.node_at(timing.t6)->push(Interface::make_aura_command(facade.view, UNIT_ID(so.unit), aura_of(entry), so.on));
}

void change_face(change_face_so& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    line.node_at(timing.t3)->push(Interface::make_face_command(facade.view, UNIT_ID(so.unit), so.face));
}

void begin_hug(begin_hug_so& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    // A negative t1 is raised to 0, so -0.2 starts the hug at the beginning of the track. The
    // other unit is passed first and this one second; swapping them would swap their roles.
    line.node_at(timing.t1 < 0.0 ? 0.0 : timing.t1)
        ->push(Interface::make_hug_by_command(facade.view, UNIT_ID(so.other), UNIT_ID(so.unit), so.flag));
}

void end_hug(end_hug_so& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    const UNIT_ID unit = UNIT_ID(so.unit);
    // One chain, so the unit is put on its cell and turned before the hug is ended.
    line.node_at(timing.t1)
        ->push(Interface::make_move_to_cell_command(facade.view, unit, so.cell.x, so.cell.y))
        ->push(facade.set_actor_direction(unit, std::uint32_t(so.direction), false, false))
        ->push(facade.end_hug(unit));
}

// A unit that dashed or was pushed stands on its new cell when the action's motion ends; the camera
// follows only the player there.
void dash_actor(dash_actor_t& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    const UNIT_ID unit = UNIT_ID(so.actor_unit);
    node_ptr node = line.node_at(timing.t3);
    // The current look target is released before the camera is sent to the cell. Node moves on, so
    // the turn and the move to the cell come after the camera commands.
    if (so.follow_camera)
        node = node->push(facade.view->release_look_target())
                   ->push(facade.look_at_grid_point(float(so.cell.x), float(so.cell.y),
                                                    std::numeric_limits<float>::quiet_NaN()));
    node->push(facade.set_actor_direction(unit, std::uint32_t(so.direction), false, false))
        ->push(Interface::make_move_to_cell_command(facade.view, unit, so.cell.x, so.cell.y));
}

// ---- marker, scope and radar sub-orders

std::set<UNIT_ID> unit_set(const std::set<uint32_t>& units)
{
    // The sub-orders carry plain numbers and the facade takes UNIT_ID; the set is rebuilt because
    // the two set types do not convert into each other.
    std::set<UNIT_ID> out;
    for (const uint32_t u : units)
        out.insert(UNIT_ID(u));
    return out;
}

void scope(scope_so& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    line.node_at(timing.t6)->push(facade.show_scope(so.scope_kind, so.owner, so.at_once));
}

void marker(marker_so& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    // The markers change at t1 when tied to the first hit, otherwise at t6.
    line.node_at(so.at_first_hit ? timing.t1 : timing.t6)
        ->push(facade.update_markers(unit_set(so.units)));
}

// The facade is left unnamed because the hold command is made from the flag alone.
void marker_blind(marker_blind_so& so, interface_t&, timeline_t& line, const timing_t& timing)
{
    line.node_at(timing.t6)->push(Interface::make_marker_hold_command(so.blind));
}

void reset_marker(reset_marker_t& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    node_ptr node = line.node_at(timing.t1);
    // The state change, when there is one, goes in front of the reset in the same chain, so the
    // reset runs under the new state.
    if (so.set_state)
        node = node->push(facade.view->set_marker_state(so.state));
    node->push(facade.reset_markers(unit_set(so.units)));
}

void update_marker(update_marker_t& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    node_ptr node;
    // NaN means no delay was given and selects t1. A delay of 0 is something else: it runs at t8.
    // With t8 at 1.5 and a delay of 0.5 the update comes at 2.0.
    if (std::isnan(so.delay))
        node = line.node_at(timing.t1);
    else
        node = line.node_at(timing.t8)->push(facade.view->wait_time(so.delay));
    // As in reset_marker, the state is set before the command that depends on it.
    if (so.set_state)
        node = node->push(facade.view->set_marker_state(so.state));
    node->push(Interface::make_radar_update_command(facade.view, so.reveal));
}

void update_detect(update_detect_so& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    // The nearest representable time before a positive t1, so the state is in place ahead of the
    // commands queued at t1 itself, whichever sub-order was queued first. A t1 of 0 stays 0.
    line.node_at(std::nextafter(timing.t1, 0.0))->push(facade.view->set_marker_state(so.state));
}

void touch_ladar(touch_ladar_so& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    // The same smallest step ahead, here of t2, so the radar is touched just before what happens
    // at t2.
    line.node_at(std::nextafter(timing.t2, 0.0))->push(facade.view->touch_radar(so.cells));
}

void hide_marker(hide_marker_t& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    // An expired object means there is nothing left to hide the marker for, and no node is taken.
    // While it lives, the locked pointer goes with the command.
    std::shared_ptr<void> locked = so.object.lock();
    if (!locked)
        return;
    // A tenth of a second ahead of t1 but not before the start of the track: a t1 of 1.0 gives
    // 0.9, a t1 of 0.05 gives 0.
    line.node_at(std::max(timing.t1 - 0.1, 0.0))
        ->push(Interface::make_marker_hide_command(facade.view, UNIT_ID(so.unit), locked));
}

// ---- panel and value sub-orders

void show_consumed(show_consumed_t& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    // Each value has a mark for "not changed": NaN for hp and dp, INT32_MIN for mp and tp. Those
    // present are queued as separate branches at t0, so any mixture works.
    node_ptr node = line.node_at(timing.t0);
    if (!std::isnan(so.hp))
        node->push(facade.set_pc_hp(so.hp, so.hp_max, false));
    if (so.mp != INT32_MIN)
        node->push(facade.view->set_mp(so.mp, so.mp_max, false));
    if (so.tp != INT32_MIN)
        node->push(facade.set_tp(UNIT_ID(so.unit), so.tp, so.tp_second, false));
    // The NaN test has to stand before the cast, since converting NaN to an integer is undefined.
    if (!std::isnan(so.dp))
        node->push(facade.view->update_dp_values(std::int32_t(so.dp), false));
    // The spoken lines have a node of their own, 0.25 s after t3, and so do not depend on which
    // values were shown.
    if (so.voices)
        line.node_at(timing.t3 + 0.25)
            ->push(facade.speak_lines(lines_of(*so.voices), {}));
}

// The player panel or the unit's valet panel by the routing bits of a flag word, then the footer.
void route_hp(const node_ptr& node, interface_t& facade, uint32_t flags, UNIT_ID unit, double hp, double hp_max,
              int32_t footer_flag)
{
    // The player test comes first, so a unit that passes it does not reach the valet panel even
    // with bit 2 set. A unit matching neither gets the footer number alone, which is queued in
    // each case.
    if (unit::is_player_type(flags))
        node->push(facade.set_pc_hp(hp, hp_max, false));
    else if (flags & 2)
        node->push(facade.set_valet_hp(unit, hp, hp_max, false));
    node->push(facade.set_footer_number(unit, hp, hp_max, footer_flag));
}

void show_hp(show_hp_t& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    // At the origin the panels show the value from time 0, otherwise at t8.
    route_hp(line.node_at(so.at_origin ? 0.0 : timing.t8), facade, so.flags_word, UNIT_ID(so.unit), so.hp, so.hp_max,
             so.footer_flag);
}

void show_dp(show_dp_t& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    line.node_at(timing.t8)->push(facade.view->update_dp_values(so.dp, false));
}

void show_tp(show_tp_t& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    // Unlike show_consumed, which passes false, this hands its own flag on as the last argument.
    line.node_at(timing.t8)->push(facade.set_tp(UNIT_ID(so.unit), so.tp, so.tp_second, so.flag));
}

void show_levelup(show_levelup_t& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    const UNIT_ID unit = UNIT_ID(so.unit);
    node_ptr node = line.node_at(timing.t8);
    // True for a unit with either of the two lowest bits set; it decides about the pop-up, not
    // about which panel is used.
    const bool routed = (so.flags & 3) != 0;
    if (unit::is_player_type(so.flags)) {
        // Node moves on to the level command, so the hit points, the pop-up and the footer all
        // follow the new level.
        node = node->push(facade.set_pc_level(so.level));
        node->push(facade.set_pc_hp(so.hp, so.hp_max, false));
    } else if (so.flags & 2) {
        // The same order for a valet: with flags 2, and no match in the player test, the valet's
        // level is set first and its hit points after it.
        node = node->push(facade.view->set_valet_level(unit, so.level));
        node->push(facade.set_valet_hp(unit, so.hp, so.hp_max, false));
    }
    // The pop-up needs both a routed unit and at least one mark. Other units that level up just
    // have their footer number refreshed.
    if (routed && so.marks > 0)
        node->push(facade.pop_levelup(so.rect, unit, so.with_sound));
    node->push(facade.set_footer_number(unit, so.hp, so.hp_max, so.footer_flag));
}

void add_valet_cockpit(add_valet_cockpit_so& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    // The cockpit is added at t6, described by the same sub-order and tied to its owner.
    line.node_at(timing.t6)->push(facade.add_valet_cockpit(valet_spec_of(so, so.unit), so.owner));
}

// ---- HUD overlay sub-orders

void show_alert(show_alert_so& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    // This and the three overlay changes after it take effect at t1.
    line.node_at(timing.t1)->push(facade.view->show_alert(so.on));
}

void show_anacoustic(show_anacoustic_so& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    line.node_at(timing.t1)->push(facade.view->show_anacoustic(so.on));
}

void show_loss(show_loss_so& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    line.node_at(timing.t1)->push(facade.show_loss(so.flag, false));
}

void show_dark(show_dark_so& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    line.node_at(timing.t1)->push(facade.view->set_darkness(so.key, so.level));
}

// The valet's turn mark: the rules still write it, the view shows nothing for it.
void show_valet_turn(show_valet_turn_t&, interface_t&, timeline_t&, const timing_t&) {}

void the_world(the_world_so& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    // Every live actor takes a new field-wide state; actors made later take it along too. The
    // battle's time stop keeps it: the world moves again when the time stop ends.
    auto* battle = static_cast<system_t*>(const_cast<void*>(so.system));
    Interface::implement_t* view = facade.view;
    // The lambda runs when the track reaches t3, so the battle and the view, held as bare
    // pointers, must still exist then. If the battle, the state or the view's core is missing,
    // nothing is kept for the time stop.
    line.node_at(timing.t3)->push(
        Interface::make_field_state_command(view, [battle, view](std::shared_ptr<void>& state) {
            if (battle && state && view->core)
                keep_while_time_stopped(*battle, *view->core, state);
        }));
}

// The bare table, created empty at the first call. Readers go through filled(), which makes sure
// the entries are there; just the registration code writes to it.
std::unordered_map<std::type_index, suborder_run_t>& suborder_bodies()
{
    static std::unordered_map<std::type_index, suborder_run_t> table;
    return table;
}

// Each show_log_t<N> is a class of its own with its own key, so the fold adds one entry for each
// N, all leading to show_log.
template <int... N> void add_logs(std::integer_sequence<int, N...>)
{
    (suborder_bodies().emplace(std::type_index(typeid(show_log_t<N>)),
                               [](suborder_t& s, interface_t& f, timeline_t& l, const timing_t& t) {
                                   show_log(static_cast<show_log_t<0>&>(s), f, l, t);
                               }),
     ...);
}

// For class templates that share a base: one body written for the base serves each listed N. The
// first cast goes down to the exact class, the second up to the base the body takes. The numbers
// are given one by one because they need not be consecutive.
template <template <int> class S, class Base, int... N>
void add_family(void (*body)(Base&, interface_t&, timeline_t&, const timing_t&))
{
    (suborder_bodies().emplace(std::type_index(typeid(S<N>)),
                               [body](suborder_t& s, interface_t& f, timeline_t& l, const timing_t& t) {
                                   body(static_cast<Base&>(static_cast<S<N>&>(s)), f, l, t);
                               }),
     ...);
}

// The full list of what can be played. A new sub-order class needs a line here, or run_suborder
// logs it and skips it.
void fill_table()
{
    // A sequence of 9 covers the numbers 0 to 8.
    add_logs(std::make_integer_sequence<int, 9>{});
    add_family<shows_so, show_hide_so<shows_entry_t>, 0, 3>(&shows);
    add_family<hides_so, show_hide_so<hides_entry_t>, 0, 5, 7>(&hides);
    // add takes the class from the body's parameter, so each number used needs its own
    // instantiation and its own line.
    add(&discard_object<0>);
    add(&discard_object<2>);
    add(&discard_object<3>);
    add(&discard_object<4>);
    add(&discard_object<6>);
    add(&discard_object<7>);
    add(&burn_item<0>);
    add(&burn_item<3>);
    add(&burn_item<6>);
    add(&discard_objects<0>);
    add(&discard_objects<4>);
    add(&shake);
    add(&singly);
    add(&flash_unit);
    add(&effect);
    add(&sound);
    add(&footer);
    add(&add_actor);
    add(&erase_actor);
    add(&erase_actors);
    add(&hide_actor);
    add(&modify_actor);
    add(&ignite_actor);
    add(&set_pasive);
    add(&actor_condition);
    add(&change_aura);
    add(&change_face);
    add(&begin_hug);
    add(&end_hug);
    add(&dash_actor);
    add(&scope);
    add(&marker);
    add(&marker_blind);
    add(&reset_marker);
    add(&update_marker);
    add(&update_detect);
    add(&touch_ladar);
    add(&hide_marker);
    add(&show_consumed);
    add(&show_hp);
    add(&show_dp);
    add(&show_tp);
    add(&show_levelup);
    add(&add_valet_cockpit);
    add(&show_alert);
    add(&show_anacoustic);
    add(&show_loss);
    add(&show_dark);
    add(&the_world);
    // The body is empty, but the entry still matters: with it the class counts as having a body
    // and is not reported as skipped.
    add(&show_valet_turn);
    add(&present_defeat_like_so);
    // The combination of two units.
    add(&present_combine);
}

const std::unordered_map<std::type_index, suborder_run_t>& filled()
{
    // The initialiser of a static runs once, so the table is filled at the first call and later
    // calls just return it.
    static const bool once = [] {
        fill_table();
        return true;
    }();
    (void)once;
    return suborder_bodies();
}

void run_suborder(suborder_t& so, interface_t& facade, timeline_t& line, const timing_t& timing)
{
    const auto& table = filled();
    // Taken from the reference, so this is the object's dynamic class. The match is exact: an
    // entry for a base class does not catch the classes derived from it.
    const std::type_index type(typeid(so));
    const auto found = table.find(type);
    if (found != table.end()) {
        found->second(so, facade, line, timing);
        return;
    }
    // A class the presentation cannot play yet: said once a class, not once an action.
    static std::set<std::type_index> told;
    if (told.insert(type).second)
        log_printf_utf8("a sub-order of class %s has no presentation and is skipped\n", type.name());
}

} // namespace

// Asking is enough to fill the table, so this works before the hook is installed.
bool has_suborder_body(const std::type_index& type)
{
    return filled().count(type) != 0;
}

// Sets the hook and nothing more; the table is filled later, by the first sub-order run or the
// first query.
void install_suborder_bodies()
{
    suborder_body_hook() = &run_suborder;
}

} // namespace tovel::battle::act
