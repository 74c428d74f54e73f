// The rising tube-and-particle burst that fire and strength effects raise around a point
// (group 16, registered when made; nobody keeps it). The ground flame raises one at each step of
// a strong fire.
#pragma once

#include <cstdint>

#include "effect/visual2/effect_frame.h"

namespace efEffect {

class CUpper : public CFrameEffect {
public:
    // heightFactor 0 counts as 1; with the sound flag it plays its three start sounds.
    CUpper(const float* position, float size, std::uint32_t colour, float heightFactor, bool sound, int kind);
    bool Update(double dt) override;
};

} // namespace efEffect
