// The random streams of the battle rules: which of the dungeon run record's 29 saved xorshift32
// streams each kind of decision draws from. The indices are part of the save format and are
// never renumbered. Every draw marks the record changed first, so a save after a draw carries
// the advanced stream. Game thread only.
#pragma once

#include <cstdint>

#include "battle/logic/random.h"

namespace tovel::battle::logic {

enum class rule_stream : uint8_t {
    confusion = 0,           // random facing of a confused user
    cremation = 1,
    capture = 2,
    condition_hit = 3,       // condition hit tests against side 0; 4 for the other sides
    condition_hit_second = 4,
    curse_appraisal = 5,
    attack_hit = 6,          // attack hit tests against side 0; 7 for the other sides
    attack_hit_second = 7,
    condition_duration = 8,  // drawn durations and spreads, greed's choice
    condition_facing = 9,    // the facing of a unit that gets condition 0x24000006
    forget_map_drop = 10,
    reinforcement_scatter = 11,
    cure = 12,               // cure tests against side 0; 13 for the other sides
    cure_second = 13,
    kill = 14,
    critical = 15,
    appraisal = 16,
    counter = 17,            // counters and reactions
    reflection = 18,
    warp = 19,
    item_pick = 20,
    stealing = 21,
    turn_roll = 22,
    facing = 23,             // the pipeline's random facings
    companion_summon = 24,
    flick = 25,
    drop_items = 26,
    item_transformation = 27,
    weapon_break = 28,
};
constexpr int rule_stream_count = 29;
static_assert(int(rule_stream::weapon_break) + 1 == rule_stream_count);

// A copy of the stream's stored state, with the record marked changed.
xorshift32_t load_rule_engine(rule_stream stream);
// Writes an engine's state back after a run of draws on a copy.
void store_rule_engine(rule_stream stream, const xorshift32_t& engine);

// Draws on the stream's stored state (marking the record changed first).
double rule_canonical(rule_stream stream);
int rule_uniform_int(rule_stream stream, int min, int max);
// A chance roll on a pair of streams: the second one for units of the other side. p >= 1 is
// true and p <= 0 false, without a draw (the record is still marked changed).
bool rule_roll_pair(rule_stream first, double p, bool use_second);

} // namespace tovel::battle::logic
