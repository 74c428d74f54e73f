// Unit controllers: the memory the rules and the deciders keep about one battle unit from one
// decision, turn and save to the next. log_t is the base and the controller of units that are
// neither the player nor computer-controlled; pc_t is the player's; ai_t belongs to every
// computer-controlled unit (companions and enemies alike).
//
// A unit owns its controllers by shared reference in three slots (log, ai, pc) and makes them on
// first use (get_controller, get_pc, get_ai). The player's and the computer's controllers are
// saved with the unit under "pc" and "ai" (controller_save.cpp); the plain one is not saved.
// Cell memories hold cell indices (x + y times the floor width, -1 for none) that may come from
// a save the player can edit: every reader checks an index against the floor before using it.
// Game thread only.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "battle/logic/random.h"
#include "battle/logic/step_behaviours.h"
#include "battle/unit/npc.h"
#include "foundation/memory/pre_shared.h"

class encoder_t;
class packed_value_t;

namespace tovel::info {
struct skillinf_t;
}
namespace tovel::battle {
class system_t;
}
namespace tovel::battle::unit {
class unit_t;
class npc_unit_t;
class object_t;
class player_unit_t;
struct unit_init_t;
} // namespace tovel::battle::unit

namespace tovel::battle::logic {

class floor_cells_t;
struct choice_memory_t;

// A remembered aim: a cell, the direction turned to and the battle turn.
struct target_record_t {
    int32_t cell = -1;
    int32_t direction = -1;
    int32_t turn = -2;

    void reset() { *this = target_record_t{}; }
    void set(int32_t c, int32_t d, int32_t t)
    {
        cell = c;
        direction = d;
        turn = t;
    }
    bool is_set() const { return direction != -1; }
};

// A random kind-84 passive id and the generator it was drawn with.
struct passive_pick_t {
    xorshift64_t rng;
    int32_t id = 0;
};

class log_t : public noncopyable {
public:
    log_t() = default;
    virtual ~log_t() = default;
    // Clears the per-turn flags when a new player turn begins.
    virtual void reset_turn() { moved = false; }

    bool moved = false;
    bool had_turn = false;
    int32_t rest_phase = 0;
    int32_t trail_reset_mark = -1;
    int32_t trail_reset_epoch = -32768;
    std::deque<int32_t> trail; // most recent first, each cell once, at most 8
    std::shared_ptr<xorshift64_t> range_rng;
    int32_t area_presence = 0;
    // Not saved: the target the unit must turn on, read (and cleared) by its forced_target.
    std::weak_ptr<unit::object_t> forced_target;
    // Not saved: the turn flow's counters.
    int32_t wait_counter = 0;
    int32_t activity_count = 0;
    // Not saved: the unit's turn upkeep has run once; its HP drift starts from the next.
    bool upkeep_stepped = false;
};

class pc_t : public log_t {
public:
    pc_t() = default;
    // From a saved "pc" array; leaves invalid set when the array is not one this game wrote.
    static std::shared_ptr<pc_t> load(const packed_value_t& array);
    void save(encoder_t& array) const;

    bool invalid = false;
    std::shared_ptr<int32_t> current_room;
    bool haste_phase = false;
    int32_t room_scan_count = 0;
    std::set<int32_t> room_scan_ids;
    int32_t exit_cell = -1;
    bool had_targets = false;
    const info::skillinf_t* last_action_record = nullptr;
    int32_t last_action_id = 0;
    std::unique_ptr<std::set<int32_t>> room_scan_extra;
};

// The last noise event a unit reacted to.
struct noise_stamp_t {
    int32_t turn = 0;
    int32_t serial = 0;
};

class ai_t : public log_t {
public:
    // A fresh controller for the unit: its four generators 0, 1, 2 and 3 steps along the unit's
    // own sequence.
    explicit ai_t(const unit::unit_t& unit);
    // From a saved "ai" array (see pc_t::load); the generators are stirred by the clock.
    static std::shared_ptr<ai_t> load(const packed_value_t& array);
    void save(encoder_t& array) const;

    void reset_turn() override;
    // Replaces the trail and the exit memory by their complements around point; forgets the
    // roaming goal.
    void reverse_memory(const floor_cells_t& floor, stratum::grid_point_t point);

