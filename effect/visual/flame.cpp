// Ground flames, flame emitters, glow particles and their rings, flicker balls and cross trails.
#include "effect/visual/flame.h"

#include "effect_engine/draw_context.h"
#include "effect_engine/effect_sound.h"
#include "effect_engine/spawn_request.h"
#include "effect_engine/time_idioms.h"
#include "effect_engine/vertex_mgr.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual2/upper.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace efEffect::kit;

namespace {

// The longest fire a request can ask for.
constexpr int kMaxFlameSteps = 10000;

// sqrt(4t) over the first quarter, then 1.
float ease_first_quarter(double t) { return t < 0.25 ? static_cast<float>(std::sqrt(4.0 * t)) : 1.0f; }

// |sin(10 pi t)|: ten humps over the life.
float ease_ten_humps(double t) { return static_cast<float>(std::fabs(std::sin(31.415928 * t))); }

// trunc(param1) as an int; not a number gives 0.
int truncated_param(float value)
{
    // Infinity also ends up here, so it gives 0 and not the upper limit.
    if (!std::isfinite(value))
        return 0;
    // Clamping comes before the cast because converting a float outside the range of int is
    // undefined. It also keeps the later std::abs away from the one int that has no positive
    // counterpart.
    if (value >= static_cast<float>(kMaxFlameSteps))
        return kMaxFlameSteps;
    if (value <= -static_cast<float>(kMaxFlameSteps))
        return -kMaxFlameSteps;
    return static_cast<int>(value);
}

// Each angle is drawn at random, so the ten spots are not evenly spaced and may overlap. With two
// set, a second particle starts at the same spot, but SpawnGlowParticle draws its size and drift
// anew, so the pair separates.
void ring_of_glow(const float* position, float radius, float height, float size, std::uint32_t first,
                  std::uint32_t firstEnd, int firstKind, std::uint32_t second, std::uint32_t secondEnd, int secondKind,
                  bool two)
{
    for (int i = 0; i < 10; ++i) {
        const float theta = kTwoPi * efEffect::DrawTurn();
        const float at[3] = {position[0] + radius * Cos(theta), position[1] + height, position[2] + radius * Sin(theta)};
        SpawnGlowParticle(at, size, first, firstEnd, firstKind, 1.0);
        if (two)
            SpawnGlowParticle(at, size, second, secondEnd, secondKind, 1.0);
    }
}

} // namespace

