// The poison family of status effects: a cloud that first coughs up puffs of coloured smoke and
// then keeps releasing animated bubbles that rise and pop (every time divided by its rate), the
// bubble burst with its smoke clouds, and the recipes of the poison ids around them. The cloud
// draws nothing itself (group 16) and holds its smoke texture while it lives. Game thread only.
#pragma once

#include <cstdint>

#include "effect_engine/resources.h"
#include "effect/visual2/effect_frame.h"

namespace efEffect {

class CBatPoison : public CFrameEffect {
public:
    CBatPoison(const float* position, std::uint32_t smokeColour, std::uint32_t bubbleColour, int bubbleKind,
               double rate, float spread, float heightFactor);
    bool Update(double dt) override;

    EffectResources m_resources;
    float m_position[3];
    float m_spread;
    float m_height;
    std::uint32_t m_smokeColour;
    std::uint32_t m_bubbleColour;
    std::int32_t m_bubbleKind;
    double m_rate;
};

} // namespace efEffect

// n bubbles rising from a disc at the point (size s), a smoke burst and four smoke clouds.
void SpawnBubbleBurst(const float* point, std::uint32_t colour, float scale, int count);
// Green poison: the cloud with its sounds.
void SpawnPoisonCloud(const float* point, float scale);
// The cloud and a stream of green balls.
void SpawnPoisonCloudStream(const float* point, float scale);
// A larger cloud (scale 0.6 s + 2) with its ball stream and a smoke cloud.
void SpawnPoisonCloudLarge(const float* point, float scale);
// A triple slash flash above the point, then the large cloud.
void SpawnPoisonStrike(const float* point, float scale);
// Sixty green bubbles and their sounds.
void SpawnPoisonBubbles(const float* point, float scale);
