// The battle restore: a running battle rebuilt from its snapshot (battle/system/snapshot.h) on a
// battle that was just initialised. The floor comes back from its descriptor and seeds, the units
// and floor objects under new serials, every saved id translated through the restore's id map.
//
// Saves are user-writable, so the snapshot is decoded and checked before anything changes: bytes
// that do not decode, a root that is not an object, a unit or floor-object record its loader
// refuses, units without a floor to stand on and live units outside the grid or on a cell they
// may not stand on are refused with one log line, and the game data stay as they were (only the
// new battle is touched, and the caller lets it go). Missing keys and elements of another type
// take their defaults, so older saves still load. Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "foundation/tlib/value_reader.h"

namespace tovel::battle {

class system_t;

// Snapshots beyond these are refused: the bytes, the nesting of containers and the records.
constexpr size_t snapshot_byte_limit = size_t(64) << 20;
constexpr size_t snapshot_depth_limit = 64;
constexpr size_t snapshot_record_limit = 65536;

// Decodes snapshot bytes into root (which points into bytes: keep them alive). Empty when the
// bytes are a complete object within the limits, else why not.
std::string decode_snapshot(const std::vector<uint8_t>& bytes, packed_value_t& root);

// The checks that need no floor: the records are objects with a unit record, and units have a
// floor descriptor that restores a floor. Empty when they pass, else why not.
std::string snapshot_fault(const packed_value_t& snapshot);

// Rebuilds the battle from a decoded snapshot; old_to_new (when given) receives the id map.
// False when refused: one log line is written, the game data are unchanged and the battle is left
// to the caller to release.
bool restore_data(system_t& battle, const packed_value_t& snapshot, std::map<int32_t, int32_t>* old_to_new = nullptr);

// BTL_RestoreData's body: takes the pending restore buffer (empty afterwards), decodes and checks
// it, then makes a battle through make_battle (null: it could not be made) and restores it. On a
// refusal drop_battle lets the new battle (or the one running) go. Empty when the battle was
// restored, else why not ("no saved battle" for an empty buffer, which changes nothing).
struct restore_steps_t {
    std::function<system_t*()> make_battle;
    std::function<void()> drop_battle;
};
std::string restore_pending(const restore_steps_t& steps, std::map<int32_t, int32_t>* old_to_new = nullptr);

// Logs a refused snapshot: "saved battle refused: <why>".
void log_snapshot_refusal(const std::string& why);

} // namespace tovel::battle
