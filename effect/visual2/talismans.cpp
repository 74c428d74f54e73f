// Flying talismans.
#include "effect/visual2/talismans.h"

#include "effect_engine/effect_random.h"
#include "effect_engine/primitive.h"
#include "effect_engine/resources.h"
#include "effect_engine/thunder.h"
#include "effect_engine/time_idioms.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/fire_burst.h"
#include "effect/visual/smoke.h"
#include "effect/visual2/owned_draw.h"
#include "effect/visual2/status_items.h"

#include <cmath>
#include <cstring>

using namespace efEffect::kit;

namespace {

// Flies a talisman along a straight path and sets off what follows on arrival. The base class owns
// the talisman, draws it and steps it; each derived Update steps it first, then overwrites its
// position and angle from elapsed time. Glows, bolts, rings and smoke are separate effects,
// spawned with negative start times, so they can outlive the talisman. Two of the flights trigger
// a one-time arrival routine when the elapsed time crosses the end of the flight. The free
// functions at the end aim groups of these effects at a target.
const float kUp[3] = {0.0f, 1.0f, 0.0f};
constexpr float kTalismanAspect = 0.33536586f;  // 55 / 164
const float_range_t kPuffRange = {0.8f, 1.2f};

// The factor is not clamped here; callers keep it within 0 to 1, or the point would run past b.
void lerp(float out[3], const float* a, const float* b, float f)
{
    for (int c = 0; c < 3; ++c)
        out[c] = a[c] + (b[c] - a[c]) * f;
}

CLightningVolt* volt(const float* from, const float* to, float width, float jitter, int segments, double life)
{
    // The bend is the exact midpoint, so without jitter the bolt runs straight from end to end.
    const float middle[3] = {(from[0] + to[0]) / 2.0f, (from[1] + to[1]) / 2.0f, (from[2] + to[2]) / 2.0f};
    auto* bolt = new CLightningVolt(from, middle, to, width, 0, jitter, segments, life);
    bolt->m_taperEnds = true;
    return bolt;
}

// A glow at the point that grows to `size` over the life and fades 0.8 / 0.9, without depth test
// unless it lies on the ground.
CBillboard* arrival_glow(CBillboard* glow, float size, bool depthTest)
{
    // Takes the result of a spawn as it comes, so a refused glow may be passed straight in.
    if (!glow)
        return nullptr;
    Grow(glow, EaseLinear, size, size);
    Fade(glow, 0.8f, 0.9f);
    glow->m_zEnable = depthTest;
    return glow;
}

} // namespace

