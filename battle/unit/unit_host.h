// What the units ask of the battle they stand in.
//
// The battle system installs one host (set_unit_host) for the life of a battle. Until then, and
// in tests that install nothing, every question gets the answer of a battle with no stage
// settings and no party, so a unit works on its own. Hosts are not owned here; main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle/floor/grid_types.h"
#include "battle/unit/object.h"

namespace tovel::battle::unit {

class unit_t;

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


} // namespace tovel::battle::unit
