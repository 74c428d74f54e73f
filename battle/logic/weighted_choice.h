// The deciders' weighted choice with memory: a pick among weighted choices that keeps one unit
// from repeating a rare choice too often, or from leaving a common one too soon. The memory
// record belongs to the caller (a controller keeps one) and remembers the last choice, how often
// it came in a row and when each choice was last picked. Draws come from the caller's generator;
// the same generator state and memory give the same pick. Game thread only.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "battle/logic/random.h"

namespace tovel::battle::logic {

// Memories made under another stamp forget when each choice was last picked.
int32_t choice_stamp();
void set_choice_stamp(int32_t stamp);

struct choice_memory_t {
    choice_memory_t();

    uint8_t last = 0;
    int32_t repeats = 0;
    int32_t stamp = 0;
    int32_t picks = 0;
    // Choice -> the pick counter at its latest pick.
    std::map<uint8_t, int32_t> picked_at;

    // Takes the global stamp when it changed (and forgets the pick ages).
    void refresh();
    // Records a pick.
    void commit(uint8_t choice);
};

struct weighted_choice_t {
    double weight;
    uint8_t choice;
};

// Entries with a weight not above 0 take no part; with none the default is answered and nothing
// is recorded; a single one is answered without a draw. Otherwise the generator advances one
// step and a pick is drawn by weight; a rare pick that repeats its streak long enough is drawn
// again from the other choices, and a common pick that would break a young streak of another
// choice gives way to it.
uint8_t choose_weighted(std::vector<weighted_choice_t> entries, uint8_t fallback, choice_memory_t& memory,
                        xorshift64_t& generator);

} // namespace tovel::battle::logic
