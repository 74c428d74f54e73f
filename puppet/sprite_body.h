// The sprite body: a 2D sprite animation drawn as quads in the 3D field. For each motion it finds
// which direction image sets exist (named "<motion>_<digit>" or "<motion>_0<digit>"), shows the one
// that fits the facing (mirroring where the other side's picture is used), swaps sets in place while
// the puppet turns, and fades towards the fog colour with its distance where the field has linear
// fog. Private to the puppet folder.
#pragma once

#include <cstdint>
#include <memory>

#include "puppet/holder.h"

namespace tovel::puppet {

// The direction image to show: its digit (0-4) and whether it is mirrored.
struct direction_choice_t {
    std::int32_t digit = 0;
    bool mirror = false;
};
// scheme: 4 all five images, 2 images 1 and 3, 3 images 0, 2 and 4, 0 or 1 one image. The previous
// mirror is the hysteresis state of the one-image schemes and is kept by scheme 2 when facing
// straight on or away.
direction_choice_t choose_direction(std::int32_t scheme, float facing, float bias, bool previous_mirror);

// The sprite body of a sprite file; name_style 1 names the direction images with two digits.
std::unique_ptr<holder_t> make_sprite_body(const wstring_t& name, std::int32_t name_style);

// For a node of a walk of the render nodes whose draw sets no device state (a model body's only
// marks its model shown): what the sprite drawn straight before it left on the device still holds
// for the node after it.
void pass_sprite_states_on(const core::render_context_t& state);

// The random-start generator of sprite bodies, back to its first-use state (tests).
void reset_sprite_random();
// The random start fraction of the next random start (0 to 1), for tests.
float next_sprite_random_fraction();

} // namespace tovel::puppet
