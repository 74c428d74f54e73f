// Record layouts of the unit, skill, passive, condition, remover, deviltry, level, growth and
// master tables. Records are read in place from the loaded file: packed, little-endian, no
// padding; each size is checked against the file's record size. Bytes the game never reads keep
// their place as reserved fields.
#pragma once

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
    uint8_t member_flags;   // bit 2 copied into a joining valet's record
    uint8_t reserved_74;
    uint8_t extra_flags;    // bit 2 no stage-rank extra skills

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

// "btSkill": skills and attacks.
struct skillinf_t {
    int32_t id;
    uint8_t reserved_4[2];
    int16_t cost;
    uint8_t reserved_8[4];
    int32_t linked_id; // linked skill of an attack
    int32_t second_id; // returned with the attack view
    uint8_t reserved_20[4];
    int32_t file_order; // written at load time
    uint8_t params[50]; // read by the battle rules and menus
    uint8_t user_passive_flags; // bit 5 collects the user's kind-86 passives
    uint8_t reserved_79;
    uint8_t skill_flags; // bit 5 extra skill of a deviltry set
    uint8_t reserved_81[3];
    uint8_t range_flags; // bit 6 attack view flag, bit 7 takes the replacement attack
    uint8_t range_class; // bits 1 and 2, see skill_range_class
    uint8_t reserved_86[2];
};
static_assert(sizeof(skillinf_t) == 88);

// "btPassive": several records per id, each one passive of that id, in file order.
struct passiveinf_t {
    int32_t id;
    int32_t level;
    int32_t gate_skill_id; // 0 none; required (or excluded with passive_flags bit 2)
    int32_t kind;
    int32_t param;
    int32_t param2;
    int32_t param3;
    uint8_t reserved_28[4];
    float value;
    float value2;
    uint8_t reserved_40[4];
    uint8_t passive_flags; // bit 0 removed by the flagged cleanup, 1 shared, 2 gate excludes
    uint8_t reserved_45[3];
};
static_assert(sizeof(passiveinf_t) == 48);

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

#pragma pack(pop)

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

} // namespace tovel::tables

namespace tovel::data {

// Re-arms every FLD table of the program except "btRaceNo", which stays loaded for the life of
// the program; each reloads from its file at its next use (the reset of all game data).
void reset_fld_tables();

} // namespace tovel::data
