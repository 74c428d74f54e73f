// The record layout of the passive table ("btPassive"). Read in place from the loaded file: packed,
// little-endian, no padding; the size is checked against the file's record size. Part of the
// table records of data/info_records.h, which includes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tovel::info {

#pragma pack(push, 1)

// "btPassive": several records per id, each one passive of that id, in file order.
struct passiveinf_t {
    int32_t id;
    int32_t level;
    int32_t gate_skill_id; // 0 none; required (or excluded with passive_flags bit 2)
    int32_t kind;
    int32_t param;
    int32_t param2;
    int32_t param3;
    int32_t param4; // some kinds read it as two 16-bit halves or as a mask
    float value;
    float value2;
    float value3;
    uint8_t passive_flags; // bit 0 removed by the flagged cleanup, 1 shared, 2 gate excludes
    uint8_t reserved_45[3];
};
static_assert(sizeof(passiveinf_t) == 48);

// The kind of a passive ability (`passiveinf_t::kind`): what the rules do with it. Stored in the
// data files, so a value is never renumbered.
enum class passive : int32_t {
    stat_modifier = 1,               // adds to one of the four stats
    hit_condition = 2,               // a hit gives the target the condition the parameter names
    condition_resistance = 3,        // resists the condition the parameter names, by side
    element_bonus = 4,               // more damage dealt with one element
    element_resistance = 5,          // less damage taken from one element
    category_bonus = 6,              // more damage dealt in one category of attack
    damage_taken_scale = 7,          // scales damage taken, by attacks and by knockbacks
    damage_dealt_bonus = 8,          // raises the damage dealt
    damage_taken_bonus = 9,          // raises the damage taken
    hunger_rate = 10,                // changes how fast satiety falls as the player walks
    belongings_guard = 12,           // nothing can be stolen, dropped or flicked away
    trap_rate = 13,                  // changes the chance that a trap stepped on fires
    periodic_spawn = 14,             // player: the floor sends enemies every so many turns
    exp_bonus = 15,                  // raises the experience gained
    party_flags = 16,                // player: ORed into the party's flags (kind16_flags)
    hp_drain = 19,                   // a hit gives the attacker part of the damage as HP
    instant_kill = 20,               // a hit may kill outright
    critical_chance = 21,            // chance of a critical hit
    turn_amount = 22,                // a turn's gain or loss in HP while a condition is carried
    turn_fraction = 23,              // a turn's gain or loss in parts of the HP, likewise
    no_step_upkeep = 24,             // a step costs no satiety and brings no drift
    seal = 25,                       // a restriction mask forbids categories of actions
    confusion = 26,                  // the user may act in a random direction
    haste = 27,                      // acts twice a round (check_kind27)
    slowness = 28,                   // rests every other round (check_kind28); keeps a forced target
    unlimited_range = 29,            // sees and reaches without a range limit
    race_override = 30,              // counts as the race 0x28000001 when struck
    attacker_factor = 31,            // scales the damage taken from named attackers
    display_values = 32,             // values shown beside the unit's conditions
    reaction_evasion = 36,           // may evade an attack by a reaction
    finishing_blow = 37,             // the attacks that stop at 1 HP may kill
    condition_immunity = 38,         // cannot receive the conditions flagged for it
    alternate_skill_flag = 40,       // the other of two skill flags forbids the skill
    other_bodies = 41,               // names the bodies the unit's actor may take (words 16-27)
    sidestep = 43,                   // steps aside instead of the requested direction
    loss_factor = 44,                // scales one element's or skill's damage and the turn's losses
    recovery_modifier = 45,          // scales recoveries received
    counter_strike = 46,             // strikes back when hit
    damage_count_condition = 48,     // gains a condition after enough hits
    wound_condition = 49,            // gains a condition as HP falls
    restraint = 52,                  // keeps to room centres; an enemy flees instead of approaching
    satiety_drain = 53,              // a hit drains the struck player's satiety
    condition_block = 54,            // two conditions block the unit
    damage_cure = 55,                // a hit taken may cure a condition
    condition_decay = 56,            // speeds up how the carried conditions run out
    race_bane = 57,                  // more damage against one race
    fixed_attack = 58,               // the worn equipment chooses the attack
    extra_attack = 59,               // an attack effect added to the unit's own
    attack_stat_bonus = 61,          // raises the player's attack stat
    self_condition = 62,             // gives the user a condition before its action
    condition_linked_dealt = 63,     // raises the damage dealt while a listed condition is carried
    range_bonus = 65,                // widens the player's range
    spares_race = 67,                // no damage against one race
    satiety_cost_guard = 68,         // skills cost no satiety
    trap_cancel = 70,                // an item cancels a trap
    race_kill = 71,                  // kills units of one race outright
    condition_linked_taken = 72,     // raises the damage taken while a listed condition is carried
    hug_release = 73,                // may free the partner of a hug
    squeeze = 74,                    // while held, the holder's named attack hurts the unit each turn
    hugged_damage_taken = 75,        // scales damage taken while in a hug
    condition_loss_guard = 76,       // a poison-like loss does not happen
    greed_target = 78,               // a greed effect gives the unit a condition
    proximity_aura = 79,             // tracks entering and leaving an area
    instant_kill_guard = 80,         // cannot be killed outright
    low_hp_condition = 81,           // gains a condition when HP is low
    regeneration_block = 82,         // a step brings no HP gain
    critical_cap = 83,               // caps the chance of a critical hit against the unit
    disguise = 84,                   // an enemy may hide in a disguise
    unsighted = 85,                  // an enemy never counts as always sighted
    area_boost = 86,                 // widens the area of a skill that collects it
    condition_skill_ban = 87,        // holding (or lacking) a condition bans a skill
    physical_damage_taken = 88,      // scales physical damage taken
    other_damage_taken = 89,         // scales other damage taken
    revenge = 90,                    // strikes back after standing still
    own_mind = 91,                   // a companion or enemy decides by itself
    regeneration_bonus = 92,         // raises the HP regained by walking
    skill_preference = 93,           // changes which skills the unit picks
    attack_replacement = 94,         // replaces the unit's attack skill
    display_entries = 95,            // entries shown beside the unit's conditions
    physical_damage_dealt = 96,      // scales physical damage dealt
    other_damage_dealt = 97,         // scales other damage dealt
    opening_skill = 98,              // may use a skill on the first turn
    self_only_chance = 99,           // a skill may keep to its user alone
    condition_power = 100,           // raises the chance of inflicted conditions
    full_reflection = 101,           // always turns effects back; not softened by the difficulty
    weapon_flick = 102,              // an evading unit may flick the attacker's weapon away
    skill_usage_bonus = 103,         // raises the chance that a computer-controlled unit uses a skill
    area_override = 104,             // replaces the area of a skill
    evasion = 105,                   // may evade an attack
    range_override = 106,            // replaces the range of a skill
    equipment_guard = 107,           // worn equipment cannot be taken off by an effect
    item_growth = 110,               // items in the bag mature on a new floor
    duration_bonus = 111,            // lengthens the conditions the unit gives
    motion_override = 112,           // replaces the presentation of an action
    marked_condition_reaction = 114, // reacts to marked conditions received
    recovery_boost = 115,            // raises recoveries the unit gives
    target_requires_ids = 116,       // a skill only reaches units holding listed passive ids
    hp_skill_ban = 117,              // a top unit outside an HP band may not use a skill
    display_scale = 119,             // scales the entries shown beside the conditions
    hug_reaction = 120,              // gains conditions after starting a hug
    target_exclusion = 121,          // a skill leaves out named units
    chance_skill_ban = 122,          // a computer-controlled unit may not use a skill, by state or chance
    skill_swap = 123,                // swaps skills in and out of the unit's list
    condition_loss_reversal = 124,   // a poison-like loss becomes a gain
    death_conditions = 125,          // gives conditions when defeated
    alert_response = 126,            // answers an alert with skills
    act_again = 127,                 // may act again after matching actions
    strong_throw = 128,              // throws farther and harder
    lead_critical = 129,             // critical hits also with a lead effect
    target_excludes_ids = 130,       // a skill leaves out units holding listed passive ids
    darkness = 131,                  // darkens the floor while the unit remains
    target_option = 132,             // hands an option to the target resolution
    pass_through = 133,              // the player passes units that would block
    dp_consumer = 134,               // DP falls while the unit remains
    standing_condition = 135,        // conditions come back at each turn end
    warp_guard = 136,                // cannot be warped or knocked back
    reflection = 137,                // may turn effects back
    action_immunity = 139,           // named actions do not reach the unit
    counter_attack = 140,            // may counter with a skill when hit
    forbidden_skills = 141,          // removes skills from a companion's choice
    satiety_drain_guard = 142,       // satiety cannot be drained
    bag_appraisal = 143,             // appraises the bag
    appraise_on_pickup = 144,        // appraises items picked up
    side_step = 157,                 // may step aside from an attack
    back_step = 158,                 // may step back from an attack
    condition_lift = 160,            // lifts a condition from the user's side
    no_skill_pass = 161,             // a companion skips its skill pass
    plan_skill_ban = 162,            // a companion's planned move bans a skill
    target_cell_objects = 163,       // a skill keeps to the cells holding named objects
    marker_objects = 164,            // named objects place the centre of a skill's area
    condition_skill_gate = 165,      // a skill is usable only while a condition is held as asked
    wary_sidestep = 166,             // an enemy steps aside from a marked unit
    hug_motion_override = 169,       // replaces the presentation of an action within a hug
};

#pragma pack(pop)

} // namespace tovel::info
