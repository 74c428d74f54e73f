// What the units ask of the battle they stand in, and of the rules' controllers that steer them.
//
// The battle system installs one host (set_unit_host) for the life of a battle; the rules install
// their controller hooks at start-up. Until then, and in tests that install nothing, every
// question gets the answer of a battle with no stage settings, no party and no controllers, so a
// unit works on its own. Hosts and hooks are not owned here; main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle/floor/grid_types.h"
#include "battle/unit/object.h"

class packed_value_t;

namespace tovel::battle::unit {

class unit_t;
class npc_unit_t;
struct advance_conditions_result_t;
struct unit_init_t;

class unit_host_t {
public:
    virtual ~unit_host_t() = default;
    // The battle object with the serial, or empty.
    virtual std::shared_ptr<object_t> find_object(system_t* owner, int32_t serial);
    // The battle's player unit, or empty.
    virtual std::shared_ptr<unit_t> player(system_t* owner);
    // The party units other than the player, in the battle's chain order.
    virtual std::vector<std::shared_ptr<unit_t>> party_units(system_t* owner);
    // The unit before this one in the battle's order; empty pair for the player.
    virtual std::shared_ptr<unit_t> previous_unit(system_t* owner, const unit_t& unit, int32_t key, int32_t flags);
    // The shared object the battle keeps for a party unit under a key.
    virtual std::shared_ptr<void> chain_entry(system_t* owner, const unit_t& unit, int32_t key);
    // "BTL_GetStageRank" for the current floor (cached by the battle).
    virtual int32_t stage_rank(system_t* owner);
    // The stage's range setting (the player's range is at least 2).
    virtual int32_t stage_range(system_t* owner);
    // Whether every unit receives the shared passives.
    virtual bool shared_passives_on(system_t* owner);
    // Whether the player's kind-32 values include 0x2400001E.
    virtual bool kind32_stage_flag(system_t* owner);
    // A trial of the battle's 64-bit generator with probability p.
    virtual bool battle_trial(system_t* owner, double p);
    // A 32-bit word of the battle's 64-bit generator (weighted choices).
    virtual uint32_t battle_word(system_t* owner);
    // Hands a waiting presentation object to the object's actor; false when there is no actor
    // yet (the object keeps it).
    virtual bool post_to_actor(object_t& object, const std::shared_ptr<void>& pending);
    // Whether a unit of the record may stand on the cell (drop cells).
    virtual bool cell_enterable(system_t* owner, stratum::grid_point_t cell, const info::unitinf_t* record);
};

// How an object reaches its actor on the field: the battle's view installs it; unset, nothing is
// attached.
// It answers whether an actor took the item.
using actor_attacher_t = std::function<bool(int32_t serial, const std::shared_ptr<void>& item)>;
actor_attacher_t& actor_attacher();

// The installed host, or the default one.
unit_host_t& unit_host();
// Installs a host (null: the default); returns the one it replaces.
unit_host_t* set_unit_host(unit_host_t* host);

// The rules' controllers: saved values, making on first use, and the questions a unit asks them.
// A missing hook saves nothing, makes nothing and answers no.
struct controller_hooks_t {
    void (*write_pc)(const unit_t& unit, encoder_t& array) = nullptr;
    void (*write_ai)(const unit_t& unit, encoder_t& array) = nullptr;
    // Fills the init record's log, ai and pc from a saved unit ("pc", "ai").
    void (*load)(unit_init_t& init, const packed_value_t& saved) = nullptr;
    // Makes the unit's controller on first use (log for plain units, ai for npc units, pc for the
    // player) into the unit's member.
    void (*make)(unit_t& unit) = nullptr;
    // The controller's forced target; clear: drop it after reading.
    std::shared_ptr<object_t> (*forced_target)(unit_t& unit, bool clear) = nullptr;
    // The ai controller's hidden mark and stored cells.
    bool (*ai_hidden)(const npc_unit_t& unit) = nullptr;
    std::vector<stratum::grid_no> (*ai_cells)(const npc_unit_t& unit) = nullptr;
    // Stirs the ai controller's four generators, then refreshes what depends on them.
    void (*stir_ai)(npc_unit_t& unit) = nullptr;
    // The decision routines: decide -> 1 or 2 for the two outcomes; the outcomes themselves
    // (step: the variant after a player step); the companion's weighting.
    int32_t (*decide)(npc_unit_t& unit, int32_t argument) = nullptr;
    void (*perform_outcome)(npc_unit_t& unit, int32_t outcome, bool step, void* context, void* orders) = nullptr;
    double (*decision_weight)(npc_unit_t& unit) = nullptr;
    // The turn-end advance of a unit's conditions; for the player it fills the extended record
    // it is given.
    void (*advance_conditions)(unit_t& unit, advance_conditions_result_t& result) = nullptr;
};
controller_hooks_t& controller_hooks();

} // namespace tovel::battle::unit
