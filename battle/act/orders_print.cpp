// How each order and sub-order prints: its class name, then its fields in declaration order.
#include <ostream>

#include "battle/act/action.h"
#include "battle/act/orders.h"
#include "battle/act/suborders.h"

namespace tovel::battle::act {

// One printer line per order: the class name (after the toppable part for toppable orders),
// then each listed member under its own name.
#define PRINT_PARENS ()
// Each level rescans its text four times per level below, so PRINT_EXPAND1 is applied 4 x 4 x 4 =
// 64 times. One rescan unfolds one more field, so a list far longer than those here would be cut
// short and leave macro names behind.
#define PRINT_EXPAND(...) PRINT_EXPAND3(PRINT_EXPAND3(PRINT_EXPAND3(PRINT_EXPAND3(__VA_ARGS__))))
#define PRINT_EXPAND3(...) PRINT_EXPAND2(PRINT_EXPAND2(PRINT_EXPAND2(PRINT_EXPAND2(__VA_ARGS__))))
#define PRINT_EXPAND2(...) PRINT_EXPAND1(PRINT_EXPAND1(PRINT_EXPAND1(PRINT_EXPAND1(__VA_ARGS__))))
#define PRINT_EXPAND1(...) __VA_ARGS__
// An empty list expands to nothing, so an order without fields of its own can use the same
// printers. PRINT_FIELDS(a, b) becomes ("a", a) ("b", b), a chain of calls on the printer that
// stands before it.
#define PRINT_FIELDS(...) __VA_OPT__(PRINT_EXPAND(PRINT_FIELDS_STEP(__VA_ARGS__)))
// A macro can't expand inside itself, so the tail is not a direct call. PRINT_FIELDS_AGAIN is
// followed by PRINT_PARENS and not yet by a bracket, so it waits for the next rescan of
// PRINT_EXPAND, which turns it into a new PRINT_FIELDS_STEP for the remaining fields.
#define PRINT_FIELDS_STEP(f, ...) (#f, f) __VA_OPT__(PRINT_FIELDS_AGAIN PRINT_PARENS(__VA_ARGS__))
#define PRINT_FIELDS_AGAIN() PRINT_FIELDS_STEP
// print_base must run first because it begins the record. The cast to void covers the empty list,
// where the statement is just p.
#define TOPPABLE_PRINTER(T, ...)                                                                                       \
    void T::print(order_printer_t& p) const                                                                            \
    {                                                                                                                  \
        print_base(p, #T);                                                                                             \
        static_cast<void>(p PRINT_FIELDS(__VA_ARGS__));                                                                \
    }
// For orders that don't print the toppable part: the record begins here with the class name as
// spelled at the use. The argument order is the output order, so moving a field changes the
// printed text.
#define PLAIN_PRINTER(T, ...)                                                                                          \
    void T::print(order_printer_t& p) const                                                                            \
    {                                                                                                                  \
        static_cast<void>(p.begin(#T) PRINT_FIELDS(__VA_ARGS__));                                                      \
    }


namespace {

// The fields of a value block (hp_ex) after a prefix.
void value_block(order_printer_t& p, const hp_ex& v)
{
    // pop_hp_t and change_hp_t both place this run between target and rect, so a field added here
    // appears in the output of both.
    p("before", v.before)("after", v.after)("maximum", v.maximum)("change", v.change)("full", v.full)("kind", v.kind);
}

} // namespace

void print_value(std::ostream& out, const aura_entry_t& aura)
{
    // Goes straight to the stream without field names, so only the position tells a, b and c
    // apart.
    out << '(' << aura.a << ',' << aura.b << ',' << aura.c << ')';
}

void print_value(std::ostream& out, const voice_entry_t& voice)
{
    // Same bracketed form as the aura entry, in the order unit, group, situation.
    out << '(' << voice.unit << ',' << voice.group << ',' << voice.situation << ')';
}

void print_value(std::ostream& out, const combine_placement& c)
{
    // Six values in a flat row, the unit first and then its partner: cell (3,4) facing 2 with a
    // partner at (5,4) facing 6 prints (3,4,2,5,4,6).
    out << '(' << c.unit_cell.x << ',' << c.unit_cell.y << ',' << c.unit_direction << ',' << c.partner_cell.x << ','
        << c.partner_cell.y << ',' << c.partner_direction << ')';
}

void combine_t::print(order_printer_t& p) const
{
    // Only this first statement calls begin; the later ones add fields to the same record.
    p.begin("combine_t")("unit", unit)("lead_value", lead_value)("facing", facing)("final_facing", final_facing);
    p("partner", partner)("partner_value", partner_value)("combined_value", combined_value)("keep", keep);
    // The placement is read only when there is one. The word "none" keeps the field in the output
    // of each combine_t, so its absence is visible.
    if (placement)
        p("placement", *placement);
    else
        p("placement", "none");
}

// The caller passes the name, so the record carries the derived class's name although the base
// class begins it. Call it once per record and before any other field.
void toppable_t::print_base(order_printer_t& p, const char* name) const
{
    p.begin(name)("unit", unit)("more_units", more_units)("pile", pile)("wait", wait)("container_kind", container_kind);
}

// With no field list this prints the shared toppable fields and nothing more.
TOPPABLE_PRINTER(toppable_t)

void base_add_unit_actor_t::print_actor_part(order_printer_t& p) const
{
    // No begin here: add_unit_actor_t and add_actor_t start their records in different ways and
    // then call this for the fields they share.
    p("unit_ref", unit_ref)("cell_x", cell_x)("cell_y", cell_y)("direction", direction);
}

// Expands to p.begin("show_valet_turn_t")("race", race)("word", word)("a", a)("b", b).
PLAIN_PRINTER(show_valet_turn_t, race, word, a, b)

void print_orders(order_printer_t& p, const order_list_t& orders)
{
    // A null entry gets a record of its own, so the records still match the positions in the list.
    for (const order_ptr& o : orders) {
        if (o)
            o->print(p);
        else
            p.begin("null");
    }
    // Called once after the whole list, also when the list is empty. The print methods here only
    // begin records and never call end.
    p.end();
}

// The class name and field names are turned into text by the macro, so renaming a member also
// renames it in the printed output.
PLAIN_PRINTER(turnend_t, first_flag, reset_step)
TOPPABLE_PRINTER(on_enemy_t)
TOPPABLE_PRINTER(discard_t, entries)
TOPPABLE_PRINTER(waited_discard_t, entries, delay)
TOPPABLE_PRINTER(scope_t, scope_kind, owner, at_once)
TOPPABLE_PRINTER(show_t, owner, target, fade_value, fade_a, fade_b)
TOPPABLE_PRINTER(hide_t, owner, fade_time, target, fade_value, fade_a, fade_b)
TOPPABLE_PRINTER(hides_t, entries, fade)
TOPPABLE_PRINTER(marker_t, detected)
TOPPABLE_PRINTER(marker_blind_t, blind)
TOPPABLE_PRINTER(upd_marker_t, set_state, state, reveal)
TOPPABLE_PRINTER(show_alert_t, on)
TOPPABLE_PRINTER(show_anacoustic_t, on)
TOPPABLE_PRINTER(restore_the_world_t)
TOPPABLE_PRINTER(show_loss_t, loss)
TOPPABLE_PRINTER(show_dark_t, level, key)

void pop_hp_t::print(order_printer_t& p) const
{
    // Written by hand because the members of values are printed as if they were fields of the
    // order itself, which the macro can't do.
    print_base(p, "pop_hp_t");
    p("target", target);
    value_block(p, values);
    p("rect", rect)("shown", shown)("delay", delay);
}

void change_hp_t::print(order_printer_t& p) const
{
    // Same opening as pop_hp_t up to the end of the value block; the two differ only in the fields
    // after rect.
    print_base(p, "change_hp_t");
    p("target", target);
    value_block(p, values);
    p("rect", rect)("player", player)("valet", valet)("pop", pop)("delay", delay);
}

// From here on the macro is enough again, since each field is printed as it is.
TOPPABLE_PRINTER(change_tp_t, target, first, second, flag)
TOPPABLE_PRINTER(change_dp_t, dp)
TOPPABLE_PRINTER(change_valet_turn_t, a, word, b, c)
TOPPABLE_PRINTER(change_lv_t, target, level, after, maximum, gained, rect, footer_kind, player, valet, sound,
                 camera_unit, look_unit, serial, text, held)

void add_unit_actor_t::print(order_printer_t& p) const
{
    // The fields come in three layers: the toppable part, which begins the record, then the actor
    // part, then the one field printed here.
    print_base(p, "add_unit_actor_t");
    print_actor_part(p);
    p("entrance", entrance);
}

TOPPABLE_PRINTER(del_unit_actor_t, target, fade_time)
TOPPABLE_PRINTER(end_hug_t, target, cell, direction)
TOPPABLE_PRINTER(flash_unit_t, target)
TOPPABLE_PRINTER(set_passive_t, target, state, flag_a, flag_b)
TOPPABLE_PRINTER(dead_anime_t, target, delay)
TOPPABLE_PRINTER(modify_actor_t, target, rect, skip_fade_check, animation, animation_a, animation_b, animation_flag,
                 no_effects, fast, animation_value, footer_text, footer_a, footer_b, footer_kind)
TOPPABLE_PRINTER(actor_condition_t, target, conditions, auras)
TOPPABLE_PRINTER(change_aura_t, target, aura, on)
TOPPABLE_PRINTER(change_face_t, target, face)
TOPPABLE_PRINTER(mirror_t, target, rect)
TOPPABLE_PRINTER(footer_t, target, text)
TOPPABLE_PRINTER(log_t, word, serial, text, source, delay)

void speak_t::print(order_printer_t& p) const
{
    print_base(p, "speak_t");
    // When voices is set, what it holds is printed; otherwise the empty holder itself goes to the
    // printer. The field name appears in both cases.
    if (voices)
        p("voices", *voices);
    else
        p("voices", voices);
}

TOPPABLE_PRINTER(se_speak_t, target, sound, voices)
TOPPABLE_PRINTER(singly_od, effect, source_unit, first_rect, target, second_rect, delay)
TOPPABLE_PRINTER(pop_item_t, item_kind, cell, flag)
TOPPABLE_PRINTER(dead_to_hide_t, target, kind_id, rect, no_request, result_flag, no_motion, kind)
TOPPABLE_PRINTER(dead_to_hide_like_t, target, kind_id, byte, no_motion, delay)
TOPPABLE_PRINTER(imm_move_t, target, cell, direction)
TOPPABLE_PRINTER(add_valet_cockpit_t, value, flag, layout, target, owner, hp, max_hp, join_key, called)
PLAIN_PRINTER(move_t, target, cell, direction, step_time, leader, second, hold_camera, speed_level, look_unit)
PLAIN_PRINTER(still_t, target, direction, run)

void action_t::print(order_printer_t& p) const
{
    // The fields down to reflections are printed for each action. They are split over several
    // statements only for length, and all belong to the one record begun here.
    p.begin("action_t")("player_id", player_id)("player_rect", player_rect)("serial", serial);
    p("block_flags", block_flags)("param", param)("voice_flags", voice_flags)("motion_id", motion_id);
    p("actor_rect", actor_rect)("hit_count", hit_count)("always_speak", always_speak)("extra_wait", extra_wait);
    p("area_units", area_units)("camera_moves", camera_moves)("show_at_user", show_at_user);
    p("companions", companions)("popup_kinds", popup_kinds)("motion_words", motion_words);
    p("presentation_serial", presentation_serial)("outcome", outcome)("moves", moves)("reflections", reflections);
    // From here to the children a field is printed only when it is set, so a missing name in the
    // output means the unset value.
    if (missed)
        p("missed", missed);
    if (run_flags)
        p("run_flags", run_flags);
    if (target_fixed)
        p("target_fixed", target_fixed);
    if (from_source)
        p("from_source", from_source);
    // An x0 of INT32_MIN marks a rectangle that was never set. For a set one the cells are given
    // only as a count: twelve cells print as area_cells 12.
    if (area_rect.x0 != INT32_MIN)
        p("area_rect", area_rect)("area_cells", int32_t(area_cells.size()));
    // Tests whether the list exists, not whether it has entries, so a list that is present but
    // empty still prints its name.
    if (consumed_items)
        p("consumed_items", *consumed_items);
    // A code of 0 prints the landing, and any other code is printed in its place, so one record
    // never shows both. The flight follows in either case.
    if (throw_record) {
        const throw_record_t& t = *throw_record;
        p("throw_item", t.item)("throw_start", t.start)("throw_target", t.target);
        if (t.code == 0)
            p("throw_landing", t.landing);
        else
            p("throw_code", t.code);
        p("throw_flight", t.flight);
    }
    if (!follow_ups.empty())
        p("follow_ups", follow_ups);
    if (warp)
        p("warp_from", warp->from)("warp_from_facing", warp->from_facing)("warp_to", warp->to)(
            "warp_to_facing", warp->to_facing);
    // The origin is printed once, even with no items. The three item names then repeat for each
    // item, so two drops give drop_object, drop_cell, drop_result twice in a row.
    if (drops) {
        p("drop_origin_area", drops->origin_area);
        for (const item_drop_t& d : drops->items)
            p("drop_object", d.object)("drop_cell", d.cell)("drop_result", d.result);
    }
    if (appeared_ids)
        p("appeared_ids", *appeared_ids);
    if (throws) {
        p("throw_origin_area", throws->origin_area);
        for (const throw_entry_t& t : throws->entries) {
            // An entry shows either its look or its unit. The look is packed into one list as
            // effect, race, group, so effect 5, race 2, group 1 is passed on as the three numbers
            // 5, 2, 1.
            if (t.look)
                p("throw_look", std::vector<int32_t>{t.look->effect_id, t.look->race_id, int32_t(t.look->group)});
            else
                p("throw_unit", t.unit);
            p("throw_cell", t.cell)("throw_kind", t.kind)("throw_mode", t.mode);
            // Same INT32_MIN mark for an unset rectangle as area_rect above.
            if (t.blocked.x0 != INT32_MIN)
                p("throw_blocked", t.blocked);
        }
    }
    // Units and sub-orders are passed as children by address and come after the action's own
    // fields: user, targets, subjects, sub-orders.
    p.child("user", &user);
    for (const unit_t& t : targets)
        p.child("target", &t);
    // The map key is not printed; the subjects appear in the container's iteration order.
    for (const auto& [key, subject] : subjects)
        p.child("subject", subject.get());
    // A null sub-order leaves no trace here, unlike a null order in print_orders, which prints
    // "null".
    for (const auto& s : suborders)
        if (s)
            p.child("suborder", s.get());
}

// Sub-orders.

void show_log_t<0>::print(order_printer_t& p) const
{
    // The template argument is not part of the printed name, and timing_point appears under the
    // name "kind".
    p.begin("show_log_t")("kind", timing_point)("serial", serial)("text", text)("source", source)("extra", extra);
}

template <typename Entry>
void show_hide_so<Entry>::print(order_printer_t& p) const
{
    // The printed name depends on the entry type: shows_entry_t gives shows_so, and any other type
    // gives hides_so.
    p.begin(std::is_same_v<Entry, shows_entry_t> ? "shows_so" : "hides_so");
    p("point", timing_point)("entries", entries)("flag_a", flag_a)("flag_b", flag_b)("mode", mode);
}

// The template's print is defined in this source file, so other files can link only to the
// instances made here. A further entry type needs its own line.
template struct show_hide_so<shows_entry_t>;
template struct show_hide_so<hides_entry_t>;

// The sub-orders have no toppable part, so the plain printer serves them.
PLAIN_PRINTER(shake_so, amplitude, duration, at_reaction, lead)

void singly_so::print_singly(order_printer_t& p, const char* name) const
{
    // The name is a parameter so that singly_so and flash_unit_so share one field list and differ
    // only in the name that begins the record.
    p.begin(name)("effect", effect)("first_unit", first_unit)("first_rect", first_rect)("second_unit", second_unit);
    p("second_rect", second_rect)("offset", offset)("at_finish", at_finish);
}

void singly_so::print(order_printer_t& p) const
{
    print_singly(p, "singly_so");
}

void flash_unit_so::print(order_printer_t& p) const
{
    // Adds no fields of its own; only the name tells it from singly_so.
    print_singly(p, "flash_unit_so");
}

PLAIN_PRINTER(effect_so, effect, flags, kind_id, direction, first_rect, first_unit, second_direction, second_rect,
              second_unit, offset, at_finish)
PLAIN_PRINTER(sound_so, name, volume, at_reaction)
PLAIN_PRINTER(footer_so, unit, text)

void add_actor_t::print(order_printer_t& p) const
{
    // begin must come before print_actor_part, which only adds fields and relies on an open
    // record.
    p.begin("add_actor_t");
    print_actor_part(p);
    p("a", a)("b", b)("c", c)("list_a", list_a)("list_b", list_b)("d", d)("e", e)("unit_copy", unit_copy)("held", held)
        ("fade_owner", fade_owner);
}

PLAIN_PRINTER(erase_actor_t, unit, fade_time, at_reaction)
PLAIN_PRINTER(erase_actors_t, units, keep, at_reaction, smoke)
PLAIN_PRINTER(hide_actor_t, unit, token, channel_a, channel_c, keep)
PLAIN_PRINTER(modify_actor_s, unit, animation, animation_a, animation_b, animation_flag, animation_value, text,
              number, second_number, footer_kind, at_origin, quiet)
PLAIN_PRINTER(ignite_actor_t, unit, fade_in, with_sound)
PLAIN_PRINTER(set_pasive_so, unit, passive_kind, flag_a, flag_b)
PLAIN_PRINTER(actor_condition_so, unit, at_end, at_finish, conditions, auras)
PLAIN_PRINTER(change_aura_so, unit, parameters, aura_kind, on)
PLAIN_PRINTER(change_face_so, unit, face)
PLAIN_PRINTER(begin_hug_so, unit, other, flag)
PLAIN_PRINTER(end_hug_so, unit, cell, direction)

void turn_actor_t::print_turn(order_printer_t& p, const char* name) const
{
    // Start of a chain: print_move calls this and adds its fields, and dash_actor_t adds one more.
    // Each level passes the name down, so begin is called once.
    p.begin(name)("unit", unit)("direction", direction);
}

void turn_actor_t::print(order_printer_t& p) const
{
    print_turn(p, "turn_actor_t");
}

void move_actor_t::print_move(order_printer_t& p, const char* name) const
{
    // print_turn begins the record, so it has to come before the two fields added here.
    print_turn(p, name);
    p("cell", cell)("follow_camera", follow_camera);
}

void move_actor_t::print(order_printer_t& p) const
{
    print_move(p, "move_actor_t");
}

void dash_actor_t::print(order_printer_t& p) const
{
    // The whole record reads dash_actor_t, unit, direction, cell, follow_camera, actor_unit.
    print_move(p, "dash_actor_t");
    p("actor_unit", actor_unit);
}

PLAIN_PRINTER(dead_to_hide_like_so, unit, kind_id, full, no_motion)
PLAIN_PRINTER(scope_so, scope_kind, owner, at_once)
PLAIN_PRINTER(marker_so, units, at_first_hit)
PLAIN_PRINTER(marker_blind_so, blind)
PLAIN_PRINTER(reset_marker_t, set_state, state, units)
PLAIN_PRINTER(update_marker_t, set_state, state, reveal, delay)
PLAIN_PRINTER(update_detect_so, state)
PLAIN_PRINTER(touch_ladar_so, cells)
PLAIN_PRINTER(hide_marker_t, unit, object)

void show_consumed_t::print(order_printer_t& p) const
{
    p.begin("show_consumed_t")("unit", unit)("hp", hp)("mp", mp)("tp", tp)("dp", dp)("hp_max", hp_max);
    p("mp_max", mp_max)("tp_second", tp_second);
    // Handled as in speak_t: the contents when set, otherwise the empty holder, with the name
    // printed either way.
    if (voices)
        p("voices", *voices);
    else
        p("voices", voices);
}

void show_hp_t::print(order_printer_t& p) const
{
    // The member flags_word is printed under the shorter name "flags".
    p.begin("show_hp_t")("flags", flags_word)("unit", unit)("hp", hp)("hp_max", hp_max)("footer_flag", footer_flag);
    p("at_origin", at_origin);
}

PLAIN_PRINTER(show_dp_t, dp)
PLAIN_PRINTER(show_tp_t, unit, tp, tp_second, flag)
PLAIN_PRINTER(show_levelup_t, flags, unit, rect, level, hp, hp_max, footer_flag, marks, with_sound)
PLAIN_PRINTER(add_valet_cockpit_so, value, flag, layout, unit, owner, hp, max_hp, join_key, called)
PLAIN_PRINTER(show_alert_so, on)
PLAIN_PRINTER(show_anacoustic_so, on)
PLAIN_PRINTER(show_loss_so, flag)
PLAIN_PRINTER(show_dark_so, level, key)

void the_world_so::print(order_printer_t& p) const
{
    // Prints only whether system is set, not its value.
    p.begin("the_world_so")("system", system ? "set" : "none");
}

} // namespace tovel::battle::act
