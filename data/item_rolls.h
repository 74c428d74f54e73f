// Properties of new items: appends, the bit-9 mark, the lock and the refinement level rolled for
// equipment from the floor's drop rows, the appraisal state from what the dungeon run already
// knows of the item's kind, and the operation that applies one append (used by item effects,
// the camp and the scripts). Game thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "data/item.h"

namespace tovel::data {

// A source of 32-bit random words holding its state by value (a roll copies generator 0 to draw
// from the copy and steps the original once); the four generators of the rolls: 0 appends and level, 1 the
// mark, 2 the lock, 3 the identification of a new kind. The battle passes its own.
using word_source_t = std::function<uint32_t()>;
struct item_generators_t {
    word_source_t g[4];
};
// Generators of their own for rolls outside a battle, seeded once from the program's seed
// source.
item_generators_t& fallback_item_generators();

// The running battle's generators: the provider (the battle installs it) fills them and answers
// true while a battle runs. Without a provider or a battle, false and `out` is untouched.
void set_battle_item_generators(std::function<bool(item_generators_t& out)> provider);
bool running_battle_item_generators(item_generators_t& out);

// Whether a battle is running (the item rolls then consult the dungeon run's kind memory); the
// battle system installs the test.
void set_battle_running_test(std::function<bool()> test);

bool add_append(item_t& item, int32_t value);
bool can_add_append(item_t& item, int32_t value);
void roll_item_appends(item_t& item, const info::floorinf_t& floor, item_generators_t& generators, int32_t difficulty,
                       int32_t lock_mode, uint8_t appraisal_mode);
bool settle_item_kind_state(item_t& item, item_generators_t& generators, int32_t lock_mode, uint8_t appraisal_mode);
void setup_new_item(item_t& item, const info::floorinf_t* floor, item_generators_t& generators, int32_t difficulty,
                    int32_t count, int32_t lock_mode, uint8_t appraisal_mode);
void setup_new_item_default(item_t& item, const info::floorinf_t* floor, item_generators_t& generators,
                            int32_t difficulty);

// Draws over a word source (two words for a 53-bit double, rejection for ranges).
double canonical_of(const word_source_t& source);
bool bernoulli_of(const word_source_t& source, double p);
int32_t uniform_int_of(const word_source_t& source, int32_t min, int32_t max);

} // namespace tovel::data
