// Record layouts of the unit, skill, passive, condition, remover, deviltry, level, growth and
// master tables (the unit, skill and passive records in info_unit.h, info_skill.h and
// info_passive.h). Records are read in place from the loaded file: packed, little-endian, no
// padding; each size is checked against the file's record size. Bytes the game never reads keep
// their place as reserved fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "data/fld.h"
#include "data/info_passive.h"
#include "data/info_skill.h"
#include "data/info_unit.h"

namespace tovel::info {

#pragma pack(push, 1)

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
