// The explosion.
#include "effect/visual2/explosion.h"

#include "effect_engine/effect_model.h"
#include "effect_engine/effect_random.h"
#include "effect_engine/primitive.h"
#include "effect_engine/resources.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/fire_burst.h"
#include "effect/visual/smoke.h"

#include <cstring>

using namespace efEffect::kit;

namespace {

const float kUp[3] = {0.0f, 1.0f, 0.0f};

// A model of the group and life at the point with both row colours; null when it was deleted
// because its mesh could not be built.
template <class Build> CEffectModel* model_at(const float* point, const float* scale, float angle,
                                              std::uint32_t colour, const float* uv, int group, Build build)
{
    // Fields not set below stay zero. Each memcpy fills the whole array of the params, so the
    // caller's pointers must reach that far: here three floats for a scale and four for uv.
    EffectModelParams mp{};
    std::memcpy(mp.position, point, sizeof mp.position);
    std::memcpy(mp.scale, scale, sizeof mp.scale);
    mp.angle = angle;
    mp.firstColor = mp.lastColor = colour;
    std::memcpy(mp.uv, uv, sizeof mp.uv);
    auto* model = new CEffectModel(&mp, group, 1.5);
    // A model without a mesh is deleted at once, so callers must test for null before they touch
    // its texture or tweens.
    if (!build(model->m_model)) {
        delete model;
        return nullptr;
    }
    return model;
}

void model_fade(CEffectModel& m, float rise, float fall)
{
    m.m_tweens[kModelTweenAlpha].Set(TweenEnvelope, EaseLinear, &rise, 1, &fall, 1);
}

} // namespace

