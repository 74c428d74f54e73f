// Falling petals.
#include "effect/visual2/petal.h"

#include "effect_engine/effect_random.h"
#include "effect_engine/primitive.h"
#include "effect_engine/time_idioms.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual2/healing_column.h"

#include <cmath>
#include <cstring>

namespace {

// Emits petals in timed batches and moves each one with a position tween and a size tween.
// CSakura::Update calls Petal for every petal due; Petal picks the random burst, landing point,
// sway phase and turn and stores them in the tween slots, and from then on the tween functions
// need only those slots. m_settle selects both tweens of a petal together. The two must keep the
// same phase limits, 0.15 and 0.6 for settling or 0.25 for falling, or the turning would start and
// stop out of step with the movement.
constexpr double kPi = 3.1415927410125732;

// The phase shifts the time by up to 0.99 s, so petals made together don't swing together. Number
// 50 at t = 0 gives 0.3 * sin(2.0), about 0.27.
double sway(const TweenSlot& slot, double t) { return 0.3 * std::sin(4.0 * (slot.number / 100.0 + t)); }

// x = t / T in doubles, compared as a float.
float fraction(double elapsed, double duration) { return static_cast<float>(elapsed / duration); }

void lerp3(float* out, const float* a, const float* b, double f)
{
    for (int i = 0; i < 3; ++i)
        out[i] = static_cast<float>(a[i] + (b[i] - a[i]) * f);
}

void flip(float* out, const float* start, const TweenSlot& slot, double g)
{
    // The sine's size is the share of the way from start to p1. With start (r, r) and p1 (0, r)
    // only the width changes: full at g = 0, zero at a quarter turn.
    const double s = std::fabs(std::sin(g));
    for (int i = 0; i < 2; ++i)
        out[i] = static_cast<float>(start[i] + (slot.p1[i] - start[i]) * s);
}

} // namespace

bool TweenPetalSettle(float* out, const float* start, double t, double duration, const TweenSlot& slot)
{
    const float x = fraction(t, duration);
    // The sway is taken at a held time while the petal bursts out and again once it lies down.
    // Holding it at the phase limits keeps x continuous where the fall begins and ends, and stops
    // a landed petal from sliding.
    double held = t;
    if (x < 0.15f) {
        // The square root makes the burst quick at first: at x = 0.0375, a quarter of this phase,
        // the petal is already halfway to p1.
        lerp3(out, start, slot.p1, std::sqrt(static_cast<double>(x) / 0.15));
        held = 0.15 * duration;
    } else if (x < 0.6f) {
        // The power 1.5 starts the fall from rest and speeds it up: halfway through the phase, at
        // x = 0.375, about 0.35 of the way is done.
        lerp3(out, slot.p1, slot.p2, std::pow((static_cast<double>(x) - 0.15) / 0.45, 1.5));
    } else {
        std::memcpy(out, slot.p2, 3 * sizeof(float));
        held = 0.6 * duration;
    }
    out[0] = static_cast<float>(out[0] + sway(slot, held));
    return true;
}

bool TweenPetalFall(float* out, const float* start, double t, double duration, const TweenSlot& slot)
{
    const float x = fraction(t, duration);
    double held = t;
    if (x < 0.25f) {
        // 4x is x / 0.25, so p1 is reached just as the fall begins; p2 is reached only at the end
        // of the life, with no resting phase.
        lerp3(out, start, slot.p1, std::sqrt(4.0 * static_cast<double>(x)));
        held = 0.25 * duration;
    } else {
        lerp3(out, slot.p1, slot.p2, std::pow((static_cast<double>(x) - 0.25) / 0.75, 1.5));
    }
    out[0] = static_cast<float>(out[0] + sway(slot, held));
    return true;
}

bool TweenPetalFlipSettle(float* out, const float* start, double t, double duration, const TweenSlot& slot)
{
    const float x = fraction(t, duration);
    if (x >= 0.6f) {
        // A landed petal shows its full starting size, whatever angle the turn had reached.
        out[0] = start[0];
        out[1] = start[1];
        return true;
    }
    const double f = slot.p2[0], w = slot.p2[1];
    // The angle stays at the tilt f during the burst, then gains w evenly and reaches f + w at x =
    // 0.6.
    flip(out, start, slot, x < 0.15f ? f : f + w * (static_cast<double>(x) - 0.15) / 0.45);
    return true;
}

bool TweenFlutter(float* out, const float* start, double t, double duration, const TweenSlot& slot)
{
    const float x = fraction(t, duration);
    const double f = slot.p2[0], w = slot.p2[1];
    flip(out, start, slot, x < 0.25f ? f : f + w * (static_cast<double>(x) - 0.25) / 0.75);
    return true;
}

