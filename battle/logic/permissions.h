// Whether a battle unit may act at all now, and whether it may use one action record (a skill
// or an item use). Seal passives (kind 25) carry restriction masks that forbid categories of
// actions; kind 54 makes two conditions block the unit; kind 40 swaps two record flags. The turn
// flow, the deciders, the action pipeline and the battle's menus ask; the menus also show the
// reason code. Nothing here changes any state. Game thread only.
#pragma once

#include <cstdint>

namespace tovel::info {
struct skillinf_t;
}
namespace tovel::battle {
class system_t;
}
namespace tovel::battle::unit {
class unit_t;
}

namespace tovel::battle::logic {

// Restriction mask bits of a seal passive.
enum seal_mask_bits : uint32_t {
    seal_total = 0x0002,     // the unit is not free to act; no test on records
    seal_aim_free = 0x0008,  // records with byte 84 bit 7
    seal_flag85_0 = 0x0010,  // records with byte 85 bit 0
    seal_flag85_3 = 0x0020,  // records with byte 85 bit 3
    seal_offensive = 0x0080, // offensive effects
    seal_kind1 = 0x0100,     // effect kind 1
    seal_items_60 = 0x0200,  // item uses of categories 0x21000060 and 0x21000064
    seal_items_61 = 0x0400,  // item uses of categories 0x21000061 and 0x21000065
    seal_items_63 = 0x0800,  // item uses of category 0x21000063
};
constexpr uint32_t seal_categories = 0x0F38;
constexpr uint32_t seal_everything = 0x0F3A;

// 0 free; 1 blocked; 2-5 the kind-54 conditions (2 neither, 3 only 0x24000004, 4 only
// 0x24000002, 5 both); 6 the other side while spawning is blocked.
int unit_inaction_reason(const unit::unit_t& u);
// unit_inaction_reason, else 6 when the seals cover every category and the total seal.
int unit_action_block_reason(const unit::unit_t& u);
bool unit_has_unsealed_actions(const unit::unit_t& u);
bool unit_free_to_act(const unit::unit_t& u);
// The deciders' gate of their skill stages: no inaction reason and, under seals, some action
// left unsealed.
bool unit_passive56_allows(const unit::unit_t& u);
// The mask's verdict on one record; a zero mask allows everything.
bool skill_allowed_by_mask(const info::skillinf_t& record, uint32_t mask);
// The union of the unit's seal masks.
uint32_t unit_seal_mask(const unit::unit_t& u);
bool unit_can_use_skill(const unit::unit_t& u, const info::skillinf_t& record);
// unit_can_use_skill, then the party's MP and satiety.
bool player_can_use_skill(const unit::unit_t& u, const info::skillinf_t& record);
// The battle's check for skills that call a bound companion (an effect of kind 75): found when a
// live companion carries the kind-134 binding, allowed when one of them is bound to the record's
// skill.
struct kind75_check_t {
    bool found = false;
    bool allowed = false;
    const info::skillinf_t* record = nullptr;
};
void battle_kind75_check(system_t& battle, kind75_check_t& result);
// The test of skills that spend DP; costs_only stops after the DP cost. A skill with a kind-75
// effect is refused while the battle's check finds a bound companion but none bound to it.
bool unit_can_use_dp_skill(const unit::unit_t& u, const info::skillinf_t& record, bool costs_only);
bool unit_may_use_kind1(const unit::unit_t& u);

} // namespace tovel::battle::logic
