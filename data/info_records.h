// Record layouts of the unit, skill, passive, condition, remover, deviltry, level, growth and
// master tables. Records are read in place from the loaded file: packed, little-endian, no
// padding; each size is checked against the file's record size. Bytes the game never reads keep
// their place as reserved fields.
#pragma once

#include <cstddef>
#include <cstdint>

#include "data/fld.h"

namespace tovel::info {

#pragma pack(push, 1)

// "btUnit": playable characters and valets, enemies, traps and objects, items and equipment.
struct unitinf_t {
    int32_t id;      // sort key
    int32_t kind_id; // read by the battle units as their kind id
    int32_t base_id; // image key and unidentified name key; 0 and 0x21FFFFFF mean none
    int32_t kind;    // 1 valet; 3, 4, 5, 12 traps; 6, 10, 11 plain items; 7, 8, 9 equipment (7 weapon)
    int32_t size;    // cells covered along each axis
    union {
        // Units (kinds other than 6 to 11).
        struct {
            int32_t weapon_types;
            uint8_t reserved_24[8];
            uint8_t reserved_32;
            int8_t min_level; // default and minimum level of a valet (signed)
            uint8_t reserved_34[6];
            int32_t grow_id;
            float base_stats[4];
        } unit;
        // Items (kinds 6 to 11).
        struct {
            int32_t price_word;  // bits 0-20: signed price in tens
            int32_t stack_limit; // plain items; for weapons (kind 7) the weapon type bits
            int32_t stack_init;  // plain items: stack count of a new entry
            int32_t use_code;    // 7 = storage expansion
            int32_t use_value;
            int32_t bonus_selector;
            float bonus_base;
            float bonus_values[4];
        } item;
    };
    int32_t file_order;     // written at load time: position in the file
    uint8_t item_flags;     // bit 0 identified by default, 2 locks when worn, 3 two append slots,
                            // 5 shareable, 6 grants passives by possession
    uint8_t wear_flags;     // bit 1 new items get an append, bit 2 passives go to the wearer,
                            // bit 6 hit points fixed at 1
    uint8_t unit_flags;     // bit 1 fixed empty condition set, not capturable; bit 5 offers an action
    int8_t appraisal_sign;  // negative: new items start unidentified
    uint8_t share_flags;    // bit 2 receives no shared passives
    uint8_t member_flags;   // bit 1 a mutant spawn takes its "btRelation" variant, bit 2 copied
                            // into a joining valet's record
    uint8_t reserved_74;
    uint8_t extra_flags;    // bit 2 no stage-rank extra skills

    // What the flag bytes say of the record.
    bool identified_by_default() const { return (item_flags & 0x01) != 0; }
    bool not_transferable() const { return (item_flags & 0x02) != 0; }
    bool locks_when_worn() const { return (item_flags & 0x04) != 0; }
    bool has_two_append_slots() const { return (item_flags & 0x08) != 0; }
    bool shareable() const { return (item_flags & 0x20) != 0; }
    bool grants_by_possession() const { return (item_flags & 0x40) != 0; }
    bool always_appended() const { return (wear_flags & 0x02) != 0; }
    bool passives_go_to_wearer() const { return (wear_flags & 0x04) != 0; }
    bool receives_no_shared_passives() const { return (share_flags & 0x04) != 0; }
    // A shortcut row offers no use of the item, only putting it down or throwing it (byte 71 bit 2).
    bool no_shortcut_use() const { return (uint8_t(appraisal_sign) & 0x04) != 0; }

    int32_t weapon_type() const { return item.stack_limit; }
    // Price in money: the low 21 bits as a signed number, times ten.
    int32_t price() const { return (int32_t(uint32_t(item.price_word) << 11) >> 11) * 10; }
    bool is_plain_item() const { return kind == 6 || kind == 10 || kind == 11; }
    bool is_equipment() const { return kind >= 7 && kind <= 9; }
    bool is_item() const { return kind >= 6 && kind <= 11; }
};
static_assert(sizeof(unitinf_t) == 76);

// "btRaceNo": a number linked to a unit under a tag; sorted by the 64-bit key (unit_id, tag).
struct racenoinf_t {
    uint32_t tag;
    int32_t unit_id;
    int32_t value;

