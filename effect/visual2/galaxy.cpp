// The galaxy ball, the energy ball and the magma.
#include "effect/visual2/galaxy.h"

#include "effect_engine/effect_model.h"
#include "effect_engine/effect_random.h"
#include "effect_engine/primitive.h"
#include "effect_engine/resources.h"
#include "effect_engine/thunder.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/smoke.h"

#include <cstring>

using namespace efEffect::kit;

namespace {

// Builds glowing balls from short-lived billboards, motes and lightning. swirl makes the
// four-layer disc shared by the galaxy ball and the energy ball, growing it through
// TweenVec2LerpFraction. SpawnGalaxyBall lays out its whole sequence at once by giving the pieces
// negative elapsed times, and its CGalaxyBall then adds the swirl and the bolts as it runs.
// CEnergyBall and CMagma instead emit at their current position and scale, and their Update always
// returns true, so they do not end themselves.
const float kUp[3] = {0.0f, 1.0f, 0.0f};

struct SwirlLayer {
    const wchar_t* texture;
    int kind;
    float spin;  // turns x 2 over the life
    float sizeFactor;
    float startAngle;
};
// A still disc lies under three copies of one texture that start 45 degrees apart and differ in
// size and speed, the middle one turning backwards.
const SwirlLayer kLayers[4] = {{L"circle_02", 2, 0.0f, 1.0f, 0.0f},
                               {L"galaxy01", 5, 1.0f, 0.8f, 0.7853982f},
                               {L"galaxy01", 5, -0.8f, 1.0f, 1.5707964f},
                               {L"galaxy01", 5, 0.6f, 1.2f, 2.3561945f}};

struct SwirlColours {
    std::uint32_t layers[4];
    std::uint32_t particle;
};

// The layer colours follow the order of kLayers. An unknown set gets green, and the reference
// stays valid because the sets are static.
const SwirlColours& energy_colours(int set)
{
    static const SwirlColours red{{0xC8000000u, 0xB4C85032u, 0xA0C83232u, 0x8CC86432u}, 0xC6C85032u};
    static const SwirlColours green{{0xC8000000u, 0xB464FA14u, 0xA0145014u, 0x8C32C832u}, 0xB432C832u};
    static const SwirlColours gold{{0xC8000000u, 0xB4FFD700u, 0xA03C3C14u, 0x8CC86432u}, 0xB4C86432u};
    static const SwirlColours pink{{0xC8000000u, 0xB4C86496u, 0xA028143Cu, 0x8C643296u}, 0xC6C86496u};
    static const SwirlColours blue{{0xC8000000u, 0xB487CDEBu, 0xA03232C8u, 0x8C6464C8u}, 0xB46464C8u};
    switch (set) {
    case 1: return red;
    case 4: return gold;
    case 5: return pink;
    case 7: return blue;
    default: return green;
    }
}

// The four layers at the point, growing to size x factor by the fraction of their life.
void swirl(const float* at, const std::uint32_t colours[4], float size, double life, float grow, float fadeOut,
           bool depthTest, double elapsed)
{
    for (int i = 0; i < 4; ++i) {
        const SwirlLayer& l = kLayers[i];
        CBillboard* b =
            efEffect::SpawnChildBillboard(l.kind, Params(at, 0.0f, 0.0f, colours[i], l.startAngle), life, l.texture);
        if (!b)
            continue;
        const float to[2] = {size * l.sizeFactor, size * l.sizeFactor};
        // The size starts at zero. The grow fraction lands in the slot's p2[0], where
        // TweenVec2LerpFraction reads it, so this tween function needs that one extra parameter.
        b->m_tweens[kTweenSize].Set(TweenVec2LerpFraction, EaseLinear, to, 2, &grow, 1);
        if (l.spin != 0.0f) {
            // 12.566371 is two full turns: a spin of 1 turns the layer twice in its life, and -0.8
            // turns it 1.6 times the other way.
            const float turned = l.startAngle + 12.566371f * l.spin;
            b->m_tweens[kTweenAngle].Set(TweenLerpFloat, EaseLinear, &turned, 1);
        }
        Fade(b, 0.0f, fadeOut);
        if (!depthTest)
            b->m_zEnable = false;
        // Taking over the caller's age keeps the layers in step with a ball whose first step
        // overshot the spawn mark.
        b->m_elapsed = elapsed;
    }
}

// A bolt of the galaxy's lightning with the segment count drawn after its jitter.
CLightningVolt* bolt(const float* from, const float* middle, const float* to, float width, float jitter,
                     double life, bool plain)
{
    const int segments = 4 + rand_range_int(0, 2147483647) % 4;
    auto* volt = new CLightningVolt(from, middle, to, width, 0, jitter, segments, life);
    volt->m_taperEnds = true;
    if (!plain)
        LoadEffectTexture(volt->m_texture, L"thunder_04");
    return volt;
}

std::uint32_t alpha_times(std::uint32_t colour, std::uint32_t num, std::uint32_t den)
{
    // Multiplying before dividing keeps the integer result close: alpha 160 times 2/3 gives 106,
    // while 2/3 on its own would be 0.
    return WithAlpha(colour, (colour >> 24) * num / den);
}

} // namespace

