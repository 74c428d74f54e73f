// Shear hits and heavy hits.
#include "effect/visual2/shear_hit.h"

#include "effect_engine/effect_random.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/smoke.h"
#include "effect/visual2/thrust.h"

#include <cstring>

namespace efEffect {

using namespace kit;

namespace {

// The shower's own values, which its description leaves open: each spark lives 0.4 s, is a
// twentieth of the size wide and flies up to half the size out.
constexpr double kShowerLife = 0.4;
constexpr float kShowerSparkSize = 0.05f;
constexpr float kShowerReach = 0.5f;

} // namespace

// The sounds start here, at construction, while the sprites wait for the first update. Position
// and direction are copied, so the caller's arrays need not outlive the call.
CShearHit::CShearHit(const float* position, const float* direction, float scale)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_scale(scale)
{
    std::memcpy(m_position, position, sizeof m_position);
    std::memcpy(m_direction, direction, sizeof m_direction);
    PlaySounds({L"ef073", L"ef060", L"ef061", L"ef704", L"ef803"});
}

bool CShearHit::Update(double)
{
    const float s = m_scale;
    // Each row gives the kind, the life, the quarter of the texture to show, the colour and the
    // size reached at the end. For a recipe scale of 1 the effect is made with 0.2, so the three
    // cuts grow to 1.5, 2.4 and 2.4.
    const struct {
        int kind;
        double life;
        float uv[4];
        std::uint32_t colour;
        float size;
    } cuts[] = {{5, 0.4, {0.5f, 0.5f, 1.0f, 1.0f}, 0xA0C83232u, 7.5f * s},
                {5, 0.28, {0.0f, 0.5f, 0.5f, 1.0f}, 0xA0C83232u, 12.0f * s},
                {6, 0.4, {0.5f, 0.5f, 1.0f, 1.0f}, 0x3CFFFFFFu, 12.0f * s}};
    for (const auto& cut : cuts) {
        // Width and height start at zero and Grow opens the cut to its full size. The texture
        // quarter has to be in the parameters before the spawn call that builds the billboard from
        // them.
        BillboardParams p = Params(m_position, 0.0f, 0.0f, cut.colour);
        std::memcpy(p.uv, cut.uv, sizeof p.uv);
        CBillboard* b = SpawnChildBillboard(cut.kind, p, cut.life, L"recite_0");
        // A refused cut is skipped without giving up the others or the shower.
        if (!b)
            continue;
        Grow(b, EaseSqrt, cut.size, cut.size);
        Fade(b, 0.0f, 0.7f);
        b->m_zEnable = false;
    }
    SpawnBallSparkShower(m_position, 0xFFC83232u, 8.0f * s);
    return false;
}

} // namespace efEffect

// Shared by the shear hit and by outside callers. For a size of 1.6 every spark is 0.08 wide and
// ends 0.8 from the point.
void SpawnBallSparkShower(const float* position, std::uint32_t colour, float size)
{
    using namespace efEffect;
    using namespace efEffect::kit;
    for (int i = 0; i < 24; ++i) {
        // The two angles are drawn in separate statements, which fixes the order in which the
        // random numbers are used.
        const float e = DrawTurn() * kTwoPi;
        const float a = DrawTurn() * kTwoPi;
        const float ce = Cos(e);
        // This is a unit vector whatever the two angles are, because the squares add up to cos²e +
        // sin²e. The distance flown is therefore k exactly, and the randomness lies in the
        // direction alone.
        const float dir[3] = {Cos(a) * ce, Sin(e), Sin(a) * ce};
        const float z = kShowerSparkSize * size;
        CBillboard* spark = SpawnChildBillboard(5, Params(position, z, z, colour), kShowerLife, L"ball_03");
        if (!spark)
            continue;
        const float k = kShowerReach * size;
        const float to[3] = {position[0] + k * dir[0], position[1] + k * dir[1], position[2] + k * dir[2]};
        MoveTo(spark, EaseSqrt, to);
        Fade(spark, 0.2f, 0.8f);
        spark->m_zEnable = false;
    }
}

