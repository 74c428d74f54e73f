// The presentation of one action (an attack, a skill, an item): its commands placed at times of
// two tracks, A (the acting unit's sequence) and B (the shared sequence). The timeline's first
// map and start node are track B, its second ones track A.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/motion.h"
#include "battle_view/act/execute.h"
#include "battle_view/hud/waits.h"

namespace tovel::battle::act {

// The node of `time` on track A (one wait per distinct time, like node_at on track B).
node_ptr node_at_a(Interface::timeline_t& line, double time);

// Builds the action's sequence; the origin of track A.
node_ptr build_action_sequence(action_t& action, execute_context_t& context);

// The two passes over a motion record's chosen parts.
void prepare_motion(const motion_t& motion, execute_context_t& context, const action_t& action, timing_t& timing);
void emit_motion(const motion_t& motion, Interface::timeline_t& line, execute_context_t& context,
                 const action_t& action, timing_t& timing, bool secondary);

// A target's reaction on track B: true when anything was queued.
bool present_hit(unit_t& target, Interface::interface_t& facade, Interface::timeline_t& line, const timing_t& timing,
                 const action_t& action);
// The HP panel, footer and pop-ups of a value change after `node`; the last node.
node_ptr queue_value_display(Interface::interface_t& facade, const node_ptr& node, uint32_t unit, uint32_t flags,
                             const grid_rect_t& first, const grid_rect_t& second, const hp_ex* values, bool shown,
                             double second_amount);

// The height factor of the miss mark by the subject's direction.
float miss_mark_height(int32_t direction);
// The voice situations a unit speaks: its own list and one random candidate (a leading 0 is not a
// candidate), sorted, unique, with the exclusions 33 over 34, 15 over 16 and 17, 16 over 17.
std::vector<int32_t> unit_voice_situations(const unit_t& unit);
// The same for a unit pushed along: its pile-up mark and the voice its fall asks for.
std::vector<int32_t> pileup_voice_situations(const pileup_t& unit);
// The defeat entries of an action's targets, pushed-along units and actor.
std::vector<defeat_entry> collect_defeats(const action_t& action);
// The defeat collection's chain steps: a displacement or crash entry's unit counts as moved; an
// entry whose push or crash felled a unit not yet listed adds its late defeat (plain, no target).
void mark_chain_unit(std::set<uint32_t>& moved, const displacement_t* entry);
void add_chain_defeat_entry(std::set<uint32_t>& listed, std::vector<defeat_entry>& out, const pre_unit_t& unit,
                            const displacement_t* entry);

// Called with every action's timing record once the builder has filled it (the simulator's log).
using timing_observer_t = std::function<void(const action_t&, const timing_t&)>;
timing_observer_t& timing_observer();

// Program-wide counters of the presentation (tests reset them).
uint32_t& presentation_counter();
int32_t& warp_counter();

// The actor's warp of an action with a warp record, made on first use and shared by the warp's
// start, the user's step and the return; null without a warp record.
std::shared_ptr<Interface::warp_t> played_warp(const action_t& action);

} // namespace tovel::battle::act