namespace efEffect {

// The order of the five entries matters, since Blast and Update pick them by index: 0 colours the
// larger smoke, 1 the ring, flash and a shell, 2 the tubes, the other smoke and a shell, 3 and 4
// one shell each. An unknown number falls to the default and does not fail.
ExplosionPalette ExplosionPaletteOf(int palette)
{
    switch (palette) {
    case 1: return {{0x64C89664u, 0xC8C86432u, 0xFAC85032u, 0x64643296u, 0x7DC83232u}};
    case 4: return {{0x64502814u, 0xC8FFD700u, 0xFAC86432u, 0x64969632u, 0x7D3C3C14u}};
    case 5: return {{0x64502814u, 0xC8C86496u, 0xFAFFE6B4u, 0x64643296u, 0x7D28143Cu}};
    case 7: return {{0x6428143Cu, 0xC887CDEBu, 0xFA5FBEFFu, 0x646464C8u, 0x7D3232C8u}};
    default: return {{0x64145014u, 0xC864FA14u, 0xFA32C832u, 0x6464F064u, 0x7D3C3C14u}};
    }
}

// The position is copied, so the caller's array need not outlive the call. Nothing visible is made
// until the first Update.
CExplosion::CExplosion(const float* position, bool sounds, float flash, int palette, float scale)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_scale(scale), m_sounds(sounds), m_flash(flash), m_palette(palette)
{
    std::memcpy(m_position, position, sizeof m_position);
}

// Runs once, guarded by m_started in Update. The shells, ring and tubes it makes have their own
// 1.5 s life, so they go on after the explosion object ends at 0.75 s.
void CExplosion::Blast(const ExplosionPalette& p)
{
    const float S = m_scale;
    const float* P = m_position;
    // The three tables are read in step by shell index: shells 0 and 1 are black, in group 2, and
    // scroll backwards; 2 to 5 take palette colours, in group 5, and scroll forwards ever faster.
    // Change the count in each table and in the loop together.
    const int groups[6] = {2, 2, 5, 5, 5, 5};
    const std::uint32_t colours[6] = {0x7D000000u, 0x64000000u, p.c[3], p.c[1], p.c[2], p.c[4]};
    const float scroll[6] = {-0.4f, -0.8f, 1.0f, 1.2f, 1.4f, 1.6f};
    const float none[3] = {0.0f, 0.0f, 0.0f};
    const float domeUv[4] = {0.0f, 0.0f, 1.0f, 3.0f};
    for (int i = 0; i < 6; ++i) {
        CEffectModel* shell = model_at(P, none, 0.0f, colours[i], domeUv, groups[i], [](C3DModel& m) {
            return m.CreateSphereBand(16, 16, 0.0f, 0.6f * kPi);
        });
        if (!shell)
            continue;
        LoadEffectTexture(shell->m_texture, L"effect06");
        const float full[3] = {S, S, S};
        shell->m_tweens[kModelTweenScale].Set(TweenLerpVec3, EaseSqrt, full, 3);
        model_fade(*shell, 0.0f, 0.6f);
        // model_at gave both colour rows the same value. Clearing the alpha of one makes the shell
        // transparent towards that row: 0xC8C86432 becomes 0x00C86432. The tubes below clear the
        // other row.
        shell->m_start.lastColor &= 0x00FFFFFFu;
        // Entries 0 and 2 share one rate and 1 and 3 the other, so the texture window slides
        // without changing size.
        const float rate[4] = {0.1f, scroll[i], 0.1f, scroll[i]};
        shell->m_tweens[kModelTweenUV].Set(TweenVelocityVec4, EaseLinear, rate, 4);
    }
    const BillboardParams rp = Params(P, 0.0f, 0.0f, p.c[1]);
    if (auto* ring = static_cast<CPrimitive*>(
            AdoptChild(new CPrimitive(&rp, 5, false, kUp, 0, 1.5), L"circle_18"))) {
        Grow(ring, EaseSqrt, 1.6f * S, 1.6f * S);
        Fade(ring, 0.0f, 0.7f);
    }
    const float tubeUv[4] = {0.0f, 0.0f, 4.0f, 1.0f};
    for (int i = 0; i < 3; ++i) {
        // Tube heights are S, 0.8 S and 0.6 S, while `top` rises from 1.3 through about 1.37 to
        // 1.43, so the shorter tubes flare more.
        const float height = static_cast<float>(5 - i) / 5.0f * S;
        // The tube starts with its full height but no width, and the scale tween then spreads it
        // outwards from the axis.
        const float from[3] = {0.0f, height, 0.0f};
        const float phi = kTwoPi * DrawUnit();
        const float top = 1.3f + static_cast<float>(i) / 15.0f;
        CEffectModel* tube = model_at(P, from, phi, (p.c[2] & 0x00FFFFFFu) | 0x78000000u, tubeUv, 5,
                                      [top](C3DModel& m) { return m.CreateTube(12, top, 1.0f); });
        if (!tube)
            continue;
        LoadEffectTexture(tube->m_texture, L"effect09");
        const float to[3] = {S, height, S};
        tube->m_tweens[kModelTweenScale].Set(TweenLerpVec3, EaseSqrt, to, 3);
        // Relative to their random start angle the tubes turn by -18, 0 and +18 degrees, so the
        // middle one does not rotate.
        const float turn = phi + static_cast<float>(i - 1) * 0.1f * kPi;
        tube->m_tweens[kModelTweenAngle].Set(TweenLerpFloat, EaseLinear, &turn, 1);
        model_fade(*tube, 0.2f, 0.6f);
        tube->m_start.firstColor &= 0x00FFFFFFu;
    }
    // Zero or less means no flash. Keep m_flash at most 1: that gives alphas 255 and 60, and a
    // larger value would not fit the alpha byte.
    if (m_flash > 0.0f) {
        const auto bright = static_cast<std::uint32_t>(255.0f * m_flash);
        const auto dim = static_cast<std::uint32_t>(60.0f * m_flash);
        SpawnBillboard(L"circle_11", P, 1.05, 1.65f * S, WithAlpha(p.c[1], bright), 5);
        SpawnTubeEffect(P, WithAlpha(p.c[1], bright), 3.3f * S, WithAlpha(0x6464C8u, dim), 0, 1.0f, 0.9);
    }
    if (m_sounds)
        PlaySounds({L"ef929b", L"ef078b", L"ef079"});
}

bool CExplosion::Update(double dt)
{
    const ExplosionPalette p = ExplosionPaletteOf(m_palette);
    if (!m_started) {
        m_started = true;
        Blast(p);
    }
    // A long frame can cover several intervals, and the loop then makes up the puffs for each of
    // them.
    for (std::uint64_t n = Every(0.1, dt); n > 0; --n) {
        const double life = 1.4 + 0.4 * Random01();
        // One draw sizes both puffs of a pair. At scale 1 and a draw of 0.5, q is 1.575: both get
        // 0.315 as first size, then 1.575 for the group 5 puff and 1.89 for the group 2 one.
        const float q = (0.9f + 0.3f * DrawUnit()) * 1.5f * m_scale;
        SpawnWindSmoke(m_position, (p.c[2] & 0x00FFFFFFu) | 0x64000000u, life, 0.2f * q, q, 5);
        SpawnWindSmoke(m_position, p.c[0], life, 0.2f * q, 1.2f * q, 2);
    }
    return 0.75 > m_elapsed;
}

} // namespace efEffect

