// Singly effects: one effect of a "btSingly" record played at each of a list of units (or at one
// actor, or at one floor point), and the pop-up commands (a fixed effect, the level-up burst with
// its sound, the hit-point number). Each is a field command that spawns when its sequence reaches
// it and finishes at once; the list command computes its points (volumes, the random placement
// beside a unit) when it is built.
//
// A record's flags make its effects start silent or at half volume: the sound levels are lowered
// for the spawn and the effects' first update, then put back on every way out. Effect 65536 is
// the white screen flash instead of an effect; 65537 to 65539 show nothing.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "battle_view/actor/effect_tables.h"
#include "battle/floor/grid_types.h"
#include "engine/driver/driver.h"

namespace tovel::Interface {

using stratum::grid_rect_t;

// One point of a singly command: field position and scale.
struct singly_point_t {
    float x = 0, y = 0, z = 0, scale = 1.0f;
};

// The command of a singly record for `count` units. Units and areas are strided ranges (element
// i lies i x stride bytes after the first); a null unit range means unit 0 for every element. The
// origin is the acting unit's area (it decides on which side a point beside a unit goes). No
// record, no units or no areas: a command that does nothing.
std::shared_ptr<driver::node_t> make_singly_effect_command(implement_t* view, std::int32_t singly_id,
                                                           const grid_rect_t* origin, std::uint32_t count,
                                                           const UNIT_ID* units, std::int32_t unit_stride,
                                                           const grid_rect_t* areas, std::int32_t area_stride,
                                                           const volume_callback_t& volume);
// One effect of the record at the unit's actor (the record's height and scale as they are).
std::shared_ptr<driver::node_t> make_singly_effect_at_actor_command(implement_t* view, std::int32_t singly_id,
                                                                    const interface_t* facade, UNIT_ID unit);
// One effect of the record at a floor point in cell coordinates.
std::shared_ptr<driver::node_t> make_singly_effect_at_point_command(implement_t* view, std::int32_t singly_id,
                                                                    const interface_t* facade, float gx, float gy);

// The points a singly command would spawn at (what the command captures).
std::vector<singly_point_t> singly_points(const singlyinf_t& record, const grid_rect_t* origin, std::uint32_t count,
                                          const UNIT_ID* units, std::int32_t unit_stride, const grid_rect_t* areas,
                                          std::int32_t area_stride, const volume_callback_t& volume);

// The pop-ups: effect 708 at a point, the mark over a unit (traced as "mark UNIT"); the level-up (709, and "se076" with the sound flag); the
// hit-point number (713 for damage, 712 for recovery; 0 follows the flag) with |value| as its
// second parameter (traced as "number EFFECT |VALUE|").
std::shared_ptr<driver::node_t> make_effect_popup_command(implement_t* view, const float point[3], UNIT_ID unit);
std::shared_ptr<driver::node_t> make_levelup_popup_command(implement_t* view, const float point[3], bool sound);
std::shared_ptr<driver::node_t> make_hp_popup_command(implement_t* view, const float point[3], double value,
                                                      bool negative);
// The pop-up number's parameter: |value| truncated, clamped first; NaN gives 0.
float popup_number(double value);

// The spread generator of the placement beside a unit (one 32-bit xorshift word): seeded from
// `seed`, or from the random source on the next draw when 0.
void reset_singly_spread(std::uint32_t seed);
// A draw from [lo, hi] of that generator.
float singly_spread_draw(float lo, float hi);

// Spawns with the record's sound mode: 0 normal, 1 silent, 2 half volume.
void spawn_with_sound_mode(int mode, const std::function<void()>& spawn);

} // namespace tovel::Interface
