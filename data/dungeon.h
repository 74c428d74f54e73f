// Floors, the dungeon selection and difficulties: lookups in "btFloorMarovel" and
// "btDifficulty", and the program-wide dungeon globals that every floor initialisation sets
// (which kind of dungeon the current floor belongs to and how deep the player is in it). The
// drop tables, the battle rules and the script bindings read the globals; the reset of all game
// data clears them and a loaded save restores them through set_dungeon_globals.
//
// Game thread only; the globals are read without a lock.
#pragma once

#include <cstdint>

#include "data/info_records.h"
#include "foundation/strings/shared_string.h"

namespace tovel::data {

struct dungeon_globals_t {
    int32_t dungeon_kind = 0;        // 0 ordinary floor; 1 Kaerazu, 2 _rouge, 3 Kodoku
    int32_t maze_rank = 0;           // 0..3, depth in a dungeon of that kind
    int32_t effective_maze_rank = 0; // maze_rank lowered by 2 when maze_flag is set
    int32_t floor_argument = 0;
    uint8_t maze_flag = 0;
    uint8_t dungeon_globals_valid = 1;
};

const dungeon_globals_t& dungeon_globals();
// kind as given; stage clamped to 3 and raised to 1 in a dungeon kind; the flag lowers the
// effective rank by 2.
void set_dungeon_globals(int32_t kind, int32_t stage, int32_t number, bool flag);
// The reset state: everything 0, valid.
void reset_dungeon_globals();
// "Normal", "Kaerazu", "_rouge", "Kodoku", or the kind in decimal.
tovel::shared_string dungeon_kind_name(int32_t kind);

const info::floorinf_t* find_floor(int32_t id);
// A dungeon serial (0x25000000..0x25FFFFFF) gives the lowest-id floor of that dungeon; any other
// id is looked up as a floor id.
const info::floorinf_t* find_floor_by_serial(int32_t id);
// The first floor at or after floor_id with the same serial and floor type 3, else 0.
int32_t find_boss_floor(int32_t floor_id);

// The record used when btDifficulty has no record 0: id 0, multipliers 1.0, the rest 0.
const info::difficultyinf_t& default_difficulty();
// Nearest match: negative ids the lower bound (else the first record), 0 the record 0 or the
// default, positive ids the last record not above id (else the last record). Never null, except
// for a negative id on an empty table... which gives the default record as well.
const info::difficultyinf_t* find_difficulty_or_default(int32_t id);
// The value of the first of six entries whose threshold is not below key; an entry with
// threshold 0 ends the table; no match gives def.
const int16_t& threshold_lookup(int32_t key, const info::threshold_entry_t (&table)[6], const int16_t& def);

} // namespace tovel::data