// `scale` changes how far the embers fly, not how big they are. With a draw of 0.5 the first ten
// have size 0.35 and the rest 0.175. The discarded draw still uses up a random number, so removing
// it would shift the ones that follow.
void SpawnEmberBurst(const float* point, float scale)
{
    const float reach = 1.4f * scale;
    for (int i = 0; i < 20; ++i) {
        const float m = i < 10 ? 1.0f : 0.5f;
        const float z = (1.4f + 0.7f * efEffect::DrawUnit()) * 0.4f * 0.5f * m;
        (void)efEffect::DrawUnit();  // a draw the embers never use
        CBillboard* ember = efEffect::SpawnChildBillboard(5, Params(point, z, z, 0xA0C85032u), 0.49, L"ball_02");
        if (!ember)
            continue;
        // The minus sign sends the ember against d, which makes no difference for a random
        // direction. At scale 1 and a draw of 0.5, r is -1.5 * 1.4 = -2.1.
        const float r = -(1.2f + 0.6f * efEffect::DrawUnit()) * reach;
        float d[3];
        RandomDirection(d);
        const float to[3] = {point[0] + r * d[0], point[1] + r * d[1], point[2] + r * d[2]};
        MoveTo(ember, EaseSqrt, to);
        Fade(ember, 0.0f, 0.9f);
        ember->m_zEnable = false;
        ember->m_elapsed = -0.07 * Random01();
    }
}

void SpawnSmokePuffCluster(const float* point, float size, double lifetime, double start)
{
    for (int i = 0; i < 20; ++i) {
        const float z = DrawBetween(0.8f, 1.2f) * size;
        SpawnFireSmoke(point, 0xA0C85032u, z, lifetime, start - 0.4, 5.0f, 5, false);
    }
}

void SpawnExplosionBlast(const float* point, float scale)
{
    const float s = scale;
    SpawnPrimitiveQuickGrow(L"circle_11", point, 0.7, 2.0f * s, 0xC8C85032u, 5);
    for (int i = 0; i < 2; ++i) {
        const BillboardParams p = Params(point, 0.28f * s, 0.28f * s, 0xFFC86432u);
        if (CBillboard* glow = efEffect::AdoptChild(new CPrimitive(&p, 5, false, kUp, 0, 0.66), L"ball_03"))
            Fade(glow, 0.1f, 0.8f);
    }
    // The ring and glows above exist at once, while the shells, tubes and sounds of this object
    // wait for its first Update.
    new efEffect::CExplosion(point, true, 1.0f, 1, s);
}

namespace {

// `streaks` adds the hit streaks and one more sound; the rest is the same for both public
// versions.
void fire_burst(const float* point, float scale, bool streaks)
{
    const float s = scale;
    SpawnBallHitFlash(point, 0xDCC83232u, s, 0.0);
    SpawnBallBurst(point, 0x8CC85032u, 0.15f, 1.1f * s, 8, 0.6, 0.0);
    if (streaks)
        SpawnHitStreaks(point, 0xF0C83232u, 1.2f * s, 12, 0.5f, 0.8, 0.0);
    // The second ring begins 0.05 s after the first.
    for (int i = 0; i < 2; ++i)
        if (CBillboard* ring = SpawnBillboard(L"circle_11", point, 0.4, 1.2f * s, 0x64C85032u, 5))
            ring->m_elapsed = -0.05 * i;
    SpawnEmberBurst(point, 0.6f * s);
    new efEffect::CExplode(point, 0.3f * s, 0.3f * s, 0.8f * s, true, 0x00C85032u, -1, true, 0.4);
    PlaySounds({L"sb002", L"sb005", L"ef061"});
    if (streaks)
        PlayEffectSound(L"ef060", 100, 0.0);
}

} // namespace

void SpawnFireBurst(const float* point, float scale) { fire_burst(point, scale, false); }

void SpawnFireBurstStreaks(const float* point, float scale) { fire_burst(point, scale, true); }
