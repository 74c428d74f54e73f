// Fire bombs, ground fires and moving fire.
#include "effect/visual/fire_burst.h"

#include "effect_engine/draw_context.h"
#include "effect_engine/effect_model.h"
#include "effect_engine/primitive.h"
#include "effect_engine/vertex_mgr.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace efEffect::kit;

namespace {

float uniform(float a, float b) { return a + (b - a) * efEffect::DrawUnit(); }

// a itself when a == b (no draw), else a draw between the two.
float range_draw(float a, float b) { return a == b ? a : rand_range_float(std::min(a, b), std::max(a, b)); }

// The colour with its alpha scaled by 0.625, through four floats.
std::uint32_t tube_colour(std::uint32_t colour)
{
    // An alpha of 160 becomes 100; the other three channels are not scaled.
    EffectColor c = EffectColor::FromARGB(colour);
    c.a *= 0.625f;
    // Passes the address of the first channel, so the four floats must lie next to each other in
    // memory, starting with r.
    return GradientARGB(&c.r);
}

CBillboard* fire_smoke(const float* position, std::uint32_t colour, float size, double lifetime, double start,
                       float spread, int kind, bool depthTest)
{
    const float w = (0.4f + 0.2000002f * efEffect::DrawUnit()) * size;
    const float angle = kTwoPi * efEffect::DrawUnit();
    CBillboard* puff = efEffect::SpawnChildBillboard(kind, Params(position, w, w, colour, angle), lifetime, L"smoke_00");
    if (!puff)
        return nullptr;
    // Set after the spawn, so a caller can start a puff partway through its life.
    puff->m_elapsed = start;
    puff->m_zEnable = depthTest;
    const float phi = kTwoPi * efEffect::DrawTurn();
    const float d = efEffect::DrawUnit() * spread;
    const float dx = Cos(phi) * d * size, dz = Sin(phi) * d * size;
    const float k = -1.3f - 0.3000001f * efEffect::DrawUnit();
    const float l = static_cast<float>(lifetime);
    // Speeds are written as distance over lifetime, so a longer life gives a slower puff over the
    // same path. The lifetime must not be zero.
    const float velocity[3] = {dx / l, size / l, dz / l};
    // Sideways the puff is slowed and then drawn back, since k is below -1. Upward the pull adds
    // 2.5 to 4 sizes to the one size from the starting speed, so a puff ends about 3.5 to 5 sizes
    // higher.
    const float acceleration[3] = {k * dx / (l * l), (5.0f + 3.0f * efEffect::DrawUnit()) * size / (l * l),
                                   k * dz / (l * l)};
    Ballistic(puff, EaseLinear, velocity, acceleration);
    Grow(puff, EaseLinear, 2.4f * w, 2.4f * w);
    Fade(puff, 0.2f, 0.6f);
    return puff;
}

} // namespace

CBillboard* SpawnFireSmoke(const float* position, std::uint32_t colour, float size, double lifetime,
                           double startElapsed, float spread, int kind, bool depthTest)
{
    return fire_smoke(position, colour, size, lifetime, startElapsed, spread, kind, depthTest);
}

CBillboard* SpawnMolotovSmoke(const float* position, std::uint32_t colour, float size, double lifetime,
                              double startElapsed, float spread, int kind)
{
    // The same puff as SpawnFireSmoke with the depth test fixed to off.
    return fire_smoke(position, colour, size, lifetime, startElapsed, spread, kind, false);
}

bool SpawnGroundRing(const float* position, float startSize, float endSize, std::uint32_t colour, int kind,
                     double lifetime, bool depthTest)
{
    // The ring takes the vertical as its normal, which lays it flat on the ground.
    const float up[3] = {0, 1, 0};
    BillboardParams p = Params(position, startSize, startSize, colour);
    // The cast back to CPrimitive holds because the object handed over was created as one here.
    // The result is null when it was refused, and the ring is then left alone.
    auto* ring = static_cast<CPrimitive*>(efEffect::AdoptChild(new CPrimitive(&p, kind, false, up, 0, lifetime), L"circle_18"));
    if (ring) {
        Grow(ring, EaseLinear, endSize, endSize);
        Fade(ring, 0.0f, 0.7f);
        ring->m_zEnable = depthTest;
    }
    // True even when no ring could be made, so the result does not tell a caller whether one
    // exists.
    return true;
}

