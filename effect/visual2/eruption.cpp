// Eruptions and crush-rock fields.
#include "effect/visual2/eruption.h"

#include "effect_engine/effect_random.h"
#include "effect_engine/primitive.h"
#include "effect_engine/resources.h"
#include "effect_engine/spawn_request.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/crush.h"
#include "effect/visual/rotate_hit.h"
#include "effect/visual2/impacts.h"

#include <cstdlib>

using namespace efEffect::kit;

namespace {

// Takes a ring straight from its spawner, so a null (no ring made) is accepted and ignored. Both
// rings of an eruption get the same clock and depth setting as the pillar and sparks this way.
void eruption_ring(CPrimitive* ring, bool depthTest, double startTime)
{
    if (!ring)
        return;
    ring->m_zEnable = depthTest;
    ring->m_elapsed = startTime;
}

} // namespace

void SpawnEruption(const float* point, bool depthTest, float size, float height, bool red, double lifetime,
                   double startTime)
{
    const std::uint32_t pillarColour = red ? 0x64C83232u : 0x64C86432u;
    const std::uint32_t flashColour = red ? 0xFFC85032u : 0xFFC89664u;
    const std::uint32_t outerColour = red ? 0x64C85032u : 0x64C89664u;
    const std::uint32_t sparkRgb = red ? 0xC83232u : 0xC86432u;

    BillboardParams pillar = Params(point, 2.0f * size, 0.0f, pillarColour);
    pillar.pivot[1] = 1.0f;  // stands on its lower edge
    if (CBillboard* b = efEffect::SpawnChildBillboard(5, pillar, lifetime, L"ball_05")) {
        Grow(b, EaseRoot4, 0.0f, height);
        Fade(b, 0.0f, 0.7f);
        b->m_zEnable = depthTest;
        b->m_elapsed = startTime;
    }
    eruption_ring(SpawnPrimitiveQuickGrow(L"circle_02", point, 1.2 * lifetime, 1.7f * size, flashColour, 5), depthTest,
                  startTime);
    for (int i = 0; i < 8; ++i) {
        const float k = (0.1f + 0.4f * efEffect::DrawUnit()) * size;
        // The remainder is 0 to 114, so alpha is 140 to 254 and fits the top byte. The spark
        // colours leave that byte clear for the OR: 140 with 0xC86432 gives 0x8CC86432.
        const std::uint32_t alpha = 140 + xorshift128_next() % 115;
        const double sparkLife = 0.8 + 0.4 * Random01();
        CBillboard* spark = efEffect::SpawnChildBillboard(5, Params(point, k, k, alpha << 24 | sparkRgb), sparkLife,
                                                          L"ball_02");
        if (!spark)
            continue;
        const float elevation = kTwoPi * efEffect::DrawTurn();
        const float azimuth = kTwoPi * efEffect::DrawTurn();
        float v[3];
        DirectionFromAngles(v, azimuth, elevation);
        // Sideways speed and lift scale with height / 18, but the random vertical part c * v[1]
        // does not. With height 9 and each draw 0.5: c = 3, m = 0.75, w = 15, so the velocity is
        // (2.25 v0, 15 + 3 v1, 2.25 v2).
        const float c = 5.0f - 4.0f * efEffect::DrawUnit();
        const float m = (1.0f + efEffect::DrawUnit()) * height / 18.0f;
        const float w = (20.0f + 20.0f * efEffect::DrawUnit()) * height / 18.0f;
        const float velocity[3] = {c * v[0] * m, w + c * v[1], c * v[2] * m};
        const float fall[3] = {0.0f, -10.0f, 0.0f};
        Ballistic(spark, EaseLinear, velocity, fall);
        Fade(spark, 0.0f, 0.7f);
        spark->m_zEnable = depthTest;
        spark->m_elapsed = startTime;
    }
    eruption_ring(SpawnPrimitiveQuickGrow(L"circle_04", point, 1.1 * lifetime, 1.2f * size, outerColour, 5), depthTest,
                  startTime);
}