bool TweenVec2LerpFraction(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot)
{
    // Growth takes p2[0] of the duration and then holds. With a fraction of 0.45 and a duration of
    // 0.5 the span is 0.225 s, so at 0.09 s a linear ease is 0.4 of the way. A zero span jumps
    // straight to the end value.
    const double span = static_cast<double>(slot.p2[0]) * duration;
    const double x = span > 0.0 ? elapsed / span : 1.0;
    float k = slot.ease ? slot.ease(x) : static_cast<float>(x);
    // Written as a negated test so that a k that is not a number also ends at 1.
    if (!(k < 1.0f))
        k = 1.0f;
    out[0] = start[0] + (slot.p1[0] - start[0]) * k;
    out[1] = start[1] + (slot.p1[1] - start[1]) * k;
    // Still reports running after full size is reached, until the whole duration has passed.
    return elapsed < duration;
}

bool TweenScalarLerpFraction(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot)
{
    // The vector version writes two floats but out may hold just one, so it works on a local pair
    // whose second lane runs from 0 to 0.
    float pair[2];
    const float from[2] = {start[0], 0.0f};
    TweenSlot twin = slot;
    twin.p1[1] = 0.0f;
    const bool going = TweenVec2LerpFraction(pair, from, elapsed, duration, twin);
    out[0] = pair[0];
    return going;
}

