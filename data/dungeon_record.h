// The dungeon run record ("dungeon"): the persistent state of the current dungeon run. It holds
// the appraisal memory of the item kinds met in the run (kind_states, a nested part of its own),
// twenty-nine independent 32-bit xorshift streams that the battle rules draw from (every stream
// is seeded from persistent integers 8-11, so a run repeats for its seed), and switches and
// counters of the battle rules and the battle system.
//
// The record is created on first access with its defaults, replaced by the restore of a save
// and destroyed by the reset of all game data and by the scripts' run reset. Decoding a saved
// record stirs streams 3 and 4 by the clock (dungeon_clock), so two loads of one save do not
// replay the same draws. Game thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "data/part.h"

namespace tovel::data {

// Appraisal memory of one item kind: state 0 not met, 1 met unidentified, 2 met identified;
// forced makes every later item of the kind identified.
struct kind_state_t {
    uint8_t state = 0;
    uint8_t forced = 0;
};
using kind_states_t = std::map<int32_t, kind_state_t>;
struct kind_states_codec {
    static void reset(kind_states_t& value) { value.clear(); }
    static void decode(kind_states_t& value, const packed_value_t& root);
    static std::vector<uint8_t> encode(const kind_states_t& value);
};
using kind_states_part_t = part_t<kind_states_t, kind_states_codec>;

struct choice_pair_t {
    uint32_t first = 0xFFFFFFFFu;
    int32_t second = -1;
};

struct dungeon_run_t {
    uint32_t lead_word = 0;
    std::array<uint32_t, 29> streams{}; // xorshift32 states
    int32_t tail_count = 4;
    kind_states_part_t kind_states;
    bool switch_a = true;
    int32_t count_a = 0;
    uint32_t count_b = 0;
    int32_t count_c = 0;
    uint32_t count_d = 0;
    int32_t position[2] = {INT32_MIN, INT32_MIN};
    uint8_t switch_b = 1; // not saved
    std::map<int32_t, choice_pair_t> pair_map;
    bool repos_mark = false;
    int32_t count_e = 0;
    int32_t count_f = 0;
    bool summon_mark = false;
    int32_t summon_count = 0;
    int32_t music_no = 0;
    std::optional<std::array<int32_t, 8>> extra_block;
    double real_value = 0.0;
    int32_t count_i = 0; // not saved
    int32_t satiety_bonus = 0;
    uint8_t switch_e = 0; // not saved
    uint32_t floor_flags = 0;
    // The floor a branch floor returns to (not saved).
    int32_t return_floor = 0;
    // Ids the rules met in the current turn and the turn's flag; the player's turn end empties
    // them (not saved).
    std::set<int32_t> turn_ids;
    bool turn_flag = false;
    // The floor whose entry voice the battle last played (not saved). switch_a asks the battle
    // for the player's own line at the next floor instead.
    int32_t entry_floor_serial = 0;
};

// The defaults of extra_block for values its saved form does not give.
constexpr std::array<int32_t, 8> extra_block_defaults = {INT32_MIN, INT32_MIN, -1, 1, 1, 0, 0, 0};

// Persistent integers 8-11 (0 beyond the array).
std::array<uint32_t, 4> dungeon_seed();
// Every stream from the seed-word generator, in order; the other fields their defaults.
dungeon_run_t make_default_dungeon_record(const std::array<uint32_t, 4>& seed);
void reset_dungeon_record(dungeon_run_t& value);
// Fills the value from its saved array (missing trailing fields keep their defaults), then
// stirs streams 3 and 4 by the clock.
void decode_dungeon_record(dungeon_run_t& value, const packed_value_t& array);
std::vector<uint8_t> encode_dungeon_record(dungeon_run_t& value);

struct dungeon_record_codec {
    static void reset(dungeon_run_t& value) { reset_dungeon_record(value); }
    static void decode(dungeon_run_t& value, const packed_value_t& root) { decode_dungeon_record(value, root); }
    static std::vector<uint8_t> encode(const dungeon_run_t& value);
};
using dungeon_record_t = part_t<dungeon_run_t, dungeon_record_codec>;

// The current record, created with its defaults when none exists.
dungeon_record_t& dungeon_record();
dungeon_record_t* dungeon_record_if_exists();
void install_dungeon_record(std::unique_ptr<dungeon_record_t> record);

// The clock of the post-load stir, in seconds (the program clock unless a test replaces it).
void set_dungeon_clock(std::function<double()> clock);
double dungeon_clock();

// One step of a run stream (x ^= x << 13, x ^= x >> 17, x ^= x << 5); the output is 31 bits.
uint32_t run_stream_next(uint32_t& state);
// A uniform double in [0, 1) from two draws (53 bits).
double run_stream_canonical(uint32_t& state);
// True with probability p (p >= 1 always, p <= 0 never; no draw then).
bool roll_chance(uint32_t& stream, double probability);
bool roll_chance_of(uint32_t (&streams)[2], double probability, bool use_second);

// Appraisal memory of the item kinds (the rolls of new items and the scripts).
kind_state_t dungeon_kind_state(int32_t item_id);
// Marks the kind identified and forced; true when it was newly marked.
bool dungeon_kind_allows(int32_t item_id);
// Clears the appraisal memory ("BTL_ResetItem").
void reset_dungeon_kind_states();

} // namespace tovel::data
