// The act step of the computer-controlled units inside a turn: each unit offered a chance goes to
// the decider, what its decision did is recorded (it acted, or gave up its turn; either way it is
// not offered again this turn), and a player pushed onto a trap stops the turn's phases. Two small
// filters feed it, and two comparators fix the order in which a phase offers its companions and
// enemies the chance.
//
// The decider is reached through npc_decider(): the game's deciders (decide) unless a test or
// tool installs its own; emptied, every unit waits (gives up its turn). Game thread only.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle/act/order.h"
#include "battle/floor/grid_types.h"
#include "battle/logic/rules_forward.h"
#include "battle/logic/turn_support.h"

namespace tovel::battle::unit {
class npc_unit_t;
class valet_unit_t;
}

namespace tovel::battle::logic {

class ai_t;

// One decision: positive the unit acted, negative it gave up its turn, 0 nothing happened. The
// reacted flag is set when an enemy's reaction just ran and the unit is a companion.
struct npc_decision_t {
    act::order_list_t& orders;
    std::shared_ptr<act::action_t>& latest_action;
    unit::npc_unit_t& unit;
    int32_t mode = 0;
    // The turn's acting unit, which the turn holds while the decision is made.
    unit::unit_t* acting = nullptr;
    int32_t operation = 0;
    bool primary = true;
    bool in_phase = true;
    bool reacted = false;
};
using npc_decider_t = std::function<int32_t(const npc_decision_t&)>;
// The decider the turn asks (decide by default); empty: the unit waits (-1).
npc_decider_t& npc_decider();

// A companion answering the call the dungeon record held, {cell x, cell y, facing, level, best
// level, experience, e, btParam id}: one of the btParam entry's units other than the one of id e,
// drawn with the companion stream, with the call's level record, at the call's cell (or the
// nearest free one), carrying condition 0x2400002B for good. Null when nobody answers.
unit::valet_unit_t* add_valet_from_request(system_t& battle, act::order_list_t& orders,
                                           const std::array<int32_t, 8>& request);

// The serials of the units done with a turn, as every unit that acts or gives up adds itself.
// A battle takes its serials in turn from first_object_serial up, so the first small_serials of
// them are bits held in place (an insert in the middle of a sorted array moved the entries after
// it, and a tree would take a heap block for each); any other serial goes into a sorted array.
class serial_set_t {
public:
    // False when the serial was in already.
    bool insert(uint32_t serial)
    {
        if (const uint32_t n = serial - first_object_serial; n < small_serials) {
            uint64_t& word = bits_[n / 64];
            const uint64_t bit = uint64_t(1) << (n % 64);
            if (word & bit)
                return false;
            word |= bit;
            ++size_;
            return true;
        }
        const auto at = std::lower_bound(larger_.begin(), larger_.end(), serial);
        if (at != larger_.end() && *at == serial)
            return false;
        larger_.insert(at, serial);
        ++size_;
        return true;
    }
    size_t count(uint32_t serial) const
    {
        if (const uint32_t n = serial - first_object_serial; n < small_serials)
            return (bits_[n / 64] >> (n % 64)) & 1;
        return std::binary_search(larger_.begin(), larger_.end(), serial) ? 1 : 0;
    }
    size_t size() const { return size_; }

private:
    static constexpr uint32_t small_serials = 512;
    std::array<uint64_t, small_serials / 64> bits_{};
    std::vector<uint32_t> larger_;
    size_t size_ = 0;
};

// What one turn shares with its act steps.
struct turn_captures_t {
    std::shared_ptr<unit::unit_t> actor;
    system_t* battle = nullptr;
    act::order_list_t* orders = nullptr;
    unit_position_snapshot_t snapshot;
    std::shared_ptr<act::action_t> latest_action;
    std::shared_ptr<unit::unit_t> acting;
    bool reacted = false;
    std::shared_ptr<unit::unit_t> last_actor;
    bool acted = false;
    serial_set_t acted_set;
    int32_t room_check = 0; // -1: the player's room is checked at the end
    bool stop = false;
    // The player's step came onto floor objects that the battle's phase steps treat first.
    bool pickup = false;
};

// What a controller keeps of a decision that did something (result not 0): the unit acted or
// gave up its turn, and the sides that struck it are news no more.
void record_npc_decision(ai_t& ai, int32_t result);

int32_t npc_act_step(turn_captures_t& captures, const std::shared_ptr<unit::unit_t>& unit, int32_t mode,
                     int32_t operation, bool primary, bool in_phase);

// A candidate of a phase row: mode 2 on the hasty rows (sides 1 and 3), else 1 for a hasty unit,
// else 0. added: the order list grew past count_before.
struct candidate_result_t {
    int32_t result = 0;
    bool added = false;
};
candidate_result_t act_candidate(turn_captures_t& captures, int32_t side, size_t count_before,
                                 const std::shared_ptr<unit::unit_t>& unit, int32_t operation, bool primary);

// A unit that acted acts once more when one of its kind-127 passives matches the latest action:
// the passive's flag bits (bit 1 a target of the other side, bit 0 one of its own side, bit 2
// itself, tried in that order) find a target of the action, and the action's id is one of the
// passive's three ids.
bool again_passive_matches(const unit::unit_t& unit, const info::passiveinf_t& passive, const act::action_t& latest);
bool acts_again(const unit::unit_t& unit, const act::action_t& latest);

// Hasty units pass; slowed ones go to the held-back list; the others fail.
bool haste_filter(std::vector<std::shared_ptr<unit::unit_t>>& held_back, const std::shared_ptr<unit::unit_t>& unit);

} // namespace tovel::battle::logic
