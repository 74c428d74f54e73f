// Hit flashes, sparkles, streaks, bursts, rings, blood and slashes.
#include "effect/visual/builders.h"

#include "effect_engine/draw_context.h"
#include "effect_engine/effect_math.h"
#include "effect_engine/effect_sound.h"
#include "effect_engine/primitive.h"
#include "effect_engine/spawn_request.h"
#include "effect_engine/vertex_mgr.h"
#include "effect/visual/builder_kit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace efEffect::kit;
using efEffect::AdoptChild;
using efEffect::DrawUnit;

namespace {

// Index 1..6 from a float truncated toward zero; 0 for any other (the default rows).
int colour_type(float value)
{
    // The range test has to come before the cast, because converting a NaN or an out-of-range
    // float to int is undefined. Fractions drop, so 6.9 gives 6 while 7.0 gives 0. The result
    // always lies in 0..6, which angled_colours relies on.
    if (!std::isfinite(value) || value < 1.0f || value >= 7.0f)
        return 0;
    return static_cast<int>(value);
}

// Halves only the top byte and leaves the colour bits alone: 0xF0C83232 becomes 0x78C83232. An odd
// alpha rounds down, so 0xFF gives 0x7F.
std::uint32_t half_alpha(std::uint32_t colour) { return WithAlpha(colour, (colour >> 24) >> 1); }

// A kind-5 hit billboard: no depth test, the start delay applied.
CBillboard* hit_billboard(const wchar_t* texture, const BillboardParams& p, double lifetime, double delay)
{
    // AdoptChild can hand back null, and that null is passed on, so callers test the result before
    // adding tweens.
    CBillboard* b = AdoptChild(new CBillboard(&p, 5, lifetime), texture);
    if (b) {
        b->m_zEnable = false;
        // The delay is stored as negative elapsed time: with a delay of 0.2 the clock starts at
        // -0.2 and has to run 0.2 before it reaches zero.
        b->m_elapsed = -delay;
    }
    return b;
}

// One layer of SpawnShineFlash. There is no Fade call: the end colours used in this file, such as
// 0x00C83232, have a zero alpha byte, so the colour tween also takes the layer to transparent. The
// tween is given four floats starting at end.r, so r must stay the first of four adjacent
// components.
void shine_part(const wchar_t* texture, const float* position, float size, std::uint32_t colour, float angle,
                const EffectColor& end, double lifetime, double delay)
{
    const BillboardParams p = Params(position, size, size, colour, angle);
    if (CBillboard* b = hit_billboard(texture, p, lifetime, delay))
        b->m_tweens[kTweenColor].Set(TweenLerpColor, EaseLinear, &end.r, 4);
}

// The sixteen sparks of the sparkles, width w = span r + base.
void sparkle_sparks(const float* position, std::uint32_t colour, float size, float span, float base, double delay)
{
    // Width ignores size, while speed follows it. With span 0.3 and base 0.2, draws of 0 and 1
    // give widths of 0.2 and 0.5 for a small and a large sparkle alike. A failed adoption skips
    // that one spark and the loop carries on.
    for (int i = 0; i < 16; ++i) {
        const double life = 0.15000000000000002 * Random01() + 0.35;
        const float w = span * DrawUnit() + base;
        const BillboardParams p = Params(position, w, w, colour);
        CBillboard* b = AdoptChild(new CBillboard(&p, 5, life), L"ball_03");
        if (!b)
            continue;
        // Speed factor from 0.6 to 1.2 times size. The direction is random, and the added 1.8 *
        // size on y biases the spray upward. Gravity stays at -20 whatever the size, so a larger
        // sparkle flies further before the pull tells.
        const float v = (0.6f * DrawUnit() + 0.6f) * size;
        float n[3];
        RandomDirection(n);
        const float velocity[3] = {n[0] * 2.5f * v, n[1] * 2.5f * v + 1.8f * size, n[2] * 2.5f * v};
        const float gravity[3] = {0.0f, -20.0f, 0.0f};
        Ballistic(b, EaseSqrt, velocity, gravity);
        Fade(b, 0.2f, 0.8f);
        b->m_zEnable = false;
        b->m_elapsed = -delay;
    }
}

enum class StreakPlane { vertical, horizontal };

// Scatters thin streaks around position. The angle a gives the direction (sin a, cos a), laid in
// the XY plane for vertical and in XZ for horizontal, and the same direction serves for the travel
// and the alignment axis. f scales only the thin extent; the long one comes from size.
void streaks(StreakPlane plane, const float* position, std::uint32_t colour, float size, int count, float f,
             double lifetime, double delay)
{
    for (int i = 0; i < count; ++i) {
        const float a = kTwoPi * DrawUnit();
        const float q = (0.40000004f * DrawUnit() + 0.8f) * size;
        const BillboardParams p = Params(position, 0.21f * q * f, 0.0f, colour, a);
        // AdoptChild returns the base pointer, so the result is cast back to the type just
        // created; a null stays null through the cast. The primitive lives for 0.35 of the
        // lifetime passed in, so 0.8 becomes 0.28.
        auto* prim =
            static_cast<CPrimitive*>(AdoptChild(new CPrimitive(&p, 5, false, nullptr, 0, 0.35 * lifetime), L"hit2"));
        if (!prim)
            continue;
        // The streak starts with zero length and stretches to q, between 0.8 and 1.2 times size,
        // while its thickness falls from 0.21 to 0.07 of q * f, a third of what it was.
        Grow(prim, EaseLinear, 0.07f * q * f, q);
        // d is negative, so the streak travels against its axis. With size 1, a = 0 and the
        // vertical plane, the axis is (0, 1, 0) and the end point lies 1.2 to 1.8 below position.
        const float d = (-1.2f - 0.5999999f * DrawUnit()) * size;
        const float s = Sin(a), c = Cos(a);
        const bool up = plane == StreakPlane::vertical;
        const float to[3] = {position[0] + s * d, position[1] + (up ? c * d : 0.0f), position[2] + (up ? 0.0f : c * d)};
        MoveTo(prim, EaseLinear, to);
        Fade(prim, 0.0f, 0.7f);
        prim->m_zEnable = false;
        // A random extra wait of up to 0.05 * lifetime keeps the streaks from starting in step;
        // for a lifetime of 0.8 that is at most 0.04 on top of the delay.
        prim->m_elapsed = -(delay + 0.05 * lifetime * Random01());
        // The axis has unit length in both planes, since its two nonzero slots hold the sine and
        // cosine of one angle.
        prim->m_axis[0] = s;
        prim->m_axis[1] = up ? c : 0.0f;
        prim->m_axis[2] = up ? 0.0f : c;
        prim->m_alignToAxis = prim->m_faceCamera = true;
    }
}

// Like streaks, but the directions come from RandomDirection instead of one plane. Beware of the
// two scales: lengthScale sets the extent that shrinks to a third, while widthScale sets both the
// extent that grows from zero and the distance travelled. With lengthScale 0.1 and widthScale 1,
// the first starts at 0.14 to 0.21 and the second ends at 0.4 to 0.6.
void burst(const wchar_t* texture, const float* position, std::uint32_t colour, float lengthScale, float widthScale,
           int count, double lifetime, double delay)
{
    for (int i = 0; i < count; ++i) {
        const float a = kTwoPi * DrawUnit();
        const float length = (0.6999999f * DrawUnit() + 1.4f) * lengthScale;
        const float width = (0.20000002f * DrawUnit() + 0.4f) * widthScale;
        const BillboardParams p = Params(position, length, 0.0f, colour, a);
        auto* prim =
            static_cast<CPrimitive*>(AdoptChild(new CPrimitive(&p, 5, false, nullptr, 0, 0.35 * lifetime), texture));
        if (!prim)
            continue;
        Grow(prim, EaseLinear, length / 3.0f, width);
        // As d is negative, the primitive moves opposite to n, the direction later copied into its
        // axis, by 1.2 to 1.8 times widthScale.
        const float d = (-1.2f - 0.5999999f * DrawUnit()) * widthScale;
        float n[3];
        RandomDirection(n);
        const float to[3] = {position[0] + d * n[0], position[1] + d * n[1], position[2] + d * n[2]};
        MoveTo(prim, EaseLinear, to);
        Fade(prim, 0.0f, 0.8f);
        prim->m_zEnable = false;
        prim->m_elapsed = -(delay + 0.05 * lifetime * Random01());
        // The byte count is taken from m_axis, so n must be at least as large; enlarging m_axis
        // would make this read past the three floats of n.
        std::memcpy(prim->m_axis, n, sizeof prim->m_axis);
        prim->m_alignToAxis = prim->m_faceCamera = true;
    }
}

// Twelve drops at one point, each turned by its own random angle, plus one central sprite when
// splash is set. Nothing here moves by position; the drops shift through their pivot instead.
void blood(const float* position, float size, bool splash)
{
    // Builds one animated sprite that grows to grown in both extents. It returns null when
    // adoption fails, so the caller can add further tweens only to a live one.
    auto sprite = [&](const float* at, float q, float angle, float pivot, std::uint32_t first, float grown,
                      double delay) {
        BillboardParams p = Params(at, q, q, 0xFFFFFFFFu, angle);
        p.pivot[1] = pivot;
        auto* s = new CBBSprite(&p, 2, 0.5);
        // The sheet is set up through s before adoption; from then on only b is used, because it
        // may be null. Cells of 0.25 in four columns and four rows cover the whole texture, and
        // the animation lasts 0.5, the same as the sprite.
        SpriteSheetAnim& anim = s->m_anim;
        anim.mode = 2;
        anim.duration = 0.5;
        anim.cellWidth = anim.cellHeight = 0.25f;
        anim.columns = anim.rows = 4;
        anim.frameCount = 4;
        anim.firstFrame = first;
        anim.ease = EaseLinear;
        CBillboard* b = AdoptChild(s, L"blood_00");
        if (!b)
            return b;
        Grow(b, EaseLinear, grown, grown);
        Fade(b, 0.1f, 0.8f);
        b->m_zEnable = false;
        b->m_elapsed = -delay;
        return b;
    };
    for (int i = 0; i < 12; ++i) {
        const float q = (0.3f * DrawUnit() + 0.3f) * size;
        const float a = kTwoPi * DrawUnit();
        // Picks which run of four frames a drop plays. A splash alternates, giving six drops from
        // frame 4 and six from frame 12. A spray uses frame 4 only for i = 0, 4 and 8, so nine of
        // its twelve start at 12.
        const std::uint32_t first = splash ? (i % 2 ? 12u : 4u) : (i % 4 ? 12u : 4u);
        // Starts are 0.005 apart, so the last drop begins at 0.055. Each one doubles in size while
        // the second pivot component runs from 0.9 to 1.1.
        if (CBillboard* b = sprite(position, q, a, 0.9f, first, 2.0f * q, 0.005 * i)) {
            const float pivot[2] = {0.0f, 1.1f};
            b->m_tweens[kTweenPivot].Set(TweenLerpVec2, EaseLinear, pivot, 2);
        }
    }
    // The centre sprite is unrotated, starts at once and uses the run from frame 0, which the
    // drops leave alone.
    if (splash)
        sprite(position, 0.9f * size, 0.0f, 0.0f, 0, 1.8f * size, 0.0);
}

// Shared recipe of the presets: a flash set, a ball burst and, optionally, outer streaks.
// flash_streaks controls the two lines inside the flash set, while streak is the colour of the
// twelve outer ones; a streak of 0 means none, so it can't be used as a colour. c1 tints the bar
// and c2 the glows.
void hit_preset(const float* p, float s, float angle, std::uint32_t c1, std::uint32_t c2, float scale, bool flash_streaks,
                std::uint32_t ball, float ball_length, float ball_size, int balls, std::uint32_t streak, double delay)
{
    SpawnHitFlashSet(p, c1, s, angle, c2, scale, flash_streaks, delay);
    SpawnBallBurst(p, ball, ball_length, ball_size, balls, 0.6, delay);
    if (streak)
        SpawnHitStreaks(p, streak, 1.2f * s, 12, 0.5f, 0.8, delay);
}

// No bounds check is made here: type must already be 0..6, as colour_type guarantees. Within a row
// the two colours share their RGB and differ in alpha, the fainter going to a and the stronger to
// b.
void angled_colours(int type, std::uint32_t& a, std::uint32_t& b)
{
    static constexpr std::uint32_t kSets[7][2] = {{0x786464C8u, 0xC86464C8u}, {0xB4C83232u, 0xFFC83232u},
                                                  {0xB43232C8u, 0xFF3232C8u}, {0x7864F064u, 0xC864F064u},
                                                  {0x64969632u, 0xC8969632u}, {0xA0643296u, 0xF0643296u},
                                                  {0x6EC86432u, 0xDCC86432u}};
    static_assert(sizeof kSets / sizeof kSets[0] == 7);
    a = kSets[type][0];
    b = kSets[type][1];
}

} // namespace

