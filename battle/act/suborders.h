// Sub-orders: the parts of a composite order (an action, a defeat) that run at a moment of its
// presentation. Timed sub-orders name that moment by their first field, the timing point.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "battle/act/order.h"
#include "battle/act/orders.h"
#include "battle/act/targets.h"

namespace tovel::battle::act {

// Timing point of a timed sub-order's template argument.
template <int N>
struct timing_suborder_t : timing_suborder_t<0> {
    timing_suborder_t() : timing_suborder_t<0>(N) {}
};

// A line of the battle log at a moment of the action: kind N picks the moment (0 the start,
// 1 T0, 2 T5, 3 T1, 4 T6, 5 T2, 6 T3, 7 T8, 8 T8 + 1/30 s).
template <int N>
struct show_log_t;

template <>
struct show_log_t<0> : timing_suborder_t<0> {
    uint64_t serial = 0;
    shared_wstring text;
    std::weak_ptr<void> source;
    std::shared_ptr<uint8_t> extra; // a skip flag: when set and non-zero the line is dropped

    // Shares the text (move from it to take it over) and takes over the source.
    show_log_t(int32_t kind, shared_wstring text, std::weak_ptr<void> source);
    int32_t kind() const { return timing_point; }
    void print(order_printer_t& p) const override;
};

template <int N>
struct show_log_t : show_log_t<0> {
    show_log_t(shared_wstring text, std::weak_ptr<void> source) : show_log_t<0>(N, std::move(text), std::move(source)) {}
};

// Kind 6 also from the text alone (shared).
template <>
struct show_log_t<6> : show_log_t<0> {
    show_log_t(shared_wstring text, std::weak_ptr<void> source) : show_log_t<0>(6, std::move(text), std::move(source)) {}
    explicit show_log_t(const shared_wstring& text) : show_log_t<0>(6, text, {}) {}
};

// Shows (pairs of unit and owner) or hides (with a fade time) several units at once.
template <typename Entry>
struct show_hide_so : timing_suborder_t<0> {
    std::vector<Entry> entries;
    bool flag_a = false;
    bool flag_b = false;
    int32_t mode = 0;