    bool invalid = false;
    std::deque<int32_t> recent_exits; // newest first
    int32_t roam_goal = -1;
    std::array<xorshift64_t, 4> rng;
    std::unique_ptr<xorshift64_t> aux_rng;
    bool acted = false;
    bool stepped = false;
    bool moved_this_turn = false;
    bool turn_over = false;
    bool alerted = false;
    bool item_taken = false;
    bool extra_pass_blocked = false;
    bool spawned = false;
    int32_t sighting = 0;
    int32_t last_skill_id = 0;
    int32_t roam_steps = 0;
    int32_t chase = 0;
    int32_t wander = 0;
    int32_t fear = 0;
    int32_t hits_taken = 0;
    std::unique_ptr<passive_pick_t> passive_pick;
    int32_t condition_countdown = 0;
    // The cell of the unit it follows when it last stepped; -1 none.
    int32_t leader_cell = -1;
    int32_t combine_count = 0;
    int32_t combine_turn = 0;
    int32_t session_stamp_a = 0;
    int32_t session_stamp_b = 0;
    int32_t trap_ex_index = 0;
    int32_t summon_index = 0;
    int32_t noticed_turn = 0;
    bool hidden = false;
    std::deque<int32_t> scope_cells;
    bool used_skills_tracked = false;
    std::set<int32_t> used_skills;
    uint32_t hit_by_sides = 0;
    noise_stamp_t noise_stamp;
    std::shared_ptr<choice_memory_t> pick_memory;
    side_step_t side_step;
    back_step_t back_step;
    int32_t last_back_step_turn = 0;
    target_record_t last_hit;
    target_record_t pending_aim;
    int32_t self_action_turn = 0;
    // The chance passives' (kind 122) decisions by passive id: drawn once from rng[0], then kept
    // for every later evaluation and through saves.
    std::map<int32_t, bool> passive_draws;
    // Not saved: the attack rules' marks. down_count: turns the protected unit stays down after
    // it was spared at 1 HP; keep_on_defeat: a defeat leaves the unit's drops and captures alone.
    int32_t down_count = 0;
    bool keep_on_defeat = false;
    // Not saved: raised to at least 10 by every theft of the unit; the enemy decider counts it
    // down over the unit's next decisions.
    int32_t post_theft_count = 0;

private:
    struct loading_t {};
    explicit ai_t(loading_t);
};

// The controllers read back from a unit's saved map: the plain one is always null.
struct controllers_t {
    std::shared_ptr<log_t> log;
    std::shared_ptr<ai_t> ai;
    std::shared_ptr<pc_t> pc;
};
controllers_t load_controllers(const packed_value_t& saved);

// The controllers of a unit, made on first use and then kept by the unit.
pc_t& get_pc(unit::player_unit_t& unit);
// Makes the ai_t of a unit that has none yet.
ai_t& make_ai(unit::npc_unit_t& unit);
// A turn asks a computer unit's controller many times: the kept one is read in place.
inline ai_t& get_ai(unit::npc_unit_t& unit)
{
    return unit.ai ? *unit.ai : make_ai(unit);
}
// The ai_t of an npc unit, the pc_t of the player, else the plain controller.
log_t& get_controller(unit::unit_t& unit);

// The player's pending flag: the alternation of its haste passives (kind 27), cleared first once
// the player has none any more.
bool player_pending_flag(unit::player_unit_t& player);

// Updates a cell memory: cell to the front, each cell once, at most limit cells.
void record_cell(std::deque<int32_t>& memory, int32_t cell, size_t limit);
// Sets alerted in the controller of every enemy of the battle.
void mark_enemy_controllers(system_t& battle);
// A random kind-84 passive id drawn with a copy of the unit's generator.
std::unique_ptr<passive_pick_t> pick_random_passive_id(const unit::unit_t& unit);
// The disguise id of an enemy: the pick its controller keeps (made on first use); 0 for a unit
// that is no computer unit.
int32_t controller_disguise_id(unit::unit_t& enemy);
// A unit's proximity aura after a change of its conditions, by its area presence: {changed, on}.
std::pair<bool, bool> proximity_aura_state(unit::unit_t& unit);

// An optional generator of a controller read from its saved element: a null element leaves none.
// A generator already held takes the saved state in place; an element that cannot be read
// changes nothing (a held generator keeps its state, and none is made). True when the element
// was taken (a state or a null).
bool read_optional_rng(std::shared_ptr<xorshift64_t>& out, const packed_value_t& v);
bool read_optional_rng(std::unique_ptr<xorshift64_t>& out, const packed_value_t& v);

// The clock of the load's generator stir, in seconds (default: the program clock). Tests set a
// fixed one so that a save and load round-trips exactly; null restores the default.
using controller_clock_t = double (*)();
void set_controller_clock(controller_clock_t clock);

// The controllers read back from a unit's saved map, into the record the unit is made from.
void load_controllers_into(unit::unit_init_t& init, const packed_value_t& saved);

// Carries out a decision outcome of an npc unit: 1 conceals it, 2 shows it again; inside an
// action (context: its order) as the action's sub-orders, else as orders of the list given.
void perform_outcome(unit::npc_unit_t& unit, int32_t outcome, void* context, void* orders);

// The enemy's stir of its controller: the four generators in order, then the linked one.
void stir_ai(unit::npc_unit_t& unit);

// A new run draws the persistent integers 8 to 11 anew: ties the reset of the game data's pair
// cache to the step generators seeded from them. The battle's data hooks install it.
void install_controller_hooks();

} // namespace tovel::battle::logic
