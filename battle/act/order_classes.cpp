// The one list of order and sub-order classes (battle/act/order_classes.h).
#include "battle/act/order_classes.h"

#include "battle/act/action.h"
#include "battle/act/log_orders.h"
#include "battle/act/orders.h"
#include "battle/act/suborders.h"

namespace tovel::battle::act {

// Built by hand on the first call and kept for the life of the program, so callers may hold the
// reference and every call returns the same vector. Orders come first, sub-orders after them.
// Nothing registers itself: a class missing here compiles and runs, but code that walks the list
// never sees it.
const std::vector<order_class_t>& declared_order_classes()
{
// The name is the class as spelled in the list, a string literal that needs no owner. The
// type_index stands for that exact class, so a derived class such as waited_discard_t needs an
// entry besides discard_t.
#define ORDER(T) order_class_t{#T, std::type_index(typeid(T)), false}
// Differs from ORDER by the flag alone; no macro checks the base class, so a class listed under
// the wrong one still compiles.
#define SUB(T) order_class_t{#T, std::type_index(typeid(T)), true}
// Each value of N makes a separate type, so each one in use needs its own entry. TIMED(shows_so,
// 3) gives the name "shows_so<3>", joined from adjacent literals, and the type that
// make_show_hide_so creates.
#define TIMED(T, N) order_class_t{#T "<" #N ">", std::type_index(typeid(T<N>)), true}
    // Bases the rules never emit alone (turn_actor_t, move_actor_t, toppable_t) are not listed.
    static const std::vector<order_class_t> list{
        ORDER(turnend_t), ORDER(on_enemy_t), ORDER(discard_t), ORDER(waited_discard_t), ORDER(scope_t),
        ORDER(show_t), ORDER(hide_t), ORDER(hides_t), ORDER(marker_t), ORDER(marker_blind_t), ORDER(upd_marker_t),
        ORDER(show_alert_t), ORDER(show_anacoustic_t), ORDER(restore_the_world_t), ORDER(show_loss_t),
        ORDER(show_dark_t), ORDER(pop_hp_t), ORDER(change_hp_t), ORDER(change_tp_t), ORDER(change_dp_t),
        ORDER(change_valet_turn_t), ORDER(change_lv_t), ORDER(add_unit_actor_t), ORDER(del_unit_actor_t),
        ORDER(end_hug_t), ORDER(flash_unit_t), ORDER(set_passive_t), ORDER(dead_anime_t), ORDER(modify_actor_t),
        ORDER(actor_condition_t), ORDER(change_aura_t), ORDER(change_face_t), ORDER(mirror_t), ORDER(footer_t),
        ORDER(log_t), ORDER(speak_t), ORDER(se_speak_t), ORDER(singly_od), ORDER(pop_item_t), ORDER(dead_to_hide_t),
        ORDER(dead_to_hide_like_t), ORDER(imm_move_t), ORDER(add_valet_cockpit_t), ORDER(move_t), ORDER(still_t),
        ORDER(action_t),
        SUB(show_valet_turn_t), TIMED(show_log_t, 0), TIMED(show_log_t, 1), TIMED(show_log_t, 2),
        TIMED(show_log_t, 3), TIMED(show_log_t, 4), TIMED(show_log_t, 5), TIMED(show_log_t, 6),
        TIMED(show_log_t, 7), TIMED(show_log_t, 8), TIMED(shows_so, 0), TIMED(shows_so, 3), TIMED(hides_so, 0),
        TIMED(hides_so, 5), TIMED(hides_so, 7), TIMED(discard_object_t, 0), TIMED(discard_object_t, 2),
        TIMED(discard_object_t, 3), TIMED(discard_object_t, 4), TIMED(discard_object_t, 6),
        TIMED(discard_object_t, 7), TIMED(discard_objects_t, 0), TIMED(discard_objects_t, 4),
        TIMED(burn_item_t, 0), TIMED(burn_item_t, 3), TIMED(burn_item_t, 6), SUB(shake_so), SUB(singly_so),
        SUB(flash_unit_so), SUB(effect_so), SUB(sound_so), SUB(footer_so), SUB(add_actor_t), SUB(erase_actor_t),
        SUB(erase_actors_t), SUB(hide_actor_t), SUB(modify_actor_s), SUB(ignite_actor_t), SUB(set_pasive_so),
        SUB(actor_condition_so), SUB(change_aura_so), SUB(change_face_so), SUB(begin_hug_so), SUB(end_hug_so),
        SUB(dash_actor_t), SUB(dead_to_hide_like_so), SUB(scope_so),
        SUB(marker_so), SUB(marker_blind_so), SUB(reset_marker_t), SUB(update_marker_t), SUB(update_detect_so),
        SUB(touch_ladar_so), SUB(hide_marker_t), SUB(show_consumed_t), SUB(show_hp_t), SUB(show_dp_t),
        SUB(show_tp_t), SUB(show_levelup_t), SUB(add_valet_cockpit_so), SUB(show_alert_so), SUB(show_anacoustic_so),
        SUB(show_loss_so), SUB(show_dark_so), SUB(combine_t), SUB(the_world_so),
    };
#undef TIMED
#undef SUB
#undef ORDER
    return list;
}

} // namespace tovel::battle::act
