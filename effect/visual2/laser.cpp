// The laser beam and the shikigami.
#include "effect/visual2/laser.h"

#include "effect_engine/effect_model.h"
#include "effect_engine/primitive.h"
#include "effect_engine/time_idioms.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/combo.h"
#include "effect/visual2/ball_stream.h"
#include "effect/visual2/tube_kit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Shapes and spawns the beam and the paper figure; the two curves here drive the figure's jump and
// the beam's width. CLaser's constructor fixes the direction and creates the beam once, with the
// laser's own duration, and Update then calls Root at a steady pace until shortly before the end.
// Root reads only the stored position, direction and width, so it works even if the beam was
// refused. SpawnShikigami is a single call that sets up everything with delays.
float EaseOvershootSettle(double x)
{
    const double y = std::min(5.0 * x / 3.0, 1.0);
    // Both branches give 3 at y = 0.5, so the curve has no jump; x = 0.15 gives about 2.12 and x =
    // 0.45 gives 2.5.
    if (y < 0.5)
        return static_cast<float>(3.0 * std::sqrt(2.0 * y));
    const double e = 2.0 * y - 1.0;
    return static_cast<float>(3.0 - 2.0 * e * e);
}

float EasePlateau10(double x)
{
    if (x < 0.05)
        return static_cast<float>(x / 0.05);
    // Falls back to 0 at x = 1 (0.95 gives 0.5), so whatever it drives returns to its start value
    // instead of staying at the target.
    if (x > 0.9)
        return static_cast<float>((1.0 - x) / 0.1);
    return 1.0f;
}

namespace efEffect {

using namespace kit;

namespace {

// Lays the primitive along the direction, turned about it toward the camera.
void lay_along(CPrimitive* p, const float* direction)
{
    // m_axis gets its own copy, so the direction need not outlive the call.
    std::memcpy(p->m_axis, direction, sizeof p->m_axis);
    p->m_alignToAxis = p->m_faceCamera = true;
}

} // namespace

CLaser::CLaser(const float* position, float width, double duration, float angle, float length)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_duration(duration), m_length(length), m_width(width)
{
    std::memcpy(m_position, position, sizeof m_position);
    // A unit vector in the horizontal plane; angle 0 points along +z.
    m_direction[0] = Sin(angle);
    m_direction[1] = 0.0f;
    m_direction[2] = Cos(angle);
    BillboardParams params = Params(m_position, 0.0f, length, 0xFFFFFFFFu);
    params.pivot[1] = 1.0f;  // starts at the root and runs along the axis
    params.uv[0] = 0.75f;
    // The texture repeats in proportion to length over width, so a longer beam is not stretched:
    // length 40 and width 4 give 2.5. The width must not be zero.
    params.uv[3] = 0.25f * length / width;
    auto* beam = static_cast<CPrimitive*>(
        AdoptChild(new CPrimitive(&params, 5, false, nullptr, 0, duration), L"beam_02"));
    if (!beam)
        return;
    // Start and target length are equal, so only the width moves: from 0 to half the width, and
    // back to 0 at the end.
    Grow(beam, EasePlateau10, 0.5f * width, length);
    // Both v coordinates move at the same rate, which slides the texture without changing its
    // repeat.
    const float scroll[4] = {0.0f, -5.0f, 0.0f, -5.0f};
    beam->m_tweens[kTweenUV].Set(TweenVelocityVec4, EaseLinear, scroll, 4);
    lay_along(beam, m_direction);
}

void CLaser::Root() const
{
    const float w = 0.8f * m_width;
    const BillboardParams params = Params(m_position, 0.0f, 0.0f, 0x78C86432u);
    if (auto* ring = static_cast<CPrimitive*>(
            AdoptChild(new CPrimitive(&params, 5, false, nullptr, 0, 0.3), L"circle_02"))) {
        Grow(ring, EaseRoot4, 1.1f * w, 1.1f * w);
        Fade(ring, 0.0f, 0.7f);
        lay_along(ring, m_direction);
    }
    const float angle = kTwoPi * DrawUnit();
    TubeSpec spec{m_position, {0.7f * w, 4.0f * w, 0.7f * w}, angle, 0x64C86432u, {0.0f, 0.0f, 3.0f, 1.0f}, 12, 1.5f,
                  1.0f, L"effect09", 0.3};
    spec.keepBare = true;
    CEffectModel* tube = MakeTube(spec);
    if (!tube)
        return;
    // Clears only the alpha, so the first colour keeps its tint but is fully transparent.
    tube->m_start.firstColor &= 0x00FFFFFFu;
    // The tube widens while its length drops to nothing: for a width of 10 it goes from 5.6 wide
    // and 32 long to 8 wide and 0 long.
    const float flat[3] = {w, 0.0f, w};
    tube->m_tweens[kModelTweenScale].Set(TweenLerpVec3, EaseLinear, flat, 3);
    const float turned = angle + kPi / 20.0f;
    tube->m_tweens[kModelTweenAngle].Set(TweenLerpFloat, EaseLinear, &turned, 1);
    const float rise = 0.2f, fall = 0.6f;
    tube->m_tweens[kModelTweenAlpha].Set(TweenEnvelope, EaseSquare, &rise, 1, &fall, 1);
    AimTube(*tube, m_direction);
}

bool CLaser::Update(double dt)
{
    // The clock has already been advanced by dt here, so this is the time at which the step began.
    const double prev = m_elapsed - dt;
    const double last = 0.9 * m_duration;
    if (prev < last) {
        const std::uint64_t due = Every(0.05, dt);
        for (std::uint64_t k = 0; k < due; ++k) {
            // A long frame can owe several roots; those past the 90 % mark are dropped. With
            // duration 1, a step from 0.88 and two due, the first is made and the second, at 0.93,
            // is not.
            if (prev + 0.05 * static_cast<double>(k) > last)
                break;
            Root();
        }
    }
    return m_elapsed < m_duration;
}

} // namespace efEffect

using namespace efEffect::kit;

void SpawnShikigami(const float* point, float scale)
{
    const float s = scale;
    const BillboardParams params = Params(point, 0.0f, 0.0f, 0xFFFFFFFFu);
    if (auto* figure = static_cast<CPrimitive*>(
            efEffect::AdoptChild(new CPrimitive(&params, 2, false, nullptr, 0, 1.0), L"shikigami"))) {
        const float top[3] = {point[0], point[1] + s, point[2]};
        // The ease peaks at 3, so the figure shoots up to three times the scale at 0.3 s and rests
        // at one scale from 0.6 s.
        MoveTo(figure, EaseOvershootSettle, top);
        const float size[2] = {0.5f * s, 0.5f * s};
        figure->m_tweens[kTweenSize].Set(TweenPulseVec2, EaseLinear, size, 2);
        Fade(figure, 0.0f, 0.9f);
        const float rise[3] = {0.0f, s, 0.0f};
        NormalizeOrUp(figure->m_axis, rise);
        figure->m_alignToAxis = figure->m_faceCamera = true;
    }
    auto* rings = new efEffect::CCombo(point, s, 0x643232C8u, 0x783232C8u, false, 5);
    // The rings, glints, balls and sounds all wait 0.7 s, until the figure has settled.
    rings->m_elapsed = -0.7;
    auto* glints = new efEffect::CCombo(point, s, 0x32FFFFFFu, 0x3CFFFFFFu, true, 2);
    glints->m_elapsed = -0.7;
    SpawnBallStream(point, 0xC83232C8u, s, 5, 0.7);
    PlaySounds({L"ef082", L"ef109"}, 0.7);
}
