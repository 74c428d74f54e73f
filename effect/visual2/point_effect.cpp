// Setters of effects that follow a point.
#include "effect/visual2/point_effect.h"

#include <cstring>

namespace efEffect {

// Holds the point, scale, colour and alpha that derived effects draw from. The constructor and
// SetPosition copy three floats, so the caller's array has to last only for the call.
CPointEffect::CPointEffect(int group, const float position[3], float scale, std::uint32_t colour, int registerKind)
    : CFrameEffect(group, registerKind), m_scale(scale), m_colour(colour)
{
    std::memcpy(m_position, position, sizeof m_position);
}

void CPointEffect::SetPosition(const float* position) { std::memcpy(m_position, position, sizeof m_position); }
void CPointEffect::SetScale(float scale) { m_scale = scale; }
void CPointEffect::SetColor(std::uint32_t argb) { m_colour = argb; }
void CPointEffect::SetAlpha(int alpha) { m_alpha = alpha; }

} // namespace efEffect