// Types outside 1..6 fall back to row 0, which holds the same colour as row 6. The assert keeps
// the table in step with the highest index the test lets through.
std::uint32_t SparkleColorByType(int type)
{
    static constexpr std::uint32_t kColours[] = {0xC8C86432u, 0xC8C85032u, 0xC86464C8u, 0xC832C832u,
                                                 0xC8969632u, 0xC8643296u, 0xC8C86432u};
    static_assert(sizeof kColours / sizeof kColours[0] == 7);
    return kColours[type >= 1 && type <= 6 ? type : 0];
}

// These entries have a zero alpha byte, which is harmless because SpawnShineFlash puts its own
// alpha on each layer.
std::uint32_t ShineColorByType(int type)
{
    static constexpr std::uint32_t kColours[] = {0xC86432u, 0xC85032u, 0x6464C8u, 0x32C832u,
                                                 0x969632u, 0xC86496u, 0xC86432u};
    static_assert(sizeof kColours / sizeof kColours[0] == 7);
    return kColours[type >= 1 && type <= 6 ? type : 0];
}

// End colours with zero alpha, so the shine fades out as it changes. Types 4 and 6 end on the RGB
// they start with in ShineColorByType, so there only the alpha changes; type 3 also darkens, from
// 0x32C832 to 0x145014.
std::uint32_t ShineEndColorByType(int type)
{
    static constexpr std::uint32_t kColours[] = {0xC85032u, 0xC83232u, 0x3232C8u, 0x145014u,
                                                 0x969632u, 0x28143Cu, 0xC86432u};
    static_assert(sizeof kColours / sizeof kColours[0] == 7);
    return kColours[type >= 1 && type <= 6 ? type : 0];
}