namespace {

// The shared body of the two shear recipes, which differ in the colour of the two puffs and of the
// hit burst. The tube flash and the cuts keep the same reddish and blue colours in both.
void shear_hit(const float* position, float s, std::uint32_t puff, std::uint32_t burst)
{
    static const float kUp[3] = {0.0f, 1.0f, 0.0f};
    SpawnTubeEffect(position, 0xFFC86432u, 1.8f * s, 0x3C6464C8u, 0, 1.0f, 0.5);
    new efEffect::CExplode(position, 0.3f * s, 0.0f, 0.3f * s, true, puff, 1, false, 0.4);
    new efEffect::CExplode(position, 0.3f * s, 0.3f * s, 0.5f * s, true, puff, 1, false, 0.4);
    SpawnSparkSwirl(position, 0, s);
    SpawnHitBurst(position, burst, 0.3f, 1.2f * s, 0, 1.0, 0.0);
    // The cuts work in a unit five times the recipe's scale, hence the 0.2: their 12 s becomes 2.4
    // times the scale.
    new efEffect::CShearHit(position, kUp, 0.2f * s);
}

} // namespace

void SpawnShearHit(const float* position, float scale) { shear_hit(position, scale, 0x8CC85032u, 0xC8C86432u); }

void SpawnShearHitGreen(const float* position, float scale)
{
    shear_hit(position, scale, 0x8C32C832u, 0xC832C832u);
}

// The factor f enlarges the burst, shine, streaks, explosion sprites and puffs. The gathering
// lines, the rings, the "circle_04" flash and the spread of the sprites around the point follow
// the scale alone.
void SpawnHeavyHitBurst(const float* position, bool withFactor, float scale, float factor)
{
    using namespace efEffect;
    using namespace efEffect::kit;
    // Without withFactor the factor argument is ignored and f is 1, so callers may pass anything
    // there.
    const float s = scale, f = withFactor ? factor : 1.0f;
    SpawnHitBurst(position, 0xC8C86432u, 0.1f, s * f, 0, 1.0, 0.0);
    SpawnShineFlash(position, 0x00C86432u, 2.5f * s * f, 0x00C83232u, 0.2, 0.0);
    SpawnHitStreaks(position, 0xF0C83232u, 1.5f * s * f, 16, 0.7f, 0.8, 0.0);
    new CConcentrate(position, 0x786464C8u, 0, 5, 0.15, 0.005, 8.0f * s, 0.2f);
    if (withFactor)
        new CConcentrate(position, 0x78C86432u, 0, 5, 0.15, 0.005, 8.0f * s, 0.2f);
    for (int i = 0; i < 20; ++i) {
        const float e = DrawTurn() * kTwoPi;
        const float a = DrawTurn() * kTwoPi;
        const float ce = Cos(e);
        // The distance grows with the index, from 0 for the first sprite to 19/40 = 0.475 of the
        // scale for the last, so the sprites spread outwards as the last argument below runs from
        // 0 to -0.114.
        const float k = static_cast<float>(i) * s / 40.0f;
        const float at[3] = {position[0] + Cos(a) * ce * k, position[1] + Sin(e) * k, position[2] + Sin(a) * ce * k};
        const float size = (DrawUnit() * 0.2f + 0.2f) * s * f;
        SpawnExplosionSprite(at, false, 0.7, size, -0.006 * i);
    }
    for (int i = 0; i < 3; ++i)
        new CExplode(position, 0.3f * s * f, 0.0f, s * f, true, 0x8CC85032u, 1, false, 0.7);
    // The second ring starts with a negative elapsed time and so follows the first by 0.08 s.
    for (int i = 0; i < 2; ++i)
        if (CBillboard* ring = SpawnBillboard(L"circle_11", position, 0.4, 2.0f * s, 0x64C83232u, 5))
            ring->m_elapsed = -0.08 * i;
    SpawnBillboard(L"circle_04", position, 0.4, 4.0f * s, 0x64FFFFFFu, 5);
    PlaySounds({L"ef073", L"ef060", L"ef061", L"ef704", L"ef803", L"ef703", L"ef078c"});
}
