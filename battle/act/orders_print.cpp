// How each order and sub-order prints: its class name, then its fields in declaration order.
#include <ostream>

#include "battle/act/action.h"
#include "battle/act/orders.h"
#include "battle/act/suborders.h"

namespace tovel::battle::act {

namespace {

// The fields of a value block (hp_ex) after a prefix.
void value_block(order_printer_t& p, const hp_ex& v)
{
    p("before", v.before)("after", v.after)("maximum", v.maximum)("change", v.change)("full", v.full)("kind", v.kind);
}

} // namespace

void print_value(std::ostream& out, const aura_entry_t& aura)
{
    out << '(' << aura.a << ',' << aura.b << ',' << aura.c << ')';
}

void print_value(std::ostream& out, const voice_entry_t& voice)
{
    out << '(' << voice.unit << ',' << voice.group << ',' << voice.situation << ')';
}

void print_value(std::ostream& out, const combine_placement& c)
{
    out << '(' << c.unit_cell.x << ',' << c.unit_cell.y << ',' << c.unit_direction << ',' << c.partner_cell.x << ','
        << c.partner_cell.y << ',' << c.partner_direction << ')';
}

void combine_t::print(order_printer_t& p) const
{
    p.begin("combine_t")("unit", unit)("lead_value", lead_value)("facing", facing)("final_facing", final_facing);
    p("partner", partner)("partner_value", partner_value)("combined_value", combined_value)("keep", keep);
    if (placement)
        p("placement", *placement);
    else
        p("placement", "none");
}

void toppable_t::print_base(order_printer_t& p, const char* name) const
{
    p.begin(name)("unit", unit)("more_units", more_units)("pile", pile)("wait", wait)("container_kind", container_kind);
}

void toppable_t::print(order_printer_t& p) const
{
    print_base(p, "toppable_t");
}

void base_add_unit_actor_t::print_actor_part(order_printer_t& p) const
{
    p("unit_ref", unit_ref)("cell_x", cell_x)("cell_y", cell_y)("direction", direction);
}

void show_valet_turn_t::print(order_printer_t& p) const
{
    p.begin("show_valet_turn_t");
}

void print_orders(order_printer_t& p, const order_list_t& orders)
{
    for (const order_ptr& o : orders) {
        if (o)
            o->print(p);
        else
            p.begin("null");
    }
    p.end();
}

void turnend_t::print(order_printer_t& p) const
{
    p.begin("turnend_t")("first_flag", first_flag)("reset_step", reset_step);
}

void on_enemy_t::print(order_printer_t& p) const
{
    print_base(p, "on_enemy_t");
}

void discard_t::print(order_printer_t& p) const
{
    print_base(p, "discard_t");
    p("entries", entries);
}

void waited_discard_t::print(order_printer_t& p) const
{
    print_base(p, "waited_discard_t");
    p("entries", entries)("delay", delay);
}

void scope_t::print(order_printer_t& p) const
{
    print_base(p, "scope_t");
    p("scope_kind", scope_kind)("owner", owner)("at_once", at_once);
}

void show_t::print(order_printer_t& p) const
{
    print_base(p, "show_t");
    p("owner", owner)("target", target)("fade_value", fade_value)("fade_a", fade_a)("fade_b", fade_b);
}

void hide_t::print(order_printer_t& p) const
{
    print_base(p, "hide_t");
    p("owner", owner)("fade_time", fade_time)("target", target)("fade_value", fade_value)("fade_a", fade_a)("fade_b", fade_b);
}

void hides_t::print(order_printer_t& p) const
{
    print_base(p, "hides_t");
    p("entries", entries)("fade", fade);
}

void marker_t::print(order_printer_t& p) const
{
    print_base(p, "marker_t");
    p("detected", detected);
}

void marker_blind_t::print(order_printer_t& p) const
{
    print_base(p, "marker_blind_t");
    p("blind", blind);
}

void upd_marker_t::print(order_printer_t& p) const
{
    print_base(p, "upd_marker_t");
    p("set_state", set_state)("state", state)("reveal", reveal);
}

void show_alert_t::print(order_printer_t& p) const
{
    print_base(p, "show_alert_t");
    p("on", on);
}

void show_anacoustic_t::print(order_printer_t& p) const
{
    print_base(p, "show_anacoustic_t");
    p("on", on);
}

void restore_the_world_t::print(order_printer_t& p) const
{
    print_base(p, "restore_the_world_t");
}

void show_loss_t::print(order_printer_t& p) const
{
    print_base(p, "show_loss_t");
    p("loss", loss);
}

void show_dark_t::print(order_printer_t& p) const
{
    print_base(p, "show_dark_t");
    p("level", level)("key", key);
}

void pop_hp_t::print(order_printer_t& p) const
{
    print_base(p, "pop_hp_t");
    p("target", target);
    value_block(p, values);
    p("rect", rect)("shown", shown)("delay", delay);
}

void change_hp_t::print(order_printer_t& p) const
{
    print_base(p, "change_hp_t");
    p("target", target);
    value_block(p, values);
    p("rect", rect)("player", player)("valet", valet)("pop", pop)("delay", delay);
}

void change_tp_t::print(order_printer_t& p) const
{
    print_base(p, "change_tp_t");
    p("target", target)("first", first)("second", second)("flag", flag);
}

void change_dp_t::print(order_printer_t& p) const
{
    print_base(p, "change_dp_t");
    p("dp", dp);
}

void change_valet_turn_t::print(order_printer_t& p) const
{
    print_base(p, "change_valet_turn_t");
    p("a", a)("word", word)("b", b)("c", c);
}

void change_lv_t::print(order_printer_t& p) const
{
    print_base(p, "change_lv_t");
    p("target", target)("level", level)("after", after)("maximum", maximum)("gained", gained)("rect", rect);
    p("footer_kind", footer_kind)("player", player)("valet", valet)("sound", sound)("camera_unit", camera_unit);
    p("look_unit", look_unit)("serial", serial)("text", text)("held", held);
}

void add_unit_actor_t::print(order_printer_t& p) const
{
    print_base(p, "add_unit_actor_t");
    print_actor_part(p);
    p("entrance", entrance);
}

void del_unit_actor_t::print(order_printer_t& p) const
{
    print_base(p, "del_unit_actor_t");
    p("target", target)("fade_time", fade_time);
}

void end_hug_t::print(order_printer_t& p) const
{
    print_base(p, "end_hug_t");
    p("target", target)("cell", cell)("direction", direction);
}

void flash_unit_t::print(order_printer_t& p) const
{
    print_base(p, "flash_unit_t");
    p("target", target);
}

void set_passive_t::print(order_printer_t& p) const
{
    print_base(p, "set_passive_t");
    p("target", target)("state", state)("flag_a", flag_a)("flag_b", flag_b);
}

void dead_anime_t::print(order_printer_t& p) const
{
    print_base(p, "dead_anime_t");
    p("target", target)("delay", delay);
}

void modify_actor_t::print(order_printer_t& p) const
{
    print_base(p, "modify_actor_t");
    p("target", target)("rect", rect)("skip_fade_check", skip_fade_check)("animation", animation);
    p("animation_a", animation_a)("animation_b", animation_b)("animation_flag", animation_flag)("no_effects", no_effects);
    p("fast", fast)("animation_value", animation_value)("footer_text", footer_text)("footer_a", footer_a);
    p("footer_b", footer_b)("footer_kind", footer_kind);
}

void actor_condition_t::print(order_printer_t& p) const
{
    print_base(p, "actor_condition_t");
    p("target", target)("conditions", conditions)("auras", auras);
}

void change_aura_t::print(order_printer_t& p) const
{
    print_base(p, "change_aura_t");
    p("target", target)("aura", aura)("on", on);
}

void change_face_t::print(order_printer_t& p) const
{
    print_base(p, "change_face_t");
    p("target", target)("face", face);
}

void mirror_t::print(order_printer_t& p) const
{
    print_base(p, "mirror_t");
    p("target", target)("rect", rect);
}

void footer_t::print(order_printer_t& p) const
{
    print_base(p, "footer_t");
    p("target", target)("text", text);
}

void log_t::print(order_printer_t& p) const
{
    print_base(p, "log_t");
    p("word", word)("serial", serial)("text", text)("source", source)("delay", delay);
}

void speak_t::print(order_printer_t& p) const
{
    print_base(p, "speak_t");
    if (voices)
        p("voices", *voices);
    else
        p("voices", voices);
}

void se_speak_t::print(order_printer_t& p) const
{
    print_base(p, "se_speak_t");
    p("target", target)("sound", sound)("voices", voices);
}

void singly_od::print(order_printer_t& p) const
{
    print_base(p, "singly_od");
    p("effect", effect)("source_unit", source_unit)("first_rect", first_rect)("target", target);
    p("second_rect", second_rect)("delay", delay);
}

void pop_item_t::print(order_printer_t& p) const
{
    print_base(p, "pop_item_t");
    p("item_kind", item_kind)("cell", cell)("flag", flag);
}

void dead_to_hide_t::print(order_printer_t& p) const
{
    print_base(p, "dead_to_hide_t");
    p("target", target)("kind_id", kind_id)("rect", rect)("no_request", no_request)("result_flag", result_flag);
    p("no_motion", no_motion)("kind", kind);
}

void dead_to_hide_like_t::print(order_printer_t& p) const
{
    print_base(p, "dead_to_hide_like_t");
    p("target", target)("kind_id", kind_id)("byte", byte)("no_motion", no_motion)("delay", delay);
}

void imm_move_t::print(order_printer_t& p) const
{
    print_base(p, "imm_move_t");
    p("target", target)("cell", cell)("direction", direction);
}

void add_valet_cockpit_t::print(order_printer_t& p) const
{
    print_base(p, "add_valet_cockpit_t");
    p("value", value)("flag", flag)("layout", layout)("target", target)("owner", owner);
}

void move_t::print(order_printer_t& p) const
{
    p.begin("move_t")("target", target)("cell", cell)("direction", direction)("step_time", step_time);
    p("leader", leader)("second", second)("hold_camera", hold_camera)("speed_level", speed_level);
    p("look_unit", look_unit);
}

void still_t::print(order_printer_t& p) const
{
    p.begin("still_t")("target", target)("direction", direction)("run", run);
}

void action_t::print(order_printer_t& p) const
{
    p.begin("action_t")("player_id", player_id)("player_rect", player_rect)("serial", serial);
    p("block_flags", block_flags)("param", param)("voice_flags", voice_flags)("motion_id", motion_id);
    p("actor_rect", actor_rect)("hit_count", hit_count)("always_speak", always_speak)("extra_wait", extra_wait);
    p("area_units", area_units)("camera_moves", camera_moves)("show_at_user", show_at_user);
    p("companions", companions)("popup_kinds", popup_kinds)("motion_words", motion_words);
    p("presentation_serial", presentation_serial);
    p.child("user", &user);
    for (const unit_t& t : targets)
        p.child("target", &t);
    for (const auto& [key, subject] : subjects)
        p.child("subject", subject.get());
    for (const auto& s : suborders)
        if (s)
            p.child("suborder", s.get());
}

// Sub-orders.

void show_log_t<0>::print(order_printer_t& p) const
{
    p.begin("show_log_t")("kind", timing_point)("serial", serial)("text", text)("source", source)("extra", extra);
}

template <typename Entry>
void show_hide_so<Entry>::print(order_printer_t& p) const
{
    p.begin(std::is_same_v<Entry, shows_entry_t> ? "shows_so" : "hides_so");
    p("point", timing_point)("entries", entries)("flag_a", flag_a)("flag_b", flag_b)("mode", mode);
}

template struct show_hide_so<shows_entry_t>;
template struct show_hide_so<hides_entry_t>;

void shake_so::print(order_printer_t& p) const
{
    p.begin("shake_so")("amplitude", amplitude)("duration", duration)("at_reaction", at_reaction)("lead", lead);
}

void singly_so::print_singly(order_printer_t& p, const char* name) const
{
    p.begin(name)("effect", effect)("first_unit", first_unit)("first_rect", first_rect)("second_unit", second_unit);
    p("second_rect", second_rect)("offset", offset)("at_finish", at_finish);
}

void singly_so::print(order_printer_t& p) const
{
    print_singly(p, "singly_so");
}

void flash_unit_so::print(order_printer_t& p) const
{
    print_singly(p, "flash_unit_so");
}

void effect_so::print(order_printer_t& p) const
{
    p.begin("effect_so")("effect", effect)("flags", flags)("kind_id", kind_id)("direction", direction);
    p("first_rect", first_rect)("first_unit", first_unit)("second_direction", second_direction);
    p("second_rect", second_rect)("second_unit", second_unit)("offset", offset)("at_finish", at_finish);
}

void sound_so::print(order_printer_t& p) const
{
    p.begin("sound_so")("name", name)("volume", volume)("at_reaction", at_reaction);
}

void footer_so::print(order_printer_t& p) const
{
    p.begin("footer_so")("unit", unit)("text", text);
}

void add_actor_t::print(order_printer_t& p) const
{
    p.begin("add_actor_t");
    print_actor_part(p);
    p("a", a)("b", b)("c", c)("list_a", list_a)("list_b", list_b)("d", d)("e", e)("unit_copy", unit_copy)("held", held);
}

void erase_actor_t::print(order_printer_t& p) const
{
    p.begin("erase_actor_t")("unit", unit)("fade_time", fade_time)("at_reaction", at_reaction);
}

void erase_actors_t::print(order_printer_t& p) const
{
    p.begin("erase_actors_t")("units", units)("keep", keep)("at_reaction", at_reaction)("smoke", smoke);
}

void hide_actor_t::print(order_printer_t& p) const
{
    p.begin("hide_actor_t")("unit", unit)("token", token)("channel_a", channel_a)("channel_c", channel_c)("keep", keep);
}

void modify_actor_s::print(order_printer_t& p) const
{
    p.begin("modify_actor_s")("unit", unit)("animation", animation)("animation_a", animation_a);
    p("animation_b", animation_b)("animation_flag", animation_flag)("animation_value", animation_value);
    p("text", text)("number", number)("second_number", second_number)("footer_kind", footer_kind)("at_origin", at_origin);
}

void ignite_actor_t::print(order_printer_t& p) const
{
    p.begin("ignite_actor_t")("unit", unit)("fade_in", fade_in)("with_sound", with_sound);
}

void set_pasive_so::print(order_printer_t& p) const
{
    p.begin("set_pasive_so")("unit", unit)("passive_kind", passive_kind)("flag_a", flag_a)("flag_b", flag_b);
}

void actor_condition_so::print(order_printer_t& p) const
{
    p.begin("actor_condition_so")("unit", unit)("at_end", at_end)("at_finish", at_finish);
    p("conditions", conditions)("auras", auras);
}

void change_aura_so::print(order_printer_t& p) const
{
    p.begin("change_aura_so")("unit", unit)("parameters", parameters)("aura_kind", aura_kind)("on", on);
}

void change_face_so::print(order_printer_t& p) const
{
    p.begin("change_face_so")("unit", unit)("face", face);
}

void begin_hug_so::print(order_printer_t& p) const
{
    p.begin("begin_hug_so")("unit", unit)("other", other)("flag", flag);
}

void end_hug_so::print(order_printer_t& p) const
{
    p.begin("end_hug_so")("unit", unit)("cell", cell)("direction", direction);
}

void turn_actor_t::print_turn(order_printer_t& p, const char* name) const
{
    p.begin(name)("unit", unit)("direction", direction);
}

void turn_actor_t::print(order_printer_t& p) const
{
    print_turn(p, "turn_actor_t");
}

void move_actor_t::print_move(order_printer_t& p, const char* name) const
{
    print_turn(p, name);
    p("cell", cell)("follow_camera", follow_camera);
}

void move_actor_t::print(order_printer_t& p) const
{
    print_move(p, "move_actor_t");
}

void dash_actor_t::print(order_printer_t& p) const
{
    print_move(p, "dash_actor_t");
    p("actor_unit", actor_unit);
}

void dead_to_hide_like_so::print(order_printer_t& p) const
{
    p.begin("dead_to_hide_like_so")("unit", unit)("kind_id", kind_id)("full", full)("no_motion", no_motion);
}

void scope_so::print(order_printer_t& p) const
{
    p.begin("scope_so")("scope_kind", scope_kind)("owner", owner)("at_once", at_once);
}

void marker_so::print(order_printer_t& p) const
{
    p.begin("marker_so")("units", units)("at_first_hit", at_first_hit);
}

void marker_blind_so::print(order_printer_t& p) const
{
    p.begin("marker_blind_so")("blind", blind);
}

void reset_marker_t::print(order_printer_t& p) const
{
    p.begin("reset_marker_t")("set_state", set_state)("state", state)("units", units);
}

void update_marker_t::print(order_printer_t& p) const
{
    p.begin("update_marker_t")("set_state", set_state)("state", state)("reveal", reveal)("delay", delay);
}

void update_detect_so::print(order_printer_t& p) const
{
    p.begin("update_detect_so")("state", state);
}

void touch_ladar_so::print(order_printer_t& p) const
{
    p.begin("touch_ladar_so")("cells", cells);
}

void hide_marker_t::print(order_printer_t& p) const
{
    p.begin("hide_marker_t")("unit", unit)("object", object);
}

void show_consumed_t::print(order_printer_t& p) const
{
    p.begin("show_consumed_t")("unit", unit)("hp", hp)("mp", mp)("tp", tp)("dp", dp)("hp_max", hp_max);
    p("mp_max", mp_max)("tp_second", tp_second);
    if (voices)
        p("voices", *voices);
    else
        p("voices", voices);
}

void show_hp_t::print(order_printer_t& p) const
{
    p.begin("show_hp_t")("flags", flags_word)("unit", unit)("hp", hp)("hp_max", hp_max)("footer_flag", footer_flag);
    p("at_origin", at_origin);
}

void show_dp_t::print(order_printer_t& p) const
{
    p.begin("show_dp_t")("dp", dp);
}

void show_tp_t::print(order_printer_t& p) const
{
    p.begin("show_tp_t")("unit", unit)("tp", tp)("tp_second", tp_second)("flag", flag);
}

void show_levelup_t::print(order_printer_t& p) const
{
    p.begin("show_levelup_t")("flags", flags)("unit", unit)("rect", rect)("level", level)("hp", hp)("hp_max", hp_max);
    p("footer_flag", footer_flag)("marks", marks)("with_sound", with_sound);
}

void add_valet_cockpit_so::print(order_printer_t& p) const
{
    p.begin("add_valet_cockpit_so")("value", value)("flag", flag)("layout", layout)("unit", unit)("owner", owner);
}

void show_alert_so::print(order_printer_t& p) const
{
    p.begin("show_alert_so")("on", on);
}

void show_anacoustic_so::print(order_printer_t& p) const
{
    p.begin("show_anacoustic_so")("on", on);
}

void show_loss_so::print(order_printer_t& p) const
{
    p.begin("show_loss_so")("flag", flag);
}

void show_dark_so::print(order_printer_t& p) const
{
    p.begin("show_dark_so")("level", level)("key", key);
}

void the_world_so::print(order_printer_t& p) const
{
    p.begin("the_world_so")("system", system ? "set" : "none");
}

} // namespace tovel::battle::act
