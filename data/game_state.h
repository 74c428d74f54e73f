// The persistent game state that a save carries besides the script variables: a fixed set of
// global parts (data/part.h), each decoded on first use and encoded again only when a save needs
// it after a change, plus the lazily created party condition, dungeon record and battle record.
//
// Reading accessors decode; writing accessors (the *_for_write forms and part_t::edit) also mark
// the part's blob stale, so the next save encodes it again. The reset of all game data and the
// restore of a save live in data/game_data_chunk.h. Game thread only; no locking.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "data/item_container.h"
#include "data/level.h"
#include "data/part.h"
#include "data/passives.h"
#include "foundation/strings/shared_string.h"

namespace tovel::data {

// Codec of a part type: the default value, the fill from a decoded tree, the encoded form.
#define TOVEL_PART_CODEC(name, type)                                                               \
    struct name {                                                                                  \
        static void reset(type& value);                                                            \
        static void decode(type& value, const packed_value_t& root);                               \
        static std::vector<uint8_t> encode(const type& value);                                     \
    }

// Persistent integers, reals and texts (texts in the thread's ANSI code page).
TOVEL_PART_CODEC(ints_codec, std::vector<int32_t>);
TOVEL_PART_CODEC(reals_codec, std::vector<double>);
TOVEL_PART_CODEC(texts_codec, std::vector<tovel::shared_string>);
using ints_part_t = part_t<std::vector<int32_t>, ints_codec>;
using reals_part_t = part_t<std::vector<double>, reals_codec>;
using texts_part_t = part_t<std::vector<tovel::shared_string>, texts_codec>;

// Indices of persistent integers with a fixed meaning in the game data.
enum signed_index : int32_t {
    active_player_id = 0, // a change sends on_items_changed
    money = 3,
    youkon_pool = 4,
    radar_mode = 5,      // the HUD radar's mode (0 reads as 2); 2 after the reset
    dungeon_seed_0 = 8,  // 8-11: the dungeon run's seed words
    weapon_count = 13,   // how many weapon rows the floor rewards draw from (1-3); 1 after the reset
    party_mp_max = 14,
    granted_passive_id = 15, // a change sends on_items_changed
    granted_passive_unit = 16, // a change sends on_items_changed
    storage_expansion = 17,
    append_seed = 23,
};

ints_part_t& signed_values_part();
const std::vector<int32_t>& signed_values();
int32_t signed_value_at(int32_t index);
// Grows the array as needed, drops trailing zeros, sends on_items_changed for 0, 15 and 16.
void set_signed_value(int32_t index, int32_t value);

reals_part_t& real_values_part();
const std::vector<double>& real_values();
std::vector<double>& real_values_for_write();
texts_part_t& text_values_part();
const std::vector<tovel::shared_string>& text_values();
std::vector<tovel::shared_string>& text_values_for_write();
tovel::shared_string text_value_at(int32_t index);

// The player level record ("pc").
TOVEL_PART_CODEC(level_codec, level_record_t);
using level_part_t = part_t<level_record_t, level_codec>;
level_part_t& player_level_part();
const level_record_t& player_level();
level_record_t& player_level_for_write();

// Sets and maps of ids.
TOVEL_PART_CODEC(id_set_codec, std::set<int32_t>);
using id_map_value_t = std::map<int32_t, int32_t>;
TOVEL_PART_CODEC(id_map_codec, id_map_value_t);
using id_set_t = part_t<std::set<int32_t>, id_set_codec>;
using id_map_t = part_t<std::map<int32_t, int32_t>, id_map_codec>;
id_set_t& party_members();  // "exist"
id_set_t& active_valets();  // "avalet"
id_set_t& defeated_kinds(); // "kill"
id_set_t& not_import_ids(); // "notimport": carried from save to save unchanged
id_map_t& capture_attempts(); // "cvalet": keyed by the target's unit id
id_map_t& valet_youriki_map(); // "vyriki"
id_map_t& youriki_rank_map();  // "ryriki"
id_map_t& best_exp_map();      // "bexp"

// A valet: its youkon and its level record.
struct valet_record_t : level_record_t {
    int32_t id = 0;
    int32_t youkon[4] = {0, 0, 0, 0};
    uint8_t flag = 0; // bit 2 of the unit record's member flags when it joined
};
using valet_map_t = std::map<int32_t, valet_record_t>;
TOVEL_PART_CODEC(valets_codec, valet_map_t);
using valets_part_t = part_t<valet_map_t, valets_codec>;
valets_part_t& valets();

// What a later valet of the same race inherits ("build").
struct inheritance_t {
    int32_t best_exp = 0;
    int32_t youriki = 0;
    int32_t youriki_rank = 0;
    int32_t youkon[4] = {0, 0, 0, 0};
};
using inheritance_map_t = std::map<int32_t, inheritance_t>;
TOVEL_PART_CODEC(inheritance_codec, inheritance_map_t);
using inheritance_part_t = part_t<inheritance_map_t, inheritance_codec>;
inheritance_part_t& inheritance_map();

// Ten 64-bit shortcut registrations.
using shortcuts_t = std::array<int64_t, 10>;
TOVEL_PART_CODEC(shortcuts_codec, shortcuts_t);
using shortcuts_part_t = part_t<shortcuts_t, shortcuts_codec>;
shortcuts_part_t& shortcuts();

// The two drop seeds the battle system reads and advances when it adds its initial items.
struct drop_seed_t {
    uint64_t seed = 0;
    bool flag = false;
    int32_t counter = 0;
};
using drop_seeds_t = std::array<drop_seed_t, 2>;
TOVEL_PART_CODEC(drop_seeds_codec, drop_seeds_t);
using drop_seeds_part_t = part_t<drop_seeds_t, drop_seeds_codec>;
drop_seeds_part_t& drop_seeds();

// The bag ("items"), the storage ("strage") and the delivery box ("delivery").
TOVEL_PART_CODEC(container_codec, item_container_t);
using container_part_t = part_t<item_container_t, container_codec>;
container_part_t& bag();
container_part_t& storage();
container_part_t& delivery_box();

// The latest battle result ("result"); flags bit 9: the party lost an item by sacrifice.
struct latest_result_t {
    int32_t result = -1;
    int32_t value = 0;
    uint32_t flags = 0;
    bool boss_alive = false;
};
TOVEL_PART_CODEC(latest_result_codec, latest_result_t);
using latest_result_part_t = part_t<latest_result_t, latest_result_codec>;
latest_result_part_t& latest_result();

// A valet's condition as the party keeps it.
struct valet_condition_t {
    double hp = 1.7976931348623157e308; // the largest finite double: unhurt
    condition_map_t conditions;
    int32_t state = 0; // the companion unit's state word
};
TOVEL_PART_CODEC(valet_condition_codec, valet_condition_t);
using valet_condition_part_t = part_t<valet_condition_t, valet_condition_codec>;

// The party's condition ("status"), created on first access.
struct party_condition_t {
    double hp = 1.7976931348623157e308; // full
    int32_t mp = 0x7FFFFFFF;
    int32_t satiety = 0x7FFFFFFF;
    float gauge = 0.0f;
    condition_map_t conditions;
    std::map<int32_t, valet_condition_part_t> valets;
    // Kept by the player unit, not saved.
    int32_t range_limit = 0;
    int32_t kind16_flags = -1;
    int32_t fixed_attack_id = 0;
};
TOVEL_PART_CODEC(party_condition_codec, party_condition_t);
using party_condition_part_t = part_t<party_condition_t, party_condition_codec>;
// The current record, created (default value, stale blob) when none exists.
party_condition_part_t& party_condition();
// Null when no record exists.
party_condition_part_t* party_condition_if_exists();
// Replaces the current record (null removes it).
void install_party_condition(std::unique_ptr<party_condition_part_t> record);

// A container entry the scripts picked (Part of the script item operations).
void select_container_entry(item_container_t* container, int32_t index);
// The cached entry when there is one, else the entry at the stored index, else null.
item_t* selected_container_entry();
// Caches a copy as the selected entry (the scripts' new-item operations).
void cache_selected_entry(const item_t& item);
void drop_selected_entry();

// Every global part, for the reset and the tests.
void reset_parts_values();

#undef TOVEL_PART_CODEC

} // namespace tovel::data