namespace efEffect {

CTalismanEffect::CTalismanEffect() : CFrameEffect(2, 3) {}

// The talisman is not registered as a child; this delete is what ends it. Deleting null does
// nothing.
CTalismanEffect::~CTalismanEffect() { delete m_talisman; }

bool CTalismanEffect::Draw() { return DrawOwnedChild(m_talisman); }

// Returns the step that counted, and callers must time their events with it. When the update mask
// leaves this effect out, the talisman stands still and the callers' mark tests see a step of zero
// length.
double CTalismanEffect::StepTalisman(double dt)
{
    if (!m_talisman)
        return dt;
    const double s = (m_updateMask & g_effectUpdateMask) != 0 ? dt : 0.0;
    StepBody(*m_talisman, s);
    return s;
}

// Meant to be called once, from a derived constructor: it overwrites m_talisman without deleting
// an earlier one. A lying talisman is a primitive facing up, the other kind a plain billboard.
void CTalismanEffect::MakeTalisman(bool lying, const float* at, float width, float height, float angle,
                                   std::uint32_t colour, double lifetime)
{
    const BillboardParams p = Params(at, width, height, colour, angle);
    m_talisman = lying ? new CPrimitive(&p, 2, false, kUp, 0, lifetime) : new CBillboard(&p, 2, lifetime);
    m_talisman->SetTexture(L"fuda");
    Fade(m_talisman, 0.0f, 0.95f);
}

// Call it after StepTalisman, so that the path has the last word. It writes the current and the
// base values alike; CDovraneAttack reads its angle back from the base ones.
void CTalismanEffect::PlaceTalisman(const float* at, float angle)
{
    if (!m_talisman)
        return;
    std::memcpy(m_talisman->m_current.position, at, sizeof m_talisman->m_current.position);
    std::memcpy(m_talisman->m_params.position, at, sizeof m_talisman->m_params.position);
    m_talisman->m_current.angle = m_talisman->m_params.angle = angle;
}

// m_flightEnd is the share of the life spent flying: 0.3 s of flight and 1.7 s of hold give 0.15.
// The hold must be longer than zero, as Update divides by the share that is left.
CDovraneGourai::CDovraneGourai(const float* start, const float* end, float baseAngle, double flightTime,
                               double holdTime, float size)
    : m_duration(flightTime + holdTime), m_flightEnd(static_cast<float>(flightTime / (flightTime + holdTime))),
      m_size(size), m_baseAngle(baseAngle)
{
    std::memcpy(m_start, start, sizeof m_start);
    std::memcpy(m_end, end, sizeof m_end);
    MakeTalisman(true, start, kTalismanAspect * size, size, baseAngle, 0xFFFFFFFFu, m_duration);
}

void CDovraneGourai::PathAt(float x, float out[3]) const
{
    // With no flight time m_flightEnd is 0 and this test fails for any x from 0 up, so the
    // division is not reached and the talisman sits at the end point.
    if (x < m_flightEnd)
        lerp(out, m_start, m_end, x / m_flightEnd);
    else
        std::memcpy(out, m_end, 3 * sizeof(float));
}

// Runs once, on arrival. Glows begin at once and swell through the hold; bolts, ring and thunder
// ball are made now but wait for D.
void CDovraneGourai::Strike()
{
    const float R = 3.0f * m_size;
    // Recovers the hold time from the stored share: 0.85 of 2 s is 1.7 s. D is then 1.53 s, so the
    // lightning falls 1.83 s after the launch.
    const double H = (1.0 - static_cast<double>(m_flightEnd)) * m_duration;
    const double D = 0.9 * H;
    // The ground point uses a fixed height of 0.1, whatever the height of the end point, so the
    // bolts grow longer the higher the talisman hangs.
    const float G[3] = {m_end[0], 0.1f, m_end[2]};
    arrival_glow(SpawnChildBillboard(2, Params(m_end, 0.0f, 0.0f, 0x64000000u), H, L"ball_02"), 1.2f * R, false);
    arrival_glow(SpawnChildBillboard(5, Params(m_end, 0.0f, 0.0f, 0xF06464C8u), H, L"ball_05"), R, false);
    const BillboardParams gp = Params(G, 0.0f, 0.0f, 0xF06464C8u);
    // This glow lies on the ground, is tested for depth and lasts a fifth longer than the two in
    // the air, 2.04 s for a hold of 1.7 s.
    arrival_glow(AdoptChild(new CPrimitive(&gp, 5, false, kUp, 0, 1.2 * H), L"ball_05"), 2.0f * R, true);
    const float top[3] = {m_end[0], m_end[1] + 0.1f, m_end[2]};
    for (int b = 0; b < 3; ++b)
        volt(top, G, (b == 0 ? 1.2f : 0.6f) * m_size, 0.0f, 0, 1.0)->m_elapsed = -D;
    if (CBillboard* ring = SpawnBillboard(L"circle_11", G, 0.7, 20.8f * m_size, 0x646464C8u, 5))
        ring->m_elapsed = -D;
    if (CThunderBall* ball = CreateThunderBall(G, 9.6f * m_size, 1.2f, true, 1.1))
        ball->m_elapsed = -D;
    PlaySounds({L"ef104"});
    PlaySounds({L"ef153"}, 0.1 * D);
    PlaySounds({L"ef146b", L"ef931", L"ef930b"}, D);
}

bool CDovraneGourai::Update(double dt)
{
    const double ratio = m_elapsed / m_duration;
    const float x = ratio < 1.0 ? static_cast<float>(ratio) : 1.0f;
    const double s = StepTalisman(dt);
    const bool flying = x < m_flightEnd;
    if (m_talisman) {
        float at[3];
        PathAt(x, at);
        // Progress through the hold, 0 to 1. It is negative during the flight, when the angle
        // below does not use it.
        const float late = (x - m_flightEnd) / (1.0f - m_flightEnd);
        // The factor is three full turns. Cubing makes the spin start slowly: halfway through the
        // hold it has done 0.125 of it, or 0.375 of a turn.
        PlaceTalisman(at, flying ? m_baseAngle : m_baseAngle + 18.849556f * late * late * late);
    }
    // Sparks swell during the hold. With a flight share of 0.15 the factor ends at 1 + 2 * 0.85 =
    // 2.7.
    const float k = flying ? 1.0f : 1.0f + 2.0f * (x - m_flightEnd);
    const float r = m_size / 3.0f * k;
    const double period = flying ? 0.02 : 0.15;
    // m_elapsed already includes this step, so subtracting it gives the time at which the frame
    // began.
    const double before = m_elapsed - s;
    const std::uint64_t n = ::EveryCount(period, before, s);
    for (std::uint64_t j = 0; j < n; ++j) {
        // Each mark gets its own time and place, so a slow frame strings its sparks along the
        // flight path instead of heaping them where the talisman is now. The cap below stops the
        // path at the end of the life.
        const double t = before + static_cast<double>(j) * period;
        float Q[3];
        PathAt(static_cast<float>(t / m_duration < 1.0 ? t / m_duration : 1.0), Q);
        for (int b = 0; b < 3; ++b) {
            float e[3];
            RandomDirection(e);
            const float E[3] = {Q[0] + 2.0f * r * e[0], Q[1] + 2.0f * r * e[1], Q[2] + 2.0f * r * e[2]};
            const float jitter = (1.8f + 0.4f * DrawUnit()) * r;
            // The range starts at 0, so the remainder is 0 to 3 and a bolt has 4 to 7 segments.
            const int segments = 4 + rand_range_int(0, 2147483647) % 4;
            volt(Q, E, b == 0 ? r : 0.5f * r, jitter, segments, 0.4);
        }
    }
    // 0.15 of 2 s is the 0.3 s of flight again. Testing for a crossing, not for x past the mark,
    // keeps Strike to a single run.
    if (::OnceAt(static_cast<double>(m_flightEnd) * m_duration, m_elapsed, s))
        Strike();
    return m_elapsed < m_duration;
}

CDovraneAttack::CDovraneAttack(const float* start, const float* end, float angle, double duration, float size)
    : m_duration(duration), m_size(size)
{
    std::memcpy(m_start, start, sizeof m_start);
    std::memcpy(m_end, end, sizeof m_end);
    MakeTalisman(true, start, kTalismanAspect * size, size, angle, 0xFFFFFFFFu, duration);
}

bool CDovraneAttack::Update(double dt)
{
    // The returned step is not needed, as nothing here is timed; the flight lasts the whole life.
    StepTalisman(dt);
    if (m_talisman) {
        float at[3];
        lerp(at, m_start, m_end, static_cast<float>(std::min(1.0, m_elapsed / m_duration)));
        PlaceTalisman(at, m_talisman->m_params.angle);
    }
    return m_elapsed < m_duration;
}

CDovraneHold::CDovraneHold(const float* start, const float* end, float baseAngle, double flightTime,
                           double holdTime, float size)
    : m_duration(flightTime + holdTime), m_flightTime(flightTime), m_holdTime(holdTime),
      m_flightEnd(static_cast<float>(flightTime / (flightTime + holdTime))), m_size(size), m_baseAngle(baseAngle)
{
    std::memcpy(m_start, start, sizeof m_start);
    std::memcpy(m_end, end, sizeof m_end);
    MakeTalisman(false, start, kTalismanAspect * size, size, baseAngle, 0xFFFFFFFFu, m_duration);
}

// Glows open on arrival; the rest waits for D, 0.8 of the hold. A hold of 1.5 s gives 1.2 s.
void CDovraneHold::Arrive()
{
    const float S = 2.0f * m_size;
    const double H = m_holdTime;
    const double D = 0.8 * H;
    const float* E = m_end;
    const auto glow = [&](int kind, std::uint32_t colour, const wchar_t* texture, float size) {
        if (CBillboard* b = SpawnChildBillboard(kind, Params(E, 0.0f, 0.0f, colour), H, texture)) {
            Grow(b, EaseLinear, size, size);
            Fade(b, 0.5f, 0.9f);
            b->m_zEnable = false;
        }
    };
    glow(6, 0x64FFFFFFu, L"circle_02", 2.4f * S);
    glow(5, 0xF0C86432u, L"ball_05", 2.0f * S);
    for (int i = 0; i < 3; ++i)
        if (CBillboard* ring = SpawnChildBillboard(5, Params(E, S, S, 0x28C86432u), 0.6, L"circle_11")) {
            Grow(ring, EaseLinear, 1.6f * S, 1.6f * S);
            Fade(ring, 0.0f, 0.7f);
            ring->m_zEnable = false;
            // The rings start at D, D + 0.15 and D + 0.3. The last one ends 0.9 s after D, which
            // for a hold of 1.5 s is later than the talisman's own end.
            ring->m_elapsed = -(D + 0.15 * i);
        }
    // The puffs come 0.01 s apart in two alternating colours, the last one starting at D + 0.59.
    for (int i = 0; i < 60; ++i) {
        const float v = rand_range_float(kPuffRange);
        const std::uint32_t colour = i % 2 ? 0xA0C86432u : 0xA0969632u;
        if (CBillboard* puff = SpawnFireSmoke(E, colour, v * S, 0.6, 0.0, 5.0f, 2, false))
            puff->m_elapsed = -(D + 0.01 * i);
    }
    (new CSmoke(E, 2.0f * S, 0xC8969632u, nullptr, 0.015, 1.0f, 0.0f))->m_elapsed = -D;
    (new CBatFailItem(E, S / 3.0f, 0.8f, 0xA0C86432u, 0x78C86432u))->m_elapsed = -(D + 0.2);
    PlaySounds({L"ef075"});
    PlaySounds({L"ef064", L"ef098"}, D);
}

bool CDovraneHold::Update(double dt)
{
    const double s = StepTalisman(dt);
    const double f = std::min(1.0, m_elapsed / m_flightTime);
    if (m_talisman) {
        float at[3];
        lerp(at, m_start, m_end, static_cast<float>(f));
        // The spin is even here: three turns over the flight, so f = 0.5 stands at one and a half.
        // Three whole turns end where they began, and going back to the base angle on arrival does
        // not show.
        PlaceTalisman(at, m_elapsed < m_flightTime ? m_baseAngle + 18.849556f * static_cast<float>(f) : m_baseAngle);
    }
    if (::OnceAt(m_flightTime, m_elapsed, s))
        Arrive();
    return m_elapsed < m_duration;
}

CDovraneSexy::CDovraneSexy(const float* start, const float* end, double duration) : m_duration(duration)
{
    std::memcpy(m_start, start, sizeof m_start);
    std::memcpy(m_end, end, sizeof m_end);
    // The size is fixed at 1, so no scale reaches this one. Its tint comes from the colour passed
    // here.
    MakeTalisman(false, start, kTalismanAspect, 1.0f, 0.0f, 0xFFFFA0F0u, duration);
}

bool CDovraneSexy::Update(double dt)
{
    StepTalisman(dt);
    const double f = std::min(1.0, m_elapsed / m_duration);
    if (m_talisman) {
        float at[3];
        lerp(at, m_start, m_end, static_cast<float>(f));
        // The same three turns as CDovraneHold, but the life ends with the flight and nothing is
        // triggered.
        PlaceTalisman(at, m_elapsed < m_duration ? m_baseAngle + 18.849556f * static_cast<float>(f) : m_baseAngle);
    }
    return m_elapsed < m_duration;
}

} // namespace efEffect

