// Actor orders (a unit's body appears, leaves, flashes, changes) and the log, voice, effect and
// item orders.
#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>

#include "battle/act/orders.h"
#include "battle_view/act/bodies.h"
#include "battle_view/actor/creators.h"
#include "battle_view/actor/singly.h"
#include "battle/unit/unit.h"
#include "foundation/log/debug_log.h"

namespace tovel::battle::act {

namespace {

using Interface::interface_t;
using Interface::UNIT_ID;

// Everything here hangs off `pred`, and `pred` itself is returned, so the orders after this one
// start without waiting for the entrance. Without a unit nothing is queued.
node_ptr add_unit_actor(add_unit_actor_t& order, interface_t& facade, const node_ptr& pred)
{
    if (!order.unit_ref)
        return pred;
    unit::unit_t& unit = *order.unit_ref;
    node_ptr made = set_up_actor_as_ordered(order, facade, pred);
    // The entrance chain runs after the set-up's node, since its commands address the actor by the
    // unit's serial: lift to height 10, sink for one second, then effect 41 over the ordered
    // cells.
    if (order.entrance == 1 && made) {
        const UNIT_ID id = UNIT_ID(unit.serial);
        const auto rect = ordered_rect(order);
        made->push(Interface::make_set_height_command(facade.view, id, 10.0f))
            ->push(Interface::make_subside_command(facade.view, id, 1.0))
            ->push(facade.play_singly_effect(41, nullptr, id, &rect));
    }
    return pred;
}

node_ptr del_unit_actor(del_unit_actor_t& order, interface_t& facade, const node_ptr& pred)
{
    const UNIT_ID unit = UNIT_ID(order.target);
    auto& view = *facade.view;
    // The negated test sends zero, negative and NaN fade times down the immediate path, which
    // needs no token.
    if (!(order.fade_time > 0.0)) {
        pred->push(facade.remove_actor(unit));
        return pred;
    }
    // The closing callback holds a reference to the fade's token until the removal has run, so the
    // token isn't given up while the actor is still on the field. The move has to stay in the last
    // link, because the fade command is handed the same token first.
    auto token = Interface::make_token();
    pred->push(Interface::make_fade_command(&view, unit, token, Interface::timing_t{false}, Interface::timing_t{false},
                                            -1, order.fade_time))
        ->push(view.wait_time(order.fade_time))
        ->push(facade.remove_actor(unit))
        ->push(view.callback(std::shared_ptr<void>(std::move(token))));
    return pred;
}

// Unlike most bodies here, this one returns its last node: the following orders wait until the
// unit has been moved to its cell, turned and let go, in that order.
node_ptr end_hug(end_hug_t& order, interface_t& facade, const node_ptr& pred)
{
    const UNIT_ID unit = UNIT_ID(order.target);
    return pred->push(facade.move_to_cell(unit, order.cell.x, order.cell.y))
        ->push(facade.set_actor_direction(unit, std::uint32_t(order.direction), false, false))
        ->push(facade.end_hug(unit));
}

node_ptr flash_unit(flash_unit_t& order, interface_t& facade, const node_ptr& pred)
{
    pred->push(Interface::make_singly_effect_at_actor_command(facade.view, 25, &facade, UNIT_ID(order.target)));
    return pred;
}

node_ptr set_passive(set_passive_t& order, interface_t& facade, const node_ptr& pred)
{
    pred->push(facade.set_state_motion(UNIT_ID(order.target), order.state, order.flag_a, order.flag_b));
    return pred;
}

// The delay only shifts the start of this motion. `pred` is returned, so later orders neither wait
// for the delay nor for the motion.
node_ptr dead_anime(dead_anime_t& order, interface_t& facade, const node_ptr& pred)
{
    const UNIT_ID unit = UNIT_ID(order.target);
    auto token = Interface::make_token();
    node_ptr start = pred;
    if (order.delay > 0.0)
        start = pred->push(facade.view->wait_time(order.delay));
    // The command holds the token until it has run on the actor; the motion ends with it.
    start->push(facade.play_state_motion(unit, 7, token, nullptr, false))
        ->push(Interface::on_actor(facade.view, unit,
                                   [held = std::shared_ptr<void>(std::move(token))](Interface::actor_t&) mutable {
                                       held.reset();
                                   }));
    return pred;
}

node_ptr modify_actor(modify_actor_t& order, interface_t& facade, const node_ptr& pred)
{
    const UNIT_ID unit = UNIT_ID(order.target);
    auto& view = *facade.view;
    // The smallest positive double: a fast change keeps the same chain of nodes, but its waits
    // take practically no time.
    const double tiny = std::numeric_limits<double>::denorm_min();
    node_ptr node = pred;
    // The fade test is made while the order is being performed, not when the chain plays. A fading
    // actor changes without effects, sound or the first wait, unless the order skips the check;
    // `no_effects` wins over both.
    if (!order.no_effects && (order.skip_fade_check || !facade.is_actor_fading(unit))) {
        for (const std::int32_t effect : {40, 41, 42, 43})
            node = node->push(facade.play_singly_effect(effect, nullptr, unit, &order.rect));
        node = node->push(view.play_se(L"sc112", 1.0f));
        node = node->push(view.wait_time(order.fast ? tiny : 0.5));
    }
    // The unit takes its new body (record, scale, opacity and marker kind).
    node = node->push(Interface::make_body_command(&view, unit, order.animation, order.animation_a, order.animation_b,
                                                   order.animation_value));
    // An empty text selects the number form of the footer, so a text order can't be used to blank
    // it.
    if (order.footer_text.empty())
        node = node->push(facade.set_footer_number(unit, order.footer_a, order.footer_b,
                                                                order.footer_kind));
    else
        node = node->push(facade.set_footer_text(unit, order.footer_text));
    // This wait closes the chain but isn't returned, so it doesn't hold up the orders that follow.
    node->push(view.wait_time(order.fast ? tiny : 0.3));
    return pred;
}

node_ptr actor_condition(actor_condition_t& order, interface_t& facade, const node_ptr& pred)
{
    pred->push(facade.set_conditions(UNIT_ID(order.target), order.conditions, auras_of(order.auras)));
    return pred;
}

node_ptr change_aura(change_aura_t& order, interface_t& facade, const node_ptr& pred)
{
    pred->push(Interface::make_aura_command(facade.view, UNIT_ID(order.target), aura_of(order.aura), order.on));
    return pred;
}

node_ptr change_face(change_face_t& order, interface_t& facade, const node_ptr& pred)
{
    pred->push(Interface::make_face_command(facade.view, UNIT_ID(order.target), order.face));
    return pred;
}

// Sound and effect start together at `pred`; the half-second wait is what gets returned, so the
// following orders begin 0.5 s after them.
node_ptr mirror(mirror_t& order, interface_t& facade, const node_ptr& pred)
{
    // Inside a context the running movement segment is dropped (kind, group, last node and moved
    // units), so later orders don't continue it, and the target is noted in `no_hold`. Outside a
    // context there is no such state and only the presentation is queued.
    if (execute_context_t* context = performing_context(order)) {
        context->segment_kind = 0;
        context->segment_group = 0;
        context->segment_last.reset();
        context->moved_units.clear();
        context->no_hold = std::int32_t(order.target);
    }
    pred->push(facade.view->play_se(L"ef906", 1.0f));
    pred->push(facade.play_singly_effect(46, nullptr, UNIT_ID(order.target), &order.rect));
    return pred->push(facade.view->wait_time(0.5));
}

node_ptr footer(footer_t& order, interface_t& facade, const node_ptr& pred)
{
    pred->push(facade.set_footer_text(UNIT_ID(order.target), order.text));
    return pred;
}

node_ptr log(log_t& order, interface_t& facade, const node_ptr& pred)
{
    // A positive delay puts a wait in front of the log line; zero or less logs directly at `pred`.
    // In both cases the order list goes on from `pred`.
    node_ptr start = pred;
    if (order.delay > 0.0)
        start = pred->push(facade.view->wait_time(order.delay));
    start->push(facade.log_unless(nullptr, order.serial, order.text, order.source));
    return pred;
}

node_ptr speak(speak_t& order, interface_t& facade, const node_ptr& pred)
{
    // The voices are optional: a null list queues nothing.
    if (order.voices)
        pred->push(facade.speak_lines(lines_of(*order.voices), {}));
    return pred;
}

// Sound and voices both hang off `pred`, so they start together, and either may be empty without
// affecting the other.
node_ptr se_speak(se_speak_t& order, interface_t& facade, const node_ptr& pred)
{
    if (!order.sound.empty())
        pred->push(facade.play_se(order.sound, 1.0f));
    if (!order.voices.empty())
        pred->push(facade.speak_lines(lines_of(order.voices), {}));
    return pred;
}

node_ptr singly(singly_od& order, interface_t& facade, const node_ptr& pred)
{
    node_ptr start = pred;
    if (order.delay > 0.0)
        start = pred->push(facade.view->wait_time(order.delay));
    start->push(facade.play_singly_effect(order.effect, &order.first_rect, UNIT_ID(order.target), &order.second_rect));
    return pred;
}

node_ptr pop_item(pop_item_t& order, interface_t& facade, const node_ptr& pred)
{
    pred->push(facade.view->pop_image(std::int32_t(order.item_kind), order.cell.x, order.cell.y, order.flag ? 2 : 1, 0));
    return pred;
}

node_ptr add_valet_cockpit(add_valet_cockpit_t& order, interface_t& facade, const node_ptr& pred)
{
    pred->push(facade.add_valet_cockpit(valet_spec_of(order, order.target), order.owner));
    return pred;
}

} // namespace

// Converts one aura of the battle side to the presentation's form; both parameters are narrowed to
// float there.
Interface::aura_entry_t aura_of(const aura_entry_t& a)
{
    Interface::aura_entry_t out;
    out.kind = a.a;
    out.p0 = float(a.b);
    out.p1 = float(a.c);
    return out;
}

std::vector<Interface::aura_entry_t> auras_of(const std::vector<aura_entry_t>& auras)
{
    std::vector<Interface::aura_entry_t> out;
    out.reserve(auras.size());
    for (const auto& a : auras)
        out.push_back(aura_of(a));
    return out;
}

std::vector<Interface::voice_line_t> lines_of(const std::vector<voice_entry_t>& voices)
{
    std::vector<Interface::voice_line_t> lines;
    for (const auto& v : voices)
        lines.push_back({std::int32_t(v.unit), v.group, v.situation});
    return lines;
}

namespace {

// Puts a unit's place and direction back when it goes, also when the presentation throws.
struct unit_place_guard_t {
    unit::unit_t& unit;
    std::int32_t x, z, x_end, z_end, dir;
    explicit unit_place_guard_t(unit::unit_t& u)
        : unit(u), x(u.x), z(u.z), x_end(u.x_end), z_end(u.z_end), dir(u.dir)
    {
    }
    ~unit_place_guard_t()
    {
        unit.x = x;
        unit.z = z;
        unit.x_end = x_end;
        unit.z_end = z_end;
        unit.dir = dir;
    }
};

} // namespace

// The rectangle keeps the unit's present extent and moves it to the order's cell: a unit spanning
// x 2 to 3 and z 5 to 5, ordered at (4, 7), gives {4, 7, 5, 7}. The ends are inclusive as the
// unit's are.
stratum::grid_rect_t ordered_rect(const base_add_unit_actor_t& order)
{
    if (!order.unit_ref)
        return {};
    const unit::unit_t& unit = *order.unit_ref;
    return {order.cell_x, order.cell_y, order.cell_x + (unit.x_end - unit.x), order.cell_y + (unit.z_end - unit.z)};
}

node_ptr set_up_actor_as_ordered(base_add_unit_actor_t& order, interface_t& facade, const node_ptr& node)
{
    if (!order.unit_ref)
        return node;
    unit::unit_t& unit = *order.unit_ref;
    const unit_place_guard_t guard(unit);
    // Both ends must be computed before `x` and `z` are overwritten, as they need the old extent.
    // With x 2, x_end 3 and cell 6 the end becomes 7; with `x` set first it would come out as 6 +
    // (3 - 6) = 3.
    unit.x_end = order.cell_x + (unit.x_end - unit.x);
    unit.z_end = order.cell_y + (unit.z_end - unit.z);
    unit.x = order.cell_x;
    unit.z = order.cell_y;
    unit.dir = order.direction;
    const auto& maker = add_actor_maker();
    // With no maker installed the set-up is skipped and the chain continues from the node passed
    // in.
    if (!maker)
        return node;
    // A set-up that fails leaves the unit where it stood (the guard puts it back) and the rest of
    // the order list playing.
    try {
        // The unit stands at the ordered place only during this call; the guard restores it on
        // return. Whatever the maker needs of the place must be read here, not by a command that
        // runs later.
        return maker(facade, node, unit);
    } catch (const std::exception& e) {
        log_printf_utf8("the actor of unit %08x could not be set up: %s\n", unsigned(unit.serial), e.what());
    } catch (...) {
        log_printf_utf8("the actor of unit %08x could not be set up\n", unsigned(unit.serial));
    }
    return node;
}

// The order class is deduced from each body's first parameter and becomes the table key. A second
// body for the same class would replace the first.
void add_actor_bodies(body_table_t& table)
{
    table.perform(&add_unit_actor);
    table.perform(&del_unit_actor);
    table.perform(&end_hug);
    table.perform(&flash_unit);
    table.perform(&set_passive);
    table.perform(&dead_anime);
    table.perform(&modify_actor);
    table.perform(&actor_condition);
    table.perform(&change_aura);
    table.perform(&change_face);
    table.perform(&mirror);
    table.perform(&footer);
    table.perform(&log);
    table.perform(&speak);
    table.perform(&se_speak);
    table.perform(&singly);
    table.perform(&pop_item);
    table.perform(&add_valet_cockpit);
}

} // namespace tovel::battle::act