    explicit show_hide_so(int32_t point) : timing_suborder_t<0>(point) {}
    void print(order_printer_t& p) const override;
};

using shows_entry_t = std::pair<uint32_t, std::weak_ptr<void>>;
using hides_entry_t = std::tuple<uint32_t, double, std::weak_ptr<void>>;

template <int N>
struct shows_so : show_hide_so<shows_entry_t> {
    shows_so() : show_hide_so<shows_entry_t>(N) {}
};

template <int N>
struct hides_so : show_hide_so<hides_entry_t> {
    hides_so() : show_hide_so<hides_entry_t>(N) {}
};

template <int N>
struct discard_object_t : timing_suborder_t<0> {
    std::shared_ptr<void> object;
    discard_object_t() : timing_suborder_t<0>(N) {}
    void print(order_printer_t& p) const override { p.begin("discard_object_t")("point", timing_point)("object", object); }
};

template <int N>
struct discard_objects_t : timing_suborder_t<0> {
    std::vector<std::shared_ptr<void>> objects;
    discard_objects_t() : timing_suborder_t<0>(N) {}
    void print(order_printer_t& p) const override { p.begin("discard_objects_t")("point", timing_point)("objects", objects); }
};

// An item burnt on the floor.
template <int N>
struct burn_item_t : timing_suborder_t<0> {
    int32_t flag = 0;
    grid_point_t cell;
    uint32_t item_kind = 0;
    burn_item_t() : timing_suborder_t<0>(N) {}
    void print(order_printer_t& p) const override
    {
        p.begin("burn_item_t")("point", timing_point)("flag", flag)("cell", cell)("item_kind", item_kind);
    }
};

struct shake_so : suborder_t {
    double amplitude = 0.0;
    double duration = 0.0;
    bool at_reaction = false;
    double lead = 0.0;
    void print(order_printer_t& p) const override;
};

struct singly_so : suborder_t {
    int32_t effect = 0;
    uint32_t first_unit = 0;
    grid_rect_t first_rect;
    uint32_t second_unit = 0;
    grid_rect_t second_rect;
    double offset = 0.0;
    bool at_finish = false;
    void print(order_printer_t& p) const override;

protected:
    void print_singly(order_printer_t& p, const char* name) const;
};

// A flash of one unit: effect 25 from the unit onto itself.
struct flash_unit_so : singly_so {
    void print(order_printer_t& p) const override;
};

struct effect_so : suborder_t {
    int32_t effect = 0;
    uint32_t flags = 0;
    uint32_t kind_id = 0;
    int32_t direction = 0;
    grid_rect_t first_rect;
    uint32_t first_unit = 0;
    int32_t second_direction = 0;
    grid_rect_t second_rect;
    uint32_t second_unit = 0;
    double offset = 0.0;
    bool at_finish = false;
    void print(order_printer_t& p) const override;
};

struct sound_so : suborder_t {
    shared_u8string name;
    float volume = 1.0f;
    bool at_reaction = false;
    void print(order_printer_t& p) const override;
};

struct footer_so : suborder_t {
    uint32_t unit = 0;
    shared_wstring text;
    void print(order_printer_t& p) const override;
};

struct add_actor_t : suborder_t, base_add_unit_actor_t {
    int32_t a = 0;
    double b = 0.0;
    double c = 0.0;
    std::vector<int32_t> list_a;
    // The unit's auras (kind and both sizes) as its actor takes them when it comes onto the field.
    std::vector<aura_entry_t> list_b;
    int32_t d = 0;
    bool e = false;
    std::shared_ptr<unit::unit_t> unit_copy;
    std::vector<std::shared_ptr<void>> held;
    // While it lives (the unit came in hidden from the player's sight) the actor stays faded out.
    std::weak_ptr<void> fade_owner;
    void print(order_printer_t& p) const override;
};

struct erase_actor_t : suborder_t {
    uint32_t unit = 0;
    double fade_time = 0.0;
    bool at_reaction = false;
    void print(order_printer_t& p) const override;
};

struct erase_actors_t : suborder_t {
    std::vector<uint32_t> units;
    std::shared_ptr<void> keep;
    bool at_reaction = false;
    int32_t smoke = 0;
    void print(order_printer_t& p) const override;
};

struct hide_actor_t : suborder_t {
    uint32_t unit = 0;
    std::shared_ptr<void> token;
    bool channel_a = false;
    bool channel_c = false;
    bool keep = false;
    void print(order_printer_t& p) const override;
};

struct modify_actor_s : suborder_t {
    uint32_t unit = 0;
    int32_t animation = 0;
    float animation_a = 0.0f;
    float animation_b = 0.0f;
    bool animation_flag = false;
    int32_t animation_value = 0;
    shared_wstring text;
    double number = 0.0;
    double second_number = 0.0;
    int32_t footer_kind = 0;
    bool at_origin = false;
    bool quiet = false; // the change is shown without its effect
    void print(order_printer_t& p) const override;
};

struct ignite_actor_t : suborder_t {
    uint32_t unit = 0;
    bool fade_in = false;
    bool with_sound = false;
    void print(order_printer_t& p) const override;
};

// Keeps its spelling: the sub-order of set_passive_t.
struct set_pasive_so : suborder_t {
    uint32_t unit = 0;
    int32_t passive_kind = 0;
    bool flag_a = false;
    bool flag_b = false;
    void print(order_printer_t& p) const override;
};

struct actor_condition_so : suborder_t {
    uint32_t unit = 0;
    bool at_end = false;
    bool at_finish = false;
    std::vector<int32_t> conditions;
    std::vector<aura_entry_t> auras;
    void print(order_printer_t& p) const override;
};

struct change_aura_so : suborder_t {
    uint32_t unit = 0;
    float parameters[2] = {0.0f, 0.0f};
    int32_t aura_kind = 0;
    bool on = false;
    void print(order_printer_t& p) const override;
};

struct change_face_so : suborder_t {
    uint32_t unit = 0;
    int32_t face = 0;
    void print(order_printer_t& p) const override;
};

struct begin_hug_so : suborder_t {
    uint32_t unit = 0;
    uint32_t other = 0;
    bool flag = false;
    void print(order_printer_t& p) const override;
};

struct end_hug_so : suborder_t {
    uint32_t unit = 0;
    grid_point_t cell;
    int32_t direction = 0;
    void print(order_printer_t& p) const override;
};

struct turn_actor_t : suborder_t {
    uint32_t unit = 0;
    int32_t direction = 0;
    void print(order_printer_t& p) const override;

protected:
    void print_turn(order_printer_t& p, const char* name) const;
};

struct move_actor_t : turn_actor_t {
    grid_point_t cell;
    bool follow_camera = false;
    void print(order_printer_t& p) const override;

protected:
    void print_move(order_printer_t& p, const char* name) const;
};

struct dash_actor_t : move_actor_t {
    uint32_t actor_unit = 0;
    void print(order_printer_t& p) const override;
};

struct dead_to_hide_like_so : suborder_t {
    uint32_t unit = 0;
    uint32_t kind_id = 0;
    bool full = false;
    bool no_motion = false;
    void print(order_printer_t& p) const override;
};

struct scope_so : suborder_t {
    int32_t scope_kind = 0;
    std::weak_ptr<void> owner;
    bool at_once = false;
    void print(order_printer_t& p) const override;
};

struct marker_so : suborder_t {
    std::set<uint32_t> units;
    bool at_first_hit = false;
    void print(order_printer_t& p) const override;
};

struct marker_blind_so : suborder_t {
    bool blind = false;
    void print(order_printer_t& p) const override;
};

struct reset_marker_t : suborder_t {
    bool set_state = false;
    int32_t state = 0;
    std::set<uint32_t> units;
    void print(order_printer_t& p) const override;
};

// The marker and radar refresh sub-order (the order of the same task is upd_marker_t).
struct update_marker_t : suborder_t {
    bool set_state = false;
    int32_t state = 0;
    bool reveal = false;
    double delay = NAN; // NaN: at the first hit
    void print(order_printer_t& p) const override;
};

struct update_detect_so : suborder_t {
    int32_t state = 0;
    void print(order_printer_t& p) const override;
};

struct touch_ladar_so : suborder_t {
    std::vector<int32_t> cells;
    void print(order_printer_t& p) const override;
};

struct hide_marker_t : suborder_t {
    uint32_t unit = 0;
    std::weak_ptr<void> object;
    void print(order_printer_t& p) const override;
};

struct show_consumed_t : suborder_t {
    uint32_t unit = 0;
    double hp = NAN;          // NaN: unchanged
    int32_t mp = INT32_MIN;   // INT_MIN: unchanged
    int32_t tp = INT32_MIN;
    float dp = NAN;
    double hp_max = 0.0;
    int32_t mp_max = 0;
    int32_t tp_second = 0;
    std::shared_ptr<std::vector<voice_entry_t>> voices;
    void print(order_printer_t& p) const override;
};

// The new HP of a unit on its panel and footer; the target part is not shown.
struct show_hp_t : suborder_t, unit_t {
    uint32_t flags_word = 0;
    uint32_t unit = 0;
    double hp = 0.0;
    double hp_max = 0.0;
    int32_t footer_flag = 0;
    bool at_origin = false;
    void print(order_printer_t& p) const override;
};

struct show_dp_t : suborder_t {
    int32_t dp = 0;
    void print(order_printer_t& p) const override;
};

struct show_tp_t : suborder_t {
    uint32_t unit = 0;
    int32_t tp = 0;
    int32_t tp_second = 0;
    bool flag = false;
    void print(order_printer_t& p) const override;
};

struct show_levelup_t : suborder_t {
    uint8_t flags = 0;
    uint32_t unit = 0;
    grid_rect_t rect;
    int32_t level = 0;
    double hp = 0.0;
    double hp_max = 0.0;
    int32_t footer_flag = 0;
    int32_t marks = 0;
    bool with_sound = false;
    void print(order_printer_t& p) const override;
};

struct add_valet_cockpit_so : suborder_t {
    int32_t value = 0;
    int32_t flag = 0;
    int32_t layout[4] = {0, 0, 0, 0};
    uint32_t unit = 0;
    std::weak_ptr<void> owner;
    // As add_valet_cockpit_t: HP, maximum HP, join key and called flag of the joining companion.
    double hp = 0.0;
    double max_hp = 0.0;
    int32_t join_key = 0;
    uint8_t called = 0;
    void print(order_printer_t& p) const override;
};

struct show_alert_so : suborder_t {
    bool on = false;
    void print(order_printer_t& p) const override;
};

struct show_anacoustic_so : suborder_t {
    bool on = false;
    void print(order_printer_t& p) const override;
};

struct show_loss_so : suborder_t {
    bool flag = false;
    void print(order_printer_t& p) const override;
};

struct show_dark_so : suborder_t {
    float level = 0.0f;
    int32_t key = 0;
    void print(order_printer_t& p) const override;
};

// Where a combination sets its two units down when they stay on the field.
struct combine_placement {
    grid_point_t unit_cell;
    int32_t unit_direction = 0;
    grid_point_t partner_cell;
    int32_t partner_direction = 0;
};
void print_value(std::ostream& out, const combine_placement& placement);

// A combination of the acting unit with a partner: the acting unit plays its combine motion and
// turns, both are carried through the join, then they leave the field or, with a placement, are
// set down at their cells. `keep` is held until the join.
struct combine_t : suborder_t {
    uint32_t unit = 0;
    int32_t lead_value = 0;
    int32_t facing = 0;
    int32_t final_facing = 0;
    uint32_t partner = 0;
    int32_t partner_value = 0;
    int32_t combined_value = 0;
    std::shared_ptr<void> keep;
    std::unique_ptr<combine_placement> placement;
    void print(order_printer_t& p) const override;
};

// Stops the world on the field for the battle; the pointer is not owned and not printed.
struct the_world_so : suborder_t {
    const void* system = nullptr;
    void print(order_printer_t& p) const override;
};

} // namespace tovel::battle::act
