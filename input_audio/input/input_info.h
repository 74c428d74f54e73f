// The logical input of a game core: each step turns the device tables into direction states for
// the direction keys, the two sticks and their combination, the trigger axis and the wheel notches.
// Modes may replace the direction keys with key sets pushed on two process-wide stacks (the last
// entry is the active set). Main thread only.
#pragma once

#include "input_audio/input/device_tables.h"
#include "input_audio/input/input_state.h"

#include <cstdint>
#include <limits>

namespace tovel::input_info {

// Four direction words (up, right, down, left) and eight number-pad bytes (up, up-right, ..., up-left).
struct key_snapshot_t {
    uint16_t words[4] = {};
    uint8_t bytes[8] = {};
};
key_snapshot_t KeySnapshot(const uint8_t table[256]);

// Key-set stacks: direction sets ordered left, up, right, down; diagonal sets up-left, up-right,
// down-right, down-left. Push returns the new handle.
int32_t PushDirectionKeys(const uint8_t keys[4]);
int32_t PushDiagonalKeys(const uint8_t keys[4]);
bool RemoveKeySet(int32_t handle);
void ResetKeySets();

int LeftRightTwin(int code);

// Direction updates (now = the clock of the game, in seconds).
void update_keys(direction_t& d, const key_snapshot_t& now_keys, const key_snapshot_t& before, double now,
                 double delay, double interval);
void update_stick(direction_t& d, float x, float z, float px, float pz, double now, double delay, double interval);

} // namespace tovel::input_info
