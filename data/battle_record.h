// The battle record ("dung2"): what the battle rules remember from one action to the next (the
// last recorded choice, the per-action table, counters, queued ids and reserve records). It is
// created on first access, saved inline in the game-data chunk (it has no blob of its own),
// replaced by the restore of a save and destroyed by the reset of all game data and by the
// scripts' run reset. Game thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "data/dungeon_record.h"
#include "foundation/tlib/value_encoder.h"

namespace tovel::data {

// A reserve record of kind N (1, 2 or 3); kind 0 is the base.
template <int N>
class reserve_t;

template <>
class reserve_t<0> {
public:
    explicit reserve_t(int32_t kind) : kind(kind) {}
    virtual ~reserve_t() = default;
    // When the map holds the first value as a key, the first value becomes the mapped value.
    virtual void renumber(const std::map<int32_t, int32_t>& map);
    // Appends the values after the kind to an open array.
    virtual void write(encoder_t& array) const;

    int32_t kind;
    int32_t values[3] = {0, 0, 0};
};

template <>
class reserve_t<1> : public reserve_t<0> {
public:
    reserve_t() : reserve_t<0>(1) {}
};

template <>
class reserve_t<2> : public reserve_t<0> {
public:
    reserve_t() : reserve_t<0>(2) {}
    void write(encoder_t& array) const override;
    int32_t extra = 0;
};

template <>
class reserve_t<3> : public reserve_t<0> {
public:
    reserve_t() : reserve_t<0>(3) {}
    void write(encoder_t& array) const override;
    int32_t extra[2] = {-1, -1};
};

struct battle_record_t {
    int32_t last_satiety = 0x7FFFFFFF; // INT_MAX: none observed yet
    uint32_t last_id = 0xFFFFFFFFu;
    int32_t last_value = -1;
    bool recorded = false; // recorded in this action
    int32_t step_counter = 0;
    int32_t action_counter = 0;
    std::map<int32_t, choice_pair_t> choices; // per-action table, keyed by unit id
    std::vector<std::pair<int32_t, uint32_t>> pairs;
    std::deque<uint32_t> queue;
    std::vector<int32_t> scratch; // not saved
    std::multimap<int32_t, std::unique_ptr<reserve_t<0>>> reserves;

    // Every action start: counters up, the flag and the per-action table cleared.
    void begin_action();
};

// The current record, created with its defaults when none exists.
battle_record_t& battle_record();
battle_record_t* battle_record_if_exists();
void install_battle_record(std::unique_ptr<battle_record_t> record);
void destroy_battle_record();

// Writes the record as the chunk's "dung2" array into an open container.
void write_battle_record(encoder_t& parent, const battle_record_t& record);
// Fills a fresh record from the saved array.
std::unique_ptr<battle_record_t> read_battle_record(const packed_value_t& array);

// Stores id and value as the last recorded pair, sets the flag and steps the counter.
int32_t record_choice(battle_record_t& record, uint32_t id, int32_t value);
void set_choice_entry(std::map<int32_t, choice_pair_t>& table, int32_t key, uint32_t first, int32_t second);
choice_pair_t* find_choice_entry(std::map<int32_t, choice_pair_t>& table, int32_t key);

} // namespace tovel::data