float EaseQuickRise30(double t) { return t < 0.3 ? static_cast<float>(std::sqrt(std::sqrt(t / 0.3))) : 1.0f; }

// Stacks three layers at one point: a mid-sized shine, a wide faint one turned by 0.1, and a small
// bright ball as the core. The alpha of colour is replaced by 200, 100 and 240, so only its RGB
// matters.
void SpawnShineFlash(const float* position, std::uint32_t colour, float size, std::uint32_t endColour,
                     double lifetime, double startDelay)
{
    const EffectColor end = EffectColor::FromARGB(endColour);
    shine_part(L"shine_00", position, 0.6f * size, WithAlpha(colour, 200), 0.0f, end, lifetime, startDelay);
    shine_part(L"shine_00", position, 1.4f * size, WithAlpha(colour, 100), 0.1f, end, lifetime, startDelay);
    shine_part(L"ball_03", position, 0.4f * size, WithAlpha(colour, 240), 0.0f, end, lifetime, startDelay);
}

// colour reaches the sparks only; the shine keeps its fixed orange whatever is passed.
void SpawnBallSparkle(const float* position, std::uint32_t colour, float size, std::uint32_t, double startDelay)
{
    sparkle_sparks(position, colour, size, 0.3f, 0.2f, startDelay);
    SpawnShineFlash(position, 0xC86432u, size, 0x00C83232u, 0.2, startDelay);
}

