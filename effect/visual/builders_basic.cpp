// Growing billboards and primitives, tube rings, streaks, spark rays, cross flashes, explosion
// sprites and ball particles.
#include "effect/visual/builders.h"

#include "effect_engine/draw_context.h"
#include "effect_engine/effect_model.h"
#include "effect_engine/primitive.h"
#include "effect_engine/resources.h"
#include "effect_engine/vertex_mgr.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/flame.h"

#include <cstring>

using namespace efEffect::kit;
using efEffect::AdoptChild;
using efEffect::DrawTurn;

namespace {

// Builds single visual effects in one pattern: fill a parameter record, create the object, hand it
// over for registration with its texture, then set tweens and flags on what comes back. A null
// result means the child was refused, and nothing more may be set on it. Sizes given at creation
// are starting values, and the growth tween carries them to the requested size. Two private
// helpers hold the recipes for growing billboards and flat tube rings, and several public
// functions only choose an ease or a few flags for them.
CBillboard* grown_billboard(const wchar_t* texture, const float* position, double lifetime, float size,
                            std::uint32_t colour, int kind, EaseFn ease)
{
    BillboardParams p = Params(position, 0.0f, 0.0f, colour);
    CBillboard* b = AdoptChild(new CBillboard(&p, kind, lifetime), texture);
    if (!b)
        return nullptr;
    Grow(b, ease, size, size);
    Fade(b, 0.0f, 0.7f);
    b->m_zEnable = false;
    return b;
}

CEffectModel* tube_ring(const float* position, std::uint32_t inner, float size, std::uint32_t outer, float vRepeat,
                        double lifetime)
{
    EffectModelParams params{};
    std::memcpy(params.position, position, sizeof params.position);
    params.firstColor = inner;
    params.lastColor = outer;
    params.uv[2] = 8.0f;
    params.uv[3] = vRepeat;
    auto* ring = new CEffectModel(&params, 5, lifetime);
    if (!ring->m_model.CreateTube(32, 0.5f, 1.0f)) {
        // The model already exists when its mesh fails, so it has to be deleted here before
        // returning null.
        delete ring;
        return nullptr;
    }
    LoadEffectTexture(ring->m_texture, L"effect06");
    // Height stays at zero, which presses the tube into a flat ring with its two radii as inner
    // and outer edge. Size 10 ends as a ring from 5 to 10 units.
    const float grown[3] = {size, 0.0f, size};
    ring->m_tweens[kModelTweenScale].Set(TweenLerpVec3, EaseSqrt, grown, 3);
    const float rise = 0.0f, fall = 0.7f;
    ring->m_tweens[kModelTweenAlpha].Set(TweenEnvelope, EaseLinear, &rise, 1, &fall, 1);
    const EffectColor a = EffectColor::FromARGB(inner), b = EffectColor::FromARGB(outer);
    // The gradient needs the mesh, so it comes after CreateTube. Both arguments point at the first
    // component of a colour and rely on the others following it in memory.
    ring->m_model.SetColorGradient(&a.r, &b.r, EaseLinear);
    return ring;
}

} // namespace

CBillboard* SpawnBillboard(const wchar_t* texture, const float* position, double lifetime, float size,
                           std::uint32_t colour, int kind)
{
    return grown_billboard(texture, position, lifetime, size, colour, kind, EaseSqrt);
}

CBillboard* SpawnBillboardQuickGrow(const wchar_t* texture, const float* position, double lifetime, float size,
                                    std::uint32_t colour, int kind)
{
    return grown_billboard(texture, position, lifetime, size, colour, kind, EaseRoot4);
}

CPrimitive* SpawnPrimitive(const wchar_t* texture, const float* position, double lifetime, float size,
                           std::uint32_t colour, const float* axis)
{
    BillboardParams p = Params(position, 0.0f, 0.0f, colour);
    // The cast is valid because AdoptChild hands back the same object it was given, or null.
    auto* prim = static_cast<CPrimitive*>(AdoptChild(new CPrimitive(&p, 5, false, nullptr, 0, lifetime), texture));
    if (!prim)
        return nullptr;
    Grow(prim, EaseSqrt, size, size);
    Fade(prim, 0.0f, 0.7f);
    // Without an axis the primitive keeps the orientation it was constructed with.
    if (axis) {
        std::memcpy(prim->m_axis, axis, sizeof prim->m_axis);
        prim->m_alignToAxis = true;
    }
    return prim;
}

CPrimitive* SpawnPrimitiveQuickGrow(const wchar_t* texture, const float* position, double lifetime, float size,
                                    std::uint32_t colour, int kind)
{
    BillboardParams p = Params(position, 0.0f, 0.0f, colour);
    auto* prim = static_cast<CPrimitive*>(AdoptChild(new CPrimitive(&p, kind, false, nullptr, 0, lifetime), texture));
    if (!prim)
        return nullptr;
    Grow(prim, EaseRoot4, size, size);
    Fade(prim, 0.0f, 0.7f);
    return prim;
}

CEffectModel* SpawnTubeEffect(const float* position, std::uint32_t innerColour, float size, std::uint32_t outerColour,
                              std::uint32_t, float vRepeat, double lifetime)
{
    CEffectModel* ring = tube_ring(position, innerColour, size, outerColour, vRepeat, lifetime);
    if (ring) {
        // Differs from the Ex variant only in these two flags: it turns to the camera and is drawn
        // without depth test.
        ring->m_faceCamera = true;
        ring->m_zEnable = false;
    }
    return ring;
}

CEffectModel* SpawnTubeEffectEx(const float* position, std::uint32_t innerColour, float size,
                                std::uint32_t outerColour, std::uint32_t, float vRepeat, double lifetime)
{
    return tube_ring(position, innerColour, size, outerColour, vRepeat, lifetime);
}