namespace efEffect {

using namespace kit;

CSakura::CSakura(const wchar_t* texture, const float* centre, std::uint32_t colour, float spread, int count,
                 float groundHeight, int kind, bool settle, double lifetimeScale, double startDelay, float petalSize)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_texture(texture ? texture : L""), m_lifetimeScale(lifetimeScale),
      m_petalSize(petalSize), m_colour(colour), m_spread(spread), m_count(count), m_groundHeight(groundHeight),
      m_kind(kind), m_settle(settle)
{
    std::memcpy(m_centre, centre, sizeof m_centre);
    m_elapsed = -startDelay;
}

void CSakura::Petal()
{
    static const float kUp[3] = {0.0f, 1.0f, 0.0f};
    const double life = uniform_real_double({0.9, 1.1}) * m_lifetimeScale;
    const float a = kTwoPi * DrawTurn();
    const float b = kTwoPi * DrawTurn();
    // The horizontal part has length 0.7 for every a and y is never negative, so the direction
    // can't be zero and points at most about 55 degrees above the horizontal.
    const float raw[3] = {0.7f * Cos(a), std::fabs(Sin(b)), 0.7f * Sin(a)};
    float v[3];
    NormalizeOrUp(v, raw);
    const float s[3] = {m_centre[0] + v[0], m_centre[1] + v[1], m_centre[2] + v[2]};
    const float r = rand_range_float(0.75f, 1.25f) * m_petalSize;
    const float e = kTwoPi * DrawTurn();
    const BillboardParams p = Params(s, r, r, m_colour, e);
    auto* petal = static_cast<CPrimitive*>(
        AdoptChild(new CPrimitive(&p, m_kind, false, kUp, 0, life), m_texture.empty() ? nullptr : m_texture.c_str()));
    if (!petal)
        return;
    const float d = rand_range_float(0.6f, 0.9f) * m_spread;
    // The burst goes 0.91 d sideways and the landing point lies at 1.3 d, so petals keep drifting
    // outward as they fall. With d = 2 and a level v they are 1.82 and 2.6 from the start.
    const float burst[3] = {s[0] + d * 0.91f * v[0], s[1] + d * 0.7f * v[1], s[2] + d * 0.91f * v[2]};
    const float end[3] = {s[0] + 1.3f * d * v[0], m_groundHeight, s[2] + 1.3f * d * v[2]};
    const std::int32_t k = rand_range_int(0, 2147483647) % 100;
    // A draw of 0.5 gives no turn, and a draw of 0 gives -8 pi, four full turns backwards.
    const float w = static_cast<float>(kPi) * (16.0f * DrawUnit() - 8.0f);
    const float f = static_cast<float>(kPi) * (0.6f * DrawUnit() - 0.3f);
    TweenSlot& move = petal->m_tweens[kTweenPosition];
    move.Set(m_settle ? TweenPetalSettle : TweenPetalFall, nullptr, burst, 3, end, 3);
    move.number = k;
    const float flat[2] = {0.0f, r};
    const float turn[2] = {f, w};
    petal->m_tweens[kTweenSize].Set(m_settle ? TweenPetalFlipSettle : TweenFlutter, EaseLinear, flat, 2, turn, 2);
    Fade(petal, 0.0f, 0.9f);
}

bool CSakura::Update(double dt)
{
    for (std::uint64_t n = Every(0.01, dt); n > 0; --n)
        for (int i = 0; i < 10; ++i) {
            Petal();
            // Attempts are counted, even when the petal was refused, so the effect still ends. A
            // count of 25 stops after the fifth petal of the third step.
            if (++m_made >= m_count)
                return false;
        }
    return true;
}

} // namespace efEffect

void SpawnPetalFall(const wchar_t* texture, const float* centre, std::uint32_t colour, float spread, int count,
                    float groundHeight, int kind, double lifetimeScale, double startDelay, float petalSize)
{
    new efEffect::CSakura(texture, centre, colour, spread, count, groundHeight, kind, false, lifetimeScale, startDelay,
                          petalSize);
}

void SpawnLeafHealing(const float* position, float scale, float height)
{
    SpawnAreaHealing(position, scale, height);
    const float centre[3] = {position[0], position[1] + 0.7f * height, position[2]};
    const int count = RequestCount(9.0f * scale, 0, kPetalCountCap);
    // The falls start 0.2 s apart and use the foot of the heal as ground. A petal lives 2.7 to 3.3
    // s and lies still from 0.6 of that time.
    for (int i = 0; i < 3; ++i)
        new efEffect::CSakura(L"leaf00", centre, 0xD2FFFFFFu, 1.26f * scale, count, position[1], 2, true, 3.0, 0.2 * i,
                              0.5f);
}