void SpawnColorSparkle(const float* position, std::uint32_t sparkColour, float size, std::uint32_t shineColour,
                       std::uint32_t shineEndColour)
{
    sparkle_sparks(position, sparkColour, size, 0.25f, 0.25f, 0.0);
    SpawnShineFlash(position, shineColour, size, shineEndColour, 0.2, 0.0);
    // A size of exactly 3.0 still takes the first sound; anything larger takes the second.
    PlayEffectSound(size <= 3.0f ? L"sb002" : L"sb000", 100, 0.0);
}

void SpawnTypedSparkle(const EffectSpawnRequest& request)
{
    // One index is used for all three tables, so the spark, shine and end colours come from the
    // same row. A param1 of 3.7 selects row 3 in each.
    const int type = colour_type(request.param1);
    SpawnColorSparkle(request.position, SparkleColorByType(type), request.scale, ShineColorByType(type),
                      ShineEndColorByType(type));
}

// lengthFactor arrives in streaks as f, which scales the thin extent. To make the streaks longer,
// raise size, which also sends them further.
void SpawnHitStreaks(const float* position, std::uint32_t colour, float size, int count, float lengthFactor,
                     double lifetime, double startDelay)
{
    streaks(StreakPlane::vertical, position, colour, size, count, lengthFactor, lifetime, startDelay);
}