namespace efEffect {

CGroundFlame::CGroundFlame(const EffectSpawnRequest& request, std::uint32_t colour, bool strong)
    : CFrameEffect(5, 0), m_size(request.scale), m_colour(colour), m_strong(strong)
{
    m_elapsed = request.start_time;
    std::memcpy(m_origin, request.position, sizeof m_origin);
    // The sign of the parameter only chooses the direction and its size gives the step count. For
    // example, -3.7 truncates to -3, which reverses rotation[0] and asks for 3 steps. A value such
    // as 0.5 gives 0 steps: no flames are made, and Update ends the effect at 0.7 s.
    const int steps = truncated_param(request.param1);
    m_direction = steps < 0 ? -request.rotation[0] : request.rotation[0];
    m_stepCount = std::abs(steps);
}

CGroundFlame::~CGroundFlame()
{
    for (CBillboard* body : m_bodies)
        delete body;
}

void CGroundFlame::Step()
{
    const int c = m_stepsDone;
    // Positions are computed from the origin and the step number, not from the previous step. With
    // size 2 and direction 1 the steps stand at x offsets 0, 3 and 6. m_direction is a factor, so
    // its magnitude stretches the spacing as well.
    const float at[3] = {m_origin[0] + m_size * m_direction * 1.5f * static_cast<float>(c), m_origin[1] + 0.3f,
                         m_origin[2]};
    BillboardParams p = Params(at, m_size, 0.0f, 0xFFFFFFFFu);
    p.pivot[1] = 1.0f;
    auto* body = new CBillboard(&p, 5, m_flameLife);
    const float k = m_strong ? 1.2f : 1.0f;
    Grow(body, ease_first_quarter, k * m_size, 1.5f * k * m_size);
    // Step c is due at c * 0.1 s, and the body gets the age it would have had if made exactly
    // then. If step 2 is made when the effect is at 0.35 s, its body starts at age 0.15, so a long
    // frame does not make it live longer.
    body->m_elapsed = m_elapsed - static_cast<double>(c) * 0.1;
    m_bodies.push_back(body);

    // The emitter runs for 0.4 s and its particles live another 0.4 s, so the visible fire lasts
    // about as long as the 0.8 s body made above.
    new CFlame(0.4, 0.4, 0.03, at, 1.5f * m_size, 3.0f * m_size, m_colour);
    PlayEffectSound(L"ef064", 100, 0.0);
    for (int i = 0; i < 2; ++i) {
        const float r = 2.8f * m_size * (0.4f * DrawUnit() + 0.8f);
        SpawnWindSmoke(at, m_colour, 0.8, 0.4f * r, r, 5);
        SpawnWindSmoke(at, m_colour, 0.8, 0.2f * r, 0.7f * r, 5);
    }
    if (m_strong)
        new CUpper(at, 1.2f * m_size, 0xC8C85032u, 1.0f, false, 5);
    // The counter is raised last because the position and age above use the old value. The closing
    // sound belongs to the step that completes the count.
    if (++m_stepsDone == m_stepCount && m_strong)
        PlayEffectSound(L"ef063", 100, 0.0);
}

bool CGroundFlame::Update(double dt)
{
    // Existing bodies are stepped before new ones are made. Step sets a new body's age outright,
    // so running this loop afterwards would add dt to it a second time.
    for (CBillboard*& body : m_bodies) {
        if (!body)
            continue;
        // The bodies are unregistered, so this class must advance their clocks itself before
        // calling their Update.
        body->m_elapsed += dt;
        if (!body->Update(dt)) {
            delete body;
            // Ended bodies leave a null slot instead of being erased, which keeps the loop simple;
            // every walk over m_bodies must therefore expect null.
            body = nullptr;
        }
    }
    if (m_stepsDone < m_stepCount && m_stepInterval != 0) {
        const std::uint64_t steps = Every(0.1, dt);
        // The second condition stops a long frame from making more steps than were requested.
        for (std::uint64_t i = 0; i < steps && m_stepsDone < m_stepCount; ++i)
            Step();
    }
    // The effect lasts until the final body has had its 0.8 s: 3 steps give 0.2 + 0.8 = 1.0 s. The
    // step time of 0.1 is also written out in Step and in the Every call above, so all three must
    // change together.
    return m_elapsed < static_cast<double>(m_stepCount - 1) * 0.1 + 0.8;
}

void CGroundFlame::AddScreenRects(std::vector<EffectScreenRect>* rects)
{
    for (const CBillboard* body : m_bodies) {
        if (!body)
            continue;
        float r[4];
        body->GetRect(r);
        rects->push_back({r[0], r[1], r[2], r[3]});
    }
}

CFlame::CFlame(double lifetime, double particleLife, double interval, const float* position, float particleSize,
               float rise, std::uint32_t colour)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_lifetime(lifetime), m_particleLife(particleLife), m_interval(interval),
      m_particleSize(particleSize), m_rise(rise), m_colour(colour)
{
    std::memcpy(m_position, position, sizeof m_position);
}

bool CFlame::Update(double dt)
{
    // An interval of 0 emits nothing, but the emitter still lives out its lifetime.
    const std::uint64_t count = m_interval != 0 ? Every(m_interval, dt) : 0;
    for (std::uint64_t i = 0; i < count; ++i)
        SpawnFlameParticle(m_position, m_colour, m_particleSize, m_rise, m_particleLife);
    return m_lifetime > m_elapsed;
}

} // namespace efEffect

using efEffect::AdoptChild;
using efEffect::DrawTurn;
using efEffect::DrawUnit;

efEffect::CGroundFlame* SpawnGroundFlame(const EffectSpawnRequest& request, std::uint32_t colour, bool strong)
{
    return new efEffect::CGroundFlame(request, colour, strong);
}