namespace efEffect {

CGalaxyBall::CGalaxyBall(double duration, const float* centre, float radius, bool variant)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_duration(duration), m_radius(radius), m_variant(variant)
{
    std::memcpy(m_centre, centre, sizeof m_centre);
}

bool CGalaxyBall::Update(double dt)
{
    const double T = m_duration;
    // The ball may start with negative elapsed time, so the swirl waits for this mark instead of
    // being made in the constructor.
    if (OnceAt(0.01, dt)) {
        static const std::uint32_t blue[4] = {0xC8000000u, 0xB46464C8u, 0xB4643296u, 0xB43232C8u};
        static const std::uint32_t gold[4] = {0xC8000000u, 0xB4FFD700u, 0xA0C86432u, 0x8C969632u};
        swirl(m_centre, m_variant ? blue : gold, m_radius, T, m_growFraction, m_fadeEnd, false, m_elapsed);
    }
    if (m_elapsed < static_cast<double>(m_fadeEnd) * T - 0.2) {
        // Bolts keep pace with the growing disc: as g goes from 0 to 1, r rises from 0.05 to 0.35
        // of the radius and the period falls from 0.3 to 0.15 s. For radius 5 the full-grown bolts
        // run from 0.875 to 3.85 from the centre.
        const double grown = m_elapsed / (static_cast<double>(m_growFraction) * T);
        const float g = grown < 1.0 ? static_cast<float>(grown) : 1.0f;
        const float r = (0.05f + 0.3f * g) * m_radius;
        const double period = 0.3 - 0.15 * static_cast<double>(g);
        for (std::uint64_t n = Every(period, dt); n > 0; --n)
            for (int b = 0; b < 3; ++b) {
                float e[3];
                RandomDirection(e);
                const float from[3] = {m_centre[0] + 0.5f * r * e[0], m_centre[1] + 0.5f * r * e[1],
                                       m_centre[2] + 0.5f * r * e[2]};
                const float to[3] = {m_centre[0] + 2.2f * r * e[0], m_centre[1] + 2.2f * r * e[1],
                                     m_centre[2] + 2.2f * r * e[2]};
                const float middle[3] = {(from[0] + to[0]) / 2.0f, (from[1] + to[1]) / 2.0f, (from[2] + to[2]) / 2.0f};
                const float jitter = (1.8f + 0.4f * DrawUnit()) * r;
                // The first of the three bolts is twice as wide as the others.
                bolt(from, middle, to, b == 0 ? r : 0.5f * r, jitter, 0.4, m_variant);
            }
    }
    return m_elapsed < T;
}

CCarriedPoint::CCarriedPoint(const float* position, float scale) : CPointEffect(5, position, scale, 0u, 0) {}

// The qualified calls in these three setters go straight to CEffect's versions and bypass whatever
// CPointEffect overrides.
void CCarriedPoint::SetScale(float scale) { CEffect::SetScale(scale); }
void CCarriedPoint::SetColor(std::uint32_t argb) { CEffect::SetColor(argb); }
void CCarriedPoint::SetAlpha(int alpha) { CEffect::SetAlpha(alpha); }

CEnergyBall::CEnergyBall(const float* position, float scale, int colourSet)
    : CCarriedPoint(position, scale), m_colourSet(colourSet)
{
}

bool CEnergyBall::Update(double dt)
{
    const SwirlColours& c = energy_colours(m_colourSet);
    const float s = m_scale;
    for (std::uint64_t n = Every(0.02, dt); n > 0; --n) {
        // Motes start 1.2 to 1.8 times the scale away and fly in to the centre. One every 0.02 s
        // with a life of 0.4 s keeps about twenty in the air.
        const float r0 = 0.3f * s;
        float e[3];
        RandomDirection(e);
        const float distance = (4.0f + 2.0f * DrawUnit()) * r0;
        const float size = (0.3f + 0.3f * DrawUnit()) * r0;
        const float at[3] = {m_position[0] + e[0] * distance, m_position[1] + e[1] * distance,
                             m_position[2] + e[2] * distance};
        CBillboard* mote = SpawnChildBillboard(5, Params(at, size, size, c.particle), 0.4, L"ball_05");
        if (!mote)
            continue;
        MoveTo(mote, EaseSquare, m_position);
        Fade(mote, 0.2f, 0.98f);
    }
    // Each swirl lives 0.5 s and a new one comes every 0.25 s, so two overlap and the ball never
    // looks empty between them.
    for (std::uint64_t n = Every(0.25, dt); n > 0; --n)
        swirl(m_position, c.layers, s, 0.5, 0.45f, 0.55f, true, 0.0);
    return true;
}

CMagma::CMagma(const float* position, float scale) : CCarriedPoint(position, scale) {}

bool CMagma::Update(double dt)
{
    const float s = m_scale;
    for (std::uint64_t n = Every(0.1, dt); n > 0; --n) {
        SpawnPrimitiveQuickGrow(L"circle_02", m_position, 0.5, 1.19f * s, 0xFFC89664u, 5);
        SpawnPrimitiveQuickGrow(L"circle_02", m_position, 0.5, 1.19f * s, 0xC8000000u, 2);
        // Launch speeds are written for a scale of 9, where k is 1 and the main upward speed is 20
        // to 40. Gravity and the w * e[1] term do not scale, so a larger magma throws its blobs
        // higher.
        const float k = s / 9.0f;
        for (int i = 0; i < 8; ++i) {
            const float size = (0.1f + 0.4f * DrawUnit()) * 0.7f * s;
            // Alpha runs from 140 to 254, so the shift into the top byte cannot overflow.
            const std::uint32_t alpha = 140u + xorshift128_next() % 115u;
            const double life = 0.8 + 0.4 * Random01();
            CBillboard* blob =
                SpawnChildBillboard(5, Params(m_position, size, size, alpha << 24 | 0xC86432u), life, L"ball_02");
            if (!blob)
                continue;
            float e[3];
            RandomDirection(e);
            const float w = 5.0f - 4.0f * DrawUnit();
            const float a = (2.0f + DrawUnit()) * k;
            const float b = (20.0f + 20.0f * DrawUnit()) * k;
            const float velocity[3] = {w * e[0] * a, b + w * e[1], w * e[2] * a};
            const float gravity[3] = {0.0f, -30.0f, 0.0f};
            Ballistic(blob, EaseLinear, velocity, gravity);
            Fade(blob, 0.0f, 0.7f);
        }
    }
    return true;
}

} // namespace efEffect