void SpawnHitBillboards(const float* position, std::uint32_t colour, float size, int count, float lengthFactor,
                        double lifetime, double startDelay)
{
    streaks(StreakPlane::horizontal, position, colour, size, count, lengthFactor, lifetime, startDelay);
}

// size is clamped to 1.5..4.5 for the ball width only; speed and gravity use the raw value. Unlike
// the sparkles, the balls take no start delay.
void SpawnBallScatter(const float* position, std::uint32_t colour, float size)
{
    const float s = std::clamp(size, 1.5f, 4.5f);
    // Gravity weakens for sizes below 4: size 4 or more gives -33, size 3 gives -23 and size 1
    // gives -3. The pull is downward only for sizes above 0.7.
    const float gravity = -(33.0f - std::max(0.0f, 10.0f * (4.0f - size)));
    for (int i = 0; i < 16; ++i) {
        const double life = 0.09999999999999998 * Random01() + 0.25;
        const float w = (0.06999999f * DrawUnit() + 0.05f) * s;
        const BillboardParams p = Params(position, w, w, colour);
        CBillboard* b = AdoptChild(new CBillboard(&p, 5, life), L"ball_03");
        if (!b)
            continue;
        const float v = (0.6f * DrawUnit() + 0.6f) * size;
        float n[3];
        RandomDirection(n);
        const float velocity[3] = {n[0] * 3.0f * v, n[1] * 3.0f * v + 3.0f * size, n[2] * 3.0f * v};
        const float acceleration[3] = {0.0f, gravity, 0.0f};
        Ballistic(b, EaseSqrt, velocity, acceleration);
        Fade(b, 0.2f, 0.8f);
        b->m_zEnable = false;
    }
}

void SpawnHitBurst(const float* position, std::uint32_t colour, float length, float size, std::uint32_t,
                   double lifetime, double startDelay)
{
    burst(L"hit2", position, colour, length, size, 12, lifetime, startDelay);
}

// Rescales its arguments before the shared burst. With length 0.15 and size 1.1, as the presets
// pass for s = 1, burst receives 0.075 and 1.87, giving thin balls that stretch and travel far.
void SpawnBallBurst(const float* position, std::uint32_t colour, float length, float size, int count,
                    double lifetime, double startDelay)
{
    burst(L"ball_03", position, colour, length * 0.5f, size * 1.7f, count, lifetime, startDelay);
}

// shine enlarges only the two shine flashes, not the rings. Ring i of both textures starts at the
// same moment, 0.05 after the pair before it, so the loops must keep the same delay formula. With
// rings at 0 only the shine is drawn.
void SpawnRingFlash(const float* position, std::uint32_t colour, float size, int rings, float shine,
                    double startDelay)
{
    SpawnShineFlash(position, 0xC86432u, 1.5f * size * shine, 0x00C83232u, 0.2, startDelay);
    SpawnShineFlash(position, 0xC86432u, 2.0f * size * shine, 0x00C83232u, 0.2, startDelay);
    const std::uint32_t ring = half_alpha(colour);
    for (int i = 0; i < rings; ++i)
        if (CBillboard* b = SpawnBillboard(L"circle_11", position, 0.3, 1.5f * size, ring, 5))
            b->m_elapsed = -(startDelay + 0.05 * i);
    for (int i = 0; i < rings; ++i)
        if (CBillboard* b = SpawnBillboard(L"circle_30", position, 0.3, 2.8f * size, ring, 5))
            b->m_elapsed = -(startDelay + 0.05 * i);
}

void SpawnDoubleRing(const float* position, std::uint32_t colour, float size, double startDelay)
{
    for (int i = 0; i < 2; ++i)
        if (CBillboard* b = SpawnBillboard(L"circle_11", position, 0.4, 1.5f * size, half_alpha(colour), 5))
            b->m_elapsed = -(startDelay + 0.05 * i);
}

void SpawnScatterHit(const float* position, float size)
{
    SpawnBallScatter(position, 0xC8C86432u, size);
    SpawnRingFlash(position, 0xF0C83232u, size, 2, 1.4f, 0.0);
    SpawnHitStreaks(position, 0xF0C83232u, 1.2f * size, 12, 1.0f, 0.8, 0.0);
}

