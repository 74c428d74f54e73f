// The table of the motion parts' bodies (inside the presentation): each file of battle_view/act
// that plays part kinds adds its bodies here, and install_part_bodies puts the table into the
// part hooks of the motion records.
#pragma once

#include <functional>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/motion_parts.h"
#include "battle_view/act/execute.h"
#include "battle_view/hud/interface.h"

namespace tovel::battle::act {

struct part_body_table_t {
    std::unordered_map<std::type_index, std::function<void(const part_t&, execute_context_t&, const action_t&, double,
                                                           timing_t&)>>
        prepares;
    std::unordered_map<std::type_index,
                       std::function<void(const part_t&, track_cursors&, execute_context_t&, const action_t&, double,
                                          timing_t&, const motion_t&, bool)>>
        emits;

    template <class P> void prepare(void (*body)(const P&, execute_context_t&, const action_t&, double, timing_t&))
    {
        prepares[std::type_index(typeid(P))] = [body](const part_t& part, execute_context_t& context,
                                                      const action_t& action, double time, timing_t& timing) {
            body(static_cast<const P&>(part), context, action, time, timing);
        };
    }
    template <class P>
    void emit(void (*body)(const P&, track_cursors&, execute_context_t&, const action_t&, double, timing_t&,
                           const motion_t&, bool))
    {
        emits[std::type_index(typeid(P))] = [body](const part_t& part, track_cursors& cursors,
                                                   execute_context_t& context, const action_t& action, double time,
                                                   timing_t& timing, const motion_t& motion, bool secondary) {
            body(static_cast<const P&>(part), cursors, context, action, time, timing, motion, secondary);
        };
    }
};

void add_movement_part_bodies(part_body_table_t& table);   // kinds 1, 12, 14, 16, 20, 28, 29, 30
void add_appearance_part_bodies(part_body_table_t& table); // kinds 9, 18, 19, 21, 24, 26
void add_damage_part_bodies(part_body_table_t& table);     // kinds 2, 4, 22
void add_effect_part_bodies(part_body_table_t& table);     // kinds 3, 5, 15, 17, 23, 31

// Whether a part class has a body.
bool has_part_body(const std::type_index& type);
// Puts the part bodies into the part hooks (install_order_bodies does it on its own).
void install_part_bodies();

// ---- what the movement and appearance parts share

// A target of the action: its snapshot and, for a unit the action's effects reached, its
// displacement part.
struct part_target_t {
    const unit_t* unit = nullptr;
    const pre_subject_t* subject = nullptr;
};
// The targets in order: the action's target list, then the further targets of its map; a unit
// in both appears once, at its place in the list, with its displacement part.
std::vector<part_target_t> part_targets(const action_t& action);
// The same units as plain snapshots: what the sequence builder and the parts walk as the action's
// targets (the rules keep every unit an action reached in its map).
std::vector<unit_t*> target_units(action_t& action);
std::vector<const unit_t*> target_units(const action_t& action);

// The class of a target: 1 hit twice or more (and not left out), 3 with a second hit, else 2.
int target_class(const unit_t& target);

// Size of a unit: its kind record's size, 1 without a record (or a size below 1).
int unit_size(const detail::pre_unit_t& unit);

// ---- movement rules shared with their tests (battle_view/act/movement_parts.cpp)

// The lateral value of a step without a point: the spread, widened for a unit larger than one cell
// (by the cube root of 2 when the user faces diagonally) unless the part keeps it, and shortened
// by 0.70710677 for a diagonal step with the diagonal fit.
float step_lateral(const step_t& part, int size, int32_t user_direction, int32_t step_direction);
// The time of a knock-back path: the cells' distance (its cube root when the part asks for it)
// times the time per cell.
double blow_travel_time(const blow_t& part, const grid_rect_t& from, const grid_rect_t& to);
// The bump against an obstacle: 0.05 x bump for any of the eight directions, 0 for none.
double blow_bump_time(const blow_t& part, int32_t direction);
// The step of a knocked-back unit that was blocked.
node_ptr blow_knockback_step(const blow_t& part, Interface::interface_t& facade, Interface::UNIT_ID unit,
                             const grid_rect_t& after, int32_t direction, double duration);

} // namespace tovel::battle::act
