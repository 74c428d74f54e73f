// Blend blocks: the blend-related device states captured as one value, matched ("interned")
// against fixed presets so that common settings are shared references rather than copies.
//   raw_blend_t:    SRCBLEND, DESTBLEND, BLENDOP and the preset number (-1 when none matches).
//   raw_blend_ex_t: sixteen device values (separate alpha, the colour and alpha blend states,
//                   the texture factor, stage 1 and stage 2 operations) and the preset number.
// Preset 0 of either table is a default slot that interning never returns.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace tovel::graphic {

struct raw_blend_t {
    std::int32_t src = 0, dest = 0, op = 0, preset = -1;
};
static_assert(sizeof(raw_blend_t) == 16, "four int32");

struct raw_blend_ex_t {
    std::array<std::uint32_t, 16> values{};
    std::int32_t preset = -1;
};
static_assert(sizeof(raw_blend_ex_t) == 68, "sixteen values and the preset number");

using blend_holder_t = std::shared_ptr<raw_blend_t>;
using blend_ex_holder_t = std::shared_ptr<raw_blend_ex_t>;

constexpr int raw_blend_preset_count = 7;
constexpr int raw_blend_ex_preset_count = 6;

const blend_holder_t& raw_blend_preset(int index);
const blend_ex_holder_t& raw_blend_ex_preset(int index);

// Fill a holder with the shared static default block (preset 1's values, preset number 1).
void default_raw_blend(blend_holder_t& holder);
void default_raw_blend_ex(blend_ex_holder_t& holder);

// Reads the states from the device and interns them; true (also without a device, which
// captures the zeroed block).
bool capture_blend(blend_holder_t& holder);
bool capture_blend_ex(blend_ex_holder_t& holder);
// Matches a block against presets 1-5 (the preset number is not compared); a block matching
// none is stored as a new block with preset -1.
void intern_blend_ex(blend_ex_holder_t& holder, const raw_blend_ex_t& block);
void intern_blend(blend_holder_t& holder, const raw_blend_t& block);
// Writes the sixteen states in table order.
void apply_blend_ex(const raw_blend_ex_t& block);
// Sets SRCBLEND, DESTBLEND and BLENDOP from the raw_blend_t preset (0-6).
void apply_blend_preset(int index);
// A preset block; the texture factor, stage-1 result argument and stage-2 operations are forced.
blend_ex_holder_t make_blend_ex_preset(std::int32_t number, const raw_blend_ex_t& values);

} // namespace tovel::graphic
