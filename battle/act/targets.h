// Presentation targets: snapshots of the units an action involves, taken when the rules acted.
// An action order carries one for its acting unit (user_t) and one for every unit it reached
// (unit_t, or subject_t with its displacement and pile-up chain); the value-change record hp_ex
// holds what the value displays show. Targets are plain data: they hold no reference to the
// battle unit itself, only ids, rectangles and values copied from it.
#pragma once

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "battle/act/order_print.h"
#include "battle/floor/grid_types.h"
#include "battle/unit/side_flags.h"

namespace tovel::battle::act {

using stratum::grid_rect_t;

// The value change a target shows (shared between copies of one target).
struct hp_ex : printable_t {
    double before = NAN; // set by the first hit
    double after = 0.0;
    double maximum = 0.0;
    double change = 0.0; // accumulated over the hits
    bool full = false;
    int32_t kind = 0; // kind of the last hit

    hp_ex() = default;
    hp_ex(double b, double a, double m, double c, bool f, int32_t k)
        : before(b), after(a), maximum(m), change(c), full(f), kind(k)
    {
    }
    // The change the value pop-up shows: a hit that empties the value shows at least the whole
    // value before, a heal that fills it at least the gap to the maximum.
    int32_t shown_change() const;
    void print(order_printer_t& p) const override;
};

namespace detail {

// What every snapshot holds of its unit.
struct pre_unit_t : printable_t {
    uint32_t unit = 0;
    uint32_t kind_id = 0; // first word of the unit's kind record
    const void* kind_record = nullptr; // not printed
    // Bit 0 the player's unit (player panel), bit 1 a valet (its valet panel).
    uint32_t flags = 0;
    bool carries_passive = false; // holds passive 0x24000005
    bool controller_flag = false;
    bool controller_flag_copy = false;
    bool own_flag = false;
    bool unlinked = false; // own or controller flag, and the linked reference missing

    bool is_player() const { return unit::is_player_type(flags); }

protected:
    void print_pre_unit(order_printer_t& p) const;
};

} // namespace detail

// The displacement of a unit moved by the action.
struct displacement_t : printable_t {
    hp_ex values;
    int32_t footer_number = 0;
    // Read from the hit's timing object; a knock-back's prepare step writes it for the units it
    // pushes along (the order is otherwise read-only to the presentation).
    mutable double start_offset = 0.0;
    uint32_t unit = 0;
    uint32_t flags = 0;
    grid_rect_t rect_before;
    grid_rect_t rect_after;
    int32_t direction = 0;

    void print(order_printer_t& p) const override;
};

struct pre_unit_t : detail::pre_unit_t {
    grid_rect_t rect_before;
    grid_rect_t rect_after;
    std::vector<uint32_t> extra_ids;
    int32_t words[3] = {0, 0, 0};
    // Units placed together with this one (its linked unit carried along): id -> the cell it was
    // put on. A warp out or a rise puts them there before the unit leaves (printed when set).
    std::map<uint32_t, stratum::grid_point_t> moved_units;

