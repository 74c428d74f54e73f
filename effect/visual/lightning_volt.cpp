// A horizontal lightning bolt of the visual effects.
#include "effect/visual/lightning_volt.h"

#include "effect_engine/thunder.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"

#include <cmath>

using namespace efEffect::kit;

namespace {

// 2t over the first half, 1 until 0.85, then down to 0 at the end.
float ease_sweep(double t)
{
    // The three pieces meet without a jump: 0.25 gives 0.5, 0.5 gives 1, and 0.925 is halfway down
    // at 0.5.
    if (t < 0.5)
        return static_cast<float>(2.0 * t);
    if (t <= 0.85)
        return 1.0f;
    return static_cast<float>((1.0 - t) / 0.15);
}

// trunc(length) / 2 as a segment count the bolt clamps itself.
int half_segments(float length)
{
    // The negated test also sends NaN to 0, and long bolts are capped before the cast so that it
    // cannot overflow. A length of 9 gives 4.
    if (!(length >= 2.0f))
        return 0;
    return length >= 64.0f ? 32 : static_cast<int>(length) / 2;
}

} // namespace

namespace efEffect {

CLightningVolt::CLightningVolt(const float* start, float size, std::uint8_t registerNow, double startTime, float angle,
                               float length)
    : CFrameEffect(5, registerNow ? 5 : 0), m_register(registerNow)
{
    m_elapsed = startTime;
    // A length of 10 lives 0.2 s, and at angle pi / 2 it ends 10 units along x from the start at
    // the same height.
    const double life = 0.02 * static_cast<double>(length);
    const float end[3] = {start[0] + length * Sin(angle), start[1], start[2] + length * Cos(angle)};
    const float middle[3] = {(start[0] + end[0]) / 2.0f, (start[1] + end[1]) / 2.0f, (start[2] + end[2]) / 2.0f};
    BillboardParams p = Params(start, 0.0f, 0.5f * size, 0xFFFFFFFFu);
    p.pivot[0] = -angle;
    m_body = MakeBody(p, life);
    MoveTo(m_body, EaseLinear, end);
    Grow(m_body, ease_sweep, 0.5f * length, 0.5f * size);
    const float pivot[2] = {angle, 0.0f};
    m_body->m_tweens[kTweenPivot].Set(TweenLerpVec2, EaseLinear, pivot, 2);
    for (float width : {0.35f, 0.15f, 0.15f}) {
        // The runs share the path and life of the body but are not kept here, so the destructor
        // deletes the body alone. A run may be null.
        CLightningRun* run = CreateLightningRun(L"thunder_04", start, middle, end, width * size, 0, 0.9f * size,
                                                half_segments(length), 0, life, 0.1f * length);
        if (run)
            run->m_taperEnds = true;
    }
    PlaySounds({L"ef153", L"ef931"});
}

CLightningVolt::~CLightningVolt() { delete m_body; }

// The effect lasts exactly as long as its body; without one it ends at the first update.
bool CLightningVolt::Update(double dt) { return m_body && StepBody(*m_body, dt); }

void CLightningVolt::AddScreenRects(std::vector<EffectScreenRect>* rects)
{
    if (m_body)
        AppendScaledRect(*m_body, 1.0f, 2.0f, rects);
}

} // namespace efEffect