// Snaps to the nearest of four headings, with 0 along +z. An offset of (3, -1) gives +90 degrees;
// a tie goes to the x axis, so equal points give +90 degrees too.
float TalismanFacing(const float* from, const float* to)
{
    const float dx = to[0] - from[0], dz = to[2] - from[2];
    if (std::fabs(dx) >= std::fabs(dz))
        return dx < 0.0f ? -1.5707964f : 1.5707964f;
    return dz < 0.0f ? 3.1415927f : 0.0f;
}

void SpawnTalismanThunder(const float* spawn, const float* target, float scale)
{
    const float facing = TalismanFacing(spawn, target);
    for (int i = 0; i < 7; ++i) {
        // The height is fixed at 12; the target supplies only x and z.
        float end[3] = {target[0], 12.0f, target[2]};
        // Six talismans stand 60 degrees apart on a circle of radius scale and the seventh hangs
        // over the centre. The scale widens the circle but not the talismans.
        if (i < 6) {
            const float a = static_cast<float>(i) * 1.0471976f;
            end[0] += scale * Cos(a);
            end[2] += scale * Sin(a);
        }
        new efEffect::CDovraneGourai(spawn, end, facing, 0.3, 1.7, 1.0f);
    }
    PlaySounds({L"ef933"});
}

