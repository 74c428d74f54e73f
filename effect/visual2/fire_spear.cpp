// The fire spear and its recipes.
#include "effect/visual2/fire_spear.h"

#include "effect_engine/effect_math.h"
#include "effect_engine/primitive.h"
#include "effect_engine/time_idioms.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/fire_burst.h"
#include "effect/visual2/hit_flash.h"
#include "effect/visual2/owned_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace efEffect::kit;

namespace {

// Moves a sprite along three legs (rise, hold, strike) timed as fractions of one duration, and
// sets off sounds, rings, smoke and the landing as the clock passes their marks. PathAt serves
// both the sprite and the smoke, so the trail stays on the flight line. Update drives it all and
// returns false on the step that reaches the end. The recipes choose hover and target points,
// build the spears and, for groups, set a negative m_elapsed afterwards to stagger the starts.
const float kUp[3] = {0.0f, 1.0f, 0.0f};

// The unit horizontal direction from a to b (the fixed fallback axis when they stand on one
// vertical).
void level_direction(float out[3], const float* a, const float* b)
{
    const float d[3] = {b[0] - a[0], 0.0f, b[2] - a[2]};
    NormalizeOrUp(out, d);
}

// a - k d + (0, 5 (0.9 + 0.4 u), 0): behind the caster and up.
void behind_and_up(float out[3], const float* a, const float* d, float k)
{
    const float up = 5.0f * (0.9f + 0.4f * efEffect::DrawUnit());
    for (int c = 0; c < 3; ++c)
        out[c] = a[c] - k * d[c];
    out[1] += up;
}

// True when the effect shares no bit with the global mask; Update then hands the sprite, the smoke
// and the one-time marks a step of zero.
bool masked_out(const CEffect& e) { return (e.m_updateMask & g_effectUpdateMask) == 0; }

} // namespace

