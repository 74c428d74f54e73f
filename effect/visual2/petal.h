// The falling leaves: from one point a fixed number of textured petals (cherry, maple, ginkgo,
// leaves, feathers) burst outward, fall to a ground height while they sway and turn over, and then
// lie there until they fade (settling petals) or end as they land (falling petals). The effect
// only makes the petals, ten every 0.01 s, and ends when its count is reached (at least one
// petal is always made); the petals live on by themselves. Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "effect_engine/tween.h"
#include "effect/visual2/effect_frame.h"

namespace efEffect {

class CSakura : public CFrameEffect {
public:
    CSakura(const wchar_t* texture, const float* centre, std::uint32_t colour, float spread, int count,
            float groundHeight, int kind, bool settle, double lifetimeScale, double startDelay, float petalSize);
    bool Update(double dt) override;

    std::wstring m_texture;
    double m_lifetimeScale;
    float m_centre[3];
    float m_petalSize;
    std::uint32_t m_colour;
    float m_spread;
    std::int32_t m_count;
    std::int32_t m_made = 0;
    float m_groundHeight;
    std::int32_t m_kind;
    bool m_settle;

private:
    void Petal();
};

} // namespace efEffect

// The petals' own tweens: the slot's number holds the sway phase (0..99) of the position tweens;
// blocks: burst point and end point, or (0, r) and (tilt, turn) for the size.
bool TweenPetalSettle(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot);
bool TweenPetalFall(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot);
bool TweenPetalFlipSettle(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot);
bool TweenFlutter(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot);

// Falling (not settling) petals.
void SpawnPetalFall(const wchar_t* texture, const float* centre, std::uint32_t colour, float spread, int count,
                    float groundHeight, int kind, double lifetimeScale, double startDelay, float petalSize);
// The area heal `height` high with three falls of settling leaves from 0.7 of its height.
void SpawnLeafHealing(const float* position, float scale, float height);
// The most petals one fall counted from a scale makes.
constexpr int kPetalCountCap = 10000;
