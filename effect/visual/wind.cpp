// Tornadoes, moving wind columns and sonic gusts.
#include "effect/visual/wind.h"

#include "effect_engine/primitive.h"
#include "effect_engine/vertex_mgr.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"

#include <cmath>
#include <cstring>

using namespace efEffect::kit;

namespace {

// Makes wind out of swirling pictures: a standing tornado, a travelling one and a gust. The
// standing tornado and the gust emit their parts on timers in Update and end by returning false.
// The travelling one makes its 120 swirls at once in its constructor and gives them the same
// sideways distance as the carrier body it owns, so they cross the scene together without being
// linked. Those swirls move by TweenOrbitDrift, which circles a drifting centre.
constexpr float kFourPi = 12.566371f;

// One step of the global state: 1 when its lowest bit is 0, else 0.
float draw_mirror() { return (xorshift128_next() & 1u) ? 0.0f : 1.0f; }

// height x 6 as a whole count; 0 for heights that are not above 0 or not finite.
std::int32_t swirl_total(float height)
{
    const float total = height * 6.0f;
    // Written as a negated >= so that a NaN gives 0 too, as does a height under 1/6. The cap below
    // keeps the cast inside the integer's range. A height of 2.5 gives 15.
    if (!(total >= 1.0f))
        return 0;
    return total >= 1.0e6f ? 1000000 : static_cast<std::int32_t>(total);
}

} // namespace

// p1 and p2 each hold angle, drift and radius, in that order, blended by one factor. The drift
// moves the centre along x while the angle circles it in the x-z plane; y stays put. Angle 0,
// drift 3 and radius 2 give start x + 5. duration must not be 0.
bool TweenOrbitDrift(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot)
{
    const float k = slot.ease ? slot.ease(elapsed / duration) : static_cast<float>(elapsed / duration);
    const float a = slot.p1[0] + (slot.p2[0] - slot.p1[0]) * k;
    const float d = slot.p1[1] + (slot.p2[1] - slot.p1[1]) * k;
    const float r = slot.p1[2] + (slot.p2[2] - slot.p1[2]) * k;
    out[0] = start[0] + r * Cos(a) + d;
    out[1] = start[1];
    out[2] = start[2] + r * Sin(a);
    return true;
}

bool SpawnDriftWind(const float* position, float startSize, float endSize, float radius, float startAngle,
                    float drift, double lifetime)
{
    const float spin = kTwoPi * efEffect::DrawUnit();
    const float f1 = draw_mirror();
    const float f2 = draw_mirror();
    BillboardParams p = Params(position, startSize, startSize, 0xA0FFFFFFu, spin);
    // f1 and f2 are 0 or 1, so each axis of the picture runs from 0 to 1 or from 1 to 0, which
    // gives four mirrored versions.
    p.uv[0] = 1.0f - f1;
    p.uv[1] = 1.0f - f2;
    p.uv[2] = f1;
    p.uv[3] = f2;
    const float up[3] = {0, 1, 0};
    auto* swirl = static_cast<CPrimitive*>(efEffect::AdoptChild(new CPrimitive(&p, 2, false, up, 0, lifetime), L"wind_00"));
    if (!swirl)
        return false;
    const float t = static_cast<float>(lifetime);
    const float from[3] = {startAngle, 0.0f, radius};
    // The angles grow with the lifetime, so the speeds do not depend on it: one orbit per second
    // here, and two turns per second for the picture itself below.
    const float to[3] = {startAngle + kTwoPi * t, drift, radius};
    swirl->m_tweens[kTweenPosition].Set(TweenOrbitDrift, EaseLinear, from, 3, to, 3);
    Grow(swirl, EaseSquare, endSize, endSize);
    const float turn = spin + kFourPi * t;
    swirl->m_tweens[kTweenAngle].Set(TweenLerpFloat, EaseLinear, &turn, 1);
    Fade(swirl, 0.2f, 0.8f);
    HideUntilUpdate(swirl);
    const float tipped[3] = {0.0f, 1.0f, -0.2f};
    NormalizeOrUp(swirl->m_axis, tipped);
    swirl->m_alignToAxis = true;
    swirl->m_zEnable = false;
    return true;
}