namespace efEffect {

// m_riseEnd and m_hoverEnd divide by m_duration, which must stay declared before them because
// members initialise in declaration order. Times of 0.5, 1.5 and 0.25 give a duration of 2.25 and
// marks of 0.222 and 0.889. A negative ignitionTime makes a spear that never burns.
CFireSpear::CFireSpear(const wchar_t* texture, const float* start, const float* hover, const float* target,
                       float length, float impactSize, int ringCount, double riseTime, double hoverTime,
                       double flightTime, double ignitionTime)
    : CFrameEffect(2, 3), m_duration(riseTime + hoverTime + flightTime), m_ignitionTime(ignitionTime),
      m_riseEnd(static_cast<float>(riseTime / m_duration)),
      m_hoverEnd(static_cast<float>((riseTime + hoverTime) / m_duration)), m_length(length),
      m_impactSize(impactSize), m_ringCount(ringCount), m_burning(ignitionTime >= 0.0)
{
    std::memcpy(m_start, start, sizeof m_start);
    std::memcpy(m_hover, hover, sizeof m_hover);
    std::memcpy(m_target, target, sizeof m_target);
    // The direction comes from the strike leg alone, so the sprite already points at the target
    // while it rises and hovers.
    const float toward[3] = {target[0] - hover[0], target[1] - hover[1], target[2] - hover[2]};
    NormalizeOrUp(m_direction, toward);
    const BillboardParams p = Params(start, 0.14432989f * length, length, 0xFFFFFFFFu);
    m_sprite = new CPRSprite(&p, 2, false, m_direction, m_duration);
    m_sprite->m_faceCamera = true;
    SpriteSheetAnim& a = m_sprite->m_anim;
    a.mode = 1;
    a.duration = 0.7;
    a.cellWidth = 0.125f;
    a.cellHeight = 1.0f;
    a.columns = 8;
    a.rows = 1;
    a.frameCount = 8;
    a.firstFrame = 0;
    a.ease = EaseLinear;
    m_sprite->SetTexture(texture);
    Fade(m_sprite, m_riseEnd, 0.99f);
}

CFireSpear::~CFireSpear() { delete m_sprite; }

void CFireSpear::PathAt(float x, float out[3]) const
{
    if (x < m_riseEnd) {
        const float f = x / m_riseEnd;
        for (int c = 0; c < 3; ++c)
            out[c] = m_start[c] + (m_hover[c] - m_start[c]) * f;
    } else if (x < m_hoverEnd) {
        std::memcpy(out, m_hover, 3 * sizeof(float));
    } else {
        // The strike leg is rescaled to 0..1, so the flight time must be above zero. With marks
        // 0.5 and 0.583, x = 0.75 gives f = 0.4.
        const float f = (x - m_hoverEnd) / (1.0f - m_hoverEnd);
        for (int c = 0; c < 3; ++c)
            out[c] = m_hover[c] + (m_target[c] - m_hover[c]) * f;
    }
}

// Five rings stand from the hover point forward, each a little smaller and later than the one
// behind. For length 5, S is 7.5, the rings end at sizes 7.5 down to 6.9, and the foremost stands
// 2 units ahead.
void CFireSpear::SpawnLaunchRings(double delay, std::uint32_t colour) const
{
    const float S = 1.5f * m_length;
    if (CPrimitive* flash = ::SpawnPrimitive(L"circle_04", m_hover, 0.6, 3.0f * S, 0x646464C8u, m_direction)) {
        flash->m_zEnable = false;
        flash->m_elapsed = -delay;
    }
    for (int i = 0; i < 5; ++i) {
        const float f = static_cast<float>(i) / 5.0f;
        const float angle = kTwoPi * DrawUnit();
        const float at[3] = {m_hover[0] + m_direction[0] * 0.5f * m_length * f,
                             m_hover[1] + m_direction[1] * 0.5f * m_length * f,
                             m_hover[2] + m_direction[2] * 0.5f * m_length * f};
        const BillboardParams p = Params(at, 0.0f, 0.0f, colour, angle);
        auto* ring = static_cast<CPrimitive*>(AdoptChild(new CPrimitive(&p, 5, false, kUp, 0, 0.6), L"wind_00"));
        if (!ring)
            continue;
        const float to = (1.0f - 0.1f * f) * S;
        Grow(ring, EaseSqrt, to, to);
        Fade(ring, 0.0f, 0.7f);
        std::memcpy(ring->m_axis, m_direction, sizeof ring->m_axis);
        ring->m_alignToAxis = true;
        ring->m_zEnable = false;
        ring->m_elapsed = -(delay + 0.05 * static_cast<double>(f));
    }
}

void CFireSpear::Smoke(float x, double s)
{
    const double before = m_elapsed - s;
    const double period = x < m_hoverEnd ? 0.15 : 0.025;
    const std::uint64_t n = ::EveryCount(period, before, s);
    for (std::uint64_t k = 0; k < n; ++k) {
        // Each emission gets its own time within the step, so a long step still spreads its puffs
        // along the path, and m_elapsed - t passes on the age each has already reached. Two
        // emissions at period 0.025 in a 0.05 s step are 0.05 and 0.025 s old.
        const double t = before + static_cast<double>(k) * period;
        float Q[3];
        PathAt(static_cast<float>(std::min(1.0, t / m_duration)), Q);
        for (int i = 0; i < 8; ++i) {
            const float along = 0.125f * m_length * static_cast<float>(i);
            const float at[3] = {Q[0] + m_direction[0] * along, Q[1] + m_direction[1] * along,
                                 Q[2] + m_direction[2] * along};
            SpawnFireSmoke(at, 0xC8C85032u, 0.2f * m_length, 0.4, m_elapsed - t, 5.0f, 5, true);
        }
    }
}

void CFireSpear::Land()
{
    if (m_burning) {
        // The fire's sizes are written for an impact size of 6, where w is 1; a size of 12 doubles
        // them.
        const float w = m_impactSize / 6.0f;
        new CFire(m_target, 0.45f * w, 9.0f * w, 13, 0xA0C85032u, 0xC8F0321Fu, 1, 0.035, 1.4, 3.0f * w, 3.0f * w);
        const float above[3] = {m_target[0], m_target[1] + 0.5f * m_impactSize, m_target[2]};
        SpawnBillboardQuickGrow(L"circle_11", above, 0.7, 2.5f * m_impactSize, 0x64C85032u, 5);
        PlaySounds({L"ef063", L"ef064", L"ef704", L"ef703"});
    } else {
        SpawnSpearHitFlash(m_target, m_impactSize);
        PlaySounds({L"sb020"});
    }
}

bool CFireSpear::Update(double dt)
{
    const double ratio = m_elapsed / m_duration;
    const float x = ratio < 1.0 ? static_cast<float>(ratio) : 1.0f;
    double s = dt;
    if (m_sprite) {
        // A masked spear is still placed from m_elapsed below, but its sprite's clock gets no
        // time.
        s = masked_out(*this) ? 0.0 : dt;
        StepBody(*m_sprite, s);
        // Placing comes after StepBody so that the path has the last word on the position;
        // m_params gets the same point to keep both copies equal.
        PathAt(x, m_sprite->m_current.position);
        std::memcpy(m_sprite->m_params.position, m_sprite->m_current.position, sizeof m_sprite->m_params.position);
    }
    if (m_burning) {
        if (::OnceAt(m_ignitionTime, m_elapsed, s))
            PlaySounds({L"ef063", L"ef064"});
        if (m_elapsed >= m_ignitionTime)
            Smoke(x, s);
    }
    // The mark is the end of the hover in seconds. Ring bursts start 0.1 s apart from here, and
    // ef037 plays even for a spear without rings.
    if (::OnceAt(m_duration * static_cast<double>(m_hoverEnd), m_elapsed, s)) {
        if (m_ringCount != 0) {
            for (int i = 0; i < m_ringCount; ++i)
                SpawnLaunchRings(0.1 * i, m_burning ? 0x78C85032u : 0x786464C8u);
            PlaySounds({L"ef044"});
        }
        PlaySounds({L"ef037"});
    }
    // Landing happens on the same step that returns false, so it runs once as long as the caller
    // drops the effect then.
    if (m_impactSize > 0.0f && x >= 1.0f)
        Land();
    return x < 1.0f;
}

bool CFireSpear::Draw() { return DrawOwnedChild(m_sprite); }

} // namespace efEffect

