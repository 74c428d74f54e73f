// Field models inside effects: a holder of one CFieldMap (a model with its material extension
// text) shared by path, with its bounding box and an alpha that is either uniform or a gradient
// along one axis of the model (alphaFrom at the top, alphaTo at the bottom).
//
// Lifetime: the holder keeps one count of the map; Release gives it back. Game thread only.
#pragma once

#include <cstdint>

#include "effect_engine/tween.h"

class CFieldMap;
class CModel;
class D3DObject;
struct D3DFrame;
struct D3DMesh;

struct EffectFieldModel {
    std::int32_t alphaAxis = 1;  // 0 x, 1 y, 2 z
    CFieldMap* fieldMap = nullptr;
    float boundsMin[3] = {0, 0, 0};
    float boundsMax[3] = {0, 0, 0};
    float alphaFrom = 1.0f;
    float alphaTo = 1.0f;
    EaseFn alphaEase = nullptr;  // null: uniform alpha
    bool visible = true;         // the scene draws the model while it is set (SetFieldModelVisible)

    EffectFieldModel() = default;
    EffectFieldModel(const EffectFieldModel&) = delete;
    EffectFieldModel& operator=(const EffectFieldModel&) = delete;
    ~EffectFieldModel() { Release(); }
    void Release();
};

// Loads the model `name` of a data folder (shared with an already loaded map of that path
// unless fresh) into the holder, with its bounding box. False leaves the holder empty.
bool LoadEffectFieldModel(EffectFieldModel& holder, const wchar_t* name, int folderId, bool fresh);
// Shows or hides the model in the field scene (the holder's flag and the model's own).
void SetFieldModelVisible(EffectFieldModel& holder, bool visible);
// A uniform alpha 0..1 over the whole model; nothing happens when it is already that alpha.
void SetFieldModelAlpha(EffectFieldModel& holder, float alpha);
// A linear gradient along y from top to bottom; nothing happens when it is already that one.
void SetFieldModelAlphaGradient(EffectFieldModel& holder, float top, float bottom);
// The per-container visit of the two setters (parameter: the holder).
int ApplyFieldModelAlpha(D3DObject* object, D3DFrame* frame, D3DMesh* container, void* holder);
// The gradient factor of a coordinate: t = (v - min) / (max - min), 0 for a flat model.
float FieldModelGradient(const EffectFieldModel& holder, float coordinate);
// Plays an animation set of the model's mesh (blend time in seconds).
long SetModelAnimation(CModel* model, double blend, int index);