CPrimitive* SpawnBallStreak(const float* position, std::uint32_t colour, float length, float width,
                            const float* direction, float distance, double lifetime)
{
    // Starts at 70 % of the final size, so the streak is visible from its first moment.
    BillboardParams p = Params(position, 0.7f * width, 0.7f * length, colour);
    auto* prim = static_cast<CPrimitive*>(AdoptChild(new CPrimitive(&p, 2, false, nullptr, 0, lifetime), L"ball_03"));
    if (!prim)
        return nullptr;
    Grow(prim, EaseSqrt, width, length);
    // The direction is not normalised here: the path is distance times its length, so a vector of
    // length 2 doubles the travel. Pass a unit vector to get the distance as given.
    const float to[3] = {position[0] + distance * direction[0], position[1] + distance * direction[1],
                         position[2] + distance * direction[2]};
    // Movement and growth use the same ease and therefore progress in step.
    MoveTo(prim, EaseSqrt, to);
    Fade(prim, 0.1f, 0.8f);
    std::memcpy(prim->m_axis, direction, sizeof prim->m_axis);
    prim->m_faceCamera = true;
    return prim;
}

CBillboard* SpawnSparkRay(const float* position, std::uint32_t colour, double lifetime, float length, float width,
                          float angle, float endPivot)
{
    BillboardParams p = Params(position, 0.7f * width, 0.7f * length, colour, angle);
    // Narrows the texture rectangle to a quarter of the width.
    p.uv[2] = 0.25f;
    CBillboard* b = AdoptChild(new CBillboard(&p, 5, lifetime), L"spark_ball");
    if (!b)
        return nullptr;
    Grow(b, EaseSqrt, width, length);
    const float pivot[2] = {0.0f, endPivot};
    // Moving the pivot while the ray grows shifts it relative to its fixed position. An endPivot
    // of 0 leaves it centred there.
    b->m_tweens[kTweenPivot].Set(TweenLerpVec2, EaseSqrt, pivot, 2);
    Fade(b, 0.1f, 0.8f);
    b->m_zEnable = false;
    return b;
}

void SpawnCrossCircle(const float* position, std::uint32_t colour, double lifetime, float size, float angle,
                      std::uint32_t, double startDelay)
{
    BillboardParams cross = Params(position, 0.0f, 0.0f, colour, angle);
    if (CBillboard* b = AdoptChild(new CBillboard(&cross, 5, lifetime), L"cross_01")) {
        Grow(b, EaseSinHalf, size, size);
        Fade(b, 0.1f, 0.6f);
        b->m_zEnable = false;
        // The delay is passed as a positive number and negated here, unlike SpawnExplosionSprite,
        // whose start time is stored as it is.
        b->m_elapsed = -startDelay;
    }
    // The circle gets a third of the cross's alpha, by integer division: 0x90 (144) becomes 0x30
    // (48). It grows only from 0.3 to 0.4 of the size.
    BillboardParams circle = Params(position, 0.3f * size, 0.3f * size, WithAlpha(colour, (colour >> 24) / 3));
    // Cross and circle are registered independently, so one can appear without the other.
    if (CBillboard* b = AdoptChild(new CBillboard(&circle, 5, lifetime), L"circle_01")) {
        Grow(b, EaseSinHalf, 0.4f * size, 0.4f * size);
        Fade(b, 0.1f, 0.6f);
        b->m_zEnable = false;
        b->m_elapsed = -startDelay;
    }
}

bool SpawnExplosionSprite(const float* position, bool depthTest, double lifetime, float size, double startTime)
{
    // Two copies of the same animation overlap, differing in kind and in their fades.
    for (int i = 0; i < 2; ++i) {
        BillboardParams p = Params(position, size, size, 0xA0FFFFFFu);
        auto* sprite = new CBBSprite(&p, i == 0 ? 2 : 5, lifetime);
        SpriteSheetAnim& anim = sprite->m_anim;
        anim.mode = 2;
        // The animation lasts exactly as long as the sprite, so its 16 frames are spread over the
        // life: 0.8 s gives 50 ms each under the linear ease.
        anim.duration = lifetime;
        anim.cellWidth = anim.cellHeight = 0.25f;
        // Four cells of 0.25 cover the sheet in each direction. Cell size, columns, rows and frame
        // count have to change together.
        anim.columns = anim.rows = 4;
        anim.frameCount = 16;
        anim.firstFrame = 0;
        anim.ease = EaseLinear;
        if (!AdoptChild(sprite, L"explo_16"))
            continue;
        if (i == 0)
            Fade(sprite, 0.2f, 0.7f);
        else
            Fade(sprite, 0.0f, 0.5f);
        sprite->m_zEnable = depthTest;
        sprite->m_elapsed = startTime;
    }
    // The result does not depend on the children: it is true even if both were refused.
    return true;
}

CBillboard* SpawnBallParticles(const float* position, float radius, float size)
{
    CBillboard* last = nullptr;
    for (int i = 0; i < 10; ++i) {
        // One angle is drawn for each pair, so both particles sit at the same point on the circle.
        // A second draw would separate them and shift the random sequence for later effects.
        const float theta = kTwoPi * DrawTurn();
        const float at[3] = {position[0] + Cos(theta) * radius, position[1] + 0.6f, position[2] + Sin(theta) * radius};
        if (CBillboard* b = SpawnGlowParticle(at, size, 0x646464C8u, 0x32000000u, 2, 1.0))
            last = b;
        if (CBillboard* b = SpawnGlowParticle(at, size, 0x1E6464C8u, 0x00000000u, 5, 1.0))
            last = b;
    }
    // Up to 20 particles are made, but only the last successful one is returned; the result is
    // null if none was.
    return last;
}
