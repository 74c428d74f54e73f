// A trap marker on the ground: while its alpha is above 0 it keeps spawning, in one colour, a
// dark shadow disc, a turning ring and either pulsing circles with rising motes or (glow switch)
// glowing domes, plus twinkling crosses with the sparkle switch. It never ends by itself: its
// owner moves, rescales, recolours and fades it (alpha 0 pauses it) and deletes it. A colour
// whose RGB is 0 makes a darkening marker (kind 6) shown white. It holds "ball_03" while it
// lives and draws nothing itself (group 16). Game thread only.
#pragma once

#include <cstdint>

#include "effect_engine/resources.h"
#include "effect/visual2/point_effect.h"

namespace efEffect {

class CTrap : public CPointEffect {
public:
    CTrap(const float* position, std::uint32_t colour, bool sparkle, bool glow, float scale);
    bool Update(double dt) override;

    EffectResources m_resources;
    std::int32_t m_kind = 5;
    bool m_sparkle;
    bool m_glow;
    bool m_tallMotes = false;

private:
    // The colour's RGB with the alpha trunc(f A), A the colour's alpha scaled by the trap's.
    std::uint32_t Faded(std::uint32_t A, float f) const;
    void Domes(std::uint32_t A);
    void Mote(std::uint32_t A);
    void Twinkle(std::uint32_t A);
};

} // namespace efEffect