    virtual bool is_displaced() const { return false; }
    void print(order_printer_t& p) const override;

protected:
    void print_rects(order_printer_t& p) const;
};

// An aura of a unit's actor: its kind and its two sizes (a size of 0.7 stays 0.7).
struct aura_entry_t {
    int32_t a = 0;
    float b = 0.0f;
    float c = 0.0f;
    friend bool operator==(const aura_entry_t&, const aura_entry_t&) = default;
};

struct unit_t : pre_unit_t {
    int32_t word_a = 0;
    int32_t word_b = 0;
    double unset_value = NAN;
    int32_t word_c = 0;
    std::shared_ptr<hp_ex> hp; // null until the first hit
    double second_amount = 0.0;
    std::map<int32_t, int32_t> marks;
    bool flag = false;
    // What the rules decided for this unit: 0 nothing, 1 passed over, 2 hit, 3 took hold.
    int32_t hit_state = 0;
    bool shown_unaffected = false;
    int32_t facing = -1; // the direction it turned to, -1 none
    int32_t doa = 0;          // 0 alive, INT_MIN taken off without a death, else dead
    int32_t dead_reason = 0;
    int32_t defeat_value = 0; // above 0: it left the battle without dying
    bool reflected = false;
    // An instant kill decided the unit's fate (printed only when set).
    bool kill = false;
    // Trigger codes of the conditions it received, and the trigger types drawn from them.
    std::vector<int32_t> condition_triggers;
    std::vector<int32_t> trigger_types;
    // What the action presentation reads of the unit (not printed): left out of the target
    // lists, its hit count and second-hit count, dead, its conditions changed (with the new
    // condition ids and auras), it turned before acting, the voice situations it speaks and those
    // of which one is picked at random.
    bool excluded = false;
    int32_t hits = 0;
    int32_t second_hits = 0;
    bool dead = false;
    bool conditions_changed = false;
    std::vector<int32_t> condition_ids;
    std::vector<aura_entry_t> auras;
    bool turned = false;
    std::vector<int32_t> voice_situations;
    std::vector<int32_t> voice_candidates;

    void print(order_printer_t& p) const override;

protected:
    void print_unit_part(order_printer_t& p) const;
};

// The acting unit of an action; the two values and the controller data are the rules' own.
struct user_t : unit_t {
    int32_t value_a = 0;
    int32_t value_b = 0;
    void print(order_printer_t& p) const override;
};

struct pileup_t;

// The displacement part of a target.
struct pre_subject_t {
    int32_t index = -1;
    std::unique_ptr<displacement_t> displacement;
    std::shared_ptr<pileup_t> pileup; // first unit pushed along by this one
    bool flag_a = false;
    bool flag_b = false;

protected:
    void print_subject_part(order_printer_t& p) const;
    void print_subject_children(order_printer_t& p) const;
};

// One entry of a subject's panel record: unset when first is INT_MIN.
struct panel_entry_t {
    int32_t first = INT32_MIN;
    int32_t current = INT32_MIN;
    int32_t maximum = 0;
    int32_t fourth = 0;
};

struct subject_t : unit_t, pre_subject_t {
    std::unique_ptr<std::array<panel_entry_t, 3>> panel;
    // A capture of the unit: 1 a new companion, 2 a companion already listed, 3 the unit was a
    // companion, 4 an automatic capture (0 none); recaptured: a companion captured again.
    int32_t capture_outcome = 0;
    bool recaptured = false;
    // 3 when an effect took the unit off the field (printed only when set).
    int32_t withdrawal = 0;
    bool byte_a = false;
    bool byte_b = false;
    bool no_mark = false;
    int32_t count = 0;
    int32_t voice_kind = 0; // 0: the unit's kind word
    int32_t word = 0;
    bool voice_flag = false;
    // Whether the unit's part of the action shows (not printed): the action's own pair, raised
    // with it when a concealed actor is found close to an opponent.
    uint8_t visibility[2] = {0, 1};

    bool is_displaced() const override { return displacement != nullptr; }
    void print(order_printer_t& p) const override;
};

struct crash_timing_t {
    std::unique_ptr<displacement_t> crash;
    // When the unit is pushed along, in seconds from the action's start, filled by the
    // knock-back's prepare step: the pusher's travel time, the share of it before the crash, the
    // moment the unit starts moving and the moment of the crash sound (0: none).
    mutable double travel = 0.0;
    mutable double share = 0.0;
    mutable double start = 0.0;
    mutable double end = 0.0;
};

// One unit of a pile-up chain.
struct pileup_t : pre_unit_t, pre_subject_t, crash_timing_t {
    bool is_displaced() const override { return displacement != nullptr; }
    void print(order_printer_t& p) const override;
};

// Records a hit on a target: the first hit makes the record, later ones keep its before value
// and add to the change.
void add_hit(unit_t& target, double amount, int32_t kind, double before, double after, double maximum);

} // namespace tovel::battle::act
