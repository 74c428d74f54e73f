// The battle snapshot: the running battle written into every save's game data under "battle"
// (system_t::store_snapshot), the pending restore buffer that a loaded save fills, and the typed
// element readers and writers the snapshot and its restore share.
//
// A snapshot is one object of the compact value encoding; its finished bytes are a binary member
// of the game-data chunk. Saves are user-writable: every reader here takes a default for a missing
// or malformed element and never reads past its buffer. Game thread only.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "foundation/tlib/value_encoder.h"
#include "foundation/tlib/value_reader.h"

namespace tovel::battle {

// The pending restore buffer: the "battle" bytes of the last loaded save until BTL_RestoreData
// takes them. Emptied when a battle is made, torn down or initialised and by the game-data reset.
std::vector<uint8_t>& pending_battle_blob();

// Element readers. An element that does not convert gives the default.
int32_t read_int_by_key(const packed_value_t& object, const char* key, int32_t def);
int16_t read_short_by_key(const packed_value_t& object, const char* key, int16_t def);
std::string read_string_value(const packed_value_t* element);
float read_float_value(const packed_value_t* element, float def);
// A 16-bit value as a signed integer: no payload for 0, one byte for 1 to 127, else two bytes.
void write_short_by_key(encoder_t& out, const char* key, int16_t value);
// A float; one equal to its truncation (and within 32 bits) as a signed integer.
void write_float_value(encoder_t& out, float value);

class system_t;
// Makes every new save carry the battle's snapshot (the game data's battle saver) while it lives:
// the battle's construction attaches it, its teardown detaches it (when it is still the one
// attached). Either empties the pending restore buffer.
void attach_battle_saver(system_t& battle);
void detach_battle_saver(system_t& battle);
// The encoded form of an id set (an ascending array of signed integers).
std::vector<uint8_t> encode_id_set(const std::set<int32_t>& ids);

} // namespace tovel::battle
