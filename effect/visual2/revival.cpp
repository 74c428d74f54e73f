// Revival and fortune light columns.
#include "effect/visual2/revival.h"

#include "effect_engine/draw_context.h"
#include "effect_engine/effect_math.h"
#include "effect_engine/effect_random.h"
#include "effect_engine/primitive.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/healing.h"

#include <cmath>
#include <cstring>

using namespace efEffect::kit;

namespace {

// Timed light effects that share two builders, one for a pair of light columns and one for a
// single falling cross. CRevival puts up its columns when constructed, then its update drops
// crosses for the first second, sets off the circle bursts at 1.2 s and counts smoke pairs until
// it ends. CFortune makes its columns in its first update instead, so a start delay holds them
// back too, which SpawnFortuneTrio relies on. What they spawn lives on by itself after its maker
// has ended. SpawnCrossSparkBurst uses neither class and does all its work in one call.
const float kUp[3] = {0.0f, 1.0f, 0.0f};

// One column of "effect01" standing on base, stretched to height h and scrolling by rate.
CPrimitive* light_column(const float* base, float size, float height, std::uint32_t colour, double lifetime,
                         float rate)
{
    // The column starts with no height at all; the growth set below is what makes it visible.
    BillboardParams p = Params(base, 0.5f * size, 0.0f, colour);
    p.pivot[1] = 1.0f;
    p.uv[1] = 0.01f;
    auto* column = static_cast<CPrimitive*>(
        efEffect::AdoptChild(new CPrimitive(&p, 5, true, kUp, 0, lifetime), L"effect01"));
    if (!column)
        return nullptr;
    column->m_faceCamera = true;
    Grow(column, EaseRoot4, 1.2f * size, -height);
    const float run[4] = {rate, 0.0f, rate, 0.0f};
    column->m_tweens[kTweenUV].Set(TweenVelocityVec4, EaseLinear, run, 4);
    Fade(column, 0.2f, 0.8f);
    column->m_zEnable = false;
    return column;
}

// The column pair; the tween hook gives the fortune its colour tween.
template <class Extra> void light_columns(const float* base, float size, float height, std::uint32_t colour,
                                          double lifetime, Extra extra)
{
    // The hook runs only for a column that was made, so it may use its pointer unchecked. The
    // sound below plays once for the pair, even if neither column was made.
    for (float rate : {0.5f, -0.5f})
        if (CPrimitive* column = light_column(base, size, height, colour, lifetime, rate))
            extra(column);
    PlayEffectSound(L"ef107", 100, 0.0);
}

// Clamps before converting, because the fortune's brightened channels can pass 1: red 200 gives
// 200/255 + 0.3 = 1.08, which becomes 255 instead of wrapping round.
std::uint8_t channel_byte(float x)
{
    if (x >= 1.0f)
        return 255;
    if (x <= 0.0f)
        return 0;
    return static_cast<std::uint8_t>(x * 255.0f + 0.5f);
}

// A falling, spinning, twinkling cross: k scales the size and the drop, the colour is given,
// the place drawn by the caller's routine.
template <class Colour, class Place> void falling_cross(const float* point, float size, float k, Colour colour,
                                                        Place place)
{
    const double life = 1.2 + 0.6 * Random01();
    const float s = (0.15f + 0.15f * efEffect::DrawUnit()) * k * size;
    const float g = kTwoPi * efEffect::DrawUnit();
    const std::uint32_t c = colour();
    // Both are unset until the caller's routine runs, so it must write the two of them. The radius
    // is used as given: k scales the size and the drop but not the spread.
    float phi, r;
    place(phi, r);
    const float top[3] = {point[0] + r * Cos(phi), point[1] + (5.0f + efEffect::DrawUnit()) * k * size,
                          point[2] + r * Sin(phi)};
    CBillboard* cross = efEffect::SpawnChildBillboard(5, Params(top, s, s, c, g), life, L"cross_00");
    if (!cross)
        return;
    // The cross starts 5 to 6 units of k * size above the point and falls by a separate draw of 5
    // to 6, so it ends within one such unit above or below the point's height.
    const float bottom[3] = {top[0], top[1] - (5.0f + efEffect::DrawUnit()) * k * size, top[2]};
    MoveTo(cross, EaseSquare, bottom);
    const float sign = efEffect::DrawBit() ? -1.0f : 1.0f;
    // Adds between half a turn and a full turn to the starting angle, in either direction.
    const float spin = g + sign * (kTwoPi - kPi * efEffect::DrawUnit());
    cross->m_tweens[kTweenAngle].Set(TweenLerpFloat, EaseLinear, &spin, 1);
    // The remainder is 0 to 99, so the blink's target alpha lies between 100/255 and 199/255,
    // about 0.39 to 0.78.
    const float twinkle = static_cast<float>(100u + xorshift128_next() % 100u) / 255.0f;
    cross->m_tweens[kTweenAlpha].Set(TweenLerpFloat, efEffect::EaseBlink, &twinkle, 1);
}

} // namespace