void SpawnGalaxyBall(const float* point, bool variant, float scale, double duration)
{
    using efEffect::DrawUnit;
    const float s = scale;
    const double T = duration;
    const float C[3] = {point[0], point[1] + 12.0f, point[2]};
    const std::uint32_t A = variant ? 0xB46450DCu : 0xB4C8B450u;
    const std::uint32_t B = variant ? 0xF06464C8u : 0xA0969632u;
    // These times chain the show together. For T = 3, L is 0.7, step 0.02 and D 2.7: the first
    // mote arrives at 0.7, just as the glow and the ball start; the last starts at 1.98 and is
    // gone by 2.68; the discharge follows at 2.7. D is always 0.9 T, so it comes while the ball,
    // which ends at L + T, is still alive.
    const double L = 0.7 * T / 3.0;
    const double step = T / 150.0;
    const double D = 100.0 * step + L;
    for (int i = 0; i < 100; ++i) {
        float e[3];
        RandomDirection(e);
        const float distance = (5.0f + 2.5f * DrawUnit()) * s;
        const float size = (0.3f + 0.3f * DrawUnit()) * s;
        const float at[3] = {C[0] + e[0] * distance, C[1] + e[1] * distance, C[2] + e[2] * distance};
        if (CBillboard* mote = efEffect::SpawnChildBillboard(5, Params(at, size, size, A), L, L"ball_05")) {
            MoveTo(mote, EaseSquare, C);
            Fade(mote, 0.2f, 0.98f);
            mote->m_zEnable = false;
            mote->m_elapsed = -step * i;
        }
    }
    // The glow lies flat at the given point, 12 below the ball's centre.
    const BillboardParams gp = Params(point, 0.0f, 0.0f, B);
    if (CBillboard* glow = efEffect::AdoptChild(new CPrimitive(&gp, 5, false, kUp, 0, T), L"ball_05")) {
        const float to[2] = {7.5f * s, 7.5f * s}, fraction = 0.6f;
        glow->m_tweens[kTweenSize].Set(TweenVec2LerpFraction, EaseLinear, to, 2, &fraction, 1);
        Fade(glow, 0.6f, 0.98f);
        glow->m_elapsed = -L;
    }
    auto* ball = new efEffect::CGalaxyBall(T, C, 5.0f * s, variant);
    ball->m_elapsed = -L;
    for (int i = 0; i < 3; ++i)
        if (CEffectModel* tube = SpawnTubeEffect(C, variant ? 0xC84B4BDCu : 0xC8DC644Bu, 32.0f * s,
                                                 variant ? 0xC8644B96u : 0xC8964B4Bu, 0, 0.3f, 0.5))
            tube->m_elapsed = -(D + 0.05 * i);
    for (const std::uint32_t colour : {0x78FFFFFFu, alpha_times(B, 1, 2)}) {
        auto* gather = new efEffect::CConcentrate(C, colour, 0, 5, 0.15, 0.005, 24.0f * s, 0.2f);
        gather->m_elapsed = -D;
    }
    for (int j = 0; j < 8; ++j)
        for (int k = 0; k < 2; ++k) {
            // One time is drawn per strike and shared by its bolts, ring and thunder ball, so they
            // hit together within 0.2 s after D.
            const double t = D + 0.2 * Random01();
            // The outer ring is turned by half a step: the inner strikes fall at 0, 45, 90 degrees
            // and so on, the outer ones at 22.5, 67.5 and so on. The distances 10 and 20 do not
            // follow the scale.
            const float g = (static_cast<float>(j) + 0.5f * static_cast<float>(k)) * kPi / 4.0f;
            const float q = k == 0 ? 10.0f : 20.0f;
            const float G[3] = {point[0] + q * Cos(g), point[1], point[2] + q * Sin(g)};
            // The middle point sits above the strike point, so a bolt first reaches outward from
            // the ball and then drops to the ground.
            const float M[3] = {G[0], G[1] + 8.4f, G[2]};
            for (int b = 0; b < 3; ++b) {
                const float jitter = (1.8f + 0.4f * DrawUnit()) * 1.5f * s;
                bolt(C, M, G, b == 0 ? 1.5f * s : 0.75f * s, jitter, 0.7, variant)->m_elapsed = -t;
            }
            if (CBillboard* ring = SpawnBillboard(L"circle_11", G, 0.7, 9.0f * s, alpha_times(B, 2, 3), 5))
                ring->m_elapsed = -t;
            if (CThunderBall* thunder = CreateThunderBall(G, 9.0f * s, 1.2f * s, variant, 1.1))
                thunder->m_elapsed = -t;
        }
    PlaySounds({L"ef075", L"ef104", L"ef077"});
    PlaySounds({L"ef940"}, L + 0.1);
    PlaySounds({L"ef146b", L"ef930", L"ef931", L"ef933"}, D);
}