CBillboard* SpawnFlameParticle(const float* position, std::uint32_t colour, float size, float rise, double lifetime)
{
    // The starting size is 0.4 to 0.6 of the requested one, and the growth below is based on this
    // drawn value.
    const float s = (0.2f * DrawUnit() + 0.4f) * size;
    BillboardParams p = Params(position, s, s, colour);
    CBillboard* b = AdoptChild(new CBillboard(&p, 5, lifetime), L"smoke_00");
    if (!b)
        return nullptr;
    const float theta = kTwoPi * DrawTurn();
    const float g = 5.0f * DrawUnit();
    // The drag factor is negative, -1.3 to -1.6, and multiplies the same g and theta as the throw,
    // so it works against that part of the motion. The small random push from d is not braked.
    const float drag = -1.3f - 0.3f * DrawUnit();
    float d[3];
    RandomDirection(d);
    // Velocity is divided by the lifetime and acceleration by its square, so the path keeps its
    // shape and length whatever the lifetime. With rise 3 and lifetime 0.4 the upward speed is 0.8
    // * 3 / 0.4 = 6, which covers 2.4 over the life. The lifetime must not be 0.
    const float t = static_cast<float>(lifetime);
    const float velocity[3] = {(d[0] + g * Cos(theta)) * size / t, 0.8f * rise / t, (d[2] + g * Sin(theta)) * size / t};
    const float acceleration[3] = {drag * g * Cos(theta) * size / (t * t), (0.5f * DrawUnit() + 2.0f) * size / (t * t),
                                   drag * g * Sin(theta) * size / (t * t)};
    Ballistic(b, EaseLinear, velocity, acceleration);
    Grow(b, EaseLinear, 2.4f * s, 2.4f * s);
    Fade(b, 0.2f, 0.6f);
    return b;
}

CBillboard* SpawnGlowParticle(const float* position, float size, std::uint32_t startColour, std::uint32_t endColour,
                              int kind, double lifetime)
{
    const float s = (0.2f * DrawUnit() + 0.8f) * size;
    const float angle = kTwoPi * DrawTurn();
    BillboardParams p = Params(position, s, s, startColour, angle);
    CBillboard* b = AdoptChild(new CBillboard(&p, kind, lifetime), L"ball_02");
    if (!b)
        return nullptr;
    const float theta = kTwoPi * DrawTurn();
    const float g = 5.0f * DrawUnit();
    const float drag = -1.3f - 0.3f * DrawUnit();
    const float t = static_cast<float>(lifetime);
    const float velocity[3] = {g * Cos(theta) * size / t, size / t, g * Sin(theta) * size / t};
    // The vertical term is positive, so the glow speeds up as it rises, while the sideways throw
    // is braked as in SpawnFlameParticle.
    const float acceleration[3] = {drag * g * Cos(theta) * size / (t * t), (4.5f * DrawUnit() + 7.5f) * size / (t * t),
                                   drag * g * Sin(theta) * size / (t * t)};
    Ballistic(b, EaseLinear, velocity, acceleration);
    Grow(b, EaseLinear, 1.6f * s, 1.6f * s);
    const EffectColor end = EffectColor::FromARGB(endColour);
    // Four floats are passed starting at end.r, so the colour's components must stay adjacent and
    // in order.
    b->m_tweens[kTweenColor].Set(TweenLerpColor, EaseLinear, &end.r, 4);
    Fade(b, 0.2f, 0.6f);
    return b;
}

void SpawnRedAuraParticles(const float* position, float radius, float size)
{
    ring_of_glow(position, radius, 0.0f, size, 0x3CC85032u, 0, 5, 0, 0, 0, false);
}

void SpawnWateryAuraParticles(const float* position, float radius, float size)
{
    ring_of_glow(position, radius, 0.0f, size, 0x506464C8u, 0, 5, 0, 0, 0, false);
}

void SpawnBlueAuraParticles(const float* position, float radius, float size)
{
    // Two layers share each spot: a kind 2 particle turning to black at alpha 50, and a fainter
    // kind 5 one starting at alpha 30 and ending at 0. That makes twenty particles in all.
    ring_of_glow(position, radius, 0.6f, size, 0x643232C8u, 0x32000000u, 2, 0x1E3232C8u, 0, 5, true);
}