    uint64_t key() const { return (uint64_t(uint32_t(unit_id)) << 32) | tag; }
};
static_assert(sizeof(racenoinf_t) == 12);

// "btExpansion": one price per storage expansion step.
struct expansioninf_t {
    int32_t price;
};
static_assert(sizeof(expansioninf_t) == 4);

// "btSkill": skills and attacks, one record per effect; the records of one skill share its id.
struct skillinf_t {
    int32_t id;
    int8_t mp_cost;      // MP the skill takes; negative: all of it, and at least the magnitude
    int8_t satiety_cost; // satiety the skill takes, likewise
    int16_t cost;        // DP cost (a deviltry set's cap is its largest)
    uint8_t reserved_8[4];
    int32_t linked_id; // linked skill of an attack: the range it reaches
    int32_t second_id; // returned with the attack view: the area it covers
    uint8_t reserved_20[4];
    int32_t file_order; // written at load time
    int32_t effect_kind; // what the effect does; the rules dispatch on it
    // The effect's parameters; what each means depends on the effect kind.
    int32_t effect_param;  // the amount or parameter: a refine's steps, a property's id, a count;
                           // its low byte says what a value's base is made of (base_flags)
    int32_t effect_param2; // the unit kind a tool's effect aims at
    int32_t effect_param3; // the statistic (1-4) a value grows with
    uint8_t reserved_44[8];
    float effect_value;  // a value's multiplier, or the effect's chance or amount
    float effect_value2; // a value's addend
    float effect_value3; // a value's final factor
    uint8_t reserved_64[14]; // read by the battle rules by their place
    uint8_t user_passive_flags; // bit 5 collects the user's area-boost passives
    uint8_t reserved_79;
    uint8_t skill_flags; // bit 5 extra skill of a deviltry set
    uint8_t reserved_81;
    uint8_t action_flags; // bit 5 moves the companions (a repositioning skill)
    uint8_t reserved_83;
    uint8_t range_flags; // bit 6 attack view flag, bit 7 the special skill (takes the replacement attack)
    uint8_t range_class; // bits 1 and 2, see skill_range_class
    uint8_t reserved_86[2];