namespace efEffect {

CRevival::CRevival(float size, const float* point, int burstCount, float ringSize, bool bright)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_size(size), m_bursts(burstCount), m_ringSize(ringSize), m_bright(bright)
{
    std::memcpy(m_point, point, sizeof m_point);
    const float base[3] = {point[0], point[1] + 9.6f * size, point[2]};
    // The columns appear at construction, so a delay put on the clock afterwards holds back only
    // the work done in Update. The empty hook leaves their colour alone.
    light_columns(base, size, 6.0f * size, bright ? 0x50FFFFFFu : 0x505A5AE6u, 1.8, [](CPrimitive*) {});
}

bool CRevival::Update(double dt)
{
    const float S = m_size;
    // The crosses stop at 1.0 s, about fifty of them at one per 0.02 s; the loop catches up when a
    // step spans several beats.
    if (m_elapsed <= 1.0)
        for (std::uint64_t n = Every(0.02, dt); n > 0; --n)
            falling_cross(
                m_point, S, 1.0f, [this] { return m_bright ? 0xC86464C8u : 0xC83232C8u; },
                [S](float& phi, float& r) {
                    phi = kTwoPi * DrawTurn();
                    // Between 0.1 and 0.6 of the size from the axis, so no cross falls exactly on
                    // it.
                    r = (0.6f - 0.5f * DrawUnit()) * S;
                });
    if (OnceAt(1.2, dt)) {
        // A ring size of zero or less leaves out the white circle, and a burst count of zero
        // leaves out the bursts and their sounds. The smoke follows in either case.
        if (m_ringSize > 0.0f) {
            const float at[3] = {m_point[0], m_point[1] + 0.5f * S, m_point[2]};
            SpawnCrossCircle(at, 0xC8FFFFFFu, 1.5, 4.0f * m_ringSize, 0.0f, 0, 0.0);
        }
        for (int i = 0; i < m_bursts; ++i)
            for (int j = 0; j < 2; ++j) {
                const double q = 1.0 + 0.5 * static_cast<double>(DrawUnit());
                float d[3];
                RandomDirection(d);
                // A distance of 3 to 6 around a centre 2.5 above the point; unlike the circle's
                // size, this spread does not grow with the effect's size.
                const float k = 3.0f * (1.0f + DrawUnit());
                const float at[3] = {m_point[0] + k * d[0], m_point[1] + 2.5f + k * d[1], m_point[2] + k * d[2]};
                const float a = j == 0 ? 2.0f : 4.0f;
                // Each burst makes a small and a large circle: for a size of 1 they are 0.48 to
                // 0.72 and 0.96 to 1.44.
                const float size = (0.8f + 0.4f * DrawUnit()) * a * 0.3f * S;
                SpawnCrossCircle(at, 0xFF6464C8u, q, size, 0.7853982f, 0, 0.05 * i);
            }
        if (m_bursts > 0)
            PlaySounds({L"ef108", L"ef112"});
    }
    if (m_elapsed >= 1.2) {
        const std::uint32_t colour = m_bright ? 0x506464C8u : 0x503232C8u;
        const float at[3] = {m_point[0], m_point[1] + 0.1f, m_point[2]};
        for (std::uint64_t n = Every(0.1, dt); n > 0; --n) {
            const double life = 0.7 + 0.2 * Random01();
            const float m = (0.8f + 0.4f * DrawUnit()) * 2.5f * S;
            SpawnWindSmoke(at, colour, life, 0.4f * m, m, 5);
            SpawnWindSmoke(at, colour, life, 0.2f * m, 0.7f * m, 5);
            // Counts pairs, not single smokes. Returning from inside the loop keeps a long step
            // from making an eleventh pair. At 0.1 s apart from 1.2 s on, the effect ends at
            // roughly 2.2 s.
            if (++m_smokes >= 10)
                return false;
        }
    }
    return true;
}

CFortune::CFortune(float size, const float* point, std::uint32_t colourA, std::uint32_t colourB,
                   double columnLifetime)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_columnLifetime(columnLifetime), m_size(size), m_colourA(colourA),
      m_colourB(colourB)
{
    std::memcpy(m_point, point, sizeof m_point);
    // Unpacks red, green and blue with shifts of 16, 8 and 0 and lifts each by 0.3, so the crosses
    // are brighter than the columns. The sums may exceed 1 and are clamped when a cross is
    // coloured.
    for (int i = 0; i < 3; ++i) {
        m_brightA[i] = static_cast<float>(colourA >> (16 - 8 * i) & 0xFFu) / 255.0f + 0.3f;
        m_brightB[i] = static_cast<float>(colourB >> (16 - 8 * i) & 0xFFu) / 255.0f + 0.3f;
    }
    m_brightA[3] = static_cast<float>(colourA >> 24) / 255.0f;
    m_brightB[3] = static_cast<float>(colourB >> 24) / 255.0f;
}

bool CFortune::Update(double dt)
{
    if (!m_started) {
        m_started = true;
        // The end is measured from the moment the columns were really made, since the first update
        // after a delay may come a little past zero.
        m_columnsAt = m_elapsed;
        // The revival's measures at a quarter: 2.4 against 9.6 for the base, 1.5 against 6 for the
        // height and 0.25 for the crosses.
        const float base[3] = {m_point[0], m_point[1] + 2.4f * m_size, m_point[2]};
        const EffectColor to = EffectColor::FromARGB(m_colourB);
        light_columns(base, m_size, 1.5f * m_size, m_colourA, m_columnLifetime, [&to](CPrimitive* column) {
            column->m_tweens[kTweenColor].Set(TweenLerpColor, EaseLinear, &to.r, 4);
        });
    }
    if (m_elapsed <= 0.4)
        for (std::uint64_t n = Every(0.02, dt); n > 0; --n) {
            const float S = m_size;
            falling_cross(
                m_point, S, 0.25f,
                [this] {
                    // One draw is shared by the three channels, so the result lies on the straight
                    // line between the two brightened colours; a draw per channel would give
                    // unrelated hues.
                    const float m = DrawTurn();
                    std::uint32_t c = 0xC8000000u;
                    for (int i = 0; i < 3; ++i)
                        c |= static_cast<std::uint32_t>(channel_byte(m_brightA[i] + m * (m_brightB[i] - m_brightA[i])))
                             << (16 - 8 * i);
                    return c;
                },
                [S](float& phi, float& r) {
                    const float bound = 1.2f * S;
                    phi = kTwoPi * DrawTurn();
                    // Between 0.2 and 1.2 of the size from the axis.
                    r = bound - DrawUnit() * S;
                });
        }
    // It has nothing left to do once its crosses are made; its columns live on by themselves.
    return m_elapsed < m_columnsAt + 0.4;
}

} // namespace efEffect