// The balls get 1.5 times size, so their gravity reaches its full -33 once size is about 2.67,
// sooner than in SpawnScatterHit.
void SpawnScatterRing(const float* position, float size)
{
    SpawnBallScatter(position, 0xC8C86432u, 1.5f * size);
    SpawnRingFlash(position, 0xF0C85032u, size, 1, 1.4f, 0.0);
}

void SpawnBurstHit(const float* position, float size)
{
    SpawnHitBurst(position, 0xC8C86432u, 0.1f, size, 0, 1.0, 0.0);
    SpawnShineFlash(position, 0xC86432u, 1.5f * size, 0x00C83232u, 0.2, 0.0);
    SpawnShineFlash(position, 0xC86432u, 2.0f * size, 0x00C83232u, 0.2, 0.0);
    SpawnHitStreaks(position, 0xF0C83232u, 1.2f * size, 12, 1.0f, 0.8, 0.0);
}

void SpawnShineHitBurst(const float* position, float size)
{
    SpawnHitBurst(position, 0xC8C83232u, 0.15f, 1.4f * size, 0, 0.6, 0.0);
    SpawnShineFlash(position, 0xC86432u, 1.5f * size, 0x00C83232u, 0.2, 0.0);
    SpawnShineFlash(position, 0xC86432u, 2.0f * size, 0x00C83232u, 0.2, 0.0);
}

// A bar that thins to nothing as it stretches to 5 * size, three glows growing over it and, if
// asked, two trailing lines. scale lengthens the glows along one extent and thickens the bar and
// lines; angle turns the whole set together.
void SpawnHitFlashSet(const float* position, std::uint32_t colour1, float size, float angle, std::uint32_t colour2,
                      float scale, bool withStreaks, double startDelay)
{
    const BillboardParams bar = Params(position, 0.3f * size * scale, 0.0f, colour1, angle);
    if (CBillboard* b = hit_billboard(L"ball_03", bar, 0.2, startDelay)) {
        Grow(b, EaseLinear, 0.0f, 5.0f * size);
        Fade(b, 0.1f, 0.7f);
    }
    // Only 0.3 of the part of scale above 1 reaches the other glow extent, so the glows become
    // oblong: scale 2 gives x = 1.3, and the largest glow at size 1 ends at 1.56 by 2.4. For scale
    // 1 or less, x stays at 1.
    const float x = scale > 1.0f ? (scale - 1.0f) * 0.3f + 1.0f : 1.0f;
    const struct {
        const wchar_t* texture;
        float factor;
    } glows[] = {{L"ball_02", 0.4f}, {L"ball_02", 0.9f}, {L"hit1", 1.2f}};
    for (const auto& glow : glows) {
        const BillboardParams p = Params(position, 0.0f, 0.0f, colour2, angle);
        if (CBillboard* b = hit_billboard(glow.texture, p, 0.2, startDelay)) {
            Grow(b, EaseSqrt, glow.factor * size * x, glow.factor * size * scale);
            Fade(b, 0.0f, 0.7f);
        }
    }
    if (!withStreaks)
        return;
    const float s = 1.5f * size, length = 0.2f * s * scale;
    for (int i = 0; i < 2; ++i) {
        BillboardParams p = Params(position, length, 0.0f, half_alpha(colour2), angle);
        // The pivots of 2.5 and 3.0 set the two lines apart from each other, and the second also
        // starts 0.05 later.
        p.pivot[1] = 2.5f + 0.5f * static_cast<float>(i);
        if (CBillboard* b = hit_billboard(L"hit2", p, 0.2, startDelay + 0.05 * i)) {
            Grow(b, EaseLinear, length / 3.0f, s);
            Fade(b, 0.0f, 0.7f);
        }
    }
}

void SpawnHitPresetOrange(const float* p, float s, float angle)
{
    hit_preset(p, s, angle, 0xA0C85032u, 0xDCC85032u, 1.2f, true, 0x8CC86432u, 0.15f, 1.1f * s, 8, 0, 0.0);
}

void SpawnHitPresetOrangeStreaks(const float* p, float s, float angle, double startDelay)
{
    hit_preset(p, s, angle, 0xA0C85032u, 0xDCC85032u, 1.2f, true, 0x8CC86432u, 0.15f, 1.1f * s, 8, 0xF0C85032u,
               startDelay);
}

