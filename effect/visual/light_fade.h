// Light and full-screen colour for visual effects:
//   CLight        a Direct3D point light whose reach swells and shrinks over time (group 16);
//   CAutoLight    turns its light from fading in to fading out after a set time (group 16);
//   CScreenFade   covers the screen with a colour that rises, holds and falls (group 8);
//   CFieldFade    holds a field brightness level for its delay and duration (group 16).
// All register themselves and end by time. ApplyEffectLights hands the live lights to the device
// once a frame (the effect hosts' begin runs it once a light has been made); a light takes a free
// device index from 1 upward and gives it back when it goes. Game thread only.
#pragma once

#include <d3d9.h>

#include <cstdint>
#include <list>

#include "effect_engine/tween.h"
#include "effect/visual2/effect_frame.h"

namespace efEffect {

class CLight : public CFrameEffect {
public:
    CLight(const float* position, const float* colour, float rangeFactor, double fadeIn);
    ~CLight() override;
    bool Update(double dt) override;

    D3DLIGHT9 m_light{};
    std::int32_t m_deviceIndex = -1;
    float m_rangeFactor;
    float m_attenuationRatio = 1.0f;
    float m_level = 0.0f;
    double m_fadeIn;
    double m_fadeOut = 0.0;
    bool m_fadingOut = false;
    EaseFn m_ease = EaseLinear;
};

class CAutoLight : public CFrameEffect {
public:
    CAutoLight(double switchTime, double fadeOut);
    bool Update(double dt) override;

    CLight* m_light = nullptr;  // not owned; looked up among the live lights before use
    double m_switchTime;
    double m_fadeOut;
};

class CScreenFade : public CFrameEffect {
public:
    CScreenFade(std::uint32_t colour, double duration, float rise, float fallStart);
    bool Update(double dt) override;
    bool Draw() override;
    // The colour drawn now: the base alpha times the rise-hold-fall factor (mode 6 darkens the
    // channels by it too).
    std::uint32_t CurrentColor() const;

    double m_duration;
    std::uint32_t m_colour;
    std::int32_t m_baseAlpha;
    std::int32_t m_blendMode = 2;
    TweenSlot m_envelope;
};

class CFieldFade : public CFrameEffect {
public:
    CFieldFade(double duration, float target, double delay);
    bool Update(double dt) override;

    double m_duration, m_delay;
    float m_startLevel = 1.0f;
    float m_targetLevel;
};

} // namespace efEffect

// Every live light, in creation order.
extern std::list<efEffect::CLight*> g_effectLights;

// A point light at the position in the colour (four floats 0..1) that fades in, holds and fades
// out; returns its auto light. Both belong to the engine.
efEffect::CAutoLight* CreateEffectLight(const float* position, const float* colour, float rangeFactor, double fadeIn,
                                        double hold, double fadeOut);
void ApplyEffectLights();
efEffect::CScreenFade* CreateScreenFade(std::uint32_t colour, double duration, double rise, double fallStart);
// Null when both the duration and the delay are 0.
efEffect::CFieldFade* CreateFieldFade(double duration, float target, double delay);
