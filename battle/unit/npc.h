// Units the computer moves: npc_unit_t adds the AI's decision slots, the registration for reacting
// to the player's steps and a cache of per-family AI data. Companions (valet.h) and enemies
// (enemy.h) derive from it.
//
// The step-watch list and the family map are program-wide and hold weak references only, so
// units that end drop out by themselves. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>

#include "battle/unit/unit.h"

namespace tovel::battle::unit {

// The AI data of one family entry: the kind-3 and kind-5 passive parameters by float tier.
struct family_entry_t {
    std::array<std::set<int32_t>, 3> kind3;
    std::array<std::set<int32_t>, 3> kind5;
};

// The shared AI data of the npc units whose record ids share a tens digit.
struct family_block_t {
    int32_t digit = 0;
    // Twenty entries: ids 310-399 (0-9), ids 110-199 (10-19), by the last digit. An entry is built
    // once; an empty result stays empty.
    std::array<std::unique_ptr<family_entry_t>, 20> entries;
    std::array<bool, 20> built{};
};

class npc_unit_t : public unit_t {
public:
    explicit npc_unit_t(const unit_init_t& init);
    ~npc_unit_t() override;

    unit_class_t unit_class() const override { return unit_class_t::npc; }

    bool is_present() override { return !hide_test(); }
    std::vector<stratum::grid_no> memory_cells() const override;
    // Decides only while the AI is active, when its controller marks it hidden.
    bool hide_test() const override;
    // The decision routine: 1 or 2 for its two outcomes, anything else for none.
    virtual int32_t decide(int32_t argument);
    virtual double decision_weight();

    std::shared_ptr<family_block_t> family;
    int32_t family_digit = -1;
    family_block_t* family_block_ptr = nullptr;
    double decision_weight_value = 0.0;
    uint8_t decide_once = 0;
    // 0 not watching; -1 wants to be registered; 1 registered in the step-watch list.
    int32_t watch_state = 0;
    uint8_t ai_active = 0;
    std::shared_ptr<void> ai_state;
};

// Puts the unit on the step-watch list when it wants to be there.
void register_step_watch(npc_unit_t& unit);
// The live units of the step-watch list, in registration order (dead ones are dropped).
std::vector<std::shared_ptr<npc_unit_t>> step_watchers();
void reset_step_watch();
// Runs a decision: 0 without an active AI; -1 after the first outcome, 1 after the second.
int32_t run_decision(npc_unit_t& unit, void* context, int32_t argument, void* orders);
// The same after a player step (decides with 1).
int32_t run_step_decision(npc_unit_t& unit, void* context, void* orders);

// The family block of an npc unit (record ids 110-199 and 310-399), or null.
family_block_t* family_block(npc_unit_t& unit);
// The block's entry for a record id, built on first use; null when the id is not of the block or
// its passives give nothing.
const family_entry_t* family_entry(family_block_t& block, int32_t id);
void reset_family_blocks();

} // namespace tovel::battle::unit