namespace efEffect {

bool MolotovThrowTween(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot)
{
    // Without an easing function the progress is linear.
    const float f = slot.ease ? slot.ease(elapsed / duration) : static_cast<float>(elapsed / duration);
    const float* v = slot.p1;
    // Two hops: the first half of the time covers 70 % of the way and the second the other 30 %.
    // At f = 0.25 the ember is 35 % out at full height v[1]; at f = 0.75 it is 85 % out at half
    // that height.
    if (f < 0.5f) {
        const float k = 2.0f * f * 0.7f;
        for (int i = 0; i < 3; ++i)
            out[i] = start[i] + v[i] * k;
        // Replaces the y from the loop. The sine returns to zero at the end of each hop, so the
        // ember touches its starting height at f = 0.5 and the halves join without a jump.
        out[1] = start[1] + v[1] * Sin(2.0f * f * kPi);
    } else {
        const float h = f - 0.5f;
        const float k = 0.7f + 2.0f * h * 0.3f;
        for (int i = 0; i < 3; ++i)
            out[i] = start[i] + v[i] * k;
        out[1] = start[1] + 0.5f * v[1] * Sin(2.0f * h * kPi);
    }
    return true;
}

CMolotov::CMolotov(const float* position, float ballSize, float ballSpeed, int ballCount, std::uint32_t smokeColour,
                   std::uint32_t ballColour, double ballInterval, double ballLifetime, float smokeSize, float flameSize)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_smokeSize(smokeSize), m_flameSize(flameSize),
      m_ballInterval(ballInterval), m_ballLifetime(ballLifetime), m_ballSize(ballSize), m_ballSpeed(ballSpeed),
      m_ballCount(ballCount), m_smokeColour(smokeColour), m_ballColour(ballColour)
{
    std::memcpy(m_position, position, sizeof m_position);
    m_resources.AddTexture(L"smoke_00");
}

void CMolotov::Ember()
{
    const float size = uniform(0.75f, 1.25f) * m_ballSize;
    const double life = RandomRange(0.9, 1.1) * m_ballLifetime;
    CBillboard* ember = SpawnChildBillboard(5, Params(m_position, size, size, m_ballColour), life, L"ball_03");
    if (!ember)
        return;
    Fade(ember, 0.1f, 0.9f);
    const float theta = kTwoPi * DrawTurn();
    // Despite the member's name these are distances, because the tween uses the vector as an
    // offset for the whole flight. A value of 3 throws embers 3 to 6 units out with a first hop 3
    // to 4.5 units high. Their lifetime sets how fast they travel.
    const float r = range_draw(m_ballSpeed, 2.0f * m_ballSpeed);
    const float h = range_draw(m_ballSpeed, 1.5f * m_ballSpeed);
    const float throw_vector[3] = {Cos(theta) * r, h, Sin(theta) * r};
    ember->m_tweens[kTweenPosition].Set(MolotovThrowTween, EaseLinear, throw_vector, 3);
}

void CMolotov::FlameRing(bool depthTest)
{
    const int k = m_alternateGroup ? 3 : 5;
    const float f = m_flameSize;
    // Ring and tube are both placed 0.1 above the effect's position.
    const float p[3] = {m_position[0], m_position[1] + 0.1f, m_position[2]};
    SpawnGroundRing(p, 1.248f * f, 4.16f * f, m_smokeColour, k, 0.7, depthTest);
    EffectModelParams mp{};
    std::memcpy(mp.position, p, sizeof mp.position);
    // The tube starts at 0.78 and widens to 2.6 while the ring goes from 1.248 to 4.16. Both grow
    // by the same factor of 3.33, so they keep their proportions; change one pair and the other
    // must follow. The tube's height meanwhile sinks from 2 to 0.5.
    mp.scale[0] = mp.scale[2] = 0.78f * f;
    mp.scale[1] = 2.0f * f;
    mp.angle = kTwoPi * DrawUnit();
    mp.firstColor = mp.lastColor = tube_colour(m_smokeColour);
    mp.uv[2] = 4.0f;
    mp.uv[3] = 1.0f;
    auto* tube = new CEffectModel(&mp, k, 0.7);
    // A tube whose mesh cannot be built stays for its 0.7 s without texture or tweens.
    if (tube->m_model.CreateTube(24, 1.3f, 1.0f)) {
        LoadEffectTexture(tube->m_texture, L"effect09");
        // The tube starts with no alpha in its first colour; the envelope tween set below then
        // drives the alpha.
        tube->m_start.firstColor &= 0x00FFFFFFu;
        const float wide[3] = {2.6f * f, 0.5f * f, 2.6f * f};
        tube->m_tweens[kModelTweenScale].Set(TweenLerpVec3, EaseLinear, wide, 3);
        // The tube turns by pi / 20, or 9 degrees, over its life, from a random starting angle.
        const float turned = mp.angle + 0.1570796f;
        tube->m_tweens[kModelTweenAngle].Set(TweenLerpFloat, EaseLinear, &turned, 1);
        const float rise = 0.2f, fall = 0.6f;
        tube->m_tweens[kModelTweenAlpha].Set(TweenEnvelope, EaseSquare, &rise, 1, &fall, 1);
    }
    tube->m_zEnable = depthTest;
    // Counts calls, even when the ring was refused or the tube has no mesh, so Burst's loop is
    // sure to reach its limit.
    ++m_rings;
}

// The shared step of CMolotov and CFire, which differ here only in depth test, number of rings and
// ring period.
bool CMolotov::Burst(double dt, bool depthTest, int ringLimit, double ringPeriod)
{
    const int k = m_alternateGroup ? 3 : 5;
    const std::uint64_t puffs = Every(0.01, dt);
    // The bomb's smoke ignores the depth buffer; the fire's is hidden by the field.
    for (std::uint64_t i = 0; i < puffs; ++i) {
        const float size = uniform(0.8f, 1.2f) * m_smokeSize;
        if (depthTest)
            SpawnFireSmoke(m_position, m_smokeColour, size, 0.6, 0.0, 5.0f, k, true);
        else
            SpawnMolotovSmoke(m_position, m_smokeColour, size, 0.6, 0.0, 5.0f, k);
    }
    // An interval of 0 turns the embers off and also keeps a zero period from reaching Every.
    if (m_ballsMade < m_ballCount && m_ballInterval != 0) {
        const std::uint64_t embers = Every(m_ballInterval, dt);
        // The count is tested again inside the loop because one long step may owe more embers than
        // are left. m_ballsMade rises even when an ember could not be spawned.
        for (std::uint64_t i = 0; i < embers && m_ballsMade < m_ballCount; ++i, ++m_ballsMade)
            Ember();
    }
    if (m_flameSize > 0.0f && m_rings < ringLimit) {
        const std::uint64_t rings = Every(ringPeriod, dt);
        // FlameRing raises m_rings itself, so the loop must not count it again.
        for (std::uint64_t i = 0; i < rings && m_rings < ringLimit; ++i)
            FlameRing(depthTest);
    }
    // The emitter stops after 0.8 s, so embers and rings must be due before then: 12 embers at
    // 0.04 s need 0.48 s and three rings at 0.18 s need 0.54 s. Particles already spawned have
    // lifetimes of their own.
    return m_elapsed < 0.8;
}

bool CMolotov::Update(double dt) { return Burst(dt, false, 3, 0.18); }

CFire::CFire(const float* position, float ballSize, float ballSpeed, int ballCount, std::uint32_t smokeColour,
             std::uint32_t ballColour, std::uint8_t alternateGroup, double ballInterval, double ballLifetime,
             float smokeSize, float flameSize)
    : CMolotov(position, ballSize, ballSpeed, ballCount, smokeColour, ballColour, ballInterval, ballLifetime,
               smokeSize, flameSize)
{
    // Can be set after the base constructor because the flag is first read in Burst, during an
    // update.
    m_alternateGroup = alternateGroup;
}

bool CFire::Update(double dt) { return Burst(dt, true, 2, 0.1); }

CMoveFire::CMoveFire(const float* start, const float* end, std::uint32_t colour, double lifetime, float size)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_lifetime(lifetime), m_size(size), m_colour(colour)
{
    std::memcpy(m_start, start, sizeof m_start);
    std::memcpy(m_end, end, sizeof m_end);
    m_resources.AddTexture(L"smoke_00");
}

bool CMoveFire::Update(double dt)
{
    if (OnceAt(0.01, dt)) {
        BillboardParams p = Params(m_start, 2.5f * m_size, 2.5f * m_size, m_colour);
        auto* trail = new CBBAfter(&p, 5, m_lifetime);
        trail->m_afterInterval = 0.033;
        trail->m_afterLifetime = 0.3;
        // The tweens are added only to an accepted trail. The sounds below play either way.
        if (AdoptChild(trail, L"smoke")) {
            Grow(trail, EaseLinear, 0.0f, 0.0f);
            MoveTo(trail, EaseLinear, m_end);
            Fade(trail, 0.1f, 1.0f);
        }
        PlaySounds({L"ef044", L"ef064"});
    }
    const std::uint64_t ticks = Every(0.025, dt);
    for (std::uint64_t j = 0; j < ticks; ++j) {
        // The tick's own time: the first tick of a step lies one period after its start.
        const double f = ((m_elapsed - dt) + static_cast<double>(j + 1) * 0.025) / m_lifetime;
        // Limited to 1 so that the last spark sits exactly on the end point and not beyond it.
        const float g = static_cast<float>(std::min(f, 1.0));
        const float at[3] = {m_start[0] + (m_end[0] - m_start[0]) * g, m_start[1] + (m_end[1] - m_start[1]) * g,
                             m_start[2] + (m_end[2] - m_start[2]) * g};
        SpawnSmokeSpark(at, nullptr, 0.4, m_colour, uniform(0.8f, 1.2f) * m_size);
        // The effect ends on a tick, after its spark, and drops any further ticks of the step. A
        // life of 0.06 s therefore ends at the third tick, at 0.075 s.
        if (f >= 1.0)
            return false;
    }
    return true;
}

} // namespace efEffect