void SpawnFortuneTrio(const float* point, float scale)
{
    const struct {
        // Each of the three colours is the start of one pair and the end of another.
        std::uint32_t a, b;
        double delay;
    } members[] = {{0x50C83232u, 0x50969632u, 0.0}, {0x503232C8u, 0x50C83232u, 0.3}, {0x50969632u, 0x503232C8u, 0.6}};
    for (const auto& m : members) {
        auto* fortune = new efEffect::CFortune(scale, point, m.a, m.b, 0.8);
        // Setting the clock after construction is early enough because the constructor spawns
        // nothing.
        fortune->m_elapsed = -m.delay;
    }
}

void SpawnCrossSparkBurst(const float* point, float scale)
{
    const float s = scale;
    if (CBillboard* ring = efEffect::SpawnChildBillboard(5, Params(point, 0.0f, 0.0f, 0x64FFFFFFu), 0.7, L"circle_11")) {
        Grow(ring, EaseRoot4, s, s);
        Fade(ring, 0.0f, 0.8f);
        ring->m_zEnable = false;
    }
    SpawnCrossCircle(point, 0xF0FFFFFFu, 1.25, 1.2f * s, 0.7853982f, 0, 0.0);
    const CEffectDrawContext& c = EffectDrawContext();
    // Turns straight up into the direction against the view, that is, toward the viewer.
    const D3DMATRIX turn = effect_math::RotationBetween({0, 1, 0}, {-c.viewDir.x, -c.viewDir.y, -c.viewDir.z});
    for (int i = 0; i < 32; ++i) {
        const double life = 0.7 + 0.4 * Random01();
        const float w = (0.04f + 0.04f * efEffect::DrawUnit()) * s;
        const float h = (0.8f + 0.6f * efEffect::DrawUnit()) * s;
        // Starts with zero alpha; the flickering alpha tween set below is what brings the spark
        // out.
        const BillboardParams p = Params(point, w, w, 0x00FFFFFFu);
        auto* spark = new CBBAfter(&p, 5, life);
        spark->m_afterInterval = 0.1;
        // A spark living 0.9 s leaves an image every 0.1 s, each lasting 0.3 s, so about three
        // trail behind it.
        spark->m_afterLifetime = life / 3.0;
        if (!efEffect::AdoptChild(spark, L"cross_00"))
            continue;
        float d[3];
        RandomDirection(d);
        // Taking the absolute height folds the random direction into the upper half sphere before
        // the turn, so no spark flies away from the viewer. A draw of (0, -1, 0) becomes (0, 1, 0)
        // and then points straight at the viewer.
        const effect_math::Vec3 o = effect_math::TransformNormal({h * d[0], h * std::fabs(d[1]), h * d[2]}, turn);
        const float to[3] = {point[0] + o.x, point[1] + o.y, point[2] + o.z};
        MoveTo(spark, EaseSqrt, to);
        const float alpha = 0.7f + 0.2f * efEffect::DrawUnit();
        spark->m_tweens[kTweenAlpha].Set(TweenLerpFloat, EaseFlicker, &alpha, 1);
    }
    PlayEffectSound(L"ef906", 100, 0.0);
    PlayEffectSound(L"se070", 100, 0.08);
}