// The only preset that turns off the flash set's own lines while keeping the outer streaks. Its
// scale of 2 gives the most oblong glows of the five.
void SpawnHitPresetPink(const float* p, float s, float angle)
{
    hit_preset(p, s, angle, 0x78DC4669u, 0xC8DC4669u, 2.0f, false, 0x8CC86496u, 0.3f, 1.1f * s, 6, 0xF0C83232u, 0.0);
}

void SpawnHitPresetBlueSmall(const float* p, float s, float angle)
{
    hit_preset(p, s, angle, 0x8C5A5AE6u, 0xC85A5AE6u, 1.0f, true, 0x8C6464C8u, 0.15f, 0.8f * s, 4, 0, 0.0);
}

void SpawnHitPresetBlue(const float* p, float s, float angle)
{
    hit_preset(p, s, angle, 0x8C5A5AE6u, 0xC85A5AE6u, 1.0f, true, 0x8C6464C8u, 0.15f, 1.1f * s, 8, 0xF03232C8u, 0.0);
}

// The three glows of SpawnHitFlashSet with no bar, lines or angle, and with equal extents, as a
// scale of 1 would give there.
void SpawnBallHitFlash(const float* position, std::uint32_t colour, float size, double startDelay)
{
    const struct {
        const wchar_t* texture;
        float factor;
    } glows[] = {{L"ball_02", 0.4f}, {L"ball_02", 0.9f}, {L"hit1", 1.2f}};
    for (const auto& glow : glows) {
        const BillboardParams p = Params(position, 0.0f, 0.0f, colour);
        if (CBillboard* b = hit_billboard(glow.texture, p, 0.2, startDelay)) {
            Fade(b, 0.0f, 0.7f);
            Grow(b, EaseSqrt, glow.factor * size, glow.factor * size);
        }
    }
}

void SpawnBloodSpray(const float* position, float size) { blood(position, size, false); }
void SpawnBloodSplash(const float* position, float size) { blood(position, size, true); }

// Runs opposite to the lines of SpawnHitFlashSet: the long extent collapses from s to 0.1 * s
// while the thin one triples. The pivots are negative here, where those are positive.
void SpawnSlashLines(const float* position, float size, float angle, float lengthFactor, double lifetime)
{
    const float s = 1.5f * size, length = 0.2f * s * lengthFactor;
    for (int i = 0; i < 2; ++i) {
        BillboardParams p = Params(position, length / 3.0f, s, 0xC8C85032u, angle);
        p.pivot[1] = -2.0f - 0.1f * static_cast<float>(i);
        if (CBillboard* b = hit_billboard(L"hit2", p, lifetime, 0.02 * i)) {
            Grow(b, EaseLinear, length, 0.1f * s);
            Fade(b, 0.1f, 0.9f);
        }
    }
}

void SpawnCrossSlash(const float* position, float size, float angle)
{
    const EffectViewCamera camera = CurrentEffectCamera();
    // The height difference is dropped so the slashes stand upright however the camera is pitched.
    // A camera looking straight up or down leaves a zero vector, and +Z then serves as the view
    // direction.
    const effect_math::Vec3 view = effect_math::NormalizeOr(
        {camera.at.x - camera.eye.x, 0.0f, camera.at.z - camera.eye.z}, {0, 0, 1});
    const D3DMATRIX turn = effect_math::RotationBetween({0, 0, 1}, view);
    float o[3] = {0, 0, 0};
    // The second pass adds half a turn, which negates the offset. It therefore covers the same
    // three points with the slashes facing the other way.
    for (int k = 0; k < 2; ++k) {
        const float beta = angle + (k ? kPi : 0.0f);
        const effect_math::Vec3 side =
            effect_math::TransformNormal({Sin(beta - 1.2566371f), Cos(beta - 1.2566371f), 0.0f}, turn);
        o[0] = side.x * 0.6f * size;
        o[1] = side.y * 0.6f * size;
        o[2] = side.z * 0.6f * size;
        const float before[3] = {position[0] - o[0], position[1] - o[1], position[2] - o[2]};
        const float after[3] = {position[0] + o[0], position[1] + o[1], position[2] + o[2]};
        SpawnSlashLines(before, size, beta, 1.2f, 0.2);
        SpawnSlashLines(position, size, beta, 1.2f, 0.2);
        SpawnSlashLines(after, size, beta, 1.2f, 0.2);
    }
    // The follow-up waits 0.2, the lifetime of the slash lines, so it starts as the first lines
    // end.
    SpawnBallBurst(position, 0x8CC86432u, 0.15f, 1.1f * size, 8, 0.6, 0.2);
    SpawnRingFlash(position, 0xDCC85032u, size, 1, 1.1f, 0.2);
    // o still holds the offset of the second pass. Its sign doesn't matter, since the points on
    // both sides of position are used.
    const float before[3] = {position[0] - o[0], position[1] - o[1], position[2] - o[2]};
    const float after[3] = {position[0] + o[0], position[1] + o[1], position[2] + o[2]};
    for (const float* at : {before, after}) {
        SpawnShineFlash(at, 0xC86432u, 1.65f * size, 0x00C83232u, 0.2, 0.2);
        SpawnShineFlash(at, 0xC86432u, 2.2f * size, 0x00C83232u, 0.2, 0.2);
    }
}

