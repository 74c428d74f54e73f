// Shared pieces of the ice effects.
#include "effect/visual/ice_kit.h"

#include "effect_engine/effect_math.h"
#include "effect_engine/effect_model.h"
#include "graphics/texture.h"

namespace efEffect::kit {

// For a rectangle of left 0.25, top 0.5, right 0.75, bottom 1.0, the row vector (u, v, 0, 1) maps
// to (0.5u + 0.25, 0.5v + 0.5), so 0..1 coordinates land inside the model's own part of the
// texture.
D3DMATRIX TextureRectTransform(const CEffectModel& model)
{
    D3DMATRIX m = effect_math::Identity();
    m._11 = model.m_uv[2] - model.m_uv[0];
    m._22 = model.m_uv[3] - model.m_uv[1];
    m._33 = 0.0f;
    m._41 = model.m_uv[0];
    m._42 = model.m_uv[1];
    return m;
}

// The result points into the texture's own string or is the fallback itself, so use it at once and
// do not keep it beyond the texture.
const wchar_t* ModelTextureName(const CEffectModel& model, const wchar_t* fallback)
{
    if (!model.m_texture)
        return fallback;
    if (!model.m_texture->path.empty())
        return model.m_texture->path.c_str();
    return model.m_texture->name.empty() ? fallback : model.m_texture->name.c_str();
}

void ShatterModel(CEffectModel& model, const wchar_t* fallbackTexture)
{
    const D3DMATRIX uv = TextureRectTransform(model);
    const D3DMATRIX world = model.BuildWorldMatrix();
    model.m_model.Shatter(ModelTextureName(model, fallbackTexture), model.m_group, &world, &uv, 1.0, 13.0f);
}

float EaseOne(double) { return 1.0f; }

} // namespace efEffect::kit
