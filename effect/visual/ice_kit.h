// What the ice effects share: the texture rectangle of a model as a texture transform, the
// constant easing of a pinned alpha, and the crystal rise. Private to effect/visual.
#pragma once

#include <d3d9.h>

class CEffectModel;

namespace efEffect::kit {

// Scaling (right - left, bottom - top) and translation (left, top) of the model's rectangle.
D3DMATRIX TextureRectTransform(const CEffectModel& model);
// The model's texture path (or name), or the fallback when it has none.
const wchar_t* ModelTextureName(const CEffectModel& model, const wchar_t* fallback);
// Breaks the model into flying triangle shards (life factor 1, speed 13).
void ShatterModel(CEffectModel& model, const wchar_t* fallbackTexture);
// 1 whatever the time.
float EaseOne(double t);

} // namespace efEffect::kit