void SpawnTalismanAttack(const float* spawn, const float* target)
{
    new efEffect::CDovraneAttack(spawn, target, TalismanFacing(spawn, target), 0.3, 1.0f);
    PlaySounds({L"ef037"});
}

void SpawnTalismanHold(const float* spawn, const float* target, float scale)
{
    // The same circle of six, this time without one in the middle and 3 units up.
    for (int i = 0; i < 6; ++i) {
        const float a = static_cast<float>(i) * 1.0471976f;
        const float end[3] = {target[0] + scale * Cos(a), 3.0f, target[2] + scale * Sin(a)};
        new efEffect::CDovraneHold(spawn, end, 0.0f, 0.3, 1.5, 1.0f);
    }
    PlaySounds({L"ef037", L"ef044"});
}

void SpawnDovraneCharm(const float* point, float scale)
{
    using efEffect::DrawUnit;
    // Steps of 9 degrees make a circle out of 40 points, so 80 go round twice, starting on the -x
    // side. With six hearts to a point, up to 480 are created in this one call.
    for (int i = 0; i < 80; ++i) {
        const float b = 3.1415927f + static_cast<float>(i) * 3.1415927f / 20.0f;
        const float Q[3] = {point[0] + scale * Cos(b), point[1], point[2] + scale * Sin(b)};
        // The points light up in turn from 0.3 s to 1.88 s. The first waits exactly as long as the
        // talisman needs to fly there.
        const double delay = 0.3 + 0.02 * i;
        // Only the first point is flown to, by three talismans 0.05 s apart that take the same
        // path like a trail.
        if (i == 0)
            for (int k = 0; k < 3; ++k)
                (new efEffect::CDovraneSexy(point, Q, 0.3))->m_elapsed = -0.05 * k;
        for (int j = 0; j < 6; ++j) {
            const float h = 0.4f + 0.2f * DrawUnit();
            const float a = 0.4f * DrawUnit() - 0.2f;
            CBillboard* heart = efEffect::SpawnChildBillboard(5, Params(Q, h, h, 0xC8C86496u, a), 0.4, L"heart_01");
            if (!heart)
                continue;
            float e[3];
            RandomDirection(e);
            // Hearts fly 6 units whatever the scale, which only sets the radius of the circle.
            const float to[3] = {Q[0] + 6.0f * e[0], Q[1] + 6.0f * e[1], Q[2] + 6.0f * e[2]};
            MoveTo(heart, EaseSqrt, to);
            Grow(heart, EaseLinear, 3.0f * h, 3.0f * h);
            Fade(heart, 0.1f, 0.8f);
            heart->m_zEnable = false;
            heart->m_elapsed = -delay;
        }
        SpawnShineFlash(Q, 0xC86496u, 3.5f, 0xC86496u, 0.5, delay);
    }
    PlaySounds({L"ef037", L"ef044"});
    PlaySounds({L"ef071", L"ef075", L"ef108", L"ef112", L"ef70z2"}, 0.3);
}
