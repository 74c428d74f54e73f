// The draw routines of field material subsets: ordinary materials (fog and light switches,
// animated and scrolling textures, normal-light, depth bias, depth and culling options, a second
// layer, the field effect "NormalMap" with its techniques when shaders are usable, the shadow
// effect in the shadow rounds), "@clip" stencil writers and fading "@trans" materials.
//
// Threads: main thread only.
#pragma once

#include <windows.h>
#include <d3dx9.h>

#include "graphics/field/field_model.h"

int DrawFieldMaterial(CModel* model, D3DFrame* frame, D3DMesh* container, FieldSubset* subset, void* context);
int DrawFieldClip(CModel* model, D3DFrame* frame, D3DMesh* container, FieldSubset* subset, void* context);
int DrawFieldTrans(CModel* model, D3DFrame* frame, D3DMesh* container, FieldSubset* subset, void* context);
int UpdateFieldTrans(CModel* model, D3DFrame* frame, D3DMesh* container, FieldSubset* subset, void* context,
                     double seconds);

// The texture transform of one scroll stage.
void BuildScrollMatrix(const D3DXVECTOR2& vector, bool has_frames, float t, D3DXMATRIX* out, int stage);
// The frame of n animation frames shown at a model time (cycle time: the whole loop).
int AnimeFrameIndex(int n, double model_time, float cycle_time);

// Technique numbers of the field effect.
const char* FieldTechniqueName(int number);
HRESULT SetFieldTechnique(int number);
// Every effect parameter name the renderer sets (the .fx files must declare them).
const char* const* FieldEffectParameterNames(int* count);
const char* const* ShadowEffectParameterNames(int* count);
