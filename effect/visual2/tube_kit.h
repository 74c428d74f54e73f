// The tube models the second visual-effect family builds again and again: a C3DModel tube of a
// given segment count and end radii in a render group, with its texture, optionally aimed along
// an axis, and a row-colour gradient between two RGB values.
#pragma once

#include <cstdint>

class CEffectModel;

namespace efEffect {

struct TubeSpec {
    const float* position;
    float scale[3];
    float angle;
    std::uint32_t colour;  // both row colours
    float uv[4];
    int segments;
    float top, bottom;       // radii at y = 1 and y = 0
    const wchar_t* texture;
    double lifetime;
    int group = 5;
    // A tube whose mesh cannot be built stays registered, bare (else it is deleted).
    bool keepBare = false;
};

// The registered model, textured; null (and deleted) when its mesh cannot be built, unless the
// spec keeps it bare.
CEffectModel* MakeTube(const TubeSpec& spec);
// Aims the tube's y axis along the direction (normalised; up when it has no length).
void AimTube(CEffectModel& tube, const float* direction);
// The row colours run from ARGB `from` to `to` under the linear easing; the start record's two
// colours get the two alphas.
void TubeGradient(CEffectModel& tube, std::uint32_t fromArgb, std::uint32_t toArgb, std::uint32_t firstAlpha,
                  std::uint32_t lastAlpha);
// Alpha envelope with the linear easing.
void TubeFade(CEffectModel& tube, float rise, float fall);

} // namespace efEffect
