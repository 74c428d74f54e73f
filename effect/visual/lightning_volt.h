// efEffect::CLightningVolt: a lightning bolt that runs horizontally from a point along an angle
// over 0.02 s a unit of its length (three tapered runs), with an undrawn body that sweeps along
// and reports the bolt's screen rectangle. Not the engine's bolt of the same name: always
// qualified. Group 5; registers itself only when asked. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "effect/visual2/effect_frame.h"

namespace efEffect {

class CLightningVolt : public CFrameEffect {
public:
    // Angle 0 runs along +z, pi / 2 along +x.
    CLightningVolt(const float* start, float size, std::uint8_t registerNow, double startTime, float angle,
                   float length);
    ~CLightningVolt() override;
    bool Update(double dt) override;
    void AddScreenRects(std::vector<EffectScreenRect>* rects) override;

    CBillboard* m_body = nullptr;
    std::uint8_t m_register;
};

} // namespace efEffect

