// The sword skill and Nadrel's skill 7.
#include "effect/visual2/sword_skill.h"

#include "effect_engine/effect_model.h"
#include "effect_engine/effect_random.h"
#include "effect_engine/primitive.h"
#include "effect_engine/resources.h"
#include "effect_engine/thunder.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual2/tube_kit.h"

#include <cmath>
#include <cstring>

// Runs two blade effects that draw nothing themselves but spawn tubes, flat primitives and
// lightning bolts. The sword skill works from its Update: it derives the tip from position, facing
// and reach, then emits flashes and sparks by elapsed time and the bolts once. The pillar is
// mostly built in its constructor, where the children get negative start times to wait out the
// delay; its Update adds rings and ends the effect by counting them. The easing here opens and
// closes the pillar's beam and glows.
float EasePlateau(double x)
{
    // The pieces meet without a jump: 0.05 / 0.05 and (1 - 0.7) / 0.3 are both 1. A size grown
    // from zero over 1.3 s is thus full after 0.065 s, holds until 0.91 s and is back at zero at
    // the end.
    if (x < 0.05)
        return static_cast<float>(x / 0.05);
    if (x > 0.7)
        return static_cast<float>((1.0 - x) / 0.3);
    return 1.0f;
}

namespace efEffect {

using namespace kit;

namespace {

const float kUp[3] = {0.0f, 1.0f, 0.0f};

} // namespace

CSwordSkill::CSwordSkill(const float* position, float facing, bool thunder, float reach, float height)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_reach(reach), m_height(height), m_facing(facing), m_thunder(thunder)
{
    std::memcpy(m_position, position, sizeof m_position);
    PlaySounds({L"ef908", L"ef933", L"ef060"});
}

// One flash is a tube, a glow and a ring centred on the tip and turned to the facing. Their length
// is built on a - 2, so the reach has to be above 2; a reach of 5 gives 3.
void CSwordSkill::Blade(const float* tip)
{
    const float a = m_reach, b = m_height;
    TubeSpec spec{tip, {1.0f, 0.1f * a, a - 2.0f}, m_facing, 0x786464C8u, {0.0f, 0.0f, 3.0f, 1.0f}, 12, 1.5f, 1.0f,
                  L"effect09", 0.4};
    spec.keepBare = true;
    if (CEffectModel* flash = MakeTube(spec)) {
        // Clears the alpha byte of the first colour only, so that colour starts out transparent
        // and keeps its tint.
        flash->m_start.firstColor &= 0x00FFFFFFu;
        // From (1, 0.1 a, a - 2) the tube thins to a tenth across and rises to the full height,
        // while its length stays put.
        const float swell[3] = {0.1f, b, a - 2.0f};
        flash->m_tweens[kModelTweenScale].Set(TweenLerpVec3, EaseSinHalf, swell, 3);
        TubeFade(*flash, 0.2f, 0.8f);
        // Both u ends move by the same amount, so the texture slides along without stretching.
        const float scroll[4] = {0.5f, 0.0f, 0.5f, 0.0f};
        flash->m_tweens[kModelTweenUV].Set(TweenVelocityVec4, EaseLinear, scroll, 4);
        flash->m_faceCamera = false;
    }
    const BillboardParams glow = Params(tip, 1.5f, 1.5f * (a - 2.0f), 0x786464C8u, m_facing);
    if (auto* g = static_cast<CPrimitive*>(AdoptChild(new CPrimitive(&glow, 5, false, kUp, 0, 0.4), L"ball_02")))
        Fade(g, 0.2f, 0.8f);
    const BillboardParams ring = Params(tip, 0.0f, a - 2.0f, 0x786464C8u, m_facing);
    if (auto* r = static_cast<CPrimitive*>(AdoptChild(new CPrimitive(&ring, 5, false, kUp, 0, 0.4), L"circle_11"))) {
        Grow(r, EaseSqrt, 1.4f, 1.2f * (a - 2.0f));
        Fade(r, 0.0f, 0.8f);
    }
}

// The tip is the middle of the spark line, not its end: sparks start up to 0.9 a on either side of
// it along the facing.
void CSwordSkill::Spark(const float* tip)
{
    const float a = m_reach, b = m_height;
    const float d[3] = {Sin(m_facing), 0.0f, Cos(m_facing)};
    const double life = 0.2 + 0.1 * Random01();
    const float w = (0.02f + 0.04f * DrawUnit()) * b / 2.5f;
    const float h = (0.4f + 0.4f * DrawUnit()) * b / 2.5f;
    const float k = 0.7f + 0.2f * DrawUnit();
    // The sign picks the side of the tip, the size how far out. With a = 5, k = 0.8 and sigma = 1
    // the spark starts 4 beyond the tip and ends 4.8 beyond, so the sparks fan out as they rise.
    const float sigma = 2.0f * DrawUnit() - 1.0f;
    const float start[3] = {tip[0] + sigma * k * a * d[0], tip[1], tip[2] + sigma * k * a * d[2]};
    const BillboardParams p = Params(start, w, h, 0x646464C8u);
    auto* spark = static_cast<CPrimitive*>(AdoptChild(new CPrimitive(&p, 5, false, kUp, 0, life), L"effect06"));
    if (!spark)
        return;
    const float rise = (0.6f + 0.3f * DrawUnit()) * b;
    const float end[3] = {tip[0] + 1.2f * sigma * k * a * d[0], tip[1] + rise, tip[2] + 1.2f * sigma * k * a * d[2]};
    MoveTo(spark, EaseLinear, end);
    Fade(spark, 0.2f, 0.8f);
    // The axis is the line of flight, so it can only be worked out once both ends are known.
    const float along[3] = {end[0] - start[0], end[1] - start[1], end[2] - start[2]};
    NormalizeOrUp(spark->m_axis, along);
    spark->m_alignToAxis = true;
    spark->m_faceCamera = true;
}

// The three bolts share both ends, at 0.3 and 1.7 of the reach, and differ only in how high they
// bend. The midpoint falls on the tip at 1.0 of the reach.
void CSwordSkill::Bolts()
{
    const float a = m_reach, b = m_height;
    const float d[3] = {Sin(m_facing), 0.0f, Cos(m_facing)};
    float p1[3], p2[3], mid[3];
    for (int i = 0; i < 3; ++i) {
        p1[i] = m_position[i] + 0.3f * a * d[i];
        p2[i] = m_position[i] + 1.7f * a * d[i];
        mid[i] = (p1[i] + p2[i]) / 2.0f;
    }
    for (const float h : {0.3f * b, 0.6f * b, 0.9f * b}) {
        const float bend[3] = {mid[0], mid[1] + h, mid[2]};
        auto* bolt = new CLightningVolt(p1, bend, p2, 0.1f * a, 0, 0.4f * a, 0, 0.5);
        bolt->m_taperEnds = true;
    }
    PlaySounds({L"ef153", L"ef931"});
}

bool CSwordSkill::Update(double dt)
{
    const float d[3] = {Sin(m_facing), 0.0f, Cos(m_facing)};
    const float tip[3] = {m_position[0] + m_reach * d[0], m_position[1], m_position[2] + m_reach * d[2]};
    if (m_blades < 3) {
        // A long frame can cover several tenths at once, so the count is tested inside the loop
        // too; otherwise a fourth flash could slip through.
        for (std::uint64_t n = Every(0.1, dt); n > 0 && m_blades < 3; --n) {
            Blade(tip);
            ++m_blades;
        }
    }
    // Sparks wait until the first tenth has passed, the moment at which the bolts strike as well.
    // A slow frame makes up for the marks it missed.
    if (m_elapsed >= 0.1)
        for (std::uint64_t n = Every(0.02, dt); n > 0; --n)
            Spark(tip);
    if (m_thunder && OnceAt(0.1, dt))
        Bolts();
    return m_elapsed < 0.6;
}

// The width must not be zero, since it divides the texture repeat. Beam, glows and bolts share the
// life of 1.3 s and the start of -d, which keeps them in step.
CNadrelSkill7::CNadrelSkill7(const float* position, bool blue, double startDelay, float width)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_width(width), m_blue(blue)
{
    std::memcpy(m_position, position, sizeof m_position);
    const float w = width;
    const double d = startDelay;
    const float* p = m_position;
    BillboardParams beam = Params(p, 0.0f, 40.0f, 0xA0FFFFFFu);
    beam.pivot[1] = 1.0f;
    beam.uv[0] = 0.25f;
    beam.uv[1] = 0.0f;
    beam.uv[2] = 0.5f;
    // Fits the repeat to the width: a beam of w / 4 shows a quarter of the texture across, and at
    // w = 4 the 40 units of height hold 5 repeats of 8 units each.
    beam.uv[3] = 20.0f / w;
    if (auto* b = static_cast<CPrimitive*>(
            AdoptChild(new CPrimitive(&beam, 5, false, kUp, 0, 1.3), blue ? L"beam_00" : L"beam_02"))) {
        // Height starts at 40 and ends at 40, so the plateau acts on the width alone: the beam
        // opens, stands and closes.
        Grow(b, EasePlateau, w / 4.0f, 40.0f);
        const float run[4] = {0.0f, -5.0f, 0.0f, -5.0f};
        b->m_tweens[kTweenUV].Set(TweenVelocityVec4, EaseLinear, run, 4);
        b->m_faceCamera = true;
        b->m_elapsed = -d;
        b->m_zEnable = m_depth;
    }
    for (int i = 0; i < 3; ++i) {
        const BillboardParams g = Params(p, 0.0f, 0.0f, blue ? 0xA06464C8u : 0xA0C86432u);
        auto* glow = static_cast<CPrimitive*>(AdoptChild(new CPrimitive(&g, 5, false, kUp, 0, 1.3), L"ball_02"));
        if (!glow)
            continue;
        // The glows are w, 1.2 w and 1.44 w across, stacked on the same spot.
        const float z = w * static_cast<float>(std::pow(1.2, i));
        Grow(glow, EasePlateau, z, z);
        glow->m_elapsed = -d;
        glow->m_zEnable = m_depth;
    }
    const float q = w / 4.0f;
    const float offsets[4][3] = {{q, 0, 0}, {-q, 0, 0}, {0, 0, q}, {0, 0, -q}};
    for (const auto& o : offsets) {
        const float foot[3] = {p[0] + o[0], p[1] + o[1], p[2] + o[2]};
        const float top[3] = {foot[0], foot[1] + 40.0f, foot[2]};
        const float mid[3] = {foot[0], foot[1] + 20.0f, foot[2]};
        auto* bolt = new CLightningVolt(top, mid, foot, 0.0875f * w, 0, 0.0f, 0, 1.3);
        bolt->m_taperEnds = true;
        bolt->m_elapsed = -d;
        bolt->m_zEnable = m_depth;
        // The blue pillar keeps the texture the bolt was constructed with; only the other colour
        // swaps it.
        if (!blue)
            LoadEffectTexture(bolt->m_texture, L"thunder_04");
    }
    if (d > 0.0) {
        const BillboardParams g = Params(p, w / 2.0f, w / 2.0f, blue ? 0xFF6464C8u : 0xFFC86432u);
        if (auto* charge =
                static_cast<CPrimitive*>(AdoptChild(new CPrimitive(&g, 5, false, kUp, 0, d + 1.0), L"ball_02"))) {
            // In seconds the two fade marks are d and d + 0.5. With d = 1 they are 0.5 and 0.75 of
            // a 2 s life, so the first falls just as the held-back pillar starts.
            Fade(charge, static_cast<float>(d / (d + 1.0)), static_cast<float>((d + 0.5) / (d + 1.0)));
            charge->m_zEnable = m_depth;
        }
    }
    for (const wchar_t* name : {L"ef909", L"ef153", L"ef933", L"ef931", L"ef930b", L"ef803"})
        PlayEffectSound(name, 100, d);
}

bool CNadrelSkill7::Update(double dt)
{
    const float w = m_width;
    const float* p = m_position;
    if (OnceAt(0.01, dt)) {
        const std::uint32_t ring = m_blue ? 0x646464C8u : 0x64C86432u;
        for (int i = 0; i < 2; ++i)
            if (CBillboard* b = SpawnBillboard(L"circle_11", p, 0.4, 2.0f * w, ring, 5))
                b->m_elapsed = -0.08 * i;
        SpawnBillboard(L"circle_04", p, 0.4, 4.0f * w, 0x64FFFFFFu, 5);
    }
    for (std::uint64_t n = Every(0.1, dt); n > 0; --n) {
        const float a = kTwoPi * DrawUnit();
        TubeSpec spec{p, {0.3f * w, 1.2f * w, 0.3f * w}, a, m_blue ? 0x786464C8u : 0x78C86432u,
                      {0.0f, 0.0f, 2.0f, 1.0f}, 12, 1.5f, 1.0f, L"effect09", 0.4};
        if (CEffectModel* ring = MakeTube(spec)) {
            ring->m_start.firstColor &= 0x00FFFFFFu;
            // The tube begins narrow and tall, 0.3 w by 1.2 w, and flattens to w by 0.3 w while it
            // turns by 18 degrees.
            const float flat[3] = {w, 0.3f * w, w};
            ring->m_tweens[kModelTweenScale].Set(TweenLerpVec3, EaseLinear, flat, 3);
            const float turned = a + kPi / 10.0f;
            ring->m_tweens[kModelTweenAngle].Set(TweenLerpFloat, EaseLinear, &turned, 1);
            TubeFade(*ring, 0.2f, 0.8f);
            ring->m_faceCamera = false;
            ring->m_zEnable = m_depth;
        }
        // The count is the effect's only way to end. It goes up even when the tube was refused, so
        // the effect still finishes, and the return drops further marks of the same frame.
        if (++m_rings >= 9)
            return false;
    }
    return true;
}

} // namespace efEffect
