// The concrete presentation orders: what each carries, as the rules fill it. The presentation
// gives them their commands; here they are data that prints itself.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <tuple>
#include <utility>
#include <vector>

#include "battle/act/order.h"
#include "battle/act/targets.h"

namespace tovel::battle::act {

using stratum::grid_point_t;


// End of a turn (not toppable).
struct turnend_t : base_t {
    bool first_flag = false;
    bool reset_step = false; // resets the leader's step kind
    void print(order_printer_t& p) const override;
};

// Deferred work when an enemy comes into play; its units are the units involved.
struct on_enemy_t : toppable_t {
    void print(order_printer_t& p) const override;
};

// Releases objects that left the battle once the units' commands have played.
struct discard_t : toppable_t {
    std::vector<std::shared_ptr<void>> entries;
    bool is_effective() const override { return !entries.empty(); }
    void print(order_printer_t& p) const override;
};

struct waited_discard_t : discard_t {
    double delay = 0.0;
    void print(order_printer_t& p) const override;
};

struct scope_t : toppable_t {
    int32_t scope_kind = 0;
    std::weak_ptr<void> owner;
    bool at_once = false;
    void print(order_printer_t& p) const override;
};

struct show_t : toppable_t {
    std::weak_ptr<void> owner;
    uint32_t target = 0;
    int32_t fade_value = 0;
    bool fade_a = false;
    bool fade_b = false;
    void print(order_printer_t& p) const override;
};

struct hide_t : toppable_t {
    std::weak_ptr<void> owner;
    double fade_time = 0.0;
    uint32_t target = 0;
    int32_t fade_value = 0;
    bool fade_a = false;
    bool fade_b = false;
    void print(order_printer_t& p) const override;
};

struct hides_t : toppable_t {
    std::vector<std::tuple<uint32_t, double, std::weak_ptr<void>>> entries;
    bool fade = false;
    void print(order_printer_t& p) const override;
};

struct marker_t : toppable_t {
    std::vector<uint32_t> detected;
    void print(order_printer_t& p) const override;
};

struct marker_blind_t : toppable_t {
    bool blind = false;
    void print(order_printer_t& p) const override;
};

// The marker and radar refresh order (the sub-order of the same task is update_marker_t).
struct upd_marker_t : toppable_t {
    bool set_state = false;
    int32_t state = 0;
    int32_t reveal = 0;
    void print(order_printer_t& p) const override;
};

struct show_alert_t : toppable_t {
    bool on = false;
    void print(order_printer_t& p) const override;
};

struct show_anacoustic_t : toppable_t {
    bool on = false;
    void print(order_printer_t& p) const override;
};

struct restore_the_world_t : toppable_t {
    void print(order_printer_t& p) const override;
};

struct show_loss_t : toppable_t {
    bool loss = false;
    void print(order_printer_t& p) const override;
};

struct show_dark_t : toppable_t {
    float level = 0.0f;
    int32_t key = 0;
    void print(order_printer_t& p) const override;
};

struct pop_hp_t : toppable_t, has_target_t {
    uint32_t target = 0;
    hp_ex values;
    grid_rect_t rect;
    bool shown = false;
    double delay = 0.0;
    void print(order_printer_t& p) const override;
};

struct change_hp_t : toppable_t, has_target_t {
    uint32_t target = 0;
    hp_ex values;
    grid_rect_t rect;
    bool player = false;
    bool valet = false;
    bool pop = false;
    double delay = 0.0;
    void print(order_printer_t& p) const override;
};

struct change_tp_t : toppable_t, has_target_t {
    uint32_t target = 0;
    int32_t first = 0;
    int32_t second = 0;
    bool flag = false;
    void print(order_printer_t& p) const override;
};

struct change_dp_t : toppable_t {
    int32_t dp = 0;
    void print(order_printer_t& p) const override;
};

// Takes part in the chaining and shows nothing; its values are the rules' own.
struct change_valet_turn_t : toppable_t {
    int32_t a = 0;
    int32_t word = 0;
    int32_t b = 0;
    int32_t c = 0;
    void print(order_printer_t& p) const override;
};

struct change_lv_t : toppable_t, has_target_t {
    uint32_t target = 0;
    int32_t level = 0;
    double after = 0.0;
    double maximum = 0.0;
    int32_t gained = 0;
    grid_rect_t rect;
    int32_t footer_kind = 0;
    bool player = false;
    bool valet = false;
    bool sound = false;
    uint32_t camera_unit = 0;
    int32_t look_unit = 0; // 0 none, -1 no look back
    uint64_t serial = 0;
    shared_wstring text;
    std::shared_ptr<void> held;
    void print(order_printer_t& p) const override;
};

struct add_unit_actor_t : toppable_t, base_add_unit_actor_t {
    int32_t entrance = 0; // 1 = drop-in entrance
    void print(order_printer_t& p) const override;
};

struct del_unit_actor_t : toppable_t, has_target_t {
    uint32_t target = 0;
    double fade_time = 0.0;
    void print(order_printer_t& p) const override;
};

struct end_hug_t : toppable_t, has_target_t {
    uint32_t target = 0;
    grid_point_t cell;
    int32_t direction = 0;
    void print(order_printer_t& p) const override;
};

struct flash_unit_t : toppable_t, has_target_t {
    uint32_t target = 0;
    void print(order_printer_t& p) const override;
};

struct set_passive_t : toppable_t, has_target_t {
    uint32_t target = 0;
    int32_t state = 0;
    bool flag_a = false;
    bool flag_b = false;
    void print(order_printer_t& p) const override;
};

struct dead_anime_t : toppable_t, has_target_t {
    uint32_t target = 0;
    double delay = 0.0;
    void print(order_printer_t& p) const override;
};

struct modify_actor_t : toppable_t, has_target_t {
    uint32_t target = 0;
    grid_rect_t rect;
    bool skip_fade_check = false;
    int32_t animation = 0;
    float animation_a = 0.0f;
    float animation_b = 0.0f;
    bool animation_flag = false;
    bool no_effects = false;
    bool fast = false;
    int32_t animation_value = 0;
    shared_wstring footer_text;
    double footer_a = 0.0;
    double footer_b = 0.0;
    int32_t footer_kind = 0;
    void print(order_printer_t& p) const override;
};

void print_value(std::ostream& out, const aura_entry_t& aura);

struct actor_condition_t : toppable_t, has_target_t {
    uint32_t target = 0;
    std::vector<int32_t> conditions;
    std::vector<aura_entry_t> auras;
    void print(order_printer_t& p) const override;
};

struct change_aura_t : toppable_t, has_target_t {
    uint32_t target = 0;
    aura_entry_t aura;
    bool on = false;
    void print(order_printer_t& p) const override;
};

struct change_face_t : toppable_t, has_target_t {
    uint32_t target = 0;
    int32_t face = 0;
    void print(order_printer_t& p) const override;
};

struct mirror_t : toppable_t, has_target_t {
    uint32_t target = 0;
    grid_rect_t rect;
    void print(order_printer_t& p) const override;
};

struct footer_t : toppable_t, has_target_t {
    uint32_t target = 0;
    shared_wstring text;
    void print(order_printer_t& p) const override;
};

// A stand-alone line of the battle log.
struct log_t : toppable_t {
    int32_t word = 0;
    uint64_t serial = 0; // the order serial when made
    shared_wstring text;
    std::weak_ptr<void> source;
    double delay = 0.0; // seconds before the line shows