void SpawnEruptionDiamond(const float* centre, int rings, float scale, double delay)
{
    const float q = scale / 10.0f;
    // With rings = 3, m is 2 and the diamond has 13 points; rings = 1 leaves the centre alone, and
    // 0 or less runs no loop at all.
    const int m = rings - 1;
    for (int i = -m; i <= m; ++i)
        for (int j = -m; j <= m; ++j) {
            if (std::abs(i) + std::abs(j) > m)
                continue;
            const float at[3] = {centre[0] + 5.0f * static_cast<float>(j) * q, centre[1],
                                 centre[2] + 5.0f * static_cast<float>(i) * q};
            // Rows start 0.02 s apart: with three rings and no delay, row -2 is already 0.04 s
            // into its life while row 2 still waits 0.04 s.
            SpawnEruption(at, false, 4.0f * q, 8.0f * q, false, 0.3, -0.02 * i - delay);
        }
}

void SpawnEruptionStrike(const float* centre, float scale)
{
    SpawnEruptionDiamond(centre, 3, scale, 0.0);
    new efEffect::CRotateHit(centre, 1.2f * scale, 0xC8C85032u, 0.3);
    PlaySounds({L"ef060", L"ef061", L"ef073", L"ef810"});
}

void SpawnFieldRock(const float* point, float sink, double delay)
{
    const float foot[3] = {point[0], point[1] - sink, point[2]};
    const float extent[3] = {2.0f * sink, 4.0f * sink, 2.0f * sink};
    auto* rock = new efEffect::CCrush(foot, extent);
    LoadEffectObject(rock->m_model, L"crush_break", L"crush_break");
    rock->m_elapsed = -delay;
}

namespace {

// The rows of a crush field: N rings of grid step g, half heights base (top - 0.5 k) at the k-th
// ring; with eruptions, each point first gets its eruption and the rock is delayed.
struct CrushField {
    // Counts steps out from the centre, with the centre itself not included: 1 gives 5 points and
    // 2 gives 13. SpawnEruptionDiamond counts the centre as a ring, so its 3 matches 2 here.
    int rings;
    // Neighbours stand 5 * step apart. Keep top above 0.5 * rings, or the outermost rocks get a
    // zero or negative size.
    float step, base, top;
    bool eruptions;
};

void crush_field(const float* centre, float scale, const CrushField& field, double delay)
{
    const int n = field.rings;
    for (int i = -n; i <= n; ++i)
        for (int j = -n; j <= n; ++j) {
            const int k = std::abs(i) + std::abs(j);
            if (k > n)
                continue;
            const float at[3] = {centre[0] + 5.0f * static_cast<float>(j) * field.step, centre[1],
                                 centre[2] + 5.0f * static_cast<float>(i) * field.step};
            if (field.eruptions)
                SpawnEruption(at, true, 0.4f * scale, 0.8f * scale, false, 0.3, -0.02 * i - delay);
            // For SpawnCrushField at scale 12, base is 1, so the centre rock has sink 1.5 and its
            // four neighbours 1.0.
            SpawnFieldRock(at, field.base * (field.top - 0.5f * static_cast<float>(k)), field.eruptions ? delay : 0.0);
        }
}

} // namespace

void SpawnCrushField(const float* centre, float scale, double delay)
{
    crush_field(centre, scale, {1, scale / 10.0f, scale / 12.0f, 1.5f, true}, delay);
}

void SpawnCrushFieldWide(const float* centre, float scale)
{
    crush_field(centre, scale, {2, scale / 10.0f, scale / 10.0f, 1.5f, false}, 0.0);
    PlaySounds({L"ef073", L"ef810", L"ef803", L"ef806"});
}

void SpawnCrushFieldHuge(const float* centre, float scale)
{
    // The higher top of 2.0 leaves room for a third ring: at scale 12 the sinks run 2, 1.5, 1 and
    // 0.5 outwards.
    crush_field(centre, scale, {3, scale / 12.0f, scale / 12.0f, 2.0f, false}, 0.0);
    PlaySounds({L"ef077", L"ef073", L"ef810", L"ef803", L"ef806"});
}