    // What a value's base is made of (the first parameter byte): 0x10 the base alone, 0x04 plus
    // the first statistic, 0x08 plus half of it, 0x02 plus the fourth, else plus the second.
    uint8_t base_flags() const { return uint8_t(uint32_t(effect_param) & 0xFF); }
    // An extra skill of a deviltry set, kept after its main skills; its cost is fixed.
    bool is_extra_skill() const { return (skill_flags & 0x20) != 0; }
    // The skill moves the companions about the player (the camp lists it among the repositionings).
    bool repositions() const { return (action_flags & 0x20) != 0; }
    // A character's special skill, the one its replacement attack takes; the shortcuts file every
    // such skill under one key.
    bool is_special() const { return (range_flags & 0x80) != 0; }
};
static_assert(sizeof(skillinf_t) == 88);
static_assert(offsetof(skillinf_t, effect_kind) == 28 && offsetof(skillinf_t, effect_value) == 52 &&
              offsetof(skillinf_t, action_flags) == 82 && offsetof(skillinf_t, range_flags) == 84);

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

// "btCondition": conditions a unit can carry.
struct conditioninf_t {
    int32_t id;
    uint8_t params[40];     // read by the battle rules
    uint8_t param_44;       // read by the battle rules
    uint8_t params_45[5];   // read by the battle rules
    uint8_t condition_keep_flags; // bit 1 kept, bit 6 transferred, bit 2 excluded from transfer
    uint8_t condition_flags;      // bit 0 tested for effect kind 4
    uint8_t reserved_52[2];
};
static_assert(sizeof(conditioninf_t) == 54);

// "btRemover": removed_id is dropped from a skill list that also holds superseding_id.
struct removerinf_t {
    int32_t removed_id;
    int32_t superseding_id;
};
static_assert(sizeof(removerinf_t) == 8);

// A skill with a level band: the entries of master records and deviltry records.
struct master_entry_t {
    int32_t skill_id; // 0 = unused entry
    int16_t from;     // lowest level; 0x7FFF marks a rank-gated entry
    int16_t to;       // exclusive level bound, or the rank of a rank-gated entry
    float weight;
};
static_assert(sizeof(master_entry_t) == 12);

// "btDeviltry": skills that become available as a level rises.
struct deviltryinf_t {
    int32_t skill_id;
    uint8_t reserved_4[2];
    uint16_t level_needed;
    uint8_t reserved_8[2];
    uint16_t level_mark;
    int32_t use_default_entry; // non-zero: entry is replaced by the default on first use
    master_entry_t entry;
};
static_assert(sizeof(deviltryinf_t) == 28);

// "btLevel": record i describes level i.
struct levelinf_t {
    double base_value;
    int32_t exp_threshold; // experience at which the level begins
};
static_assert(sizeof(levelinf_t) == 12);

// "btGrow": growth parameters of the four statistics.
struct growinf_t {
    int32_t id;
    uint8_t reserved_4[4];
    double rates[4];
    double increments[4];
};
static_assert(sizeof(growinf_t) == 72);

// "btMaster": the skills a unit can use by level band or rank.
struct masterinf_t {
    int32_t id;
    uint8_t reserved_4[4];
    master_entry_t entries[10];
};
static_assert(sizeof(masterinf_t) == 128);


// "btFloorMarovel": one record per floor; the floors of one dungeon share a serial and follow
// each other in id order. The rate block is adjusted at load time (floor_rates_policy).
struct floorinf_t {
    int32_t id;          // sort key
    int32_t floor_level;
    int32_t serial;      // dungeon serial, 0x25000000..0x25FFFFFF
    uint16_t floor_no;   // floor number shown to the player
    uint8_t floor_type;  // 3 = boss floor
    uint8_t terrain;     // terrain description looked up under terrain + 5
    uint8_t params_16[20];
    int16_t weapon_level_range[2]; // low and high level of weapons made on this floor
    int16_t armour_level_range[2]; // the same for armour
    uint8_t params_44[40];
    int8_t mode_values[2]; // the second for mode 2, the first for any other non-zero mode
    uint8_t params_86[6];
    float rates[16];
    uint8_t rate_flags; // bits 0-1 select the load-time cap of one rate
    uint8_t reserved_157[3];
};
static_assert(sizeof(floorinf_t) == 160);

// One {threshold, value} pair of a difficulty record's threshold tables.
struct threshold_entry_t {
    int16_t threshold;
    int16_t value;
};
static_assert(sizeof(threshold_entry_t) == 4);

// "btDifficulty": one record per difficulty id (signed; 0 is the normal difficulty).
struct difficultyinf_t {
    int32_t id;
    uint8_t reserved_4[8];
    float multipliers[4]; // read by the battle system; 1.0 in the default record
    threshold_entry_t threshold_table_a[6];
    threshold_entry_t threshold_table_b[6];
    uint8_t item_tables[116]; // the item floor offsets and item chances, read by offset
    uint8_t difficulty_flags; // bit 2 party and companion HP below 1.0 stored as 1.0; bit 6 rules
    uint8_t reserved_193[3];
};
static_assert(sizeof(difficultyinf_t) == 196);

// One level range of a drop row with the rates (percent) at its two ends.
struct drop_weight_range_t {
    int16_t from;
    int16_t to;
    int16_t rate_from;
    int16_t rate_to;
};
static_assert(sizeof(drop_weight_range_t) == 8);

// The drop rows of the nine drop tables ("btDropped" and its kind and difficulty variants).
// The top byte of id gives the class: 0x00 extras, 0x01 traps, 0x26/0x29/0x2A stoppers, the
// other values 0x02-0x7F items.
struct droppedinf_t {
    int32_t id;
    int16_t fixed_from;
    int16_t fixed_to;     // inclusive
    int32_t fixed_step;   // placed at every fixed_step-th level from fixed_from
    uint8_t reserved_12[4];
    drop_weight_range_t weight_range[2];
    uint8_t dungeon_mask; // bit 0 ordinary floors, 4 kind 1 rank 1, 5 kind 1 ranks 2-3, 7 kind 3
    uint8_t reserved_33[3];
};
static_assert(sizeof(droppedinf_t) == 36);
using droppedinf_normal_t = droppedinf_t;

// "btShop" and "btExchange": several records per shop id, four btUnit ids each (0 = empty).
struct shopinf_t {
    int32_t id;
    int32_t items[4];
};
static_assert(sizeof(shopinf_t) == 20);
using exchangeinf_t = shopinf_t;

// "btCapture": what capturing a unit yields.
struct captureinf_t {
    int32_t id;        // the captured unit's id
    int32_t result_id; // btUnit id of the yield, 0 = nothing
    uint8_t params_8[20]; // read by the capture rules
    float rate;        // read by the automatic capture rule
};
static_assert(sizeof(captureinf_t) == 32);

// "btRelation": units related to a unit, several records per id in file order. A record of kind
// 49 names the unit a mutant of the id turns into.
struct relationinf_t {
    int32_t id;        // the unit the record belongs to
    uint8_t reserved_4[8];
    int32_t kind;      // 49: the mutant variant
    int32_t target_id; // btUnit id of the related unit
    uint8_t reserved_20[28];
};
static_assert(sizeof(relationinf_t) == 48);
namespace relation {
constexpr int32_t mutant_variant = 49;
}

#pragma pack(pop)

// Load-time cap of one rate of the floor records (the tuned rate slot and its two caps).
struct floor_rates_policy {
    void operator()(floorinf_t* first, floorinf_t* last) const;
};

struct racenoinf_less {
    static uint64_t key(const racenoinf_t& r) { return r.key(); }
};

} // namespace tovel::info