    explicit log_t(const shared_wstring& text);
    log_t(unit_id_t unit, const shared_wstring& text, double delay);
    log_t(std::vector<unit_id_t>& subjects, const shared_wstring& text, double delay);
    void print(order_printer_t& p) const override;
};

// One voice line: unit, group and situation.
struct voice_entry_t {
    uint32_t unit = 0;
    int32_t group = 0;
    int32_t situation = 0;
    friend bool operator==(const voice_entry_t&, const voice_entry_t&) = default;
};

void print_value(std::ostream& out, const voice_entry_t& voice);

struct speak_t : toppable_t {
    std::shared_ptr<std::vector<voice_entry_t>> voices;
    void print(order_printer_t& p) const override;
};

struct se_speak_t : toppable_t, has_target_t {
    uint32_t target = 0;
    shared_string sound;
    std::vector<voice_entry_t> voices;
    void print(order_printer_t& p) const override;
};

// A one-shot effect between two units.
struct singly_od : toppable_t {
    int32_t effect = 0;
    uint32_t source_unit = 0;
    grid_rect_t first_rect;
    uint32_t target = 0;
    grid_rect_t second_rect;
    double delay = 0.0;
    void print(order_printer_t& p) const override;
};

struct pop_item_t : toppable_t {
    uint32_t item_kind = 0;
    grid_point_t cell;
    bool flag = false;
    void print(order_printer_t& p) const override;
};

struct dead_to_hide_t : toppable_t, has_target_t {
    uint32_t target = 0;
    uint32_t kind_id = 0;
    grid_rect_t rect;
    bool no_request = false;
    bool result_flag = false;
    bool no_motion = false;
    int32_t kind = 0;
    void print(order_printer_t& p) const override;
};

struct dead_to_hide_like_t : toppable_t, has_target_t {
    uint32_t target = 0;
    uint32_t kind_id = 0;
    bool byte = false;
    bool no_motion = false;
    double delay = 0.0;
    void print(order_printer_t& p) const override;
};

// Places a unit at once, without walking.
struct imm_move_t : toppable_t {
    uint32_t target = 0;
    grid_point_t cell;
    int32_t direction = 0;
    void print(order_printer_t& p) const override;
};

struct add_valet_cockpit_t : toppable_t {
    int32_t value = 0;
    int32_t flag = 0;
    int32_t layout[4] = {0, 0, 0, 0};
    uint32_t target = 0;
    std::weak_ptr<void> owner;
    // A companion joining during the battle: its HP, maximum HP, join key and called flag (the
    // data id is value, the first word of its companion record flag, its serial target).
    double hp = 0.0;
    double max_hp = 0.0;
    int32_t join_key = 0;
    uint8_t called = 0;
    void print(order_printer_t& p) const override;
};

// A step of a unit to a cell.
struct move_t : busiable_t {
    uint32_t target = 0;
    grid_point_t cell;
    int32_t direction = 0;
    double step_time = NAN; // NaN: the default timing
    bool leader = false;
    bool second = false;
    bool hold_camera = false;
    int32_t speed_level = 0;
    uint32_t look_unit = 0;
    void print(order_printer_t& p) const override;
};

// A unit that stays, turning or running on the spot.
struct still_t : busiable_t {
    uint32_t target = 0;
    int32_t direction = -1; // -1 keeps the direction
    bool run = false;
    void print(order_printer_t& p) const override;
};

} // namespace tovel::battle::act