namespace efEffect {

CTornado::CTornado(const float* position, float radius, float height)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_radius(radius), m_height(height), m_swirlTotal(swirl_total(height))
{
    std::memcpy(m_position, position, sizeof m_position);
    std::memcpy(m_centre, position, sizeof m_centre);
    m_centre[1] += height / 2.0f;
    m_resources.AddTexture(L"wind_00");
    m_resources.AddTexture(L"wind_03");
    PlaySounds({L"ef077", L"ef121"});
}

void CTornado::Swirl()
{
    // m_swirlTotal is above 0 here, because Update calls this just while m_swirlsMade is below it.
    // u is 0 at the foot and 1 halfway up, so a middle swirl is about half as wide and orbits at a
    // fifth of m_radius, which gives the column its waist.
    const float f = static_cast<float>(m_swirlsMade) / static_cast<float>(m_swirlTotal);
    const float u = Sin(kPi * f);
    const float w = m_radius * (0.20000005f * DrawUnit() + 0.9f) * (2.0f - u) * 0.5f;
    const double life = static_cast<double>(0.4000001f * DrawUnit() + 2.0f) / m_rate;
    const float at[3] = {m_position[0], m_position[1] + m_height * f, m_position[2]};
    SpawnOrbitWind(at, 0xA0FFFFFFu, w, w, m_radius / 5.0f * u, kFourPi * f, 2, life);
    ++m_swirlsMade;
}

bool CTornado::Update(double dt)
{
    if (m_swirlsMade < m_swirlTotal) {
        const std::uint64_t ticks = Every(0.02 / m_rate, dt);
        for (std::uint64_t i = 0; i < ticks && m_swirlsMade < m_swirlTotal; ++i)
            for (int k = 0; k < 5 && m_swirlsMade < m_swirlTotal; ++k)
                Swirl();
    }
    const std::uint64_t puffs = Every(0.2 / m_rate, dt);
    for (std::uint64_t i = 0; i < puffs; ++i)
        SpawnWindPuff(m_centre, 0x64FFFFFFu, 2, static_cast<double>(0.39999998f * DrawUnit() + 1.6f) / m_rate,
                      3.0f * m_radius, 0.0f);
    // With a total of 0 the first test holds from the start, so such a tornado just puffs until 1
    // / m_rate has passed.
    return !(m_swirlsMade == m_swirlTotal && m_elapsed > 1.0 / m_rate);
}

CMoveTornado::CMoveTornado(const float* position, float drift, float size, std::uint32_t, float speed,
                           double startTime)
    : CFrameEffect(5), m_size(size)
{
    m_elapsed = startTime;
    // A speed that is not above 0 would never end the column: it takes the spawner's speed.
    const float v = speed > 0.0f && std::isfinite(speed) ? speed : 5.0f;
    // Time to cover 15 * drift: a speed of 5 gives 3 s.
    const double life = 15.0 / static_cast<double>(v);
    const float x = position[0], y = position[1], z = position[2] - 1.0f;
    const float at[3] = {x, y, z};
    BillboardParams p = Params(at, 1.2f * size, 2.4f * size, m_colour);
    p.pivot[1] = 0.5f;
    m_carrier = MakeBody(p, life);
    const float to[3] = {x + 15.0f * drift, y, z};
    MoveTo(m_carrier, EaseLinear, to);
    Grow(m_carrier, EaseSquare, 0.6f * size, 2.4f * size);
    for (int i = 0; i < 120; ++i) {
        const float u = static_cast<float>(i) / 120.0f;
        const float s = EaseSinHalf(u);
        const float w = (0.20000005f * DrawUnit() + 0.9f) * 1.2f * size * (2.0f - s) * 0.5f;
        // The swirls share the carrier's distance but not its time. Theirs is about 0.9 to 1.1 of
        // life, so some run ahead and others lag.
        const double t = static_cast<double>(0.20000005f * DrawUnit() + 0.9f) * life;
        const float swirl_at[3] = {x, y + u * 2.4f * size, z};
        SpawnDriftWind(swirl_at, w, 0.5f * w, 1.2f * size / 5.0f * s, kFourPi * u, 15.0f * drift, t);
    }
    PlaySounds({L"ef940", L"ef077b", L"ef048", L"ef064"});
}

CMoveTornado::~CMoveTornado() { delete m_carrier; }

bool CMoveTornado::Update(double dt)
{
    if (!m_carrier)
        return false;
    return StepBody(*m_carrier, dt);
}

void CMoveTornado::AddScreenRects(std::vector<EffectScreenRect>* rects)
{
    if (m_carrier)
        AppendShrunkRect(*m_carrier, rects);
}

CWindSonic::CWindSonic(const float* position, float size, std::uint32_t, bool trail, float alpha, double startDelay)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_size(size), m_trail(trail), m_extraSound(trail)
{
    std::memcpy(m_position, position, sizeof m_position);
    const float a = alpha * 255.0f;
    // Clamped to 0 to 255, with 0 for a NaN, so the product in Tint stays small.
    m_alpha = a > 0.0f ? (a < 255.0f ? static_cast<std::int32_t>(a) : 255) : 0;
    PlayEffectSound(L"ef075b", 100, startDelay + 0.01);
    PlayEffectSound(L"ef075b", 100, startDelay + 0.21);
    PlayEffectSound(L"ef075b", 100, startDelay + 0.41);
    m_elapsed = -startDelay;
}

std::uint32_t CWindSonic::Tint(std::uint32_t rgb, std::uint32_t of) const
{
    // Scales the wanted alpha by the gust's own: 128 * 150 / 255 = 75. At 255, of comes back
    // unchanged.
    return WithAlpha(rgb, static_cast<std::uint32_t>(m_alpha) * of / 255u);
}

void CWindSonic::Burst()
{
    SpawnBallHitFlash(m_position, 0xC832C832u, 2.0f * m_size, 0.0);
    SpawnBallBurst(m_position, 0x7864F064u, 0.15f, 2.2f * m_size, 8, 0.6, 0.0);
    SpawnBillboard(L"circle_11", m_position, 0.4, 2.4f * m_size, 0x6464F064u, 5);
    if (CBillboard* second = SpawnBillboard(L"circle_11", m_position, 0.4, 2.4f * m_size, 0x6464F064u, 5))
        second->m_elapsed = -0.05;
}

void CWindSonic::Pulse()
{
    SpawnTubeEffect(m_position, Tint(0x64C832u, 120), 3.0f * m_size, Tint(0x6464C8u, 150), 0, 1.0f, 0.6);
    SpawnBillboardQuickGrow(L"circle_11", m_position, 0.7, 1.8f * m_size, Tint(0x6464C8u, 150), 5);
    PlaySounds({L"ef810", L"ef061"});
    if (m_extraSound)
        PlayEffectSound(L"ef044", 100, 0.0);
}

void CWindSonic::Trail()
{
    const float up[3] = {0, 1, 0};
    for (int j = 0; j < 2; ++j) {
        BillboardParams p = Params(m_position, 0.0f, 0.0f, Tint(0x6464C8u, 200));
        auto* swirl = static_cast<CPrimitive*>(AdoptChild(new CPrimitive(&p, 5, false, up, 0, 0.5), L"wind_00"));
        if (!swirl)
            continue;
        const float grown = static_cast<float>(2 * j + 2) * m_size;
        Grow(swirl, EaseLinear, grown, grown);
        swirl->m_tweens[kTweenAngle].Set(TweenLerpFloat, EaseLinear, &kTwoPi, 1);
        Fade(swirl, 0.1f, 0.8f);
        // Replaces the upward axis given at construction, so the two swirls tilt independently.
        RandomDirection(swirl->m_axis);
        swirl->m_alignToAxis = true;
    }
}

bool CWindSonic::Update(double dt)
{
    if (m_puffsMade < 24) {
        // The interval fits 20 puffs into m_baseTime but 24 are allowed, so the last ones overlap
        // the burst and the pulses.
        const std::uint64_t ticks = Every(m_baseTime / 20.0, dt);
        for (std::uint64_t i = 0; i < ticks && m_puffsMade < 24; ++i, ++m_puffsMade)
            SpawnWindPuff(m_position, Tint(0x6464C8u, 200), 5, m_baseTime, 1.5f * m_size, 0.0f);
    }
    if (m_elapsed < m_baseTime)
        return true;
    if (m_phase == 0) {
        Burst();
        m_phase = 1;
    }
    // m_phase is 1 after the burst and 2 after the first pulse; the second pulse makes it 3 and
    // ends the effect. The trail below therefore runs from the burst until that pulse.
    if (m_phase < 3) {
        const std::uint64_t ticks = Every(0.2, dt);
        for (std::uint64_t i = 0; i < ticks; ++i) {
            Pulse();
            if (++m_phase == 3)
                return false;
        }
    }
    if (m_trail) {
        const std::uint64_t ticks = Every(0.03, dt);
        for (std::uint64_t i = 0; i < ticks; ++i)
            Trail();
    }
    return true;
}

} // namespace efEffect

efEffect::CWindSonic* SpawnWindSonic(const float* position, float size)
{
    return new efEffect::CWindSonic(position, 1.3f * size, 0, false, 1.0f, 0.0);
}

efEffect::CWindSonic* SpawnWindSonicTrail(const float* position, float size)
{
    // The trail flag also sets m_extraSound, so this gust adds a sound to each pulse.
    auto* gust = new efEffect::CWindSonic(position, 1.3f * size, 0, true, 1.0f, 0.0);
    PlaySounds({L"ef933", L"ef810"});
    return gust;
}
