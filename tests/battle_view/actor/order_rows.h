// The order classes of the presentation, one row a class, and the sub-order classes, each played
// inside an otherwise empty action of unit 10: the table that the headless test and the window
// test both play, each row alone on a fresh view until idle.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/orders.h"
#include "battle/act/suborders.h"
#include "battle/floor/grid_types.h"
#include "engine/core/adv_host.h"
#include "engine/core/core.h"
#include "engine/core/frame_record.h"
#include "foundation/strings/shared_string.h"

namespace act = tovel::battle::act;

namespace order_table {

// A frame of `dt` with the run and input flags; then the scene host (when given) runs its
// requests in order, as the battle's script takes them.
inline void play_frame(tovel::core::core_t& core, tovel::core::has_adv_t* scenes, double dt = 1.0 / 60.0)
{
    // The record is made anew for each frame, with both times equal to `dt`, as nothing is paused
    // here.
    tovel::core::frame_record_t record;
    record.time = dt;
    record.advance_time = dt;
    record.running = 1;
    record.input_enabled = 1;
    record.top = 1;
    core.advance_nodes().advance_all(record);
    // The queue is looked at again after each request, so one that a callback adds is still run
    // within this frame.
    while (scenes && !scenes->requests.empty()) {
        // The request is moved out and popped before its callbacks run; they may then add to the
        // queue without disturbing the one being played.
        auto request = std::move(scenes->requests.front());
        scenes->requests.pop_front();
        // Either callback may be unset, so each is tested; the start comes before the completion.
        if (request.start)
            request.start();
        if (request.completion)
            request.completion();
    }
}

// Needs a class that can be built without arguments; log_t, made from a text, has its own row for
// that reason. Without `fill` the order keeps its default values.
template <class O> act::order_ptr make(std::function<void(O&)> fill = {})
{
    auto o = std::make_shared<O>();
    if (fill)
        fill(*o);
    return o;
}

// A row holds a recipe and not an order: each call of `make` builds a new one, so a row can be
// played again without traces of the last run. The type need not be unique in the table, as
// "combine_t" and "combine_t placed" share one; the name tells them apart.
struct row_t {
    // Not copied, so it has to outlive the row; the tables pass string literals.
    const char* name;
    // For a sub-order row this is the sub-order's class, although `make` returns an action.
    std::type_index type;
    std::function<act::order_ptr()> make;
    // A sub-order class, played inside an otherwise empty action of unit 10.
    bool suborder = false;
};

// O is named by the caller, which lets a generic lambda such as [](auto& o) turn into the
// std::function. `fill` is captured by value because the row outlives this call.
template <class O> row_t row(const char* name, std::function<void(O&)> fill = {})
{
    return {name, std::type_index(typeid(O)), [fill] { return make<O>(fill); }};
}

// Gives the constructor its text, which make<O>() cannot do; the order is still built anew on each
// call.
inline row_t log_row()
{
    return {"log_t", std::type_index(typeid(act::log_t)),
            [] { return act::order_ptr(std::make_shared<act::log_t>(make_shared_wstring(L"line"))); }};
}

// The far edges lie one past the cell: (1, 2) gives {1, 2, 2, 3}, a rectangle one cell wide and
// one high.
inline tovel::stratum::grid_rect_t cell_rect(int x, int y) { return {x, y, x + 1, y + 1}; }

inline std::shared_ptr<act::action_t> action_of(std::uint32_t unit)
{
    auto a = std::make_shared<act::action_t>();
    a->user.unit = unit;
    // Before, after and actor rectangle are all cell (1, 2), so the action by itself moves nobody
    // and what is seen comes from the sub-order.
    a->user.rect_before = a->user.rect_after = a->actor_rect = cell_rect(1, 2);
    return a;
}

// The form for sub-orders that need their own construction. `make_so` is kept in the row and
// called once per action, so it has to return a new object each time.
template <class S> row_t suborder_row(const char* name, std::function<std::unique_ptr<S>()> make_so)
{
    return {name, std::type_index(typeid(S)),
            [make_so] {
                // Action and sub-order are built together on each call; the action then owns the
                // sub-order through its unique_ptr.
                auto a = action_of(10);
                a->suborders.push_back(make_so());
                return act::order_ptr(a);
            },
            true};
}

// The form for sub-orders with a default constructor, and the one chosen when only a name is
// given, since the other has no default for its second argument.
template <class S> row_t suborder_row(const char* name, std::function<void(S&)> fill = {})
{
    // Naming the std::function type with a unique_ptr result selects the overload above; the
    // lambda holds its own copy of `fill`.
    return suborder_row<S>(name, std::function<std::unique_ptr<S>()>([fill] {
                               auto so = std::make_unique<S>();
                               if (fill)
                                   fill(*so);
                               return so;
                           }));
}

// Covers the show_log_t family, whose constructors differ: number 0 takes one more argument in
// front of the text.
template <int N> row_t log_suborder_row(const char* name)
{
    return suborder_row<act::show_log_t<N>>(name, std::function<std::unique_ptr<act::show_log_t<N>>()>([] {
        // The choice has to be made while compiling: with a plain `if`, both constructor calls
        // would have to fit every N. The weak_ptr passed is empty, so locking it gives null.
        if constexpr (N == 0)
            return std::make_unique<act::show_log_t<0>>(0, make_shared_wstring(L"line"), std::weak_ptr<void>());
        else
            return std::make_unique<act::show_log_t<N>>(make_shared_wstring(L"line"), std::weak_ptr<void>());
    }));
}

// The sub-orders of an action, one row a class.
inline std::vector<row_t> suborder_rows()
{
    // Each call makes a separate token, so the two in discard_objects_t<0> are different objects.
    // The fill lambdas copy `held` and call it when the order is built, which gives every order
    // tokens of its own.
    auto held = [] { return std::make_shared<int>(3); };
    return {
        log_suborder_row<0>("show_log_t<0>"), log_suborder_row<1>("show_log_t<1>"),
        log_suborder_row<2>("show_log_t<2>"), log_suborder_row<3>("show_log_t<3>"),
        log_suborder_row<4>("show_log_t<4>"), log_suborder_row<5>("show_log_t<5>"),
        log_suborder_row<6>("show_log_t<6>"), log_suborder_row<7>("show_log_t<7>"),
        log_suborder_row<8>("show_log_t<8>"),
        suborder_row<act::shows_so<0>>("shows_so<0>", [](auto& so) { so.entries.push_back({10, {}}); }),
        suborder_row<act::shows_so<3>>("shows_so<3>"),
        suborder_row<act::hides_so<0>>("hides_so<0>", [](auto& so) { so.entries.push_back({10, 0.5, {}}); }),
        suborder_row<act::hides_so<5>>("hides_so<5>"),
        suborder_row<act::hides_so<7>>("hides_so<7>"),
        suborder_row<act::discard_object_t<0>>("discard_object_t<0>", [held](auto& so) { so.object = held(); }),
        suborder_row<act::discard_object_t<2>>("discard_object_t<2>", [held](auto& so) { so.object = held(); }),
        suborder_row<act::discard_object_t<3>>("discard_object_t<3>", [held](auto& so) { so.object = held(); }),
        suborder_row<act::discard_object_t<4>>("discard_object_t<4>", [held](auto& so) { so.object = held(); }),
        suborder_row<act::discard_object_t<6>>("discard_object_t<6>"),
        suborder_row<act::discard_object_t<7>>("discard_object_t<7>", [held](auto& so) { so.object = held(); }),
        suborder_row<act::discard_objects_t<0>>("discard_objects_t<0>",
                                                [held](auto& so) { so.objects = {held(), held()}; }),
        suborder_row<act::discard_objects_t<4>>("discard_objects_t<4>", [held](auto& so) { so.objects = {held()}; }),
        suborder_row<act::shake_so>("shake_so", [](auto& so) {
            so.amplitude = 0.2;
            so.duration = 0.4;
            so.lead = 0.5;
        }),
        suborder_row<act::singly_so>("singly_so", [](auto& so) {
            so.effect = 25;
            so.second_unit = 10;
            // Both rectangles are the cell that action_of() gives unit 10, so the two ends of the
            // effect coincide.
            so.first_rect = so.second_rect = cell_rect(1, 2);
            so.offset = -0.1;
        }),
        suborder_row<act::flash_unit_so>("flash_unit_so", [](auto& so) {
            so.effect = 25;
            // The unit is both ends of the flash, so the row needs no second unit on the field.
            so.first_unit = so.second_unit = 10;
            so.first_rect = so.second_rect = cell_rect(1, 2);
        }),
        suborder_row<act::effect_so>("effect_so", [](auto& so) {
            so.effect = 1;
            so.first_unit = so.second_unit = 10;
            so.first_rect = so.second_rect = cell_rect(1, 2);
        }),
        suborder_row<act::sound_so>("sound_so", [](auto& so) { so.name = make_shared_u8string("se001"); }),
        suborder_row<act::footer_so>("footer_so", [](auto& so) {
            so.unit = 10;
            so.text = make_shared_wstring(L"text");
        }),
        suborder_row<act::add_actor_t>("add_actor_t", [held](auto& so) {
            so.a = 20;
            so.d = 2;
            // The order's own list holds the token, which is made with the order and has no other
            // owner here.
            so.held.push_back(held());
        }),
        suborder_row<act::erase_actor_t>("erase_actor_t", [](auto& so) {
            so.unit = 10;
            so.fade_time = 0.25;
        }),
        suborder_row<act::erase_actors_t>("erase_actors_t", [held](auto& so) {
            so.units = {10};
            // A token made for this order alone, with no copy left in the table.
            so.keep = held();
            so.smoke = 1;
        }),
        // With keep set the actor itself holds the token: that one is not a kept token.
        suborder_row<act::hide_actor_t>("hide_actor_t", [held](auto& so) {
            so.unit = 10;
            so.token = held();
            so.channel_a = true;
        }),
        suborder_row<act::modify_actor_s>("modify_actor_s", [](auto& so) { so.unit = 10; }),
        suborder_row<act::ignite_actor_t>("ignite_actor_t", [](auto& so) {
            so.unit = 10;
            so.fade_in = true;
            so.with_sound = true;
        }),
        suborder_row<act::set_pasive_so>("set_pasive_so", [](auto& so) { so.unit = 10; }),
        suborder_row<act::actor_condition_so>("actor_condition_so", [](auto& so) { so.unit = 10; }),
        suborder_row<act::change_aura_so>("change_aura_so", [](auto& so) { so.unit = 10; }),
        suborder_row<act::change_face_so>("change_face_so", [](auto& so) { so.unit = 10; }),
        suborder_row<act::begin_hug_so>("begin_hug_so", [](auto& so) { so.unit = 10; }),
        suborder_row<act::end_hug_so>("end_hug_so", [](auto& so) {
            so.unit = 10;
            // The same cell as in action_of(), so the unit's place agrees with its action.
            so.cell = {1, 2};
        }),
        suborder_row<act::burn_item_t<0>>("burn_item_t<0>", [](auto& so) {
            // The cell next to the unit's own (1, 2), in the same row.
            so.cell = {2, 2};
            so.item_kind = 1;
        }),
        suborder_row<act::burn_item_t<3>>("burn_item_t<3>", [](auto& so) { so.flag = 1; }),
        suborder_row<act::burn_item_t<6>>("burn_item_t<6>"),
        suborder_row<act::dead_to_hide_like_so>("dead_to_hide_like_so", [](auto& so) {
            so.unit = 10;
            so.full = true;
        }),
        suborder_row<act::show_valet_turn_t>("show_valet_turn_t"),
        suborder_row<act::dash_actor_t>("dash_actor_t", [](auto& so) {
            // Both ids name unit 10, the one the action belongs to.
            so.unit = so.actor_unit = 10;
            // Two columns and one row away from the action's cell (1, 2), so the dash has a way to
            // go.
            so.cell = {3, 3};
        }),
        suborder_row<act::scope_so>("scope_so"),
        suborder_row<act::marker_so>("marker_so", [](auto& so) { so.units = {10}; }),
        suborder_row<act::marker_blind_so>("marker_blind_so"),
        suborder_row<act::reset_marker_t>("reset_marker_t", [](auto& so) { so.set_state = true; }),
        suborder_row<act::update_marker_t>("update_marker_t", [](auto& so) { so.delay = 0.1; }),
        suborder_row<act::update_detect_so>("update_detect_so"),
        suborder_row<act::touch_ladar_so>("touch_ladar_so", [](auto& so) { so.cells = {0, 5}; }),
        suborder_row<act::hide_marker_t>("hide_marker_t", [](auto& so) { so.unit = 10; }),
        suborder_row<act::show_consumed_t>("show_consumed_t", [](auto& so) {
            so.unit = 10;
            so.mp = 3;
            so.mp_max = 10;
            // A value with a fraction, where the other amounts of this row are whole.
            so.dp = 7.9f;
        }),
        suborder_row<act::show_hp_t>("show_hp_t", [](auto& so) {
            so.unit = 10;
            so.flags_word = 1;
            // Half of hp_max, so the row shows neither an empty nor a full state.
            so.hp = 5;
            so.hp_max = 10;
        }),
        suborder_row<act::show_dp_t>("show_dp_t"),
        suborder_row<act::show_tp_t>("show_tp_t", [](auto& so) { so.unit = 10; }),
        suborder_row<act::show_levelup_t>("show_levelup_t", [](auto& so) {
            so.unit = 10;
            so.flags = 1;
            so.marks = 1;
        }),
        suborder_row<act::add_valet_cockpit_so>("add_valet_cockpit_so", [](auto& so) { so.unit = 10; }),
        suborder_row<act::show_alert_so>("show_alert_so"),
        suborder_row<act::show_anacoustic_so>("show_anacoustic_so"),
        suborder_row<act::show_loss_so>("show_loss_so", [](auto& so) { so.flag = true; }),
        suborder_row<act::show_dark_so>("show_dark_so", [](auto& so) {
            so.level = 0.5f;
            so.key = 1;
        }),
        suborder_row<act::the_world_so>("the_world_so"),
        // The combination: the pair leaves the field, or is set down with a placement.
        suborder_row<act::combine_t>("combine_t", [held](auto& so) {
            // Neither unit 10 nor unit 11 is put on the field by this table; whoever plays the row
            // sets up the view. `placement` stays null here, which is what tells this row from the
            // next.
            so.unit = 10;
            so.partner = 11;
            so.facing = 2;
            so.final_facing = 3;
            so.keep = held();
        }),
        suborder_row<act::combine_t>("combine_t placed", [](auto& so) {
            so.unit = 10;
            so.partner = 11;
            // Made inside the fill, as the order owns its placement and each order needs a new
            // one.
            so.placement = std::make_unique<act::combine_placement>();
            // Unit and partner are set down in the same row with one free cell, (2, 2), between
            // them.
            so.placement->unit_cell = {1, 2};
            so.placement->partner_cell = {3, 2};
            so.placement->partner_direction = 6;
        }),
    };
}

inline std::vector<row_t> order_rows()
{
    // Rows without a fill play the order with its default values, so those have to be playable
    // too. The closing action_t row has no sub-orders; their classes have rows in suborder_rows().
    return {
        row<act::turnend_t>("turnend_t", [](auto& o) { o.reset_step = true; }),
        row<act::on_enemy_t>("on_enemy_t", [](auto& o) { o.unit = 10; }),
        row<act::discard_t>("discard_t", [](auto& o) { o.entries.push_back(std::make_shared<int>(1)); }),
        row<act::waited_discard_t>("waited_discard_t", [](auto& o) {
            // The entry is owned by the order alone, so nothing in the table keeps it alive once
            // the order lets go.
            o.entries.push_back(std::make_shared<int>(1));
            o.delay = 0.2;
        }),
        row<act::scope_t>("scope_t"),
        row<act::show_t>("show_t", [](auto& o) { o.target = 10; }),
        row<act::hide_t>("hide_t", [](auto& o) {
            o.target = 10;
            o.fade_time = 0.2;
        }),
        row<act::hides_t>("hides_t"),
        row<act::marker_t>("marker_t", [](auto& o) { o.detected = {10}; }),
        row<act::marker_blind_t>("marker_blind_t"),
        row<act::upd_marker_t>("upd_marker_t", [](auto& o) { o.set_state = true; }),
        row<act::show_alert_t>("show_alert_t", [](auto& o) { o.on = true; }),
        row<act::show_anacoustic_t>("show_anacoustic_t"),
        row<act::restore_the_world_t>("restore_the_world_t"),
        row<act::show_loss_t>("show_loss_t"),
        row<act::show_dark_t>("show_dark_t", [](auto& o) { o.level = 0.5f; }),
        row<act::pop_hp_t>("pop_hp_t", [](auto& o) {
            o.target = 10;
            // Cell (2, 3) is also where the actor fixture puts a unit by default.
            o.rect = cell_rect(2, 3);
            // The numbers agree with each other: 10 and -5 make 5.
            o.values = act::hp_ex(10, 5, 10, -5, false, 0);
        }),
        row<act::change_hp_t>("change_hp_t", [](auto& o) {
            // Both ids name the same unit, and both flags are switched on, unlike in the default
            // order.
            o.unit = 10;
            o.target = 10;
            o.player = true;
            o.pop = true;
            o.values = act::hp_ex(10, 5, 10, -5, false, 0);
        }),
        row<act::change_tp_t>("change_tp_t", [](auto& o) { o.target = 10; }),
        row<act::change_dp_t>("change_dp_t"),
        row<act::change_valet_turn_t>("change_valet_turn_t"),
        row<act::change_lv_t>("change_lv_t", [](auto& o) {
            o.target = 10;
            // An id that no unit of this table has.
            o.look_unit = -1;
            o.rect = cell_rect(2, 3);
            o.held = std::make_shared<int>(2);
        }),
        row<act::add_unit_actor_t>("add_unit_actor_t"),
        row<act::del_unit_actor_t>("del_unit_actor_t", [](auto& o) {
            o.target = 10;
            o.fade_time = 0.25;
        }),
        row<act::end_hug_t>("end_hug_t", [](auto& o) { o.target = 10; }),
        row<act::flash_unit_t>("flash_unit_t", [](auto& o) { o.target = 10; }),
        row<act::set_passive_t>("set_passive_t", [](auto& o) { o.target = 10; }),
        row<act::dead_anime_t>("dead_anime_t", [](auto& o) {
            o.target = 10;
            o.delay = 0.1;
        }),
        row<act::modify_actor_t>("modify_actor_t", [](auto& o) {
            o.target = 10;
            o.rect = cell_rect(2, 3);
        }),
        row<act::actor_condition_t>("actor_condition_t", [](auto& o) { o.target = 10; }),
        row<act::change_aura_t>("change_aura_t", [](auto& o) { o.target = 10; }),
        row<act::change_face_t>("change_face_t", [](auto& o) { o.target = 10; }),
        row<act::mirror_t>("mirror_t", [](auto& o) { o.target = 10; }),
        row<act::footer_t>("footer_t", [](auto& o) { o.target = 10; }),
        log_row(),
        row<act::speak_t>("speak_t"),
        row<act::se_speak_t>("se_speak_t", [](auto& o) { o.sound = tovel::shared_string("se001"); }),
        row<act::singly_od>("singly_od", [](auto& o) { o.target = 10; }),
        row<act::pop_item_t>("pop_item_t"),
        row<act::dead_to_hide_t>("dead_to_hide_t", [](auto& o) {
            // Both ids are given and name the same unit.
            o.unit = 10;
            o.target = 10;
        }),
        row<act::dead_to_hide_like_t>("dead_to_hide_like_t", [](auto& o) { o.target = 10; }),
        row<act::imm_move_t>("imm_move_t", [](auto& o) { o.target = 10; }),
        row<act::add_valet_cockpit_t>("add_valet_cockpit_t"),
        row<act::move_t>("move_t", [](auto& o) {
            o.target = 10;
            // Differs from the fixture's default cell (2, 3) by one column, so a unit standing
            // there has to move.
            o.cell = {3, 3};
            o.direction = 2;
        }),
        row<act::still_t>("still_t", [](auto& o) { o.target = 10; }),
        {"action_t", std::type_index(typeid(act::action_t)), [] { return act::order_ptr(action_of(10)); }},
    };
}

// Order classes whose presentation is not built yet.
inline const std::vector<std::type_index>& not_built()
{
    // Empty means that no class is excused. The list is made once and lives until the program
    // ends, so the reference returned stays valid.
    static const std::vector<std::type_index> list;
    return list;
}

} // namespace order_table