namespace {

void fire_burst(const float* position, float s, int count, double interval, double life, float flame)
{
    // The size drives smoke, ember size and throw: s = 2 gives embers of size 0.4 thrown 6 to 12
    // units out. The flame size is passed separately so that the small burst can have narrower
    // rings.
    new efEffect::CMolotov(position, s / 20.0f + 0.3f, 3.0f * s, count, 0xA0C85032u, 0xC8F0321Fu, interval, life, s,
                           flame);
}

} // namespace

void SpawnFireBurstSmall(const float* position, float size)
{
    PlaySounds({L"ef063", L"ef064"});
    fire_burst(position, size, 12, 0.04, 1.2, 0.9f * size);
}

void SpawnFireBurstMedium(const float* position, float size)
{
    PlaySounds({L"ef063", L"ef064", L"ef704"});
    fire_burst(position, size, 15, 0.035, 1.4, size);
}

void SpawnFireBurstLarge(const float* position, float size)
{
    // The two rings are alike except for their clocks, which reach zero 0.08 s apart, so they
    // follow one another. Either may be null and is then skipped.
    for (double start : {-0.1, -0.18})
        if (CPrimitive* ring = SpawnPrimitive(L"circle_11", position, 0.4, 4.2f * size, 0x64C85032u, nullptr))
            ring->m_elapsed = start;
    if (CPrimitive* ring = SpawnPrimitive(L"circle_04", position, 0.4, 6.0f * size, 0x64FFFFFFu, nullptr))
        ring->m_elapsed = -0.1;
    PlaySounds({L"ef063", L"ef064", L"ef704", L"ef703"});
    // Larger bursts throw more embers at shorter intervals, so all of them still fit into the
    // emitter's life: 18 at 0.03 s take 0.54 s.
    fire_burst(position, size, 18, 0.03, 1.6, size);
}