efEffect::CFireSpear* SpawnThrownSpear(const wchar_t* texture, const float* spawn, const float* target)
{
    float d[3], hover[3];
    level_direction(d, spawn, target);
    behind_and_up(hover, spawn, d, 5.75f);
    return new efEffect::CFireSpear(texture, spawn, hover, target, 3.0f, 0.0f, 0, 0.3, 0.05, 0.25, -1.0);
}

void SpawnPlainSpear(const float* spawn, const float* target)
{
    float d[3], hover[3];
    level_direction(d, spawn, target);
    behind_and_up(hover, spawn, d, 5.75f);
    new efEffect::CFireSpear(L"spear_p", spawn, hover, target, 5.0f, 0.0f, 3, 0.5, 0.5, 0.25, -1.0);
    PlaySounds({L"ef075b", L"ef109b"});
}

void SpawnFireSpearFan(const float* spawn, const float* target, float scale)
{
    static const double kDelays[9] = {0.8, 0.2, 0.6, 0.4, 0.0, 0.7, 0.1, 0.5, 0.3};
    float d[3];
    level_direction(d, spawn, target);
    for (int i = 0; i < 9; ++i) {
        const float turn = static_cast<float>(i) * 0.39269909f - 1.5707964f;
        const effect_math::Vec3 di =
            effect_math::TransformNormal({d[0], d[1], d[2]}, effect_math::RotationAxis({0.0f, 1.0f, 0.0f}, turn));
        float hover[3];
        const float back[3] = {spawn[0] - 6.5f * di.x, spawn[1] - 6.5f * di.y, spawn[2] - 6.5f * di.z};
        // The arc of radius 6.5 is pushed back 5 more along the shared direction: the middle spear
        // (i = 4, turn 0) hovers 11.5 behind the caster, the outer two 6.5 to the sides and 5
        // behind.
        behind_and_up(hover, back, d, 5.0f);
        const double t = kDelays[i];
        // A spear that starts t late and ignites at 1.6 - t on its own clock catches fire 1.6 s
        // after the call, whatever t is. For t = 0.8 that is 0.8 + 0.8. The launch stays at 2.0 on
        // its own clock, so the strikes remain staggered.
        auto* spear = new efEffect::CFireSpear(L"spear_f", spawn, hover, target, 5.0f, scale, 1, 0.5, 1.5, 0.25,
                                               1.6 - t);
        spear->m_elapsed = -t;
    }
    PlaySounds({L"ef075", L"ef109b"});
}

