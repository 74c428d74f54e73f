// Heads and bodies of effect classes.
#include "effect/visual/body_kit.h"

#include "effect_engine/effect_model.h"
#include "effect_engine/effect_sound.h"
#include "effect_engine/resources.h"

#include <cstring>

namespace efEffect::kit {

// Supplies the upkeep that effect classes share for billboards they own themselves: making,
// stepping and deleting them and turning their rectangles into screen rectangles. Bodies made here
// are plain allocations, so whoever holds the pointer must delete it, either directly or through
// the list functions. The rest spawns a textured tube that flattens as it fades, and starts groups
// of sounds.
CBillboard* MakeBody(const BillboardParams& params, double lifetime) { return new CBillboard(&params, 5, lifetime); }

bool StepBody(CBillboard& body, double dt)
{
    // Time moves before the update, so the update already sees the new moment.
    body.m_elapsed += dt;
    return body.Update(dt);
}

void StepBodies(std::vector<CBillboard*>& bodies, double dt)
{
    // The reference lets the null reach the list itself. Entries are never erased, so indices stay
    // valid and later steps skip the gap.
    for (CBillboard*& body : bodies) {
        if (body && !StepBody(*body, dt)) {
            delete body;
            body = nullptr;
        }
    }
}

void DeleteBodies(std::vector<CBillboard*>& bodies)
{
    for (CBillboard* body : bodies)
        delete body;
    // Clearing leaves no dangling pointers, so a second call does nothing. Null entries are
    // harmless to delete.
    bodies.clear();
}

void AppendRect(const CBillboard& body, std::vector<EffectScreenRect>* rects)
{
    float r[4];
    body.GetRect(r);
    rects->push_back({r[0], r[1], r[2], r[3]});
}

void AppendShrunkRect(const CBillboard& body, std::vector<EffectScreenRect>* rects)
{
    float r[4];
    body.GetRect(r);
    // Sides at 0 and 100 become 20 and 80, leaving 60 % of the extent.
    const float w = 0.2f * (r[2] - r[0]), h = 0.2f * (r[3] - r[1]);
    rects->push_back({r[0] + w, r[1] + h, r[2] - w, r[3] - h});
}

void AppendScaledRect(const CBillboard& body, float widthFactor, float heightFactor,
                      std::vector<EffectScreenRect>* rects)
{
    float r[4];
    body.GetRect(r);
    // Half of the extra size goes to each side, keeping the centre: factor 2 turns 0..100 into
    // -50..150.
    const float w = 0.5f * (widthFactor - 1.0f) * (r[2] - r[0]);
    const float h = 0.5f * (heightFactor - 1.0f) * (r[3] - r[1]);
    rects->push_back({r[0] - w, r[1] - h, r[2] + w, r[3] + h});
}

CEffectModel* SpawnFlatteningTube(const float* position, float width, float height, float flatWidth,
                                  std::uint32_t colour, float top, float bottom, float angle, double lifetime)
{
    // The target height is 0, so the tube collapses into a flat ring or disc. Top, bottom, angle
    // and lifetime have no defaults and are set below.
    FlatteningTube t{position, {width, height, width}, {flatWidth, 0.0f, flatWidth}, colour};
    t.top = top;
    t.bottom = bottom;
    t.angle = angle;
    t.lifetime = lifetime;
    return SpawnFlatteningTube(t);
}

CEffectModel* SpawnFlatteningTube(const FlatteningTube& t)
{
    EffectModelParams params{};
    std::memcpy(params.position, t.position, sizeof params.position);
    std::memcpy(params.scale, t.from, sizeof params.scale);
    params.angle = t.angle;
    params.firstColor = params.lastColor = t.colour;
    params.uv[2] = t.uMax;
    params.uv[3] = 1.0f;
    auto* tube = new CEffectModel(&params, t.group, t.lifetime);
    if (!tube->m_model.CreateTube(t.segments, t.top, t.bottom)) {
        // A bare tube returns before any texture or tween is set, so a caller using keepBare
        // cannot assume either.
        if (t.keepBare)
            return tube;
        delete tube;
        return nullptr;
    }
    if (t.texture)
        ShareEffectTexture(tube->m_texture, t.texture);
    else
        LoadEffectTexture(tube->m_texture, L"effect09");
    // Clears only the alpha of the first colour; the last colour keeps its own, which gives a
    // gradient along the height.
    tube->m_start.firstColor &= 0x00FFFFFFu;
    tube->m_tweens[kModelTweenScale].Set(TweenLerpVec3, t.scaleEase, t.to, 3);
    // A further turn of 9 degrees over the life.
    const float turned = t.angle + 0.15707964f;
    tube->m_tweens[kModelTweenAngle].Set(TweenLerpFloat, EaseLinear, &turned, 1);
    const float rise = 0.2f, fall = 0.6f;
    tube->m_tweens[kModelTweenAlpha].Set(TweenEnvelope, t.alphaEase, &rise, 1, &fall, 1);
    // The tube is open, so its inner side has to be drawn too.
    tube->m_cull = false;
    return tube;
}

void PlaySounds(std::initializer_list<const wchar_t*> names, double delay)
{
    // All names share one delay and therefore sound together, not one after another.
    for (const wchar_t* name : names)
        PlayEffectSound(name, 100, delay);
}

} // namespace efEffect::kit