void SpawnAngledHitFlash(const EffectSpawnRequest& request, double startDelay)
{
    std::uint32_t first, second;
    angled_colours(colour_type(request.param2), first, second);
    // An angle that is not a number draws upright rather than with corners at no place.
    float degrees = std::isfinite(request.param1) ? request.param1 : 0.0f;
    // Negative angles are brought up by one turn, then a negative rotation[0] mirrors the result:
    // 30 becomes 330, which flips the sine and keeps the cosine, so the flying streak goes to the
    // other side at the same height.
    if (degrees < 0.0f)
        degrees += 360.0f;
    if (request.rotation[0] < 0.0f)
        degrees = 360.0f - degrees;
    const float beta = degrees * 0.017453292f;
    const float* p = request.position;
    const float s = request.scale;
    const BillboardParams bar = Params(p, 0.25f * s, 0.0f, first, beta);
    if (CBillboard* b = hit_billboard(L"ball_03", bar, 0.2, startDelay)) {
        Grow(b, EaseLinear, 0.0f, 5.0f * s);
        Fade(b, 0.1f, 0.7f);
    }
    const struct {
        const wchar_t* texture;
        float factor;
    } glows[] = {{L"ball_02", 0.9f}, {L"hit1", 1.2f}};
    for (const auto& glow : glows) {
        const BillboardParams g = Params(p, 0.0f, 0.0f, second, beta);
        if (CBillboard* b = hit_billboard(glow.texture, g, 0.2, startDelay)) {
            Grow(b, EaseSqrt, glow.factor * s, glow.factor * s);
            Fade(b, 0.0f, 0.7f);
        }
    }
    const float streak = 1.5f * s;
    const BillboardParams line = Params(p, 0.15f * streak, 0.0f, second, beta);
    // Stretches to 1.5 * s while thinning to a third, and flies 4 * s along (sin, cos) of beta. z
    // is left unchanged, so the flight stays in the world XY plane.
    if (CBillboard* b = hit_billboard(L"hit2", line, 0.2, startDelay)) {
        Grow(b, EaseLinear, 0.05f * streak, streak);
        const float to[3] = {p[0] + Sin(beta) * 4.0f * s, p[1] + Cos(beta) * 4.0f * s, p[2]};
        MoveTo(b, EaseLinear, to);
        Fade(b, 0.0f, 0.7f);
    }
}

void SpawnAngledHit(const EffectSpawnRequest& request)
{
    SpawnAngledHitFlash(request, 0.0);
    PlayEffectSound(L"sb024", 100, 0.0);
}

// Three crosses start at six times size and snap down to size. EaseQuickRise30 completes in the
// first 0.3 of the tween, about 0.36 of the 1.2 lifetime, and they hold that size afterwards.
void SpawnCrossShrink(const float* position, float size)
{
    for (int i = 0; i < 3; ++i) {
        const BillboardParams p = Params(position, 6.0f * size, 6.0f * size, 0x78C85032u);
        if (CBillboard* b = hit_billboard(L"cross_01", p, 1.2, 0.1 * i)) {
            Grow(b, EaseQuickRise30, size, size);
            Fade(b, 0.01f, 1.0f);
        }
    }
    PlayEffectSound(L"ef014", 90, 0.0);
    // Uses the same 0.1 * i as the crosses, so one sound goes with each; change both together.
    for (int i = 0; i < 3; ++i)
        PlayEffectSound(L"ef044", 100, 0.1 * i);
    PlayEffectSound(L"ef109b", 100, 0.0);
}
