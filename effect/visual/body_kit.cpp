// Heads and bodies of effect classes.
#include "effect/visual/body_kit.h"

namespace efEffect::kit {

CBillboard* MakeBody(const BillboardParams& params, double lifetime) { return new CBillboard(&params, 5, lifetime); }

bool StepBody(CBillboard& body, double dt)
{
    body.m_elapsed += dt;
    return body.Update(dt);
}

void StepBodies(std::vector<CBillboard*>& bodies, double dt)
{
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
    const float w = 0.2f * (r[2] - r[0]), h = 0.2f * (r[3] - r[1]);
    rects->push_back({r[0] + w, r[1] + h, r[2] - w, r[3] - h});
}

void AppendScaledRect(const CBillboard& body, float widthFactor, float heightFactor,
                      std::vector<EffectScreenRect>* rects)
{
    float r[4];
    body.GetRect(r);
    const float w = 0.5f * (widthFactor - 1.0f) * (r[2] - r[0]);
    const float h = 0.5f * (heightFactor - 1.0f) * (r[3] - r[1]);
    rects->push_back({r[0] - w, r[1] - h, r[2] + w, r[3] + h});
}

} // namespace efEffect::kit
