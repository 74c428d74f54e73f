// The game-data chunk of a save and the reset of all game data.
//
// The chunk is one object of the compact value encoding: "inf" (the dungeon globals and the
// format version), the blob of every persistent part, the party condition, dungeon and battle
// records when they exist, and the running battle's own saved state. Encoding re-encodes only
// the parts changed since their last encoding, so an unchanged second save writes the same bytes
// and encodes nothing. Decoding checks the chunk before it touches anything: a refused chunk
// changes nothing and is logged; an accepted one resets all game data and stores the blobs, each
// part decoding on its first use.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/tlib/value_encoder.h"

namespace tovel::data {

constexpr uint32_t game_data_format_version = 263808;

// Appends the chunk to the image; true.
bool encode_game_data(std::vector<uint8_t>& image);
// The save code's entry: appends {offset, size} to the chunk table and the chunk to the image.
bool append_game_data_chunk(std::vector<uint8_t>& image, std::vector<uint32_t>& chunk_table);
// False (and nothing changed) when the bytes are not a game-data chunk.
bool decode_game_data(const uint8_t* first, size_t size);

// Puts every piece of game data into its new-game state.
void reset_game_data();
// The part-by-part reset inside reset_game_data.
void reset_parts();
// The new-game values the scenario's script gives, asked of it again: the party's MP maximum
// (SpiritInit) and the sizes of the bag (ItemMaxInit) and the storage. A reset made while no
// script runs (the scene reset's) leaves the fixed defaults there (MP 1, a bag of 3); the scene
// reset asks again once the script is loaded, so that a game begun after a return to the title
// starts as a first start's does.
void ask_script_new_game_values();
void reset_latest_result();

// The running battle's saved state of the last restore; the battle system reads it when it
// starts and the reset empties it.
std::vector<uint8_t>& battle_resume_image();

// Hooks of the higher layers, each at its place in the reset: the HUD's operation guide first;
// the battle's own caches (its valets' deviltry skills) with the tables; the sound cache and the
// voice counters (under the sound lock) after the dungeon globals; the battle presentation (its
// motion table) before the tuning table is unloaded; anything else last. Within a step the hooks
// run in the order they were added. The encoder asks the battle saver (when set) to write the
// running battle into an object writer (false: no battle or the save failed; the member is then
// left out and the failure logged).
enum class reset_step { operation_guide, battle_caches, sound, presentation, last, count };
void add_game_data_reset_hook(void (*hook)(), reset_step step = reset_step::last);
// Hooks that run first, before any part is reset: the running modes (the battle, the camp) end
// while the game data they write through to is still theirs.
void add_game_data_release_hook(void (*hook)());
void set_battle_saver(std::function<bool(encoder_t& object)> saver);

} // namespace tovel::data