void SpawnSpearRain(const float* spawn, float scale)
{
    for (int i = 0; i < 30; ++i) {
        const bool even = i % 2 == 0;
        const float a = kTwoPi * efEffect::DrawTurn();
        // The square root spreads the points evenly over the disc; a plain factor would crowd them
        // at the centre.
        const float r = 13.0f * std::sqrt(efEffect::DrawUnit());
        const float e[3] = {Cos(a), 0.0f, Sin(a)};
        const float start[3] = {spawn[0], spawn[1] + 13.0f, spawn[2]};
        const float hover[3] = {spawn[0] + (r + 8.0f) * e[0], spawn[1] + 13.0f, spawn[2] + (r + 8.0f) * e[2]};
        // Hovering at r + 8 and landing at r + 1 on the same bearing, it drives 7 inward while
        // falling 13, and lands 1 to 14 from the spawn point.
        const float target[3] = {spawn[0] + (r + 1.0f) * e[0], spawn[1], spawn[2] + (r + 1.0f) * e[2]};
        auto* spear = new efEffect::CFireSpear(even ? L"spear_n" : L"sword_n", start, hover, target, 5.0f,
                                               even ? scale : 0.0f, even ? 1 : 0, 0.5, 1.0, 0.2, -1.0);
        spear->m_elapsed = -0.01 * i;
    }
    PlaySounds({L"ef075", L"ef109b"});
    PlaySounds({L"ef060", L"ef061", L"ef803"}, 1.5);
}

void SpawnSpearBarrage(const float* spawn, const float* target, float scale)
{
    float v[3];
    const float away[3] = {spawn[0] - target[0], spawn[1] - target[1], spawn[2] - target[2]};
    NormalizeOrUp(v, away);
    for (int i = 0; i < 60; ++i) {
        const bool even = i % 2 == 0;
        const float a = kTwoPi * efEffect::DrawTurn();
        const float r = 14.0f * std::sqrt(efEffect::DrawUnit());
        const float o[3] = {r * Cos(a), 0.0f, r * Sin(a)};
        const float h = 6.5f + 6.5f * efEffect::DrawUnit();
        // Hover point and landing point share the horizontal offset o, so the flights keep their
        // sideways spacing instead of meeting at the target.
        const float hover[3] = {spawn[0] + 7.0f * v[0] + o[0], spawn[1] + 7.0f * v[1] + h, spawn[2] + 7.0f * v[2] + o[2]};
        const float to[3] = {target[0] + o[0], target[1], target[2] + o[2]};
        auto* spear = new efEffect::CFireSpear(even ? L"spear_n" : L"sword_n", spawn, hover, to, 5.0f,
                                               even ? scale : 0.0f, even ? 1 : 0, 0.5, 1.25, 0.25, -1.0);
        // Starts spread over 0.59 s and each launch comes 1.75 s into its own clock, so launches
        // run from 1.75 to 2.34 s; the two delayed sound sets fall inside that span.
        spear->m_elapsed = -0.01 * i;
    }
    PlaySounds({L"ef075", L"ef109b"});
    for (int k = 0; k < 2; ++k)
        PlaySounds({L"ef060", L"ef061", L"ef803", L"sb022"}, 1.75 + 0.5 * k);
}