void SpawnSmokeAuraParticles(const float* position, float radius, float size)
{
    ring_of_glow(position, radius, 0.6f, size, 0x646464C8u, 0x32000000u, 2, 0x1E6464C8u, 0, 5, true);
}

void SpawnEvasionAuraParticles(const float* position, float radius, float size)
{
    ring_of_glow(position, radius, 0.0f, size, 0x500000FFu, 0x00FFFFFFu, 5, 0, 0, 0, false);
}

void SpawnPulseAuraParticles(const float* position, int colourIndex, float radius, float size)
{
    static constexpr std::uint32_t kColours[] = {0x00000000u, 0xB43232C8u, 0x64C86432u, 0x78643296u,
                                                 0x6432C832u, 0x64000000u, 0x64969632u, 0x78C85032u};
    static_assert(sizeof kColours / sizeof kColours[0] == 8);
    // Index 0 and any index outside the table give colour 0, which still spawns ten particles,
    // with zero alpha at both ends.
    const std::uint32_t colour = colourIndex >= 0 && colourIndex < 8 ? kColours[colourIndex] : 0u;
    // The kind is chosen by comparing the colour, not the index, so changing the black entry in
    // the table means changing this test too.
    ring_of_glow(position, radius, 0.0f, size, colour, 0, colour == 0x64000000u ? 2 : 5, 0, 0, 0, false);
}

void SpawnElementAuraParticles(const float* position, int element, float radius, float size)
{
    std::uint32_t colour;
    switch (element) {
    case 1: colour = 0x3CC85032u; break;
    case 2:
    case 7: colour = 0x503232C8u; break;
    case 3: colour = 0x3232C832u; break;
    case 4: colour = 0x32969632u; break;
    case 5: colour = 0x46643296u; break;
    case 6: colour = 0x3CC86432u; break;
    case 12: colour = 0x3C000000u; break;
    default: colour = 0x32FFFFFFu; break;
    }
    // Element 12 is the black one and takes kind 2, the same pairing as in
    // SpawnPulseAuraParticles.
    ring_of_glow(position, radius, 0.0f, size, colour, 0, element == 12 ? 2 : 5, 0, 0, 0, false);
}

namespace {

// Callers pass a sprite whose starting alpha is 0; the wanted alpha travels separately in colour
// and becomes the tween's target. For 0x80 that target is 128 / 255, about 0.5, and the ease
// decides how the sprite flickers towards it.
CBillboard* moving_sprite(CBillboard* sprite, const wchar_t* texture, const float* target, std::uint32_t colour,
                          EaseFn ease)
{
    CBillboard* b = AdoptChild(sprite, texture);
    if (!b)
        return nullptr;
    MoveTo(b, EaseSqrt, target);
    const float alpha = static_cast<float>(colour >> 24) / 255.0f;
    b->m_tweens[kTweenAlpha].Set(TweenLerpFloat, ease, &alpha, 1);
    return b;
}

} // namespace

CBillboard* SpawnFlickerBall(const float* start, const float* target, std::uint32_t colour, float size,
                             double lifetime)
{
    BillboardParams p = Params(start, size, size, WithAlpha(colour, 0));
    return moving_sprite(new CBillboard(&p, 5, lifetime), L"ball_02", target, colour, EaseFlicker);
}

CBillboard* SpawnCrossTrail(const float* start, const float* target, std::uint32_t colour, float size,
                            double lifetime)
{
    BillboardParams p = Params(start, size, size, WithAlpha(colour, 0));
    auto* trail = new CBBAfter(&p, 5, lifetime);
    // The after-image settings are made on the raw pointer before moving_sprite adopts it.
    // Afterwards only b is used, since adoption can return null.
    trail->m_afterInterval = 0.1;
    trail->m_afterLifetime = lifetime;
    // The ten humps bring the alpha up and back to about 0 ten times, so the cross also ends its
    // life dark.
    CBillboard* b = moving_sprite(trail, L"cross_00", target, colour, ease_ten_humps);
    if (b)
        b->m_zEnable = false;
    return b;
}
