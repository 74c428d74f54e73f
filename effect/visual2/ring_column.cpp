// Ring columns.
#include "effect/visual2/ring_column.h"

#include "effect_engine/effect_random.h"
#include "effect_engine/primitive.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"

#include <cmath>

namespace {

using namespace efEffect;
using namespace efEffect::kit;

// Builds short-lived columns from two independent layers: a stack of flat turning rings and rounds
// of sparks that climb through it. The public column calls pick a ring texture and a spark count,
// while the column height stays fixed, so scale changes widths but not how tall the result is.
// Timing is set up front by giving effects a negative elapsed time, so nothing here has to be
// updated later.
constexpr float kColumnHeight = 9.0f;

// Ten rounds start 0.05 s apart, the last at 0.45 s, so the sparks keep starting for about as long
// as the rings do.
void column(const float* position, float scale, int sparksPerRound)
{
    for (int i = 0; i < 10; ++i)
        for (int k = 0; k < sparksPerRound; ++k)
            SpawnRisingSpark(position, scale, kColumnHeight, scale / 6.0f, 0.05 * i);
}

} // namespace

void SpawnRingStack(const float* position, const wchar_t* texture, float size, float height)
{
    static const float kUp[3] = {0.0f, 1.0f, 0.0f};
    for (int i = 0; i < 10; ++i) {
        // Dividing by 10 leaves the last ring one step short of the top: with height 9 it sits at
        // 8.1.
        const float at[3] = {position[0], position[1] + height * static_cast<float>(i) / 10.0f, position[2]};
        const float angle = 0.06f * static_cast<float>(i);
        const BillboardParams p = Params(at, size, size, 0x502828C8u, angle);
        auto* ring = static_cast<CPrimitive*>(AdoptChild(new CPrimitive(&p, 5, false, kUp, 0, 1.4), texture));
        if (!ring)
            continue;
        const float turned = angle + 0.4f;
        ring->m_tweens[kTweenAngle].Set(TweenLerpFloat, EaseLinear, &turned, 1);
        Fade(ring, 0.1f, 0.7f);
        ring->m_zEnable = true;
        // Negative elapsed time acts as a start delay; ring 9 waits 0.54 s, so with its 1.4 s life
        // the stack is gone after about 1.94 s.
        ring->m_elapsed = -0.06 * i;
    }
}

void SpawnRisingSpark(const float* position, float radius, float height, float size, double delay)
{
    const double life = 0.8 + 0.4 * Random01();
    const float theta = kTwoPi * DrawTurn();
    const float q = 1.0f + 0.2f * DrawUnit();
    // The square root spreads the sparks evenly over the disc instead of crowding them at the
    // centre.
    const float r = std::sqrt(DrawTurn()) * q * radius;
    const float at[3] = {position[0] + r * Cos(theta), position[1] + height / 5.0f, position[2] + r * Sin(theta)};
    CBillboard* spark = SpawnChildBillboard(5, Params(at, 0.0f, 0.0f, 0x646464C8u), life, L"ball_02");
    if (!spark)
        return;
    Grow(spark, EaseLinear, size, 4.0f * size);
    // The climb is measured from the raised start, not from the position. With height 9 and a draw
    // of 0.5 the spark starts at 1.8 and ends at 1.8 + 1.2 * 9 = 12.6.
    const float top[3] = {at[0], at[1] + (0.8f + 0.8f * DrawUnit()) * height, at[2]};
    MoveTo(spark, EaseLinear, top);
    Fade(spark, 0.1f, 0.8f);
    spark->m_zEnable = true;
    spark->m_elapsed = -delay;
}

void SpawnRingColumn(const float* position, float scale)
{
    SpawnRingStack(position, L"s_ring0", scale, kColumnHeight);
    column(position, scale, 1);
    PlaySounds({L"ef805", L"ef071", L"ef108"});
}

void SpawnRingColumnDouble(const float* position, float scale)
{
    SpawnRingStack(position, L"s_ring0", scale, kColumnHeight);
    column(position, scale, 2);
    PlaySounds({L"ef805", L"ef071", L"ef108"});
}

void SpawnRingPentacle(const float* position, float scale)
{
    for (int j = 0; j < 5; ++j) {
        // Steps of 0.4 pi are 72 degrees, so five columns close the circle, beginning on the +z
        // side.
        const float a = 0.4f * 3.1415927f * static_cast<float>(j);
        const float at[3] = {position[0] + 0.6f * scale * Sin(a), position[1], position[2] + 0.6f * scale * Cos(a)};
        SpawnRingStack(at, L"s_ring0", 0.4f * scale, kColumnHeight);
    }
    SpawnRingStack(position, L"circle_04", scale, kColumnHeight);
    column(position, scale, 3);
    PlaySounds({L"ef805", L"ef071", L"ef108", L"ef107"});
}