namespace tovel::tables {

using unit_table_t = fld_t<info::unitinf_t, fld_less_by_id<info::unitinf_t>,
                           fld_record_order<info::unitinf_t, 64>>;
using raceno_table_t = fld_t<info::racenoinf_t, info::racenoinf_less>;
using expansion_table_t = fld_t<info::expansioninf_t>;
using skill_table_t = fld_t<info::skillinf_t, fld_less_by_id<info::skillinf_t>,
                            fld_record_order<info::skillinf_t, 24>>;
using passive_table_t = fld_t<info::passiveinf_t, fld_less_by_id<info::passiveinf_t>>;
using condition_table_t = fld_t<info::conditioninf_t, fld_less_by_id<info::conditioninf_t>>;
using remover_table_t = fld_t<info::removerinf_t, fld_less_by_id<info::removerinf_t>>;
using deviltry_table_t = fld_t<info::deviltryinf_t, fld_less_by_id<info::deviltryinf_t>>;
using level_table_t = fld_t<info::levelinf_t>;
using grow_table_t = fld_t<info::growinf_t, fld_less_by_id<info::growinf_t>>;
using master_table_t = fld_t<info::masterinf_t, fld_less_by_id<info::masterinf_t>>;
using floor_table_t = fld_t<info::floorinf_t, fld_less_by_id<info::floorinf_t>, info::floor_rates_policy>;
using difficulty_table_t = fld_t<info::difficultyinf_t, fld_less_by_id<info::difficultyinf_t>>;
using drop_table_t = fld_t<info::droppedinf_t, fld_less_by_id<info::droppedinf_t>>;
using shop_table_t = fld_t<info::shopinf_t, fld_less_by_id<info::shopinf_t>>;
using exchange_table_t = shop_table_t;
using capture_table_t = fld_t<info::captureinf_t, fld_less_by_id<info::captureinf_t>>;
using relation_table_t = fld_t<info::relationinf_t, fld_less_by_id<info::relationinf_t>>;

// The program's tables, named after their files.
extern unit_table_t btUnit;
extern raceno_table_t btRaceNo;
extern expansion_table_t btExpansion;
extern skill_table_t btSkill;
extern passive_table_t btPassive;
extern condition_table_t btCondition;
extern remover_table_t btRemover;
extern deviltry_table_t btDeviltry;
extern level_table_t btLevel;
extern grow_table_t btGrow;
extern master_table_t btMaster;
extern floor_table_t btFloorMarovel;
extern difficulty_table_t btDifficulty;
// Drop tables: by dungeon kind and depth, then by difficulty.
extern drop_table_t btDropped;
extern drop_table_t btDroppedkaeraz1;
extern drop_table_t btDroppedkaeraz2;
extern drop_table_t btDroppedkodoku1;
extern drop_table_t btDroppednormal;
extern drop_table_t btDroppedeasy;
extern drop_table_t btDroppedveryeasy;
extern drop_table_t btDroppedhard;
extern drop_table_t btDroppednightmare;
extern shop_table_t btShop;
extern exchange_table_t btExchange;
extern capture_table_t btCapture;
extern relation_table_t btRelation;

} // namespace tovel::tables

namespace tovel::data {

// Re-arms every FLD table of the program except "btRaceNo", which stays loaded for the life of
// the program; each reloads from its file at its next use (the reset of all game data).
void reset_fld_tables();

} // namespace tovel::data
